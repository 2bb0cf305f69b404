// The units of the shipped game fight by the real tag rules: built through the composition root and the
// game's opening scene, a status on a unit changes what the unit does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/screens/lineup_showcase.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;

class GameTagRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameServices::register_scenes(registry);
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(harness->tree(),
                                                  GameServices::Options{std::string(engine::StoreFactory::FAKE)});
        harness->advance_frames(1);
        ASSERT_EQ(harness->set_scene(LineupShowcase::PATH), engine::OK);
        showcase = dynamic_cast<LineupShowcase*>(harness->get_scene());
        ASSERT_NE(showcase, nullptr);
    }
    void TearDown() override {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
    }
    Character* first(bool hero) {
        for (const LineupShowcase::Figure& f : showcase->get_figures())
            if (Character* unit = f.unit.get(); unit != nullptr && unit->is_hero() == hero) return unit;
        return nullptr;
    }

    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    LineupShowcase* showcase = nullptr;
};

TEST_F(GameTagRulesTest, EveryUnitOfTheOpeningSceneHasTheRealRules) {
    ASSERT_FALSE(showcase->get_figures().empty());
    for (const LineupShowcase::Figure& f : showcase->get_figures()) {
        Character* unit = f.unit.get();
        ASSERT_NE(unit, nullptr);
        EXPECT_NE(dynamic_cast<TagCheckManager*>(unit->tag_manager.get()), nullptr) << f.record;
    }
}

TEST_F(GameTagRulesTest, AStatusChangesTheUnitsSheetAndItsCharge) {
    Character* hero = first(true);
    ASSERT_NE(hero, nullptr);
    const double str_before = hero->get_char_stats().get(StringName("stats")).as_dictionary().get(StringName("str")).as_float();
    ASSERT_GT(str_before, 0.0);
    hero->add_forced_status("double_str", 5);
    const engine::Dictionary sheet = hero->get_char_stats();
    // The sheet rounds once after every factor, so the doubled stat is within one of twice the shown one.
    EXPECT_NEAR(sheet.get(StringName("stats")).as_dictionary().get(StringName("str")).as_float(), 2.0 * str_before, 1.0);

    // A stunned unit's bar stands still in its own frame loop; without the stun it fills.
    hero->active = true;
    hero->using_ability = false;
    hero->current_charge = 10.0;
    hero->add_forced_status("stun", 3);
    hero->frame_step(0.1);
    EXPECT_EQ(hero->current_charge, 10.0);
    hero->status_tags = hero->tag_manager->remove_status_tag(hero->status_tags, "stun");
    hero->frame_step(0.1);
    EXPECT_GT(hero->current_charge, 10.0);
}

TEST_F(GameTagRulesTest, PoisonTicksOnAMobOfTheGame) {
    Character* mob = first(false);
    ASSERT_NE(mob, nullptr);
    const double before = mob->current_health;
    ASSERT_GT(before, 0.0);
    mob->add_forced_status("poison", 3);
    ASSERT_TRUE(mob->status_tags.has(StringName("poison")));
    mob->status_tags = mob->tag_manager->process_status_tick(mob->passive_tags, mob->status_tags, mob->item_tags, 1.0);
    EXPECT_LT(mob->current_health, before);
    EXPECT_EQ(mob->status_tags.get(StringName("poison")).as_int(), 2);
}

TEST_F(GameTagRulesTest, UnitsMadeAfterTheRootIsGoneHaveNoRules) {
    harness.reset();
    services.reset();
    engine::SceneTree tree;
    Character* unit = tree.get_root()->create_child<Character>(Character::Kind::MOB);
    EXPECT_EQ(unit->tag_manager, nullptr);
}

} // namespace
} // namespace game
