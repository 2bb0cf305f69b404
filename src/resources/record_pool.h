#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/ref_counted.h"

namespace game {

// A last-in first-out free list of reference-counted records of class T (main thread only). T needs
// a reset() that restores its defaults. A record goes back to the list only while the returning
// handle is its last one, so nothing that a reader still holds is ever reused.
template <class T, size_t MaxPooled> class RecordPool {
public:
    static engine::Ref<T> obtain() {
        auto& pool = free_list();
        if (pool.empty()) return engine::make_ref<T>();
        engine::Ref<T> record = std::move(pool.back());
        pool.pop_back();
        return record;
    }

    // Resets and keeps the record when the handle is its last one; empties the handle either way.
    static void recycle(engine::Ref<T>& record) {
        if (!record) return;
        auto& pool = free_list();
        if (record->get_reference_count() == 1 && pool.size() < MaxPooled) {
            record->reset();
            pool.push_back(std::move(record)); // leaves the handle empty
            return;
        }
        record.reset();
    }

    // Makes records until the free list holds `count` (at most MaxPooled), each passed to `prepare`
    // first (room reserved in its texts, say): made before they are needed, so that handing them out
    // never allocates.
    template <class Prepare> static void reserve(size_t count, Prepare&& prepare) {
        auto& pool = free_list();
        const size_t wanted = count < MaxPooled ? count : MaxPooled;
        pool.reserve(MaxPooled);
        while (pool.size() < wanted) {
            engine::Ref<T> record = engine::make_ref<T>();
            prepare(*record);
            pool.push_back(std::move(record));
        }
    }

    static size_t size() { return free_list().size(); }

private:
    static std::vector<engine::Ref<T>>& free_list() {
        static std::vector<engine::Ref<T>> pool;
        return pool;
    }
};

} // namespace game
