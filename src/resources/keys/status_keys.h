#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every status a unit can hold, once, with the families it belongs to. The tag registry knows these
// names, and the family lists the rules read (buffs, debuffs, the debuffs a random debuff picks from,
// the tags whose holders share a kill) are taken from this table in its order.

namespace game::keys {

enum StatusFamily : uint8_t {
    STATUS = 0,
    BUFF = 1 << 0,
    DEBUFF = 1 << 1,
    // A debuff that a random debuff may give and that mobs grow resistant to.
    CONTROL = 1 << 2,
    // The ally who gave it shares the kill of the unit holding it.
    KILL_ASSIST = 1 << 3,
    // The unit that gave it gets an assist when the unit holding it is killed.
    STATUS_ASSIST = 1 << 4,
};

struct StatusKey {
    std::string_view name;
    uint8_t families;
    // Place among the KILL_ASSIST statuses: the sharers of a kill are credited in this order.
    uint8_t assist_order = 0;
};

inline constexpr StatusKey STATUSES[] = {
    // buffs
    {"buff", BUFF | KILL_ASSIST, 1},
    {"deflect_missiles", BUFF},
    {"elemental_resist", BUFF},
    {"double_str", BUFF | KILL_ASSIST, 2},
    {"double_dex", BUFF | KILL_ASSIST, 3},
    {"double_mag", BUFF | KILL_ASSIST, 4},
    {"double_def", BUFF | KILL_ASSIST, 5},
    {"haste", BUFF | KILL_ASSIST, 6},
    {"super_haste", BUFF | KILL_ASSIST, 7},
    {"lifelink", BUFF | KILL_ASSIST, 15},
    {"tough", BUFF},
    {"invulnerable", BUFF | KILL_ASSIST, 8},
    {"riposte", BUFF | KILL_ASSIST, 11},
    {"magic_damage", BUFF | KILL_ASSIST, 9},
    {"thrill", BUFF},
    {"gain_power", BUFF},
    {"ice_shield", BUFF},
    {"quick_learning", BUFF},
    {"auto_crit", BUFF},
    {"dueling", BUFF},
    {"shield", BUFF},
    {"regen", BUFF},
    {"evade_next", BUFF},
    {"def_up", BUFF | KILL_ASSIST, 13},
    // debuffs
    {"curse", DEBUFF | CONTROL | STATUS_ASSIST},
    {"poison", DEBUFF},
    {"burn", DEBUFF},
    {"slow", DEBUFF | CONTROL | STATUS_ASSIST},
    {"marked", DEBUFF | CONTROL | STATUS_ASSIST},
    {"goading", DEBUFF | CONTROL | STATUS_ASSIST},
    {"highlighted", DEBUFF | CONTROL | STATUS_ASSIST},
    {"moneybags", DEBUFF | CONTROL},
    {"stun", DEBUFF | CONTROL | STATUS_ASSIST},
    {"runic_mark", DEBUFF | CONTROL | STATUS_ASSIST},
    {"aegis_mark", DEBUFF | CONTROL | STATUS_ASSIST},
    {"reverberating_mark", DEBUFF | CONTROL | STATUS_ASSIST},
    {"off_balance", DEBUFF | CONTROL | STATUS_ASSIST},
    {"rooted", DEBUFF | CONTROL | STATUS_ASSIST},
    {"frozen", DEBUFF | CONTROL | STATUS_ASSIST},
    {"armor_break_stack", DEBUFF | CONTROL | STATUS_ASSIST},
    {"dazed", DEBUFF | CONTROL | STATUS_ASSIST},
    {"blinded", DEBUFF | CONTROL},
    {"doom", DEBUFF | CONTROL},
    {"fear", DEBUFF | CONTROL},
    {"confusion", DEBUFF | CONTROL},
    {"strong_curse", DEBUFF},
    {"bounty_claim", DEBUFF},
    {"storm", DEBUFF},
    {"armor_break", DEBUFF},
    {"oily", DEBUFF | CONTROL | STATUS_ASSIST},
    {"brittle", DEBUFF | CONTROL | STATUS_ASSIST},
    {"wet", DEBUFF | CONTROL | STATUS_ASSIST},
    // other statuses
    {"simulacrum", STATUS},
    {"fleeting", STATUS},
    {"cheated_death", STATUS},
    {"reloading", STATUS},
    {"assist", KILL_ASSIST, 12},
    {"crit_bonus", KILL_ASSIST, 10},
    {"thorns", STATUS_ASSIST},
    {"debuffed", STATUS_ASSIST},
    {"vengeance", STATUS},
    {"parry_stance", STATUS},
    {"enchanted_damage", STATUS},
    {"super_vengeance", STATUS},
    {"duel", STATUS},
    {"high_roller", STATUS},
    {"summoned", STATUS},
    {"mdf_up", KILL_ASSIST, 14},
    {"rage", STATUS},
    {"fear_shield", STATUS},
    {"fire_shield", STATUS},
    {"partial_regen", STATUS},
    {"major_regen", STATUS},
    {"big_def", STATUS},
    {"unassuming", STATUS},
    {"mind_control", STATUS},
    {"resilient", STATUS},
    {"bring_low", STATUS},
    {"money_motivated", STATUS},
    {"crit_str", STATUS},
    {"crit_up", STATUS},
    {"skirmish", STATUS},
    {"big_target", STATUS},
    {"evasive", STATUS},
    {"focus_target", STATUS},
    {"cursed", STATUS},
    {"power", STATUS},
};

inline constexpr size_t STATUS_COUNT = std::size(STATUSES);

constexpr size_t status_family_size(uint8_t family) {
    size_t n = 0;
    for (const StatusKey& s : STATUSES)
        if (s.families & family) ++n;
    return n;
}

// The statuses of a family, in table order (KILL_ASSIST: in crediting order).
template <uint8_t Family> constexpr std::array<std::string_view, status_family_size(Family)> status_family() {
    std::array<std::string_view, status_family_size(Family)> out{};
    size_t n = 0;
    if constexpr (Family == KILL_ASSIST) {
        for (uint8_t place = 1; n < out.size(); ++place)
            for (const StatusKey& s : STATUSES)
                if ((s.families & Family) && s.assist_order == place) out[n++] = s.name;
    } else {
        for (const StatusKey& s : STATUSES)
            if (s.families & Family) out[n++] = s.name;
    }
    return out;
}

constexpr bool status_table_is_sound() {
    size_t assists = 0;
    for (size_t i = 0; i < STATUS_COUNT; ++i) {
        const StatusKey& s = STATUSES[i];
        if ((s.families & CONTROL) && !(s.families & DEBUFF)) return false;
        if ((s.families & BUFF) && (s.families & DEBUFF)) return false;
        if (((s.families & KILL_ASSIST) != 0) != (s.assist_order != 0)) return false;
        if (s.families & KILL_ASSIST) ++assists;
        for (size_t j = i + 1; j < STATUS_COUNT; ++j) {
            if (STATUSES[j].name == s.name) return false;
            if (s.assist_order != 0 && STATUSES[j].assist_order == s.assist_order) return false;
        }
    }
    for (const StatusKey& s : STATUSES)
        if (s.assist_order > assists) return false;
    return true;
}
static_assert(status_table_is_sound(),
              "a status is named twice, or its families or crediting place disagree");

} // namespace game::keys
