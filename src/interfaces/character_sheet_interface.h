#pragma once

#include <memory>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"

namespace game {

class Hero;

// The character sheet as its openers (the battle HUD, the tavern roster) reach it: they set the hero
// before the sheet enters the tree and listen to its signals. The sheet is registered under PATH.
class CharacterSheetInterface {
public:
    static constexpr const char* PATH = "scenes/screens/character_sheet";
    // The sheet's panel leaves this strip at the canvas's left edge free: the opener stands a copy of
    // the hero's figure there, beside the sheet.
    static constexpr float FREE_LEFT_STRIP = 40.0f;
    virtual ~CharacterSheetInterface() = default;

    // A hero on the battlefield; when set, the sheet reads its dictionary and statuses from it.
    virtual void set_hero_node(Hero* hero) = 0;
    // A hero that is not on the battlefield: the party entry itself (shared, so a rename reaches it).
    virtual void set_hero_dict(const engine::Dictionary& hero_dict, bool summoned) = 0;
    // Closes the sheet: emits sheet_closed at once, slides away and removes itself.
    virtual void go_away() = 0;
    // A copy of the hero's figure that the opener stands in FREE_LEFT_STRIP: the sheet keeps it in front
    // of its shade and behind its panel and the windows it opens, and removes it with itself.
    virtual void stand_figure(std::unique_ptr<engine::Node> figure) = 0;

    engine::Signal<> sheet_closed;
    engine::Signal<> hero_retired;
    engine::Signal<const std::string&> name_changed;
};

} // namespace game
