#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "common/scene_test_support.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/timer.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/battle_background.h"
#include "services/game_manager.h"

namespace game {
namespace {

using BG = BattleBackground;

class BattleBackgroundTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        gm.settings() = GameManager::init_settings();
        auto made = std::make_unique<BattleBackground>();
        made->set_game_manager(&gm);
        bg = root()->add_child(std::move(made));
    }
    void set_setting(double value) {
        gm.settings().set(engine::Variant(engine::StringName(keys::setting::REDUCE_BG_EFFECTS)),
                          engine::Variant(value));
        gm.settings_changed.emit();
    }
    std::set<int> on_features() const {
        std::set<int> on;
        for (int f = 0; f < BG::FEATURE_COUNT; ++f)
            if (bg->feature_on(static_cast<BG::Feature>(f))) on.insert(f);
        return on;
    }
    // Switches the map and lets the one-frame wait pass.
    void switch_to(int64_t map) {
        bg->set_background(map);
        frames(1);
    }

    GameManager gm;
    BattleBackground* bg = nullptr;
};

// Each map shows its own features, foreground and background image, wherever the stage came from;
// the fortress background assets, the background image and the cosmos outlast a switch.
TEST_F(BattleBackgroundTest, EachMapShowsItsFeatures) {
    struct Case {
        int64_t map;
        std::set<int> features;
        const char* foreground;
        const char* background;
        bool timer;
    };
    const std::vector<Case> cases = {
        {1, {BG::FIREFLIES}, "forest_background_final", "", false},
        {2, {BG::CANYON_ASSETS}, "canyon_background_darker", "", true},
        {3, {BG::CAVE_ASSETS}, "cave_background_final", "", true},
        {4,
         {BG::TEMPLE_ASSETS, BG::TEMPLE_FG_ASSETS, BG::BG_RAIN},
         "temple_foreground_final",
         "temple_background_final",
         true},
        {5,
         {BG::FORTRESS_MIDGROUND, BG::FORTRESS_BACKGROUND_ASSETS, BG::FIRE_FG_ASSETS, BG::SMOKE_1,
          BG::SMOKE_2, BG::EMBERS_LEFT, BG::EMBERS_RIGHT},
         "fortress_foreground_final",
         "fortress_background_final",
         false},
        {7,
         {BG::FIRE_FG_ASSETS, BG::FG_SHADER, BG::EMBERS_LEFT, BG::EMBERS_RIGHT},
         "forest_background_burning",
         "",
         false},
        {8, {BG::CANYON_ASSETS, BG::ASHES}, "canyon_background_rough", "", false},
        {9, {BG::CAVE_ASSETS, BG::WATER_DRIP}, "cave_background_frozen", "", false},
        {10,
         {BG::TEMPLE_ASSETS, BG::TEMPLE_FG_ASSETS, BG::FG_RAIN, BG::BG_RAIN},
         "temple_foreground_ruined_final",
         "temple_background_final",
         true},
        {11,
         {BG::FORTRESS_MIDGROUND, BG::SMOKE_2, BG::CANYON_ASSETS, BG::ASHES},
         "dead_fortress_foreground_final",
         "fortress_background_final",
         false},
        {0, {}, "debug_room", "", false},
        {-1, {}, "debug_room", "", false},
        {40, {}, "debug_room", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        // From a fresh stage, and from the map with the most features on.
        for (int64_t from : {int64_t{-2}, int64_t{5}}) {
            root()->remove_child(bg);
            auto made = std::make_unique<BattleBackground>();
            made->set_game_manager(&gm);
            bg = root()->add_child(std::move(made));
            if (from != -2) switch_to(from);
            switch_to(c.map);
            std::set<int> expected = c.features;
            if (from == 5) expected.insert(BG::FORTRESS_BACKGROUND_ASSETS);
            EXPECT_EQ(on_features(), expected) << "from " << from;
            EXPECT_EQ(bg->foreground_image(), c.foreground);
            EXPECT_EQ(bg->background_image(),
                      from == 5 && c.background[0] == '\0' ? "fortress_background_final" : c.background);
            EXPECT_EQ(!bg->effect_timer()->is_stopped(), c.timer);
        }
    }
}

// From the fortress to the dead fortress the first smoke stops and the second keeps going; the
// switch itself waits one frame between switching off and on.
TEST_F(BattleBackgroundTest, FortressToDeadFortressKeepsTheSecondSmoke) {
    switch_to(5);
    bg->set_background(11);
    EXPECT_FALSE(bg->feature_on(BG::SMOKE_2)) << "switched off at once";
    EXPECT_EQ(bg->foreground_image(), "fortress_foreground_final");
    frames(1);
    EXPECT_FALSE(bg->feature_on(BG::SMOKE_1));
    EXPECT_TRUE(bg->feature_on(BG::SMOKE_2));
    EXPECT_EQ(bg->foreground_image(), "dead_fortress_foreground_final");
}

// The setting: at 0 no ambient events, no temple flash and rain at 0.3; at 0.2 the waits double; at
// 0.5 or more they are those of the table. A missing key counts as 0.6.
TEST_F(BattleBackgroundTest, ReduceBackgroundEffects) {
    struct Case {
        double setting;
        bool events;
        double temple_wait;
        float rain;
        float flash;
    };
    const Case cases[] = {{0.0, false, 0.0, 0.3f, 0.0f},
                          {0.2, true, 10.0, 0.3f, 0.2f},
                          {0.5, true, 5.0, 0.5f, 0.5f},
                          {1.0, true, 5.0, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        set_setting(c.setting);
        switch_to(4);
        EXPECT_EQ(!bg->effect_timer()->is_stopped(), c.events);
        if (c.events) {
            EXPECT_DOUBLE_EQ(bg->effect_timer()->get_wait_time(), c.temple_wait);
        }
        EXPECT_FLOAT_EQ(bg->rain_alpha(), c.rain);
        EXPECT_FLOAT_EQ(bg->temple_flash_alpha(), c.flash);
        if (c.events) {
            // The thunder comes and the next one is scheduled within 2..15 s divided by the factor.
            bg->_on_effect_timer_timeout();
            EXPECT_EQ(bg->animation_player()->get_current_animation(), engine::StringName("thunderstrike"));
            const double m = c.setting >= 0.5 ? 1.0 : 0.5;
            EXPECT_GE(bg->effect_timer()->get_wait_time(), 2.0 / m);
            EXPECT_LE(bg->effect_timer()->get_wait_time(), 15.0 / m);
        }
    }
    gm.settings().erase(engine::Variant(engine::StringName(keys::setting::REDUCE_BG_EFFECTS)));
    gm.settings_changed.emit();
    EXPECT_DOUBLE_EQ(bg->map_effect_mult, 0.6);
}

// On the canyon the dust and dirt alternate with waits the setting neither shortens nor lengthens.
TEST_F(BattleBackgroundTest, CanyonDustAlternatesWithUnscaledWaits) {
    set_setting(0.2);
    switch_to(2);
    const double first = bg->effect_timer()->get_wait_time();
    EXPECT_GE(first, 16.0);
    EXPECT_LE(first, 30.0) << "the first event is scaled";
    for (int i = 0; i < 6; ++i) {
        const bool was_on = bg->feature_on(BG::DUST);
        bg->_on_effect_timer_timeout();
        EXPECT_NE(bg->feature_on(BG::DUST), was_on);
        EXPECT_EQ(bg->feature_on(BG::DIRT), bg->feature_on(BG::DUST));
        const double wait = bg->effect_timer()->get_wait_time();
        if (bg->feature_on(BG::DUST)) {
            EXPECT_GE(wait, 5.0);
            EXPECT_LE(wait, 10.0);
        } else {
            EXPECT_GE(wait, 10.0);
            EXPECT_LE(wait, 20.0);
        }
    }
}

// An endless transition swaps the art in the middle of its animation and holds the ambient events
// back until it has ended; a teleport switches at once and plays the tour.
TEST_F(BattleBackgroundTest, TransitionAndTeleport) {
    switch_to(1);
    bg->prepare_for_transition();
    EXPECT_TRUE(bg->transition_particles_on());
    bg->transition_background(3);
    frames(30);
    EXPECT_EQ(bg->foreground_image(), "forest_background_final") << "not yet in the middle";
    EXPECT_TRUE(bg->feature_on(BG::FIREFLIES));
    frames(40);
    EXPECT_EQ(bg->foreground_image(), "cave_background_final");
    EXPECT_FALSE(bg->feature_on(BG::FIREFLIES));
    EXPECT_TRUE(bg->effect_timer()->is_paused()) << "no ambient events during the transition";
    frames(60);
    EXPECT_FALSE(bg->effect_timer()->is_paused());
    EXPECT_FALSE(bg->transition_particles_on());

    bg->teleport_background(8);
    frames(1);
    EXPECT_EQ(bg->foreground_image(), "canyon_background_rough");
    EXPECT_EQ(bg->animation_player()->get_current_animation(), engine::StringName("final_boss_tour"));
}

// The cosmos fades in over 6 s; the warble pulses it and ends by itself; the last flash stops the
// warble, slows the animations and starts the explosion.
TEST_F(BattleBackgroundTest, CosmosWarbleAndLastFlash) {
    switch_to(5);
    switch_to(6);
    EXPECT_TRUE(bg->feature_on(BG::FORTRESS_BACKGROUND_ASSETS))
        << "the fortress backdrop stays for the cosmos";
    EXPECT_EQ(bg->background_image(), "fortress_background_final");
    frames(180);
    EXPECT_GT(bg->cosmos_alpha(), 0.5f);
    EXPECT_LT(bg->cosmos_alpha(), 1.0f);
    frames(190);
    EXPECT_FLOAT_EQ(bg->cosmos_alpha(), 1.0f);
    bg->start_warble(2, 1.0, 0.5);
    EXPECT_TRUE(bg->warbling);
    frames(130);
    EXPECT_FALSE(bg->warbling);
    EXPECT_FLOAT_EQ(bg->cosmos_alpha(), 0.5f);
    bg->start_warble();
    gm.screen_flash.emit(false);
    EXPECT_TRUE(bg->warbling);
    EXPECT_FALSE(bg->boss_explosion_on());
    gm.screen_flash.emit(true);
    EXPECT_FALSE(bg->warbling);
    EXPECT_FLOAT_EQ(bg->cosmos_alpha(), 0.0f);
    EXPECT_TRUE(bg->boss_explosion_on());
    EXPECT_DOUBLE_EQ(bg->animation_player()->get_speed_scale(), 0.2);
    EXPECT_EQ(bg->animation_player()->get_current_animation(), engine::StringName("final_boss_tour"));
}

} // namespace
} // namespace game
