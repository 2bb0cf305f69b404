/*
 * Copies an ability record into a newly made one, field by field.
 */
#include "resources/ability_resource.h"

namespace game {

engine::Ref<AbilityResource> AbilityResource::duplicate() const {
    // The copy starts with default values and gets just what is assigned below. A field added to
    // the class needs its own line here, or duplicates would silently carry its default instead of
    // the source's value.
    auto copy = engine::make_ref<AbilityResource>();
    copy->ability_name = ability_name;
    copy->ability_desc = ability_desc;
    copy->ability_tags = ability_tags;
    copy->ability_target_tags = ability_target_tags;
    copy->ability_animation = ability_animation;
    copy->ability_sfx = ability_sfx;
    copy->alternate_ascended_desc = alternate_ascended_desc;
    copy->combined_desc = combined_desc;
    copy->prefer_prefix = prefer_prefix;
    copy->prefix = prefix;
    copy->suffix = suffix;
    copy->combined_tags = combined_tags;
    copy->combined_target_tags = combined_target_tags;
    copy->combined_additive = combined_additive;
    copy->main_stat = main_stat;
    copy->second_stat = second_stat;
    copy->third_stat = third_stat;
    return copy;
}

} // namespace game
