#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/sprite_base2d.h"
#include "engine/nodes2d/sprite_frames.h"

namespace engine {

// Plays the named animations of a SpriteFrames on the ENGINE clock. A frame lasts
// duration / (fps * |speed|) seconds, where speed is speed_scale times the custom speed given to
// play(). A looping animation wraps around (`animation_looped`); a non-looping one stops on its
// last frame (first frame when playing backwards) and emits `animation_finished`. Every change of
// the shown frame emits `frame_changed`. Drawn like a Sprite2D (centred, offset, flips).
class AnimatedSprite2D : public SpriteBase2D {
public:
    AnimatedSprite2D();
    explicit AnimatedSprite2D(std::string name);
    const char* get_class_name() const override { return "AnimatedSprite2D"; }

    void set_sprite_frames(const Ref<SpriteFrames>& frames);
    const Ref<SpriteFrames>& get_sprite_frames() const { return frames_; }

    // Selects an animation (frame 0, playing state unchanged). Unknown names report an error.
    void set_animation(const StringName& name);
    const StringName& get_animation() const { return animation_; }
    // Plays name (the current animation when empty) from its start, or its end with from_end.
    // Calling play on the animation already playing in the same direction keeps its position.
    void play(const StringName& name = StringName(), float custom_speed = 1.0f, bool from_end = false);
    void play_backwards(const StringName& name = StringName()) { play(name, -1.0f, true); }
    // Stops and keeps the frame; play() resumes from there.
    void pause();
    // Stops and rewinds to frame 0.
    void stop();
    bool is_playing() const { return playing_; }

    void set_frame(int frame);
    int get_frame() const { return frame_; }
    // Position inside the current frame, 0..1.
    float get_frame_progress() const { return float(progress_); }
    void set_frame_and_progress(int frame, float progress);

    void set_speed_scale(float scale) { speed_scale_ = scale; }
    float get_speed_scale() const { return speed_scale_; }
    float get_playing_speed() const { return playing_ ? speed_scale_ * custom_speed_ : 0.0f; }

    // Advances the animation by delta seconds (runs every frame; tests may call it directly).
    void advance(double delta);

    Signal<> frame_changed;
    Signal<> animation_finished;
    Signal<> animation_looped;
    Signal<> animation_changed;
    Signal<> sprite_frames_changed;

protected:
    void _draw(CanvasDrawer& drawer) override;
    void _process_internal(const FrameTime& time) override;

private:
    int frame_count() const;
    void show_frame(int frame);
    void step_on_engine_clock(double engine_delta);

    Ref<SpriteFrames> frames_;
    StringName animation_{"default"};
    int frame_ = 0;
    double progress_ = 0.0;
    bool playing_ = false;
    float speed_scale_ = 1.0f;
    float custom_speed_ = 1.0f;
};

} // namespace engine
