/*
 * Counts a timer down to a single timeout and lets the same object be recycled for another
 * countdown.
 */
#include "engine/scene/scene_tree_timer.h"

#include <cmath>

namespace engine {

bool SceneTreeTimer::advance(double delta) {
    if (fired_) return false;
    // A zero, negative or non-finite delta takes nothing off, yet a timer already at 0 still fires
    // below.
    if (std::isfinite(delta) && delta > 0) time_left_ -= delta;
    if (!(time_left_ <= TIME_EPSILON)) return false; // NaN counts as not yet
    // Set before the emit, so a handler that calls advance again gets false, not a second timeout.
    fired_ = true;
    time_left_ = 0;
    timeout.emit();
    return true;
}

void SceneTreeTimer::retire() {
    timeout.disconnect_all();
    renew_instance_id();
}

// Leaves handlers and instance id alone, so retire must have run first.
void SceneTreeTimer::reuse(double seconds, Clock clock, bool process_always) {
    time_left_ = seconds;
    clock_ = clock;
    process_always_ = process_always;
    fired_ = false;
}

} // namespace engine
