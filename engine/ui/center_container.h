#pragma once

#include <string>

#include "engine/ui/container.h"

namespace engine {

// Places every child at its minimum size in the middle.
class CenterContainer : public Container {
public:
    CenterContainer();
    explicit CenterContainer(std::string name);
    const char* get_class_name() const override { return "CenterContainer"; }

protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;
};

} // namespace engine
