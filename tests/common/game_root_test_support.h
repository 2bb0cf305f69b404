#pragma once

// A whole game on the test harness, built through the game's own composition root with the fake store
// client and a user folder of its own. Whole-game fixtures derive from it and add their scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/scene/scene_registry.h"
#include "engine/store/fake_store_client.h"
#include "engine/testing/harness.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {

// 2027-01-01 00:00:30 UTC: the day's texts at their longest (23 h 59 min to the next daily run).
constexpr int64_t LONGEST_DAILY_WAIT_TIME = 1798761630;

// Stops the store's clocks (the server's and the system's) at one moment, so what the day decides (the
// daily map and its seed, the time to the next run) is the same on every run of a test.
inline void pin_store_clock(GameServices& services, int64_t unix_seconds) {
    SteamManager* store = services.steam_manager();
    ASSERT_NE(store, nullptr);
    auto* fake = dynamic_cast<engine::FakeStoreClient*>(&store->client());
    ASSERT_NE(fake, nullptr) << "the store clock is pinned on the fake store client";
    fake->set_server_time(unix_seconds);
    store->set_system_clock([unix_seconds] { return static_cast<double>(unix_seconds); });
}

class GameRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameServices::register_scenes(registry);
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(harness->tree(), service_options());
        harness->advance_frames(1);
        gm = services->game_manager();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
    }

    // The options the services are built with: the fake store client (a fixture may ask for more).
    virtual GameServices::Options service_options() const {
        return GameServices::Options{std::string(engine::StoreFactory::FAKE)};
    }

    // The game's own texts, as the game binary loads them (into the tree's catalogue), in English.
    void load_game_texts() {
        engine::TranslationServer& texts = harness->tree().translations();
        texts.load_folder(engine::path::join(engine::path::data_dir(), "translations"));
        texts.set_locale("en");
    }

    // A fresh run's battle scene with every lesson seen, one frame in; null when it did not open.
    BattleScene* enter_battle() {
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        if (harness->set_scene(BattleScene::PATH) != engine::OK) return nullptr;
        harness->advance_frames(1);
        return dynamic_cast<BattleScene*>(harness->get_scene());
    }

    // A click at the middle of a control, as a player's, then one frame.
    void click(const engine::Control* c) {
        ASSERT_NE(c, nullptr);
        const engine::Rect2 r = c->get_global_rect();
        harness->click(r.position + r.size * 0.5f);
        harness->advance_frames(1);
    }

    TempUserDir user_dir;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    GameManager* gm = nullptr;
};

} // namespace game
