// The main road of one run in a real window on a virtual X server, at a window size that is not a
// whole multiple of the 480x270 canvas, with real pointer clicks and key presses from xdotool: the
// game starts as the game binary starts it (through its composition root, at the main menu), and one
// player's walk goes Play, map 1, Start, the battle with its HUD, the tavern and a hired hero, Escape
// twice to the pause menu, Main Menu and Yes, the battle's statistics and their Continue, and back on
// the main menu with the run reset. Each step waits, by what the game shows, for the last one to land
// before it acts. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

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
#include "game_services.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/pause_menu.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

// The canvas lands at scale 2 in it, with bars on all four sides.
constexpr int WINDOW_WIDTH = 1234;
constexpr int WINDOW_HEIGHT = 701;
// Game time (60 frames a second) any one step may take to land, and the whole road.
constexpr int64_t STEP_FRAMES = 60 * 40;
constexpr int ROAD_SECONDS = 400;

// The road as steps, run from the game's own frames. A step first waits until what the last input
// should have done has happened (`landed`: the scene, window or state it expects) and then gives the
// next real input (`act`). A step that does not land in time stops the game and names itself.
class RoadWalk {
public:
    explicit RoadWalk(std::string display) : window_(std::move(display)) {
        const char* dir = std::getenv("ROWGUARD_SCREENSHOT_DIR");
        shot_dir_ = dir != nullptr ? dir : "";
        build_steps();
    }

    void frame(engine::SceneTree& tree, GameServices& services) {
        tree_ = &tree;
        services_ = &services;
        ++frame_;
        if (done_) return;
        if (step_ >= steps_.size()) {
            done_ = true;
            tree.quit(0);
            return;
        }
        const Step& step = steps_[step_];
        if (frame_ - step_started_ > STEP_FRAMES)
            return fail("did not land within " + std::to_string(STEP_FRAMES / 60) +
                        " s: " + (why_.empty() ? "no reason given" : why_));
        why_.clear();
        if (!step.landed()) return;
        if (!failure.empty()) return;
        step.act();
        if (!failure.empty()) return;
        reached.push_back(step.name);
        ++step_;
        step_started_ = frame_;
        settle_rect_ = engine::Rect2();
        settle_count_ = 0;
    }

    bool finished() const { return done_ && failure.empty() && step_ >= steps_.size(); }
    // The step the walk stands at.
    std::string at() const {
        return step_ < steps_.size() ? steps_[step_].name + " (" + why_ + ")" : "the end";
    }

    std::string failure;
    std::vector<std::string> reached;
    // What the steps saw.
    engine::Vector2i output_size;
    int64_t battle_map = -1;
    int64_t party_at_start = 0;
    size_t heroes_before = 0, heroes_after = 0;
    int64_t coins_before = -1, coins_after = -1, price = -1;
    int64_t supply_before = -1, supply_after = -1;
    bool menu_in_battle = true, menu_game_active = true;
    int64_t menu_party = -1, menu_coins = -1;
    std::vector<std::string> screenshots;

private:
    struct Step {
        std::string name;
        std::function<bool()> landed;
        std::function<void()> act;
    };

    GameManager* gm() const { return services_ != nullptr ? services_->game_manager() : nullptr; }
    engine::Node* scene() const { return tree_ != nullptr ? tree_->get_current_scene() : nullptr; }
    bool fading() const { return services_ != nullptr && services_->fade_manager()->is_fading(); }
    CharacterManager* director() const {
        return dynamic_cast<CharacterManager*>(
            tree_->get_first_node_in_group(engine::StringName(CharacterManager::GROUP)));
    }
    StatsScreen* stats_screen() const {
        auto* results = dynamic_cast<BattleResults*>(
            tree_->get_first_node_in_group(engine::StringName(BattleResultsInterface::GROUP)));
        return results != nullptr ? results->screen() : nullptr;
    }
    Tavern* tavern() const {
        HUD* hud = HUD::live_instance();
        return hud != nullptr ? dynamic_cast<Tavern*>(hud->tavern()) : nullptr;
    }
    // Why the current step has not landed yet (reported if it never does); false to keep waiting.
    bool wait(const std::string& why) {
        why_ = why;
        return false;
    }
    // A control ready for a click: shown, enabled when a button, and standing still.
    bool settled(const engine::Control* control, const std::string& what) {
        if (control == nullptr) return wait("no " + what);
        if (!control->is_visible_in_tree()) return wait(what + " is hidden");
        if (const auto* button = dynamic_cast<const engine::BaseButton*>(control);
            button && button->is_disabled())
            return wait(what + " is disabled");
        return standing_still(control, what);
    }
    // A control no slide moves any more: the same place for a few frames in a row.
    bool standing_still(const engine::Control* control, const std::string& what) {
        if (control == nullptr) return wait("no " + what);
        const engine::Rect2 r = control->get_global_rect();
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
        if (!window_.click_on(control)) fail("could not click " + what + " (no control or no window)");
    }
    void fail(const std::string& why) {
        failure = "step \"" + (step_ < steps_.size() ? steps_[step_].name : std::string("?")) + "\" " + why;
        done_ = true;
        if (tree_ != nullptr) tree_->quit(1);
    }
    void screenshot(const std::string& name) {
        if (shot_dir_.empty()) return;
        const std::string path = shot_dir_ + "/road_window_" + name + ".png";
        if (window_.screenshot(path)) screenshots.push_back(path);
    }

    void build_steps() {
        steps_.push_back({"the main menu opens in a window",
                          [this] {
                              if (dynamic_cast<MainMenu*>(scene()) == nullptr) return wait("no main menu");
                              if (!window_.find()) return wait("no window");
                              return true;
                          },
                          [this] {
                              window_.xdo("windowsize " + window_.id() + " " + std::to_string(WINDOW_WIDTH) +
                                          " " + std::to_string(WINDOW_HEIGHT));
                          }});
        steps_.push_back({"the window takes its odd size and the intro plays out",
                          [this] {
                              auto* menu = dynamic_cast<MainMenu*>(scene());
                              if (menu == nullptr) return wait("the main menu went away");
                              output_size = engine::RenderServer::get_singleton()->get_output_size();
                              if (output_size != engine::Vector2i(WINDOW_WIDTH, WINDOW_HEIGHT))
                                  return wait("the game draws at " + std::to_string(output_size.x) + "x" +
                                              std::to_string(output_size.y));
                              if (gm() == nullptr || !gm()->game_opened)
                                  return wait("the intro is still playing");
                              return settled(menu->play_button, "Play");
                          },
                          [this] {
                              screenshot("menu");
                              click(dynamic_cast<MainMenu*>(scene())->play_button, "Play");
                          }});
        steps_.push_back({"Play leads to the party screen",
                          [this] {
                              auto* party = dynamic_cast<PartyScreen*>(scene());
                              if (party == nullptr) return wait("no party screen");
                              if (fading()) return wait("still fading");
                              return settled(
                                  dynamic_cast<engine::Control*>(party->get_node_or_null(MAP_BUTTON)),
                                  "the map 1 button");
                          },
                          [this] {
                              click(dynamic_cast<engine::Control*>(scene()->get_node_or_null(MAP_BUTTON)),
                                    "the map 1 button");
                          }});
        steps_.push_back({"the click picks map 1",
                          [this] {
                              auto* party = dynamic_cast<PartyScreen*>(scene());
                              if (party == nullptr) return wait("the party screen went away");
                              if (!party->current_map_resource || party->current_map_resource->map_id != 1)
                                  return wait("map 1 is not picked");
                              return settled(party->start_button, "Start");
                          },
                          [this] {
                              screenshot("party");
                              click(dynamic_cast<PartyScreen*>(scene())->start_button, "Start");
                          }});
        steps_.push_back({"Start leads into the battle with its HUD",
                          [this] {
                              if (dynamic_cast<BattleScene*>(scene()) == nullptr)
                                  return wait("no battle scene");
                              if (fading()) return wait("still fading");
                              CharacterManager* cm = director();
                              if (cm == nullptr || !cm->map_started || cm->heroes.empty())
                                  return wait("the battle has not started");
                              HUD* hud = HUD::live_instance();
                              if (hud == nullptr) return wait("no HUD");
                              return settled(hud->hire_button(), "the HUD's hire button");
                          },
                          [this] {
                              battle_map = gm()->current_map;
                              party_at_start = gm()->party_array.size();
                              screenshot("battle");
                              click(HUD::live_instance()->hire_button(), "the HUD's hire button");
                          }});
        steps_.push_back({"the hire button opens the tavern with its offers",
                          [this] {
                              HUD* hud = HUD::live_instance();
                              if (hud == nullptr || !hud->showing_tavern)
                                  return wait("the tavern is not open");
                              Tavern* t = tavern();
                              if (t == nullptr) return wait("no tavern");
                              PurchaseButton* card = t->buttons[0];
                              if (card == nullptr || card->hired || card->went_away)
                                  return wait("the first offer card is not on offer");
                              return settled(card->hire_button, "the first offer card's hire button");
                          },
                          [this] {
                              PurchaseButton* card = tavern()->buttons[0];
                              price = card->price;
                              // The run's first coins may not reach the price; the hire must be
                              // affordable for the click to buy.
                              if (gm()->coins < price) gm()->set_coin_balance(engine::Variant(price), true);
                              coins_before = gm()->coins;
                              supply_before = gm()->supply_current;
                              heroes_before = director()->heroes.size();
                              screenshot("tavern");
                              click(card->hire_button, "the first offer card's hire button");
                          }});
        steps_.push_back({"the click on the offer card hires its hero into the battle",
                          [this] {
                              CharacterManager* cm = director();
                              if (cm == nullptr) return wait("the battle went away");
                              heroes_after = cm->heroes.size();
                              coins_after = gm()->coins;
                              supply_after = gm()->supply_current;
                              if (heroes_after <= heroes_before)
                                  return wait("no hero joined (" + std::to_string(heroes_after) +
                                              " heroes, " + std::to_string(coins_after) + " coins)");
                              return true;
                          },
                          [this] { window_.key("Escape"); }});
        steps_.push_back({"the first Escape shuts the tavern",
                          [this] {
                              HUD* hud = HUD::live_instance();
                              if (hud == nullptr) return wait("no HUD");
                              if (hud->showing_tavern) return wait("the tavern is still open");
                              return standing_still(tavern(), "the tavern sliding away");
                          },
                          [this] { window_.key("Escape"); }});
        steps_.push_back({"the second Escape opens the pause menu",
                          [this] {
                              auto* pause =
                                  dynamic_cast<PauseMenu*>(tree_->get_root()->find_child("PauseMenu", true));
                              if (pause == nullptr) return wait("no pause menu");
                              return settled(pause->main_menu_button, "the pause menu's Main Menu");
                          },
                          [this] {
                              screenshot("pause");
                              auto* pause =
                                  dynamic_cast<PauseMenu*>(tree_->get_root()->find_child("PauseMenu", true));
                              click(pause->main_menu_button, "the pause menu's Main Menu");
                          }});
        steps_.push_back(
            {"Main Menu asks to confirm",
             [this] {
                 auto* pause = dynamic_cast<PauseMenu*>(tree_->get_root()->find_child("PauseMenu", true));
                 if (pause == nullptr) return wait("the pause menu went away");
                 if (pause->confirm_window == nullptr || !pause->confirm_window->is_visible_in_tree())
                     return wait("no confirmation shows");
                 return settled(pause->confirm_window->get_node_as<engine::Control>("YesButton"), "Yes");
             },
             [this] {
                 auto* pause = dynamic_cast<PauseMenu*>(tree_->get_root()->find_child("PauseMenu", true));
                 click(pause->confirm_window->get_node_as<engine::Control>("YesButton"), "Yes");
             }});
        steps_.push_back({"Yes shows the battle's statistics",
                          [this] {
                              StatsScreen* stats = stats_screen();
                              if (stats == nullptr) return wait("no statistics screen");
                              return settled(stats->continue_button, "the statistics' Continue");
                          },
                          [this] {
                              screenshot("stats");
                              click(stats_screen()->continue_button, "the statistics' Continue");
                          }});
        steps_.push_back({"Continue leads back to the main menu with the run reset",
                          [this] {
                              auto* menu = dynamic_cast<MainMenu*>(scene());
                              if (menu == nullptr) return wait("no main menu");
                              if (fading()) return wait("still fading");
                              return settled(menu->play_button, "Play");
                          },
                          [this] {
                              menu_in_battle = gm()->in_battle;
                              menu_game_active = gm()->game_active;
                              menu_party = gm()->party_array.size();
                              menu_coins = gm()->coins;
                              screenshot("menu_again");
                          }});
    }

    static constexpr const char* MAP_BUTTON = "UI/Root/BattleContent/MapList/MapButton1";

    GameWindow window_;
    GameServices* services_ = nullptr;
    engine::SceneTree* tree_ = nullptr;
    std::string shot_dir_;
    std::vector<Step> steps_;
    size_t step_ = 0;
    int64_t frame_ = 0, step_started_ = 0;
    std::string why_;
    engine::Rect2 settle_rect_;
    int settle_count_ = 0;
    bool done_ = false;
};

TEST(RoadWindow, OneRunFromTheMainMenuThroughABattleBackToTheMenuWithRealInput) {
    if (!have_window_tools()) GTEST_SKIP() << "Xvfb or xdotool missing";
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start on " << display.name();
    TempUserDir user;
    // As the game binary starts: its texts, then its scenes, seed and services, at the main menu.
    engine::TranslationServer::singleton().load_folder(
        engine::path::join(engine::path::data_dir(), "translations"));
    RoadWalk walk(display.name());
    const int code = run_game_window(
        display, std::string(GameManager::MAIN_MENU_SCENE),
        {"--seed", "3", "--fixed-fps", "60", "--seconds", std::to_string(ROAD_SECONDS)},
        [](engine::SceneTree&, GameServices& services) {
            // Every lesson seen, so that no lesson panel takes the pointer on the way.
            GameManager* gm = services.game_manager();
            for (const engine::Variant& lesson : gm->tutorial.keys())
                gm->tutorial.set(lesson, true);
        },
        [&walk](engine::SceneTree& tree, GameServices& services) { walk.frame(tree, services); });

    std::string road;
    for (const std::string& step : walk.reached)
        road += "\n  " + step;
    SCOPED_TRACE("steps taken:" + road);
    ASSERT_TRUE(walk.failure.empty()) << walk.failure;
    ASSERT_TRUE(walk.finished()) << "the road did not reach its end in " << ROAD_SECONDS
                                 << " s of game time: it stands at step \"" << walk.at() << "\"";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(walk.output_size, engine::Vector2i(WINDOW_WIDTH, WINDOW_HEIGHT));
    EXPECT_NE(WINDOW_WIDTH % 480, 0);
    EXPECT_EQ(walk.battle_map, 1) << "Start took map 1 into battle";
    EXPECT_EQ(walk.party_at_start, 5) << "the battle began with the starting party";
    EXPECT_EQ(walk.heroes_after, walk.heroes_before + 1) << "exactly one hero was hired";
    EXPECT_EQ(walk.coins_after, walk.coins_before - walk.price) << "the hero cost its price";
    EXPECT_EQ(walk.supply_after, walk.supply_before + 1) << "the hero took a place of the supply";
    EXPECT_FALSE(walk.menu_in_battle) << "back on the menu the run is reset";
    EXPECT_FALSE(walk.menu_game_active);
    EXPECT_EQ(walk.menu_party, 0);
    EXPECT_EQ(walk.menu_coins, 0);
    for (const std::string& shot : walk.screenshots)
        std::printf("screenshot: %s\n", shot.c_str());
}

} // namespace
} // namespace game
