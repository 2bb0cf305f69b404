#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/ui/range.h"

namespace engine {

// A horizontal slider: pressing on it moves the grabber there and dragging moves it along; the
// wheel and the "ui_left" / "ui_right" actions (when focused) move it by one step (or a twentieth of
// the range without a step). tick_count ticks are drawn along the track.
class HSlider : public Range {
public:
    static constexpr double NO_STEP_FRACTION = 0.05;

    HSlider();
    explicit HSlider(std::string name);
    const char* get_class_name() const override { return "HSlider"; }

    void set_editable(bool editable) { editable_ = editable; }
    bool is_editable() const { return editable_; }
    void set_scrollable(bool scrollable) { scrollable_ = scrollable; }
    void set_tick_count(int count);
    int get_tick_count() const { return tick_count_; }
    void set_ticks_on_borders(bool on) { ticks_on_borders_ = on, queue_redraw(); }
    bool is_dragging() const { return dragging_; }

    Signal<> drag_started;
    Signal<bool> drag_ended; // whether the value changed during the drag

protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(const InputEvent& event) override;
    void _draw(CanvasDrawer& drawer) override;
    void _mouse_focus_lost() override { dragging_ = false; }

private:
    void set_from_x(float x);
    double nudge() const;

    bool editable_ = true;
    bool scrollable_ = true;
    bool dragging_ = false;
    double drag_start_value_ = 0.0;
    int tick_count_ = 0;
    bool ticks_on_borders_ = false;
};

} // namespace engine
