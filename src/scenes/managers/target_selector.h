#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/dictionary.h"

namespace game {

class BattleDirectorInterface;
class BattleRows;
class Character;
class Hero;
class Mob;

// Whom an action of a unit strikes: the legal units of the side and rows its target tags name,
// narrowed by category and self, ordered or shuffled, and picked by weight (each unit's target
// chance). Reads the battle's roster and rows; it keeps only its working lists.
class TargetSelector {
public:
    static constexpr double TARGET_BACK_CHANCE = 0.15;
    static constexpr int64_t CONFUSION_MAX_TARGETS = 5;

    // The picks draw from the random streams of `director` (the battle the selector works for).
    TargetSelector(const std::vector<Hero*>& heroes, const std::vector<Hero*>& summons,
                   const std::vector<Mob*>& mobs, const BattleRows& rows,
                   const BattleDirectorInterface& director);

    // Appends the targets of caster's action to out.
    void get_targets(Character* caster, const engine::Dictionary& target_tags,
                     const engine::Dictionary& status_tags, const engine::Dictionary& passive_tags,
                     std::vector<Character*>& out);
    // The targets of an action whose caster is gone, by its snapshot's side.
    void get_targets_from_snapshot(const engine::Dictionary& source_snapshot,
                                   const engine::Dictionary& target_tags, std::vector<Character*>& out) const;
    // The legal units the tags allow from's action to strike, into out (emptied first).
    void candidate_targets(Character* from, const engine::Dictionary& target_tags, bool confused,
                           std::vector<Character*>& out);
    Character* weighted_pick_random(const std::vector<Character*>& targets) const;
    // count picks appended to out; rest is working room (neither may be targets).
    void weighted_pick_multiple(const std::vector<Character*>& targets, int64_t count,
                                std::vector<Character*>& out, std::vector<Character*>& rest) const;

private:
    void _rows_for_mob(std::vector<Character*>& out, const engine::Dictionary& tags);

    const std::vector<Hero*>& heroes_;
    const std::vector<Hero*>& summons_;
    const std::vector<Mob*>& mobs_;
    const BattleRows& rows_;
    const BattleDirectorInterface& director_;
    // Working lists of target selection (kept to avoid allocations).
    std::vector<Character*> candidates_;
    std::vector<Character*> back_;
    std::vector<Character*> rest_;
    // The candidates with the key they are ordered by (worked out once a unit, not at every comparison).
    std::vector<std::pair<double, Character*>> keyed_;
    bool selecting_ = false; // the working lists are in use by a get_targets call
};

} // namespace game
