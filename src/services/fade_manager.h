#pragma once

#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"

// Every change of screen goes through this overlay: it covers the screen, changes the scene while
// covered, tells the game state which scene was entered, and uncovers the new one. While it runs the
// cover stops the pointer, so nothing can be clicked on a screen that is going or coming.

namespace game {

class GameManager;

class FadeManager : public engine::CanvasLayer {
public:
    static constexpr int FADE_LAYER = engine::CanvasLayer::OVERLAY_LAYER;
    static constexpr double FADE_SECONDS = 0.25;
    static constexpr std::string_view FADE_RECT = "FadeRect";
    static constexpr std::string_view ANIMATION_PLAYER = "AnimationPlayer";
    static constexpr std::string_view FADE_OUT = "fade_out";
    static constexpr std::string_view FADE_IN = "fade_in";

    // Builds the service's scene: a black cover over the whole canvas and the two fade animations.
    FadeManager();
    const char* get_class_name() const override { return "FadeManager"; }

    // The game state told about each entered scene (the composition root sets it; none: no game state
    // is told).
    void set_game_manager(GameManager* game_manager);

    // Fades out, emits `switched`, changes to the scene registered under path, waits one frame, calls
    // `entered_scene` of the game state and fades in. Returns at once; the rest follows over the next
    // frames. A call while a fade runs is ignored.
    void fade_to_scene(std::string_view path);
    // Fades out, then sends the close request to the scene tree.
    void fade_to_exit();
    // fade_to_scene with the current scene's own path; nothing without one.
    void reload_current_scene();

    bool is_fading() const { return fading_; }
    engine::Control* get_fade_rect() const { return fade_rect_.get(); }
    engine::AnimationPlayer* get_animation_player() const { return animation_player_.get(); }

    // After the fade-out, just before the scene is replaced.
    engine::Signal<> switched;

protected:
    void _ready() override;

private:
    engine::Task _fade_to_scene(std::string path);
    engine::Task _fade_to_exit();
    bool find_parts();
    void block_input(bool block);
    GameManager* game_manager() const;

    engine::WeakRef<engine::Control> fade_rect_;
    engine::WeakRef<engine::AnimationPlayer> animation_player_;
    engine::WeakRef<GameManager> game_manager_;
    bool fading_ = false;
};

} // namespace game
