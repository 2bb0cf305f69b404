#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/os/display.h"

#include "engine/core/vector2.h"

namespace engine {
class CheckBox;
class HSlider;
class Node;
class OptionButton;
class ProgressBar;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

// What the front-end screens share: leaving through the screen fade, the version text and the
// meaning of the stored vsync entry.

// Fades the screen to the scene registered under path (through the game's fade service).
void fade_to_scene(engine::Node& from, std::string_view path);
// Fades out and closes the game.
void fade_to_exit(engine::Node& from);
// "v. 1.115".
std::string version_text();
// The stored vsync entry: 0 adaptive, 1 on, 2 off (anything else: adaptive).
engine::Display::VsyncMode vsync_mode(int64_t entry);

// The controls the menus build, placed at `at` in their parent. Labels and the bar let the pointer
// through; check boxes are toggles.
LocalizedLabel* menu_label(engine::Node* parent, const std::string& name, const std::string& key,
                           engine::Vector2 at, engine::Vector2 size);
AudioButton* menu_button(engine::Node* parent, const std::string& name, const std::string& key, engine::Vector2 at,
                         engine::Vector2 size);
engine::HSlider* menu_slider(engine::Node* parent, const std::string& name, engine::Vector2 at, engine::Vector2 size,
                             double min, double max, double step);
engine::CheckBox* menu_box(engine::Node* parent, const std::string& name, engine::Vector2 at, float side);
engine::OptionButton* menu_options(engine::Node* parent, const std::string& name, engine::Vector2 at,
                                   engine::Vector2 size);
engine::ProgressBar* menu_bar(engine::Node* parent, const std::string& name, engine::Vector2 at, engine::Vector2 size,
                              double value);

} // namespace game
