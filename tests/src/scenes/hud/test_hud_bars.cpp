// The HUD's ascension bar, boss-bar slots and fly-ins.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "hud_test_support.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/boss_bar.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/hud.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

class HudBarsTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        auto scene = std::make_unique<engine::Node>("BattleScreen");
        scene->create_child<HUD>(HUD::Services{gm, services->audio_manager(), services->run_hud_slot(),
                                               &harness->tree().textures(), &harness->tree().translations()});
        harness->set_scene(std::move(scene));
        harness->advance_frames(2);
        hud = services->run_hud();
        ASSERT_NE(hud, nullptr);
    }
    float bar_opacity() { return hud->ascension_bar()->get_parent_control()->get_modulate().a; }
    BossBar* arrive() {
        auto* bar = dynamic_cast<BossBar*>(hud->get_new_bossbar());
        if (bar != nullptr) hud->boss_arrived(bar);
        return bar;
    }
    int slot_of(const BossBar* bar) {
        for (size_t i = 0; i < hud->current_boss_bars.size(); ++i)
            if (hud->current_boss_bars[i].get() == bar) return static_cast<int>(i);
        return -1;
    }

    HUD* hud = nullptr;
};

// Before the first ascension the bar stays invisible below a quarter and otherwise shows at the
// progress itself (the particles start above a half); after it, it is always fully opaque.
TEST_F(HudBarsTest, AscensionBarOpacityFollowsTheProgress) {
    struct Case {
        bool ascended;
        double progress;
        float opacity;
        bool particles;
    };
    const Case cases[] = {{false, 0.2, 0.0f, false},
                          {false, 0.3, 0.3f, false},
                          {false, 0.6, 0.6f, true},
                          {true, 0.1, 1.0f, true}};
    harness->advance_seconds(1.0);
    EXPECT_FALSE(hud->ascension_bar()->is_visible_in_tree()) << "hidden until the first progress";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        hud->ascended_once = c.ascended;
        hud->set_ascension_progress(c.progress);
        harness->advance_seconds(2.0);
        EXPECT_TRUE(hud->ascension_bar()->is_visible_in_tree());
        EXPECT_NEAR(bar_opacity(), c.opacity, 0.01);
        EXPECT_NEAR(hud->ascension_bar()->get_value(), c.progress, 0.01);
        EXPECT_EQ(hud->ascension_particles()->is_emitting(), c.particles);
    }
}

// A full bar readies the button once; it ignores smaller progress until it is emptied; closing it
// empties it, and from then on it stays opaque.
TEST_F(HudBarsTest, AFullBarReadiesTheAscensionOnceUntilItIsClosed) {
    hud->set_ascension_progress(1.0);
    hud->set_ascension_progress(1.0);
    EXPECT_EQ(hud->ascension_ready_plays, 1);
    EXPECT_TRUE(hud->ascension_ready);
    harness->advance_seconds(0.5);
    EXPECT_TRUE(hud->ascension_button()->is_visible());
    EXPECT_FALSE(hud->ascension_button()->is_disabled());
    hud->set_ascension_progress(0.4);
    harness->advance_seconds(1.0);
    EXPECT_DOUBLE_EQ(hud->ascension_bar()->get_value(), 1.0);

    // The player presses it: the veil, speed 0, and the boss bars fade for the choice.
    BossBar* boss = arrive();
    harness->advance_seconds(0.6);
    int pressed = 0;
    hud->ascension_pressed.connect([&] { ++pressed; });
    harness->click(hud->ascension_button()->get_global_rect().position + engine::Vector2(5, 5));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(hud->ascension_button()->is_disabled());
    EXPECT_TRUE(hud->ui_block()->is_visible());
    EXPECT_EQ(gm->battle().game_speed, 0);
    EXPECT_FLOAT_EQ(boss->get_modulate().a, BossBar::HOVER_OPACITY);
    hud->ascension_over();
    EXPECT_FALSE(hud->ascension_ready);
    EXPECT_TRUE(hud->ascended_once);
    EXPECT_FALSE(hud->ui_block()->is_visible());
    EXPECT_EQ(gm->battle().game_speed, hud->current_speed + 1);
    EXPECT_FLOAT_EQ(boss->get_modulate().a, 1.0f);
    harness->advance_seconds(1.0);
    EXPECT_NEAR(hud->ascension_bar()->get_value(), 0.0, 0.001);
    EXPECT_NEAR(bar_opacity(), 1.0f, 0.01);
    hud->set_ascension_progress(1.0);
    EXPECT_EQ(hud->ascension_ready_plays, 2);
}

// Two bosses show small bars in slots 0 and 1; a third takes slot 2; the boss in slot 0 leaves in
// place, then the others glide up; the last one left grows big again. A sixth bar is refused.
TEST_F(HudBarsTest, BossBarsTakeSlotsInOrderAndCloseUpWhenOneLeaves) {
    BossBar* first = arrive();
    ASSERT_NE(first, nullptr);
    harness->advance_seconds(0.6);
    EXPECT_TRUE(first->is_big);
    EXPECT_FALSE(first->arriving);
    BossBar* second = arrive();
    harness->advance_seconds(0.6);
    EXPECT_FALSE(first->is_big);
    EXPECT_FALSE(second->is_big);
    EXPECT_EQ(slot_of(first), 0);
    EXPECT_EQ(slot_of(second), 1);
    EXPECT_EQ(second->get_position(), hud->boss_bar_markers[1]);
    BossBar* third = arrive();
    harness->advance_seconds(0.6);
    EXPECT_EQ(slot_of(third), 2);

    engine::WeakRef<BossBar> gone(first);
    hud->boss_left(first);
    hud->boss_left(first); // a second call does nothing
    EXPECT_EQ(slot_of(first), 0) << "the leaving bar keeps its place while its exit plays";
    harness->advance_seconds(0.6);
    harness->advance_frames(1);
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_EQ(slot_of(second), 0);
    EXPECT_EQ(slot_of(third), 1);
    harness->advance_seconds(0.3);
    EXPECT_EQ(second->get_position(), hud->boss_bar_markers[0]);
    EXPECT_EQ(third->get_position(), hud->boss_bar_markers[1]);
    hud->boss_left(third);
    harness->advance_seconds(0.8);
    EXPECT_TRUE(second->is_big);

    for (int i = 0; i < 4; ++i)
        ASSERT_NE(arrive(), nullptr);
    EXPECT_EQ(hud->get_new_bossbar(), nullptr) << "five bars at most";
}

TEST_F(HudBarsTest, BossArrivalSlowsToTheFirstStepWhenTheSettingAsks) {
    gm->settings().set(engine::Variant(engine::StringName(keys::setting::REDUCE_SPEED_BOSS)), true);
    hud->on_game_speed_pressed(2);
    arrive();
    EXPECT_EQ(hud->current_speed, 0);
    EXPECT_EQ(gm->battle().game_speed, 1);
    // Held by the pause toggle, the speed stays 0.
    hud->on_game_speed_pressed(2);
    hud->pause_speed_button()->set_pressed(true);
    arrive();
    EXPECT_EQ(gm->battle().game_speed, 0);
    hud->pause_speed_button()->set_pressed(false);
    EXPECT_EQ(gm->battle().game_speed, 1);
}

// The boss's numbers run to their targets and the bar refills, even while the game is paused.
TEST_F(HudBarsTest, BossBarCountsItsNumbersUpToTheTargets) {
    BossBar* bar = arrive();
    bar->set_health_percent(40.0);
    harness->tree().set_paused(true);
    bar->tween_two_numbers(400, 1000, 2000, 2000, 1.0);
    EXPECT_EQ(bar->boss_hp()->get_text(), "400 / 1.0k");
    harness->advance_seconds(1.1);
    EXPECT_EQ(bar->boss_hp()->get_text(), "2.0k / 2.0k");
    EXPECT_DOUBLE_EQ(bar->health_bar()->get_value(), 100.0);
}

// Two gems 0.2 s apart both land: the counter rises twice; the tome leaves a second after the last.
TEST_F(HudBarsTest, SkillGemsFlyIntoTheTome) {
    const int64_t start = hud->display_skill_points;
    hud->got_skill_gem(engine::Vector2(100, 150), 3);
    harness->advance_seconds(0.2);
    hud->got_skill_gem(engine::Vector2(120, 150), 4);
    harness->advance_seconds(1.6);
    EXPECT_EQ(hud->gems_landed, 1);
    EXPECT_EQ(hud->display_skill_points, start + 3);
    harness->advance_seconds(0.2);
    EXPECT_EQ(hud->gems_landed, 2);
    EXPECT_EQ(hud->display_skill_points, start + 7);
    EXPECT_EQ(hud->skill_gem_count()->prefix, std::to_string(start + 7) + " ");
    harness->advance_seconds(1.3);
    EXPECT_EQ(hud->skill_tome()->get_position(), HUD::TOME_OUT) << "out until a second after the last bounce";
    harness->advance_seconds(1.2);
    EXPECT_EQ(hud->skill_tome()->get_position(), HUD::TOME_IN);
}

// Out, the tome and its count lie wholly below the closed tavern board's lower edge (which shows
// under the top bar), on the canvas, clear of the boss bars' column and of the raised idol button.
TEST_F(HudBarsTest, TheTomeOutShowsItsWholeCountBelowTheTavernBoard) {
    auto* board = dynamic_cast<engine::Control*>(hud->find_child("Tavern", true));
    ASSERT_NE(board, nullptr) << "the HUD holds the tavern board";
    auto* tome = dynamic_cast<engine::Control*>(hud->skill_tome()->find_child("Tome", false));
    ASSERT_NE(tome, nullptr);
    hud->idol_ready();
    hud->got_skill_gem(engine::Vector2(100, 150), 1234);
    // Landed and bounced, the tome holds still for a second.
    harness->advance_seconds(2.4);
    ASSERT_EQ(hud->skill_tome()->get_position(), HUD::TOME_OUT);

    const engine::Rect2 board_rect = board->get_global_rect();
    const engine::Rect2 tome_rect = tome->get_global_rect();
    const engine::Rect2 count_rect = hud->skill_gem_count()->get_global_rect();
    const engine::Rect2 idol_rect = hud->idol_button()->get_global_rect();
    const engine::Rect2 first_boss_bar(hud->boss_bar_markers[0], engine::Vector2(200, 18));
    EXPECT_GT(board_rect.get_end().y, HudInterface::TOP_BAND_BOTTOM - 1.0f) << "the board's edge shows";
    EXPECT_GE(tome_rect.position.y, board_rect.get_end().y) << "the tome slides under the board's edge";
    EXPECT_GE(tome_rect.position.y, HudInterface::TOP_BAND_BOTTOM);
    EXPECT_TRUE(engine::Rect2(0, 0, 480, 270).encloses(tome_rect));
    EXPECT_TRUE(tome_rect.encloses(count_rect)) << "the count stands on the tome";
    EXPECT_FALSE(tome_rect.intersects(idol_rect)) << "the idol button covers the tome";
    EXPECT_FALSE(tome_rect.intersects(first_boss_bar)) << "the first boss bar covers the tome";

    harness->advance_seconds(3.0);
    ASSERT_EQ(hud->skill_tome()->get_position(), HUD::TOME_IN);
    EXPECT_LE(tome->get_global_rect().get_end().y, 0.0f) << "in, the tome is off the canvas";
}

// The first blueprint raises the idol button 0.4 s into its flight; the count shows from two on.
TEST_F(HudBarsTest, BlueprintsFlyToTheIdolButton) {
    hud->got_boss_idol_blueprint(engine::Vector2(300, 150), true);
    harness->advance_seconds(0.3);
    EXPECT_FALSE(hud->idol_button()->is_visible());
    harness->advance_seconds(0.15);
    EXPECT_TRUE(hud->idol_button()->is_visible());
    hud->update_idols_remaining(1);
    EXPECT_FALSE(hud->idol_count()->is_visible());
    harness->advance_seconds(0.6);
    EXPECT_EQ(hud->blueprints_landed, 1);
    hud->got_boss_idol_blueprint(engine::Vector2(300, 150), false);
    hud->update_idols_remaining(2);
    EXPECT_TRUE(hud->idol_count()->is_visible());
    EXPECT_EQ(hud->idol_count()->get_text(), "x2");
    int pressed = 0;
    hud->idol_pressed.connect([&] { ++pressed; });
    harness->advance_seconds(1.2);
    EXPECT_EQ(hud->blueprints_landed, 2);
    harness->click(hud->idol_button()->get_global_rect().position + engine::Vector2(12, 12));
    EXPECT_EQ(pressed, 1);
    hud->idol_done();
    harness->advance_seconds(0.7);
    EXPECT_FALSE(hud->idol_button()->is_visible());
}

} // namespace
} // namespace game
