// The strategy map's authored content: a building record for every building type a world can hold,
// with its pictures, texts, costs and effects; the roamers' record; the tile set's cells.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/tile_set_atlas_source.h"
#include "engine/scene/scene_tree.h"
#include "resources/building.h"
#include "resources/record_loader.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/overworld_art.h"
#include "tile_world/map_data.h"
#include "tile_world/map_gen.h"

namespace game {
namespace {

// Checks the shipped map content against the code that uses it, on a game root with the texts
// loaded. Building and roamer records are loaded through the record loader, and their text keys,
// picture paths and tag strings are resolved as far as a real translation, texture or amount. The
// tile sets are asked for the cells that map generation picks and for the fog and arrow looks.
// Messages carry the record path or tile type, so a failure points at the content to mend.
class OverworldContentTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
    }
    // A missing text comes back as its own key, so a result equal to the key counts as
    // untranslated. It needs the texts loaded in SetUp, and an empty key fails outright.
    static bool translated(const std::string& key) {
        return !key.empty() && engine::TranslationServer::singleton().translate(key) != key;
    }
};

TEST_F(OverworldContentTest, EveryBuildingTypeHasOneWholeRecord) {
    RecordLoader& records = services->records();
    engine::TextureCache& textures = harness->tree().textures();
    std::set<int64_t> types;
    for (const std::string& path : records.list_records(Building::FOLDER, false)) {
        engine::Ref<Building> b = records.load<Building>(path);
        // Stops the test here, since the checks below read through the reference.
        ASSERT_TRUE(b) << path;
        EXPECT_TRUE(MapData::is_meta_type(b->associated_map_type)) << path;
        // insert reports false for a type already in the set, which catches two records claiming
        // the same type.
        EXPECT_TRUE(types.insert(b->associated_map_type).second) << path << " repeats its type";
        EXPECT_TRUE(baked_texture(textures, "res://" + b->building_sprite)) << path;
        EXPECT_TRUE(translated(b->building_name)) << path;
        EXPECT_TRUE(translated(b->building_description)) << path;
        for (int64_t slot = 0; slot < 3; ++slot) {
            EXPECT_TRUE(translated(b->upgrade_name(slot))) << path << " " << slot;
            EXPECT_TRUE(translated(b->upgrade_description(slot))) << path << " " << slot;
            EXPECT_TRUE(baked_texture(textures, "res://" + b->upgrade_sprite(slot))) << path << " " << slot;
            // Costs and effects are written as tag strings and parsed into resource and amount
            // pairs. A cost must hold at least one pair, while an effect may be empty.
            const engine::Dictionary cost = Building::parse_tags(b->upgrade_cost(slot));
            EXPECT_FALSE(cost.is_empty()) << path << " " << slot << ": every upgrade has a price";
            for (const engine::Dictionary& tags : {cost, Building::parse_tags(b->upgrade_effect(slot))})
                tags.for_each([&](const engine::Variant& key, const engine::Variant& amount) {
                    // The same rule holds for cost and effect: one of three resources with a whole
                    // amount above zero, so a zero, a negative or a fraction fails.
                    const std::string k = key.as_string();
                    EXPECT_TRUE(k == "coins" || k == "wood" || k == "ore") << path << ": " << k;
                    EXPECT_TRUE(amount.is_int() && amount.as_int() > 0) << path << ": " << k;
                });
        }
    }
    // Looks from the other side: each meta type must have been met and no other type may be. With
    // the check for repeats above, this means exactly one record per meta type.
    for (int64_t t = 0; t < MapData::TILE_TYPE_COUNT; ++t)
        EXPECT_EQ(types.count(t), MapData::is_meta_type(t) ? 1u : 0u) << "tile type " << t;
    engine::Ref<OverworldRoamer> roamer = records.load<OverworldRoamer>(OverworldRoamer::DEFAULT_PATH);
    ASSERT_TRUE(roamer);
    EXPECT_TRUE(translated(roamer->roamer_name));
    EXPECT_TRUE(OverworldArt::walker_frames("res://" + roamer->roamer_texture, &textures));
    EXPECT_TRUE(OverworldArt::walker_frames(OverworldArt::HERO_STRIP, &textures));
}

TEST_F(OverworldContentTest, TheTileSetsHoldEveryCellTheWorldAndItsArrowName) {
    // The fixed seed makes the picks the same on each run, so a failure can be repeated.
    engine::RandomNumberGenerator rng(3);
    MapGen gen(rng);
    engine::TextureCache* textures = &harness->tree().textures();
    engine::Ref<engine::TileSet> world = OverworldArt::world_tiles(textures);
    for (int32_t type = 0; type < MapData::TILE_TYPE_COUNT; ++type) {
        // These two types are left out of the picking.
        if (type == MapData::NONE || type == MapData::LAIR) continue;
        // Picks draw on the generator, so one type can give different cells; twelve draws sample
        // them but do not prove that each variant was seen.
        for (int i = 0; i < 12; ++i) {
            const MapGen::Tile tile = gen.pick_tile(type);
            engine::TileSetAtlasSource* source = world->get_source(tile.source);
            ASSERT_NE(source, nullptr) << type;
            EXPECT_TRUE(source->has_tile(tile.atlas))
                << type << " at " << tile.atlas.x << "," << tile.atlas.y;
        }
    }
    engine::TileSetAtlasSource* fog = OverworldArt::fog_tiles(textures)->get_source(0);
    EXPECT_TRUE(fog->has_tile(OverworldArt::FOG) && fog->has_tile(OverworldArt::SHROUD));
    engine::TileSetAtlasSource* arrow = OverworldArt::arrow_tiles(textures)->get_source(0);
    for (int alt = 0; alt < 4; ++alt) {
        // The alternatives 0 to 3 are the turned looks; a region without area would draw nothing.
        EXPECT_TRUE(arrow->get_tile_look(OverworldArt::START_CAP, alt).region.has_area());
        EXPECT_TRUE(arrow->get_tile_look(OverworldArt::END_CAP, alt).region.has_area());
    }
    // Four turned looks apiece, each its own picture.
    std::set<std::pair<int, int>> regions;
    for (int alt = 0; alt < 4; ++alt) {
        const engine::Rect2i r = arrow->get_tile_look(OverworldArt::END_CAP, alt).region;
        regions.insert({r.position.x, r.position.y});
    }
    EXPECT_EQ(regions.size(), 4u);
}

} // namespace
} // namespace game
