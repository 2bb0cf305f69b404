// The party file of `--battle --party FILE`: any bytes give a party or a refusal with its reason, and a
// party it gives holds 1 to MAX_PARTY heroes whose every value fits the hero dictionary's field table.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "battle_cli.h"
#include "engine/core/log_capture.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "resources/hero_gen.h"
#include "resources/record_loader.h"
#include "services/game_manager.h"

namespace {

std::string g_folder;
// The game's services, for its hero classes.
std::unique_ptr<engine::SceneTree> g_tree;
std::unique_ptr<game::GameServices> g_services;

void tear_down() {
    g_services.reset();
    g_tree.reset();
    std::error_code ec;
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-fuzz-party-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_folder = pattern;
    setenv("ROWGUARD_USER_DIR", g_folder.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::LogCapture quiet;
    g_tree = std::make_unique<engine::SceneTree>();
    g_services = std::make_unique<game::GameServices>(*g_tree, game::GameServices::Options{"absent"});
    g_tree->step(1.0 / 60.0);
    // Registered after the services made the game's static state, so it runs before that goes.
    std::atexit(tear_down);
    if (g_services->game_manager() == nullptr || g_services->game_manager()->classes().hero_resources.empty())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::string file = g_folder + "/party.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Array party;
    std::string error;
    if (!game::BattleSession::read_party_file(g_services->game_manager()->heroes(), file, party, error)) {
        if (error.empty() || !party.is_empty()) std::abort(); // a refusal says why and gives nothing
        return 0;
    }
    if (party.is_empty() || party.size() > game::BattleSession::MAX_PARTY) std::abort();
    const std::vector<game::FieldInfo>& fields = game::HeroGen::dictionary_fields();
    for (const engine::Variant& entry : party) {
        if (!entry.is_dictionary()) std::abort();
        for (const auto& [key, value] : entry.as_dictionary()) {
            const game::FieldInfo* field = game::RecordLoader::find_field(fields, key.as_string());
            if (field == nullptr || !game::RecordLoader::value_fault(*field, value).empty()) std::abort();
        }
    }
    return 0;
}
