// The settings file ("settings.cfg") as the game reads it at start-up: any bytes give the defaults or
// values the game can use, each of the default's type and inside its range, and the player's text is
// kept beside the file when a line of it is refused.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log_capture.h"
#include "resources/keys/setting_keys.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace {

std::string g_folder;

void remove_folder() {
    std::error_code ec;
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-fuzz-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_folder = pattern;
    std::atexit(remove_folder);
    setenv("ROWGUARD_USER_DIR", g_folder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(g_folder, ec))
            std::filesystem::remove(entry.path(), ec);
    }
    const std::string file = g_folder + "/settings.cfg";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const engine::Dictionary defaults = game::GameManager::init_settings();
    engine::Dictionary settings = defaults.duplicate(true);
    game::FileManager files;
    files.load_settings(settings);
    // Every setting is still there, of its default's type and inside its range.
    if (settings.size() != defaults.size()) std::abort();
    for (const engine::Variant& key : defaults.keys()) {
        const engine::Variant* value = settings.getptr(key);
        if (value == nullptr || value->get_type() != defaults.get(key).get_type()) std::abort();
        if (game::keys::setting_fault(key.as_string(), *value, defaults.get(key)) != nullptr) std::abort();
    }
    // A file the game keeps as it was (lines it refused) has a copy beside it with the same bytes.
    if (files.keeps_settings_file() && std::filesystem::exists(file)) {
        std::ifstream copy(file + std::string(game::FileManager::DAMAGED_SUFFIX), std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
        if (kept != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    }
    files.flush_saves();
    return 0;
}
