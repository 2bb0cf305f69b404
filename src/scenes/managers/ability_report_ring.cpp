/*
 * Keeps the reports in a hash map keyed by cast, and the cast ids in a fixed vector that acts as
 * the ring and decides which report is evicted next. begin and add_target_hit turn away cast 0 and
 * calls from other threads, and new reports enter the map through store, which checks the
 * bookkeeping before it changes anything. begin belongs before the hits of its cast, since a later
 * begin puts a new report in place of the one that gathered them. prepare_ahead only fills the
 * shared hit-report pool and does not touch the ring.
 */
#include "scenes/managers/ability_report_ring.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include <execinfo.h>

#include "engine/core/log.h"
#include "scenes/characters/character.h"

namespace game {

namespace {

// The first call fixes the id, so the thread that makes it counts as the main one. The constructor
// makes this call, which means the first ring must be built on the main thread.
std::thread::id main_thread_id() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}

// The current call stack on the log, one frame a line.
void print_call_stack() {
    void* frames[32];
    const int count = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, count);
    if (names == nullptr) return;
    for (int i = 0; i < count; ++i)
        engine::print(std::string("  ") + names[i]);
    // backtrace_symbols returns one allocated block that holds the pointers and the texts
    // together, so the array is freed once and the single names are not.
    std::free(names);
}

} // namespace

AbilityReportRing::AbilityReportRing(const engine::Object* owner) : owner_(owner) {
    (void)main_thread_id();
    ids_.assign(static_cast<size_t>(MAX_ABILITY_REPORTS), 0);
    // Room for one more than the limit, so filling the ring to 5000 reports does not rehash the
    // map.
    reports_.reserve(static_cast<size_t>(MAX_ABILITY_REPORTS) + 1);
    TargetHitReport::reserve_pool(FIRST_TARGET_REPORTS);
    prepared_ = FIRST_TARGET_REPORTS;
}

// Each call raises the goal by one batch, capped at the reserve: from 256 in steps of 128 the pool
// reaches 8192 after 62 calls, and later calls return at once.
void AbilityReportRing::prepare_ahead(size_t batch) {
    if (prepared_ >= RESERVED_TARGET_REPORTS) return;
    prepared_ = std::min(prepared_ + batch, RESERVED_TARGET_REPORTS);
    TargetHitReport::reserve_pool(prepared_);
}

void AbilityReportRing::begin(int64_t cast_id, const engine::StringName& ability_key, Character* caster,
                              bool is_aoe, int64_t hits, int64_t t_msec) {
    if (cast_id == 0) return;
    if (std::this_thread::get_id() != main_thread_id()) {
        engine::push_error("begin_ability_report() was called outside the main thread.");
        return;
    }
    if (caster == nullptr || caster->is_queued_for_deletion()) return;
    engine::Ref<AbilityReport> report = AbilityReport::obtain();
    report->cast_id = cast_id;
    report->t_msec = t_msec;
    report->ability_key = ability_key.str();
    report->reason = "Ability";
    report->is_aoe = is_aoe;
    report->hit_count = std::max<int64_t>(hits, 0);
    report->caster_name = caster->hero_name;
    report->caster_class = caster->character_class_name;
    report->caster_portrait = caster->char_sprite;
    store(cast_id, report);
}

void AbilityReportRing::add_target_hit(int64_t cast_id, const engine::Ref<TargetHitReport>& target_report,
                                       int64_t t_msec) {
    if (cast_id == 0 || !target_report) return;
    if (std::this_thread::get_id() != main_thread_id()) {
        engine::push_error("add_target_hit_report() was called outside the main thread.");
        return;
    }
    auto found = reports_.find(cast_id);
    if (found == reports_.end()) {
        engine::Ref<AbilityReport> placeholder = AbilityReport::obtain();
        placeholder->cast_id = cast_id;
        placeholder->t_msec = t_msec;
        placeholder->reason = "Ability";
        store(cast_id, placeholder);
        // Looked up again rather than assumed, because store can end by clearing the ring.
        found = reports_.find(cast_id);
        if (found == reports_.end()) {
            engine::push_error("Failed to create ability report for cast ID {}.", cast_id);
            return;
        }
    }
    found->second->add_target_report(target_report);
}

// At most one branch runs, since clear resets every value tested here. With the count forced to 3
// on an empty ring, the size and index tests pass, the last one finds 0 reports against 3, and the
// ring is cleared.
void AbilityReportRing::_ensure_storage() {
    const int64_t capacity = MAX_ABILITY_REPORTS;
    const int64_t ring = static_cast<int64_t>(ids_.size());
    if (capacity <= 0) {
        clear("MAX_ABILITY_REPORTS <= 0");
    } else if (ring != capacity) {
        clear("ring size mismatch: " + std::to_string(ring) + " != " + std::to_string(capacity));
    } else if (count_ < 0) {
        clear("negative report count");
    } else if (count_ > capacity) {
        clear("report count exceeded maximum");
    } else if (write_index_ < 0) {
        clear("negative write index");
    } else if (write_index_ >= capacity) {
        clear("write index exceeded maximum");
    } else if (static_cast<int64_t>(reports_.size()) != count_) {
        clear("dictionary/count mismatch: dictionary=" + std::to_string(reports_.size()) +
              " count=" + std::to_string(count_));
    }
}

void AbilityReportRing::store(int64_t cast_id, const engine::Ref<AbilityReport>& report) {
    const int64_t capacity = MAX_ABILITY_REPORTS;
    if (capacity <= 0) return;
    _ensure_storage();
    auto existing = reports_.find(cast_id);
    if (existing != reports_.end()) {
        // A cast already in the map keeps its place in the ring, so neither count_ nor
        // write_index_ moves. Storing the same report again changes nothing.
        if (existing->second.get() != report.get()) {
            engine::Ref<AbilityReport> replaced = std::move(existing->second);
            existing->second = report;
            AbilityReport::recycle(replaced);
        }
        return;
    }
    // The evicted report's map entry is used again for the new one, and the report itself goes back
    // to its pool unless somebody (a log viewer) still holds it.
    Reports::node_type entry;
    // In a full ring write_index_ points at the oldest cast. An id of 0 marks an unused slot, so
    // meeting it here, or an id the map lacks, means the vector and the map disagree.
    if (count_ >= capacity) {
        const int64_t evicted = ids_[static_cast<size_t>(write_index_)];
        auto old = evicted == 0 ? reports_.end() : reports_.find(evicted);
        if (old == reports_.end()) {
            engine::push_warning("Ability report storage was inconsistent and has been reset.");
            clear("unspecified");
            // clear has put write_index_ back to 0, so the new report becomes the first and only
            // entry.
            count_ = 1;
        } else {
            entry = reports_.extract(old);
            AbilityReport::recycle(entry.mapped());
        }
    } else {
        ++count_;
    }
    ids_[static_cast<size_t>(write_index_)] = cast_id;
    if (entry) {
        entry.key() = cast_id;
        entry.mapped() = report;
        reports_.insert(std::move(entry));
    } else {
        reports_[cast_id] = report;
    }
    write_index_ = (write_index_ + 1) % capacity;
    if (static_cast<int64_t>(reports_.size()) > capacity) {
        engine::push_error("Ability reports exceeded their hard limit. Storage was reset.");
        clear("unspecified");
    }
}

void AbilityReportRing::clear(std::string_view reason) {
    ++clears_;
    if (reason != "initialization" || !reports_.empty()) {
        engine::print(
            "ABILITY REPORTS CLEARED reason=" + std::string(reason) +
            " reports=" + std::to_string(reports_.size()) + " ring_size=" + std::to_string(ids_.size()) +
            " count=" + std::to_string(count_) + " write_index=" + std::to_string(write_index_) +
            " owner_instance=" + std::to_string(owner_ != nullptr ? owner_->get_instance_id().value : 0));
        print_call_stack();
    }
    // Only the ring's own references are dropped; a report that somebody else holds lives on.
    reports_.clear();
    ids_.assign(static_cast<size_t>(MAX_ABILITY_REPORTS), 0);
    write_index_ = 0;
    count_ = 0;
}

} // namespace game
