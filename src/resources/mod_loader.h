#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "resources/ability_resource.h"
#include "resources/char_class.h"

// Hero classes of the player's own: every JSON file under the folder "mods" describes one hero class,
// with its images in files next to it. A bad file is skipped with a warning; it never stops the game.

namespace game {

class RecordLoader;

class ModLoader {
public:
    ModLoader() = delete;

    static constexpr std::string_view MODS_FOLDER_NAME = "mods";
    static constexpr const char* MODS_DIR_ENV = "ROWGUARD_MODS_DIR";
    static constexpr std::array<std::string_view, 4> BUILT_IN_ABILITY_FOLDERS{
        "resources/abilities/hero_abilities/hero_main_abilities",
        "resources/abilities/hero_abilities/hero_passive_abilities",
        "resources/abilities/hero_abilities/hero_synergy_abilities",
        "resources/abilities/hero_abilities/hero_ultimates"};
    using NameMap = std::array<std::pair<std::string_view, int64_t>, 2>;
    static constexpr NameMap CHAR_ROW_MAP{{{"Back Row", 0}, {"Front Row", 1}}};
    static constexpr std::array<std::pair<std::string_view, int64_t>, 5> SCALING_MAP{
        {{"F", 0}, {"D", 1}, {"C", 2}, {"B", 3}, {"A", 4}}};
    static constexpr std::array<std::pair<std::string_view, int64_t>, 7> PREFERRED_STAT_MAP{
        {{"STR", 0}, {"CON", 1}, {"DEX", 2}, {"MAG", 3}, {"DEF", 4}, {"MDF", 5}, {"NONE", 6}}};
    static constexpr std::array<std::string_view, 4> IMAGE_EXTENSIONS{"png", "jpg", "jpeg", "webp"};
    static constexpr std::string_view MOD_CATEGORY = "Modded";
    // Limits of what a scan reads: the mods folder and its sub-folders are each read once, to this
    // depth, and only regular files inside the mods folder are opened.
    static constexpr size_t MAX_MOD_FILES = 512;
    static constexpr int MAX_FOLDER_DEPTH = 8;
    static constexpr uint64_t MAX_JSON_BYTES = uint64_t{1} << 20;  // 1 MB
    static constexpr uint64_t MAX_IMAGE_BYTES = uint64_t{8} << 20; // 8 MB
    // The game's largest sprite strip is 2432 x 64; a mod image may be a good deal larger, never huge.
    static constexpr uint32_t MAX_IMAGE_SIDE = 4096;
    static constexpr uint64_t MAX_IMAGE_PIXELS = uint64_t{2048} * 2048;

    // One class per valid mod file, in the order found. Each call reads the files again.
    static std::vector<engine::Ref<CharClass>> load_modded_heroes(RecordLoader& records);
    // ROWGUARD_MODS_DIR when set, else the folder "mods" beside the executable.
    static std::string get_mods_directory();
    // The built-in hero ability whose record file name (without extension) is id, or null. The table
    // of them is built once per loader, which keeps it.
    static engine::Ref<AbilityResource> get_built_in_ability_by_id(RecordLoader& records,
                                                                   std::string_view id);
    // Forgets the built-in lookup of records, so its next query builds it again (tests that switch data
    // folders).
    static void reset_built_in_lookup(RecordLoader& records);

    // One mod file; null when it gives no class.
    static engine::Ref<CharClass> load_mod_file(RecordLoader& records, const std::string& path);
};

} // namespace game
