#pragma once

#include <cstdint>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "interfaces/floating_text_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class Node2D;
}

namespace game {

class AdventureLootInterface;
class AudioManagerInterface;
class BattleStoreInterface;
class ItemResource;
class LootObject;

// What a battle pickup asks of the battle director when it is collected.
class PickupDirectorInterface {
public:
    virtual ~PickupDirectorInterface() = default;
    // Every active hero heals that share of its maximum health.
    virtual void picked_up_hp_potion(double share) = 0;
    // Idol choices waiting for the player.
    virtual int64_t idols_waiting_count() const = 0;
    // Queues an idol choice (shows it at once when show_hud); true when one was queued.
    virtual bool add_idol(bool show_hud) = 0;
    // The adventure's wave count and loot, which collected loot adds to; null: none.
    virtual AdventureLootInterface* adventure_loot() const { return nullptr; }
    // A coin landed on the field, for a unit's coin collection to take; it leaves the battle's list
    // again as it is picked up or goes back to the pool.
    virtual void coin_landed(LootObject* coin) = 0;
    virtual void coin_gone(const LootObject* coin) = 0;
};

// What a pickup asks of the battle HUD.
class PickupHudInterface {
public:
    virtual ~PickupHudInterface() = default;
    virtual void got_skill_gem(engine::Vector2 from, int64_t value) = 0;
    // Flies the blueprint to the idol button, revealing the button when asked.
    virtual void got_boss_idol_blueprint(engine::Vector2 from, bool reveal) = 0;
};

// What an item pickup asks of the item bar.
class PickupItemsInterface {
public:
    virtual ~PickupItemsInterface() = default;
    virtual void add_item(const engine::Ref<ItemResource>& item) = 0;
    virtual void add_icons() = 0;
};

// What a pickup tells the battle tutorial while its lesson is pending.
class PickupTutorialInterface {
public:
    virtual ~PickupTutorialInterface() = default;
    virtual void set_item_scene(engine::Node2D* pickup) = 0;
    // The boss's telegraphed attack whose lesson the next trigger_tutorial shows.
    virtual void set_boss_attack(engine::Node2D* attack) = 0;
    virtual void trigger_tutorial() = 0;
};

// Whom a battle pickup answers to when it is collected: the battle's director, HUD, item bar, lessons
// and floating texts, handed to every pickup by the loot manager that made it. Each is held weakly:
// the HUD outlives a battle, the rest go with the battle scene.
struct PickupServices {
    ServiceRef<PickupDirectorInterface> director;
    ServiceRef<PickupHudInterface> hud;
    ServiceRef<PickupItemsInterface> items;
    ServiceRef<PickupTutorialInterface> tutorial;
    ServiceRef<FloatingTextInterface> texts;
    // The battle's sound service and store client (not owned; the battle's context).
    AudioManagerInterface* audio = nullptr;
    BattleStoreInterface* store = nullptr;
};

} // namespace game
