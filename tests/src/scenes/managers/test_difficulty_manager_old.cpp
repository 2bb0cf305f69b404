// The per-biome difficulty manager: its lists by map, mob choice by tier, quotas, levels, the kill
// ticks and the tier that stops following its bar above 10.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/scene_test_support.h"
#include "resources/rng.h"
#include "scenes/managers/difficulty_manager_old.h"
#include "services/game_manager.h"

namespace game {
namespace {

engine::Ref<CharClass> mob(const std::string& name) {
    engine::Ref<CharClass> c(new CharClass());
    c->char_name = name;
    return c;
}

class DifficultyManagerOldTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        rng.set_seed(99);
        bar = root()->create_child<DifficultyBar>();
        auto made = std::make_unique<DifficultyManagerOld>();
        made->game_manager = &gm;
        made->rng = &rng;
        made->difficulty_bar = bar;
        for (const char* n : {"a", "b", "c", "d", "e"})
            made->biome_forest.push_back(mob(n));
        for (const char* n : {"x", "y", "z"})
            made->biome_canyon.push_back(mob(n));
        made->forest_bosses.push_back(mob("ogre"));
        made->boss_spawns.push_back({"ogre", {mob("ogre_minion")}});
        gm.run().current_map = 1;
        dm = root()->add_child(std::move(made));
    }
    std::set<std::string> enemies(int draws, std::string_view boss = "") {
        std::set<std::string> seen;
        for (int i = 0; i < draws; ++i)
            seen.insert(dm->get_enemy(10, boss)->char_name);
        return seen;
    }
    GameManager gm;
    DifficultyBar* bar = nullptr;
    RNG rng;
    DifficultyManagerOld* dm = nullptr;
};

TEST_F(DifficultyManagerOldTest, ListsByMapIndex) {
    struct Case {
        int64_t map;
        const DifficultyManagerOld::ClassList* mobs;
        const DifficultyManagerOld::ClassList* bosses;
    };
    const Case cases[] = {{0, &dm->null_biome, &dm->null_biome},
                          {1, &dm->biome_forest, &dm->forest_bosses},
                          {5, &dm->biome_fortress, &dm->null_biome},
                          {6, &dm->biome_fortress, &dm->null_biome},
                          {7, &dm->biome_burning_woods, &dm->forest_bosses},
                          {10, &dm->biome_ruined_temple, &dm->temple_bosses},
                          {-1, &dm->biome_ruined_temple, &dm->temple_bosses},
                          {11, &dm->null_biome, &dm->null_biome}};
    for (const Case& c : cases) {
        dm->choose_lists(c.map);
        EXPECT_EQ(dm->mob_list, c.mobs) << c.map;
        EXPECT_EQ(dm->bosses, c.bosses) << c.map;
    }
    // Entering the tree took the map of the game state.
    dm->choose_lists(1);
    EXPECT_EQ(dm->get_boss(10)->char_name, "ogre");
    dm->choose_lists(0);
    EXPECT_FALSE(dm->get_enemy(10)) << "an empty biome gives no class";
}

// At tier 1 only the first three of a biome come; a biome of three never yields its last mob; a
// boss's own spawns come from its list.
TEST_F(DifficultyManagerOldTest, MobChoiceWidensWithTheTier) {
    EXPECT_EQ(enemies(200), (std::set<std::string>{"a", "b", "c"}));
    dm->difficulty = 2;
    EXPECT_EQ(enemies(200), (std::set<std::string>{"a", "b", "c", "d"}));
    dm->difficulty = 9;
    EXPECT_EQ(enemies(300), (std::set<std::string>{"a", "b", "c", "d"})) << "never the last of the biome";
    dm->choose_lists(2);
    EXPECT_EQ(enemies(200), (std::set<std::string>{"x", "y"}));
    EXPECT_EQ(enemies(20, "ogre"), (std::set<std::string>{"ogre_minion"}));
}

TEST_F(DifficultyManagerOldTest, QuotaAndLevels) {
    EXPECT_EQ(dm->get_spawn_amount(0), 0);
    std::set<int64_t> quotas;
    for (int i = 0; i < 300; ++i)
        quotas.insert(dm->get_spawn_amount(5));
    EXPECT_EQ(*quotas.begin(), 2);
    EXPECT_EQ(*quotas.rbegin(), 6);
    EXPECT_EQ(dm->get_spawn_amount(1) >= 1, true);

    dm->level_difference = 20;
    std::set<int64_t> levels;
    for (int i = 0; i < 300; ++i)
        levels.insert(dm->get_enemy_level(50));
    EXPECT_EQ(*levels.begin(), 67);
    EXPECT_EQ(*levels.rbegin(), 72);
    for (int i = 0; i < 100; ++i) {
        const int64_t boss = dm->get_enemy_level(50, true);
        EXPECT_GE(boss, 80);
        EXPECT_LE(boss, 86);
    }
    dm->level_difference = 1;
    EXPECT_GE(dm->get_enemy_level(0), 1) << "never below 1";
}

// Every (3 x tier + 1)-th kill ticks the bar; the tier follows the bar up to the first value above
// 10 and stays there while the level difference keeps following.
TEST_F(DifficultyManagerOldTest, KillsTickTheBarAndTheTierStopsAboveTen) {
    for (int i = 0; i < 3; ++i)
        gm.event_occured.emit("mob_killed", 1.0, 1.0);
    gm.event_occured.emit("hero_died", 1.0, 1.0);
    EXPECT_EQ(bar->ticks, 0);
    gm.event_occured.emit("mob_killed", 1.0, 1.0);
    EXPECT_EQ(bar->ticks, 1);
    EXPECT_EQ(dm->recent_kills, 0);

    dm->raise_difficulty(9);
    EXPECT_EQ(bar->tier, 2);
    EXPECT_EQ(dm->difficulty, 2);
    EXPECT_EQ(dm->level_difference, 2);
    for (int64_t t = 3; t <= 13; ++t)
        dm->new_difficulty(t);
    EXPECT_EQ(dm->difficulty, 11);
    EXPECT_EQ(dm->level_difference, 13);
}

} // namespace
} // namespace game
