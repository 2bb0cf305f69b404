#pragma once

#include <cstdint>

#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"

namespace game {

class Character;

// What an ability request takes of a unit it aims at when the unit is added to it: a weak reference to
// the unit, its id and where it stands. The request is a record, below the fighting unit, so it reads
// the unit only through this; the fighting unit implements it.
class AbilityTargetInterface {
public:
    virtual engine::WeakRef<Character> ability_target_ref() const = 0;
    virtual int64_t ability_target_id() const = 0;
    virtual engine::Vector2 ability_target_position() const = 0;

protected:
    ~AbilityTargetInterface() = default;
};

} // namespace game
