/*
 * Checks the game's records at three levels: the defaults of newly made objects and dictionary
 * templates, the built-in data files, and small files written to show how RecordLoader handles
 * good and bad input. The tests share one RecordLoader, which keeps what it has loaded.
 * RecordFixture points ROWGUARD_DATA_DIR at a temporary folder and clears that cache on the way in
 * and out, so the written records and the built-in ones do not mix. Failures are checked twice, by
 * the empty result and by the message in a LogCapture.
 */
#include <gtest/gtest.h>

#include "build_config.h"
#include "common/record_test_support.h"
#include "resources/keys/stat_keys.h"

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "../../common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "resources/char_class.h"
#include "resources/data_catalog.h"
#include "resources/glossary_resource.h"
#include "resources/item_resource.h"
#include "resources/keys/unit_keys.h"
#include "resources/magic_resource.h"
#include "resources/map_mod.h"
#include "resources/map_reward.h"
#include "resources/record_loader.h"
#include "resources/skill_resource.h"

namespace game {
namespace {

TEST(Records, NewRecordDefaults) {
    // These are the values a record has before a file sets any field, so they are also what a file
    // gets for the fields it leaves out. The mod loader tests count on the same numbers, such as a
    // base_health of 100 and an ult_speed of 0.1.
    const CharClass c;
    EXPECT_EQ(c.char_row, 1);
    for (int64_t grade : {c.growth.str_scaling, c.growth.con_scaling, c.growth.dex_scaling,
                          c.growth.mag_scaling, c.growth.def_scaling, c.growth.mdf_scaling}) {
        EXPECT_EQ(grade, 2);
    }
    EXPECT_EQ(c.growth.preferred_stat, 6);
    EXPECT_DOUBLE_EQ(c.charge_speed, 0.5);
    EXPECT_DOUBLE_EQ(c.ult_speed, 0.1);
    EXPECT_EQ(c.growth.base_health, 100);
    EXPECT_EQ(c.kills_to_unlock, 500);
    EXPECT_EQ(c.art.aura_color, engine::Color::white());
    EXPECT_EQ(c.art.emissison_color, engine::Color::black());

    const MagicResource m;
    EXPECT_TRUE(m.damaging);
    EXPECT_FALSE(m.healing);
    EXPECT_EQ(m.radius, 70);
    EXPECT_DOUBLE_EQ(m.mag_multiplier, 2.0);
    EXPECT_EQ(m.magic_audio, -1);

    EXPECT_EQ(ItemResource().base_price, 100);
    EXPECT_EQ(SkillResource().unlock_cost, 100);
    EXPECT_TRUE(MapMod().stackable);
    EXPECT_TRUE(MapReward().multi_pick);
    // Twelve icons mean that skill_type 11 is the last valid index. A type past the end, such as
    // 40, gets the buff icon instead of reading outside the list.
    EXPECT_EQ(SkillResource::skill_icons.size(), 12u);
    SkillResource s;
    s.skill_type = 11;
    EXPECT_EQ(s.get_skill_icon(), "assets/sprites/status/auto_crit.png");
    s.skill_type = 40;
    EXPECT_EQ(s.get_skill_icon(), "assets/sprites/status/buff.png");
}

TEST(Records, HeroDictionaryTemplates) {
    engine::Dictionary hero = DataCatalog::default_hero_dict();
    // The template and the key list must grow together: a key added to only one of them breaks
    // this line.
    EXPECT_EQ(static_cast<size_t>(hero.size()), keys::HERO_DICT_KEYS.size());
    EXPECT_EQ(hero.get(keys::LEVEL), engine::Variant(1.0));
    // The kind of number matters as well as the value: the level is kept as a float although it is
    // whole, while the spawn index is an integer.
    EXPECT_TRUE(hero.get(keys::LEVEL).is_float());
    EXPECT_EQ(hero.get(keys::MAX_HEALTH), engine::Variant(100.0));
    EXPECT_EQ(hero.get(keys::BASE_HEALTH), engine::Variant(100.0));
    EXPECT_EQ(hero.get(keys::CHARGE_SPEED), engine::Variant(0.5));
    EXPECT_TRUE(hero.get(keys::SPAWN_INDEX).is_int());
    EXPECT_EQ(hero.get(keys::SPAWN_INDEX), engine::Variant(-1));
    EXPECT_EQ(hero.get(keys::ROW), engine::Variant(-1));
    // A Dictionary keeps its keys in the order they were added, so these two lines fix the order
    // of the template: the hero's name comes first and the row at position 22, counted from 0.
    EXPECT_EQ(hero.keys().get(0), engine::Variant(keys::HERO_NAME));
    EXPECT_EQ(hero.keys().get(22), engine::Variant(keys::ROW));
    // Changing a copy, nested containers included, never reaches the next copy.
    hero.get(keys::STATS).as_dictionary().set(keys::STR, 5.0);
    hero.set(keys::LEVEL, 9.0);
    EXPECT_TRUE(DataCatalog::default_hero_dict().get(keys::STATS).as_dictionary().is_empty());
    EXPECT_EQ(DataCatalog::default_hero_dict().get(keys::LEVEL), engine::Variant(1.0));

    engine::Dictionary stats = DataCatalog::default_battle_stat_dict();
    EXPECT_EQ(static_cast<size_t>(stats.size()), keys::BATTLE_STAT_KEYS.size());
    EXPECT_EQ(stats.get(keys::TIME_ACTIVE), engine::Variant(int64_t{1}));
    EXPECT_EQ(stats.get(keys::BOSS_DPS), engine::Variant(int64_t{0}));
    stats.get(keys::SPECIAL_STATS).as_dictionary().set("targets_stunned", 1.0);
    EXPECT_TRUE(DataCatalog::default_battle_stat_dict().get(keys::SPECIAL_STATS).as_dictionary().is_empty());
    EXPECT_TRUE(DataCatalog::has(DataCatalog::comma_countries, "pt_BR"));
    EXPECT_FALSE(DataCatalog::has(DataCatalog::comma_countries, "en"));
}

TEST(Records, BuiltInHeroesLoadAndAreShared) {
    RecordLoader& records = *game::shared_test_records();
    std::vector<std::string> heroes = records.list_records("resources/heroes", true);
    // The exact count makes a lost or unlisted file show up; it has to be changed whenever a hero
    // is added to or removed from the data folder.
    ASSERT_EQ(heroes.size(), 43u);
    engine::LogCapture log;
    for (const std::string& path : heroes) {
        engine::Ref<CharClass> hero = records.load<CharClass>(path);
        ASSERT_TRUE(hero) << path;
        EXPECT_TRUE(hero->is_hero) << path;
        EXPECT_FALSE(hero->char_name.empty()) << path;
    }
    EXPECT_EQ(log.error_count(), 0u);
    engine::Ref<CharClass> warrior = records.load<CharClass>("resources/heroes/warrior");
    ASSERT_TRUE(warrior);
    // A path with .json and one without are brought to the same form before the cache is searched,
    // so both give the same object. The same holds for references: the warrior's ability is the
    // object that loading its path gives.
    EXPECT_EQ(records.load<CharClass>("resources/heroes/warrior.json"), warrior) << "one instance per path";
    ASSERT_TRUE(warrior->ability);
    EXPECT_EQ(warrior->ability,
              records.load<AbilityResource>(
                  "resources/abilities/hero_abilities/hero_main_abilities/warrior_ability"));
    EXPECT_EQ(warrior->char_name, "WARRIOR_CLASS_NAME");
}

// Gives a test an empty data folder of its own while still using the shared loader. The tests
// write their records with data.write and load them by paths relative to that folder.
class RecordFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is copied into a string because setenv may make the pointer from getenv
        // invalid. An unset variable and an empty one are both kept as an empty string, and
        // TearDown unsets the variable for either.
        previous_ = getenv("ROWGUARD_DATA_DIR") ? std::string(getenv("ROWGUARD_DATA_DIR")) : std::string();
        setenv("ROWGUARD_DATA_DIR", data.path().c_str(), 1);
        // The cache is found by record path, not by data folder, so records loaded from the
        // built-in data would otherwise still be handed out here.
        game::shared_test_records()->clear_cache();
    }
    void TearDown() override {
        if (previous_.empty())
            unsetenv("ROWGUARD_DATA_DIR");
        else
            setenv("ROWGUARD_DATA_DIR", previous_.c_str(), 1);
        // Without this second clearing, tests that run later would be given records from the
        // temporary folder, which is deleted with the fixture.
        game::shared_test_records()->clear_cache();
    }
    TempUserDir data;
    std::string previous_;
};

// What a user worked out from the records (a catalogue, a table) goes with them: after the data
// folder changes, it is worked out again from the new records, not served from the old ones.
TEST_F(RecordFixture, ForgettingTheCacheForgetsWhatWasKeptFromIt) {
    struct WorkedOut {
        int entries = 0;
    };
    RecordLoader& records = *game::shared_test_records();
    // kept gives a reference to one object per type, made with its default values when first asked
    // for. The 7 is therefore written into the loader's own object, and after clear_cache the next
    // call makes a new one with 0 entries.
    records.kept<WorkedOut>().entries = 7;
    EXPECT_EQ(records.kept<WorkedOut>().entries, 7) << "kept between asks";
    records.clear_cache();
    EXPECT_EQ(records.kept<WorkedOut>().entries, 0) << "made empty again for the new data";
}

// Mobs and bosses are class records too and come from the same field table as heroes.
TEST(Records, EveryBuiltInClassRecordLoadsCleanly) {
    RecordLoader& records = *game::shared_test_records();
    for (const char* folder : {"resources/heroes", "resources/mobs", "resources/bosses"}) {
        const std::vector<std::string> paths = records.list_records(folder, true);
        // A lower limit, so that a wrong folder name or an empty listing fails here instead of
        // letting the loop below pass without loading anything.
        EXPECT_GE(paths.size(), 40u) << folder;
        engine::LogCapture log;
        for (const std::string& path : paths)
            EXPECT_TRUE(records.load<CharClass>(path)) << path;
        EXPECT_EQ(log.error_count(), 0u) << folder << ": " << (log.errors().empty() ? "" : log.errors()[0]);
        EXPECT_EQ(log.warning_count(), 0u)
            << folder << ": " << (log.warnings().empty() ? "" : log.warnings()[0]);
    }
}

TEST_F(RecordFixture, NumbersOutsideTheirRangesAndUnknownFieldsNameTheFileAndField) {
    struct Bad {
        const char* file;
        const char* json;
        const char* reason;
    };
    // Unlike a mod file, whose numbers are clamped, a built-in record with a number outside its
    // range is refused as a whole. The last case has its fault one step away: the class is fine,
    // but the ability it names has an ability_sfx of 35, one above the limit, and that makes the
    // class fail too.
    const Bad cases[] = {
        {"r/still.json", R"({"charge_speed": 0})", "\"charge_speed\" must be inside its range (0.2 to 1)"},
        {"r/fast.json", R"({"ult_speed": 5.5})", "\"ult_speed\" must be inside its range (0.02 to 0.2)"},
        {"r/frail.json", R"({"base_health": 0})", "\"base_health\" must be inside its range (10 to 1000)"},
        {"r/grind.json", R"({"kills_to_unlock": -1})",
         "\"kills_to_unlock\" must be inside its range (0 to 1000)"},
        {"r/loud.json", R"({"passive": "r/loud_ability"})",
         "\"ability_sfx\" must be inside its range (-1 to 34)"},
    };
    data.write("r/loud_ability.json", R"({"ability_name": "L", "ability_sfx": 35})");
    RecordLoader& records = *game::shared_test_records();
    for (const Bad& bad : cases) {
        data.write(bad.file, bad.json);
        engine::LogCapture log;
        const std::string path = RecordLoader::normalize(bad.file);
        EXPECT_FALSE(records.load<CharClass>(path)) << bad.file;
        EXPECT_TRUE(
            log.has_error("Could not load record " + path + " (" + RecordLoader::file_path(path) + ")"))
            << bad.file;
        EXPECT_TRUE(log.has_error(bad.reason))
            << bad.file << ": " << (log.errors().empty() ? "" : log.errors().back());
    }
    // An unknown field is only warned about; the record still loads with the fields that are
    // known.
    data.write("r/typo.json", R"({"char_nmae": "X", "char_name": "Y"})");
    engine::LogCapture log;
    engine::Ref<CharClass> typo = records.load<CharClass>("r/typo");
    ASSERT_TRUE(typo);
    EXPECT_TRUE(log.has_warning("Unknown record field \"char_nmae\" in " + RecordLoader::file_path("r/typo") +
                                " ignored"));
}

TEST_F(RecordFixture, BadRecordsAreReportedWithTheirPathAndSkipped) {
    data.write("r/ok_ability.json", R"({"ability_name": "OK", "ability_sfx": 3})");
    data.write("r/hero.json", R"({"char_name": "H", "ability": "r/ok_ability", "aura_color": "#ff000080",
        "sidekicks": ["r/mob"], "ascended_from": ["A", "B"]})");
    data.write("r/mob.json", R"({"char_name": "M", "char_row": 0})");
    struct Bad {
        const char* file;
        const char* json;
        const char* reason;
    };
    // The rules are stricter than for mods: 10.5 is refused as a whole number where a mod's 150.9
    // becomes 150, and a colour given as "white" is an error and not a fallback. Rows are plain
    // numbers here, so the 0 in mob.json is valid and 2 is out of range. r/self names itself,
    // which would never finish loading if it were followed.
    const Bad cases[] = {
        {"r/syntax.json", "{", "syntax"},
        {"r/array.json", "[]", "does not hold an object"},
        {"r/wrong_type.json", R"({"char_name": 5})", "\"char_name\" must be text"},
        {"r/bad_row.json", R"({"char_row": 2})", "\"char_row\" must be inside its range"},
        {"r/bad_colour.json", R"({"aura_color": "white"})", "\"aura_color\" must be a colour"},
        {"r/fraction.json", R"({"base_health": 10.5})", "\"base_health\" must be a whole number"},
        {"r/bad_ref.json", R"({"ability": "r/nothing"})", "names a record that cannot be loaded"},
        {"r/self.json", R"({"evil_version": "r/self"})", "it refers to itself"},
    };
    RecordLoader& records = *game::shared_test_records();
    // All files are written before the first load, so a reference can be found whatever order the
    // records are loaded in.
    for (const Bad& bad : cases)
        data.write(bad.file, bad.json);
    engine::Ref<CharClass> hero = records.load<CharClass>("r/hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->ability->ability_sfx, 3);
    EXPECT_EQ(hero->art.aura_color, engine::Color::from_rgba8(255, 0, 0, 128));
    ASSERT_EQ(hero->sidekicks.size(), 1u);
    EXPECT_EQ(hero->sidekicks[0]->char_row, 0);
    EXPECT_EQ(hero->saved.ascended_from, (std::vector<std::string>{"A", "B"}));
    for (const Bad& bad : cases) {
        engine::LogCapture log;
        const std::string path = RecordLoader::normalize(bad.file);
        EXPECT_FALSE(records.load<CharClass>(path)) << bad.file;
        EXPECT_TRUE(log.has_error("Could not load record " + path)) << bad.file;
        // The text of a syntax error comes from the JSON parser, so only the line naming the
        // record is checked for that case.
        if (std::string(bad.reason) != "syntax") {
            EXPECT_TRUE(log.has_error(bad.reason)) << bad.file;
        }
    }
    engine::LogCapture log;
    // r/hero is already in the cache as a CharClass. Asking for it as another class must give null
    // and an error, not the cached object under the wrong type.
    EXPECT_FALSE(records.load<ItemResource>("r/hero")) << "a record of another class";
    EXPECT_TRUE(log.has_error("Record r/hero is not of class ItemResource"));
    // The eight bad files plus ok_ability, hero and mob make 11: listing goes by the files in the
    // folder, whether or not they can be loaded.
    EXPECT_EQ(records.list_records("r", false).size(), 11u);
}

// One list field read from a record's file alone (a map's quests) gives what loading the record
// gives, without loading the records it names; faults are logged like a load's.
TEST_F(RecordFixture, OneTextListIsReadWithoutLoadingTheRecord) {
    // The mob named here has no file, so loading the whole map would log an error. That makes the
    // missing error below a sign that only the one field was read.
    data.write("m/map.json", R"({"map_name": "M", "mob_list": ["m/missing_mob"], "quests": ["q/a", "q/b"]})");
    data.write("m/no_quests.json", R"({"map_name": "N"})");
    RecordLoader& records = *game::shared_test_records();
    {
        engine::LogCapture log;
        EXPECT_EQ(records.read_text_list("m/map", "quests"), (std::vector<std::string>{"q/a", "q/b"}));
        // A field that is not there gives an empty list, while a fault gives nullopt, so a caller
        // can tell a map without quests from a file that could not be read.
        EXPECT_EQ(records.read_text_list("m/no_quests.json", "quests"), std::vector<std::string>{});
        EXPECT_FALSE(log.has_error("Could not load record")) << "the map's mobs are not loaded";
    }
    const struct {
        const char* file;
        const char* json;
        const char* reason;
    } bad[] = {
        {"m/syntax.json", "{", "Could not load record m/syntax"},
        {"m/array.json", "[]", "does not hold an object"},
        {"m/number.json", R"({"quests": 3})", "\"quests\" must be a list of texts"},
        {"m/mixed.json", R"({"quests": ["q/a", 4]})", "\"quests\" must be a list of texts"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.file);
        data.write(b.file, b.json);
        engine::LogCapture log;
        EXPECT_EQ(records.read_text_list(b.file, "quests"), std::nullopt);
        EXPECT_TRUE(log.has_error(b.reason));
    }
    engine::LogCapture log;
    // No such file was written, so this is the case where reading itself fails, before there is
    // any JSON to judge.
    EXPECT_EQ(records.read_text_list("m/absent", "quests"), std::nullopt);
    EXPECT_TRUE(log.has_error("cannot read"));
}

} // namespace
} // namespace game
