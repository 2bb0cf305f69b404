/*
 * Draws the "panel" style box over the control's whole rect, or nothing when the theme has none.
 */
#include "engine/ui/panel.h"

namespace engine {

Panel::Panel() : Panel("Panel") {}

Panel::Panel(std::string name) : Control(std::move(name)) {
    add_theme_type("Panel");
}

void Panel::_draw(CanvasDrawer& drawer) {
    if (Ref<StyleBox> style = get_theme_stylebox("panel")) style->draw(drawer, Rect2(Vector2(), get_size()));
}

} // namespace engine
