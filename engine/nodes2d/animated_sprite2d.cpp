#include "engine/nodes2d/animated_sprite2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/weak_ref.h"

namespace engine {

namespace {
// Enough for any sane frame rate; keeps a huge delta from spinning.
constexpr int MAX_FRAME_STEPS_PER_ADVANCE = 4096;
} // namespace

AnimatedSprite2D::AnimatedSprite2D() : AnimatedSprite2D("AnimatedSprite2D") {}

AnimatedSprite2D::AnimatedSprite2D(std::string name) : SpriteBase2D(std::move(name)) {
    // Only a playing sprite has anything to step: one that is not sleeps in the internal pass (most of
    // a battle's sprites show a still frame), and wakes where it stands when it plays.
    set_process_internal(true);
    set_internal_asleep(true);
}

void AnimatedSprite2D::set_sprite_frames(const Ref<SpriteFrames>& frames) {
    frames_ = frames;
    if (frames_ && !frames_->has_animation(animation_)) {
        const std::vector<StringName> names = frames_->get_animation_names();
        animation_ = names.empty() ? StringName() : names.front();
    }
    frame_ = std::clamp(frame_, 0, std::max(0, frame_count() - 1));
    progress_ = 0.0;
    queue_redraw();
    sprite_frames_changed.emit();
}

int AnimatedSprite2D::frame_count() const {
    return frames_ ? frames_->get_frame_count(animation_) : 0;
}

void AnimatedSprite2D::show_frame(int frame) {
    if (frame == frame_) return;
    frame_ = frame;
    queue_redraw();
    frame_changed.emit();
}

void AnimatedSprite2D::set_animation(const StringName& name) {
    if (name == animation_) return;
    if (!frames_ || !frames_->has_animation(name)) {
        push_error("AnimatedSprite2D '{}': no animation '{}'", get_name(), name.str());
        return;
    }
    animation_ = name;
    progress_ = 0.0;
    show_frame(0);
    queue_redraw();
    animation_changed.emit();
}

void AnimatedSprite2D::play(const StringName& name, float custom_speed, bool from_end) {
    const StringName wanted = name.empty() ? animation_ : name;
    if (!frames_ || !frames_->has_animation(wanted)) {
        push_error("AnimatedSprite2D '{}': no animation '{}'", get_name(), wanted.str());
        return;
    }
    const bool backwards = custom_speed * speed_scale_ < 0.0f;
    custom_speed_ = custom_speed;
    const int end_frame = std::max(0, frames_->get_frame_count(wanted) - 1);
    if (wanted != animation_) {
        animation_ = wanted;
        if (from_end) {
            set_frame_and_progress(end_frame, 1.0f);
        } else {
            set_frame_and_progress(0, 0.0f);
        }
        queue_redraw();
        animation_changed.emit();
    } else if (from_end && backwards && frame_ == 0 && progress_ <= 0.0) {
        // At the start of a backwards run: start again from the end.
        set_frame_and_progress(end_frame, 1.0f);
    } else if (!from_end && !backwards && frame_ == end_frame && progress_ >= 1.0) {
        // At the end of a forwards run: start again from the start.
        set_frame_and_progress(0, 0.0f);
    }
    playing_ = true;
    set_internal_asleep(false);
}

void AnimatedSprite2D::pause() {
    playing_ = false;
    set_internal_asleep(true);
}

void AnimatedSprite2D::stop() {
    playing_ = false;
    set_internal_asleep(true);
    progress_ = 0.0;
    show_frame(0);
}

void AnimatedSprite2D::set_frame(int frame) {
    set_frame_and_progress(frame, 0.0f);
}

void AnimatedSprite2D::set_frame_and_progress(int frame, float progress) {
    const int count = frame_count();
    if (count == 0) return;
    progress_ = std::clamp(double(progress), 0.0, 1.0);
    show_frame(std::clamp(frame, 0, count - 1));
}

void AnimatedSprite2D::advance(double delta) {
    if (!playing_ || !(delta > 0.0) || !std::isfinite(delta)) return;
    const double speed = double(speed_scale_) * double(custom_speed_);
    if (speed == 0.0 || !frames_) return;
    // The animation's timing at the shown frame, read again after every change of frame (a handler
    // may also have changed the frames or the animation).
    SpriteFrames::FrameTiming timing = frames_->get_frame_timing(animation_, frame_);
    if (timing.frame_count == 0) return;
    // Taken at the first change of frame, before any handler runs: most steps change none.
    WeakRef<AnimatedSprite2D> self;
    double remaining = delta * std::abs(speed); // in seconds at speed 1
    for (int step = 0; step < MAX_FRAME_STEPS_PER_ADVANCE && remaining > 0.0; ++step) {
        const double length = timing.speed > 0.0 ? timing.frame_duration / timing.speed : 0.0;
        if (!(length > 0.0)) return;
        const int count = timing.frame_count;
        const bool forward = speed > 0.0;
        // Time to the frame's end in the playing direction.
        const double left = (forward ? 1.0 - progress_ : progress_) * length;
        if (remaining < left) {
            progress_ += (forward ? remaining : -remaining) / length;
            return;
        }
        remaining -= left;
        if (step == 0) self = WeakRef<AnimatedSprite2D>(this);
        const bool at_end = forward ? frame_ >= count - 1 : frame_ <= 0;
        if (at_end) {
            if (!timing.loop) {
                progress_ = forward ? 1.0 : 0.0;
                playing_ = false;
                set_internal_asleep(true);
                animation_finished.emit();
                return;
            }
            progress_ = forward ? 0.0 : 1.0;
            show_frame(forward ? 0 : count - 1);
            if (!self) return;
            animation_looped.emit();
        } else {
            progress_ = forward ? 0.0 : 1.0;
            show_frame(frame_ + (forward ? 1 : -1));
        }
        // A handler may have stopped, changed or freed the sprite.
        if (!self || !playing_ || !frames_) return;
        timing = frames_->get_frame_timing(animation_, frame_);
    }
}

void AnimatedSprite2D::_process_internal(const FrameTime& time) {
    // A stopped, paused or finished sprite has nothing to step (it sleeps, so the pass does not call
    // it; a direct call returns here).
    if (!playing_) return;
    step_on_engine_clock(time.engine);
}

// Kept out of line, so the return above costs no more than its test.
[[gnu::noinline]] void AnimatedSprite2D::step_on_engine_clock(double engine_delta) {
    if (can_process_clock(Clock::ENGINE)) advance(engine_delta);
}

void AnimatedSprite2D::_draw(CanvasDrawer& drawer) {
    if (!frames_) return;
    const Ref<Texture> texture = frames_->get_frame_texture(animation_, frame_);
    if (!texture) return;
    draw_picture(drawer, texture, Rect2(), texture->get_size());
}

} // namespace engine
