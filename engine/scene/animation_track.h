#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/property_tweener.h"

namespace engine {

// One track of an Animation. Value tracks set a value through a setter at the playhead; method tracks
// call functions when the playhead passes their keys (hit frames). A track with a target does nothing
// once its target is freed.
class AnimationTrack {
public:
    enum Kind : unsigned char { VALUE, METHOD };

    AnimationTrack(Kind kind, const Object* target) : kind_(kind) {
        if (target) {
            target_ = WeakRef<Object>(target);
            has_target_ = true;
        }
    }
    virtual ~AnimationTrack() = default;

    Kind get_kind() const { return kind_; }
    bool target_alive() const { return !has_target_ || target_.is_valid(); }
    virtual int get_key_count() const = 0;
    virtual double get_key_time(int key) const = 0;
    // Value tracks set their value at the time; other tracks do nothing.
    virtual void apply(double /*time*/) const {}

private:
    Kind kind_;
    WeakRef<Object> target_;
    bool has_target_ = false;
};

enum class AnimationInterpolation : unsigned char {
    NEAREST, // the value of the last key at or before the playhead (discrete)
    LINEAR,  // straight interpolation between the surrounding keys
};

// Keys of type T (double, float, Vector2 or Color), kept sorted by time. Before the first key the
// first value holds, after the last key the last value.
template <class T> class ValueTrack : public AnimationTrack {
public:
    ValueTrack(std::function<void(const T&)> setter, const Object* target,
               AnimationInterpolation interpolation)
        : AnimationTrack(VALUE, target), setter_(std::move(setter)), interpolation_(interpolation) {}

    // A key at the same time as an existing one replaces its value.
    void insert_key(double time, const T& value) {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), time,
                                   [](const std::pair<double, T>& k, double t) { return k.first < t; });
        if (it != keys_.end() && it->first == time) {
            it->second = value;
        } else {
            keys_.insert(it, {time, value});
        }
    }
    int get_key_count() const override { return static_cast<int>(keys_.size()); }
    double get_key_time(int key) const override { return keys_[static_cast<size_t>(key)].first; }
    const T& get_key_value(int key) const { return keys_[static_cast<size_t>(key)].second; }

    // The value at a time; T() without keys.
    T sample(double time) const {
        if (keys_.empty()) return T();
        if (time <= keys_.front().first) return keys_.front().second;
        if (time >= keys_.back().first) return keys_.back().second;
        auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](double t, const std::pair<double, T>& k) { return t < k.first; });
        auto prev = next - 1;
        if (interpolation_ == AnimationInterpolation::NEAREST) return prev->second;
        double span = next->first - prev->first;
        double w = span > 0 ? (time - prev->first) / span : 1.0;
        return detail::tween_lerp(prev->second, next->second, w);
    }
    void apply(double time) const override {
        if (setter_ && !keys_.empty() && target_alive()) setter_(sample(time));
    }

private:
    std::function<void(const T&)> setter_;
    AnimationInterpolation interpolation_;
    std::vector<std::pair<double, T>> keys_;
};

// Keys that call a function when the playhead passes them.
class MethodTrack final : public AnimationTrack {
public:
    explicit MethodTrack(const Object* target) : AnimationTrack(METHOD, target) {}

    // Keys at equal times keep the order they were inserted in.
    void insert_key(double time, std::function<void()> fn) {
        auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                                   [](double t, const Key& k) { return t < k.time; });
        keys_.insert(it, Key{time, std::move(fn)});
    }
    int get_key_count() const override { return static_cast<int>(keys_.size()); }
    double get_key_time(int key) const override { return keys_[static_cast<size_t>(key)].time; }
    const std::function<void()>& get_key_function(int key) const {
        return keys_[static_cast<size_t>(key)].fn;
    }
    // The first key later than time, and the first at or after it (the key count when there is none).
    int first_key_after(double time) const {
        return static_cast<int>(std::upper_bound(keys_.begin(), keys_.end(), time,
                                                 [](double t, const Key& k) { return t < k.time; }) -
                                keys_.begin());
    }
    int first_key_from(double time) const {
        return static_cast<int>(std::lower_bound(keys_.begin(), keys_.end(), time,
                                                 [](const Key& k, double t) { return k.time < t; }) -
                                keys_.begin());
    }

private:
    struct Key {
        double time;
        std::function<void()> fn;
    };
    std::vector<Key> keys_;
};

} // namespace engine
