/*
 * Declares a control that adds just a colour and its drawing to Control, leaving size and input
 * handling to the base.
 */
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/ui/control.h"

namespace engine {

// A rectangle of one colour; stops the pointer.
class ColorRect : public Control {
public:
    ColorRect();
    explicit ColorRect(std::string name, const Color& color = Color::white());
    const char* get_class_name() const override { return "ColorRect"; }

    void set_color(const Color& color);
    const Color& get_color() const { return color_; }

protected:
    void _draw(CanvasDrawer& drawer) override;

private:
    // Changed after construction only through set_color, so a new value also queues a redraw.
    Color color_;
};

} // namespace engine
