// The battle's visuals in the game built through its composition root: a battle made from its scene
// plays every hit's visual through the pooled ability effect, a boss's special request becomes the
// telegraphed attack, and an evolving hero's banner is the synergy pop-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "interfaces/battle_director_interface.h"
#include "scenes/characters/character.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/objects/ability_effect.h"
#include "scenes/objects/special_ability.h"
#include "scenes/objects/synergy_effect.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

EffectManager* find_effects(engine::Node* node) {
    if (auto* fx = dynamic_cast<EffectManager*>(node)) return fx;
    for (engine::Node* child : node->get_children())
        if (EffectManager* fx = find_effects(child)) return fx;
    return nullptr;
}

using GameEffectsTest = GameRootTest;

TEST_F(GameEffectsTest, ABattlesHitVisualsArePooledAbilityEffects) {
    std::unique_ptr<engine::Node> scene = registry.instantiate(BattleScene::PATH);
    ASSERT_NE(scene, nullptr);
    EffectManager* effects = find_effects(scene.get());
    ASSERT_NE(effects, nullptr) << "the battle scene has the game's effect manager";
    // A full field's effects are made over the stage's first frames, not with the stage; one asked for
    // before is made then, and those made ahead join the pool as hits need them.
    EXPECT_EQ(effects->made_ahead_count(), 0u);
    EXPECT_EQ(effects->pool_size(), 0u);
    auto* unit = scene->create_child<Character>(Character::Kind::MOB);
    effects->spawn_fx(engine::StringName("slash"), nullptr, unit, 0, 1.0, 0, engine::StringName(), -1, false,
                      -1, false);
    ASSERT_EQ(effects->pool_size(), 1u);
    EXPECT_TRUE(effects->make_some_ahead(EffectManager::EFFECTS_PER_FRAME));
    EXPECT_EQ(effects->made_ahead_count(), EffectManager::EFFECTS_PER_FRAME);
    effects->spawn_fx(engine::StringName("slash"), nullptr, unit, 0, 1.0, 0, engine::StringName(), -1, false,
                      -1, false);
    ASSERT_EQ(effects->pool_size(), 2u);
    EXPECT_EQ(effects->made_ahead_count(), EffectManager::EFFECTS_PER_FRAME - 1);
    bool made_ability_effect = false;
    for (engine::Node* child : effects->get_children())
        made_ability_effect = made_ability_effect || dynamic_cast<AbilityEffect*>(child) != nullptr;
    EXPECT_TRUE(made_ability_effect);
}

TEST_F(GameEffectsTest, ASpecialRequestPlaysTheTelegraphedAttack) {
    // The battle's director hands this to every unit it spawns.
    const SpecialSceneFactory* factory = services->battle_makers().special_scenes;
    ASSERT_NE(factory, nullptr);
    SpecialSceneSetup setup;
    setup.animation = engine::StringName("boss_bomb");
    setup.ability_impact_token = 7;
    std::unique_ptr<engine::Node> attack = factory->instantiate(setup);
    auto* special = dynamic_cast<SpecialAbility*>(attack.get());
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->ability_impact_token, 7);
    EXPECT_EQ(special->animation, engine::StringName("boss_bomb"));
}

TEST_F(GameEffectsTest, TheEvolveBannerIsTheSynergyPopUp) {
    std::unique_ptr<engine::Node> banner = registry.instantiate(SynergyEffect::PATH);
    EXPECT_NE(dynamic_cast<SynergyEffect*>(banner.get()), nullptr);
}

} // namespace
} // namespace game
