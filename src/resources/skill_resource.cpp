/*
 * Looks up a skill's icon path by its type, checking the range before indexing.
 */
#include "resources/skill_resource.h"

namespace game {

std::string_view SkillResource::get_skill_icon() const {
    if (skill_type < 0 || skill_type >= static_cast<int64_t>(skill_icons.size())) return skill_icons[0];
    return skill_icons[static_cast<size_t>(skill_type)];
}

} // namespace game
