#pragma once

#include <string>
#include <vector>

#include "engine/core/vector2i.h"
#include "engine/nodes2d/tile_map_layer.h"

namespace engine {
class TextureCache;
} // namespace engine

namespace game {

// The hero's planned path, drawn on a tile layer of its own: the body joined by the tile set's path
// terrain, a start cap on the first cell and an end cap on the last, each turned by its alternative
// after the direction of travel.
class PathArrow : public engine::TileMapLayer {
public:
    // textures: where the arrow's tiles are loaded.
    PathArrow(std::string name, engine::TextureCache* textures);
    const char* get_class_name() const override { return "PathArrow"; }

    // The cap alternative of a direction of travel: (-1, 0) 0, (1, 0) 1, (0, -1) 2, (0, 1) 3, else 0.
    static int cap_alternative(engine::Vector2i direction);

    // The cells drawn, first to last.
    std::vector<engine::Vector2i> movement_path;

    void paint_arrow_path(const std::vector<engine::Vector2i>& path);
    // Drops the first cell of the drawn path; with fewer than three cells left, the whole arrow.
    void advance_arrow_path();
    void remove_arrow();

private:
    void put_start_cap();
};

} // namespace game
