/*
 * Uses one "panel" style box for three things that must agree: its minimum size is added to the
 * children's, its content rect places them, and it is drawn behind the whole rect. Without the
 * style, children fill the container.
 */
#include "engine/ui/panel_container.h"

namespace engine {

PanelContainer::PanelContainer() : PanelContainer("PanelContainer") {}

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
    add_theme_type("PanelContainer");
    set_mouse_filter(MOUSE_FILTER_STOP);
}

Vector2 PanelContainer::_get_minimum_size() const {
    Vector2 min = get_largest_child_minimum_size();
    if (Ref<StyleBox> style = get_theme_stylebox("panel")) min += style->get_minimum_size();
    return min;
}

void PanelContainer::_sort_children() {
    Rect2 rect(Vector2(), get_size());
    if (Ref<StyleBox> style = get_theme_stylebox("panel")) rect = style->get_content_rect(rect);
    // Children all get the same rect, so several of them overlap.
    for (Control* c : get_layout_children())
        fit_child_in_rect(c, rect);
}

void PanelContainer::_draw(CanvasDrawer& drawer) {
    if (Ref<StyleBox> style = get_theme_stylebox("panel")) style->draw(drawer, Rect2(Vector2(), get_size()));
}

} // namespace engine
