/*
 * Keeps a character's latest combat events in a ring, where one slot index addresses the same
 * event in every column. A push writes at head_ and moves it on, while count_ grows until the ring
 * is full; the oldest slot is worked out from these two. The index getters return slot numbers in
 * time of arrival, and read_event turns a slot into a dictionary. A later push can overwrite a
 * slot, so read the slots before pushing more.
 */
#include "resources/combat_log_buffer.h"

#include <algorithm>
#include <limits>

#include "engine/core/string_name.h"

namespace game {

namespace {

// Cast ids live in a 32-bit column; ids past its range are kept at its ends rather than wrapped.
int32_t to_int32_saturated(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// A smaller request is raised to MIN_MAX_EVENTS, which also keeps the modulo by max_events_ from
// dividing by zero. The columns are resized, not just reserved, because events are written by
// index.
CombatLogBuffer::CombatLogBuffer(int64_t max_events) : max_events_(std::max(MIN_MAX_EVENTS, max_events)) {
    t_msec_.resize(max_events_);
    etype_.resize(max_events_);
    amount_.resize(max_events_);
    amount2_.resize(max_events_);
    cast_id_.resize(max_events_);
    crit_.resize(max_events_);
    hp_cur_.resize(max_events_);
    hp_max_.resize(max_events_);
    chance_.resize(max_events_);
    const auto n = static_cast<size_t>(max_events_);
    reason_.slots.resize(n);
    src_name_.slots.resize(n);
    src_class_name_.slots.resize(n);
    src_portrait_.resize(n);
    ability_key_.slots.resize(n);
}

void CombatLogBuffer::push_event(int32_t etype, double amount, std::string_view reason, int64_t cast_id,
                                 bool is_crit, std::string_view src_name, std::string_view src_class_name,
                                 const engine::Variant& src_portrait, double hp_cur, double hp_max,
                                 int64_t t_msec, std::string_view ability_key, double chance,
                                 double amount2) {
    // Every column must be written on each push, since a reused slot still holds the overwritten
    // event's values.
    const int64_t i = head_;
    const auto s = static_cast<size_t>(i);
    t_msec_[i] = t_msec;
    etype_[i] = etype;
    amount_[i] = amount;
    amount2_[i] = amount2;
    cast_id_[i] = to_int32_saturated(cast_id);
    crit_[i] = is_crit ? 1 : 0;
    hp_cur_[i] = hp_cur;
    hp_max_[i] = hp_max;
    // Stored in single precision, so a chance such as 0.1 reads back slightly different from the
    // double passed in.
    chance_[i] = static_cast<float>(chance);
    reason_.put(s, reason);
    src_name_.put(s, src_name);
    src_class_name_.put(s, src_class_name);
    src_portrait_[s] = src_portrait;
    ability_key_.put(s, ability_key);
    head_ = (head_ + 1) % max_events_;
    if (count_ < max_events_) ++count_;
    // Keeps the highest time seen, so an event pushed with an earlier time does not move it back.
    if (t_msec > final_msec) final_msec = t_msec;
}

int64_t CombatLogBuffer::oldest_slot() const {
    int64_t start = head_ - count_;
    // With 32 slots, 40 pushes leave head_ at 8 and count_ at 32: 8 - 32 is -24, and adding 32
    // gives slot 8, the next to be overwritten. After only 10 pushes, 10 - 10 gives slot 0.
    if (start < 0) start += max_events_;
    return start;
}

engine::PackedInt32Array CombatLogBuffer::get_recent_indices(int64_t now_msec, int64_t window_msec) const {
    engine::PackedInt32Array out;
    if (count_ == 0) return out;
    const int64_t cutoff = now_msec - window_msec;
    int64_t slot = oldest_slot();
    for (int64_t k = 0; k < count_; ++k) {
        // Tests each stored event instead of stopping at the first match, so times need not rise
        // from slot to slot. At 50000 with a window of 30000, an event at exactly 20000 is still
        // included.
        if (t_msec_[slot] >= cutoff) out.push_back(static_cast<int32_t>(slot));
        slot = (slot + 1) % max_events_;
    }
    return out;
}

engine::PackedInt32Array CombatLogBuffer::get_all_indices() const {
    engine::PackedInt32Array out;
    int64_t slot = oldest_slot();
    for (int64_t k = 0; k < count_; ++k) {
        out.push_back(static_cast<int32_t>(slot));
        slot = (slot + 1) % max_events_;
    }
    return out;
}

engine::Dictionary CombatLogBuffer::read_event(int64_t i) const {
    engine::Dictionary event;
    // Checks against the capacity, not count_: a slot not yet written, or left from before a
    // clear, still gives a full dictionary. Take slots from the index getters to get stored
    // events.
    if (i < 0 || i >= max_events_) return event;
    const auto s = static_cast<size_t>(i);
    event.set(engine::StringName("t_msec"), t_msec_[i]);
    event.set(engine::StringName("etype"), int64_t(etype_[i]));
    event.set(engine::StringName("amount"), amount_[i]);
    event.set(engine::StringName("reason"), reason_.slots[s].str());
    event.set(engine::StringName("cast_id"), int64_t(cast_id_[i]));
    event.set(engine::StringName("amount2"), amount2_[i]);
    event.set(engine::StringName("is_crit"), crit_[i] != 0);
    event.set(engine::StringName("src_name"), src_name_.slots[s].str());
    event.set(engine::StringName("src_class_name"), src_class_name_.slots[s].str());
    // Portraits are read as plain text, however the unit keeps its path.
    const engine::Variant& portrait = src_portrait_[s];
    event.set(engine::StringName("src_portrait"),
              portrait.is_string_name() ? engine::Variant(portrait.as_string()) : portrait);
    event.set(engine::StringName("hp_cur"), hp_cur_[i]);
    event.set(engine::StringName("hp_max"), hp_max_[i]);
    event.set(engine::StringName("ability_key"), ability_key_.slots[s].str());
    event.set(engine::StringName("chance"), static_cast<double>(chance_[i]));
    return event;
}

void CombatLogBuffer::clear() {
    // Resetting the two counters is enough to hide the old events; their texts and portraits stay
    // held in the slots until overwritten.
    count_ = 0;
    head_ = 0;
}

} // namespace game
