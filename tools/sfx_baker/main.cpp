// tool_sfx_baker --data <data dir> --out <generated dir> [--src <source dir>]
// Synthesises the game's sound effects and music from tools/sfx_baker/sounds.txt and music.txt.
#include "sfx_baker.h"

#include "build_config.h"

#include <cstdio>
#include <string>

#ifndef ROWGUARD_SOURCE_DIR
#define ROWGUARD_SOURCE_DIR "."
#endif

int main(int argc, char** argv) {
    std::string out_dir;
    std::string source_dir = std::string(ROWGUARD_SOURCE_DIR) + "/tools/sfx_baker";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--out" && has_value) {
            out_dir = argv[++i];
        } else if (arg == "--src" && has_value) {
            source_dir = argv[++i];
        } else if (arg == "--data" && has_value) {
            ++i; // the sources live beside the tool; the data folder holds nothing it needs
        } else {
            std::fprintf(stderr, "ERROR: unknown argument '%s'\n", arg.c_str());
            std::fprintf(stderr,
                         "usage: tool_sfx_baker --data <data dir> --out <generated dir> [--src <dir>]\n");
            return 2;
        }
    }
    if (out_dir.empty()) {
        std::fprintf(stderr, "ERROR: --out <generated dir> is required\n");
        return 2;
    }
    std::string error;
    if (!SfxBaker::bake(source_dir, out_dir, error)) {
        std::fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
