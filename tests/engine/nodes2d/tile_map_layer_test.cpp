/*
 * Checks tile atlases, the tile sets that hold them and the map layer that places their tiles on a
 * grid. The first tests work on the atlas alone: where a tile lies in the texture, and how
 * alternatives and flip bits change what is shown. The layer tests then write cells that name a
 * source, an atlas position and an alternative, and read back cells, bounds and coordinates. Calls
 * with bad arguments are expected to be refused, and where a LogCapture is active the number of
 * logged errors is compared too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log_capture.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/render/image_texture.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;
using Src = TileSetAtlasSource;

// A 64 x 48 image cut into 16 px tiles gives 4 x 3 = 12, and the first source added gets id 0,
// which the layer tests rely on. EXPECT is used because ASSERT cannot return from a function that
// has a result.
Ref<TileSet> make_tile_set() {
    auto set = make_ref<TileSet>(Vector2i(16, 16));
    auto atlas = make_ref<TileSetAtlasSource>(ImageTexture::create_from_image(Image::create(64, 48)),
                                              Vector2i(16, 16));
    EXPECT_EQ(atlas->create_tiles_from_grid(), 12);
    EXPECT_EQ(set->add_source(atlas), 0);
    return set;
}

TEST(TileSetTest, AtlasRegionsWithMarginsAndSeparation) {
    auto atlas = make_ref<TileSetAtlasSource>(ImageTexture::create_from_image(Image::create(60, 40)),
                                              Vector2i(16, 16));
    atlas->set_margins({2, 1});
    atlas->set_separation({2, 2});
    // Three columns need 2 + 3 * 16 + 2 * 2 = 54 of the 60 px and a fourth would need 72. Two rows
    // need 1 + 2 * 16 + 2 = 35 of the 40 px and a third would need 53.
    EXPECT_EQ(atlas->get_atlas_grid_size(), Vector2i(3, 2));
    EXPECT_EQ(atlas->create_tiles_from_grid(), 6);
    // A tile starts at margin + index * (size + separation), here 2 + 18 = 20 and 1 + 18 = 19.
    EXPECT_EQ(atlas->get_tile_texture_region({1, 1}), Rect2i(20, 19, 16, 16));
    EXPECT_EQ(atlas->get_tile_texture_region({5, 5}), Rect2i());
    LogCapture log;
    // Refused because the grid call already made this tile; the next one is refused for its
    // negative coordinate.
    EXPECT_FALSE(atlas->create_tile({1, 1}));
    EXPECT_FALSE(atlas->create_tile({-1, 0}));
    EXPECT_EQ(log.error_count(), 2u);

    TileSet set;
    EXPECT_EQ(set.add_source(atlas, 5), 5);
    // Without an id the source gets the one after 5. An id already taken and a null source both
    // give -1.
    EXPECT_EQ(set.add_source(atlas), 6);
    EXPECT_EQ(set.add_source(atlas, 5), -1);
    EXPECT_EQ(set.add_source(Ref<TileSetAtlasSource>()), -1);
}

TEST(TileSetTest, AlternativesDrawAnotherCellOrAMirror) {
    auto atlas = make_ref<TileSetAtlasSource>(ImageTexture::create_from_image(Image::create(64, 32)),
                                              Vector2i(16, 16));
    atlas->create_tiles_from_grid();
    // Alternative 1 shows the picture of another cell, (3, 1), while alternative 2 keeps the
    // tile's own picture and mirrors it.
    ASSERT_TRUE(atlas->create_alternative_tile({1, 0}, 1, {3, 1}));
    ASSERT_TRUE(atlas->create_alternative_tile({1, 0}, 2, {1, 0}, true));
    struct Case {
        int alternative;
        Rect2i region;
        bool flip_h, flip_v;
    };
    // The number in a cell carries an alternative id together with flip bits. A flip bit toggles
    // the mirroring the alternative already has, so 2 with the horizontal bit comes out
    // unmirrored.
    const Case cases[] = {
        {0, Rect2i(16, 0, 16, 16), false, false},
        {1, Rect2i(48, 16, 16, 16), false, false},
        {2, Rect2i(16, 0, 16, 16), true, false},
        {3, Rect2i(16, 0, 16, 16), false, false}, // not defined: the tile itself
        {Src::TRANSFORM_FLIP_V, Rect2i(16, 0, 16, 16), false, true},
        {2 | Src::TRANSFORM_FLIP_H, Rect2i(16, 0, 16, 16), false, false}, // the bit mirrors the mirror back
        {1 | Src::TRANSFORM_FLIP_V, Rect2i(48, 16, 16, 16), false, true},
    };
    for (const Case& c : cases) {
        const Src::TileLook look = atlas->get_tile_look({1, 0}, c.alternative);
        EXPECT_EQ(look.region, c.region) << c.alternative;
        EXPECT_EQ(look.flip_h, c.flip_h) << c.alternative;
        EXPECT_EQ(look.flip_v, c.flip_v) << c.alternative;
    }
    EXPECT_FALSE(atlas->get_tile_look({9, 9}, 0).region.has_area());
    LogCapture log;
    EXPECT_FALSE(atlas->create_alternative_tile({9, 9}, 1, {0, 0}));
    // Id 0 stands for the tile itself and cannot be redefined.
    EXPECT_FALSE(atlas->create_alternative_tile({1, 0}, 0, {0, 0}));
    EXPECT_EQ(log.error_count(), 2u);
}

class TileMapLayerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        layer = root()->create_child<TileMapLayer>("Tiles");
        layer->set_tile_set(make_tile_set());
    }
    // The tree owns the layer; this is only a way to reach it.
    TileMapLayer* layer = nullptr;
};

TEST_F(TileMapLayerTest, SetGetEraseAndUsedRect) {
    EXPECT_EQ(layer->get_used_rect(), Rect2i());
    layer->set_cell({2, 3}, 0, {1, 2});
    layer->set_cell({-20, -1}, 0, {3, 0}, 0);
    layer->set_cell({40, 17}, 0, {0, 0});
    EXPECT_EQ(layer->get_cell_source_id({2, 3}), 0);
    EXPECT_EQ(layer->get_cell_atlas_coords({2, 3}), Vector2i(1, 2));
    EXPECT_EQ(layer->get_cell_alternative_tile({2, 3}), 0);
    EXPECT_EQ(layer->get_cell_source_id({2, 4}), -1);
    EXPECT_EQ(layer->get_cell_atlas_coords({2, 4}), Vector2i(-1, -1));
    // The size counts both end cells: x from -20 to 40 is 61 wide and y from -1 to 17 is 19 high.
    EXPECT_EQ(layer->get_used_rect(), Rect2i(-20, -1, 61, 19));
    // (2, 3) was written first but is not listed first, so the result does not follow the order of
    // writing.
    EXPECT_EQ(layer->get_used_cells(), (std::vector<Vector2i>{{-20, -1}, {2, 3}, {40, 17}}));

    layer->erase_cell({40, 17});
    // Erasing an outer cell shrinks the bounds again: x now ends at 2 and y at 3, which gives 23 x
    // 5.
    EXPECT_EQ(layer->get_used_rect(), Rect2i(-20, -1, 23, 5));
    layer->set_cell({-20, -1}, -1);       // a negative source erases
    layer->set_cell({2, 3}, 0, {-1, -1}); // so does atlas (-1, -1)
    EXPECT_EQ(layer->get_cell_count(), 0);
    EXPECT_EQ(layer->get_used_rect(), Rect2i());
    LogCapture log;
    // Only (-1, -1) means erase. Another negative atlas position is an error and leaves the cell
    // empty.
    layer->set_cell({0, 0}, 0, {-3, 1});
    EXPECT_EQ(layer->get_cell_count(), 0);
    EXPECT_EQ(log.error_count(), 1u);
}

TEST_F(TileMapLayerTest, LocalToMapRoundTrips) {
    struct Case {
        Vector2 local;
        Vector2i cell;
    };
    // Cells are found by rounding down, not towards zero: -0.1 / 16 belongs to cell -1, and -16.5
    // / 16 is about -1.03, so cell -2. Rounding towards zero would make the cells around the
    // origin twice as wide.
    const Case cases[] = {
        {{0, 0}, {0, 0}},      {{15.9f, 15.9f}, {0, 0}}, {{16, 0}, {1, 0}},
        {{-0.1f, 0}, {-1, 0}}, {{-16, -16}, {-1, -1}},   {{-16.5f, 40}, {-2, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layer->local_to_map(c.local), c.cell) << c.local.x << "," << c.local.y;
        // map_to_local gives the middle of the cell, so converting back cannot slip over an edge
        // into a neighbour.
        EXPECT_EQ(layer->local_to_map(layer->map_to_local(c.cell)), c.cell);
    }
    EXPECT_EQ(layer->map_to_local({-1, 2}), Vector2(-8, 40));
}

TEST_F(TileMapLayerTest, RewritesSixteenThousandCells) {
    // 128 x 125 = 16,000 cells, written twice with different tiles; negative coordinates included.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = -60; y < 65; ++y)
            for (int x = -64; x < 64; ++x)
                layer->set_cell({x, y}, 0, {(x + y + pass) & 3, pass});
    // The second pass replaces cells and must not count them twice. Masking with 3 keeps the atlas
    // column within 0 to 3 for negative sums as well, where % could give a negative column.
    EXPECT_EQ(layer->get_cell_count(), 16000);
    EXPECT_EQ(layer->get_used_rect(), Rect2i(-64, -60, 128, 125));
    for (int y = -60; y < 65; y += 7)
        for (int x = -64; x < 64; x += 5)
            ASSERT_EQ(layer->get_cell_atlas_coords({x, y}), Vector2i((x + y + 1) & 3, 1)) << x << "," << y;
    // Only the chunks on screen are drawn: 480 x 270 px of 16 px tiles from (0, 0).
    CanvasRenderer renderer;
    renderer.collect(*tree);
    EXPECT_GT(layer->get_drawn_chunk_count(), 0);
    EXPECT_LE(layer->get_drawn_chunk_count(), 4 * 4);
    // The upper bound is 16 full chunks with one draw command per cell.
    EXPECT_LE(layer->get_canvas_drawer().get_command_count(),
              size_t(16 * TileMapLayer::CHUNK_SIZE * TileMapLayer::CHUNK_SIZE));
}

TEST_F(TileMapLayerTest, TerrainPathPicksConnectingTiles) {
    Src* src = layer->get_tile_set()->get_source(0);
    const int ROAD = 0;
    src->set_tile_terrain({0, 0}, ROAD, Src::CONNECT_LEFT | Src::CONNECT_RIGHT);  // horizontal
    src->set_tile_terrain({1, 0}, ROAD, Src::CONNECT_TOP | Src::CONNECT_BOTTOM);  // vertical
    src->set_tile_terrain({2, 0}, ROAD, Src::CONNECT_LEFT | Src::CONNECT_BOTTOM); // corner
    src->set_tile_terrain({3, 0}, ROAD, Src::CONNECT_TOP);                        // end cap
    // The path runs right and then down, so the wanted connections are right, left and right, left
    // and bottom, top and bottom, and top.
    const std::vector<Vector2i> path = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    layer->set_cells_terrain_path(path, 0, ROAD);
    // No tile connects to the right only. The horizontal one wins because it has that side, at the
    // cost of an extra left one, while the other three lack it.
    EXPECT_EQ(layer->get_cell_atlas_coords({0, 0}), Vector2i(0, 0)); // best match for "right only"
    EXPECT_EQ(layer->get_cell_atlas_coords({1, 0}), Vector2i(0, 0));
    EXPECT_EQ(layer->get_cell_atlas_coords({2, 0}), Vector2i(2, 0));
    EXPECT_EQ(layer->get_cell_atlas_coords({2, 1}), Vector2i(1, 0));
    EXPECT_EQ(layer->get_cell_atlas_coords({2, 2}), Vector2i(3, 0));
    LogCapture log;
    // Terrain 7 has no tiles and source 9 does not exist; each call logs one error for the whole
    // path, not one per cell.
    layer->set_cells_terrain_path(path, 0, 7);
    layer->set_cells_terrain_path(path, 9, ROAD);
    EXPECT_EQ(log.error_count(), 2u);
}

} // namespace
} // namespace engine
