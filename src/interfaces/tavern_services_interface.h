#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"

namespace game {

class AudioManagerInterface;
class BattleScene;
class GameManager;

class ItemManagerInterface;
class ItemResource;

} // namespace game

namespace engine {
class Node;
class TextureCache;
} // namespace engine

namespace game {

// Where the roster opens a hero's sheet: above the open tavern, on the window layer of the HUD that
// made the tavern.
class RosterSheetHost {
public:
    virtual ~RosterSheetHost() = default;
    virtual void show_roster_sheet(std::unique_ptr<engine::Node> sheet) = 0;
};

// What the tavern's hero cards ask of the running battle: placing a hired hero, and counting the
// heroes of a class.
class TavernBattleInterface {
public:
    virtual ~TavernBattleInterface() = default;
    // Puts the hero into the battle; false when it found no place (the hire is then undone).
    virtual bool place_hero(const engine::Dictionary& hero) = 0;
    // Active heroes whose class name is class_name.
    virtual int64_t get_hero_class_count(std::string_view class_name) const = 0;
};

// What the tavern asks of the adventure's run state: its free refreshes, the tavern's save record,
// the party's item names and skills, and the save and load notices.
class TavernAdventureInterface {
public:
    virtual ~TavernAdventureInterface() = default;
    virtual int64_t free_refreshes() const = 0;
    // Takes one free refresh; false when none is left.
    virtual bool spend_free_refresh() = 0;
    // Adds refreshes; amounts of 0 or less are ignored.
    virtual void add_free_refreshes(int64_t amount) = 0;
    virtual engine::Dictionary tavern_dict() const = 0;
    virtual void set_tavern_dict(const engine::Dictionary& record) = 0;
    virtual std::vector<std::string> item_array() const = 0;
    virtual void append_item(const std::string& item_name) = 0;
    virtual engine::Dictionary adventure_skills() const = 0;

    // Emitted at the start of every adventure save, and when a saved adventure is loaded.
    engine::Signal<> saving_game;
    engine::Signal<> loading_game;
};

// The adventure's tavern state while the game has no adventure service: a plain record.
class TavernAdventureState : public TavernAdventureInterface {
public:
    int64_t refreshes = 0;
    engine::Dictionary record;
    std::vector<std::string> items;
    engine::Dictionary skills;

    int64_t free_refreshes() const override { return refreshes; }
    bool spend_free_refresh() override {
        if (refreshes <= 0) return false;
        --refreshes;
        return true;
    }
    void add_free_refreshes(int64_t amount) override {
        if (amount > 0) refreshes += amount;
    }
    engine::Dictionary tavern_dict() const override { return record; }
    void set_tavern_dict(const engine::Dictionary& r) override { record = r; }
    std::vector<std::string> item_array() const override { return items; }
    void append_item(const std::string& item_name) override { items.push_back(item_name); }
    engine::Dictionary adventure_skills() const override { return skills; }
};

// The party list beside the shop. The roster screen is built elsewhere; until it lands the tavern
// slides a stand-in that only reports that it has moved.
class TavernRosterInterface {
public:
    virtual ~TavernRosterInterface() = default;
    virtual void slide_in(bool instant) = 0;
    virtual void slide_out(bool instant) = 0;
    virtual bool is_in() const = 0;
    // The battle whose heroes the roster lists (none: the stored party).
    virtual void set_battle(BattleScene* /*battle*/) {}
    // The HUD the roster's sheets open on (it outlives the roster it holds).
    virtual void set_sheet_host(RosterSheetHost* /*host*/) {}
    // A slide has ended.
    engine::Signal<> done_moving;
};

// What an offer card asks of the shop it sells for: the game state and the sounds the shop was made
// with, the battle, the item manager and the adventure of the moment (each may be absent), and the
// shop's own bookkeeping of a sale.
class TavernCardHost {
public:
    virtual ~TavernCardHost() = default;
    virtual GameManager* card_game() = 0;
    virtual AudioManagerInterface* card_audio() = 0;
    virtual TavernBattleInterface* card_battle() = 0;
    virtual ItemManagerInterface* card_item_manager() = 0;
    virtual TavernAdventureInterface* card_adventure() = 0;
    // A hero card sold its hero.
    virtual void bought_hero(const engine::Dictionary& char_dict, int64_t purchase_row) = 0;
    // An item card sold or gave away a buy-once item.
    virtual void remove_item(const engine::Ref<ItemResource>& target_item) = 0;
    // Where the cards load their art (null: not handed over, a fault).
    virtual engine::TextureCache* card_textures() = 0;
};

} // namespace game
