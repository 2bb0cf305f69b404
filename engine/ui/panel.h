#pragma once

#include <string>

#include "engine/ui/control.h"

namespace engine {

// A box drawn with the theme's "panel" style; stops the pointer.
class Panel : public Control {
public:
    Panel();
    explicit Panel(std::string name);
    const char* get_class_name() const override { return "Panel"; }

protected:
    void _draw(CanvasDrawer& drawer) override;
};

} // namespace engine
