#pragma once

// A whole battle in the game built through its composition root: the game opened with a store backend
// of the test's choosing, a seeded battle on map 1 with a strong party of eight, its logic stepped
// without drawing, and the party's fall with the defeat screen's button pressed as a player presses it.
// The main menu is a stand-in, so leaving the statistics screen is seen by name.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/stats_screen.h"
#include "services/game_manager.h"

namespace game {

class WholeBattleTest : public ::testing::Test {
protected:
    void open_game(std::string_view store, int64_t seed) {
        seed_ = seed;
        GameServices::register_scenes(registry);
        engine::testing::Harness::Options options;
        options.registry = &registry;
        options.seed = static_cast<uint64_t>(seed);
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(harness->tree(), GameServices::Options{std::string(store)});
        // Over the menu the root registered.
        registry.register_scene(std::string(GameManager::MAIN_MENU_SCENE),
                                [] { return std::make_unique<engine::Node>("StandInMenu"); });
        harness->advance_frames(1);
        gm = services->game_manager();
    }
    void TearDown() override {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
    }

    // A battle of the mode on map 1, every lesson seen; null when the scene did not open.
    BattleScene* start_battle(GameManager::GameMode mode) {
        services->seed(static_cast<uint64_t>(seed_));
        static const char* classes[] = {"knight", "warrior", "ranger",  "wizard",
                                        "cleric", "rogue",   "paladin", "druid"};
        engine::Array given;
        for (const char* c : classes)
            given.append(engine::Dictionary{{engine::StringName(keys::HERO_CLASS), c},
                                            {engine::StringName(keys::LEVEL), int64_t{40}}});
        engine::Array party;
        std::string error;
        EXPECT_TRUE(BattleSession::complete_party(gm->heroes(), given, party, error)) << error;
        gm->run().game_mode = mode;
        gm->run().current_map = 1;
        gm->progress().active_skill_tags = gm->build_active_skill_tags();
        gm->battle().game_speed = 5;
        gm->run().party_array = party;
        gm->run().game_active = true;
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        EXPECT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        return battle;
    }
    StatsScreen* stats_screen() const { return harness->find_as<StatsScreen>("StatsScreen"); }

    // The battle's logic steps without drawing; every two seconds the field is struck.
    void play(const std::function<bool()>& done, int64_t max_frames) {
        for (int64_t frame = 1; frame <= max_frames && !done(); ++frame) {
            CharacterManager* d = battle->director();
            if (frame % 120 == 0)
                for (Mob* m : std::vector<Mob*>(d->mobs()))
                    if (m->active)
                        m->change_health(m->is_final_boss ? m->current_health - 0.1 * m->max_health : 0.0);
            harness->tree().step(harness->get_step());
        }
    }
    // Every hero falls at once (the battle lost without waiting for it).
    void party_falls() {
        CharacterManager* d = battle->director();
        play(
            [&] {
                for (Hero* h : std::vector<Hero*>(d->heroes()))
                    if (h->active) h->change_health(0.0);
                return d->end_flow().game_over_shown() > 0;
            },
            60 * 30);
    }
    // Waits for the defeat screen to show its button and presses it, as a player does.
    StatsScreen* leave_by_the_defeat_screen() {
        HUD* hud = services->run_hud();
        if (hud == nullptr) return nullptr;
        for (int i = 0; i < 60 * 8 && !hud->quit_button()->is_visible_in_tree(); ++i)
            harness->advance_frames(1);
        harness->advance_seconds(5.0);
        harness->click(centre(hud->quit_button()));
        harness->advance_frames(2);
        return stats_screen();
    }
    engine::Vector2 centre(const engine::Control* c) const {
        return c->get_global_position() + c->get_size() / 2.0f;
    }

    TempUserDir user_dir;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    GameManager* gm = nullptr;
    BattleScene* battle = nullptr;

private:
    int64_t seed_ = 0;
};

} // namespace game
