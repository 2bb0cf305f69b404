#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/packed_array.h"
#include "engine/core/ref_counted.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"

namespace game {

// One character's combat events (damage taken, healing received, abilities used, dodges, blocks) in a
// fixed-capacity ring stored column by column. Every column is allocated at full capacity when the
// buffer is made, so pushing an event never grows anything; when the ring is full a new event
// overwrites the oldest.
class CombatLogBuffer : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "CombatLogBuffer"; }

    enum EventType : int32_t {
        DAMAGE_TAKEN = 0,
        HEAL_RECEIVED = 1,
        ABILITY_USED = 2,
        ULTIMATE_USED = 3,
        DODGE = 4,
        BLOCK = 5,
    };

    static constexpr int64_t DEFAULT_WINDOW_MSEC = 30000;
    static constexpr int64_t DEFAULT_MAX_EVENTS = 512;
    static constexpr int64_t MIN_MAX_EVENTS = 32;

    std::string char_name;
    std::string char_class;
    engine::Variant char_texture;
    int64_t final_msec = 0;

    explicit CombatLogBuffer(int64_t max_events = DEFAULT_MAX_EVENTS);

    void push_event(int32_t etype, double amount, std::string_view reason, int64_t cast_id, bool is_crit,
                    std::string_view src_name, std::string_view src_class_name,
                    const engine::Variant& src_portrait, double hp_cur, double hp_max, int64_t t_msec,
                    std::string_view ability_key = "", double chance = 0.0, double amount2 = 0.0);

    // Slots of the stored events at or after now_msec - window_msec, oldest first. Events later than
    // now_msec are included.
    engine::PackedInt32Array get_recent_indices(int64_t now_msec,
                                                int64_t window_msec = DEFAULT_WINDOW_MSEC) const;
    // Every stored slot, oldest first.
    engine::PackedInt32Array get_all_indices() const;
    // The event in slot i as a dictionary; an empty dictionary for a slot outside the capacity.
    engine::Dictionary read_event(int64_t i) const;
    // Forgets the events; the columns and final_msec stay as they are.
    void clear();

    int64_t get_max_events() const { return max_events_; }
    int64_t get_count() const { return count_; }
    int64_t get_head() const { return head_; }

private:
    // Slot of the oldest stored event.
    int64_t oldest_slot() const;

    int64_t max_events_;
    int64_t count_ = 0;
    int64_t head_ = 0;

    engine::PackedInt64Array t_msec_;
    engine::PackedInt32Array etype_;
    engine::PackedFloat64Array amount_;
    engine::PackedFloat64Array amount2_;
    engine::PackedInt32Array cast_id_;
    engine::PackedByteArray crit_;
    engine::PackedFloat64Array hp_cur_;
    engine::PackedFloat64Array hp_max_;
    engine::PackedFloat32Array chance_;
    // A column of texts, kept interned: the same few names and reasons come back all battle long, so
    // an event stores a handle, not a copy. The column's last text is reused without a lookup.
    struct TextColumn {
        std::vector<engine::StringName> slots;
        engine::StringName last;
        void put(size_t i, std::string_view text) {
            if (last.str() != text) last = engine::StringName(text);
            slots[i] = last;
        }
    };
    TextColumn reason_;
    TextColumn src_name_;
    TextColumn src_class_name_;
    std::vector<engine::Variant> src_portrait_;
    TextColumn ability_key_;
};

} // namespace game
