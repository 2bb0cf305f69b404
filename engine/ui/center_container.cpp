/*
 * Asks for the largest child minimum and centres each child on its own, so several children
 * overlap.
 */
#include "engine/ui/center_container.h"

#include <cmath>

namespace engine {

CenterContainer::CenterContainer() : CenterContainer("CenterContainer") {}

CenterContainer::CenterContainer(std::string name) : Container(std::move(name)) {
    add_theme_type("CenterContainer");
}

Vector2 CenterContainer::_get_minimum_size() const {
    Vector2 min = get_largest_child_minimum_size();
    return min;
}

void CenterContainer::_sort_children() {
    for (Control* c : get_layout_children()) {
        const Vector2 min = c->get_combined_minimum_size();
        // A 50 x 25 child in a 200 x 100 container lands at (75, 37); flooring keeps it on whole
        // pixels.
        const Vector2 pos = ((get_size() - min) / 2.0f).floor();
        fit_child_in_rect(c, Rect2(pos, min));
    }
}

} // namespace engine
