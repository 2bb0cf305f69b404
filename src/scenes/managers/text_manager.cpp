#include "scenes/managers/text_manager.h"

#include <algorithm>

#include "scenes/objects/floating_text.h"
#include "scenes/objects/stage_settings.h"

namespace game {

TextManager::TextManager(std::string name) : engine::Node2D(std::move(name)) {
    add_to_group(engine::StringName(GROUP));
}

void TextManager::spawn_text(std::string_view target_text, int64_t text_type, engine::Vector2 text_location,
                             double speed_scale) {
    const GameManager* gm = game_manager != nullptr ? game_manager : find_game_manager(this);
    if (target_text == LEVEL_UP_TEXT && active_labels > BUSY_LABEL_CAP) return;
    int64_t mode = text_type;
    switch (text_type) {
        case FloatingText::ABILITY:
            if (!setting_flag(gm, "show_ability_text", true)) return;
            break;
        case FloatingText::DAMAGE:
            if (!setting_flag(gm, "show_damage_numbers", true) || active_labels >= DAMAGE_LABEL_CAP) return;
            break;
        case FloatingText::SPECIAL_DAMAGE:
            if (!setting_flag(gm, "show_crit_numbers", true)) return;
            break;
        case FloatingText::HEAL:
            if (!setting_flag(gm, "show_healing_numbers", true)) return;
            break;
        case COIN_KIND:
            if (active_labels >= BUSY_LABEL_CAP) return;
            mode = FloatingText::COIN;
            break;
        default:
            break;
    }
    FloatingText* label = labels_.take([this] {
        auto* made = create_child<FloatingText>();
        made->available.connect(this, [this, made] { text_finished(made); });
        return made;
    });
    label->game_manager = game_manager;
    ++active_labels;
    label->show_text(target_text, mode, text_location, speed_scale);
}

void TextManager::text_finished(FloatingText* label) {
    labels_.give_back(label);
    active_labels = std::max<int64_t>(active_labels - 1, 0);
}

} // namespace game
