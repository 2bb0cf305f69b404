#include "scenes/objects/stage_settings.h"

#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "resources/connection_faults.h"
#include "resources/tag_parser.h"
#include "services/game_manager.h"

namespace game {

GameManager* handed_game_manager(GameManager* handed, std::string_view where) {
    if (handed == nullptr) ConnectionFaults::missing("game state", where);
    return handed;
}

double setting_number(const GameManager* gm, std::string_view key, double fallback) {
    if (gm == nullptr) return fallback;
    // One lookup by name, no copy of the value.
    const engine::Variant* value = gm->settings().getptr(engine::StringName(key));
    return value != nullptr ? TagParser::number(*value) : fallback;
}

bool setting_flag(const GameManager* gm, std::string_view key, bool fallback) {
    return setting_number(gm, key, fallback ? 1.0 : 0.0) != 0.0;
}

double KeptSetting::number(const GameManager* gm, double fallback) {
    if (gm == nullptr) return fallback;
    const engine::Dictionary& settings = gm->settings();
    // Layout versions are never the same for two dictionaries, so a version seen again is the same
    // settings with the same keys, and the value found in them still where it was.
    if (settings.layout_version() != layout_) {
        value_ = settings.getptr(key_);
        layout_ = settings.layout_version();
    }
    return value_ != nullptr ? TagParser::number(*value_) : fallback;
}

} // namespace game
