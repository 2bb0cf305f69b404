// tool_line_counter [FOLDER]
// Counts the lines of code, comment lines and all lines of the C++ sources under FOLDER (the
// project's source folder when none is given), leaving out other people's code and build trees.
#include "build_config.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/line_counter/line_counter.h"

#ifndef ROWGUARD_SOURCE_DIR
#define ROWGUARD_SOURCE_DIR "."
#endif

int main(int argc, char** argv) {
    std::string root = ROWGUARD_SOURCE_DIR;
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::fprintf(argc > 2 ? stderr : stdout, "usage: tool_line_counter [FOLDER]\n");
        return argc > 2 ? 2 : 0;
    }
    if (argc == 2) root = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "ERROR: '%s' is not a folder\n", root.c_str());
        return 2;
    }
    std::vector<std::string> errors;
    const line_counter::Counts counts = line_counter::count_dir(root, errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "ERROR: %s\n", error.c_str());
    std::printf("%s\n", line_counter::message(counts).c_str());
    return errors.empty() ? 0 : 1;
}
