/*
 * Turns the baked images into tile sets, animations and icons that the screens share. Each tile
 * set is a function-local static, built on the first call that brings a texture cache; later calls
 * return the same object and only test their argument for null. Walking figures are kept per strip
 * path instead. paint_world copies source numbers and atlas cells straight from the map data, so
 * the source ids given to the tile sets here must agree with the ones stored in the map.
 */
#include "scenes/objects/overworld_art.h"

#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/nodes2d/tile_set_atlas_source.h"
#include "engine/render/atlas_texture.h"
#include "resources/connection_faults.h"
#include "scenes/objects/baked_art.h"
#include "tile_world/map_data.h"

namespace game {

using engine::Ref;
using engine::TileSet;
using engine::TileSetAtlasSource;
using engine::Vector2i;

namespace {

// Returns a source even when the image is missing, so callers can add it without a null test. Such
// a source has no tiles, which is why callers ask has_tile or get_tiles_count before they refine
// any.
Ref<TileSetAtlasSource> atlas_of(const char* path, engine::TextureCache* textures) {
    Ref<engine::Texture> texture = baked_texture(textures, path);
    if (!texture) engine::push_error("The tile world's art is missing: {}", path);
    auto source =
        engine::make_ref<TileSetAtlasSource>(texture, Vector2i(OverworldArt::TILE, OverworldArt::TILE));
    if (texture) source->create_tiles_from_grid();
    return source;
}

Ref<TileSet> tile_set() {
    return engine::make_ref<TileSet>(Vector2i(OverworldArt::TILE, OverworldArt::TILE));
}

// Without a texture cache there is no art to make the shared tiles from: the fault, and no tiles (the
// shared set is made by the first caller that has one).
Ref<TileSet> no_tiles(const char* path) {
    ConnectionFaults::missing("texture cache", path);
    return tile_set();
}

} // namespace

Ref<TileSet> OverworldArt::world_tiles(engine::TextureCache* textures) {
    // The null test has to stand before the static: a first call without a cache would otherwise
    // fix the empty set for the rest of the run. As it is, that caller gets a fresh empty set and
    // the shared one stays unmade.
    if (textures == nullptr) return no_tiles(LAND_ATLAS);
    static Ref<TileSet> set = [textures] {
        Ref<TileSet> s = tile_set();
        Ref<TileSetAtlasSource> land = atlas_of(LAND_ATLAS, textures);
        // Hills and forest come in two looks: as drawn, and mirrored (alternative 1).
        for (const Vector2i cell :
             {Vector2i(9, 15), Vector2i(10, 15), Vector2i(7, 13), Vector2i(8, 13), Vector2i(7, 14)})
            if (land->has_tile(cell)) land->create_alternative_tile(cell, 1, cell, true);
        // The ids are given explicitly because map cells name their source by number: 0 is land, 1
        // is water. Swapping them would draw each cell from the wrong atlas.
        s->add_source(land, 0);
        s->add_source(atlas_of(WATER_ATLAS, textures), 1);
        return s;
    }();
    return set;
}

Ref<TileSet> OverworldArt::fog_tiles(engine::TextureCache* textures) {
    if (textures == nullptr) return no_tiles(FOG_ATLAS);
    static Ref<TileSet> set = [textures] {
        Ref<TileSet> s = tile_set();
        // Source 0 is the only source here; FOG and SHROUD are atlas cells within it.
        s->add_source(atlas_of(FOG_ATLAS, textures), 0);
        return s;
    }();
    return set;
}

Ref<TileSet> OverworldArt::arrow_tiles(engine::TextureCache* textures) {
    if (textures == nullptr) return no_tiles(ARROW_ATLAS);
    static Ref<TileSet> set = [textures] {
        Ref<TileSet> s = tile_set();
        Ref<TileSetAtlasSource> arrow = atlas_of(ARROW_ATLAS, textures);
        // Without the image there are no tiles to carry terrain or turned alternatives, so this
        // step is skipped and the empty source is still added as source 0.
        if (arrow->get_tiles_count() > 0) {
            using S = TileSetAtlasSource;
            // The body: straight pieces, corners and a lone dot, joined by the sides they connect.
            const std::pair<Vector2i, uint8_t> body[] = {
                {{0, 0}, S::CONNECT_LEFT | S::CONNECT_RIGHT},
                {{1, 0}, S::CONNECT_TOP | S::CONNECT_BOTTOM},
                {{2, 0}, S::CONNECT_TOP | S::CONNECT_RIGHT},
                {{3, 0}, S::CONNECT_RIGHT | S::CONNECT_BOTTOM},
                {{0, 1}, S::CONNECT_BOTTOM | S::CONNECT_LEFT},
                {{1, 1}, S::CONNECT_LEFT | S::CONNECT_TOP},
                {{2, 1}, 0},
            };
            // The sides are bit flags: cell (2, 0) joins top and right, so it serves as the corner
            // between a step up and a step to the right. The dot has no sides and fits a cell
            // without neighbours.
            for (const auto& [cell, sides] : body)
                arrow->set_tile_terrain(cell, ARROW_TERRAIN, sides);
            // The caps' turned looks: right, up and down (left is the tile as drawn).
            const Vector2i start_turns[] = {{2, 3}, {3, 3}, {0, 3}};
            const Vector2i end_turns[] = {{3, 2}, {2, 2}, {1, 2}};
            // Alternative 0 is the tile as drawn, so the tables start at alternative 1 and are
            // read at alt - 1. Alternative 1, right, takes (2, 3) for the start cap and (3, 2) for
            // the end cap. The order must match the one given at START_CAP.
            for (int alt = 1; alt <= 3; ++alt) {
                arrow->create_alternative_tile(START_CAP, alt, start_turns[alt - 1]);
                arrow->create_alternative_tile(END_CAP, alt, end_turns[alt - 1]);
            }
        }
        s->add_source(arrow, 0);
        return s;
    }();
    return set;
}

Ref<engine::SpriteFrames> OverworldArt::walker_frames(std::string_view strip_path,
                                                      engine::TextureCache* textures) {
    // std::less<> lets find compare a string_view directly, without building a string for each
    // lookup.
    static std::map<std::string, Ref<engine::SpriteFrames>, std::less<>> cache;
    const auto found = cache.find(strip_path);
    if (found != cache.end()) return found->second;
    Ref<engine::Texture> strip = baked_texture(textures, strip_path);
    // A failure is not put in the cache, so a later call with the same path tries to load the
    // strip again.
    if (!strip) {
        engine::push_error("A walking figure's strip is missing: " + std::string(strip_path));
        return {};
    }
    auto frames = engine::make_ref<engine::SpriteFrames>();
    static constexpr const char* ANIMATIONS[] = {"idle", "walk_down", "walk_up", "walk_left", "walk_right"};
    for (int a = 0; a < 5; ++a) {
        frames->add_animation(ANIMATIONS[a]);
        frames->set_animation_speed(ANIMATIONS[a], a == 0 ? 2.0 : 6.0);
        frames->set_animation_loop(ANIMATIONS[a], true);
        // Frames lie side by side, two per animation in the order of ANIMATIONS. The second frame
        // of walk_left has a = 3 and f = 1, so it starts at (3 * 2 + 1) * 16 = 112 pixels.
        for (int f = 0; f < 2; ++f)
            frames->add_frame(ANIMATIONS[a], engine::AtlasTexture::create(
                                                 strip, engine::Rect2(float((a * 2 + f) * TILE), 0.0f,
                                                                      float(TILE), float(TILE))));
    }
    cache.emplace(std::string(strip_path), frames);
    return frames;
}

void OverworldArt::paint_world(engine::TileMapLayer& target, const MapData& world, int64_t layer) {
    // A layer that does not exist, or whose size differs from the world's cell count, leaves the
    // target untouched; the loop below indexes by the cell count and relies on this.
    if (!world.valid_layer(layer) || world.layer(layer).size() != world.cell_count()) return;
    const MapData::Layer& cells = world.layer(layer);
    // Cells are stored row by row: in a world 20 wide, index 45 is column 5 of row 2. Target cells
    // outside the world keep what they had.
    for (int64_t i = 0; i < world.cell_count(); ++i)
        target.set_cell(Vector2i(int32_t(i % world.width), int32_t(i / world.width)), cells.source[i],
                        Vector2i(cells.ax[i], cells.ay[i]), 0);
}

Ref<engine::Texture> OverworldArt::resource_icon(std::string_view resource, engine::TextureCache* textures) {
    if (resource == "coins")
        return baked_texture(textures, "res://assets/sprites/overworld/resource-gold.png");
    if (resource == "wood")
        return baked_texture(textures, "res://assets/sprites/overworld/resource-logs.png");
    if (resource == "ore") return baked_texture(textures, "res://assets/sprites/overworld/resource-ore.png");
    return {};
}

} // namespace game
