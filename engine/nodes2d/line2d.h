#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"

namespace engine {

// A polyline through points given in local coordinates, `width` pixels wide, in one colour.
// Indices out of range report an error and change nothing.
class Line2D : public Node2D {
public:
    static constexpr float DEFAULT_WIDTH = 10.0f;

    Line2D();
    explicit Line2D(std::string name);
    const char* get_class_name() const override { return "Line2D"; }

    void set_points(std::vector<Vector2> points);
    const std::vector<Vector2>& get_points() const { return points_; }
    // index < 0 appends.
    void add_point(const Vector2& position, int index = -1);
    void set_point_position(int index, const Vector2& position);
    Vector2 get_point_position(int index) const;
    void remove_point(int index);
    void clear_points();
    int get_point_count() const { return int(points_.size()); }

    void set_width(float width);
    float get_width() const { return width_; }
    void set_default_color(const Color& color);
    const Color& get_default_color() const { return color_; }
    void set_closed(bool closed);
    bool is_closed() const { return closed_; }

    // For tweens of one point.
    TweenProperty<Vector2> point_property(int index);

protected:
    void _draw(CanvasDrawer& drawer) override;

private:
    bool check_index(int index) const;

    std::vector<Vector2> points_;
    float width_ = DEFAULT_WIDTH;
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool closed_ = false;
};

} // namespace engine
