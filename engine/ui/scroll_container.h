#pragma once

#include <string>

#include "engine/ui/container.h"

namespace engine {

// Shows part of one child (the content) through its rect and scrolls it: by the wheel (Shift for
// horizontal), by dragging a finger (and the mouse, with drag_with_mouse), and by code through
// scroll_horizontal / scroll_vertical. With smooth scrolling the wheel and scroll_to move toward a
// target a little each frame. A scroll bar is drawn along the right (bottom) edge while the content
// is taller (wider) than the view; the view leaves room for it.
class ScrollContainer : public Container {
public:
    enum ScrollMode {
        SCROLL_MODE_DISABLED,
        SCROLL_MODE_AUTO,
        SCROLL_MODE_SHOW_ALWAYS,
        SCROLL_MODE_SHOW_NEVER
    };
    static constexpr float WHEEL_PAGE_FRACTION = 0.125f;
    static constexpr float SMOOTH_SCROLL_SPEED = 12.0f; // 1 / seconds
    static constexpr float SMOOTH_SNAP = 0.5f;

    ScrollContainer();
    explicit ScrollContainer(std::string name);
    const char* get_class_name() const override { return "ScrollContainer"; }

    // Clamped to 0 .. max - page.
    void set_h_scroll(float value);
    float get_h_scroll() const { return h_scroll_; }
    void set_v_scroll(float value);
    float get_v_scroll() const { return v_scroll_; }
    // The scroll bars' ranges: max is the content's size, page the view's.
    float get_h_scroll_max() const;
    float get_h_scroll_page() const;
    float get_v_scroll_max() const;
    float get_v_scroll_page() const;

    void set_horizontal_scroll_mode(ScrollMode mode);
    ScrollMode get_horizontal_scroll_mode() const { return h_mode_; }
    void set_vertical_scroll_mode(ScrollMode mode);
    ScrollMode get_vertical_scroll_mode() const { return v_mode_; }

    void set_smooth_scroll_enabled(bool enabled) { smooth_ = enabled; }
    bool is_smooth_scroll_enabled() const { return smooth_; }
    // Moves toward a scroll position (smoothly when smooth scrolling is on, else at once).
    void scroll_to(const Vector2& target);
    Vector2 get_scroll_target() const { return target_; }
    void set_drag_with_mouse(bool enable) { drag_with_mouse_ = enable; }

    // The content control (the first child control), or null.
    Control* get_content() const;
    // The part of the rect the content shows through (without the scroll bars).
    Vector2 get_view_size() const;

    Signal<> scroll_started;
    Signal<> scroll_ended;

protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
    void _gui_input(const InputEvent& event) override;
    void _draw(CanvasDrawer& drawer) override;
    void _process_internal(const FrameTime& time) override;

private:
    bool h_bar_shown() const;
    bool v_bar_shown() const;
    void apply_scroll();
    void move_by(const Vector2& delta, bool smooth);

    float h_scroll_ = 0.0f;
    float v_scroll_ = 0.0f;
    Vector2 target_;
    ScrollMode h_mode_ = SCROLL_MODE_AUTO;
    ScrollMode v_mode_ = SCROLL_MODE_AUTO;
    bool smooth_ = false;
    bool drag_with_mouse_ = false;
    bool dragging_ = false;
    int drag_touch_ = -1;
};

} // namespace engine
