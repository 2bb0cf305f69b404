#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/ui/margin_container.h"
#include "resources/char_class.h"

namespace engine {
class AnimatedSprite2D;
}

namespace game {

class LocalizedLabel;

// A generated class shown as an animated figure with its name, one per class on the developers'
// combination bench. Without a class it shows nothing.
class TempAscendedChar : public engine::MarginContainer {
public:
    explicit TempAscendedChar(std::string name = "TempAscendedChar");
    const char* get_class_name() const override { return "TempAscendedChar"; }

    // Set before the figure enters the tree.
    engine::Ref<CharClass> char_resource;

    engine::AnimatedSprite2D* sprite = nullptr;
    LocalizedLabel* label = nullptr;

protected:
    void _enter_tree() override;
};

} // namespace game
