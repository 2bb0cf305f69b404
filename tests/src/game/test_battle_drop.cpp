// A hero carried in a battle built through the composition root: let go over a free point of the
// other row it stands on that point and takes its row; let go over a point of the mobs' side it goes
// back home. A hero's aura and synergy reports reach the stage's lessons.
#include <gtest/gtest.h>

#include <string>

#include "common/game_root_test_support.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/hero_hooks.h"
#include "resources/hero_gen.h"
#include "resources/keys/profile_keys.h"
#include "resources/record_enums.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

class BattleDropTest : public GameRootTest {
protected:
    // A battle with one hero standing on its point, every lesson but the given one already seen.
    Hero* hero_in_battle(std::string_view unseen = {}) {
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        EXPECT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        if (battle == nullptr || battle->director() == nullptr) return nullptr;
        battle->director()->spawn_hero_from_dict(gm->heroes().create_hero(5.0, true), true, false);
        CharacterManager* director = battle->director();
        for (int i = 0; i < 10 && !(director->heroes().size() == 1 && director->heroes().front()->active);
             ++i)
            harness->advance_seconds(0.5);
        if (director->heroes().empty()) return nullptr;
        // The hero may have reported an aura or synergy of its own as it joined, while every lesson
        // was still marked seen; only now is the lesson under test offered again.
        if (!unseen.empty()) gm->progress().tutorial.set(engine::Variant(engine::StringName(unseen)), false);
        return director->heroes().front();
    }
    SpawnNode* free_point_of_other_row(Hero* hero) {
        CharacterManager* director = battle->director();
        const bool front = hero->row == RecordEnums::FRONT_ROW;
        for (SpawnNode* point :
             front ? director->spawn_points().hero_back() : director->spawn_points().hero_front())
            if (!point->occupied && !point->disable) return point;
        return nullptr;
    }
    void carry(Hero* hero, engine::Vector2 to) {
        const engine::Vector2 from = hero->get_global_position();
        harness->move_mouse(from);
        harness->press_mouse(from);
        harness->advance_seconds(0.25);
        ASSERT_TRUE(hero->presence().carried()) << "the press picked the hero up";
        for (int i = 1; i <= 8; ++i) {
            harness->move_mouse(from + (to - from) * (static_cast<float>(i) / 8.0f));
            harness->advance_frames(2);
        }
        harness->advance_frames(5);
        harness->release_mouse(to);
        harness->advance_seconds(1.0);
    }

    bool lesson_seen(std::string_view key) const {
        return gm->progress().tutorial.get(engine::Variant(engine::StringName(key)), false).as_bool();
    }

    BattleScene* battle = nullptr;
};

TEST_F(BattleDropTest, AHeroLetGoOverAFreePointOfTheOtherRowStandsThere) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    auto* home = dynamic_cast<SpawnNode*>(hero->position_node);
    ASSERT_NE(home, nullptr);
    SpawnNode* target = free_point_of_other_row(hero);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->row, home->row);
    carry(hero, target->get_global_position());
    EXPECT_FALSE(hero->presence().carried());
    EXPECT_EQ(hero->position_node, target);
    EXPECT_EQ(hero->row, target->row);
    EXPECT_EQ(hero->point_id, target->id);
    EXPECT_EQ(hero->get_global_position(), target->get_global_position());
    EXPECT_TRUE(target->occupied);
    EXPECT_FALSE(home->occupied) << "the old point is free again";
    ASSERT_NE(target->drop_zone(), nullptr);
    EXPECT_FALSE(target->drop_zone()->is_monitorable()) << "a taken point takes no other hero";
    ASSERT_NE(home->drop_zone(), nullptr);
    EXPECT_TRUE(home->drop_zone()->is_monitorable());
}

TEST_F(BattleDropTest, AHeroLetGoOverTheMobsSideGoesBackHome) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    HeroSpawnPoint* home = hero->position_node;
    const int64_t row = hero->row;
    ASSERT_FALSE(battle->director()->spawn_points().mob_points().empty());
    SpawnNode* mob_point = battle->director()->spawn_points().mob_points().front();
    EXPECT_EQ(mob_point->drop_zone(), nullptr);
    carry(hero, mob_point->get_global_position());
    EXPECT_FALSE(hero->presence().carried());
    EXPECT_EQ(hero->position_node, home);
    EXPECT_EQ(hero->row, row);
    EXPECT_TRUE(home->is_occupied());
}

// The director passes a hero's reports on to the stage, whose lesson for it opens.
TEST_F(BattleDropTest, AnAuraReportedToTheDirectorOpensItsLesson) {
    Hero* hero = hero_in_battle(keys::tutorial::AURAS);
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(lesson_seen(keys::tutorial::AURAS));
    BattleDirectorInterface& director = *battle->director();
    director.report_aura(hero);
    EXPECT_TRUE(lesson_seen(keys::tutorial::AURAS));
}

TEST_F(BattleDropTest, ASynergyReportedToTheDirectorOpensItsLesson) {
    Hero* hero = hero_in_battle(keys::tutorial::SYNERGY_READY);
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(lesson_seen(keys::tutorial::SYNERGY_READY));
    HeroBattleHooks& hooks = *battle->director();
    hooks.report_synergy(hero, true);
    EXPECT_TRUE(lesson_seen(keys::tutorial::SYNERGY_READY));
}

} // namespace
} // namespace game
