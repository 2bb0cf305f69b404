#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "interfaces/pickup_services_interface.h"
#include "resources/item_resource.h"

namespace game {

class GameManager;
class LootPoolInterface;
class RNG;

// One pickup on the battlefield: coins, an HP potion, a skill gem, adventure loot, an item, a draught
// or an idol blueprint. It pops out on a short arc, lands and is collected once (pointer, pickup timer,
// autoplay, auto-pickup or the coin sweep); collecting applies its effect with what it held at that
// moment, plays its sound and pop, and returns it to its loot manager's pool. A pickup nobody took goes
// back unclaimed when its flashing ends. Its timers run on the engine clock: slow motion stretches
// them, the game speed does not.
class LootObject : public engine::Node2D {
public:
    enum Item : int64_t {
        NONE = -1,
        COIN = 0,
        HP_UP = 1,
        SKILL_GEM = 2,
        LOOT = 3,
        ITEM = 4,
        DRAUGHT = 5,
        BOSS_IDOL_BLUEPRINT = 6
    };
    enum class Phase { IDLE, FLYING, LANDED, COLLECTING };

    static constexpr std::string_view OBJECT_ART = "assets/sprites/objects/";
    static constexpr std::string_view BLUEPRINT_ART = "assets/sprites/items/idol_arts/idol_blueprint.png";
    static constexpr std::string_view HEALTH_ART = "assets/sprites/objects/hp_potion.png";
    static constexpr std::string_view DRAUGHT_ART = "assets/sprites/objects/draught.png";
    static constexpr std::array<std::string_view, 6> coin_arts{"coin_single", "coin_several",   "coin_many",
                                                               "coin_bag",    "coin_many_bags", "coin_chest"};
    static constexpr std::array<std::string_view, 7> skill_gem_arts{
        "skillgem_1", "skillgem_2", "skillgem_3", "skillgem_4", "skillgem_5", "skillgem_6", "skillgem_7"};
    static constexpr std::array<std::string_view, 6> loot_arts{"tiny_loot",  "small_loot", "med_loot",
                                                               "large_loot", "great_loot", "huge_loot"};
    // The adventure's loot tiers.
    static constexpr int64_t HUGE_LOOT_VALUE = 500;
    static constexpr int64_t GREAT_LOOT_VALUE = 250;
    static constexpr int64_t LARGE_LOOT_VALUE = 100;
    static constexpr int64_t MED_LOOT_VALUE = 50;
    static constexpr int64_t SMALL_LOOT_VALUE = 20;

    static constexpr double POTION_CHANCE = 0.025;
    static constexpr double SILENT_CHANCE = 0.5;
    static constexpr double COIN_TIMER_CHANCE = 0.95;
    static constexpr double FLIGHT_SECONDS = 0.45;
    static constexpr double POP_SECONDS = 0.3;
    static constexpr double FLASH_SECONDS = 3.0;
    static constexpr double CENTRE_X = 180.0;
    static constexpr float ARC_HEIGHT = 68.0f;
    static constexpr float HANDLE = 18.0f;
    static constexpr float TOUCH_RADIUS = 10.0f;
    static constexpr float MOBILE_TOUCH_SCALE = 3.0f;
    static constexpr double DRAUGHT_MIN = 0.04;
    static constexpr double DRAUGHT_MAX = 0.12;
    static constexpr double POTION_SHARE = 0.2;
    static inline const engine::Vector2 OFF_SCREEN{-100.0f, -100.0f};

    LootObject();
    const char* get_class_name() const override { return "LootObject"; }

    // --- Fields --------------------------------------------------------------------------------------
    int64_t value = 1;
    int64_t current_item = NONE;
    bool picked_up = false;
    int64_t loot_level = 0;
    bool auto_pickup = false;
    engine::Ref<ItemResource> item_resource;
    bool adventure_loot = false;
    // Set by the manager that made it: the manager, the game state, and whom the pickup answers to.
    LootPoolInterface* manager = nullptr;
    GameManager* game_manager = nullptr;
    // The game's random streams the pickup's rolls take.
    RNG* rng = nullptr;
    PickupServices services;

    engine::Signal<> loot_finished;

    void setup_loot();
    void landed();
    void pick_up(bool silent = false);
    void reset();

    // The art path chosen for the current kind and value ("" for none).
    const std::string& art() const { return art_; }
    Phase phase() const { return phase_; }
    double flash_time() const { return flash_time_; }
    double pickup_time() const { return pickup_time_; }
    bool is_flashing() const { return flashing_; }
    // Coin or loot value that went back to the pool uncollected (read by the manager on return).
    int64_t unclaimed_value() const { return unclaimed_value_; }
    engine::Vector2 flight_end() const { return flight_end_; }

    // The art name a coin, gem or loot of that value shows; loot also gives its tier.
    static std::string_view coin_art_for(int64_t value);
    static std::string_view skill_gem_art_for(int64_t value);
    static std::string_view loot_art_for(int64_t value, int64_t* level = nullptr);

protected:
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    struct Collected {
        int64_t kind = NONE;
        int64_t value = 0;
        engine::Ref<ItemResource> item;
        engine::Vector2 where;
        bool silent = false;
    };
    void apply_effect(const Collected& what);
    void play_pop(std::string_view animation);
    void finish_reset();
    GameManager* gm() const;
    // The handed streams, reported missing when the manager handed none.
    RNG* random() const;
    // The service, or null with the failed connection reported (what names it).
    template <class I> I* service(const ServiceRef<I>& ref, std::string_view what) const;

    Phase phase_ = Phase::IDLE;
    std::string art_;
    engine::Ref<engine::Texture> texture_;
    double flash_time_ = 0.0;
    double pickup_time_ = 0.0;
    bool flashing_ = false;
    double flash_elapsed_ = 0.0;
    double flight_elapsed_ = 0.0;
    double pop_elapsed_ = 0.0;
    bool popping_ = false;
    bool accepts_pointer_ = false;
    engine::Vector2 flight_start_;
    engine::Vector2 flight_end_;
    engine::Vector2 flight_mid_;
    int64_t unclaimed_value_ = 0;
    // Listed with the director as a coin on the field (until picked up or pooled).
    bool coin_listed_ = false;
    void unlist_coin();
    uint64_t life_ = 0;
};

} // namespace game
