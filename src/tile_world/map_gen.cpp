/*
 * Builds a world on layer 0 of one MapData in passes that read the tile types left by earlier
 * passes. generate_map fixes the order: one noise gives the base terrain, another the candidate
 * sites, key structures take some of those, ruin spreads, and then terrain clusters and small
 * buildings use what is left. The passes share current_map, passability_mask and
 * location_spawn_points, so a pass called alone needs these filled first. The order of random
 * draws is part of the result: adding, dropping or moving one changes the world that a seed gives.
 * init_map and spread_ruin serve a world that already exists.
 */
#include "tile_world/map_gen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "tile_world/grid_utils.h"

namespace game {

using engine::Vector2i;

namespace {

// pick_tile draws evenly from these lists, so repeating an atlas cell would make it more frequent.
// Changing a list's length changes the range of the draw, and with it the worlds that existing
// seeds give.
constexpr Vector2i GRASS_ATLAS[] = {{0, 13}, {4, 15}, {5, 15}, {6, 15}, {7, 15}, {8, 15}};
constexpr Vector2i HILLS_ATLAS[] = {{9, 15}, {10, 15}};
constexpr Vector2i FOREST_ATLAS[] = {{7, 13}, {8, 13}, {7, 14}};
constexpr Vector2i RUIN_ATLAS[] = {{0, 15}, {1, 15}, {2, 15}, {3, 15}};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

SimplexNoiseSource::SimplexNoiseSource(double frequency, int octaves, double lacunarity, double gain) {
    noise_.set_frequency(frequency);
    noise_.set_octaves(octaves);
    noise_.set_lacunarity(lacunarity);
    noise_.set_gain(gain);
}

// The generator is held by reference, so it must outlive this object. The noise sources get their
// settings here, while generate_map seeds the two it reads on each run.
MapGen::MapGen(engine::RandomNumberGenerator& rng) : rng_(rng) {
    // Height: broad land masses with rough coasts; sites: smaller patches.
    height_map = std::make_unique<SimplexNoiseSource>(0.045, 4);
    special_positions = std::make_unique<SimplexNoiseSource>(0.11, 2);
    river_map = std::make_unique<SimplexNoiseSource>(0.03, 2);
}

// --- Tiles ------------------------------------------------------------------------------------------

MapGen::Tile MapGen::pick_tile(int32_t type) {
    // Takes the array by reference so that std::size still sees its length. The range includes
    // both ends, hence the minus one: the two hills cells give a draw of 0 or 1.
    auto pick = [this](auto& cells) {
        return cells[size_t(rng_.randi_range(0, int64_t(std::size(cells)) - 1))];
    };
    switch (type) {
        case MapData::WATER:
            return {WATER_SOURCE, {0, 10}, 0};
        case MapData::MOUNTAIN:
            return {source_id, {4, 13}, 0};
        case MapData::GRASS:
            return {source_id, pick(GRASS_ATLAS), 0};
        case MapData::HILLS: {
            // The atlas cell is drawn before the alternative. Swapping the two draws would change
            // the look of a seeded world.
            const Vector2i atlas = pick(HILLS_ATLAS);
            return {source_id, atlas, int32_t(rng_.randi_range(0, 1))};
        }
        case MapData::FOREST: {
            const Vector2i atlas = pick(FOREST_ATLAS);
            return {source_id, atlas, int32_t(rng_.randi_range(0, 1))};
        }
        case MapData::FIELD:
            return {source_id, {4, 14}, 0};
        case MapData::RUIN:
            return {source_id, pick(RUIN_ATLAS), 0};
        case MapData::CASTLE:
            return {source_id, {10, 13}, 0};
        case MapData::FORTRESS:
            return {source_id, {11, 13}, 0};
        case MapData::TEMPLE:
            return {source_id, {12, 13}, 0};
        case MapData::TOWN:
            return {source_id, {9, 14}, 0};
        case MapData::FARM:
            return {source_id, {10, 14}, 0};
        case MapData::TAVERN:
            return {source_id, {9, 13}, 0};
        case MapData::WIZARD_TOWER:
            return {source_id, {11, 14}, 0};
        case MapData::MINE:
            return {source_id, {11, 15}, 0};
        case MapData::LUMBERYARD:
            return {source_id, {8, 14}, 0};
        default:
            // A type without a look gets -1 throughout. set_tile does not check for this and would
            // still write the type with that empty look.
            return {-1, {-1, -1}, -1};
    }
}

void MapGen::set_tile(Vector2i cell, int32_t type, const Tile& tile) {
    current_map->set_cell(0, cell.x, cell.y, tile.source, tile.atlas, type, tile.alternative);
}

// Gives -1 when no map is held, so the cell tests can be called before a world exists.
int32_t MapGen::type_at(Vector2i cell) const {
    return current_map ? current_map->type_at(0, cell.x, cell.y) : -1;
}

// --- Cell tests -------------------------------------------------------------------------------------

bool MapGen::is_valid_tile(Vector2i cell) const {
    // Compares by the numeric order of the MapData types, so renumbering them changes which cells
    // count as valid. The ruin uses this same test to decide which cells it may take.
    return type_at(cell) >= MapData::LAIR;
}

// True when each listed cell is grass or safe_type; an empty list passes. The safe type lets a
// cluster grow beside its own cells: with FOREST, a forest neighbour is accepted but a hills
// neighbour is not.
bool MapGen::is_seperated(const std::vector<Vector2i>& cells, int32_t safe_type) const {
    for (const Vector2i& c : cells) {
        const int32_t t = type_at(c);
        if (t != MapData::GRASS && t != safe_type) return false;
    }
    return true;
}

bool MapGen::_is_separated4_fast(int64_t x, int64_t y, int64_t w, int64_t h) const {
    return is_seperated(GridUtils::neighbors4(x, y, w, h));
}

// True when none of the cells has a type numbered below GRASS. Like is_valid_tile, it depends on
// the order of the type values.
bool MapGen::towns_nearby(const std::vector<Vector2i>& cells) const {
    for (const Vector2i& c : cells)
        if (type_at(c) < MapData::GRASS) return false;
    return true;
}

// safe_type matters only when must_be_separated is set, and then all eight neighbours are tested.
// The cell itself must be grass in either case.
bool MapGen::is_grass_tile(Vector2i cell, bool must_be_separated, int32_t safe_type) const {
    if (type_at(cell) != MapData::GRASS) return false;
    if (!must_be_separated) return true;
    return is_seperated(GridUtils::neighbors8(cell.x, cell.y, map_width, map_height), safe_type);
}

// --- Generation -------------------------------------------------------------------------------------

engine::Ref<MapData> MapGen::generate_map(int64_t width, int64_t height, int64_t temples) {
    ruin_cells.clear();
    ruin_source_positions.clear();
    map_width = width;
    map_height = height;
    temple_count = temples;
    // Pixel positions at 16 pixels a cell: a 160 by 100 map gives x = 2544 for the right border
    // and y = 1600 for the bottom one.
    right_border_position = engine::Vector2(float(16 * width - 16), 0.0f);
    bottom_border_position = engine::Vector2(0.0f, float(16 * height));
    const auto start = std::chrono::steady_clock::now();
    height_map->set_seed(rng_.randi_range(0, NOISE_SEED_MAX));
    special_positions->set_seed(rng_.randi_range(0, NOISE_SEED_MAX));

    // Each run makes a new MapData, so a world returned by an earlier call is not overwritten.
    current_map = engine::make_ref<MapData>(width, height, 1);
    current_map->fill_all_empty();
    current_map->ruins_set_rules(true, 0.5, 0.1, Vector2i(0, 0), 0.0, 0.5, 0.2, 64);

    for (int64_t x = 0; x < width; ++x)
        for (int64_t y = 0; y < height; ++y) {
            const double n = height_map->get_noise_2d(x, y);
            // Both bounds are strict: a noise value of exactly 0.4 is still grass, and exactly
            // -0.3 is already water.
            const int32_t type = n > 0.4 ? MapData::MOUNTAIN : (n > -0.3 ? MapData::GRASS : MapData::WATER);
            set_tile(Vector2i(int32_t(x), int32_t(y)), type, pick_tile(type));
        }
    // Key structure placement and cluster growth measure distances over this mask, so it must
    // exist before them. It describes bare terrain and is built again at the end, once the tiles
    // have changed.
    passability_mask = GridUtils::build_passable_mask_from_map(*current_map);
    get_spawn_points();
    // The two extra sites are for the castle and the fortress. A 160 by 100 map with 3 temples
    // asks for 5 sites, at least 16 cells from the edge and 25 steps apart.
    spawn_key_structures(temples + 2, width / 10, height / 4);
    // These ticks add to the one that spawn_key_structures runs itself, so the default of 3 makes
    // four. They come before the terrain pass, which then leaves ruined cells alone because it
    // builds on grass.
    for (int64_t i = 0; i < initial_ruin_spread; ++i)
        spread_ruin();
    fill_in_terrain();
    spawn_small_structures();
    GridUtils::TerrainMaps maps = GridUtils::build_terrain_maps_from_map(*current_map);
    passability_mask = std::move(maps.passable);
    terrain_mask = std::move(maps.terrain);
    move_cost = std::move(maps.move_cost);
    engine::print("Seconds to complete: " + std::to_string(seconds_since(start)));
    return current_map;
}

void MapGen::get_spawn_points() {
    location_spawn_points.clear();
    for (int64_t x = 0; x < map_width; ++x)
        for (int64_t y = 0; y < map_height; ++y) {
            const Vector2i cell{int32_t(x), int32_t(y)};
            // A candidate needs positive site noise, a valid type and grass on its orthogonal
            // sides. The scan goes column by column, and that order feeds the later shuffle and
            // draws, so it affects what a seed gives.
            if (special_positions->get_noise_2d(x, y) > 0.0 && is_valid_tile(cell) &&
                is_seperated(GridUtils::neighbors4(x, y, map_width, map_height)))
                location_spawn_points.push_back(cell);
        }
    engine::print("Total Spawn Positions: " + std::to_string(location_spawn_points.size()));
}

std::pair<size_t, size_t> MapGen::furthest_pair(const std::vector<Vector2i>& sites, int64_t w, int64_t h,
                                                const std::vector<uint8_t>& mask, bool& found) {
    // Starting at -1 means that an unreachable site, whose distance is -1, cannot become the best
    // pair.
    int64_t best = -1;
    std::pair<size_t, size_t> pair{0, 1};
    for (size_t i = 0; i < sites.size(); ++i) {
        // One distance field per site covers all its partners. Starting j after i skips pairs
        // already measured from the other end; on a tie the earlier pair stays.
        const std::vector<int32_t> dist =
            GridUtils::multi_source_distances({sites[i]}, w, h, mask, true, true);
        for (size_t j = i + 1; j < sites.size(); ++j) {
            const Vector2i& s = sites[j];
            if (!GridUtils::in_bounds_xy(s.x, s.y, w, h)) continue;
            const int64_t d = dist[size_t(GridUtils::idx(s.x, s.y, w))];
            if (d > best) {
                best = d;
                pair = {i, j};
            }
        }
    }
    // A distance of 0 means both sites share a cell, which does not count as found. With fewer
    // than two sites the fallback indices point past the list, so callers must check the size
    // first.
    found = best > 0;
    if (!found) pair = {0, 1};
    return pair;
}

// Takes shuffled candidates one at a time and keeps those far enough from the edge and from all
// sites kept so far. It may end with fewer than count sites when the pool runs dry.
void MapGen::spawn_key_structures(int64_t count, int64_t min_edge, int64_t min_spacing) {
    std::vector<Vector2i> pool = location_spawn_points;
    rng_.shuffle(pool);
    std::vector<Vector2i> confirmed;
    int64_t rejections = 0;
    std::vector<int32_t> field;
    while (int64_t(confirmed.size()) < count && !pool.empty()) {
        const Vector2i cell = pool.back();
        pool.pop_back();
        bool reject = GridUtils::distance_to_nearest_edge_v(cell, map_width, map_height) < min_edge ||
                      !is_seperated(GridUtils::neighbors8(cell.x, cell.y, map_width, map_height));
        // The field is empty until a first site is confirmed, so that site skips the spacing test.
        // Later ones are rejected when unreachable (-1) or too close: with a spacing of 25, 24
        // steps fail and 25 pass.
        if (!reject && !confirmed.empty()) {
            const int32_t d = field[size_t(GridUtils::idx(cell.x, cell.y, map_width))];
            reject = d == -1 || d < min_spacing;
        }
        if (reject) {
            ++rejections;
            continue;
        }
        confirmed.push_back(cell);
        // Mask and distance field are computed again after each accepted site, so that the next
        // candidate is measured against the nearest of all confirmed sites.
        const std::vector<uint8_t> mask =
            GridUtils::make_connectivity_mask(passability_mask, confirmed, map_width, map_height);
        field = GridUtils::multi_source_distances(confirmed, map_width, map_height, mask, true, true);
    }
    // Leaving here paints nothing, even if one site was confirmed, and the ruin gets no sources.
    // Generation goes on without key structures.
    if (confirmed.size() < 2) {
        engine::push_warning("Not enough valid structure points found.");
        return;
    }
    engine::print("Failed candidate rejections: " + std::to_string(rejections) +
                  " \u2014 Confirmed: " + std::to_string(confirmed.size()));
    const std::vector<uint8_t> mask =
        GridUtils::make_connectivity_mask(passability_mask, confirmed, map_width, map_height);
    bool found = false;
    const auto [castle, fortress] = furthest_pair(confirmed, map_width, map_height, mask, found);
    if (!found)
        engine::push_warning(
            "Could not determine a meaningful furthest pair; falling back to first two points.");
    for (size_t i = 0; i < confirmed.size(); ++i) {
        // Castle and fortress are assigned first and temples take the rest, so a shortage costs
        // temples: five sites give three temples, two sites give none.
        const int32_t type =
            i == castle ? MapData::CASTLE : (i == fortress ? MapData::FORTRESS : MapData::TEMPLE);
        set_tile(confirmed[i], type, pick_tile(type));
        // Ruin starts from the fortress and the temples; the castle is left out as a source.
        if (type != MapData::CASTLE) ruin_source_positions.push_back(confirmed[i]);
    }
    // Drops the used sites so that the terrain and building passes do not consider them again.
    std::erase_if(location_spawn_points, [&confirmed](const Vector2i& c) {
        return std::find(confirmed.begin(), confirmed.end(), c) != confirmed.end();
    });
    // Runs after the structures are painted, because the callback reads tile types from the
    // current map.
    current_map->ruins_init(ruin_source_positions, [this](Vector2i c) { return is_valid_tile(c); });
    ruin_propagate({});
    if (!GridUtils::all_points_connected(confirmed, map_width, map_height, mask))
        engine::push_warning("Key structures ended up disconnected.");
}

void MapGen::ruin_propagate(const LayerPainter& painter) {
    // A world whose key structures could not be placed has no ruin to spread.
    if (!current_map->ruins_ready()) return;
    // MapData decides which cells fall, and the second callback paints each one. The tile is
    // picked once and passed on, so the world and the outside painter show the same ruin variant.
    const std::vector<Vector2i> taken =
        current_map->ruins_tick_collect([this](Vector2i c) { return is_valid_tile(c); },
                                        [this, &painter](Vector2i c) {
                                            const Tile tile = pick_tile(MapData::RUIN);
                                            set_tile(c, MapData::RUIN, tile);
                                            if (painter) painter(c, tile);
                                        });
    ruin_cells.insert(ruin_cells.end(), taken.begin(), taken.end());
}

std::vector<Vector2i> MapGen::spread_ruin(const LayerPainter& painter) {
    // ruin_propagate only appends to ruin_cells, so the cells past the old size are this tick's
    // gains: growing from 40 to 46 returns six cells.
    if (!current_map) return {};
    const size_t before = ruin_cells.size();
    ruin_propagate(painter);
    return std::vector<Vector2i>(ruin_cells.begin() + std::ptrdiff_t(before), ruin_cells.end());
}

void MapGen::fill_in_terrain() {
    for (const Vector2i& cell : location_spawn_points) {
        // Rolls 1 to 9 give hills (9%), 10 to 29 forest (20%), and the remaining 71% leave the
        // site as it is.
        const int64_t r = rng_.randi_range(1, 100);
        int32_t type;
        int64_t lo, hi;
        if (r < 10) {
            type = MapData::HILLS;
            lo = min_hills_distance;
            hi = max_hills_distance;
        } else if (r < 30) {
            type = MapData::FOREST;
            lo = min_forest_distance;
            hi = max_forest_distance;
        } else {
            continue;
        }
        // Candidates were collected before the ruin and earlier clusters changed the map, so the
        // cell and its four sides are tested again.
        if (type_at(cell) != MapData::GRASS || !_is_separated4_fast(cell.x, cell.y, map_width, map_height))
            continue;
        set_tile(cell, type, pick_tile(type));
        possible_enemy_spawns.push_back(cell);
        quick_propagate(cell, lo, hi, type);
    }
}

void MapGen::_add_neighbors_to_frontier(Vector2i cell, int64_t gen, bool separate, int32_t type,
                                        std::vector<FrontierEntry>& frontier,
                                        std::vector<uint8_t>& seen) const {
    for (const Vector2i& n : GridUtils::neighbors4(cell.x, cell.y, map_width, map_height)) {
        if (!is_grass_tile(n, separate, type)) continue;
        // A cell is marked when queued, so it enters the frontier once. One that fails the grass
        // test stays unmarked and may be tried again from another neighbour.
        uint8_t& mark = seen[size_t(GridUtils::idx(n.x, n.y, map_width))];
        if (mark) continue;
        mark = 1;
        frontier.push_back({n, gen});
    }
}

// Draws an entry with weight bias to the power of its generation, which favours cells near the
// origin and keeps clusters compact. With bias 0.55 and one entry each of generations 0, 1 and 2,
// the weights 1, 0.55 and 0.3025 give chances of about 54%, 30% and 16%. The frontier must not be
// empty.
size_t MapGen::_weighted_pick_frontier(const std::vector<FrontierEntry>& frontier, double bias) {
    std::vector<float> weights(frontier.size());
    double total = 0.0;
    for (size_t i = 0; i < frontier.size(); ++i) {
        const double w = std::pow(bias, double(frontier[i].gen));
        weights[i] = float(w);
        total += w;
    }
    // If all weights come out as zero, the pick falls back to an even draw.
    if (total <= 0.0) return size_t(rng_.randi_range(0, int64_t(frontier.size()) - 1));
    const double r = rng_.randf() * total;
    double running = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        running += double(weights[i]);
        if (running >= r) return i;
    }
    // The weights are rounded to float while the total is summed in double, so the running sum can
    // end just short of r; the last entry then serves.
    return frontier.size() - 1;
}

// Grows a cluster of one type over grass from an already painted origin. The distances limit its
// reach in steps, not its number of cells. Fields skip the separation test and may touch other
// types.
void MapGen::quick_propagate(Vector2i origin, int64_t min_distance, int64_t max_distance, int32_t type) {
    const bool separate = type != MapData::FIELD;
    std::vector<uint8_t> seen(size_t(map_width * map_height), 0);
    seen[size_t(GridUtils::idx(origin.x, origin.y, map_width))] = 1;
    std::vector<FrontierEntry> frontier;
    _add_neighbors_to_frontier(origin, 0, separate, type, frontier, seen);
    int64_t spread = 0;
    while (!frontier.empty() && spread < max_distance) {
        const size_t pick = _weighted_pick_frontier(frontier, FRONTIER_BIAS);
        const FrontierEntry entry = frontier[pick];
        frontier.erase(frontier.begin() + std::ptrdiff_t(pick));
        const int32_t steps =
            GridUtils::distance_to_steps_fast(entry.cell, origin, map_width, map_height, passability_mask);
        if (steps > spread) spread = steps;
        // No new test is needed on leaving the frontier: since the cell was queued, this loop has
        // painted only the same type, which the separation test allows.
        set_tile(entry.cell, type, pick_tile(type));
        _add_neighbors_to_frontier(entry.cell, entry.gen + 1, separate, type, frontier, seen);
        // Once the reach hits the minimum, each painted cell has an even chance of being the last.
        // A forest with limits 4 and 6 may stop from 4 steps on and must stop at 6.
        if (spread >= min_distance && rng_.randi_range(0, 1) == 0) break;
    }
}

void MapGen::spawn_small_structures() {
    // Derived from the map size on each run, replacing whatever was set before: 160 by 100 gives
    // 50 to 80 draws.
    min_buildings = map_height / 2;
    max_buildings = map_width / 2;
    const int64_t draws = rng_.randi_range(min_buildings, max_buildings);
    std::vector<Vector2i> pool = location_spawn_points;
    std::vector<Vector2i> placed;
    for (int64_t d = 0; d < draws; ++d) {
        bool accepted = false;
        Vector2i cell;
        while (!pool.empty()) {
            const size_t pick = size_t(rng_.randi_range(0, int64_t(pool.size()) - 1));
            cell = pool[pick];
            // Moves the last entry into the gap, which removes a candidate without shifting the
            // rest. Order does not matter because picks are random.
            pool[pick] = pool.back();
            pool.pop_back();
            if (GridUtils::distance_to_nearest_edge_v(cell, map_width, map_height) >= SMALL_STRUCTURE_EDGE &&
                is_valid_tile(cell) &&
                towns_nearby(GridUtils::neighbors8(cell.x, cell.y, map_width, map_height))) {
                accepted = true;
                break;
            }
        }
        if (!accepted) break; // no candidate left
        int32_t type;
        switch (type_at(cell)) {
            case MapData::FOREST:
                type = MapData::LUMBERYARD;
                break;
            case MapData::HILLS:
                type = MapData::MINE;
                break;
            case MapData::GRASS:
                // Grass with four grass sides becomes a farm, which leaves room for its fields.
                // Otherwise town, tavern and wizard tower each get one chance in three: a third
                // for the town, then half of the remaining two thirds.
                if (_is_separated4_fast(cell.x, cell.y, map_width, map_height)) {
                    type = MapData::FARM;
                } else if (rng_.randi_range(0, 2) == 0) {
                    type = MapData::TOWN;
                } else {
                    type = rng_.randi_range(0, 1) == 0 ? MapData::TAVERN : MapData::WIZARD_TOWER;
                }
                break;
            default:
                continue; // a field or ruin: this draw places nothing
        }
        set_tile(cell, type, pick_tile(type));
        possible_enemy_spawns.push_back(cell);
        placed.push_back(cell);
        // The farm is painted first; fields replace only grass, so they grow round it without
        // covering it.
        if (type == MapData::FARM)
            quick_propagate(cell, min_plains_distance, max_plains_distance, MapData::FIELD);
    }
    std::erase_if(location_spawn_points, [&placed](const Vector2i& c) {
        return std::find(placed.begin(), placed.end(), c) != placed.end();
    });
}

void MapGen::init_map(const engine::Ref<MapData>& world) {
    // Set before the ruin calls below, since their callback reads types through current_map. A
    // null world clears the map but leaves the sizes, ruin cells and masks as they were.
    current_map = world;
    if (!world) return;
    map_width = world->width;
    map_height = world->height;
    world->ruins_normalize_types();
    world->ruins_rebuild_frontiers([this](Vector2i c) { return is_valid_tile(c); });
    // Replaces the list instead of adding to it, so cells of a previously held world do not
    // linger.
    ruin_cells = world->ruins_all_cells();
    GridUtils::TerrainMaps maps = GridUtils::build_terrain_maps_from_map(*world);
    passability_mask = std::move(maps.passable);
    terrain_mask = std::move(maps.terrain);
    move_cost = std::move(maps.move_cost);
}

} // namespace game
