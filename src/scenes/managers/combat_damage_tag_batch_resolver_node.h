#pragma once

#include "scenes/managers/combat_tag_batch_resolver.h"

namespace game {

// Runs queued damage-tag checks on the worker pool and hands each result to its unit's
// continue_receive_ability_after_damage_tags.
class CombatDamageTagBatchResolverNode : public CombatTagBatchResolver {
public:
    CombatDamageTagBatchResolverNode();
    const char* get_class_name() const override { return "CombatDamageTagBatchResolverNode"; }

    // True when the check was queued.
    bool queue_damage_tag_check(Character* target, const engine::Dictionary& input,
                                const engine::Dictionary& context);

protected:
    bool offers_continuation(Character* target) const override;
    void continue_target(Character* target, const engine::Dictionary& context,
                         const engine::Dictionary& result) override;
};

} // namespace game
