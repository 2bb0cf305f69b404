#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref_counted.h"
#include "engine/core/string_name.h"
#include "resources/ability_report.h"

namespace game {

class Character;

// The battle's per-cast hit reports (what the damage history shows): a ring of the last
// MAX_ABILITY_REPORTS casts. The oldest report is evicted for a new one and goes back to its pool
// unless somebody still holds it; bookkeeping found inconsistent empties the ring.
class AbilityReportRing {
public:
    static constexpr int64_t MAX_ABILITY_REPORTS = 5000;
    // Hit reports made ready ahead of need: more than a full ring of the fullest field holds (about
    // 6,500), so a warm battle never makes one mid-fight. A new ring makes the first few at once and
    // the rest a batch a step (`prepare_ahead`), so opening a battle does not wait for all of them:
    // big batches while the heroes walk in, and once the fight is on (whose first frames are its
    // busiest, several steps a frame in a fast battle) small ones, which stay well ahead of the hits
    // that take them without making any one frame slow.
    static constexpr size_t RESERVED_TARGET_REPORTS = 8192;
    static constexpr size_t FIRST_TARGET_REPORTS = 256;
    static constexpr size_t TARGET_REPORTS_PER_FRAME = 128;
    static constexpr size_t TARGET_REPORTS_PER_FIGHTING_STEP = 8;
    using Reports = std::unordered_map<int64_t, engine::Ref<AbilityReport>>;

    // The owner (the director) is named in the log line of a clear.
    explicit AbilityReportRing(const engine::Object* owner = nullptr);

    // A new report of a cast (none for cast 0 or a caster being freed).
    void begin(int64_t cast_id, const engine::StringName& ability_key, Character* caster, bool is_aoe,
               int64_t hits, int64_t t_msec);
    // A hit of a cast; a cast without a report gets a placeholder one.
    void add_target_hit(int64_t cast_id, const engine::Ref<TargetHitReport>& report, int64_t t_msec);
    void store(int64_t cast_id, const engine::Ref<AbilityReport>& report);
    void clear(std::string_view reason = "unspecified");
    // Makes the next batch of hit reports (`batch` more) until the pool holds RESERVED_TARGET_REPORTS
    // (a frame's step; nothing once the pool is full).
    void prepare_ahead(size_t batch = TARGET_REPORTS_PER_FRAME);

    const Reports& reports() const { return reports_; }
    int64_t count() const { return count_; }
    int64_t write_index() const { return write_index_; }
    int64_t clears() const { return clears_; }
    // For the self-check's tests: corrupt the count.
    void debug_set_count(int64_t count) { count_ = count; }

private:
    void _ensure_storage();

    const engine::Object* owner_ = nullptr;
    Reports reports_;
    std::vector<int64_t> ids_;
    int64_t write_index_ = 0;
    int64_t count_ = 0;
    int64_t clears_ = 0;
    // How far prepare_ahead has filled the hit-report pool.
    size_t prepared_ = 0;
};

} // namespace game
