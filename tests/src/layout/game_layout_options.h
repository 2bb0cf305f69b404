#pragma once

// The layout checker as the game's screens are looked at: the game's fitted labels and buttons tell it
// the size their text is meant to show at, so a text fitted down past reading is reported too.

#include "common/layout_checker.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"

namespace game {

inline engine::testing::LayoutChecker::Options game_layout_options() {
    engine::testing::LayoutChecker::Options options;
    options.meant_font_size = [](const engine::CanvasItem& item) -> int {
        if (const auto* label = dynamic_cast<const LocalizedLabel*>(&item))
            return label->fit_mode == LocalizedLabel::NONE ? 0 : int(label->get_base_font_size());
        if (const auto* button = dynamic_cast<const AudioButton*>(&item))
            return button->fit_mode == AudioButton::NONE ? 0 : int(button->get_base_font_size());
        return 0;
    };
    return options;
}

} // namespace game
