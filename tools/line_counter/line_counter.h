#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Counts the lines of the project's C++ sources: every line of every source file under a folder, as
// code (some text outside comments), comment (only comment text) or blank, with the total beside
// them. Folders of other people's code and build trees are left out.
namespace line_counter {

struct Counts {
    int64_t count_code = 0;
    int64_t count_comments = 0;
    int64_t count_total = 0;

    Counts& operator+=(const Counts& other);
    bool operator==(const Counts&) const = default;
};

// File extensions of C++ sources and headers.
inline constexpr std::array<std::string_view, 7> SOURCE_EXTENSIONS{".cpp", ".cc",  ".cxx", ".h",
                                                                   ".hh",  ".hpp", ".inl"};
// Folder names skipped at any depth: other people's code and build output. Besides these, a hidden
// folder (".git") and a folder holding "CMakeCache.txt" (a CMake build tree under any name) are
// skipped, and so is every folder whose name begins with "build-" or "build_".
inline constexpr std::array<std::string_view, 7> SKIPPED_FOLDERS{
    "addons", "build", "third_party", "thirdparty", "vendor", "_deps", "external"};

// Splits the text at line feeds (so a text ending with one has an empty last line) and sorts every
// line. A comment is a "//" comment or any part of a "/* */" comment; string, character and raw
// string literals (which may span lines) are text, so a "//" inside one starts no comment.
Counts count_text(std::string_view text);

bool is_source_file(const std::filesystem::path& file);
bool is_skipped_folder(const std::filesystem::path& folder);

// count_dir of the Part: the subfolders first (recursively, skipped ones left out, links to folders
// not followed), then the folder's own source files. A file that cannot be read is named in
// `errors` and left out.
Counts count_dir(const std::filesystem::path& folder, std::vector<std::string>& errors);

// "%s lines of code\n%s comments\n%s total lines" with the three counts.
std::string message(const Counts& counts);

} // namespace line_counter
