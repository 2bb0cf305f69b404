#pragma once

#include "engine/core/dictionary.h"

namespace game {

// The battle director's list of what the battle unlocked (`unlocks_dict`): key -> {"icon": image path,
// "unlock_text": translation key}, shown on the statistics screen at the end of the battle. The handle
// is shared, so rows written through it land in the director's own dictionary.
class UnlockRowsInterface {
public:
    virtual ~UnlockRowsInterface() = default;
    virtual engine::Dictionary get_unlocks_dict() = 0;
};

} // namespace game
