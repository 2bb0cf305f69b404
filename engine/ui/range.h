#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace engine {

// A value between min_value and max_value (minus page when page > 0), snapped to multiples of step
// from min_value when step > 0. value_changed fires when the value changes.
class Range : public Control {
public:
    explicit Range(std::string name = "Range");
    const char* get_class_name() const override { return "Range"; }

    void set_value(double value);
    void set_value_no_signal(double value);
    double get_value() const { return value_; }
    // min > max is refused (the range keeps its bounds); the value is clamped to the new range.
    void set_min(double min);
    double get_min() const { return min_; }
    void set_max(double max);
    double get_max() const { return max_; }
    void set_step(double step);
    double get_step() const { return step_; }
    void set_page(double page);
    double get_page() const { return page_; }
    // (value - min) / (max - min), 0 for an empty range.
    double get_as_ratio() const;
    void set_as_ratio(double ratio);
    // The value as text: without decimals for a whole-number step, else with the step's decimals.
    std::string format_value(double value) const;

    Signal<double> value_changed;
    Signal<> changed;

protected:
    virtual void _value_changed(double /*value*/) {}

private:
    double clamp_value(double value) const;

    double min_ = 0.0;
    double max_ = 100.0;
    double step_ = 1.0;
    double page_ = 0.0;
    double value_ = 0.0;
};

} // namespace engine
