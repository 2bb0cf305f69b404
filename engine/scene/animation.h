#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/ref_counted.h"
#include "engine/scene/animation_track.h"
#include "engine/scene/clock.h"

namespace engine {

// A named-by-its-player animation: a length, a loop mode and tracks. Build it in code:
//
//     auto anim = make_ref<Animation>(0.6);
//     int alpha = anim->add_value_track<float>([this](const float& a) { set_alpha(a); }, this);
//     anim->value_track_insert_key(alpha, 0.0, 0.0f);
//     anim->value_track_insert_key(alpha, 0.6, 1.0f);
//     int calls = anim->add_method_track(this);
//     anim->method_track_insert_key(calls, 0.3, [this] { hit(); });
class Animation : public RefCounted {
public:
    enum LoopMode : unsigned char { LOOP_NONE, LOOP_LINEAR };

    explicit Animation(double length = 1.0, LoopMode loop_mode = LOOP_NONE);
    const char* get_class_name() const override { return "Animation"; }

    // Negative lengths become 0.
    void set_length(double length);
    double get_length() const { return length_; }
    void set_loop_mode(LoopMode mode) { loop_mode_ = mode; }
    LoopMode get_loop_mode() const { return loop_mode_; }
    bool is_looping() const { return loop_mode_ != LOOP_NONE; }

    // Adds a value track for T (double, float, Vector2 or Color); returns its index.
    template <class T>
    int add_value_track(std::function<void(const T&)> setter, const Object* target = nullptr,
                        AnimationInterpolation interpolation = AnimationInterpolation::LINEAR) {
        tracks_.push_back(std::make_unique<ValueTrack<T>>(std::move(setter), target, interpolation));
        value_tracks_.push_back(tracks_.back().get());
        return static_cast<int>(tracks_.size()) - 1;
    }
    // False (with an error) when the track does not exist or holds another type.
    template <class T> bool value_track_insert_key(int track, double time, const T& value) {
        auto* t = track_at(track);
        auto* vt = t ? dynamic_cast<ValueTrack<T>*>(t) : nullptr;
        if (!vt) {
            push_error("Animation: track {} is not a value track of this type", track);
            return false;
        }
        vt->insert_key(time, value);
        return true;
    }
    int add_method_track(const Object* target = nullptr);
    // False (with an error) when the track is not a method track or the time is not a number.
    bool method_track_insert_key(int track, double time, std::function<void()> fn);

    int get_track_count() const { return static_cast<int>(tracks_.size()); }
    AnimationTrack* get_track(int track) const { return track_at(track); }

    // Sets every value track to its value at time.
    void apply_values(double time) const;

    // A method key the playhead passed.
    struct MethodCall {
        double time;
        int track;
        int key;
    };
    // Method keys with time in the window between from and to, in the order the playhead meets them.
    // Forward (to >= from): from < t <= to, and t == from too with include_from. Backward: to <= t <
    // from, and t == from with include_from. Keys of freed targets are left out.
    void collect_method_calls(double from, double to, bool include_from, std::vector<MethodCall>& out) const;
    // Calls one collected key (if its target is still alive).
    void call_method(const MethodCall& call) const;
    // Whether any method track has a key: without one, a pass calls nothing.
    bool has_method_keys() const { return !method_key_times_.empty(); }
    // False when no method key lies within TIME_EPSILON of the span between from and to, so that
    // collect_method_calls would find nothing there: most frames pass no key.
    bool may_pass_method_key(double from, double to) const {
        if (method_key_times_.empty()) return false;
        const auto first = std::lower_bound(method_key_times_.begin(), method_key_times_.end(),
                                            std::min(from, to) - TIME_EPSILON);
        return first != method_key_times_.end() && !(*first > std::max(from, to) + TIME_EPSILON);
    }

private:
    AnimationTrack* track_at(int track) const {
        return track >= 0 && track < static_cast<int>(tracks_.size())
                   ? tracks_[static_cast<size_t>(track)].get()
                   : nullptr;
    }

    double length_;
    LoopMode loop_mode_;
    std::vector<std::unique_ptr<AnimationTrack>> tracks_;
    // The tracks of each kind in track order, so a frame walks only the ones it uses.
    std::vector<const AnimationTrack*> value_tracks_;
    std::vector<std::pair<int, const MethodTrack*>> method_tracks_;
    std::vector<double> method_key_times_; // of every method key, sorted
};

} // namespace engine
