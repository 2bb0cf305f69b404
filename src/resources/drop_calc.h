#pragma once

#include <cstdint>
#include <vector>

namespace game {

// The formulas behind what a unit drops when it dies, is struck by a coin effect or has its bounty
// claimed: the drop chance, the coin amount, the boss multiplier, the soft-cap reducer, how a value is
// cut into pickups and how many skill-gem attempts a death makes. Pure functions: the unit draws the
// random numbers (on LOOT) and hands them in.
class DropCalc {
public:
    DropCalc() = delete;

    static constexpr int64_t LOWEST_MOBS = 1;
    static constexpr int64_t HIGHEST_MOBS = 35;
    static constexpr double COIN_CHANCE = 0.15;
    static constexpr double TURBO_MULT = 1.5;
    static constexpr double MIN_REVISED_COIN_CHANCE_MULT = 0.1;
    static constexpr double MIN_REVISED_COIN_PAYOUT_MULT = 0.1;
    static constexpr double HIGH_WAVE_COIN_FLOOR_START = 200.0;
    static constexpr double HIGH_WAVE_COIN_FLOOR_END = 1000.0;
    static constexpr double HIGH_WAVE_COIN_DROP_FLOOR = 0.05;

    static constexpr double COIN_SOFT_CAP = 9999999.0;
    static constexpr double COIN_HARD_CAP = 999999999.0;
    // The soft-cap reducer never goes below this.
    static constexpr double MIN_COIN_DROP_MULT = 0.001;

    static constexpr double CROWD_BONUS = 0.5;
    static constexpr double CROWD_EXPONENT_BASE = 3.0;
    static constexpr double CROWD_EXPONENT_PER_WAVE = 0.12;

    static constexpr double AMOUNT_MIN_PER_LEVEL = 1.5;
    static constexpr double AMOUNT_MAX_PER_LEVEL = 3.5;
    static constexpr double IDOL_OF_GREED_STEP = 0.25;
    static constexpr double IDOL_OF_SKILL_STEP = 0.2;
    static constexpr double DIFFICULTY_DIVISOR = 10.0;
    static constexpr int64_t MIN_PICKUPS = 1;
    static constexpr int64_t MAX_PICKUPS = 3;
    static constexpr double FINAL_BOSS_POTION_CHANCE = 0.03;
    static constexpr double HALF_MULT = 0.4;
    static constexpr double BOUNTY_BOSS_MULT = 4.0;
    static constexpr double BOUNTY_MULT = 8.0;
    static constexpr int64_t LOOT_SPLIT_THRESHOLD = 100;
    static constexpr int64_t ENDLESS_GEM_DIFFICULTY = 12;

    static constexpr double BOSS_MULT_LOW_LEVEL = 100.0;
    // The first line runs to level 499; levels above it (fractions included) take the second.
    static constexpr double BOSS_MULT_MID_LEVEL = 499.0;
    static constexpr double BOSS_MULT_HIGH_LEVEL = 1000.0;

    // --- drop chance ---------------------------------------------------------------------------
    // The chance floor of a wave: straight lines through 0.35 at wave 0, 0.25 at 10, 0.15 at 50,
    // 0.05 at 100, 0.01 at 200 and 0.05 from 1000 on.
    static double drop_floor_from_waves(double wave);
    // The crowd bonus 0.5 x t^(3 + 0.12 wave), t = clamp((35 - mobs) / 34, 0, 1).
    static double loot_prob(int64_t mobs, double wave);
    // clamp(floor + crowd bonus, 0, 1). A death passes the active mobs plus one (itself).
    static double final_drop_chance(int64_t mobs, double wave);

    // --- coin amount ---------------------------------------------------------------------------
    struct Range {
        double low = 0.0;
        double high = 0.0;
    };
    // The uniform draw of the raw amount: 1.5 to 3.5 times the level.
    static Range coin_draw_range(double level);
    // The raw draw times the turbo factor, the coins_up skill, the idol of greed and the difficulty.
    static double coin_amount(double draw, bool turbo, double coins_up, double idol_of_greed,
                              double difficulty_mod);
    // The gem multiplier carried by the idol of skill.
    static double gem_multiplier(double idol_of_skill);
    // Multiplier of a rewarding boss's amount by its level: 8 up to level 100, down to 4 at 499, down
    // to 2 at 1000, then 2.
    static double get_boss_mult(double boss_level);
    // A rewarding boss's amount, rounded to the nearest whole number (halves away from zero).
    static double boss_amount(double amount, double boss_level);

    // --- soft cap --------------------------------------------------------------------------------
    // The reducer at a coin count: 1 up to the soft cap, falling on a straight line to 0.001 at the
    // hard cap, then 0.001; 1 for a bad or non-positive count, 0.001 for an infinite one.
    static double get_coin_drop_mult(double coins);
    // The mean of get_coin_drop_mult over the coins coins .. coins + amount, clamped to 0.001..1.
    static double get_average_coin_drop_mult(double coins, double amount);
    // Not a number or <= 0 gives 0; infinite or >= the hard cap gives the hard cap.
    static double _sanitize_coin_drop_amount(double value);
    // The sanitised value rounded to the nearest integer, halves away from zero.
    static int64_t _coin_value_to_int(double value);
    // The coin count the reducer starts from, sanitised like an amount.
    static double sanitize_current_coins(double coins);

    // --- payout --------------------------------------------------------------------------------
    // The chance after the soft-cap reducer (which keeps at least a tenth).
    static double reduced_chance(double chance, double reducer);
    // Whole coins paid for amount x: ceil(x x max(reducer, 0.1)), the map's get_resource_coins
    // percentage, then the half (x 0.4) or bounty (x 4 for a boss, x 8 otherwise) factor; 0 when it
    // rounds below 1.
    static int64_t payout(double amount, double reducer, double resource_coins_percent, bool half,
                          bool bounty, bool is_boss);

    // --- pickups -------------------------------------------------------------------------------
    // Extra coin pickups drawn above level 100 (1..2) and above level 200 (2..4); {0, 0} below.
    static Range extra_coin_pickups(double level);
    // Pickups of an adventure-loot drop: one fewer below 100 value (at least one).
    static int64_t loot_pickup_count(int64_t pickups, int64_t value);
    // A value cut into `count` pickups: each value div count, the first value mod count one more.
    struct Split {
        int64_t value = 0;
        int64_t count = 0;
        int64_t piece(int64_t i) const { return value / count + (i < value % count ? 1 : 0); }
    };
    // value cut into min(pickups, value) pickups (at least one); no pickups for a value below 1.
    static Split split_of(int64_t value, int64_t pickups);
    // The pieces of split_of, in order.
    static std::vector<int64_t> split_pickups(int64_t value, int64_t pickups);

    // --- skill gems ----------------------------------------------------------------------------
    // Forced attempts of a rewarding boss's death: one, one more in endless mode, one more at
    // difficulty 12 or above.
    static int64_t forced_gem_attempts(bool endless, double difficulty_mod);
    // Whether a death makes its own (unforced) attempt: never for a half drop; otherwise when the
    // chance roll passed, for a bounty, or for any boss.
    static bool attempts_death_gem(bool half, bool chance_passed, bool bounty, bool is_boss);
    // Whether coins are paid once the amount is known.
    static bool pays_coins(bool chance_passed, bool half, bool bounty, bool is_boss);
    // Whether the pickups are coins rather than adventure loot.
    static bool drops_coins_not_loot(double roll, bool adventure, bool half, bool bounty);
};

} // namespace game
