#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/string_name.h"
#include "engine/core/weak_ref.h"
#include "interfaces/battle_event_kind.h"

namespace game {

class Character;
class GameManager;
class Hero;
class Mob;

// The battle's event reports, gathered into batches. A report adds to its name's sum; each fixed tick
// a batch takes the sums gathered so far, tells the game state each one, and hands them to every
// active hero and mob, at most a budget of units a tick (a big field takes several ticks). A report
// made while a batch is handed out goes to the next one.
class BattleEventBatcher {
public:
    static constexpr int64_t DEFAULT_DELIVERIES_PER_TICK = 80;

    BattleEventBatcher();

    void queue(std::string_view event_name, double value);
    // One tick: starts a batch if none is being handed out, then serves up to the budget of units.
    void deliver(const std::vector<Hero*>& heroes, const std::vector<Mob*>& mobs, GameManager* gm);

    int64_t deliveries_per_tick() const { return max_deliveries_per_tick_; }
    void set_deliveries_per_tick(int64_t budget) { max_deliveries_per_tick_ = budget; }
    int64_t deliveries_last_tick() const { return deliveries_last_tick_; }

private:
    void _start_batch(const std::vector<Hero*>& heroes, const std::vector<Mob*>& mobs, GameManager* gm);

    int64_t max_deliveries_per_tick_ = DEFAULT_DELIVERIES_PER_TICK;
    // Every event name the battle has reported, interned with its kind, with its sum since the last
    // batch; the names of the coming batch in the order of their first report. Names are kept, so a
    // battle of known events reports without allocating; an interned text stays where it is, so a
    // name handed to a reaction stays valid while that reaction reports a new one.
    struct Named {
        engine::StringName name;
        BattleEventKind kind = BattleEventKind::OTHER;
    };
    std::vector<Named> names_;
    std::vector<double> sums_;
    std::vector<char> listed_;
    std::vector<size_t> order_;
    bool pending_ = false;
    bool queue_active_ = false;
    // The batch being handed out: its sums (name index, sum), the same for every character, and the
    // characters it goes to.
    std::vector<std::pair<size_t, double>> batch_;
    std::vector<engine::WeakRef<Character>> units_;
    size_t cursor_ = 0;
    int64_t deliveries_last_tick_ = 0;
};

} // namespace game
