/*
 * Fills the control's whole rectangle with a stored colour, which can change at run time because
 * set_color queues a redraw.
 */
#include "engine/ui/color_rect.h"

#include "engine/nodes2d/canvas_drawer.h"

namespace engine {

ColorRect::ColorRect() : ColorRect("ColorRect") {}

ColorRect::ColorRect(std::string name, const Color& color) : Control(std::move(name)), color_(color) {
    add_theme_type("ColorRect");
}

void ColorRect::set_color(const Color& color) {
    color_ = color;
    queue_redraw();
}

void ColorRect::_draw(CanvasDrawer& drawer) {
    drawer.draw_rect(Rect2(Vector2(), get_size()), color_);
}

} // namespace engine
