#pragma once

// Helpers for tests of whole battles played through BattleSession.

#include "battle_cli.h"
#include "engine/scene/node.h"
#include "scenes/screens/battle_scene.h"

namespace game {

// The battle scene's first child of type T (its stage, item manager, idol choice, ...), or null.
template <class T> T* scene_child(BattleSession& s) {
    for (engine::Node* child : s.scene()->get_children())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

} // namespace game
