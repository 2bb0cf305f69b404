#pragma once

// The battle's loot, faked for the tests: it keeps the books like the real one and records what falls.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/scene/node.h"
#include "interfaces/loot_manager_interface.h"

namespace game::testing {

// A loot manager that keeps the books like the real one (booked value, uncollected value) and records
// every pickup with the frame it fell in.
class FakeLootManager : public engine::Node, public LootManagerInterface {
public:
    FakeLootManager() : engine::Node("LootManager") { add_to_group(engine::StringName(GROUP)); }
    struct Pickup {
        int64_t kind, value;
        engine::Vector2 position;
        int64_t frame;
        bool reserved;
    };
    struct Gem {
        int64_t wave, coins;
        bool forced;
        double mult;
    };
    std::vector<Pickup> pickups;
    std::vector<Gem> gems;
    std::vector<int64_t> bookings, releases;
    int64_t booked = 0, uncollected = 0, frame = 0;

    void spawn_loot(int64_t kind, int64_t value, engine::Vector2 position, bool) override {
        pickups.push_back({kind, value, position, frame, false});
    }
    int64_t get_pending_coin_value() const override { return booked + uncollected; }
    void reserve_coin_payout(int64_t value) override {
        bookings.push_back(value);
        booked += value;
    }
    void spawn_reserved_loot(int64_t kind, int64_t value, engine::Vector2 position, bool) override {
        booked = std::max<int64_t>(booked - value, 0);
        uncollected += value;
        pickups.push_back({kind, value, position, frame, true});
    }
    void release_coin_payout(int64_t value) override {
        releases.push_back(value);
        booked = std::max<int64_t>(booked - value, 0);
    }
    void sg_try_drop(int64_t wave, int64_t coins, engine::Vector2, bool forced, double mult) override {
        gems.push_back({wave, coins, forced, mult});
    }

    void clear() {
        pickups.clear();
        gems.clear();
        bookings.clear();
        releases.clear();
        booked = uncollected = 0;
    }
    int64_t paid() const {
        int64_t total = 0;
        for (const Pickup& p : pickups)
            if (p.reserved) total += p.value;
        return total;
    }
    size_t count_gems(bool forced) const {
        return static_cast<size_t>(
            std::count_if(gems.begin(), gems.end(), [forced](const Gem& g) { return g.forced == forced; }));
    }
};

} // namespace game::testing
