#include "scenes/characters/unit_relations.h"

#include <algorithm>

#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "scenes/characters/character.h"

namespace game {

using engine::StringName;
using engine::Variant;

void UnitRelations::set_source(std::string_view tag, Character* unit) {
    set_source_named(StringName(tag), unit);
}

void UnitRelations::set_source_named(const StringName& tag, Character* unit) {
    sources_.set(tag, Variant(unit));
}

// The lookups read the tag's text: a single tag asked needs no interned name.
Character* UnitRelations::source(std::string_view tag) const {
    const Variant* entry = sources_.find_text(tag);
    return entry ? entry->as_object<Character>() : nullptr;
}

Character* UnitRelations::source_named(const StringName& tag) const {
    const Variant* entry = sources_.getptr(tag);
    return entry ? entry->as_object<Character>() : nullptr;
}

Character* UnitRelations::living_source(std::string_view tag) {
    const Variant* entry = sources_.find_text(tag);
    if (entry == nullptr) return nullptr;
    Character* unit = entry->as_object<Character>();
    if (unit == nullptr) sources_.erase(StringName(tag)); // its unit is gone
    return unit;
}

Character* UnitRelations::held_source(const StringName& tag) {
    // The entry is this unit's own to change.
    Variant* entry = sources_.getptr(tag);
    if (entry == nullptr) return nullptr;
    Character* unit = entry->as_object<Character>();
    if (unit == nullptr) *entry = Variant();
    return unit;
}

void UnitRelations::add_once(std::vector<Character*>& out, Character* unit) {
    if (std::find(out.begin(), out.end(), unit) == out.end()) out.push_back(unit);
}

void UnitRelations::forget_source(std::string_view tag) {
    sources_.erase(StringName(tag));
}

void UnitRelations::copy_source(std::string_view old_tag, std::string_view new_tag) {
    const Variant* entry = sources_.getptr(StringName(old_tag));
    if (entry == nullptr) return;
    Character* unit = entry->as_object<Character>();
    if (unit != nullptr && unit->active) sources_.set(StringName(new_tag), Variant(unit));
}

void UnitRelations::clear_sources() {
    // Emptied in its own room when nobody else holds it; otherwise a new one, so that a holder of
    // the old one never sees it change.
    if (sources_.reference_count() == 1)
        sources_.clear_keeping_storage();
    else
        sources_ = engine::Dictionary();
}

std::map<double, engine::WeakRef<Character>>& UnitRelations::rebuild_nearby() {
    nearby_.clear();
    nearby_stale_ = false;
    return nearby_;
}

} // namespace game
