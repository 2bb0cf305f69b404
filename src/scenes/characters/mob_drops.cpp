/*
 * Turns a unit's end into rewards: spawn_coins rolls amounts and chances on the LOOT random
 * stream, makes the gem attempts, then books the payout with the battle's loot manager. A task
 * started on the unit spawns the booked value piece by piece and hands back whatever it did not
 * get to. The wave, coin total and loot manager are looked up through the unit's director and game
 * state, either of which may be null. The Character and Mob methods at the end forward here,
 * except running_away, which carries out the flight itself.
 */
#include "scenes/characters/mob_drops.h"

#include <cmath>
#include <utility>

#include "engine/core/string_name.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/battle_director_interface.h"
#include "resources/connection_faults.h"
#include "resources/drop_calc.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/characters/mob.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;

namespace {

// Upper bound on the adventure loot entries that count towards the coin total; a shorter list is
// read only to its end.
constexpr size_t ADVENTURE_LOOT_SIZES = 6;

double skill_tag(const GameManager* gm, const StringName& key) {
    return gm != nullptr ? TagParser::number(gm->progress().active_skill_tags, key) : 0.0;
}

// The tags a death's drops read, named once: asked on every kill.
struct DropNames {
    StringName coins_up{"coins_up"};
    StringName idol_of_greed{"idol_of_greed"};
    StringName idol_of_skill{"idol_of_skill"};
    StringName get_resource_coins{"get_resource_coins"};
};

// Built on the first call and shared afterwards, so no StringName is constructed during static
// initialisation.
const DropNames& drop_names() {
    static const DropNames names;
    return names;
}

} // namespace

// Null without a director, and also when the director has no adventure loot, so callers test the
// result even in adventure mode.
AdventureLootInterface* MobDrops::adventure(const Character& unit) {
    return unit.character_manager != nullptr ? unit.character_manager->adventure_loot() : nullptr;
}

// The result can be empty for two reasons: a unit without a director gets it silently, while a
// director without a loot manager is reported as a fault.
ServiceRef<LootManagerInterface> MobDrops::find_loot_manager(const Character& unit) {
    // Outside a battle nothing drops; a battle hands its loot to its units through their director.
    if (unit.character_manager == nullptr) return {};
    ServiceRef<LootManagerInterface> loot = unit.character_manager->loot_manager();
    if (!loot) ConnectionFaults::missing("loot manager", "a unit's drops");
    return loot;
}

// Adventure mode uses its own wave count, but falls through to the director's wave when there is
// no adventure loot object. Without a director the wave is 0.
int64_t MobDrops::drop_wave(const Character& unit) {
    const GameManager* gm = unit.game_state();
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE) {
        if (const AdventureLootInterface* adv = adventure(unit)) return adv->wave_count();
    }
    return unit.character_manager != nullptr ? unit.character_manager->current_wave() : 0;
}

// Adds up coins owned, coins still pending with the loot manager and, in adventure mode, the loot
// held. For example 100 owned, 20 pending and two held entries of 5 give 130 before sanitizing.
double MobDrops::current_coins(const Character& unit, const LootManagerInterface* loot) {
    const GameManager* gm = unit.game_state();
    double coins = gm != nullptr ? static_cast<double>(gm->resources().coins) : 0.0;
    if (loot != nullptr) coins += static_cast<double>(loot->get_pending_coin_value());
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE) {
        if (const AdventureLootInterface* adv = adventure(unit)) {
            const engine::Array held = adv->current_loot();
            for (int64_t i = 0; i < held.size() && i < static_cast<int64_t>(ADVENTURE_LOOT_SIZES); ++i)
                coins += TagParser::number(held.get(i));
        }
    }
    return DropCalc::sanitize_current_coins(coins);
}

void MobDrops::spawn_coins(Character& unit, bool half, bool bounty) {
    // The pickups fall as a task of the unit; outside the scene tree there is no battle to drop into.
    if (unit.is_simulacrum || !unit.is_inside_tree()) return;
    GameManager* gm = unit.game_state();
    RNG* streams = unit.random();
    if (streams == nullptr) return;
    RNG& rng = *streams;
    const ServiceRef<LootManagerInterface> loot_ref = find_loot_manager(unit);
    LootManagerInterface* loot = loot_ref.get();
    const auto wave = drop_wave(unit);
    const bool adventure_mode = gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE;
    const bool turbo = gm != nullptr && gm->run().turbo_mode;
    const double difficulty = gm != nullptr ? gm->run().difficulty_mod : 0.0;
    const int64_t active_mobs = gm != nullptr ? gm->battle().active_mobs : 0;

    double chance = DropCalc::final_drop_chance(active_mobs + 1, static_cast<double>(wave));
    double gem_mult = 1.0;
    // Read before this drop is booked, so the payout does not reduce itself.
    const double coins = current_coins(unit, loot);
    if (turbo) chance *= DropCalc::TURBO_MULT;

    // During the final battle only the health potion can fall.
    if (gm != nullptr && gm->battle().active_final_boss) {
        // The roll stands first in the condition, so the stream advances by one draw even when
        // there is no loot manager.
        if (rng.randf(RNG::LOOT) < DropCalc::FINAL_BOSS_POTION_CHANCE && loot != nullptr)
            loot->spawn_loot(LootManagerInterface::HP_UP, 0, unit.get_global_position(), false);
        return;
    }

    const DropNames& names = drop_names();
    const DropCalc::Range range = DropCalc::coin_draw_range(unit.level);
    const double draw = rng.randf_range(RNG::LOOT, range.low, range.high);
    double x = DropCalc::coin_amount(draw, turbo, skill_tag(gm, names.coins_up),
                                     TagParser::number(unit.item_tags, names.idol_of_greed), difficulty);
    gem_mult *= DropCalc::gem_multiplier(TagParser::number(unit.item_tags, names.idol_of_skill));
    int64_t pickups = rng.randi_range(RNG::LOOT, DropCalc::MIN_PICKUPS, DropCalc::MAX_PICKUPS);
    const bool rewarding_boss = unit.is_boss && !unit.is_final_boss;
    if (rewarding_boss) x = DropCalc::boss_amount(x, unit.level);
    x = DropCalc::_sanitize_coin_drop_amount(x);
    // Leaves before the gem attempts too: an amount below 1 yields neither gems nor coins.
    if (x < 1.0) return;

    const engine::Vector2 position = unit.get_global_position();
    if (rewarding_boss && !half && loot != nullptr) {
        const bool endless = gm != nullptr && gm->run().game_mode == GameManager::ENDLESS;
        // These attempts come on top of the ordinary one below and do not depend on the drop
        // chance; a half drop skips them.
        const int64_t attempts = DropCalc::forced_gem_attempts(endless, difficulty);
        for (int64_t i = 0; i < attempts; ++i)
            loot->sg_try_drop(wave, static_cast<int64_t>(x), position, true, gem_mult);
    }

    // The death's own gem attempt; the roll is made for half drops too.
    const double r1 = rng.randf(RNG::LOOT);
    if (DropCalc::attempts_death_gem(half, r1 < chance, bounty, unit.is_boss) && loot != nullptr)
        loot->sg_try_drop(wave, static_cast<int64_t>(x), position, false, gem_mult);

    // The reduction comes after the gem attempt on purpose of order: gems are tested against the
    // unreduced chance, only the coin roll against the reduced one.
    const double reducer = DropCalc::get_average_coin_drop_mult(coins, x);
    chance = DropCalc::reduced_chance(chance, reducer);
    const double r2 = rng.randf(RNG::LOOT);
    if (!DropCalc::pays_coins(r2 < chance, half, bounty, unit.is_boss)) return;

    const double resource_coins =
        gm != nullptr ? TagParser::number(gm->run().active_map_mods, names.get_resource_coins) : 0.0;
    const int64_t value = DropCalc::payout(x, reducer, resource_coins, half, bounty, unit.is_boss);
    if (value < 1) return;

    const auto value_stat = static_cast<double>(value);
    // Statistics are recorded before the loot manager is checked, so they count even when no
    // pickup can be spawned.
    if (half) unit.store_special_stat("dropped_coins", value_stat);
    // A claimer that is gone only misses its statistic; the coins still fall.
    if (bounty)
        unit.send_special_character_special_stat(keys::status::BOUNTY_CLAIM, "bounty_value", value_stat);

    if (loot == nullptr) return;
    // Books the whole value before the first pickup exists. The task started below spawns against
    // this booking, so the two must use the same value.
    loot->reserve_coin_payout(value);

    // Picks the form of the payout, coin pickups or loot pickups; the value is the same either
    // way. Only the coin branch can make a further draw: 4 pickups with 3 extra split the value
    // into 7 pieces.
    const double r3 = rng.randf(RNG::LOOT);
    if (DropCalc::drops_coins_not_loot(r3, adventure_mode, half, bounty)) {
        const DropCalc::Range extra = DropCalc::extra_coin_pickups(unit.level);
        if (extra.high > 0.0)
            pickups +=
                rng.randi_range(RNG::LOOT, static_cast<int64_t>(extra.low), static_cast<int64_t>(extra.high));
        unit.start_task(_spread_pickups(unit, loot_ref, LootManagerInterface::COIN,
                                        DropCalc::split_of(value, pickups), COIN_PICKUP_FRAMES));
    } else {
        unit.start_task(_spread_pickups(
            unit, loot_ref, LootManagerInterface::LOOT,
            DropCalc::split_of(value, DropCalc::loot_pickup_count(pickups, value)), LOOT_PICKUP_FRAMES));
    }
}

// The loot reference and the split are taken by value because the coroutine outlives the call that
// started it. The unit is held by reference, which works because the task runs on that unit.
engine::Task MobDrops::_spread_pickups(Character& unit, ServiceRef<LootManagerInterface> loot, int64_t kind,
                                       DropCalc::Split values, int64_t frames_after) {
    // What is still booked for this drop; given back when the task ends early (its unit was freed).
    struct Booking {
        ServiceRef<LootManagerInterface> loot;
        int64_t left = 0;
        // Runs on every way out, including destruction of the suspended coroutine. After a
        // complete run nothing is left and it does nothing.
        ~Booking() {
            if (left <= 0) return;
            if (LootManagerInterface* manager = loot.get()) manager->release_coin_payout(left);
        }
    };
    // The reference is moved into the booking, so the code below must go through booking.loot.
    Booking booking{std::move(loot), values.count > 0 ? values.value : 0};
    for (int64_t i = 0; i < values.count; ++i) {
        const int64_t value = values.piece(i);
        // Fetched again for each piece, since the manager may disappear while the task waits
        // between frames.
        LootManagerInterface* manager = booking.loot.get();
        if (manager == nullptr) {
            booking.left = 0;
            co_return;
        }
        manager->spawn_reserved_loot(kind, value, unit.get_global_position(), false);
        // Must happen before the wait: if 10 is booked and a piece of 4 has fallen when the task
        // is destroyed, exactly 6 is released.
        booking.left -= value;
        for (int64_t f = 0; f < frames_after; ++f)
            co_await engine::next_frame();
    }
}

// The amount passed is 0, as the kind alone describes the pickup. A count of 0 or less spawns
// nothing.
void MobDrops::drop_potion(Character& unit, int64_t kind, int64_t count) {
    const ServiceRef<LootManagerInterface> loot = find_loot_manager(unit);
    if (!loot) return;
    for (int64_t i = 0; i < count; ++i)
        loot->spawn_loot(kind, 0, unit.get_global_position(), false);
}

void MobDrops::drop_item(Character& unit, int64_t count) {
    drop_potion(unit, LootManagerInterface::ITEM, count);
}

// --- the mob's drops and flight ------------------------------------------------------------------

void Character::spawn_coins(bool half, bool bounty) {
    MobDrops::spawn_coins(*this, half, bounty);
}

void Mob::drop_potion(int64_t kind, int64_t count) {
    MobDrops::drop_potion(*this, kind, count);
}

void Mob::drop_item(int64_t count) {
    MobDrops::drop_item(*this, count);
}

// With partial_exp a share of the normal experience is queued as a report, but never for a summon
// or without a director. The unit is made inactive and untargetable before the animation is
// chosen.
void Mob::running_away(bool partial_exp) {
    if (partial_exp && !is_summon && character_manager != nullptr)
        character_manager->queue_event_report("exp_distribute",
                                              _get_normal_exp_reward() * MobDrops::RUN_AWAY_EXP_SHARE);
    presence().set_animation_speed(speed_scale);
    presence().set_is_running(true);
    remove_aura_tags();
    active = false;
    presence().set_targetable(false);
    const std::string& current = get_current_animation();
    // An idle pose is replaced at once; any other animation stays current and the flight is queued
    // behind it.
    if (current == "idle" || current == "flying_idle") {
        play_animation("run_away");
    } else {
        queue_animation("run_away");
    }
}

} // namespace game
