#pragma once

#include <string>

#include "engine/ui/container.h"

namespace engine {

// Fits every child inside margins: the constants "margin_left", "margin_top", "margin_right" and
// "margin_bottom" (theme overrides per container).
class MarginContainer : public Container {
public:
    MarginContainer();
    explicit MarginContainer(std::string name);
    const char* get_class_name() const override { return "MarginContainer"; }

    // Shorthand for the four constant overrides.
    void set_margins(int left, int top, int right, int bottom);

protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
};

} // namespace engine
