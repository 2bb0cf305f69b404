#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/ui/control.h"
#include "interfaces/pause_menu_interface.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class ColorRect;
class SceneRegistry;
class VBoxContainer;
} // namespace engine

namespace game {

class GameManager;

class AudioButton;
class LocalizedLabel;

// The window over a paused run: the skill gems, the skills gained in this adventure, what the run's
// difficulty and turbo add, the settings and the glossary, and the way out of the run (to the main
// menu or out of the game) behind a confirmation. On the adventure's route screen leaving saves the
// adventure first; in an adventure battle leaving gives the adventure up.
class PauseMenu : public engine::Control, public PauseMenuInterface {
public:
    static constexpr const char* PATH = PauseMenuInterface::PATH;
    static constexpr const char* NONE = "none";
    static constexpr const char* MAIN_MENU = "main_menu";
    static constexpr const char* QUIT_GAME = "quit_game";

    explicit PauseMenu(engine::TranslationServer& translations, std::string name = "PauseMenu");
    const char* get_class_name() const override { return "PauseMenu"; }
    // Registers the menu under PATH, each new one showing and saving the game state `game`.
    static void register_scene(engine::SceneRegistry& registry, GameManager* game = nullptr);
    // The game state the menu shows (skill gems, the run's difficulty) and saves (call before the menu
    // enters the tree; none: the menu shows no run).
    void set_game_manager(GameManager* game) { game_manager_ = game; }

    std::string last_button = NONE;
    bool adventure_mode_in_menu = false;
    // What the settings window it opens works with (handed over by the composition root).
    ScreenServices settings_services;

    // --- Layout parts ---------------------------------------------------------------------------
    LocalizedLabel* skill_gem_count = nullptr;
    AudioButton* return_button = nullptr;
    AudioButton* settings_button = nullptr;
    AudioButton* glossary_button = nullptr;
    AudioButton* main_menu_button = nullptr;
    AudioButton* quit_button = nullptr;
    AudioButton* pause_menu_button = nullptr;
    engine::Control* skill_panel = nullptr;
    LocalizedLabel* skill_default_label = nullptr;
    engine::VBoxContainer* skill_holder = nullptr;
    engine::Control* stats_holder = nullptr;
    // experience, coins, skill gems, mob stats, boss stats, enemy speed
    std::array<LocalizedLabel*, 6> stat_values{};
    engine::ColorRect* cover = nullptr;
    engine::Control* confirm_window = nullptr;
    LocalizedLabel* confirm_text = nullptr;
    engine::Control* adventure_confirm_window = nullptr;
    LocalizedLabel* adventure_confirm_text = nullptr;

    // --- Operations -----------------------------------------------------------------------------
    void esc_pressed() override;
    void _on_return_pressed();
    void _on_settings_pressed();
    void _on_glossary_pressed();
    void _on_main_menu_pressed();
    void _on_quit_pressed();
    void _on_yes_pressed();
    void _on_no_pressed();
    void fill_skills();
    void fill_difficulty();

protected:
    void _ready() override;
    void _exit_tree() override;

private:
    GameManager* game_manager_ = nullptr;
    void build(engine::TranslationServer& texts);
    void open_confirmation(const char* which, const char* text);
    void close_menu();
    engine::Control* build_confirm(engine::TranslationServer& texts, const char* name, bool with_header,
                                   LocalizedLabel*& text);
};

} // namespace game
