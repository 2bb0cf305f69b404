#include "resources/rolling_stat_window.h"

namespace game {

namespace {
size_t bucket_of(int64_t s) {
    const int64_t m = s % RollingStatWindow::WINDOW_SEC;
    return static_cast<size_t>(m < 0 ? m + RollingStatWindow::WINDOW_SEC : m);
}
} // namespace

void RollingStatWindow::advance(int64_t s) {
    if (s <= _last_sec) return;
    if (s - _last_sec >= WINDOW_SEC) {
        _buckets.fill(0.0f);
        _sum = 0.0;
    } else {
        for (int64_t t = _last_sec + 1; t <= s; ++t) {
            float& b = _buckets[bucket_of(t)];
            _sum -= b;
            b = 0.0f;
        }
    }
    _last_sec = s;
}

void RollingStatWindow::add(int64_t s, double change) {
    advance(s);
    // The sum takes the value as the bucket holds it, so emptying buckets never leaves a residue.
    const float value = static_cast<float>(change);
    _buckets[bucket_of(s)] += value;
    _sum += value;
}

} // namespace game
