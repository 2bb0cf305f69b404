/*
 * Turns pictures given as paths or textures into textures the reports can show, and draws the
 * ascended marker. Paths pass through PortraitPath::loadable, whose empty answer means refusal, so
 * the check and the loader agree on what may be read.
 */
#include "scenes/objects/stat_colors.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/path.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "resources/mod_loader.h"
#include "resources/portrait_path.h"
#include "resources/tree_servers.h"

namespace game::stat_colors {

engine::Ref<engine::Texture> ascended_marker() {
    // The static is filled on the first call; later calls hand out the same texture.
    static engine::Ref<engine::Texture> marker = [] {
        engine::Image image = engine::Image::create(16, 16);
        for (int y = 2; y < 14; ++y) {
            // An arrow head over a shaft.
            const int half = y < 8 ? y - 2 : 2;
            // The head widens from 2 pixels at row 2 to 12 at row 7 (x 2 to 13); the shaft below
            // is 6 wide (x 5 to 10).
            for (int x = 8 - half - 1; x <= 8 + half; ++x)
                if (x >= 0 && x < 16) image.set_pixel(x, y, SKY_BLUE);
        }
        return engine::Ref<engine::Texture>(engine::ImageTexture::create_from_image(image));
    }();
    return marker;
}

bool is_safe_portrait_path(std::string_view path) {
    return !PortraitPath::loadable(path, ModLoader::get_mods_directory()).empty();
}

engine::Ref<engine::Texture> load_portrait(const engine::Node& node, std::string_view path) {
    const std::string full = PortraitPath::loadable(path, ModLoader::get_mods_directory());
    if (full.empty()) {
        // A saved or modded path that leads out of the game's and the mods' folders, or to no picture.
        if (!path.empty())
            engine::push_warning("Refused the picture \"" + std::string(path) +
                                 "\": only pictures inside the game's or a mod's folder are shown");
        return {};
    }
    return engine::Ref<engine::Texture>(load_texture(node, full));
}

// A texture is returned as it is, text goes through load_portrait, and other values give null.
engine::Ref<engine::Texture> texture_of(const engine::Node& node, const engine::Variant& value) {
    if (auto tex = value.as_ref<engine::Texture>()) return tex;
    if (value.is_text()) return load_portrait(node, value.as_string());
    return {};
}

} // namespace game::stat_colors
