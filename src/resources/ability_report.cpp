/*
 * Fills, empties and pools the report of one cast. A report owns handles to its target reports, so
 * emptying it through reset also hands those to their own pool. Storage for obtain, recycle and
 * pooled_count is the one shared pool, capped at MAX_POOLED.
 */
#include "resources/ability_report.h"

#include "resources/record_pool.h"

namespace game {

namespace {
using Pool = RecordPool<AbilityReport, AbilityReport::MAX_POOLED>;
} // namespace

void AbilityReport::add_target_report(const engine::Ref<TargetHitReport>& report) {
    if (report) targets.push_back(report);
}

void AbilityReport::reset() {
    cast_id = 0;
    t_msec = 0;
    ability_key.clear();
    ability_name.clear();
    reason = "Ability";
    caster_name.clear();
    caster_class.clear();
    caster_portrait = engine::Variant();
    is_aoe = false;
    hit_count = 1;
    if (!tags.is_empty()) tags = engine::PackedStringArray();
    for (engine::Ref<TargetHitReport>& target : targets)
        TargetHitReport::recycle(target);
    // Clearing keeps the vector's capacity, so the room reserved by the constructor survives
    // reuse.
    targets.clear();
}

engine::Ref<AbilityReport> AbilityReport::obtain() {
    return Pool::obtain();
}

void AbilityReport::recycle(engine::Ref<AbilityReport>& report) {
    Pool::recycle(report);
}

size_t AbilityReport::pooled_count() {
    return Pool::size();
}

} // namespace game
