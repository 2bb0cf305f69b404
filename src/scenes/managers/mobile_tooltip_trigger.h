#pragma once

#include <string>

#include "engine/core/connection.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"

namespace engine {
class Control;
class InputEvent;
} // namespace engine

namespace game {

class MobileTooltipManager;

// Hangs under a control that has a tooltip text and turns a tap on that control (a touch that did not
// move farther than the drag distance) into showing the tooltip.
class MobileTooltipTrigger : public engine::Node {
public:
    static constexpr const char* NODE_NAME = "MobileTooltipTrigger";

    MobileTooltipTrigger();
    const char* get_class_name() const override { return "MobileTooltipTrigger"; }

    void setup(engine::Control* control, MobileTooltipManager* manager);

    engine::WeakRef<engine::Control> target_control;
    engine::WeakRef<MobileTooltipManager> tooltip_manager;

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void on_gui_input(const engine::InputEvent& event);
    engine::Vector2 to_screen(engine::Vector2 local) const;

    bool touch_inside_ = false;
    int touch_index_ = -1;
    engine::Vector2 touch_start_;
    engine::Connection input_connection_;
};

} // namespace game
