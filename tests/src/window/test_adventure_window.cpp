// The adventure's road in a real window on a virtual X server, with real pointer clicks from xdotool:
// the game starts as the game binary starts it (through its composition root, at the main menu), and
// one player's walk goes Play, the party screen's Adventure and Start, the route screen with its intro
// clicked away, one route card, its battle to the win, the battle's statistics and their Continue, the
// route screen again with the reward screen over it (the loot, its totals and every pick the card
// promised), and the next step of the route with its new cards. Each step waits, by what the game
// shows, for the last one to land before it acts. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "common/window_walk_support.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/objects/skill_choice.h"
#include "scenes/objects/traverse_option.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/traverse_screen.h"
#include "services/adventure_manager.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

// The canvas lands at scale 2 in it, with bars on all four sides.
constexpr int WINDOW_WIDTH = 1234;
// At scale 2 the 480 by 270 canvas takes 960 by 540, which leaves 274 columns and 161 rows for the
// bars. Clicks therefore have to be converted from canvas to window coordinates with both a scale
// and an offset.
constexpr int WINDOW_HEIGHT = 701;
// Game time (60 frames a second) any one step may take to land (the battle is the longest), and the
// whole road.
constexpr int64_t STEP_FRAMES = 60 * 180;
// This bounds the sum of all steps, while STEP_FRAMES allows 180 seconds for a single one, so
// several slow steps can use up the road before any of them reaches its own limit.
constexpr int ROAD_SECONDS = 600;

// The adventure's road as a walk of real inputs.
class AdventureWalk : public WindowWalk {
public:
    // The steps are built here and their lambdas capture this object, so a walk must stay at its
    // address for as long as it is played.
    explicit AdventureWalk(std::string display)
        : WindowWalk(std::move(display), "adventure_window", STEP_FRAMES) {
        build_steps();
    }

    // What the steps saw.
    int64_t mode_at_start = -1;
    // In these results -1 means that the step which records the value was never reached, so it
    // cannot be mistaken for a real reading.
    int64_t step_before = -1, step_after = -1;
    int64_t difficulty_before = -1, difficulty_after = -1;
    bool battle_won = false;
    // Also stays at -1 when the run's statistics hold no array under the history key.
    int64_t history_rows = -1;
    int64_t coins_before_rewards = -1, coins_after_rewards = -1;
    // The reward phase at each click made after the loot, in order; its length also numbers the
    // pick screenshots.
    std::vector<int64_t> picks_taken;
    bool saved_after = false;
    size_t cards_after = 0;

private:
    AdventureManager* adventure() const { return services_->adventure_manager(); }
    // Null whenever another scene is up, which the steps use as their sign to keep waiting. It is
    // looked up afresh on each call because scenes are replaced along the road and a stored
    // pointer would dangle.
    TraverseScreen* route() const { return dynamic_cast<TraverseScreen*>(scene()); }
    // Null both when the route screen is not the current scene and when no reward screen is open
    // over it.
    AfterBattleScreen* rewards() const {
        TraverseScreen* r = route();
        return r != nullptr ? dynamic_cast<AfterBattleScreen*>(r->reward_screen()) : nullptr;
    }
    // Found through its group, so it is null outside a battle and a caller has to check it.
    CharacterManager* director() const {
        return dynamic_cast<CharacterManager*>(
            tree_->get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
    }
    // Null until the battle's results have opened their statistics, which is how the battle step
    // learns that the fight is over.
    StatsScreen* stats_screen() const {
        auto* results = dynamic_cast<BattleResults*>(
            tree_->get_first_node_in_group(engine::StringName(BattleResultsInterface::GROUP)));
        return results != nullptr ? results->screen() : nullptr;
    }

    // The control the reward screen waits on now: Continue on the loot, else the first card's pick
    // button of the current pick; null while the cards are still being dealt.
    engine::Control* reward_target(AfterBattleScreen* screen) const {
        // The loot phase is answered before the disabled check below, so this button is returned
        // whatever its state.
        if (screen->current_screen == AfterBattleScreen::LOOT) return screen->parts().continue_button;
        // Past the loot, a disabled Continue or a pick in progress means that the cards cannot be
        // taken yet.
        if (screen->pick_in_progress || screen->parts().continue_button->is_disabled()) return nullptr;
        // The list is tested before its first element is used: a phase can already be current
        // while its cards are not there.
        if (screen->current_screen == AfterBattleScreen::HERO && !screen->hero_buttons.empty())
            return screen->hero_buttons[0]->hire_button;
        if (screen->current_screen == AfterBattleScreen::ITEM && !screen->item_buttons.empty())
            return screen->item_buttons[0]->actual_purchase_button;
        if (screen->current_screen == AfterBattleScreen::SKILL && !screen->skill_buttons.empty())
            return screen->skill_buttons[0]->button;
        // Reached when the current phase has no cards yet or is none of the three pick phases; the
        // step then goes on waiting.
        return nullptr;
    }

    // Each add() gives a step its name, a condition and an action, plus an optional test for
    // repeating it. The condition is polled until it returns true, and wait() notes the reason for
    // not being ready. The action then runs and sets off what the next condition looks for, so the
    // steps depend on their order.
    void build_steps() {
        add(
            "the main menu opens in a window",
            [this] {
                if (dynamic_cast<MainMenu*>(scene()) == nullptr) return wait("no main menu");
                // The window has to be found before the action can use its id.
                if (!window_.find()) return wait("no window");
                return true;
            },
            [this] {
                // The resize is just requested here. The next step waits for the new width,
                // because a click computed for the old size would miss its button.
                window_.xdo("windowsize " + window_.id() + " " + std::to_string(WINDOW_WIDTH) + " " +
                            std::to_string(WINDOW_HEIGHT));
            });
        add(
            "the intro plays out and Play is there",
            [this] {
                auto* menu = dynamic_cast<MainMenu*>(scene());
                if (menu == nullptr) return wait("the main menu went away");
                // The menu scene exists while the intro still plays, so the scene's type alone
                // does not show that Play can be pressed.
                if (!gm()->session().game_opened) return wait("the intro is still playing");
                if (!window_.find() || window_.width() != WINDOW_WIDTH)
                    return wait("the window has not taken its size");
                return settled(menu->play_button, "Play");
            },
            [this] { click(dynamic_cast<MainMenu*>(scene())->play_button, "Play"); });
        add(
            "Play leads to the party screen with its Adventure",
            [this] {
                auto* party = dynamic_cast<PartyScreen*>(scene());
                if (party == nullptr) return wait("no party screen");
                // The new scene is already current during the fade, so its presence is not enough
                // to act on.
                if (fading()) return wait("still fading");
                return settled(party->parts().adventure_toggle, "Adventure");
            },
            [this] { click(dynamic_cast<PartyScreen*>(scene())->parts().adventure_toggle, "Adventure"); });
        add(
            "Adventure is chosen",
            [this] {
                auto* party = dynamic_cast<PartyScreen*>(scene());
                if (party == nullptr) return wait("the party screen went away");
                // The click is judged by its effects, the mode in the run data and the panel on
                // screen, before Start is looked for.
                if (gm()->run().game_mode != GameManager::ADVENTURE) return wait("not in adventure mode");
                if (!party->parts().adventure_content->is_visible_in_tree())
                    return wait("the adventure panel is hidden");
                return settled(party->parts().start_button, "Start");
            },
            [this] {
                // Read before Start is clicked, so it is the mode the run begins with.
                mode_at_start = gm()->run().game_mode;
                screenshot("party");
                // The condition has just seen this scene, so the cast is used without a null
                // check. Actions look the scene up again because the two lambdas share no pointer.
                click(dynamic_cast<PartyScreen*>(scene())->parts().start_button, "Start");
            });
        add(
            "Start leads to the route screen and its intro",
            [this] {
                TraverseScreen* r = route();
                if (r == nullptr) return wait("no route screen");
                if (fading()) return wait("still fading");
                // The intro has to be caught while it runs: the step after this one checks that a
                // click skips it.
                if (!r->intro_running) return wait("no intro");
                return settled(r->parts().intro, "the intro");
            },
            [this] {
                // Taken before the click, which takes the intro away.
                screenshot("intro");
                click(route()->parts().intro, "the intro");
            });
        add(
            "a click skips the intro and the first step shows its cards",
            [this] {
                TraverseScreen* r = route();
                if (r == nullptr) return wait("the route screen went away");
                if (r->intro_running) return wait("the intro still plays");
                // Both are needed: the flag says that the step is on screen, and the list must
                // hold a card before index 0 is read.
                if (!r->step_shown || r->current_buttons.empty()) return wait("no step shows");
                return settled(r->current_buttons[0], "the first card");
            },
            [this] {
                // Recorded before the card is clicked, as the baseline for the values read at the
                // end of the road.
                step_before = adventure()->run.current_battle;
                difficulty_before = adventure()->run.adventure_difficulty;
                screenshot("route");
                click(route()->current_buttons[0], "the first card");
            });
        add(
            "the card leads into its battle, which is won",
            [this] {
                if (dynamic_cast<BattleScene*>(scene()) == nullptr) return wait("no battle scene");
                CharacterManager* cm = director();
                // The scene can be there before its director has started the map.
                if (cm == nullptr || !cm->map_started) return wait("the battle has not started");
                // This condition runs again and again while the battle lasts, so the flag limits
                // it to one picture. It is taken here because the step's action does not run until
                // the battle is over.
                if (!screenshot_taken_) {
                    screenshot_taken_ = true;
                    screenshot("battle");
                }
                // The statistics open after a loss too, so whether the battle was won is read
                // separately in the action.
                StatsScreen* stats = stats_screen();
                if (stats == nullptr) return wait("the battle goes on");
                return settled(stats->parts().continue_button, "the statistics' Continue");
            },
            [this] {
                // Has to be read before Continue is clicked, since the director goes away with the
                // battle scene. A missing entry counts as not won.
                if (CharacterManager* cm = director())
                    battle_won = cm->battle_stats.get(engine::StringName("success"), false).as_bool();
                const engine::Variant history = adventure()->run.adventure_stats.get(
                    engine::StringName("map_history"), engine::Variant());
                // Any other type leaves the count at -1, which then differs from the expected
                // single row.
                if (history.is_array()) history_rows = history.as_array().size();
                screenshot("stats");
                click(stats_screen()->parts().continue_button, "the statistics' Continue");
            });
        add(
            "Continue fades to the route screen, where the reward screen follows",
            [this] {
                if (route() == nullptr) return wait("no route screen");
                if (fading()) return wait("still fading");
                AfterBattleScreen* screen = rewards();
                if (screen == nullptr) return wait("no reward screen");
                return settled(screen->parts().continue_button, "the rewards' Continue");
            },
            [this] {
                // This step clicks nothing. It notes the coins while the loot is still unclaimed,
                // and the repeating step after it makes the first click on the reward screen.
                coins_before_rewards = gm()->resources().coins;
                screenshot("loot");
            });
        add(
            "the loot, its totals and each pick are clicked through",
            [this] {
                // A round handles one click: the condition waits for the next button, the action
                // presses it, and the repeat test asks whether the screen is still open.
                AfterBattleScreen* screen = rewards();
                // Gone after its last pick: on to the next step.
                if (screen == nullptr) return true;
                engine::Control* target = reward_target(screen);
                // Null covers the time between two picks, when the old cards are gone and the new
                // ones cannot be pressed.
                if (target == nullptr) return wait("the cards are being dealt");
                return settled(target, "the reward screen's next button");
            },
            [this] {
                AfterBattleScreen* screen = rewards();
                // The condition also passes when the screen has closed, so the action has to
                // accept that there is nothing left to click.
                if (screen == nullptr) return;
                if (screen->current_screen != AfterBattleScreen::LOOT) {
                    // Added before the screenshot is named, so the first picture is pick_1.
                    picks_taken.push_back(screen->current_screen);
                    screenshot("pick_" + std::to_string(picks_taken.size()));
                } else if (screen->totals_shown) {
                    screenshot("totals");
                }
                // The target is worked out again and not stored, since it depends on the phase
                // that the previous click led to.
                click(reward_target(screen), "the reward screen's next button");
            },
            // Another round while the reward screen stays.
            [this] { return rewards() != nullptr; });
        add(
            "the next step of the route shows its cards",
            [this] {
                TraverseScreen* r = route();
                if (r == nullptr) return wait("no route screen");
                // The route screen lies under the reward screen and is already the current scene,
                // so the reward screen's closing has to be checked separately.
                if (rewards() != nullptr) return wait("the reward screen is still open");
                if (!r->step_shown || r->current_buttons.empty()) return wait("no step shows");
                return settled(r->current_buttons[0], "the first card of the next step");
            },
            [this] {
                // The same two fields as before the first card, so the test can expect each to
                // have grown by exactly one.
                step_after = adventure()->run.current_battle;
                difficulty_after = adventure()->run.adventure_difficulty;
                cards_after = route()->current_buttons.size();
                // Saves can still be queued at this point, so they are written out before the
                // check for saved data.
                services_->file_manager()->flush_saves();
                saved_after = services_->file_manager()->has_adventure_data();
                // Compared with the amount noted at the loot screen, so it includes whatever the
                // reward screen paid out.
                coins_after_rewards = gm()->resources().coins;
                screenshot("next_step");
            });
    }

    // Never set back, so a walk object is good for one battle picture.
    bool screenshot_taken_ = false;
};

TEST(AdventureWindow, PlayAdventureARouteCardItsBattleTheStatisticsTheRewardsAndTheNextStepWithRealInput) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    // Declared before the walk, so the display is still there while the walk is destroyed.
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    // Gives the run its own user folder, so the check for a saved adventure cannot find data from
    // an earlier run.
    TempUserDir user;
    AdventureWalk walk(display.name());
    // The battle is kept to one wave the heroes cannot lose.
    const int code = play_walk(display, walk, ROAD_SECONDS, [](GameServices& services) {
        services.game_manager()->dev().hero_invuln = true;
        // With a single wave the battle ends soon enough for the limit on one step.
        services.adventure_manager()->wave_limit = 1;
    });

    SCOPED_TRACE("steps taken:" + walk.road());
    // The recorded failure is checked first because it names the cause. Both checks stop the test,
    // since the values below would still hold their starting marks and add misleading errors.
    ASSERT_TRUE(walk.failure.empty()) << walk.failure;
    ASSERT_TRUE(walk.finished()) << "the road did not reach its end in " << ROAD_SECONDS
                                 << " s of game time: it stands at step \"" << walk.at() << "\"";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(walk.mode_at_start, GameManager::ADVENTURE);
    EXPECT_TRUE(walk.battle_won);
    EXPECT_EQ(walk.history_rows, 1) << "the battle joined the run's history before its statistics showed";
    // A walk that recorded neither value could not pass by accident: -1 + 1 is 0, not -1.
    EXPECT_EQ(walk.step_after, walk.step_before + 1) << "the route moved on one step";
    EXPECT_EQ(walk.difficulty_after, walk.difficulty_before + 1);
    EXPECT_FALSE(walk.picks_taken.empty()) << "the card promised at least one pick";
    EXPECT_EQ(walk.cards_after, 3u);
    EXPECT_GT(walk.coins_after_rewards, walk.coins_before_rewards) << "the battle's loot was paid out";
    EXPECT_TRUE(walk.saved_after) << "the next step is saved for Load";
    // The paths are printed once the road has reached its end, even if one of the expectations
    // above did not hold.
    for (const std::string& shot : walk.screenshots)
        std::printf("screenshot: %s\n", shot.c_str());
}

} // namespace
} // namespace game
