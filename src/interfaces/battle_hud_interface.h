#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/rect2.h"

#include "engine/core/signal.h"
#include "interfaces/boss_bar_interface.h"
#include "interfaces/notification_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"

namespace game {

class Hero;

// What the battle director asks of the battle HUD (the first node of the group "hud"). The HUD is
// built later; until then the battle scene installs NullBattleHud, which keeps nothing.
class BattleHudInterface {
public:
    static constexpr const char* GROUP = groups::HUD;
    virtual ~BattleHudInterface() = default;
    virtual void entered_battle() {}
    // Blocks the battle controls, closes the tavern and sets the game speed to 0.
    virtual void cover_ui(int64_t /*mode*/) {}
    virtual void uncover_ui(bool /*animate*/) {}
    virtual void show_game_over() {}
    virtual void set_ascension_progress(double /*fraction*/) {}
    virtual void ascension_over() {}
    virtual void hide_ascension() {}
    virtual void update_idols_remaining(int64_t /*count*/) {}
    virtual void idol_ready() {}
    virtual void idol_done() {}
    virtual void pause_game(bool /*show_menu*/) {}
    virtual void unpause_game() {}
    // Back to the first speed above 0 when index is 0.
    virtual void on_game_speed_pressed(int64_t /*index*/) {}
    // The ascension screen was left without combining: the ascension button works again.
    virtual void ascension_cancelled() {}
    // A free boss bar, or null when all five are shown.
    virtual BossBarInterface* get_new_bossbar() { return nullptr; }
    virtual void boss_arrived(BossBarInterface* /*bar*/) {}
    virtual void boss_left(BossBarInterface* /*bar*/) {}
    // Adds the HUD's parts laid over the field now that must stay readable (the boss bars, also where
    // they are gliding to), in canvas pixels: the battle's floating texts keep clear of them.
    virtual void field_cover(std::vector<engine::Rect2>& /*out*/) const {}
    // Opens the character sheet of a hero on the battlefield (its right press).
    virtual void show_character_sheet(Hero* /*unit*/) {}
    // The run is over: the HUD resets it, leads on to the main menu and removes itself with the run's
    // difficulty. False when it does not (the caller then ends the run itself).
    virtual bool leave_run() { return false; }
    // The toasts over the HUD (none: the HUD shows none).
    virtual ServiceRef<NotificationInterface> toasts() { return {}; }
    // The player pressed the idol button.
    engine::Signal<> idol_pressed;
    // The player pressed the ascension button.
    engine::Signal<> ascension_pressed;
};

// Keeps nothing; a hero's sheet still opens, through the opener the battle scene gives it.
class NullBattleHud : public BattleHudInterface {
public:
    std::function<void(Hero*)> open_character_sheet;
    void show_character_sheet(Hero* unit) override {
        if (open_character_sheet) open_character_sheet(unit);
    }
};

} // namespace game
