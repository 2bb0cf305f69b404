#pragma once

#include <string>

#include "engine/scene/node.h"

namespace engine {
class Label;
class SceneRegistry;
} // namespace engine

namespace game {

// A screen that shows every kind of control and the 2D nodes side by side: the tests drive it
// through the harness and screenshots of it show how the engine draws. Not part of the game's flow.
//
// Left column: buttons (plain, disabled, toggle, flat), check box, option button, slider, spin box,
// line edit and a status label. Middle: progress bars, a tab container (its third tab disabled), a
// scroll container with a list of rows, a panel with wrapped text. Right: a tile layer, an animated
// sprite strip, particles and a line, seen through a camera.
class TestGallery : public engine::Node {
public:
    static constexpr const char* PATH = "scenes/screens/test_gallery";
    static constexpr int UI_LAYER = 1;
    static constexpr int SCROLL_ROWS = 10;

    TestGallery();
    const char* get_class_name() const override { return "TestGallery"; }

    static void register_scene(engine::SceneRegistry& registry);

    int get_press_count() const { return press_count_; }

private:
    void build_controls();
    void build_world();
    void on_pressed();

    engine::Label* status_ = nullptr;
    int press_count_ = 0;
};

} // namespace game
