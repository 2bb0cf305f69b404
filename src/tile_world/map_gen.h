#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/vector2i.h"
#include "engine/random/random_number_generator.h"
#include "engine/random/simplex_noise.h"
#include "tile_world/map_data.h"

namespace game {

// A noise field the world generator reads at cell coordinates, with values in [-1, 1].
class NoiseSource {
public:
    virtual ~NoiseSource() = default;
    virtual void set_seed(int64_t seed) = 0;
    virtual double get_noise_2d(int64_t x, int64_t y) const = 0;
};

// Fractal simplex noise with a frequency, octaves, lacunarity and gain.
class SimplexNoiseSource : public NoiseSource {
public:
    SimplexNoiseSource(double frequency, int octaves, double lacunarity = 2.0, double gain = 0.5);
    void set_seed(int64_t seed) override { noise_.set_seed(uint64_t(seed)); }
    double get_noise_2d(int64_t x, int64_t y) const override {
        return noise_.get_noise_2d(double(x), double(y));
    }

private:
    engine::SimplexNoise noise_;
};

// Makes the tile world of the strategy map in one call: water, grass and mountains from a height
// noise; the player's castle, the enemy fortress and the temples far apart on grass; ruin spread four
// ticks from the fortress and the temples; clusters of hills and forest, fields round farms; and the
// small structures (towns, farms, taverns, wizard towers, mines, lumberyards). It also adopts a stored
// world, and runs ruin ticks on the world it holds.
//
// Every random choice comes from the generator handed over at construction, so a seeded generator
// replays a world. The map's own seed stays 0.
class MapGen {
public:
    static constexpr double FRONTIER_BIAS = 0.55;
    static constexpr int64_t NOISE_SEED_MAX = 999999;
    static constexpr int64_t SMALL_STRUCTURE_EDGE = 8;
    static constexpr int32_t WATER_SOURCE = 1;

    // A tile of the world's look: its tile-set source, atlas cell and alternative.
    struct Tile {
        int32_t source = 0;
        engine::Vector2i atlas;
        int32_t alternative = 0;
    };
    // Where the world's tile layer is painted as the ruin takes cells (cell, tile).
    using LayerPainter = std::function<void(engine::Vector2i, const Tile&)>;

    explicit MapGen(engine::RandomNumberGenerator& rng);

    // --- Settings -------------------------------------------------------------------------------
    std::unique_ptr<NoiseSource> height_map;
    std::unique_ptr<NoiseSource> special_positions;
    // A third noise source generation does not read.
    std::unique_ptr<NoiseSource> river_map;
    int64_t map_width = 160;
    int64_t map_height = 100;
    int64_t temple_count = 3;
    int32_t source_id = 0;
    int64_t min_hills_distance = 3, max_hills_distance = 4;
    int64_t min_forest_distance = 4, max_forest_distance = 6;
    int64_t min_plains_distance = 4, max_plains_distance = 6;
    int64_t min_buildings = 50, max_buildings = 75;
    int64_t initial_ruin_spread = 3;
    // Where the right and bottom frame images go for the last generated size (16 pixels a cell).
    engine::Vector2 right_border_position;
    engine::Vector2 bottom_border_position;

    // --- Working state --------------------------------------------------------------------------
    engine::Ref<MapData> current_map;
    std::vector<engine::Vector2i> location_spawn_points;
    std::vector<engine::Vector2i> possible_enemy_spawns;
    std::vector<engine::Vector2i> ruin_source_positions;
    std::vector<engine::Vector2i> ruin_cells;
    std::vector<uint8_t> passability_mask;
    std::vector<uint8_t> terrain_mask;
    std::vector<float> move_cost;

    engine::Ref<MapData> generate_map(int64_t width, int64_t height, int64_t temples);
    // Adopts a stored or just generated world: repairs and rebuilds its ruin state, computes the masks.
    void init_map(const engine::Ref<MapData>& world);
    // One ruin tick on the current world; each cell taken is painted as ruin in the world and, when
    // given, through the painter.
    std::vector<engine::Vector2i> spread_ruin(const LayerPainter& painter = {});

    // --- Cell tests (layer 0, cells inside the map) ---------------------------------------------
    bool is_valid_tile(engine::Vector2i cell) const;
    bool is_seperated(const std::vector<engine::Vector2i>& cells, int32_t safe_type = -1) const;
    bool _is_separated4_fast(int64_t x, int64_t y, int64_t w, int64_t h) const;
    bool towns_nearby(const std::vector<engine::Vector2i>& cells) const;
    bool is_grass_tile(engine::Vector2i cell, bool must_be_separated = false, int32_t safe_type = -1) const;

    // --- Steps of generation, open for tests ----------------------------------------------------
    void get_spawn_points();
    void spawn_key_structures(int64_t count, int64_t min_edge, int64_t min_spacing);
    void fill_in_terrain();
    void spawn_small_structures();
    void quick_propagate(engine::Vector2i origin, int64_t min_distance, int64_t max_distance, int32_t type);
    // The pair (i, j), i < j, of sites furthest apart in 8-neighbour steps over the mask; (0, 1) when no
    // pair is further than 0 (found is then false).
    static std::pair<size_t, size_t> furthest_pair(const std::vector<engine::Vector2i>& sites, int64_t w,
                                                   int64_t h, const std::vector<uint8_t>& mask, bool& found);
    struct FrontierEntry {
        engine::Vector2i cell;
        int64_t gen = 0;
    };
    size_t _weighted_pick_frontier(const std::vector<FrontierEntry>& frontier, double bias);

    // The look of a tile type, with its atlas cell picked where several serve.
    Tile pick_tile(int32_t type);

private:
    void set_tile(engine::Vector2i cell, int32_t type, const Tile& tile);
    void _add_neighbors_to_frontier(engine::Vector2i cell, int64_t gen, bool separate, int32_t type,
                                    std::vector<FrontierEntry>& frontier, std::vector<uint8_t>& seen) const;
    void ruin_propagate(const LayerPainter& painter);
    int32_t type_at(engine::Vector2i cell) const;

    engine::RandomNumberGenerator& rng_;
};

} // namespace game
