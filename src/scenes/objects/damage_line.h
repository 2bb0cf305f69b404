#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/ui/panel_container.h"
#include "resources/number_style.h"

namespace engine {
class Button;
class Label;
class ProgressBar;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class LocalizedLabel;

// One event of a combat log: who caused it, why, what happened (a signed amount, "DODGED" or
// "BLOCKED"), the hero's health afterwards, and a button that inspects the cast it belongs to.
class DamageLine : public engine::PanelContainer {
public:
    // The widths of the columns of who acted and of what it did.
    static constexpr float WHO_WIDTH = 56.0f;
    static constexpr float WHAT_WIDTH = 76.0f;
    const char* get_class_name() const override { return "DamageLine"; }
    // Causes that have no causing character to show.
    static constexpr std::array<std::string_view, 6> NO_CHAR{"Poison", "Potion", "Savior Potion",
                                                             "Burn",   "Regen",  "Aura Regen"};
    static constexpr const char* CRIT_TEXT = "CRIT!";

    explicit DamageLine(engine::TranslationServer& translations, std::string name = "DamageLine");

    engine::Variant texture;
    std::string char_name;
    std::string charclass_name;
    std::string reason;
    std::string result;
    bool is_crit = false;
    double current_health = 0.0;
    double max_health = 0.0;
    // How the player wants the health written.
    NumberStyle numbers;
    double chance = 0.0;
    int64_t cast_id = 0;

    static bool has_no_character(std::string_view reason);

    engine::TextureRect* portrait = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* class_label = nullptr;
    LocalizedLabel* reason_label = nullptr;
    LocalizedLabel* result_label = nullptr;
    engine::Label* mark_label = nullptr;
    engine::ProgressBar* health_bar = nullptr;
    engine::Label* health_text = nullptr;
    engine::Button* inspect_button = nullptr;

    engine::Signal<int64_t> get_details;

protected:
    void _enter_tree() override;

private:
    bool shown_ = false;
};

} // namespace game
