// The battle in a real window on a virtual X server: the game opens `--battle 1` in its window, and
// real pointer events from xdotool press a hero, carry it over the field toward a free spawn point of
// the other row and let it go: the hero is picked up, its figure moves with the pointer, and the
// release puts it down on that point, in the other row. Skipped where Xvfb or xdotool is missing
// (`./rowguard.sh test` installs both).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "battle_window.h"
#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/app/command_line.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "game_services.h"
#include "resources/record_enums.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/magic_indicator.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/stats_screen.h"
#include "services/game_manager.h"

namespace game {
namespace {

// Drives the pointer from the game's own frames: each step runs xdotool against the game's window,
// and the X server hands the events to the game at its next frame, as it would a player's mouse.
class PointerScript {
public:
    explicit PointerScript(const std::string& display) : display_(display) {}

    // Each step sends its input and sets, through `next`, the frame at which the following step
    // may act. Steps that are still waiting break out of the switch and so reach the time limit at
    // the bottom.
    void frame(engine::SceneTree& tree) {
        ++frame_;
        // Looked up anew on each frame; it is null until a director has joined the group.
        auto* director = dynamic_cast<CharacterManager*>(
            tree.get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
        switch (step_) {
            case Step::WAIT_FOR_BATTLE:
                if (director == nullptr || !director->map_started || director->heroes().empty()) break;
                // `choose` runs only once the window is found. It fills in the hero, the target
                // point and both ends of the path, which the later steps use without checking the
                // hero again.
                if (!find_window() || !choose(*director)) {
                    failure = "no window or no free spawn point";
                    tree.quit(1);
                    return;
                }
                // The pointer goes to the hero ten frames before the press, so the button goes
                // down with the pointer already there.
                window_.move_to(from_);
                next(Step::PRESS, 10);
                break;
            case Step::PRESS:
                if (frame_ < wait_until_) break;
                // Only presses; the button stays down through the whole CARRY step until DROP
                // releases it.
                xdo("mousedown 1");
                next(Step::CARRY, 30); // held well past the press that picks a hero up
                break;
            case Step::CARRY:
                if (frame_ < wait_until_) break;
                // Read on the first visit only, before the pointer has moved, so it shows that the
                // press alone picked the hero up.
                if (moves_ == 0) carried_seen = hero_->presence().carried();
                if (moves_ < MOVES) {
                    ++moves_;
                    // The cast avoids integer division, which would give 0 for all moves but the
                    // last. `t` runs from 1/12 to 12/12, so the last move ends on the target
                    // point.
                    const float t = static_cast<float>(moves_) / MOVES;
                    window_.move_to(from_ + (to_ - from_) * t);
                    // Two frames between moves spread the path over about 24 frames, so the game
                    // sees a motion and not one jump.
                    wait_until_ = frame_ + 2;
                    break;
                }
                // `moves_` also marks the phase: 0 to 11 send a move, 12 starts the pause, and 13
                // passes both tests and reads the result.
                if (moves_ == MOVES) {
                    // The figure slides after the pointer: give it a moment to catch up.
                    ++moves_;
                    wait_until_ = frame_ + 30;
                    break;
                }
                // The carried hero's figure followed the pointer over the field.
                carried_to = hero_->sprite_holder->get_global_position();
                // Read while the button is still down; after DROP the answer would be about the
                // release instead.
                still_carried = hero_->presence().carried();
                next(Step::DROP, 10);
                break;
            case Step::DROP:
                if (frame_ < wait_until_) break;
                xdo("mouseup 1");
                next(Step::CHECK, 60);
                break;
            case Step::CHECK:
                if (frame_ < wait_until_) break;
                released = !hero_->presence().carried();
                // Compares the point itself, not its coordinates; the test checks the distance
                // separately.
                landed = hero_->position_node == target_;
                landed_row = hero_->row;
                target_row = target_ != nullptr ? target_->row
                                                : -2; // the scene and its points are gone once the run ends
                landed_at = hero_->get_global_position();
                // The point was free when it was chosen, so finding it occupied now shows that the
                // drop took it.
                target_free_after = target_ != nullptr && !target_->occupied;
                tree.quit(0);
                step_ = Step::DONE;
                break;
            case Step::DONE:
                break;
        }
        // A limit for the whole script: 3600 frames, one minute at 60 frames a second. It sits
        // after the switch, so a step that breaks out to wait is still counted against it.
        if (frame_ > 60 * 60 && step_ != Step::DONE) {
            failure = "the battle never got going";
            tree.quit(1);
        }
    }

    bool carried_seen = false;
    bool still_carried = false;
    engine::Vector2 carried_to;
    engine::Vector2 carried_from() const { return from_; }
    bool released = false;
    bool landed = false;
    // Starts at -1 while `target_row` starts at -2, so the test's comparison of the two cannot
    // succeed when CHECK was never reached.
    int64_t landed_row = -1;
    engine::Vector2 landed_at;
    // Starts as true, the failing value, because the test expects false; a run that stops early
    // does not pass by default.
    bool target_free_after = true;
    int64_t target_row = -2;
    // A copy of the point's position, because the test needs it after the scene and its nodes are
    // gone.
    engine::Vector2 target_position;
    std::string failure;

private:
    enum class Step { WAIT_FOR_BATTLE, PRESS, CARRY, DROP, CHECK, DONE };
    static constexpr int MOVES = 12;

    // The wait counts from the current frame: called at frame 200 with 10, it lets the next step
    // act from frame 210 on.
    void next(Step step, int frames) {
        step_ = step;
        wait_until_ = frame_ + frames;
    }
    void xdo(const std::string& args) { window_.xdo(args); }
    bool find_window() { return window_.find(); }
    // The first hero of the front row, carried to the first free point of the back row (or the other
    // way round).
    bool choose(CharacterManager& director) {
        // The caller has made sure the list is not empty. The target is then taken from the other
        // row, so a successful drop must change the hero's row and the row check means something.
        hero_ = director.heroes().front();
        from_ = hero_->get_global_position();
        const bool front = hero_->row == RecordEnums::FRONT_ROW;
        for (SpawnNode* point :
             front ? director.spawn_points().hero_back() : director.spawn_points().hero_front()) {
            // Occupied and disabled points are passed over; if no point is left, the result is
            // false and the script fails at once.
            if (point->occupied || point->disable) continue;
            to_ = point->get_global_position();
            target_position = to_;
            target_ = point;
            return true;
        }
        return false;
    }

    // Must stay declared above `window_`, which is built from it: members are initialised in the
    // order of declaration.
    std::string display_;
    GameWindow window_{display_};
    int64_t frame_ = 0, wait_until_ = 0;
    int moves_ = 0;
    Step step_ = Step::WAIT_FOR_BATTLE;
    // Plain pointers into the running battle, used only from `frame`. What the test needs
    // afterwards is copied into the public values.
    Hero* hero_ = nullptr;
    SpawnNode* target_ = nullptr;
    engine::Vector2 from_, to_;
};

// A right press on a hero opens its character sheet; a press on the sheet's close button closes it.
class SheetScript {
public:
    explicit SheetScript(const std::string& display) : window_(display) {}

    // The time limit comes first and the wait second, so a step that returns early on each frame
    // still runs into the limit.
    void frame(engine::SceneTree& tree) {
        ++frame_;
        auto* director = dynamic_cast<CharacterManager*>(
            tree.get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
        if (frame_ > 60 * 60 && step_ != Step::DONE) {
            failure = "the battle never got going";
            tree.quit(1);
            return;
        }
        if (frame_ < wait_until_) return;
        switch (step_) {
            case Step::WAIT_FOR_BATTLE:
                // The hero must also be active before it is pressed. The window search comes last,
                // so it is made only when the battle is ready.
                if (director == nullptr || !director->map_started || director->heroes().empty() ||
                    !director->heroes().front()->active || !window_.find())
                    return;
                hero_ = engine::WeakRef<Hero>(director->heroes().front());
                window_.move_to(hero_.get()->get_global_position());
                next(Step::RIGHT_PRESS, 10);
                break;
            case Step::RIGHT_PRESS:
                // The hero may have stepped since the pointer went there: aim at where it stands now.
                if (Hero* hero = hero_.get()) window_.move_to(hero->get_global_position());
                // Button 3 is the right mouse button in X.
                window_.xdo("click 3");
                next(Step::CHECK_OPEN, 60);
                break;
            case Step::CHECK_OPEN: {
                CharacterSheet* sheet = find_sheet(tree);
                // The sheet must belong to the hero that was pressed; another hero's sheet leaves
                // `opened` false. The script then goes on to the close button all the same, so the
                // two results are judged apart.
                opened = sheet != nullptr && hero_.get() != nullptr && sheet->hero_node.get() == hero_.get();
                // Without a sheet there is no close button to aim at, so the script has to stop
                // here.
                if (sheet == nullptr) {
                    failure = "no sheet opened";
                    tree.quit(1);
                    return;
                }
                const engine::Rect2 close = sheet->close_button->get_global_rect();
                // Aims at the middle of the button: one at (100, 40) with size (20, 10) is clicked
                // at (110, 45).
                window_.move_to(close.position + close.size * 0.5f);
                next(Step::CLOSE, 10);
                break;
            }
            case Step::CLOSE:
                window_.xdo("click 1");
                next(Step::CHECK_CLOSED, 60);
                break;
            case Step::CHECK_CLOSED:
                // A sheet still on its way out counts as closed, because `find_sheet` leaves it
                // out.
                closed = find_sheet(tree) == nullptr;
                step_ = Step::DONE;
                tree.quit(0);
                break;
            case Step::DONE:
                break;
        }
    }

    bool opened = false;
    bool closed = false;
    std::string failure;

private:
    enum class Step { WAIT_FOR_BATTLE, RIGHT_PRESS, CHECK_OPEN, CLOSE, CHECK_CLOSED, DONE };
    // The open sheet, wherever its opener put it (the run's HUD stands at the root).
    static CharacterSheet* find_sheet(engine::SceneTree& tree) {
        // Searches the whole tree from the root by name, then checks the type; a node of another
        // type with that name gives null.
        auto* sheet = dynamic_cast<CharacterSheet*>(tree.get_root()->find_child("CharacterSheet", true));
        return sheet != nullptr && !sheet->is_closing() ? sheet : nullptr;
    }
    void next(Step step, int frames) {
        step_ = step;
        wait_until_ = frame_ + frames;
    }
    GameWindow window_;
    int64_t frame_ = 0, wait_until_ = 0;
    Step step_ = Step::WAIT_FOR_BATTLE;
    // A weak reference, as the hero may leave the battle while the script waits. `get` is then
    // null, which the later steps check for.
    engine::WeakRef<Hero> hero_;
};

TEST(BattleWindow, AHeroIsPickedUpAndCarriedWithRealPointerEvents) {
    if (!have("Xvfb") || !have("xdotool") || !have("xdpyinfo")) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    PointerScript script(display.name());
    // The call returns once the game has ended, so the script, captured by reference, outlives its
    // use and its values can be read below.
    const int code =
        run_battle_window(display, [&script](engine::SceneTree& tree, GameServices&) { script.frame(tree); });
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_TRUE(script.carried_seen) << "the press picked the hero up";
    EXPECT_TRUE(script.still_carried) << "the hero stayed in hand while the pointer moved";
    // Some slack is left here because the figure slides after the pointer. After the drop the
    // limit is 0.5, since the hero must then stand on the point.
    EXPECT_LT(script.carried_to.distance_to(script.target_position), 4.0f)
        << "the carried hero moved with the pointer from " << script.carried_from().x << ","
        << script.carried_from().y;
    // Guards against a hero that never moved: with a target close by, the check above could pass
    // without any carrying.
    EXPECT_GT(script.carried_to.distance_to(script.carried_from()), 20.0f);
    EXPECT_TRUE(script.released) << "the release put the hero down";
    EXPECT_TRUE(script.landed) << "the hero stands on the point it was let go over";
    EXPECT_EQ(script.landed_row, script.target_row) << "the hero took the row of its new point";
    EXPECT_LT(script.landed_at.distance_to(script.target_position), 0.5f);
    EXPECT_FALSE(script.target_free_after) << "the new point is taken";
}

// A spell cast in the window: the party holds Comet; real key and pointer events press hotkey 1, move
// the circle over a mob and let go there.
class SpellScript {
public:
    explicit SpellScript(const std::string& display) : window_(display) {}

    void frame(engine::SceneTree& tree) {
        ++frame_;
        auto* director = dynamic_cast<CharacterManager*>(
            tree.get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
        // Runs once: as soon as the panel is found, `panel_` is set and blocks a second setup. The
        // spell is added here, ahead of the key press that needs it in the first slot.
        if (director != nullptr && panel_ == nullptr) {
            if (auto* scene = tree.get_current_scene())
                panel_ = dynamic_cast<MagicPanel*>(scene->find_child("MagicPanel"));
            if (panel_ != nullptr) {
                panel_->show_up(true);
                panel_->add_spell("Comet");
                panel_->change_speed_scale(0.0);
                // The final check wants the mob at zero health or inactive, not merely hurt, so a
                // single cast has to be strong enough.
                if (GameManager* gm = director->game_state()) gm->resources().magic_power = 1000;
            }
        }
        switch (step_) {
            case 0:
                if (director == nullptr || panel_ == nullptr || !director->map_started) break;
                // There is no break, so the last mob that fits is kept. The bounds are exclusive:
                // x = 250 does not fit and x = 251 does. With no match, the search is repeated on
                // the next frame.
                for (Mob* m : director->mobs()) {
                    const engine::Vector2 p = m->get_global_position();
                    if (m->active && p.x > 250 && p.y > 120 && p.y < 240) target_ = m;
                }
                if (target_ == nullptr) break;
                if (!window_.find()) {
                    failure = "no window";
                    tree.quit(1);
                    return;
                }
                // Puts the pointer over the field before the hotkey, so the spell is not armed
                // with the pointer somewhere outside it.
                window_.move_to(engine::Vector2(300, 200));
                step_ = 1;
                wait_until_ = frame_ + 10;
                break;
            case 1:
                if (frame_ < wait_until_) break;
                // The key is addressed to the game's window by its id, so it does not depend on
                // which window holds the keyboard focus.
                window_.xdo("key --window " + window_.id() + " 1");
                step_ = 2;
                wait_until_ = frame_ + 10;
                break;
            case 2:
                if (frame_ < wait_until_) break;
                armed = director != nullptr && director->battle_spells().armed_indicator() != nullptr;
                // The mob's position is read now and not when it was chosen, because it may have
                // walked since. The aimed point is kept for the next step.
                at_ = target_->get_global_position();
                window_.move_to(at_);
                step_ = 3;
                wait_until_ = frame_ + 10;
                break;
            case 3:
                if (frame_ < wait_until_) break;
                // Measured against the point the pointer was sent to, not against the mob, which
                // may have moved on during the ten frames between.
                followed = director->battle_spells().armed_indicator() != nullptr &&
                           director->battle_spells().armed_indicator()->get_global_position().distance_to(
                               at_) < 4.0f;
                window_.xdo("click 1");
                step_ = 4;
                wait_until_ = frame_ + 60;
                break;
            case 4:
                if (frame_ < wait_until_) break;
                mana = panel_->current_mana;
                // An inactive mob also counts, so the check does not depend on the health value
                // alone.
                struck = target_->current_health <= 0.0 || !target_->active;
                tree.quit(0);
                step_ = 5;
                break;
            default:
                break;
        }
        // Step 5 means finished, so the limit of 5400 frames no longer applies once the result is
        // in.
        if (frame_ > 60 * 90 && step_ < 5) {
            failure = "the battle never got going";
            tree.quit(1);
        }
    }

    bool armed = false;
    bool followed = false;
    // Starts at -1, which cannot match the amount the test expects if the cast was never checked.
    int64_t mana = -1;
    bool struck = false;
    std::string failure;

private:
    GameWindow window_;
    int64_t frame_ = 0, wait_until_ = 0;
    // 0 waits for a battle and a mob, 1 presses the hotkey, 2 aims, 3 casts, 4 reads the result
    // and 5 is done.
    int step_ = 0;
    MagicPanel* panel_ = nullptr;
    Mob* target_ = nullptr;
    engine::Vector2 at_;
};

TEST(BattleWindow, ASpellIsArmedByItsHotkeyAndCastOverAMobWithRealEvents) {
    if (!have("Xvfb") || !have("xdotool") || !have("xdpyinfo")) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    SpellScript script(display.name());
    const int code = run_battle_window(
        display, [&script](engine::SceneTree& tree, GameServices&) { script.frame(tree); }, 150);
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.failure.empty()) << script.failure;
    EXPECT_TRUE(script.armed) << "hotkey 1 armed the spell";
    EXPECT_TRUE(script.followed) << "the circle followed the pointer";
    EXPECT_EQ(script.mana, 60) << "the release paid once";
    EXPECT_TRUE(script.struck) << "the mob under the circle was struck";
}

// A lost `--battle` in the window ends as every battle does: the defeat screen's Statistics opens the
// battle's statistics (real clicks), whose Continue leads to the main menu.
class LostBattleScript {
public:
    explicit LostBattleScript(const std::string& display) : window_(display) {}

    // Takes the services as well, because the HUD is reached through them and not through the
    // battle scene.
    void frame(engine::SceneTree& tree, const GameServices& services) {
        ++frame_;
        if (frame_ > 60 * 100 && step_ != Step::DONE) {
            {
                auto* b = dynamic_cast<BattleScene*>(tree.get_current_scene());
                CharacterManager* d = b != nullptr ? b->director() : nullptr;
                HUD* h = services.run_hud();
                // The text records how far the run came. A -1 means the object was absent: "game
                // overs -1" says there was no director, "game overs 0" that there was one but no
                // defeat was shown. The step is its place in the enum, so STATS prints as 1.
                failure = "the script stopped at step " + std::to_string(int(step_)) + " (battle " +
                          std::to_string(b != nullptr) + ", heroes " +
                          std::to_string(d != nullptr ? d->heroes().size() : 0) + ", game overs " +
                          std::to_string(d != nullptr ? d->end_flow().game_over_shown() : -1) +
                          ", defeat alpha " +
                          std::to_string(h != nullptr ? h->defeat_screen()->get_modulate().a : -1.0f) + ")";
            }
            tree.quit(1);
            return;
        }
        if (frame_ < wait_until_) return;
        // Null once another scene is current, as in the MENU step, which therefore looks only at
        // the current scene.
        auto* battle = dynamic_cast<BattleScene*>(tree.get_current_scene());
        CharacterManager* director = battle != nullptr ? battle->director() : nullptr;
        HUD* hud = services.run_hud();
        switch (step_) {
            case Step::FALL:
                if (director == nullptr || !director->map_started) return;
                // Loops over a copy, because a falling hero may be taken out of the director's
                // list during the loop. This repeats on each frame until the defeat screen is
                // ready, so heroes who become active later fall too.
                for (Hero* h : std::vector<Hero*>(director->heroes()))
                    if (h->active) h->change_health(0.0);
                if (director->end_flow().game_over_shown() == 0 || hud == nullptr) return;
                // The button is clicked only when the defeat screen is fully opaque; until then
                // the step is tried again on each frame.
                if (hud->defeat_screen()->get_modulate().a < 1.0f || !window_.find()) return;
                // Despite its name, this button is the one expected to open the statistics, as the
                // next step checks.
                window_.click_on(hud->quit_button());
                next(Step::STATS, 30);
                break;
            case Step::STATS: {
                // Each link may be null, and the results may be of another type; any of these ends
                // in a null `stats` and a failure with its own message.
                auto* results = battle != nullptr ? dynamic_cast<BattleResults*>(battle->results()) : nullptr;
                StatsScreen* stats = results != nullptr ? results->screen() : nullptr;
                if (stats == nullptr) {
                    failure = "the defeat screen's Statistics opened no statistics screen";
                    tree.quit(1);
                    return;
                }
                // Once the screen has slid into its place.
                if (!stats_shown) {
                    // Serves both as the result for the test and as the mark of the first visit.
                    // The second visit, 90 frames later, finds the screen afresh and clicks
                    // Continue.
                    stats_shown = true;
                    wait_until_ = frame_ + 90;
                    return;
                }
                window_.click_on(stats->parts().continue_button);
                next(Step::MENU, 30);
                break;
            }
            case Step::MENU:
                // Asks again on each frame until the menu is the current scene; if it never is,
                // the time limit ends the run.
                if (dynamic_cast<MainMenu*>(tree.get_current_scene()) == nullptr) return;
                on_main_menu = true;
                step_ = Step::DONE;
                tree.quit(0);
                break;
            case Step::DONE:
                break;
        }
    }

    bool stats_shown = false;
    bool on_main_menu = false;
    std::string failure;

private:
    enum class Step { FALL, STATS, MENU, DONE };
    void next(Step step, int frames) {
        step_ = step;
        wait_until_ = frame_ + frames;
    }
    GameWindow window_;
    int64_t frame_ = 0, wait_until_ = 0;
    Step step_ = Step::FALL;
};

TEST(BattleWindow, ALostBattleEndsOnItsStatisticsWhoseContinueLeadsToTheMainMenu) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    TempUserDir user;
    LostBattleScript script(display.name());
    const int code = run_battle_window(display, [&script](engine::SceneTree& tree, GameServices& services) {
        script.frame(tree, services);
    });
    // Each place that sets `failure` also quits with 1, so the exit code covers it and the message
    // only explains.
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.stats_shown) << "the battle ended on its statistics";
    EXPECT_TRUE(script.on_main_menu) << "their Continue led to the main menu";
}

TEST(BattleWindow, ARightPressOnAHeroOpensItsSheetAndTheCloseButtonClosesIt) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    TempUserDir user;
    SheetScript script(display.name());
    // The script stays alive until the game has ended; its results are plain flags, so reading
    // them does not need the sheet or the hero.
    const int code =
        run_battle_window(display, [&script](engine::SceneTree& tree, GameServices&) { script.frame(tree); });
    EXPECT_EQ(code, 0) << script.failure;
    EXPECT_TRUE(script.opened) << "the right press opened that hero's sheet";
    EXPECT_TRUE(script.closed) << "the close button closed it";
}

// `--battle 1 --autoplay --spells Comet` in a real window is the battle the same flags start headless:
// the HUD reads the party's supply, the panel shows the party's spell, and autoplay hires heroes with
// the coins the battle brings.
TEST(BattleWindow, AnAutoplayBattleInTheWindowHiresAndShowsThePartysSpells) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    TempUserDir user;
    // An empty string also means "not read yet", so the label is taken only until it first gives
    // some text. Later changes in supply do not touch it.
    std::string supply_at_start;
    std::string spells;
    bool panel_shown = false;
    int64_t most_heroes = 0;
    int64_t frame = 0;
    const int code =
        run_battle_window(display,
                          [&](engine::SceneTree& tree, GameServices& services) {
                              ++frame;
                              auto* director = dynamic_cast<CharacterManager*>(
                                  tree.get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
                              // Nothing is read before the map has started, so the first label
                              // text comes from a running battle.
                              if (director == nullptr || !director->map_started) return;
                              if (supply_at_start.empty())
                                  if (HUD* hud = services.run_hud())
                                      supply_at_start = hud->hero_count_label()->get_text();
                              if (auto* scene = dynamic_cast<BattleScene*>(tree.get_current_scene()))
                                  if (auto* panel = dynamic_cast<MagicPanel*>(scene->spell_panel())) {
                                      // Written anew on each frame, so the test sees the state of
                                      // the last frame and not whether the panel was ever shown.
                                      panel_shown = panel->on_screen;
                                      // Without this the names would pile up from frame to frame,
                                      // and the second frame would already give "CometComet".
                                      spells.clear();
                                      for (const engine::Ref<MagicResource>& spell : panel->current_magics)
                                          spells += spell->magic_name;
                                  }
                              // Keeps the highest supply seen so far, so a later drop when heroes
                              // fall does not lower it.
                              most_heroes =
                                  std::max(most_heroes, services.game_manager()->resources().supply_current);
                              if (most_heroes > 8) tree.quit(0);
                          },
                          240, {"--autoplay", "--spells", "Comet", "--speed", "5"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(supply_at_start, "10 / 20") << "the ten heroes of the party take their supply";
    EXPECT_TRUE(panel_shown) << "the spell panel is on screen";
    EXPECT_EQ(spells, "Comet");
    EXPECT_GT(most_heroes, 8) << "autoplay hired a hero within four minutes of battle (" << frame
                              << " frames)";
}

} // namespace
} // namespace game
