// The tile map model: cells and their building sites, the dictionary form and its hostile inputs, the
// file forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"
#include "engine/io/file_system.h"
#include "tile_world/map_data.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::PackedInt32Array;
using engine::Variant;
using engine::Vector2i;

// Makes a map whose layers are sized and empty, ready for set_cell; a map straight from make_ref
// has layers of size 0.
engine::Ref<MapData> filled(int64_t w, int64_t h, int64_t layers = 1) {
    auto map = engine::make_ref<MapData>(w, h, layers);
    map->fill_all_empty();
    return map;
}

PackedInt32Array ints(int64_t n, int32_t value) {
    PackedInt32Array a;
    a.vector().assign(size_t(n), value);
    return a;
}

// Builds one layer in the form from_dict reads: five parallel arrays of n entries with the same
// value. The layer fits a map only if n is width * height, so tests pass another n to spoil it.
Dictionary layer_dict(int64_t n, int32_t value = 0) {
    return Dictionary{{"source", ints(n, value)},
                      {"ax", ints(n, value)},
                      {"ay", ints(n, value)},
                      {"type", ints(n, value)},
                      {"alt", ints(n, value)}};
}

TEST(MapDataTest, FreshClearedAndErasedCells) {
    auto map = engine::make_ref<MapData>(4, 3, 2);
    // A new map knows its layer count, but the cell arrays stay empty until they are filled.
    EXPECT_EQ(map->layer(0).size(), 0);
    EXPECT_EQ(map->layer(1).size(), 0);
    map->fill_all_empty();
    // The arguments are layer, x, y. An empty cell has -1 throughout, including its type.
    EXPECT_EQ(map->get_cell(1, 2, 2),
              (Dictionary{{"source", -1}, {"atlas", Vector2i(-1, -1)}, {"type", -1}, {"alt", -1}}));
    // Outside the map the cell has no type at all.
    const Dictionary outside = map->get_cell(0, -1, 0);
    // The absent "type" key is what tells a cell outside the map from an empty one, as the other
    // values are the same.
    EXPECT_EQ(outside, (Dictionary{{"source", -1}, {"atlas", Vector2i(-1, -1)}, {"alt", -1}}));
    map->set_cell(0, 1, 1, 0, Vector2i(4, 13), MapData::GRASS, 0);
    map->erase_cell(0, 1, 1);
    EXPECT_EQ(map->get_cell(0, 1, 1).get("type"), Variant(int64_t{MapData::NONE}));
    // A write outside the map changes nothing.
    map->set_cell(0, 4, 0, 0, Vector2i(0, 0), MapData::GRASS, 0);
    // The write above was at x = 4, one past the last column of a map 4 wide; the last cell of
    // that row stays empty.
    EXPECT_EQ(map->type_at(0, 3, 0), -1);
}

TEST(MapDataTest, WritingACellKeepsItsBuildingSiteInStep) {
    auto map = filled(8, 8);
    std::vector<std::pair<Vector2i, Dictionary>> signals;
    std::vector<bool> record_seen;
    // The handler runs inside set_cell, so record_seen captures whether the record stood at the
    // moment of the signal, which could not be told afterwards.
    map->meta_cell_changed.connect([&](Vector2i cell, Dictionary data) {
        signals.emplace_back(cell, data);
        record_seen.push_back(map->meta.has(cell));
    });
    map->set_cell(0, 3, 4, 0, Vector2i(9, 14), MapData::TOWN, 0);
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].first, Vector2i(3, 4));
    EXPECT_EQ(signals[0].second.get("type"), Variant(int64_t{MapData::TOWN}));
    // The position is the cell times 16: 3 * 16 = 48 and 4 * 16 = 64. A new site starts active and
    // with owner -1.
    EXPECT_EQ(map->meta.get(Vector2i(3, 4)), Variant(Dictionary{{"type", int64_t{7}},
                                                                {"owner", int64_t{-1}},
                                                                {"active", true},
                                                                {"position", engine::Vector2(48, 64)}}));
    // A rewrite of the site resets its owner and signals again.
    map->meta.get(Vector2i(3, 4)).as_dictionary().set("owner", int64_t{1});
    map->set_cell(0, 3, 4, 0, Vector2i(9, 14), MapData::TOWN, 0);
    // The owner was set to 1 on the record in the map itself, so -1 shows that the rewrite
    // replaced the record although the type was the same.
    EXPECT_EQ(map->meta.get(Vector2i(3, 4)).as_dictionary().get("owner"), Variant(int64_t{-1}));
    ASSERT_EQ(signals.size(), 2u);
    // Ruin over the site signals with the new type while the old record still stands, then removes it.
    map->set_cell(0, 3, 4, 0, Vector2i(0, 15), MapData::RUIN, 0);
    ASSERT_EQ(signals.size(), 3u);
    EXPECT_EQ(signals[2].second.get("type"), Variant(int64_t{MapData::RUIN}));
    // A handler can therefore still read the old record, for example its owner, while the site is
    // being replaced.
    EXPECT_TRUE(record_seen[2]);
    EXPECT_FALSE(map->meta.has(Vector2i(3, 4)));
    // A lair is no building site: no record and no signal on a plain cell.
    map->set_cell(0, 5, 5, 0, Vector2i(0, 0), MapData::LAIR, 0);
    EXPECT_EQ(signals.size(), 3u);
    EXPECT_FALSE(map->meta.has(Vector2i(5, 5)));
}

TEST(MapDataTest, ABadLayerIndexIsReportedAndWritesNothing) {
    // One layer, so 0 is the only valid index; 3, -1 and 5 below are all out of range.
    auto map = filled(4, 4, 1);
    engine::LogCapture log;
    map->set_cell(3, 1, 1, 0, Vector2i(0, 0), MapData::TOWN, 0);
    map->set_cell(-1, 1, 1, 0, Vector2i(0, 0), MapData::TOWN, 0);
    // A bad layer reads like a cell outside the map: the dictionary comes back without a type.
    EXPECT_FALSE(map->get_cell(5, 1, 1).has("type"));
    EXPECT_TRUE(log.has_error("no layer 3"));
    EXPECT_TRUE(log.has_error("no layer -1"));
    // A town would normally add a record, so the empty meta shows that a refused write leaves the
    // building sites alone too.
    EXPECT_TRUE(map->meta.is_empty());
    // A layer that was never sized is refused too, not written past its end.
    auto unsized = engine::make_ref<MapData>(4, 4, 1);
    unsized->set_cell(0, 1, 1, 0, Vector2i(0, 0), MapData::GRASS, 0);
    EXPECT_TRUE(log.has_error("not sized"));
    // The refused write does not size the layer on demand; it stays empty until it is filled.
    EXPECT_EQ(unsized->layer(0).size(), 0);
}

TEST(MapDataTest, TheDictionaryFormsAreIndependentCopies) {
    auto map = filled(5, 4, 2);
    map->seed = 77;
    map->set_cell(0, 2, 1, 0, Vector2i(9, 14), MapData::TOWN, 0);
    // A cell in the second layer, so that a mix-up of layers in the round trip would show in the
    // type arrays.
    map->set_cell(1, 0, 3, 1, Vector2i(0, 10), MapData::WATER, 0);
    const Dictionary d = map->to_dict();
    // The keys are compared as a list, so their order counts as well as their names.
    EXPECT_EQ(d.keys(), (Array{"version", "width", "height", "seed", "layers", "meta"}));
    // The version is stored as a floating-point 1.0.
    EXPECT_EQ(d.get("version"), Variant(1.0));
    engine::Ref<MapData> copy = MapData::from_dict(d);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->seed, 77);
    for (int64_t l = 0; l < 2; ++l)
        EXPECT_EQ(copy->layer(l).type, map->layer(l).type);
    EXPECT_EQ(copy->meta, map->meta);
    // Later writes to one world show in neither the other nor the dictionary.
    map->set_cell(0, 4, 3, 0, Vector2i(9, 13), MapData::TAVERN, 0);
    map->meta.get(Vector2i(2, 1)).as_dictionary().set("owner", int64_t{1});
    EXPECT_FALSE(copy->meta.has(Vector2i(4, 3)));
    // The owner sits in a dictionary nested inside meta, so copying the outer dictionary alone
    // would let this change through. The copy keeps -1 while the first map has 1.
    EXPECT_EQ(copy->meta.get(Vector2i(2, 1)).as_dictionary().get("owner"), Variant(int64_t{-1}));
    EXPECT_FALSE(d.get("meta").as_dictionary().has(Vector2i(4, 3)));
    // Cell (4, 3) of a map 5 wide is at index 3 * 5 + 4 = 19. It was empty when the dictionary was
    // made and must stay so after the tavern is placed.
    EXPECT_EQ(d.get("layers").as_array()[0].as_dictionary().get("type").as_packed_int32_array()[3 * 5 + 4],
              -1);
    // Two worlds read from one dictionary do not share their sites either.
    engine::Ref<MapData> second = MapData::from_dict(d);
    // from_dict must copy the records too: if it kept those of the dictionary, this owner would
    // show up in the first copy.
    second->meta.get(Vector2i(2, 1)).as_dictionary().set("owner", int64_t{2});
    EXPECT_EQ(copy->meta.get(Vector2i(2, 1)).as_dictionary().get("owner"), Variant(int64_t{-1}));
}

// A dictionary form with one change from a good one of 3 x 2 cells in two layers.
struct HostileCase {
    // Also becomes the name of the test instance, so it must be unique and made of characters that
    // GoogleTest accepts.
    const char* name;
    // Edits the good dictionary in place before it is read.
    std::function<void(Dictionary&)> change;
    bool refused;             // no map at all
    const char* log;          // a fragment of the error or warning
    int64_t empty_layer = -1; // a layer replaced by an empty one
};

class HostileWorldTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileWorldTest, IsRefusedOrRepairedWithAMessage) {
    const HostileCase& c = GetParam();
    // Six entries per array fit 3 x 2 cells. Layer 0 holds 12 and layer 1 holds 1, so the checks
    // can tell which layer survived and which was emptied.
    Dictionary d{
        {"version", 1.0},
        {"width", int64_t{3}},
        {"height", int64_t{2}},
        {"seed", int64_t{5}},
        {"layers", Array{layer_dict(6, 12), layer_dict(6, 1)}},
        {"meta", Dictionary{{Vector2i(1, 1), Dictionary{{"type", int64_t{7}}, {"owner", int64_t{-1}}}}}}};
    c.change(d);
    engine::LogCapture log;
    engine::Ref<MapData> map = MapData::from_dict(d);
    // An empty reference means that the world was refused; a repaired world still gives a map.
    EXPECT_EQ(!map, c.refused);
    // An empty fragment means that no message is looked for. The pointer is read here, so a case
    // must not leave it null.
    if (c.log[0] != '\0') {
        EXPECT_TRUE(log.has_error(c.log) || log.has_warning(c.log)) << c.name;
    }
    if (!map) return;
    // A repaired map must be complete: each layer has as many entries as the map has cells,
    // whatever length the input had.
    for (int64_t l = 0; l < map->layer_count(); ++l) {
        ASSERT_EQ(map->layer(l).size(), map->cell_count());
        // One bad array empties its whole layer, not just that array. For ShortSource, all five
        // arrays of layer 1 must hold -1, while layer 0 keeps its 12.
        const int32_t expected = l == c.empty_layer ? -1 : (l == 0 ? 12 : 1);
        for (const PackedInt32Array* a : {&map->layer(l).source, &map->layer(l).ax, &map->layer(l).ay,
                                          &map->layer(l).type, &map->layer(l).alt})
            for (int32_t v : *a)
                ASSERT_EQ(v, expected) << c.name << " layer " << l;
    }
}

// The cases fall into two groups. A bad size or layer list refuses the world, as there is nothing
// to build on; a bad layer, meta or building site is reported and the rest of the world is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileWorldTest,
    ::testing::Values(
        HostileCase{"MissingWidth", [](Dictionary& d) { d.erase("width"); }, true,
                    "no whole-number \"width\""},
        HostileCase{"MissingHeight", [](Dictionary& d) { d.erase("height"); }, true,
                    "no whole-number \"height\""},
        HostileCase{"TextWidth", [](Dictionary& d) { d.set("width", "3"); }, true, "\"width\""},
        HostileCase{"FractionalWidth", [](Dictionary& d) { d.set("width", 2.5); }, true, "\"width\""},
        HostileCase{"ZeroHeight", [](Dictionary& d) { d.set("height", int64_t{0}); }, true,
                    "cannot be loaded"},
        HostileCase{"NegativeWidth", [](Dictionary& d) { d.set("width", int64_t{-3}); }, true,
                    "cannot be loaded"},
        HostileCase{"HugeSize",
                    [](Dictionary& d) {
                        // The product of the sides would be 2 to the power of 80, which overflows
                        // 64 bits, so the size must be judged without relying on that product.
                        d.set("width", int64_t{1} << 40);
                        d.set("height", int64_t{1} << 40);
                    },
                    true, "cannot be loaded"},
        HostileCase{"ManyCells",
                    [](Dictionary& d) {
                        // A million cells is an ordinary number with no overflow, yet it is still
                        // refused as too large.
                        d.set("width", int64_t{1000});
                        d.set("height", int64_t{1000});
                    },
                    true, "cannot be loaded"},
        HostileCase{"LayersNotAList", [](Dictionary& d) { d.set("layers", Dictionary()); }, true,
                    "not a list"},
        HostileCase{"TooManyLayers",
                    [](Dictionary& d) {
                        // Each of the 40 layers has the right six entries, so the number of layers
                        // is the sole reason for refusal.
                        Array many;
                        for (int i = 0; i < 40; ++i)
                            many.push_back(layer_dict(6));
                        d.set("layers", many);
                    },
                    true, "more than a world"},
        HostileCase{
            "ShortSource",
            [](Dictionary& d) { d.get("layers").as_array()[1].as_dictionary().set("source", ints(5, 1)); },
            false, "layer 1 does not match", 1},
        HostileCase{
            "ShortAx",
            [](Dictionary& d) { d.get("layers").as_array()[0].as_dictionary().set("ax", ints(2, 12)); },
            false, "layer 0 does not match", 0},
        HostileCase{
            "LongAlt",
            [](Dictionary& d) { d.get("layers").as_array()[1].as_dictionary().set("alt", ints(60, 1)); },
            false, "layer 1 does not match", 1},
        HostileCase{"MissingType",
                    [](Dictionary& d) { d.get("layers").as_array()[0].as_dictionary().erase("type"); }, false,
                    "layer 0 does not match", 0},
        HostileCase{"TextInAnArray",
                    [](Dictionary& d) {
                        // The length of six is right; the single text entry is what spoils the
                        // layer.
                        d.get("layers").as_array()[1].as_dictionary().set("ay", Array{1, 1, "x", 1, 1, 1});
                    },
                    false, "layer 1 does not match", 1},
        HostileCase{"PlainNumberLists",
                    [](Dictionary& d) {
                        // A plain list is accepted in place of a typed array, and 1.0 is taken as
                        // the whole number 1, so the layer keeps its values.
                        d.get("layers").as_array()[1].as_dictionary().set("ay", Array{1, 1, 1.0, 1, 1, 1});
                    },
                    false, ""},
        HostileCase{"LayerNotADictionary",
                    [](Dictionary& d) { d.get("layers").as_array().set(0, int64_t{4}); }, false,
                    "layer 0 does not match", 0},
        HostileCase{"MetaNotADictionary",
                    [](Dictionary& d) {
                        d.set("meta", Array{1, 2});
                    },
                    false, "\"meta\" is not a dictionary"},
        HostileCase{"SiteOutsideTheMap",
                    [](Dictionary& d) {
                        // The map is 3 x 2, so (9, 9) lies outside it. The type is a valid one,
                        // which leaves the position as the reason for the message.
                        d.get("meta").as_dictionary().set(Vector2i(9, 9), Dictionary{{"type", int64_t{7}}});
                    },
                    false, "unusable building site (9, 9)"},
        HostileCase{"SiteOfNoBuildingType",
                    [](Dictionary& d) {
                        // The reverse of the case above: the cell is inside the map, but 12 is not
                        // a building type.
                        d.get("meta").as_dictionary().set(Vector2i(0, 0), Dictionary{{"type", int64_t{12}}});
                    },
                    false, "unusable building site (0, 0)"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(MapDataTest, MissingSeedAndLayersDefault) {
    // Width and height are enough for a map: the seed falls back to 0, and without "layers" the
    // map has none instead of being refused.
    engine::Ref<MapData> map = MapData::from_dict(Dictionary{{"width", int64_t{4}}, {"height", int64_t{4}}});
    ASSERT_TRUE(map);
    EXPECT_EQ(map->seed, 0);
    EXPECT_EQ(map->layer_count(), 0);
    EXPECT_TRUE(map->meta.is_empty());
}

TEST(MapDataTest, TheFileFormsRestoreTheWholeWorld) {
    TempUserDir dir;
    auto map = filled(6, 5);
    map->seed = 9;
    map->set_cell(0, 2, 2, 0, Vector2i(9, 14), MapData::TOWN, 0);
    map->set_cell(0, 4, 1, 0, Vector2i(11, 15), MapData::MINE, 0);
    // Grass goes on the remaining cells. Sites are skipped, because writing grass over one would
    // remove its record.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (!map->meta.has(Vector2i(x, y))) map->set_cell(0, x, y, 0, Vector2i(0, 13), MapData::GRASS, 0);
    // The ruin is started and advanced once so that its record holds typed arrays for the files to
    // carry.
    map->ruins_init({Vector2i(0, 0)}, [](Vector2i) { return true; });
    map->ruins_tick_collect([](Vector2i) { return true; }, {});
    map->fow_init(1);
    // The opacity mask needs one entry per cell: 6 * 5 = 30, all transparent. From (3, 3) with
    // radius 2, cell (3, 2) is one step away and gets seen, while (0, 0) is out of reach.
    map->fow_reveal_from_source(0, Vector2i(3, 3), 2.0, std::vector<uint8_t>(30, 0));
    // Both formats go through the same checks, so neither may lose anything the other keeps.
    for (const char* kind : {"json", "bin"}) {
        const std::string path = dir.file(std::string("world.") + kind);
        const bool json = std::string(kind) == "json";
        ASSERT_TRUE(json ? MapData::save_json(path, *map) : MapData::save_bin(path, *map)) << kind;
        engine::Ref<MapData> back = json ? MapData::load_json(path) : MapData::load_bin(path);
        ASSERT_TRUE(back) << kind;
        EXPECT_EQ(back->seed, 9);
        EXPECT_EQ(back->layer(0).type, map->layer(0).type) << kind;
        // Cell keys, vectors, typed arrays and whole-number keys come back as they were.
        EXPECT_EQ(back->meta, map->meta) << kind;
        EXPECT_TRUE(back->meta.has(Vector2i(2, 2))) << kind;
        // The ruin record lives in meta under a text key, next to the building sites keyed by
        // cell, so both kinds of key must survive.
        const Dictionary ruin = back->meta.get("ruin").as_dictionary();
        // JSON itself has no typed arrays, so the type has to be restored on loading; a plain list
        // with equal numbers would fail here.
        EXPECT_EQ(ruin.get("owner").get_type(), Variant::PACKED_INT32_ARRAY) << kind;
        EXPECT_EQ(ruin.get("active").get_type(), Variant::PACKED_BYTE_ARRAY) << kind;
        EXPECT_TRUE(back->fow_seen_ever(0, Vector2i(3, 2))) << kind;
        EXPECT_FALSE(back->fow_seen_ever(0, Vector2i(0, 0))) << kind;
    }
    engine::LogCapture log;
    EXPECT_FALSE(MapData::save_json(dir.file("no/such/folder/world.json"), *map));
    EXPECT_FALSE(MapData::save_bin(dir.file("no/such/folder/world.bin"), *map));
    // One error for each failed save. The count is taken before the loads below, so whatever they
    // log cannot change it.
    EXPECT_EQ(log.error_count(), 2u);
    EXPECT_FALSE(MapData::load_json(dir.file("missing.json")));
    // The list is never closed, so this is not valid JSON; the same file is then read as the
    // binary form, which must also give no map.
    ASSERT_EQ(engine::FileSystem::write_text(dir.file("garbage.json"), "[1, 2"), engine::OK);
    EXPECT_FALSE(MapData::load_json(dir.file("garbage.json")));
    EXPECT_FALSE(MapData::load_bin(dir.file("garbage.json")));
}

} // namespace
} // namespace game
