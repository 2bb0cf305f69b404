#pragma once

#include <string>

#include "engine/ui/container.h"

namespace engine {

// A container drawn with the theme's "panel" style that fits every child inside the style's content
// margins; its minimum size is the largest child minimum plus the margins, so it shrinks to its
// content. Stops the pointer.
class PanelContainer : public Container {
public:
    PanelContainer();
    explicit PanelContainer(std::string name);
    const char* get_class_name() const override { return "PanelContainer"; }

protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
    void _draw(CanvasDrawer& drawer) override;
};

} // namespace engine
