#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/ui/control.h"

namespace engine {
class AnimationPlayer;
class Label;
class TextureRect;
} // namespace engine

namespace game {

// One icon of a unit's status row: the status's picture with its stack number, which pops in, pulses
// when refreshed, blinks while the status runs out and plays an expiry when it is gone. Pooled by its
// row: idle icons are hidden with an empty tag.
class StatusIcon : public engine::Control {
public:
    static constexpr float SIZE = 16.0f;
    static constexpr double POPIN_SEC = 0.2;
    static constexpr double REFRESH_SEC = 0.2;
    static constexpr double FADING_SEC = 0.6;
    static constexpr double EXPIRE_SEC = 0.3;

    StatusIcon();
    const char* get_class_name() const override { return "StatusIcon"; }

    std::string tag;
    engine::Ref<engine::Texture> icon;
    int64_t stacks = 0;

    // Emitted with the icon itself once its expire animation has ended.
    engine::Signal<StatusIcon*> tag_expired;

    void setup(const std::string& new_tag, const engine::Ref<engine::Texture>& new_icon, int64_t new_stacks);
    void play_refresh();
    void play_fading();
    void play_expire();
    void reset_for_pool();
    // Called by the expire animation at its end.
    void icon_left();

    engine::AnimationPlayer* get_animation_player() const { return anim_; }
    engine::TextureRect* get_sprite() const { return sprite_; }
    engine::Label* get_stack_label() const { return stack_label_; }

protected:
    void _enter_tree() override;

private:
    void _apply_visuals();
    void _show_opaque();

    engine::TextureRect* sprite_ = nullptr;
    engine::Label* stack_label_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
};

} // namespace game
