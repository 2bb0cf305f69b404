// Whole battles shown on the battle stage that the composition root plugs into every battle scene:
// each map's backdrop behind the fight with its floating numbers, effects and pickups; the speed the
// player picks scales the battle once; a seeded battle draws the same pictures however fast the
// machine runs it, and a pause holds the health bars; the pools come back to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "battle_cli.h"
#include "common/battle_session_test_support.h"
#include "common/io_test_support.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "scenes/characters/gauge_bar.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/managers/text_manager.h"
#include "scenes/objects/battle_background.h"
#include "scenes/objects/faded_rect.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "services/game_manager.h"

namespace game {
namespace {

BattleSession::Options on_map(int64_t map, int64_t speed_index = 2) {
    BattleSession::Options o;
    o.map = map;
    o.seed = 11;
    o.speed_index = speed_index;
    o.max_seconds = 4000;
    return o;
}

// A fresh profile would open its first lesson and slow the battle; these players have seen them.
void lessons_seen(BattleSession& s) {
    for (const engine::Variant& lesson : s.game_manager()->progress().tutorial.keys())
        s.game_manager()->progress().tutorial.set(lesson, true);
}

int distinct_colours(const engine::Image& image) {
    std::set<uint32_t> seen;
    for (int y = 0; y < image.get_height(); y += 2)
        for (int x = 0; x < image.get_width(); x += 2) {
            seen.insert(image.get_pixel_rgba32(x, y));
        }
    return static_cast<int>(seen.size());
}

// Maps 1 to 5: the stage shows the map's backdrop behind a battle in progress, with floating numbers,
// hit effects and pickups; a drawn frame of it is a full, many-coloured picture. With
// ROWGUARD_SCREENSHOT_DIR set, each map's frame is written there as battle_map_<n>.png.
TEST(BattleOnStage, EveryMapShowsItsBattle) {
    engine::RenderServer server;
    if (server.init(engine::RenderOptions::offscreen_canvas()) != engine::OK) GTEST_SKIP() << "no renderer";
    engine::CanvasRenderer renderer;
    for (int64_t map = 1; map <= 5; ++map) {
        SCOPED_TRACE(map);
        TempUserDir dir;
        BattleSession s(on_map(map));
        std::string error;
        ASSERT_TRUE(s.start(error)) << error;
        lessons_seen(s);
        BattleStage* stage = scene_child<BattleStage>(s);
        ASSERT_NE(stage, nullptr) << "the composition root plugs the stage into the battle";
        int64_t most_labels = 0, most_effects = 0;
        size_t most_pickups = 0;
        // Into the third wave, looking at the busiest moment of the last stretch.
        while (!s.is_over() && s.director()->current_wave() < 3)
            s.step_frame();
        for (int i = 0; i < 240 && !s.is_over(); ++i) {
            s.step_frame();
            most_labels = std::max(most_labels, stage->texts()->active_labels);
            most_effects = std::max(most_effects, stage->effects()->active_fx);
            most_pickups = std::max(most_pickups, (stage->loot()->pool_size() - stage->loot()->idle_count()));
        }
        EXPECT_FALSE(s.is_over());
        EXPECT_EQ(stage->background()->current_map, map);
        EXPECT_EQ(stage->background()->foreground_image(),
                  BattleBackground::foregrounds[static_cast<size_t>(map)]);
        EXPECT_GT(most_labels, 0) << "floating numbers";
        EXPECT_GT(most_effects, 0) << "hit effects";
        EXPECT_GT(most_pickups, 0u) << "pickups";
        server.begin_frame();
        renderer.render(s.tree(), server);
        server.end_frame();
        const engine::Image frame = server.capture_frame();
        ASSERT_EQ(frame.get_width(), 480);
        EXPECT_GT(distinct_colours(frame), 24);
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            (void)frame.save_png(std::string(out) + "/battle_map_" + std::to_string(map) + ".png");
    }
}

// A seeded battle draws the same pictures however fast the machine runs it: played as fast as it goes
// and again as on a slow machine (every frame costing a few real milliseconds more), it shows the same
// canvas, health bars and all, at each frame looked at.
TEST(BattleOnStage, ASeededBattleDrawsTheSamePicturesOnAFastAndASlowMachine) {
    engine::RenderServer server;
    if (server.init(engine::RenderOptions::offscreen_canvas()) != engine::OK) GTEST_SKIP() << "no renderer";
    engine::CanvasRenderer renderer;
    const std::vector<int64_t> looked_at{300, 600, 880};
    struct Drawn {
        std::vector<engine::Image> frames;
        std::vector<int> bars_shown;
        std::vector<int> bars_hidden;
    };
    const auto play = [&](std::chrono::milliseconds frame_cost) {
        Drawn drawn;
        TempUserDir dir;
        BattleSession::Options o;
        o.map = 3;
        o.seed = 1;
        o.speed_index = 5;
        o.autoplay = true;
        BattleSession s(o);
        std::string error;
        EXPECT_TRUE(s.start(error)) << error;
        for (int64_t frame = 1; frame <= looked_at.back() && !s.is_over(); ++frame) {
            s.step_frame();
            std::this_thread::sleep_for(frame_cost);
            if (std::find(looked_at.begin(), looked_at.end(), frame) == looked_at.end()) continue;
            server.begin_frame();
            renderer.render(s.tree(), server);
            server.end_frame();
            drawn.frames.push_back(server.capture_frame());
            int shown = 0, hidden = 0;
            const auto count = [&](const Character* unit) {
                if (!unit->active || unit->visuals().health_bar() == nullptr) return;
                ++(unit->visuals().health_bar()->is_visible() ? shown : hidden);
            };
            for (const Hero* h : s.director()->heroes())
                count(h);
            for (const Mob* m : s.director()->mobs())
                count(m);
            drawn.bars_shown.push_back(shown);
            drawn.bars_hidden.push_back(hidden);
        }
        return drawn;
    };
    const Drawn fast = play(std::chrono::milliseconds(0));
    const Drawn slow = play(std::chrono::milliseconds(3));
    ASSERT_EQ(fast.frames.size(), looked_at.size()) << "the battle ended early";
    ASSERT_EQ(slow.frames.size(), looked_at.size());
    EXPECT_EQ(slow.bars_shown, fast.bars_shown);
    EXPECT_EQ(slow.bars_hidden, fast.bars_hidden);
    // The bars both show after hits and go once their time is up.
    EXPECT_GT(*std::max_element(fast.bars_shown.begin(), fast.bars_shown.end()), 0);
    EXPECT_GT(*std::max_element(fast.bars_hidden.begin(), fast.bars_hidden.end()), 0);
    for (size_t i = 0; i < looked_at.size(); ++i)
        EXPECT_TRUE(slow.frames[i] == fast.frames[i]) << "frame " << looked_at[i];
}

// A paused battle holds its health bars: the combat clock they keep to waits with it, however long
// the pause lasts in real time, and the bar goes on from where it stood once the battle runs again.
TEST(BattleOnStage, APausedBattleHoldsItsHealthBars) {
    TempUserDir dir;
    BattleSession s(on_map(1, 1));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    while (!s.director()->map_started)
        s.step_frame();
    for (int i = 0; i < 120; ++i) // into the fight
        s.step_frame();
    Hero* hero = s.director()->heroes().front();
    ASSERT_TRUE(hero->active);
    hero->show_health(0.05);
    s.tree().set_paused(true);
    const int64_t msec = s.director()->combat_msec();
    for (int i = 0; i < 300; ++i)
        s.step_frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s.director()->combat_msec(), msec);
    s.tree().set_paused(false);
    s.step_frame();
    EXPECT_LT(s.director()->combat_msec() - msec, 50);
    EXPECT_DOUBLE_EQ(hero->health_display().alpha(), 1.0);
    EXPECT_TRUE(hero->visuals().health_bar()->is_visible());
}

// The factor of every speed index scales the battle exactly once: the director's combat clock and
// each hero's status tick run at factor times real time, and index 0 stops both under a dimmed field.
TEST(BattleOnStage, EverySpeedIndexScalesTheBattleOnce) {
    TempUserDir dir;
    BattleSession s(on_map(1, 1));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    BattleStage* stage = scene_child<BattleStage>(s);
    ASSERT_NE(stage, nullptr);
    while (!s.director()->map_started)
        s.step_frame();
    Hero* hero = s.director()->heroes().front();
    int ticks = 0;
    hero->timers().passive_timer()->timeout.connect([&ticks] { ++ticks; });
    GameManager* gm = s.game_manager();
    for (int64_t index = static_cast<int64_t>(GameManager::GAME_SPEEDS.size()) - 1; index >= 0; --index) {
        SCOPED_TRACE(index);
        const double factor = GameManager::GAME_SPEEDS[static_cast<size_t>(index)];
        gm->battle().game_speed = index;
        gm->game_speed_changed.emit(index);
        for (int i = 0; i < 30; ++i) // let the timers take their new waits
            s.step_frame();
        const int64_t msec_before = s.director()->combat_msec();
        ticks = 0;
        for (int i = 0; i < 240; ++i) // four seconds
            s.step_frame();
        EXPECT_NEAR(static_cast<double>(s.director()->combat_msec() - msec_before), 4000.0 * factor, 40.0);
        EXPECT_NEAR(ticks, 4.0 * factor, 1.0);
        EXPECT_FLOAT_EQ(stage->faded_rect()->opacity(), index == 0 ? 1.0f : 0.0f);
    }
}

// Once the battle has gone quiet (the party paused between kills, every text and effect played out),
// the stage's effect and text pools are back to nothing active. Pickups live on the battle's clock:
// they wait while it stands, and play out once it runs again.
TEST(BattleOnStage, PoolsComeBackToRestWhenTheBattleIsIdle) {
    TempUserDir dir;
    BattleSession s(on_map(2, 3));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    BattleStage* stage = scene_child<BattleStage>(s);
    ASSERT_NE(stage, nullptr);
    while (!s.is_over() && s.director()->current_wave() < 3)
        s.step_frame();
    ASSERT_GT(stage->effects()->pool_size(), 0u);
    // The battle stops: no unit acts; what is on screen finishes on engine time.
    s.game_manager()->battle().game_speed = 0;
    s.game_manager()->game_speed_changed.emit(0);
    const size_t pickups_out = stage->loot()->pool_size() - stage->loot()->idle_count();
    for (int i = 0; i < 60 * 12; ++i)
        s.step_frame();
    EXPECT_EQ(stage->effects()->active_fx, 0);
    EXPECT_EQ(stage->texts()->active_labels, 0);
    EXPECT_EQ(stage->loot()->pool_size() - stage->loot()->idle_count(), pickups_out);
}

} // namespace
} // namespace game
