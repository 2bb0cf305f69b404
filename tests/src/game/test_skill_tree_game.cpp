// The skill tree in the game built through its composition root: a node bought on the skill screen
// reaches the heroes of the next battle, and the screen's shakes reach its own camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/game_root_test_support.h"
#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/skill_node.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/skill_screen.h"
#include "services/game_manager.h"

namespace game {
namespace {

constexpr int HEALTH_I = 84; // "Improved Health I": boost_con 5 for 60 points, from the root

class SkillTreeGameTest : public GameRootTest {
protected:
    SkillScreen* open_skill_screen() {
        EXPECT_EQ(harness->set_scene(SkillScreen::PATH), engine::OK);
        harness->advance_frames(2);
        return dynamic_cast<SkillScreen*>(harness->get_scene());
    }
    // A battle of the run: the run's skill tags are taken from the profile as a run starts, then
    // the battle scene is entered and the given hero joins it.
    double health_in_battle(const engine::Dictionary& hero) {
        gm->restart_game();
        gm->progress().active_skill_tags = gm->build_active_skill_tags();
        EXPECT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
        if (battle == nullptr || battle->director() == nullptr) return -1.0;
        battle->director()->spawn_hero_from_dict(hero.duplicate(true), true, false);
        // The hero walks in and takes its place; from then on the battle's own health rule holds.
        for (int i = 0; i < 10 && !(battle->director()->heroes().size() == 1 &&
                                    battle->director()->heroes().front()->active);
             ++i)
            harness->advance_seconds(0.5);
        if (battle->director()->heroes().empty() || battle->director()->heroes().front() == nullptr)
            return -1.0;
        return battle->director()->heroes().front()->max_health;
    }
};

TEST_F(SkillTreeGameTest, AHealthSkillBoughtOnTheScreenRaisesTheHeroesHealthInTheNextBattle) {
    const engine::Dictionary hero = gm->heroes().create_hero(5.0, true);
    const double before = health_in_battle(hero);
    ASSERT_GT(before, 0.0);

    gm->progress().skill_points = 60;
    SkillScreen* screen = open_skill_screen();
    ASSERT_NE(screen, nullptr);
    auto* node = dynamic_cast<SkillNode*>(
        screen->skill_tree->get_node_or_null("SkillNode" + std::to_string(HEALTH_I)));
    ASSERT_NE(node, nullptr);
    harness->click(node->get_global_transform_with_canvas().get_origin());
    harness->advance_frames(1);
    ASSERT_TRUE(node->activated);
    // Buying shakes the screen's own camera.
    EXPECT_GT(screen->pan_camera->trauma, 0.0f);

    const double after = health_in_battle(hero);
    EXPECT_GT(after, before);
    // Constitution's share grows by at least the 5% of the skill.
    const double base = hero.get(keys::BASE_HEALTH, 100.0).as_float();
    EXPECT_GE(after - base, (before - base) * 1.05 - 1.0);
}

} // namespace
} // namespace game
