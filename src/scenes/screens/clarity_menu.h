#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/ui/control.h"
#include "interfaces/window_interface.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class CheckBox;
class HSlider;
class OptionButton;
class ProgressBar;
class SceneRegistry;
class TextureRect;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

// The display clarity window, a sub-window of the settings: the pointer size, the scale of ability
// effects, which floating numbers and texts appear and how large, the gauges under the heroes, the
// opacity of health bars and auras, what an ultimate does to the camera and the speed, and screen
// shake. Every control changes a small preview at once (the pointer itself included); Apply writes
// them into the settings, Close leaves the settings alone, Reset puts the defaults in at once.
class ClarityMenu : public engine::Control, public WindowInterface {
public:
    static constexpr const char* PATH = "scenes/screens/clarity_menu";
    // The fourteen keys with their defaults (what a missing key reads as and what Reset writes).
    static engine::Dictionary defaults();
    static constexpr double ULT_TEXT_FLOOR = 0.75;

    // The window works on the game state's settings.
    explicit ClarityMenu(ScreenServices services, std::string name = "ClarityMenu");
    const char* get_class_name() const override { return "ClarityMenu"; }

    // --- Controls -------------------------------------------------------------------------------
    engine::OptionButton* cursor_size_button = nullptr;
    engine::CheckBox* disable_screen_shake = nullptr;
    engine::HSlider* ability_effect_slider = nullptr;
    engine::CheckBox* show_abilities_box = nullptr;
    engine::HSlider* ability_text_slider = nullptr;
    engine::CheckBox* show_damage_box = nullptr;
    engine::CheckBox* show_healing_box = nullptr;
    engine::CheckBox* show_crits_box = nullptr;
    engine::HSlider* damage_text_slider = nullptr;
    engine::OptionButton* gauge_button = nullptr;
    engine::HSlider* hp_bar_slider = nullptr;
    engine::CheckBox* show_auras_box = nullptr;
    engine::HSlider* aura_slider = nullptr;
    engine::OptionButton* ultimate_vfx = nullptr;
    AudioButton* apply_button = nullptr;
    AudioButton* close_button = nullptr;
    AudioButton* reset_button = nullptr;

    // --- Preview --------------------------------------------------------------------------------
    engine::TextureRect* cursor_sprite = nullptr;
    std::vector<engine::ProgressBar*> action_bars;
    std::vector<engine::ProgressBar*> half_bars;
    std::vector<engine::ProgressBar*> ultimate_bars;
    std::vector<engine::ProgressBar*> health_bars;
    LocalizedLabel* ability_label = nullptr;
    LocalizedLabel* ult_label = nullptr;
    std::array<LocalizedLabel*, 3> damage_numbers{};
    std::vector<engine::TextureRect*> ability_effects;
    engine::TextureRect* aura_indicator = nullptr;
    // The size of the pointer last shown (the system pointer follows it where there is a window).
    int64_t previewed_cursor = -1;

    // The values found in the settings (or the defaults), one per key.
    engine::Dictionary captured;

    void esc_pressed() override;
    void align_to_settings();
    void reset_options();
    void update_visuals();
    void _on_applyand_close_pressed();
    void _on_close_pressed();
    void _on_reset_to_default_pressed();

protected:
    void _ready() override;
    void _exit_tree() override;

private:
    const ScreenServices services_;
    void build();
    // The options down the left, a row each.
    void build_options();
    // The preview on the right: the pointer, two figures with their gauges, the aura, the ability
    // effects and the sample texts.
    void build_preview();
    // Apply, Reset and Close, and every control redrawing the preview.
    void build_foot();
    void close_window();
    bool closing_ = false;
};

} // namespace game
