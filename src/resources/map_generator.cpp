/*
 * Builds a chart of linked nodes and converts charts to and from plain arrays and dictionaries.
 * Generation runs in a fixed order: a full grid, then one climbing path per starting column, then
 * the joining of all paths at the top, then the types. Types come last because they depend on the
 * finished links, and a node that no path reaches stays unassigned. All steps work on map_data and
 * share one generator, so adding, removing or reordering a draw changes every later result.
 * Reading a stored chart needs two passes, since links point to nodes of later rows.
 */
#include "resources/map_generator.h"

#include <algorithm>

#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "engine/core/vector2i.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::Ref;
using engine::Variant;
using engine::Vector2;
using engine::Vector2i;

namespace {

const engine::StringName K_TYPE("type");
const engine::StringName K_BIOME("biome");
const engine::StringName K_ROW("row");
const engine::StringName K_COLUMN("column");
const engine::StringName K_POSITION("position");
const engine::StringName K_SELECTED("selected");
const engine::StringName K_NEXT("next_nodes");

// A whole number read from the dictionary form inside [low, high), else the fallback.
int64_t whole_in(const Variant& v, int64_t low, int64_t high, int64_t fallback) {
    return v.is_int() && v.as_int() >= low && v.as_int() < high ? v.as_int() : fallback;
}

} // namespace

// Returns null both outside the chart and for an empty entry. The column is checked against its
// own row, as rows read from stored data may differ in length.
MapNode* MapGenerator::node_at(const Chart& chart, int64_t row, int64_t column) {
    if (row < 0 || column < 0 || row >= int64_t(chart.size())) return nullptr;
    const Row& r = chart[size_t(row)];
    return column < int64_t(r.size()) ? r[size_t(column)].get() : nullptr;
}

bool MapGenerator::node_has_parent_of_type(const Chart& chart, const MapNode& node, int64_t type) {
    // A row equal to the chart's size is accepted, because only the row below the node is read.
    if (node.row <= 0 || node.row > int64_t(chart.size())) return false;
    for (const Ref<MapNode>& parent : chart[size_t(node.row - 1)])
        if (parent && parent->type == type && parent->leads_to(&node)) return true;
    return false;
}

const MapGenerator::Chart& MapGenerator::generate_map() {
    _generate_initial_grid();
    for (const int64_t column : _get_random_starting_points()) {
        int64_t current = column;
        for (int64_t row = 0; row < ROWS - 1; ++row) {
            _setup_connection(row, current);
            // The link just added is at the back, even when the node already had links from
            // earlier paths, so the path goes on from its own step.
            current = map_data[size_t(row)][size_t(current)]->next_nodes.back()->column;
        }
    }
    _setup_final_node();
    _setup_map_types();
    return map_data;
}

void MapGenerator::_generate_initial_grid() {
    // Drops the previous chart, so a pointer from node_at into it must not be kept across a new
    // generation.
    map_data.assign(size_t(ROWS), Row());
    for (int64_t row = 0; row < ROWS; ++row) {
        Row& nodes = map_data[size_t(row)];
        for (int64_t column = 0; column < MAP_WIDTH; ++column) {
            Ref<MapNode> node = engine::make_ref<MapNode>();
            node->row = row;
            node->column = column;
            // Two separate statements fix the order of the draws, which C++ leaves open for
            // function arguments. Both are drawn even while PLACEMENT_RANDOMNESS is 0, so changing
            // that constant does not shift later draws.
            const float u = float(rng_.randf());
            const float v = float(rng_.randf());
            // The top row stands a double step above the camp.
            const int64_t height = row == ROWS - 1 ? row + 1 : row;
            // Higher rows have a smaller y: row 10 lies at -640 and the top row, counted as 12, at
            // -768.
            node->position = Vector2(float(column) * X_DIST, -float(height) * Y_DIST) +
                             Vector2(u, v) * PLACEMENT_RANDOMNESS;
            nodes.push_back(node);
        }
    }
}

// Draws without putting back, so the starting columns are distinct and the paths begin at two to
// four different nodes.
std::vector<int64_t> MapGenerator::_get_random_starting_points() {
    const int64_t count = rng_.randi_range(MIN_STARTING_POINTS, MAX_STARTING_POINTS);
    std::vector<int64_t> free;
    for (int64_t column = 0; column < MAP_WIDTH; ++column)
        free.push_back(column);
    std::vector<int64_t> points;
    for (int64_t i = 0; i < count && !free.empty(); ++i) {
        const size_t pick = size_t(rng_.randi_range(0, int64_t(free.size()) - 1));
        points.push_back(free[pick]);
        free.erase(free.begin() + std::ptrdiff_t(pick));
    }
    return points;
}

// Steps are at most one column wide, so only the neighbour on the side of the step can cross it. A
// step from column 1 to 2 crosses a link from column 2 to 1; two links that meet in the same
// column do not count as crossing.
bool MapGenerator::_would_cross_path(int64_t row, int64_t column, int64_t target) const {
    if (target > column) {
        if (const MapNode* right = node_at(map_data, row, column + 1))
            for (const Ref<MapNode>& next : right->next_nodes)
                if (next->column < target) return true;
    } else if (target < column) {
        if (const MapNode* left = node_at(map_data, row, column - 1))
            for (const Ref<MapNode>& next : left->next_nodes)
                if (next->column > target) return true;
    }
    return false;
}

void MapGenerator::_setup_connection(int64_t row, int64_t column) {
    // A straight step never crosses, so the redrawing ends.
    int64_t target = 0;
    do {
        // Clamping folds the draw beyond an edge back on to it: from column 0 the draws -1 and 0
        // both give 0, so going straight up is twice as likely there as moving inward.
        target = std::clamp<int64_t>(rng_.randi_range(column - 1, column + 1), 0, MAP_WIDTH - 1);
    } while (_would_cross_path(row, column, target));
    // A step that an earlier path already took is added again, so next_nodes may hold the same
    // node twice.
    map_data[size_t(row)][size_t(column)]->next_nodes.push_back(map_data[size_t(row + 1)][size_t(target)]);
}

// Runs after all paths are laid and replaces their last two steps. The types set here also keep
// the camp and the final battle out of the random assignment, which handles only unassigned nodes.
void MapGenerator::_setup_final_node() {
    const Ref<MapNode> camp = map_data[size_t(ROWS - 2)][size_t(MIDDLE_COLUMN)];
    const Ref<MapNode> final_node = map_data[size_t(ROWS - 1)][size_t(MIDDLE_COLUMN)];
    for (const Ref<MapNode>& node : map_data[size_t(ROWS - 2)])
        node->next_nodes.clear();
    // Only nodes on a path have links at this point, so the others stay unconnected. Replacing the
    // whole list also reduces several links to one, and such a link may span two columns.
    for (const Ref<MapNode>& node : map_data[size_t(ROWS - 3)])
        if (!node->next_nodes.empty()) node->next_nodes = {camp};
    camp->next_nodes = {final_node};
    camp->type = MapNode::CAMP;
    final_node->type = MapNode::FINAL_BATTLE;
    final_node->biome = MapNode::FORTRESS;
}

void MapGenerator::_setup_map_types() {
    for (const Ref<MapNode>& node : map_data[0]) {
        // A bottom node without links is on no path and keeps its unassigned type.
        if (node->next_nodes.empty()) continue;
        node->type = MapNode::BATTLE;
        node->biome = MapNode::FOREST;
    }
    // Row by row, so every parent of a node has its type before the node's own is drawn.
    for (const Row& row : map_data)
        for (const Ref<MapNode>& node : row)
            for (const Ref<MapNode>& next : node->next_nodes)
                if (next->type == MapNode::NOT_ASSIGNED) _set_node_randomly(*next);
}

// Excludes a camp before FIRST_CAMP_ROW and a camp or shop directly after a parent of the same
// type. A battle can always be drawn, so the candidates never run out.
void MapGenerator::_set_node_randomly(MapNode& node) {
    std::vector<Weight> candidates(random_map_type_weight.begin(), random_map_type_weight.end());
    const bool camp_parent = node_has_parent_of_type(map_data, node, MapNode::CAMP);
    const bool shop_parent = node_has_parent_of_type(map_data, node, MapNode::SHOP);
    std::erase_if(candidates, [&](const Weight& w) {
        if (w.type == MapNode::CAMP) return node.row < FIRST_CAMP_ROW || camp_parent;
        if (w.type == MapNode::SHOP) return shop_parent;
        return false;
    });
    node.type = _pick_weighted_type(candidates);
    // Only a battle gets a biome here. The draw includes both ends and any number between them, so
    // the order of the biome constants matters.
    if (node.type == MapNode::BATTLE) node.biome = rng_.randi_range(MapNode::FOREST, MapNode::TEMPLE);
}

// Weights are summed afresh, so the ones left keep their ratios after exclusions. Without the camp
// the total is 0.9; an x of 0.5 passes the battle's 0.45 and stops at the shop's 0.6.
int64_t MapGenerator::_pick_weighted_type(const std::vector<Weight>& candidates) {
    double total = 0.0;
    for (const Weight& w : candidates)
        total += w.weight;
    const double x = rng_.randf() * total;
    double running = 0.0;
    for (const Weight& w : candidates) {
        running += w.weight;
        if (x <= running) return w.type;
    }
    // Unreachable with x below the total; the heaviest first candidate stands in.
    return candidates.empty() ? MapNode::BATTLE : candidates.front().type;
}

Array MapGenerator::map_to_dict_array(const Chart& chart) {
    Array rows;
    for (const Row& row : chart) {
        Array nodes;
        for (const Ref<MapNode>& node : row) {
            if (!node) {
                // The null keeps the later nodes at their column index, on which the stored links
                // rely.
                nodes.push_back(Variant());
                continue;
            }
            Dictionary d;
            d.set(K_TYPE, node->type);
            d.set(K_BIOME, node->biome);
            d.set(K_ROW, node->row);
            d.set(K_COLUMN, node->column);
            d.set(K_POSITION, node->position);
            d.set(K_SELECTED, node->selected);
            Array next;
            // A link is stored as its target's own row and column, with the row in x. These fields
            // must match the target's place in the chart, because reading looks the target up by
            // index.
            for (const Ref<MapNode>& n : node->next_nodes)
                next.push_back(Vector2i(int32_t(n->row), int32_t(n->column)));
            d.set(K_NEXT, next);
            nodes.push_back(d);
        }
        rows.push_back(nodes);
    }
    return rows;
}

MapGenerator::Chart MapGenerator::dict_array_to_map(const Array& rows) {
    Chart chart;
    for (int64_t r = 0; r < rows.size(); ++r) {
        Row nodes;
        const Array entries = rows[r].as_array();
        for (int64_t c = 0; c < entries.size(); ++c) {
            if (!entries[c].is_dictionary()) {
                nodes.push_back(Ref<MapNode>());
                continue;
            }
            const Dictionary d = entries[c].as_dictionary();
            Ref<MapNode> node = engine::make_ref<MapNode>();
            node->type = whole_in(d.get(K_TYPE), 0, MapNode::TYPE_COUNT, MapNode::NOT_ASSIGNED);
            node->biome = whole_in(d.get(K_BIOME), 0, MapNode::BIOME_COUNT, MapNode::NO_BIOME);
            // The stored row and column are taken without a range check and do not move the node,
            // which stays at index r, c.
            node->row = d.get(K_ROW).is_int() ? d.get(K_ROW).as_int() : r;
            node->column = d.get(K_COLUMN).is_int() ? d.get(K_COLUMN).as_int() : c;
            const Variant position = d.get(K_POSITION);
            node->position = position.get_type() == Variant::VECTOR2 ? position.as_vector2() : Vector2();
            node->selected = d.get(K_SELECTED).is_bool() && d.get(K_SELECTED).as_bool();
            nodes.push_back(node);
        }
        chart.push_back(std::move(nodes));
    }
    // The links, once every node exists.
    for (int64_t r = 0; r < rows.size(); ++r) {
        const Array entries = rows[r].as_array();
        for (int64_t c = 0; c < entries.size(); ++c) {
            MapNode* node = node_at(chart, r, c);
            if (node == nullptr) continue;
            // A node exists here only where the first pass found a dictionary, so the entry can be
            // read as one again.
            const Variant next = entries[c].as_dictionary().get(K_NEXT);
            if (!next.is_array()) continue;
            for (const Variant& link : next.as_array()) {
                if (link.get_type() != Variant::VECTOR2I) continue;
                const Vector2i at = link.as_vector2i();
                // The row has to be checked first, since the column limit is read from that row.
                if (at.x < 0 || at.x >= int64_t(chart.size()) || at.y < 0 ||
                    at.y >= int64_t(chart[size_t(at.x)].size()))
                    continue;
                if (const Ref<MapNode>& target = chart[size_t(at.x)][size_t(at.y)])
                    node->next_nodes.push_back(target);
            }
        }
    }
    return chart;
}

} // namespace game
