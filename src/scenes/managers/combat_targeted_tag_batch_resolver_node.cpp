/*
 * Connects the targeted-tag rules to the shared batch resolver: the constructor gives the base the
 * pure rule function to run, and the overrides decide whether a snapshot is accepted, whether a
 * unit can take a result, and how that result reaches it.
 */
#include "scenes/managers/combat_targeted_tag_batch_resolver_node.h"

#include "engine/core/variant.h"
#include "interfaces/tag_continuation_interface.h"
#include "scenes/characters/character.h"
#include "scenes/managers/combat_tag_rules.h"

namespace game {

CombatTargetedTagBatchResolverNode::CombatTargetedTagBatchResolverNode()
    : CombatTagBatchResolver("CombatTargetedTagBatchResolverNode", &CombatTagRules::check_targeted_tags_data,
                             "Targeted tag batch completed: ") {}

bool CombatTargetedTagBatchResolverNode::queue_targeted_tag_check(Character* target,
                                                                  const engine::Dictionary& input,
                                                                  const engine::Dictionary& context) {
    return queue_check(target, input, context);
}

bool CombatTargetedTagBatchResolverNode::accepts(const engine::Dictionary& input) const {
    const engine::Variant full = input.get("full_path");
    // A missing flag counts as the full path, the same default the rule function uses, so the
    // switch tested here belongs to the pass that would run.
    const bool full_path = full.is_nil() ? true : full.as_bool();
    return full_path ? enable_full_path : enable_fast_path;
}

bool CombatTargetedTagBatchResolverNode::offers_continuation(Character* target) const {
    return dynamic_cast<TargetedTagContinuation*>(target) != nullptr;
}

void CombatTargetedTagBatchResolverNode::continue_target(Character* target, const engine::Dictionary& context,
                                                         const engine::Dictionary& result) {
    // The cast result is used untested, so `target` must be one for which offers_continuation
    // returned true.
    dynamic_cast<TargetedTagContinuation*>(target)->continue_receive_ability_after_targeted_tags(context,
                                                                                                 result);
}

} // namespace game
