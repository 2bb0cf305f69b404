/*
 * Keeps the state of a request that is filled, walked target by target and then emptied for reuse.
 * add_target grows three parallel lists, and target_cursor picks the same entry from each of them.
 * The current_target methods test has_remaining_targets before indexing and fall back to an empty
 * value once the cursor has passed the end.
 */
#include "resources/ability_request.h"

#include <utility>

namespace game {

const engine::StringName& AbilityRequest::default_animation() {
    static const engine::StringName stab("stab");
    return stab;
}

void AbilityRequest::reset() {
    engine::Dictionary* fields[6] = {&source_snapshot,       &attack_stats,          &attack_tags,
                                     &targeting.target_tags, &targeting.status_tags, &targeting.passive_tags};
    for (size_t i = 0; i < blank_.size(); ++i) {
        // The field and its blank share one dictionary after a reset, so a write through the field
        // shows up here as a blank that is no longer empty. If a cast wrote into attack_tags,
        // blank_[2] is replaced and the untouched blanks are handed out again.
        if (!blank_[i].is_empty()) blank_[i] = engine::Dictionary();
        *fields[i] = blank_[i];
    }
    sender_character_id = 0;
    targets.clear();
    target_character_ids.clear();
    target_positions.clear();
    target_cursor = 0;
    ability_name = engine::StringName();
    ability_key = engine::StringName();
    cast_id = 0;
    sequence_id = 0;
    action_index = 0;
    repeat_index = 0;
    is_primary_cast_action = true;
    is_ultimate = false;
    attack_mult = 1.0;
    hit_count = 1;
    allow_repeats = false;
    fallback = false;
    animation = default_animation();
    area = Area();
    is_special = false;
    special_scene = nullptr;
    weakened = false;
    timing = Timing();
    injected_requests.clear();
    reaction_summary.clear();
}

void AbilityRequest::add_target(const AbilityTargetInterface* unit) {
    if (unit == nullptr) return;
    engine::WeakRef<Character> ref = unit->ability_target_ref();
    // Both checks come before the first push_back, so a refused unit leaves the three lists
    // equally long.
    if (!engine::is_instance_valid(ref.get_id())) return;
    targets.push_back(std::move(ref));
    target_character_ids.push_back(unit->ability_target_id());
    target_positions.push_back(unit->ability_target_position());
}

engine::WeakRef<Character> AbilityRequest::current_target() const {
    if (!has_remaining_targets()) return engine::WeakRef<Character>();
    return targets[static_cast<size_t>(target_cursor)];
}

int64_t AbilityRequest::current_target_character_id() const {
    if (!has_remaining_targets()) return 0;
    return target_character_ids[static_cast<size_t>(target_cursor)];
}

engine::Vector2 AbilityRequest::current_target_position() const {
    // This is where the unit stood when it was added, so later movement does not change it.
    if (has_remaining_targets()) return target_positions[static_cast<size_t>(target_cursor)];
    static const engine::StringName position("position");
    const engine::Variant* v = source_snapshot.getptr(position);
    if (v != nullptr && v->get_type() == engine::Variant::VECTOR2) return v->as_vector2();
    return engine::Vector2();
}

} // namespace game
