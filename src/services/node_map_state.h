#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/random/random_number_generator.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/tavern_services_interface.h"

namespace game {

class RNG;

// The node map's state that outlives its screen: the screen is freed when a battle starts, and the
// chart it was playing lives here for the whole process until the run ends. It also is the run of the
// node map as its battles and its shop see it: a few waves at a difficulty that rises with every
// battle, the items its shop sold (which the battles' item bar holds), the loot of the last battle,
// and the generator every draw of the node map comes from, seeded from the adventure stream so that a
// seed replays a chart.
class NodeMapState : public AdventureBattleState,
                     public AdventureLootInterface,
                     public TavernAdventureInterface {
public:
    // Waves of a battle fought on the node map.
    static constexpr int64_t BATTLE_WAVES = 5;
    static constexpr int64_t LOOT_SIZES = 6;

    // The chart being played, as the screen stores it: the chart's dictionary form, the icons'
    // availability in icon order, and how many nodes the party has entered on it.
    struct StoredMap {
        engine::Array chart;
        std::vector<bool> icon_availability;
        int64_t rows_passed = 0;
    };

    // `rng`: the game's random streams, from which the chart's own generator is seeded.
    explicit NodeMapState(std::shared_ptr<RNG> rng = nullptr);

    const std::optional<StoredMap>& stored_map() const { return stored_; }
    void store_map(StoredMap map) { stored_ = std::move(map); }
    void forget_map() { stored_.reset(); }

    // The draws of the charts, the events and shops picked, the party members they name and the
    // coin flips.
    engine::RandomNumberGenerator& rng();

    // A battle entered on the node map is about to start (set by the map as it leaves for the battle).
    bool battle_pending = false;
    // The adventure state of the battle scene being made in the given frame: this state for the battle
    // the map started (asked for as often as the scene likes while it is made), null for any other.
    AdventureBattleInterface* take_battle(uint64_t frame);
    bool map_battle_running() const { return map_battle_; }
    void end_map_battle() { map_battle_ = false; }
    // Forgets the chart, the battle, the items and the loot (not the generator).
    void reset();

    // --- What a battle of the node map reads as its adventure
    int64_t wave_count() const override { return AdventureBattleState::wave_count(); }
    engine::Array current_loot() const override { return loot_; }

    // --- What the shop's item buttons reach: the run's items are the battles' items
    std::vector<std::string> item_array() const override { return items; }
    void append_item(const std::string& item_name) override { items.push_back(item_name); }
    int64_t free_refreshes() const override { return 0; }
    bool spend_free_refresh() override { return false; }
    void add_free_refreshes(int64_t) override {}
    engine::Dictionary tavern_dict() const override { return tavern_record_; }
    void set_tavern_dict(const engine::Dictionary& record) override { tavern_record_ = record; }
    engine::Dictionary adventure_skills() const override { return {}; }

private:
    std::optional<StoredMap> stored_;
    bool map_battle_ = false;
    uint64_t battle_frame_ = 0;
    bool rng_seeded_ = false;
    engine::RandomNumberGenerator rng_{0};
    engine::Array loot_;
    engine::Dictionary tavern_record_;
    std::shared_ptr<RNG> streams_;
};

} // namespace game
