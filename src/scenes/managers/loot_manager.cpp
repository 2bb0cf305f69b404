/*
 * Turns loot requests into pooled pickups on the field and decides when a kill also yields skill
 * gems. Spawn requests meet in spawn_loot_tracked, which applies the field limit, may swap a coin
 * for a potion, books the coin value and sets up a pickup from take_pickup. When that pickup
 * finishes, its signal leads to loot_ready, which returns it to the pool and may drop coins that
 * had no room earlier. Gem drops start in sg_try_drop, which must sync the wave counters before it
 * measures the remaining allowance, and end in spawn_loot. Coin value moves between a reserved and
 * an uncollected book, both held between 0 and the hard cap.
 */
#include "scenes/managers/loot_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/os/time.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/battle_store_interface.h"
#include "resources/connection_faults.h"
#include "resources/rng.h"
#include "scenes/objects/loot_object.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

namespace {

constexpr int64_t CAP = GameManager::COIN_HARD_CAP;
// Mixed into the loot stream's seed for the gem amounts' own stream.
constexpr uint64_t GEM_STREAM_SALT = 0x9e3779b97f4a7c15ull;

int64_t round_half_away(double v) {
    return static_cast<int64_t>(std::round(v));
}

// Rises from 0 towards 1 as coins grow, reaching about one half at coins == half because 0.693 is
// close to ln 2. With half = 900, 900 coins give about 0.5 and 1800 about 0.75. Negative coins
// count as 0, and half must not be 0.
double saturation(double coins, double half) {
    return 1.0 - std::exp(-(0.693 / half) * std::max(coins, 0.0));
}

} // namespace

// The default factory can be replaced through loot_scene, but pickups already in the pool keep the
// type they were made with.
LootManager::LootManager(std::string name) : engine::Node2D(std::move(name)) {
    add_to_group(engine::StringName(GROUP));
    loot_scene = [] { return std::make_unique<LootObject>(); };
}

void LootManager::set_random(RNG* rng) {
    rng_ = rng;
    // The XOR gives the gem stream a seed that differs from the loot stream's yet still follows
    // from the base seed, so a seeded run repeats its gem amounts. Passing null leaves the gem
    // generator as it was.
    if (rng_ != nullptr) gem_rng_.set_seed(RNG::stream_seed(rng_->base_seed, RNG::LOOT) ^ GEM_STREAM_SALT);
    pickups_.for_each_made([rng](LootObject* pickup) { pickup->rng = rng; });
}

// Reports missing streams but still returns null, so callers have to check the result before
// drawing.
RNG* LootManager::random() const {
    if (rng_ == nullptr) ConnectionFaults::missing("random streams", "LootManager");
    return rng_;
}

LootManager::~LootManager() = default;

GameManager* LootManager::gm() const {
    return handed_game_manager(game_manager, "LootManager");
}

// An installed clock takes precedence over the tree's, and system ticks serve outside the tree.
// The result is compared with sg_next_drop_time_, so both must come from the same clock to be
// meaningful.
double LootManager::now() const {
    if (now_seconds) return now_seconds();
    // The tree's real-time clock: neither game speed, slow motion nor pause moves it, and since the
    // battle steps it in whole logic frames, a seeded battle drops its gems at the same moments
    // however fast the machine draws.
    if (is_inside_tree()) return get_tree()->get_elapsed_time(engine::Clock::REAL);
    return static_cast<double>(engine::Time::ticks_msec()) / 1000.0;
}

void LootManager::_enter_tree() {
    _continue_adventure_wave();
}

void LootManager::_continue_adventure_wave() {
    // In an adventure the skill-gem wave goes on from the adventure's wave count, once the director
    // that hands it over is known (here, or when the battle hands the pickups their services).
    const GameManager* g = gm();
    if (g == nullptr || g->run().game_mode != GameManager::ADVENTURE) return;
    const PickupDirectorInterface* director = pickup_services_.director.get();
    if (const AdventureLootInterface* adventure = director != nullptr ? director->adventure_loot() : nullptr)
        sg_wave_ = adventure->wave_count();
}

int64_t LootManager::clamp_coins(int64_t value) {
    return std::clamp<int64_t>(value, 0, CAP);
}

int64_t LootManager::saturating_coin_sum(int64_t a, int64_t b) {
    a = clamp_coins(a);
    b = clamp_coins(b);
    // Both values are already within 0 and CAP, so comparing against CAP - a detects the limit
    // without computing a sum that could overflow.
    if (b >= CAP - a) return CAP;
    return a + b;
}

// --- coins ------------------------------------------------------------------------------------------

int64_t LootManager::get_pending_coin_value() const {
    return saturating_coin_sum(uncollected_coin_value_, reserved_coin_value_);
}

// Books coins promised before their pickup exists. A reservation has to be closed with the same
// value by spawn_reserved_loot or release_coin_payout, otherwise get_pending_coin_value keeps
// counting it.
void LootManager::reserve_coin_payout(int64_t value) {
    reserved_coin_value_ = saturating_coin_sum(reserved_coin_value_, value);
}

void LootManager::release_coin_payout(int64_t value) {
    // Clamping the argument means a negative value cannot raise the book, and the outer limit
    // keeps an oversized release from pushing it below 0.
    reserved_coin_value_ = std::max<int64_t>(reserved_coin_value_ - clamp_coins(value), 0);
}

void LootManager::resolve_coin_payout(int64_t value) {
    uncollected_coin_value_ = std::max<int64_t>(uncollected_coin_value_ - clamp_coins(value), 0);
}

void LootManager::spawn_reserved_loot(int64_t item_type, int64_t value, engine::Vector2 position,
                                      bool auto_pickup) {
    value = clamp_coins(value);
    // The promise is taken off first and the spawn then books the coins as uncollected, hence the
    // false flag below. A reserved 50 thus moves from one book to the other instead of being
    // counted twice.
    reserved_coin_value_ = std::max<int64_t>(reserved_coin_value_ - value, 0);
    spawn_loot_tracked(item_type, value, position, auto_pickup, false);
}

void LootManager::spawn_loot(int64_t item_type, int64_t value, engine::Vector2 position, bool auto_pickup) {
    spawn_loot_tracked(item_type, value, position, auto_pickup, false);
}

void LootManager::spawn_loot_tracked(int64_t item_type, int64_t value, engine::Vector2 position,
                                     bool auto_pickup, bool value_already_tracked) {
    if (item_type == COIN) {
        value = clamp_coins(value);
        if (value == 0) return;
    }
    // Coins and potions are refused on a full field, while the other kinds still fall. The refused
    // coins go to store_overflow; a refused potion is dropped.
    if (static_cast<int64_t>(current_items_.size()) >= FIELD_LIMIT &&
        (item_type == COIN || item_type == HP_UP)) {
        if (item_type == COIN && !USE_LEGACY_COIN_DROP_SYSTEM) {
            // Tracked coins already sit in the uncollected book. They come out in full here
            // because store_overflow books the part it keeps afresh.
            if (value_already_tracked) resolve_coin_payout(value);
            store_overflow(value, position);
        }
        return;
    }
    // The swap comes before the booking, so a coin that becomes a potion adds nothing to the
    // uncollected book. Tracked coins skip the roll, since their value is already booked as coins.
    if (item_type == COIN && !value_already_tracked) {
        RNG* rng = random();
        if (rng != nullptr && rng->randf(RNG::LOOT) < POTION_CHANCE) item_type = HP_UP;
    }
    if ((item_type == COIN || item_type == LOOT) && !value_already_tracked)
        uncollected_coin_value_ = saturating_coin_sum(uncollected_coin_value_, value);
    engine::Ref<ItemResource> item;
    if (item_type == ITEM) {
        const GameManager* g = gm();
        engine::Array choices;
        std::vector<engine::Ref<ItemResource>> allowed;
        // Disabled items are filtered out before the draw, so the remaining ones stay equally
        // likely and one random number is enough. With nothing left, the request ends without a
        // pickup.
        for (const engine::Ref<ItemResource>& candidate : possible_items) {
            if (!candidate) continue;
            if (g != nullptr && g->setup().disabled_items.has(engine::Variant(candidate->item_name)))
                continue;
            allowed.push_back(candidate);
        }
        RNG* rng = allowed.empty() ? nullptr : random();
        if (rng == nullptr) return;
        const int64_t pick = rng->randi_range(RNG::LOOT, 0, static_cast<int64_t>(allowed.size()) - 1);
        item = allowed[static_cast<size_t>(pick)];
    }
    LootObject* pickup = take_pickup();
    if (pickup == nullptr) return;
    current_items_.push_back(pickup);
    // Assigned even when null, because a reused pickup may still hold the item of its previous
    // use.
    pickup->item_resource = item;
    pickup->set_global_position(position);
    pickup->current_item = item_type;
    pickup->value = value;
    pickup->auto_pickup = sg_wave_ >= AUTO_PICKUP_WAVE || auto_pickup;
    loot_dropped.emit(item_type);
    // Runs last, once the kind, value, position and pickup mode for this use are in place.
    pickup->setup_loot();
}

void LootManager::set_pickup_services(const PickupServices& services) {
    // Must be worked out before the services are overwritten. Handing over services again while a
    // director is already known therefore does not reset the gem wave. Outside the tree the step
    // is left to _enter_tree.
    const bool director_arrived = !pickup_services_.director && services.director;
    pickup_services_ = services;
    pickups_.for_each_made([&services](LootObject* pickup) { pickup->services = services; });
    if (director_arrived && is_inside_tree()) _continue_adventure_wave();
}

LootObject* LootManager::take_pickup() {
    // The lambda builds a pickup when the pool has none waiting. The finish signal is connected
    // here, once per pickup made, so reuse does not stack up connections and call loot_ready
    // several times.
    return pickups_.take([this]() -> LootObject* {
        if (!loot_scene) return nullptr;
        std::unique_ptr<LootObject> made = loot_scene();
        if (!made) return nullptr;
        made->manager = this;
        made->game_manager = game_manager;
        made->rng = rng_;
        made->services = pickup_services_;
        LootObject* pickup = add_child(std::move(made));
        pickup->loot_finished.connect(this, [this, pickup] { loot_ready(pickup); });
        return pickup;
    });
}

void LootManager::store_overflow(int64_t value, engine::Vector2 position) {
    value = clamp_coins(value);
    if (value == 0) return;
    // Keeps a hundredth of the refused value and carries the fraction over, so small amounts are
    // not lost to rounding. 250 coins give 2.5: 2 are paid and 0.5 waits. Another 250 then give
    // 3.0, and 3 are paid.
    const double retained = static_cast<double>(value) * REVISED_OVERFLOW_COIN_MULT + overflow_coin_fraction_;
    const double whole = std::floor(retained);
    overflow_coin_fraction_ = retained - whole;
    const auto paid = static_cast<int64_t>(whole);
    if (paid == 0) return;
    uncollected_coin_value_ = saturating_coin_sum(uncollected_coin_value_, paid);
    // The kept coins join the first uncollected coin on the field, which needs no new pickup. If
    // there is none, they wait for loot_ready to find a free place, at the position of the latest
    // overflow.
    for (LootObject* pickup : current_items_) {
        if (pickup->current_item == COIN && !pickup->picked_up) {
            pickup->value = saturating_coin_sum(pickup->value, paid);
            return;
        }
    }
    pending_coin_value_ = saturating_coin_sum(pending_coin_value_, paid);
    pending_coin_position_ = position;
}

void LootManager::loot_ready(LootObject* pickup) {
    // Removed from the field list first, so the size check below sees the place that has just come
    // free.
    current_items_.erase(std::remove(current_items_.begin(), current_items_.end(), pickup),
                         current_items_.end());
    pickups_.give_back(pickup);
    // A coin nobody collected no longer counts as value on the field.
    if (pickup->unclaimed_value() > 0) resolve_coin_payout(pickup->unclaimed_value());
    if (USE_LEGACY_COIN_DROP_SYSTEM || pending_coin_value_ <= 0 ||
        static_cast<int64_t>(current_items_.size()) >= FIELD_LIMIT)
        return;
    const int64_t value = pending_coin_value_;
    const engine::Vector2 where = pending_coin_position_;
    // Cleared before the spawn is scheduled, so another pickup finishing in the meantime cannot
    // pay out the same coins again.
    pending_coin_value_ = 0;
    if (is_inside_tree()) {
        // Deferred so that the new pickup is not set up while the finish signal of the old one is
        // still being handled. The last argument marks the value as tracked, because
        // store_overflow has already booked it. If the field has filled up again by then, the
        // coins go through the overflow path once more.
        get_tree()->call_deferred(
            [this, value, where] { spawn_loot_tracked(COIN, value, where, false, true); }, this);
    } else {
        spawn_loot_tracked(COIN, value, where, false, true);
    }
}

// --- skill gems -------------------------------------------------------------------------------------

double LootManager::sg_difficulty_factor() const {
    const GameManager* g = gm();
    const double d = g != nullptr ? g->run().difficulty_mod : 0.0;
    if (d <= 1.0) return 1.0;
    // The pieces meet at their borders, so the factor never jumps: 1.8 at difficulty 9, 4.0 at 20
    // and 5.0 at 30. Growth is steepest between 9 and 20.
    if (d <= 9.0) return 1.0 + 0.1 * (d - 1.0);
    if (d <= 20.0) return 1.8 + 0.2 * (d - 9.0);
    if (d <= 30.0) return 4.0 + 0.1 * (d - 20.0);
    return 5.0 + 0.05 * (d - 30.0);
}

int64_t LootManager::sg_wave_cap(int64_t wave) const {
    if (wave <= 0) return 0;
    int64_t base = SUPER_INF_WAVE_CAP;
    if (wave <= 50)
        base = LOW_WAVE_CAP;
    else if (wave <= 100)
        base = MID_WAVE_CAP;
    else if (wave <= 200)
        base = HIGH_WAVE_CAP;
    else if (wave <= 250)
        base = SUPER_WAVE_CAP;
    else if (wave <= 300)
        base = INF_WAVE_CAP;
    const GameManager* g = gm();
    // Turbo truncates to whole gems before the adventure factor applies. Wave 60 in a turbo
    // adventure at difficulty 5 gives 110, then 165, then 495, and times 1.4 makes 693.
    if (g != nullptr && g->run().turbo_mode) base = static_cast<int64_t>(static_cast<double>(base) * 1.5);
    if (g != nullptr && g->run().game_mode == GameManager::ADVENTURE) base *= 3;
    return round_half_away(static_cast<double>(base) * sg_difficulty_factor());
}

int64_t LootManager::sg_boss_wave_cap(int64_t wave) const {
    const GameManager* g = gm();
    // Without a game manager the battle tiers apply. Unlike in sg_wave_cap, a wave of 0 or below
    // gets the lowest tier here instead of 0.
    const int64_t mode = g != nullptr ? g->run().game_mode : GameManager::BATTLE;
    int64_t base = BOSS_INF_CAP;
    if (mode == GameManager::BATTLE) {
        if (wave <= 30)
            base = BOSS_LOW_CAP;
        else if (wave <= 100)
            base = BOSS_MID_CAP;
    } else {
        if (wave <= 50)
            base = BOSS_LOW_CAP;
        else if (wave <= 100)
            base = BOSS_MID_CAP;
        else if (wave <= 200)
            base = BOSS_HIGH_CAP;
        else if (wave <= 250)
            base = BOSS_SUPER_CAP;
        // Integer division drops the remainder: an endless wave 60 gives 1600 / 3 = 533, and a
        // boss rush would halve that to 266.
        if (mode == GameManager::ENDLESS)
            base /= 3;
        else
            base = static_cast<int64_t>(static_cast<double>(base) / 2.5);
    }
    if (g != nullptr && g->run().boss_rush) base /= 2;
    // Less than half of the difficulty surplus counts for bosses. At difficulty 9 the factor 1.8
    // becomes 1.36, turning a base of 800 into 1088.
    return round_half_away(static_cast<double>(base) * (1.0 + 0.45 * (sg_difficulty_factor() - 1.0)));
}

double LootManager::sg_drop_chance(int64_t coin_count) const {
    // Starts at 6% for a kill without coins, is about 12% at 900 coins and approaches 18%.
    return 0.06 + 0.12 * saturation(static_cast<double>(coin_count), 900.0);
}

int64_t LootManager::sg_drop_amount(int64_t coin_count) {
    const double m =
        static_cast<double>(sg_chunk_min) + static_cast<double>(sg_chunk_max - sg_chunk_min) *
                                                saturation(static_cast<double>(coin_count), 5000.0);
    // The amount varies by 15% either way around the mean. With the default chunk sizes, 5000
    // coins give a mean of about 72.5, so roughly 62 to 83 gems. At least 1 is returned.
    const double drawn = gem_rng_.randf_range(0.85 * m, 1.15 * m);
    return std::max<int64_t>(round_half_away(drawn), 1);
}

int64_t LootManager::sg_boss_drop_amount(int64_t coin_count) {
    const GameManager* g = gm();
    const bool big = g != nullptr && g->run().game_mode == GameManager::BATTLE && !g->run().boss_rush;
    const double low = big ? 500.0 : 200.0;
    const double high = big ? 1200.0 : 400.0;
    const double d = g != nullptr ? g->run().difficulty_mod : 0.0;
    // The difficulty bonus adds 2.5% per step above 1 and stops at 25%, reached at difficulty 11.
    // In a plain battle at difficulty 1, 2500 coins give a mean of about 850.
    const double m = (low + (high - low) * saturation(static_cast<double>(coin_count), 2500.0)) *
                     std::clamp(1.0 + 0.025 * (d - 1.0), 1.0, 1.25);
    const double drawn = gem_rng_.randf_range(0.92 * m, 1.08 * m);
    return std::max<int64_t>(round_half_away(drawn), 1);
}

double LootManager::sg_skill_point_bonus() const {
    const GameManager* g = gm();
    const double s = g != nullptr ? static_cast<double>(g->progress().skill_points) : 0.0;
    if (s <= 100.0) return 0.1;
    if (s >= 1000.0) return 0.0;
    // A smooth curve takes the bonus from 0.1 at 100 skill points to 0 at 1000 without a jump at
    // either end. At 550 points t is 0.5 and the bonus 0.05.
    const double t = (s - 100.0) / 900.0;
    return 0.1 * (1.0 - t * t * (3.0 - 2.0 * t));
}

void LootManager::sg_sync_wave(int64_t wave, double multiplier) {
    if (wave == sg_wave_) {
        sg_wave_mult_ = multiplier;
        return;
    }
    const GameManager* g = gm();
    if (g != nullptr && g->run().daily_run && store != nullptr && !store->is_on_leaderboard())
        multiplier += 1.0;
    // A wave of -1 means none has been tracked yet, so there is nothing to carry. Otherwise the
    // unspent part of the normal allowance moves on: 75 allowed and 40 awarded add 35 to the
    // carry. Unused boss allowance is not carried.
    if (sg_wave_ >= 0) {
        const int64_t leftover = round_half_away(static_cast<double>(sg_wave_cap(sg_wave_)) * sg_wave_mult_) -
                                 sg_awarded_this_wave_;
        if (leftover > 0) sg_carry_ += leftover;
    }
    sg_wave_ = wave;
    sg_wave_mult_ = multiplier;
    sg_awarded_this_wave_ = 0;
    sg_boss_awarded_this_wave_ = 0;
}

void LootManager::sg_try_drop(int64_t wave, int64_t coin_amount, engine::Vector2 position, bool forced,
                              double gem_multiplier) {
    sg_sync_wave(wave, gem_multiplier);
    const GameManager* g = gm();
    if (g != nullptr && g->run().current_map == -1) return;
    // A run cap of 0 or less means no limit for the run.
    if (sg_run_cap > 0 && sg_awarded_this_run_ >= sg_run_cap) return;
    const int64_t allowance = round_half_away(static_cast<double>(sg_wave_cap(wave)) * gem_multiplier);
    const int64_t boss_allowance =
        round_half_away(static_cast<double>(sg_boss_wave_cap(wave)) * gem_multiplier);
    bool boss_pool = false;
    int64_t room = 0;
    // A forced drop uses the boss allowance while any is left and then falls back to the normal
    // one, including the carry.
    if (forced && boss_allowance - sg_boss_awarded_this_wave_ > 0) {
        boss_pool = true;
        room = boss_allowance - sg_boss_awarded_this_wave_;
    } else {
        room = allowance + sg_carry_ - sg_awarded_this_wave_;
    }
    if (room <= 0) return;
    const bool adventure = g != nullptr && g->run().game_mode == GameManager::ADVENTURE;
    if (!forced) {
        // Forced drops skip both the cooldown and the chance roll. A failed roll does not start
        // the cooldown, so the next kill may try again at once.
        if (now() < sg_next_drop_time_) return;
        double chance = std::clamp(sg_drop_chance(coin_amount) + sg_skill_point_bonus(), 0.0, CHANCE_CEILING);
        // Doubling comes after the ceiling, so an adventure can exceed it: 0.28 becomes 0.56.
        if (adventure) chance *= 2.0;
        // Whether this roll is made at all depends on the real-time cooldown, so it draws from the
        // gems' own stream: a faster game speed must not shift the loot stream's coins and potions.
        if (gem_rng_.randf() > chance) return;
    }
    int64_t amount = boss_pool ? sg_boss_drop_amount(coin_amount) : sg_drop_amount(coin_amount);
    if (adventure) amount *= 3;
    // A large carry is paid back in bigger drops. With a carry of 100, the bonus lies between 10
    // and 100 gems.
    if (!boss_pool && sg_carry_ >= CARRY_BONUS_FROM) {
        const int64_t bonus = gem_rng_.randi_range(sg_carry_ / 10, sg_carry_);
        amount += std::min(bonus, sg_carry_);
    }
    // Applied after the tripling and the carry bonus, so neither can push a drop past the
    // remaining allowance. The run cap may then cut it further.
    amount = std::min(amount, room);
    if (sg_run_cap > 0) amount = std::min(amount, sg_run_cap - sg_awarded_this_run_);
    if (amount <= 0) return;
    if (boss_pool) {
        sg_boss_awarded_this_wave_ += amount;
    } else {
        sg_carry_ = std::max<int64_t>(sg_carry_ - amount, 0);
        sg_awarded_this_wave_ += amount;
    }
    sg_awarded_this_run_ += amount;
    if (!forced) sg_next_drop_time_ = now() + sg_drop_cooldown_sec;
    spawn_loot(SKILL_GEM, amount, position, false);
}

void LootManager::sg_on_new_run() {
    // Back to -1 so that the first sync of the new run does not turn the last wave's unspent
    // allowance into carry.
    sg_wave_ = -1;
    sg_awarded_this_wave_ = 0;
    sg_boss_awarded_this_wave_ = 0;
    sg_awarded_this_run_ = 0;
    sg_next_drop_time_ = 0.0;
    pending_coin_value_ = 0;
    overflow_coin_fraction_ = 0.0;
    uncollected_coin_value_ = 0;
    reserved_coin_value_ = 0;
}

} // namespace game
