// The battle's speed: the player's step reaches every unit and clock, a stop pauses the battle's
// own timers, a lesson slows the units alone while the waves keep their pace, and a step chosen during
// a lesson waits for the lesson to close.
#include <gtest/gtest.h>

#include <string>

#include "battle_cli.h"
#include "common/battle_session_test_support.h"
#include "common/io_test_support.h"
#include "engine/scene/timer.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "services/game_manager.h"

namespace game {
namespace {

class BattleSpeed : public ::testing::Test {
protected:
    void SetUp() override {
        BattleSession::Options o;
        o.seed = 3;
        o.speed_index = 1;
        session = std::make_unique<BattleSession>(o);
        std::string error;
        ASSERT_TRUE(session->start(error)) << error;
        // No lesson opens by itself: the lesson test opens its own.
        for (const engine::Variant& lesson : session->game_manager()->progress().tutorial.keys())
            session->game_manager()->progress().tutorial.set(lesson, true);
        for (int i = 0; i < 60 * 30 && !session->director()->map_started; ++i)
            session->step_frame();
        d = session->director();
        ASSERT_TRUE(d->map_started);
    }
    TempUserDir dir;
    std::unique_ptr<BattleSession> session;
    CharacterManager* d = nullptr;
};

TEST_F(BattleSpeed, EachStepScalesTheUnitsAndTheClocksAndAStopPausesTheBattlesTimers) {
    struct Case {
        int64_t index;
        double factor;
        bool paused;
    };
    const Case cases[] = {{5, 5.0, false}, {0, 0.0, true}, {2, 1.5, false}, {4, 3.5, false}, {1, 1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        d->new_game_speed(c.index);
        EXPECT_DOUBLE_EQ(d->current_speed_scale(), c.factor);
        for (const Hero* h : d->heroes())
            EXPECT_DOUBLE_EQ(h->presence().last_speed_scale(), c.factor);
        EXPECT_EQ(d->level_timer()->is_paused(), c.paused);
        EXPECT_EQ(d->final_boss_timer()->is_paused(), c.paused);
        EXPECT_EQ(d->kill_timer()->is_paused(), c.paused);
        if (!c.paused) {
            EXPECT_DOUBLE_EQ(d->level_timer()->get_wait_time(), 1.0 / std::max(c.factor, 0.25));
            EXPECT_DOUBLE_EQ(d->waves().spawn_wait_time(), d->waves().wave_spawn_gap());
        }
    }
    // Keeping the speed changes nothing.
    d->change_game_speed(CharacterManager::KEEP_SPEED);
    EXPECT_DOUBLE_EQ(d->current_speed_scale(), 1.0);
}

TEST_F(BattleSpeed, ALessonSlowsTheUnitsButNotTheWavesAndAStepChosenMeanwhileWaitsForItsEnd) {
    BattleStage* stage = scene_child<BattleStage>(*session);
    ASSERT_NE(stage, nullptr);
    GameManager* gm = session->game_manager();
    // The player's step, as the HUD sends it.
    auto step = [gm](int64_t index) {
        gm->battle().game_speed = index;
        gm->game_speed_changed.emit(index);
    };
    step(5);
    // A lesson opens: the units move at 15% of the chosen speed, the level clock keeps the speed.
    stage->tutorial_triggered(false);
    ASSERT_TRUE(stage->lesson_showing());
    EXPECT_DOUBLE_EQ(d->current_speed_scale(), 5.0);
    for (const Hero* h : d->heroes())
        EXPECT_NEAR(h->presence().last_speed_scale(), 5.0 * BattleStage::LESSON_SPEED_MULT, 1e-9);
    EXPECT_DOUBLE_EQ(d->level_timer()->get_wait_time(), 0.2);
    EXPECT_FALSE(d->level_timer()->is_paused());

    // The player steps down during the lesson: nothing moves yet.
    step(1);
    for (const Hero* h : d->heroes())
        EXPECT_NEAR(h->presence().last_speed_scale(), 5.0 * BattleStage::LESSON_SPEED_MULT, 1e-9);
    // The lesson closes: the chosen step applies in full.
    stage->tutorial_triggered(true);
    EXPECT_DOUBLE_EQ(d->current_speed_scale(), 1.0);
    for (const Hero* h : d->heroes())
        EXPECT_DOUBLE_EQ(h->presence().last_speed_scale(), 1.0);
    EXPECT_DOUBLE_EQ(d->level_timer()->get_wait_time(), 1.0);
}

} // namespace
} // namespace game
