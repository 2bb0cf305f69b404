/*
 * Keeps an editable list of points and draws it as one polyline. Each change to the points, width,
 * colour or closed flag asks for a redraw, and _draw reads the fields as they stand then.
 */
#include "engine/nodes2d/line2d.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

Line2D::Line2D() : Node2D("Line2D") {}

Line2D::Line2D(std::string name) : Node2D(std::move(name)) {}

bool Line2D::check_index(int index) const {
    if (index >= 0 && index < int(points_.size())) return true;
    // On an empty list every index fails, and the range reads 0..-1.
    push_error("Line2D '{}': point {} is out of range (0..{})", get_name(), index, int(points_.size()) - 1);
    return false;
}

void Line2D::set_points(std::vector<Vector2> points) {
    points_ = std::move(points);
    queue_redraw();
}

void Line2D::add_point(const Vector2& position, int index) {
    // An index outside the list appends without an error: with 3 points, 3 adds at the end, while
    // 1 inserts before the old point 1.
    if (index < 0 || index >= int(points_.size())) {
        points_.push_back(position);
    } else {
        points_.insert(points_.begin() + index, position);
    }
    queue_redraw();
}

void Line2D::set_point_position(int index, const Vector2& position) {
    if (!check_index(index)) return;
    points_[size_t(index)] = position;
    queue_redraw();
}

Vector2 Line2D::get_point_position(int index) const {
    return check_index(index) ? points_[size_t(index)] : Vector2();
}

void Line2D::remove_point(int index) {
    if (!check_index(index)) return;
    points_.erase(points_.begin() + index);
    queue_redraw();
}

void Line2D::clear_points() {
    points_.clear();
    queue_redraw();
}

void Line2D::set_width(float width) {
    // NaN, infinite and negative widths become 0, which _draw skips.
    width_ = std::isfinite(width) && width > 0.0f ? width : 0.0f;
    queue_redraw();
}

void Line2D::set_default_color(const Color& color) {
    color_ = color;
    queue_redraw();
}

void Line2D::set_closed(bool closed) {
    closed_ = closed;
    queue_redraw();
}

TweenProperty<Vector2> Line2D::point_property(int index) {
    // The index is checked at each read or write, not here: after a removal it addresses whichever
    // point then holds that index.
    return {[this, index](const Vector2& v) { set_point_position(index, v); },
            [this, index] { return get_point_position(index); }, this};
}

void Line2D::_draw(CanvasDrawer& drawer) {
    if (points_.size() < 2 || width_ <= 0.0f) return;
    drawer.draw_polyline(points_, color_, width_, closed_);
}

} // namespace engine
