// tool_art_baker --data <data dir> --out <generated dir> [--src <source dir>] [--sheet <png>]
// Bakes the placeholder unit art from the text sources in tools/art_baker: a strip and an animation
// manifest per class, the hero synergy and ascension part strips, and optionally a contact sheet.
#include <cstdio>

#include "build_config.h"
#include <string>

#include "art_baker.h"

int main(int argc, char** argv) {
    std::string data_dir;
    std::string out_dir;
    std::string sheet_path;
    std::string source_dir = std::string(ROWGUARD_SOURCE_DIR) + "/tools/art_baker";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--out" && has_value) {
            out_dir = argv[++i];
        } else if (arg == "--data" && has_value) {
            data_dir = argv[++i];
        } else if (arg == "--src" && has_value) {
            source_dir = argv[++i];
        } else if (arg == "--sheet" && has_value) {
            sheet_path = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: tool_art_baker --data <data dir> --out <generated dir> [--src <dir>] "
                         "[--sheet <png>]\n");
            return 2;
        }
    }
    if (out_dir.empty()) {
        std::fprintf(stderr, "ERROR: --out <generated dir> is required\n");
        return 2;
    }
    art::ArtBaker baker;
    std::string error;
    if (!baker.load(source_dir, error) || !baker.bake(out_dir, error)) {
        std::fprintf(stderr, "ERROR: art baker: %s\n", error.c_str());
        return 1;
    }
    if (!data_dir.empty()) {
        // records still being written elsewhere must not break the build; the tests insist on them
        for (const std::string& line : baker.missing_textures(data_dir)) {
            std::fprintf(stderr, "WARNING: art baker: no strip for %s\n", line.c_str());
        }
    }
    if (!sheet_path.empty() && !baker.write_contact_sheet(sheet_path, error)) {
        std::fprintf(stderr, "ERROR: art baker: %s\n", error.c_str());
        return 1;
    }
    std::printf("art baker: %zu strips written\n", baker.written().size());
    return 0;
}
