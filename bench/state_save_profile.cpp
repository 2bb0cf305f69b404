// What a profile save costs: on the main thread, `save_profile` assembles the 23 keys and hands the
// profile over as one deep copy under the save lock; on the writer thread, the batch serialises it,
// writes and syncs the temporary file, reads it back, validates it and renames it into place.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace {

// A long-time player's profile: a full skill tree, hundreds of counters and glossary entries, every
// achievement and five loadouts with their own autoplay settings and priority lists.
void fill_large_profile(game::GameManager& gm) {
    for (int64_t id = 0; id < 400; ++id) {
        gm.progress().unlocked_skills.push_back(id);
        gm.progress().saved_skill_dict.set(
            id, engine::Dictionary{{"node_name", "SkillNode" + std::to_string(id)},
                                   {"skill_name", "effect_" + std::to_string(id % 60)},
                                   {"levels", int64_t{1}},
                                   {"value_per_level", id % 7 + 1}});
    }
    for (const char* key :
         {"all_stats_up", "action_speed_up", "ult_speed_up", "all_dmg_red", "extra_keystones"})
        gm.progress().infinite_skill_levels.set(key, int64_t{25});
    gm.rebuild_skill_tags_from_saved_skills();
    for (int i = 0; i < 250; ++i)
        gm.progress().events.set("counter_" + std::to_string(i), 12345.0 + i);
    for (int i = 0; i < 120; ++i)
        gm.progress().events.set("map_" + std::to_string(i % 12) + "_wave_" + std::to_string(i), 40.0 + i);
    for (int i = 0; i < 600; ++i)
        gm.progress().glossary_unlocks.push_back("GLOSSARY_ENTRY_" + std::to_string(i));
    for (int i = 0; i < 300; ++i)
        gm.progress().glossary_counts.set("MOB_" + std::to_string(i) + "_NAME", int64_t{500});
    engine::Array unlocked = gm.progress().achievements.get("Unlocked").as_array();
    for (int i = 0; i < 30; ++i)
        unlocked.push_back("ACH_" + std::to_string(i));
    for (int i = 0; i < 43; ++i)
        gm.progress().known_synergies.push_back("CLASS_" + std::to_string(i) + "_CLASS_NAME");
    engine::Array priorities;
    for (int i = 0; i < 80; ++i)
        priorities.push_back("ITEM_" + std::to_string(i));
    gm.setup().autoplay_settings.set("item_priority", priorities.duplicate());
    gm.setup().autoplay_settings.set("hero_priority", priorities.duplicate());
    for (int64_t slot = 0; slot < game::GameManager::LOADOUT_COUNT; ++slot) {
        engine::Dictionary loadout = game::GameManager::make_default_loadout();
        loadout.set("id", slot);
        loadout.set("starting_party",
                    engine::Array{"WARRIOR_CLASS_NAME", "CLERIC_CLASS_NAME", "BARD_CLASS_NAME",
                                  "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"});
        loadout.set("disabled_items", priorities.slice(0, 30));
        loadout.set("autoplay_settings", gm.setup().autoplay_settings.duplicate(true));
        gm.setup().loadouts[slot] = loadout;
    }
    gm.progress().skill_points = 123456;
    gm.progress().total_skill_points_earned = 9876543;
}

std::string make_user_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    setenv("ROWGUARD_USER_DIR", pattern.c_str(), 1);
    return pattern;
}

// Main thread: assemble the profile and queue its deep copy (the writer is not running, so nothing
// else happens).
void BM_SaveProfileMainThread(benchmark::State& state) {
    const std::string dir = make_user_dir();
    game::FileManager files;
    game::GameManager gm(&files);
    fill_large_profile(gm);
    for (auto _ : state) {
        gm.save_profile();
    }
    state.counters["profile_keys"] = static_cast<double>(gm.profile().size());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveProfileMainThread)->Unit(benchmark::kMicrosecond);

// Writer thread: one batch with the profile pending, written as the writer does it (without a running
// writer, the flush runs the batch on this thread).
void BM_SaveProfileWriterThread(benchmark::State& state) {
    const std::string dir = make_user_dir();
    game::FileManager files;
    game::GameManager gm(&files);
    fill_large_profile(gm);
    gm.save_profile();
    files.flush_saves();
    for (auto _ : state) {
        state.PauseTiming();
        files.save_player_data(gm.profile());
        state.ResumeTiming();
        files.flush_saves();
    }
    std::error_code ec;
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(dir) / "profile.save", ec));
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveProfileWriterThread)->Unit(benchmark::kMicrosecond);

} // namespace
