#pragma once

#include <string_view>

#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/render/texture.h"

namespace game {

// A texture the art baker wrote (a "res://assets/..." path), shared through the texture cache; null,
// silently, when the file is not there.
engine::Ref<engine::Texture> baked_texture(std::string_view res_path);

// The source rectangle of frame `frame` of a strip of square-or-not frames frame_width wide.
engine::Rect2 strip_frame(const engine::Ref<engine::Texture>& strip, int frame, float frame_width);

} // namespace game
