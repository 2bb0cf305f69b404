#pragma once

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
