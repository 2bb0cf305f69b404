// The strategy map's save slot and tile world read from hostile bytes: a slot file ("saves/Default.sav")
// either is refused or gives a world that every part of the game can use without reading out of
// bounds: its cells, its masks and path search, its ruin spread and its fog of war. A world read once
// writes a dictionary form that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/core/log_capture.h"
#include "engine/io/var_serializer.h"
#include "engine/random/random_number_generator.h"
#include "services/strategy_map_state.h"
#include "tile_world/grid_utils.h"
#include "tile_world/map_data.h"
#include "tile_world/map_gen.h"

namespace {

using engine::Vector2i;

void exercise(const engine::Ref<game::MapData>& map) {
    const int64_t w = map->width, h = map->height;
    for (int64_t l = -1; l <= map->layer_count(); ++l)
        for (const Vector2i c :
             {Vector2i(0, 0), Vector2i(int(w - 1), int(h - 1)), Vector2i(-1, 0), Vector2i(int(w), 0)}) {
            (void)map->get_cell(l, c.x, c.y);
            (void)map->type_at(l, c.x, c.y);
        }
    engine::RandomNumberGenerator rng(1);
    game::MapGen gen(rng);
    gen.init_map(map);
    const std::vector<uint8_t> opaque = game::GridUtils::build_opaque_from_terrain(gen.terrain_mask);
    (void)game::GridUtils::fastest_path({0, 0}, {int(w - 1), int(h - 1)}, w, h, gen.passability_mask,
                                        gen.move_cost);
    for (int i = 0; i < 2; ++i)
        gen.spread_ruin();
    map->fow_clear_visible(0);
    map->fow_reveal_from_source(0, {int(w / 2), int(h / 2)}, 5.0, opaque, false);
    (void)map->fow_is_visible(0, {-1, 1});
    (void)map->fow_seen_ever(0, {int(w - 1), 0});
    map->ruins_capture_at({1, 1});
    (void)map->ruins_all_cells();
    // What one world wrote reads again.
    if (!game::MapData::from_dict(map->to_dict())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::optional<engine::Variant> value = engine::decode_var(data, size);
    if (!value || !value->is_dictionary()) return 0;
    const engine::Dictionary payload = value->as_dictionary();
    // The slot as the main menu's loader reads it, else the bytes as a world's dictionary form.
    const std::optional<game::StrategyMapState::Slot> slot = game::StrategyMapState::read_slot(payload);
    const engine::Ref<game::MapData> map = slot ? slot->map : game::MapData::from_dict(payload);
    if (map) exercise(map);
    return 0;
}
