// The battle stage's objects work with the game state their maker hands them. One that was handed
// none reports it as a connection fault when it enters the tree, and never takes up the game state
// that happens to stand in the same tree.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/scene_test_support.h"
#include "engine/core/log_capture.h"
#include "resources/connection_faults.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/tutorial_manager.h"
#include "scenes/objects/battle_background.h"
#include "scenes/objects/battle_input.h"
#include "scenes/objects/game_speed_control.h"
#include "scenes/screens/battle_stage.h"
#include "services/game_manager.h"

namespace game {
namespace {

class HandedGameStateTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ConnectionFaults::clear();
        gm = root()->create_child<GameManager>();
        gm->settings() = GameManager::init_settings();
    }
    void TearDown() override {
        ConnectionFaults::clear();
        SceneTest::TearDown();
    }
    bool reported(const std::string& where) const {
        for (const ConnectionFaults::Fault& f : ConnectionFaults::faults())
            if (f.where == where && f.what == "game state") return true;
        return false;
    }

    GameManager* gm = nullptr;
};

TEST_F(HandedGameStateTest, AnObjectMadeWithoutTheGameStateReportsItWhenItEntersTheTree) {
    struct Row {
        const char* where;
        std::function<std::unique_ptr<engine::Node>()> make;
    };
    const Row rows[] = {
        {"BattleInput", [] { return std::make_unique<BattleInput>(); }},
        {"BattleBackground", [] { return std::make_unique<BattleBackground>(); }},
        {"GameSpeedControl", [] { return std::make_unique<GameSpeedControl>(); }},
        {"EffectManager", [] { return std::make_unique<EffectManager>(); }},
        {"TutorialManager", [] { return std::make_unique<TutorialManager>(); }},
        {"BattleStage", [] { return std::make_unique<BattleStage>(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        ConnectionFaults::clear();
        engine::LogCapture log;
        root()->add_child(row.make());
        EXPECT_TRUE(reported(row.where)) << ConnectionFaults::describe();
        EXPECT_FALSE(log.texts(engine::LogKind::ERROR).empty()) << "the fault is a logged error";
    }
}

// A picker handed nothing does not follow the tree's game state: the glossary opening there leaves it
// as it was. Handed the game state, the same picker is suspended by it.
TEST_F(HandedGameStateTest, APickerFollowsOnlyTheGameStateItWasHanded) {
    engine::LogCapture log;
    auto* bare = root()->create_child<BattleInput>();
    auto made = std::make_unique<BattleInput>();
    made->set_game_manager(gm);
    auto* handed = root()->add_child(std::move(made));
    gm->glossary_opened.emit();
    EXPECT_FALSE(bare->disabled);
    EXPECT_TRUE(handed->disabled);
    EXPECT_TRUE(reported("BattleInput"));
}

// The stage hands its game state to every part it made, the lessons too.
TEST_F(HandedGameStateTest, TheStageHandsItsGameStateToEachOfItsParts) {
    auto made = std::make_unique<BattleStage>();
    made->set_game_manager(gm);
    BattleStage* stage = root()->add_child(std::move(made));
    frames(1);
    ASSERT_NE(stage->tutorial_manager(), nullptr);
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
    gm->glossary_opened.emit();
    EXPECT_TRUE(stage->input()->disabled);
}

} // namespace
} // namespace game
