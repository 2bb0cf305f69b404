#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/ui/control.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class TextureRect;
}

namespace game {

// One portrait dropping into the statistics screen's party row (or a tiny mob icon of the dead-mob
// grid), with a cross for a fallen hero and the ascended marker for one who left by ascension.
class StatsHeroIcon : public engine::Control {
public:
    const char* get_class_name() const override { return "StatsHeroIcon"; }
    static constexpr float SIZE = 16.0f;
    static constexpr float MOB_SIZE = 4.0f;
    static constexpr double ENTER_SECONDS = 0.25;
    static constexpr int64_t SMALL_LANDING = 1;
    static constexpr int64_t MOB_LANDING = 2;

    explicit StatsHeroIcon(std::string name = "StatsHeroIcon");

    engine::Ref<engine::Texture> hero_texture;
    bool dead = false;
    bool mob = false;
    bool play_sound = true;
    bool left_via_ascension = false;
    bool skip = false;
    // The landing sound's service (the statistics screen's; none: silent).
    ServiceRef<AudioManagerInterface> audio;

    engine::TextureRect* portrait = nullptr;
    engine::Control* overlay = nullptr;
    engine::TextureRect* ascended_overlay = nullptr;
    // The landing sound it played (0 until its entry ends).
    int64_t landed_with = 0;
    bool entered() const { return entered_; }

    engine::Signal<> landed;

protected:
    void _enter_tree() override;

private:
    void finish_entry();
    bool shown_ = false;
    bool entered_ = false;
};

} // namespace game
