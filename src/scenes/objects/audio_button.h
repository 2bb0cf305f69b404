#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/vector2.h"
#include "engine/scene/task.h"
#include "engine/ui/button.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

// The game's button: it plays the interface sounds (hover, press, toggle on and off) and shows a
// translation key as its caption, in the locale's font. The caption keeps the theme's font size
// where it fits the box the layout gives the button (Control::get_layout_box), wrapping inside it
// where the button wraps, and shrinks in whole sizes only when it does not; it fits again when that
// box changes. The caption is translated through the catalogue the button's maker hands it (a button
// made with its name alone takes its tree's catalogue as it enters the tree); with no catalogue at
// all the button reports a connection fault and shows the key.
class AudioButton : public engine::Button {
public:
    enum FitMode : int64_t { NONE = 0, FIT_TO_CONTROL_BOX = 1 };

    explicit AudioButton(std::string name = "AudioButton");
    explicit AudioButton(engine::TranslationServer& translations, std::string name = "AudioButton");
    const char* get_class_name() const override { return "AudioButton"; }

    // --- Settings ----------------------------------------------------------------------------------
    int64_t hover_audio = 0;
    int64_t pressed_audio = 1;
    int64_t toggled_on_audio = 2;
    int64_t toggled_off_audio = 3;
    FitMode fit_mode = FIT_TO_CONTROL_BOX;
    int64_t min_font_size = 4;
    // Room kept free on each side of the box when fitting.
    engine::Vector2 fit_padding;
    bool do_not_auto_adjust = false;
    bool override_autowrap = false;
    bool split_words_to_lines = false;

    // --- Operations --------------------------------------------------------------------------------
    // The service the button's sounds play on (none: the button is silent). The game's composition
    // root hands its audio service to every button as the button enters the tree.
    void set_audio(ServiceRef<AudioManagerInterface> audio) { audio_ = std::move(audio); }
    void set_key(const std::string& key, const engine::Array& args = engine::Array());
    void set_args(const engine::Array& args);
    void refresh();
    void set_tr_key(const std::string& key);
    const std::string& get_tr_key() const { return tr_key_; }

    std::string resolve_text() const;
    const std::string& get_current_locale() const { return current_locale_; }
    int64_t get_base_font_size() const { return base_font_size_; }
    // The box the caption was last fitted to.
    engine::Vector2 get_fitted_box() const { return fitted_box_; }
    bool is_refresh_queued() const { return refresh_queued_; }
    bool is_refreshing() const { return refreshing_; }

protected:
    void _enter_tree() override;
    // The creation step: key, locale and the first refresh. Buttons of their own kind
    // override it to keep only the sounds.
    virtual void _setup_button();
    // The catalogue the button translates through (none: the fault, and an empty catalogue).
    engine::TranslationServer& texts() const;

private:
    void play_sound(int64_t index) const;
    void queue_refresh();
    engine::Task refresh_run();
    engine::Task do_refresh();
    void fit();
    void on_resized();
    void apply_locale_font();
    void set_font_size(int64_t size);
    void on_locale_changed();

    std::string tr_key_;
    engine::Array tr_args_;
    std::string current_locale_ = "en";
    int64_t base_font_size_ = 0;
    engine::Vector2 base_custom_minimum_;
    engine::Vector2 fitted_box_;
    bool refresh_queued_ = false;
    bool button_ready_ = false;
    bool refreshing_ = false;
    bool refresh_again_ = false; // asked for while refreshing: run once more
    bool locale_font_in_use_ = false;
    bool set_up_ = false;
    ServiceRef<AudioManagerInterface> audio_;
    // The catalogue the caption is translated through (see the class comment).
    engine::TranslationServer* translations_ = nullptr;
};

} // namespace game
