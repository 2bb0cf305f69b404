/*
 * Fixes the whole-number codes that records store, with a table of names for each enum. A value is
 * the index into its table: Row 1 gives "Front Row". The record loader takes its ranges from the
 * sizes of several tables, so an enum and its table must grow together and at the end, or stored
 * numbers change their meaning.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Enumerations of the definition records. Records store them as 64-bit integers; the names are the
// values' authored names, in order from 0.

namespace game {

struct RecordEnums {
    enum Row : int64_t { BACK_ROW = 0, FRONT_ROW = 1 };
    enum ElementType : int64_t { NONE = 0, FIRE = 1, ICE = 2, LIGHTNING = 3, CURSE = 4, DOOM = 5 };
    enum ScalingGrade : int64_t { GRADE_F = 0, GRADE_D = 1, GRADE_C = 2, GRADE_B = 3, GRADE_A = 4 };
    enum PreferredStat : int64_t { STR = 0, CON = 1, DEX = 2, MAG = 3, DEF = 4, MDF = 5, STAT_NONE = 6 };
    enum Rarity : int64_t { COMMON = 0, UNCOMMON = 1, RARE = 2, LEGEND = 3 };
    enum SkillType : int64_t {
        GENERIC = 0,
        PHYSICAL,
        MAGIC,
        DEFENSE,
        HEALTH,
        MDEFENSE,
        // The prefix avoids a clash: unscoped enums share the scope of this struct, where
        // PreferredStat already has DEX.
        SKILL_DEX,
        SPEED,
        STATUS,
        INCOME,
        PARTY,
        CRITICAL
    };

    static constexpr std::array<std::string_view, 2> ROW_NAMES{"Back Row", "Front Row"};
    static constexpr std::array<std::string_view, 6> ELEMENT_NAMES{"NONE",      "FIRE",  "ICE",
                                                                   "LIGHTNING", "CURSE", "DOOM"};
    // The loader accepts grades 0 to 7, more than these five names, so check a grade before using
    // it as an index here.
    static constexpr std::array<std::string_view, 5> SCALING_NAMES{"F", "D", "C", "B", "A"};
    static constexpr std::array<std::string_view, 7> PREFERRED_STAT_NAMES{"STR", "CON", "DEX", "MAG",
                                                                          "DEF", "MDF", "NONE"};
    static constexpr std::array<std::string_view, 4> RARITY_NAMES{"Common", "Uncommon", "Rare", "Legend"};
    static constexpr std::array<std::string_view, 12> SKILL_TYPE_NAMES{
        "GENERIC", "PHYSICAL", "MAGIC",  "DEFENSE", "HEALTH", "MDEFENSE",
        "DEX",     "SPEED",    "STATUS", "INCOME",  "PARTY",  "CRITICAL"};
};

} // namespace game
