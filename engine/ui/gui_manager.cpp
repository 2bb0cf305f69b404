/*
 * Connects one scene tree to its controls: it takes the tree's input events, finds the control
 * they are meant for and passes them up the parent chain until one takes them. Queued container
 * sorts run in a deferred layout pass, or earlier when a hit test or an event needs current
 * positions. The same state of hovered, pressed and focused controls drives drag and drop and the
 * tooltips, whose wait advances on the process_frame signal. User callbacks can delete controls or
 * change this state, so the code often updates its fields before a callback and checks them again
 * after it.
 */
#include "engine/ui/gui_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/tree_local.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/container.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"

namespace engine {

namespace {

TreeLocal<GuiManager>& managers() {
    static TreeLocal<GuiManager> list;
    return list;
}

// Screen point -> the control's local coordinates; false when the control's transform is degenerate.
bool to_local(const Control* control, const Vector2& screen, Vector2& local) {
    const Transform2D t = control->get_global_transform_with_canvas();
    // A zero determinant, as from a scale of 0, has no inverse; local is then left as it was.
    if (t.determinant() == 0.0f) return false;
    local = t.affine_inverse().xform(screen);
    return true;
}

// Used for drag previews and tooltips, which lie near the pointer and would otherwise be hit in
// place of the controls under them. Children need the filter too, because collect still descends
// below an ignored control.
void ignore_pointer_recursive(Node* node) {
    if (auto* c = dynamic_cast<Control*>(node)) c->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    for (int i = 0; i < node->get_child_count(); ++i)
        ignore_pointer_recursive(node->get_child(i));
}

// Events that bubble past controls that stop the pointer, until one accepts them.
bool passes_stop(const InputEvent& event) {
    if (const auto* mb = event.as<InputEventMouseButton>()) return mb->is_wheel();
    return event.get_type() == InputEvent::SCREEN_TOUCH || event.get_type() == InputEvent::SCREEN_DRAG;
}

// Counts the node itself, so a node without a parent has depth 1.
int depth_of(const Node* node) {
    int d = 0;
    for (const Node* n = node; n; n = n->get_parent())
        ++d;
    return d;
}

} // namespace

GuiManager::GuiManager(SceneTree& tree) : tree_(tree) {
    tree_.set_gui_input_handler([this](const InputEvent& e) { return handle_input(e); });
    process_connection_ = tree_.process_frame.connect([this] { on_process_frame(); });
}

GuiManager::~GuiManager() {
    process_connection_.disconnect();
}

GuiManager& GuiManager::get(SceneTree& tree) {
    return managers().get(tree);
}

GuiManager* GuiManager::find(const SceneTree* tree) {
    return managers().find(tree);
}

CanvasLayer* GuiManager::get_overlay() {
    // The layer is made on first use, and again if the earlier one is gone.
    if (CanvasLayer* layer = overlay_.get()) return layer;
    auto layer = std::make_unique<CanvasLayer>("GuiOverlay");
    layer->set_layer(OVERLAY_LAYER);
    CanvasLayer* raw = tree_.get_root()->add_child(std::move(layer));
    raw->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    overlay_ = raw;
    return raw;
}

// --- Layout -----------------------------------------------------------------------------------------

void GuiManager::queue_sort(Container* container) {
    sort_queue_.emplace_back(container);
    // One deferred call serves all requests made before it runs. A request made during a layout
    // needs none, since the loop in layout_now picks it up in its next pass.
    if (layout_scheduled_ || in_layout_) return;
    layout_scheduled_ = true;
    tree_.call_deferred(
        [this] {
            layout_scheduled_ = false;
            layout_now();
        },
        &tree_);
}

void GuiManager::layout_now() {
    // A sort can lead back here, for instance through a hit test; the outer loop then does the
    // remaining work.
    if (in_layout_) return;
    in_layout_ = true;
    int rounds = 0;
    while (!sort_queue_.empty()) {
        // Containers that keep requeueing each other would loop forever. After the last permitted
        // pass the queue is dropped, and the flags are cleared with it so that no container stays
        // marked as queued without an entry.
        if (++rounds > MAX_LAYOUT_ROUNDS) {
            push_warning("GUI layout did not settle after {} passes.", MAX_LAYOUT_ROUNDS);
            for (const WeakRef<Container>& c : sort_queue_)
                if (c) c->sort_queued_ = false;
            sort_queue_.clear();
            break;
        }
        // Shallowest first, in the order queued among equals; the batch's list is kept between
        // passes, and the sort needs no buffer, so a warm pass makes no heap allocation.
        std::vector<LayoutEntry>& batch = layout_batch_;
        batch.clear();
        // Containers destroyed since they were queued drop out here. The braces evaluate left to
        // right, so the depth is read before the reference is moved away, and batch.size() is the
        // index the entry is about to get.
        for (WeakRef<Container>& c : sort_queue_)
            if (c) batch.push_back(LayoutEntry{depth_of(c.get()), batch.size(), std::move(c)});
        // Emptied before sorting starts, so that whatever the sorts queue is kept for the next
        // pass.
        sort_queue_.clear();
        // A parent's sort sets the sizes of its children, so sorting it before nested containers
        // saves them from being laid out with an old size.
        std::sort(batch.begin(), batch.end(), [](const LayoutEntry& a, const LayoutEntry& b) {
            return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
        });
        // An earlier sort in the batch may have destroyed this container or already cleared its
        // flag, so both are checked again.
        for (LayoutEntry& e : batch)
            if (Container* container = e.container.get(); container && container->sort_queued_)
                container->sort_now();
        batch.clear();
    }
    in_layout_ = false;
}

// --- Hit testing ------------------------------------------------------------------------------------

void GuiManager::collect(Node* node, int layer, bool clipped, const Rect2& clip, uint32_t& order,
                         std::vector<Hit>& out) {
    bool child_clipped = clipped;
    Rect2 child_clip = clip;
    if (auto* item = dynamic_cast<CanvasItem*>(node)) {
        // Returning here leaves out the whole subtree of an invisible item, not just the item.
        if (!item->is_visible()) return;
        if (auto* control = dynamic_cast<Control*>(node)) {
            // An ignored control is not recorded, but the walk still visits its children. The hit
            // stores the clip inherited from above; the control's own clip narrows only its
            // descendants.
            if (control->get_mouse_filter() != Control::MOUSE_FILTER_IGNORE &&
                !control->is_queued_for_deletion())
                out.push_back(Hit{control, layer, control->get_absolute_z_index(), order, clipped, clip});
            if (control->is_clipping_contents()) {
                const Rect2 r = control->get_screen_rect();
                child_clip = clipped ? clip.intersection(r) : r;
                child_clipped = true;
            }
        }
        ++order;
    } else if (auto* canvas_layer = dynamic_cast<CanvasLayer*>(node)) {
        // A canvas layer gives its subtree a new layer number and drops the clip of the nodes
        // around it.
        if (!canvas_layer->is_visible()) return;
        layer = canvas_layer->get_layer();
        child_clipped = false;
    }
    for (int i = 0; i < node->get_child_count(); ++i)
        collect(node->get_child(i), layer, child_clipped, child_clip, order, out);
}

Control* GuiManager::control_at(const Vector2& point) {
    // Hits are tested against positions, so pending sorts have to be applied first.
    if (!sort_queue_.empty()) layout_now();
    std::vector<Hit> hits;
    uint32_t order = 0;
    collect(tree_.get_root(), 0, false, Rect2(), order, hits);
    // Sorts from bottom to top by layer, then z, then tree order, and is searched from the back. A
    // control in layer 1 with z 0 thus wins over one in layer 0 with z 5, and a child wins over
    // its parent at equal z.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.z != b.z) return a.z < b.z;
        return a.order < b.order;
    });
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (it->clipped && !it->clip.has_point(point)) continue;
        Vector2 local;
        if (to_local(it->control, point, local) && it->control->has_point(local)) return it->control;
    }
    return nullptr;
}

// --- Delivery ---------------------------------------------------------------------------------------

bool GuiManager::deliver(Control* target, const InputEvent& event, bool pointer) {
    // Kept in screen coordinates for the whole walk, because each control converts it with its own
    // transform.
    const Vector2 screen = event.get_position();
    bool stopped = false;
    for (Control* c = target; c;) {
        if (pointer && c->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE) {
            c = c->get_parent_control();
            continue;
        }
        // Every control gets its own copy, so a local position set for one does not carry over to
        // its parent. If the transform has no inverse, the copy keeps the screen position.
        InputEventPtr local = event.duplicate();
        if (event.has_position()) {
            Vector2 p;
            if (to_local(c, screen, p)) local->set_position(p);
        }
        accepted_ = false;
        // The handler may delete the control. The signal is then skipped and the event counts as
        // consumed, since there is no longer a control whose parent could be asked.
        WeakRef<Control> alive(c);
        c->_gui_input(*local);
        if (alive) c->gui_input.emit(*local);
        if (!alive || accepted_) return true;
        // Mouse filters hold for pointer events only. Key, text and action events climb through
        // all ancestors until one accepts them.
        if (pointer && c->get_mouse_filter() == Control::MOUSE_FILTER_STOP) {
            // Wheel turns and touches that nobody took go on up to scroll containers; the event
            // counts as consumed all the same.
            if (!passes_stop(event)) return true;
            stopped = true;
        }
        c = c->get_parent_control();
    }
    // True here means that a stopping control was passed on the way, though nobody accepted the
    // event.
    return stopped;
}

bool GuiManager::handle_input(const InputEvent& event) {
    if (!sort_queue_.empty()) layout_now();
    switch (event.get_type()) {
        case InputEvent::MOUSE_BUTTON:
            return handle_mouse_button(event);
        case InputEvent::MOUSE_MOTION:
            return handle_mouse_motion(event);
        case InputEvent::SCREEN_TOUCH:
            return handle_touch(event);
        case InputEvent::SCREEN_DRAG:
            return handle_screen_drag(event);
        case InputEvent::KEY:
        case InputEvent::TEXT:
        case InputEvent::ACTION: {
            if (event.is_pressed() || event.get_type() == InputEvent::TEXT) hide_tooltip();
            Control* focus = focus_.get();
            // A focused control that is hidden keeps keys from being consumed, so they stay
            // available to the caller.
            if (!focus || !focus->is_visible_in_tree()) return false;
            return deliver(focus, event, false);
        }
    }
    return false;
}

bool GuiManager::handle_mouse_button(const InputEvent& event) {
    const auto* mb = event.as<InputEventMouseButton>();
    const Vector2 point = mb->position;
    mouse_position_ = point;
    // The wheel goes to what lies under the pointer, even while a button is held on another
    // control, and changes neither the pressed control nor the focus.
    if (mb->is_wheel()) {
        Control* target = control_at(point);
        return target && deliver(target, event, true);
    }
    const uint32_t bit = mouse_button_mask(mb->button_index);
    if (mb->pressed) {
        hide_tooltip();
        // A negative timer means that no wait is running; the next motion sets it to 0 and starts
        // one.
        tooltip_timer_ = -1.0;
        watching_rest_ = false;
        if (dragging_) return true; // the drag ends on the release
        Control* target = mouse_focus_.get();
        // Only the first button held picks a target. Further buttons go to the same control,
        // wherever the pointer is by then.
        if (!target) {
            target = control_at(point);
            set_hovered(target);
            if (!target) return false;
            mouse_focus_ = target;
            mouse_focus_mask_ = 0;
            if (mb->button_index == MOUSE_BUTTON_LEFT || mb->button_index == MOUSE_BUTTON_RIGHT)
                if (target->get_focus_mode() != Control::FOCUS_NONE) target->grab_focus();
        }
        // One bit for each held button. After left and right are pressed, releasing left clears
        // its bit but the control stays captured until right is released too.
        mouse_focus_mask_ |= bit;
        if (mb->button_index == MOUSE_BUTTON_LEFT) {
            drag_candidate_ = target;
            drag_start_ = point;
        }
        return deliver(target, event, true);
    }
    // Release.
    if (mb->button_index == MOUSE_BUTTON_LEFT) drag_candidate_.reset();
    if (dragging_ && mb->button_index == MOUSE_BUTTON_LEFT) {
        finish_drag(point);
        mouse_focus_.reset();
        mouse_focus_mask_ = 0;
        return true;
    }
    // Nothing is captured when the press hit no control, so its release is not consumed either.
    Control* target = mouse_focus_.get();
    if (!target) return false;
    mouse_focus_mask_ &= ~bit;
    // The capture is dropped before delivery, so a release handler already finds the button state
    // up to date.
    if (mouse_focus_mask_ == 0) mouse_focus_.reset();
    const bool consumed = deliver(target, event, true);
    // The release handler may have moved, hidden or opened something under the pointer.
    if (!mouse_focus_) update_hover(point);
    return consumed;
}

bool GuiManager::handle_mouse_motion(const InputEvent& event) {
    const auto* mm = event.as<InputEventMouseMotion>();
    const Vector2 point = mm->position;
    mouse_position_ = point;
    update_hover(point);
    if (dragging_) {
        move_preview(point);
        return true;
    }
    if (Control* candidate = drag_candidate_.get()) {
        // Comparing squares avoids a square root. Movement up to and including the threshold still
        // counts as a click.
        if ((point - drag_start_).length_squared() > DRAG_THRESHOLD * DRAG_THRESHOLD) {
            // Cleared first, so one press asks for drag data at most once. The question uses the
            // press position, since the pointer may already be over something else.
            drag_candidate_.reset();
            if (try_start_drag(candidate, drag_start_)) {
                move_preview(point);
                return true;
            }
        }
    }
    // Tooltip: restart the wait; hide a shown one once the pointer leaves its control or its text changes.
    if (tooltip_.get() && tooltip_outdated(point)) hide_tooltip();
    // Each motion starts the wait anew, so a tooltip appears only after the pointer has rested for
    // the whole delay.
    if (!tooltip_.get()) tooltip_timer_ = 0.0;
    // A captured control keeps getting motion after the pointer leaves it, while the hover follows
    // the pointer.
    Control* target = mouse_focus_ ? mouse_focus_.get() : hovered_.get();
    return target && deliver(target, event, true);
}

bool GuiManager::handle_touch(const InputEvent& event) {
    const auto* st = event.as<InputEventScreenTouch>();
    if (st->pressed) {
        hide_tooltip();
        Control* target = control_at(st->position);
        if (!target) return false;
        // Remembers the control for each finger, so that this finger's moves and release reach it
        // wherever they happen.
        touch_focus_[st->index] = target;
        return deliver(target, event, true);
    }
    // During a drag, whichever finger lifts ends it.
    if (dragging_) {
        finish_drag(st->position);
        touch_focus_.erase(st->index);
        return true;
    }
    auto it = touch_focus_.find(st->index);
    if (it == touch_focus_.end()) return false;
    Control* target = it->second.get();
    // Erased before delivery, because a handler that removes controls can change this map and
    // invalidate the iterator.
    touch_focus_.erase(it);
    return target && deliver(target, event, true);
}

bool GuiManager::handle_screen_drag(const InputEvent& event) {
    const auto* sd = event.as<InputEventScreenDrag>();
    if (dragging_) {
        move_preview(sd->position);
        return true;
    }
    auto it = touch_focus_.find(sd->index);
    if (it == touch_focus_.end()) return false;
    Control* target = it->second.get();
    return target && deliver(target, event, true);
}

void GuiManager::update_hover(const Vector2& point) {
    set_hovered(control_at(point));
}

void GuiManager::set_hovered(Control* control) {
    Control* old = hovered_.get();
    if (old == control) return;
    // Set before the callbacks so that they see the new state. If an exit handler changes the
    // hover again, the check below fails and the outdated enter is not sent.
    hovered_ = control;
    if (old) {
        old->_mouse_exited();
        old->mouse_exited.emit();
    }
    if (control && hovered_.get() == control) {
        control->_mouse_entered();
        control->mouse_entered.emit();
    }
}

// --- Focus ------------------------------------------------------------------------------------------

void GuiManager::grab_focus(Control* control) {
    Control* old = focus_.get();
    if (old == control) return;
    // Same order as in set_hovered: state first, then exit, then enter if the focus is still on
    // this control. A null control just clears the focus.
    focus_ = control;
    if (old) {
        old->_focus_exited();
        old->focus_exited.emit();
        old->queue_redraw();
    }
    if (control && focus_.get() == control) {
        control->_focus_entered();
        control->focus_entered.emit();
        control->queue_redraw();
    }
}

void GuiManager::release_focus(Control* control) {
    // Only the current holder can give up the focus; a call for another control does nothing.
    if (focus_.get() == control && control) grab_focus(nullptr);
}

void GuiManager::control_removed(Control* control) {
    // A control leaving the tree (or destroyed) stops being the focus, hovered or pressed control.
    auto involves = [control](const WeakRef<Control>& ref) {
        Control* c = ref.get();
        return c && (c == control || control->is_ancestor_of(c));
    };
    if (involves(focus_)) {
        Control* old = focus_.get();
        focus_.reset();
        old->_focus_exited();
        old->focus_exited.emit();
    }
    if (involves(hovered_)) {
        Control* old = hovered_.get();
        hovered_.reset();
        old->_mouse_exited();
        old->mouse_exited.emit();
        watching_rest_ = true; // what the resting pointer lies on now takes the hover
    }
    // The button mask can keep its bits here; the next press that picks a target sets it to 0
    // first.
    if (involves(mouse_focus_)) mouse_focus_.reset();
    if (involves(drag_candidate_)) drag_candidate_.reset();
    if (involves(tooltip_source_)) {
        hide_tooltip();
        watching_rest_ = true;
    }
    std::erase_if(touch_focus_, [&](const auto& kv) { return involves(kv.second); });
}

void GuiManager::control_hidden(Control* control) {
    // A hidden branch stays in the tree but gives up focus, hover and press just like a removed
    // one.
    control_removed(control);
}

// --- Drag and drop ----------------------------------------------------------------------------------

bool GuiManager::try_start_drag(Control* pressed, const Vector2& point) {
    // Asks the pressed control and then its ancestors for drag data, until one returns some or a
    // stopping control has been asked.
    for (Control* c = pressed; c; c = c->get_parent_control()) {
        if (c->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE) continue;
        Vector2 local;
        if (!to_local(c, point, local)) continue;
        // Lets _get_drag_data call set_drag_preview, which refuses previews when no drag is
        // starting or running.
        asking_drag_data_ = true;
        WeakRef<Control> alive(c);
        Variant data = c->_get_drag_data(local);
        asking_drag_data_ = false;
        if (!alive) return false;
        if (!data.is_nil()) {
            // The pressed control will not see the release that ends the drag, so it is told now
            // that it lost the mouse.
            if (Control* focus = mouse_focus_.get()) focus->_mouse_focus_lost();
            mouse_focus_.reset();
            mouse_focus_mask_ = 0;
            begin_drag(c, data);
            return true;
        }
        if (Control* p = preview_.get(); p && !dragging_) {
            p->queue_free(); // a preview set without data
            preview_.reset();
        }
        if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP) break;
    }
    return false;
}

void GuiManager::begin_drag(Control* /*source*/, const Variant& data) {
    hide_tooltip();
    // The drag state is complete before the signal, so listeners can already query it.
    dragging_ = true;
    drag_data_ = data;
    drag_successful_ = false;
    drag_started.emit();
}

void GuiManager::set_drag_preview(std::unique_ptr<Control> preview) {
    if (!asking_drag_data_ && !dragging_) {
        push_error("GuiManager::set_drag_preview: only allowed while a drag starts or runs.");
        return;
    }
    // A new preview replaces the old one, and a null preview just removes it.
    if (Control* old = preview_.get()) old->queue_free();
    preview_.reset();
    if (!preview) return;
    ignore_pointer_recursive(preview.get());
    // The position given by the caller becomes the offset from the pointer. With a position of
    // (-20, -10) and the pointer at (300, 200), the preview lies at (280, 190).
    preview_offset_ = preview->get_position();
    Control* raw = get_overlay()->add_child(std::move(preview));
    preview_ = raw;
    move_preview(mouse_position_);
}

void GuiManager::force_drag(Control* source, const Variant& data, std::unique_ptr<Control> preview) {
    if (data.is_nil()) {
        push_error("GuiManager::force_drag: the drag data is nil.");
        return;
    }
    // Only one drag runs at a time; the earlier one ends as unsuccessful, with its signal, before
    // the new one starts.
    if (dragging_) end_drag(false);
    if (Control* focus = mouse_focus_.get()) focus->_mouse_focus_lost();
    mouse_focus_.reset();
    mouse_focus_mask_ = 0;
    drag_candidate_.reset();
    begin_drag(source, data);
    // Must follow begin_drag, since set_drag_preview needs a running drag.
    if (preview) set_drag_preview(std::move(preview));
}

void GuiManager::move_preview(const Vector2& point) {
    // Also keeps the pointer position current for touch drags, which bring no mouse motion.
    mouse_position_ = point;
    if (Control* p = preview_.get()) p->set_position(point + preview_offset_);
}

void GuiManager::finish_drag(const Vector2& point) {
    Control* target = control_at(point);
    bool success = false;
    // A copy, because a drop handler that ends the drag would clear drag_data_ while the data is
    // still in use.
    const Variant data = drag_data_;
    for (Control* c = target; c; c = c->get_parent_control()) {
        if (c->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE) continue;
        Vector2 local;
        if (to_local(c, point, local) && c->_can_drop_data(local, data)) {
            c->_drop_data(local, data);
            success = true;
            break;
        }
        if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP) break;
    }
    end_drag(success);
}

void GuiManager::cancel_drag() {
    if (dragging_) end_drag(false);
}

void GuiManager::end_drag(bool success) {
    // All state is reset before drag_ended fires, so a listener that starts another drag does not
    // find this one still running.
    dragging_ = false;
    drag_data_ = Variant();
    if (Control* p = preview_.get()) p->queue_free();
    preview_.reset();
    drag_successful_ = success;
    drag_ended.emit(success);
}

// --- Tooltips ---------------------------------------------------------------------------------------

bool GuiManager::tooltip_outdated(const Vector2& point) const {
    Control* shown_for = tooltip_source_.get();
    Vector2 local;
    // The order matters: the null test guards the calls after it, and to_local fills local before
    // get_tooltip reads it.
    return !shown_for || shown_for != hovered_.get() || !to_local(shown_for, point, local) ||
           shown_for->get_tooltip(local) != tooltip_text_;
}

void GuiManager::on_process_frame() {
    // A control can change under a resting pointer (a shop's card takes its next offer, a card moves
    // away): a shown tooltip that no longer tells what lies under the pointer closes, and the pointer
    // resting on brings up the tooltip of what is there now after the delay.
    if (tooltip_.get() &&
        (control_at(mouse_position_) != tooltip_source_.get() || tooltip_outdated(mouse_position_))) {
        update_hover(mouse_position_);
        hide_tooltip();
        tooltip_timer_ = 0.0;
    }
    // No wait advances while a tooltip is shown, a drag runs or a control is captured.
    if (tooltip_.get() || dragging_ || mouse_focus_) return;
    // With the timer stopped, frames skip the hit test unless watching_rest_ asks to notice a
    // change under the pointer.
    if (tooltip_timer_ < 0.0 && !watching_rest_) return;
    // While the pointer rests without a tooltip, what lies under it can change with no motion (a card
    // comes in under it): the hover follows, and the wait starts again for what is there now.
    if (Control* under = control_at(mouse_position_); under != hovered_.get()) {
        set_hovered(under);
        tooltip_timer_ = 0.0;
        watching_rest_ = false;
    }
    if (tooltip_timer_ < 0.0) return;
    // Adds up frame times until the delay is reached: with a delay of 0.5 and frames of 0.2, the
    // tooltip is tried on the third frame.
    tooltip_timer_ += tree_.get_frame_time().real;
    if (tooltip_timer_ >= tooltip_delay_) {
        tooltip_timer_ = -1.0;
        show_tooltip();
        // Nothing to tell here: keep watching what comes under the resting pointer.
        watching_rest_ = !tooltip_.get();
    }
}

void GuiManager::show_tooltip() {
    Control* source = hovered_.get();
    if (!source) return;
    Vector2 local;
    if (!to_local(source, mouse_position_, local)) return;
    std::string text = source->get_tooltip(local);
    // Empty text means no tooltip; tooltip_ stays unset, and the caller goes on watching.
    if (text.empty()) return;
    // A control can supply its own tooltip; null selects the plain panel with a label.
    std::unique_ptr<Control> tip = source->_make_custom_tooltip(text);
    if (!tip) {
        auto panel = std::make_unique<PanelContainer>("Tooltip");
        panel->set_theme_type_variation("TooltipPanel");
        auto* label = panel->create_child<Label>("TooltipLabel");
        label->set_theme_type_variation("TooltipLabel");
        label->set_text(text);
        tip = std::move(panel);
    }
    ignore_pointer_recursive(tip.get());
    Control* raw = get_overlay()->add_child(std::move(tip));
    tooltip_ = raw;
    tooltip_source_ = source;
    tooltip_text_ = std::move(text);
    // The tooltip was only just added, so it is laid out now to have its size ready for the
    // placement below.
    layout_now();
    // Below and right of the pointer, kept on the screen.
    const Vector2 screen = raw->get_viewport_rect().size;
    const Vector2 size = raw->get_size();
    Vector2 pos = mouse_position_ + Vector2(TOOLTIP_OFFSET_X, TOOLTIP_OFFSET_Y);
    // Overflow on the right slides the tooltip left: 200 wide at x 700 on a screen of 800 moves to
    // 600. Overflow at the bottom puts it above the pointer instead: 40 high with the pointer at y
    // 590 goes to 548, so it does not cover the pointer.
    if (pos.x + size.x > screen.x) pos.x = std::max(0.0f, screen.x - size.x);
    if (pos.y + size.y > screen.y) pos.y = std::max(0.0f, mouse_position_.y - size.y - 2.0f);
    raw->set_position(pos);
}

void GuiManager::hide_tooltip() {
    // Leaves the timer and watching_rest_ alone; each caller decides whether a new wait begins.
    // After a key press hides a shown tooltip, for example, it stays away until the pointer moves.
    if (Control* t = tooltip_.get()) t->queue_free();
    tooltip_.reset();
    tooltip_source_.reset();
    tooltip_text_.clear();
}

} // namespace engine
