#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "resources/char_class.h"

namespace game {

// One map of the game: its name, pictures and index, the difficulty a battle-mode run starts from,
// its element, the mob classes waves draw from (weakest first), its bosses in draw order and its
// quests (achievement record paths, in display order).
class AdventureMap : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "AdventureMap"; }

    // The records of the ten battle maps, in map index order: every map a route card can show and a
    // history line can name.
    static constexpr std::array<const char*, 10> BATTLE_MAPS{
        "resources/maps/map_01_deep_woods",       "resources/maps/map_02_dusty_canyon",
        "resources/maps/map_03_lost_caverns",     "resources/maps/map_04_forgotten_temple",
        "resources/maps/map_05_burning_fortress", "resources/maps/map_07_blazing_forest",
        "resources/maps/map_08_ashen_cliffs",     "resources/maps/map_09_frozen_caves",
        "resources/maps/map_10_ruined_temple",    "resources/maps/map_11_dead_stronghold"};

    std::string map_name;
    std::string map_texture;
    std::string battle_map_texture;
    int64_t map_id = 0;
    double base_difficulty = 1.0;
    engine::Color bottom_color{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<engine::Ref<CharClass>> mob_list;
    std::vector<engine::Ref<CharClass>> boss_list;
    int64_t associated_type = 0;
    std::vector<std::string> quests;
};

} // namespace game
