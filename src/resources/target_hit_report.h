#pragma once

#include <cstdint>
#include <string>

#include "engine/core/array.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"

namespace game {

// The step-by-step breakdown of one hit on a hero, for the combat-log viewer. Receiving makes one per
// hit on a hero; the hit formulas write their intermediate values into it.
//
// Reports are pooled: obtain() hands out a report reset to its defaults, recycle() takes one back once
// nobody else holds it, so a battle does not allocate one per hit.
class TargetHitReport : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "TargetHitReport"; }

    // Most reports the free list keeps: as many as the battle's report ring holds at its fullest (5000
    // casts, a few hits on heroes each), so a long battle hands reports on rather than making them.
    static constexpr size_t MAX_POOLED = 12288;
    // Room reserved up front in the class text of a pooled report, and in its hero name: a nickname
    // with a title runs to about 70 bytes in Russian.
    static constexpr size_t RESERVED_TEXT = 32;
    static constexpr size_t RESERVED_NAME = 96;

    int64_t cast_id = 0;
    int64_t hit_index = 0;
    std::string target_name;
    std::string target_class;
    engine::Variant target_portrait;
    double hp_before = 0.0;
    double hp_after = 0.0;
    double hp_max = 0.0;
    bool evaded = false;
    bool blocked = false;
    bool crit = false;
    bool was_heal = false;
    std::string result;
    // Extra breakdown lines: dictionaries with "k", "a", "b" and "note".
    engine::Array steps;

    // The evade, block and critical chances and the rolls made against them (-1: not rolled).
    struct Rolls {
        double evade_chance = -1.0;
        double block_chance = -1.0;
        double crit_chance = -1.0;
        int64_t evade_roll = -1;
        int64_t block_roll = -1;
        int64_t crit_roll = -1;
    };
    Rolls rolls;

    // The damage formula step by step: the potential, what defence and magic defence take off, the
    // weakness or resistance factor, and the damage before and after the tags.
    struct Damage {
        bool use_defense = true;
        double damage_potential = 0.0;
        double phys_reduction = 0.0;
        double magic_reduction = 0.0;
        double phys_base = 0.0;
        double magic_base = 0.0;
        double phys_after_def = 0.0;
        double magic_after_mdef = 0.0;
        double weakness_resist_mult = 1.0;
        double pre_tag_damage = 0.0;
        double post_tag_damage = 0.0;
        double final_damage = 0.0;
    };
    Damage damage;

    // Every field back to its default (the strings keep their storage).
    void reset();

    // A report at its defaults, from the pool when it has one.
    static engine::Ref<TargetHitReport> obtain();
    // Returns the report to the pool when the caller's handle is the only one left; a report that a
    // viewer still holds is left alone. The handle is emptied either way.
    static void recycle(engine::Ref<TargetHitReport>& report);
    // Fills the pool up to `count` reports (at most MAX_POOLED) ahead of a battle.
    static void reserve_pool(size_t count);
    // Reports waiting in the pool (tests, diagnostics).
    static size_t pooled_count();
};

} // namespace game
