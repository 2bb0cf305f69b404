#pragma once

#include "engine/scene/tweener.h"

namespace engine {

// Does nothing for its duration (a pause between steps).
class IntervalTweener : public Tweener {
public:
    explicit IntervalTweener(double duration) { duration_ = duration < 0 ? 0 : duration; }

protected:
    void apply(double) override {}
};

} // namespace engine
