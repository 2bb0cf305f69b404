#include "resources/strip_frames.h"

#include <string>
#include <unordered_map>

#include "engine/core/rect2.h"
#include "engine/core/rect2i.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"

namespace game {

namespace {

using engine::Ref;
using engine::SpriteFrames;

// Caches are keyed by instance ids, which are never reused, so a freed object's successor at the same
// address never finds its frames.
std::unordered_map<engine::ObjectId, Ref<SpriteFrames>>& strip_cache() {
    static std::unordered_map<engine::ObjectId, Ref<SpriteFrames>> cache;
    return cache;
}

std::unordered_map<std::string, Ref<SpriteFrames>>& padded_cache() {
    static std::unordered_map<std::string, Ref<SpriteFrames>> cache;
    return cache;
}

const engine::StringName& default_animation() {
    static const engine::StringName name("default");
    return name;
}

} // namespace

Ref<SpriteFrames> StripFrames::create_frames_from_horizontal_strip(const Ref<engine::Texture>& texture) {
    if (!texture) return Ref<SpriteFrames>();
    auto& cache = strip_cache();
    const engine::ObjectId key = texture->get_instance_id();
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    Ref<SpriteFrames> frames = engine::make_ref<SpriteFrames>();
    const int side = texture->get_height();
    // A strip without height has no frames (and must not divide by zero).
    const int count = side > 0 ? texture->get_width() / side : 0;
    for (int i = 0; i < count; ++i) {
        const engine::Rect2 region(float(i * side), 0.0f, float(side), float(side));
        frames->add_frame(default_animation(), engine::AtlasTexture::create(texture, region));
    }
    cache.emplace(key, frames);
    return frames;
}

Ref<SpriteFrames> StripFrames::build_padded_spriteframes_from_existing(const Ref<SpriteFrames>& source_frames,
                                                                       int64_t padding) {
    if (!source_frames) return Ref<SpriteFrames>();
    auto& cache = padded_cache();
    const std::string key =
        std::to_string(source_frames->get_instance_id().value) + ":" + std::to_string(padding);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const int margin = static_cast<int>(padding < 0 ? 0 : padding);
    Ref<SpriteFrames> padded = engine::make_ref<SpriteFrames>();
    for (const engine::StringName& name : source_frames->get_animation_names()) {
        if (!padded->has_animation(name)) {
            padded->add_animation(name);
            padded->set_animation_speed(name, source_frames->get_animation_speed(name));
            padded->set_animation_loop(name, source_frames->get_animation_loop(name));
        }
        const int frame_count = source_frames->get_frame_count(name);
        for (int i = 0; i < frame_count; ++i) {
            const Ref<engine::Texture> texture = source_frames->get_frame_texture(name, i);
            if (!texture) continue;
            const engine::Image source = texture->get_image();
            if (source.is_empty()) continue;
            engine::Image canvas = engine::Image::create(
                source.get_width() + 2 * margin, source.get_height() + 2 * margin, source.get_format());
            if (canvas.is_empty()) continue;
            canvas.blit_rect(source, engine::Rect2i({0, 0}, source.get_size()), {margin, margin});
            padded->add_frame(name, engine::ImageTexture::create_from_image(canvas));
        }
    }
    cache.emplace(key, padded);
    return padded;
}

size_t StripFrames::strip_cache_size() {
    return strip_cache().size();
}

size_t StripFrames::padded_cache_size() {
    return padded_cache().size();
}

} // namespace game
