#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/window_interface.h"

namespace engine {
class AnimationPlayer;
class ColorRect;
class Panel;
} // namespace engine

namespace game {

class GameManager;

// The base of the node map's windows (its event, shop and loot windows): a framed panel over a
// veil that keeps the pointer off the chart beneath, on the window stack while it is open. Once it is
// shown and ready it runs `entered_screen`; `close_window` plays "leave", emits `finished` and
// removes the window.
class AdventureWindow : public engine::Control, public WindowInterface {
public:
    static constexpr double LEAVE_SECONDS = 0.3;
    static constexpr float LEAVE_DROP = 24.0f;

    // `game`: the game state the window registers with while it is open (its escape and back keys).
    AdventureWindow(std::string name, engine::WeakRef<GameManager> game, engine::Vector2 panel_position,
                    engine::Vector2 panel_size);
    ~AdventureWindow() override;
    const char* get_class_name() const override { return "AdventureWindow"; }

    // The window has closed.
    engine::Signal<> finished;

    // Runs once the window is shown and ready; the base does nothing.
    virtual void entered_screen() {}
    // Plays "leave", waits for it to end, emits `finished` and removes the window (once).
    void close_window();
    bool is_closing() const { return closing_; }
    // Escape reaches the front window; the base keeps the window open.
    void esc_pressed() override {}

    engine::Panel* window() const { return window_; }
    engine::AnimationPlayer* animation_player() const { return anim_; }

protected:
    void _ready() override;
    void _exit_tree() override;

private:
    engine::Task enter_when_shown();
    engine::Task leave();

    engine::WeakRef<GameManager> game_;
    engine::ColorRect* veil_ = nullptr;
    engine::Panel* window_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    bool closing_ = false;
};

} // namespace game
