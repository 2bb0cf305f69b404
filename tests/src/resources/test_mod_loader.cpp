/*
 * Runs ModLoader against a temporary mods folder and checks both the CharClass records it builds
 * and the warnings it logs. A typical test writes JSON and pictures into the folder, starts a
 * LogCapture, loads, and compares fields and messages with what it expects. Single files go
 * through the fixture's load helper, while the folder scan goes through load_modded_heroes, which
 * finds the folder by an environment variable. Built-in abilities come from the record loader
 * shared by the tests, so an override made by a mod must leave those shared objects unchanged. The
 * last test uses two loaders of its own to show that ability lookups are kept apart.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "../../common/io_test_support.h"
#include "common/record_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/render/image.h"
#include "resources/mod_loader.h"

namespace game {
namespace {

// A temporary mods folder (ROWGUARD_MODS_DIR) with a small picture in it.
class ModLoaderTest : public ::testing::Test {
protected:
    // The member mods is built before SetUp runs, so its path is ready here. The last argument of
    // setenv, 1, replaces a value that is already set. hero.png is written for every test because
    // a hero without a usable char_texture is rejected, and most of the JSON below names this
    // picture.
    void SetUp() override {
        setenv(ModLoader::MODS_DIR_ENV, mods.path().c_str(), 1);
        write_png("hero.png");
    }
    // The variable belongs to the whole process, so it has to go before the folder does: mods is
    // removed with the fixture object, after TearDown, and later tests would otherwise be pointed
    // at a deleted folder.
    void TearDown() override { unsetenv(ModLoader::MODS_DIR_ENV); }

    // Parent folders are created first, so a name such as "deeper/pic.png" works in a fresh
    // folder. ASSERT_EQ needs a void function and leaves only this helper when it fails; the
    // calling test carries on with the failure recorded.
    void write_png(const std::string& name) {
        const std::filesystem::path p = std::filesystem::path(mods.path()) / name;
        std::filesystem::create_directories(p.parent_path());
        engine::Image image = engine::Image::create(2, 2);
        image.fill(engine::Color(1, 0, 0, 1));
        ASSERT_EQ(image.save_png(p.string()), engine::OK);
    }
    // Loads one mod file written from text.
    engine::Ref<CharClass> load(const std::string& json, const std::string& name = "a.json") {
        // With the default name each call writes a.json again, so a loop of cases reuses one file
        // and every expected warning can be built from mods.file("a.json"). A rejected file comes
        // back as a null Ref, which the callers test as false.
        mods.write(name, json);
        return ModLoader::load_mod_file(*game::shared_test_records(), mods.file(name));
    }

    // GoogleTest builds a new fixture object for each test, so each test starts with its own
    // folder and sees no files left by another.
    TempUserDir mods;
};

TEST_F(ModLoaderTest, RejectedFiles) {
    struct Case {
        const char* label;
        const char* json;
        const char* warning;
    };
    // Each entry is wrong in one way, so the warning shows which check stopped it. Text of blanks
    // only is reported apart from a syntax error, a char_name of blanks counts as missing, and a
    // texture that is not given has a different message from one that is given but cannot be used.
    const Case cases[] = {
        {"top-level array", "[1, 2]", "Invalid mod JSON object: "},
        {"syntax error", "{\"char_name\": ", "Invalid mod JSON object: "},
        {"blank file", "  \n ", "Empty or unreadable mod JSON: "},
        {"hero not an object", "{\"hero\": 3}", "Mod JSON hero field must be an object: "},
        {"blank name", "{\"char_name\": \"  \", \"char_texture\": \"hero.png\"}",
         "Mod hero missing char_name: "},
        {"no texture", "{\"char_name\": \"X\"}", "Mod hero missing char_texture: "},
        {"missing texture file", "{\"char_name\": \"X\", \"char_texture\": \"nope.png\"}",
         "Mod hero missing valid char_texture: "},
    };
    for (const Case& c : cases) {
        // The capture is made inside the loop so that a warning from an earlier case cannot
        // satisfy a later one.
        engine::LogCapture log;
        EXPECT_FALSE(load(c.json)) << c.label;
        EXPECT_TRUE(log.has_warning(std::string(c.warning) + mods.file("a.json"))) << c.label;
    }
}

TEST_F(ModLoaderTest, FieldsDefaultsAndFixedValues) {
    // The hero sits in a "hero" object here; other tests put the same fields at the top level, and
    // both forms load. Some values have the wrong type on purpose, to show that one bad field does
    // not reject the hero.
    engine::Ref<CharClass> c = load(R"({"hero": {"char_name": "MY_HERO", "char_texture": "hero.png",
        "base_health": 150.9, "charge_speed": 0.75, "str_scaling": "A", "preferred_stat": "MAG",
        "resistances": "fire", "flying": 1}})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->char_name, "MY_HERO");
    // The fraction is dropped, not rounded: 150.9 gives 150, not 151.
    EXPECT_EQ(c->growth.base_health, 150);
    EXPECT_DOUBLE_EQ(c->charge_speed, 0.75);
    EXPECT_DOUBLE_EQ(c->ult_speed, 0.1);
    // A grade is stored as its position in F, D, C, B, A counted from 0, so "A" becomes 4.
    // con_scaling is not in the JSON and keeps 2, which is C.
    EXPECT_EQ(c->growth.str_scaling, 4);
    EXPECT_EQ(c->growth.con_scaling, 2);
    EXPECT_EQ(c->growth.preferred_stat, 3);
    EXPECT_FALSE(c->flying) << "a number is not a boolean";
    // The JSON gives none of the next five values, so they come from the loader or from the
    // record's defaults.
    EXPECT_TRUE(c->mod.from_mod);
    EXPECT_TRUE(c->is_hero);
    EXPECT_FALSE(c->is_boss);
    EXPECT_EQ(c->category, "Modded");
    EXPECT_EQ(c->kills_to_unlock, 500);
    EXPECT_EQ(c->art.char_texture, mods.file("hero.png"));
    EXPECT_EQ(c->art.syn_texture, c->art.char_texture) << "no evolved image: the main one";
    EXPECT_EQ(c->mod.body_texture_path, mods.path() + "/") << "an empty name joins as the folder path";
    EXPECT_FALSE(c->passive);
}

TEST_F(ModLoaderTest, RowValues) {
    struct Case {
        const char* value;
        int64_t row;
        bool warns;
    };
    // Rows are given by name and the match is exact: "Back Row" gives 0, while "back row" keeps
    // the default 1 and is warned. The number 0 is not taken as row 0 either, so the row stays 1.
    // The warns flag covers only the message about an unknown name.
    const Case cases[] = {{"0", 1, false}, {"\"Back Row\"", 0, false}, {"\"back row\"", 1, true}};
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::Ref<CharClass> hero = load(
            std::string(R"({"char_name": "R", "char_texture": "hero.png", "char_row": )") + c.value + "}");
        ASSERT_TRUE(hero) << c.value;
        EXPECT_EQ(hero->char_row, c.row) << c.value;
        EXPECT_EQ(log.has_warning("Invalid enum value for char_row: back row"), c.warns) << c.value;
    }
}

TEST_F(ModLoaderTest, ColourForms) {
    struct Case {
        const char* value;
        engine::Color expected;
    };
    // Eight hex digits are red, green, blue and alpha, so 80 at the end is an alpha of 128. A list
    // of three numbers gets an alpha of 1. The bad forms do not all end alike: text without "#"
    // and a list of two give white, while text that begins with "#" but cannot be read gives
    // black.
    const Case cases[] = {
        {"\"#ff000080\"", engine::Color::from_rgba8(255, 0, 0, 128)},
        {"[1, 0, 0]", engine::Color(1, 0, 0, 1)},
        {"[0, 1, 0, 0.5]", engine::Color(0, 1, 0, 0.5f)},
        {"\"red\"", engine::Color::white()},
        {"\"#12345\"", engine::Color::black()},
        {"\"#zzz\"", engine::Color::black()},
        {"[1, 0]", engine::Color::white()},
    };
    for (const Case& c : cases) {
        engine::Ref<CharClass> hero = load(std::string(R"({"char_name": "C", "char_texture": "hero.png",
            "emission_color": )") + c.value +
                                           "}");
        ASSERT_TRUE(hero) << c.value;
        // The JSON key is emission_color but the record's field is spelled emissison_color, so a
        // search for one does not find the other.
        EXPECT_EQ(hero->art.emissison_color, c.expected) << c.value;
    }
}

TEST_F(ModLoaderTest, ImagePathRules) {
    write_png("sub/deep.png");
    mods.write("notes.txt", "text");
    // The picture outside the mod folder lies in a fresh folder of this run's own: a fixed name in the
    // shared temporary folder is written over and removed by every other copy of this test running at
    // the same time, which leaves the link below pointing at nothing.
    const TempUserDir elsewhere;
    const std::string outside = elsewhere.file("outside_mod.png");
    {
        engine::Image image = engine::Image::create(1, 1);
        ASSERT_EQ(image.save_png(outside), engine::OK);
    }
    // The link's name lies inside the mods folder and only its target is outside, so this case is
    // caught only if the link is followed before the location is checked.
    std::filesystem::create_symlink(outside, std::filesystem::path(mods.path()) / "link.png");
    struct Case {
        const char* name;
        std::string warning; // empty: loads
    };
    // "sub/..x.png" has no parent step in it, yet it is refused, because two dots anywhere in the
    // name are enough. notes.txt exists, so its type is the only reason left to refuse it, and
    // gone.png has an accepted type, so it gets as far as the check that the file exists.
    const Case cases[] = {
        {"sub/deep.png", ""},
        {"../hero.png", "Parent folder paths are not allowed for mod textures: ../hero.png"},
        {"sub/..x.png", "Parent folder paths are not allowed for mod textures: sub/..x.png"},
        {"/etc/passwd", "Absolute paths are not allowed for mod textures: /etc/passwd"},
        {"notes.txt", "Unsupported mod texture type: " + mods.file("notes.txt")},
        {"gone.png", "Missing mod texture: " + mods.file("gone.png")},
        {"link.png", "Mod texture is outside the mod folder: " + mods.file("link.png")},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        // The tested name goes into syn_texture, which a hero can do without, while char_texture
        // stays valid. A refusal therefore leaves a loaded hero whose syn_texture falls back to
        // the main picture.
        engine::Ref<CharClass> hero = load(std::string(R"({"char_name": "I", "char_texture": "hero.png",
            "syn_texture": ")") + c.name + "\"}");
        ASSERT_TRUE(hero) << c.name;
        if (c.warning.empty()) {
            EXPECT_EQ(hero->art.syn_texture, mods.file(c.name));
            EXPECT_EQ(log.warning_count(), 0u) << c.name;
        } else {
            EXPECT_TRUE(log.has_warning(c.warning)) << c.name;
            EXPECT_EQ(hero->art.syn_texture, hero->art.char_texture) << c.name;
        }
    }
}

TEST_F(ModLoaderTest, AbilityAliasesAndOverrides) {
    const engine::Ref<AbilityResource> built_in =
        ModLoader::get_built_in_ability_by_id(*game::shared_test_records(), "warrior_ability");
    ASSERT_TRUE(built_in) << "the built-in hero abilities are in the data folder";
    // The id is cleaned before the lookup: the blanks around it and the .json ending are dropped,
    // and the result is the same object, not an equal copy.
    EXPECT_EQ(ModLoader::get_built_in_ability_by_id(*game::shared_test_records(), " warrior_ability.json "),
              built_in);
    // Kept before the load, because "loud" below changes ability_sfx on top of this same built-in;
    // comparing afterwards shows whether the change reached the shared object.
    const int64_t sfx = built_in->ability_sfx;
    engine::LogCapture log;
    // The table mixes the accepted forms, an object with or without a base_ability and a string
    // that names a built-in, with entries that must be warned about. A bad entry costs only itself
    // and the hero still loads. The slots then use the table by key, apart from "ultimate", which
    // is an object written in place.
    engine::Ref<CharClass> hero = load(R"({
        "abilities": {
            "warrior_ability": {"ability_desc": "  ", "base_ability": "warrior_ability"},
            "loud": {"base_ability": "warrior_ability", "ability_sfx": 3},
            "alias": "warrior_ultimate",
            "bad_alias": "no_such_ability",
            "mine": {"ability_name": "MINE", "ability_tags": "damage"},
            "nameless": {"ability_tags": "damage"},
            "odd": 4,
            "  ": "warrior_ultimate"
        },
        "hero": {"char_name": "A", "char_texture": "hero.png",
                 "passive": "warrior_ability", "ability": "loud", "synergy_ability": "alias",
                 "ultimate": {"ability_name": "warrior_ultimate", "ability_tags": "ignored"}}})");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->passive, built_in) << "nothing but blank strings: the built-in itself";
    ASSERT_TRUE(hero->ability);
    // An entry that really changes something gets its own object: ability_sfx is 3 from the file,
    // while ability_name, which the entry leaves out, is carried over from the base.
    EXPECT_NE(hero->ability, built_in);
    EXPECT_EQ(hero->ability->ability_sfx, 3);
    EXPECT_EQ(hero->ability->ability_name, built_in->ability_name);
    EXPECT_EQ(built_in->ability_sfx, sfx) << "the built-in is unchanged";
    EXPECT_EQ(hero->synergy_ability,
              ModLoader::get_built_in_ability_by_id(*game::shared_test_records(), "warrior_ultimate"));
    // An object whose ability_name is the id of a built-in gives that built-in itself, so the
    // ability_tags written beside it have no effect.
    EXPECT_EQ(hero->ultimate,
              ModLoader::get_built_in_ability_by_id(*game::shared_test_records(), "warrior_ultimate"));
    EXPECT_TRUE(
        log.has_warning("Unknown built-in ability alias 'no_such_ability' in " + mods.file("a.json")));
    EXPECT_TRUE(log.has_warning("Ability missing ability_name in " + mods.file("a.json")));
    EXPECT_TRUE(log.has_warning("Ability must be an object or string: odd in " + mods.file("a.json")));
}

TEST_F(ModLoaderTest, SlotLookupOrderAndErrors) {
    engine::LogCapture log;
    // The table entry has the same id as a built-in, which shows which of the two is searched
    // first. Its base_ability does not exist, but the entry has a name of its own and is still
    // usable. An unknown id and a number in a slot each leave that slot null with a warning,
    // without rejecting the hero.
    engine::Ref<CharClass> hero = load(R"({
        "abilities": {"warrior_ultimate": {"ability_name": "OWN", "base_ability": "none_here"}},
        "char_name": "S", "char_texture": "hero.png",
        "passive": "warrior_ultimate", "ability": "unknown_id", "synergy_ability": 5,
        "ultimate": {"ability_name": "FRESH", "ability_sfx": 2.9}})");
    ASSERT_TRUE(hero);
    ASSERT_TRUE(hero->passive);
    EXPECT_EQ(hero->passive->ability_name, "OWN") << "the file's table before the built-ins";
    EXPECT_FALSE(hero->ability);
    EXPECT_TRUE(log.has_warning("Unknown ability id 'unknown_id' for ability in " + mods.file("a.json")));
    EXPECT_FALSE(hero->synergy_ability);
    EXPECT_TRUE(log.has_warning("Invalid ability slot 'synergy_ability' in " + mods.file("a.json")));
    ASSERT_TRUE(hero->ultimate);
    EXPECT_EQ(hero->ultimate->ability_name, "FRESH");
    EXPECT_EQ(hero->ultimate->ability_sfx, 2);
}

TEST_F(ModLoaderTest, HugeAndNonFiniteNumbersKeepDefaults) {
    // 1e300 is a finite number but too large for a 64-bit integer, so base_health keeps its
    // default of 100 and is not clamped to the top of its range.
    engine::Ref<CharClass> hero = load(R"({"char_name": "N", "char_texture": "hero.png",
        "base_health": 1e300, "ult_speed": "fast"})");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->growth.base_health, 100);
    EXPECT_DOUBLE_EQ(hero->ult_speed, 0.1);
}

// Each number is held to the range of its field in the class table; each value that is clamped, of
// the wrong type or unknown is warned with the file and the field.
TEST_F(ModLoaderTest, NumbersAreHeldToTheirRangesAndBadValuesAreWarned) {
    using Get = engine::Variant (*)(const CharClass&);
    // The getters are lambdas without captures, which convert to plain function pointers, and they
    // wrap the value in a Variant. That lets one table compare numbers, booleans, texts and
    // colours.
    struct Case {
        const char* fields;
        Get get;
        engine::Variant expected;
        std::string warning;
    };
    const std::string f = mods.file("a.json");
    // A number of a usable kind outside its range is moved to the nearest limit: charge_speed 7
    // becomes 1, and -1e308, still finite, becomes 0.2. A value of the wrong type, or a whole
    // number too large to hold, keeps the default. The -100 given for a missing ultimate lies
    // outside -1 to 34, so a null ability cannot pass for the expected 34.
    const Case cases[] = {
        {R"("charge_speed": -1e308)", [](const CharClass& c) { return engine::Variant(c.charge_speed); }, 0.2,
         "Mod field \"charge_speed\" in " + f + ": -1e+308 is outside 0.2 to 1; 0.2 is used"},
        {R"("charge_speed": 7)", [](const CharClass& c) { return engine::Variant(c.charge_speed); }, 1.0,
         "Mod field \"charge_speed\" in " + f + ": 7 is outside 0.2 to 1; 1 is used"},
        {R"("ult_speed": 0)", [](const CharClass& c) { return engine::Variant(c.ult_speed); }, 0.02,
         "Mod field \"ult_speed\" in " + f + ": 0 is outside 0.02 to 0.2; 0.02 is used"},
        {R"("ult_speed": "fast")", [](const CharClass& c) { return engine::Variant(c.ult_speed); }, 0.1,
         "Mod field \"ult_speed\" in " + f + ": not a finite number; the default is kept"},
        {R"("base_health": -5)", [](const CharClass& c) { return engine::Variant(c.growth.base_health); },
         int64_t{10}, "Mod field \"base_health\" in " + f + ": -5 is outside 10 to 1000; 10 is used"},
        {R"("base_health": 1e300)", [](const CharClass& c) { return engine::Variant(c.growth.base_health); },
         int64_t{100},
         "Mod field \"base_health\" in " + f + ": not a usable whole number; the default is kept"},
        {R"("flying": 1)", [](const CharClass& c) { return engine::Variant(c.flying); }, false,
         "Mod field \"flying\" in " + f + ": not true or false; the default is kept"},
        {R"("char_description": 5)", [](const CharClass& c) { return engine::Variant(c.char_description); },
         "", "Mod field \"char_description\" in " + f + ": not text; the default is kept"},
        {R"("str_scaling": 4)", [](const CharClass& c) { return engine::Variant(c.growth.str_scaling); },
         int64_t{2},
         "Mod field \"str_scaling\" in " + f + ": not one of the names F, D, C, B, A; the default is kept"},
        {R"("aura_color": "red")", [](const CharClass& c) { return engine::Variant(c.art.aura_color); },
         engine::Color::white(), "Mod field \"aura_color\" in " + f + ": a colour text begins with \"#\""},
        {R"("ultimate": {"ability_name": "U", "ability_sfx": 99})",
         [](const CharClass& c) { return engine::Variant(c.ultimate ? c.ultimate->ability_sfx : -100); },
         int64_t{34}, "Mod field \"ability_sfx\" in " + f + ": 99 is outside -1 to 34; 34 is used"},
        {R"("char_nmae": "typo")", [](const CharClass& c) { return engine::Variant(c.char_name); }, "N",
         "Unknown mod field \"char_nmae\" in " + f + " ignored"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::Ref<CharClass> hero =
            load(std::string(R"({"char_name": "N", "char_texture": "hero.png", )") + c.fields + "}");
        ASSERT_TRUE(hero) << c.fields;
        EXPECT_EQ(c.get(*hero), c.expected) << c.fields;
        EXPECT_TRUE(log.has_warning(c.warning))
            << c.fields << "\n  expected: " << c.warning
            << "\n  got: " << (log.warnings().empty() ? "" : log.warnings()[0]);
    }
    // With the hero in its own object, an unknown key beside it is still reported. The count of 1
    // shows that "hero" and "abilities" raise no warning themselves.
    engine::LogCapture log;
    EXPECT_TRUE(
        load(R"({"hero": {"char_name": "N", "char_texture": "hero.png"}, "abilities": {}, "extra": 1})"));
    EXPECT_TRUE(log.has_warning("Unknown mod field \"extra\" in " + f + " ignored"));
    EXPECT_EQ(log.warning_count(), 1u);
}

TEST_F(ModLoaderTest, LoadAllSkipsBadFilesAndDotFolders) {
    // Picture names are taken from the folder of the JSON file, not from the mods folder:
    // third.json finds deeper/pic.png as "pic.png". second.JSON names a picture that exists, but
    // through "..", so G2 is not among the heroes.
    mods.write("good.json", R"({"char_name": "G1", "char_texture": "hero.png"})");
    mods.write("broken.json", "{");
    mods.write("deeper/second.JSON", R"({"char_name": "G2", "char_texture": "../hero.png"})");
    mods.write("deeper/third.json", R"({"char_name": "G3", "char_texture": "pic.png"})");
    write_png("deeper/pic.png");
    mods.write(".hidden/x.json", R"({"char_name": "H", "char_texture": "hero.png"})");
    engine::LogCapture log;
    const std::vector<engine::Ref<CharClass>> heroes =
        ModLoader::load_modded_heroes(*game::shared_test_records());
    ASSERT_EQ(heroes.size(), 2u);
    // The order is part of the check: the hero from the subfolder comes before the one from the
    // mods folder itself. The size is asserted first because these lines index into the list.
    EXPECT_EQ(heroes[0]->char_name, "G3");
    EXPECT_EQ(heroes[1]->char_name, "G1");
    EXPECT_TRUE(log.has_warning("Invalid mod JSON object: " + mods.file("broken.json")));
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Loaded modded heroes: 2"));
}

// Hostile folder layouts: every real folder is read once, nothing outside the mods folder is read,
// only regular files are opened, and each refusal names the file and the reason.
TEST_F(ModLoaderTest, ScanReadsEachRealFolderOnceAndStaysInside) {
    namespace sfs = std::filesystem;
    const sfs::path root(mods.path());
    mods.write("hero.json", R"({"char_name": "ONE", "char_texture": "hero.png"})");
    // A relative link target is read from the folder that holds the link, so "." leads to the mods
    // folder itself, and ".." in sub leads there too. A scan that followed them without
    // remembering real folders would find hero.json again and again.
    sfs::create_directory_symlink(".", root / "a"); // a loop back to the mods folder
    sfs::create_directories(root / "sub");
    sfs::create_directory_symlink("..", root / "sub" / "up"); // a second loop
    TempUserDir elsewhere;
    elsewhere.write("far.json", R"({"char_name": "FAR", "char_texture": "hero.png"})");
    sfs::create_directory_symlink(elsewhere.path(), root / "outside");
    // Reading /dev/zero never reaches an end, so this must be refused before it is read. The
    // expected reason is that it leads outside the folder, not that it is a device.
    sfs::create_symlink("/dev/zero", root / "zero.json");
    // Opening a pipe for reading waits until something opens it for writing, and nothing here
    // does, so a scan that opened it would hang the test.
    ASSERT_EQ(mkfifo((root / "pipe.json").c_str(), 0600), 0);
    // One byte over the limit. The content is all blanks, so if the file were read it would be
    // reported as empty and not as too large.
    mods.write("big.json", std::string(ModLoader::MAX_JSON_BYTES + 1, ' '));
    sfs::create_symlink("loop_b.json", root / "loop_a.json"); // two links that name each other
    sfs::create_symlink("loop_a.json", root / "loop_b.json");
    sfs::create_symlink("nowhere.json", root / "dangling.json");

    engine::LogCapture log;
    const std::vector<engine::Ref<CharClass>> heroes =
        ModLoader::load_modded_heroes(*game::shared_test_records());
    ASSERT_EQ(heroes.size(), 1u) << "the hero is found once, not once per loop";
    EXPECT_EQ(heroes[0]->char_name, "ONE");
    struct Expect {
        const char* label;
        std::string warning;
    };
    const Expect expected[] = {
        {"loop a",
         "Mod folder skipped, it was already read (a link to a folder seen before): " + mods.file("a")},
        {"loop up",
         "Mod folder skipped, it was already read (a link to a folder seen before): " + mods.file("sub/up")},
        {"outside", "Mod file refused, it leads outside the mods folder: " + mods.file("outside")},
        {"device", "Mod file refused, it leads outside the mods folder: " + mods.file("zero.json")},
        {"pipe", "Mod file refused, it is not a regular file: " + mods.file("pipe.json")},
        {"size", "Mod file refused, it is larger than 1024 KB: " + mods.file("big.json")},
        {"link loop", "Mod file refused, it is a loop of links: " + mods.file("loop_a.json")},
        {"link loop back", "Mod file refused, it is a loop of links: " + mods.file("loop_b.json")},
        {"dangling link",
         "Mod file refused, it cannot be resolved (No such file or directory (ERR_FILE_NOT_FOUND)): " +
             mods.file("dangling.json")},
    };
    for (const Expect& e : expected)
        EXPECT_TRUE(log.has_warning(e.warning)) << e.label << ": " << e.warning;
    EXPECT_FALSE(log.has_warning("FAR"));
    // A loop of links has no final target, so its place inside or outside the folder cannot be
    // told; it must be reported as a loop and not also as leading outside.
    EXPECT_FALSE(log.has_warning("leads outside the mods folder: " + mods.file("loop_a.json")));
}

TEST_F(ModLoaderTest, ScanLimitsDepthAndFileCount) {
    std::string deep;
    // The loop includes the limit, so it builds one folder more than MAX_FOLDER_DEPTH allows. The
    // innermost one, which holds deep.json, is the one expected to be skipped.
    for (int i = 0; i <= ModLoader::MAX_FOLDER_DEPTH; ++i)
        deep += fmt::format("d{}/", i);
    mods.write(deep + "deep.json", R"({"char_name": "DEEP", "char_texture": "hero.png"})");
    // This also makes one file more than the limit. The numbers are padded to four digits so that
    // name order is number order: m0000 to m0511 are the 512 that are read, and m0512 is the one
    // left out.
    for (size_t i = 0; i <= ModLoader::MAX_MOD_FILES; ++i)
        mods.write(fmt::format("many/m{:04d}.json", i), "{}");
    engine::LogCapture log;
    EXPECT_TRUE(ModLoader::load_modded_heroes(*game::shared_test_records()).empty());
    std::string last_folder = deep.substr(0, deep.size() - 1);
    EXPECT_TRUE(log.has_warning(fmt::format("Mod folder skipped, it is more than {} folders deep: {}",
                                            ModLoader::MAX_FOLDER_DEPTH, mods.file(last_folder))));
    EXPECT_TRUE(log.has_warning(fmt::format("Mod file skipped, more than {} mod files were found: {}",
                                            ModLoader::MAX_MOD_FILES, mods.file("many/m0512.json"))));
    EXPECT_FALSE(log.has_warning("m0513"));
    // Every "{}" that is read gives exactly one warning about a missing char_name, so counting
    // those warnings counts the files that were opened.
    size_t read = 0;
    for (const std::string& w : log.warnings())
        read += w.find("Mod hero missing char_name") != std::string::npos ? 1 : 0;
    EXPECT_EQ(read, ModLoader::MAX_MOD_FILES);
}

// Images are measured by their header before any pixel is decoded.
TEST_F(ModLoaderTest, OversizedAndFakeImagesAreRefusedBeforeDecoding) {
    // A PNG header that claims 16384 x 16384 pixels, followed by filler.
    std::string huge(
        "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x40\x00\x00\x00\x40\x00\x08\x06\x00\x00\x00", 29);
    // No real pixel data follows the header, so the size named in the warning can only have come
    // from the header.
    huge += std::string(4096, '\0');
    mods.write("huge.png", huge);
    {
        // 4097 x 1 is far below the limit of 4194304 pixels, so only the limit on a side can
        // refuse it. The two limits are separate: 4096 x 4096 is within the side limit but makes
        // 16777216 pixels.
        engine::Image wide = engine::Image::create(ModLoader::MAX_IMAGE_SIDE + 1, 1);
        ASSERT_EQ(wide.save_png(mods.file("wide.png")), engine::OK);
    }
    mods.write("fake.png", "BM not a png at all");
    // One byte over the limit and not an image either. The expected message is about size, so the
    // size of the file is checked before its format.
    mods.write("huge_file.png", std::string(ModLoader::MAX_IMAGE_BYTES + 1, '\0'));
    struct Case {
        const char* name;
        std::string warning;
    };
    const Case cases[] = {
        {"huge.png", "Mod texture refused, it is 16384 x 16384 pixels (at most 4096 on a side and 4194304 "
                     "pixels): " +
                         mods.file("huge.png")},
        {"wide.png",
         "Mod texture refused, it is 4097 x 1 pixels (at most 4096 on a side and 4194304 pixels): " +
             mods.file("wide.png")},
        {"fake.png", "Mod texture refused, it is not a PNG, JPEG or WebP image: " + mods.file("fake.png")},
        {"huge_file.png", "Mod texture refused, it is larger than 8192 KB: " + mods.file("huge_file.png")},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        // The picture is the char_texture here, which a hero must have, so a refusal rejects the
        // whole hero instead of falling back to another picture.
        EXPECT_FALSE(load(std::string(R"({"char_name": "P", "char_texture": ")") + c.name + "\"}")) << c.name;
        EXPECT_TRUE(log.has_warning(c.warning)) << c.warning;
    }
}

TEST_F(ModLoaderTest, MissingModsFolderIsCreated) {
    // Neither nested nor mods exists yet, so the parent has to be created as well. The variable
    // set by SetUp is replaced for this test, and TearDown clears it as usual.
    const std::string folder = mods.file("nested/mods");
    setenv(ModLoader::MODS_DIR_ENV, folder.c_str(), 1);
    engine::LogCapture log;
    EXPECT_TRUE(ModLoader::load_modded_heroes(*game::shared_test_records()).empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

} // namespace
} // namespace game

namespace game {
namespace {

// Each loader builds its own built-in lookup: a second loader over the same data, asking after a
// first one has, gets the abilities it loaded itself, never the first loader's.
TEST(ModLoaderBuiltIns, EachLoaderLooksUpTheAbilitiesItLoaded) {
    // The first loader is asked before the second on purpose: a lookup shared by the whole process
    // would be filled by the first call and would hand its abilities to the second. Refs to equal
    // records in different loaders still differ, and loading the path again gives the loader's own
    // instance.
    RecordLoader first;
    RecordLoader second;
    const engine::Ref<AbilityResource> of_first =
        ModLoader::get_built_in_ability_by_id(first, "warrior_ability");
    const engine::Ref<AbilityResource> of_second =
        ModLoader::get_built_in_ability_by_id(second, "warrior_ability");
    ASSERT_TRUE(of_first);
    ASSERT_TRUE(of_second);
    EXPECT_NE(of_first, of_second);
    EXPECT_EQ(of_second, second.load<AbilityResource>(
                             "resources/abilities/hero_abilities/hero_main_abilities/warrior_ability"));
    EXPECT_EQ(of_first, first.load<AbilityResource>(
                            "resources/abilities/hero_abilities/hero_main_abilities/warrior_ability"));
}

} // namespace
} // namespace game
