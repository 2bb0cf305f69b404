/*
 * Plays one of a set of named animations: each frame moves the position, calls the method keys
 * passed and then sets the value tracks. Keys, setters and signals run outside code that may free
 * the player or change what it plays. So start(), stop(), pause() and seek() raise generation_,
 * and code that has called out compares it and checks an AliveWatch before going on. arrived_
 * tells the next advance() to call the keys at the starting position as well. An animation that
 * reaches its end without looping goes to finish(), which starts the next queued one.
 */
#include "engine/scene/animation_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

AnimationPlayer::AnimationPlayer() = default;

AnimationPlayer::AnimationPlayer(std::string name) : Node(std::move(name)) {}

void AnimationPlayer::add_animation(const StringName& name, Ref<Animation> animation) {
    if (!animation || name.empty()) {
        push_error("AnimationPlayer: cannot add animation '{}' (null or unnamed)", name.str());
        return;
    }
    // A replaced animation keeps its place in the list.
    if (!animations_.count(name)) order_.push_back(name);
    // stop() also clears the queue. current_ is set here because the line after this block moves
    // animation away.
    if (name == assigned_ && current_ && current_ != animation) {
        stop();
        current_ = animation;
    }
    animations_[name] = std::move(animation);
}

void AnimationPlayer::remove_animation(const StringName& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    if (name == assigned_) {
        stop();
        assigned_ = StringName();
        current_ = nullptr;
    }
    animations_.erase(it);
    order_.erase(std::find(order_.begin(), order_.end(), name));
    // order_ holds a name once, but the queue may hold it several times.
    std::erase(queue_, name);
}

bool AnimationPlayer::has_animation(const StringName& name) const {
    return animations_.count(name) != 0;
}

Ref<Animation> AnimationPlayer::get_animation(const StringName& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? Ref<Animation>() : it->second;
}

std::vector<StringName> AnimationPlayer::get_animation_list() const {
    return order_;
}

double AnimationPlayer::get_current_animation_length() const {
    return current_ ? current_->get_length() : 0.0;
}

void AnimationPlayer::set_playing(bool playing) {
    playing_ = playing;
    set_process_internal(playing);
}

void AnimationPlayer::play(const StringName& name, double custom_speed, bool from_end) {
    // An empty name means the assigned animation. This is a copy because start() writes assigned_
    // and still needs the name for its signal.
    const StringName wanted = name.empty() ? assigned_ : name;
    if (wanted.empty()) {
        push_error("AnimationPlayer: no animation to play");
        return;
    }
    auto it = animations_.find(wanted);
    if (it == animations_.end()) {
        push_error("AnimationPlayer: animation not found: '{}'", wanted.str());
        return;
    }
    // A NaN or infinite speed would spoil the position.
    if (!std::isfinite(custom_speed)) custom_speed = 1.0;
    start(wanted, it->second, custom_speed, from_end);
}

void AnimationPlayer::start(const StringName& name, const Ref<Animation>& animation, double custom_speed,
                            bool from_end) {
    const double length = animation->get_length();
    const bool forward = custom_speed >= 0;
    // A different animation begins at 0 or, with from_end, at its end. The same one goes on from
    // where it stands, unless it is already at the end it is heading for: at 0.6 of 0.6 it
    // restarts from 0 when played forward, but simply runs back when played backward.
    if (name != assigned_ || current_ != animation) {
        position_ = from_end ? length : 0.0;
        arrived_ = true;
    } else if (forward && position_ >= length) {
        position_ = 0.0;
        arrived_ = true;
    } else if (!forward && position_ <= 0.0) {
        position_ = length;
        arrived_ = true;
    }
    assigned_ = name;
    current_ = animation;
    custom_speed_ = custom_speed;
    ++generation_;
    set_playing(true);
    // Comes last, since a handler may free the player or start something else.
    animation_started.emit(name);
}

void AnimationPlayer::play_backwards(const StringName& name) {
    play(name, -1.0, true);
}

void AnimationPlayer::queue(const StringName& name) {
    // With nothing playing there is no end to wait for, so the animation starts at once.
    if (!playing_) {
        play(name);
        return;
    }
    if (!animations_.count(name)) {
        push_error("AnimationPlayer: animation not found: '{}'", name.str());
        return;
    }
    queue_.push_back(name);
}

void AnimationPlayer::stop() {
    queue_.clear();
    position_ = 0.0;
    arrived_ = true; // the next play starts at the start: its keys there are called
    ++generation_;
    set_playing(false);
}

// Unlike stop(), this leaves the position, arrived_ and the queue alone, so play() without a name
// can continue.
void AnimationPlayer::pause() {
    ++generation_;
    set_playing(false);
}

void AnimationPlayer::seek(double seconds, bool update) {
    if (!current_) return;
    if (!std::isfinite(seconds)) seconds = 0.0;
    position_ = std::clamp(seconds, 0.0, current_->get_length());
    // Keys at the new position are called by the next advance(), not here; update sets values
    // only.
    arrived_ = true;
    ++generation_;
    if (update) current_->apply_values(position_);
}

void AnimationPlayer::_process_internal(const FrameTime& time) {
    if (!playing_ || !can_process_clock(clock_)) return;
    advance(time.get(clock_));
}

// False means that a key freed the player or changed its playback; the caller must then return
// without touching any member.
bool AnimationPlayer::call_keys(const Animation& animation, double from, double to, bool include_from) {
    // The player's own list, kept between frames; a key that makes this player fire keys again
    // meanwhile gets a list of its own.
    std::vector<Animation::MethodCall> own;
    // A nested call that cleared calls_ would destroy the list the outer loop is walking.
    std::vector<Animation::MethodCall>& calls = firing_ ? own : calls_;
    calls.clear();
    animation.collect_method_calls(from, to, include_from, calls);
    if (calls.empty()) return true;
    const bool outer = !firing_;
    firing_ = true;
    const uint64_t generation = generation_;
    const AliveWatch self(this);
    for (size_t i = 0; i < calls.size(); ++i) {
        animation.call_method(calls[i]);
        // Checked first, because after the player is freed neither generation_ nor firing_ may be
        // touched.
        if (!self) return false;
        if (generation_ != generation) {
            if (outer) firing_ = false;
            return false;
        }
    }
    if (outer) firing_ = false;
    return true;
}

void AnimationPlayer::advance(double delta) {
    if (!playing_ || !current_ || !std::isfinite(delta)) return;
    Ref<Animation> animation = current_; // stays alive even if a key replaces it
    const double length = animation->get_length();
    // Two negative speeds play forward, so the direction below is taken from the sign of move.
    const double move = delta * speed_scale_ * custom_speed_;

    double from = position_;
    double to = from + move;
    bool include = arrived_;
    // Cleared before any key runs, so that a seek() or stop() made by a key can set it again and
    // have it last.
    arrived_ = false;
    bool ended = false;

    if (animation->is_looping() && length > 0) {
        int wraps = 0;
        if (move >= 0) {
            // Length 1, position 0.9 and move 0.3 give to = 1.2: the keys up to 1.0 are called,
            // then to becomes 0.2 and the call after the loop covers 0 to 0.2, with the keys at 0
            // included.
            while (to >= length - TIME_EPSILON) {
                if (wraps < MAX_LOOP_WRAPS_PER_FRAME && !fire_keys(*animation, from, length, include)) return;
                to = std::max(to - length, 0.0);
                from = 0.0;
                include = true;
                // Past the limit the remaining whole loops are dropped without calling their keys,
                // which bounds the work of a very long frame.
                if (++wraps >= MAX_LOOP_WRAPS_PER_FRAME) to = std::fmod(to, length);
            }
        } else {
            while (to < TIME_EPSILON) {
                if (wraps < MAX_LOOP_WRAPS_PER_FRAME && !fire_keys(*animation, from, 0.0, include)) return;
                to = std::min(to + length, length);
                from = length;
                include = true;
                if (++wraps >= MAX_LOOP_WRAPS_PER_FRAME) to = length + std::fmod(to, length);
            }
        }
    } else if (move >= 0) {
        // Landing within TIME_EPSILON of the end counts as reaching it. A looping animation of
        // length 0 also comes here, as wrapping could never shorten its move.
        if (to >= length - TIME_EPSILON) {
            to = length;
            ended = true;
        }
    } else if (to <= TIME_EPSILON) {
        to = 0.0;
        ended = true;
    }
    // position_ is stored only after the keys ran undisturbed, so a key that seeks or stops keeps
    // its result.
    if (!fire_keys(*animation, from, to, include)) return;
    position_ = to;
    if (!ended) {
        animation->apply_values(position_); // the player is not touched after the values are set
        return;
    }
    // A setter may free the player or change what it plays; then the end is not its to report.
    const uint64_t generation = generation_;
    const AliveWatch self(this);
    animation->apply_values(position_);
    if (!self || generation_ != generation) return;
    finish();
}

void AnimationPlayer::finish() {
    const StringName done = assigned_;
    const uint64_t generation = generation_;
    const AliveWatch self(this);
    const bool has_next = !queue_.empty();
    // Done before the signal, so a handler that calls queue() starts its animation at once.
    if (!has_next) set_playing(false);
    animation_finished.emit(done);
    // If a handler started, stopped, paused or sought the player, its choice stands and the queue
    // is left to it.
    if (!self || generation_ != generation || !has_next || queue_.empty()) return;
    const StringName next = queue_.front();
    queue_.pop_front();
    play(next);
    if (!self) return;
    animation_changed.emit(done, next);
}

} // namespace engine
