#pragma once

#include <functional>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/tweener.h"

namespace engine {

// Calls a function once, after its delay. With a target, the call is skipped when the target was
// freed.
class CallbackTweener : public Tweener {
public:
    CallbackTweener(std::function<void()> fn, const Object* target) : fn_(std::move(fn)) {
        if (target) {
            target_ = WeakRef<Object>(target);
            has_target_ = true;
        }
    }
    CallbackTweener* set_delay(double delay) {
        Tweener::set_delay(delay);
        return this;
    }

protected:
    void apply(double) override {
        if (fn_) fn_();
    }
    bool target_gone() const override { return has_target_ && !target_.is_valid(); }

private:
    std::function<void()> fn_;
    WeakRef<Object> target_;
    bool has_target_ = false;
};

} // namespace engine
