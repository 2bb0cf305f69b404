#pragma once

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/dictionary.h"
#include "engine/scene/node.h"

namespace game {

// A count of the battle features that reached the player, each counted where its visible effect
// happens: an icon popping in over a unit (and over a poisoned one), a wave caption shown on the
// readout, a potion's heal with its number and log line, an item falling from a kill and one
// collected into the item bar, a spell cast, a hero hired, a die striking a mob or boss, an achievement
// unlocked with its toast, a character sheet and the roster opened, the statistics screen shown and
// continued, and every failed connection. It watches the scene tree for the objects that produce these
// effects and listens to their own signals; it changes nothing. The composition root makes one; the headless
// battle prints it with its summary.
class BattleCensus : public engine::Node {
public:
    struct Counts {
        int64_t status_icons = 0;
        int64_t poison_icons = 0;
        int64_t wave_captions = 0;
        int64_t potion_heals = 0;
        int64_t items_dropped = 0;
        int64_t items_collected = 0;
        int64_t spells_cast = 0;
        int64_t heroes_hired = 0;
        int64_t dice_hits = 0;
        int64_t achievements_unlocked = 0;
        int64_t sheets_opened = 0;
        int64_t rosters_opened = 0;
        int64_t statistics_shown = 0;
        int64_t statistics_continued = 0;
    };

    // The exit code of a headless battle that logged a failed connection.
    static constexpr int EXIT_FAILED_CONNECTION = 3;

    BattleCensus();
    const char* get_class_name() const override { return "BattleCensus"; }

    const Counts& counts() const { return counts_; }
    // Failed connections logged since the faults were last cleared.
    static int64_t failed_connections();
    // The counts by name, in the order above, with "failed_connections" last. A battle with nobody
    // at the controls (the headless command line) leaves out the screens only a player opens: the
    // sheet, the roster and the statistics screen.
    enum class Scope { WITH_PLAYER_SCREENS, BATTLE_ALONE };
    engine::Dictionary to_dictionary(Scope scope = Scope::WITH_PLAYER_SCREENS) const;

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void watch(engine::Node* node);
    // Whether a node's type is one of the kinds watched (found once per type, kept by the address of
    // its type's record: a type met under two records is only worked out twice).
    bool may_watch(const engine::Node& node);

    Counts counts_;
    std::unordered_set<uint64_t> watched_;
    std::unordered_map<const std::type_info*, bool> kinds_;
    bool connected_ = false;
};

} // namespace game
