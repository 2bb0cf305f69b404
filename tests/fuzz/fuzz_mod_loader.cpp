// The hero mod loader: any bytes as a mod file (beside a small picture) give a class or a refusal, and a
// class it gives, and each of its abilities, holds every number inside the range its field table allows.
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log_capture.h"
#include "engine/render/image.h"
#include "resources/ability_resource.h"
#include "resources/char_class.h"
#include "resources/mod_loader.h"
#include "resources/record_loader.h"

namespace {

std::string g_folder;
// The harness's record loader: the built-in abilities a mod names are read once for the whole run.
game::RecordLoader g_records;

void remove_folder() {
    std::error_code ec;
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ec);
}

template <class T> void check_ranges(const T& record) {
    const engine::Dictionary written = game::RecordLoader::to_dictionary(record);
    for (const game::FieldInfo& f : game::RecordLoader::fields<T>()) {
        if (f.kind != game::FieldKind::INT && f.kind != game::FieldKind::REAL) continue;
        const engine::Variant* value = written.getptr(engine::Variant(std::string(f.name)));
        if (value == nullptr || !value->is_num()) continue;
        const double v = value->as_float();
        if (!std::isfinite(v) || v < f.min || v > f.max) std::abort();
    }
}

void check_hero(const game::CharClass& hero) {
    check_ranges(hero);
    for (const auto* slot : {&hero.passive, &hero.ability, &hero.synergy_ability, &hero.ultimate})
        if (slot->is_valid()) check_ranges(**slot);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-fuzz-mods-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_folder = pattern;
    std::atexit(remove_folder);
    setenv(game::ModLoader::MODS_DIR_ENV, g_folder.c_str(), 1);
    // The pictures a mod file may name: most seeds name hero.png.
    engine::Image image = engine::Image::create(2, 2);
    image.fill(engine::Color(1, 0, 0, 1));
    for (const char* name : {"hero.png", "syn.png", "body.png", "arms.png", "head.png"})
        if (image.save_png(g_folder + "/" + name) != engine::OK) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::string file = g_folder + "/hero.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (const engine::Ref<game::CharClass> hero = game::ModLoader::load_mod_file(g_records, file))
        check_hero(*hero);
    return 0;
}
