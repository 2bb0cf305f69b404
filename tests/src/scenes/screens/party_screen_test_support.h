/*
 * Builds the whole game around a test harness and drives the party screen as a player would, with
 * real mouse input. The constructor sets up scenes, harness and services in that order, and open()
 * must run before any helper that goes through screen(). The click and carry helpers also run the
 * frames that their effects need, so a test can check the result at once. Other helpers read the
 * roster, the current party and the saved loadouts back from the screen and the game manager.
 */
#pragma once

// The party screen in the game built through its composition root, with a store backend of the
// test's choice, and the steps a player takes on it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/testing/harness.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/movable_character.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/starting_party.h"
#include "services/game_manager.h"

namespace game {

class PartyScreenHarness {
public:
    explicit PartyScreenHarness(std::string_view store_backend,
                                int fps = engine::testing::Harness::DEFAULT_FPS) {
        // The scenes are registered before the harness is built on the registry, and the services
        // need the harness's tree, so this order cannot be changed.
        GameServices::register_scenes(registry);
        engine::testing::Harness::Options options;
        options.registry = &registry;
        options.fixed_fps = fps;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(harness->tree(),
                                                  GameServices::Options{std::string(store_backend)});
        harness->advance_frames(1);
        gm = services->game_manager();
    }
    // Left to themselves, members go in reverse order and the services would go before the
    // harness. The explicit resets take down the scene tree while its services still exist, and
    // calls still queued are dropped last so that none reaches the next test.
    ~PartyScreenHarness() {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
    }

    // Returns null if the current scene is not a party screen.
    PartyScreen* open() {
        EXPECT_EQ(harness->set_scene(PartyScreen::PATH), engine::OK);
        // The starting party builds its roster a frame after the screen's set-up.
        harness->advance_frames(3);
        return dynamic_cast<PartyScreen*>(harness->get_scene());
    }
    PartyScreen* screen() const { return dynamic_cast<PartyScreen*>(harness->get_scene()); }

    static engine::Vector2 center(const engine::Control* c) {
        const engine::Rect2 r = c->get_global_rect();
        return r.position + r.size * 0.5f;
    }
    // A failed ASSERT leaves this helper but not the calling test, so the test goes on after a
    // missing control.
    void click(const engine::Control* c) {
        ASSERT_NE(c, nullptr);
        harness->click(center(c));
        harness->advance_frames(1);
    }
    AudioButton* map_button(int64_t id) const {
        return dynamic_cast<AudioButton*>(harness->find_name("MapButton" + std::to_string(id)));
    }
    void pick_map(int64_t id) { click(map_button(id)); }
    void start_and_fade() {
        click(screen()->parts().start_button);
        harness->advance_seconds(2.0);
    }
    // Opens the roster (the expand button) if it is closed.
    void open_roster() {
        if (!screen()->parts().starting_party->expanded)
            click(screen()->parts().starting_party->parts().expand_button);
    }
    // A press held long enough to lift a roster figure, carried to `to` and let go.
    void carry(engine::Vector2 from, engine::Vector2 to, double hold = 0.25) {
        harness->press_mouse(from);
        harness->advance_seconds(hold);
        // The way is covered in eight equal moves, so the figure sees a drag and not one jump. The
        // time after the release lets it settle.
        for (int i = 1; i <= 8; ++i)
            harness->move_mouse(from + (to - from) * (static_cast<float>(i) / 8.0f));
        harness->release_mouse(to);
        harness->advance_seconds(0.8);
    }
    // Empty places and figures without a class record are passed over. Null means that no figure
    // of this class is in the roster.
    MovableCharacter* roster_figure(std::string_view class_key) const {
        for (const auto& ref : screen()->parts().starting_party->roster_heroes)
            if (MovableCharacter* f = ref.get();
                f && f->char_resource && f->char_resource->char_name == class_key)
                return f;
        return nullptr;
    }
    // The index is not checked, so it must be below the number of party points.
    engine::Vector2 slot(size_t i) const {
        return screen()->parts().starting_party->all_party_points[i]->get_global_position();
    }
    std::vector<std::string> party_classes() const {
        std::vector<std::string> out;
        for (int64_t i = 0; i < gm->run().party_array.size(); ++i)
            out.push_back(gm->run()
                              .party_array[i]
                              .as_dictionary()
                              .get(engine::Variant(keys::HERO_CLASS), engine::Variant(""))
                              .as_string());
        return out;
    }
    engine::Array saved_party(int64_t loadout) const {
        return gm->setup()
            .loadouts[loadout]
            .as_dictionary()
            .get(engine::Variant(keys::profile::STARTING_PARTY), engine::Variant())
            .as_array();
    }
    void unlock(std::initializer_list<const char*> tags) {
        engine::Array list =
            gm->progress()
                .achievements
                .get(engine::Variant(keys::achievements::UNLOCKED), engine::Variant(engine::Array()))
                .as_array();
        // Tags are appended without looking for duplicates. The list is then written back, which
        // also creates the entry when it was absent.
        for (const char* t : tags)
            list.push_back(engine::Variant(std::string(t)));
        gm->progress().achievements.set(engine::Variant(keys::achievements::UNLOCKED), engine::Variant(list));
    }

    // Declared first, the user folder exists before the services are built and is removed after
    // everything else is gone.
    TempUserDir user_dir;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    GameManager* gm = nullptr;
};

} // namespace game
