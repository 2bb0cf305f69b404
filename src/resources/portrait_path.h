#pragma once

#include <string>
#include <string_view>

namespace game {

class CharClass;

// Where a portrait or texture path read from a save or a mod may be loaded from. Such paths are
// outside input: only an image file inside the game's data folder (a relative or "res://" path) or
// inside the mods folder (an absolute path) is accepted; anything else (a parent-folder step, another
// absolute path, another virtual root, a file that is not an image) gives "".
class PortraitPath {
public:
    // The path to hand to the texture cache, or "" when the path is refused.
    static std::string loadable(std::string_view path, std::string_view mods_dir);
    static bool is_image_name(std::string_view path);
    // The picture of a class (its synergy picture when synergy and it has one): an ascended class's
    // strip, which the ascension cache made and checked, as it stands; any other through loadable.
    static std::string class_picture(const CharClass& cls, bool synergy, std::string_view mods_dir);
};

} // namespace game
