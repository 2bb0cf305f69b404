#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/packed_array.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/ui/control.h"
#include "resources/number_style.h"

namespace engine {
class Label;
}

namespace game {

// A line graph of one hero's health over the combat-log window: one point per damage taken or heal
// received, full health at the top, the oldest event at the left edge. Hovering a point shows when and
// how much, and names the event it stands for.
class HealthGraph : public engine::Control {
public:
    const char* get_class_name() const override { return "HealthGraph"; }
    static constexpr double DEFAULT_HOVER_RADIUS = 4.0;
    static constexpr float TOOLTIP_DX = 8.0f;
    static constexpr float TOOLTIP_DY = -12.0f;

    explicit HealthGraph(std::string name = "HealthGraph");

    double hover_radius = DEFAULT_HOVER_RADIUS;
    // The game time the window ends at (the log's latest event); -1: the last plotted event.
    int64_t window_end_msec = -1;
    // How the player wants the amounts written.
    NumberStyle numbers;

    // Keeps the plotted events of the list (pairs with the ids; the shorter list sets the count).
    void set_events_with_ids(const engine::Array& events, const engine::PackedInt32Array& ids);

    const std::vector<engine::Vector2>& points() const { return points_; }
    const std::vector<int32_t>& point_ids() const { return ids_; }
    int64_t hovered_index() const { return hovered_; }
    double largest_max_health() const { return largest_max_; }
    int64_t first_msec() const { return first_msec_; }
    int64_t last_msec() const { return last_msec_; }
    engine::Label* tooltip() const { return tooltip_; }
    // The hover text of plotted point i: seconds before the window's end, and the amount.
    std::string hover_text(size_t i) const;

    engine::Signal<int64_t> hovered_event;

protected:
    void _draw(engine::CanvasDrawer& drawer) override;
    void _gui_input(const engine::InputEvent& event) override;
    void _resized() override;

private:
    void rebuild_points();
    void hover_at(const engine::Vector2& local);
    void clear_hover();

    std::vector<engine::Dictionary> events_;
    std::vector<int32_t> ids_;
    std::vector<engine::Vector2> points_;
    double largest_max_ = 1.0;
    int64_t first_msec_ = 0;
    int64_t last_msec_ = 0;
    int64_t hovered_ = -1;
    engine::Label* tooltip_ = nullptr;
};

} // namespace game
