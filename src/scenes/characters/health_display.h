#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "resources/number_style.h"

namespace game {

// What a unit shows of its health: the "current / max" label, the bar's value as it moves toward the
// health percentage, the bar's colour by how hurt the unit is, its opacity, and until when it stays
// shown. The unit tells it every change of its health; the unit's scene (and the battle's figures)
// draw what it holds.
class HealthDisplay {
public:
    static constexpr engine::Color RED{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr engine::Color ORANGE{1.0f, 165.0f / 255.0f, 0.0f, 1.0f};
    static constexpr engine::Color LIME{50.0f / 255.0f, 205.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    static constexpr double FULL = 100.0;

    // Whether the unit shows its health at all.
    bool shown() const { return shown_; }
    void set_shown(bool shown) {
        shown_ = shown;
        look_touched_ = true;
    }
    // The health counts as endless (the final boss of a single battle): the display keeps its own text
    // and is not updated from the unit's health.
    bool endless() const { return endless_; }
    void set_endless(bool endless) { endless_ = endless; }

    // The text is written when it is asked for: most units never show theirs, and a hit changes it.
    const std::string& label() const {
        if (label_pending_) write_label();
        return label_;
    }
    // A text of the unit's own in place of its numbers (a boss whose health is unknown).
    void set_label(std::string text) {
        label_ = std::move(text);
        label_pending_ = false;
    }
    // How often the label, when asked for, had a new text.
    int64_t label_writes() const {
        if (label_pending_) write_label();
        return label_writes_;
    }

    double bar_value() const { return bar_value_; }
    void set_bar_value(double value) {
        bar_value_ = value;
        look_touched_ = true;
    }
    double bar_target() const { return bar_target_; }
    bool bar_moving() const { return bar_moving_; }
    // The bar stands where it is.
    void stop_bar() { bar_moving_ = false; }
    // The bar full again (a unit that enters play); with its target when target_too.
    void fill_bar(bool target_too);
    // The bar moves toward its target by speed (it arrives when within max(speed, 0.5)). Asked for
    // every unit on every tick: a bar standing still costs one test.
    void step_bar(double speed) {
        if (bar_moving_) move_bar(speed);
    }

    const engine::Color& color() const { return color_; }
    void set_color(const engine::Color& color) {
        color_ = color;
        look_touched_ = true;
    }
    // The colour for a health change: red below a quarter, orange up to a half, lime at full; a
    // health above the maximum keeps the colour.
    void color_for(double current, double max);

    double alpha() const { return alpha_; }
    // An opacity of its own (a setting) ends a running fade.
    void set_alpha(double alpha) {
        alpha_ = alpha;
        fade_msec_ = 0;
        look_touched_ = true;
    }
    // The player's opacity for the bar (the health-bar transparency setting): the bar takes it now,
    // and again whenever it is shown.
    void set_shown_alpha(double alpha) {
        shown_alpha_ = alpha;
        set_alpha(alpha);
    }

    // Until when (msec of the battle's combat clock) the bar stays shown; 0: no deadline running.
    int64_t visible_until_msec() const { return visible_until_msec_; }
    void set_visible_until_msec(int64_t until) { visible_until_msec_ = until; }
    // Shown at the player's opacity at least until then.
    void show_until(int64_t until_msec);
    // True once when the deadline has passed by now (the unit then fades its bar).
    bool deadline_passed(int64_t now_msec);
    // The opacity goes from what it is now to 0 over length_msec of the same clock; showing the bar
    // again (show_until) ends the fade.
    void start_fade(int64_t now_msec, int64_t length_msec);
    bool fading() const { return fade_msec_ > 0; }
    // The opacity a running fade has reached by now (the fade is over at 0).
    void step_fade(int64_t now_msec);

    // A health change waits for the next visual update: true when the unit must queue one (none is
    // queued yet).
    bool mark_dirty();
    // The queued update runs: true when a change waits for it.
    bool take_dirty();

    // The label's numbers (written in the player's number style when the label is asked for) and the
    // bar's target for the health; true when the target percentage changed (the unit then shows its
    // health for a moment).
    bool update(double current, double max, NumberStyle style);

    // What the unit's bar node shows of this display: shown or not, its fill, its colour and its
    // opacity (0 to 1).
    struct BarLook {
        bool visible = false;
        double value = 0.0;
        engine::Color color;
        float alpha = 0.0f;
        bool operator==(const BarLook&) const = default;
    };
    BarLook bar_look() const {
        return {shown_ && alpha_ > 0.0, bar_value_, color_, static_cast<float>(std::clamp(alpha_, 0.0, 1.0))};
    }
    // The parts of a look.
    enum BarPart : unsigned {
        BAR_VISIBLE = 1u,
        BAR_VALUE = 2u,
        BAR_COLOR = 4u,
        BAR_ALPHA = 8u,
        BAR_ALL = 15u
    };
    // True when the bar node must be written with bar_look(): the look differs from what the node was
    // last written with, or nothing was written to it since forget_drawn_bar. The look then counts as
    // written, and changed_bar_parts() tells which parts of it differ (all, for a node written for the
    // first time). Nothing is compared while no part of the look was set since the last call.
    bool take_bar_change() {
        if (!look_touched_) return false;
        look_touched_ = false;
        const BarLook look = bar_look();
        unsigned parts = BAR_ALL;
        if (bar_drawn_) {
            parts = (look.visible != drawn_look_.visible ? BAR_VISIBLE : 0u) |
                    (look.value != drawn_look_.value ? BAR_VALUE : 0u) |
                    (look.color != drawn_look_.color ? BAR_COLOR : 0u) |
                    (look.alpha != drawn_look_.alpha ? BAR_ALPHA : 0u);
            if (parts == 0u) return false;
        }
        changed_parts_ = parts;
        drawn_look_ = look;
        bar_drawn_ = true;
        return true;
    }
    // Whether a part of the look was set since take_bar_change last ran (it has nothing to write
    // otherwise).
    bool bar_look_touched() const { return look_touched_; }
    // The parts of the look the last take_bar_change that was true found changed.
    unsigned changed_bar_parts() const { return changed_parts_; }
    // The bar node is new (or was written elsewhere): the next look is written whatever it is.
    void forget_drawn_bar() {
        bar_drawn_ = false;
        look_touched_ = true;
    }

private:
    void move_bar(double speed);
    // Writes the label for the numbers the last update took.
    void write_label() const;

    bool shown_ = true;
    bool endless_ = false;
    mutable std::string label_;
    mutable int64_t label_writes_ = 0;
    // The numbers changed since the label was last written.
    mutable bool label_pending_ = false;
    double bar_value_ = FULL;
    double bar_target_ = FULL;
    bool bar_moving_ = false;
    engine::Color color_ = LIME;
    double alpha_ = 1.0;
    double shown_alpha_ = 1.0;
    int64_t visible_until_msec_ = 0;
    // The running fade: its start, its length (0: none) and the opacity it started from.
    int64_t fade_start_msec_ = 0;
    int64_t fade_msec_ = 0;
    double fade_from_ = 1.0;
    bool dirty_ = false;
    bool update_queued_ = false;
    // What the label and the bar were last written for.
    double label_current_ = -1.0;
    double label_max_ = -1.0;
    NumberStyle label_style_;
    double target_percent_ = -1.0;
    mutable double cached_max_value_ = -1.0;
    mutable NumberStyle cached_max_style_;
    mutable std::string cached_max_text_;
    // What the bar node was last written with (valid while bar_drawn_).
    BarLook drawn_look_;
    bool bar_drawn_ = false;
    unsigned changed_parts_ = 0;
    // A part of the look (shown, fill, colour, opacity) was set since take_bar_change last ran.
    bool look_touched_ = true;
};

} // namespace game
