#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/scene/node.h"
#include "interfaces/loot_manager_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"
#include "resources/target_hit_report.h"

namespace game {

class AbilityManager;
class AbilityReport;
class AdventureLootInterface;
class AudioManagerInterface;
class Character;
class EffectServiceInterface;
class GameManager;
class RNG;
class RecordLoader;
class TagFollowUpInterface;

// What a fighting unit and the ability delivery queue ask of the battle director of the running
// battle: the combat clock, target selection, the battle's lists and event reports, the hit-report
// ring and the floating texts. The director registers itself with the battle's delivery queue
// (AbilityManager) when it enters the scene tree, and hands its units the game state and that queue.
// (The game state's own, smaller view of the director is CharacterManagerInterface.)
class BattleDirectorInterface {
public:
    virtual ~BattleDirectorInterface() = default;

    // Milliseconds of game time since the battle began (stopped while paused).
    virtual int64_t combat_msec() const = 0;
    // The battle's game speed; 0 while paused.
    virtual double current_speed_scale() const = 0;
    virtual int64_t current_wave() const = 0;

    // A fresh target selection for caster (draws from the TARGET stream), without duplicates; empty
    // when the caster is not active and targetable. Appends to out.
    virtual void get_targets(Character* caster, const engine::Dictionary& target_tags,
                             const engine::Dictionary& status_tags, const engine::Dictionary& passive_tags,
                             std::vector<Character*>& out) = 0;
    // Every active, targetable unit of the side the tags and the snapshot name, in list order.
    virtual void get_targets_from_snapshot(const engine::Dictionary& source_snapshot,
                                           const engine::Dictionary& target_tags,
                                           std::vector<Character*>& out) = 0;
    // Active units of a side (0 heroes, 1 mobs, 2 both) that carry the status.
    virtual int64_t count_status_characters(std::string_view status, int64_t side) const = 0;
    virtual bool is_good_ult_time() const = 0;
    virtual bool back_row_empty() const = 0;
    virtual bool front_row_empty() const = 0;
    // Whether the director still lists the unit among its heroes, respectively mobs.
    virtual bool lists_hero(const Character* unit) const = 0;
    virtual bool lists_mob(const Character* unit) const = 0;
    // Appends the battle's roster of a side in its order: the heroes (not their summons), or the mobs.
    virtual void list_side(bool heroes, std::vector<Character*>& out) const = 0;

    // Gives the unit the next id of the battle (from 1, never reused) and registers it with
    // AbilityManager, unregistering its old id first.
    virtual int64_t assign_character_id(Character* unit) = 0;
    virtual engine::Dictionary get_item_tags(const Character* unit) = 0;
    virtual void queue_event_report(std::string_view event_name, double value = 1.0) = 0;
    virtual void queue_hp_visual_update(Character* unit) = 0;

    // Entering and leaving play. Whenever a unit enters or leaves play, the director marks the
    // neighbour cache of every unit of its side stale (mark_nearby_stale).
    virtual void hero_ready() = 0;
    virtual void mob_ready() = 0;
    virtual void report_aura(Character* unit) = 0;
    virtual void character_left(Character* unit) = 0;
    virtual void add_dead_hero_stats(const engine::Dictionary& battle_stats) = 0;
    virtual void mob_died(Character* mob) = 0;
    virtual void hero_died(Character* hero) = 0;
    // A fleeting summon raised by a kill (the mob class at that record path), or null when no summon
    // point is free.
    virtual Character* summon_on_kill(Character* killer, std::string_view mob_class_path,
                                      int64_t fleeting) = 0;
    // Mobs of a summon table entry ("skeleton", "worms", ...) for the source's side (the mob side
    // without a source).
    virtual void summon_mob(std::string_view /*summon_name*/, Character* /*source*/) {}

    // The per-cast hit reports, and the one kept of a cast (null: none kept for it).
    virtual const AbilityReport* ability_report(int64_t /*cast_id*/) const { return nullptr; }
    virtual void begin_ability_report(int64_t cast_id, const engine::StringName& ability_key,
                                      Character* caster, bool is_area, int64_t hits) = 0;
    virtual void add_target_hit_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) = 0;

    // A floating text of the text manager: 0 ability name, 1 damage, 2 critical, 3 healing, 4 ultimate.
    virtual void spawn_text(std::string_view text, int64_t type, engine::Vector2 position,
                            double speed_scale) = 0;
    // Adds a special-attack scene as a child of the director, placed at position.
    virtual void add_special_scene(std::unique_ptr<engine::Node> scene, engine::Vector2 position) = 0;

    // --- what the tag rules read of the battle; a director that keeps none of it answers none or 0 ---
    // The mobs' adaptive resistances: status name to whole percent (null: none kept).
    virtual const engine::Dictionary* adaptive_resistances() const { return nullptr; }
    // Active bosses that are not the final boss.
    virtual int64_t count_normal_bosses() const { return 0; }
    // Active units of the category among the mobs (or among the summons), except one.
    virtual int64_t count_active_category(std::string_view /*category*/, bool /*summons*/,
                                          const Character* /*except*/) const {
        return 0;
    }
    // The battle's chain and bounce handlers (null: follow-up hits do not start).
    virtual TagFollowUpInterface* tag_follow_ups() { return nullptr; }
    // The battle's ability effects (area effects, the storm's strikes, fish); null: none.
    virtual EffectServiceInterface* effect_service() { return nullptr; }
    // The battle's loot, where its units' drops fall; empty: none.
    virtual ServiceRef<LootManagerInterface> loot_manager() const { return {}; }
    // The adventure's wave count and loot, which drops read in adventure mode; null: none.
    virtual AdventureLootInterface* adventure_loot() const { return nullptr; }
    // The battle's sound effects (the game's audio service); null: silent.
    virtual AudioManagerInterface* audio() const { return nullptr; }
    // The game state the battle is fought for (its speed, settings and run); null: none.
    virtual GameManager* game_state() const { return nullptr; }
    // The battle's ability delivery queue, which the units submit their casts to; null: none.
    virtual AbilityManager* ability_queue() const { return nullptr; }
    // The game's seeded random streams, which the battle's draws take; null: none handed over.
    virtual RNG* random() const { return nullptr; }
    // The game's record loader, through which the battle's units load the records they name; null:
    // none.
    virtual RecordLoader* record_loader() const { return nullptr; }
    // Active party heroes standing in the row (0 back, 1 front).
    virtual int64_t row_hero_count(int64_t /*row*/) const { return 0; }
    // Whether the class forms the one largest class group of at least 3 active heroes.
    virtual bool am_in_largest_class_group(std::string_view /*class_name*/) const { return false; }
    // Active party heroes of the unit's class (synergy class once evolved), the unit included.
    virtual int64_t get_shared_classes_count(const Character* /*unit*/) const { return 0; }
    // Distinct classes among the active heroes that are not summons.
    virtual int64_t get_unique_heroes_count() const { return 0; }
    // The item tags of a scope ("heroes", "mobs", ...), empty when none are kept. Read only: the set
    // may be shared.
    virtual engine::Dictionary scope_item_tags(std::string_view /*scope*/) const { return {}; }

    // Fires whenever a unit has entered play; heroes and mobs listen with their new_character_added.
    engine::Signal<> new_character_added;
};

// The battle's effect service: only the visual effect of a delivered hit.
class EffectServiceInterface {
public:
    // The group of the battle's effect service.
    static constexpr const char* GROUP = groups::EFFECT_MANAGER;

    virtual ~EffectServiceInterface() = default;
    virtual void spawn_fx(const engine::StringName& animation, Character* sender, Character* target,
                          int64_t action_index, double speed, int64_t cast_id,
                          const engine::StringName& ability_name, int64_t aoe_size, bool ultimate,
                          int64_t aoe_type, bool suppress_callback) = 0;
    // The rare fish an ultimate's effect lets jump out where it stands (nothing without one).
    virtual void spawn_fish(engine::Vector2 /*where*/) {}
};

// What the special-attack scene is told before it enters the tree.
struct SpecialSceneSetup {
    Character* sender = nullptr;
    // The queue that waits for the impact (the one that made the scene).
    AbilityManager* queue = nullptr;
    int64_t ability_impact_token = 0;
    engine::StringName animation;
    bool ultimate = false;
    int64_t ability_index = 0;
    int64_t cast_id = 0;
    engine::StringName ability_name;
};

// Makes the special-attack scene of a special request; the scene later calls
// AbilityManager::complete_special_impact once with its token (or never: the deadline then decides).
class SpecialSceneFactory {
public:
    virtual ~SpecialSceneFactory() = default;
    // Null when the scene cannot be made.
    virtual std::unique_ptr<engine::Node> instantiate(const SpecialSceneSetup& setup) const = 0;
};

} // namespace game
