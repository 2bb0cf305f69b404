// The fog of war: reveal, clear and union, factions out of range, cells outside the map, and records
// without arrays or with arrays of another size.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/variant.h"
#include "tile_world/map_data.h"

namespace game {
namespace {

using engine::Array;
using engine::Vector2i;

struct FogWorld {
    FogWorld() : map(engine::make_ref<MapData>(11, 9, 1)), clear(11 * 9, 0) {
        map->fill_all_empty();
        map->fog_of_war_update.connect([this] { ++signals; });
    }
    std::vector<Vector2i> visible() {
        std::vector<Vector2i> out;
        for (int y = 0; y < map->height; ++y)
            for (int x = 0; x < map->width; ++x)
                if (map->fow_is_visible(0, {x, y})) out.emplace_back(x, y);
        return out;
    }
    engine::Ref<MapData> map;
    std::vector<uint8_t> clear;
    int signals = 0;
};

TEST(FogOfWarTest, RevealClearAndUnion) {
    FogWorld w;
    w.map->fow_init(0);
    EXPECT_EQ(w.map->fow_factions(), 1);
    EXPECT_TRUE(w.visible().empty());
    EXPECT_FALSE(w.map->fow_seen_ever(0, {5, 5}));
    w.map->fow_reveal_from_source(0, {5, 5}, 1.0, w.clear, false);
    const std::vector<Vector2i> diamond{{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}};
    EXPECT_EQ(w.visible(), diamond);
    EXPECT_EQ(w.signals, 1);
    w.map->fow_clear_visible(0);
    EXPECT_TRUE(w.visible().empty());
    for (const Vector2i& c : diamond)
        EXPECT_TRUE(w.map->fow_seen_ever(0, c));
    // Two reveals without a clear leave both areas visible.
    w.map->fow_reveal_from_source(0, {1, 1}, 1.0, w.clear, false);
    w.map->fow_reveal_from_source(0, {9, 7}, 1.0, w.clear, false);
    EXPECT_EQ(w.visible().size(), 10u); // (1,1) and (9,7), each with its four neighbours
    EXPECT_TRUE(w.map->fow_is_visible(0, {1, 0}));
    EXPECT_TRUE(w.map->fow_is_visible(0, {10, 7}));
}

TEST(FogOfWarTest, FactionsAndCellsOutOfRange) {
    FogWorld w;
    w.map->fow_init(1);
    w.map->fow_reveal_from_source(1, {5, 5}, 3.0, w.clear);
    EXPECT_EQ(w.signals, 0);
    EXPECT_TRUE(w.visible().empty());
    EXPECT_FALSE(w.map->fow_is_visible(1, {5, 5}));
    EXPECT_FALSE(w.map->fow_is_visible(-1, {5, 5}));
    // A centre outside the map reveals nothing but still signals.
    w.map->fow_reveal_from_source(0, {-1, 4}, 3.0, w.clear);
    EXPECT_EQ(w.signals, 1);
    EXPECT_TRUE(w.visible().empty());
    // (-1, 1) is not the cell at its flat index, (10, 0).
    w.map->fow_reveal_from_source(0, {10, 0}, 0.0, w.clear);
    EXPECT_TRUE(w.map->fow_is_visible(0, {10, 0}));
    EXPECT_FALSE(w.map->fow_is_visible(0, {-1, 1}));
    EXPECT_FALSE(w.map->fow_seen_ever(0, {-1, 1}));
    EXPECT_FALSE(w.map->fow_is_visible(0, {11, 0}));
}

TEST(FogOfWarTest, RecordsWithoutArraysAreFilledWhenUsed) {
    FogWorld w;
    // No fow_init: the record has empty lists. Clear and reveal make the arrays.
    w.map->fow_clear_visible(0);
    w.map->fow_reveal_from_source(0, {5, 5}, 1.0, w.clear, false);
    EXPECT_EQ(w.visible().size(), 5u);
    // A stored record whose arrays are of another size, or not arrays at all.
    engine::Dictionary record = w.map->fow_record();
    record.set("visible", Array{engine::PackedByteArray{1, 1, 1}});
    record.set("seen", int64_t{4});
    EXPECT_TRUE(w.visible().empty());
    EXPECT_FALSE(w.map->fow_seen_ever(0, {0, 0}));
    w.map->fow_reveal_from_source(0, {0, 0}, 1.0, w.clear, false);
    EXPECT_EQ(w.visible().size(), 3u);
    // A record that is not a dictionary starts over.
    w.map->meta.set("fow", "broken");
    EXPECT_FALSE(w.map->fow_is_visible(0, {0, 0}));
    EXPECT_EQ(w.map->fow_factions(), 1);
}

} // namespace
} // namespace game
