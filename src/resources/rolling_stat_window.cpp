#include "resources/rolling_stat_window.h"

namespace game {

namespace {
size_t bucket_of(int64_t s) {
    const int64_t m = s % RollingStatWindow::WINDOW_SEC;
    return static_cast<size_t>(m < 0 ? m + RollingStatWindow::WINDOW_SEC : m);
}
} // namespace

void RollingStatWindow::advance(int64_t s) {
    if (s <= last_sec_) return;
    if (s - last_sec_ >= WINDOW_SEC) {
        buckets_.fill(0.0f);
        sum_ = 0.0;
    } else {
        for (int64_t t = last_sec_ + 1; t <= s; ++t) {
            float& b = buckets_[bucket_of(t)];
            sum_ -= b;
            b = 0.0f;
        }
    }
    last_sec_ = s;
}

void RollingStatWindow::add(int64_t s, double change) {
    advance(s);
    // The sum takes the value as the bucket holds it, so emptying buckets never leaves a residue.
    const float value = static_cast<float>(change);
    buckets_[bucket_of(s)] += value;
    sum_ += value;
}

} // namespace game
