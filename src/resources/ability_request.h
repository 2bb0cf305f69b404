#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "resources/ability_target_interface.h"

namespace game {

class Character;
class SpecialSceneFactory;

// One action and one repeat of a cast, carried from the caster through the delivery queue to each of
// its targets. Requests are pooled by AbilityManager: obtain one there, fill it, submit it, and never
// keep it after submission.
class AbilityRequest : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "AbilityRequest"; }

    // Reaction summary of one target: the hits of one cast (or of one request that is not primary).
    struct ReactionSummary {
        engine::WeakRef<Character> target;
        int64_t target_character_id = 0;
        int64_t sender_character_id = 0;
        engine::Dictionary source_snapshot;
        int64_t attacks_taken = 0;
        int64_t connected = 0;
        int64_t blocked = 0;
        int64_t evaded = 0;
    };

    int64_t sender_character_id = 0;
    engine::Dictionary source_snapshot;
    engine::Dictionary attack_stats;
    engine::Dictionary attack_tags;
    std::vector<engine::WeakRef<Character>> targets;
    std::vector<int64_t> target_character_ids;
    std::vector<engine::Vector2> target_positions;
    int64_t target_cursor = 0;
    engine::StringName ability_name;
    engine::StringName ability_key;
    int64_t cast_id = 0;
    int64_t sequence_id = 0;
    int64_t action_index = 0;
    int64_t repeat_index = 0;
    bool is_primary_cast_action = true;
    bool is_ultimate = false;
    double attack_mult = 1.0;
    int64_t hit_count = 1;
    bool allow_repeats = false;
    bool fallback = false;
    engine::StringName animation = default_animation();
    bool is_special = false;
    const SpecialSceneFactory* special_scene = nullptr;
    bool weakened = false;
    std::vector<engine::Ref<AbilityRequest>> injected_requests;
    // Reaction summaries of a request that is not primary, in the order its targets were first hit.
    std::vector<ReactionSummary> reaction_summary;

    // Which units the action may pick: tags a target must carry, and the status and passive tags
    // that steer the choice.
    struct Targeting {
        engine::Dictionary target_tags;
        engine::Dictionary status_tags;
        engine::Dictionary passive_tags;
    };
    Targeting targeting;

    // The area an area action covers (-1: none).
    struct Area {
        bool is_aoe = false;
        int64_t aoe_size = -1;
        int64_t aoe_type = -1;
    };
    Area area;

    // Delivery times, in msec of the combat clock: when the request may land, the spacing of its
    // targets, and when it was submitted.
    struct Timing {
        int64_t ready_at_msec = 0;
        int64_t target_interval_msec = 0;
        int64_t submitted_msec = 0;
    };
    Timing timing;

    // Every field back to its default. Dictionary fields get fresh handles (the old ones may be shared
    // with other requests); the target lists are emptied in place and keep their room.
    void reset();

    // Appends a valid unit with its current character_id and global position (a null unit is ignored).
    void add_target(const AbilityTargetInterface* unit);
    bool has_remaining_targets() const { return target_cursor < static_cast<int64_t>(targets.size()); }
    // The unit at the cursor; empty past the end, and null through get() when it no longer exists.
    engine::WeakRef<Character> current_target() const;
    int64_t current_target_character_id() const;
    // The recorded position at the cursor, else the snapshot's "position", else zero.
    engine::Vector2 current_target_position() const;
    int64_t remaining_targets() const {
        return static_cast<int64_t>(targets.size()) - std::min<int64_t>(target_cursor, targets.size());
    }

    static const engine::StringName& default_animation();

private:
    // Empty dictionaries that reset hands out again while nobody wrote into them, so a reused request
    // costs no allocation; one that was written into is replaced, never cleared, since it may be shared.
    std::array<engine::Dictionary, 6> blank_;
};

} // namespace game
