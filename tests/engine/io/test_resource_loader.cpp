#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "engine/io/path.h"
#include "engine/io/resource_loader.h"
#include "tests/common/io_test_support.h"

using namespace engine;

namespace {

class ResourceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv(path::DATA_DIR_ENV, data.path().c_str(), 1);
        // Without this a record cached by an earlier test under the same path would be returned
        // instead of this test's file.
        ResourceLoader::clear_cache();
    }
    void TearDown() override {
        unsetenv(path::DATA_DIR_ENV);
        ResourceLoader::clear_cache();
    }
    // Constructed before SetUp, which needs its path, and destroyed after TearDown has unset the
    // variable naming it.
    TempUserDir data;
};

} // namespace

TEST_F(ResourceLoaderTest, LoadsOnceAndShares) {
    data.write("resources/heroes/warrior.json",
               R"({"char_name": "warrior", "base_health": 100, "speed": 0.5})");
    std::optional<Dictionary> a = ResourceLoader::load_json("res://resources/heroes/warrior.json");
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->get("base_health").is_int());
    // The file changes while its record is cached, so the next load shows whether the disk was
    // read again.
    data.write("resources/heroes/warrior.json", R"({"char_name": "changed"})");
    // Another spelling of the same path has to find the same cache entry.
    std::optional<Dictionary> b = ResourceLoader::load_json("res://resources/heroes/../heroes/warrior.json");
    ASSERT_TRUE(b.has_value());
    // Tests for one shared dictionary, which equal contents alone would not prove.
    EXPECT_TRUE(a->is_same(*b));
    EXPECT_EQ(b->get("char_name"), Variant("warrior"));
    ResourceLoader::clear_cache();
    EXPECT_EQ(ResourceLoader::load_json("res://resources/heroes/warrior.json")->get("char_name"),
              Variant("changed"));
}

TEST_F(ResourceLoaderTest, BadRecordsAreReportedAndNotCached) {
    data.write("bad.json", "{ nope");
    data.write("list.json", "[1, 2]");
    LogCapture log;
    EXPECT_FALSE(ResourceLoader::load_json("res://bad.json").has_value());
    EXPECT_TRUE(log.has_error("bad.json"));
    EXPECT_FALSE(ResourceLoader::load_json("res://list.json").has_value());
    EXPECT_FALSE(ResourceLoader::load_json("res://missing.json").has_value());
    // One error each for malformed text, a top level that is not an object, and a missing file.
    EXPECT_EQ(log.error_count(), 3u);
    // A remembered failure would make the load after this repair fail too.
    data.write("bad.json", "{}");
    EXPECT_TRUE(ResourceLoader::load_json("res://bad.json").has_value());
    EXPECT_TRUE(ResourceLoader::exists("res://bad.json"));
    EXPECT_FALSE(ResourceLoader::exists("res://missing.json"));
}

TEST_F(ResourceLoaderTest, ListsFoldersSortedSkippingDotFolders) {
    data.write("mobs/zombie.json", "{}");
    data.write("mobs/bat.json", "{}");
    data.write("mobs/undead/skeleton.json", "{}");
    data.write("mobs/undead/deeper/lich.json", "{}");
    data.write("mobs/.git/config", "x");
    data.write("mobs/ant/queen.json", "{}");
    // The flat listing marks folders with a trailing slash and sorts them among the files. The
    // recursive one below gives files only, as paths relative to the folder.
    EXPECT_EQ(ResourceLoader::list_folder("res://mobs"),
              (std::vector<std::string>{"ant/", "bat.json", "undead/", "zombie.json"}));
    EXPECT_EQ(ResourceLoader::list_folder("res://mobs", true),
              (std::vector<std::string>{"ant/queen.json", "bat.json", "undead/deeper/lich.json",
                                        "undead/skeleton.json", "zombie.json"}));
    EXPECT_TRUE(ResourceLoader::list_folder("res://nothing").empty());
}
