/*
 * Stores a value that the setters pass through clamp_value, which snaps it and keeps it inside the
 * bounds. Changing a bound, the step or the page emits changed first and then sets the old value
 * again, so value_changed follows only if the value had to move.
 */
#include "engine/ui/range.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace engine {

Range::Range(std::string name) : Control(std::move(name)) {
    add_theme_type("Range");
}

double Range::clamp_value(double v) const {
    if (!std::isfinite(v)) v = min_;
    // With min 5 and step 10, 17 snaps to 15. Clamping comes last, so the bounds hold even where
    // they are not on a step.
    if (step_ > 0.0) v = std::round((v - min_) / step_) * step_ + min_;
    // A page of 20 in 0..100 ends the range at 80. A page larger than the range would put the top
    // below min_, and std::clamp needs its bounds in order.
    const double top = page_ > 0.0 ? std::max(min_, max_ - page_) : max_;
    return std::clamp(v, min_, top);
}

void Range::set_value(double value) {
    const double v = clamp_value(value);
    // Stops listeners that set the same value back from looping.
    if (v == value_) return;
    value_ = v;
    queue_redraw();
    _value_changed(v);
    value_changed.emit(v);
}

// Skips the _value_changed hook as well as the signal.
void Range::set_value_no_signal(double value) {
    value_ = clamp_value(value);
    queue_redraw();
}

void Range::set_min(double min) {
    // To move 0..100 to 200..300, call set_max first, since set_min(200) would be refused.
    if (!std::isfinite(min) || min > max_) {
        push_error("Range::set_min: {} is above the maximum {}.", min, max_);
        return;
    }
    min_ = min;
    changed.emit();
    set_value(value_);
    queue_redraw();
}

void Range::set_max(double max) {
    if (!std::isfinite(max) || max < min_) {
        push_error("Range::set_max: {} is below the minimum {}.", max, min_);
        return;
    }
    max_ = max;
    changed.emit();
    set_value(value_);
    queue_redraw();
}

void Range::set_step(double step) {
    step_ = std::isfinite(step) && step > 0.0 ? step : 0.0;
    changed.emit();
    set_value(value_);
}

void Range::set_page(double page) {
    page_ = std::isfinite(page) && page > 0.0 ? page : 0.0;
    changed.emit();
    set_value(value_);
}

double Range::get_as_ratio() const {
    const double span = max_ - min_;
    return span > 0.0 ? std::clamp((value_ - min_) / span, 0.0, 1.0) : 0.0;
}

void Range::set_as_ratio(double ratio) {
    set_value(min_ + std::clamp(ratio, 0.0, 1.0) * (max_ - min_));
}

std::string Range::format_value(double value) const {
    if (step_ <= 0.0 || step_ != std::floor(step_)) {
        int decimals = 0;
        // Multiplies the step by ten until it is whole: 0.25, 2.5, 25 gives 2 decimals, with 6 as
        // the limit. A step of 0 is treated as 0.01, so it also gives 2.
        for (double s = step_ > 0.0 ? step_ : 0.01; decimals < 6 && std::abs(s - std::round(s)) > 1e-9;
             ++decimals)
            s *= 10.0;
        return fmt::format("{:.{}f}", value, decimals);
    }
    return fmt::format("{}", int64_t(std::llround(value)));
}

} // namespace engine
