#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/packed_array.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/core/vector2i.h"
#include "engine/random/simplex_noise.h"
#include "tile_world/grid_utils.h"

namespace game {

// The tile world of the strategy map: a rectangle of width x height cells in one or more layers, each
// cell of a layer naming a tile (tile-set source, atlas column and row, alternative) and a tile type.
// Cells of a building type carry a meta record (owner, active flag, pixel position). The ruin-spread
// model and the fog of war live in `meta` too ("ruin" and "fow"), so the whole world is one dictionary
// a save slot can store and rebuild. A plain data object: it needs no screen and no renderer.
//
// Each layer is five flat arrays of 32-bit integers indexed y * width + x ("source", "ax", "ay",
// "type", "alt"), -1 for empty. A new map's layers are empty (length 0): fill_all_empty (or
// clear_layer) sizes them before any cell is written or read.
//
// Worlds read from a file are checked: a dictionary without a usable size, with more cells or layers
// than any world of the game holds, is refused with a message; a layer whose arrays do not match the
// size is replaced by an empty one. The dictionary forms are copies: a map and the dictionaries made
// from it or read into it never change each other.
class MapData : public engine::RefCounted {
public:
    static constexpr double VERSION = 1.0;
    static constexpr int CELL_SIZE = 16;
    // Far above the largest world of the game (160 x 100); a stored world beyond these is refused.
    static constexpr int64_t MAX_SIDE = 1024;
    static constexpr int64_t MAX_CELLS = 65536;
    static constexpr int64_t MAX_LAYERS = 8;

    enum TileType : int32_t {
        NONE = 0,
        WATER = 1,
        MOUNTAIN = 2,
        CASTLE = 3,
        FORTRESS = 4,
        TEMPLE = 5,
        LAIR = 6,
        TOWN = 7,
        FARM = 8,
        MINE = 9,
        LUMBERYARD = 10,
        TAVERN = 11,
        GRASS = 12,
        HILLS = 13,
        FOREST = 14,
        FIELD = 15,
        RUIN = 16,
        WIZARD_TOWER = 17,
        TILE_TYPE_COUNT = 18,
    };
    // The tile types whose cells get a meta record: the building sites. LAIR is not one.
    static bool is_meta_type(int64_t type);
    // A whole number of a stored world or slot: an integer, or a real without a fraction (and small
    // enough to be one exactly).
    static std::optional<int64_t> whole_number(const engine::Variant& value);

    struct Layer {
        engine::PackedInt32Array source, ax, ay, type, alt;
        // The arrays' length (all five agree).
        int64_t size() const { return source.size(); }
    };

    using CellTest = std::function<bool(engine::Vector2i)>;
    using CellPainter = std::function<void(engine::Vector2i)>;

    // Sizes below 0 become 0; a size beyond MAX_SIDE or MAX_CELLS, or more than MAX_LAYERS layers, is
    // refused with an error and gives an empty map (0 x 0, no layers).
    MapData(int64_t width, int64_t height, int64_t layer_count);
    const char* get_class_name() const override { return "MapData"; }

    int64_t width = 0;
    int64_t height = 0;
    // 0 unless set; the ruin rules take their seed from it.
    int64_t seed = 0;
    // Building sites by cell (Vector2i keys) and the records "ruin" and "fow".
    engine::Dictionary meta;

    engine::Signal<engine::Vector2i, engine::Dictionary> meta_cell_changed;
    engine::Signal<> fog_of_war_update;

    int64_t layer_count() const { return int64_t(layers_.size()); }
    // The layer's arrays; index must be in range.
    const Layer& layer(int64_t index) const { return layers_[size_t(index)]; }
    bool valid_layer(int64_t index) const { return index >= 0 && index < layer_count(); }
    int64_t cell_count() const { return width * height; }
    int64_t index_of(int64_t x, int64_t y) const { return y * width + x; }

    bool in_bounds(int64_t x, int64_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    void clear_layer(int64_t layer_index);
    void fill_all_empty();
    void set_cell(int64_t layer_index, int64_t x, int64_t y, int32_t source_id,
                  engine::Vector2i atlas = engine::Vector2i(-1, -1), int32_t tile_type = NONE,
                  int32_t alternative = -1);
    void erase_cell(int64_t layer_index, int64_t x, int64_t y);
    // "source", "atlas", "type", "alt" inside the map; outside (or on a layer that is not sized), the
    // empty cell without "type".
    engine::Dictionary get_cell(int64_t layer_index, int64_t x, int64_t y) const;
    // The tile type of a cell, -1 outside the map or on a layer that is not sized.
    int32_t type_at(int64_t layer_index, int64_t x, int64_t y) const;

    // "version", "width", "height", "seed", "layers", "meta", as copies of the map's own.
    engine::Dictionary to_dict() const;
    // The map of a dictionary form, or null (with an error saying why) when it cannot be one.
    static engine::Ref<MapData> from_dict(const engine::Dictionary& d);

    // JSON text of to_dict, one tab per level, with cell keys, vectors, whole-number keys and typed
    // arrays written so that load_json restores them. False (with an error) when the file cannot be
    // written.
    static bool save_json(std::string_view path, const MapData& map);
    static engine::Ref<MapData> load_json(std::string_view path);
    // The same with the byte serialisation of values.
    static bool save_bin(std::string_view path, const MapData& map);
    static engine::Ref<MapData> load_bin(std::string_view path);

    // --- Ruin spread ----------------------------------------------------------------------------
    static constexpr int64_t MAX_TEMPLES = 64;
    static constexpr int64_t SALT_ORTHOGONAL = 0;
    static constexpr int64_t SALT_DIAGONAL = 1;
    static constexpr int64_t SALT_BACKFILL = 2;

    // The record "ruin" of meta, made on first access.
    engine::Dictionary ruin_record();
    // Whether the spread has been started for this world (its owner array matches the size).
    bool ruins_ready();
    // The rules, with every default filled in that they lack.
    engine::Dictionary ruins_rules();
    void ruins_set_rules(bool use_noise, double p_orth, double p_diag,
                         engine::Vector2i wind = engine::Vector2i(0, 0), double wind_bias = 0.0,
                         double p_backfill = 0.5, double retry_boost = 0.15, int64_t backfill_batch = 64);
    void ruins_init(const std::vector<engine::Vector2i>& temple_positions, const CellTest& is_valid);
    std::vector<engine::Vector2i> ruins_tick_collect(const CellTest& is_valid, const CellPainter& paint);
    void ruins_rebuild_frontiers(const CellTest& is_valid);
    void ruins_capture_at(engine::Vector2i cell, bool neutralize = true);
    int64_t ruins_neutralize_owner(int64_t temple_id);
    std::vector<engine::Vector2i> ruins_all_cells();
    void ruins_normalize_types();
    void ruins_set_active(int64_t temple_id, bool active);
    int64_t ruin_owner_at(engine::Vector2i cell);
    int64_t ruins_tick(const CellTest& is_valid, const CellPainter& paint);

    // The generator seed of one roll: seed ^ o*1103515245 ^ tick*19937 ^ i*2654435761 ^ k*374761393 in
    // 64-bit integers, with the sign bit cleared.
    static uint64_t ruin_roll_seed(int64_t seed, int64_t temple, int64_t tick, int64_t cell_index,
                                   int64_t salt);
    static double ruin_roll(int64_t seed, int64_t temple, int64_t tick, int64_t cell_index, int64_t salt);
    // The noise factor of a cell in 0..1 (0.5 with the noise off).
    double ruin_noise_value(int64_t x, int64_t y);
    // The chance that a spread takes one neighbour: the base chance shaped by the wind (the neighbour's
    // offset against the wind direction), by the noise value when the noise is on, then scaled by the
    // decay of earlier takes from the same cell; 0..1.
    static double ruin_neighbour_chance(double base, engine::Vector2i offset, engine::Vector2i wind,
                                        double wind_bias, bool noise_on, double noise_value,
                                        double noise_strength, double scale);

    // --- Fog of war -----------------------------------------------------------------------------
    static constexpr int64_t MAX_FACTIONS = 8;

    engine::Dictionary fow_record();
    void fow_init(int64_t factions);
    int64_t fow_factions();
    void fow_clear_visible(int64_t faction);
    void fow_reveal_from_source(int64_t faction, engine::Vector2i centre, double radius,
                                const std::vector<uint8_t>& opaque, bool diagonals = true);
    bool fow_is_visible(int64_t faction, engine::Vector2i cell);
    bool fow_seen_ever(int64_t faction, engine::Vector2i cell);
    // The faction's arrays of width x height bytes, made (all 0) when the record lacks them or holds
    // arrays of the wrong size; null for a faction out of range.
    engine::PackedByteArray* fow_visible_array(int64_t faction);
    engine::PackedByteArray* fow_seen_array(int64_t faction);

private:
    struct RuinRules;
    RuinRules read_rules();
    double noise_at(const RuinRules& rules, int64_t x, int64_t y);
    void spread_from(const engine::PackedInt32Array& owner, int64_t x, int64_t y, int64_t temple,
                     const RuinRules& rules, std::vector<int32_t>& order, const CellTest& is_valid,
                     engine::Dictionary& failures);
    void backfill(engine::PackedInt32Array& owner, int64_t temple, const RuinRules& rules,
                  engine::Dictionary& pending, std::vector<int32_t>& order, const CellTest& is_valid,
                  const CellPainter& paint, std::vector<engine::Vector2i>& taken);
    bool take_cell(engine::PackedInt32Array& owner, int64_t temple, engine::Vector2i cell,
                   const CellTest& is_valid, const CellPainter& paint, std::vector<engine::Vector2i>& taken);
    engine::PackedInt32Array* ruin_owner();
    engine::PackedByteArray* fow_array(const char* key, int64_t faction);
    static Layer empty_layer(int64_t cells);

    std::vector<Layer> layers_;
    // The ruin model's noise, made on first use with the rules' seed and frequency.
    engine::SimplexNoise noise_;
    bool noise_made_ = false;
    int64_t noise_seed_ = 0;
    double noise_freq_ = 0.0;
    // Working state of one tick: which cells are in the next frontier (one byte per cell, cleared after
    // use), so no cell is queued twice.
    std::vector<uint8_t> in_frontier_;
    GridUtils::FovScratch fov_scratch_;
    std::vector<int32_t> fov_cells_;
};

} // namespace game
