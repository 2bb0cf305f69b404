#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// What the game asks of the sound service: the music, and the effects a battle and its screens play.
// The effects do nothing by default (a service that plays only music, as a test's).
class AudioManagerInterface {
public:
    virtual ~AudioManagerInterface() = default;
    // Switches the music to the named clip ("Game Over", ...); the current name does nothing.
    virtual void play_music(std::string_view clip_name) = 0;
    virtual void play_tavern_music() {}
    virtual void resume_battle_music() {}

    // --- effects (the index picks one sound of the kind) ---
    virtual void play_ability_sfx(int64_t /*index*/, bool /*important*/ = false) {}
    virtual void play_ultimate_sfx(int64_t /*index*/) {}
    virtual void play_die_bounce(int64_t /*index*/, double /*volume*/) {}
    virtual void play_special_ability_sfx(std::string_view /*ability_name*/) {}
    virtual void play_impact() {}
    virtual void play_pickup_sfx(int64_t /*index*/) {}
    virtual void play_loot_sfx(int64_t /*index*/) {}
    virtual void play_after_battle_effect(int64_t /*index*/) {}
    virtual void play_map_sfx(int64_t /*index*/) {}
    virtual void play_build_sfx(int64_t /*index*/) {}
    virtual void play_boss_sfx(int64_t /*index*/) {}
    virtual void play_boss_died() {}
    virtual void play_skill_sfx(int64_t /*index*/ = 0) {}
    virtual void play_magic_sfx(int64_t /*index*/, double /*volume_mod*/ = 1.0) {}
    virtual void play_resource_sfx(int64_t /*index*/) {}
    virtual void play_synergy_sfx(int64_t /*index*/) {}
    virtual void play_notification(int64_t /*index*/) {}
    virtual void play_death(bool /*hero*/) {}
    virtual void play_button_sfx(int64_t /*index*/) {}
    virtual void play_menu_sfx(int64_t /*index*/) {}
    virtual void play_shop_sfx(int64_t /*index*/) {}
    virtual void play_idol_sfx(int64_t /*index*/) {}
    virtual void play_speed_sfx(int64_t /*index*/) {}
    virtual void play_ascension_sfx(int64_t /*index*/) {}
};

} // namespace game
