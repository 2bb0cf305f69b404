#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/os/display.h"

#include "engine/core/color.h"
#include "engine/core/vector2.h"

namespace engine {
class CheckBox;
class Control;
class HSlider;
class Node;
class OptionButton;
class ProgressBar;
class TextureCache;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

// What the front-end screens share: the version text and the meaning of the stored vsync entry.

// "v. 1.115".
std::string version_text();
// The stored vsync entry: 0 adaptive, 1 on, 2 off (anything else: adaptive).
engine::Display::VsyncMode vsync_mode(int64_t entry);

// The controls the menus build, placed at `at` in their parent. Labels and the bar let the pointer
// through; check boxes are toggles.
LocalizedLabel* menu_label(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                           const std::string& key, engine::Vector2 at, engine::Vector2 size);
AudioButton* menu_button(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                         const std::string& key, engine::Vector2 at, engine::Vector2 size);
engine::HSlider* menu_slider(engine::Node* parent, const std::string& name, engine::Vector2 at,
                             engine::Vector2 size, double min, double max, double step);
engine::CheckBox* menu_box(engine::Node* parent, const std::string& name, engine::Vector2 at, float side);
engine::OptionButton* menu_options(engine::Node* parent, const std::string& name, engine::Vector2 at,
                                   engine::Vector2 size);
engine::ProgressBar* menu_bar(engine::Node* parent, const std::string& name, engine::Vector2 at,
                              engine::Vector2 size, double value);

// The backdrop of a settings window over the whole screen: a cover of the given colour and the framed
// panel (its art loaded through textures).
void menu_window_backdrop(engine::Control& window, engine::Color cover, engine::TextureCache* textures);

// The foot of a settings window: Apply (and close), Reset to default and Close.
struct MenuWindowButtons {
    AudioButton* apply = nullptr;
    AudioButton* reset = nullptr;
    AudioButton* close = nullptr;
};
MenuWindowButtons menu_window_buttons(engine::TranslationServer& texts, engine::Node* parent);

// Rows down a window, one under the other: a caption on the left of each and its control beside it.
class MenuRows {
public:
    MenuRows(engine::TranslationServer& texts, engine::Node* parent, float caption_x, float control_x,
             float y, float row_height, float caption_width)
        : texts_(texts), parent_(parent), caption_x_(caption_x), control_x_(control_x), y_(y),
          row_height_(row_height), caption_width_(caption_width) {}
    // Adds the caption of the next row and returns where its control goes.
    engine::Vector2 next(const std::string& name, const std::string& key);
    // Leaves a gap before the next row.
    void skip(float gap) { y_ += gap; }
    // Where the next row goes.
    float y() const { return y_; }

private:
    engine::TranslationServer& texts_;
    engine::Node* parent_;
    float caption_x_, control_x_, y_, row_height_, caption_width_;
};

} // namespace game
