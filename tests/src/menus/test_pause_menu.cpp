// The pause menu over a run, as the HUD opens it (from the scene registry) and the player uses it:
// Escape closes a confirmation before the menu, Yes on "Main Menu" leaves the run (giving up an
// adventure battle, keeping any other save), the route screen's captions, and what the difficulty adds.

#include <vector>

#include "common/data_test_support.h"
#include "engine/ui/color_rect.h"
#include "menus_test_support.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/pause_menu.h"
#include "scenes/screens/settings_menu.h"

namespace game::testing {
namespace {

// Opens the pause menu over a bare scene node and drives it with clicks and Escape, then reads the
// outcome from its widgets, the window stack, the tree's pause flag and the signals it sent.
// open_pause sets the run's mode and battle flag first, because the captions, the confirmation and
// the difficulty panel depend on them. A leave button raises one of two confirmation windows over
// a shared cover, and Escape or Yes settles it. The recorded signals add up over a whole test, so
// one that checks them after several openings has to clear them in between.
class PauseMenuTest : public MenusTest {
protected:
    // A run's screen and the pause menu the HUD would put over it.
    PauseMenu* open_pause(GameManager::GameMode mode, bool in_battle) {
        harness->set_scene(std::make_unique<engine::Node>("RunScreen"));
        gm->run().game_mode = mode;
        gm->battle().in_battle = in_battle;
        std::unique_ptr<engine::Node> made = registry.instantiate(PauseMenuInterface::PATH);
        // The signals are reached through the interface, while made keeps ownership until the node
        // joins the scene. The cast at the end returns null if the registry built some other
        // class.
        auto* menu = dynamic_cast<PauseMenuInterface*>(made.get());
        EXPECT_NE(menu, nullptr) << "the registry builds a pause menu";
        if (menu == nullptr) return nullptr;
        // Connected before the node enters the tree, so a signal sent while it enters would be
        // recorded too.
        menu->pause_menu_closed.connect([this] { signals.push_back("pause_menu_closed"); });
        menu->return_to_menu.connect([this] { signals.push_back("return_to_menu"); });
        // The scene takes ownership here, and the pointer returned to the tests is only borrowed.
        // It must not be used once the menu has closed.
        auto* node = harness->get_scene()->add_child(std::move(made));
        harness->advance_frames(1);
        return dynamic_cast<PauseMenu*>(node);
    }
    // Both parts are needed: a confirmation window without the cover behind it does not count as
    // confirming.
    bool confirming(PauseMenu* menu) const {
        return menu->cover->is_visible() &&
               (menu->confirm_window->is_visible() || menu->adventure_confirm_window->is_visible());
    }
    // Both confirmation windows name their button "YesButton", so the window passed in decides
    // which one is clicked.
    engine::Control* yes_of(engine::Control* window) {
        return window->get_node_as<engine::Control>("YesButton");
    }

    // Holds the names in the order they were sent. Comparing the whole list also catches a signal
    // sent twice or an unexpected second one.
    std::vector<std::string> signals;
};

TEST_F(PauseMenuTest, OpeningPausesTheGameAndTakesEscape) {
    PauseMenu* menu = open_pause(GameManager::BATTLE, true);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(harness->tree().is_paused());
    EXPECT_EQ(gm->front_window(), menu);
    EXPECT_FALSE(menu->pause_menu_button->is_visible()) << "no touch button on a PC";
    EXPECT_EQ(menu->main_menu_button->get_tr_key(), "PAUSE_MAIN_MENU");
}

TEST_F(PauseMenuTest, EscapeClosesTheConfirmationFirstThenTheMenu) {
    // BATTLE opens with in_battle true and ADVENTURE with it false, so the two passes cover the
    // two confirmation windows.
    for (GameManager::GameMode mode : {GameManager::BATTLE, GameManager::ADVENTURE}) {
        SCOPED_TRACE(int(mode));
        signals.clear();
        // In an adventure, on its route screen: the adventure confirmation.
        PauseMenu* menu = open_pause(mode, mode != GameManager::ADVENTURE);
        ASSERT_NE(menu, nullptr);
        click(menu->main_menu_button);
        EXPECT_TRUE(confirming(menu));
        EXPECT_EQ(menu->last_button, PauseMenu::MAIN_MENU);
        EXPECT_EQ(menu->adventure_confirm_window->is_visible(), mode == GameManager::ADVENTURE);
        escape();
        EXPECT_FALSE(confirming(menu));
        // Checked separately, because confirming is already false when only the cover is hidden.
        EXPECT_FALSE(menu->adventure_confirm_window->is_visible());
        EXPECT_EQ(menu->last_button, PauseMenu::NONE);
        EXPECT_TRUE(signals.empty()) << "only the confirmation closed";
        escape();
        // The frame lets the closed menu leave the tree before it is looked up by name.
        harness->advance_frames(1);
        EXPECT_EQ(signals, std::vector<std::string>{"pause_menu_closed"});
        EXPECT_EQ(find<PauseMenu>("PauseMenu"), nullptr);
        EXPECT_TRUE(gm->session().windows_open.empty());
        harness->tree().set_paused(false); // the HUD resumes on pause_menu_closed
    }
}

// An adventure save is stored beforehand although the run is endless, so that there is something
// to lose when Yes is clicked.
TEST_F(PauseMenuTest, YesOnMainMenuLeavesTheRunStillPaused) {
    PauseMenu* menu = open_pause(GameManager::ENDLESS, true);
    services->file_manager()->save_adventure_data(sample_adventure(1));
    services->file_manager()->flush_saves();
    click(menu->main_menu_button);
    EXPECT_EQ(menu->confirm_text->get_tr_key(), "Are you sure?");
    click(yes_of(menu->confirm_window));
    harness->advance_frames(1);
    EXPECT_EQ(signals, std::vector<std::string>{"return_to_menu"});
    EXPECT_EQ(find<PauseMenu>("PauseMenu"), nullptr);
    EXPECT_TRUE(gm->session().windows_open.empty());
    EXPECT_TRUE(harness->tree().is_paused()) << "the game stays paused on the way out";
    EXPECT_TRUE(services->file_manager()->has_adventure_data())
        << "an endless run leaves the adventure save alone";
}

// Being in battle decides the case: the adventure uses the ordinary confirmation here, and Yes
// deletes its save. The endless run above goes through the same window and keeps it.
TEST_F(PauseMenuTest, LeavingAnAdventureBattleGivesTheAdventureUp) {
    services->file_manager()->save_adventure_data(sample_adventure(1));
    services->file_manager()->flush_saves();
    PauseMenu* menu = open_pause(GameManager::ADVENTURE, true);
    EXPECT_EQ(menu->main_menu_button->get_tr_key(), "PAUSE_MAIN_MENU") << "in battle the captions stay";
    click(menu->main_menu_button);
    EXPECT_TRUE(menu->confirm_window->is_visible());
    click(yes_of(menu->confirm_window));
    EXPECT_FALSE(services->file_manager()->has_adventure_data());
    EXPECT_EQ(signals, std::vector<std::string>{"return_to_menu"});
}

TEST_F(PauseMenuTest, OnTheRouteScreenTheLeaveButtonsSaveFirst) {
    PauseMenu* menu = open_pause(GameManager::ADVENTURE, false);
    // Adventure mode outside a battle is what marks the route screen. The same mode in battle
    // keeps the usual captions.
    EXPECT_TRUE(menu->adventure_mode_in_menu);
    EXPECT_EQ(menu->main_menu_button->get_tr_key(), "Save and Return to Menu");
    EXPECT_EQ(menu->quit_button->get_tr_key(), "Save and Quit Game");
    EXPECT_FALSE(menu->stats_holder->is_visible()) << "no difficulty panel in an adventure";
    click(menu->quit_button);
    EXPECT_EQ(menu->adventure_confirm_text->get_tr_key(), "Quit Game?");
    click(yes_of(menu->adventure_confirm_window));
    harness->advance_frames(2);
    EXPECT_TRUE(harness->tree().is_quit_requested()) << "the game ends on the close request";
}

// The panel's texts follow from difficulty_mod and turbo_mode, both set before the menu opens.
TEST_F(PauseMenuTest, TheDifficultyPanelShowsWhatTheRunAdds) {
    struct Case {
        double difficulty;
        bool turbo;
        std::vector<std::string> texts; // experience, coins, gems, mobs, bosses, speed
    };
    // The mob and boss figures count whole steps above 1. A difficulty of 2.7 is one step and
    // gives 15 and 30 percent, while 10 is nine steps and gives 135 and 270. The row at 0.0 has
    // turbo on and shows 50 percent more experience and coins, with nothing taken off elsewhere.
    const std::vector<Case> cases{
        {1.0, false, {"+0%", "+0%", "+0%", "+0%", "+0%", "+0%"}},
        {0.0, true, {"+50%", "+50%", "+0%", "+0%", "+0%", "+0%"}},
        {2.7, false, {"+0%", "+0%", "+10%", "+15%", "+30%", "+0%"}},
        {10.0, false, {"+0%", "+0%", "+100%", "+135%", "+270%", "+25%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        gm->run().difficulty_mod = c.difficulty;
        gm->run().turbo_mode = c.turbo;
        PauseMenu* menu = open_pause(GameManager::BATTLE, true);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->stats_holder->is_visible());
        EXPECT_FALSE(menu->skill_panel->is_visible()) << "no adventure skills outside an adventure";
        // The texts are matched by position, so their order in each case has to stay that of
        // stat_values.
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(menu->stat_values[i]->get_tr_key(), c.texts[i]) << i;
        // The menu is only queued for removal, so a frame has to pass before the next case opens
        // its own.
        menu->queue_free();
        harness->advance_frames(1);
    }
}

TEST_F(PauseMenuTest, SettingsOpenInsideTheMenuWithoutTheProfileResetAndEscapeClosesThemFirst) {
    PauseMenu* menu = open_pause(GameManager::BATTLE, true);
    gm->progress().skill_points = 12345;
    click(menu->settings_button);
    auto* settings = find<SettingsMenu>("SettingsMenu");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->get_parent(), menu);
    EXPECT_FALSE(settings->parts().profile_reset.reset_button->is_visible()) << "no profile reset from a run";
    EXPECT_EQ(gm->front_window(), settings);
    escape();
    harness->advance_frames(1);
    EXPECT_EQ(find<SettingsMenu>("SettingsMenu"), nullptr);
    // With the settings closed, the pause menu is the front window again and takes the next
    // Escape.
    EXPECT_EQ(gm->front_window(), menu);
    escape();
    harness->advance_frames(1);
    // A single entry after two Escapes shows that the first one closed only the settings.
    EXPECT_EQ(signals, std::vector<std::string>{"pause_menu_closed"});
}

} // namespace
} // namespace game::testing
