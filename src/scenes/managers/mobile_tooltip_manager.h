#pragma once

#include <cstdint>
#include <string>

#include "engine/core/connection.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/task.h"
#include "engine/ui/theme.h"

namespace engine {
class Control;
class InputEvent;
class Label;
class PanelContainer;
class Timer;
} // namespace engine

namespace game {

// Tooltips for touch screens: every control with a tooltip text gets a trigger, and a tap on such a
// control shows its text in a panel above the finger, until the next press or a few seconds later.
// Drags are no taps. Inert unless the platform reports a mobile device (or enable_on_mobile_only is
// off).
class MobileTooltipManager : public engine::CanvasLayer {
public:
    static constexpr const char* TRIGGER_META_KEY = "_mobile_tooltip_trigger_added";
    static constexpr const char* MOBILE_FEATURE = "mobile";
    static constexpr int LAYER = 1000;
    static constexpr int LABEL_SIZE_BONUS = 2;

    explicit MobileTooltipManager(std::string name = "MobileTooltipManager");
    const char* get_class_name() const override { return "MobileTooltipManager"; }

    // --- Behaviour ---------------------------------------------------------------------------------
    bool enable_on_mobile_only = true;
    bool enable_mouse_clicks = false;
    bool hide_on_outside_tap = true;
    double drag_cancel_distance = 12.0;
    double tooltip_display_time = 5.0;
    // --- Layout ------------------------------------------------------------------------------------
    double screen_margin = 12.0;
    double tooltip_offset = 20.0;
    double minimum_width = 140.0;
    double maximum_width = 360.0;
    double mobile_width_scale = 1.05;
    // --- Appearance --------------------------------------------------------------------------------
    engine::Ref<engine::Theme> tooltip_theme;

    void show_for_control(engine::Control* control, engine::Vector2 touch_position);
    void hide_tooltip();
    void register_control(engine::Control* control);
    void refresh_control(engine::Control* control);
    bool consume_touch_release_suppression(int64_t touch_index);
    bool consume_mouse_press_suppression();

    bool is_enabled() const { return enabled_; }
    engine::PanelContainer* get_panel() const { return panel_; }
    engine::Label* get_label() const { return label_; }
    engine::Timer* get_hide_timer() const { return hide_timer_; }
    engine::Control* get_active_control() const;
    int64_t get_display_generation() const { return generation_; }

    // The panel's top-left corner for a touch point, a panel size and a screen size.
    engine::Vector2 place(engine::Vector2 point, engine::Vector2 panel_size, engine::Vector2 screen) const;
    // The label width for a text of the given one-line width on a screen of the given width.
    double text_width(double measured, double screen_width) const;

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _input(const engine::InputEvent& event) override;

private:
    void build_panel();
    void attach_all(engine::Node* node);
    void on_node_added(engine::Node* node);
    engine::Task register_later(engine::WeakRef<engine::Control> control);
    engine::Task show_task(engine::WeakRef<engine::Control> control, engine::Vector2 point,
                           int64_t generation);
    bool is_current(int64_t generation, const engine::WeakRef<engine::Control>& control) const;
    engine::Vector2 screen_size() const;

    bool enabled_ = false;
    engine::PanelContainer* panel_ = nullptr;
    engine::Label* label_ = nullptr;
    engine::Timer* hide_timer_ = nullptr;
    engine::WeakRef<engine::Control> active_control_;
    int64_t generation_ = 0;
    engine::Dictionary suppressed_touches_;
    bool mouse_suppressed_ = false;
    engine::Connection node_added_connection_;
};

} // namespace game
