/*
 * Holds the units waiting for a health-bar redraw in the order they asked and walks them with a
 * cursor, one frame's budget at a time; units gone since they asked cost none of it.
 */
#include "scenes/managers/hp_visual_queue.h"

#include <algorithm>

#include "scenes/characters/character.h"

namespace game {

HpVisualQueue::HpVisualQueue() {
    queue_.reserve(512);
}

void HpVisualQueue::queue(Character* unit) {
    if (unit == nullptr) return;
    queue_.emplace_back(unit);
}

void HpVisualQueue::flush() {
    const int64_t budget = std::clamp<int64_t>(max_updates_per_frame_, 1, 256);
    int64_t used = 0;
    while (used < budget && cursor_ < queue_.size()) {
        Character* c = queue_[cursor_].get();
        ++cursor_;
        if (c == nullptr) continue;
        c->_flush_hp_visual_update();
        ++used;
    }
    updates_last_frame_ = used;
    if (cursor_ >= queue_.size()) {
        queue_.clear();
        cursor_ = 0;
    } else if (cursor_ >= static_cast<size_t>(COMPACT_AT) && cursor_ * 2 >= queue_.size()) {
        // Spent entries are dropped once they number 256 and make up half the list: cursor 300 of
        // 500 compacts, 300 of 700 waits.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        cursor_ = 0;
    }
}

} // namespace game
