// The ruin spread: its seeded rolls, the chance of a neighbour, full floods, capture, backfill, loading
// and hostile ruin records.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/core/variant.h"
#include "tile_world/grid_utils.h"
#include "tile_world/map_data.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using engine::Vector2i;

// The expected values show how the seed of a roll is built: temple, tick, cell and salt are
// multiplied by their own constants, then XORed with the seed. The last case has every term
// nonzero, so a mix that added the terms would fail there although it passes the single-term
// cases.
TEST(RuinSpreadTest, TheSeedMixOfARoll) {
    struct Case {
        int64_t seed, temple, tick, cell, salt;
        uint64_t expected;
    };
    const Case cases[] = {
        // Every term but the cell's is 0.
        {0, 0, 0, 5, 0, 5ULL * 2654435761ULL},
        // A negative mix has its sign bit cleared: 2^63 - 5.
        {-5, 0, 0, 0, 0, 9223372036854775803ULL},
        {0, 1, 0, 0, 0, 1103515245ULL},
        {0, 0, 1, 0, 0, 19937ULL},
        {0, 0, 0, 0, 2, 2ULL * 374761393ULL},
        {3, 1, 2, 4, 1, 3ULL ^ 1103515245ULL ^ (2ULL * 19937ULL) ^ (4ULL * 2654435761ULL) ^ 374761393ULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapData::ruin_roll_seed(c.seed, c.temple, c.tick, c.cell, c.salt), c.expected);
    // Equal inputs give equal rolls; the next tick rolls anew.
    const double roll = MapData::ruin_roll(7, 1, 3, 99, 0);
    // The doubles are compared exactly, because a spread can be replayed only if the same inputs
    // give the same bits.
    EXPECT_EQ(MapData::ruin_roll(7, 1, 3, 99, 0), roll);
    EXPECT_NE(MapData::ruin_roll(7, 1, 4, 99, 0), roll);
    EXPECT_GE(roll, 0.0);
    EXPECT_LT(roll, 1.0);
}

// At bias 1 the table follows base * (1 + 0.5 * dot(offset, wind)). With base 0.4 and wind (1, 0),
// an offset of (1, 1) has dot 1 and gives 0.6, and (-1, 0) has dot -1 and gives 0.2. Diagonals are
// not normalised: offset (1, 1) with wind (1, 1) has dot 2 and doubles the chance to 0.8, and the
// opposite corner drops to 0.
TEST(RuinSpreadTest, WindAndNoiseShapeTheChanceOfANeighbour) {
    struct Case {
        Vector2i offset, wind;
        double bias, expected;
    };
    const Case cases[] = {
        {{1, 0}, {1, 0}, 1.0, 0.6},   {{1, -1}, {1, 0}, 1.0, 0.6},  {{1, 1}, {1, 0}, 1.0, 0.6},
        {{-1, 0}, {1, 0}, 1.0, 0.2},  {{-1, -1}, {1, 0}, 1.0, 0.2}, {{-1, 1}, {1, 0}, 1.0, 0.2},
        {{0, -1}, {1, 0}, 1.0, 0.4},  {{0, 1}, {1, 0}, 1.0, 0.4},   {{1, 1}, {1, 1}, 1.0, 0.8},
        {{-1, -1}, {1, 1}, 1.0, 0.0}, {{1, 0}, {1, 0}, 0.0, 0.4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MapData::ruin_neighbour_chance(0.4, c.offset, c.wind, c.bias, false, 0.5, 0.45, 1.0),
                    c.expected, 1e-12)
            << c.offset.x << "," << c.offset.y << " wind " << c.wind.x << "," << c.wind.y;
    // Doubling is clamped to 1.
    EXPECT_EQ(MapData::ruin_neighbour_chance(0.75, {1, 1}, {1, 1}, 1.0, false, 0.5, 0.45, 1.0), 1.0);
    // With the default strength the noise factor lies between 0.55 and 1.45.
    EXPECT_NEAR(MapData::ruin_neighbour_chance(0.5, {1, 0}, {}, 0.0, true, 0.0, 0.45, 1.0), 0.275, 1e-12);
    // A noise value n scales the chance by 1 + 0.45 * (2n - 1), so n = 1 gives 0.5 * 1.45 = 0.725.
    EXPECT_NEAR(MapData::ruin_neighbour_chance(0.5, {1, 0}, {}, 0.0, true, 1.0, 0.45, 1.0), 0.725, 1e-12);
    // With the flag off, the noise value of 1 has no effect. The last argument is a plain factor:
    // 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(MapData::ruin_neighbour_chance(0.5, {1, 0}, {}, 0.0, false, 1.0, 0.45, 0.5), 0.25, 1e-12);
}

// A world of w x h cells where every cell but the temples may be taken.
struct RuinWorld {
    RuinWorld(int w, int h, std::vector<Vector2i> temple_cells)
        : map(engine::make_ref<MapData>(w, h, 1)), temples(std::move(temple_cells)) {
        map->fill_all_empty();
    }
    // The returned test captures this world by pointer and reads temples and blocked at the time
    // of the call. Cells blocked later therefore count at once, and the world must outlive the
    // callback.
    MapData::CellTest valid() {
        return [this](Vector2i c) {
            return std::find(temples.begin(), temples.end(), c) == temples.end() && !blocked.count(c);
        };
    }
    // Painted cells are appended in call order and duplicates are kept, so a test can tell whether
    // a cell was painted twice.
    MapData::CellPainter paint() {
        return [this](Vector2i c) { painted.push_back(c); };
    }
    // A set makes comparisons independent of the order in which the map lists its cells, but it
    // also hides a cell listed twice.
    std::set<Vector2i> owned() {
        const std::vector<Vector2i> cells = map->ruins_all_cells();
        return std::set<Vector2i>(cells.begin(), cells.end());
    }
    // Sets both spread chances to 1 and takes the decay out, so growth has no luck in it and tests
    // can name the exact cells. It is called before ruins_init. The decay is written through the
    // dictionary that ruins_rules returns, which shares its contents with the map.
    void full_flood_rules() {
        map->ruins_set_rules(false, 1.0, 1.0);
        map->ruins_rules().set("spill_decay", 0.0);
    }
    engine::Ref<MapData> map;
    std::vector<Vector2i> temples;
    std::set<Vector2i> blocked;
    std::vector<Vector2i> painted;
};

// Compares the spread with a breadth-first flood computed separately. The first tick takes the 4
// orthogonal neighbours of the temple. The second brings the total to 20: the 5 x 5 square around
// the temple without its corners and without the temple itself.
TEST(RuinSpreadTest, FullChanceFloodsOneRingOfEightNeighboursPerTick) {
    RuinWorld w(21, 21, {Vector2i(10, 10)});
    w.full_flood_rules();
    w.map->ruins_init(w.temples, w.valid());
    // The reference: a flood from the temple's four neighbours over eight neighbours, around the temple.
    std::vector<uint8_t> mask(21 * 21, 1);
    // Cells are indexed as y * width + x. Clearing the temple's entry makes the reference flood go
    // around it, as the spread must.
    mask[10 * 21 + 10] = 0;
    const std::vector<int32_t> rings =
        GridUtils::multi_source_distances({{9, 10}, {11, 10}, {10, 9}, {10, 11}}, 21, 21, mask, true, false);
    // The sources have distance 0, so after tick t the owned cells are those at distance t - 1 or
    // less. Six ticks reach from 4 to 16 on both axes, which keeps the map's edge out of this
    // test.
    for (int tick = 1; tick <= 6; ++tick) {
        const std::vector<Vector2i> taken = w.map->ruins_tick_collect(w.valid(), w.paint());
        std::set<Vector2i> expected;
        // A negative distance marks a cell the flood did not reach, such as the temple, so it must
        // be left out before the upper limit is tested.
        for (int i = 0; i < 21 * 21; ++i)
            if (rings[size_t(i)] >= 0 && rings[size_t(i)] <= tick - 1)
                expected.insert(Vector2i(i % 21, i / 21));
        EXPECT_EQ(w.owned(), expected) << "tick " << tick;
        EXPECT_EQ(w.map->ruin_record().get("tick"), Variant(int64_t(tick)));
        EXPECT_FALSE(w.owned().count(Vector2i(10, 10)));
        // Owners are indices into the temple list, so the single temple here is owner 0.
        for (const Vector2i& c : taken)
            EXPECT_EQ(w.map->ruin_owner_at(c), 0);
    }
    // Each cell is painted once, when it is taken.
    EXPECT_EQ(std::set<Vector2i>(w.painted.begin(), w.painted.end()).size(), w.painted.size());
}

TEST(RuinSpreadTest, ASpreadReplaysFromItsRules) {
    // Each run builds its own world, so nothing but the seed differs between two runs. The map's
    // seed is assigned before the rules are set and the spread is initialised.
    auto run = [](int64_t seed) {
        RuinWorld w(30, 30, {Vector2i(5, 5), Vector2i(24, 20)});
        w.map->seed = seed;
        w.map->ruins_set_rules(true, 0.5, 0.1, Vector2i(0, 0), 0.0, 0.5, 0.2, 64);
        w.map->ruins_init(w.temples, w.valid());
        // The cells are kept in the order they were taken, so a replay must match in order and not
        // just in the final area.
        std::vector<Vector2i> all;
        for (int t = 0; t < 8; ++t) {
            const std::vector<Vector2i> taken = w.map->ruins_tick_collect(w.valid(), w.paint());
            all.insert(all.end(), taken.begin(), taken.end());
        }
        return all;
    };
    EXPECT_EQ(run(0), run(0));
    EXPECT_NE(run(0), run(12345));
    // Guards the comparisons above: two runs that hardly spread would be equal without proving
    // anything.
    EXPECT_GT(run(0).size(), 20u);
}

TEST(RuinSpreadTest, ATempleWithoutValidNeighboursNeverSpreads) {
    RuinWorld w(9, 9, {Vector2i(4, 4)});
    // The four orthogonal neighbours are blocked and the diagonal ones stay free. Since a spread
    // starts from orthogonal neighbours, those free diagonals must not let it out. The cells are
    // blocked before ruins_init, which fills the first frontier through the validity test.
    w.blocked = {{3, 4}, {5, 4}, {4, 3}, {4, 5}};
    w.full_flood_rules();
    w.map->ruins_init(w.temples, w.valid());
    EXPECT_TRUE(w.map->ruin_record().get("frontiers").as_array()[0].as_array().empty());
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(w.map->ruins_tick_collect(w.valid(), w.paint()).empty());
}

TEST(RuinSpreadTest, CaptureStopsATempleAndMayFreeItsCells) {
    for (const bool neutralize : {false, true}) {
        RuinWorld w(20, 9, {Vector2i(4, 4), Vector2i(15, 4)});
        w.full_flood_rules();
        w.map->ruins_init(w.temples, w.valid());
        // After three ticks temple 0 covers x from 1 to 7 and temple 1 covers x from 12 to 18, so
        // the two areas do not touch when the capture happens.
        for (int t = 0; t < 3; ++t)
            w.map->ruins_tick_collect(w.valid(), w.paint());
        const std::set<Vector2i> before = w.owned();
        w.map->ruins_capture_at(Vector2i(4, 4), neutralize);
        // The flags and frontiers are indexed by temple, in the order the temples were given.
        EXPECT_EQ(w.map->ruin_record().get("active").as_packed_byte_array()[0], 0);
        EXPECT_TRUE(w.map->ruin_record().get("frontiers").as_array()[0].as_array().empty());
        // Without neutralizing, a captured temple keeps its cells although it has stopped growing.
        // With it they go back to -1, the owner of a free cell.
        EXPECT_EQ(w.map->ruin_owner_at(Vector2i(3, 4)), neutralize ? -1 : 0);
        // The other temple grows on; only freed cells can become its own.
        w.painted.clear();
        // Ten ticks are enough for temple 1 to reach the freed cell. It starts at (14, 4), 11
        // steps from (3, 4), so it arrives on its 12th tick, and 3 + 10 = 13 have run.
        for (int t = 0; t < 10; ++t)
            w.map->ruins_tick_collect(w.valid(), w.paint());
        EXPECT_EQ(w.map->ruin_owner_at(Vector2i(3, 4)), neutralize ? 1 : 0);
        EXPECT_EQ(std::count(w.painted.begin(), w.painted.end(), Vector2i(3, 4)), neutralize ? 1 : 0);
        // Confirms that the cell was owned before the capture; otherwise the checks on it would
        // say nothing about freeing.
        EXPECT_TRUE(before.count(Vector2i(3, 4)));
    }
    // A cell without a temple changes nothing.
    RuinWorld w(5, 5, {Vector2i(2, 2)});
    w.map->ruins_init(w.temples, w.valid());
    w.map->ruins_capture_at(Vector2i(0, 0));
    EXPECT_EQ(w.map->ruin_record().get("active").as_packed_byte_array()[0], 1);
}

TEST(RuinSpreadTest, ABatchOfNoneNeverBackfills) {
    RuinWorld w(40, 40, {Vector2i(20, 20)});
    // The final 0 is the backfill batch. Chances of 0.4 and 0.2 leave many rolls to fail, so cells
    // do become pending.
    w.map->ruins_set_rules(false, 0.4, 0.2, Vector2i(0, 0), 0.0, 1.0, 0.2, 0);
    w.map->ruins_init(w.temples, w.valid());
    int64_t last_total = 0;
    for (int t = 0; t < 12; ++t) {
        w.map->ruins_tick_collect(w.valid(), w.paint());
        // Pending holds one dictionary per temple, with counts as its values. Their sum could
        // shrink only if a backfill took cells out, so with a batch of 0 it must not fall from one
        // tick to the next.
        const Dictionary pending = w.map->ruin_record().get("pending").as_array()[0].as_dictionary();
        int64_t total = 0;
        pending.for_each([&total](const Variant&, const Variant& n) { total += n.as_int(); });
        EXPECT_GE(total, last_total) << "tick " << t;
        last_total = total;
    }
    // A total that stayed at 0 would also pass the check in the loop, so this proves that
    // something was pending.
    EXPECT_GT(last_total, 0);
}

TEST(RuinSpreadTest, LoadingAWorldRebuildsOrRestartsTheSpread) {
    RuinWorld w(15, 15, {Vector2i(7, 7)});
    w.full_flood_rules();
    w.map->ruins_init(w.temples, w.valid());
    for (int t = 0; t < 2; ++t)
        w.map->ruins_tick_collect(w.valid(), w.paint());
    const std::set<Vector2i> owned = w.owned();
    // A stored world comes back with plain number lists and without its tick.
    Dictionary record = w.map->ruin_record();
    Array plain_owner;
    for (int32_t o : record.get("owner").as_packed_int32_array())
        plain_owner.push_back(int64_t(o));
    record.set("owner", plain_owner);
    record.set("active", Array{1});
    record.erase("tick");
    w.map->ruins_normalize_types();
    EXPECT_EQ(record.get("owner").get_type(), Variant::PACKED_INT32_ARRAY);
    EXPECT_EQ(record.get("active").get_type(), Variant::PACKED_BYTE_ARRAY);
    EXPECT_EQ(record.get("tick"), Variant(int64_t{0}));
    // Rebuilding works from the owner array, so the owned cells must come out unchanged.
    w.map->ruins_rebuild_frontiers(w.valid());
    EXPECT_EQ(w.owned(), owned);
    // The rebuilt frontier is every free orthogonal neighbour of the owned cells.
    std::set<Vector2i> frontier;
    for (const Variant& c : record.get("frontiers").as_array()[0].as_array())
        frontier.insert(c.as_vector2i());
    for (const Vector2i& c : frontier) {
        EXPECT_FALSE(owned.count(c));
        EXPECT_NE(c, Vector2i(7, 7));
    }
    // After two ticks the column above the temple is owned up to y = 5, so (7, 4) is the next free
    // cell there.
    EXPECT_TRUE(frontier.count(Vector2i(7, 4)));
    // An owner array of the wrong length starts the spread over from the temples.
    record.set("owner", engine::PackedInt32Array{1, 2, 3});
    w.map->ruins_rebuild_frontiers(w.valid());
    EXPECT_TRUE(w.owned().empty());
    EXPECT_EQ(record.get("tick"), Variant(int64_t{0}));
    // The fresh frontier is the temple's four orthogonal neighbours, as after ruins_init.
    EXPECT_EQ(record.get("frontiers").as_array()[0].as_array().size(), 4);
}

TEST(RuinSpreadTest, HostileRuinRecordsNeverReadOutOfBounds) {
    struct Case {
        const char* name;
        std::function<void(Dictionary&)> change;
    };
    const Case cases[] = {
        {"RulesHoldingOnlyASeed",
         [](Dictionary& r) {
             r.set("rules", Dictionary{{"seed", int64_t{3}}});
         }},
        {"RulesOfTheWrongTypes",
         [](Dictionary& r) {
             r.set("rules", Dictionary{{"p_orth", "all"}, {"backfill_batch", Array{}}});
         }},
        {"FrontierCellsOutsideTheMap",
         [](Dictionary& r) {
             // Besides its bad cells and the string, this list has one frontier for two temples.
             r.set("frontiers", Array{Array{Vector2i(-4, 2), Vector2i(900, 900), "x"}});
         }},
        {"PendingKeysOutsideTheMap",
         [](Dictionary& r) {
             // The key 2^40 also catches a cut to 32 bits, which would turn it into 0, a valid
             // cell.
             r.set("pending",
                   Array{Dictionary{{int64_t{-3}, int64_t{2}}, {int64_t{1} << 40, int64_t{1}}, {"k", 1}}});
         }},
        {"FewerFlagsThanTemples", [](Dictionary& r) { r.set("active", engine::PackedByteArray()); }},
        {"FewerFrontiersThanTemples", [](Dictionary& r) { r.set("frontiers", Array()); }},
        {"RecordNotADictionary", [](Dictionary&) {}},
    };
    for (const Case& c : cases) {
        RuinWorld w(12, 12, {Vector2i(3, 3), Vector2i(8, 8)});
        w.map->ruins_set_rules(true, 0.9, 0.5);
        w.map->ruins_init(w.temples, w.valid());
        w.map->ruins_tick_collect(w.valid(), w.paint());
        Dictionary record = w.map->ruin_record();
        c.change(record);
        // The change function receives a handle to the record and cannot replace the record
        // itself, so this case overwrites the map's entry directly.
        if (std::string(c.name) == "RecordNotADictionary") w.map->meta.set("ruin", int64_t{7});
        engine::LogCapture log;
        // The damaged record is first ticked as it is, then normalized and rebuilt, then ticked
        // again, so both the spread and the loading code have to cope with it.
        for (int t = 0; t < 4; ++t)
            w.map->ruins_tick_collect(w.valid(), w.paint());
        w.map->ruins_normalize_types();
        w.map->ruins_rebuild_frontiers(w.valid());
        for (int t = 0; t < 4; ++t)
            w.map->ruins_tick_collect(w.valid(), w.paint());
        for (const Vector2i& cell : w.owned())
            EXPECT_TRUE(w.map->in_bounds(cell.x, cell.y)) << c.name;
        // Rules with only a seed are read whole: every default is there.
        if (std::string(c.name) == "RulesHoldingOnlyASeed") {
            const Dictionary rules = w.map->ruins_rules();
            EXPECT_EQ(rules.size(), 15) << c.name;
            EXPECT_EQ(rules.get("seed"), Variant(int64_t{3}));
            EXPECT_EQ(rules.get("p_orth"), Variant(0.75));
        }
    }
    // More temples than a world can have are cut to the limit on loading.
    RuinWorld many(10, 10, {});
    Array temples;
    // The 500 cells all lie inside the 10 x 10 map, with repeats, so it is their number that
    // triggers the cut.
    for (int i = 0; i < 500; ++i)
        temples.push_back(Vector2i(i % 10, i / 50));
    many.map->ruin_record().set("temples", temples);
    engine::LogCapture log;
    many.map->ruins_normalize_types();
    EXPECT_EQ(many.map->ruin_record().get("temples").as_array().size(), MapData::MAX_TEMPLES);
    EXPECT_TRUE(log.has_warning("only the first 64 of 500"));
}

} // namespace
} // namespace game
