/*
 * Checks the line counter's sorting of text into code, comment and blank lines, its printed
 * message and its walk over a folder. The text cases run in memory through count_text, while the
 * folder case builds a throwaway tree on disk and passes its root to count_dir. Blank lines have
 * no field of their own: they show as the total less code and comments. Errors come back in a
 * vector that the caller owns.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/line_counter/line_counter.h"

namespace fs = std::filesystem;

namespace {

using line_counter::Counts;

// Lines -> counts: the edge cases of sorting lines.
TEST(LineCounter, SortsEachLineAsCodeCommentOrBlank) {
    struct Case {
        const char* name;
        std::string text;
        Counts expected; // code, comments, total
    };
    // In the raw string case the opener, the line "// inside" and the closing delimiter are three
    // lines of code, since a marker within the literal is text. The literal has ended by the
    // fourth line, so "// after" is a comment: {3, 1, 4}.
    const Case cases[] = {
        {"one line of code without a last line feed", "int a = 1;", {1, 0, 1}},
        {"a last line feed adds an empty last line", "int a = 1;\n", {1, 0, 2}},
        {"an empty text is one blank line", "", {0, 0, 1}},
        {"blank lines count only in the total", "\n   \n\t\r\n", {0, 0, 4}},
        {"an indented comment is a comment", "    // note", {0, 1, 1}},
        {"code followed by a comment is code", "x = 2; // why", {1, 0, 1}},
        {"a preprocessor line is code", "#include <vector>", {1, 0, 1}},
        {"a block comment over three lines", "/* one\n   two\n   three */", {0, 3, 3}},
        {"a blank line inside a block comment is blank", "/*\n\n*/", {0, 2, 3}},
        {"code after a block comment closes is code", "/* a\n b */ int c;", {1, 1, 2}},
        {"code before a block comment opens is code", "int c; /* a\n b */", {1, 1, 2}},
        {"a comment marker inside a string is text", "s = \"// not a comment\";", {1, 0, 1}},
        {"a block opener inside a string opens nothing", "s = \"/*\";\nint d;", {2, 0, 2}},
        {"an escaped quote keeps the string open", "s = \"\\\" // still text\";", {1, 0, 1}},
        {"a character literal quote", "c = '\"'; // note", {1, 0, 1}},
        {"a digit separator opens no literal", "n = 1'000; /* a\nb */", {1, 1, 2}},
        {"a raw string spans lines as text", "s = R\"x(\n// inside\n)x\";\n// after", {3, 1, 4}},
        {"a raw string with a prefix", "s = u8R\"(/*)\";\nint e;", {2, 0, 2}},
        {"CRLF line ends", "int f;\r\n// g\r\n", {1, 1, 3}},
    };
    for (const Case& c : cases) {
        const Counts got = line_counter::count_text(c.text);
        EXPECT_EQ(got.count_code, c.expected.count_code) << c.name;
        EXPECT_EQ(got.count_comments, c.expected.count_comments) << c.name;
        EXPECT_EQ(got.count_total, c.expected.count_total) << c.name;
    }
}

TEST(LineCounter, PrintsTheMessageWithTheThreeCounts) {
    EXPECT_EQ(line_counter::message({12, 3, 20}), "12 lines of code\n3 comments\n20 total lines");
}

class TempTree {
public:
    TempTree() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. If it
        // fails, root stays empty.
        std::string pattern = (fs::temp_directory_path() / "rowguard-lines-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) root = pattern;
    }
    ~TempTree() {
        // The error_code overload reports a failed removal through ec, where the plain one would
        // throw out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Binary mode keeps "\n" as one byte on every platform. The stream is a temporary, so the file
    // is flushed and closed before write returns and can be counted at once.
    void write(const std::string& relative, const std::string& text) const {
        const fs::path p = fs::path(root) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string root;
};

// Only C++ sources are counted, at any depth, and folders of other people's code and build trees are
// left out whatever they are called.
TEST(LineCounter, CountsTheSourcesOfAFolderAndSkipsOthersCodeAndBuildTrees) {
    TempTree tree;
    // With an empty root the paths below would be relative and write would put its files into the
    // working directory, so the test stops here.
    ASSERT_FALSE(tree.root.empty());
    tree.write("src/a.cpp", "int a;\n// a\n");    // 1 code, 1 comment, 3 lines
    tree.write("src/deep/b.h", "#pragma once");   // 1 code, 1 line
    tree.write("engine/c.hpp", "\n");             // 2 blank lines
    tree.write("README.md", "// not a source\n"); // not counted
    tree.write("tools/d.txt", "int d;");          // not counted
    const char* skipped[] = {"third_party/x.cpp",   "src/addons/x.cpp",   "build/x.cpp",
                             "build-release/x.cpp", "build_asan/x.cpp",   ".git/x.cpp",
                             "vendor/lib/x.h",      "out/CMakeCache.txt", "out/gen/x.cpp"};
    for (const char* path : skipped)
        tree.write(path, "int skipped;\n");
    std::vector<std::string> errors;
    const Counts counts = line_counter::count_dir(tree.root, errors);
    EXPECT_TRUE(errors.empty());
    // The sums are 1 + 1 + 0 code, 1 comment and 3 + 1 + 2 lines. One skipped file let in would
    // add a line of code and two to the total. The inner parentheses keep the commas of the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(counts, (Counts{2, 1, 6}));
}

TEST(LineCounter, AFolderThatCannotBeListedIsReported) {
    std::vector<std::string> errors;
    const Counts counts = line_counter::count_dir("/nonexistent/rowguard-lines", errors);
    EXPECT_EQ(counts, Counts{});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Could not list"), std::string::npos) << errors[0];
}

} // namespace
