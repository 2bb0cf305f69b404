// The "cursor_size" setting in a battle built through the composition root: sizes 1 and 2 bring a glow
// that follows the pointer (2 pixels right of and below it) at 2.5 and 3 times its size, also while the
// game is paused; size 0 has none, and turning the setting back to 0 takes the glow away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/nodes2d/sprite2d.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/cursor_glow.h"
#include "scenes/screens/battle_scene.h"

namespace game {
namespace {

class CursorGlowGameTest : public GameRootTest {};

TEST_F(CursorGlowGameTest, ThePointerSizeBringsAGlowThatFollowsThePointerInBattle) {
    BattleScene* battle = enter_battle();
    ASSERT_NE(battle, nullptr);
    auto* layer = dynamic_cast<CursorGlow*>(battle->find_child("CursorGlowLayer", false));
    ASSERT_NE(layer, nullptr) << "the battle has its pointer glow";
    engine::Sprite2D* glow = layer->glow();
    ASSERT_TRUE(glow->get_texture()) << "the glow has its art";
    struct Case {
        int64_t size;
        bool shown;
        float scale;
        engine::Vector2 pointer;
    };
    for (const Case& c : {Case{0, false, 0.0f, {100, 100}}, Case{1, true, 2.5f, {200, 150}},
                          Case{2, true, 3.0f, {310, 80}}, Case{0, false, 0.0f, {50, 60}}}) {
        SCOPED_TRACE("cursor_size " + std::to_string(c.size));
        gm->settings().set(keys::setting::CURSOR_SIZE, c.size);
        harness->move_mouse(c.pointer);
        harness->advance_frames(2);
        EXPECT_EQ(glow->is_visible_in_tree(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(glow->get_position(), c.pointer + engine::Vector2(2, 2));
        EXPECT_FLOAT_EQ(glow->get_scale().x, c.scale);
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            (void)harness->save_png(std::string(out) + "/cursor_glow_" + std::to_string(c.size) + ".png");
    }
    // Paused (a window open), the glow still follows.
    gm->settings().set(keys::setting::CURSOR_SIZE, int64_t{2});
    harness->tree().set_paused(true);
    harness->move_mouse(engine::Vector2(120, 200));
    harness->advance_frames(2);
    EXPECT_EQ(glow->get_position(), engine::Vector2(122, 202));
    harness->tree().set_paused(false);
}

} // namespace
} // namespace game
