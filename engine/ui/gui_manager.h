#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/input/input_event.h"

namespace engine {

class CanvasLayer;
class Container;
class Control;
class Node;
class SceneTree;

// The GUI of one scene tree: made when the first control enters the tree, and installed as the tree's
// GUI input stage.
//
// Pointer events go to the topmost control under the pointer in drawing order (canvas layer, z,
// tree order) whose mouse_filter is not IGNORE, inside every clipping ancestor. A button press makes
// that control the mouse focus: the motion and the release that follow go to it until every button
// is up. An event bubbles from the target to its parent controls until one accepts it or has the
// filter STOP (IGNORE parents are skipped); the GUI has consumed the event when that happened.
// Wheel turns and touch events bubble on past STOP controls until one accepts them (so a scroll
// container scrolls under its buttons); they count as consumed once they met a STOP control.
// Wheel events go to the control under the pointer; touches to the control under the finger, and
// their drags to the same control. Key, text and action events go to the focused control and bubble
// up until accepted.
//
// Drag and drop: moving the pointer more than DRAG_THRESHOLD pixels with the left button held asks
// the pressed control (then its parents, up to a STOP) for `_get_drag_data`; non-nil data starts a
// drag, with the preview set through set_drag_preview following the pointer. The release drops it on
// the first control under the pointer (or parent, up to a STOP) whose `_can_drop_data` says yes.
// `drag_ended(success)` tells everyone.
//
// Tooltips: a control's tooltip shows once the pointer has rested on it for the tooltip delay (real
// time), above everything, and hides when the pointer leaves or a button or key is pressed, or when the
// control under a resting pointer changes or tells another text (then the new one shows after the delay).
class GuiManager {
public:
    static constexpr float DRAG_THRESHOLD = 10.0f;
    static constexpr double TOOLTIP_DELAY = 0.5;
    static constexpr int OVERLAY_LAYER = 4096;
    static constexpr float TOOLTIP_OFFSET_X = 8.0f;
    static constexpr float TOOLTIP_OFFSET_Y = 12.0f;
    static constexpr int MAX_LAYOUT_ROUNDS = 64;

    explicit GuiManager(SceneTree& tree);
    ~GuiManager();
    GuiManager(const GuiManager&) = delete;
    GuiManager& operator=(const GuiManager&) = delete;

    // The tree's GUI, made (and installed) on first use.
    static GuiManager& get(SceneTree& tree);
    // The tree's GUI, or null when it has none yet.
    static GuiManager* find(const SceneTree* tree);

    SceneTree& get_tree() const { return tree_; }

    // The GUI input stage: true when the event was consumed.
    bool handle_input(const InputEvent& event);

    // The control that would take a pointer event at a screen point, or null.
    Control* control_at(const Vector2& screen_point);

    // Runs the layout pass now: every container waiting for it lays its children out (parents
    // first), again until nothing changes.
    void layout_now();
    bool is_layout_pending() const { return !sort_queue_.empty(); }

    Control* get_hovered_control() const { return hovered_.get(); }
    Control* get_mouse_focus() const { return mouse_focus_.get(); }
    Control* get_focus_owner() const { return focus_.get(); }

    // Drag and drop.
    bool is_dragging() const { return dragging_; }
    const Variant& get_drag_data() const { return drag_data_; }
    Control* get_drag_preview() const { return preview_.get(); }
    bool is_drag_successful() const { return drag_successful_; }
    void force_drag(Control* source, const Variant& data, std::unique_ptr<Control> preview);
    void set_drag_preview(std::unique_ptr<Control> preview);
    // Ends a drag without a drop.
    void cancel_drag();

    // Tooltips.
    void set_tooltip_delay(double seconds) { tooltip_delay_ = seconds < 0.0 ? 0.0 : seconds; }
    double get_tooltip_delay() const { return tooltip_delay_; }
    Control* get_tooltip_control() const { return tooltip_.get(); }
    void hide_tooltip();

    // The canvas layer above everything that holds popups, tooltips and the drag preview.
    CanvasLayer* get_overlay();

    Signal<> drag_started;
    Signal<bool> drag_ended;

private:
    friend class Control;
    friend class Container;

    struct Hit {
        Control* control = nullptr;
        int layer = 0;
        int z = 0;
        uint32_t order = 0;
        bool clipped = false;
        Rect2 clip; // screen rectangle the control is clipped to
    };

    // Called by controls.
    void queue_sort(Container* container);
    void grab_focus(Control* control);
    void release_focus(Control* control);
    void control_removed(Control* control);
    void control_hidden(Control* control);
    void accept_event() { accepted_ = true; }

    void collect(Node* node, int layer, bool clipped, const Rect2& clip, uint32_t& order,
                 std::vector<Hit>& out);
    bool deliver(Control* target, const InputEvent& event, bool pointer);
    bool handle_mouse_button(const InputEvent& event);
    bool handle_mouse_motion(const InputEvent& event);
    bool handle_touch(const InputEvent& event);
    bool handle_screen_drag(const InputEvent& event);
    void update_hover(const Vector2& point);
    void set_hovered(Control* control);
    bool try_start_drag(Control* pressed, const Vector2& point);
    void begin_drag(Control* source, const Variant& data);
    void move_preview(const Vector2& point);
    void finish_drag(const Vector2& point);
    void end_drag(bool success);
    void on_process_frame();
    void show_tooltip();
    // Whether the shown tooltip no longer tells what its control says at the point (or the pointer
    // left it).
    bool tooltip_outdated(const Vector2& point) const;

    SceneTree& tree_;
    Connection process_connection_;
    WeakRef<CanvasLayer> overlay_;

    std::vector<WeakRef<Container>> sort_queue_;
    struct LayoutEntry {
        int depth = 0;
        size_t order = 0;
        WeakRef<Container> container;
    };
    std::vector<LayoutEntry> layout_batch_;
    bool layout_scheduled_ = false;
    bool in_layout_ = false;

    WeakRef<Control> hovered_;
    WeakRef<Control> mouse_focus_;
    uint32_t mouse_focus_mask_ = 0;
    WeakRef<Control> focus_;
    std::unordered_map<int, WeakRef<Control>> touch_focus_;
    Vector2 mouse_position_;
    bool accepted_ = false;

    WeakRef<Control> drag_candidate_;
    Vector2 drag_start_;
    bool dragging_ = false;
    bool asking_drag_data_ = false;
    Variant drag_data_;
    WeakRef<Control> preview_;
    Vector2 preview_offset_;
    bool drag_successful_ = false;

    double tooltip_delay_ = TOOLTIP_DELAY;
    double tooltip_timer_ = -1.0; // < 0: not counting
    bool watching_rest_ = false;  // the wait ended on a control with no tooltip; the pointer still rests
    WeakRef<Control> tooltip_;
    WeakRef<Control> tooltip_source_;
    std::string tooltip_text_;
};

} // namespace engine
