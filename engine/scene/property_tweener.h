#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/tweener.h"

namespace engine {

namespace detail {
inline double tween_lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
inline float tween_lerp(float a, float b, double t) {
    return a + (b - a) * static_cast<float>(t);
}
inline Vector2 tween_lerp(const Vector2& a, const Vector2& b, double t) {
    return a.lerp(b, static_cast<float>(t));
}
inline Color tween_lerp(const Color& a, const Color& b, double t) {
    return a.lerp(b, static_cast<float>(t));
}
} // namespace detail

// A property reached through a setter and (for the start value) a getter, optionally guarded by the
// object it belongs to: once that object is freed the tweener stops without calling either.
template <class T> struct TweenProperty {
    std::function<void(const T&)> set;
    std::function<T()> get;
    const Object* target = nullptr;
};

// Interpolates a value of type T (double, float, Vector2 or Color) from a start to a final value and
// hands it to a setter. tween_property takes the start from the getter when the tweener begins (unless
// from() was given); tween_method uses fixed start and final values.
template <class T> class PropertyTweener : public Tweener {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
                      std::is_same_v<T, Color>,
                  "tweens interpolate double, float, Vector2 and Color");

public:
    PropertyTweener(TweenProperty<T> property, T final_value, double duration, TransitionType trans,
                    EaseType ease)
        : property_(std::move(property)), final_(final_value), trans_(trans), ease_(ease) {
        if (property_.target) target_ = WeakRef<Object>(property_.target);
        duration_ = duration < 0 ? 0 : duration;
    }

    PropertyTweener* set_trans(TransitionType trans) {
        trans_ = trans;
        return this;
    }
    PropertyTweener* set_ease(EaseType ease) {
        ease_ = ease;
        return this;
    }
    // The value it ends on (takes effect when the tweener next begins).
    PropertyTweener* to(const T& value) {
        final_ = value;
        return this;
    }
    // Starts from this value instead of the getter's.
    PropertyTweener* from(const T& value) {
        from_ = value;
        has_from_ = true;
        return this;
    }
    // Takes the start value now instead of when the tweener begins.
    PropertyTweener* from_current() {
        if (property_.get && !target_gone()) return from(property_.get());
        return this;
    }
    // The final value is added to the start value.
    PropertyTweener* as_relative() {
        relative_ = true;
        return this;
    }
    PropertyTweener* set_delay(double delay) {
        Tweener::set_delay(delay);
        return this;
    }
    PropertyTweener* set_duration(double duration) {
        Tweener::set_duration(duration);
        return this;
    }

protected:
    void begin() override {
        start_ = has_from_ ? from_ : (property_.get ? property_.get() : T());
        end_ = relative_ ? static_cast<T>(start_ + final_) : final_;
    }
    void apply(double elapsed) override {
        if (!property_.set) return;
        if (elapsed >= duration_) {
            property_.set(end_);
            return;
        }
        double t = ease_value(trans_, ease_, elapsed / duration_);
        property_.set(detail::tween_lerp(start_, end_, t));
    }
    bool target_gone() const override { return property_.target && !target_.is_valid(); }

private:
    TweenProperty<T> property_;
    WeakRef<Object> target_;
    T final_;
    T from_{};
    T start_{};
    T end_{};
    TransitionType trans_;
    EaseType ease_;
    bool has_from_ = false;
    bool relative_ = false;
};

} // namespace engine
