#pragma once

#include <functional>
#include <memory>

namespace game {

class Character;
class TagCheckManagerInterface;

// A fresh tag-rule object for a new unit (one per unit), as whoever makes units is given it.
using TagRulesMaker = std::function<std::unique_ptr<TagCheckManagerInterface>(Character&)>;

// Makes a unit's tag rules: the composition root hands the game's factory to every maker of units.
class TagRulesFactoryInterface {
public:
    virtual ~TagRulesFactoryInterface() = default;
    virtual std::unique_ptr<TagCheckManagerInterface> create(Character& unit) const = 0;
};

} // namespace game
