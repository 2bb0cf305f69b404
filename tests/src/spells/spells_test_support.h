#pragma once

// A spell panel on the harness inside the game built through its composition root.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/game_root_test_support.h"
#include "scenes/objects/magic_button.h"
#include "scenes/objects/magic_panel.h"

namespace game {

class SpellPanelTest : public GameRootTest {
protected:
    // A fresh panel as the scene, on screen, with the given spell tags added.
    MagicPanel* make_panel(std::initializer_list<const char*> tags = {}) {
        auto made = std::make_unique<MagicPanel>(harness->tree().translations());
        made->possible_spells = MagicPanel::load_catalogue(services->records());
        made->game_manager = gm;
        made->rng = &services->rng();
        panel = harness->set_scene_as(std::move(made));
        panel->show_up(true);
        for (const char* tag : tags)
            panel->add_spell(tag);
        harness->advance_frames(1);
        return panel;
    }
    MagicButton* button(const std::string& name) const { return panel->button_named(name); }
    engine::Ref<MagicResource> spell(const std::string& name) const {
        for (const engine::Ref<MagicResource>& s : panel->possible_spells)
            if (s->magic_name == name) return s;
        return {};
    }

    MagicPanel* panel = nullptr;
};

} // namespace game
