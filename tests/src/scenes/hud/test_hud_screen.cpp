// The battle HUD as a player uses it, through the harness with simulated input: the speed steps and
// the pause toggle, the tavern slide, Escape closing the sheet, then the tavern, then opening the
// pause menu, the consumable buttons, and the defeat screen.
#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "services/audio_manager.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "engine/scene/animation_player.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_button.h"
#include "hud_test_support.h"
#include "interfaces/hud_windows_interface.h"
#include "resources/connection_faults.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace game {
namespace {

// A pause menu as the front end builds it: in front of the window stack while open; Escape closes it.
class FakePauseMenu : public engine::Control, public PauseMenuInterface {
public:
    explicit FakePauseMenu(GameManager* gm) : engine::Control("PauseMenu"), gm_(gm) {}
    void _enter_tree() override {
        engine::Control::_enter_tree();
        gm_->open_window(this);
    }
    void esc_pressed() override {
        gm_->close_window(this);
        pause_menu_closed.emit();
        queue_free();
    }

private:
    GameManager* gm_;
};

class FakeSheet : public engine::Control, public CharacterSheetInterface {
public:
    FakeSheet() : engine::Control("CharacterSheet") {}
    void set_hero_node(Hero*) override {}
    void set_hero_dict(const engine::Dictionary&, bool) override {}
    void stand_figure(std::unique_ptr<engine::Node>) override {}
    void go_away() override {
        sheet_closed.emit();
        queue_free();
    }
};

engine::Vector2 centre(const engine::Control* c) {
    const engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
}

class HudScreenTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        registry.register_scene(PauseMenuInterface::PATH,
                                [state = gm] { return std::make_unique<FakePauseMenu>(state); });
        registry.register_scene(CharacterSheetInterface::PATH, [] { return std::make_unique<FakeSheet>(); });
        // The HUD on its own: it keeps its stand-in tavern, whose calls the tests read. A HUD without
        // its tavern says so.
        registry.unregister_scene(HUD::TAVERN_PATH);
        gm->battle().in_battle = true;
        auto scene = std::make_unique<engine::Node>("BattleScreen");
        scene->create_child<HUD>(HUD::Services{gm, services->audio_manager(), services->run_hud_slot(),
                                               &harness->tree().textures(), &harness->tree().translations()});
        {
            engine::LogCapture log;
            harness->set_scene(std::move(scene));
            harness->advance_frames(2);
            EXPECT_TRUE(log.has_error("no tavern scene")) << "the missing tavern is an error";
        }
        hud = services->run_hud();
        ASSERT_NE(hud, nullptr);
    }
    void set_setting(std::string_view key, bool value) {
        gm->settings().set(engine::Variant(engine::StringName(key)), value);
        gm->settings_changed.emit();
    }
    NullTavern& tavern() { return *dynamic_cast<NullTavern*>(hud->tavern()); }
    bool paused() { return harness->tree().is_paused(); }

    HUD* hud = nullptr;
};

TEST_F(HudScreenTest, TheHudMovesToTheRootAndIsTheBottomWindow) {
    EXPECT_EQ(hud->get_parent(), harness->tree().get_root());
    EXPECT_EQ(hud->get_name(), "HUD");
    ASSERT_EQ(gm->session().windows_open.size(), 1u);
    EXPECT_EQ(gm->front_window(), static_cast<WindowInterface*>(hud));
    EXPECT_EQ(gm->hud.get(), static_cast<HudInterface*>(hud));
    // A second HUD a later screen places removes itself.
    auto* again = harness->get_scene()->create_child<HUD>(
        HUD::Services{gm, services->audio_manager(), services->run_hud_slot(), &harness->tree().textures(),
                      &harness->tree().translations()});
    harness->advance_frames(1);
    EXPECT_EQ(services->run_hud(), hud);
    EXPECT_NE(again, hud);
    EXPECT_EQ(harness->tree().get_nodes_in_group(engine::StringName("hud")).size(), 1u);
}

// A HUD made over the game state without the run's slot cannot tell the run's HUD: it is reported.
TEST_F(HudScreenTest, AHudWithoutTheRunsSlotIsReported) {
    ConnectionFaults::clear();
    {
        engine::LogCapture log;
        harness->get_scene()->create_child<HUD>(HUD::Services{gm, services->audio_manager(), nullptr,
                                                              &harness->tree().textures(),
                                                              &harness->tree().translations()});
        harness->advance_frames(1);
    }
    bool reported = false;
    for (const ConnectionFaults::Fault& fault : ConnectionFaults::faults())
        reported |= fault.what == "run's HUD slot" && fault.where == "HUD";
    EXPECT_TRUE(reported) << ConnectionFaults::describe();
    EXPECT_EQ(services->run_hud(), hud) << "the run keeps its own HUD";
    ConnectionFaults::clear();
}

// A left press goes one step up and wraps to 0 past the highest step, a right press one step down
// and wraps to the highest; "faster_speeds" opens steps 3 and 4.
TEST_F(HudScreenTest, SpeedStepsGoRoundWithThePointer) {
    struct Case {
        bool faster;
        engine::MouseButton button;
        std::vector<int64_t> steps;
    };
    const Case cases[] = {
        {false, engine::MOUSE_BUTTON_LEFT, {1, 2, 0, 1}},
        {false, engine::MOUSE_BUTTON_RIGHT, {2, 1, 0, 2}},
        {true, engine::MOUSE_BUTTON_LEFT, {1, 2, 3, 4, 0}},
        {true, engine::MOUSE_BUTTON_RIGHT, {4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.faster << " " << c.button);
        set_setting(keys::setting::FASTER_SPEEDS, c.faster);
        hud->on_game_speed_pressed(0);
        for (int64_t step : c.steps) {
            harness->click(centre(hud->speed_button()), c.button);
            EXPECT_EQ(hud->current_speed, step);
            EXPECT_EQ(hud->speed_icon_step(), step);
            EXPECT_EQ(gm->battle().game_speed, step + 1);
        }
    }
}

// With the pause toggle on, the speed stays 0 while the button still changes its icon; releasing
// the toggle applies the chosen step. The pause key flips the toggle, but not while the tree is
// paused (the tavern is open).
TEST_F(HudScreenTest, PauseToggleHoldsTheChosenStep) {
    hud->on_game_speed_pressed(0);
    harness->tap_key(engine::KEY_SPACE);
    EXPECT_TRUE(hud->pause_speed_button()->is_pressed());
    EXPECT_EQ(gm->battle().game_speed, 0);
    EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), 0.0);
    EXPECT_TRUE(tavern().paused);
    harness->click(centre(hud->speed_button()));
    EXPECT_EQ(hud->speed_icon_step(), 1);
    EXPECT_EQ(gm->battle().game_speed, 0) << "a step chosen while paused waits";
    harness->click(centre(hud->pause_speed_button()));
    EXPECT_FALSE(hud->pause_speed_button()->is_pressed());
    EXPECT_EQ(gm->battle().game_speed, 2);
    EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), 1.0);
    EXPECT_FALSE(tavern().paused);

    harness->click(centre(hud->hire_button()));
    ASSERT_TRUE(hud->showing_tavern);
    harness->tap_key(engine::KEY_P);
    EXPECT_FALSE(hud->pause_speed_button()->is_pressed())
        << "the pause key does nothing while the tree is paused";
    EXPECT_EQ(gm->battle().game_speed, 2);
}

TEST_F(HudScreenTest, TheHireButtonSlidesTheTavernOpenAndShut) {
    int opened = 0, closed = 0;
    hud->tavern_opened.connect([&] { ++opened; });
    hud->tavern_closed.connect([&] { ++closed; });
    harness->click(centre(hud->hire_button()));
    EXPECT_TRUE(hud->showing_tavern);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(paused()) << "the battle stands still while the player shops";
    EXPECT_TRUE(tavern().paused);
    EXPECT_EQ(dynamic_cast<LocalizedLabel*>(hud->hire_button()->get_child(0))->get_tr_key(), "Close");
    harness->advance_seconds(HUD::TAVERN_SLIDE_SEC + 0.05);
    EXPECT_EQ(hud->tavern_holder()->get_position(), hud->tavern_extended) << "the slide runs while paused";
    harness->click(centre(hud->hire_button()));
    EXPECT_FALSE(hud->showing_tavern);
    EXPECT_FALSE(paused());
    EXPECT_FALSE(tavern().paused);
    EXPECT_EQ(dynamic_cast<LocalizedLabel*>(hud->hire_button()->get_child(0))->get_tr_key(), "Hire");
    EXPECT_EQ(closed, 0);
    harness->advance_seconds(HUD::TAVERN_CLOSED_DELAY_SEC + 0.05);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(hud->tavern_holder()->get_position(), hud->tavern_origin);
    // The tavern's restock clock fills the progress bar.
    tavern().new_time.emit(42);
    EXPECT_DOUBLE_EQ(hud->refresh_progress()->get_value(), 42.0);
}

// Escape closes an open sheet only; with the tavern open it shuts the tavern; with nothing open it
// opens the pause menu, whose own Escape closes it again.
TEST_F(HudScreenTest, EscapeClosesTheSheetThenTheTavernThenOpensThePauseMenu) {
    hud->show_character_sheet(static_cast<Hero*>(nullptr));
    ASSERT_NE(hud->current_sheet(), nullptr);
    EXPECT_TRUE(paused());
    EXPECT_TRUE(hud->ui_block()->is_visible());
    harness->tap_key(engine::KEY_ESCAPE);
    EXPECT_EQ(hud->current_sheet(), nullptr);
    EXPECT_FALSE(paused());
    EXPECT_FALSE(hud->ui_block()->is_visible());
    EXPECT_EQ(hud->pause_menu(), nullptr);

    harness->click(centre(hud->hire_button()));
    ASSERT_TRUE(hud->showing_tavern);
    harness->tap_key(engine::KEY_ESCAPE);
    EXPECT_FALSE(hud->showing_tavern);
    EXPECT_EQ(hud->pause_menu(), nullptr);
    EXPECT_FALSE(paused());

    harness->tap_key(engine::KEY_ESCAPE);
    ASSERT_NE(hud->pause_menu(), nullptr);
    EXPECT_TRUE(paused());
    EXPECT_NE(gm->front_window(), static_cast<WindowInterface*>(hud));
    harness->tap_key(engine::KEY_ESCAPE);
    harness->advance_frames(1);
    EXPECT_EQ(hud->pause_menu(), nullptr);
    EXPECT_FALSE(paused());
    EXPECT_EQ(gm->front_window(), static_cast<WindowInterface*>(hud));
}

TEST_F(HudScreenTest, ClosingThePauseMenuOverAnOpenTavernKeepsTheGamePaused) {
    harness->click(centre(hud->hire_button()));
    hud->pause_game(true);
    ASSERT_NE(hud->pause_menu(), nullptr);
    harness->tap_key(engine::KEY_ESCAPE);
    EXPECT_EQ(hud->pause_menu(), nullptr);
    EXPECT_TRUE(paused());
    harness->tap_key(engine::KEY_ESCAPE);
    EXPECT_FALSE(hud->showing_tavern);
    EXPECT_FALSE(paused());
}

// In battle each consumable button is enabled exactly when its consumable is owned; outside battles
// the row is hidden. Pressing an owned one spends it.
TEST_F(HudScreenTest, ConsumableButtonsFollowTheOwnedConsumables) {
    gm->run().owned_consumables = {true, false, true};
    hud->entered_battle();
    EXPECT_TRUE(hud->consumable_row()->is_visible());
    const bool enabled[3] = {true, false, true};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(!hud->consumable_button(i)->is_disabled(), enabled[i]) << i;
    harness->click(centre(hud->consumable_button(1)));
    EXPECT_EQ(gm->run().owned_consumables, (std::array<bool, 3>{true, false, true}));
    hud->update_consumable(1, true);
    EXPECT_FALSE(hud->consumable_button(1)->is_disabled());
    hud->left_battle();
    EXPECT_FALSE(hud->consumable_row()->is_visible());
}

// The two auto-buy switches write the autoplay settings the tavern's autoplay reads.
TEST_F(HudScreenTest, AutoBuySwitchesWriteTheAutoplaySettings) {
    auto* hero = dynamic_cast<engine::Button*>(hud->find_child("AutoHero"));
    auto* item = dynamic_cast<engine::Button*>(hud->find_child("AutoItem"));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(item, nullptr);
    harness->click(centre(hero));
    EXPECT_TRUE(
        gm->setup().autoplay_settings.get(engine::StringName(keys::autoplay::AUTO_HERO), false).as_bool());
    EXPECT_FALSE(
        gm->setup().autoplay_settings.get(engine::StringName(keys::autoplay::AUTO_ITEM), false).as_bool());
    harness->click(centre(item));
    harness->click(centre(hero));
    EXPECT_FALSE(
        gm->setup().autoplay_settings.get(engine::StringName(keys::autoplay::AUTO_HERO), true).as_bool());
    EXPECT_TRUE(
        gm->setup().autoplay_settings.get(engine::StringName(keys::autoplay::AUTO_ITEM), false).as_bool());
}

TEST_F(HudScreenTest, CountersShowTheResources) {
    gm->change_resource("coins", 150);
    EXPECT_EQ(hud->coin_label()->get_text(), std::to_string(gm->resources().coins));
    gm->supply_changed.emit(7, 20);
    EXPECT_EQ(hud->hero_count_label()->get_text(), "7 / 20");
    EXPECT_EQ(hud->resource_label(3)->get_text(), "7 / 20");
    gm->wood_changed.emit(12);
    gm->ore_changed.emit(3);
    EXPECT_EQ(hud->resource_label(1)->get_text(), "12");
    EXPECT_EQ(hud->resource_label(2)->get_text(), "3");
}

// Coins picked up one by one while a frame runs, as loot lands: once the frame is over both counters
// show the last amount, and a change made between frames shows at once.
class CoinPicker : public engine::Node {
public:
    explicit CoinPicker(GameManager* gm) : engine::Node("CoinPicker"), gm_(gm) { set_process(true); }
    void _process(double) override {
        for (int i = 0; i < pickups; ++i)
            gm_->change_resource("coins", 7);
        pickups = 0;
    }
    int pickups = 0;

private:
    GameManager* gm_;
};

TEST_F(HudScreenTest, CoinsPickedUpInAFrameShowTheLastAmountOnceItEnds) {
    auto* picker = harness->get_scene()->create_child<CoinPicker>(gm);
    harness->advance_frames(1);
    const int64_t start = gm->resources().coins;
    picker->pickups = 5;
    harness->advance_frames(1);
    EXPECT_EQ(gm->resources().coins, start + 35);
    EXPECT_EQ(hud->coin_label()->get_text(), std::to_string(start + 35));
    EXPECT_EQ(hud->resource_label(0)->get_text(), std::to_string(start + 35));
    gm->change_resource("coins", -10);
    EXPECT_EQ(hud->coin_label()->get_text(), std::to_string(start + 25));
    EXPECT_EQ(hud->resource_label(0)->get_text(), std::to_string(start + 25));
    picker->pickups = 2;
    harness->advance_frames(1);
    EXPECT_EQ(hud->coin_label()->get_text(), std::to_string(start + 39));
    EXPECT_EQ(hud->resource_label(0)->get_text(), std::to_string(start + 39));
}

// The loss is reported twice (the last hero's death and the empty party): one defeat screen. A click
// jumps its animation ahead.
TEST_F(HudScreenTest, ALostBattleShowsTheDefeatScreenOnce) {
    hud->show_character_sheet(static_cast<Hero*>(nullptr));
    hud->show_game_over();
    hud->show_game_over();
    EXPECT_EQ(hud->defeat_plays, 1);
    EXPECT_EQ(hud->current_sheet(), nullptr);
    EXPECT_EQ(hud->animation_player()->get_current_animation(), engine::StringName("defeat"));
    harness->advance_frames(2);
    EXPECT_TRUE(hud->defeat_screen()->is_visible());
    EXPECT_TRUE(hud->quit_button()->is_visible());
    harness->click(engine::Vector2(100, 100));
    harness->advance_frames(2);
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/hud_defeat_alone.png");
    EXPECT_GE(hud->animation_player()->get_current_animation_position(), 5.0);
}

} // namespace
} // namespace game
namespace game {
namespace {

// The top bar in the languages whose words run longest or use other scripts: every caption fits its
// button, no two shown buttons overlap, the tavern's open state reads one Close over both places, and
// the auto-buy switches show what they buy.
TEST_F(HudScreenTest, TopBarCaptionsFitAndNoButtonsOverlapInEveryLocale) {
    const engine::Control* buttons[] = {hud->hire_button(), hud->roster_button(), hud->speed_button(),
                                        hud->pause_speed_button()};
    auto check = [&](const std::string& when) {
        for (const engine::Control* b : {hud->hire_button(), hud->roster_button()}) {
            if (!b->is_visible_in_tree()) continue;
            auto* caption = dynamic_cast<const LocalizedLabel*>(b->get_child(0));
            ASSERT_NE(caption, nullptr);
            EXPECT_FALSE(caption->get_text().empty()) << when;
            EXPECT_LE(caption->get_minimum_size().x, b->get_size().x + 0.5f)
                << when << ": \"" << caption->get_text() << "\" runs out of " << b->get_name();
        }
        for (size_t i = 0; i < std::size(buttons); ++i)
            for (size_t k = i + 1; k < std::size(buttons); ++k)
                if (buttons[i]->is_visible_in_tree() && buttons[k]->is_visible_in_tree()) {
                    EXPECT_FALSE(buttons[i]->get_global_rect().intersects(buttons[k]->get_global_rect()))
                        << when << ": " << buttons[i]->get_name() << " and " << buttons[k]->get_name();
                }
    };
    for (const char* locale : {"en", "de", "ru", "fr", "ja", "zh"}) {
        engine::TranslationServer::singleton().set_locale(locale);
        harness->advance_frames(2);
        check(std::string(locale) + ", closed");
        harness->click(centre(hud->hire_button()));
        harness->advance_frames(2);
        ASSERT_TRUE(hud->showing_tavern);
        EXPECT_FALSE(hud->roster_button()->is_visible_in_tree()) << "one Close, not two side by side";
        EXPECT_GT(hud->hire_button()->get_size().x, HUD::TOP_BUTTON_WIDTH);
        check(std::string(locale) + ", open");
        harness->click(centre(hud->hire_button()));
        harness->advance_seconds(HUD::TAVERN_CLOSED_DELAY_SEC + 0.1);
        EXPECT_TRUE(hud->roster_button()->is_visible_in_tree());
        EXPECT_FLOAT_EQ(hud->hire_button()->get_size().x, HUD::TOP_BUTTON_WIDTH);
    }
    engine::TranslationServer::singleton().set_locale("en");
    for (const char* name : {"AutoHero", "AutoItem"}) {
        auto* toggle = dynamic_cast<engine::Button*>(hud->find_child(name, true));
        ASSERT_NE(toggle, nullptr) << name;
        EXPECT_TRUE(toggle->get_icon()) << name << " shows what it buys";
        EXPECT_FALSE(toggle->get_tooltip_text().empty()) << name;
    }
}

} // namespace
} // namespace game
