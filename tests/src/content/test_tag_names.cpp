// Every tag the shipped classes use is one the tag rules know, and an unknown tag in a record or a mod
// is reported with its file and field while the record is kept.
#include <gtest/gtest.h>

#include "build_config.h"
#include "common/record_test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../../common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/render/image.h"
#include "resources/mod_loader.h"
#include "resources/tag_registry.h"

namespace {

namespace fs = std::filesystem;
using game::TagRegistry;

// The environment variable wins only when it is set and not empty; otherwise the path compiled in
// under the same name is used.
fs::path data_dir() {
    const char* env = std::getenv("ROWGUARD_DATA_DIR");
    return env && *env ? fs::path(env) : fs::path(ROWGUARD_DATA_DIR);
}

nlohmann::json read_json(const fs::path& file) {
    std::ifstream in(file);
    // With exceptions turned off, a missing or malformed file gives a discarded value, for which
    // is_object() is false, so callers test that instead of catching.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j;
}

// A missing key, a value that is not a string and a non-object all give "", so callers treat them
// like an empty field. The contains() check must come before j[key], which may not be used on a
// const object without the key.
std::string text(const nlohmann::json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

TEST(TagNames, EveryShippedClassUsesKnownTagsOnly) {
    const fs::path resources = data_dir() / "resources";
    int heroes = 0, mobs = 0, bosses = 0;
    std::vector<std::string> problems;
    for (const char* folder : {"heroes", "mobs", "bosses"}) {
        for (const auto& entry : fs::recursive_directory_iterator(resources / folder)) {
            if (entry.path().extension() != ".json") continue;
            const nlohmann::json cls = read_json(entry.path());
            // A file that does not parse is skipped here too, so only the exact counts at the end
            // reveal it.
            if (!cls.is_object() || !cls.contains("char_name")) continue;
            // Bosses are counted by this flag, not by folder: a record under bosses without it
            // counts as a mob, while anything under heroes counts as a hero.
            const bool is_boss = cls.value("is_boss", false);
            const bool is_hero = cls.value("is_hero", false);
            (std::string(folder) == "heroes" ? heroes : is_boss ? bosses : mobs) += 1;
            (void)is_hero;
            const std::string where = fs::relative(entry.path(), resources).string();
            for (const char* field : {"resistances", "weaknesses"})
                for (const std::string& t : TagRegistry::get().unknown_tags(text(cls, field)))
                    problems.push_back(where + " " + field + ": " + t);
            // A slot holds a path relative to the data directory without its extension, so
            // "resources/x/y" is read from resources/x/y.json. An empty slot is allowed, but a
            // named ability that can't be read ends the test.
            for (const char* slot : {"passive", "ability", "synergy_ability", "ultimate"}) {
                const std::string path = text(cls, slot);
                if (path.empty()) continue;
                const nlohmann::json ability = read_json(data_dir() / (path + ".json"));
                ASSERT_TRUE(ability.is_object()) << where << " " << slot << ": " << path;
                for (const char* field : {"ability_tags", "combined_tags"})
                    for (const std::string& t : TagRegistry::get().unknown_tags(text(ability, field)))
                        problems.push_back(path + " " + field + ": " + t);
                // Target fields are checked with the target flag set, which changes the accepted
                // names: "damage" passes as an ability tag but is unknown as a target.
                for (const char* field : {"ability_target_tags", "combined_target_tags"})
                    for (const std::string& t : TagRegistry::get().unknown_tags(text(ability, field), true))
                        problems.push_back(path + " " + field + ": " + t);
            }
        }
    }
    // Exact totals prove that the walk really read the records, since an empty walk would leave no
    // problems and pass. Adding or removing a class means changing them.
    EXPECT_EQ(heroes, 43);
    EXPECT_EQ(mobs, 115);
    EXPECT_EQ(bosses, 41);
    std::string joined;
    for (const std::string& p : problems)
        joined += p + "\n";
    EXPECT_TRUE(problems.empty()) << joined;
}

TEST(TagNames, KnownAndUnknownNames) {
    const TagRegistry& r = TagRegistry::get();
    struct Case {
        const char* text;
        bool target;
        std::vector<std::string> unknown;
    };
    // Unknown names come back without their ":n" value, once each, in order of first appearance:
    // "posion:3, dmage, posion:1" gives posion, dmage. Digits may follow "aura", as in aura17, but
    // "auras" and "aura2x" are unknown.
    const Case cases[] = {
        {"(damage, physical, poison:3, poison_intensity:2), (heal, regen)", false, {}},
        {"aura:aura_regen, aura2:aura_speed, aura17:aura_str", false, {}},
        {"damage, posion:3, dmage, posion:1", false, {"posion", "dmage"}},
        {"auras, aura2x", false, {"auras", "aura2x"}},
        {"ally, multiple:2, category:skeleton", true, {}},
        {"damage, ally", true, {"damage"}},
        {"", false, {}},
        {" ( , ) ", false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.unknown_tags(c.text, c.target), c.unknown) << c.text;
}

TEST(TagNames, UnknownTagIsReportedWithFileAndField) {
    engine::LogCapture log;
    EXPECT_EQ(TagRegistry::check_tag_string("damage, stunn:2, damage", "resources/x/y", "ability_tags"), 1);
    // This must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(log.warning_count(), 1u);
    EXPECT_EQ(log.warnings().front(), "Unknown tag \"stunn\" in ability_tags of resources/x/y");
}

// A mod ability with a misspelt tag still loads, and the warning names the mod file and the field.
TEST(TagNames, ModWithUnknownTagIsKeptAndReported) {
    TempUserDir mods;
    setenv(game::ModLoader::MODS_DIR_ENV, mods.path().c_str(), 1);
    engine::Image image = engine::Image::create(2, 2);
    image.fill(engine::Color(1, 0, 0, 1));
    ASSERT_EQ(image.save_png(mods.file("hero.png")), engine::OK);
    const std::string json =
        R"({"abilities": {"mine": {"ability_name": "MINE", "ability_tags": "damage, burnn:3"}},
        "hero": {"char_name": "A", "char_texture": "hero.png", "ability": "mine"}})";
    mods.write("m.json", json);
    engine::LogCapture log;
    engine::Ref<game::CharClass> hero =
        game::ModLoader::load_mod_file(*game::shared_test_records(), mods.file("m.json"));
    // Cleared before the assertions below, since a failing ASSERT returns at once and would leave
    // the variable set for later tests.
    unsetenv(game::ModLoader::MODS_DIR_ENV);
    ASSERT_TRUE(hero);
    ASSERT_TRUE(hero->ability);
    // The misspelt tag stays in the string with its value; it is neither removed nor corrected.
    EXPECT_EQ(hero->ability->ability_tags, "damage, burnn:3");
    EXPECT_TRUE(log.has_warning("Unknown tag \"burnn\" in ability_tags of " + mods.file("m.json")));
}

} // namespace
