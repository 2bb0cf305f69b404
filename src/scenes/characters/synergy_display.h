#pragma once

#include <cstdint>

namespace game {

// What a hero shows of its synergy: the bar of its partners' experience toward the evolution (shown
// while it has partners), how often it announced a new synergy, whether its evolve effects run, and
// whether its evolved figure glows.
class SynergyDisplay {
public:
    bool bar_shown() const { return bar_shown_; }
    void show_bar() { bar_shown_ = true; }
    void hide_bar() { bar_shown_ = false; }
    double bar_value() const { return bar_value_; }
    void set_bar_value(double value) { bar_value_ = value; }
    // The experience the evolution needs, where the bar is full.
    double bar_max() const { return bar_max_; }
    void set_bar_max(double max) { bar_max_ = max; }

    int64_t notices() const { return notices_; }
    void count_notice() { ++notices_; }

    bool effects_on() const { return effects_on_; }
    void set_effects_on(bool on) { effects_on_ = on; }

    bool emissive() const { return emissive_; }
    void set_emissive() { emissive_ = true; }

private:
    bool bar_shown_ = false;
    double bar_value_ = 0.0;
    double bar_max_ = 0.0;
    int64_t notices_ = 0;
    bool effects_on_ = false;
    bool emissive_ = false;
};

} // namespace game
