#include "engine/scene/animation.h"

#include <algorithm>

#include "engine/scene/clock.h"

namespace engine {

Animation::Animation(double length, LoopMode loop_mode)
    : length_(length > 0 ? length : 0), loop_mode_(loop_mode) {}

void Animation::set_length(double length) {
    length_ = length > 0 ? length : 0;
}

int Animation::add_method_track(const Object* target) {
    tracks_.push_back(std::make_unique<MethodTrack>(target));
    return static_cast<int>(tracks_.size()) - 1;
}

bool Animation::method_track_insert_key(int track, double time, std::function<void()> fn) {
    auto* t = track_at(track);
    auto* mt = t && t->get_kind() == AnimationTrack::METHOD ? static_cast<MethodTrack*>(t) : nullptr;
    if (!mt) {
        push_error("Animation: track {} is not a method track", track);
        return false;
    }
    mt->insert_key(time, std::move(fn));
    return true;
}

void Animation::apply_values(double time) const {
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i]->get_kind() == AnimationTrack::VALUE) tracks_[i]->apply(time);
}

void Animation::collect_method_calls(double from, double to, bool include_from,
                                     std::vector<MethodCall>& out) const {
    const bool forward = to >= from;
    const size_t first = out.size();
    for (size_t ti = 0; ti < tracks_.size(); ++ti) {
        const AnimationTrack& track = *tracks_[ti];
        if (track.get_kind() != AnimationTrack::METHOD || !track.target_alive()) continue;
        for (int k = 0; k < track.get_key_count(); ++k) {
            const double t = track.get_key_time(k);
            // A key within TIME_EPSILON ahead of the frame's end is reached in this frame (and so not again
            // in the next one).
            const bool inside = forward ? (t > from + TIME_EPSILON && t <= to + TIME_EPSILON)
                                        : (t >= to - TIME_EPSILON && t < from - TIME_EPSILON);
            if (inside || (include_from && t == from)) out.push_back({t, static_cast<int>(ti), k});
        }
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
