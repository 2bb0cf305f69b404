/*
 * Runs SaveSystem inside a TempUserDir made anew for each test and checks how slots are written,
 * read back, listed and deleted, also when names are refused, files are damaged or writes fail.
 * The fixture's save helper sends one small fixed world through save_game and varies just the slot
 * name and the difficulty, so the difficulty read back tells which write a slot holds. slot_file
 * gives the path on disk, for tests that plant a file without going through save_game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../../common/data_test_support.h"
#include "../../common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/var_serializer.h"
#include "resources/keys/unit_keys.h"
#include "services/save_system.h"

namespace game {
namespace {

class SaveSystemTest : public ::testing::Test {
protected:
    bool save(const std::string& slot, int64_t difficulty) {
        engine::Dictionary map{{"tiles", engine::Array{1, 2, 3}}};
        engine::Array party{engine::Dictionary{{keys::HERO_NAME, "Algyn"}, {keys::LEVEL, 2.5}}};
        engine::Dictionary poi{{engine::Vector2i(2, 3), "ruin"}};
        engine::Array enemies{engine::Dictionary{{"cell", engine::Vector2i(1, 1)}}};
        return saves.save_game(slot, map, party, difficulty, engine::Array{}, poi, engine::Vector2i(4, 5),
                               enemies);
    }
    std::string slot_file(const std::string& slot) const { return dir.file("saves/" + slot + ".sav"); }

    // Declared before saves, so the folder exists when SaveSystem is constructed and is still
    // there when it is destroyed.
    TempUserDir dir;
    SaveSystem saves;
};

TEST_F(SaveSystemTest, CreatesItsFolderAndRoundTrips) {
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("saves")));
    ASSERT_TRUE(save("Default", 1));
    // A second save under the same name replaces the first: the list still holds one slot and the
    // difficulty reads 2, not 1.
    ASSERT_TRUE(save("Default", 2));
    EXPECT_EQ(saves.list_slots(), (engine::Array{"Default"}));
    const engine::Dictionary loaded = saves.load_game("Default");
    EXPECT_EQ(loaded.get("version"), engine::Variant(int64_t{1}));
    EXPECT_TRUE(loaded.get("timestamp").is_float());
    EXPECT_EQ(loaded.get("difficulty"), engine::Variant(int64_t{2}));
    EXPECT_EQ(loaded.get("hero_cell").as_vector2i(), engine::Vector2i(4, 5));
    EXPECT_EQ(loaded.get("points_of_interest").as_dictionary().get(engine::Vector2i(2, 3)),
              engine::Variant("ruin"));
    // Arrays compare element by element, so this pins the order of the keys as well as their
    // names.
    EXPECT_EQ(loaded.keys(), (engine::Array{"version", "timestamp", "mapdata", "party_array", "difficulty",
                                            keys::STATS, "points_of_interest", "hero_cell", "enemies"}));
}

TEST_F(SaveSystemTest, CorruptAndOldSlots) {
    // A stored Array is a readable value of the wrong type, so loading gets as far as the check
    // for a Dictionary.
    ASSERT_EQ(engine::store_var_file(slot_file("arr"), engine::Array{1, 2}), engine::OK);
    engine::LogCapture log;
    EXPECT_TRUE(saves.load_game("arr").is_empty());
    EXPECT_TRUE(log.has_error("Corrupt save: expected Dictionary"));
    dir.write("saves/junk.sav", "junk bytes");
    EXPECT_TRUE(saves.load_game("junk").is_empty());

    engine::Dictionary old{{"version", int64_t{0}},
                           {"party_array", engine::Array{engine::Dictionary{{"a", 1}}}}};
    ASSERT_EQ(engine::store_var_file(slot_file("old"), old), engine::OK);
    // A slot of version 0 comes back equal to what was stored: no missing key is added and the
    // version is not raised.
    const engine::Dictionary migrated = saves.load_game("old");
    EXPECT_EQ(migrated, old);
    EXPECT_TRUE(saves.load_game("missing").is_empty());
}

TEST_F(SaveSystemTest, ListingSkipsOtherFilesAndFolders) {
    ASSERT_TRUE(save("b_slot", 1));
    ASSERT_TRUE(save("a-slot", 1));
    dir.write("saves/readme.txt", "x");
    std::filesystem::create_directories(dir.file("saves/folder.sav"));
    engine::Array slots = saves.list_slots();
    // Sorted first, so the test does not depend on the order in which the folder is listed.
    slots.sort();
    EXPECT_EQ(slots, (engine::Array{"a-slot", "b_slot"}));
    saves.delete_slot("nothing_here");
    saves.delete_slot("a-slot");
    EXPECT_EQ(saves.list_slots(), (engine::Array{"b_slot"}));
}

TEST_F(SaveSystemTest, UnsafeSlotNamesAreRefused) {
    for (const char* name : {"../escape", "a/b", "", "name.sav", "sp ace", "x\\y", "\xc3\xa9"}) {
        engine::LogCapture log;
        EXPECT_FALSE(save(name, 1)) << name;
        EXPECT_TRUE(saves.load_game(name).is_empty()) << name;
        saves.delete_slot(name);
        EXPECT_TRUE(log.has_error("Invalid save slot name: ")) << name;
    }
    // From inside saves, "../escape" plus ".sav" would land here, one folder up.
    EXPECT_FALSE(std::filesystem::exists(dir.file("escape.sav")));
    EXPECT_TRUE(saves.list_slots().is_empty());
}

TEST_F(SaveSystemTest, FailedWritesAreReportedAndKeepTheOldSlot) {
    ASSERT_TRUE(save("Default", 1));
    using Op = engine::FileSystem::Op;
    // Each stage of a write fails in its own pass. The faulty layer lives for one pass, so the
    // checks after the loop read without it.
    for (Op op : {Op::OPEN, Op::WRITE, Op::FSYNC, Op::RENAME}) {
        ScopedFaultyFileSystem layer;
        layer.faults().fail_always(op, engine::ERR_FILE_CANT_WRITE, "Default.sav");
        engine::LogCapture log;
        EXPECT_FALSE(save("Default", 9));
        EXPECT_EQ(log.error_count(), 1u);
        if (op != Op::OPEN) {
            EXPECT_TRUE(log.has_error("Error: Input/output error (ERR_FILE_CANT_WRITE)"))
                << "the failure in words with its name, not a bare number";
        }
    }
    // None of the four attempts with difficulty 9 reached the slot, which still holds the 1 saved
    // before the loop.
    EXPECT_EQ(saves.load_game("Default").get("difficulty"), engine::Variant(int64_t{1}));
    EXPECT_EQ(saves.list_slots(), (engine::Array{"Default"}));
}

} // namespace
} // namespace game
