#pragma once

#include <string_view>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2i.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/nodes2d/tile_set.h"

namespace engine {
class TextureCache;
class TileMapLayer;
} // namespace engine

namespace game {

class MapData;

// The tile sets and figures of the tile world, made once from the baked art and shared: the world's
// terrain and buildings (source 0 the land atlas, source 1 the water), the fog and shroud, and the path
// arrow with its turned caps and connecting body. Any screen that draws a tile world uses them; the art
// is loaded through the texture cache handed over (none: a connection fault, and no art).
class OverworldArt {
public:
    static constexpr const char* LAND_ATLAS = "res://assets/sprites/overworld/overworld_tiles.png";
    static constexpr const char* WATER_ATLAS = "res://assets/sprites/overworld/overworld_water.png";
    static constexpr const char* FOG_ATLAS = "res://assets/sprites/overworld/fog_tiles.png";
    static constexpr const char* ARROW_ATLAS = "res://assets/sprites/overworld/path_arrow.png";
    static constexpr const char* BORDER = "res://assets/sprites/overworld/world_border.png";
    static constexpr const char* HERO_STRIP = "res://assets/sprites/overworld/hero.png";
    static constexpr const char* OWNER_RING = "res://assets/sprites/overworld/buildings/owner_ring.png";
    static constexpr int TILE = 16;
    // The fog layer's cells: never seen, and seen before but not in sight now.
    static constexpr engine::Vector2i FOG = {2, 0};
    static constexpr engine::Vector2i SHROUD = {3, 0};
    // The arrow's caps, turned by their alternative: 0 left, 1 right, 2 up, 3 down.
    static constexpr engine::Vector2i START_CAP = {1, 3};
    static constexpr engine::Vector2i END_CAP = {3, 1};
    static constexpr int ARROW_TERRAIN = 0;

    // The world's tiles: land at source 0 (hills and forest with a mirrored alternative 1), water at 1.
    static engine::Ref<engine::TileSet> world_tiles(engine::TextureCache* textures);
    static engine::Ref<engine::TileSet> fog_tiles(engine::TextureCache* textures);
    static engine::Ref<engine::TileSet> arrow_tiles(engine::TextureCache* textures);
    // A walking figure's animations ("idle", "walk_down", "walk_up", "walk_left", "walk_right") from a
    // strip of ten 16 x 16 frames, two each; null (with an error) when the strip is missing.
    static engine::Ref<engine::SpriteFrames> walker_frames(std::string_view strip_path,
                                                           engine::TextureCache* textures);
    // Draws every cell of a world's layer on a tile layer with the world's tiles, each with its source and
    // atlas cell and alternative 0 (the world's own alternatives are not shown).
    static void paint_world(engine::TileMapLayer& target, const MapData& world, int64_t layer = 0);
    // The resource icon of "coins", "wood" or "ore" (the building's and the cost line's); null otherwise.
    static engine::Ref<engine::Texture> resource_icon(std::string_view resource,
                                                      engine::TextureCache* textures);
};

} // namespace game
