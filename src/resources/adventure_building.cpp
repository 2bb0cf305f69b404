/*
 * Reads the amounts in a building's effect and cost dictionaries and gathers the hero names that
 * standing buildings unlock. Values may be stored as integers or as floats, so each reader accepts
 * a float that holds a whole number and has its own answer for the rest.
 */
#include "resources/adventure_building.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_name.h"

namespace game {

namespace {

// A whole number of 0 or more held by value, or -1.
int64_t whole_amount(const engine::Variant& value) {
    if (value.is_int()) return value.as_int() >= 0 ? value.as_int() : -1;
    if (value.is_float()) {
        const double v = value.as_float();
        // The range test precedes the cast, since converting a double too large for int64_t is
        // undefined. Below 9.0e15 a double still holds every whole number exactly. So 4.0 gives 4,
        // while 4.5 and -1.0 give -1.
        if (std::isfinite(v) && v >= 0.0 && v == std::floor(v) && v < 9.0e15) return static_cast<int64_t>(v);
    }
    return -1;
}

} // namespace

int64_t AdventureBuilding::supply_per_level() const {
    const engine::Variant* supply = build_effect.getptr(engine::StringName("supply"));
    if (supply == nullptr) return 0;
    const int64_t amount = whole_amount(*supply);
    return amount > 0 ? amount : 0;
}

int64_t AdventureBuilding::cost_of(const std::string& resource) const {
    const engine::Variant* cost = building_cost.getptr(engine::StringName(resource));
    if (cost == nullptr) return 0;
    // A resource that is not listed costs 0, but a listed cost that is negative or not whole comes
    // back as -1, so callers must tell the two apart.
    return whole_amount(*cost);
}

std::vector<std::pair<std::string, int64_t>> AdventureBuilding::amounts(const engine::Dictionary& effect) {
    std::vector<std::pair<std::string, int64_t>> out;
    effect.for_each([&out](const engine::Variant& key, const engine::Variant& value) {
        int64_t amount = 0;
        if (value.is_int()) {
            amount = value.as_int();
        } else if (value.is_float()) {
            const double v = value.as_float();
            if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
                amount = static_cast<int64_t>(v);
        }
        // Each key gets an entry, even when its value is unusable: -3 stays -3, and 2.5 or a text
        // becomes 0.
        out.emplace_back(key.as_string(), amount);
    });
    return out;
}

std::vector<std::string>
AdventureBuilding::allowed_heroes(const std::vector<const AdventureBuilding*>& standing,
                                  const std::vector<engine::Ref<CharClass>>& base) {
    std::vector<std::string> names;
    for (const AdventureBuilding* building : standing) {
        if (building == nullptr) continue;
        for (const engine::Ref<CharClass>& cls : building->unlocks_heros)
            if (cls && std::find(names.begin(), names.end(), cls->char_name) == names.end())
                names.push_back(cls->char_name);
    }
    for (const engine::Ref<CharClass>& cls : base)
        if (cls) names.push_back(cls->char_name);
    return names;
}

} // namespace game
