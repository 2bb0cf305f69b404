// The maps a battle is fought on: every map record loads with the name the game shows, whole mob and
// boss lists whose every entry is a record of the right kind, minion lists that name real bosses, and
// the music of each map.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/record_test_support.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "resources/adventure_map.h"
#include "resources/record_loader.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

engine::Array list_in_file(const std::string& relative, const char* key) {
    std::ifstream in(engine::path::join(engine::path::data_dir(), relative));
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<engine::Variant> parsed = engine::JSON::parse(text.str());
    if (!parsed || !parsed->is_dictionary()) return {};
    return parsed->as_dictionary().get(engine::StringName(key), engine::Array()).as_array();
}

// The record file of a map ("resources/maps/map_07_...json"), or "" when there is none.
std::string map_file(int64_t map) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "map_%02lld_", static_cast<long long>(map));
    const std::string folder = engine::path::join(engine::path::data_dir(), "resources/maps");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) return "resources/maps/" + name;
    }
    return "";
}

TEST(MapContent, EveryBattleMapHasItsNameAndWholeMobAndBossLists) {
    DifficultyManager diff(nullptr, nullptr, game::shared_test_records().get());
    diff.load_content();
    ASSERT_EQ(diff.maps.size(), 12u);
    std::set<std::string> bosses;
    for (int64_t map = 1; map <= 11; ++map) {
        SCOPED_TRACE("map " + std::to_string(map));
        const engine::Ref<AdventureMap>& record = diff.maps[static_cast<size_t>(map)];
        ASSERT_TRUE(record);
        EXPECT_EQ(record->map_name, GameManager::MAP_NAMES[static_cast<size_t>(map)]);
        if (map == 6) continue; // the final boss's stage plays as the fortress
        EXPECT_EQ(record->map_id, map);
        // Twelve mobs, weakest first, so the endless window (eighth to last but one) is never empty.
        EXPECT_EQ(record->mob_list.size(), 12u);
        for (const auto& mob : record->mob_list) {
            ASSERT_TRUE(mob);
            EXPECT_FALSE(mob->is_boss) << mob->char_name;
            EXPECT_FALSE(mob->is_hero) << mob->char_name;
        }
        // A battle-mode map holds at least three bosses.
        EXPECT_GE(record->boss_list.size(), 3u);
        for (const auto& boss : record->boss_list) {
            ASSERT_TRUE(boss);
            EXPECT_TRUE(boss->is_boss) << boss->char_name;
            bosses.insert(boss->char_name);
        }
        // No entry of the file went missing on loading.
        const std::string file = map_file(map);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(list_in_file(file, "mob_list").size(), static_cast<int64_t>(record->mob_list.size()));
        EXPECT_EQ(list_in_file(file, "boss_list").size(), static_cast<int64_t>(record->boss_list.size()));
    }
    // Index 0 falls back to the first map.
    EXPECT_EQ(diff.maps[0]->map_name, "Deep Woods");
    // Minion lists belong to bosses of the maps, and each of their mobs loads.
    EXPECT_FALSE(diff.boss_spawns.empty());
    for (const auto& [boss, minions] : diff.boss_spawns) {
        EXPECT_TRUE(bosses.count(boss)) << boss;
        EXPECT_FALSE(minions.empty()) << boss;
    }
    // The final boss record the wave engine and the final battle place.
    const engine::Ref<CharClass> final_boss =
        game::shared_test_records()->load<CharClass>(CharacterManager::FINAL_BOSS_RECORD);
    ASSERT_TRUE(final_boss);
    EXPECT_EQ(final_boss->char_name, "Vezeveradu");
}

TEST(MapContent, EachMapPlaysItsMusic) {
    const struct {
        int64_t map;
        bool final_battle;
        const char* music;
    } table[] = {{-1, false, "Debug Theme"},     {1, false, "Forest Theme"},  {7, false, "Forest Theme"},
                 {2, false, "Canyon Theme"},     {8, false, "Canyon Theme"},  {3, false, "Cave Theme"},
                 {9, false, "Cave Theme"},       {4, false, "Temple Theme"},  {10, false, "Temple Theme"},
                 {5, false, "Burning Fortress"}, {5, true, "Fortress Theme"}, {11, false, "Burning Fortress"},
                 {6, false, "Forest Theme"},     {0, false, "Forest Theme"}};
    for (const auto& row : table)
        EXPECT_EQ(BattleScene::music_of(row.map, row.final_battle), row.music) << "map " << row.map;
}

} // namespace
} // namespace game
