/*
 * Plain storage for a unit's abilities and the data that goes with them, with no logic beyond
 * reading and replacing values. Callers read through const references and change a value through a
 * setter or, for the resources, lists and cached text, in place through the non-const getter. The
 * fields are independent: storing an ability does not touch its tags, animation, sound index or
 * cached copies, so code that swaps one has to bring the others in line itself. Nothing is checked
 * on the way in, and no call has to come before another.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "resources/ability_resource.h"

namespace game {

// What a unit casts: its passive, ability, synergy ability and ultimate (and the choices it may change
// to), the attack and target tag lists and animations of each, their sound indices, the ability's
// attack tags and names as last cached, and its special type (Character::SPC_TYPES: fire, ice, ...),
// which adds the type's passive.
class UnitLoadout {
public:
    const engine::Ref<AbilityResource>& passive() const { return passive_; }
    // Returns the member itself, so assigning through this reference replaces the stored passive
    // just as set_passive does. On a non-const loadout this overload is picked even for a plain
    // read.
    engine::Ref<AbilityResource>& passive() { return passive_; }
    // Taken by value and then moved: a caller passing a named Ref keeps its own reference, while a
    // temporary is handed over without an extra copy. The other by-value setters here work the
    // same way.
    void set_passive(engine::Ref<AbilityResource> value) { passive_ = std::move(value); }
    const engine::Ref<AbilityResource>& ability() const { return ability_; }
    engine::Ref<AbilityResource>& ability() { return ability_; }
    // Changes the ability alone. ability_tags_, ability_target_tags_, ability_animation_,
    // ability_sfx_ and both cached members still describe the previous one until they are written
    // too.
    void set_ability(engine::Ref<AbilityResource> value) { ability_ = std::move(value); }
    const engine::Ref<AbilityResource>& synergy_ability() const { return synergy_ability_; }
    engine::Ref<AbilityResource>& synergy_ability() { return synergy_ability_; }
    // Storing a choice, as in set_synergy_ability(synergy_abilities()[1]), copies the Ref, so the
    // list still holds that entry afterwards.
    void set_synergy_ability(engine::Ref<AbilityResource> value) { synergy_ability_ = std::move(value); }
    const engine::Ref<AbilityResource>& ultimate() const { return ultimate_; }
    engine::Ref<AbilityResource>& ultimate() { return ultimate_; }
    void set_ultimate(engine::Ref<AbilityResource> value) { ultimate_ = std::move(value); }
    const std::vector<engine::Ref<AbilityResource>>& synergy_abilities() const { return synergy_abilities_; }
    std::vector<engine::Ref<AbilityResource>>& synergy_abilities() { return synergy_abilities_; }
    // Replaces the choices and leaves synergy_ability_ alone, even when the current one is not in
    // the new list. References and iterators into the old list's elements must not be used after
    // this call.
    void set_synergy_abilities(std::vector<engine::Ref<AbilityResource>> value) {
        synergy_abilities_ = std::move(value);
    }
    const std::vector<engine::Ref<AbilityResource>>& ultimate_ablities() const { return ultimate_ablities_; }
    // Bind the result with auto& to edit the stored list; plain auto copies the vector, and
    // entries added to the copy never reach the unit.
    std::vector<engine::Ref<AbilityResource>>& ultimate_ablities() { return ultimate_ablities_; }
    void set_ultimate_ablities(std::vector<engine::Ref<AbilityResource>> value) {
        ultimate_ablities_ = std::move(value);
    }
    const engine::Array& ability_tags() const { return ability_tags_; }
    engine::Array& ability_tags() { return ability_tags_; }
    void set_ability_tags(engine::Array value) { ability_tags_ = std::move(value); }
    const engine::Array& ability_target_tags() const { return ability_target_tags_; }
    engine::Array& ability_target_tags() { return ability_target_tags_; }
    void set_ability_target_tags(engine::Array value) { ability_target_tags_ = std::move(value); }
    const engine::Array& syn_ability_tags() const { return syn_ability_tags_; }
    engine::Array& syn_ability_tags() { return syn_ability_tags_; }
    void set_syn_ability_tags(engine::Array value) { syn_ability_tags_ = std::move(value); }
    const engine::Array& syn_ability_target_tags() const { return syn_ability_target_tags_; }
    engine::Array& syn_ability_target_tags() { return syn_ability_target_tags_; }
    void set_syn_ability_target_tags(engine::Array value) { syn_ability_target_tags_ = std::move(value); }
    const engine::Array& ultimate_tags() const { return ultimate_tags_; }
    engine::Array& ultimate_tags() { return ultimate_tags_; }
    void set_ultimate_tags(engine::Array value) { ultimate_tags_ = std::move(value); }
    const engine::Array& ultimate_target_tags() const { return ultimate_target_tags_; }
    engine::Array& ultimate_target_tags() { return ultimate_target_tags_; }
    void set_ultimate_target_tags(engine::Array value) { ultimate_target_tags_ = std::move(value); }
    const engine::Array& ability_animation() const { return ability_animation_; }
    engine::Array& ability_animation() { return ability_animation_; }
    void set_ability_animation(engine::Array value) { ability_animation_ = std::move(value); }
    const engine::Array& ultimate_animation() const { return ultimate_animation_; }
    engine::Array& ultimate_animation() { return ultimate_animation_; }
    void set_ultimate_animation(engine::Array value) { ultimate_animation_ = std::move(value); }
    const engine::Array& syn_ability_animation() const { return syn_ability_animation_; }
    // The synergy animation has no setter, so it is filled or replaced through this reference.
    engine::Array& syn_ability_animation() { return syn_ability_animation_; }
    int64_t ability_sfx() const { return ability_sfx_; }
    void set_ability_sfx(int64_t value) { ability_sfx_ = value; }
    int64_t ultimate_sfx() const { return ultimate_sfx_; }
    void set_ultimate_sfx(int64_t value) { ultimate_sfx_ = value; }
    int64_t syn_ability_sfx() const { return syn_ability_sfx_; }
    void set_syn_ability_sfx(int64_t value) { syn_ability_sfx_ = value; }
    // The ability's attack tags and names as recache_ability left them.
    const std::vector<engine::Dictionary>& cached_attack_tags() const { return cached_attack_tags_; }
    // The cache is written through this reference and the one for the names. The two are separate
    // members, so a refresh has to update both or they describe different abilities.
    std::vector<engine::Dictionary>& cached_attack_tags() { return cached_attack_tags_; }
    const std::string& cached_ability_names() const { return cached_ability_names_; }
    std::string& cached_ability_names() { return cached_ability_names_; }
    int64_t special_type() const { return special_type_; }
    void set_special_type(int64_t value) { special_type_ = value; }

private:
    // The four Refs start out empty, so a new loadout has no ability to use until one is stored.
    engine::Ref<AbilityResource> passive_;
    engine::Ref<AbilityResource> ability_;
    engine::Ref<AbilityResource> synergy_ability_;
    engine::Ref<AbilityResource> ultimate_;
    std::vector<engine::Ref<AbilityResource>> synergy_abilities_;
    std::vector<engine::Ref<AbilityResource>> ultimate_ablities_;
    engine::Array ability_tags_;
    engine::Array ability_target_tags_;
    engine::Array syn_ability_tags_;
    engine::Array syn_ability_target_tags_;
    engine::Array ultimate_tags_;
    engine::Array ultimate_target_tags_;
    engine::Array ability_animation_;
    engine::Array ultimate_animation_;
    engine::Array syn_ability_animation_;
    // The sound indices start at 0, so a reader cannot tell an index that was never set from one
    // set to 0.
    int64_t ability_sfx_ = 0;
    int64_t ultimate_sfx_ = 0;
    int64_t syn_ability_sfx_ = 0;
    std::vector<engine::Dictionary> cached_attack_tags_;
    std::string cached_ability_names_;
    int64_t special_type_ = 0;
};

} // namespace game
