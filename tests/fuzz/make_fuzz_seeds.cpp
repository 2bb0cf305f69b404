// Writes the seed inputs of the fuzz harnesses from the game's own files:
//   fuzz_seeds --data DATA_FOLDER --out SEED_FOLDER
// SEED_FOLDER/<harness>/ gets: the record files (json_reader), the records encoded as save values
// (value_decoder, with a save built to make a decoder over-reserve) and as config text (config_parser),
// every tag text of the records (tag_parser), the hero records in both mod-file forms beside a
// picture called hero.png (mod_loader), settings files (settings_file), party files of the hero
// records' classes (party_file), and strategy-map save slots with generated worlds, alone and in their
// slot (world_slot), and the events' dialogue files (dialogue).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/log_capture.h"
#include "engine/core/vector2i.h"
#include "engine/io/config_file.h"
#include "engine/io/json.h"
#include "engine/io/var_serializer.h"
#include "resources/char_class.h"
#include "resources/mod_loader.h"
#include "resources/record_loader.h"
#include "tile_world/map_gen.h"

namespace fs = std::filesystem;
using engine::Dictionary;
using engine::VarFormat;
using engine::Variant;

namespace {

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write(const fs::path& file, const void* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return bool(out);
}

bool write(const fs::path& file, const std::string& text) {
    return write(file, text.data(), text.size());
}

// Every string value under a key that holds tag text.
void collect_tags(const Variant& value, const std::string& key, std::set<std::string>& out) {
    if (value.is_dictionary()) {
        const Dictionary d = value.as_dictionary();
        for (const Variant& k : d.keys())
            collect_tags(d.get(k), k.as_string(), out);
    } else if (value.is_array()) {
        const engine::Array a = value.as_array();
        for (int64_t i = 0; i < a.size(); ++i)
            collect_tags(a[i], key, out);
    } else if (value.is_string()) {
        const bool tag_key = key.find("tags") != std::string::npos || key == "resistances" ||
                             key == "weaknesses" || key == "ability_animation";
        if (tag_key && !value.as_string().empty()) out.insert(value.as_string());
    }
}

// The value name of a mod map for a number, or the number itself.
template <class Map> Variant mod_name(const Map& map, const Variant& value) {
    for (const auto& [name, number] : map)
        if (value.is_num() && value.as_int() == number) return std::string(name);
    return value;
}

// A hero record as a mod file, field by field through the class field table: mod keys, value names,
// pictures called hero.png and abilities named by their ids.
Dictionary as_mod(const Dictionary& record) {
    using game::ModForm;
    using game::ModLoader;
    Dictionary mod;
    for (const game::FieldInfo& f : game::RecordLoader::fields<game::CharClass>()) {
        const Variant* value = record.getptr(Variant(std::string(f.name)));
        if (value == nullptr || f.mod_form == ModForm::NONE) continue;
        Variant v = *value;
        switch (f.mod_form) {
            case ModForm::ROW_NAME:
                v = mod_name(ModLoader::CHAR_ROW_MAP, v);
                break;
            case ModForm::GRADE_NAME:
                v = mod_name(ModLoader::SCALING_MAP, v);
                break;
            case ModForm::STAT_NAME:
                v = mod_name(ModLoader::PREFERRED_STAT_MAP, v);
                break;
            case ModForm::IMAGE:
                v = std::string("hero.png");
                break;
            case ModForm::ABILITY:
                if (v.is_string()) v = fs::path(v.as_string()).stem().string();
                break;
            default:
                break;
        }
        mod.set(f.mod_key.empty() ? std::string(f.name) : std::string(f.mod_key), v);
    }
    return mod;
}

// The same hero in the wrapped form: its passive defined in the mod's own ability table, its ultimate
// written inline as an ability object, and an alias of a built-in ability.
Dictionary as_wrapped_mod(const Dictionary& record, const fs::path& data) {
    Dictionary hero = as_mod(record);
    Dictionary abilities;
    const auto ability_object = [&](const char* slot) -> std::optional<Variant> {
        if (!record.get(slot).is_string()) return std::nullopt;
        const std::string path = game::RecordLoader::normalize(record.get(slot).as_string());
        std::optional<Variant> object = engine::JSON::parse(read(data / (path + ".json")));
        if (!object || !object->is_dictionary()) return std::nullopt;
        return object;
    };
    if (std::optional<Variant> passive = ability_object("passive")) {
        abilities.set("own_passive", *passive);
        hero.set("passive", std::string("own_passive"));
    }
    if (std::optional<Variant> ultimate = ability_object("ultimate")) hero.set("ultimate", *ultimate);
    if (hero.get("ability").is_string()) {
        abilities.set("alias", hero.get("ability"));
        hero.set("ability", std::string("alias"));
    }
    return Dictionary{{Variant(std::string("hero")), Variant(hero)},
                      {Variant(std::string("abilities")), Variant(abilities)}};
}

} // namespace

int main(int argc, char** argv) {
    fs::path data;
    fs::path out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--data") data = argv[i + 1];
        if (flag == "--out") out = argv[i + 1];
    }
    if (data.empty() || out.empty()) {
        std::fprintf(stderr, "usage: fuzz_seeds --data DATA_FOLDER --out SEED_FOLDER\n");
        return 2;
    }
    engine::LogCapture quiet;
    for (const char* harness : {"json_reader", "value_decoder", "config_parser", "tag_parser", "mod_loader",
                                "settings_file", "party_file", "world_slot", "dialogue"})
        fs::create_directories(out / harness);

    std::vector<fs::path> records;
    for (const auto& entry : fs::recursive_directory_iterator(data / "resources"))
        if (entry.is_regular_file() && entry.path().extension() == ".json") records.push_back(entry.path());
    std::sort(records.begin(), records.end());
    if (records.empty()) {
        std::fprintf(stderr, "fuzz_seeds: no records under %s\n", (data / "resources").c_str());
        return 1;
    }

    std::set<std::string> tags;
    int n = 0;
    bool ok = true;
    for (const fs::path& file : records) {
        const std::string text = read(file);
        const std::string name = std::to_string(n++);
        ok = write(out / "json_reader" / name, text) && ok;
        const std::optional<Variant> value = engine::JSON::parse(text);
        if (!value || !value->is_dictionary()) continue;
        collect_tags(*value, "", tags);
        const Dictionary record = value->as_dictionary();

        const engine::PackedByteArray bytes = engine::encode_var(*value);
        ok = write(out / "value_decoder" / name, bytes.data(), size_t(bytes.size())) && ok;

        engine::ConfigFile config;
        for (const Variant& key : record.keys())
            config.set_value(file.stem().string(), key.as_string(), record.get(key));
        ok = write(out / "config_parser" / name, config.to_text()) && ok;

        if (file.parent_path().filename() == "heroes" ||
            file.parent_path().parent_path().filename() == "heroes") {
            // A party of this class: one hero by its class alone, one with values of every kind.
            const std::string cls = record.get("char_name", "").as_string();
            ok = write(out / "party_file" / name, "[{\"hero_class\": \"" + cls + "\"}]") && ok;
            ok = write(
                     out / "party_file" / (name + "f"),
                     "[{\"hero_class\": \"" + cls +
                         "\", \"hero_name\": \"Ada\", \"level\": 12.5, \"row\": 0, \"spawn_index\": 3, "
                         "\"max_health\": 420, \"stats\": {\"str\": 12, \"con\": 9.5}, \"scaling_array\": "
                         "[1, 2, "
                         "3, 4, 5, 6], \"has_evolved\": true, \"ultimate_charge\": 40}, {\"hero_class\": \"" +
                         cls + "\", \"level\": 1000}]") &&
                 ok;
            ok = write(out / "mod_loader" / name, engine::JSON::stringify(as_mod(record), 4)) && ok;
            ok = write(out / "mod_loader" / (name + "w"),
                       engine::JSON::stringify(as_wrapped_mod(record, data), 4)) &&
                 ok;
        }
    }

    // A save value and a config file holding every kind of value the game stores.
    Dictionary kinds;
    kinds.set("int", int64_t{42});
    kinds.set("float", 0.5);
    kinds.set("text", std::string("Ash \"the\" \u00e9"));
    kinds.set("flag", true);
    kinds.set("colour", engine::Color(0.25, 0.5, 0.75, 1.0));
    kinds.set("cell", engine::Vector2i(3, -4));
    kinds.set("list", engine::Array{Variant(int64_t{1}), Variant(std::string("two")), Variant()});
    kinds.set("nested", Dictionary{{Variant(int64_t{7}), Variant(kinds.duplicate(true))}});
    kinds.set("bytes", engine::PackedByteArray{1, 2, 3});
    const engine::PackedByteArray bytes = engine::encode_var(kinds);
    ok = write(out / "value_decoder" / "kinds", bytes.data(), size_t(bytes.size())) && ok;
    // A save whose every nesting level claims a dictionary of half the bytes left: what the decoder may
    // reserve ahead of the elements must stay bounded by the file over all levels together.
    {
        std::vector<uint8_t> nested(VarFormat::MAGIC, VarFormat::MAGIC + 4);
        nested.insert(nested.end(), {1, 0, 0, 0});
        constexpr size_t SIZE = size_t{1} << 20;
        for (int level = 0; level < VarFormat::MAX_DEPTH; ++level) {
            const uint32_t count = uint32_t((SIZE - nested.size() - 5) / 2);
            nested.push_back(12); // dictionary
            for (int i = 0; i < 4; ++i)
                nested.push_back(uint8_t(count >> (8 * i)));
            nested.push_back(0); // its first key: nil; its value the next level
        }
        nested.resize(SIZE, 0);
        ok = write(out / "value_decoder" / "nested_counts", nested.data(), nested.size()) && ok;
    }
    engine::ConfigFile settings;
    for (const Variant& key : kinds.keys())
        settings.set_value("settings", key.as_string(), kinds.get(key));
    ok = write(out / "config_parser" / "kinds", settings.to_text()) && ok;
    // Settings files as the game writes them, and as a player might edit one.
    ok =
        write(
            out / "settings_file" / "written",
            "[settings]\nshow_ability_text=true\nfullscreen_mode=false\nresolution=2\nvsync=0\nfps_limit=60\n"
            "vfx_limit=2\nability_text_scale=1.0\ncursor_size=1\nultimate_vfx=3\nmaster=0.7\nmusic=1.0\n"
            "sfx=0.5\nsmall_sfx=0.8\nreduce_bg_effects=0.7\nlocale=\"de\"\ngauge_setting=3\n") &&
        ok;
    ok = write(out / "settings_file" / "edited",
               "; by hand\n[Settings]\nmaster = 1\nsfx = 0.5 0.6\nnew_option = yes\nresolution = 99\n"
               "fps_limit = 75\nlocale = \"pt-BR\"\n") &&
         ok;
    ok = write(out / "settings_file" / "kinds", settings.to_text()) && ok;

    // Save slots of the strategy map: a generated world in its slot with points, a hero cell and an
    // enemy, the same world alone, and a small world with every record kind.
    {
        engine::RandomNumberGenerator rng(5);
        for (const int64_t width : {int64_t{80}, int64_t{12}}) {
            game::MapGen gen(rng);
            engine::Ref<game::MapData> world = gen.generate_map(width, width * 3 / 4, 1);
            world->fow_init(1);
            const Dictionary slot{
                {Variant(std::string("version")), Variant(int64_t{1})},
                {Variant(std::string("timestamp")), Variant(1.5)},
                {Variant(std::string("mapdata")), Variant(world->to_dict())},
                {Variant(std::string("party_array")), Variant(engine::Array{Variant(Dictionary())})},
                {Variant(std::string("difficulty")), Variant(int64_t{3})},
                {Variant(std::string("stats")), Variant(engine::Array())},
                {Variant(std::string("points_of_interest")),
                 Variant(Dictionary{
                     {Variant(engine::Vector2i(2, 2)),
                      Variant(Dictionary{{Variant(std::string("point_owner")), Variant(int64_t{1})}})}})},
                {Variant(std::string("hero_cell")), Variant(engine::Vector2i(3, 3))},
                {Variant(std::string("enemies")),
                 Variant(engine::Array{Variant(Dictionary{
                     {Variant(std::string("cell")), Variant(engine::Vector2i(4, 4))},
                     {Variant(std::string("target_location")), Variant(engine::Vector2i(2, 2))}})})}};
            for (const Variant& form : {Variant(slot), Variant(world->to_dict())}) {
                const engine::PackedByteArray bytes = engine::encode_var(form);
                ok = write(out / "world_slot" /
                               ("w" + std::to_string(width) +
                                (form.as_dictionary().has("mapdata") ? "s" : "m")),
                           bytes.data(), size_t(bytes.size())) &&
                     ok;
            }
        }
    }

    int e = 0;
    if (fs::exists(data / "resources" / "events"))
        for (const auto& entry : fs::directory_iterator(data / "resources" / "events"))
            if (entry.is_regular_file() && entry.path().extension() == ".dialogue")
                ok = write(out / "dialogue" / std::to_string(e++), read(entry.path())) && ok;

    int t = 0;
    for (const std::string& tag : tags)
        ok = write(out / "tag_parser" / std::to_string(t++), tag) && ok;
    if (!ok) {
        std::fprintf(stderr, "fuzz_seeds: could not write the seeds to %s\n", out.c_str());
        return 1;
    }
    std::printf("fuzz_seeds: %d records, %d tag texts\n", n, t);
    return 0;
}
