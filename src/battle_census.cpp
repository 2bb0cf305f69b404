/*
 * Tallies battle features by listening for them. Once the census enters the scene tree, every node
 * the tree announces goes to watch(), which drops uninteresting types through may_watch() and
 * hooks a counting lambda to the signals of the rest. Those lambdas only raise fields of counts_,
 * and to_dictionary() turns the fields into named values on request. A node announced before the
 * census connects is not looked at, so the census has to enter the tree ahead of the objects it
 * should count.
 */
#include "battle_census.h"

#include <typeinfo>

#include "engine/core/string_name.h"
#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"
#include "resources/keys/status_keys.h"
#include "resources/magic_resource.h"
#include "scenes/managers/achievement_tracker.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/difficulty_readout.h"
#include "scenes/objects/status_manager.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern_roster.h"

namespace game {

BattleCensus::BattleCensus() : engine::Node("BattleCensus") {}

// Read from ConnectionFaults at the moment of the call and not kept in counts_, so counts() does
// not include it; to_dictionary() adds it.
int64_t BattleCensus::failed_connections() {
    return ConnectionFaults::count();
}

void BattleCensus::_enter_tree() {
    // _enter_tree runs again if the census is put back into a tree; without this flag a second
    // handler would pass each new node to watch() twice.
    if (connected_) return;
    connected_ = true;
    get_tree()->node_added.connect(this, [this](engine::Node* node) { watch(node); });
}

void BattleCensus::_exit_tree() {
    // Only the ids of the watched objects are dropped. The totals in counts_ stay, so they can
    // still be read after the census has left the tree.
    watched_.clear();
}

bool BattleCensus::may_watch(const engine::Node& node) {
    // Whether a node is one of the kinds below depends on its type alone: the casts run once per
    // type, not for every effect, text and icon a battle adds.
    const auto [entry, added] = kinds_.try_emplace(&typeid(node), false);
    // True only for the first node of a type; later ones reuse the stored answer. A class derived
    // from a listed kind gets its own entry, and the casts accept it too.
    if (added) {
        const engine::Node* n = &node;
        // This list and the branches of watch() must name the same kinds: one added only there
        // would be turned away here and never counted.
        entry->second =
            dynamic_cast<const StatusManager*>(n) != nullptr ||
            dynamic_cast<const DifficultyReadout*>(n) != nullptr ||
            dynamic_cast<const CharacterManager*>(n) != nullptr ||
            dynamic_cast<const LootManager*>(n) != nullptr || dynamic_cast<const DiceHolder*>(n) != nullptr ||
            dynamic_cast<const AchievementTracker*>(n) != nullptr ||
            dynamic_cast<const CharacterSheet*>(n) != nullptr ||
            dynamic_cast<const TavernRoster*>(n) != nullptr || dynamic_cast<const StatsScreen*>(n) != nullptr;
    }
    return entry->second;
}

void BattleCensus::watch(engine::Node* node) {
    if (node == nullptr || !may_watch(*node)) return;
    // A pooled unit enters the tree again with its row: each object is listened to once.
    auto listen = [this, node] { return watched_.insert(node->get_instance_id().value).second; };
    if (auto* row = dynamic_cast<StatusManager*>(node)) {
        if (!listen()) return;
        // A poison icon raises both counters, so three icons of which one is poison give
        // status_icons 3 and poison_icons 1.
        row->icon_shown.connect(this, [this](std::string_view status) {
            ++counts_.status_icons;
            if (status == keys::status::POISON) ++counts_.poison_icons;
        });
    } else if (auto* readout = dynamic_cast<DifficultyReadout*>(node)) {
        if (!listen()) return;
        readout->caption_shown.connect(this, [this](std::string_view) { ++counts_.wave_captions; });
    } else if (auto* director = dynamic_cast<CharacterManager*>(node)) {
        if (!listen()) return;
        director->potion_healed.connect(this, [this](Character*) { ++counts_.potion_heals; });
        director->hero_hired.connect(this, [this](Hero*) { ++counts_.heroes_hired; });
        director->spell_cast.connect(this, [this](const MagicResource*) { ++counts_.spells_cast; });
    } else if (auto* loot = dynamic_cast<LootManager*>(node)) {
        if (!listen()) return;
        loot->loot_dropped.connect(this, [this](int64_t kind) {
            // Both loot signals carry the kind, and anything other than ITEM passes uncounted.
            if (kind == LootManagerInterface::ITEM) ++counts_.items_dropped;
        });
        loot->loot_collected.connect(this, [this](int64_t kind) {
            if (kind == LootManagerInterface::ITEM) ++counts_.items_collected;
        });
    } else if (auto* dice = dynamic_cast<DiceHolder*>(node)) {
        if (!listen()) return;
        dice->unit_struck.connect(this, [this](Character*) { ++counts_.dice_hits; });
    } else if (auto* tracker = dynamic_cast<AchievementTracker*>(node)) {
        // Returning early also protects the sum below: a tracker with 2 unlocked tags that entered
        // twice would otherwise add 4.
        if (!listen()) return;
        // The unlocks of the battle's start happened as the tracker entered, before it is seen here.
        counts_.achievements_unlocked += static_cast<int64_t>(tracker->unlocked_tags.size());
        tracker->achievement_unlocked.connect(
            this, [this](const Achievement*) { ++counts_.achievements_unlocked; });
    } else if (dynamic_cast<CharacterSheet*>(node) != nullptr) {
        // Entering the tree is itself the event here, so no signal is needed; the same sheet
        // object entering again is not counted again.
        if (listen()) ++counts_.sheets_opened;
    } else if (auto* roster = dynamic_cast<TavernRoster*>(node)) {
        if (!listen()) return;
        // Counted when it stands at its place on screen (the HUD's Roster button sets it there at once).
        roster->shown.connect(this, [this] { ++counts_.rosters_opened; });
    } else if (auto* stats = dynamic_cast<StatsScreen*>(node)) {
        if (!listen()) return;
        // Shown counts on entry and continued only on the signal, so 1 and 0 mean the screen came
        // up but was not continued.
        ++counts_.statistics_shown;
        stats->stats_finished.connect(this, [this] { ++counts_.statistics_continued; });
    }
}

engine::Dictionary BattleCensus::to_dictionary(Scope scope) const {
    engine::Dictionary out;
    const bool screens = scope == Scope::WITH_PLAYER_SCREENS;
    // The value -1 marks an entry to leave out. It cannot be mistaken for a real tally, since the
    // fields of counts_ start at 0 and only grow.
    const std::pair<const char*, int64_t> entries[] = {
        {"status_icons", counts_.status_icons},
        {"poison_icons", counts_.poison_icons},
        {"wave_captions", counts_.wave_captions},
        {"potion_heals", counts_.potion_heals},
        {"items_dropped", counts_.items_dropped},
        {"items_collected", counts_.items_collected},
        {"spells_cast", counts_.spells_cast},
        {"heroes_hired", counts_.heroes_hired},
        {"dice_hits", counts_.dice_hits},
        {"achievements_unlocked", counts_.achievements_unlocked},
        {"sheets_opened", screens ? counts_.sheets_opened : -1},
        {"rosters_opened", screens ? counts_.rosters_opened : -1},
        {"statistics_shown", screens ? counts_.statistics_shown : -1},
        {"statistics_continued", screens ? counts_.statistics_continued : -1},
        {"failed_connections", failed_connections()},
    };
    // A count of 0 is still written, so a feature that never happened shows up as 0. With
    // BATTLE_ALONE the four screen entries are skipped even if they were counted.
    for (const auto& [key, value] : entries)
        if (value >= 0) out.set(engine::StringName(key), value);
    return out;
}

} // namespace game
