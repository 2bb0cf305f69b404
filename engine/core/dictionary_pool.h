#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/dictionary.h"

namespace engine {

// Dictionaries handed out again once nobody holds them. copy_of() gives a copy of a dictionary, as
// duplicate() would, written into the storage of an earlier one whose only remaining handle is the
// pool's, so steady use allocates nothing once the pool is warm. A dictionary that anyone still holds
// (a handle, a Variant, a container) is never rewritten. Main thread only.
class DictionaryPool {
public:
    // Most dictionaries the pool keeps; past that, copies are plain new dictionaries.
    explicit DictionaryPool(size_t capacity = 2048) : capacity_(capacity) {}

    // A new dictionary with from's entries (nested containers copied too when deep).
    Dictionary copy_of(const Dictionary& from, bool deep = false) {
        Dictionary out = blank();
        out.assign(from, deep);
        return out;
    }

    // An empty dictionary that nobody else holds.
    Dictionary blank() {
        // Dictionaries come back roughly in the order they went out, so the one after the last
        // handed out is usually free; a short probe keeps a busy pool cheap.
        const size_t n = slots_.size();
        const size_t probes = n < MAX_PROBES ? n : MAX_PROBES;
        for (size_t i = 0; i < probes; ++i) {
            const size_t at = (cursor_ + i) % n;
            if (slots_[at].reference_count() == 1) {
                cursor_ = (at + 1) % n;
                slots_[at].clear_keeping_storage();
                return slots_[at];
            }
        }
        if (n < capacity_) {
            slots_.emplace_back();
            return slots_.back();
        }
        return Dictionary();
    }

    size_t size() const { return slots_.size(); }

private:
    static constexpr size_t MAX_PROBES = 32;
    std::vector<Dictionary> slots_;
    size_t cursor_ = 0;
    size_t capacity_;
};

} // namespace engine
