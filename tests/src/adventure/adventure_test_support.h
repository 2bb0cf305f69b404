#pragma once

// An adventure in the whole game: runs started as the party screen starts them (or loaded as the main
// menu's Load does), the route screen reached through the screen fade, and helpers that wait for what
// the screens show.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/ui/base_button.h"
#include "engine/ui/v_box_container.h"
#include "resources/hero_gen.h"
#include "resources/rng.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/traverse_option.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/traverse_screen.h"
#include "services/adventure_manager.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"

namespace game {

class AdventureGameTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        adventure = services->adventure_manager();
        ASSERT_NE(adventure, nullptr);
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        gm->session().game_opened = true;
    }

    // A new run as the party screen starts one: a seeded party of five, 150 coins, and the route screen.
    void start_run(int64_t seed = 4, double level = 5.0) {
        gm->restart_game();
        services->rng().set_seed(seed);
        gm->run().game_mode = GameManager::ADVENTURE;
        for (const char* cls : {"WARRIOR_CLASS_NAME", "CLERIC_CLASS_NAME", "RANGER_CLASS_NAME",
                                "WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME"}) {
            gm->spend_resource("supply_current", 1);
            gm->run().party_array.push_back(
                gm->heroes().create_hero(level, false, gm->get_char_resource(cls)));
        }
        gm->set_coin_balance(engine::Variant(int64_t{150}));
        gm->run().difficulty_mod = 1.0;
        adventure->mark_just_started();
        open_route();
    }
    // The route screen after the fade, its intro skipped, waiting until its step shows.
    TraverseScreen* open_route() {
        services->fade_manager()->fade_to_scene(TraverseScreen::PATH);
        return shown_route();
    }
    TraverseScreen* shown_route(int frames = 60 * 30) {
        for (int i = 0; i < frames; ++i) {
            if (TraverseScreen* s = route(); s != nullptr && !services->fade_manager()->is_fading()) {
                if (s->intro_running) s->_on_intro_clicked();
                if (s->reward_screen() == nullptr && s->step_shown) return s;
            }
            harness->advance_frames(1);
        }
        return nullptr;
    }
    TraverseScreen* route() const { return dynamic_cast<TraverseScreen*>(harness->get_scene()); }
    AfterBattleScreen* reward() const {
        TraverseScreen* s = route();
        return s != nullptr ? dynamic_cast<AfterBattleScreen*>(s->reward_screen()) : nullptr;
    }
    // Steps frames until the condition holds (or the frames run out).
    bool wait_for(const std::function<bool()>& condition, int frames = 60 * 30) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            harness->advance_frames(1);
        }
        return condition();
    }
    // The run saved and written, as the save service's next batch would.
    engine::Dictionary written_save() {
        services->file_manager()->flush_saves();
        return services->file_manager()->load_adventure_data();
    }
    // A card's dictionaries of the step shown.
    engine::Array shown_cards() const {
        engine::Array out;
        if (TraverseScreen* s = route())
            for (TraverseOption* card : s->current_buttons)
                out.push_back(card->to_dict());
        return out;
    }

    AdventureManager* adventure = nullptr;
};

} // namespace game
