/*
 * Copies a reward field by field into a new object, so changing the copy's amount leaves the
 * source as it was; a field added to MapReward must be copied here too.
 */
#include "resources/map_reward.h"

namespace game {

engine::Ref<MapReward> MapReward::duplicate() const {
    auto copy = engine::make_ref<MapReward>();
    copy->reward_name = reward_name;
    copy->reward_desc = reward_desc;
    copy->reward_id = reward_id;
    copy->reward_default_amount = reward_default_amount;
    copy->this_reward_amount = this_reward_amount;
    copy->multi_pick = multi_pick;
    copy->reward_tag = reward_tag;
    copy->after_screen_desc = after_screen_desc;
    copy->priority = priority;
    copy->reward_value = reward_value;
    return copy;
}

} // namespace game
