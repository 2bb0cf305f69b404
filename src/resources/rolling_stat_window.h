#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

// A 60-second rolling sum of one statistic in game seconds: one bucket per second modulo 60 and a
// running sum. A value stored in second s counts until the window has advanced to s + 60.
// Allocation-free after construction.
class RollingStatWindow {
public:
    static constexpr int64_t WINDOW_SEC = 60;

    // A new window starts empty at second now_sec.
    explicit RollingStatWindow(int64_t now_sec = 0) : last_sec_(now_sec) {}

    // Moves the window to second s: the buckets of the seconds it passes are emptied.
    void advance(int64_t s);
    // Advances to s and adds the change to that second's bucket.
    void add(int64_t s, double change);
    // The sum over the last 60 seconds.
    double sum() const { return sum_; }
    int64_t last_sec() const { return last_sec_; }

private:
    std::array<float, WINDOW_SEC> buckets_{};
    double sum_ = 0.0;
    int64_t last_sec_ = 0;
};

} // namespace game
