#pragma once

#include "scenes/managers/combat_tag_batch_resolver.h"

namespace game {

// Runs queued targeted-tag checks on the worker pool and hands each result to its unit's
// continue_receive_ability_after_targeted_tags. Each path (a snapshot's `full_path`, true when
// missing) can be switched off on its own.
class CombatTargetedTagBatchResolverNode : public CombatTagBatchResolver {
public:
    bool enable_fast_path = true;
    bool enable_full_path = true;

    CombatTargetedTagBatchResolverNode();
    const char* get_class_name() const override { return "CombatTargetedTagBatchResolverNode"; }

    // True when the check was queued.
    bool queue_targeted_tag_check(Character* target, const engine::Dictionary& input,
                                  const engine::Dictionary& context);

protected:
    bool offers_continuation(Character* target) const override;
    bool accepts(const engine::Dictionary& input) const override;
    void continue_target(Character* target, const engine::Dictionary& context,
                         const engine::Dictionary& result) override;
};

} // namespace game
