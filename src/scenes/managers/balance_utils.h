#pragma once

#include <cstdint>

namespace game {

// The percent readouts of a run's difficulty value for the party screen and the pause menu: what
// mobs and bosses gain in stats, how much faster enemies charge, and how many more skill gems drop.
class BalanceUtils {
public:
    static int64_t mob_stat_bonus_percent(int64_t d);
    static int64_t boss_stat_bonus_percent(int64_t d);
    static int64_t enemy_speed_bonus_percent(int64_t d);
    static int64_t skill_gems_bonus_percent(int64_t d);
};

} // namespace game
