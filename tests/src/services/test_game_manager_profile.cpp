// Profile and settings: first start, a second start reading everything back, locale choice, repairs
// of older or damaged profiles, and the profile reset.

#include <limits>
#include <string>
#include <vector>

#include "../../common/data_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/config_file.h"
#include "engine/io/var_serializer.h"
#include "game_state_test_support.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"

namespace game::testing {
namespace {

using ProfileTest = GameStateTest;

// Keeps the order of the dictionary's keys, so comparing two of these lists checks the order of
// entries as well as which ones exist.
std::vector<std::string> key_list(const engine::Dictionary& dict) {
    std::vector<std::string> out;
    for (const engine::Variant& key : dict.keys())
        out.push_back(key.as_string());
    return out;
}

// Gives an empty dictionary when the file cannot be loaded. A key comparison then fails as an
// ordinary test failure instead of dereferencing an empty optional.
engine::Dictionary read_profile(const std::string& path) {
    std::optional<engine::Variant> value = engine::load_var_file(path);
    return value ? value->as_dictionary() : engine::Dictionary();
}

// Returns void because ASSERT_EQ expands to a plain return on failure. That return leaves only
// this helper: the failure is recorded, but the calling test runs on.
void write_profile(const std::string& path, const engine::Dictionary& profile) {
    ASSERT_EQ(engine::store_var_file(path, profile), engine::OK);
}

// The profile's keys in the order they are written (the stored-file test pins them to an older file).
const std::vector<std::string> PROFILE_KEYS = [] {
    // Built once from the key table when the test program loads, so the tests that compare against
    // this list follow the table's order.
    std::vector<std::string> out;
    for (const keys::KeyValue& entry : keys::PROFILE_KEYS)
        out.emplace_back(entry.key);
    return out;
}();

// Walks through two starts over one directory. The first has no files and must create both, and
// the second must take its values from them. Content is checked in memory and on disk, then the
// raw bytes are compared to show that the second start left the files alone.
TEST_F(ProfileTest, FirstStartWritesBothFilesAndASecondStartReadsThemBackUnchanged) {
    // Must be set before start(), because a first start has no stored locale and takes one from
    // the environment. Here es_MX gives the language "es", and that normalises to the supported
    // locale es_419.
    ScopedEnv spanish("LC_ALL", "es_MX.UTF-8");
    start();
    EXPECT_EQ(gm->session().os_language, "es");
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE), engine::Variant("es_419"));
    // The translation server holds its own current locale, so a setting that is right but was not
    // passed on would show up here.
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "es_419");
    EXPECT_EQ(gm->progress().skill_points, 0);
    // The five starting entries are the hero classes listed in the GLOSSARY_UNLOCKS check below.
    EXPECT_EQ(gm->progress().glossary_unlocks.size(), 5);
    for (const auto& [flag, shown] : gm->progress().tutorial)
        EXPECT_EQ(shown, engine::Variant(false)) << flag.as_string();
    EXPECT_EQ(gm->progress().tutorial.size(), 12);
    // Saves are queued rather than written on the spot. Without this flush the reads below could
    // find no file or an older one.
    files->flush_saves();

    const engine::Dictionary profile = read_profile(dir.file("profile.save"));
    // Compares order too: a key that moved within the file fails here just like a missing one.
    EXPECT_EQ(key_list(profile), PROFILE_KEYS);
    EXPECT_EQ(profile.get(keys::profile::VERSION), engine::Variant(1.115));
    EXPECT_EQ(profile.get(keys::profile::SELECTED_LOCALE), engine::Variant("es_419"));
    EXPECT_EQ(profile.get(keys::profile::AUTOPLAY_SETTINGS).as_dictionary().size(), 23);
    EXPECT_EQ(profile.get(keys::profile::LOADOUTS).as_array().size(), 5);
    EXPECT_EQ(profile.get(keys::profile::GLOSSARY_UNLOCKS),
              engine::Variant(engine::Array{"WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME",
                                            "RANGER_CLASS_NAME", "CLERIC_CLASS_NAME"}));

    engine::ConfigFile config;
    ASSERT_EQ(config.load(dir.file("settings.cfg")), engine::OK);
    // The settings file must list the same keys as init_settings(), in the same order, with none
    // added or left out.
    EXPECT_EQ(config.keys("settings"), key_list(GameManager::init_settings()));
    EXPECT_EQ(config.get_value("settings", keys::setting::LOCALE), engine::Variant("es_419"));
    EXPECT_EQ(config.get_value("settings", keys::setting::MASTER),
              keys::setting_start_value(keys::setting::MASTER));
    EXPECT_EQ(config.get_value("settings", keys::setting::FPS_LIMIT),
              keys::setting_start_value(keys::setting::FPS_LIMIT));

    // Raw bytes are kept next to the decoded values, so a rewrite with equal values but a
    // different order or number format is noticed as well.
    const std::vector<uint8_t> profile_bytes = file_bytes(dir.file("profile.save"));
    const std::vector<uint8_t> settings_bytes = file_bytes(dir.file("settings.cfg"));
    // Deep copies, because dictionaries share their contents when copied plainly. Later changes to
    // the live settings or profile cannot reach these snapshots.
    const engine::Dictionary first_settings = gm->settings().duplicate(true);
    const engine::Dictionary first_profile = gm->profile().duplicate(true);

    // The second start finds both files, changes nothing and writes nothing.
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    restart();
    files->flush_saves();
    EXPECT_EQ(gm->settings(), first_settings);
    EXPECT_EQ(gm->profile(), first_profile);
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE), engine::Variant("es_419"))
        << "the stored locale wins";
    // Stopping comes before the byte comparison so that a write made during shutdown would be
    // caught too.
    stop();
    EXPECT_EQ(file_bytes(dir.file("profile.save")), profile_bytes);
    EXPECT_EQ(file_bytes(dir.file("settings.cfg")), settings_bytes);
}

// A crash during the very first save can leave an empty or half-written temporary file and nothing
// else: the next start sets it aside and writes the start profile as a first start does.
TEST_F(ProfileTest, LeftoverTempFileDoesNotStopTheFirstProfile) {
    // The length 6 is given explicitly because the text ends in a zero byte; built from the bare
    // literal, the string would stop at that zero and hold only five bytes. The empty string
    // covers a file that was created but not filled.
    for (const std::string& leftover : {std::string(), std::string("RGVS\x01\x00", 6)}) {
        // Labels failures with the leftover's size, 0 or 6, to tell the two rounds apart.
        SCOPED_TRACE(leftover.size());
        // Clears what the previous round produced. Otherwise the second round would start with a
        // sound profile.save and would not be a first start at all.
        for (const char* name : {"profile.save", "profile.save.tmp", "profile.save.tmp.damaged"})
            engine::FileSystem::real().remove(dir.file(name));
        dir.write("profile.save.tmp", leftover);
        start();
        files->flush_saves();
        EXPECT_EQ(key_list(read_profile(dir.file("profile.save"))), PROFILE_KEYS);
        stop();
        // Capturing begins only after the first start has ended, so anything logged about the
        // leftover file is not counted against the second start.
        engine::LogCapture log;
        restart();
        EXPECT_EQ(log.warning_count(), 0u) << "the second start finds a sound profile";
        stop();
    }
}

// Needs no fixture, since the function is static and works on its argument alone.
TEST(GameManagerLocale, NormalisesToASupportedLocale) {
    // The pairs pin the matching rules. Dash and underscore both separate the region (zh-Hant,
    // de-AT), a region without its own translation falls back to its language (fr_CA gives fr),
    // and es_ES stays apart from the other Spanish locales. Matching respects case and looks at
    // the language part, so ZH_CN and xx_fr both end at "en".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"zh-Hant", "zh_TW"}, {"zh_CN", "zh"},  {"zh_HK", "zh_TW"}, {"zh", "zh"},       {"es_ES", "es_ES"},
        {"es_MX", "es_419"},  {"es", "es_419"}, {"pt", "pt_BR"},    {"pt_PT", "pt_BR"}, {"fr_CA", "fr"},
        {"de-AT", "de"},      {"", "en"},       {"it", "en"},       {"en_US", "en"},    {"ja_JP", "ja"},
        {"ko", "ko"},         {"ZH_CN", "en"},  {"ru_RU", "ru"},    {"xx_fr", "en"}};
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(GameManager::_normalize_locale(engine::Variant(input)), expected) << input;
    // A null value, as a missing setting would give, takes the same fallback as an unsupported
    // language.
    EXPECT_EQ(GameManager::_normalize_locale(engine::Variant()), "en");
}

// Starts from a settings file with one value to normalise, one valid index, one index out of range
// and one unknown key, and checks what becomes of each.
TEST_F(ProfileTest, StoredLocaleIsNormalisedAndRewritten) {
    engine::ConfigFile config;
    config.set_value("settings", keys::setting::LOCALE, "en_US");
    config.set_value("settings", keys::setting::GAUGE_SETTING, int64_t{2});
    config.set_value("settings", keys::setting::VFX_LIMIT, int64_t{99});
    config.set_value("settings", "unknown_key", true);
    ASSERT_EQ(config.save(dir.file("settings.cfg")), engine::OK);
    {
        // The capture lives only in this block, so it sees the start and nothing of the checks
        // after it.
        engine::LogCapture log;
        start();
        EXPECT_TRUE(log.has_warning(keys::setting::VFX_LIMIT)) << "an index out of range is refused";
    }
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE), engine::Variant("en"));
    EXPECT_EQ(gm->settings().get(keys::setting::GAUGE_SETTING), engine::Variant(int64_t{2}));
    // A refused value is replaced by the setting's start value, not clamped to the nearest valid
    // index.
    EXPECT_EQ(gm->settings().get(keys::setting::VFX_LIMIT),
              keys::setting_start_value(keys::setting::VFX_LIMIT));
    // Unknown settings are dropped, unlike unknown profile keys, which are carried along when the
    // profile is saved.
    EXPECT_FALSE(gm->settings().has("unknown_key"));
    files->flush_saves();
    engine::ConfigFile written;
    ASSERT_EQ(written.load(dir.file("settings.cfg")), engine::OK);
    // The corrected locale must reach the file too, not just memory: en_US went in and en comes
    // out.
    EXPECT_EQ(written.get_value("settings", keys::setting::LOCALE), engine::Variant("en"));
}

// A hand-edited settings file with one line the game cannot read: every other setting is taken, the
// bad line is reported by its number, and start-up leaves the player's file exactly as it was.
TEST_F(ProfileTest, OneBadSettingsLineKeepsTheRestAndTheFile) {
    const std::string text = "[Settings]\n"
                             "locale = \"de\"\n"
                             "sfx = 0.5 0.6\n"
                             "music = 0.25\n"
                             "new_option = yes\n"
                             "gauge_setting = 3\n"
                             "master = 1\n";
    dir.write("settings.cfg", text);
    {
        engine::LogCapture log;
        start();
        EXPECT_TRUE(log.has_warning("line 3")) << "sfx = 0.5 0.6";
        EXPECT_TRUE(log.has_warning("line 5")) << "new_option = yes";
        // The warning gives the number of the bad line but must not repeat its content.
        EXPECT_FALSE(log.has_warning("yes"));
    }
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE), engine::Variant("de"));
    EXPECT_EQ(gm->settings().get(keys::setting::MUSIC), engine::Variant(0.25));
    EXPECT_EQ(gm->settings().get(keys::setting::GAUGE_SETTING), engine::Variant(int64_t{3}));
    EXPECT_EQ(gm->settings().get(keys::setting::MASTER), engine::Variant(1.0))
        << "a whole number for a fraction";
    EXPECT_EQ(gm->settings().get(keys::setting::SFX), engine::Variant(1.0))
        << "the refused line keeps its default";
    files->flush_saves();
    EXPECT_EQ(dir.read("settings.cfg"), text) << "start-up must not write over the player's file";
    // A change the player makes writes the file again, with what was read.
    gm->settings().set(keys::setting::SFX, 0.5);
    // Setting a value only changes the dictionary in memory. This signal tells the manager that
    // the settings are to be saved.
    gm->settings_changed.emit();
    // No flush is called here, so the queued write has to be finished by the time the restarted
    // manager reads the file.
    restart();
    EXPECT_EQ(gm->settings().get(keys::setting::MUSIC), engine::Variant(0.25));
    EXPECT_EQ(gm->settings().get(keys::setting::SFX), engine::Variant(0.5));
}

// The plain round trip: change one setting, announce it, restart, and read the value from disk.
TEST_F(ProfileTest, ChangedSettingsAreWrittenAndSurviveARestart) {
    start();
    gm->settings().set(keys::setting::GAUGE_SETTING, int64_t{3});
    gm->settings_changed.emit();
    restart();
    EXPECT_EQ(gm->settings().get(keys::setting::GAUGE_SETTING), engine::Variant(int64_t{3}));
}

// A profile without SKILL_POINTS gets its balance from the total earned, up to 2000: 5000 earned
// gives 2000, and 300 earned gives 300. A stored 0 counts as a real balance, so the repair must
// test whether the key exists, not whether the value is zero.
TEST_F(ProfileTest, OlderProfilesAreRepaired) {
    struct Case {
        const char* what;
        engine::Dictionary profile;
        int64_t skill_points;
    };
    const std::vector<Case> cases{
        {"earned points without a balance",
         engine::Dictionary{{keys::profile::VERSION, 1.0},
                            {keys::profile::TOTAL_SKILL_POINTS_EARNED, int64_t{5000}}},
         2000},
        {"few earned points",
         engine::Dictionary{{keys::profile::VERSION, 1.0},
                            {keys::profile::TOTAL_SKILL_POINTS_EARNED, int64_t{300}}},
         300},
        {"a balance of 0 stays",
         engine::Dictionary{{keys::profile::VERSION, 1.0},
                            {keys::profile::TOTAL_SKILL_POINTS_EARNED, int64_t{5000}},
                            {keys::profile::SKILL_POINTS, int64_t{0}}},
         0},
    };
    for (const Case& c : cases) {
        // Written while no manager is running, so start() meets this profile as if an earlier
        // version of the game had left it.
        write_profile(dir.file("profile.save"), c.profile);
        start();
        EXPECT_EQ(gm->progress().skill_points, c.skill_points) << c.what;
        // Stops inside the loop so that the next case's file is not written under a running
        // manager.
        stop();
    }
}

// Covers two sources of skill tags. Tags backed by saved nodes are computed again from those
// nodes, while an old tag such as coins_up, which has no node here, moves into
// infinite_skill_levels and comes back as a tag from there.
TEST_F(ProfileTest, OldSkillTagsBecomeInfiniteLevelsAndAreRebuilt) {
    // One node with id 11, worth levels times value: 1 * 2 = 2. That is the reroll total expected
    // below in place of the stored 99.
    engine::Dictionary saved{{int64_t{11}, engine::Dictionary{{"node_name", "A"},
                                                              {"skill_name", "reroll"},
                                                              {"levels", int64_t{1}},
                                                              {"value_per_level", int64_t{2}}}}};
    write_profile(
        dir.file("profile.save"),
        engine::Dictionary{
            {keys::profile::SKILL_TAGS,
             engine::Dictionary{{"coins_up", int64_t{7}}, {"reroll", int64_t{99}}, {"all_stats_up", 3.9}}},
            {keys::profile::INFINITE_SKILL_LEVELS, engine::Dictionary{{"all_stats_up", int64_t{1}}}},
            {keys::profile::UNLOCKED_SKILLS, engine::Array{int64_t{11}}},
            {keys::profile::SAVED_SKILL_DICT, saved},
            {keys::profile::LOADOUTS,
             engine::Array{engine::Dictionary(), engine::Dictionary(), engine::Dictionary()}},
            {"mystery_key", "kept"}});
    start();
    EXPECT_EQ(gm->progress().infinite_skill_levels.get("coins_up"), engine::Variant(int64_t{7}));
    EXPECT_EQ(gm->progress().infinite_skill_levels.get("all_stats_up"), engine::Variant(int64_t{1}))
        << "present: not migrated";
    EXPECT_EQ(gm->progress().skill_tags.get("reroll"), engine::Variant(int64_t{2})) << "rebuilt, not taken";
    // No saved node grants coins_up, so this 7 comes from the migrated infinite levels being added
    // during the rebuild.
    EXPECT_EQ(gm->progress().skill_tags.get("coins_up"), engine::Variant(int64_t{7}));
    // The flag stays set after loading, because the final repair needs the skill tree's nodes,
    // which are passed to repair_skill_save_from_nodes().
    EXPECT_TRUE(gm->progress().needs_skill_rebuild);
    ASSERT_EQ(gm->setup().loadouts.size(), 5) << "a short loadout list becomes five empty loadouts";
    for (const engine::Variant& loadout : gm->setup().loadouts)
        EXPECT_TRUE(loadout.as_dictionary().is_empty());
    // The save has to carry mystery_key through a full load and write cycle, so that loading and
    // saving does not strip data it does not know.
    gm->save_profile();
    files->flush_saves();
    const engine::Dictionary written = read_profile(dir.file("profile.save"));
    EXPECT_EQ(written.get("mystery_key"), engine::Variant("kept")) << "unknown keys travel along";
}

// Each damaged entry has the wrong type or a value out of range. Loading must replace just that
// entry and keep the rest, such as the mob_killed total.
TEST_F(ProfileTest, DamagedValuesFallBackToTheirDefaults) {
    write_profile(dir.file("profile.save"),
                  engine::Dictionary{{"version", 1.115},
                                     {keys::profile::LOADOUTS, "not a list"},
                                     {keys::profile::SELECTED_LOADOUT, int64_t{9}},
                                     {keys::profile::LAST_MODE_SELECT, int64_t{-4}},
                                     {"tutorial", int64_t{3}},
                                     {keys::profile::SKILL_POINTS, int64_t{-20}},
                                     {"events", engine::Dictionary{{"mob_killed", 4.0}}}});
    // Installed before start(), because the warnings appear while the profile is being loaded.
    engine::LogCapture log;
    start();
    EXPECT_EQ(gm->setup().loadouts.size(), 5);
    // There are five loadouts, so index 9 points past the end and becomes 0.
    EXPECT_EQ(gm->setup().selected_loadout, 0);
    EXPECT_EQ(gm->setup().last_mode_select, 0);
    EXPECT_EQ(gm->progress().skill_points, 0);
    EXPECT_EQ(gm->progress().tutorial.size(), 12) << "a tutorial that is no dictionary gets the start flags";
    EXPECT_EQ(gm->progress().events.get("mob_killed"), engine::Variant(4.0)) << "good values are kept";
    EXPECT_TRUE(log.has_warning(keys::profile::SELECTED_LOADOUT));
    EXPECT_TRUE(log.has_warning(keys::profile::LOADOUTS));
    gm->restart_game(); // indexes the selected loadout
}

// Counters that are no count: a NaN or an infinite event total, a negative kill count or skill level,
// negative lifetime totals. Each is dropped or reset with a warning naming it; good entries stay.
TEST_F(ProfileTest, CountersThatAreNoNumberAreDropped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The entries mix wrong types with wrong values. Event totals may be fractions but must be
    // finite, while glossary counts must be whole and not negative, which is why 2.5 is dropped
    // here though 4.0 is fine as an event total.
    write_profile(dir.file("profile.save"),
                  engine::Dictionary{
                      {"version", 1.115},
                      {"events",
                       engine::Dictionary{
                           {"mob_killed", 4.0}, {"not_a_number", nan}, {"endless", inf}, {"text", "ten"}}},
                      {keys::profile::GLOSSARY_COUNTS, engine::Dictionary{{"SLIME_MOB_NAME", int64_t{3}},
                                                                          {"BAT_MOB_NAME", int64_t{-3}},
                                                                          {"RAT_MOB_NAME", 2.5}}},
                      {keys::profile::INFINITE_SKILL_LEVELS,
                       engine::Dictionary{{"coins_up", int64_t{2}}, {"all_stats_up", int64_t{-1}}}},
                      {keys::profile::TOTAL_SKILL_POINTS_EARNED, int64_t{-5}},
                      {keys::profile::FULL_GAME_SKILL_POINTS_EARNED, int64_t{-7}}});
    engine::LogCapture log;
    start();
    // Compares the whole list of remaining keys, so a bad entry kept by mistake fails just as a
    // lost good one does.
    EXPECT_EQ(key_list(gm->progress().events), (std::vector<std::string>{"mob_killed"}));
    EXPECT_EQ(key_list(gm->progress().glossary_counts), (std::vector<std::string>{"SLIME_MOB_NAME"}));
    EXPECT_EQ(key_list(gm->progress().infinite_skill_levels), (std::vector<std::string>{"coins_up"}));
    EXPECT_EQ(gm->progress().total_skill_points_earned, 0);
    EXPECT_EQ(gm->progress().full_game_skill_points_earned, 0);
    // Warnings about entries name both the container and the key, so a player's log shows which
    // value was dropped.
    for (const char* named : {"events entry not_a_number", "events entry endless", "events entry text",
                              "glossary_counts entry BAT_MOB_NAME", "glossary_counts entry RAT_MOB_NAME",
                              "infinite_skill_levels entry all_stats_up", "total_skill_points_earned",
                              "full_game_skill_points_earned"})
        EXPECT_TRUE(log.has_warning(named)) << named;
    // Play goes on counting from what was kept.
    gm->event_report("not_a_number", 2.0, true);
    // Exactly 2.0 proves the old value is gone: NaN plus 2.0 is still NaN, so a kept NaN would
    // spoil the total for good.
    EXPECT_EQ(gm->progress().events.get("not_a_number"), engine::Variant(2.0));
}

// The typed fields and the profile dictionary refer to the same containers, so a change through
// one is seen through the other without copying back. Code that replaces a container instead of
// changing it would break that link.
TEST_F(ProfileTest, LoadedFieldsShareTheProfileContainers) {
    write_profile(dir.file("profile.save"),
                  engine::Dictionary{{keys::profile::VERSION, 1.115},
                                     {keys::profile::KNOWN_SYNERGIES, engine::Array{"BARD_CLASS_NAME"}}});
    start();
    gm->progress().known_synergies.push_back("MONK_CLASS_NAME");
    // One name from the file plus the one pushed through the field makes 2.
    EXPECT_EQ(gm->profile().get(keys::profile::KNOWN_SYNERGIES).as_array().size(), 2);
    // is_same() asks whether both are one container, not whether their contents are equal.
    // Autoplay settings are deliberately separate, so changing them in play does not alter the
    // profile directly.
    EXPECT_FALSE(gm->profile()
                     .get(keys::profile::AUTOPLAY_SETTINGS)
                     .as_dictionary()
                     .is_same(gm->setup().autoplay_settings))
        << "autoplay settings are a copy";
}

// Five classes are unlocked from the start. The slime adds a sixth, while its repeat and the
// warrior, already present, add nothing.
TEST_F(ProfileTest, GlossaryUnlocksOnceAndSaves) {
    start();
    // Gets the start-up save out of the way, so the entry read back at the end comes from the save
    // that unlock_glossary() queued itself.
    files->flush_saves();
    gm->unlock_glossary("SLIME_MOB_NAME");
    gm->unlock_glossary("SLIME_MOB_NAME");
    gm->unlock_glossary("WARRIOR_CLASS_NAME");
    EXPECT_EQ(gm->progress().glossary_unlocks.size(), 6);
    files->flush_saves();
    EXPECT_EQ(read_profile(dir.file("profile.save")).get(keys::profile::GLOSSARY_UNLOCKS).as_array().back(),
              engine::Variant("SLIME_MOB_NAME"));
}

// Holds are counted: both the rebuild of the tags and the write wait until as many releases as
// holds have been made.
TEST_F(ProfileTest, HeldWritesAndRebuildsHappenOnceAtTheLastRelease) {
    start();
    files->flush_saves();
    const std::string path = dir.file("profile.save");
    // Two holds, as when one held operation calls another that holds again. The first release must
    // not end the outer hold.
    gm->hold_profile_writes();
    gm->hold_profile_writes();
    gm->unlock_skill(1, "Node A", "reroll", 1, 1);
    gm->save_profile();
    gm->unlock_skill(2, "Node B", "reroll", 1, 2);
    gm->save_profile();
    EXPECT_FALSE(gm->progress().skill_tags.has("reroll")) << "the rebuild waits while held";
    gm->release_profile_writes();
    files->flush_saves();
    // Looks at the file, not at memory: node 1 is already unlocked in the manager, but the save
    // must not have gone out yet.
    EXPECT_FALSE(read_profile(path).get(keys::profile::UNLOCKED_SKILLS).as_array().has(int64_t{1}))
        << "still held once";
    gm->release_profile_writes();
    // The last release rebuilds the tags once for both nodes: 1 * 1 + 1 * 2 = 3.
    EXPECT_EQ(gm->progress().skill_tags.get("reroll"), engine::Variant(int64_t{3}));
    files->flush_saves();
    const engine::Dictionary written = read_profile(path);
    EXPECT_EQ(written.get(keys::profile::UNLOCKED_SKILLS).as_array().size(), 2);
    EXPECT_EQ(written.get(keys::profile::SKILL_TAGS).as_dictionary().get("reroll"),
              engine::Variant(int64_t{3}));
    // A release without a hold does nothing, and writes go straight through again.
    gm->release_profile_writes();
    gm->unlock_skill(3, "Node C", "reroll", 1, 4);
    // 3 + 1 * 4 = 7 right after the unlock, with no release in between, shows that the surplus
    // release did not upset the hold count.
    EXPECT_EQ(gm->progress().skill_tags.get("reroll"), engine::Variant(int64_t{7}));
}

// Gives progress, setup, settings and the run distinct values first, so that each check after the
// reset can tell an erased value from an untouched one.
TEST_F(ProfileTest, ResetErasesProgressButKeepsSettings) {
    start();
    files->save_adventure_data(sample_adventure(1));
    files->flush_saves();
    // Makes sure the adventure save really exists. Without it, the check after the reset would
    // pass even if nothing had been deleted.
    ASSERT_TRUE(files->has_adventure_data());
    gm->settings().set(keys::setting::GAUGE_SETTING, int64_t{1});
    gm->progress().skill_points = 500;
    gm->unlock_skill(3, "n", "reroll", 1, 1);
    gm->unlock_achievement("quest3_done");
    gm->unlock_glossary("SLIME_MOB_NAME");
    gm->progress().events.set("mob_killed", 10.0);
    gm->run().temp_events.set("wave_reached", 3.0);
    gm->setup().loadouts[0] = GameManager::make_default_loadout();
    gm->progress().endless_unlocked = true;
    gm->reset_profile();
    EXPECT_FALSE(files->has_adventure_data());
    // Back to the five starting classes, not to an empty list; the slime is gone.
    EXPECT_EQ(gm->progress().glossary_unlocks.size(), 5);
    EXPECT_EQ(gm->progress().skill_points, 0);
    EXPECT_TRUE(gm->progress().skill_tags.is_empty());
    // The tutorial flags end up empty here, whereas a first start fills in 12 of them set to
    // false.
    EXPECT_TRUE(gm->progress().tutorial.is_empty());
    EXPECT_FALSE(gm->progress().endless_unlocked);
    EXPECT_FALSE(gm->get_achievement_status("quest3_done"));
    EXPECT_TRUE(gm->setup().loadouts[0].as_dictionary().is_empty());
    EXPECT_EQ(gm->settings().get(keys::setting::GAUGE_SETTING), engine::Variant(int64_t{1}));
    EXPECT_EQ(gm->run().temp_events.get("wave_reached"), engine::Variant(3.0)) << "per-run counters stay";
    // reset_profile() queues its own save, so flushing is enough to see the result on disk.
    files->flush_saves();
    EXPECT_EQ(read_profile(dir.file("profile.save")).get(keys::profile::SKILL_POINTS),
              engine::Variant(int64_t{0}));
}

// The stored profile says nothing about endless mode. Loading derives the flag from the unlocked
// achievements, where a name containing QUEST3 is enough even behind a map prefix.
TEST_F(ProfileTest, AQuest3AchievementOpensEndlessMode) {
    write_profile(
        dir.file("profile.save"),
        engine::Dictionary{{"version", 1.115},
                           {"achievements", engine::Dictionary{{"Locked", engine::Array()},
                                                               {"Unlocked", engine::Array{"map1_QUEST3"}}}}});
    start();
    EXPECT_TRUE(gm->progress().endless_unlocked);
}

} // namespace
} // namespace game::testing

namespace game::testing {
namespace {

// The locale is looked up in the settings file first and then in the profile. Whatever is found is
// normalised, so pt_PT becomes pt_BR.
TEST_F(ProfileTest, WithoutAStoredLocaleTheProfilesLocaleIsUsed) {
    write_profile(dir.file("profile.save"), engine::Dictionary{{keys::profile::VERSION, 1.115},
                                                               {keys::profile::SELECTED_LOCALE, "pt_PT"}});
    // The file exists but has no locale entry, which is a different case from a first start with
    // no file at all.
    engine::ConfigFile config;
    config.set_value("settings", keys::setting::MASTER, 0.25);
    ASSERT_EQ(config.save(dir.file("settings.cfg")), engine::OK);
    start();
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE), engine::Variant("pt_BR"));
    EXPECT_EQ(gm->settings().get(keys::setting::MASTER), engine::Variant(0.25));
    files->flush_saves();
    engine::ConfigFile written;
    ASSERT_EQ(written.load(dir.file("settings.cfg")), engine::OK);
    EXPECT_EQ(written.get_value("settings", keys::setting::LOCALE), engine::Variant("pt_BR"))
        << "a settings write was queued";
    // The rewrite that adds the locale must keep the value that was read, not put the default
    // back.
    EXPECT_EQ(written.get_value("settings", keys::setting::MASTER), engine::Variant(0.25));
}

} // namespace
} // namespace game::testing
