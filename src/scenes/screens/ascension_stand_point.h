#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/nodes2d/node2d.h"

namespace engine {
class ColorRect;
class Node;
} // namespace engine

namespace game {

// A place a figure of the ascension screen can stand on: one of the stand points the figures walk to,
// or one of the two plinths. While a figure is carried a free, enabled point opens its drop zone (a
// square picture around it, in the row colour, green while the carried figure is over it); a disabled
// point never opens.
class AscensionStandPoint : public engine::Node2D {
public:
    static constexpr float ZONE_RADIUS = 12.0f;
    static constexpr double FADE_IN_SEC = 0.2;
    static constexpr double FADE_OUT_SEC = 0.1;
    static constexpr engine::Color BACK_ROW_COLOR{0.35f, 0.55f, 1.0f, 0.6f};
    static constexpr engine::Color FRONT_ROW_COLOR{1.0f, 0.55f, 0.35f, 0.6f};
    static constexpr engine::Color HOVER_COLOR{0.2f, 1.0f, 0.3f, 0.8f};

    explicit AscensionStandPoint(std::string name = "StandPoint");
    const char* get_class_name() const override { return "AscensionStandPoint"; }

    int64_t id = -1;
    int64_t row = 0;
    bool occupied = false;
    bool disable = false;

    // A figure was picked up, respectively put down, somewhere on the screen.
    void hero_grabbed(engine::Node* who);
    void hero_dropped(engine::Node* who);
    // The carried figure is over this point, respectively no longer is.
    void touched();
    void left();

    // Whether a carried figure can be dropped here now.
    bool is_zone_open() const { return zone_open_; }
    bool is_hovered() const { return hovered_; }
    // Whether a position (canvas coordinates) lies inside the drop zone.
    bool zone_contains(engine::Vector2 global_point) const;
    engine::ColorRect* zone_picture() const { return zone_; }

private:
    engine::Color row_color() const;
    void fade_zone(float alpha, double seconds, bool hide_after);

    engine::ColorRect* zone_ = nullptr;
    bool zone_open_ = false;
    bool hovered_ = false;
};

} // namespace game
