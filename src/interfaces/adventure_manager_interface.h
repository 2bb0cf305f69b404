#pragma once

namespace game {

// What the game state asks of the adventure state.
class AdventureManagerInterface {
public:
    virtual ~AdventureManagerInterface() = default;
    // Forgets the adventure: difficulty values back to 2, blueprints, buildings, items, modifiers,
    // rewards, saved maps, skills, tavern and magic settings cleared, seeds -1, kill goal 500.
    virtual void reset() = 0;
};

} // namespace game
