#include "scenes/objects/stat_colors.h"

#include <array>

#include "engine/core/string_utils.h"
#include "engine/io/path.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/texture_cache.h"
#include "resources/mod_loader.h"

namespace game::stat_colors {

engine::Ref<engine::Texture> ascended_marker() {
    static engine::Ref<engine::Texture> marker = [] {
        engine::Image image = engine::Image::create(16, 16);
        for (int y = 2; y < 14; ++y) {
            // An arrow head over a shaft.
            const int half = y < 8 ? y - 2 : 2;
            for (int x = 8 - half - 1; x <= 8 + half; ++x)
                if (x >= 0 && x < 16) image.set_pixel(x, y, SKY_BLUE);
        }
        return engine::Ref<engine::Texture>(engine::ImageTexture::create_from_image(image));
    }();
    return marker;
}

namespace {

bool is_image_file(std::string_view path) {
    static constexpr std::array<std::string_view, 4> kinds{"png", "jpg", "jpeg", "webp"};
    const std::string ext = engine::to_lower(engine::path::get_extension(path));
    for (std::string_view kind : kinds)
        if (ext == kind) return true;
    return false;
}

} // namespace

bool is_safe_portrait_path(std::string_view path) {
    if (path.empty() || !is_image_file(path)) return false;
    if (path.starts_with(engine::path::USER_PREFIX)) return false;
    const std::string text(path);
    if (path.starts_with(engine::path::RES_PREFIX) || !engine::path::is_absolute(path)) {
        const std::string inner = path.starts_with(engine::path::RES_PREFIX)
                                      ? text.substr(engine::path::RES_PREFIX.size())
                                      : text;
        if (engine::path::is_absolute(inner)) return false;
        const std::string in_data = engine::path::join(engine::path::data_dir(), inner);
        const std::string in_generated = engine::path::join(engine::path::generated_dir(), inner);
        return engine::path::is_path_under(engine::path::data_dir(), in_data) &&
               engine::path::is_path_under(engine::path::generated_dir(), in_generated);
    }
    // An absolute path: only a mod's own picture.
    return engine::path::is_path_under(ModLoader::get_mods_directory(), text);
}

engine::Ref<engine::Texture> load_portrait(std::string_view path) {
    if (!is_safe_portrait_path(path)) return {};
    const std::string text(path);
    const std::string full = engine::path::is_absolute(text) ? text : engine::path::join(engine::path::RES_PREFIX, text);
    return engine::Ref<engine::Texture>(engine::TextureCache::get_singleton().load(full));
}

} // namespace game::stat_colors
