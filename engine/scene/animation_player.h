#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/scene/animation.h"
#include "engine/scene/clock.h"
#include "engine/scene/node.h"

namespace engine {

// Plays named Animations: applies value tracks each frame and calls method keys as the playhead
// passes them, once per pass, in either direction. A seek jumps without calling the keys it skips
// (a key exactly at the new position is called by the next advance, as is one at the start position
// of a fresh play). A non-looping animation that reaches its end (or its start, played backwards)
// emits `animation_finished(name)` and then plays the next queued animation, if any.
//
// The player advances on its clock (default ENGINE) while it can run on it (Node::can_process_clock).
class AnimationPlayer : public Node {
public:
    // A frame that covers more loops than this of a looping animation calls the keys of this many
    // loops; the rest is skipped.
    static constexpr int MAX_LOOP_WRAPS_PER_FRAME = 8;

    AnimationPlayer();
    explicit AnimationPlayer(std::string name);
    const char* get_class_name() const override { return "AnimationPlayer"; }

    // Adds or replaces an animation. A null animation is refused with an error.
    void add_animation(const StringName& name, Ref<Animation> animation);
    // Removing the animation that plays stops the player.
    void remove_animation(const StringName& name);
    bool has_animation(const StringName& name) const;
    Ref<Animation> get_animation(const StringName& name) const;
    // Names in the order they were added.
    std::vector<StringName> get_animation_list() const;

    // Plays an animation (the assigned one when name is empty) at custom_speed (negative plays
    // backwards), from its end with from_end. Playing the animation that is already assigned continues
    // from the playhead unless that sits at the end it runs to, which restarts it. An unknown name
    // reports an error and changes nothing. Emits animation_started.
    void play(const StringName& name = StringName(), double custom_speed = 1.0, bool from_end = false);
    void play_backwards(const StringName& name = StringName());
    // Plays name after the current animation (and those queued before it) finishes; plays at once
    // when nothing plays.
    void queue(const StringName& name);
    void clear_queue() { queue_.clear(); }
    std::vector<StringName> get_queue() const { return {queue_.begin(), queue_.end()}; }
    // Stops and rewinds to the start; values keep what they show. The queue is cleared.
    void stop();
    // Stops where it is; play() continues from there.
    void pause();
    // Moves the playhead (clamped to 0..length). With update, value tracks are applied at once.
    void seek(double seconds, bool update = true);

    bool is_playing() const { return playing_; }
    // The animation that plays, or the empty name.
    StringName get_current_animation() const { return playing_ ? assigned_ : StringName(); }
    // The last animation played, even when stopped.
    StringName get_assigned_animation() const { return assigned_; }
    double get_current_animation_position() const { return position_; }
    double get_current_animation_length() const;

    void set_speed_scale(double scale) { speed_scale_ = scale; }
    double get_speed_scale() const { return speed_scale_; }
    // speed_scale times the custom speed of the current play (negative when backwards).
    double get_playing_speed() const { return playing_ ? speed_scale_ * custom_speed_ : 0.0; }
    void set_clock(Clock clock) { clock_ = clock; }
    Clock get_clock() const { return clock_; }

    // Moves the playhead by delta seconds (times the playing speed) as a frame would.
    void advance(double delta);

    Signal<StringName> animation_started;
    Signal<StringName> animation_finished;
    // When a queued animation follows the one that finished: (old, new).
    Signal<StringName, StringName> animation_changed;

protected:
    void _process_internal(const FrameTime& time) override;

private:
    void start(const StringName& name, const Ref<Animation>& animation, double custom_speed, bool from_end);
    void set_playing(bool playing);
    // Calls the keys between from and to; false when a key changed the playback or freed the player.
    bool fire_keys(const Animation& animation, double from, double to, bool include_from) {
        return !animation.may_pass_method_key(from, to) || call_keys(animation, from, to, include_from);
    }
    bool call_keys(const Animation& animation, double from, double to, bool include_from);
    void finish();

    std::unordered_map<StringName, Ref<Animation>> animations_;
    std::vector<StringName> order_;
    std::deque<StringName> queue_;
    StringName assigned_;
    Ref<Animation> current_;
    double position_ = 0.0;
    double custom_speed_ = 1.0;
    double speed_scale_ = 1.0;
    Clock clock_ = Clock::ENGINE;
    uint64_t generation_ = 0; // changes on every play/stop/seek, so a key can tell it was interrupted
    bool playing_ = false;
    bool arrived_ = false; // the next advance also calls keys at the playhead itself
    std::vector<Animation::MethodCall> calls_;
    bool firing_ = false; // calls_ is being worked through
};

} // namespace engine
