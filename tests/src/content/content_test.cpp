// The built-in hero content: every class record, ability record, text and name table loads and holds
// together; and each check really fires when one record is broken.
#include <gtest/gtest.h>
#include <unistd.h>

#include "build_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "content_checker.h"
#include "content_set.h"

namespace {

using content::ContentChecker;
using content::ContentSet;
namespace fs = std::filesystem;

// The environment variable wins over the path set at build time, so the same binary can be pointed
// at another data folder. A variable that is set but empty counts as unset.
fs::path data_dir() {
    const char* env = std::getenv("ROWGUARD_DATA_DIR");
    return env && *env ? fs::path(env) : fs::path(ROWGUARD_DATA_DIR);
}

// Puts one message on each line for failure output and for substring searches over a whole list;
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// A std::string rather than the bare constant, because the tests append folder names to it with +,
// which two character pointers don't allow.
const std::string ABIL = ContentSet::ABILITY_ROOT;

// Loads the data folder once for the whole suite and shares the result. The tests must treat
// loaded as read-only and change a copy instead; otherwise one test's damage would show up in the
// next.
class HeroContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loaded = new ContentSet(ContentSet::load(data_dir())); }
    static void TearDownTestSuite() {
        delete loaded;
        loaded = nullptr;
    }
    static ContentSet* loaded;

    // Finds a class by the last part of its path, so "construct" matches
    // resources/heroes/element_update_heroes/construct without its folder. The reference points
    // into the set passed in, so writing through it changes that set and not loaded.
    static nlohmann::json& cls(ContentSet& set, const std::string& name) {
        for (auto& [path, rec] : set.classes)
            if (path.substr(path.find_last_of('/') + 1) == name) return rec;
        // An unknown name still has to return a reference, so the write lands in this spare value
        // and the test carries on, marked as failed. ADD_FAILURE is used because the fatal
        // assertions only work in functions that return void.
        static nlohmann::json none;
        ADD_FAILURE() << "no class " << name;
        return none;
    }
};
// Null until SetUpTestSuite has run, and again after TearDownTestSuite.
ContentSet* HeroContent::loaded = nullptr;

TEST_F(HeroContent, ShippedContentPassesEveryCheck) {
    // Fatal on a mismatch, because front and back below need a list that isn't empty.
    ASSERT_EQ(loaded->classes.size(), 43u);
    EXPECT_EQ(loaded->classes.front().first, "resources/heroes/warrior");
    EXPECT_EQ(loaded->classes.back().first, "resources/heroes/element_update_heroes/turret");
    // Four abilities for each of 43 classes make 172, less one gives 171. Only records that parsed
    // are in the map, so a broken ability file lowers the count as well.
    EXPECT_EQ(loaded->abilities.size(), 43u * 4u - 1u) << "the turret alone has no synergy ability";
    const auto errors = ContentChecker::check(*loaded);
    EXPECT_TRUE(errors.empty()) << joined(errors);
}

// One way to damage valid content and the message it must cause. change gets the copy to damage
// and a pointer to cls, which it needs only when it edits a class record; the ability cases leave
// that argument unnamed.
struct Breakage {
    const char* what;
    std::function<void(ContentSet&, nlohmann::json& (*)(ContentSet&, const std::string&))> change;
    // Matched as a part of any one message, so a case may cause further messages without failing.
    const char* expected;
};

// Shows that the checks can fail: the untouched content passes in the test above, so a message
// found here comes from the one change the case made.
TEST_F(HeroContent, EachBrokenRecordIsReported) {
    // The lambdas capture these prefixes by reference, so they must live as long as the case list.
    const std::string main = ABIL + "/hero_main_abilities/";
    const std::string ult = ABIL + "/hero_ultimates/";
    const std::string syn = ABIL + "/hero_synergy_abilities/";
    // Records are reached with operator[], which creates what it doesn't find. The misspelt field
    // cases rely on that, but a mistyped ability path would add a new record instead of damaging
    // an existing one, so the paths must match the files.
    const std::vector<Breakage> cases = {
        {"misspelt tag",
         [&](ContentSet& s, auto) {
             s.abilities[main + "warrior_ability"]["ability_tags"] = "damage, physcal, melee";
         },
         "unknown tag physcal"},
        {"unknown target tag",
         [&](ContentSet& s, auto) {
             s.abilities[main + "cleric_ability"]["ability_target_tags"] = "ally, weakest";
         },
         "unknown target tag weakest"},
        {"target groups short",
         [&](ContentSet& s, auto) { s.abilities[main + "bard_ability"]["ability_target_tags"] = "(ally)"; },
         "2 action groups but 1 target groups"},
        {"groups without targets",
         [&](ContentSet& s, auto) { s.abilities[main + "bard_ability"]["ability_target_tags"] = ""; },
         "2 action groups but 0 target groups"},
        {"loose separator",
         [&](ContentSet& s, auto) {
             // The blank before the comma is the damage. There are still two action groups, as in
             // the bard cases above, so the group count isn't what changes.
             s.abilities[main + "bard_ability"]["ability_tags"] =
                 "(damage, magic, ranged, weak:2) , (inspire:15)";
         },
         "separator"},
        {"value not a number",
         [&](ContentSet& s, auto) {
             s.abilities[main + "warrior_ability"]["ability_tags"] = "damage, physical, melee, aoe:wide";
         },
         "not a number"},
        {"repeat out of range",
         [&](ContentSet& s, auto) {
             // 40 is a proper number, so this reaches the range rule, unlike aoe:wide above, which
             // fails as a number.
             s.abilities[ult + "warrior_ultimate"]["ability_tags"] = "damage, physical, melee, repeat:40";
         },
         "out of range: repeat:40"},
        {"unknown aura",
         [&](ContentSet& s, auto) {
             s.abilities[ABIL + "/hero_passive_abilities/bard_passive"]["ability_tags"] = "aura:aura_haste";
         },
         "no aura status"},
        {"turret through summon:",
         [&](ContentSet& s, auto) {
             // The second group holds the turret's own tag, summon_turret; the message is expected
             // for the first, where turret is given as a value of summon.
             s.abilities[ult + "tinker_ultimate"]["ability_tags"] =
                 "(summon:turret), (summon_turret), (haste:8)";
         },
         "summon names no summon"},
        {"animation missing for an action",
         [&](ContentSet& s, auto) { s.abilities[main + "bard_ability"]["ability_animation"] = "music_note"; },
         "2 actions but 1 animation names"},
        {"unsafe additive rider",
         [&](ContentSet& s, auto) {
             // Two riders in one string: the expected message must name slow, the second, and not
             // attack_lifelink.
             s.abilities[syn + "barbarian_synergy"]["combined_tags"] = "attack_lifelink:10, slow:3";
         },
         "unsafe additive rider slow"},
        {"unresolved reference",
         [&](ContentSet& s, auto f) { f(s, "warrior")["ultimate"] = ult + "warrior_ultimatum"; },
         "unresolved reference ultimate"},
        {"reference in the wrong folder",
         [&](ContentSet& s, auto f) { f(s, "warrior")["passive"] = main + "warrior_ability"; },
         "must lie in the folder hero_passive_abilities"},
        {"orphaned ability", [&](ContentSet& s, auto f) { f(s, "rogue")["synergy_ability"] = ""; },
         "used by 0 classes"},
        {"duplicate id", [&](ContentSet& s, auto) { s.ability_ids.push_back("warrior_ability"); },
         "duplicate ability id"},
        {"missing text", [&](ContentSet& s, auto) { s.hero_texts.erase("WARRIOR_DESC"); },
         "WARRIOR_DESC has no English text"},
        {"amt in a description",
         [&](ContentSet& s, auto) { s.hero_texts["WARRIOR_ABILITY_D"] = "Deals amt damage."; },
         "amt placeholder"},
        {"missing combination words",
         [&](ContentSet& s, auto) { s.abilities[syn + "warrior_synergy"]["prefix"] = ""; },
         "field prefix is empty"},
        {"grade out of range", [&](ContentSet& s, auto f) { f(s, "warrior")["str_scaling"] = 5; },
         "str_scaling out of range"},
        {"grade typo moves the type", [&](ContentSet& s, auto f) { f(s, "warrior")["str_scaling"] = 2; },
         "give the type def, the roster wants str"},
        {"back-row health", [&](ContentSet& s, auto f) { f(s, "wizard")["base_health"] = 90; },
         "back-row base_health"},
        {"front-row health", [&](ContentSet& s, auto f) { f(s, "warrior")["base_health"] = 80; },
         "front-row base_health"},
        {"bad row", [&](ContentSet& s, auto f) { f(s, "warrior")["char_row"] = 2; }, "char_row out of range"},
        {"bad element", [&](ContentSet& s, auto f) { f(s, "witch")["default_type"] = 6; },
         "default_type out of range"},
        {"real where an integer belongs",
         [&](ContentSet& s, auto f) { f(s, "warrior")["base_health"] = 130.5; },
         "base_health has the wrong type"},
        {"misspelt field", [&](ContentSet& s, auto f) { f(s, "warrior")["char_nmae"] = "X"; },
         "unknown field char_nmae"},
        {"bad colour", [&](ContentSet& s, auto f) { f(s, "bard")["aura_color"] = "gold"; },
         "aura_color is not a colour"},
        {"aura class with a white aura",
         [&](ContentSet& s, auto f) { f(s, "bard")["aura_color"] = "#ffffff"; },
         "needs a coloured aura_color"},
        {"stat aura on the wrong passive",
         [&](ContentSet& s, auto) {
             // Here the complaint is about which passive grants the aura; the aura_haste case
             // above covers a name that has no aura status.
             s.abilities[ABIL + "/hero_passive_abilities/bard_passive"]["ability_tags"] = "aura:aura_str";
         },
         "aura_str must come from SMITH_PASSIVE"},
        {"bad texture path",
         [&](ContentSet& s, auto f) { f(s, "bard")["char_texture"] = "/home/me/bard.png"; },
         "not an image path"},
        {"wrong class key", [&](ContentSet& s, auto f) { f(s, "rogue")["char_name"] = "THIEF_CLASS_NAME"; },
         "char_name should be ROGUE_CLASS_NAME"},
        {"partner that is no class", [&](ContentSet& s, auto f) { f(s, "warrior")["syn_from"] = "Cleric"; },
         "syn_from Cleric names no other class"},
        {"own class as partner",
         [&](ContentSet& s, auto f) { f(s, "warrior")["syn_from"] = "WARRIOR_CLASS_NAME"; },
         "names no other class"},
        {"unknown resistance word",
         [&](ContentSet& s, auto f) { f(s, "guardian")["resistances"] = "arrows"; },
         "unknown tag arrows in resistances"},
        {"element class buffs allies",
         [&](ContentSet& s, auto) {
             // The empty first group keeps its place, so ally is the target of the second action.
             s.abilities[main + "construct_ability"]["ability_target_tags"] = "(), (ally)";
         },
         "aims ability at allies"},
        {"element class self-hit unresisted",
         [&](ContentSet& s, auto f) { f(s, "construct")["resistances"] = "poison, lightning"; },
         "without resisting stun"},
        {"renamed gated ultimate",
         [&](ContentSet& s, auto) {
             s.abilities[ult + "duelist_ultimate"]["ability_name"] = "DUELIST_FINALE";
         },
         "must be exactly DUELIST_ULTIMATE"},
        {"duelist without focus",
         [&](ContentSet& s, auto) {
             // Replaces the whole tag string, so the passive no longer carries focus_target.
             s.abilities[ABIL + "/hero_passive_abilities/duelist_passive"]["ability_tags"] = "tough";
         },
         "needs focus_target"},
        {"passive with a sound",
         [&](ContentSet& s, auto) {
             // 3 lies inside the range of -1 to 34 that the mob ability case below quotes, so the
             // value itself is acceptable and the rule under test is that passives have no sound.
             s.abilities[ABIL + "/hero_passive_abilities/warrior_passive"]["ability_sfx"] = 3;
         },
         "passive plays no sound"},
        {"sound out of range",
         [&](ContentSet& s, auto) { s.abilities[main + "warrior_ability"]["ability_sfx"] = 35; },
         "ability_sfx out of range"},
        {"missing class record", [&](ContentSet& s, auto) { s.classes[5].second = nullptr; },
         "class record missing"},
        {"roster out of order", [&](ContentSet& s, auto) { std::swap(s.classes[1], s.classes[2]); },
         "roster place 1 should hold resources/heroes/peasant"},
        {"short name table", [&](ContentSet& s, auto) { s.names["first_names"].erase(0); },
         "first_names must hold 200"},
        {"unsorted name table",
         [&](ContentSet& s, auto) { std::swap(s.names["titles"][0], s.names["titles"][1]); },
         "titles is not in alphabetical order"},
        {"name without text",
         [&](ContentSet& s, auto) { s.name_texts.erase(s.names["nicknames"][0].get<std::string>()); },
         "has no English text"},
        {"mob name format", [&](ContentSet& s, auto) { s.name_texts["COMBINED_MOB_NAME"] = "%s"; },
         "COMBINED_MOB_NAME needs"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the damage from adding up, so every case starts from
        // the content that passed.
        ContentSet copy = *loaded;
        c.change(copy, &HeroContent::cls);
        const auto errors = ContentChecker::check(copy);
        bool found = false;
        for (const auto& e : errors)
            found = found || e.find(c.expected) != std::string::npos;
        // Not fatal, so the remaining cases still run, and the full list shows what was reported
        // instead.
        EXPECT_TRUE(found) << c.what << ": expected \"" << c.expected << "\" among:\n" << joined(errors);
    }
}

// Mobs and bosses are checked against the same class field table as heroes, with their own rules.
TEST_F(HeroContent, MobAndBossRecordsAreChecked) {
    // Lower bounds, so that content can be added without touching the test, while a folder that
    // was not read is still noticed.
    ASSERT_GE(loaded->creatures.size(), 150u) << "every mob and boss record is read";
    // Fatal also because the last case below dereferences begin() of this map, which needs at
    // least one entry.
    ASSERT_GE(loaded->creature_abilities.size(), 100u);
    // Compares the full record path, unlike cls, which takes the last part only. The reference
    // return type must be spelled out: a lambda would otherwise return a copy, and the changes
    // would be lost.
    const auto find = [](ContentSet& s, const std::string& path) -> nlohmann::json& {
        for (auto& [p, rec] : s.creatures)
            if (p == path) return rec;
        static nlohmann::json none;
        ADD_FAILURE() << "no record " << path;
        return none;
    };
    const std::string warg = "resources/mobs/animals/warg";
    const std::string boss = "resources/bosses/alpha_warg";
    struct Case {
        const char* what;
        std::function<void(ContentSet&)> change;
        // Owns its text, since most expectations are built from a path at run time; a character
        // pointer would be left pointing at a destroyed temporary.
        std::string expected;
    };
    // Most expectations start with the path of the damaged record, so the same complaint about
    // another record doesn't satisfy them. The last case damages whichever ability sorts first, so
    // it leaves the path out.
    const std::vector<Case> cases = {
        {"unknown field", [&](ContentSet& s) { find(s, warg)["char_nmae"] = "X"; },
         warg + ": unknown field char_nmae"},
        {"wrong type", [&](ContentSet& s) { find(s, warg)["base_health"] = "lots"; },
         warg + ": field base_health has the wrong type"},
        {"charge out of range", [&](ContentSet& s) { find(s, warg)["charge_speed"] = 0; },
         warg + ": field charge_speed out of range (0.2 to 1)"},
        {"row out of range", [&](ContentSet& s) { find(s, boss)["char_row"] = 3; },
         boss + ": field char_row out of range (0 to 1)"},
        {"boss flag", [&](ContentSet& s) { find(s, boss)["is_boss"] = false; },
         boss + ": a boss record needs is_boss true"},
        {"mob flag", [&](ContentSet& s) { find(s, warg)["is_boss"] = true; },
         warg + ": a mob record needs is_boss false"},
        {"hero flag", [&](ContentSet& s) { find(s, warg)["is_hero"] = true; },
         warg + ": a mob or boss needs is_hero false"},
        {"missing ability",
         [&](ContentSet& s) { find(s, warg)["ability"] = "resources/abilities/mob_abilities/nope"; },
         warg + ": ability resources/abilities/mob_abilities/nope names no ability record"},
        {"missing sidekick",
         [&](ContentSet& s) { find(s, boss)["sidekicks"][0] = "resources/mobs/animals/nope"; },
         boss + ": sidekick resources/mobs/animals/nope names no mob or boss record"},
        {"name without text", [&](ContentSet& s) { find(s, warg)["char_name"] = "NO_SUCH_MOB_NAME"; },
         warg + ": NO_SUCH_MOB_NAME has no English text in mobs.csv"},
        {"bad texture", [&](ContentSet& s) { find(s, warg)["char_texture"] = "/etc/passwd"; },
         warg + ": field char_texture is not an image path under assets/"},
        {"mob ability sound",
         [&](ContentSet& s) { s.creature_abilities.begin()->second["ability_sfx"] = 99; },
         "field ability_sfx out of range (-1 to 34)"},
    };
    for (const auto& c : cases) {
        ContentSet copy = *loaded;
        c.change(copy);
        const auto errors = ContentChecker::check(copy);
        bool found = false;
        for (const auto& e : errors)
            found = found || e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": expected \"" << c.expected << "\" among:\n" << joined(errors);
    }
}

// The expected types follow from the highest grade with constitution left out. In the second case
// str and def tie at 3, con's 4 is ignored, and preferred 4 points at def, so def wins. In the
// last one all are equal and the preference matches no grade, so the first, str, stays.
TEST(HeroContentRules, TypeFromGrades) {
    struct Case {
        std::vector<int> grades; // str con dex mag def mdf
        // An index into grades, in the order given above: 0 is str, 4 is def, 5 is mdf. The value
        // 6 lies past the last grade and so prefers none of them.
        int preferred;
        const char* type;
    };
    const std::vector<Case> cases = {
        {{3, 3, 1, 0, 3, 1}, 0, "str"},  // tie str/def: the earlier keeps it
        {{3, 4, 1, 0, 3, 2}, 4, "def"},  // tie, the later one is preferred
        {{0, 3, 0, 3, 2, 4}, 5, "def"},  // magic defence counts as def
        {{0, 4, 0, 0, 0, 0}, 1, "none"}, // constitution never counts
        {{0, 2, 0, 0, 0, 0}, 6, "none"},
        {{0, 2, 0, 0, 0, 0}, 3, "mag"}, // all zero, but the preferred stat is among them
        {{1, 1, 1, 1, 1, 1}, 6, "str"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentChecker::chara_type(c.grades, c.preferred), c.type);
}

TEST(HeroContentRules, ActionGroups) {
    // Commas inside parentheses belong to the group; only the one between two groups separates
    // them.
    EXPECT_EQ(ContentChecker::groups("(a, b:2), (c)"), (std::vector<std::string>{"a, b:2", "c"}));
    // An empty group is kept as an empty string, so the groups after it don't move up to another
    // action.
    EXPECT_EQ(ContentChecker::groups("(self), ()"), (std::vector<std::string>{"self", ""}));
    // Text without parentheses is one group as a whole, with the outer blanks removed.
    EXPECT_EQ(ContentChecker::groups("  damage, heal "), (std::vector<std::string>{"damage, heal"}));
    // Blank text gives no group at all rather than one empty group, which fits the "0 target
    // groups" expected in the bard case above.
    EXPECT_TRUE(ContentChecker::groups(" ").empty());
    // Within a group it is the other way round: an empty piece between two commas is dropped.
    EXPECT_EQ(ContentChecker::tags_of(" a , ,b "), (std::vector<std::string>{"a", "b"}));
}

class ContentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process's own folder: copies of this test running at once each write and remove theirs.
        dir = fs::temp_directory_path() / ("rowguard_content_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Runs even when a fatal assertion has ended the test body early, so the folder is removed
    // then too.
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned. Binary mode keeps line ends as given, and writing the same name again
    // replaces the old content.
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    fs::path dir;
};

// In row A the doubled quotes become single ones and the last quote closes the cell, which gives
// x, "y". Row B keeps its line break inside the cell, and the final line end adds no fourth row.
TEST_F(ContentFiles, CsvFollowsRfc4180) {
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(ContentSet::parse_csv("keys,en\r\nA,\"x, \"\"y\"\"\"\nB,\"two\nlines\"\n", rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"A", "x, \"y\""}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"B", "two\nlines"}));
    // rows is used again without clearing, because parse_csv empties it first.
    ASSERT_TRUE(ContentSet::parse_csv("k,\n", rows));
    EXPECT_EQ(rows[0], (std::vector<std::string>{"k", ""}));
    EXPECT_FALSE(ContentSet::parse_csv("keys,en\nA,\"open", rows));
}

// Each table has one defect: two columns instead of twelve, a row whose four commas make 5 cells,
// and two full rows with the same key.
TEST_F(ContentFiles, BrokenTranslationTablesAreReported) {
    const std::string header = "keys,en,zh,zh_TW,ko,ja,fr,ru,pt_BR,es_ES,es_419,de\n";
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"keys,en\nA,a\n", "wrong header"},
        {"ROW,a,,,\n", "has 5 cells"},
        {"A,a,,,,,,,,,,\nA,b,,,,,,,,,,\n", "repeats the key A"},
    };
    for (const auto& c : cases) {
        // A text that begins with "keys," brings its own header and is used as it is; the others
        // get the valid header in front, so they get past the header check and fail on their rows.
        const std::string body = std::string(c.text).rfind("keys,", 0) == 0 ? c.text : header + c.text;
        // New containers for each case: read_translations adds to what it is given, so a key left
        // from an earlier case would be reported as repeated.
        std::map<std::string, std::string> out;
        std::vector<std::string> errors;
        EXPECT_FALSE(ContentSet::read_translations(write("t.csv", body), out, errors)) << c.expected;
        EXPECT_NE(joined(errors).find(c.expected), std::string::npos) << joined(errors);
    }
    std::map<std::string, std::string> out;
    std::vector<std::string> errors;
    // The counterpart that must pass: the quoted comma stays in the text, and the ten empty cells
    // after it are allowed, since only the number of cells is checked.
    EXPECT_TRUE(
        ContentSet::read_translations(write("ok.csv", header + "A,\"Hi, there\",,,,,,,,,,\n"), out, errors));
    EXPECT_EQ(out.at("A"), "Hi, there");
}

TEST_F(ContentFiles, UnreadableRecordsAreReportedNotUsed) {
    nlohmann::json out;
    std::string error;
    // The text breaks off after the colon, so the file opens but doesn't parse; the absent file
    // below takes the other way to fail.
    EXPECT_FALSE(ContentSet::read_json(write("bad.json", "{\"char_name\": "), out, error));
    EXPECT_NE(error.find("invalid JSON"), std::string::npos);
    EXPECT_FALSE(ContentSet::read_json(dir / "absent.json", out, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    // An empty data folder: every class record is missing, and the check says so.
    const ContentSet empty = ContentSet::load(dir);
    // bad.json lies in the same folder, but load looks only under resources and translations. The
    // classes list still has all 43 places, each with a null record.
    ASSERT_EQ(empty.classes.size(), 43u);
    const auto errors = ContentChecker::check(empty);
    EXPECT_NE(joined(errors).find("resources/heroes/warrior: class record missing"), std::string::npos);
    // This message is made by load and not by the checker, so finding it here shows that check
    // passes load_errors on in its own result.
    EXPECT_NE(joined(errors).find("missing ability folder"), std::string::npos);
}

} // namespace
