#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// The battle events that units react to, told apart once by their names; every other name is OTHER.
// A batch of events finds each name's kind once, so the units it is handed to compare no text.
enum class BattleEventKind : uint8_t {
    OTHER,
    HERO_KILLED,
    MOB_KILLED,
    MOB_ENTERED,
    MAGIC_USED,
    HERO_ULTIMATE_USED,
    NEW_WAVE,
    BOSS_ENTERED,
    EXP_DISTRIBUTE,
};

inline BattleEventKind battle_event_kind(std::string_view name) {
    struct Named {
        std::string_view name;
        BattleEventKind kind;
    };
    static constexpr Named KINDS[] = {
        {"hero_killed", BattleEventKind::HERO_KILLED},
        {"mob_killed", BattleEventKind::MOB_KILLED},
        {"mob_entered", BattleEventKind::MOB_ENTERED},
        {"magic_used", BattleEventKind::MAGIC_USED},
        {"hero_ultimate_used", BattleEventKind::HERO_ULTIMATE_USED},
        {"new_wave", BattleEventKind::NEW_WAVE},
        {"boss_entered", BattleEventKind::BOSS_ENTERED},
        {"exp_distribute", BattleEventKind::EXP_DISTRIBUTE},
    };
    for (const Named& named : KINDS)
        if (named.name == name) return named.kind;
    return BattleEventKind::OTHER;
}

} // namespace game
