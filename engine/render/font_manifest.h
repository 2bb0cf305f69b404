#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Maps the font files the game names ("assets/themes/alagard.ttf") to installed fonts. The manifest
// (engine/render/fonts.json) names families, each a chain of installed font family names looked up
// with fontconfig, and assigns a family to each game font path:
//   { "default": "pixel",
//     "families": { "pixel": ["Unifont", "Unifont Upper", "DejaVu Sans"], ... },
//     "fonts": { "assets/themes/alagard.ttf": "pixel", ... } }
// A game path matches with or without "res://" and by its bare file name ("LanaPixel.ttf").
class FontManifest {
public:
    static constexpr const char* MANIFEST_ENV = "ROWGUARD_FONT_MANIFEST";

    // The process manifest, read on first use from env ROWGUARD_FONT_MANIFEST or the engine's fonts.json.
    static FontManifest& get_singleton();

    // Replaces the contents from a JSON text or file; false (with an error, contents unchanged) when
    // it is not a valid manifest.
    bool load_json(std::string_view json_text);
    bool load_file(std::string_view path);

    // Installed font files for a game path: its family's chain, every entry found with fontconfig
    // (missing ones skipped with a warning). Empty when the path is not in the manifest.
    std::vector<std::string> resolve(std::string_view game_path);
    // Installed files of a family (the default family when name is empty).
    std::vector<std::string> family_files(std::string_view family);
    bool has_font(std::string_view game_path) const;
    const std::string& get_default_family() const { return default_family_; }
    std::vector<std::string> get_font_paths() const;

    // Fontconfig lookup of a family name ("DejaVu Sans"): the file of the best match whose family
    // is that name, or "" when none is installed.
    static std::string find_installed_font(std::string_view family);

private:
    std::string lookup_key(std::string_view game_path) const;

    std::string default_family_;
    std::map<std::string, std::vector<std::string>> families_;
    std::map<std::string, std::string> fonts_;     // game path -> family
    std::map<std::string, std::string> installed_; // family name -> file ("" when missing)
};

} // namespace engine
