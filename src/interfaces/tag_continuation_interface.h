#pragma once

#include "engine/core/dictionary.h"

namespace game {

// What a unit offers to take the result of a tag check that ran on a worker thread: the context it
// queued the check with (plus `target_id` and `target_ref`) and the rule's output. No unit of the
// shipped game offers them, so the resolvers refuse every unit there.
class DamageTagContinuation {
public:
    virtual ~DamageTagContinuation() = default;
    virtual void continue_receive_ability_after_damage_tags(const engine::Dictionary& context,
                                                            const engine::Dictionary& result) = 0;
};

class TargetedTagContinuation {
public:
    virtual ~TargetedTagContinuation() = default;
    virtual void continue_receive_ability_after_targeted_tags(const engine::Dictionary& context,
                                                              const engine::Dictionary& result) = 0;
};

} // namespace game
