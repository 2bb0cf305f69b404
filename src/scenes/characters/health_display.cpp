/*
 * Turns health changes into a label, a moving bar, a colour and a fading opacity. update() stores
 * the numbers and sets the bar's target, which move_bar() then approaches step by step, while the
 * label text waits until it is read. Code that changes the bar's value, colour or opacity must
 * also set look_touched_, or take_bar_change() returns early and the node keeps its old look.
 */
#include "scenes/characters/health_display.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "resources/data_catalog.h"

namespace game {

void HealthDisplay::fill_bar(bool target_too) {
    bar_value_ = FULL;
    look_touched_ = true;
    if (target_too) bar_target_ = FULL;
}

void HealthDisplay::move_bar(double speed) {
    const double diff = bar_target_ - bar_value_;
    look_touched_ = true;
    // Snapping within one step prevents overshoot: at speed 2, a bar going from 100 to 95 passes
    // 98 and 96, then lands on 95.
    if (std::abs(diff) <= std::max(speed, 0.5)) {
        bar_value_ = bar_target_;
        bar_moving_ = false;
    } else {
        bar_value_ += diff > 0 ? speed : -speed;
    }
}

void HealthDisplay::color_for(double current, double max) {
    look_touched_ = true;
    if (current < max) {
        const double ratio = max > 0.0 ? current / max : 0.0;
        color_ = ratio < 0.25 ? RED : (ratio <= 0.5 ? ORANGE : LIME);
    } else if (current == max) {
        color_ = LIME;
    }
}

void HealthDisplay::show_until(int64_t until_msec) {
    visible_until_msec_ = std::max(visible_until_msec_, until_msec);
    // A fade left running would overwrite this opacity at the next step_fade().
    alpha_ = shown_alpha_;
    fade_msec_ = 0;
    look_touched_ = true;
}

bool HealthDisplay::deadline_passed(int64_t now_msec) {
    if (visible_until_msec_ <= 0 || now_msec < visible_until_msec_) return false;
    visible_until_msec_ = 0;
    return true;
}

void HealthDisplay::start_fade(int64_t now_msec, int64_t length_msec) {
    if (length_msec <= 0) {
        set_alpha(0.0);
        return;
    }
    fade_start_msec_ = now_msec;
    fade_msec_ = length_msec;
    fade_from_ = alpha_;
}

void HealthDisplay::step_fade(int64_t now_msec) {
    if (!fading()) return;
    const double done = static_cast<double>(now_msec - fade_start_msec_) / static_cast<double>(fade_msec_);
    if (done >= 1.0) {
        set_alpha(0.0);
        return;
    }
    // Linear: from 0.8, 250 of 1000 msec gives 0.6. A clock reading before the start counts as no
    // progress.
    alpha_ = fade_from_ * (1.0 - std::max(done, 0.0));
    look_touched_ = true;
}

bool HealthDisplay::mark_dirty() {
    // Set even when an update is already queued, so that one update covers several changes.
    dirty_ = true;
    if (update_queued_) return false;
    update_queued_ = true;
    return true;
}

bool HealthDisplay::take_dirty() {
    update_queued_ = false;
    if (!dirty_) return false;
    dirty_ = false;
    return true;
}

void HealthDisplay::write_label() const {
    label_pending_ = false;
    // A change of current health alone reuses the maximum's text.
    if (cached_max_value_ != label_max_ || label_style_.scientific != cached_max_style_.scientific) {
        cached_max_value_ = label_max_;
        cached_max_style_ = label_style_;
        cached_max_text_ = DataCatalog::num_to_string_fast(label_max_, label_style_);
    }
    std::string text =
        DataCatalog::num_to_string_fast(label_current_, label_style_) + " / " + cached_max_text_;
    if (text != label_) {
        label_ = std::move(text);
        ++label_writes_;
    }
}

bool HealthDisplay::update(double current, double max, NumberStyle style) {
    if (current != label_current_ || max != label_max_ || style.scientific != label_style_.scientific) {
        label_current_ = current;
        label_max_ = max;
        label_style_ = style;
        label_pending_ = true;
    }
    const double percent = max > 0.0 ? std::round(current / max * 100.0) : 0.0;
    // 999 and 996 of 1000 both round to 100, so going between them returns false, though the label
    // is still rewritten.
    if (percent == target_percent_) return false;
    target_percent_ = percent;
    if (percent != bar_target_) {
        bar_target_ = percent;
        bar_moving_ = true;
    }
    return true;
}

} // namespace game
