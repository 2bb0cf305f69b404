/*
 * Hangs a trigger under controls that have a tooltip text and shows the text of the tapped one in
 * a single shared panel. Controls are found by a walk on entering the tree and, after that,
 * through the tree's node_added signal. A trigger calls show_for_control, which sizes the panel
 * and starts a task that places it two frames later. Showing and hiding both raise generation_,
 * which makes a task still waiting give up. A press that closes the tooltip leaves a mark, and the
 * trigger consumes it so that the same tap does not open a tooltip again.
 */
#include "scenes/managers/mobile_tooltip_manager.h"

#include <algorithm>

#include "engine/core/string_utils.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/os/os.h"
#include "engine/render/font.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "scenes/managers/mobile_tooltip_trigger.h"

namespace game {

MobileTooltipManager::MobileTooltipManager(std::string name) : engine::CanvasLayer(std::move(name)) {}

engine::Control* MobileTooltipManager::get_active_control() const {
    return active_control_.get();
}

// Whether the manager is enabled is decided anew on each entry. While disabled it may have no
// panel, so showing, hiding and registering test for both. The panel is built once and has to
// exist before attach_all, because register_control turns controls away without it.
void MobileTooltipManager::_enter_tree() {
    set_layer(LAYER);
    set_process_mode(PROCESS_MODE_ALWAYS);
    enabled_ = !enable_on_mobile_only || engine::OS::has_feature(MOBILE_FEATURE);
    if (!enabled_) return;
    if (!panel_) build_panel();
    set_process_input(true);
    node_added_connection_ =
        get_tree()->node_added.connect(this, [this](engine::Node* node) { on_node_added(node); });
    attach_all(get_tree()->get_root());
}

void MobileTooltipManager::_exit_tree() {
    node_added_connection_.disconnect();
}

void MobileTooltipManager::build_panel() {
    auto panel = std::make_unique<engine::PanelContainer>("MobileTooltipPanel");
    panel->set_theme_type_variation("TooltipPanel");
    if (tooltip_theme) panel->set_theme(tooltip_theme);
    panel->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    panel->set_custom_minimum_size(engine::Vector2());
    panel->hide();
    panel_ = add_child(std::move(panel));
    // A press on the panel itself closes it and is marked as used up. Other events, such as a
    // release, leave by the return and are not accepted here.
    panel_->gui_input.connect(this, [this](const engine::InputEvent& event) {
        if (const auto* touch = event.as<engine::InputEventScreenTouch>(); touch && touch->pressed) {
            suppressed_touches_[int64_t(touch->index)] = true;
        } else if (const auto* mouse = event.as<engine::InputEventMouseButton>();
                   mouse && mouse->pressed && mouse->button_index == engine::MOUSE_BUTTON_LEFT) {
            mouse_suppressed_ = true;
        } else {
            return;
        }
        hide_tooltip();
        panel_->accept_event();
    });

    auto label = std::make_unique<engine::Label>("TooltipLabel");
    label->set_theme_type_variation("TooltipLabel");
    label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    label->set_clip_text(false);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    label_ = panel_->add_child(std::move(label));
    // The bonus goes on top of the theme's size, so 16 becomes 18. It is added once, as
    // build_panel does not run again.
    label_->add_theme_font_size_override("font_size",
                                         label_->get_theme_font_size("font_size") + LABEL_SIZE_BONUS);

    auto timer = std::make_unique<engine::Timer>("TooltipHideTimer");
    timer->set_one_shot(true);
    timer->set_process_mode(PROCESS_MODE_ALWAYS);
    hide_timer_ = add_child(std::move(timer));
    hide_timer_->timeout.connect(this, [this] { hide_tooltip(); });
}

// Registering adds a trigger to the node itself, so it is done before the node's children are
// walked and the list does not change during the loop.
void MobileTooltipManager::attach_all(engine::Node* node) {
    if (!node) return;
    if (auto* control = dynamic_cast<engine::Control*>(node)) register_control(control);
    for (engine::Node* child : node->get_children())
        attach_all(child);
}

void MobileTooltipManager::on_node_added(engine::Node* node) {
    auto* control = dynamic_cast<engine::Control*>(node);
    if (!control || !is_inside_tree()) return;
    // The control may be freed before the deferred call or during the extra frame, so a weak
    // reference is carried through both. The delay gives the code that adds a control time to set
    // its text, since a blank one is passed over.
    engine::WeakRef<engine::Control> weak(control);
    get_tree()->call_deferred(
        [this, weak] {
            if (weak.is_valid()) start_task(register_later(weak));
        },
        this);
}

engine::Task MobileTooltipManager::register_later(engine::WeakRef<engine::Control> control) {
    co_await engine::next_frame();
    if (engine::Control* c = control.get()) register_control(c);
}

void MobileTooltipManager::register_control(engine::Control* control) {
    if (!enabled_ || !control || !panel_) return;
    if (control == panel_ || panel_->is_ancestor_of(control)) return;
    // The mark keeps a control that is met twice, for example when the manager enters the tree
    // again, from getting a second trigger.
    if (control->has_meta(TRIGGER_META_KEY)) return;
    if (engine::strip_edges(control->get_tooltip_text()).empty()) return;
    auto trigger = std::make_unique<MobileTooltipTrigger>();
    // Has to precede add_child: on entering the tree the trigger looks for its manager and frees
    // itself if there is none.
    trigger->setup(control, this);
    control->set_meta(TRIGGER_META_KEY, true);
    control->add_child(std::move(trigger));
}

// For a control whose text was blank when it was first met. If it already has a trigger nothing
// changes, because the text is read at each tap.
void MobileTooltipManager::refresh_control(engine::Control* control) {
    register_control(control);
}

bool MobileTooltipManager::consume_touch_release_suppression(int64_t touch_index) {
    if (!enabled_) return false;
    if (!suppressed_touches_.has(touch_index)) return false;
    suppressed_touches_.erase(touch_index);
    return true;
}

bool MobileTooltipManager::consume_mouse_press_suppression() {
    if (!enabled_ || !mouse_suppressed_) return false;
    mouse_suppressed_ = false;
    return true;
}

void MobileTooltipManager::_input(const engine::InputEvent& event) {
    if (!enabled_) return;
    const bool shown = panel_ && panel_->is_visible();
    if (const auto* touch = event.as<engine::InputEventScreenTouch>()) {
        const int64_t index = touch->index;
        if (touch->pressed) {
            if (hide_on_outside_tap && shown) {
                suppressed_touches_[index] = true;
                hide_tooltip();
            }
        } else {
            // Deferred so that the trigger handling this same release can still consume the mark.
            // If no trigger does, the mark goes anyway and cannot swallow a later tap with the
            // same index.
            get_tree()->call_deferred([this, index] { suppressed_touches_.erase(index); }, this);
        }
        return;
    }
    if (const auto* mouse = event.as<engine::InputEventMouseButton>()) {
        if (enable_mouse_clicks && hide_on_outside_tap && shown && mouse->pressed &&
            mouse->button_index == engine::MOUSE_BUTTON_LEFT) {
            // With the mouse, the press that closes one tooltip could also open the next, so the
            // mark lasts just until the deferred call.
            mouse_suppressed_ = true;
            hide_tooltip();
            get_tree()->call_deferred([this] { mouse_suppressed_ = false; }, this);
        }
    }
}

engine::Vector2 MobileTooltipManager::screen_size() const {
    return engine::Vector2(float(engine::RenderServer::CANVAS_WIDTH),
                           float(engine::RenderServer::CANVAS_HEIGHT));
}

// The screen limit wins over the minimum width. With the default settings and a screen 360 wide,
// the limit is 336: a text measuring 100 is scaled to 105 and raised to 140, and one measuring 400
// is scaled to 420 and cut to 336.
double MobileTooltipManager::text_width(double measured, double screen_width) const {
    const double available = std::max(1.0, screen_width - 2.0 * screen_margin);
    const double limit = std::min(maximum_width, available);
    const double floor = std::min(minimum_width, limit);
    return std::clamp(measured * mobile_width_scale, floor, limit);
}

// Centres the panel above the point, or puts it below when the top margin would be crossed. With
// the defaults, point (50, 40), panel 200 by 60 and screen 1000 by 600, x goes from -50 to 12 and
// y from -40 to 60. The inner max keeps the upper bound from falling below the lower one, which
// std::clamp does not allow, when the panel is larger than the screen.
engine::Vector2 MobileTooltipManager::place(engine::Vector2 p, engine::Vector2 s, engine::Vector2 v) const {
    const double margin = screen_margin;
    double x = p.x - s.x / 2.0;
    double y = p.y - s.y - tooltip_offset;
    if (y < margin) y = p.y + tooltip_offset;
    x = std::clamp(x, margin, std::max(margin, double(v.x) - s.x - margin));
    y = std::clamp(y, margin, std::max(margin, double(v.y) - s.y - margin));
    return engine::Vector2(float(x), float(y));
}

void MobileTooltipManager::show_for_control(engine::Control* control, engine::Vector2 touch_position) {
    if (!enabled_ || !control || !panel_) return;
    const std::string text = engine::strip_edges(control->get_tooltip_text());
    if (text.empty()) {
        hide_tooltip();
        return;
    }
    // Raised before the new task starts, so a task from an earlier tap no longer matches: if that
    // one holds 4, this one gets 5.
    const int64_t generation = ++generation_;
    hide_timer_->stop();
    active_control_ = engine::WeakRef<engine::Control>(control);
    label_->set_text(text);
    double measured = 0.0;
    if (engine::Ref<engine::Font> font = label_->get_font())
        measured = font->get_multiline_string_size(text, label_->get_font_size(), -1.0f).x;
    const float width = static_cast<float>(text_width(measured, screen_size().x));
    label_->set_custom_minimum_size(engine::Vector2(width, 0));
    label_->set_size(engine::Vector2(width, 0));
    panel_->set_custom_minimum_size(engine::Vector2());
    // The panel must be visible before the task starts, because is_current rejects a hidden one.
    panel_->show();
    panel_->set_size(panel_->get_combined_minimum_size());
    start_task(show_task(active_control_, touch_position, generation));
}

bool MobileTooltipManager::is_current(int64_t generation,
                                      const engine::WeakRef<engine::Control>& control) const {
    return generation == generation_ && control.is_valid() && panel_->is_visible() &&
           active_control_.get() == control.get();
}

// The checks are repeated after each wait, since the tooltip may have been hidden, replaced or
// lost its control meanwhile. The hide timer starts after placing, so the waiting frames do not
// count; a display time of zero or less leaves the tooltip open until something else hides it.
engine::Task MobileTooltipManager::show_task(engine::WeakRef<engine::Control> control, engine::Vector2 point,
                                             int64_t generation) {
    co_await engine::next_frame();
    if (!is_current(generation, control)) co_return;
    panel_->set_size(panel_->get_combined_minimum_size());
    co_await engine::next_frame();
    if (!is_current(generation, control)) co_return;
    panel_->set_position(place(point, panel_->get_size(), screen_size()));
    if (generation == generation_ && tooltip_display_time > 0) hide_timer_->start(tooltip_display_time);
}

void MobileTooltipManager::hide_tooltip() {
    if (!enabled_ || !panel_) return;
    ++generation_;
    hide_timer_->stop();
    active_control_ = engine::WeakRef<engine::Control>();
    panel_->hide();
}

} // namespace game
