/*
 * Paints a path of cells as an arrow and shortens it from its start. paint_arrow_path keeps a copy
 * of the path in movement_path, and advance_arrow_path works on that copy alone.
 */
#include "scenes/objects/path_arrow.h"

#include "scenes/objects/overworld_art.h"

namespace game {

using engine::Vector2i;

PathArrow::PathArrow(std::string name, engine::TextureCache* textures)
    : engine::TileMapLayer(std::move(name)) {
    set_tile_set(OverworldArt::arrow_tiles(textures));
}

int PathArrow::cap_alternative(Vector2i direction) {
    if (direction == Vector2i(1, 0)) return 1;
    if (direction == Vector2i(0, -1)) return 2;
    if (direction == Vector2i(0, 1)) return 3;
    return 0;
}

void PathArrow::put_start_cap() {
    // Reads cells 0 and 1, so both callers make sure of two cells first.
    set_cell(movement_path[0], 0, OverworldArt::START_CAP,
             cap_alternative(movement_path[1] - movement_path[0]));
}

void PathArrow::paint_arrow_path(const std::vector<Vector2i>& path) {
    movement_path = path;
    clear();
    set_cells_terrain_path(movement_path, 0, OverworldArt::ARROW_TERRAIN);
    if (movement_path.size() < 2) return;
    put_start_cap();
    const size_t last = movement_path.size() - 1;
    set_cell(movement_path[last], 0, OverworldArt::END_CAP,
             cap_alternative(movement_path[last] - movement_path[last - 1]));
}

void PathArrow::advance_arrow_path() {
    // Three cells leave two, the fewest a cap's direction can be taken from.
    if (movement_path.size() < 3) {
        remove_arrow();
        return;
    }
    erase_cell(movement_path.front());
    movement_path.erase(movement_path.begin());
    // The new first cell still shows a body tile; the end cap stays right.
    put_start_cap();
}

void PathArrow::remove_arrow() {
    movement_path.clear();
    clear();
}

} // namespace game
