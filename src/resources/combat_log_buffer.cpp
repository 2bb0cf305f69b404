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

CombatLogBuffer::CombatLogBuffer(int64_t max_events) : _max_events(std::max(MIN_MAX_EVENTS, max_events)) {
    _t_msec.resize(_max_events);
    _etype.resize(_max_events);
    _amount.resize(_max_events);
    _amount2.resize(_max_events);
    _cast_id.resize(_max_events);
    _crit.resize(_max_events);
    _hp_cur.resize(_max_events);
    _hp_max.resize(_max_events);
    _chance.resize(_max_events);
    const auto n = static_cast<size_t>(_max_events);
    _reason.slots.resize(n);
    _src_name.slots.resize(n);
    _src_class_name.slots.resize(n);
    _src_portrait.resize(n);
    _ability_key.slots.resize(n);
}

void CombatLogBuffer::push_event(int32_t etype, double amount, std::string_view reason, int64_t cast_id,
                                 bool is_crit, std::string_view src_name, std::string_view src_class_name,
                                 const engine::Variant& src_portrait, double hp_cur, double hp_max,
                                 int64_t t_msec, std::string_view ability_key, double chance,
                                 double amount2) {
    const int64_t i = _head;
    const auto s = static_cast<size_t>(i);
    _t_msec[i] = t_msec;
    _etype[i] = etype;
    _amount[i] = amount;
    _amount2[i] = amount2;
    _cast_id[i] = to_int32_saturated(cast_id);
    _crit[i] = is_crit ? 1 : 0;
    _hp_cur[i] = hp_cur;
    _hp_max[i] = hp_max;
    _chance[i] = static_cast<float>(chance);
    _reason.put(s, reason);
    _src_name.put(s, src_name);
    _src_class_name.put(s, src_class_name);
    _src_portrait[s] = src_portrait;
    _ability_key.put(s, ability_key);
    _head = (_head + 1) % _max_events;
    if (_count < _max_events) ++_count;
    if (t_msec > final_msec) final_msec = t_msec;
}

int64_t CombatLogBuffer::oldest_slot() const {
    int64_t start = _head - _count;
    if (start < 0) start += _max_events;
    return start;
}

engine::PackedInt32Array CombatLogBuffer::get_recent_indices(int64_t now_msec, int64_t window_msec) const {
    engine::PackedInt32Array out;
    if (_count == 0) return out;
    const int64_t cutoff = now_msec - window_msec;
    int64_t slot = oldest_slot();
    for (int64_t k = 0; k < _count; ++k) {
        if (_t_msec[slot] >= cutoff) out.push_back(static_cast<int32_t>(slot));
        slot = (slot + 1) % _max_events;
    }
    return out;
}

engine::PackedInt32Array CombatLogBuffer::get_all_indices() const {
    engine::PackedInt32Array out;
    int64_t slot = oldest_slot();
    for (int64_t k = 0; k < _count; ++k) {
        out.push_back(static_cast<int32_t>(slot));
        slot = (slot + 1) % _max_events;
    }
    return out;
}

engine::Dictionary CombatLogBuffer::read_event(int64_t i) const {
    engine::Dictionary event;
    if (i < 0 || i >= _max_events) return event;
    const auto s = static_cast<size_t>(i);
    event.set(engine::StringName("t_msec"), _t_msec[i]);
    event.set(engine::StringName("etype"), int64_t(_etype[i]));
    event.set(engine::StringName("amount"), _amount[i]);
    event.set(engine::StringName("reason"), _reason.slots[s].str());
    event.set(engine::StringName("cast_id"), int64_t(_cast_id[i]));
    event.set(engine::StringName("amount2"), _amount2[i]);
    event.set(engine::StringName("is_crit"), _crit[i] != 0);
    event.set(engine::StringName("src_name"), _src_name.slots[s].str());
    event.set(engine::StringName("src_class_name"), _src_class_name.slots[s].str());
    // Portraits are read as plain text, however the unit keeps its path.
    const engine::Variant& portrait = _src_portrait[s];
    event.set(engine::StringName("src_portrait"),
              portrait.is_string_name() ? engine::Variant(portrait.as_string()) : portrait);
    event.set(engine::StringName("hp_cur"), _hp_cur[i]);
    event.set(engine::StringName("hp_max"), _hp_max[i]);
    event.set(engine::StringName("ability_key"), _ability_key.slots[s].str());
    event.set(engine::StringName("chance"), static_cast<double>(_chance[i]));
    return event;
}

void CombatLogBuffer::clear() {
    _count = 0;
    _head = 0;
}

} // namespace game
