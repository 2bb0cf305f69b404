#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/weak_ref.h"

namespace game {

class Hero;

// A hero's side of the auras: the colour of the aura it gives, the allies a drop hands it when it lands
// (so the first aura tick reaches them before the areas overlap again), the line it draws to an ally
// it reaches while that ally is carried, the aura colours it stands in, and how many auras it takes.
class HeroAuraState {
public:
    const engine::Color& color() const { return color_; }
    void set_color(const engine::Color& color) { color_ = color; }

    // --- the allies of a drop ---
    const std::vector<engine::WeakRef<Hero>>& held_targets() const { return held_targets_; }
    void hold_targets(const std::vector<Hero*>& targets);
    void release_targets() { held_targets_.clear(); }

    // --- the line to a carried ally ---
    Hero* line_target() const { return line_visible_ ? line_target_.get() : nullptr; }
    void draw_line_to(Hero* ally);
    void drop_line();

    // --- the aura colours the hero stands in ---
    const std::vector<engine::Color>& tints() const { return tints_; }
    // The colour joins (once); the tint to show: the one colour, or gold for several.
    engine::Color enter_tint(const engine::Color& added, const engine::Color& several);
    // The colour leaves; true when exactly one is left (tint() then is the one to show).
    bool leave_tint(const engine::Color& removed);
    void clear_tints() { tints_.clear(); }

    // --- the auras taken ---
    int64_t auras_taken() const { return auras_taken_; }
    void take_aura() { ++auras_taken_; }
    void set_auras_taken(int64_t count) { auras_taken_ = count; }

private:
    engine::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<engine::WeakRef<Hero>> held_targets_;
    engine::WeakRef<Hero> line_target_;
    bool line_visible_ = false;
    std::vector<engine::Color> tints_;
    int64_t auras_taken_ = 0;
};

// Which of a hero's gauges the "gauge_setting" shows: 0 the charge bar and the small ultimate bar, 1
// the charge bar alone, 2 the large ultimate bar alone.
class GaugeChoice {
public:
    void choose(int64_t setting) { setting_ = setting; }
    int64_t setting() const { return setting_; }
    bool charge_shown() const { return setting_ == 0 || setting_ == 1; }
    bool small_ult_shown() const { return setting_ == 0; }
    bool large_ult_shown() const { return setting_ == 2; }

private:
    int64_t setting_ = 0;
};

} // namespace game
