#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"

namespace game {

// One adventure map reward.
class MapReward : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "MapReward"; }

    std::string reward_name;
    std::string reward_desc;
    int64_t reward_id = 0;
    int64_t reward_default_amount = 0;
    int64_t this_reward_amount = 0;
    bool multi_pick = true;
    std::string reward_tag;
    std::string after_screen_desc;
    int64_t priority = 0;
    int64_t reward_value = 0;

    // A shallow copy, for the rolled amount of a chosen card.
    engine::Ref<MapReward> duplicate() const;
};

} // namespace game
