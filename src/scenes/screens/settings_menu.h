#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/window_interface.h"
#include "resources/keys/setting_keys.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class AnimationPlayer;
class CheckBox;
class HSlider;
class Label;
class OptionButton;
class ProgressBar;
class SceneRegistry;
} // namespace engine

namespace game {

class AudioButton;
class GameManager;
class LocalizedLabel;

// The settings window over the main menu or the pause menu: the four volumes, the window mode, size
// and vsync (on a PC), the frame cap, the battle-effect cap and background strength, six gameplay
// options, the tutorial reset and the language, and the way to the display clarity window. Volumes,
// window, vsync, frame cap and language act at once; Apply writes every control into the settings
// and saves them, Close puts back what the window found. From the main menu it also offers the
// profile reset, which asks twice: a confirmation, then Yes held for three seconds.
class SettingsMenu : public engine::Control, public WindowInterface {
public:
    static constexpr const char* PATH = "scenes/screens/settings_menu";
    static constexpr std::array<const char*, 11> LANGUAGE_LOCALES{
        "en", "zh", "zh_TW", "ko", "ja", "fr", "ru", "pt_BR", "es_419", "es_ES", "de"};
    static constexpr std::array<const char*, 11> LANGUAGE_NAMES{"English",
                                                                "简体中文",
                                                                "繁體中文",
                                                                "한국어",
                                                                "日本語",
                                                                "Français",
                                                                "Русский",
                                                                "Português (Brasil)",
                                                                "Español (Latinoamérica)",
                                                                "Español (España)",
                                                                "Deutsch"};
    static constexpr auto FPS_LIMITS = keys::FPS_LIMITS;
    static constexpr double SAMPLE_DELAY = 0.5;
    static constexpr int DELETE_TAPS_REQUIRED = 5;
    static constexpr double DELETE_WINDOW_SEC = 3.0;
    static constexpr double RESET_HOLD_SECONDS = 3.0;
    static constexpr const char* SAMPLE_SOUND = "magic_strike.wav";
    static constexpr int64_t CHEAT_POINTS = 10000;
    // The close button's caption: "Close" while nothing has changed, "Discard" once something has.
    static constexpr const char* CLOSE_KEY = "SETTINGS_CLOSE";
    static constexpr const char* DISCARD_KEY = "SETTINGS_DISCARD";

    // The window works on the game state's settings and plays the sound service's clicks; it hands
    // both on to the clarity window it opens.
    explicit SettingsMenu(ScreenServices services, std::string name = "SettingsMenu");
    ~SettingsMenu() override;
    const char* get_class_name() const override { return "SettingsMenu"; }

    // --- Window state ---------------------------------------------------------------------------
    // Set by the main menu before the window enters the tree: the profile reset is offered.
    bool main_menu = false;
    bool sliders_ready = false;
    double last_sample_time = -1000.0;
    bool holding_button = false;
    double reset_time = 0.0;
    std::deque<double> delete_press_times_;
    // The hidden skill-point wipe by the Delete key: only in developer builds.
    bool delete_wipe_enabled;
    // Samples played (for the ear and for tests).
    int64_t samples_played = 0;
    // The values captured at opening.
    engine::Dictionary captured;
    std::string captured_locale;

    // --- Controls -------------------------------------------------------------------------------
    // The screen's child nodes, made as it is built.
    struct Parts {
        // The volume sliders of the sound buses.
        struct Volume {
            engine::HSlider* master_slider = nullptr;
            engine::HSlider* music_slider = nullptr;
            engine::HSlider* sfx_slider = nullptr;
            engine::HSlider* small_sfx_slider = nullptr;
        };
        Volume volume;
        engine::HSlider* reduce_map_fx_slider = nullptr;
        // The window and frame settings (shown on a desktop only) and the effect budget.
        struct Display {
            engine::Control* pc_only_settings = nullptr;
            engine::CheckBox* full_screen_mode = nullptr;
            engine::OptionButton* resolution_option_button = nullptr;
            engine::Label* resolution_text = nullptr;
            engine::OptionButton* vsync_selector = nullptr;
            engine::OptionButton* fps_limit = nullptr;
            engine::OptionButton* vfx_limit = nullptr;
        };
        Display display;
        engine::Control* auto_syn_holder = nullptr;
        engine::CheckBox* auto_syn = nullptr;
        engine::CheckBox* enable_faster = nullptr;
        engine::CheckBox* numeric_difficulty = nullptr;
        engine::CheckBox* reduce_speed_boss = nullptr;
        engine::CheckBox* disable_quicktimes = nullptr;
        engine::CheckBox* use_sci_box = nullptr;
        engine::CheckBox* reset_tutorial = nullptr;
        engine::OptionButton* language_option = nullptr;
        AudioButton* apply_button = nullptr;
        AudioButton* close_button = nullptr;
        AudioButton* reset_default_button = nullptr;
        AudioButton* clarity_button = nullptr;
        // The profile reset: its button and the hold-to-confirm box it opens.
        struct ProfileReset {
            AudioButton* reset_button = nullptr;
            engine::Control* reset_profile_box = nullptr;
            AudioButton* yes_button = nullptr;
            AudioButton* no_button = nullptr;
            engine::ProgressBar* reset_progress_bar = nullptr;
        };
        ProfileReset profile_reset;
        engine::Label* version_label = nullptr;
        LocalizedLabel* compat_label = nullptr;
        AudioButton* cheat_button = nullptr;
        engine::AnimationPlayer* anim_player = nullptr;
    };
    const Parts& parts() const { return parts_; }

    // --- Operations -----------------------------------------------------------------------------
    void esc_pressed() override;
    static int64_t _get_fps_limit_value(int64_t index);
    static int64_t _get_fps_limit_index(const engine::Variant& value);
    static void _apply_fps_limit_value(int64_t value);
    // A volume slider's value on its bus: clamped to 0.001..1 and set in decibels.
    void set_bus_linear(int bus, double value) const;
    void Add_Resolutions();
    void Set_Resolution_Text();
    void Centre_Window();
    void _register_delete_tap();
    void reset_profile();
    // Whether a control differs from what the window found at opening (what Close would put back, and
    // the window mode, size and vsync, which only Apply keeps past the next start).
    bool has_unapplied_changes() const;

    // --- Handlers -------------------------------------------------------------------------------
    void _on_master_slider_value_changed(double value);
    void _on_music_slider_value_changed(double value);
    void _on_sound_effects_slider_value_changed(double value);
    void _on_small_sound_effects_slider_value_changed(double value);
    void _on_full_screen_mode_item_selected(bool fullscreen);
    void _on_resolution_option_button_item_selected(int index);
    void _on_v_sync_option_button_item_selected(int index);
    void _on_fps_limit_item_selected(int index);
    void _on_language_option_item_selected(int index);
    void _on_applyand_close_pressed();
    void _on_close_pressed();
    void _on_reset_to_default_pressed();
    void _on_clarity_screen_pressed();
    void _on_reset_button_pressed();
    void _on_no_button_pressed();
    void _on_yes_button_button_down();
    void _on_yes_button_button_up();
    void _on_button_pressed();

protected:
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    Parts parts_;
    const ScreenServices services_;
    void build();
    // The left column's sound sliders, caps and language list; the height under them.
    float build_sound_and_language();
    // The window's options (PC only), from height y down.
    void build_window_options(float y);
    // The right column's gameplay boxes.
    void build_gameplay_boxes();
    // The clarity and profile buttons, the version and build lines, the cheat button and the foot.
    void build_header_and_foot();
    // The profile reset's confirmation and its flash.
    void build_reset_profile();
    void connect_handlers();
    engine::Task ready_next_frame();
    engine::Task refresh_resolution_text_later();
    void play_sample(bool small);
    void close_window();
    static double now_seconds();

    struct WindowState {
        bool fullscreen = false;
        int resolution = -1;
        int vsync = -1;
    };
    WindowState window_state() const;
    // Each gameplay row as tall as its caption's lines (they change with the language).
    void fit_gameplay_rows();

    bool closing_ = false;
    bool close_discards_ = false;
    int captured_fps_entry_ = 0;
    WindowState captured_window_;
    engine::Control* gameplay_rows_ = nullptr;
};

} // namespace game
