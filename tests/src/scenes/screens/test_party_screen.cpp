// The party screen as a player uses it: maps and their locks, the difficulty cap, the options, the
// stats preview, Start into the battle (also endless and after a loadout change), the daily run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/i18n/translation_server.h"
#include "engine/store/fake_store_client.h"
#include "engine/store/store_factory.h"
#include "engine/ui/check_box.h"
#include "engine/ui/h_slider.h"
#include "resources/keys/profile_keys.h"
#include "resources/rng.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/party_widgets.h"
#include "scenes/screens/battle_scene.h"
#include "services/steam_manager.h"
#include "src/scenes/screens/party_screen_test_support.h"

namespace game {
namespace {

// Compared as a whole with the party's classes, so the order counts as well as the names.
const std::vector<std::string> INITIAL_FIVE{"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME", "RANGER_CLASS_NAME",
                                            "WIZARD_CLASS_NAME", "CLERIC_CLASS_NAME"};

// Opens the screen twice on a new profile, with the store backend as the one difference, so
// whatever changes between the two cases comes from the store client.
TEST(PartyScreenLocks, ANewProfileOpensMapOneOnlyAndTheDailyRunOnlyWithAStoreClient) {
    struct Case {
        std::string_view backend;
        bool daily_open;
    };
    for (const Case& c :
         {Case{engine::StoreFactory::FAKE, true}, Case{engine::StoreFactory::ABSENT, false}}) {
        SCOPED_TRACE(std::string(c.backend));
        PartyScreenHarness h(c.backend);
        PartyScreen* screen = h.open();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(h.map_button(1), nullptr);
        EXPECT_FALSE(h.map_button(1)->is_disabled());
        // The pairs are written out because the key does not simply follow the id: from id 7 on it
        // is one lower, so map 7 shows the text of MAP6 and map 11 that of MAP10.
        const std::vector<std::pair<int64_t, std::string>> locked{
            {2, "MAP2_UNLOCK_REQUIREMENT"},  {3, "MAP3_UNLOCK_REQUIREMENT"},
            {4, "MAP4_UNLOCK_REQUIREMENT"},  {5, "MAP5_UNLOCK_REQUIREMENT"},
            {7, "MAP6_UNLOCK_REQUIREMENT"},  {8, "MAP7_UNLOCK_REQUIREMENT"},
            {9, "MAP8_UNLOCK_REQUIREMENT"},  {10, "MAP9_UNLOCK_REQUIREMENT"},
            {11, "MAP10_UNLOCK_REQUIREMENT"}};
        for (const auto& [id, key] : locked) {
            // Asserted first, since the next lines go through the pointer.
            ASSERT_NE(h.map_button(id), nullptr) << id;
            EXPECT_TRUE(h.map_button(id)->is_disabled()) << id;
            // The tooltip holds the translated text, so the key is run through the same tree's
            // translations before comparing.
            EXPECT_EQ(h.map_button(id)->get_tooltip_text(), h.harness->tree().translations().translate(key))
                << id;
        }
        ASSERT_NE(h.map_button(PartyScreen::DAILY_MAP), nullptr);
        // One comparison covers both cases: the button must be enabled exactly when the store
        // client is there.
        EXPECT_EQ(!h.map_button(PartyScreen::DAILY_MAP)->is_disabled(), c.daily_open);
        if (!c.daily_open) {
            EXPECT_EQ(h.map_button(PartyScreen::DAILY_MAP)->get_tooltip_text(),
                      h.harness->tree().translations().translate("STEAM_DISCONNECTED"));
        }
        // Unlike the locked maps, the endless map has no button at all until it is earned.
        EXPECT_EQ(h.map_button(PartyScreen::ENDLESS_MAP), nullptr);
        EXPECT_TRUE(screen->parts().selected_map.turbo_box->is_disabled());
        EXPECT_TRUE(screen->parts().selected_map.boss_rush_box->is_disabled());
        EXPECT_TRUE(screen->parts().selected_map.automode_box->is_disabled());
        EXPECT_EQ(screen->max_difficulty_unlocked, 1);
        for (engine::Control* lock : screen->parts().selected_map.diff_locks)
            EXPECT_TRUE(lock->is_visible());
        // No map has been chosen yet, so there is nothing to start.
        EXPECT_TRUE(screen->parts().start_button->is_disabled());
        // A click on the locked daily map changes nothing.
        h.pick_map(PartyScreen::DAILY_MAP);
        // With the fake client the same click is a real choice and must leave a map resource;
        // without a client the resource stays null.
        EXPECT_EQ(!screen->current_map_resource.is_null(), c.daily_open);
    }
}

TEST(PartyScreenLocks, StepCapsFollowTheirOwnAchievementsAndAnyThirdQuestBringsTheEndlessMapFirst) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // Two achievements with gaps between them, to show that a step does not depend on the steps
    // below it.
    h.unlock({"map_9_quest2", "map_1_quest3"});
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    // The maximum is the highest open step and not the number of open steps: it is 5 although step
    // 4 is still locked.
    EXPECT_EQ(screen->max_difficulty_unlocked, 5);
    // The locks begin at step 2, so the index is the step minus 2: index 2 is step 4 and index 3
    // is step 5.
    EXPECT_TRUE(screen->parts().selected_map.diff_locks[2]->is_visible());  // step 4 still shows its lock
    EXPECT_FALSE(screen->parts().selected_map.diff_locks[3]->is_visible()); // step 5 does not
    // Calling front() on an empty vector is undefined, hence the check before it.
    ASSERT_FALSE(screen->parts().map_buttons.empty());
    EXPECT_EQ(screen->parts().map_buttons.front()->get_name(), "MapButton99");
    h.pick_map(1);
    EXPECT_FALSE(screen->parts().selected_map.turbo_box->is_disabled())
        << "map 1's third quest opens turbo on map 1";
    EXPECT_FALSE(screen->parts().endless_preview->is_visible());
    EXPECT_TRUE(screen->parts().map_difficulty_indicator->map_scenes()[0]->is_visible());
    h.click(screen->parts().return_to_map_list);
    h.pick_map(PartyScreen::ENDLESS_MAP);
    EXPECT_TRUE(screen->parts().endless_preview->is_visible());
    EXPECT_FALSE(screen->parts().endless_preview->stars_shown());
    // The limit belongs to the chosen map: the endless map allows 10 steps here, while the screen
    // opened with 5.
    EXPECT_EQ(screen->max_difficulty_unlocked, 10);
}

TEST(PartyScreenStart, MapOneStartsABattleWithTheInitialPartyAtLevelThree) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.pick_map(1);
    EXPECT_FALSE(screen->parts().start_button->is_disabled());
    // Takes the game on to the battle scene. From here on the test reads the game manager and no
    // longer touches `screen`, which belonged to the scene that was left.
    h.start_and_fade();
    ASSERT_NE(dynamic_cast<BattleScene*>(h.harness->get_scene()), nullptr);
    EXPECT_EQ(h.gm->run().game_mode, GameManager::BATTLE);
    EXPECT_EQ(h.gm->run().current_map, 1);
    EXPECT_DOUBLE_EQ(h.gm->run().difficulty_mod, 1.0);
    EXPECT_EQ(h.party_classes(), INITIAL_FIVE);
    // The party's entries are dictionaries inside variants. A missing level would read as the
    // default 0.0 and fail against 3.
    EXPECT_DOUBLE_EQ(h.gm->run()
                         .party_array[0]
                         .as_dictionary()
                         .get(engine::Variant("level"), engine::Variant(0.0))
                         .as_float(),
                     3.0);
    EXPECT_EQ(h.gm->resources().supply_max, PartyScreen::BASE_SUPPLY);
    // 0 stands for a battle; an adventure stores 1.
    EXPECT_EQ(h.gm->setup().last_mode_select, 0);
}

// Both cases take the same route through the slider and Start, and differ in the map, the game
// mode and the resulting difficulty.
TEST(PartyScreenStart, TheStepAddsToTheMapsBaseDifficultyAndTheEndlessMapPlaysOnMapsOneToThree) {
    struct Case {
        int64_t map;
        int64_t step;
        GameManager::GameMode mode;
        double difficulty;
    };
    for (const Case& c : {Case{2, 3, GameManager::BATTLE, 6.0},
                          Case{PartyScreen::ENDLESS_MAP, 8, GameManager::ENDLESS, 18.0}}) {
        SCOPED_TRACE(c.map);
        PartyScreenHarness h(engine::StoreFactory::FAKE);
        // Both cases get the same list. Map 2 has to be open with step 3 for the first, and the
        // third quest of map 1 is what brings the endless map for the second.
        h.unlock({"map_1_quest2", "map_2_quest2", "map_4_quest2", "map_1_quest3"});
        PartyScreen* screen = h.open();
        ASSERT_NE(screen, nullptr);
        h.pick_map(c.map);
        // The slider holds the step, not the difficulty: step 3 on map 2 has to end as 6.0.
        screen->parts().selected_map.diff_slider->set_value(static_cast<double>(c.step));
        h.harness->advance_frames(1);
        h.start_and_fade();
        ASSERT_NE(dynamic_cast<BattleScene*>(h.harness->get_scene()), nullptr);
        EXPECT_EQ(h.gm->run().game_mode, c.mode);
        if (c.mode == GameManager::BATTLE) {
            EXPECT_EQ(h.gm->run().current_map, c.map);
            EXPECT_DOUBLE_EQ(h.gm->run().difficulty_mod, c.difficulty);
        } else {
            // The endless mode picks the map itself, so the test can hold it to a range but not to
            // one number.
            EXPECT_GE(h.gm->run().current_map, 1);
            EXPECT_LE(h.gm->run().current_map, 3);
            // The endless record's base difficulty (1) plus the step's 17.
            EXPECT_DOUBLE_EQ(h.gm->run().difficulty_mod, c.difficulty);
        }
        // What is remembered for the next visit is the step, 3 or 8, and not the difficulty of 6
        // or 18 worked out from it. The default 0 makes a missing entry fail.
        EXPECT_EQ(
            h.gm->setup()
                .last_game_settings.get(engine::Variant(keys::last_game::DIFFICULTY), engine::Variant(0))
                .as_int(),
            c.step);
    }
}

// Follows the labels through a whole visit: zeros before a map is chosen, the bonuses of the
// chosen difficulty, and zeros again after going back to the list.
TEST(PartyScreenPreview, TheStatsPreviewShowsTheBonusesOfTheRunsDifficulty) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.unlock({"map_2_quest2", "map_4_quest2", "map_7_quest2", "map_9_quest2"});
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    // The labels carry the finished text in place of a translation key, so it can be compared
    // directly.
    for (LocalizedLabel* l : screen->parts().stat_labels)
        EXPECT_EQ(l->get_tr_key(), "+0%");
    h.pick_map(1);
    screen->parts().selected_map.diff_slider->set_value(5); // Deep Woods 1 + 10 = 11
    h.harness->advance_frames(1);
    // The expected texts belong to difficulty 11, in the order of the labels. The last one stays
    // at zero even at this difficulty.
    EXPECT_EQ(screen->parts().stat_labels[0]->get_tr_key(), "+150%");
    EXPECT_EQ(screen->parts().stat_labels[1]->get_tr_key(), "+300%");
    EXPECT_EQ(screen->parts().stat_labels[2]->get_tr_key(), "+30%");
    EXPECT_EQ(screen->parts().stat_labels[3]->get_tr_key(), "+120%");
    EXPECT_EQ(screen->parts().stat_labels[4]->get_tr_key(), "+0%");
    // Going back drops the choice of map, which is why Start is locked again below.
    h.click(screen->parts().return_to_map_list);
    for (LocalizedLabel* l : screen->parts().stat_labels)
        EXPECT_EQ(l->get_tr_key(), "+0%");
    EXPECT_TRUE(screen->parts().start_button->is_disabled());
}

TEST(PartyScreenStart, ALoadoutChangedOnTheScreenIsThePartyTheBattleStartsWith) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.open_roster();
    // Buttons and loadouts count from 0, so this is the second loadout.
    h.click(screen->parts().starting_party->parts().loadout_select_buttons[1]);
    EXPECT_EQ(h.gm->setup().selected_loadout, 1);
    // Dropping the cleric onto the first slot replaces the warrior there.
    MovableCharacter* cleric = h.roster_figure("CLERIC_CLASS_NAME");
    ASSERT_NE(cleric, nullptr);
    // The starting point is read from the figure before the drag begins. Afterwards the figure is
    // looked up again by its class instead of reusing this pointer.
    h.carry(cleric->get_global_position(), h.slot(0));
    // The change is in the saved loadout as soon as the figure is dropped, before Start is
    // pressed.
    EXPECT_EQ(h.saved_party(1)[0].as_string(), "CLERIC_CLASS_NAME");
    // The first loadout must be untouched. The empty check comes first, so element 0 is not read
    // from an empty party.
    EXPECT_TRUE(h.saved_party(0).is_empty() || h.saved_party(0)[0].as_string() == "WARRIOR_CLASS_NAME");
    // The roster still has one cleric, on the point the carried one came from.
    EXPECT_NE(h.roster_figure("CLERIC_CLASS_NAME"), nullptr);
    h.open_roster();
    h.click(screen->parts().starting_party->parts().expand_button); // close the roster
    h.pick_map(1);
    h.start_and_fade();
    ASSERT_NE(dynamic_cast<BattleScene*>(h.harness->get_scene()), nullptr);
    // Guards the front() below against an empty party.
    ASSERT_FALSE(h.party_classes().empty());
    EXPECT_EQ(h.party_classes().front(), "CLERIC_CLASS_NAME");
    EXPECT_EQ(h.gm->setup().selected_loadout, 1);
}

// --- The daily run ---------------------------------------------------------------------------------

struct DailyDraw {
    // Holds what one opening of the daily map drew. The defaults, 0 and two empty strings, are
    // what a failed opening returns.
    int64_t difficulty = 0;
    std::string negative, neutral;
    // The defaulted operator compares the three fields in turn, so two draws are equal only if the
    // difficulty and both tags agree.
    bool operator==(const DailyDraw&) const = default;
};

// Opens a whole party screen under the given surroundings and returns its daily draw.
// `server_time` is the argument that should matter; the others are varied to show that they do
// not.
DailyDraw choose_daily(int64_t server_time, int fps, const char* tz, const char* locale,
                       double system_clock) {
    // The time zone belongs to the whole process, and tzset() makes the C library read the
    // variable again. The caller puts UTC back when it has finished with its cases.
    setenv("TZ", tz, 1);
    tzset();
    PartyScreenHarness h(engine::StoreFactory::FAKE, fps);
    engine::TranslationServer::singleton().set_locale(locale);
    auto* fake = dynamic_cast<engine::FakeStoreClient*>(&h.services->steam_manager()->client());
    // This function returns a value, so ASSERT_NE cannot be used; the `if` on the next line does
    // the guarding.
    EXPECT_NE(fake, nullptr);
    if (fake != nullptr) fake->set_server_time(server_time);
    // The lambda captures the number by value, so it does not depend on this function's parameter
    // staying alive.
    h.services->steam_manager()->set_system_clock([system_clock] { return system_clock; });
    // Other draws before the choice must not matter.
    h.services->rng().randomize_seed();
    h.services->rng().randi(RNG::BATTLE);
    // Opened after the store's time and the clock have been set, so the screen finds them in
    // place.
    PartyScreen* screen = h.open();
    DailyDraw out;
    if (screen == nullptr) return out;
    h.pick_map(PartyScreen::DAILY_MAP);
    out.difficulty = screen->daily_diff;
    // Slot 0 holds the negative modifier and slot 1 the neutral one; an empty slot becomes an
    // empty tag.
    out.negative = screen->daily_mods[0] ? screen->daily_mods[0]->mod_tag : "";
    out.neutral = screen->daily_mods[1] ? screen->daily_mods[1]->mod_tag : "";
    // The translation server is shared by the whole process, so the locale is put back for
    // whatever runs next.
    engine::TranslationServer::singleton().set_locale("en");
    return out;
}

TEST(DailyRun, TheDrawsComeFromTheUtcDateAloneWhateverTheZoneLocaleFrameRateOrSystemClock) {
    constexpr int64_t MORNING = 1741305600 + 3600;  // 7 March 2025, 01:00 UTC
    constexpr int64_t EVENING = 1741305600 + 82800; // 7 March 2025, 23:00 UTC
    // One minute past midnight UTC on 8 March, so the date has changed by as little as 61 minutes
    // after EVENING.
    constexpr int64_t NEXT_DAY = 1741305600 + 86400 + 60;
    const DailyDraw base = choose_daily(MORNING, 60, "UTC", "en", 0.0);
    // These bounds and the checks for empty tags rule out a failed opening, whose default draw
    // would otherwise equal another failed one and let the comparisons below pass.
    EXPECT_GE(base.difficulty, 1);
    EXPECT_LE(base.difficulty, 10);
    EXPECT_FALSE(base.negative.empty());
    EXPECT_FALSE(base.neutral.empty());
    struct Case {
        int64_t time;
        int fps;
        const char* tz;
        const char* locale;
        double system_clock;
    };
    // The zones are chosen to move the local date off 7 March. 23:00 UTC is already 13:00 on 8
    // March in Kiritimati and 04:30 on 8 March in Kolkata, and 01:00 UTC is still 15:00 on 6 March
    // in Adak. A draw by local date would differ.
    for (const Case& c :
         {Case{EVENING, 30, "Pacific/Kiritimati", "de", 1.0e9}, Case{MORNING, 144, "America/Adak", "ja", 0.0},
          Case{EVENING, 60, "Asia/Kolkata", "fr", 2.0e9}}) {
        SCOPED_TRACE(c.tz);
        EXPECT_EQ(choose_daily(c.time, c.fps, c.tz, c.locale, c.system_clock), base);
    }
    // Undoes the last case's zone, so later code in this process does not inherit it.
    setenv("TZ", "UTC", 1);
    tzset();
    // The seed of the day is the date: the draws equal those of the streams seeded with 20250307.
    RNG dated;
    dated.set_seed(20250307);
    EXPECT_EQ(dated.get_daily_diff(), base.difficulty);
    // Another day draws afresh from its own seed.
    const DailyDraw next = choose_daily(NEXT_DAY, 60, "UTC", "en", 0.0);
    // Each day is compared with its own seed. Asking for the two days to differ would be wrong,
    // since two dates may well draw the same difficulty.
    dated.set_seed(20250308);
    EXPECT_EQ(dated.get_daily_diff(), next.difficulty);
}

TEST(DailyRun, TheDailyDifficultyFollowsItsWeights) {
    // Eleven places for the difficulties 1 to 10, so a difficulty is its own index; place 0 stays
    // unused.
    std::array<int, 11> counts{};
    // A thousand times 23, the number the weights are divided by below, so a weight of 1 is
    // expected 1000 times.
    constexpr int DAYS = 23000;
    RNG dated;
    for (int i = 0; i < DAYS; ++i) {
        // Seeds again before each draw, as a new day does. The seeds are consecutive integers and
        // not real dates: i = 31 gives 20000132. As they are fixed, the counts are the same on
        // each run.
        dated.set_seed(20000101 + i);
        const int64_t d = dated.get_daily_diff();
        // Both bounds are fatal because `d` is used as an index right after.
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 10);
        ++counts[static_cast<size_t>(d)];
    }
    for (size_t d = 1; d <= 10; ++d) {
        const double expected = DAYS * static_cast<double>(PartyScreen::DAILY_WEIGHTS[d - 1]) / 23.0;
        // The margin is 12 percent plus 30: for an expected 1000 it is 150, so 850 to 1150 passes.
        // The fixed part gives the rarer difficulties some room.
        EXPECT_NEAR(counts[d], expected, expected * 0.12 + 30) << "difficulty " << d;
    }
}

TEST(DailyRun, StartUsesTheDailyDifficultyDoubledModifiersAndEndlessMode) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.pick_map(PartyScreen::DAILY_MAP);
    EXPECT_TRUE(screen->parts().daily_panel->is_visible());
    EXPECT_FALSE(screen->parts().mode_options->is_visible());
    // The run is marked as a daily run when the map is chosen, not first at Start.
    EXPECT_TRUE(h.gm->run().daily_run);
    EXPECT_TRUE(screen->parts().endless_preview->stars_shown());
    EXPECT_TRUE(screen->parts().selected_map.turbo_box->is_disabled());
    EXPECT_FALSE(screen->parts().show_quests->is_visible());
    // The leaderboard button opens today's board over the screen.
    h.click(screen->parts().show_leaderboard);
    engine::Node* board = h.harness->find_name("DailyLeaderboard");
    ASSERT_NE(board, nullptr);
    // If the button were missing, the cast would hand a null pointer to click().
    h.click(dynamic_cast<engine::Control*>(board->get_node_or_null("CloseButton")));
    // Gives the closed board time to leave the tree; the next lookup searches the tree by name and
    // must not find it.
    h.harness->advance_frames(2);
    EXPECT_EQ(h.harness->find_name("DailyLeaderboard"), nullptr);
    // Copied, like daily_diff below, because the values are compared after Start has replaced the
    // scene the screen belonged to.
    const auto mods = screen->daily_mods;
    ASSERT_TRUE(mods[0] && mods[1]);
    // The panel shows each modifier's text with twice its value.
    const std::string amount = std::to_string(mods[0]->default_value * 2);
    // Which modifiers are drawn is not fixed in this test, and a description without the token has
    // no amount to look for.
    if (mods[0]->mod_description.find("amt") != std::string::npos) {
        EXPECT_NE(screen->daily_mod_texts[0].find(amount), std::string::npos) << screen->daily_mod_texts[0];
    }
    const int64_t daily_diff = screen->daily_diff;
    // Moved on purpose: the run has to take the day's difficulty and ignore the slider.
    screen->parts().selected_map.diff_slider->set_value(1);
    h.start_and_fade();
    ASSERT_NE(dynamic_cast<BattleScene*>(h.harness->get_scene()), nullptr);
    EXPECT_EQ(h.gm->run().game_mode, GameManager::ENDLESS);
    EXPECT_DOUBLE_EQ(h.gm->run().difficulty_mod, static_cast<double>(daily_diff));
    // The run keeps the doubled value under the modifier's tag, the same amount the panel shows.
    // The default 0 stands for a modifier that did not arrive.
    EXPECT_EQ(h.gm->run().active_map_mods.get(engine::Variant(mods[0]->mod_tag), engine::Variant(0)).as_int(),
              mods[0]->default_value * 2);
    EXPECT_FALSE(h.gm->run().turbo_mode);
}

TEST(DailyRun, ModifierTextsDoubleTheirAmount) {
    const engine::TranslationServer texts; // empty: a description is its own text
    MapMod mod;
    mod.mod_description = "Enemies deal +amt% damage; amt again.";
    mod.default_value = 15;
    // Both tokens are replaced, not just the first: 15 * 2 = 30.
    EXPECT_EQ(PartyScreen::daily_mod_description(texts, mod), "Enemies deal +30% damage; 30 again.");
    // Only whole tokens are filled: a word holding the letters stays a word ("insgesamt").
    mod.mod_description = "Insgesamt +amt% Schaden, 造成amt点";
    // The Chinese characters touching the token do not make it part of a word, so it is filled,
    // while the letters before "amt" in "Insgesamt" do.
    EXPECT_EQ(PartyScreen::daily_mod_description(texts, mod), "Insgesamt +30% Schaden, 造成30点");
}

} // namespace
} // namespace game
