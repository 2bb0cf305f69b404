// What a battle of the shipped game hands its units as it makes them: built through the composition
// root, the director gives every unit its rules, the game state, the delivery queue and the adventure
// service its drops read.
#include <gtest/gtest.h>

#include <string>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "game_services.h"
#include "interfaces/adventure_loot_interface.h"
#include "resources/connection_faults.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob_drops.h"
#include "scenes/managers/character_manager.h"
#include "services/adventure_manager.h"

namespace game {
namespace {

TEST(GameUnitServices, ABattlesUnitsReadTheGamesAdventureServiceThroughTheirDirector) {
    TempUserDir dir;
    BattleSession::Options o;
    o.map = 1;
    o.seed = 7;
    o.speed_index = 5;
    o.stop_at_wave = 2;
    o.max_seconds = 2000;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    AdventureManager* run = s.services().adventure_manager();
    ASSERT_NE(run, nullptr);
    CharacterManager* director = s.director();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->adventure_loot(), static_cast<AdventureLootInterface*>(run));
    s.run();
    int64_t units = 0;
    for (const Hero* hero : director->heroes()) {
        ++units;
        EXPECT_EQ(MobDrops::adventure(*hero), static_cast<AdventureLootInterface*>(run));
        EXPECT_EQ(hero->game_state(), s.services().game_manager());
        EXPECT_EQ(hero->ability_queue(), s.services().ability_manager());
        EXPECT_TRUE(hero->picked_by_battle_input()) << "the stage's pointer picker routes the pointer";
    }
    EXPECT_GT(units, 0);
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
}

} // namespace
} // namespace game
