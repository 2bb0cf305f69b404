// The battle's context in the game built through its composition root: every battle the scene registry
// makes is made with the game's services and starts with its whole context filled; once the root has
// gone, the registry's battle is a plain one again, which reports the makers it lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "interfaces/adventure_loot_interface.h"
#include "resources/char_class.h"
#include "resources/connection_faults.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/managers/battle_context.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/special_ability.h"
#include "scenes/screens/battle_scene.h"
#include "services/adventure_manager.h"
#include "services/audio_manager.h"

namespace game {
namespace {

using BattleContextGameTest = GameRootTest;

TEST_F(BattleContextGameTest, ARegisteredBattleIsMadeWithTheGamesServicesAndAWholeContext) {
    ConnectionFaults::clear();
    std::unique_ptr<engine::Node> node = registry.instantiate(BattleScene::PATH);
    auto* battle = dynamic_cast<BattleScene*>(node.get());
    ASSERT_NE(battle, nullptr);
    const BattleContext& context = battle->context();
    EXPECT_TRUE(context.missing().empty());
    EXPECT_EQ(context.game, gm);
    EXPECT_EQ(context.audio, static_cast<AudioManagerInterface*>(services->audio_manager()));
    EXPECT_EQ(context.director, battle->director());
    EXPECT_EQ(context.hud, battle->hud());
    EXPECT_EQ(context.stage, battle->stage());
    EXPECT_NE(context.texts, nullptr);
    EXPECT_NE(context.camera, nullptr);
    EXPECT_NE(context.notifications, nullptr);
    EXPECT_TRUE(context.loot_manager);
    EXPECT_EQ(context.special_scenes, &SpecialAttackFactory::instance());
    // The director works with the same context.
    EXPECT_EQ(battle->director()->services().game, gm);
    EXPECT_EQ(battle->director()->services().stage, battle->stage());
    EXPECT_EQ(battle->director()->services().special_scenes, &SpecialAttackFactory::instance());
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
}

TEST_F(BattleContextGameTest, AContextWithoutSpecialScenesIsMissingThem) {
    std::unique_ptr<BattleScene> battle = services->make_battle();
    ASSERT_NE(battle, nullptr);
    BattleContext context = battle->context();
    context.special_scenes = nullptr;
    const std::vector<std::string_view> missing = context.missing();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "special scenes"), missing.end());
}

TEST_F(BattleContextGameTest, TheBattleReadsTheAdventureServicesLootAndAContextWithoutItIsMissingIt) {
    std::unique_ptr<BattleScene> battle = services->make_battle();
    ASSERT_NE(battle, nullptr);
    BattleContext context = battle->context();
    EXPECT_EQ(context.adventure_loot, static_cast<AdventureLootInterface*>(services->adventure_manager()));
    EXPECT_EQ(battle->director()->adventure_loot(), context.adventure_loot) << "the drops read it there";
    context.adventure_loot = nullptr;
    const std::vector<std::string_view> missing = context.missing();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "adventure loot"), missing.end());
}

// Every draw of the battle takes the root's one set of streams: the game state holds them, the context
// and the director hand them on; a context without them is missing them.
TEST_F(BattleContextGameTest, TheBattleDrawsFromTheRootsStreamsAndAContextWithoutThemIsMissingThem) {
    std::unique_ptr<BattleScene> battle = services->make_battle();
    ASSERT_NE(battle, nullptr);
    RNG* streams = &services->rng();
    EXPECT_EQ(gm->rng(), streams);
    EXPECT_EQ(battle->context().rng, streams);
    EXPECT_EQ(battle->director()->random(), streams) << "the units reach them through their director";
    BattleContext context = battle->context();
    context.rng = nullptr;
    const std::vector<std::string_view> missing = context.missing();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "random streams"), missing.end());
}

// The streams are the root's and the game state's alike: the game state keeps drawing from them after
// the root has gone, and a new root's streams are its own.
TEST_F(BattleContextGameTest, TheStreamsOutliveTheRootAndEachRootHasItsOwn) {
    RNG* streams = &services->rng();
    services->seed(31);
    RNG replay;
    replay.set_seed(31);
    services.reset();
    ASSERT_EQ(gm->rng(), streams);
    EXPECT_EQ(gm->rng()->randi(RNG::SHOP), replay.randi(RNG::SHOP));
    engine::SceneRegistry other_registry;
    GameServices::register_scenes(other_registry);
    engine::testing::Harness::Options tree_options;
    tree_options.registry = &other_registry;
    engine::testing::Harness other_tree(tree_options);
    GameServices::Options seeded{std::string(engine::StoreFactory::FAKE)};
    seeded.seed = 31;
    GameServices other(other_tree.tree(), seeded);
    EXPECT_NE(&other.rng(), streams);
    RNG fresh;
    fresh.set_seed(31);
    EXPECT_EQ(other.rng().randi(RNG::SHOP), fresh.randi(RNG::SHOP)) << "the seed option seeds them";
    other.rng().randomize_seed();
    EXPECT_EQ(other.rng().base_seed, 31) << "and every run started over the root takes it";
}

// A battle and the units its director spawns load through the root's one loader; a context without
// it is missing it.
TEST_F(BattleContextGameTest, TheBattleLoadsThroughTheRootsRecordLoaderAndAContextWithoutItIsMissingIt) {
    std::unique_ptr<BattleScene> battle = services->make_battle();
    ASSERT_NE(battle, nullptr);
    BattleContext context = battle->context();
    EXPECT_EQ(context.records, &services->records());
    EXPECT_EQ(battle->director()->record_loader(), &services->records()) << "the units read it there";
    context.records = nullptr;
    const std::vector<std::string_view> missing = context.missing();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "record loader"), missing.end());
}

// The loader lives as long as its last user: a battle made by the root still loads records after the
// root and the tree are gone.
TEST_F(BattleContextGameTest, ABattleKeepsItsRecordLoaderAfterTheRootIsGone) {
    std::unique_ptr<BattleScene> battle = services->make_battle();
    ASSERT_NE(battle, nullptr);
    harness.reset();
    services.reset();
    RecordLoader* records = battle->context().records;
    ASSERT_NE(records, nullptr);
    const engine::Ref<CharClass> warrior = records->load<CharClass>("resources/heroes/warrior");
    ASSERT_TRUE(warrior);
    EXPECT_EQ(warrior->char_name, "WARRIOR_CLASS_NAME");
}

TEST_F(BattleContextGameTest, TheRootMakesTheSameBattleAsTheRegistry) {
    std::unique_ptr<BattleScene> battle = services->make_battle();
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->context().missing().empty());
    EXPECT_EQ(battle->context().game, gm);
}

TEST_F(BattleContextGameTest, OnceTheRootIsGoneTheRegistrysBattleIsAPlainOne) {
    harness.reset();
    services.reset();
    std::unique_ptr<engine::Node> node = registry.instantiate(BattleScene::PATH);
    auto* battle = dynamic_cast<BattleScene*>(node.get());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->context().game, nullptr) << "no game state is left behind in the registry";
    EXPECT_EQ(battle->context().audio, nullptr);
    EXPECT_EQ(battle->spell_panel(), &battle->null_spell_panel()) << "every service is its stand-in";
}

TEST_F(BattleContextGameTest, APlainBattleKeepsItsOwnAdventureLootOverItsOwnRunState) {
    harness.reset();
    services.reset();
    std::unique_ptr<engine::Node> node = registry.instantiate(BattleScene::PATH);
    auto* battle = dynamic_cast<BattleScene*>(node.get());
    ASSERT_NE(battle, nullptr);
    AdventureLootInterface* loot = battle->context().adventure_loot;
    ASSERT_NE(loot, nullptr) << "the drops of a plain battle read its own record, never nothing";
    EXPECT_EQ(battle->director()->adventure_loot(), loot);
    EXPECT_EQ(loot->current_loot(), (engine::Array{0, 0, 0, 0, 0, 0})) << "nothing collected yet";
    battle->adventure_state().set_wave_count(7);
    EXPECT_EQ(loot->wave_count(), 7) << "the waves are those of the run state the battle plays";
}

TEST_F(BattleContextGameTest, ADirectorWithoutATagRulesMakerReportsItAndHandsOutNoRules) {
    harness.reset();
    services.reset();
    ConnectionFaults::clear();
    engine::testing::Harness plain;
    auto* battle = dynamic_cast<BattleScene*>(plain.set_scene(registry.instantiate(BattleScene::PATH)));
    ASSERT_NE(battle, nullptr);
    plain.advance_frames(1);
    const std::vector<ConnectionFaults::Fault> faults = ConnectionFaults::faults();
    EXPECT_NE(std::find_if(faults.begin(), faults.end(),
                           [](const ConnectionFaults::Fault& f) {
                               return f.what == "tag rules maker" && f.where == "the battle director";
                           }),
              faults.end())
        << ConnectionFaults::describe();
    EXPECT_FALSE(battle->director()->services().make_tag_rules) << "no silent stand-in rules are put in";
    ConnectionFaults::clear();
}

} // namespace
} // namespace game
