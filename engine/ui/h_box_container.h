#pragma once

#include <string>

#include "engine/ui/box_container.h"

namespace engine {

// A BoxContainer laid out left to right.
class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = "HBoxContainer") : BoxContainer(false, std::move(name)) {
        add_theme_type("HBoxContainer");
    }
    const char* get_class_name() const override { return "HBoxContainer"; }
};

} // namespace engine
