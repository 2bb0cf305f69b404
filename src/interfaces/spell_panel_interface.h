#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/signal.h"

namespace game {

class MagicResource;

// What the battle director asks of the battle's spell panel. The panel is built later; until then
// the battle scene installs NullSpellPanel, which keeps what it was asked.
class SpellPanelInterface {
public:
    virtual ~SpellPanelInterface() = default;
    virtual bool is_on_screen() const = 0;
    // Shows the panel (sliding in unless instant).
    virtual void show_up(bool instant) = 0;
    // Adds a spell's button unless the panel shows it already.
    virtual void add_spell(const std::string& spell_tag) = 0;
    // Restores the saved spell order and hotkeys.
    virtual void load_magic_settings(const engine::Dictionary& settings) = 0;
    // The mana frenzy (faster mana regeneration) on or off.
    virtual void set_mana_frenzy(bool active) = 0;
    virtual void change_speed_scale(double scale) = 0;

    // Emitted when the player chooses a spell (the director then arms an indicator); null when the
    // panel has no spells to choose.
    virtual engine::Signal<MagicResource*>* magic_pressed_signal() { return nullptr; }
    // Whether the mana covers the spell (a refusal shows the panel's not-enough-mana notice).
    virtual bool try_cast(const MagicResource& /*spell*/) { return false; }
    // Pays the spell's cost.
    virtual void spell_cast(const MagicResource& /*spell*/) {}
    // The spell autoplay should cast now, or null.
    virtual MagicResource* try_auto_cast() { return nullptr; }
    // The current arrangement of the column and hotkeys (empty when there is none).
    virtual engine::Dictionary save_magic_settings() const { return {}; }
};

class NullSpellPanel : public SpellPanelInterface {
public:
    bool on_screen = false;
    std::vector<std::string> spells;
    int64_t settings_loaded = 0;
    bool mana_frenzy = false;
    double speed_scale = 1.0;

    bool is_on_screen() const override { return on_screen; }
    void show_up(bool) override { on_screen = true; }
    void add_spell(const std::string& spell_tag) override {
        for (const std::string& s : spells)
            if (s == spell_tag) return;
        spells.push_back(spell_tag);
    }
    void load_magic_settings(const engine::Dictionary&) override { ++settings_loaded; }
    void set_mana_frenzy(bool active) override { mana_frenzy = active; }
    void change_speed_scale(double scale) override { speed_scale = scale; }
};

} // namespace game
