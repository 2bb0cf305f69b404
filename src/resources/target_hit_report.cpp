/*
 * Clears a hit report to its starting values and passes obtaining, recycling and reserving on to
 * one shared pool bounded by MAX_POOLED.
 */
#include "resources/target_hit_report.h"

#include "resources/record_pool.h"

namespace game {

namespace {
using Pool = RecordPool<TargetHitReport, TargetHitReport::MAX_POOLED>;
} // namespace

void TargetHitReport::reset() {
    cast_id = 0;
    hit_index = 0;
    target_name.clear();
    target_class.clear();
    target_portrait = engine::Variant();
    hp_before = 0.0;
    hp_after = 0.0;
    hp_max = 0.0;
    evaded = false;
    blocked = false;
    crit = false;
    was_heal = false;
    rolls = Rolls();
    damage = Damage();
    result.clear();
    // Replaced, not cleared, so anyone still holding the old array keeps its entries; an empty one
    // is left in place, which saves making a new array.
    if (!steps.is_empty()) steps = engine::Array();
}

engine::Ref<TargetHitReport> TargetHitReport::obtain() {
    return Pool::obtain();
}

void TargetHitReport::recycle(engine::Ref<TargetHitReport>& report) {
    Pool::recycle(report);
}

void TargetHitReport::reserve_pool(size_t count) {
    Pool::reserve(count, [](TargetHitReport& report) {
        report.target_name.reserve(RESERVED_NAME);
        report.target_class.reserve(RESERVED_TEXT);
    });
}

size_t TargetHitReport::pooled_count() {
    return Pool::size();
}

} // namespace game
