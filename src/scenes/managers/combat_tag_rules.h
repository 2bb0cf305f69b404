#pragma once

#include "engine/core/dictionary.h"

namespace game {

// The damage-tag pass and the targeted-tag pass as pure functions of one input snapshot, so that
// they may run on any thread: every value the live passes read from the game arrives as a field of
// the snapshot, every random draw arrives drawn (its `rolls`), and every action on the world comes
// back as an ordered list of effect records beside the new status dictionary. Nothing is read or
// written outside the call; the input and the dictionaries inside it are never changed.
//
// Only the worker-pool resolvers use them; the live hit path runs the tag manager's own passes,
// which these rules follow step by step with a few known differences in values and order.
class CombatTagRules {
public:
    enum StatusType { DEFAULT = 0, BUFF = 1, DEBUFF = 2 };
    static constexpr double MONEYBAGS_CHANCE = 0.5;
    static constexpr double ELEM_INFLICT_CHANCE = 0.15;

    // {"damage", "status_tags", "effects"}.
    static engine::Dictionary check_damage_tags_data(const engine::Dictionary& input);
    // {"has_damage", "special_text", "status_tags", "effects"}: the full pass when `full_path` is true
    // or missing, the fast one otherwise.
    static engine::Dictionary check_targeted_tags_data(const engine::Dictionary& input);
};

} // namespace game
