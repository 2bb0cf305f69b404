// The battle stage in the game built through its composition root: the stage made from its scene
// follows the game state's shakes, glossary, settings and speed broadcasts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_root_test_support.h"
#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "scenes/managers/tutorial_manager.h"
#include "scenes/objects/battle_background.h"
#include "scenes/objects/battle_camera.h"
#include "scenes/objects/battle_input.h"
#include "scenes/objects/faded_rect.h"
#include "scenes/objects/game_speed_control.h"
#include "scenes/screens/battle_stage.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Variant;
using engine::Vector2;

class BattleStageGameTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(harness->set_scene(BattleStage::PATH), engine::OK);
        stage = dynamic_cast<BattleStage*>(harness->get_scene());
        ASSERT_NE(stage, nullptr);
    }
    void TearDown() override {
        // The stage is shown here without its battle: its figures and its lessons, handed no director,
        // say so, and nothing else went unconnected.
        for (const ConnectionFaults::Fault& f : ConnectionFaults::faults())
            EXPECT_TRUE(f.where + " / " + f.what == "the battle's figures / battle director" ||
                        f.where + " / " + f.what == "battle tutorial / battle director")
                << f.where << " / " << f.what;
        ConnectionFaults::clear();
        GameRootTest::TearDown();
    }
    void set_setting(std::string_view key, Variant value) {
        gm->settings().set(Variant(engine::StringName(key)), value);
        gm->settings_changed.emit();
    }

    BattleStage* stage = nullptr;
};

// The game state's screen shake reaches the stage's camera unless the player switched shakes off;
// the glossary suspends the stage's picker; the setting thins the backdrop's ambient events.
TEST_F(BattleStageGameTest, GameStateReachesTheStage) {
    gm->screen_shake(0.5);
    EXPECT_DOUBLE_EQ(stage->camera()->trauma, 0.5);
    harness->advance_seconds(1.0);
    EXPECT_DOUBLE_EQ(stage->camera()->trauma, 0.0);
    set_setting(keys::setting::DISABLE_SCREEN_SHAKE, Variant(true));
    gm->screen_shake(0.5);
    EXPECT_DOUBLE_EQ(stage->camera()->trauma, 0.0);

    gm->glossary_opened.emit();
    EXPECT_TRUE(stage->input()->disabled);
    gm->glossary_closed.emit();
    EXPECT_FALSE(stage->input()->disabled);

    // A fresh profile gets the first lesson from the stage's timer, and the profile keeps its flag.
    EXPECT_FALSE(gm->progress()
                     .tutorial.get(Variant(engine::StringName(keys::tutorial::MOVE_CHARACTERS)), true)
                     .as_bool());
    harness->advance_seconds(BattleStage::TUTORIAL_TIMER_SEC);
    EXPECT_TRUE(stage->tutorial_manager()->tutorial_active);
    EXPECT_TRUE(gm->progress()
                    .tutorial.get(Variant(engine::StringName(keys::tutorial::MOVE_CHARACTERS)), false)
                    .as_bool());

    set_setting(keys::setting::REDUCE_BG_EFFECTS, Variant(0.0));
    stage->set_background(4);
    harness->advance_frames(1);
    EXPECT_TRUE(stage->background()->effect_timer()->is_stopped());
    EXPECT_EQ(stage->background()->foreground_image(), "temple_foreground_final");
}

// Every speed index reaches the battle as its factor (the battle scales its units and timers by it
// itself), while the tree's game clock only stops at index 0, so nothing is scaled twice; the speed
// steps go round with the pointer, the pause key pauses and resumes at the chosen step; after a slow
// motion the engine speed comes back.
TEST_F(BattleStageGameTest, SpeedStepsScaleTheBattle) {
    for (const Variant& lesson : gm->progress().tutorial.keys()) // a player who has seen every lesson
        gm->progress().tutorial.set(lesson, true);
    auto* timer = stage->create_child<engine::Timer>("GameTimer");
    timer->set_clock(engine::Clock::GAME);
    for (int64_t index = 0; index < static_cast<int64_t>(GameManager::GAME_SPEEDS.size()); ++index) {
        SCOPED_TRACE(index);
        gm->battle().game_speed = index;
        gm->game_speed_changed.emit(index);
        const double running = index == 0 ? 0.0 : 1.0;
        EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), running);
        timer->start(10.0);
        harness->advance_seconds(1.0);
        EXPECT_NEAR(10.0 - timer->get_time_left(), running, 0.02);
    }
    GameSpeedControl* speed = stage->speed_control();
    const Vector2 button = speed->get_position() + Vector2(10, 6);
    // Normal speeds go round 1.0, 1.5, 2.0; with "faster_speeds" up to 5.0; a right press goes back.
    speed->on_game_speed_pressed(0);
    const double expected_left[] = {1.5, 2.0, 1.0};
    for (double factor : expected_left) {
        harness->click(button);
        EXPECT_DOUBLE_EQ(GameSpeedControl::factor_of(gm->battle().game_speed), factor);
        EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), 1.0);
    }
    set_setting(keys::setting::FASTER_SPEEDS, Variant(true));
    harness->click(button, engine::MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(gm->battle().game_speed, 5);
    EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), 1.0);

    harness->tap_key(engine::KEY_SPACE);
    EXPECT_EQ(gm->battle().game_speed, 0);
    EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), 0.0);
    EXPECT_FLOAT_EQ(stage->faded_rect()->opacity(), 1.0f) << "the field dims while paused";
    harness->click(button); // a step chosen while paused waits for the resume
    EXPECT_EQ(gm->battle().game_speed, 0);
    EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), 0.0);
    harness->tap_key(engine::KEY_P);
    EXPECT_EQ(gm->battle().game_speed, 1);
    EXPECT_DOUBLE_EQ(harness->tree().get_game_speed(), 1.0);
    EXPECT_FLOAT_EQ(stage->faded_rect()->opacity(), 0.0f);

    gm->change_engine_speed(0.28);
    EXPECT_DOUBLE_EQ(harness->tree().get_time_scale(), 0.28);
    gm->change_engine_speed(GameManager::DEFAULT_GAME_SPEED);
    EXPECT_DOUBLE_EQ(harness->tree().get_time_scale(), 1.0);
}

} // namespace
} // namespace game
