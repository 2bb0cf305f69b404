#pragma once

#include "interfaces/scene_groups.h"
#include <cstdint>

namespace game {

// A figure the battle's pointer picker can point at: heroes, mobs and the movable figures of the
// set-up screens. Its pick area is an overlap area whose parent is the figure, on PICK_LAYER.
class PointerPickable {
public:
    // The sixth physics layer.
    static constexpr uint32_t PICK_LAYER = 1u << 5;
    static constexpr const char* PICK_AREA_NAME = "PointerArea";
    // The scene group of the battle's pointer picker.
    static constexpr const char* PICKER_GROUP = groups::BATTLE_INPUT;

    // How a movable figure of the set-up screens asks to be preferred under the pointer.
    enum class Preference { NONE, READY_TO_EVOLVE, STARTING_HERO };

    virtual ~PointerPickable() = default;
    virtual void pointer_enter() {}
    virtual void pointer_exit() {}
    virtual void pointer_left_down() {}
    virtual void pointer_left_up() {}
    virtual void pointer_right_down() {}
    virtual int64_t pointer_input_layer() const { return 0; }
    virtual Preference pick_preference() const { return Preference::NONE; }
};

} // namespace game
