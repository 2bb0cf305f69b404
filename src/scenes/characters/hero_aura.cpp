/*
 * Hands a hero's auras to nearby allies and keeps the receiving hero's count of them.
 * send_aura_tags clears the earlier targets, switches monitoring on and starts a task that gathers
 * targets after two fixed ticks, then calls get_aura_effect on each target of its own side.
 * Receivers count auras by name in status_tags until remove_all_auras wipes them.
 */
#include <algorithm>

#include "engine/scene/task.h"
#include "scenes/characters/hero.h"

namespace game {

using engine::StringName;
using engine::Variant;

std::vector<Hero*> Hero::heroes_in_aura() const {
    std::vector<Hero*> out;
    for (engine::Area2D* area : aura_area_->get_overlapping_areas()) {
        Hero* other = hero_of_area(area);
        // An overlap with anything but the other hero's body area is ignored, and the search below
        // lists each hero once.
        if (other == nullptr || other == this || area != other->body_area_) continue;
        if (std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
    }
    return out;
}

void Hero::send_aura_tags() {
    if (!gives_auras() || !is_inside_tree()) return;
    remove_aura_tags();
    aura_area_->set_monitoring(true);
    start_task(_send_aura_task());
}

engine::Task Hero::_send_aura_task() {
    // Overlaps are worked out at the start of a fixed tick: two ticks make sure they are current.
    co_await engine::next_physics_frame();
    co_await engine::next_physics_frame();
    std::vector<Hero*> targets;
    // Held targets replace the overlap search for one sending; the release at the end returns
    // later sendings to overlaps.
    if (!aura_.held_targets().empty()) {
        for (const auto& t : aura_.held_targets())
            if (Hero* h = t.get()) targets.push_back(h);
    } else {
        targets = heroes_in_aura();
    }
    std::vector<StringName> auras;
    for (const Variant& key : passive_tags.keys()) {
        const std::string name = key.stringify();
        // The key is searched for "aura", but the tag's value is what gets handed on.
        if (name.find("aura") == std::string::npos) continue;
        auras.emplace_back(passive_tags.get(key).stringify());
    }
    for (Hero* target : targets) {
        if (target->is_hero() != is_hero()) continue;
        for (const StringName& aura : auras)
            target->get_aura_effect(aura);
        relations().add_aura_target(target);
    }
    aura_.release_targets();
}

void Hero::remove_aura_tags() {
    if (!gives_auras()) return;
    relations().clear_aura_targets();
}

void Hero::get_aura_effect(const StringName& aura_name) {
    if (aura_name == StringName("aura_improved_summons") && !is_summon) return;
    aura_.take_aura();
    if (!aura_emitter_on_) _set_aura_emitter(true);
    // Counts stack per name: a second giver of the same aura raises 1 to 2.
    const int64_t held = status_tags.has(aura_name) ? status_tags.get(aura_name).as_int() : 0;
    status_tags.set(aura_name, held + 1);
}

void Hero::remove_all_auras() {
    aura_.set_auras_taken(0);
    for (const Variant& key : status_tags.keys())
        if (key.stringify().find("aura") != std::string::npos) status_tags.erase(key);
    _set_aura_emitter(false);
}

} // namespace game
