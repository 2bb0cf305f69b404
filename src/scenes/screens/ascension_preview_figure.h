#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/ui/control.h"
#include "resources/char_class.h"

namespace engine {
class AnimatedSprite2D;
class TranslationServer;
} // namespace engine

namespace game {

class LocalizedLabel;

// A generated class shown as an animated figure with its name, one per class on the developers'
// combination bench. Without a class it shows nothing. A row keeps its size whatever its name, so a
// column of hundreds of rows is measured once.
class TempAscendedChar : public engine::Control {
public:
    // One row: the figure in a square on the left, the name beside it.
    static constexpr float ROW_WIDTH = 200.0f;
    static constexpr float ROW_HEIGHT = 34.0f;
    static constexpr int NAME_MARGIN = 38;
    static constexpr int FONT_SIZE = 8;

    explicit TempAscendedChar(engine::TranslationServer& translations, std::string name = "TempAscendedChar");
    const char* get_class_name() const override { return "TempAscendedChar"; }

    // Set before the figure enters the tree.
    engine::Ref<CharClass> char_resource;

    engine::AnimatedSprite2D* sprite = nullptr;
    LocalizedLabel* label = nullptr;

protected:
    void _enter_tree() override;
};

} // namespace game
