// The statistics screen as a player meets it at a battle's end, through the harness with simulated
// input, in the game built by its composition root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/tab_container.h"
#include "engine/ui/texture_rect.h"
#include "reports_test_support.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_line.h"
#include "scenes/objects/stats_hero_icon.h"
#include "scenes/objects/stats_top_bar.h"
#include "scenes/objects/unlock_line.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/stats_screen.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Vector2;

// Drives the screen from the outside: a test fills in hero, result and unlock dictionaries, makes
// the StatsScreen the harness's current scene, and then reads its parts or clicks them. The
// dictionaries go in while the screen is still held by the test, because setting the scene gives
// it away; the game mode and settings on gm are likewise set before the screen opens. Clicks on
// tabs and buttons come after settle, so the positions they are computed from belong to controls
// at rest. Time moves only when the harness is advanced, which makes the frame counts below
// repeatable.
class StatsScreenTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        testing::load_report_texts();
    }
    // The translation server is a singleton and outlives the fixture, so texts left in it would
    // reach the next test in the same process.
    void TearDown() override {
        GameRootTest::TearDown();
        engine::TranslationServer::singleton().clear();
    }
    // Results and unlocks left out are empty dictionaries. The returned pointer is the one kept in
    // the fixture, and a second call within a test points both the harness and the fixture at a
    // new screen; pointers taken from the earlier screen must not be used after that.
    StatsScreen* open(Array heroes, Dictionary results = {}, Dictionary unlocks = {}) {
        auto made = StatsScreen::create(services->screen_services());
        made->battle_stats_array = std::move(heroes);
        made->results_stats = std::move(results);
        made->unlocks_dict = std::move(unlocks);
        // Ownership moves to the harness here, so made is spent and later access goes through the
        // returned pointer.
        screen = harness->set_scene_as(std::move(made));
        harness->advance_frames(1);
        return screen;
    }
    // Lets the slide-in end.
    void settle() { harness->advance_seconds(StatsScreen::SLIDE_SECONDS + 0.1); }
    // A control at (100, 40) sized 60 by 20 gives (130, 50). Scale is not taken into account, so
    // it suits controls drawn at their own size.
    Vector2 centre(const engine::Control* c) const { return c->get_global_position() + c->get_size() / 2.0f; }
    // The tab's rectangle is relative to the container, so the container's global position is
    // added: container at (20, 30), tab at (100, 0) sized 80 by 40, click at (160, 50). A real
    // click is used instead of setting the current tab, so that a disabled tab gets the chance to
    // refuse it.
    void press_tab(int index) {
        const engine::Rect2 r = screen->parts().tabs->get_tab_rect(index);
        harness->click(screen->parts().tabs->get_global_position() + r.position + r.size / 2.0f);
    }
    // Keeps the order in which the screen returns its lines, so comparing the result with a list
    // checks the sort as well as the contents.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (StatLine* l : screen->battle_lines())
            out.push_back(l->hero_name);
        return out;
    }
    // Not owned. It is null until a test opens a screen and dangles once that screen has been
    // freed.
    StatsScreen* screen = nullptr;
};

TEST_F(StatsScreenTest, EightyOneHeroesDropInOneTickApartAndTheLastShowsAtOnceWithoutSound) {
    Array heroes;
    for (int i = 0; i < 81; ++i)
        heroes.append(testing::hero_stats("Hero " + std::to_string(i), "KNIGHT_CLASS_NAME"));
    open(heroes);
    std::vector<int64_t> appeared; // frame each icon appeared in
    int64_t frame = 0;
    // The limit of 1800 frames is thirty seconds at 60 frames a second. A screen that stops adding
    // icons therefore ends in a failed size check and not in an endless loop.
    while (screen->icons().size() < 81 && frame < 60 * 30) {
        harness->advance_frames(1);
        ++frame;
        // A loop and not a single test, because two icons can arrive in the same frame. Both then
        // get the same frame number, which the comparison of the last two relies on.
        while (appeared.size() < screen->icons().size())
            appeared.push_back(frame);
    }
    // Stops the test here if icons are short, since the checks below index up to 80.
    ASSERT_EQ(appeared.size(), 81u);
    // None before the screen's first second.
    EXPECT_GE(appeared[0], 57); // a second after the screen entered (two frames before the count began)
    // Covers the 79 gaps between the first 80 icons. The gap before index 80 is left out because
    // that icon does not wait for a tick.
    for (size_t i = 1; i < 80; ++i) {
        SCOPED_TRACE(i);
        // Six to nine frames are 0.10 to 0.15 seconds at 60 frames a second; the range leaves room
        // for a tick that falls between two frames.
        EXPECT_GE(appeared[i] - appeared[i - 1], 6) << "a tick of the hero timer apart";
        EXPECT_LE(appeared[i] - appeared[i - 1], 9);
    }
    // No wait after the 80th: the 81st comes with it, already in its final look.
    EXPECT_EQ(appeared[80], appeared[79]);
    const std::vector<StatsHeroIcon*> icons = screen->icons();
    // Index 79 is the 80th hero and still drops in the usual way; index 80 is the first to skip
    // the drop.
    EXPECT_FALSE(icons[79]->skip);
    EXPECT_TRUE(icons[80]->skip);
    EXPECT_TRUE(icons[80]->entered());
    EXPECT_EQ(icons[80]->landed_with, 0) << "no landing sound";
    // The 80th icon has only just appeared, so its landing needs this half second before
    // landed_with can be read. The 81st is checked before the wait, to show that it was finished
    // from the start.
    harness->advance_seconds(0.5);
    EXPECT_EQ(icons[79]->landed_with, StatsHeroIcon::SMALL_LANDING);
    EXPECT_EQ(icons[0]->get_scale(), Vector2(1, 1));
}

// The ALIVE value picks the mark: 1 shows the overlay, 2 shows neither, 3 shows the ascended
// overlay.
TEST_F(StatsScreenTest, FallenAndAscendedHeroesAreMarkedAndTheTooltipNamesTheClass) {
    Dictionary fell = testing::hero_stats("Ann", "KNIGHT_CLASS_NAME");
    fell.set(keys::ALIVE, int64_t{1});
    Dictionary retired = testing::hero_stats("Bo", "KNIGHT_CLASS_NAME");
    retired.set(keys::ALIVE, int64_t{2});
    Dictionary ascended = testing::hero_stats("Cy", "KNIGHT_CLASS_NAME");
    ascended.set(keys::ALIVE, int64_t{3});
    open(Array{fell, retired, ascended});
    // Two seconds cover the first second without icons and three ticks of at most nine frames:
    // about 60 + 27 = 87 of 120 frames.
    harness->advance_seconds(2.0);
    const std::vector<StatsHeroIcon*> icons = screen->icons();
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_TRUE(icons[0]->overlay->is_visible());
    EXPECT_FALSE(icons[1]->overlay->is_visible()) << "a retired hero has no overlay";
    EXPECT_FALSE(icons[1]->ascended_overlay->is_visible());
    EXPECT_TRUE(icons[2]->ascended_overlay->is_visible());
    // Name, separator and class stand on lines of their own.
    EXPECT_EQ(icons[0]->get_tooltip_text(), "Ann\n---\nKNIGHT_CLASS_NAME");
}

// The endless entry is placed second on purpose, so that its move to the front shows. The other
// two keep their order in the dictionary.
TEST_F(StatsScreenTest, EndlessModeIsTheFirstUnlockWhateverTheOrder) {
    const Dictionary unlocks{{"ach_one", Dictionary{{"unlock_text", "First"}}},
                             {"endless_mode", Dictionary{{"unlock_text", "Endless"}}},
                             {"GOBLIN_CLASS_NAME", Dictionary{{"unlock_text", "Goblin"}}}};
    open(Array(), Dictionary(), unlocks);
    std::vector<std::string> rows;
    for (engine::Node* n : screen->parts().unlock_rows->get_children())
        rows.push_back(dynamic_cast<UnlockLine*>(n)->unlock_text);
    EXPECT_EQ(rows, (std::vector<std::string>{"Endless", "First", "Goblin"}));
    EXPECT_TRUE(screen->parts().unlock_box->is_visible());
    // Taking the endless entry out to put it first must not shrink the dictionary that was handed
    // in.
    EXPECT_EQ(screen->unlocks_dict.size(), 3) << "the opener's dictionary is left whole";
}

// The endless mode opened alone (the last map's second quest has no row of its own) is shown too; a
// battle that unlocked nothing shows no box.
TEST_F(StatsScreenTest, TheUnlockBoxShowsWhenAnyRowIsThereAndTheEndlessRowAloneCounts) {
    open(Array(), Dictionary(),
         Dictionary{{"endless_mode", Dictionary{{"icon", "assets/backgrounds/map_endless_unlock.png"},
                                                {"unlock_text", "ACH_RESULT_TEXT40"}}}});
    ASSERT_EQ(screen->parts().unlock_rows->get_child_count(), 1);
    EXPECT_TRUE(screen->parts().unlock_box->is_visible());
    EXPECT_TRUE(dynamic_cast<UnlockLine*>(screen->parts().unlock_rows->get_child(0))->unlock_icon);
    // Opens a second screen in the same test; the checks below read that one, since the fixture's
    // pointer has moved on.
    open(Array());
    EXPECT_EQ(screen->parts().unlock_rows->get_child_count(), 0);
    EXPECT_FALSE(screen->parts().unlock_box->is_visible());
}

TEST_F(StatsScreenTest, ResultsShowTheSummaryAndOutsideAnAdventureItsTabsCannotBeChosen) {
    gm->run().game_mode = GameManager::BATTLE;
    // The figures mix integers and floating-point values, so the label checks also cover the
    // conversion: 3.0 must read "3" and 40.0 must read "40".
    const Dictionary results{{"success", true},
                             {"map_name", "Forest"},
                             {"kills", int64_t{412}},
                             {keys::DAMAGE_DEALT, 123456.0},
                             {"wave_reached", int64_t{33}},
                             {"item_bought", int64_t{4}},
                             {"highest_hero_level", 17.0},
                             {"coins_collected", 2500.0},
                             {"skill_gems_collected", 3.0},
                             {"mvp", "Ann"},
                             {"mvp_kills", 40.0},
                             {"mvp_assists", 12.0}};
    open(Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME")}, results);
    EXPECT_EQ(screen->parts().battle.result_label->get_text(), "Map Completed!");
    EXPECT_EQ(screen->parts().battle.kills_label->get_text(), "412");
    // The exact figure is expected in the tooltip, whatever form the label itself gives it.
    EXPECT_EQ(screen->parts().battle.damage_label->get_tooltip_text(), "123456");
    EXPECT_EQ(screen->parts().battle.wave_caption->get_text(), "Wave Reached:");
    EXPECT_EQ(screen->parts().battle.items_label->get_text(), "4");
    EXPECT_EQ(screen->parts().battle.gems_label->get_text(), "3") << "skill gems are a whole number";
    EXPECT_EQ(screen->parts().battle.mvp_kills_label->get_text(), "40");
    EXPECT_TRUE(screen->parts().tabs->is_tab_disabled(StatsScreen::ADVENTURE_RESULTS_TAB));
    EXPECT_TRUE(screen->parts().tabs->is_tab_disabled(StatsScreen::ADVENTURE_LIST_TAB));
    // The adventure page is not built at all outside an adventure, so code reading its parts must
    // check for null first.
    EXPECT_EQ(screen->parts().adventure_results, nullptr);
    // Without this wait the click could miss the moving tab, and the tab check below would pass
    // without having tested the disabled state.
    settle();
    press_tab(StatsScreen::ADVENTURE_LIST_TAB);
    EXPECT_EQ(screen->parts().tabs->get_current_tab(), 0);
}

TEST_F(StatsScreenTest, AnAdventureShowsItsListsAndAfterItsLastBattleItsTotalsAndFirstBestMvp) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->run().adventure_stats = Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME", 900, 30),
                                      testing::hero_stats("Bo", "ROGUE_CLASS_NAME", 800, 25)};
    // Built by hand because open has no parameters for the final flag and the adventure totals,
    // which must also be in place before the scene is set.
    auto made = StatsScreen::create(services->screen_services());
    made->battle_stats_array = Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME", 90, 3)};
    made->results_stats =
        Dictionary{{"success", false}, {"heroes_lost", int64_t{2}}, {"wave_reached", int64_t{7}}};
    made->final_adventure_stats = true;
    // Bo and Cy tie at 30; Bo appeared first. Cy is ascended without a picture of the pair.
    made->adventure_totals = Dictionary{
        {"kills", int64_t{55}},
        {"mvp_data",
         Dictionary{
             {"Ann", Dictionary{{keys::HERO_NAME, "Ann"}, {"kills", int64_t{10}}, {"assists", int64_t{5}}}},
             {"Bo", Dictionary{{keys::HERO_NAME, "Bo"}, {"kills", int64_t{20}}, {"assists", int64_t{10}}}},
             {"Cy", Dictionary{{keys::HERO_NAME, "Cy"},
                               {"kills", int64_t{30}},
                               {keys::IS_ASCENDED, true},
                               {keys::CHARACTER_TEXTURE, "assets/characters/heroes/knight.png"}}}}},
        {"map_history", Array{Dictionary{{"map_name", "Forest"}}, Dictionary{{"map_name", "Canyon"}}}}};
    screen = harness->set_scene_as(std::move(made));
    harness->advance_frames(1);
    // In an adventure the same two rows change meaning: waves are captioned as cleared, and the
    // items row counts lost heroes, here the 2 from heroes_lost.
    EXPECT_EQ(screen->parts().battle.wave_caption->get_text(), "Waves Cleared:");
    EXPECT_EQ(screen->parts().battle.items_caption->get_text(), "Heroes Lost:");
    EXPECT_EQ(screen->parts().battle.items_label->get_text(), "2");
    EXPECT_EQ(screen->parts().adventure.header->get_text(), "Party Wiped!");
    EXPECT_EQ(screen->parts().adventure.kills_label->get_text(), "55");
    EXPECT_EQ(screen->parts().adventure.gems_label->get_text(), "0") << "missing totals count as 0";
    // Kills and assists are added: Ann 10 + 5 = 15, Bo 20 + 10 = 30, Cy 30 with no assists entry.
    // A later hero must beat the leader, not just equal it, to take the place.
    EXPECT_EQ(screen->parts().adventure.mvp_label->get_text(), "Bo");
    EXPECT_EQ(screen->parts().map_history->get_child_count(), 2);
    // The two lists have separate sources: one line from the battle's array, two from the run's
    // adventure_stats.
    EXPECT_EQ(screen->battle_lines().size(), 1u);
    EXPECT_EQ(screen->adventure_lines().size(), 2u);
    EXPECT_FALSE(screen->parts().tabs->is_tab_disabled(StatsScreen::ADVENTURE_LIST_TAB));

    // With nobody to compete against, an ascended hero with a score of 1 is chosen, so being
    // ascended does not rule a hero out.
    const Dictionary cy_only{{"Cy", Dictionary{{keys::HERO_NAME, "Cy"},
                                               {"kills", int64_t{1}},
                                               {keys::IS_ASCENDED, true},
                                               {keys::CHARACTER_TEXTURE, "assets/x.png"}}}};
    EXPECT_EQ(StatsScreen::adventure_mvp(cy_only).get(keys::HERO_NAME).as_string(), "Cy");
    // No heroes gives an empty dictionary, which callers can test for before reading a name.
    EXPECT_TRUE(StatsScreen::adventure_mvp(Dictionary()).is_empty());
}

// The final flag is left at its default, and that alone keeps the totals away; the list depends on
// the game mode.
TEST_F(StatsScreenTest, AnAdventureBattleThatIsNotTheLastHasTheListButNoTotals) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->run().adventure_stats = Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME", 900, 30)};
    open(Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME", 90, 3)});
    EXPECT_EQ(screen->parts().adventure_results, nullptr);
    EXPECT_EQ(screen->adventure_lines().size(), 1u);
    EXPECT_TRUE(screen->parts().tabs->is_tab_disabled(StatsScreen::ADVENTURE_RESULTS_TAB));
    EXPECT_FALSE(screen->parts().tabs->is_tab_disabled(StatsScreen::ADVENTURE_LIST_TAB));
}

TEST_F(StatsScreenTest, ColumnsSortTheBattleListInThreePressesAndTheSwapResetsToNames) {
    // The figures after the class are damage, kills and, for Cid, healing. Cid and Bea tie at 5
    // kills to bring out the tie rule.
    Array heroes{testing::hero_stats("Cid", "KNIGHT_CLASS_NAME", 10, 5, 900),
                 testing::hero_stats("ann", "ROGUE_CLASS_NAME", 50, 9),
                 testing::hero_stats("Bea", "WIZARD_CLASS_NAME", 30, 5)};
    open(heroes);
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Cid", "ann", "Bea"})) << "opens in the given order";
    press_tab(1);
    ASSERT_EQ(screen->parts().tabs->get_current_tab(), 1);
    StatsTopBar* header = screen->lists.lists[0].header;
    // Looks the button up and measures it again at every press, so a header that has changed its
    // layout is still hit.
    auto press = [&](const char* column) { harness->click(centre(header->column_button(column))); };
    press("kills");
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", "Bea", "Cid"})); // 9, then the tie by name
    EXPECT_TRUE(header->arrow_visible());
    press("kills");
    // Ascending turns the figures round but not the tie: Bea still stands before Cid at 5, with
    // ann's 9 last.
    EXPECT_EQ(names(), (std::vector<std::string>{"Bea", "Cid", "ann"}));
    EXPECT_TRUE(header->arrow->is_flipped_v()) << "ascending";
    press("kills");
    // The third press drops the sort and falls back to names without regard to case. Compared by
    // character code, "ann" would come last, because capitals sort before small letters.
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", "Bea", "Cid"}));
    EXPECT_FALSE(header->arrow_visible());
    press("damage");
    // A new column begins at its first press, highest first: 50, 30, 10.
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", "Bea", "Cid"}));
    // The swap shows the support view, and the list stands in name order without an arrow.
    harness->click(centre(header->swap_button));
    EXPECT_TRUE(header->is_swapped);
    EXPECT_FALSE(header->arrow_visible());
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", "Bea", "Cid"}));
    // The swap must reach the existing lines too, not just the header.
    for (StatLine* l : screen->battle_lines()) {
        EXPECT_TRUE(l->parts().head.healing_label->is_visible());
        EXPECT_FALSE(l->parts().head.damage_label->is_visible());
    }
    // Cid's 900 leads; ann and Bea were given no healing figure and follow by name.
    press("healing");
    EXPECT_EQ(names(), (std::vector<std::string>{"Cid", "ann", "Bea"}));
    // Writes a picture when the variable names a directory. The result is discarded, so a failed
    // save cannot fail the test.
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/stats_screen_lists.png");
}

TEST_F(StatsScreenTest, TheCompactToggleWritesTheSettingAndResizesEveryLine) {
    // Fixes the starting value, so the click is known to switch the setting on.
    gm->settings().set(keys::setting::MINIMIZE_STAT_LINES, false);
    open(Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME"),
               testing::hero_stats("Bo", "KNIGHT_CLASS_NAME")});
    settle();
    EXPECT_FALSE(screen->parts().compact_toggle->is_pressed());
    EXPECT_FLOAT_EQ(screen->battle_lines()[0]->get_custom_minimum_size().y, StatLine::LARGE_HEIGHT);
    harness->click(centre(screen->parts().compact_toggle));
    // The fallback is false, so a true result can come only from a stored value.
    EXPECT_TRUE(gm->settings().get(keys::setting::MINIMIZE_STAT_LINES, false).as_bool());
    for (StatLine* l : screen->battle_lines())
        EXPECT_FLOAT_EQ(l->get_custom_minimum_size().y, StatLine::SMALL_HEIGHT);
}

TEST_F(StatsScreenTest, ALineOpensItsCombatLogAndContinueFinishesOnce) {
    Dictionary stats = testing::hero_stats("Ann", "KNIGHT_CLASS_NAME");
    // The buffer is reference counted: the hero's dictionary shares it with the test, and the
    // viewer reads its single event from there.
    auto log = engine::make_ref<CombatLogBuffer>();
    log->push_event(CombatLogBuffer::DAMAGE_TAKEN, 12, "Attack", 0, false, "Goblin", "GOBLIN_CLASS_NAME",
                    engine::Variant(), 88, 100, 500);
    log->final_msec = 500;
    stats.set(keys::COMBAT_LOG, engine::Variant(log));
    open(Array{stats, testing::hero_stats("Bo", "KNIGHT_CLASS_NAME")});
    int finished = 0;
    // The lambda holds finished by reference, which is sound because the local lives until the
    // test ends, after the last click.
    screen->stats_finished.connect([&] { ++finished; });
    settle();
    press_tab(1);
    harness->click(centre(screen->battle_lines()[0]->parts().head.log_button));
    DamageHistory* viewer = screen->combat_log_window();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->lines().size(), 1u);
    viewer->close();
    // Gives the closed viewer a frame to go away, so that the next click reaches the line under
    // it.
    harness->advance_frames(1);
    // A line without a live log opens an empty viewer.
    harness->click(centre(screen->battle_lines()[1]->parts().head.log_button));
    ASSERT_NE(screen->combat_log_window(), nullptr);
    EXPECT_TRUE(screen->combat_log_window()->lines().empty());
    screen->combat_log_window()->close();
    harness->advance_frames(1);
    harness->click(centre(screen->parts().continue_button));
    EXPECT_EQ(finished, 1);
    // The screen leaves the tree by itself after the signal, so the fixture's pointer must not be
    // used from here on.
    EXPECT_EQ(harness->find_name("StatsScreen"), nullptr);
}

} // namespace
} // namespace game
