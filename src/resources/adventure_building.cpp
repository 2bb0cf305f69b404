#include "resources/adventure_building.h"

#include <cmath>

#include "engine/core/string_name.h"

namespace game {

namespace {

// A whole number of 0 or more held by value, or -1.
int64_t whole_amount(const engine::Variant& value) {
    if (value.is_int()) return value.as_int() >= 0 ? value.as_int() : -1;
    if (value.is_float()) {
        const double v = value.as_float();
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
    return whole_amount(*cost);
}

} // namespace game
