#pragma once

#include "engine/core/dictionary.h"

namespace game {

// What the game state asks of the adventure state.
class AdventureManagerInterface {
public:
    virtual ~AdventureManagerInterface() = default;
    // Forgets the adventure: difficulty values back to 2, blueprints, buildings, items, modifiers,
    // rewards, saved maps, skills, tavern and magic settings cleared, seeds -1, kill goal 500.
    virtual void reset() = 0;
    // Takes over a read adventure save; false (with a warning) when it cannot be used.
    virtual bool load_adventure(const engine::Dictionary& /*data*/) { return false; }
    // Queues the adventure save.
    virtual void save_adventure() {}
    // The skills gained in this adventure: name -> {"skill_amount", "skill_description"}, in the
    // order they were gained.
    virtual engine::Dictionary skill_list() const { return engine::Dictionary(); }
    // True from the start or load of a run until the route screen first shows its step: the HUD then
    // opens in its between-battles form without restocking the tavern.
    virtual bool is_just_started_or_loaded() const { return false; }
    // A new run begins on the route screen (the party screen's start).
    virtual void mark_just_started() {}
};

} // namespace game
