// The node map's chart: the invariants every generated chart keeps over many seeds (paths that never
// cross, the fixed camp and final battle, the parent rules of the drawn types), the chances of the
// weighted types, and the dictionary form in both directions.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "engine/random/random_number_generator.h"
#include "resources/map_generator.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Ref;
using engine::Variant;
using engine::Vector2;
using engine::Vector2i;
using Chart = MapGenerator::Chart;

constexpr int SEEDS = 600;

// Makes a fresh random source and generator per call, so the chart depends on the seed alone. The
// nodes are held by reference-counted Refs and outlive the generator.
Chart chart_for(uint64_t seed) {
    engine::RandomNumberGenerator rng(seed);
    MapGenerator generator(rng);
    return generator.generate_map();
}

// Tells whether a node in the row below leads to this one. Row 0 is answered first, because there
// is no row beneath it to index.
bool has_parent(const Chart& chart, const MapNode& node) {
    if (node.row == 0) return false;
    for (const Ref<MapNode>& p : chart[size_t(node.row - 1)])
        if (p->leads_to(&node)) return true;
    return false;
}

TEST(MapGenerator, EveryChartKeepsItsShapeOverManySeeds) {
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Chart chart = chart_for(seed);
        // Fatal checks, since the loops and the fixed places [10][2] and [11][2] below index into
        // twelve rows of five.
        ASSERT_EQ(chart.size(), 12u);
        for (const MapGenerator::Row& row : chart)
            ASSERT_EQ(row.size(), 5u);
        // Row 0: two to four starting battles in the forest, in distinct columns.
        int starts = 0;
        for (const Ref<MapNode>& n : chart[0]) {
            // In row 0 a node without a way up is not a start and stays unassigned. Counting the
            // others counts distinct columns, as a column holds one node per row.
            if (n->next_nodes.empty()) {
                EXPECT_EQ(n->type, MapNode::NOT_ASSIGNED);
                continue;
            }
            ++starts;
            EXPECT_EQ(n->type, MapNode::BATTLE);
            EXPECT_EQ(n->biome, MapNode::FOREST);
        }
        EXPECT_GE(starts, 2);
        EXPECT_LE(starts, 4);
        // Places on the grid, the top row a double step up.
        for (const MapGenerator::Row& row : chart)
            for (const Ref<MapNode>& n : row) {
                // Rows sit 64 apart and upwards is negative y. Row 10 lands at -640, but row 11
                // counts as 12 steps and lands at -768, leaving a gap of 128 below the final
                // battle.
                const float up = n->row == 11 ? 12.0f : float(n->row);
                EXPECT_EQ(n->position, Vector2(float(n->column) * 64.0f, -up * 64.0f));
            }
        // No two steps between the same rows form an X; every step climbs one row, to a neighbour below
        // row 9 (whose paths all meet at the camp).
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 5; ++c) {
                const MapNode& n = *chart[size_t(r)][size_t(c)];
                for (const Ref<MapNode>& next : n.next_nodes) {
                    EXPECT_EQ(next->row, r + 1);
                    // Row 9 is exempt because its paths run to the camp in column 2, so a step
                    // from column 0 moves two columns sideways.
                    if (r < 9) {
                        EXPECT_LE(std::llabs(next->column - c), 1);
                    }
                }
                // An X needs (r, c) leading up to the right and (r, c+1) leading up to the left.
                // Steps move at most one column below row 9, so looking at neighbouring pairs is
                // enough; column 4 has no right neighbour.
                if (c < 4 && n.leads_to(chart[size_t(r + 1)][size_t(c + 1)].get())) {
                    EXPECT_FALSE(
                        chart[size_t(r)][size_t(c + 1)]->leads_to(chart[size_t(r + 1)][size_t(c)].get()))
                        << "an X between rows " << r << " and " << r + 1 << " at column " << c;
                }
            }
        // The camp and the final battle, fixed.
        const MapNode& camp = *chart[10][2];
        const MapNode& last = *chart[11][2];
        EXPECT_EQ(camp.type, MapNode::CAMP);
        EXPECT_EQ(camp.position, Vector2(128, -640));
        EXPECT_EQ(last.type, MapNode::FINAL_BATTLE);
        EXPECT_EQ(last.biome, MapNode::FORTRESS);
        EXPECT_EQ(last.position, Vector2(128, -768));
        ASSERT_EQ(camp.next_nodes.size(), 1u);
        EXPECT_EQ(camp.next_nodes[0].get(), &last);
        for (int c = 0; c < 5; ++c) {
            if (c != 2) {
                EXPECT_TRUE(chart[10][size_t(c)]->next_nodes.empty());
            }
            EXPECT_TRUE(chart[11][size_t(c)]->next_nodes.empty());
            const MapNode& n = *chart[9][size_t(c)];
            // A node in row 9 that no path reached has no links and is skipped.
            if (n.next_nodes.empty()) continue;
            ASSERT_EQ(n.next_nodes.size(), 1u) << "row 9 leads only to the camp";
            EXPECT_EQ(n.next_nodes[0].get(), &camp);
        }
        // The drawn types: every node on a path has one; the parent rules hold.
        for (const MapGenerator::Row& row : chart)
            for (const Ref<MapNode>& n : row) {
                // Both halves are needed: a start has links up but no parent, and the final battle
                // has a parent but no links up.
                const bool on_path = !n->next_nodes.empty() || has_parent(chart, *n);
                if (!on_path) {
                    EXPECT_EQ(n->type, MapNode::NOT_ASSIGNED);
                    continue;
                }
                EXPECT_NE(n->type, MapNode::NOT_ASSIGNED);
                EXPECT_NE(n->type, MapNode::CHANCE_MEETING);
                if (n->row == 1 || n->row == 2) {
                    EXPECT_NE(n->type, MapNode::CAMP);
                }
                // A drawn camp has no camp below it; the fixed camp may.
                if (n->type == MapNode::CAMP && n->row < 10) {
                    EXPECT_FALSE(MapGenerator::node_has_parent_of_type(chart, *n, MapNode::CAMP));
                }
                if (n->type == MapNode::SHOP) {
                    EXPECT_FALSE(MapGenerator::node_has_parent_of_type(chart, *n, MapNode::SHOP));
                }
                if (n->type == MapNode::BATTLE) {
                    // The range check depends on the enum order, with the biomes a battle may have
                    // lying from FOREST to TEMPLE.
                    EXPECT_GE(n->biome, MapNode::FOREST);
                    EXPECT_LE(n->biome, MapNode::TEMPLE);
                } else if (n->type != MapNode::FINAL_BATTLE) {
                    // Shops, events and camps carry no biome. The final battle is left out here
                    // because its FORTRESS was checked above.
                    EXPECT_EQ(n->biome, MapNode::NO_BIOME);
                }
            }
    }
}

TEST(MapGenerator, TheSameSeedGivesTheSameChartAndEveryCallANewOne) {
    // Charts are compared in dictionary form, because two charts with the same content still hold
    // different node objects.
    const Array a = MapGenerator::map_to_dict_array(chart_for(41));
    EXPECT_EQ(MapGenerator::map_to_dict_array(chart_for(41)), a);
    engine::RandomNumberGenerator rng(41);
    MapGenerator generator(rng);
    generator.generate_map();
    EXPECT_EQ(MapGenerator::map_to_dict_array(generator.map_data), a) << "the chart is kept as map_data";
    // The second call goes on from where the first left the random source, so it draws a different
    // chart without a new seed.
    generator.generate_map();
    EXPECT_NE(MapGenerator::map_to_dict_array(generator.map_data), a) << "a new chart each call";
}

// The first drawn row has only battles below it: no camp (row 1) and no shop parent, so the chances
// are battle 0.5, shop 1/6 and event 1/3. Row 3 and up with no shop or camp parent: the full table.
TEST(MapGenerator, DrawnTypesFollowTheirWeights) {
    std::map<int64_t, int> row1, open_rows;
    int row1_total = 0, open_total = 0;
    for (uint64_t seed = 1; seed <= 3000; ++seed) {
        const Chart chart = chart_for(seed * 7919);
        for (const Ref<MapNode>& n : chart[1])
            if (has_parent(chart, *n)) {
                // Counts only nodes with a parent; unreached ones have no drawn type and would
                // distort the shares.
                ++row1[n->type];
                ++row1_total;
            }
        // Row 10 is left out since its camp is fixed. Nodes above a shop or a camp are skipped
        // because a type is barred for them, which changes the shares of the rest.
        for (int r = 3; r < 10; ++r)
            for (const Ref<MapNode>& n : chart[size_t(r)]) {
                if (!has_parent(chart, *n) ||
                    MapGenerator::node_has_parent_of_type(chart, *n, MapNode::SHOP) ||
                    MapGenerator::node_has_parent_of_type(chart, *n, MapNode::CAMP))
                    continue;
                ++open_rows[n->type];
                ++open_total;
            }
    }
    // Takes the map by non-const reference because operator[] inserts a zero for a type that was
    // never drawn.
    const auto share = [](std::map<int64_t, int>& counts, int64_t type, int total) {
        return double(counts[type]) / double(total);
    };
    // The same weights as in the full table with the camp taken out: 0.45 + 0.15 + 0.3 = 0.9, so
    // 0.45 / 0.9 = 0.5, 0.15 / 0.9 = 1/6 and 0.3 / 0.9 = 1/3.
    EXPECT_NEAR(share(row1, MapNode::BATTLE, row1_total), 0.5, 0.03);
    EXPECT_NEAR(share(row1, MapNode::SHOP, row1_total), 1.0 / 6.0, 0.03);
    EXPECT_NEAR(share(row1, MapNode::EVENT, row1_total), 1.0 / 3.0, 0.03);
    EXPECT_EQ(row1[MapNode::CAMP], 0);
    // The four weights add up to 1.05 and not 1, so each is divided by that sum: about 0.429 for a
    // battle, 0.143 for a shop or a camp and 0.286 for an event.
    EXPECT_NEAR(share(open_rows, MapNode::BATTLE, open_total), 0.45 / 1.05, 0.03);
    EXPECT_NEAR(share(open_rows, MapNode::SHOP, open_total), 0.15 / 1.05, 0.03);
    EXPECT_NEAR(share(open_rows, MapNode::EVENT, open_total), 0.3 / 1.05, 0.03);
    EXPECT_NEAR(share(open_rows, MapNode::CAMP, open_total), 0.15 / 1.05, 0.03);
    EXPECT_EQ(open_rows[MapNode::CHANCE_MEETING], 0);
}

TEST(MapGenerator, TheDictionaryFormReadsBackTheSameChart) {
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        Chart chart = chart_for(seed);
        // Marks one node so that the comparison of the selected flag meets a true value on its way
        // through the dictionary form.
        chart[3][1]->selected = true;
        const Array dicts = MapGenerator::map_to_dict_array(chart);
        const Chart back = MapGenerator::dict_array_to_map(dicts);
        ASSERT_EQ(back.size(), chart.size());
        for (size_t r = 0; r < chart.size(); ++r)
            for (size_t c = 0; c < chart[r].size(); ++c) {
                const MapNode& a = *chart[r][c];
                const MapNode& b = *back[r][c];
                EXPECT_NE(&a, &b) << "new nodes";
                EXPECT_EQ(b.type, a.type);
                EXPECT_EQ(b.biome, a.biome);
                EXPECT_EQ(b.row, a.row);
                EXPECT_EQ(b.column, a.column);
                EXPECT_EQ(b.position, a.position);
                EXPECT_EQ(b.selected, a.selected);
                ASSERT_EQ(b.next_nodes.size(), a.next_nodes.size());
                // Links must point at nodes of the new chart. The expected node is found by the
                // row and column of the original link, so a link still pointing into the old chart
                // fails.
                for (size_t i = 0; i < a.next_nodes.size(); ++i)
                    EXPECT_EQ(b.next_nodes[i].get(),
                              back[size_t(a.next_nodes[i]->row)][size_t(a.next_nodes[i]->column)].get());
            }
        EXPECT_EQ(MapGenerator::map_to_dict_array(back), dicts);
    }
}

TEST(MapGenerator, ADamagedDictionaryFormReadsWhatItCanWithoutMessages) {
    // Row 0: a bare entry, a node linking out of the chart and to a missing entry, a missing entry.
    Dictionary bare;
    Dictionary linking;
    linking.set("type", int64_t{3});
    linking.set("biome", int64_t{99});
    // A link is written as (row, column). The two (1, 0) entries are good and both stay; row 5
    // does not exist, (0, 2) is the missing entry, row 1 has no column 7, and the string is no
    // link at all.
    linking.set("next_nodes",
                Array{Vector2i(1, 0), Vector2i(1, 0), Vector2i(5, 0), Vector2i(0, 2), Vector2i(1, 7), "x"});
    Dictionary above;
    above.set("type", int64_t{42});
    above.set("position", Vector2(3, -64));
    // The rows differ in length, three entries and one, and the empty Variant stands for a missing
    // node.
    const Array rows{Array{bare, linking, Variant()}, Array{above}};
    const Chart chart = MapGenerator::dict_array_to_map(rows);
    ASSERT_EQ(chart.size(), 2u);
    ASSERT_EQ(chart[0].size(), 3u);
    const MapNode& first = *chart[0][0];
    EXPECT_EQ(first.type, MapNode::NOT_ASSIGNED);
    // The bare entry names no row or column, so these come from its place in the arrays.
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(first.column, 0);
    EXPECT_EQ(first.position, Vector2());
    EXPECT_FALSE(first.selected);
    const MapNode& second = *chart[0][1];
    EXPECT_EQ(second.type, MapNode::EVENT);
    EXPECT_EQ(second.biome, MapNode::NO_BIOME) << "a biome out of range is not assigned";
    EXPECT_EQ(second.column, 1);
    ASSERT_EQ(second.next_nodes.size(), 2u) << "the double step kept, the bad links dropped";
    EXPECT_EQ(second.next_nodes[0].get(), chart[1][0].get());
    EXPECT_FALSE(chart[0][2]) << "a missing entry stays missing";
    // The unknown type 42 falls back to unassigned, yet the valid position of the same entry is
    // kept.
    EXPECT_EQ(chart[1][0]->type, MapNode::NOT_ASSIGNED);
    EXPECT_EQ(chart[1][0]->position, Vector2(3, -64));
}

} // namespace
} // namespace game
