#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"

namespace game {

class AscensionFigure;

// The ascension screen's pointer picking. Every frame it picks the figure under the pointer (only
// figures of its target layer; among several the one lowest on the screen) and tells the old and the
// new one when that changes; a left press goes to the picked figure and the following left release to
// that same figure wherever the pointer is. It sees the pointer before the interface and takes only
// the presses that pick a figure and the releases that end their drags; the battle's own picking is
// switched off while the screen is open. While disabled it picks, hovers and clicks nothing.
class AscensionInput : public engine::Node {
public:
    explicit AscensionInput(std::string name = "BattleInput");
    const char* get_class_name() const override { return "AscensionInput"; }

    int64_t target_layer = 1;
    bool disabled = false;
    // The figures to pick from (the screen's list).
    std::vector<AscensionFigure*>* figures = nullptr;

    AscensionFigure* get_picked() const;

protected:
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    AscensionFigure* pick_at(engine::Vector2 at) const;
    void update_hover();

    engine::Vector2 pointer_;
    engine::WeakRef<AscensionFigure> picked_;
    engine::WeakRef<AscensionFigure> pressed_;
};

} // namespace game
