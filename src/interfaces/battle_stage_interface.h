#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/vector2.h"
#include "interfaces/battle_hud_interface.h"
#include "interfaces/loot_manager_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "interfaces/service_ref.h"

namespace game {

class Character;
struct BattleContext;

// What the battle director asks of the battle stage: the background (map changes, transitions, the
// final boss's teleports and warble), the pointer picker and the floating texts. The stage is built
// by its own engineer; NullBattleStage shows nothing.
class BattleStageInterface {
public:
    virtual ~BattleStageInterface() = default;
    virtual void set_background(int64_t /*map*/) {}
    virtual void prepare_for_transition() {}
    virtual void transition_background(int64_t /*map*/) {}
    virtual void teleport_background(int64_t /*map*/) {}
    virtual void start_warble() {}
    // Pointer picking on the battlefield off (battle end) or on again.
    virtual void set_input_disabled(bool /*disabled*/) {}
    // Lesson subjects: a hero that found its synergy partners (is_ready false) or is ready to evolve
    // (true), and a unit with an aura that entered play.
    virtual void report_synergy(Character* /*hero*/, bool /*is_ready*/) {}
    virtual void report_aura(Character* /*unit*/) {}
    // A floating text: 0 ability name, 1 damage, 2 critical, 3 healing, 4 ultimate.
    virtual void spawn_text(std::string_view /*text*/, int64_t /*type*/, engine::Vector2 /*position*/,
                            double /*speed_scale*/) {}
    // A lesson of the tutorial is showing (the player's speed choice waits for it to close).
    virtual bool lesson_showing() const { return false; }
    // The battle's lessons (none: the stage teaches nothing).
    virtual ServiceRef<PickupTutorialInterface> lessons() { return {}; }
    // The battle's loot: where drops fall and pickups come from (none: the stage shows no pickups).
    virtual ServiceRef<LootManagerInterface> loot_manager() { return {}; }
    // Whom the stage's pickups answer to: the battle's director, HUD and item bar (the stage adds its
    // own lessons and floating texts).
    virtual void set_pickup_services(const PickupServices& /*services*/) {}
    // The HUD over the stage, whose boss bars the floating texts keep clear of.
    virtual void set_hud(ServiceRef<BattleHudInterface> /*hud*/) {}
    // What the stage adds to the battle's context (its floating texts and camera), and the whole
    // context once it is filled (the battle scene's own, alive as long as the scene), which the stage
    // hands on to its parts.
    virtual void add_to_context(BattleContext& /*context*/) {}
    virtual void set_context(const BattleContext* /*context*/) {}
    // The spell panel slid in: the lessons explain spells.
    virtual void explain_spells() {}
};

class NullBattleStage : public BattleStageInterface {};

} // namespace game
