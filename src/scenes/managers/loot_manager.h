#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/node_pool.h"
#include "interfaces/loot_manager_interface.h"
#include "interfaces/loot_pool_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "resources/item_resource.h"

namespace game {

class BattleStoreInterface;
class GameManager;
class LootObject;
class RNG;

// The one place battle loot comes into being (group "loot_manager"): coins, adventure loot, potions,
// draughts, items, skill gems and idol blueprints. It pools the pickups (first in, first out, never
// freed in battle), limits the cheap kinds on the field, keeps the books on coin value promised or lying
// on the field, and runs the skill-gem economy (per-wave and boss allowances, carry-over, a chance that
// follows the kill's coins and the player's skill points, a real-time cooldown).
class LootManager : public engine::Node2D, public LootManagerInterface, public LootPoolInterface {
public:
    static constexpr double REVISED_OVERFLOW_COIN_MULT = 0.01;
    static constexpr int64_t LOW_WAVE_CAP = 75;
    static constexpr int64_t MID_WAVE_CAP = 110;
    static constexpr int64_t HIGH_WAVE_CAP = 120;
    static constexpr int64_t SUPER_WAVE_CAP = 150;
    static constexpr int64_t INF_WAVE_CAP = 175;
    static constexpr int64_t SUPER_INF_WAVE_CAP = 250;
    static constexpr int64_t BOSS_LOW_CAP = 800;
    static constexpr int64_t BOSS_MID_CAP = 1600;
    static constexpr int64_t BOSS_HIGH_CAP = 1200;
    static constexpr int64_t BOSS_SUPER_CAP = 1000;
    static constexpr int64_t BOSS_INF_CAP = 800;
    static constexpr int64_t FIELD_LIMIT = 35;
    static constexpr double POTION_CHANCE = 0.025;
    static constexpr int64_t AUTO_PICKUP_WAVE = 35;
    static constexpr int64_t CARRY_BONUS_FROM = 80;
    static constexpr double CHANCE_CEILING = 0.35;
    // The older coin drop (discarding overflow without books) is off in this build.
    static constexpr bool USE_LEGACY_COIN_DROP_SYSTEM = false;

    using LootFactory = std::function<std::unique_ptr<LootObject>()>;
    using Clock = std::function<double()>;

    explicit LootManager(std::string name = "LootManager");
    ~LootManager() override;
    const char* get_class_name() const override { return "LootManager"; }

    // --- Scene settings ------------------------------------------------------------------------------
    LootFactory loot_scene;
    std::vector<engine::Ref<ItemResource>> possible_items;
    double sg_drop_cooldown_sec = 1.25;
    int64_t sg_chunk_min = 20;
    int64_t sg_chunk_max = 125;
    int64_t sg_run_cap = 0;
    // Seconds of real time (the tree's real clock; tests install their own).
    Clock now_seconds;
    // Found in the tree when not set.
    GameManager* game_manager = nullptr;
    // The store client (the daily run's board); none: the daily bonus is not given.
    BattleStoreInterface* store = nullptr;
    // The game's random streams the drops draw from; the gem amounts' own stream is seeded from their
    // base seed as they are handed over. Every pickup made, or to come, gets them.
    void set_random(RNG* rng);
    // The streams, reported missing when none were handed over.
    RNG* random() const;
    // Whom the pickups answer to when collected; every pickup, made or to come, gets them.
    void set_pickup_services(const PickupServices& services);
    const PickupServices& pickup_services() const { return pickup_services_; }

    // A pickup of a kind fell on the field; one was collected and took effect.
    engine::Signal<int64_t> loot_dropped;
    engine::Signal<int64_t> loot_collected;

    // --- LootManagerInterface ------------------------------------------------------------------------
    void spawn_loot(int64_t item_type, int64_t value, engine::Vector2 position, bool auto_pickup) override;
    int64_t get_pending_coin_value() const override;
    void reserve_coin_payout(int64_t value) override;
    void spawn_reserved_loot(int64_t item_type, int64_t value, engine::Vector2 position,
                             bool auto_pickup = false) override;
    void release_coin_payout(int64_t value) override;
    void sg_try_drop(int64_t wave, int64_t coin_amount, engine::Vector2 position, bool forced = false,
                     double gem_multiplier = 1.0) override;

    // spawn_loot with the "value already tracked" flag.
    void spawn_loot_tracked(int64_t item_type, int64_t value, engine::Vector2 position, bool auto_pickup,
                            bool value_already_tracked);
    void resolve_coin_payout(int64_t value) override;
    engine::Vector2 loot_pool_position() const override { return get_global_position(); }
    void pickup_collected(int64_t kind) override { loot_collected.emit(kind); }
    void loot_ready(LootObject* pickup);

    int64_t sg_wave_cap(int64_t wave) const;
    int64_t sg_boss_wave_cap(int64_t wave) const;
    double sg_difficulty_factor() const;
    double sg_drop_chance(int64_t coin_count) const;
    int64_t sg_drop_amount(int64_t coin_count);
    int64_t sg_boss_drop_amount(int64_t coin_count);
    double sg_skill_point_bonus() const;
    void sg_on_new_run();

    // Both sides clamped to 0 .. the hard cap; the cap when the sum reaches it.
    static int64_t saturating_coin_sum(int64_t a, int64_t b);
    static int64_t clamp_coins(int64_t value);

    // --- Books, for the HUD and the tests ------------------------------------------------------------
    int64_t pending_coin_value() const { return pending_coin_value_; }
    engine::Vector2 pending_coin_position() const { return pending_coin_position_; }
    double overflow_coin_fraction() const { return overflow_coin_fraction_; }
    int64_t uncollected_coin_value() const { return uncollected_coin_value_; }
    int64_t reserved_coin_value() const { return reserved_coin_value_; }
    int64_t sg_wave() const { return sg_wave_; }
    int64_t sg_awarded_this_wave() const { return sg_awarded_this_wave_; }
    int64_t sg_boss_awarded_this_wave() const { return sg_boss_awarded_this_wave_; }
    int64_t sg_awarded_this_run() const { return sg_awarded_this_run_; }
    int64_t sg_carry() const { return sg_carry_; }
    void set_sg_carry(int64_t carry) { sg_carry_ = carry; }
    const std::vector<LootObject*>& field() const { return current_items_; }
    size_t idle_count() const { return pickups_.waiting_count(); }
    size_t pool_size() const { return pickups_.made_count(); }
    // The generator of the gem amounts (a seeded stream of its own).
    engine::RandomNumberGenerator& gem_rng() { return gem_rng_; }

protected:
    void _enter_tree() override;

private:
    GameManager* gm() const;
    // The adventure's wave count as the skill-gem wave, in adventure mode.
    void _continue_adventure_wave();
    void store_overflow(int64_t value, engine::Vector2 position);
    void sg_sync_wave(int64_t wave, double multiplier);
    LootObject* take_pickup();
    double now() const;

    std::vector<LootObject*> current_items_;
    // The pickup idle longest is the next one used.
    engine::NodePool<LootObject> pickups_;
    int64_t pending_coin_value_ = 0;
    engine::Vector2 pending_coin_position_;
    double overflow_coin_fraction_ = 0.0;
    int64_t uncollected_coin_value_ = 0;
    int64_t reserved_coin_value_ = 0;
    int64_t sg_wave_ = -1;
    int64_t sg_awarded_this_wave_ = 0;
    int64_t sg_boss_awarded_this_wave_ = 0;
    int64_t sg_awarded_this_run_ = 0;
    double sg_next_drop_time_ = 0.0;
    int64_t sg_carry_ = 0;
    double sg_wave_mult_ = 1.0;
    engine::RandomNumberGenerator gem_rng_;
    PickupServices pickup_services_;
    RNG* rng_ = nullptr;
};

} // namespace game
