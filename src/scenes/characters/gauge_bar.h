#pragma once

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"

namespace game {

// A unit's small progress bar (health, charge, ultimate): a dark track and a fill from the left in
// proportion to a value from 0 to 100. It draws again only when what it shows changes.
class GaugeBar : public engine::Node2D {
public:
    const char* get_class_name() const override { return "GaugeBar"; }
    static constexpr double MAX_VALUE = 100.0;
    static constexpr engine::Color TRACK_COLOR{0.08f, 0.06f, 0.1f, 0.85f};

    GaugeBar(std::string name, engine::Vector2 size, engine::Color fill);

    // Clamped to 0..100 (a value that is not a number shows empty). Units hand their bars their values
    // on every frame: a value whose fill stays on the pixel it shows (the value held among them) is
    // only kept.
    void set_value(double value) {
        if (value >= same_from_ && value <= same_to_)
            value_ = value;
        else
            change_value(value);
    }
    double get_value() const { return value_; }
    void set_fill_color(const engine::Color& color);
    const engine::Color& get_fill_color() const { return fill_; }
    engine::Vector2 get_size() const { return size_; }
    // The filled width in pixels.
    float fill_width() const { return width_; }

protected:
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    void change_value(double value);
    // Finds values about value_ that fill the same width (at least value_ itself).
    void find_same_width(float width);
    // The width a value fills of a bar that long, in whole pixels.
    static float width_for(double value, float length);

    engine::Vector2 size_;
    engine::Color fill_;
    double value_ = 0.0;
    float width_ = 0.0f;
    // Every value from same_from_ to same_to_ (within 0..100) fills width_ pixels.
    double same_from_ = 0.0;
    double same_to_ = 0.0;
};

} // namespace game
