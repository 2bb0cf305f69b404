#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"

namespace engine {

// A filled simple polygon (either winding, convex or not) in one colour, moved by `offset`.
class Polygon2D : public Node2D {
public:
    Polygon2D();
    explicit Polygon2D(std::string name);
    const char* get_class_name() const override { return "Polygon2D"; }

    void set_polygon(std::vector<Vector2> points);
    const std::vector<Vector2>& get_polygon() const { return points_; }
    void set_color(const Color& color);
    const Color& get_color() const { return color_; }
    void set_offset(const Vector2& offset);
    const Vector2& get_offset() const { return offset_; }

protected:
    void _draw(CanvasDrawer& drawer) override;

private:
    std::vector<Vector2> points_;
    Color color_ = Color::white();
    Vector2 offset_;
};

} // namespace engine
