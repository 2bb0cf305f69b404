#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"

namespace engine {

// Dictionaries handed out again once nobody holds them. copy_of() gives a copy of a dictionary, as
// duplicate() would, written into the storage of an earlier one whose only remaining handle is the
// pool's, so steady use allocates nothing once the pool is warm. A dictionary that anyone still holds
// (a handle, a Variant, a container) is never rewritten. Main thread only.
class DictionaryPool {
public:
    // Most dictionaries the pool keeps; past that, copies are plain new dictionaries.
    explicit DictionaryPool(size_t capacity = 2048) : capacity_(capacity) {}

    // A new dictionary with from's entries (nested containers copied too when deep). A free one that
    // held the same keys in the same order (a copy of the same kind of dictionary) takes the new
    // values where its own stand, its keys left as they are.
    Dictionary copy_of(const Dictionary& from, bool deep = false) {
        if (Dictionary* slot = free_slot()) {
            if (deep || !refill_values(*slot, from)) {
                slot->clear_keeping_storage();
                slot->assign(from, deep);
            }
            return *slot;
        }
        Dictionary out = fresh();
        out.assign(from, deep);
        return out;
    }

    // An empty dictionary that nobody else holds.
    Dictionary blank() {
        if (Dictionary* slot = free_slot()) {
            slot->clear_keeping_storage();
            return *slot;
        }
        return fresh();
    }

    size_t size() const { return slots_.size(); }

private:
    static constexpr size_t MAX_PROBES = 32;

    // A kept dictionary whose only handle is the pool's, or null.
    Dictionary* free_slot() {
        // Dictionaries come back roughly in the order they went out, so the one after the last
        // handed out is usually free; a short probe keeps a busy pool cheap.
        const size_t n = slots_.size();
        const size_t probes = n < MAX_PROBES ? n : MAX_PROBES;
        for (size_t i = 0; i < probes; ++i) {
            const size_t at = (cursor_ + i) % n;
            if (slots_[at].reference_count() == 1) {
                cursor_ = (at + 1) % n;
                return &slots_[at];
            }
        }
        return nullptr;
    }

    // With no kept dictionary free: a new one, kept while the pool has room.
    Dictionary fresh() {
        if (slots_.size() < capacity_) {
            slots_.emplace_back();
            return slots_.back();
        }
        return Dictionary();
    }

    // When into holds from's keys in from's order (each of the same type and equal), copies from's
    // values over into's and says so; otherwise leaves into as it was.
    static bool refill_values(Dictionary& into, const Dictionary& from) {
        const int64_t n = from.size();
        if (into.size() != n) return false;
        for (int64_t i = 0; i < n; ++i) {
            const Variant& a = into.key_at(i);
            const Variant& b = from.key_at(i);
            if (a.get_type() != b.get_type()) return false;
            // Interned names (most keys) are the same name when they are the same entry.
            if (const StringName* name = a.get_if<StringName>()) {
                if (*name != *b.get_if<StringName>()) return false;
            } else if (a != b) {
                return false;
            }
        }
        for (int64_t i = 0; i < n; ++i)
            into.value_at(i) = from.value_at(i);
        return true;
    }
    std::vector<Dictionary> slots_;
    size_t cursor_ = 0;
    size_t capacity_;
};

} // namespace engine
