#include "engine/render/font_manifest.h"

#include "build_config.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/path.h"

namespace engine {

namespace {

std::string default_manifest_path() {
    if (const char* env = std::getenv(FontManifest::MANIFEST_ENV); env && *env) return env;
    return std::string(ROWGUARD_SOURCE_DIR) + "/engine/render/fonts.json";
}

std::string strip_res(std::string_view p) {
    if (begins_with(p, path::RES_PREFIX)) p.remove_prefix(path::RES_PREFIX.size());
    return path::simplify(p);
}

} // namespace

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

bool FontManifest::load_json(std::string_view json_text) {
    nlohmann::json j = nlohmann::json::parse(json_text, nullptr, false);
    auto bad = [](std::string_view why) {
        push_error("Invalid font manifest: {}", why);
        return false;
    };
    if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
    if (!j.contains("families") || !j["families"].is_object()) return bad("\"families\" must be an object");
    std::map<std::string, std::vector<std::string>> families;
    for (auto& [name, list] : j["families"].items()) {
        if (!list.is_array() || list.empty()) return bad("family \"" + name + "\" must be a non-empty list");
        for (auto& f : list) {
            if (!f.is_string()) return bad("family \"" + name + "\" holds a non-text entry");
            families[name].push_back(f.get<std::string>());
        }
    }
    std::map<std::string, std::string> fonts;
    if (j.contains("fonts")) {
        if (!j["fonts"].is_object()) return bad("\"fonts\" must be an object");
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

std::string FontManifest::lookup_key(std::string_view game_path) const {
    std::string key = strip_res(game_path);
    if (fonts_.count(key)) return key;
    // A bare file name ("LanaPixel.ttf") matches the entry with that file name.
    std::string file = path::get_file(key);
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

std::vector<std::string> FontManifest::family_files(std::string_view family) {
    auto it = families_.find(family.empty() ? default_family_ : std::string(family));
    if (it == families_.end()) return {};
    std::vector<std::string> files;
    for (const std::string& name : it->second) {
        auto found = installed_.find(name);
        if (found == installed_.end()) {
            std::string file = find_installed_font(name);
            if (file.empty()) push_warning("Font \"{}\" is not installed", name);
            found = installed_.emplace(name, file).first;
        }
        if (!found->second.empty()) files.push_back(found->second);
    }
    return files;
}

std::string FontManifest::find_installed_font(std::string_view family) {
    // Fontconfig's configuration is process-wide; it is released at exit so leak checkers stay quiet.
    static const bool fc_ready = [] {
        if (!FcInit()) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (!fc_ready) return "";
    std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        // Fontconfig always answers with something; accept it only when it is the family asked for.
        bool same_family = false;
        FcChar8* fam = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
            if (nocasecmp(reinterpret_cast<const char*>(fam), name) == 0) same_family = true;
        FcChar8* f = nullptr;
        if (same_family && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
            file = reinterpret_cast<const char*>(f);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

} // namespace engine
