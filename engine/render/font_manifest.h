#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One entry of a font chain: a scalable font file, or a bitmap family drawn from strikes (one file
// per pixel size). A bitmap entry draws each size with its largest strike not above that size (the
// smallest strike below them all), so every size it draws is pixel-exact.
struct FontSource {
    std::string file;                                 // scalable: the file; bitmap: the largest strike
    std::vector<std::pair<int, std::string>> strikes; // bitmap: (pixel size, file), ascending; else empty

    bool is_bitmap() const { return !strikes.empty(); }
    // Index into strikes of the strike that draws px (bitmap only).
    size_t strike_index_for(int px) const;
    // The pixel size drawn at px: the strike's size for a bitmap, px itself for a scalable font.
    int drawn_size(int px) const;
    const std::string& file_for(int px) const;
};

// Maps the font files the game names ("assets/themes/alagard.ttf") to installed fonts. The manifest
// (engine/render/fonts.json) names families, each a chain of installed font family names looked up
// with fontconfig, and assigns a family to each game font path:
//   { "default": "pixel",
//     "families": { "pixel": ["Unifont", "Unifont Upper", "DejaVu Sans"], ... },
//     "fonts": { "assets/themes/alagard.ttf": "pixel", ... } }
// A chain entry is a family name, or a bitmap family as an object:
//   { "bitmap": "Biwidth", "foundry": "Efont", "glob": "/usr/share/fonts/X11/misc/b[0-9]*.pcf.gz" }
// whose strikes are found with fontconfig, or, where the system's fontconfig hides bitmap fonts, by
// querying the files the glob names (each must be of that family and foundry).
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
    // Installed files of a family (the default family when name is empty): the file of each entry
    // (the largest strike of a bitmap entry).
    std::vector<std::string> family_files(std::string_view family);
    // The same as chain entries, with every strike of a bitmap entry.
    std::vector<FontSource> family_sources(std::string_view family);
    std::vector<FontSource> resolve_sources(std::string_view game_path);
    bool has_font(std::string_view game_path) const;
    const std::string& get_default_family() const { return default_family_; }
    std::vector<std::string> get_font_paths() const;

    // Fontconfig lookup of a family name ("DejaVu Sans"): the file of the best match whose family
    // is that name, or "" when none is installed.
    static std::string find_installed_font(std::string_view family);
    // The strikes of a bitmap family (ascending pixel size); empty when none is installed.
    static std::vector<std::pair<int, std::string>>
    find_bitmap_strikes(std::string_view family, std::string_view foundry, std::string_view glob_pattern);
    // The pixel size of a bitmap font file of the family and foundry asked for (0 when it is another
    // font), as fontconfig's query of the file would say. pcf_strike_size reads only the head of a
    // PCF file (plain or gzip-compressed) and its properties, and is nullopt when it cannot tell (not a
    // PCF file, damaged, or without the properties); queried_strike_size asks fontconfig, which loads
    // the whole font.
    static std::optional<int> pcf_strike_size(const std::string& file, std::string_view family,
                                              std::string_view foundry);
    static int queried_strike_size(const std::string& file, std::string_view family,
                                   std::string_view foundry);

private:
    // A chain entry as the manifest names it.
    struct Entry {
        std::string family;
        std::string foundry; // bitmap entries only
        std::string glob;    // bitmap entries only
        bool bitmap = false;
        std::string describe() const;
    };
    const FontSource* installed(const Entry& entry);

    std::string lookup_key(std::string_view game_path) const;

    std::string default_family_;
    std::map<std::string, std::vector<Entry>> families_;
    std::map<std::string, std::string> fonts_;    // game path -> family
    std::map<std::string, FontSource> installed_; // entry -> its installed files (empty when missing)
};

} // namespace engine
