#pragma once

#include <memory>

namespace game {

class Character;
class TagCheckManagerInterface;

// Makes a unit's tag rules. The composition root installs one factory before any unit enters play; a
// unit that enters the scene tree without rules of its own takes them from it.
class TagRulesFactoryInterface {
public:
    virtual ~TagRulesFactoryInterface() = default;
    virtual std::unique_ptr<TagCheckManagerInterface> create(Character& unit) const = 0;
};

} // namespace game
