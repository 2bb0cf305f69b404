/*
 * Turns a difficulty value into whole-number percent bonuses by fixed formulas, reading values
 * below 1 as 1.
 */
#include "scenes/managers/balance_utils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
double level_of(int64_t d) {
    return static_cast<double>(std::max<int64_t>(1, d));
}
int64_t percent(double v) {
    return static_cast<int64_t>(std::llround(v));
}
} // namespace

int64_t BalanceUtils::mob_stat_bonus_percent(int64_t d) {
    return percent(15.0 * (level_of(d) - 1.0));
}

int64_t BalanceUtils::boss_stat_bonus_percent(int64_t d) {
    return percent(30.0 * (level_of(d) - 1.0));
}

int64_t BalanceUtils::enemy_speed_bonus_percent(int64_t d) {
    // Zero up to 5, then five points a step: 6 gives 5, 25 gives 100.
    return percent(100.0 * std::max((level_of(d) - 5.0) / 20.0, 0.0));
}

int64_t BalanceUtils::skill_gems_bonus_percent(int64_t d) {
    const double D = level_of(d);
    double b = 0.0;
    // The pieces meet at their ends: 9 gives 80, 20 gives 300, 30 gives 400, 31 gives 405.
    if (D <= 9.0)
        b = 0.1 * (D - 1.0);
    else if (D <= 20.0)
        b = 0.8 + 0.2 * (D - 9.0);
    else if (D <= 30.0)
        b = 3.0 + 0.1 * (D - 20.0);
    else
        b = 4.0 + 0.05 * (D - 30.0);
    return percent(100.0 * b);
}

} // namespace game
