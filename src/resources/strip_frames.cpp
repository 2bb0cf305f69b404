/*
 * Cuts horizontal strips of square sprite frames into animation frame sets and keeps some finished
 * sets in two process-wide maps. load_unit_frames loads a strip and looks for a manifest beside
 * it. With a usable one it cuts the listed animations; otherwise it hands the strip to
 * create_frames_from_horizontal_strip, which cuts all of it and caches the set by the texture's
 * instance id. build_padded_spriteframes_from_existing redraws the frames of a finished set onto
 * larger canvases, cached by set and padding. The maps have no lock, and callers get the cached
 * object itself, so a change to it reaches every holder.
 */
#include "resources/strip_frames.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/dictionary.h"
#include "engine/core/log.h"
#include "engine/core/rect2.h"
#include "engine/core/rect2i.h"
#include "engine/core/string_utils.h"
#include "engine/io/path.h"
#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/texture_cache.h"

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

constexpr std::string_view PNG_SUFFIX = ".png";
constexpr std::string_view MANIFEST_SUFFIX = ".anim.json";

// Record texture paths are relative to the game's folders; a mod's may be absolute.
std::string resolved(std::string_view path) {
    return engine::path::join(engine::path::RES_PREFIX, path);
}

engine::Variant field(const engine::Dictionary& d, const char* key) {
    return d.get(engine::Variant(engine::StringName(key)));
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
    // A null texture gives a null set and leaves no cache entry.
    if (!texture) return Ref<SpriteFrames>();
    auto& cache = strip_cache();
    const engine::ObjectId key = texture->get_instance_id();
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    Ref<SpriteFrames> frames = engine::make_ref<SpriteFrames>();
    const int side = texture->get_height();
    // A strip without height has no frames (and must not divide by zero).
    const int count = side > 0 ? texture->get_width() / side : 0;
    // A 200x64 strip has side 64 and count 3: the regions start at x = 0, 64 and 128, and the last
    // 8 pixels go unused.
    for (int i = 0; i < count; ++i) {
        const engine::Rect2 region(float(i * side), 0.0f, float(side), float(side));
        frames->add_frame(default_animation(), engine::AtlasTexture::create(texture, region));
    }
    // Stored even when count is 0, so a strip without frames is also answered from the cache next
    // time.
    cache.emplace(key, frames);
    return frames;
}

Ref<SpriteFrames> StripFrames::build_padded_spriteframes_from_existing(const Ref<SpriteFrames>& source_frames,
                                                                       int64_t padding) {
    if (!source_frames) return Ref<SpriteFrames>();
    auto& cache = padded_cache();
    // Set 42 with padding 12 gets the key "42:12". The colon keeps it apart from set 4 with
    // padding 212, which would otherwise join to the same digits.
    const std::string key =
        std::to_string(source_frames->get_instance_id().value) + ":" + std::to_string(padding);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    // A negative padding counts as no margin, so the frames keep their size.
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
            // A frame without a texture or pixels is dropped, not replaced by a blank one, so the
            // frames after it move up one index.
            if (!texture) continue;
            const engine::Image source = texture->get_image();
            if (source.is_empty()) continue;
            engine::Image canvas = engine::Image::create(
                source.get_width() + 2 * margin, source.get_height() + 2 * margin, source.get_format());
            if (canvas.is_empty()) continue;
            // With margin 12, a 64x64 frame lands at (12, 12) on an 88x88 canvas, which leaves 12
            // pixels free on every side.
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

Ref<SpriteFrames> StripFrames::load_unit_frames(engine::TextureCache& textures,
                                                std::string_view texture_path) {
    const std::string path(texture_path);
    Ref<engine::ImageTexture> strip = textures.load(resolved(path));
    if (!strip) return {};
    std::string stem = path;
    // "a/b.png" becomes "a/b" and then "a/b.anim.json"; a path without the suffix gets the
    // manifest suffix added as it stands.
    if (engine::ends_with(stem, PNG_SUFFIX)) stem.resize(stem.size() - PNG_SUFFIX.size());
    const std::string manifest_file = resolved(stem + std::string(MANIFEST_SUFFIX));
    // The shared fallback for a manifest that is absent, unreadable or of the wrong frame size. It
    // captures locals by reference, so it must not outlive this call.
    const auto whole_strip = [&] {
        return StripFrames::create_frames_from_horizontal_strip(Ref<engine::Texture>(strip));
    };
    if (!engine::ResourceLoader::exists(manifest_file)) return whole_strip();
    const std::optional<engine::Dictionary> manifest = engine::ResourceLoader::load_json(manifest_file);
    if (!manifest) return whole_strip();

    const int64_t size = field(*manifest, "frame_size").as_int();
    const int64_t strip_frames = size > 0 ? strip->get_width() / size : 0;
    // Frames are square and fill the strip's height, so any other size would cut across the
    // drawings. The test for a positive size here also matches the guard on the division above.
    if (size <= 0 || size != strip->get_height()) {
        engine::push_error("Strip " + path + " does not match its manifest's frame size.");
        return whole_strip();
    }
    // This set enters neither cache: each call that gets this far builds a new one. If every
    // listed animation is refused, the result is an empty set, not the whole strip.
    Ref<SpriteFrames> frames = engine::make_ref<SpriteFrames>();
    const engine::Dictionary animations = field(*manifest, "animations").as_dictionary();
    for (const auto& [key, value] : animations) {
        const engine::StringName name = key.as_string_name();
        const engine::Dictionary anim = value.as_dictionary();
        const int64_t first = field(anim, "first").as_int();
        const int64_t count = field(anim, "count").as_int();
        // An animation that reaches past the strip would show frames of nothing: left out.
        if (first < 0 || count <= 0 || first >= strip_frames || count > strip_frames - first) {
            engine::push_error("Strip " + path + ": animation " + name.str() + " lies outside the strip.");
            continue;
        }
        if (!frames->has_animation(name)) frames->add_animation(name);
        frames->set_animation_speed(name, field(anim, "fps").as_float());
        frames->set_animation_loop(name, field(anim, "loop").as_bool());
        // i counts frames from the start of the strip, not of the animation: with size 96, first 3
        // and count 2 the regions start at x = 288 and 384.
        for (int64_t i = first; i < first + count; ++i) {
            const engine::Rect2 region(static_cast<float>(i * size), 0.0f, static_cast<float>(size),
                                       static_cast<float>(size));
            frames->add_frame(name, engine::AtlasTexture::create(Ref<engine::Texture>(strip), region));
        }
    }
    return frames;
}

} // namespace game
