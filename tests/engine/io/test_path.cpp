/*
 * Checks the path helpers in two groups. The text helpers (join, simplify and the getters) are
 * compared with fixed strings, while globalize and is_path_under run against real temporary
 * folders, because their answers depend on the user folder, an environment variable, existing
 * files and symbolic links.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/io/path.h"
#include "tests/common/io_test_support.h"

namespace path = engine::path;

// Joined into a text that held a longer path before: only the new path is left.
TEST(Path, JoinIntoWritesOverWhatTheTextHeld) {
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    const Case cases[] = {{"res://", "assets/x.png", "res://assets/x.png"},
                          {"a", "b", "a/b"},
                          {"a/", "b", "a/b"},
                          {"a", "/abs", "/abs"},
                          {"", "b", "b"},
                          {"a", "", "a"}};
    // Longer than every expected result, so a leftover tail would show in the first case. Later
    // cases reuse the same text and both shrink it (18 characters to 3) and grow it (3 to 4).
    std::string out = "res://a/path/longer/than/any/of/the/joined/ones.png";
    for (const Case& c : cases) {
        path::join_into(out, c.a, c.b);
        EXPECT_EQ(out, c.joined) << c.a << " + " << c.b;
        EXPECT_EQ(out, path::join(c.a, c.b));
    }
}

TEST(Path, TextHelpers) {
    EXPECT_EQ(path::join("a", "b"), "a/b");
    EXPECT_EQ(path::join("a/", "b"), "a/b");
    EXPECT_EQ(path::join("a", "/abs"), "/abs");
    EXPECT_EQ(path::join("", "b"), "b");
    EXPECT_EQ(path::join("user://", "x.cfg"), "user://x.cfg");
    EXPECT_TRUE(path::is_absolute("/x"));
    EXPECT_TRUE(path::is_absolute("user://x"));
    EXPECT_TRUE(path::is_absolute("res://x"));
    EXPECT_FALSE(path::is_absolute("x/y"));
    // Only the part after the last dot counts, with its case kept. A dot in a folder name or at
    // the start of a file name gives no extension.
    EXPECT_EQ(path::get_extension("a/b.tar.GZ"), "GZ");
    EXPECT_EQ(path::get_extension("a.b/c"), "");
    EXPECT_EQ(path::get_extension(".hidden"), "");
    EXPECT_EQ(path::get_file("a/b/c.png"), "c.png");
    EXPECT_EQ(path::get_file("user://c.png"), "c.png");
    EXPECT_EQ(path::get_basename("a/b/c.png"), "c");
    EXPECT_EQ(path::get_base_dir("a/b/c.png"), "a/b");
    EXPECT_EQ(path::get_base_dir("/c.png"), "/");
    EXPECT_EQ(path::get_base_dir("c.png"), "");
    EXPECT_EQ(path::get_base_dir("user://c.png"), "user://");
    EXPECT_EQ(path::get_base_dir("user://saves/a.sav"), "user://saves");
}

TEST(Path, Simplify) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/./b//c/", "a/b/c"},
        {"a/../b", "b"},
        {"../a", "../a"},
        {"a/../../b", "../b"},
        {"/../etc", "/etc"},
        {"/a/b/../../..", "/"},
        {"user://../x", "user://x"},
        {"res://a/../../b", "res://b"},
        {".", "."},
        {"a/..", "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path::simplify(c.in), c.out) << c.in;
    }
}

TEST(Path, VirtualRootsCannotBeEscaped) {
    TempUserDir tmp;
    EXPECT_EQ(path::globalize("user://saves/a.sav"), tmp.path() + "/saves/a.sav");
    EXPECT_EQ(path::globalize("user://../../etc/passwd"), tmp.path() + "/etc/passwd");
    EXPECT_EQ(path::globalize("/plain/path"), "/plain/path");
}

TEST(Path, ResFallsBackToGeneratedFolder) {
    TempUserDir data;
    setenv(path::DATA_DIR_ENV, data.path().c_str(), 1);
    data.write("in_data.txt", "x");
    EXPECT_EQ(path::globalize("res://in_data.txt"), data.path() + "/in_data.txt");
    // Missing in both: the data folder's path.
    EXPECT_EQ(path::globalize("res://nowhere.png"), data.path() + "/nowhere.png");
    std::filesystem::create_directories(path::generated_dir());
    // The generated folder is the build's, shared by every copy of this test: the file is this
    // process's own.
    const std::string name = "io_test_baked_" + std::to_string(::getpid()) + ".txt";
    const std::string baked = path::generated_dir() + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is looked up.
    std::ofstream(baked) << "baked";
    EXPECT_EQ(path::globalize("res://" + name), baked);
    // The checks above are EXPECTs, which let the test go on after a failure, so the shared folder
    // and the process-wide variable are still cleaned up.
    std::filesystem::remove(baked);
    unsetenv(path::DATA_DIR_ENV);
}

TEST(Path, IsPathUnderRefusesEscapes) {
    TempUserDir tmp;
    tmp.write("mods/hero/a.png", "x");
    tmp.write("outside.png", "x");
    const std::string root = tmp.file("mods/hero");
    // The link leads back to the temporary root, so link/outside.png names the outside.png written
    // above. Its text lies under the root folder; only following the link shows that the file does
    // not.
    std::filesystem::create_directory_symlink(tmp.path(), tmp.file("mods/hero/link"));
    struct Case {
        std::string p;
        bool under;
    } cases[] = {
        {root, true},
        {root + "/a.png", true},
        {root + "/sub/not_yet.png", true},
        {root + "/../../outside.png", false},
        {root + "/./../hero/a.png", true},
        {root + "/link/outside.png", false},   // a symbolic link out of the folder
        {tmp.file("mods/hero2/a.png"), false}, // a sibling sharing the prefix
        {"/etc/passwd", false},
        {"", false},
        {"user://mods/hero/a.png", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path::is_path_under(root, c.p), c.under) << c.p;
    }
}
