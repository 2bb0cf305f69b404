// The main road of the game in a real window on a virtual X server, at a window size that is not a
// whole multiple of the 480x270 canvas, with real pointer clicks and key presses from xdotool: the
// game starts as the game binary starts it (through its composition root, at the main menu), and one
// player's walk plays four runs, each back on the main menu through the battle's statistics screen and
// its Continue:
// - map 1: a right press opens a hero's sheet, the HUD's Roster button the roster; in the tavern a
//   hero is hired and a spellbook bought, whose spell is cast from the spell panel over a mob; Escape
//   shuts the tavern, the next one opens the pause menu, whose Main Menu and Yes end the run;
// - map 1 again, won (the last wave's end is brought forward, a plain seam: the map is completed as
//   its last wave would complete it);
// - map 1 lost (the party falls at once), through the defeat screen's Statistics;
// - the daily run, lost, whose statistics show today's board from the local store.
// Each step waits, by what the game shows, for the last one to land before it acts. Skipped where Xvfb
// or xdotool is missing. With ROWGUARD_SCREENSHOT_DIR set, the window's frames are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "common/window_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/render/render_server.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/panel.h"
#include "game_services.h"
#include "resources/item_resource.h"
#include "resources/record_loader.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/leaderboard_line.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/magic_button.h"
#include "scenes/objects/magic_indicator.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/objects/stat_line.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/pause_menu.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern.h"
#include "scenes/screens/tavern_roster.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

// The canvas lands at scale 2 in it, with bars on all four sides.
constexpr int WINDOW_WIDTH = 1234;
// 1234x701 holds the canvas twice, as 960x540. That leaves 274 pixels across and 161 down for the
// bars, so a click has to be both scaled and shifted to hit its control.
constexpr int WINDOW_HEIGHT = 701;
// Game time (60 frames a second) any one step may take to land, and the whole road.
constexpr int64_t STEP_FRAMES = 60 * 40;
// 54000 frames at 60 a second. It is passed to the game as its running time and named again in the
// failure message, and it has to cover the steps of all four runs together.
constexpr int ROAD_SECONDS = 900;
// The spellbook the first run buys, and its spell.
constexpr const char* SPELLBOOK = "resources/items/spellbooks/tome_of_comet";
// The spell is looked up on the spell panel by this name after the purchase, so it has to change
// together with the spellbook, and so does the mana cost of 40 that the test expects.
constexpr const char* SPELL = "Comet";

// The road as steps, run from the game's own frames. A step first waits until what the last input
// should have done has happened (`landed`: the scene, window or state it expects) and then gives the
// next real input (`act`). A step that does not land in time stops the game and names itself.
class RoadWalk {
public:
    // The steps are built before any game runs, and their lambdas keep this object's address. The
    // walk must therefore stay where it was created; a copy would carry steps that act on the
    // original.
    explicit RoadWalk(std::string display) : window_(std::move(display)) {
        const char* dir = std::getenv("ROWGUARD_SCREENSHOT_DIR");
        shot_dir_ = dir != nullptr ? dir : "";
        build_steps();
    }

    void frame(engine::SceneTree& tree, GameServices& services) {
        // Stored anew on each frame, since the step lambdas take no arguments and reach the game
        // through these two pointers.
        tree_ = &tree;
        services_ = &services;
        ++frame_;
        if (done_) return;
        // Reached on the frame after the last step's act: the road is complete and the game ends
        // with code 0.
        if (step_ >= steps_.size()) {
            done_ = true;
            tree.quit(0);
            return;
        }
        const Step& step = steps_[step_];
        // The time counts from the frame in which the previous step acted, so a slow step takes
        // nothing from the next one's 2400 frames. The reason in the message is the one left by
        // the last check.
        if (frame_ - step_started_ > STEP_FRAMES)
            return fail("did not land within " + std::to_string(STEP_FRAMES / 60) +
                        " s: " + (why_.empty() ? "no reason given" : why_));
        // Cleared only after the time limit has been tested. Clearing it earlier would empty the
        // reason before it could be reported.
        why_.clear();
        // landed() and act() run in the same frame, so what the check has just found (a node, a
        // position) still holds when the input is given.
        if (!step.landed()) return;
        if (!failure.empty()) return;
        step.act();
        // An act can fail too, for instance when a click can't be given. Such a step is not listed
        // as reached and step_ stays on it.
        if (!failure.empty()) return;
        reached.push_back(step.name);
        ++step_;
        // Each step starts with its own time limit and its own count of still frames. A rectangle
        // kept from the step before could otherwise let a control pass as settled too early.
        step_started_ = frame_;
        settle_rect_ = engine::Rect2();
        settle_count_ = 0;
    }

    // False as well when the game's running time ran out in the middle of the road, because done_
    // is set only at the end or by fail().
    bool finished() const { return done_ && failure.empty() && step_ >= steps_.size(); }
    // The step the walk stands at.
    std::string at() const {
        // Gives the step's name with its last reason for waiting, such as "run 2: the battle's
        // statistics show (no statistics screen)".
        return step_ < steps_.size() ? steps_[step_].name + " (" + why_ + ")" : "the end";
    }

    // What one run of the road saw on its way back to the menu.
    struct RunEnd {
        // One entry is filled by two steps: the statistics step adds it with the first three
        // values, and the menu step then writes the rest. The menu values start as the opposite of
        // a reset run (true and -1), so an entry that was never completed fails the test.
        bool stats_shown = false;
        std::string result_text;
        size_t stat_lines = 0;
        bool menu_in_battle = true, menu_game_active = true;
        int64_t menu_party = -1, menu_coins = -1;
    };

    // Empty as long as nothing has failed; frame() and finished() test it for that.
    std::string failure;
    // The names of the steps done, in order, which the test prints with a failure.
    std::vector<std::string> reached;
    // What the steps saw.
    engine::Vector2i output_size;
    // Written by the runs on map 1 only; the daily run leaves it alone. -1 means it was never
    // read.
    int64_t battle_map = -1;
    int64_t party_at_start = 0;
    // The pairs of before and after are taken around one click each, so that the test can check
    // the exact difference and not just the final value.
    size_t heroes_before = 0, heroes_after = 0;
    int64_t coins_before = -1, coins_after = -1, price = -1;
    int64_t supply_before = -1, supply_after = -1;
    std::string sheet_hero, pressed_hero;
    bool sheet_closed = false;
    size_t roster_lines = 0, roster_heroes = 0;
    bool roster_opened_on_the_roster = false;
    bool spellbook_bought = false;
    int64_t mana_before = -1, mana_after = -1;
    bool spell_armed = false;
    bool defeat_shown = false;
    bool daily_board_shown = false;
    size_t daily_rows = 0;
    int64_t daily_wave = -1, daily_row_wave = -1;
    std::vector<RunEnd> runs;
    std::vector<std::string> screenshots;

private:
    // landed is called on every frame until it returns true, so it must stand being repeated; act
    // is called once, right after that. Some landed functions also record values, and the last
    // call's values are the ones kept.
    struct Step {
        std::string name;
        std::function<bool()> landed;
        std::function<void()> act;
    };

    // This and the next two helpers can be called before the first frame has set the pointers, and
    // then give null or false.
    GameManager* gm() const { return services_ != nullptr ? services_->game_manager() : nullptr; }
    engine::Node* scene() const { return tree_ != nullptr ? tree_->get_current_scene() : nullptr; }
    bool fading() const { return services_ != nullptr && services_->fade_manager()->is_fading(); }
    // The battle and what hangs on it are looked up from the current scene at each call. The road
    // goes through four battles, and a pointer kept from one of them would outlive its scene.
    BattleScene* battle() const { return dynamic_cast<BattleScene*>(scene()); }
    CharacterManager* director() const {
        BattleScene* b = battle();
        return b != nullptr ? b->director() : nullptr;
    }
    // Null at any missing link: no battle scene, no results yet, or results without a screen.
    // Steps can poll it from the moment a battle ends.
    StatsScreen* stats_screen() const {
        BattleScene* b = battle();
        auto* results = b != nullptr ? dynamic_cast<BattleResults*>(b->results()) : nullptr;
        return results != nullptr ? results->screen() : nullptr;
    }
    // Needs services_ to be set, which holds inside a step because frame() stores it first.
    Tavern* tavern() const {
        HUD* hud = services_->run_hud();
        return hud != nullptr ? dynamic_cast<Tavern*>(hud->tavern()) : nullptr;
    }
    TavernRoster* roster() const {
        Tavern* t = tavern();
        return t != nullptr ? dynamic_cast<TavernRoster*>(t->find_child("TavernRoster", false)) : nullptr;
    }
    // A sheet that is sliding away counts as not open. A step that needs the sheet gone altogether
    // has to search the tree for the node itself.
    CharacterSheet* open_sheet() const {
        auto* sheet = dynamic_cast<CharacterSheet*>(tree_->get_root()->find_child("CharacterSheet", true));
        return sheet != nullptr && !sheet->is_closing() ? sheet : nullptr;
    }
    MagicPanel* spell_panel() const {
        BattleScene* b = battle();
        return b != nullptr ? dynamic_cast<MagicPanel*>(b->spell_panel()) : nullptr;
    }
    PauseMenu* pause_menu() const {
        return dynamic_cast<PauseMenu*>(tree_->get_root()->find_child("PauseMenu", true));
    }
    // Where a unit of the battle stands on the screen.
    static engine::Vector2 on_screen(const engine::Node2D& unit) {
        // In the canvas's coordinates, which is what the window's move_to() takes.
        return unit.get_global_transform_with_canvas().get_origin();
    }
    // Where a hero's figure (which takes the pointer) stands on the screen.
    static engine::Vector2 figure(const Character& unit) {
        // Falls back to the unit's own origin when it is not a hero or has no sprite holder.
        const auto* hero = dynamic_cast<const Hero*>(&unit);
        return hero != nullptr && hero->sprite_holder != nullptr ? on_screen(*hero->sprite_holder)
                                                                 : on_screen(unit);
    }
    // Why the current step has not landed yet (reported if it never does); false to keep waiting.
    bool wait(const std::string& why) {
        // Its constant false lets a check write "return wait(...)", or "condition || wait(...)" to
        // leave a reason only when the condition fails.
        why_ = why;
        return false;
    }
    // A control ready for a click: shown, enabled when a button, and standing still.
    bool settled(const engine::Control* control, const std::string& what) {
        // The tests go from missing to hidden to disabled to moving, so the reason names the first
        // obstacle. Frames in which the control is hidden or disabled don't add to the count of
        // still frames.
        if (control == nullptr) return wait("no " + what);
        if (!control->is_visible_in_tree()) return wait(what + " is hidden");
        // Controls that are not buttons have no disabled state and go straight on to the test for
        // movement.
        if (const auto* button = dynamic_cast<const engine::BaseButton*>(control);
            button && button->is_disabled())
            return wait(what + " is disabled");
        return standing_still(control, what);
    }
    // A control no slide moves any more: the same place for a few frames in a row.
    bool standing_still(const engine::Control* control, const std::string& what) {
        if (control == nullptr) return wait("no " + what);
        const engine::Rect2 r = control->get_global_rect();
        // The first sight of a control stores its rectangle with a count of 0, and each later
        // frame with the same rectangle adds one. A control that stands still from the start is
        // thus accepted on its 11th frame; one that moves on the 8th begins again at 0.
        if (r.position == settle_rect_.position && r.size == settle_rect_.size)
            ++settle_count_;
        else {
            settle_rect_ = r;
            settle_count_ = 0;
        }
        if (settle_count_ < 10) return wait(what + " is still moving");
        return true;
    }
    void click(const engine::Control* control, const std::string& what) {
        // A click that could not be given ends the walk at once instead of leaving the next step
        // to run out its 40 s.
        if (!window_.click_on(control)) fail("could not click " + what + " (no control or no window)");
    }
    // The picture comes first, while the window still shows the state that failed. step_ is left
    // alone, so the message and at() both name the step that broke.
    void fail(const std::string& why) {
        screenshot("failure");
        failure = "step \"" + (step_ < steps_.size() ? steps_[step_].name : std::string("?")) + "\" " + why;
        done_ = true;
        if (tree_ != nullptr) tree_->quit(1);
    }
    // The window's picture: ImageMagick's, else the game's own frame at the window's size.
    void screenshot(const std::string& name) {
        if (shot_dir_.empty()) return;
        const std::string path = shot_dir_ + "/road_window_" + name + ".png";
        // The game's own frame is saved only when the window's picture could not be taken. The
        // path is listed only if one of the two was written.
        if (window_.screenshot(path) ||
            engine::RenderServer::get_singleton()->save_screenshot(path) == engine::OK)
            screenshots.push_back(path);
    }
    // The order of the add() calls is the order of the road.
    void add(std::string name, std::function<bool()> landed, std::function<void()> act) {
        steps_.push_back({std::move(name), std::move(landed), std::move(act)});
    }

    // Nothing of the game exists when this runs, so the lambdas look up scenes and controls when
    // they are called. Each group of steps ends in the state the next group expects, which is why
    // the groups can't be reordered freely.
    void build_steps() {
        add(
            "the main menu opens in a window",
            [this] {
                if (dynamic_cast<MainMenu*>(scene()) == nullptr) return wait("no main menu");
                // The window has to be found here, since the act below puts its id into the resize
                // command.
                if (!window_.find()) return wait("no window");
                return true;
            },
            [this] {
                window_.xdo("windowsize " + window_.id() + " " + std::to_string(WINDOW_WIDTH) + " " +
                            std::to_string(WINDOW_HEIGHT));
            });
        add(
            "the window takes its odd size and the intro plays out",
            [this] {
                auto* menu = dynamic_cast<MainMenu*>(scene());
                if (menu == nullptr) return wait("the main menu went away");
                // Asks the renderer, not the window, for the size: the clicks land right only once
                // the game itself draws at the new size.
                output_size = engine::RenderServer::get_singleton()->get_output_size();
                if (output_size != engine::Vector2i(WINDOW_WIDTH, WINDOW_HEIGHT))
                    return wait("the game draws at " + std::to_string(output_size.x) + "x" +
                                std::to_string(output_size.y));
                // The session's game_opened flag tells that the intro is over; Play is judged only
                // after that.
                if (gm() == nullptr || !gm()->session().game_opened)
                    return wait("the intro is still playing");
                return settled(menu->play_button, "Play");
            },
            [this] {
                screenshot("menu");
                click(dynamic_cast<MainMenu*>(scene())->play_button, "Play");
            });
        start_battle_steps("run 1", MAP_BUTTON, 1);
        // The first run alone goes through the sheet, the roster, the tavern, the spell and the
        // pause menu. They follow one another within one battle, each leaving its window shut for
        // the next.
        sheet_and_roster_steps();
        tavern_and_spell_steps();
        leave_by_the_pause_menu_steps();
        stats_and_continue_steps("run 1");

        back_to_the_party_screen_steps("run 2");
        start_battle_steps("run 2", MAP_BUTTON, 1);
        add(
            "run 2: the map is completed",
            [this] {
                // A map can be completed only once it has started with heroes on the field, so the
                // seam waits for the same state that ended the step before.
                CharacterManager* cm = director();
                if (cm == nullptr || !cm->map_started || cm->heroes().empty()) return wait("no battle");
                return true;
            },
            [this] {
                // The seam: the last wave is over now, as the wave plan would make it much later.
                director()->end_flow().finish_map();
            });
        stats_and_continue_steps("run 2");

        back_to_the_party_screen_steps("run 3");
        start_battle_steps("run 3", MAP_BUTTON, 1);
        party_falls_steps("run 3");
        stats_and_continue_steps("run 3");

        back_to_the_party_screen_steps("run 4");
        // The -1 says that no fixed map number is expected; the battle step then checks the run's
        // daily flag instead.
        start_battle_steps("run 4", DAILY_BUTTON, -1);
        party_falls_steps("run 4");
        // Only looks at the board and clicks nothing. It stands before the shared statistics step
        // because that step's Continue leaves the screen.
        add(
            "run 4: the statistics show today's board",
            [this] {
                StatsScreen* stats = stats_screen();
                if (stats == nullptr) return wait("no statistics screen");
                if (!stats->parts().leaderboard_box->is_visible_in_tree()) return wait("no board");
                // The board's box can be on the screen before its rows are filled in, so the two
                // are waited for separately.
                if (stats->parts().leaderboard_rows->get_child_count() == 0)
                    return wait("the board has no rows yet");
                return settled(stats->parts().continue_button, "the statistics' Continue");
            },
            [this] {
                StatsScreen* stats = stats_screen();
                // The board was found visible just above, so what is tested here is that the hero
                // icons have made room for it.
                daily_board_shown = !stats->parts().hero_icons->is_visible_in_tree();
                daily_rows = static_cast<size_t>(stats->parts().leaderboard_rows->get_child_count());
                // Only the first row is compared. If it is not a LeaderboardLine, the wave stays
                // -1.
                if (auto* row = dynamic_cast<LeaderboardLine*>(stats->parts().leaderboard_rows->get_child(0)))
                    daily_row_wave = row->wave_reached;
                // Read while the battle scene still stands behind the statistics; after Continue
                // there is no director left to ask.
                daily_wave = director()->current_wave();
                screenshot("daily_stats");
            });
        stats_and_continue_steps("run 4");
    }

    // From the party screen: the map's button, Start, and the battle with its HUD.
    void start_battle_steps(const std::string& run, const char* map_button, int64_t expected_map) {
        // The button is looked up by its path under the party screen, and the click waits until
        // the fade into that screen is over.
        add(
            run + ": the map's button on the party screen",
            [this, map_button] {
                auto* party = dynamic_cast<PartyScreen*>(scene());
                if (party == nullptr) return wait("no party screen");
                if (fading()) return wait("still fading");
                return settled(dynamic_cast<engine::Control*>(party->get_node_or_null(map_button)),
                               std::string("the button ") + map_button);
            },
            [this, map_button] {
                click(dynamic_cast<engine::Control*>(scene()->get_node_or_null(map_button)), map_button);
            });
        add(
            run + ": the click picks the map",
            [this, map_button] {
                auto* party = dynamic_cast<PartyScreen*>(scene());
                if (party == nullptr) return wait("the party screen went away");
                // Takes the map's number from the button's path, as the text after the last "n":
                // ".../MapButton1" gives "1" and ".../MapButton100" gives "100". The path must
                // therefore end in the map's id, with no "n" behind it.
                const std::string wanted =
                    std::string(map_button).substr(std::string(map_button).rfind('n') + 1);
                // Start is pressed only when the map picked is the one clicked. Otherwise a missed
                // click would show up much later as a battle on the wrong map.
                if (!party->current_map_resource ||
                    std::to_string(party->current_map_resource->map_id) != wanted)
                    return wait("the map is not picked");
                return settled(party->parts().start_button, "Start");
            },
            [this, run] {
                // Cuts the space out of the run's name for the picture: "run 1" becomes
                // "run1_party".
                screenshot(run.substr(0, 3) + run.substr(4) + "_party");
                click(dynamic_cast<PartyScreen*>(scene())->parts().start_button, "Start");
            });
        add(
            run + ": Start leads into the battle with its HUD",
            [this] {
                // The scene, the end of the fade, the start of the map and the HUD are waited for
                // one after another, so that a run stuck on its way in names the stage it stopped
                // at.
                if (battle() == nullptr) return wait("no battle scene");
                if (fading()) return wait("still fading");
                CharacterManager* cm = director();
                if (cm == nullptr || !cm->map_started || cm->heroes().empty())
                    return wait("the battle has not started");
                HUD* hud = services_->run_hud();
                if (hud == nullptr) return wait("no HUD");
                return settled(hud->hire_button(), "the HUD's hire button");
            },
            [this, expected_map] {
                // A positive number records the map and the party for the test. A negative one
                // marks the daily run, which has to have set its own flag.
                if (expected_map > 0) {
                    battle_map = gm()->run().current_map;
                    party_at_start = gm()->run().party_array.size();
                }
                if (expected_map < 0 && !gm()->run().daily_run)
                    fail("the daily map did not start the daily run");
            });
    }

    void sheet_and_roster_steps() {
        add(
            "a right press on a hero opens its sheet",
            [this] {
                CharacterManager* cm = director();
                if (cm == nullptr) return wait("the battle went away");
                // The hero standing farthest from the others, so that the press is unmistakably its.
                Hero* hero = nullptr;
                // Takes the largest of the smallest distances: if the heroes' nearest neighbours
                // stand 12, 40 and 25 away, the second one is chosen. Starting at -1 lets even a
                // hero with another right on top of it be chosen when there is no better one.
                float best = -1.0f;
                for (Hero* h : cm->heroes()) {
                    // Inactive and summoned heroes are not pressed themselves, but they still
                    // count as neighbours, since their figures could lie under the pointer too.
                    if (!h->active || h->is_summon) continue;
                    float nearest = 1e9f;
                    for (Character* other : cm->heroes())
                        if (other != h) nearest = std::min(nearest, figure(*h).distance_to(figure(*other)));
                    for (Character* other : cm->summons())
                        nearest = std::min(nearest, figure(*h).distance_to(figure(*other)));
                    if (nearest > best) {
                        best = nearest;
                        hero = h;
                    }
                }
                if (hero == nullptr) return wait("no hero stands on the field");
                // Held weakly, so the walk never keeps a hero alive or a dangling pointer to one.
                pressed_ = engine::WeakRef<Hero>(hero);
                return true;
            },
            [this] {
                Hero* hero = pressed_.get();
                pressed_hero = hero->hero_name;
                screenshot("battle");
                // The position is worked out at the moment of the press, not taken from the
                // search, and button 3 is the right one in X.
                window_.move_to(figure(*hero));
                window_.xdo("click 3");
            });
        add(
            "the sheet shows that hero",
            [this] {
                CharacterSheet* sheet = open_sheet();
                if (sheet == nullptr) return wait("no sheet opened");
                // The Close button slides in with the sheet's panel.
                return settled(sheet->close_button, "the sheet's Close");
            },
            [this] {
                CharacterSheet* sheet = open_sheet();
                Hero* hero = sheet->hero_node.get();
                // A sheet whose hero is gone gives an empty name, which then differs from the
                // pressed hero's name in the test.
                sheet_hero = hero != nullptr ? hero->hero_name : "";
                screenshot("sheet");
                click(sheet->close_button, "the sheet's Close");
            });
        add(
            "Close closes the sheet",
            [this] {
                // Two stages: the sheet first counts as closing, then its node leaves the tree.
                // Going on after the first would press the Roster button while the sheet is still
                // sliding over the screen.
                if (open_sheet() != nullptr) return wait("the sheet is still open");
                if (tree_->get_root()->find_child("CharacterSheet", true) != nullptr)
                    return wait("the sheet is still sliding away");
                sheet_closed = true;
                return settled(services_->run_hud()->roster_button(), "the HUD's Roster");
            },
            [this] { click(services_->run_hud()->roster_button(), "the HUD's Roster"); });
        add(
            "the HUD's Roster button opens the tavern on the roster",
            [this] {
                HUD* hud = services_->run_hud();
                if (hud == nullptr || !hud->showing_tavern) return wait("the tavern is not open");
                TavernRoster* r = roster();
                if (r == nullptr || !r->is_visible_in_tree()) return wait("the roster is not in");
                // standing_still() has already left its own reason, so a plain false is enough
                // here.
                if (!standing_still(r, "the roster")) return false;
                return !r->lines(0).empty() || wait("the roster lists nobody");
            },
            [this] {
                // The lines and the heroes are counted in the same frame, so that a hero who falls
                // or joins later can't make them differ.
                roster_opened_on_the_roster = tavern()->roster_showing;
                roster_lines = roster()->lines(0).size();
                roster_heroes = director()->heroes().size();
                screenshot("roster");
                // The button that opened the roster is used to close it again.
                click(services_->run_hud()->roster_button(), "the HUD's Roster (Close)");
            });
        add(
            "its Close shuts the tavern",
            [this] {
                HUD* hud = services_->run_hud();
                if (hud->showing_tavern) return wait("the tavern is still open");
                // The hire button stands in the top bar, which never moves.
                return standing_still(tavern(), "the tavern sliding away");
            },
            [this] { click(services_->run_hud()->hire_button(), "the HUD's hire button"); });
    }

    void tavern_and_spell_steps() {
        add(
            "the hire button opens the tavern with its offers",
            [this] {
                HUD* hud = services_->run_hud();
                if (hud == nullptr || !hud->showing_tavern) return wait("the tavern is not open");
                Tavern* t = tavern();
                if (t == nullptr) return wait("no tavern");
                // The tavern was last open on its roster. The offers can be clicked only when that
                // is out of view.
                if (roster() != nullptr && roster()->is_visible_in_tree()) return wait("the roster is in");
                PurchaseButton* card = t->buttons[0];
                if (card == nullptr || card->hired || card->went_away)
                    return wait("the first offer card is not on offer");
                return settled(card->hire_button, "the first offer card's hire button");
            },
            [this] {
                PurchaseButton* card = tavern()->buttons[0];
                price = card->price;
                // The run's first coins may not reach the price; the hire must be affordable for the
                // click to buy.
                if (gm()->resources().coins < price) gm()->set_coin_balance(engine::Variant(price), true);
                // Read after the purse has been filled up, so that the price alone makes the
                // difference: with a price of 30 and 10 coins, the balance is set to 30, 30 is
                // recorded, and 0 must be left after the hire.
                coins_before = gm()->resources().coins;
                supply_before = gm()->resources().supply_current;
                heroes_before = director()->heroes().size();
                screenshot("tavern");
                click(card->hire_button, "the first offer card's hire button");
            });
        add(
            "the click on the offer card hires its hero into the battle",
            [this] {
                CharacterManager* cm = director();
                if (cm == nullptr) return wait("the battle went away");
                // Measured again on each frame until the number of heroes grows, so coins and
                // supply come from the very frame in which the new hero is first seen.
                heroes_after = cm->heroes().size();
                coins_after = gm()->resources().coins;
                supply_after = gm()->resources().supply_current;
                if (heroes_after <= heroes_before)
                    return wait("no hero joined (" + std::to_string(heroes_after) + " heroes, " +
                                std::to_string(coins_after) + " coins)");
                return true;
            },
            [this] {
                // The seam: the shop's draw of the moment is replaced by the spellbook, as a restock
                // would offer it, and the player can pay for it.
                ItemPurchaseButton* card = tavern()->item_buttons[0];
                // The card is filled before its price is read, so that the balance below is
                // compared with the spellbook's price and not with that of the item it replaces.
                card->register_item(services_->records().load<ItemResource>(SPELLBOOK));
                if (gm()->resources().coins < card->price)
                    gm()->set_coin_balance(engine::Variant(card->price), true);
            });
        add(
            "the spellbook is on offer",
            [this] {
                ItemPurchaseButton* card = tavern()->item_buttons[0];
                // An empty card and a card with some other item are both refused, so Buy can't be
                // pressed on the wrong thing.
                if (!card->current_item_resource || card->current_item_resource->item_spell == false)
                    return wait("no spellbook on the card");
                return settled(card->actual_purchase_button, "the spellbook's Buy");
            },
            [this] { click(tavern()->item_buttons[0]->actual_purchase_button, "the spellbook's Buy"); });
        add(
            "the Buy click buys the spellbook",
            [this] {
                // The proof of the purchase is the battle's own list of items, not the look of the
                // card. Empty entries in the list are passed over.
                auto* items = dynamic_cast<ItemManager*>(battle()->item_manager());
                if (items == nullptr) return wait("no item manager");
                for (const auto& item : items->current_items)
                    if (item && item->item_spell) return true;
                return wait("the party owns no spellbook");
            },
            [this] {
                spellbook_bought = true;
                // Meant for the tavern, which is still open. The step that follows waits for it to
                // shut before a further Escape is sent.
                window_.key("Escape");
            });
        add(
            "the first Escape shuts the tavern",
            [this] {
                HUD* hud = services_->run_hud();
                if (hud == nullptr) return wait("no HUD");
                if (hud->showing_tavern) return wait("the tavern is still open");
                // Without the wait, the tavern could still lie over the spell panel when the
                // spell's button is clicked. The step has no input of its own.
                return standing_still(tavern(), "the tavern sliding away");
            },
            [] {});
        add(
            "the spell panel holds the bought spell",
            [this] {
                MagicPanel* panel = spell_panel();
                if (panel == nullptr) return wait("no spell panel");
                // The panel exists before it has come into view, so it is asked for its place on
                // the screen before its button is looked for.
                if (!panel->is_on_screen()) return wait("the spell panel is not in");
                MagicButton* button = panel->button_named(SPELL);
                if (button == nullptr) return wait(std::string("no ") + SPELL + " button");
                return settled(button, "the spell's button");
            },
            [this] {
                // Read before the spell is armed, so that the difference covers the arming and the
                // cast together and must still be one payment.
                mana_before = spell_panel()->current_mana;
                click(spell_panel()->button_named(SPELL), "the spell's button");
            });
        add(
            "the spell's button arms the spell, released over a mob",
            [this] {
                if (director()->battle_spells().armed_indicator() == nullptr)
                    return wait("no spell is armed");
                // Any active mob inside the middle of the 480x270 canvas will do, between 240 and
                // 440 across and 120 and 230 down. One at (300, 180) is taken and one at (200,
                // 180) is not. Mobs walk, so the point is used in the same frame.
                for (Mob* m : director()->mobs()) {
                    const engine::Vector2 at = on_screen(*m);
                    if (m->active && at.x > 240 && at.x < 440 && at.y > 120 && at.y < 230) {
                        target_ = at;
                        return true;
                    }
                }
                return wait("no mob in the open to aim at");
            },
            [this] {
                spell_armed = true;
                window_.move_to(target_);
                window_.xdo("click 1");
            });
        add(
            "the release casts the spell and pays its mana",
            [this] {
                // Mana is sampled on each frame until it has dropped. The step then also waits for
                // the armed indicator to go, which shows that the spell was released and not just
                // paid for.
                mana_after = spell_panel()->current_mana;
                if (mana_after >= mana_before) return wait("no mana was paid");
                return director()->battle_spells().armed_indicator() == nullptr ||
                       wait("the spell is still armed");
            },
            [this] {
                screenshot("spell");
                // The tavern is shut and no spell is armed any more, so this Escape opens the
                // pause menu.
                window_.key("Escape");
            });
    }

    void leave_by_the_pause_menu_steps() {
        add(
            "Escape opens the pause menu",
            [this] {
                // Searched for from the root of the tree, not under the battle scene.
                PauseMenu* pause = pause_menu();
                if (pause == nullptr) return wait("no pause menu");
                return settled(pause->main_menu_button, "the pause menu's Main Menu");
            },
            [this] {
                screenshot("pause");
                click(pause_menu()->main_menu_button, "the pause menu's Main Menu");
            });
        add(
            "Main Menu asks to confirm",
            [this] {
                PauseMenu* pause = pause_menu();
                if (pause == nullptr) return wait("the pause menu went away");
                // The window can be there and hidden before it is asked for, so its visibility is
                // what counts.
                if (pause->confirm_window == nullptr || !pause->confirm_window->is_visible_in_tree())
                    return wait("no confirmation shows");
                return settled(pause->confirm_window->get_node_as<engine::Control>("YesButton"), "Yes");
            },
            [this] {
                // No step waits for the confirmation to close. The next one looks straight for the
                // battle's statistics, which is where leaving the run leads.
                click(pause_menu()->confirm_window->get_node_as<engine::Control>("YesButton"), "Yes");
            });
    }

    // The party falls at once (the seam); the defeat screen's Statistics opens the statistics.
    void party_falls_steps(const std::string& run) {
        add(
            run + ": the party falls and the defeat screen shows",
            [this] {
                CharacterManager* cm = director();
                if (cm == nullptr) return wait("the battle went away");
                // The check itself brings the party down, and does so on every frame until the
                // defeat shows, so a hero who is still active or joins late falls too. The list is
                // copied first because heroes may leave it as they fall, which would break a loop
                // over the original.
                for (Hero* h : std::vector<Hero*>(cm->heroes()))
                    if (h->active) h->change_health(0.0);
                if (cm->end_flow().game_over_shown() == 0) return wait("the party has not fallen");
                // As a player sees it: the defeat screen faded fully in.
                if (services_->run_hud()->defeat_screen()->get_modulate().a < 1.0f)
                    return wait("the defeat screen is still fading in");
                // The defeat screen's Statistics is the button the HUD gives out as quit_button().
                return settled(services_->run_hud()->quit_button(), "the defeat screen's Statistics");
            },
            [this, run] {
                defeat_shown = services_->run_hud()->defeat_screen()->is_visible_in_tree();
                screenshot(run.substr(0, 3) + run.substr(4) + "_defeat");
                click(services_->run_hud()->quit_button(), "the defeat screen's Statistics");
            });
    }

    void stats_and_continue_steps(const std::string& run) {
        add(
            run + ": the battle's statistics show",
            [this] {
                StatsScreen* stats = stats_screen();
                if (stats == nullptr) return wait("no statistics screen");
                return settled(stats->parts().continue_button, "the statistics' Continue");
            },
            [this, run] {
                StatsScreen* stats = stats_screen();
                // The entry is added here, while the results still hang on the battle scene, and
                // before Continue is clicked, which takes them away.
                RunEnd end;
                end.stats_shown = true;
                end.result_text = stats->parts().battle.result_label->get_text();
                end.stat_lines = stats->battle_lines().size();
                runs.push_back(end);
                screenshot(run.substr(0, 3) + run.substr(4) + "_stats");
                click(stats->parts().continue_button, "the statistics' Continue");
            });
        add(
            run + ": Continue leads back to the main menu with the run reset",
            [this] {
                auto* menu = dynamic_cast<MainMenu*>(scene());
                if (menu == nullptr) return wait("no main menu");
                if (fading()) return wait("still fading");
                return settled(menu->play_button, "Play");
            },
            [this] {
                // The entry that this run's statistics step has just added. The values are read
                // only after the fade, once the menu is ready for a click.
                RunEnd& end = runs.back();
                end.menu_in_battle = gm()->battle().in_battle;
                end.menu_game_active = gm()->run().game_active;
                end.menu_party = gm()->run().party_array.size();
                end.menu_coins = gm()->resources().coins;
                // The number comes from the entries so far, giving "menu_after_run1" for the first
                // run.
                screenshot("menu_after_run" + std::to_string(runs.size()));
            });
    }

    void back_to_the_party_screen_steps(const std::string& run) {
        // To be added only after steps that end on the main menu: both lambdas use the current
        // scene as a MainMenu without testing for null.
        add(
            run + ": Play leads to the party screen",
            [this] { return settled(dynamic_cast<MainMenu*>(scene())->play_button, "Play"); },
            [this] { click(dynamic_cast<MainMenu*>(scene())->play_button, "Play"); });
    }

    // Paths below the party screen's root. Their last digits are also read as the map's id.
    static constexpr const char* MAP_BUTTON = "UI/Root/BattleContent/MapList/MapButton1";
    static constexpr const char* DAILY_BUTTON = "UI/Root/BattleContent/MapList/MapButton100";

    GameWindow window_;
    GameServices* services_ = nullptr;
    engine::SceneTree* tree_ = nullptr;
    std::string shot_dir_;
    std::vector<Step> steps_;
    size_t step_ = 0;
    int64_t frame_ = 0, step_started_ = 0;
    // The reason given by the latest landed() call, kept until the next frame's time limit has
    // been tested.
    std::string why_;
    // The rectangle last seen by standing_still() and the number of frames it has stayed the same.
    // There is one pair for the whole walk, so a step should watch a single control.
    engine::Rect2 settle_rect_;
    int settle_count_ = 0;
    // Set at the end of the road and by fail(); from then on frame() does nothing while the game
    // shuts down.
    bool done_ = false;
    // Set by a step's check and read by its act: the hero to press, and below it the point at
    // which the spell is released.
    engine::WeakRef<Hero> pressed_;
    engine::Vector2 target_;
};

TEST(RoadWindow, FourRunsFromTheMainMenuThroughTheirBattlesAndStatisticsBackToTheMenuWithRealInput) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    // As the game binary starts: its scenes, seed and services (which load its texts), at the main menu.
    RoadWalk walk(display.name());
    // Returns when the game has ended, so the walk and its results can be read without further
    // waiting. The fixed seed and frame rate keep the game's side of the road repeatable.
    const int code = run_game_window(
        display, std::string(GameManager::MAIN_MENU_SCENE),
        {"--seed", "3", "--fixed-fps", "60", "--seconds", std::to_string(ROAD_SECONDS)},
        [](engine::SceneTree&, GameServices& services) {
            // Every lesson seen, so that no lesson panel takes the pointer on the way.
            GameManager* gm = services.game_manager();
            // Sets each lesson the progress already knows; no new ones are added.
            for (const engine::Variant& lesson : gm->progress().tutorial.keys())
                gm->progress().tutorial.set(lesson, true);
        },
        [&walk](engine::SceneTree& tree, GameServices& services) { walk.frame(tree, services); },
        // The local store: today's board is kept in the user folder.
        "local");

    // Lists the steps taken, so that any failure below also shows how far the road got.
    std::string road;
    for (const std::string& step : walk.reached)
        road += "\n  " + step;
    SCOPED_TRACE("steps taken:" + road);
    // Stops the test here if the walk broke off. The values below would still be at their
    // defaults, and their failures would bury the real one.
    ASSERT_TRUE(walk.failure.empty()) << walk.failure;
    ASSERT_TRUE(walk.finished()) << "the road did not reach its end in " << ROAD_SECONDS
                                 << " s of game time: it stands at step \"" << walk.at() << "\"";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(walk.output_size, engine::Vector2i(WINDOW_WIDTH, WINDOW_HEIGHT));
    // Guards the constants themselves: 1234 % 480 is 274, so the window is not a whole multiple of
    // the canvas. A change to an even size would make the test weaker without breaking it.
    EXPECT_NE(WINDOW_WIDTH % 480, 0);
    EXPECT_EQ(walk.battle_map, 1) << "Start took map 1 into battle";
    EXPECT_EQ(walk.party_at_start, 5) << "the battle began with the starting party";
    // The sheet and the roster.
    EXPECT_FALSE(walk.pressed_hero.empty());
    // Compares the names taken at two different moments, before the press and from the open sheet.
    EXPECT_EQ(walk.sheet_hero, walk.pressed_hero) << "the right press opened that hero's sheet";
    EXPECT_TRUE(walk.sheet_closed);
    EXPECT_TRUE(walk.roster_opened_on_the_roster) << "the HUD's Roster opened the roster, not the shop";
    EXPECT_EQ(walk.roster_lines, walk.roster_heroes) << "one roster line per hero of the battle";
    // The tavern and the spell.
    EXPECT_EQ(walk.heroes_after, walk.heroes_before + 1) << "exactly one hero was hired";
    // Holds only because the coins were recorded after the purse was filled up.
    EXPECT_EQ(walk.coins_after, walk.coins_before - walk.price) << "the hero cost its price";
    EXPECT_EQ(walk.supply_after, walk.supply_before + 1) << "the hero took a place of the supply";
    EXPECT_TRUE(walk.spellbook_bought);
    EXPECT_TRUE(walk.spell_armed) << "the spell's button armed the spell";
    // 40 is the spell's price in mana. Exact equality also catches a spell that is paid for twice.
    EXPECT_EQ(walk.mana_after, walk.mana_before - 40) << "the cast paid the spell's mana once";
    // Every run ended on its statistics and went back to the menu with the run reset.
    ASSERT_EQ(walk.runs.size(), 4u);
    // The entries are in the order the runs were played, and the trace adds the run's number,
    // counted from 1, to any failure.
    for (size_t i = 0; i < walk.runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const RoadWalk::RunEnd& end = walk.runs[i];
        EXPECT_TRUE(end.stats_shown);
        EXPECT_GT(end.stat_lines, 0u) << "the statistics list the battle's heroes";
        EXPECT_FALSE(end.menu_in_battle) << "back on the menu the run is reset";
        EXPECT_FALSE(end.menu_game_active);
        EXPECT_EQ(end.menu_party, 0);
        EXPECT_EQ(end.menu_coins, 0);
    }
    // Counted from 0, so runs[1] is run 2, the one completed through the seam, and runs[2] is the
    // first one lost.
    EXPECT_EQ(walk.runs[1].result_text, "Map Completed!") << "run 2 was won";
    EXPECT_NE(walk.runs[2].result_text, "Map Completed!") << "run 3 was lost";
    EXPECT_TRUE(walk.defeat_shown) << "the lost runs showed the defeat screen";
    EXPECT_TRUE(walk.daily_board_shown) << "the daily run's statistics show today's board";
    EXPECT_GE(walk.daily_rows, 1u);
    // The wave on the board's first row has to match the one the battle's director gave in the
    // same frame.
    EXPECT_EQ(walk.daily_row_wave, walk.daily_wave) << "the board holds the wave the daily run reached";
    // Empty unless ROWGUARD_SCREENSHOT_DIR was set, so nothing is printed in a plain run.
    for (const std::string& shot : walk.screenshots)
        std::printf("screenshot: %s\n", shot.c_str());
}

} // namespace
} // namespace game
