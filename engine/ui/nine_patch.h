#pragma once

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/render/texture.h"

namespace engine {

class CanvasDrawer;

// Draws a region of a texture over rect as nine patches: the corners keep their size, the edges
// stretch along one axis and the centre (when draw_center) along both. margins are left, top,
// right, bottom in texture pixels; an empty region means the whole texture. Margins larger than the
// region or the target are scaled down so the patches never overlap.
void draw_nine_patch(CanvasDrawer& drawer, const Ref<Texture>& texture, const Rect2& rect, Rect2 region,
                     const float margins[4], bool draw_center = true, const Color& modulate = Color::white());

} // namespace engine
