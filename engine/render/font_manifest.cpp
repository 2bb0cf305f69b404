/*
 * Turns a game's font path into the font files installed on this machine, through a JSON table of
 * named families. A lookup goes from path to table key, from key to family, and from each entry of
 * that family to a file found with fontconfig, or for a bitmap entry to one file per pixel size.
 * Results, failed searches included, are kept per entry, so the system is searched once for each.
 * Bitmap files that fontconfig does not list are recognised by reading their PCF properties
 * directly, with a fontconfig query only where those do not settle it.
 */
#include "engine/render/font_manifest.h"

#include "build_config.h"

#include <fontconfig/fontconfig.h>

#include <glob.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/path.h"

namespace engine {

namespace {

// The environment variable wins when it is set and not empty; an empty value counts as unset.
std::string default_manifest_path() {
    if (const char* env = std::getenv(FontManifest::MANIFEST_ENV); env && *env) return env;
    return std::string(ROWGUARD_SOURCE_DIR) + "/engine/render/fonts.json";
}

// Paths go through here both when the table is loaded and when it is searched, so different
// spellings of one path meet at the same key.
std::string strip_res(std::string_view p) {
    if (begins_with(p, path::RES_PREFIX)) p.remove_prefix(path::RES_PREFIX.size());
    return path::simplify(p);
}

// Fontconfig's configuration is process-wide; it is released at exit so leak checkers stay quiet.
// It is read on the thread that first asks: fontconfig reads the environment as it loads, and the
// game sets variables of its own at start (the drivers of a headless run, a scratch user folder),
// which a reader on another thread would race.
bool fontconfig_ready() {
    // The first attempt's answer is kept for the whole run, a failure included. FcFini is
    // registered only after FcInit has succeeded.
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

// A pattern can hold several values for one object, such as a family name in several languages, so
// they are tried in turn until fontconfig reports no further one. Case is ignored.
bool pattern_has(FcPattern* pattern, const char* object, std::string_view value) {
    FcChar8* text = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &text) == FcResultMatch; ++i)
        if (nocasecmp(reinterpret_cast<const char*>(text), value) == 0) return true;
    return false;
}

// Pixel size of a bitmap font pattern of the family and foundry asked for, or 0.
int bitmap_size_of(FcPattern* pattern, std::string_view family, std::string_view foundry) {
    // The flag starts as true and a pattern without it is refused, so only a font explicitly
    // marked as not scalable gets a size. An empty foundry accepts any foundry.
    FcBool scalable = FcTrue;
    if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) != FcResultMatch || scalable) return 0;
    if (!pattern_has(pattern, FC_FAMILY, family)) return 0;
    if (!foundry.empty() && !pattern_has(pattern, FC_FOUNDRY, foundry)) return 0;
    double px = 0.0;
    if (FcPatternGetDouble(pattern, FC_PIXEL_SIZE, 0, &px) != FcResultMatch) return 0;
    return static_cast<int>(std::lround(px));
}

// The callers pass 0 for a file that is not the wanted font, and this is where such a file is
// dropped.
void add_strike(std::vector<std::pair<int, std::string>>& strikes, int px, std::string file) {
    if (px <= 0) return;
    for (const auto& [size, f] : strikes)
        if (size == px) return; // one file per size: the first found
    strikes.emplace_back(px, std::move(file));
}

} // namespace

// Relies on the strikes being sorted by ascending size, since the last one that fits wins. With
// strikes 12, 16 and 24, a request for 20 gives index 1 (16 px). A request for 10 fits none and
// keeps index 0, so the 12 px strike is drawn although it is larger than asked.
size_t FontSource::strike_index_for(int px) const {
    size_t best = 0;
    for (size_t i = 0; i < strikes.size(); ++i)
        if (strikes[i].first <= px) best = i;
    return best;
}

int FontSource::drawn_size(int px) const {
    return is_bitmap() ? strikes[strike_index_for(px)].first : px;
}

const std::string& FontSource::file_for(int px) const {
    return is_bitmap() ? strikes[strike_index_for(px)].second : file;
}

std::string FontManifest::Entry::describe() const {
    return bitmap ? family + " (bitmap, " + foundry + ")" : family;
}

// Loaded on the first call, so the environment variable has to be set before then. A failed load
// is logged and leaves the manifest as it was constructed.
FontManifest& FontManifest::get_singleton() {
    static FontManifest manifest = [] {
        FontManifest m;
        m.load_file(default_manifest_path());
        return m;
    }();
    return manifest;
}

bool FontManifest::load_file(std::string_view path) {
    std::string p = path::globalize(path);
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        push_error("Font manifest not found: \"{}\"", p);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return load_json(ss.str());
}

// Everything is parsed into local tables and moved into the members only at the end, so a rejected
// text leaves the manifest as it was. Parsing runs with exceptions off: broken JSON comes back as
// a discarded value.
bool FontManifest::load_json(std::string_view json_text) {
    nlohmann::json j = nlohmann::json::parse(json_text, nullptr, false);
    auto bad = [](std::string_view why) {
        push_error("Invalid font manifest: {}", why);
        return false;
    };
    if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
    if (!j.contains("families") || !j["families"].is_object()) return bad("\"families\" must be an object");
    std::map<std::string, std::vector<Entry>> families;
    for (auto& [name, list] : j["families"].items()) {
        if (!list.is_array() || list.empty()) return bad("family \"" + name + "\" must be a non-empty list");
        for (auto& f : list) {
            Entry entry;
            if (f.is_string()) {
                entry.family = f.get<std::string>();
            } else if (f.is_object() && f.contains("bitmap") && f["bitmap"].is_string()) {
                entry.bitmap = true;
                entry.family = f["bitmap"].get<std::string>();
                // The types of foundry and glob are checked first because value() throws when a
                // key is present with another type; a missing key simply gives an empty string.
                if (f.contains("foundry") && !f["foundry"].is_string())
                    return bad("family \"" + name + "\" has a bitmap entry whose foundry is not text");
                if (f.contains("glob") && !f["glob"].is_string())
                    return bad("family \"" + name + "\" has a bitmap entry whose glob is not text");
                entry.foundry = f.value("foundry", std::string());
                entry.glob = f.value("glob", std::string());
            } else {
                return bad("family \"" + name +
                           "\" holds an entry that is neither a name nor a bitmap family");
            }
            if (entry.family.empty()) return bad("family \"" + name + "\" holds an empty name");
            families[name].push_back(std::move(entry));
        }
    }
    std::map<std::string, std::string> fonts;
    if (j.contains("fonts")) {
        if (!j["fonts"].is_object()) return bad("\"fonts\" must be an object");
        // A font may only name a family read above, so a path found later always leads to a known
        // family.
        for (auto& [game_path, family] : j["fonts"].items()) {
            if (!family.is_string() || !families.count(family.get<std::string>()))
                return bad("font \"" + game_path + "\" names an unknown family");
            fonts[strip_res(game_path)] = family.get<std::string>();
        }
    }
    std::string def = j.value("default", std::string());
    if (def.empty()) def = families.begin()->first;
    if (!families.count(def)) return bad("the default family is unknown");
    default_family_ = def;
    families_ = std::move(families);
    fonts_ = std::move(fonts);
    return true;
}

// Returns the table's own spelling of the path, or an empty string when nothing matches. The exact
// path goes first, so the looser file name match cannot override it.
std::string FontManifest::lookup_key(std::string_view game_path) const {
    std::string key = strip_res(game_path);
    if (fonts_.count(key)) return key;
    // A bare file name ("LanaPixel.ttf") matches the entry with that file name.
    std::string file = path::get_file(key);
    // The directory asked for plays no part here: "other/LanaPixel.ttf" also finds
    // "assets/LanaPixel.ttf". Where several entries share a file name, the first in the table's
    // order is taken.
    for (const auto& [p, family] : fonts_)
        if (path::get_file(p) == file) return p;
    return "";
}

bool FontManifest::has_font(std::string_view game_path) const {
    return !lookup_key(game_path).empty();
}

std::vector<std::string> FontManifest::get_font_paths() const {
    std::vector<std::string> out;
    for (const auto& [p, family] : fonts_)
        out.push_back(p);
    return out;
}

std::vector<std::string> FontManifest::resolve(std::string_view game_path) {
    std::string key = lookup_key(game_path);
    if (key.empty()) return {};
    return family_files(fonts_.at(key));
}

std::vector<FontSource> FontManifest::resolve_sources(std::string_view game_path) {
    std::string key = lookup_key(game_path);
    if (key.empty()) return {};
    return family_sources(fonts_.at(key));
}

// Returns null for a font that is not installed. That outcome is stored too, as a source with an
// empty file, so the search and its warning happen once per key. The "bitmap:" prefix keeps a
// bitmap family apart from a scalable one of the same name.
const FontSource* FontManifest::installed(const Entry& entry) {
    const std::string key = entry.bitmap ? "bitmap:" + entry.family + ":" + entry.foundry : entry.family;
    auto found = installed_.find(key);
    if (found == installed_.end()) {
        FontSource source;
        if (entry.bitmap) {
            source.strikes = find_bitmap_strikes(entry.family, entry.foundry, entry.glob);
            // The strikes come sorted, so the last is the largest; it stands for the whole entry
            // where a single file is wanted, as in family_files.
            if (!source.strikes.empty()) source.file = source.strikes.back().second;
        } else {
            source.file = find_installed_font(entry.family);
        }
        if (source.file.empty()) push_warning("Font \"{}\" is not installed", entry.describe());
        found = installed_.emplace(key, std::move(source)).first;
    }
    return found->second.file.empty() ? nullptr : &found->second;
}

// An empty name means the default family. Entries that are not installed are left out and the
// others keep their order, so an index into the result need not match the position in the
// manifest. An unknown family gives an empty list.
std::vector<FontSource> FontManifest::family_sources(std::string_view family) {
    auto it = families_.find(family.empty() ? default_family_ : std::string(family));
    if (it == families_.end()) return {};
    std::vector<FontSource> sources;
    for (const Entry& entry : it->second)
        if (const FontSource* source = installed(entry)) sources.push_back(*source);
    return sources;
}

std::vector<std::string> FontManifest::family_files(std::string_view family) {
    std::vector<std::string> files;
    // The sources are copies made for this call, so moving the file names out of them leaves the
    // stored ones untouched.
    for (FontSource& source : family_sources(family))
        files.push_back(std::move(source.file));
    return files;
}

std::vector<std::pair<int, std::string>> FontManifest::find_bitmap_strikes(std::string_view family,
                                                                           std::string_view foundry,
                                                                           std::string_view glob_pattern) {
    std::vector<std::pair<int, std::string>> strikes;
    if (!fontconfig_ready()) return strikes;
    const std::string name(family);
    // Where the system's fontconfig lists bitmap fonts, it knows every strike.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcFalse);
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FOUNDRY, FC_PIXEL_SIZE, FC_SCALABLE, FC_FILE, nullptr);
    // A null configuration means fontconfig's current one. The file text belongs to the set, so it
    // is copied into a string before the set is destroyed.
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            add_strike(strikes, bitmap_size_of(set->fonts[i], family, foundry),
                       reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Debian's fontconfig hides bitmap fonts by default: then the files the manifest names are asked.
    if (strikes.empty() && !glob_pattern.empty()) {
        glob_t found{};
        const std::string pattern_text(glob_pattern);
        // glob returns its matches sorted, so of two files with the same size the one whose path
        // sorts first is kept.
        if (::glob(pattern_text.c_str(), 0, nullptr, &found) == 0) {
            // The head of each file tells its size; fontconfig, which would load every whole font
            // (megabytes each to decompress), is asked only about a file the head does not explain.
            for (size_t i = 0; i < found.gl_pathc; ++i) {
                const std::string file = found.gl_pathv[i];
                const std::optional<int> px = pcf_strike_size(file, family, foundry);
                // A head that was understood decides alone, even when its answer is 0 (a different
                // family or foundry); only an empty result leads to the slower query.
                add_strike(strikes, px ? *px : queried_strike_size(file, family, foundry), file);
            }
        }
        globfree(&found);
    }
    // strike_index_for and the choice of the largest strike in installed both depend on this
    // order. Sizes are unique by now, so the file names never decide it.
    std::sort(strikes.begin(), strikes.end());
    return strikes;
}

// Asks about the first face of the file only. A result of 0 means unreadable, scalable or not the
// font wanted, and add_strike ignores it.
int FontManifest::queried_strike_size(const std::string& file, std::string_view family,
                                      std::string_view foundry) {
    if (!fontconfig_ready()) return 0;
    int count = 0;
    FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
    if (!query) return 0;
    const int px = bitmap_size_of(query, family, foundry);
    FcPatternDestroy(query);
    return px;
}

namespace {

// Reads a PCF file's table of contents and properties through zlib, which reads a plain file as it
// stands and a gzip-compressed one as far as asked.
class PcfHead {
public:
    // gzopen gives null when the file cannot be opened; read then reports failure and the
    // destructor has nothing to close. The object owns the handle, so a copy would close it twice.
    explicit PcfHead(const std::string& file) : in_(gzopen(file.c_str(), "rb")) {}
    ~PcfHead() {
        if (in_) gzclose(in_);
    }
    PcfHead(const PcfHead&) = delete;
    PcfHead& operator=(const PcfHead&) = delete;

    // The string and whole-number properties, by name; false when the file is not a PCF font or is
    // damaged.
    bool read(std::map<std::string, std::string>& texts, std::map<std::string, int64_t>& numbers) {
        if (!in_) return false;
        uint8_t magic[4];
        if (!bytes(magic, 4) || magic[0] != 1 || magic[1] != 'f' || magic[2] != 'c' || magic[3] != 'p')
            return false;
        uint32_t tables = 0;
        // The table of contents is little-endian in every PCF file. The counts here and below are
        // bounded before use, so a damaged file cannot cause a huge allocation or a long loop.
        if (!word(tables, false) || tables == 0 || tables > MAX_TABLES) return false;
        uint32_t offset = 0;
        bool found = false;
        for (uint32_t i = 0; i < tables; ++i) {
            uint32_t type = 0, format = 0, size = 0, at = 0;
            if (!word(type, false) || !word(format, false) || !word(size, false) || !word(at, false))
                return false;
            if (type == PROPERTIES && !found) {
                offset = at;
                found = true;
            }
        }
        // Seeking in a compressed file means decompressing up to the offset, so the cost depends
        // on how far in the properties lie; nothing behind them is read.
        if (!found || gzseek(in_, static_cast<z_off_t>(offset), SEEK_SET) != static_cast<z_off_t>(offset))
            return false;
        uint32_t format = 0;
        // The format word is itself little-endian, and its flag tells the byte order of all the
        // numbers that follow in this table.
        if (!word(format, false)) return false;
        const bool big = (format & BIG_ENDIAN_BYTES) != 0;
        uint32_t count = 0;
        if (!word(count, big) || count > MAX_PROPERTIES) return false;
        struct Property {
            uint32_t name = 0;
            bool text = false;
            uint32_t value = 0;
        };
        std::vector<Property> properties(count);
        for (Property& p : properties) {
            uint8_t is_text = 0;
            if (!word(p.name, big) || !bytes(&is_text, 1) || !word(p.value, big)) return false;
            p.text = is_text != 0;
        }
        uint8_t pad[4];
        // Each property takes 9 bytes (4 + 1 + 4), and the list is padded to a multiple of 4. Five
        // properties take 45 bytes, 5 & 3 is 1, so 3 bytes are skipped to reach 48.
        if ((count & 3) != 0 && !bytes(pad, 4 - (count & 3))) return false;
        uint32_t pool_size = 0;
        if (!word(pool_size, big) || pool_size > MAX_POOL) return false;
        std::string pool(pool_size, '\0');
        if (!bytes(pool.data(), pool_size)) return false;
        // Names and text values are offsets into the pool. An offset past its end, or a string
        // with no terminating zero, marks the file as damaged.
        const auto text_at = [&pool](uint32_t at, std::string& out) {
            if (at >= pool.size()) return false;
            const size_t end = pool.find('\0', at);
            if (end == std::string::npos) return false;
            out.assign(pool, at, end - at);
            return true;
        };
        for (const Property& p : properties) {
            std::string name, value;
            if (!text_at(p.name, name)) return false;
            if (p.text) {
                if (!text_at(p.value, value)) return false;
                texts[name] = value;
            } else {
                // Numbers are stored as signed 32-bit values, so the bytes FF FF FF FF must become
                // -1 and not 4294967295.
                numbers[name] = static_cast<int32_t>(p.value);
            }
        }
        return true;
    }

private:
    static constexpr uint32_t PROPERTIES = 1;
    static constexpr uint32_t BIG_ENDIAN_BYTES = 1u << 2;
    static constexpr uint32_t MAX_TABLES = 64;
    static constexpr uint32_t MAX_PROPERTIES = 4096;
    static constexpr uint32_t MAX_POOL = 1u << 20;

    // gzread returns fewer bytes at the end of the data and -1 on an error, so anything but the
    // full count is a failure.
    bool bytes(void* out, size_t n) {
        return gzread(in_, out, static_cast<unsigned>(n)) == static_cast<int>(n);
    }
    // Bytes 00 00 00 0C give 12 when read as big-endian. The bytes are widened to unsigned before
    // shifting, as a shift by 24 could overflow a signed int.
    bool word(uint32_t& out, bool big) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        out = big ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                  : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
        return true;
    }

    gzFile in_;
};

} // namespace

// Three outcomes: a size, when this is the font asked for; 0, when the file clearly belongs to
// another family or foundry; and nothing, when the head cannot tell, which sends the caller to
// fontconfig.
std::optional<int> FontManifest::pcf_strike_size(const std::string& file, std::string_view family,
                                                 std::string_view foundry) {
    std::map<std::string, std::string> texts;
    std::map<std::string, int64_t> numbers;
    if (!PcfHead(file).read(texts, numbers)) return std::nullopt;
    const auto family_name = texts.find("FAMILY_NAME");
    const auto pixel_size = numbers.find("PIXEL_SIZE");
    if (family_name == texts.end() || pixel_size == numbers.end()) return std::nullopt;
    if (nocasecmp(family_name->second, family) != 0) return 0;
    if (!foundry.empty()) {
        const auto foundry_name = texts.find("FOUNDRY");
        if (foundry_name == texts.end()) return std::nullopt;
        if (nocasecmp(foundry_name->second, foundry) != 0) return 0;
    }
    // A size outside 1 to 4096 is treated as not understood, not as a mismatch, so fontconfig
    // still gets to answer.
    if (pixel_size->second <= 0 || pixel_size->second > 4096) return std::nullopt;
    return static_cast<int>(pixel_size->second);
}

std::string FontManifest::find_installed_font(std::string_view family) {
    if (!fontconfig_ready()) return "";
    std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // FcFontMatch expects a pattern that has been through both substitutions, first the
    // configuration's rules and then the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        // Fontconfig always answers with something; accept it only when it is the family asked for.
        const bool same_family = pattern_has(match, FC_FAMILY, name);
        FcChar8* f = nullptr;
        if (same_family && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
            file = reinterpret_cast<const char*>(f);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

} // namespace engine
