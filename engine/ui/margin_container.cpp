/*
 * Insets children by four theme constants: the minimum size adds them to the largest child
 * minimum, and the sort pass takes them off the container's size again. Both must use the same
 * constants, or children get less room than was asked for.
 */
#include "engine/ui/margin_container.h"

#include <algorithm>

namespace engine {

MarginContainer::MarginContainer() : MarginContainer("MarginContainer") {}

MarginContainer::MarginContainer(std::string name) : Container(std::move(name)) {
    add_theme_type("MarginContainer");
}

void MarginContainer::set_margins(int left, int top, int right, int bottom) {
    add_theme_constant_override("margin_left", left);
    add_theme_constant_override("margin_top", top);
    add_theme_constant_override("margin_right", right);
    add_theme_constant_override("margin_bottom", bottom);
    // New margins move the children even when the container keeps its size.
    queue_sort();
}

Vector2 MarginContainer::_get_minimum_size() const {
    Vector2 min = get_largest_child_minimum_size();
    return min + Vector2(float(get_theme_constant("margin_left") + get_theme_constant("margin_right")),
                         float(get_theme_constant("margin_top") + get_theme_constant("margin_bottom")));
}

void MarginContainer::_sort_children() {
    const float l = float(get_theme_constant("margin_left")), t = float(get_theme_constant("margin_top"));
    const float r = float(get_theme_constant("margin_right")), b = float(get_theme_constant("margin_bottom"));
    // With a width of 100, left 10 and right 20, children get x 10 and width 70; margins wider
    // than the container give width 0, not a negative one.
    const Rect2 rect(l, t, std::max(0.0f, get_size().x - l - r), std::max(0.0f, get_size().y - t - b));
    for (Control* c : get_layout_children())
        fit_child_in_rect(c, rect);
}

} // namespace engine
