#pragma once

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "interfaces/service_ref.h"
#include "resources/combat_log_buffer.h"

namespace game {

class BattleDirectorInterface;

// The combat log viewer as the windows that open it (the character sheet, the statistics screen, the
// HUD) reach it: the log to show, and the battle director whose cast reports its lines are inspected
// by, are set before it enters the tree; window_closed when it closes.
class CombatLogViewerInterface {
public:
    static constexpr const char* PATH = "scenes/screens/damage_history";
    virtual ~CombatLogViewerInterface() = default;
    virtual void set_combat_log(const engine::Ref<CombatLogBuffer>& log) = 0;
    virtual void set_battle_director(ServiceRef<BattleDirectorInterface> director) = 0;
    engine::Signal<> window_closed;
};

} // namespace game
