#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "resources/combat_log_buffer.h"
#include "resources/number_style.h"

namespace game {

class Character;

// What the hit path knows of a fighting unit: the fields that receiving a hit, the hit formulas and
// the combat records read and write, and the calls they make into the unit's tag rules, statistics,
// texts and health. The fighting unit derives from this and implements the calls; tests use a small
// fake.
class CombatUnit {
public:
    virtual ~CombatUnit() = default;

    // --- state the hit path reads and writes ---
    bool active = false;
    double current_health = 100.0;
    double max_health = 100.0;
    double level = 0.0;
    engine::Dictionary cached_stats_;
    engine::Dictionary passive_tags;
    engine::Dictionary status_tags;
    engine::Dictionary item_tags;
    engine::Dictionary weaknesses;
    engine::Dictionary resistances;
    double defense_mult = 1.0;
    double attack_mult = 1.0;
    double crit_mult = 1.0;
    std::string chara_type;
    int64_t row = 0;
    bool is_boss = false;
    bool is_final_boss = false;
    bool has_evolved = false;
    std::string hero_name;
    std::string character_class_name;
    engine::Variant char_sprite;
    engine::Variant syn_sprite;
    double speed_scale = 1.0;
    engine::Ref<CombatLogBuffer> combat_log;

    // --- what the unit is ---
    // The battle's unit this is, or null for a unit that is none (a test's fake): what a dynamic_cast
    // to it finds, without the cast's search on every hit.
    virtual Character* as_character() { return nullptr; }
    // The unit, or null for no unit.
    static Character* character_of(CombatUnit* unit) {
        return unit != nullptr ? unit->as_character() : nullptr;
    }
    virtual bool is_hero() const = 0;
    // In the scene tree: statistics and records of a unit outside it are dropped.
    virtual bool is_in_scene() const = 0;
    // The battle director's combat clock (milliseconds of game time), 0 without a battle.
    virtual int64_t combat_time_msec() const = 0;
    // The spawn-protection timer: running, its time left and its length in seconds.
    virtual bool spawn_protection_running() const = 0;
    virtual double spawn_protection_time_left() const = 0;
    virtual double spawn_protection_wait_time() const = 0;

    // --- the unit's tag rules; each returns the dictionaries the unit stores in place of its own ---
    virtual engine::Dictionary check_targeted_tags_pre(const engine::Dictionary& status,
                                                       const engine::Dictionary& attack_tags,
                                                       CombatUnit* sender) = 0;
    struct DamageTagResult {
        double amount = 0.0;
        engine::Dictionary status;
    };
    virtual DamageTagResult check_damage_tags(const engine::Dictionary& passive,
                                              const engine::Dictionary& status,
                                              const engine::Dictionary& attack_tags,
                                              const engine::Dictionary& items, double amount,
                                              double attack_mult, CombatUnit* source, bool sender_alive,
                                              const engine::Dictionary& snapshot) = 0;
    struct PostTagResult {
        bool damage_or_heal = false;
        std::string special_text;
        engine::Dictionary status;
    };
    virtual PostTagResult check_targeted_tags_post(const engine::Dictionary& status,
                                                   const engine::Dictionary& attack_tags,
                                                   const engine::Dictionary& attack_stats,
                                                   const engine::Dictionary& items,
                                                   const engine::Dictionary& resistances, CombatUnit* sender,
                                                   bool target_alive, bool hit_connected, bool sender_alive,
                                                   int64_t cast_id, std::string_view ability_name) = 0;
    struct AfterAttackedResult {
        engine::Dictionary passive;
        engine::Dictionary status;
    };
    virtual AfterAttackedResult after_attacked_effects(const engine::Dictionary& passive,
                                                       const engine::Dictionary& status,
                                                       const engine::Dictionary& items, double level,
                                                       CombatUnit* sender, int64_t attacks_taken) = 0;

    // --- statistics, texts, health and effects ---
    virtual void store_stat(std::string_view name, const engine::Variant& change, bool from_boss = false,
                            bool from_final_boss = false) = 0;
    virtual void store_special_stat(std::string_view name, double change) = 0;
    // Floating text above the unit: 1 plain, 2 critical number, 3 healing number.
    virtual void spawn_text(const std::string& text, int64_t type) = 0;
    // How the player wants the unit's numbers written (the battle's game state's setting).
    virtual NumberStyle number_style() const = 0;
    virtual void change_health(double new_health) = 0;
    virtual void add_forced_status(std::string_view status, int64_t length) = 0;
    // Kill credit for this unit's death.
    virtual void set_last_attacker(CombatUnit* source) = 0;
    // An area burst from this unit centred on target.
    virtual void spawn_aoe(CombatUnit* target, int64_t size, int64_t aoe_type,
                           std::string_view animation) = 0;
    // This unit's hit landed for amount.
    virtual void on_damage_dealt(double amount, const engine::Dictionary& attack_tags) = 0;

    // --- combat records: each pushes one event into this unit's own log ---
    void record_damage_taken(double amount, std::string_view reason, bool is_crit,
                             const CombatUnit* from_unit, int64_t cast_id);
    void record_heal_received(double amount, std::string_view reason, bool is_crit,
                              const CombatUnit* from_unit, int64_t cast_id);
    void record_ability_used(std::string_view ability_name, int64_t cast_id);
    void record_ultimate_used(std::string_view ultimate_name, int64_t cast_id);
    void record_evade(const CombatUnit* from_unit, double chance, int64_t cast_id);
    void record_block(const CombatUnit* from_unit, double chance, int64_t cast_id);

    // The sprite strip the records show for this unit as a source: the evolved strip once evolved.
    const engine::Variant& record_portrait() const { return has_evolved ? syn_sprite : char_sprite; }

    static constexpr std::string_view MISSING_SOURCE_REASON = "???";

private:
    // Damage and heal events: amount, health after, source names and portrait.
    void record_amount(CombatLogBuffer::EventType type, double amount, double hp_after,
                       std::string_view reason, bool is_crit, const CombatUnit* from_unit, int64_t cast_id);
    // Own events and dodges/blocks.
    void record_plain(CombatLogBuffer::EventType type, std::string_view ability_key, double chance,
                      const CombatUnit* from_unit, bool self_source, int64_t cast_id);
};

} // namespace game
