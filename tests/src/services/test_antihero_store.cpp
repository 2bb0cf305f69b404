// The debug room's developer store: its record written through the save service beside the profile
// (never over it), read back after every pending write, and a file it cannot use kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/var_serializer.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
#include "services/antihero_store.h"
#include "services/file_manager.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::Array;
using engine::Dictionary;
using engine::Variant;

Dictionary antihero(const char* cls, double level, int64_t row, int64_t index) {
    return Dictionary{
        {keys::HERO_CLASS, cls}, {keys::LEVEL, level}, {keys::ROW, row}, {keys::SPAWN_INDEX, index}};
}

Dictionary team() {
    return Dictionary{{"heroes", Array{antihero("WARRIOR_CLASS_NAME", 5.0, 1, 2)}},
                      {"antiheroes", Array{antihero("WIZARD_CLASS_NAME", 25.0, 0, 4),
                                           antihero("MONK_CLASS_NAME", 12.0, 1, 7)}}};
}

class AntiheroStoreTest : public ::testing::Test {
protected:
    TempUserDir dir;
    FileManager files;
    AntiheroStore store{&files};
};

// Saved and loaded in one go: the load waits for the save service's pending write. The profile's
// pending write lands in its own file.
TEST_F(AntiheroStoreTest, ARecordComesBackWholeAndLeavesTheProfileItsOwnFile) {
    files.start();
    const Dictionary profile{{keys::profile::VERSION, 1.115}};
    files.save_player_data(profile);
    store.save(team());
    EXPECT_EQ(store.load(), team());
    EXPECT_EQ(store.path(), dir.file(std::string(AntiheroStore::FILE)));
    EXPECT_NE(store.path(), files.profile_path());
    EXPECT_EQ(files.load_player_data(), profile);
    files.shutdown();
}

TEST_F(AntiheroStoreTest, NoStoredTeamIsAnEmptyRecord) {
    engine::LogCapture log;
    EXPECT_TRUE(store.load().is_empty());
    EXPECT_TRUE(log.warnings().empty());
}

// A file that cannot be used counts as no team and is kept aside under its name, never written over.
TEST_F(AntiheroStoreTest, AnUnusableFileIsKeptAsideAndLoadsNothing) {
    struct Case {
        const char* name;
        Variant stored; // nil: bytes that are no saved value at all
    };
    Dictionary no_class = team();
    no_class.set("antiheroes", Array{Dictionary{{keys::LEVEL, 3.0}}});
    Dictionary huge_level = team();
    huge_level.set("antiheroes", Array{antihero("WIZARD_CLASS_NAME", 1e12, 0, 1)});
    Dictionary bad_row = team();
    bad_row.set("antiheroes", Array{antihero("WIZARD_CLASS_NAME", 5.0, 3, 1)});
    Dictionary bad_index = team();
    bad_index.set("antiheroes", Array{antihero("WIZARD_CLASS_NAME", 5.0, 0, 5000)});
    Dictionary no_list = team();
    no_list.erase("heroes");
    const Case cases[] = {
        {"not a saved value", Variant()},
        {"not a record", Variant(Array{1, 2})},
        {"an antihero without a class", no_class},
        {"a level out of range", huge_level},
        {"a row that is neither 0 nor 1", bad_row},
        {"a spawn index out of range", bad_index},
        {"no list of heroes", no_list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = store.path();
        if (c.stored.is_nil()) {
            std::ofstream(path, std::ios::binary) << "not a team";
        } else {
            ASSERT_EQ(engine::store_var_file(path, c.stored), engine::OK);
            EXPECT_FALSE(AntiheroStore::record_fault(c.stored).empty());
        }
        engine::LogCapture log;
        EXPECT_TRUE(store.load().is_empty());
        EXPECT_TRUE(log.has_warning("cannot be used"));
        EXPECT_FALSE(fs::exists(path));
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            kept = kept || entry.path().filename().string().rfind(
                               std::string(AntiheroStore::FILE) + ".damaged", 0) == 0;
        EXPECT_TRUE(kept);
        for (const auto& entry : fs::directory_iterator(dir.path()))
            fs::remove(entry.path());
    }
    EXPECT_TRUE(AntiheroStore::record_fault(team()).empty());
}

} // namespace
} // namespace game
