/*
 * Filters a combat log down to damage and healing, maps each event to a pixel and answers the
 * mouse with a tooltip and a signal. Events, ids and points share one index, which is how a
 * hovered point finds its text and its id. New events or a new size rebuild the points and drop
 * the hover; drawing only reads the result.
 */
#include "scenes/objects/health_graph.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/ui/label.h"
#include "resources/combat_log_buffer.h"
#include "resources/data_catalog.h"
#include "scenes/objects/stat_colors.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;

namespace {

int64_t etype_of(const Dictionary& e) {
    return e.get(StringName("etype"), int64_t{-1}).as_int();
}
double amount_of(const Dictionary& e) {
    return e.get(StringName("amount"), 0.0).as_float();
}

} // namespace

HealthGraph::HealthGraph(std::string name) : engine::Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_STOP);
    // The tooltip sits beside the mouse and may reach past the graph's edges, so children aren't
    // clipped.
    set_clip_contents(false);
    tooltip_ = add_child(std::make_unique<engine::Label>("GraphTooltip"));
    tooltip_->add_theme_font_size_override("font_size", 8);
    tooltip_->set_z_index(100);
    tooltip_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    tooltip_->hide();
}

void HealthGraph::set_events_with_ids(const engine::Array& events, const engine::PackedInt32Array& ids) {
    events_.clear();
    ids_.clear();
    // Ids pair with events by position, so entries without a partner are left out.
    const int64_t count = std::min<int64_t>(events.size(), ids.size());
    for (int64_t i = 0; i < count; ++i) {
        if (!events[i].is_dictionary()) continue;
        const Dictionary e = events[i].as_dictionary();
        const int64_t type = etype_of(e);
        if ((type != CombatLogBuffer::DAMAGE_TAKEN && type != CombatLogBuffer::HEAL_RECEIVED) ||
            amount_of(e) <= 0.0)
            continue;
        // Both lists grow together after the filter, which keeps the original id with its event
        // even when earlier entries were skipped.
        events_.push_back(e);
        ids_.push_back(ids[i]);
    }
    rebuild_points();
}

void HealthGraph::rebuild_points() {
    points_.clear();
    // The hovered index refers to the old points and would mark a wrong one after the rebuild.
    clear_hover();
    queue_redraw();
    if (events_.size() < 2) return;
    first_msec_ = events_.front().get(StringName("t_msec"), int64_t{0}).as_int();
    last_msec_ = events_.back().get(StringName("t_msec"), int64_t{0}).as_int();
    // Events that share one time would give a span of 0; the minimum of 1 avoids dividing by it.
    const double span = std::max<double>(static_cast<double>(last_msec_ - first_msec_), 1.0);
    // One scale serves the whole line: the highest hp_max among the events is the top edge, so a
    // later rise in maximum health doesn't bend earlier points.
    largest_max_ = 1.0;
    for (const Dictionary& e : events_)
        largest_max_ = std::max(largest_max_, e.get(StringName("hp_max"), 0.0).as_float());
    const double width = std::max<double>(get_size().x, 1.0);
    const double height = std::max<double>(get_size().y, 1.0);
    for (const Dictionary& e : events_) {
        const double t = static_cast<double>(e.get(StringName("t_msec"), int64_t{0}).as_int() - first_msec_);
        const double hp = std::clamp(e.get(StringName("hp_cur"), 0.0).as_float(), 0.0, largest_max_);
        // With events from 1000 to 5000 msec and a width of 200, one at 2000 lands at x 50. Health
        // 75 of a largest 100 in a height of 40 lands at y 10, since y grows downwards.
        points_.emplace_back(static_cast<float>(t / span * width),
                             static_cast<float>((1.0 - hp / largest_max_) * height));
    }
}

void HealthGraph::_resized() {
    // Points are stored in pixels, so a new size makes them stale.
    rebuild_points();
}

void HealthGraph::_draw(engine::CanvasDrawer& drawer) {
    drawer.draw_rect(engine::Rect2(Vector2(), get_size()), engine::Color(0.05f, 0.05f, 0.08f, 0.8f));
    drawer.draw_rect(engine::Rect2(Vector2(), get_size()), engine::Color(0.4f, 0.4f, 0.45f, 1.0f), false);
    if (points_.size() >= 2) drawer.draw_polyline(points_, stat_colors::LIGHT_GREEN, 1.0f);
    if (hovered_ >= 0 && static_cast<size_t>(hovered_) < points_.size())
        drawer.draw_circle(points_[static_cast<size_t>(hovered_)], 2.0f, stat_colors::PALE_GOLDENROD);
}

std::string HealthGraph::hover_text(size_t i) const {
    if (i >= events_.size()) return {};
    const Dictionary& e = events_[i];
    // Seconds before the end of the window.
    const int64_t t = e.get(StringName("t_msec"), int64_t{0}).as_int();
    // An event at 7500 msec in a window ending at 10000 reads "2.50s". A negative window_end_msec
    // falls back to the last plotted event.
    const int64_t end = window_end_msec >= 0 ? window_end_msec : last_msec_;
    const double seconds_before = static_cast<double>(end - t) / 1000.0;
    const bool heal = etype_of(e) == CombatLogBuffer::HEAL_RECEIVED;
    return fmt::format("{:.2f}s  {}{}", seconds_before, heal ? "+" : "-",
                       DataCatalog::num_to_string(amount_of(e), numbers));
}

void HealthGraph::_gui_input(const engine::InputEvent& event) {
    if (const auto* motion = event.as<engine::InputEventMouseMotion>()) {
        accept_event();
        if (!points_.empty()) hover_at(motion->position);
    } else if (const auto* button = event.as<engine::InputEventMouseButton>()) {
        accept_event();
        if (button->pressed && !points_.empty()) hover_at(button->position);
    } else {
        // Other input is accepted too, so it stops at the graph.
        accept_event();
    }
}

void HealthGraph::hover_at(const Vector2& local) {
    const double r2 = hover_radius * hover_radius;
    int64_t found = -1;
    double best = 0.0;
    for (size_t i = 0; i < points_.size(); ++i) {
        const double dx = points_[i].x - local.x, dy = points_[i].y - local.y;
        const double d2 = dx * dx + dy * dy;
        // Of equal distances the later point wins.
        if (d2 <= r2 && (found < 0 || d2 <= best)) {
            found = static_cast<int64_t>(i);
            best = d2;
        }
    }
    if (found < 0) {
        clear_hover();
        return;
    }
    const bool changed = found != hovered_;
    hovered_ = found;
    tooltip_->set_text(hover_text(static_cast<size_t>(found)));
    tooltip_->set_position(local + Vector2(TOOLTIP_DX, TOOLTIP_DY));
    tooltip_->show();
    queue_redraw();
    // The tooltip follows each mouse move, but listeners hear only of a different point. Leaving a
    // point resets the index, so coming back to it signals again.
    if (changed) hovered_event.emit(ids_[static_cast<size_t>(found)]);
}

void HealthGraph::clear_hover() {
    // A redraw is needed only when a marker was showing.
    if (hovered_ >= 0) queue_redraw();
    hovered_ = -1;
    if (tooltip_ != nullptr) tooltip_->hide();
}

} // namespace game
