// The tile world generator: the invariants every generated world keeps, over many seeds, and the edge
// cases of its steps on hand-made noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/core/variant.h"
#include "engine/random/random_number_generator.h"
#include "tile_world/grid_utils.h"
#include "tile_world/map_gen.h"

namespace game {
namespace {

using engine::Vector2i;

// Noise given by a function of the cell.
class FakeNoise : public NoiseSource {
public:
    explicit FakeNoise(std::function<double(int64_t, int64_t)> f) : f_(std::move(f)) {}
    void set_seed(int64_t) override {}
    double get_noise_2d(int64_t x, int64_t y) const override { return f_(x, y); }

private:
    std::function<double(int64_t, int64_t)> f_;
};

bool is_key(int32_t t) {
    return t == MapData::CASTLE || t == MapData::FORTRESS || t == MapData::TEMPLE;
}
bool is_small(int32_t t) {
    return t == MapData::TOWN || t == MapData::FARM || t == MapData::MINE || t == MapData::LUMBERYARD ||
           t == MapData::TAVERN || t == MapData::WIZARD_TOWER;
}

struct GenCase {
    int64_t width, height, temples;
    int seeds;
};

class MapGenInvariantTest : public ::testing::TestWithParam<GenCase> {};

TEST_P(MapGenInvariantTest, EveryWorldKeepsTheGeneratorsInvariants) {
    const GenCase& c = GetParam();
    int complete = 0;
    for (int seed = 1; seed <= c.seeds; ++seed) {
        engine::RandomNumberGenerator rng(uint64_t(seed) * 7919);
        MapGen gen(rng);
        engine::LogCapture log;
        engine::Ref<MapData> map = gen.generate_map(c.width, c.height, c.temples);
        ASSERT_TRUE(map);
        const int64_t w = map->width, h = map->height;
        auto type = [&](int64_t x, int64_t y) { return map->type_at(0, x, y); };
        std::vector<Vector2i> keys;
        Vector2i castle(-1, -1), fortress(-1, -1);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                const int32_t t = type(x, y);
                if (is_key(t)) keys.emplace_back(int(x), int(y));
                if (t == MapData::CASTLE) castle = Vector2i(int(x), int(y));
                if (t == MapData::FORTRESS) fortress = Vector2i(int(x), int(y));
                // Ruin stands only where the height noise made grass.
                if (t == MapData::RUIN) {
                    const double n = gen.height_map->get_noise_2d(x, y);
                    EXPECT_TRUE(n > -0.3 && n <= 0.4) << "seed " << seed << " ruin at " << x << "," << y;
                }
                // Every building site has its record, and only building sites do.
                EXPECT_EQ(map->meta.has(Vector2i(int(x), int(y))), MapData::is_meta_type(t));
            }
        if (log.has_warning("Not enough valid structure points found.")) {
            EXPECT_TRUE(keys.empty());
            continue;
        }
        ASSERT_EQ(int64_t(keys.size()), c.temples + 2) << "seed " << seed;
        ++complete;
        ASSERT_NE(castle, Vector2i(-1, -1));
        ASSERT_NE(fortress, Vector2i(-1, -1));
        EXPECT_EQ(map->ruin_record().get("tick"), engine::Variant(int64_t{4}));
        // Key sites: away from the edge, apart, and the castle and fortress the furthest pair.
        const std::vector<uint8_t> passable =
            GridUtils::make_connectivity_mask(GridUtils::build_passable_mask_from_map(*map), keys, w, h);
        int64_t furthest = -1;
        int64_t castle_to_fortress = -1;
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_GE(GridUtils::distance_to_nearest_edge_v(keys[i], w, h), w / 10) << "seed " << seed;
            const std::vector<int32_t> d = GridUtils::multi_source_distances({keys[i]}, w, h, passable);
            for (size_t j = i + 1; j < keys.size(); ++j) {
                const int32_t dij = d[size_t(keys[j].y * w + keys[j].x)];
                EXPECT_GE(dij, h / 4) << "seed " << seed;
                furthest = std::max<int64_t>(furthest, dij);
                if ((keys[i] == castle && keys[j] == fortress) || (keys[i] == fortress && keys[j] == castle))
                    castle_to_fortress = dij;
            }
        }
        EXPECT_EQ(castle_to_fortress, furthest) << "seed " << seed;
        // Small structures: away from the edge, never beside water, mountains or a key structure, and two
        // of them side by side only where one is a wizard tower.
        int64_t small = 0;
        const std::set<Vector2i> seeds_and_sites(gen.possible_enemy_spawns.begin(),
                                                 gen.possible_enemy_spawns.end());
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                const int32_t t = type(x, y);
                if (is_small(t)) {
                    ++small;
                    EXPECT_GE(GridUtils::distance_to_nearest_edge(x, y, w, h), MapGen::SMALL_STRUCTURE_EDGE);
                    for (const Vector2i& n : GridUtils::neighbors8(x, y, w, h)) {
                        const int32_t nt = type(n.x, n.y);
                        EXPECT_FALSE(nt == MapData::WATER || nt == MapData::MOUNTAIN || is_key(nt))
                            << "seed " << seed << " structure at " << x << "," << y;
                        if (is_small(nt)) {
                            EXPECT_TRUE(t == MapData::WIZARD_TOWER || nt == MapData::WIZARD_TOWER)
                                << "seed " << seed << " structures at " << x << "," << y;
                        }
                    }
                }
                // A hills or forest cell grown from a seed touches nothing but grass, its own kind and
                // what came after it (fields, structures, other seeds).
                if ((t == MapData::HILLS || t == MapData::FOREST) &&
                    !seeds_and_sites.count(Vector2i(int(x), int(y)))) {
                    for (const Vector2i& n : GridUtils::neighbors8(x, y, w, h)) {
                        const int32_t nt = type(n.x, n.y);
                        EXPECT_FALSE(nt == MapData::WATER || nt == MapData::MOUNTAIN || nt == MapData::RUIN ||
                                     is_key(nt))
                            << "seed " << seed << " cluster at " << x << "," << y;
                        const int32_t other = t == MapData::HILLS ? MapData::FOREST : MapData::HILLS;
                        if (nt == other) {
                            EXPECT_TRUE(seeds_and_sites.count(n)) << "seed " << seed;
                        }
                    }
                }
            }
        EXPECT_LE(small, w / 2);
        // The masks of the finished world.
        EXPECT_EQ(gen.passability_mask, GridUtils::build_passable_mask_from_map(*map));
        EXPECT_EQ(gen.move_cost.size(), size_t(w * h));
    }
    // The world's noise settings leave room for the key sites in (nearly) every world.
    EXPECT_GE(complete * 10, c.seeds * 9);
}

INSTANTIATE_TEST_SUITE_P(Worlds, MapGenInvariantTest,
                         ::testing::Values(GenCase{80, 60, 1, 40}, GenCase{120, 80, 2, 6},
                                           GenCase{160, 100, 3, 6}),
                         [](const ::testing::TestParamInfo<GenCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(MapGenTest, ASeedReplaysTheSameWorld) {
    auto world = [](uint64_t seed) {
        engine::RandomNumberGenerator rng(seed);
        MapGen gen(rng);
        engine::LogCapture quiet;
        return gen.generate_map(80, 60, 1)->to_dict();
    };
    EXPECT_EQ(world(42), world(42));
    EXPECT_NE(world(42).get("layers"), world(43).get("layers"));
}

TEST(MapGenTest, TheFurthestPairIsTheFirstOfTheLongestDistances) {
    // Distances 20 (0-1), 30 (0-2) and 30 (1-2) in eight-neighbour steps on an open grid.
    const std::vector<Vector2i> sites{{0, 0}, {20, 0}, {30, 30}};
    const std::vector<uint8_t> open(40 * 40, 1);
    bool found = false;
    EXPECT_EQ(MapGen::furthest_pair(sites, 40, 40, open, found), (std::pair<size_t, size_t>{0, 2}));
    EXPECT_TRUE(found);
    // No distance above 0: the first two.
    std::vector<uint8_t> walls(40 * 40, 0);
    EXPECT_EQ(MapGen::furthest_pair(sites, 40, 40, walls, found), (std::pair<size_t, size_t>{0, 1}));
    EXPECT_FALSE(found);
}

TEST(MapGenTest, ThresholdsAndCandidatesOnHandMadeNoise) {
    engine::RandomNumberGenerator rng(5);
    MapGen gen(rng);
    // Heights exactly on the thresholds: 0.4 is grass, -0.3 water; above 0.4 a mountain.
    gen.height_map =
        std::make_unique<FakeNoise>([](int64_t x, int64_t) { return x == 0 ? 0.4 : (x == 1 ? -0.3 : 0.41); });
    gen.special_positions = std::make_unique<FakeNoise>([](int64_t, int64_t) { return -1.0; });
    engine::LogCapture log;
    engine::Ref<MapData> map = gen.generate_map(3, 2, 1);
    EXPECT_EQ(map->type_at(0, 0, 0), MapData::GRASS);
    EXPECT_EQ(map->type_at(0, 1, 0), MapData::WATER);
    EXPECT_EQ(map->type_at(0, 2, 1), MapData::MOUNTAIN);
    EXPECT_TRUE(log.has_warning("Not enough valid structure points found."));
    EXPECT_FALSE(map->ruins_ready());
    EXPECT_EQ(log.error_count(), 0u);

    // A grass cell on the edge whose three inside neighbours are grass is a candidate; the site noise
    // must be above 0, not at it.
    gen.height_map = std::make_unique<FakeNoise>([](int64_t, int64_t) { return 0.0; });
    gen.special_positions = std::make_unique<FakeNoise>(
        [](int64_t x, int64_t y) { return x == 0 && y == 2 ? 0.5 : (x == 2 ? 0.0 : -1.0); });
    gen.generate_map(5, 5, 1);
    EXPECT_EQ(gen.location_spawn_points, (std::vector<Vector2i>{{0, 2}}));
}

TEST(MapGenTest, TwoKeySitesMakeACastleAndAFortress) {
    engine::RandomNumberGenerator rng(9);
    MapGen gen(rng);
    gen.height_map = std::make_unique<FakeNoise>([](int64_t, int64_t) { return 0.0; });
    // Candidates only in two far corners' inner squares.
    gen.special_positions = std::make_unique<FakeNoise>(
        [](int64_t x, int64_t y) { return (x == 10 && y == 10) || (x == 60 && y == 45) ? 1.0 : -1.0; });
    engine::LogCapture log;
    engine::Ref<MapData> map = gen.generate_map(80, 60, 0);
    EXPECT_EQ(log.warning_count(), 0u);
    int castles = 0, fortresses = 0, temples = 0;
    map->meta.for_each([&](const engine::Variant& key, const engine::Variant& value) {
        if (key.get_type() != engine::Variant::VECTOR2I) return;
        const int64_t t = value.as_dictionary().get("type").as_int();
        castles += t == MapData::CASTLE;
        fortresses += t == MapData::FORTRESS;
        temples += t == MapData::TEMPLE;
    });
    EXPECT_EQ(castles, 1);
    EXPECT_EQ(fortresses, 1);
    EXPECT_EQ(temples, 0);
    ASSERT_EQ(gen.ruin_source_positions.size(), 1u);
    EXPECT_EQ(map->type_at(0, gen.ruin_source_positions[0].x, gen.ruin_source_positions[0].y),
              MapData::FORTRESS);
}

TEST(MapGenTest, AStoredWorldIsAdoptedWithItsRuinAndMasks) {
    engine::RandomNumberGenerator rng(77);
    MapGen gen(rng);
    engine::Ref<MapData> map = gen.generate_map(80, 60, 1);
    const std::vector<Vector2i> ruin = gen.ruin_cells;
    const std::vector<float> costs = gen.move_cost;
    engine::Ref<MapData> stored = MapData::from_dict(map->to_dict());
    ASSERT_TRUE(stored);
    MapGen other(rng);
    other.init_map(stored);
    std::vector<Vector2i> sorted = ruin;
    std::sort(sorted.begin(), sorted.end());
    std::vector<Vector2i> adopted = other.ruin_cells;
    std::sort(adopted.begin(), adopted.end());
    EXPECT_EQ(adopted, sorted);
    EXPECT_EQ(other.move_cost, costs);
    // The adopted ruin goes on spreading from rebuilt frontiers.
    EXPECT_FALSE(other.spread_ruin().empty());
}

} // namespace
} // namespace game
