/*
 * Lists every status in one constexpr table, with its family memberships packed as bits in a byte,
 * and derives the family lists from it at compile time. The constants in namespace status supply
 * the names, and each STATUSES row joins a name to its bits and, for kill sharers, a crediting
 * place. status_family_size counts a family's rows so that status_family can return an array of
 * exactly that length. Both rely on the rules status_table_is_sound checks, and the static_assert
 * at the end turns a broken rule into a build error.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every status a unit can hold, once, with the families it belongs to. The tag registry knows these
// names, and the family lists the rules read (buffs, debuffs, the debuffs a random debuff picks from,
// the tags whose holders share a kill) are taken from this table in its order.

namespace game::keys {

// Each family is one bit, so a status can be in several: "curse" is DEBUFF | CONTROL |
// STATUS_ASSIST. The enum is unscoped so that values combine with | without casts. Its bits are
// stored in uint8_t, which leaves room for three more families.
enum StatusFamily : uint8_t {
    // No bits set, for a status outside every family. It cannot be used to select rows: masking
    // with 0 matches nothing, so status_family<STATUS>() is an empty array.
    STATUS = 0,
    BUFF = 1 << 0,
    // Excludes BUFF on the same row, and is required wherever CONTROL is set;
    // status_table_is_sound rejects a row that breaks either rule.
    DEBUFF = 1 << 1,
    // A debuff that a random debuff may give and that mobs grow resistant to.
    CONTROL = 1 << 2,
    // The ally who gave it shares the kill of the unit holding it.
    KILL_ASSIST = 1 << 3,
    // The unit that gave it gets an assist when the unit holding it is killed.
    STATUS_ASSIST = 1 << 4,
};

// The name of each status, for the code that gives, reads or removes one.
namespace status {

// This is the text "buff", while BUFF outside this namespace is the family bit. Keep the status::
// prefix in the table, since the two names differ only by scope. A new name also needs a row in
// STATUSES, because the lists and counts are taken from the rows alone.
inline constexpr std::string_view BUFF = "buff";
inline constexpr std::string_view DEFLECT_MISSILES = "deflect_missiles";
inline constexpr std::string_view ELEMENTAL_RESIST = "elemental_resist";
inline constexpr std::string_view DOUBLE_STR = "double_str";
inline constexpr std::string_view DOUBLE_DEX = "double_dex";
inline constexpr std::string_view DOUBLE_MAG = "double_mag";
inline constexpr std::string_view DOUBLE_DEF = "double_def";
inline constexpr std::string_view HASTE = "haste";
inline constexpr std::string_view SUPER_HASTE = "super_haste";
inline constexpr std::string_view LIFELINK = "lifelink";
inline constexpr std::string_view TOUGH = "tough";
inline constexpr std::string_view INVULNERABLE = "invulnerable";
inline constexpr std::string_view RIPOSTE = "riposte";
inline constexpr std::string_view MAGIC_DAMAGE = "magic_damage";
inline constexpr std::string_view THRILL = "thrill";
inline constexpr std::string_view GAIN_POWER = "gain_power";
inline constexpr std::string_view ICE_SHIELD = "ice_shield";
inline constexpr std::string_view QUICK_LEARNING = "quick_learning";
inline constexpr std::string_view AUTO_CRIT = "auto_crit";
inline constexpr std::string_view DUELING = "dueling";
inline constexpr std::string_view SHIELD = "shield";
inline constexpr std::string_view REGEN = "regen";
inline constexpr std::string_view EVADE_NEXT = "evade_next";
inline constexpr std::string_view DEF_UP = "def_up";
// A debuff, unlike "cursed" further down, which is a separate status in no family. The texts are
// compared whole, so the two never stand in for each other.
inline constexpr std::string_view CURSE = "curse";
inline constexpr std::string_view POISON = "poison";
inline constexpr std::string_view BURN = "burn";
inline constexpr std::string_view SLOW = "slow";
inline constexpr std::string_view MARKED = "marked";
inline constexpr std::string_view GOADING = "goading";
inline constexpr std::string_view HIGHLIGHTED = "highlighted";
inline constexpr std::string_view MONEYBAGS = "moneybags";
inline constexpr std::string_view STUN = "stun";
inline constexpr std::string_view RUNIC_MARK = "runic_mark";
inline constexpr std::string_view AEGIS_MARK = "aegis_mark";
inline constexpr std::string_view REVERBERATING_MARK = "reverberating_mark";
inline constexpr std::string_view OFF_BALANCE = "off_balance";
inline constexpr std::string_view ROOTED = "rooted";
inline constexpr std::string_view FROZEN = "frozen";
// Differs from "armor_break" in its families: this one is CONTROL and STATUS_ASSIST as well, while
// "armor_break" is a plain DEBUFF.
inline constexpr std::string_view ARMOR_BREAK_STACK = "armor_break_stack";
inline constexpr std::string_view DAZED = "dazed";
inline constexpr std::string_view BLINDED = "blinded";
inline constexpr std::string_view DOOM = "doom";
inline constexpr std::string_view FEAR = "fear";
inline constexpr std::string_view CONFUSION = "confusion";
inline constexpr std::string_view STRONG_CURSE = "strong_curse";
inline constexpr std::string_view BOUNTY_CLAIM = "bounty_claim";
inline constexpr std::string_view STORM = "storm";
inline constexpr std::string_view ARMOR_BREAK = "armor_break";
inline constexpr std::string_view OILY = "oily";
inline constexpr std::string_view BRITTLE = "brittle";
inline constexpr std::string_view WET = "wet";
inline constexpr std::string_view SIMULACRUM = "simulacrum";
inline constexpr std::string_view FLEETING = "fleeting";
inline constexpr std::string_view CHEATED_DEATH = "cheated_death";
inline constexpr std::string_view RELOADING = "reloading";
inline constexpr std::string_view ASSIST = "assist";
inline constexpr std::string_view CRIT_BONUS = "crit_bonus";
inline constexpr std::string_view THORNS = "thorns";
// Despite its text, this status is not in the DEBUFF family. Its only bit is STATUS_ASSIST, so the
// debuff list leaves it out.
inline constexpr std::string_view DEBUFFED = "debuffed";
inline constexpr std::string_view VENGEANCE = "vengeance";
inline constexpr std::string_view PARRY_STANCE = "parry_stance";
inline constexpr std::string_view ENCHANTED_DAMAGE = "enchanted_damage";
inline constexpr std::string_view SUPER_VENGEANCE = "super_vengeance";
inline constexpr std::string_view DUEL = "duel";
inline constexpr std::string_view HIGH_ROLLER = "high_roller";
inline constexpr std::string_view SUMMONED = "summoned";
inline constexpr std::string_view MDF_UP = "mdf_up";
inline constexpr std::string_view RAGE = "rage";
inline constexpr std::string_view FEAR_SHIELD = "fear_shield";
inline constexpr std::string_view FIRE_SHIELD = "fire_shield";
inline constexpr std::string_view PARTIAL_REGEN = "partial_regen";
inline constexpr std::string_view MAJOR_REGEN = "major_regen";
inline constexpr std::string_view BIG_DEF = "big_def";
inline constexpr std::string_view UNASSUMING = "unassuming";
inline constexpr std::string_view MIND_CONTROL = "mind_control";
inline constexpr std::string_view RESILIENT = "resilient";
inline constexpr std::string_view BRING_LOW = "bring_low";
inline constexpr std::string_view MONEY_MOTIVATED = "money_motivated";
inline constexpr std::string_view CRIT_STR = "crit_str";
inline constexpr std::string_view CRIT_UP = "crit_up";
inline constexpr std::string_view SKIRMISH = "skirmish";
inline constexpr std::string_view BIG_TARGET = "big_target";
inline constexpr std::string_view EVASIVE = "evasive";
inline constexpr std::string_view FOCUS_TARGET = "focus_target";
inline constexpr std::string_view CURSED = "cursed";
inline constexpr std::string_view POWER = "power";

} // namespace status

// One row of the table. It is an aggregate, so rows can leave out the crediting place, and the
// combined bits fit the byte as constants without a narrowing error.
struct StatusKey {
    // A view of a string literal, which lives as long as the program, so copying it into the
    // family lists is cheap and never dangles.
    std::string_view name;
    // StatusFamily values joined with |. Test it with &, not ==, since a row often has more than
    // one bit.
    uint8_t families;
    // Place among the KILL_ASSIST statuses: the sharers of a kill are credited in this order.
    uint8_t assist_order = 0;
};

// The size is deduced, so adding a row needs no count to be updated. Row order is the output order
// of every family list except KILL_ASSIST, so moving a row can change what code that walks or
// indexes a list sees. A new kill sharer also needs the next free place: 1 to 15 are taken.
inline constexpr StatusKey STATUSES[] = {
    // buffs
    {status::BUFF, BUFF | KILL_ASSIST, 1},
    {status::DEFLECT_MISSILES, BUFF},
    {status::ELEMENTAL_RESIST, BUFF},
    {status::DOUBLE_STR, BUFF | KILL_ASSIST, 2},
    {status::DOUBLE_DEX, BUFF | KILL_ASSIST, 3},
    {status::DOUBLE_MAG, BUFF | KILL_ASSIST, 4},
    {status::DOUBLE_DEF, BUFF | KILL_ASSIST, 5},
    {status::HASTE, BUFF | KILL_ASSIST, 6},
    {status::SUPER_HASTE, BUFF | KILL_ASSIST, 7},
    {status::LIFELINK, BUFF | KILL_ASSIST, 15},
    {status::TOUGH, BUFF},
    {status::INVULNERABLE, BUFF | KILL_ASSIST, 8},
    {status::RIPOSTE, BUFF | KILL_ASSIST, 11},
    {status::MAGIC_DAMAGE, BUFF | KILL_ASSIST, 9},
    {status::THRILL, BUFF},
    {status::GAIN_POWER, BUFF},
    {status::ICE_SHIELD, BUFF},
    {status::QUICK_LEARNING, BUFF},
    {status::AUTO_CRIT, BUFF},
    {status::DUELING, BUFF},
    {status::SHIELD, BUFF},
    {status::REGEN, BUFF},
    {status::EVADE_NEXT, BUFF},
    {status::DEF_UP, BUFF | KILL_ASSIST, 13},
    // debuffs
    {status::CURSE, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::POISON, DEBUFF},
    {status::BURN, DEBUFF},
    {status::SLOW, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::MARKED, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::GOADING, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::HIGHLIGHTED, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::MONEYBAGS, DEBUFF | CONTROL},
    {status::STUN, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::RUNIC_MARK, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::AEGIS_MARK, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::REVERBERATING_MARK, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::OFF_BALANCE, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::ROOTED, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::FROZEN, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::ARMOR_BREAK_STACK, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::DAZED, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::BLINDED, DEBUFF | CONTROL},
    {status::DOOM, DEBUFF | CONTROL},
    {status::FEAR, DEBUFF | CONTROL},
    {status::CONFUSION, DEBUFF | CONTROL},
    {status::STRONG_CURSE, DEBUFF},
    {status::BOUNTY_CLAIM, DEBUFF},
    {status::STORM, DEBUFF},
    {status::ARMOR_BREAK, DEBUFF},
    {status::OILY, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::BRITTLE, DEBUFF | CONTROL | STATUS_ASSIST},
    {status::WET, DEBUFF | CONTROL | STATUS_ASSIST},
    // other statuses
    {status::SIMULACRUM, STATUS},
    {status::FLEETING, STATUS},
    {status::CHEATED_DEATH, STATUS},
    {status::RELOADING, STATUS},
    {status::ASSIST, KILL_ASSIST, 12},
    {status::CRIT_BONUS, KILL_ASSIST, 10},
    {status::THORNS, STATUS_ASSIST},
    {status::DEBUFFED, STATUS_ASSIST},
    {status::VENGEANCE, STATUS},
    {status::PARRY_STANCE, STATUS},
    {status::ENCHANTED_DAMAGE, STATUS},
    {status::SUPER_VENGEANCE, STATUS},
    {status::DUEL, STATUS},
    {status::HIGH_ROLLER, STATUS},
    {status::SUMMONED, STATUS},
    {status::MDF_UP, KILL_ASSIST, 14},
    {status::RAGE, STATUS},
    {status::FEAR_SHIELD, STATUS},
    {status::FIRE_SHIELD, STATUS},
    {status::PARTIAL_REGEN, STATUS},
    {status::MAJOR_REGEN, STATUS},
    {status::BIG_DEF, STATUS},
    {status::UNASSUMING, STATUS},
    {status::MIND_CONTROL, STATUS},
    {status::RESILIENT, STATUS},
    {status::BRING_LOW, STATUS},
    {status::MONEY_MOTIVATED, STATUS},
    {status::CRIT_STR, STATUS},
    {status::CRIT_UP, STATUS},
    {status::SKIRMISH, STATUS},
    {status::BIG_TARGET, STATUS},
    {status::EVASIVE, STATUS},
    {status::FOCUS_TARGET, STATUS},
    {status::CURSED, STATUS},
    {status::POWER, STATUS},
};

// Currently 87: 24 buffs, 28 debuffs and 35 others.
inline constexpr size_t STATUS_COUNT = std::size(STATUSES);

// Counts rows that have at least one of the given bits, so a combined argument counts a union:
// BUFF | DEBUFF gives 24 + 28 = 52. It is constexpr because its result is an array length in
// status_family's return type.
constexpr size_t status_family_size(uint8_t family) {
    size_t n = 0;
    for (const StatusKey& s : STATUSES)
        if (s.families & family) ++n;
    return n;
}

// The statuses of a family, in table order (KILL_ASSIST: in crediting order).
template <uint8_t Family> constexpr std::array<std::string_view, status_family_size(Family)> status_family() {
    // The family is a template argument because the array's length depends on it. CONTROL, for
    // example, gives 22 names: the 28 debuffs less poison, burn, strong_curse, bounty_claim, storm
    // and armor_break.
    std::array<std::string_view, status_family_size(Family)> out{};
    size_t n = 0;
    // Kill sharers are ordered by place, not by row. "riposte" stands before "magic_damage" in the
    // table, but their places are 11 and 9, so "magic_damage" comes out first.
    if constexpr (Family == KILL_ASSIST) {
        // Looks for place 1, then 2, and so on, scanning the whole table each time, until the
        // array is full. It ends only because the places run from 1 without gaps; with a gap the
        // last slot might never fill. The table check guarantees this.
        for (uint8_t place = 1; n < out.size(); ++place)
            for (const StatusKey& s : STATUSES)
                if ((s.families & Family) && s.assist_order == place) out[n++] = s.name;
    } else {
        // Uses the same bit test as status_family_size, so the number of names written equals the
        // array's length and n never passes the end.
        for (const StatusKey& s : STATUSES)
            if (s.families & Family) out[n++] = s.name;
    }
    return out;
}

// Checks the table's rules during compilation, returning false at the first one broken. Nonzero
// places that are all different and no larger than the number of kill sharers must be exactly 1 to
// that number, which is what the ordering loop in status_family needs.
constexpr bool status_table_is_sound() {
    size_t assists = 0;
    for (size_t i = 0; i < STATUS_COUNT; ++i) {
        const StatusKey& s = STATUSES[i];
        if ((s.families & CONTROL) && !(s.families & DEBUFF)) return false;
        if ((s.families & BUFF) && (s.families & DEBUFF)) return false;
        // The bit and the place must come together. A kill sharer left at the default place 0
        // would never be picked by status_family, and a place on any other row would be
        // meaningless.
        if (((s.families & KILL_ASSIST) != 0) != (s.assist_order != 0)) return false;
        if (s.families & KILL_ASSIST) ++assists;
        // Starts at i + 1 so each pair of rows is compared once and no row is compared with
        // itself.
        for (size_t j = i + 1; j < STATUS_COUNT; ++j) {
            if (STATUSES[j].name == s.name) return false;
            // Place 0 is skipped because every row outside KILL_ASSIST has it. Two sharers with
            // one place would leave another place unused.
            if (s.assist_order != 0 && STATUSES[j].assist_order == s.assist_order) return false;
        }
    }
    // Needs a second pass, because the total number of sharers is known only after the first. With
    // 15 sharers, a place of 16 fails here, since some lower place would then be empty.
    for (const StatusKey& s : STATUSES)
        if (s.assist_order > assists) return false;
    return true;
}
// Makes the check run in every build that includes this header, whether or not a family list is
// used there.
static_assert(status_table_is_sound(),
              "a status is named twice, or its families or crediting place disagree");

} // namespace game::keys
