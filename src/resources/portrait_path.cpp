/*
 * Decides whether a picture path may be loaded, answering with the path or with an empty text.
 * Tests on the text come first; what remains is matched against the mods folder if absolute, else
 * against the data and generated folders. Class pictures go down the same road unless the class is
 * an ascended one.
 */
#include "resources/portrait_path.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/string_utils.h"
#include "engine/io/path.h"
#include "resources/char_class.h"

namespace game {

bool PortraitPath::is_image_name(std::string_view path) {
    std::string ext = engine::path::get_extension(path);
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static constexpr std::array<std::string_view, 4> IMAGES{"png", "jpg", "jpeg", "webp"};
    return std::find(IMAGES.begin(), IMAGES.end(), ext) != IMAGES.end();
}

std::string PortraitPath::loadable(std::string_view path, std::string_view mods_dir) {
    if (path.empty() || !is_image_name(path) || engine::contains(path, "..") || engine::contains(path, "\\"))
        return "";
    std::string_view rel = path;
    if (engine::begins_with(rel, engine::path::RES_PREFIX))
        rel.remove_prefix(engine::path::RES_PREFIX.size());
    if (engine::path::is_virtual(rel)) return "";
    if (engine::path::is_absolute(rel)) {
        if (rel != path || mods_dir.empty() || !engine::path::is_path_under(mods_dir, rel)) return "";
        return std::string(rel);
    }
    const std::string data = engine::path::data_dir();
    const std::string generated = engine::path::generated_dir();
    const bool inside =
        engine::path::is_path_under(data, engine::path::join(data, rel)) ||
        (!generated.empty() && engine::path::is_path_under(generated, engine::path::join(generated, rel)));
    return inside ? std::string(engine::path::RES_PREFIX) + std::string(rel) : "";
}

std::string PortraitPath::class_picture(const CharClass& cls, bool synergy, std::string_view mods_dir) {
    const std::string& art =
        synergy && !cls.art.syn_texture.empty() ? cls.art.syn_texture : cls.art.char_texture;
    if (cls.ascension_class) return art;
    return loadable(art, mods_dir);
}

} // namespace game
