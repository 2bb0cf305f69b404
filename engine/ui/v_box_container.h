#pragma once

#include <string>

#include "engine/ui/box_container.h"

namespace engine {

// A BoxContainer laid out top to bottom.
class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "VBoxContainer") : BoxContainer(true, std::move(name)) {
        add_theme_type("VBoxContainer");
    }
    const char* get_class_name() const override { return "VBoxContainer"; }
};

} // namespace engine
