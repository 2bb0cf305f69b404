#include "engine/scene/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/clock.h"

namespace engine {

Animation::Animation(double length, LoopMode loop_mode)
    : length_(length > 0 ? length : 0), loop_mode_(loop_mode) {}

void Animation::set_length(double length) {
    length_ = length > 0 ? length : 0;
}

int Animation::add_method_track(const Object* target) {
    tracks_.push_back(std::make_unique<MethodTrack>(target));
    method_tracks_.emplace_back(static_cast<int>(tracks_.size()) - 1,
                                static_cast<const MethodTrack*>(tracks_.back().get()));
    return static_cast<int>(tracks_.size()) - 1;
}

bool Animation::method_track_insert_key(int track, double time, std::function<void()> fn) {
    auto* t = track_at(track);
    auto* mt = t && t->get_kind() == AnimationTrack::METHOD ? static_cast<MethodTrack*>(t) : nullptr;
    if (!mt) {
        push_error("Animation: track {} is not a method track", track);
        return false;
    }
    if (std::isnan(time)) {
        push_error("Animation: method key time of track {} is not a number", track);
        return false;
    }
    mt->insert_key(time, std::move(fn));
    method_key_times_.insert(std::upper_bound(method_key_times_.begin(), method_key_times_.end(), time),
                             time);
    return true;
}

void Animation::apply_values(double time) const {
    for (const AnimationTrack* track : value_tracks_)
        track->apply(time);
}

void Animation::collect_method_calls(double from, double to, bool include_from,
                                     std::vector<MethodCall>& out) const {
    if (!has_method_keys() || std::isnan(from)) return;
    const bool forward = to >= from;
    const bool window = !std::isnan(to);
    const size_t first = out.size();
    for (const std::pair<int, const MethodTrack*>& entry : method_tracks_) {
        const int ti = entry.first;
        const MethodTrack* track = entry.second;
        if (!track->target_alive()) continue;
        // Keys are sorted by time, so the window and the keys at `from` are each a run of keys, found
        // by bisection. A key within TIME_EPSILON ahead of the frame's end is reached in this frame (and
        // so not again in the next one). Forward the keys at `from` come before the window (from <
        // t - TIME_EPSILON inside it), backward after it, and each run is taken in key order.
        int window_first = 0, window_end = 0;
        if (window && forward) {
            window_first = track->first_key_after(from + TIME_EPSILON);
            window_end = track->first_key_after(to + TIME_EPSILON);
        } else if (window) {
            window_first = track->first_key_from(to - TIME_EPSILON);
            window_end = track->first_key_from(from - TIME_EPSILON);
        }
        int at_first = 0, at_end = 0;
        if (include_from) {
            at_first = track->first_key_from(from);
            at_end = track->first_key_after(from);
        }
        auto take = [&](int begin, int end) {
            for (int k = begin; k < end; ++k)
                out.push_back({track->get_key_time(k), ti, k});
        };
        if (forward) take(at_first, at_end);
        take(window_first, window_end);
        if (!forward) take(at_first, at_end);
    }
    // In time order, keys of the same time in track and key order: an insertion sort, stable and
    // without a buffer (a frame passes few keys).
    for (size_t i = first + 1; i < out.size(); ++i) {
        const MethodCall call = out[i];
        size_t j = i;
        while (j > first && (forward ? call.time < out[j - 1].time : call.time > out[j - 1].time)) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = call;
    }
}

void Animation::call_method(const MethodCall& call) const {
    const AnimationTrack* t = track_at(call.track);
    if (!t || t->get_kind() != AnimationTrack::METHOD || !t->target_alive()) return;
    const auto* mt = static_cast<const MethodTrack*>(t);
    if (call.key < 0 || call.key >= mt->get_key_count()) return;
    std::function<void()> fn = mt->get_key_function(call.key); // a copy: the call may edit the track
    if (fn) fn();
}

} // namespace engine
