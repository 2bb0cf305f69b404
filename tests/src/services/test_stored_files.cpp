// Files an earlier version of the game wrote (tests/saves: a played profile and changed settings) load
// with every value as it was, and writing them again gives the same bytes.

#include <string>
#include <vector>

#include "../../common/data_test_support.h"
#include "build_config.h"
#include "engine/core/log_capture.h"
#include "game_state_test_support.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"

namespace game::testing {
namespace {

using StoredFilesTest = GameStateTest;

// Built from the source folder, so the stored files are found whatever directory the test is
// started in.
std::string saved(const char* name) {
    return std::string(ROWGUARD_SOURCE_DIR) + "/tests/saves/" + name;
}

TEST_F(StoredFilesTest, AnOlderProfileAndSettingsFileLoadUnchanged) {
    const std::vector<uint8_t> profile_bytes = file_bytes(saved("profile.save"));
    const std::vector<uint8_t> settings_bytes = file_bytes(saved("settings.cfg"));
    // Stops the test if a stored file could not be read, since two empty byte lists would make the
    // comparisons at the end meaningless.
    ASSERT_FALSE(profile_bytes.empty());
    ASSERT_FALSE(settings_bytes.empty());
    // The test works on copies, so saving at the end leaves the stored files alone. Both copies
    // must be in place before start(), because the loaded values are expected right after it.
    dir.write("profile.save", std::string(profile_bytes.begin(), profile_bytes.end()));
    dir.write("settings.cfg", std::string(settings_bytes.begin(), settings_bytes.end()));
    {
        // The capture covers start() alone, so a warning counted here comes from starting up with
        // these files and not from the later saves.
        engine::LogCapture log;
        start();
        EXPECT_EQ(log.warning_count(), 0u) << "nothing in the files is refused";
    }
    // The profile's fields.
    EXPECT_EQ(gm->progress().skill_points, 37);
    EXPECT_EQ(gm->progress().total_skill_points_earned, 120);
    EXPECT_EQ(gm->progress().full_game_skill_points_earned, 95);
    EXPECT_EQ(gm->progress().unlocked_skills, (engine::Array{int64_t{3}, int64_t{7}}));
    EXPECT_EQ(gm->progress().infinite_skill_levels, (engine::Dictionary{{"all_stats_up", int64_t{4}}}));
    EXPECT_EQ(gm->progress().achievements.get(keys::achievements::UNLOCKED),
              engine::Variant(engine::Array{"quest1"}));
    // One flag is expected true and the next false, so a tutorial state reset to a single value
    // for all flags fails one of the two checks.
    EXPECT_EQ(gm->progress().tutorial.get(keys::tutorial::SYNERGY), engine::Variant(true));
    EXPECT_EQ(gm->progress().tutorial.get(keys::tutorial::MOVE_CHARACTERS), engine::Variant(false));
    EXPECT_EQ(gm->setup().starting_party, (engine::Array{"KNIGHT_CLASS_NAME"}));
    EXPECT_EQ(gm->setup().disabled_heroes, (engine::Array{"BARD_CLASS_NAME"}));
    EXPECT_EQ(gm->setup().disabled_items, (engine::Array{"Iron Sword"}));
    EXPECT_EQ(gm->progress().glossary_unlocks.size(), 6);
    EXPECT_EQ(gm->progress().glossary_counts.get("KNIGHT_CLASS_NAME"), engine::Variant(int64_t{12}));
    EXPECT_EQ(gm->setup().last_mode_select, 1);
    EXPECT_EQ(gm->progress().events.get("coins_gained"), engine::Variant(1234.5));
    EXPECT_EQ(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_HERO), engine::Variant(true));
    EXPECT_EQ(gm->setup().last_game_settings.get(keys::last_game::DIFFICULTY), engine::Variant(int64_t{3}));
    EXPECT_EQ(gm->setup().loadouts.size(), 5);
    // The entry at index 2 also has the id 2, and the same number is the selected loadout below.
    EXPECT_EQ(gm->setup().loadouts[2].as_dictionary().get(keys::loadout::ID), engine::Variant(int64_t{2}));
    EXPECT_EQ(gm->setup().selected_loadout, 2);
    // The settings, changed ones and defaults alike.
    EXPECT_EQ(gm->settings().get(keys::setting::MASTER), engine::Variant(0.45));
    EXPECT_EQ(gm->settings().get(keys::setting::SMALL_SFX), engine::Variant(0.3));
    EXPECT_EQ(gm->settings().get(keys::setting::VFX_LIMIT), engine::Variant(int64_t{1}));
    EXPECT_EQ(gm->settings().get(keys::setting::FPS_LIMIT), engine::Variant(int64_t{120}));
    EXPECT_EQ(gm->settings().get(keys::setting::GAUGE_SETTING), engine::Variant(int64_t{2}));
    EXPECT_EQ(gm->settings().get(keys::setting::AURA_TRANSPARENCY), engine::Variant(0.25));
    EXPECT_EQ(gm->settings().get(keys::setting::SHOW_DAMAGE_NUMBERS), engine::Variant(false));
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE), engine::Variant("de"));
    // Compared with the start value from the keys rather than a literal, because the stored
    // settings leave this one at its default.
    EXPECT_EQ(gm->settings().get(keys::setting::REDUCE_BG_EFFECTS),
              keys::setting_start_value(keys::setting::REDUCE_BG_EFFECTS));
    // Writing both again gives the files as they were.
    gm->save_profile();
    // No setting has been altered; the signal alone is what asks for the settings to be written.
    gm->settings_changed.emit();
    // Must come before the files are read: saves may still be waiting, and the bytes on disk would
    // then be the copies put there at the start.
    files->flush_saves();
    // Equal bytes ask for more than equal values: the order of the entries and the way each number
    // is written must match too.
    EXPECT_EQ(file_bytes(dir.file("profile.save")), profile_bytes);
    EXPECT_EQ(file_bytes(dir.file("settings.cfg")), settings_bytes);
}

} // namespace
} // namespace game::testing
