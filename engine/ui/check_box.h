#pragma once

#include <string>

#include "engine/ui/button.h"

namespace engine {

// A toggle button drawn as a small box (ticked when on) before its text. Theme: "check_size",
// "check_color" and the button styles of type "CheckBox".
class CheckBox : public Button {
public:
    CheckBox();
    explicit CheckBox(std::string name, std::string text = "");
    const char* get_class_name() const override { return "CheckBox"; }

protected:
    float _get_leading_width() const override;
    void _draw_leading(CanvasDrawer& drawer, const Rect2& content) override;
};

} // namespace engine
