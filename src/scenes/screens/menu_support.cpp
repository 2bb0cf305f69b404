#include "scenes/screens/menu_support.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/option_button.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

std::string version_text() {
    char text[32];
    std::snprintf(text, sizeof text, "v. %.3f", GameManager::GAME_VERSION);
    return text;
}

engine::Display::VsyncMode vsync_mode(int64_t entry) {
    switch (entry) {
        case 1:
            return engine::Display::VSYNC_ENABLED;
        case 2:
            return engine::Display::VSYNC_DISABLED;
        default:
            return engine::Display::VSYNC_ADAPTIVE;
    }
}

LocalizedLabel* menu_label(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                           const std::string& key, engine::Vector2 at, engine::Vector2 size) {
    auto* label = parent->add_child(std::make_unique<LocalizedLabel>(texts, name));
    label->set_key(key);
    label->set_position(at);
    label->set_size(size);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

AudioButton* menu_button(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                         const std::string& key, engine::Vector2 at, engine::Vector2 size) {
    auto* button = parent->add_child(std::make_unique<AudioButton>(texts, name));
    button->set_key(key);
    button->set_position(at);
    button->set_size(size);
    return button;
}

engine::HSlider* menu_slider(engine::Node* parent, const std::string& name, engine::Vector2 at,
                             engine::Vector2 size, double min, double max, double step) {
    auto* slider = parent->add_child(std::make_unique<engine::HSlider>(name));
    slider->set_min(min);
    slider->set_max(max);
    slider->set_step(step);
    slider->set_position(at);
    slider->set_size(size);
    return slider;
}

engine::CheckBox* menu_box(engine::Node* parent, const std::string& name, engine::Vector2 at, float side) {
    auto* box = parent->add_child(std::make_unique<engine::CheckBox>(name));
    box->set_toggle_mode(true);
    box->set_position(at);
    box->set_size(engine::Vector2(side, side));
    return box;
}

engine::OptionButton* menu_options(engine::Node* parent, const std::string& name, engine::Vector2 at,
                                   engine::Vector2 size) {
    auto* options = parent->add_child(std::make_unique<engine::OptionButton>(name));
    options->set_position(at);
    options->set_size(size);
    return options;
}

engine::ProgressBar* menu_bar(engine::Node* parent, const std::string& name, engine::Vector2 at,
                              engine::Vector2 size, double value) {
    auto* bar = parent->add_child(std::make_unique<engine::ProgressBar>(name));
    bar->set_min(0.0);
    bar->set_max(1.0);
    bar->set_step(0.0);
    bar->set_value(value);
    bar->set_show_percentage(false);
    bar->set_position(at);
    bar->set_size(size);
    bar->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return bar;
}

void menu_window_backdrop(engine::Control& window, engine::Color cover_colour,
                          engine::TextureCache* textures) {
    window.set_size(engine::Vector2(480, 270));
    auto* cover = window.create_child<engine::ColorRect>("Cover");
    cover->set_color(cover_colour);
    cover->set_size(engine::Vector2(480, 270));
    auto* frame = window.create_child<engine::TextureRect>("Frame");
    frame->set_texture(baked_texture(textures, "res://assets/ui/settings/panel.png"));
    frame->set_position(engine::Vector2(8, 3));
    frame->set_size(engine::Vector2(464, 265));
    frame->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
}

MenuWindowButtons menu_window_buttons(engine::TranslationServer& texts, engine::Node* parent) {
    const engine::Vector2 size(130, 20);
    MenuWindowButtons b;
    b.apply = menu_button(texts, parent, "ApplyandClose", "SETTINGS_APPLY", engine::Vector2(24, 246), size);
    b.reset = menu_button(texts, parent, "ResetToDefault", "SETTINGS_RESET_DEFAULT",
                          engine::Vector2(175, 246), size);
    b.close = menu_button(texts, parent, "Close", "SETTINGS_CLOSE", engine::Vector2(326, 246), size);
    return b;
}

engine::Vector2 MenuRows::next(const std::string& name, const std::string& key) {
    // A line of the font is 16 points tall: the caption keeps the font's own size.
    menu_label(texts_, parent_, name, key, engine::Vector2(caption_x_, y_),
               engine::Vector2(caption_width_, 16))
        ->fit_mode = LocalizedLabel::NONE;
    const engine::Vector2 at(control_x_, y_);
    y_ += row_height_;
    return at;
}

} // namespace game
