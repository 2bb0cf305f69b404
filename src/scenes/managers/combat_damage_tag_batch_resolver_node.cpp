/*
 * Fits the shared batch resolver to damage tags. The constructor gives the base its rule function
 * and log text, queued checks go straight to the base's queue_check, and the two overrides tie
 * results to units that implement DamageTagContinuation.
 */
#include "scenes/managers/combat_damage_tag_batch_resolver_node.h"

#include "interfaces/tag_continuation_interface.h"
#include "scenes/characters/character.h"
#include "scenes/managers/combat_tag_rules.h"

namespace game {

CombatDamageTagBatchResolverNode::CombatDamageTagBatchResolverNode()
    : CombatTagBatchResolver("CombatDamageTagBatchResolverNode", &CombatTagRules::check_damage_tags_data,
                             "Damage tag batch completed: ") {}

bool CombatDamageTagBatchResolverNode::queue_damage_tag_check(Character* target,
                                                              const engine::Dictionary& input,
                                                              const engine::Dictionary& context) {
    return queue_check(target, input, context);
}

bool CombatDamageTagBatchResolverNode::offers_continuation(Character* target) const {
    return dynamic_cast<DamageTagContinuation*>(target) != nullptr;
}

// The target must be one that offers_continuation accepts, because the cast's result is used here
// without a null test.
void CombatDamageTagBatchResolverNode::continue_target(Character* target, const engine::Dictionary& context,
                                                       const engine::Dictionary& result) {
    dynamic_cast<DamageTagContinuation*>(target)->continue_receive_ability_after_damage_tags(context, result);
}

} // namespace game
