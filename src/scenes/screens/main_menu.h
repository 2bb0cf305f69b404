#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/vector2i.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/main_menu_interface.h"
#include "resources/keys/setting_keys.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class AnimationPlayer;
class Label;
class SceneRegistry;
class TextureRect;
} // namespace engine

namespace game {

class AudioButton;
class FileManager;
class GameManager;
class LocalizedLabel;
class SaveSystem;
class StrategyMapState;

// The game's first screen and the one every run comes back to. The first time in a process it puts
// the saved window and sound settings into effect and plays its intro (a click skips it); every
// time it opens it clears the last run, lets the glossary know the classes the player has earned and
// empties the window stack. It leads to the party screen, a saved adventure, the skill tree, the
// glossary, the settings, the credits and out of the game.
class MainMenu : public engine::Control, public MainMenuInterface {
public:
    static constexpr const char* GROUP = MainMenuInterface::GROUP;
    static constexpr std::string_view PARTY_SCENE = "scenes/screens/party_screen";
    static constexpr std::string_view SKILL_SCENE = "scenes/screens/skill_screen";
    static constexpr std::string_view BATTLE_SCENE = "scenes/screens/battle_scene";
    static constexpr const char* INTRO = "start";
    // Where the intro stands complete; skipping jumps here.
    static constexpr double INTRO_DONE = 2.95;
    static constexpr double INTRO_LENGTH = 3.2;
    static constexpr double MUSIC_DELAY = 0.25;
    static constexpr const char* MUSIC = "Main Menu";
    static constexpr std::array<engine::Vector2i, 10> resolutions{{{3840, 2160},
                                                                   {2560, 1440},
                                                                   {1920, 1080},
                                                                   {1366, 768},
                                                                   {1536, 864},
                                                                   {1280, 720},
                                                                   {1440, 900},
                                                                   {1600, 900},
                                                                   {1024, 600},
                                                                   {800, 600}}};
    static constexpr int64_t DEFAULT_RESOLUTION = int64_t(keys::setting_default(keys::setting::RESOLUTION));
    static constexpr std::array<const char*, 3> CURSOR_IMAGES{"cursor2_large.png", "cursor2_bigger.png",
                                                              "cursor2_extra_large.png"};
    static constexpr const char* CURSOR_FOLDER = "res://assets/ui/";

    // What the composition root hands the menu as it makes it: the services, the hero-unlock table
    // that adds each earned class to the glossary, and the save slots and carry-over state of the
    // strategy map for the slot loader.
    struct Collaborators {
        ScreenServices services;
        std::function<void(GameManager&)> check_glossary_unlocks;
        SaveSystem* saves = nullptr;
        std::shared_ptr<StrategyMapState> strategy_map;
        // The developer entry (the debug room) is offered: a developer build, or the game started
        // for developers.
        bool developer_entry = false;
    };
    // The developer key that opens the strategy map on its "Default" save slot.
    static constexpr const char* SLOT_LOADER_ACTION = "debug_input5";
    static constexpr const char* SLOT_LOADER_SLOT = "Default";

    explicit MainMenu(Collaborators collaborators, std::string name = "MainMenu");
    ~MainMenu() override;
    const char* get_class_name() const override { return "MainMenu"; }

    // --- Called from elsewhere ------------------------------------------------------------------
    void disable_adventure() override;
    void game_opened();
    void play_audio(int64_t index);
    void play_lit();
    // Puts the saved window, pointer, frame-cap and sound settings into effect.
    static void apply_settings(const GameManager& gm);
    void check_glossary_unlocks();
    // The slot loader: fills the world, the party, the difficulty, the statistics and the strategy
    // map's carry-over from a save slot and fades to the strategy map. False (staying here) for an
    // empty slot or one that holds no usable world.
    bool load_file(std::string_view slot);

    // --- Handlers -------------------------------------------------------------------------------
    void _on_play_pressed();
    void _on_load_pressed();
    void _on_skill_tree_pressed();
    void _on_appendix_pressed();
    void _on_settings_pressed();
    void _on_credits_button_pressed();
    void _on_exit_pressed();
    // The developer entry: the debug room, a battle on map -1 at the plain difficulty.
    void _on_debug_pressed();

    // The pointer image for a size index (0 when out of range), as a res:// path.
    static std::string cursor_image_path(int64_t size_index);
    // Makes that picture the system pointer; false without a window or a readable picture.
    static bool apply_cursor(int64_t size_index);
    // The window size of a resolution index (the default one when out of range).
    static engine::Vector2i resolution_size(int64_t index);
    // The window size for a "resolution" index, made to fit the desktop's free area (the largest
    // whole multiple of the canvas that fits when the size itself does not).
    static engine::Vector2i windowed_size(int64_t index);
    // The indices of `resolutions`, widest first (then tallest), as the settings list shows them.
    static std::vector<int64_t> resolutions_by_size();

    // --- Layout parts ---------------------------------------------------------------------------
    engine::TextureRect* background = nullptr;
    engine::TextureRect* lit_bolt = nullptr;
    engine::Control* buttons = nullptr;
    AudioButton* play_button = nullptr;
    AudioButton* load_button = nullptr;
    AudioButton* skill_tree_button = nullptr;
    AudioButton* appendix_button = nullptr;
    AudioButton* settings_button = nullptr;
    AudioButton* credits_button = nullptr;
    AudioButton* exit_button = nullptr;
    // Shown only where the developer entry is offered.
    AudioButton* debug_button = nullptr;
    LocalizedLabel* credits_text = nullptr;
    // Names the damaged files this start kept aside, so a player knows their old data still exists.
    LocalizedLabel* damaged_note = nullptr;
    engine::Label* version_label = nullptr;
    engine::AnimationPlayer* anim_player = nullptr;
    bool lit_flipped = false;

protected:
    void _ready() override;
    void _input(const engine::InputEvent& event) override;

private:
    void build();
    void build_intro();
    void show_kept_damaged_files(const FileManager* files);
    engine::Task start_music();
    void skip_intro();
    void fade_to(std::string_view path);

    const Collaborators collaborators_;
};

} // namespace game
