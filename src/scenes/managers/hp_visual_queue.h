#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/weak_ref.h"

namespace game {

class Character;

// The health-bar redraws of the battle: units ask for one when their health changes, and each frame
// redraws at most a budget of them, in the order they asked (a unit may be queued more than once).
class HpVisualQueue {
public:
    static constexpr int64_t DEFAULT_UPDATES_PER_FRAME = 48;
    static constexpr int64_t COMPACT_AT = 256;

    HpVisualQueue();

    void queue(Character* unit);
    // One frame's redraws.
    void flush();

    int64_t updates_per_frame() const { return max_updates_per_frame_; }
    int64_t updates_last_frame() const { return updates_last_frame_; }
    size_t size() const { return queue_.size(); }
    size_t cursor() const { return cursor_; }

private:
    int64_t max_updates_per_frame_ = DEFAULT_UPDATES_PER_FRAME;
    std::vector<engine::WeakRef<Character>> queue_;
    size_t cursor_ = 0;
    int64_t updates_last_frame_ = 0;
};

} // namespace game
