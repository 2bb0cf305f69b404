/*
 * Works out what a defeated mob drops: the chance of a drop, the number of coins, the cut for a
 * player who already holds many, and the pickups the payout is split into. Random draws and roll
 * results come in as arguments, so equal input gives equal output. Chances combine a floor set by
 * the wave with a bonus for sparse mobs. Amounts are floating point until payout rounds them, and
 * the splitting functions then work on whole coins.
 */
#include "resources/drop_calc.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {

namespace {

struct FloorPoint {
    double wave;
    double floor;
};

// Waves must stay in ascending order, because the search takes the first segment whose upper end
// reaches the wave.
constexpr std::array<FloorPoint, 6> FLOOR_POINTS{
    {{0.0, 0.35},
     {10.0, 0.25},
     {50.0, 0.15},
     {100.0, 0.05},
     {DropCalc::HIGH_WAVE_COIN_FLOOR_START, 0.01},
     {DropCalc::HIGH_WAVE_COIN_FLOOR_END, DropCalc::HIGH_WAVE_COIN_DROP_FLOOR}}};

double lerp(double from, double to, double t) {
    return from + (to - from) * t;
}

} // namespace

double DropCalc::drop_floor_from_waves(double wave) {
    // NaN fails every comparison, so without this test it would fall through the loop and get the
    // floor of the highest waves.
    if (std::isnan(wave) || wave <= FLOOR_POINTS.front().wave) return FLOOR_POINTS.front().floor;
    for (size_t i = 1; i < FLOOR_POINTS.size(); ++i) {
        const FloorPoint& lo = FLOOR_POINTS[i - 1];
        const FloorPoint& hi = FLOOR_POINTS[i];
        // Wave 30 lies halfway between 10 and 50, so its floor is 0.25 + (0.15 - 0.25) * 0.5 =
        // 0.20.
        if (wave <= hi.wave) return lerp(lo.floor, hi.floor, (wave - lo.wave) / (hi.wave - lo.wave));
    }
    return HIGH_WAVE_COIN_DROP_FLOOR;
}

double DropCalc::loot_prob(int64_t mobs, double wave) {
    const double span = static_cast<double>(HIGHEST_MOBS - LOWEST_MOBS);
    const double t =
        std::clamp((static_cast<double>(HIGHEST_MOBS) - static_cast<double>(mobs)) / span, 0.0, 1.0);
    // Waves are never negative; a bad wave must not turn the exponent negative (0^-x is infinite).
    const double w = std::isfinite(wave) ? std::max(wave, 0.0) : 0.0;
    // t is 1 at LOWEST_MOBS or fewer and 0 at HIGHEST_MOBS or more. Later waves raise the
    // exponent, which shrinks the bonus for crowds in between but leaves it whole at t = 1.
    return CROWD_BONUS * std::pow(t, CROWD_EXPONENT_BASE + CROWD_EXPONENT_PER_WAVE * w);
}

double DropCalc::final_drop_chance(int64_t mobs, double wave) {
    return std::clamp(drop_floor_from_waves(wave) + loot_prob(mobs, wave), 0.0, 1.0);
}

DropCalc::Range DropCalc::coin_draw_range(double level) {
    return {AMOUNT_MIN_PER_LEVEL * level, AMOUNT_MAX_PER_LEVEL * level};
}

double DropCalc::coin_amount(double draw, bool turbo, double coins_up, double idol_of_greed,
                             double difficulty_mod) {
    double x = draw;
    if (turbo) x *= TURBO_MULT;
    x *= 1.0 + coins_up / 100.0;
    x *= 1.0 + IDOL_OF_GREED_STEP * idol_of_greed;
    // Difficulty can only raise the amount: a modifier below the divisor counts as 1.
    return x * std::max(difficulty_mod / DIFFICULTY_DIVISOR, 1.0);
}

double DropCalc::gem_multiplier(double idol_of_skill) {
    return 1.0 + IDOL_OF_SKILL_STEP * idol_of_skill;
}

double DropCalc::get_boss_mult(double boss_level) {
    if (boss_level <= BOSS_MULT_LOW_LEVEL) return 8.0;
    // Level 300 is (300 - 101) / 398 = 0.5 of the way from 8 to 4, so it gives 6.
    if (boss_level <= BOSS_MULT_MID_LEVEL) return lerp(8.0, 4.0, (boss_level - 101.0) / 398.0);
    if (boss_level <= BOSS_MULT_HIGH_LEVEL) return lerp(4.0, 2.0, (boss_level - 500.0) / 500.0);
    return 2.0;
}

double DropCalc::boss_amount(double amount, double boss_level) {
    return std::round(amount * get_boss_mult(boss_level));
}

double DropCalc::get_coin_drop_mult(double coins) {
    if (std::isnan(coins) || coins <= COIN_SOFT_CAP) return 1.0;
    if (std::isinf(coins) || coins >= COIN_HARD_CAP) return MIN_COIN_DROP_MULT;
    return lerp(1.0, MIN_COIN_DROP_MULT, (coins - COIN_SOFT_CAP) / (COIN_HARD_CAP - COIN_SOFT_CAP));
}

// Averages the multiplier over the balances passed through while `amount` is added, so a large
// drop that crosses a cap is not paid wholly at its starting rate. It sums the area below, between
// and above the caps, then divides by the amount.
double DropCalc::get_average_coin_drop_mult(double coins, double amount) {
    if (std::isnan(amount) || amount <= 0.0) return get_coin_drop_mult(coins);
    // Infinite input would end in infinity divided by infinity, which is NaN.
    if (std::isinf(amount) || std::isinf(coins)) return MIN_COIN_DROP_MULT;
    const double lo = (std::isnan(coins) || coins < 0.0) ? 0.0 : coins;
    const double hi = lo + amount;
    double total = 0.0;
    // Below the soft cap every coin counts fully.
    const double below = std::min(hi, COIN_SOFT_CAP) - lo;
    if (below > 0.0) total += below;
    // Between the caps the multiplier is a straight line, so the mean of its ends is exact.
    const double mid_lo = std::max(lo, COIN_SOFT_CAP);
    const double mid_hi = std::min(hi, COIN_HARD_CAP);
    if (mid_hi > mid_lo)
        total += (mid_hi - mid_lo) * (get_coin_drop_mult(mid_lo) + get_coin_drop_mult(mid_hi)) / 2.0;
    const double above = hi - std::max(lo, COIN_HARD_CAP);
    if (above > 0.0) total += above * MIN_COIN_DROP_MULT;
    // Rounding in the sums can push the mean slightly past its limits; the clamp brings it back.
    return std::clamp(total / amount, MIN_COIN_DROP_MULT, 1.0);
}

// Keeps NaN and infinity away from the integer cast in _coin_value_to_int, where they would be
// undefined.
double DropCalc::_sanitize_coin_drop_amount(double value) {
    if (std::isnan(value) || value <= 0.0) return 0.0;
    if (std::isinf(value) || value >= COIN_HARD_CAP) return COIN_HARD_CAP;
    return value;
}

int64_t DropCalc::_coin_value_to_int(double value) {
    return static_cast<int64_t>(std::round(_sanitize_coin_drop_amount(value)));
}

double DropCalc::sanitize_current_coins(double coins) {
    return _sanitize_coin_drop_amount(coins);
}

double DropCalc::reduced_chance(double chance, double reducer) {
    return chance * std::max(reducer, MIN_REVISED_COIN_CHANCE_MULT);
}

// The order matters: the reduced amount is rounded up first, then the percentage and one of the
// half or bounty factors apply, and the result is rounded to nearest. With neither factor, 10
// coins after the reducer and 25 percent extra make 12.5, paid as 13.
int64_t DropCalc::payout(double amount, double reducer, double resource_coins_percent, bool half, bool bounty,
                         bool is_boss) {
    double v =
        std::ceil(_sanitize_coin_drop_amount(amount) * std::max(reducer, MIN_REVISED_COIN_PAYOUT_MULT));
    v *= 1.0 + resource_coins_percent / 100.0;
    // Half takes precedence, so a halved bounty gets no bounty factor.
    if (half) {
        v *= HALF_MULT;
    } else if (bounty) {
        v *= is_boss ? BOUNTY_BOSS_MULT : BOUNTY_MULT;
    }
    const int64_t n = _coin_value_to_int(v);
    return n < 1 ? 0 : n;
}

// The limits are exclusive: level 100 still gives nothing extra, and level 200 still gives 1 to 2.
DropCalc::Range DropCalc::extra_coin_pickups(double level) {
    if (level > 200.0) return {2.0, 4.0};
    if (level > 100.0) return {1.0, 2.0};
    return {0.0, 0.0};
}

int64_t DropCalc::loot_pickup_count(int64_t pickups, int64_t value) {
    int64_t p = pickups;
    // Small values lose one pickup but keep at least one; the cap by value follows. Below the
    // threshold, 4 pickups become 3, and a value of 2 lowers that to 2.
    if (value < LOOT_SPLIT_THRESHOLD) p = std::max<int64_t>(p - 1, 1);
    return std::min(p, value);
}

DropCalc::Split DropCalc::split_of(int64_t value, int64_t pickups) {
    // This also keeps the clamp below valid, as its upper bound must not be less than 1.
    if (value < 1) return {};
    // At least one pickup, never more pickups than coins.
    return {value, std::clamp<int64_t>(pickups, 1, value)};
}

std::vector<int64_t> DropCalc::split_pickups(int64_t value, int64_t pickups) {
    const Split split = split_of(value, pickups);
    std::vector<int64_t> out;
    for (int64_t i = 0; i < split.count; ++i)
        out.push_back(split.piece(i));
    return out;
}

int64_t DropCalc::forced_gem_attempts(bool endless, double difficulty_mod) {
    return 1 + (endless ? 1 : 0) + (difficulty_mod >= static_cast<double>(ENDLESS_GEM_DIFFICULTY) ? 1 : 0);
}

// Half rules out the gem even for a boss or bounty, whereas in pays_coins it guarantees coins.
bool DropCalc::attempts_death_gem(bool half, bool chance_passed, bool bounty, bool is_boss) {
    return !half && (chance_passed || bounty || is_boss);
}

bool DropCalc::pays_coins(bool chance_passed, bool half, bool bounty, bool is_boss) {
    return chance_passed || half || bounty || is_boss;
}

// The roll decides only for adventure drops that are neither halved nor a bounty; all others are
// coins.
bool DropCalc::drops_coins_not_loot(double roll, bool adventure, bool half, bool bounty) {
    return roll < COIN_CHANCE || !adventure || half || bounty;
}

} // namespace game
