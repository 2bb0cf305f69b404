#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"

namespace game {

class BattleScene;
class ItemManagerInterface;
class RosterSheetHost;

// What the battle HUD asks of the tavern it slides open and shut (the shop, and the roster beside it).
// The tavern emits `new_time` with the seconds elapsed in its restock cycle (0 to 60).
class TavernInterface {
public:
    static constexpr const char* GROUP = groups::TAVERN;
    virtual ~TavernInterface() = default;
    // The classes the shop may offer (class record keys); refresh() draws a new offer from them.
    virtual void update_hero_list(const std::vector<std::string>& hero_list) = 0;
    virtual std::vector<std::string> hero_list() const = 0;
    virtual void refresh() = 0;
    // Free refreshes granted.
    virtual void update_refreshes(int64_t amount) = 0;
    // Stops or resumes the restock clocks.
    virtual void pause_timer(bool paused) = 0;
    // Puts the roster in at once.
    virtual void skip_to_roster() = 0;
    // Hides the shop and shows the roster alone (an adventure battle).
    virtual void only_show_roster() = 0;
    // Clears the temporary purchases and takes the roster out.
    virtual void hide_tavern() = 0;
    // Back from a battle: the shop is restored.
    virtual void left_battle() = 0;
    // The battle the HUD is shown over (its director places the hired heroes, its item bar takes the
    // bought items); none out of battle.
    virtual void set_battle(BattleScene* /*battle*/) {}
    // The HUD that made the tavern, on which the roster opens its sheets.
    virtual void set_sheet_host(RosterSheetHost* /*host*/) {}
    // The item manager of the screen the tavern is opened on outside battle (the route screen's, the
    // base's), which takes the bought items there.
    virtual void set_screen_items(ServiceRef<ItemManagerInterface> /*items*/) {}

    engine::Signal<int64_t> new_time;
};

// Keeps what it was asked; the HUD works without a tavern.
class NullTavern : public TavernInterface {
public:
    std::vector<std::string> heroes;
    int64_t refreshes = 0;
    int64_t refreshed = 0;
    bool paused = false;
    void update_hero_list(const std::vector<std::string>& hero_list) override { heroes = hero_list; }
    std::vector<std::string> hero_list() const override { return heroes; }
    void refresh() override { ++refreshed; }
    void update_refreshes(int64_t amount) override { refreshes += amount; }
    void pause_timer(bool p) override { paused = p; }
    void skip_to_roster() override {}
    void only_show_roster() override {}
    void hide_tavern() override {}
    void left_battle() override {}
};

} // namespace game
