#pragma once

#include "engine/core/variant.h"
#include "interfaces/scene_groups.h"
#include "interfaces/window_interface.h"

namespace game {

// The glossary window. It puts itself in the scene group "glossary", emits `glossary_opened` and
// `glossary_closed` of the game state, and removes itself from the window stack when it closes.
class GlossaryInterface : public WindowInterface {
public:
    static constexpr const char* GROUP = groups::GLOSSARY;

    // Shows the page of a record (a class, item, spell, status or achievement record).
    virtual void goto_page(const engine::Variant& target, bool navigating, bool from_ascension,
                           bool is_synergy) = 0;
    // Goes one page back and answers true when there is an earlier page; false otherwise.
    virtual bool mobile_back_pressed() = 0;
};

} // namespace game
