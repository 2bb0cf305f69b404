#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"

namespace game {

// One place of the node map's chart: what entering it opens, the battle map of a battle, its row
// (0 at the bottom, 11 at the top) and column (0 to 4), its place on the chart, the nodes one row
// higher that paths reach from it, and whether the player picked it last. Links only climb, so the
// chart's nodes never hold each other in a loop.
class MapNode : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "MapNode"; }

    enum Type : int64_t {
        NOT_ASSIGNED = 0,
        BATTLE = 1,
        SHOP = 2,
        EVENT = 3,
        CHANCE_MEETING = 4,
        CAMP = 5,
        FINAL_BATTLE = 6,
    };
    static constexpr int64_t TYPE_COUNT = 7;

    // The value of a biome is the index of the battle map a battle on the node is fought on.
    enum Biome : int64_t {
        NO_BIOME = 0,
        FOREST = 1,
        CANYON = 2,
        CAVES = 3,
        TEMPLE = 4,
        FORTRESS = 5,
    };
    static constexpr int64_t BIOME_COUNT = 6;

    int64_t type = NOT_ASSIGNED;
    int64_t biome = NO_BIOME;
    int64_t row = 0;
    int64_t column = 0;
    engine::Vector2 position;
    // Every step a path took from here; two paths taking the same step list its node twice.
    std::vector<engine::Ref<MapNode>> next_nodes;
    bool selected = false;

    // Whether `node` is among the next nodes.
    bool leads_to(const MapNode* node) const {
        for (const engine::Ref<MapNode>& next : next_nodes)
            if (next.get() == node) return true;
        return false;
    }
};

} // namespace game
