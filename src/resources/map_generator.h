#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/ref_counted.h"
#include "engine/random/random_number_generator.h"
#include "resources/map_node.h"

namespace game {

// Builds the node map's chart: twelve rows of five nodes, two to four paths that climb from a row of
// starting battles through rows of drawn node types to one camp and one final battle, laid so that no
// two steps between the same rows cross. Every draw comes from the generator it is given.
class MapGenerator {
public:
    using Row = std::vector<engine::Ref<MapNode>>;
    using Chart = std::vector<Row>;

    static constexpr float X_DIST = 64.0f;
    static constexpr float Y_DIST = 64.0f;
    static constexpr int64_t MIN_STARTING_POINTS = 2;
    static constexpr int64_t MAX_STARTING_POINTS = 4;
    static constexpr float PLACEMENT_RANDOMNESS = 0.0f;
    static constexpr int64_t ROWS = 12;
    static constexpr int64_t MAP_WIDTH = 5;
    // The camp's and the final battle's column: floor(5 x 0.5).
    static constexpr int64_t MIDDLE_COLUMN = MAP_WIDTH / 2;
    // A camp is never drawn below this row.
    static constexpr int64_t FIRST_CAMP_ROW = 3;

    // The drawn types in the order they are tried, and their relative weights (only the ratios
    // matter; a chance meeting weighs nothing and is never drawn).
    struct Weight {
        int64_t type;
        double weight;
    };
    static constexpr std::array<Weight, 5> random_map_type_weight{{{MapNode::BATTLE, 0.45},
                                                                   {MapNode::SHOP, 0.15},
                                                                   {MapNode::EVENT, 0.3},
                                                                   {MapNode::CHANCE_MEETING, 0.0},
                                                                   {MapNode::CAMP, 0.15}}};

    explicit MapGenerator(engine::RandomNumberGenerator& rng) : rng_(rng) {}

    // A new chart, kept as map_data and returned.
    const Chart& generate_map();
    Chart map_data;

    // The dictionary form of a chart: rows of node dictionaries ("type", "biome", "row", "column",
    // "position", "selected", "next_nodes" as (row, column) vectors, double entries kept); a missing
    // node stays null in its place.
    static engine::Array map_to_dict_array(const Chart& chart);
    // A chart of new nodes from the dictionary form. Missing keys take their defaults (the entry's
    // own row and column index for "row" and "column"); a type or biome out of range is not assigned;
    // a link outside the chart read, or to a missing entry, is skipped without a message.
    static Chart dict_array_to_map(const engine::Array& rows);

    // The node at (row, column) of a chart, or null.
    static MapNode* node_at(const Chart& chart, int64_t row, int64_t column);
    // Whether any node of the row below has `node` among its next nodes and the given type.
    static bool node_has_parent_of_type(const Chart& chart, const MapNode& node, int64_t type);

private:
    void _generate_initial_grid();
    std::vector<int64_t> _get_random_starting_points();
    bool _would_cross_path(int64_t row, int64_t column, int64_t target_column) const;
    void _setup_connection(int64_t row, int64_t column);
    void _setup_final_node();
    void _setup_map_types();
    void _set_node_randomly(MapNode& node);
    int64_t _pick_weighted_type(const std::vector<Weight>& candidates);

    engine::RandomNumberGenerator& rng_;
};

} // namespace game
