#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/ref_counted.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/render/texture.h"

namespace engine {
class TextureCache;
} // namespace engine

namespace game {

// Class-wide builders that turn a character's horizontal sprite strip into animation frames, plainly
// and with a transparent margin (for the glow sprite). Both keep what they build for the life of the
// process, so the many units of one class share one frame set; a frame set they hand out is shared
// and must not be changed. Main thread only.
class StripFrames {
public:
    // Margin the glow sprite of an emissive class gets.
    static constexpr int64_t GLOW_PADDING = 12;

    // Square frames of the strip's height, left to right, as views onto the strip; a trailing part
    // narrower than one frame is ignored. Cached by the texture.
    static engine::Ref<engine::SpriteFrames>
    create_frames_from_horizontal_strip(const engine::Ref<engine::Texture>& texture);

    // A copy of source_frames whose every frame has a transparent margin of padding pixels. Cached by
    // the source frame set and the margin.
    static engine::Ref<engine::SpriteFrames>
    build_padded_spriteframes_from_existing(const engine::Ref<engine::SpriteFrames>& source_frames,
                                            int64_t padding);

    // The animation frames of a unit strip ("assets/.../name.png"): the animations its manifest
    // ("name.anim.json" beside it) lists, or the whole strip as "default" when it has none. Null, with
    // an error, when the strip cannot be read. The strip comes from textures.
    static engine::Ref<engine::SpriteFrames> load_unit_frames(engine::TextureCache& textures,
                                                              std::string_view texture_path);

    // Entries of the two caches (tests, diagnostics).
    static size_t strip_cache_size();
    static size_t padded_cache_size();
};

} // namespace game
