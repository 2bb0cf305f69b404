#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/vector2i.h"

// Named save slots of the tile-map adventure prototype: one file per slot in the folder "saves" of
// the user data folder, each holding one versioned dictionary.

namespace game {

class SaveSystem {
public:
    static constexpr std::string_view SAVE_DIR = "saves";
    static constexpr std::string_view SLOT_EXTENSION = ".sav";
    static constexpr int64_t SAVE_VERSION = 1;

    // Creates the folder "saves" when it is missing.
    SaveSystem();

    // Slot names may hold only A-Z, a-z, 0-9, "_" and "-"; any other name is refused with an error.
    static bool is_valid_slot_name(std::string_view slot);
    static std::string get_save_dir();
    // Full path of a slot file; empty for an invalid name.
    static std::string get_slot_path(std::string_view slot);

    bool save_game(std::string_view slot, const engine::Dictionary& mapdata, const engine::Array& party,
                   int64_t difficulty, const engine::Array& stats,
                   const engine::Dictionary& points_of_interest, engine::Vector2i hero_cell,
                   const engine::Array& enemies);
    engine::Dictionary load_game(std::string_view slot);
    engine::Array list_slots();
    void delete_slot(std::string_view slot);

    static engine::Dictionary _migrate_save(const engine::Dictionary& data, int64_t version);
};

} // namespace game
