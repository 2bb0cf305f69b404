#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/packed_array.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "resources/target_hit_report.h"

namespace game {

// One cast's record for the combat-log viewer: the caster, the cast's facts and the reports of the
// hits it made on heroes, in the order they were received. The battle director keeps these in a ring
// keyed by cast id; reports are pooled like their target reports.
class AbilityReport : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "AbilityReport"; }

    static constexpr size_t MAX_POOLED = 1024;
    // Target slots reserved up front so no cast grows its list: a heal on the whole party reaches
    // every hero of the largest party (50) and the summons beside them.
    static constexpr size_t RESERVED_TARGETS = 64;
    // Room reserved up front in the key and name texts, longer than any the game's records hold, so
    // a pooled report filled with a longer text than its last never grows them.
    static constexpr size_t RESERVED_TEXT = 48;

    int64_t cast_id = 0;
    int64_t t_msec = 0;
    std::string ability_key;
    std::string ability_name;
    std::string reason = "Ability";
    std::string caster_name;
    std::string caster_class;
    engine::Variant caster_portrait;
    bool is_aoe = false;
    int64_t hit_count = 1;
    engine::PackedStringArray tags;
    std::vector<engine::Ref<TargetHitReport>> targets;

    AbilityReport() {
        targets.reserve(RESERVED_TARGETS);
        for (std::string* text : {&ability_key, &caster_name, &caster_class})
            text->reserve(RESERVED_TEXT);
    }

    void add_target_report(const engine::Ref<TargetHitReport>& report);

    // Every field back to its default; the target reports go back to their pool.
    void reset();

    static engine::Ref<AbilityReport> obtain();
    // Returns the report (and its target reports) to the pools when the caller's handle is the only
    // one left; the handle is emptied either way.
    static void recycle(engine::Ref<AbilityReport>& report);
    static size_t pooled_count();
};

} // namespace game
