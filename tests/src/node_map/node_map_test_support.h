#pragma once

// The node map in the game built through its composition root, opened by its scene name with a seed,
// and the moves a player makes on it: pressing a node's icon, pressing the enter button, waiting for
// the party to arrive, for a window to open and for the counters to settle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/ui/label.h"
#include "resources/keys/unit_keys.h"
#include "resources/map_node.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/map_icon.h"
#include "scenes/screens/adventure_window.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/game_map.h"
#include "services/fade_manager.h"
#include "services/node_map_state.h"

namespace game {

class NodeMapGameTest : public GameRootTest {
protected:
    static constexpr uint64_t SEED = 11;
    void SetUp() override {
        GameRootTest::SetUp();
        services->seed(SEED);
        load_game_texts();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        gm->session().game_opened = true;
    }

    GameMap* open_map() {
        EXPECT_EQ(harness->set_scene(GameMap::SHORT_PATH), engine::OK);
        harness->advance_frames(2);
        return map();
    }
    GameMap* map() const { return dynamic_cast<GameMap*>(harness->get_scene()); }
    NodeMapState* state() const { return services->node_map(); }

    // The first icon of a row (or any available one with row -1) that is available.
    MapIcon* available_icon(GameMap* m, int64_t row = -1) const {
        for (MapIcon* icon : m->icons())
            if (icon->is_available() && (row < 0 || icon->mapnode()->row == row)) return icon;
        return nullptr;
    }
    MapIcon* unavailable_icon(GameMap* m) const {
        for (MapIcon* icon : m->icons())
            if (!icon->is_available()) return icon;
        return nullptr;
    }
    // A player's press on the icon of a node.
    void press_icon(GameMap* m, const MapIcon* icon) {
        ASSERT_NE(icon, nullptr);
        harness->click(m->screen_position_of(icon->mapnode().get()));
        harness->advance_frames(1);
    }
    void press_enter(GameMap* m) { click(m->enter_button()); }
    // Frames until the condition holds (at most `seconds` of game time); whether it came to hold.
    template <class F> bool wait_for(F condition, double seconds = 30.0) {
        for (double t = 0.0; t < seconds; t += harness->get_step()) {
            if (condition()) return true;
            harness->advance_frames(1);
        }
        return condition();
    }
    // Until the party has arrived and what the node opened has settled: no travel, no rations change.
    bool wait_until_settled(GameMap* m, double seconds = 40.0) {
        return wait_for([m] { return !m->travelling() && !m->rations_changing; }, seconds);
    }
    void finish_fade() {
        for (int i = 0; i < 240 && services->fade_manager()->is_fading(); ++i)
            harness->advance_frames(1);
        harness->advance_frames(2);
    }
    // The after-battle reward screen over the chart, if one is open.
    AfterBattleScreen* reward_screen(GameMap* m) const {
        return dynamic_cast<AfterBattleScreen*>(m->find_child("AfterBattleScreen"));
    }
    // A player's way through the reward screen: its totals, and on; whether it was left.
    bool leave_reward_screen(GameMap* m) {
        AfterBattleScreen* rewards = reward_screen(m);
        if (rewards == nullptr) return false;
        harness->advance_seconds(1.5);
        click(rewards->parts().continue_button);
        if (!wait_for(
                [rewards] {
                    return rewards->totals_shown && !rewards->parts().continue_button->is_disabled();
                },
                10.0))
            return false;
        click(rewards->parts().continue_button);
        return wait_for([this, m] { return reward_screen(m) == nullptr; }, 5.0);
    }
    // Keeps a picture of the frame when ROWGUARD_SCREENSHOT_DIR names a folder.
    void keep_picture(const std::string& name) {
        harness->advance_frames(1);
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            harness->save_png(std::string(out) + "/" + name + ".png");
    }
    // A party of n heroes of the game's starting classes.
    void party_of(int64_t n) {
        engine::Array party;
        const char* classes[] = {"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME",  "RANGER_CLASS_NAME",
                                 "WIZARD_CLASS_NAME",  "CLERIC_CLASS_NAME", "WARRIOR_CLASS_NAME"};
        for (int64_t i = 0; i < n; ++i) {
            engine::Dictionary hero;
            hero.set(keys::HERO_NAME, "Hero" + std::to_string(i + 1));
            hero.set(keys::HERO_CLASS, classes[i % 6]);
            hero.set(keys::TEXTURE, "assets/characters/heroes/warrior.png");
            party.push_back(hero);
        }
        gm->run().party_array = party;
    }
};

} // namespace game
