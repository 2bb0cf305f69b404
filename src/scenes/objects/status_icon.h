#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    ~StatusIcon() override;
    const char* get_class_name() const override { return "StatusIcon"; }

    std::string tag;
    engine::Ref<engine::Texture> icon;
    int64_t stacks = 0;
    // The status's class as its row counts it (1 a buff, -1 a debuff, 0 anything else), set with the tag.
    int status_class = 0;

    // Emitted with the icon itself once its expire animation has ended.
    engine::Signal<StatusIcon*> tag_expired;

    void setup(std::string_view new_tag, const engine::Ref<engine::Texture>& new_icon, int64_t new_stacks,
               int new_class = 0);
    void play_refresh();
    void play_fading();
    void play_expire();
    void reset_for_pool();
    // Called by the expire animation at its end.
    void icon_left();

    engine::AnimationPlayer* get_animation_player() const { return anim_; }
    engine::TextureRect* get_sprite() const { return sprite_; }
    // The stack number (made with the icon; it joins the icon the first time it shows a number).
    engine::Label* get_stack_label() const { return stack_label_; }

protected:
    void _enter_tree() override;

private:
    void _apply_visuals();
    void _show_opaque();

    engine::TextureRect* sprite_ = nullptr;
    engine::Label* stack_label_ = nullptr;
    // The stack label until the icon first shows more than one stack. Most icons never do, and a
    // label entering the tree looks its whole theme up: an icon taken mid-frame (a zone puts a status
    // on dozens of units at once) enters with two nodes less to set up. Hidden and empty, it would
    // show nothing there.
    std::unique_ptr<engine::Label> waiting_label_;
    engine::AnimationPlayer* anim_ = nullptr;
};

// Icons made ahead for the rows of a battle. The stage makes them a few a frame from the moment it
// enters the tree, while the battle opens, and a row that needs one icon more than it ever had takes
// one here instead of making it mid-frame: a zone or a nova puts a status on dozens of units in one
// frame. An icon waits outside the tree, costing no frame anything; once taken it belongs to its row
// for good.
class StatusIconStock : public engine::RefCounted {
public:
    // A full field (50 heroes and a swarm of 75 mobs) with three statuses on each unit, rounded up.
    static constexpr size_t FULL_FIELD_ICONS = 384;

    const char* get_class_name() const override { return "StatusIconStock"; }

    // Icons made at each of the stage's first frames (not while the battle is set up, which stays
    // quick): few enough that, with the effects made beside them, a frame pays about a quarter of a
    // millisecond for them.
    static constexpr size_t ICONS_PER_FRAME = 16;

    // Makes icons until count wait.
    void prepare(size_t count);
    // Plans count icons in all, made ICONS_PER_FRAME at a time by fill_some.
    void prepare_over_frames(size_t count) { planned_ = count; }
    // Makes up to `count` of the planned icons not made yet; false once every planned one is made. An
    // icon a row took is not made again.
    bool fill_some(size_t count);
    // A waiting icon, or null when none is left.
    std::unique_ptr<StatusIcon> take();
    size_t waiting_count() const { return icons_.size(); }
    // Icons made so far, taken or waiting.
    size_t made_count() const { return made_; }

private:
    std::vector<std::unique_ptr<StatusIcon>> icons_;
    size_t planned_ = 0;
    size_t made_ = 0;
};

} // namespace game
