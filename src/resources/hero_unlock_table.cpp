/*
 * Works out which hero classes are earned from the achievements and skill tags passed in. Each row
 * goes through one check, which sends achievement rows to the unlocked list and skill rows to a
 * key lookup; nothing is kept between calls.
 */
#include "resources/hero_unlock_table.h"

#include <string>

#include "engine/core/array.h"
#include "engine/core/variant.h"
#include "resources/keys/profile_keys.h"

namespace game {

bool HeroUnlockTable::achievement_unlocked(const engine::Dictionary& achievements, std::string_view tag) {
    const engine::Variant unlocked =
        achievements.get(engine::Variant(keys::achievements::UNLOCKED), engine::Variant());
    // A missing or differently typed list counts as nothing unlocked.
    if (!unlocked.is_array()) return false;
    const engine::Array list = unlocked.as_array();
    for (int64_t i = 0; i < list.size(); ++i) {
        if (list[i].is_text() && list[i].as_string() == tag) return true;
    }
    return false;
}

bool HeroUnlockTable::check_hero_unlock(std::string_view skill_tag, std::string_view ach_tag,
                                        const engine::Dictionary& achievements,
                                        const engine::Dictionary& skill_tags) {
    // A filled achievement tag decides alone; the skill tag is then ignored. With both empty the
    // answer is false.
    if (!ach_tag.empty()) return achievement_unlocked(achievements, ach_tag);
    if (skill_tag.empty()) return false;
    return skill_tags.has(engine::Variant(std::string(skill_tag)));
}

std::vector<std::string_view> HeroUnlockTable::unlocked_classes(const engine::Dictionary& achievements,
                                                                const engine::Dictionary& skill_tags) {
    // The views point into the constexpr tables, so they stay valid after the return.
    std::vector<std::string_view> out(STARTING_CLASSES.begin(), STARTING_CLASSES.end());
    for (const Row& row : ROWS)
        if (holds(row, achievements, skill_tags)) out.push_back(row.char_name);
    return out;
}

} // namespace game
