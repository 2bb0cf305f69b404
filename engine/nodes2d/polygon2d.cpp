/*
 * Keeps a polygon's points, colour and offset and draws them filled; each setter asks for a
 * redraw, so a change needs no further call.
 */
#include "engine/nodes2d/polygon2d.h"

namespace engine {

Polygon2D::Polygon2D() : Node2D("Polygon2D") {}

Polygon2D::Polygon2D(std::string name) : Node2D(std::move(name)) {}

void Polygon2D::set_polygon(std::vector<Vector2> points) {
    points_ = std::move(points);
    queue_redraw();
}

void Polygon2D::set_color(const Color& color) {
    color_ = color;
    queue_redraw();
}

void Polygon2D::set_offset(const Vector2& offset) {
    offset_ = offset;
    queue_redraw();
}

void Polygon2D::_draw(CanvasDrawer& drawer) {
    // Fewer than three points enclose no area.
    if (points_.size() < 3) return;
    if (offset_ == Vector2()) {
        drawer.draw_polygon(points_, color_);
        return;
    }
    // Shift a copy, because points_ must keep the values get_polygon() returns.
    std::vector<Vector2> moved(points_);
    for (Vector2& p : moved)
        p += offset_;
    drawer.draw_polygon(moved, color_);
}

} // namespace engine
