/*
 * Builds a window in code from a full-screen veil and a panel, then takes it from registration
 * with the game state to its removal. The constructor prepares the "leave" animation, so closing
 * later only has to play it. `_ready` registers the window and starts a coroutine that calls the
 * `entered_screen` hook one frame later. Closing runs in a second coroutine, guarded by
 * `closing_`.
 */
#include "scenes/screens/adventure_window.h"

#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

AdventureWindow::AdventureWindow(std::string name, engine::WeakRef<GameManager> game, Vector2 panel_position,
                                 Vector2 panel_size)
    : engine::Control(std::move(name)), game_(std::move(game)) {
    set_size(Vector2(480, 270));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    veil_ = create_child<engine::ColorRect>("Veil");
    veil_->set_color(Color(0.05f, 0.03f, 0.08f, 0.45f));
    veil_->set_size(Vector2(480, 270));
    veil_->set_mouse_filter(MOUSE_FILTER_STOP);
    window_ = create_child<engine::Panel>("Window");
    window_->set_position(panel_position);
    window_->set_size(panel_size);
    window_->set_mouse_filter(MOUSE_FILTER_PASS);

    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    auto leave = engine::make_ref<engine::Animation>();
    leave->set_length(LEAVE_SECONDS);
    // Both tracks run over the same LEAVE_SECONDS: the whole window fades to alpha 0 while the
    // panel alone slides down by LEAVE_DROP. A panel placed at y 40 ends at y 64.
    const int fade = leave->add_value_track<Color>([this](const Color& c) { set_modulate(c); }, this);
    leave->value_track_insert_key(fade, 0.0, Color::white());
    leave->value_track_insert_key(fade, LEAVE_SECONDS, Color(1, 1, 1, 0));
    const int drop =
        leave->add_value_track<Vector2>([this](const Vector2& p) { window_->set_position(p); }, this);
    leave->value_track_insert_key(drop, 0.0, panel_position);
    leave->value_track_insert_key(drop, LEAVE_SECONDS, panel_position + Vector2(0, LEAVE_DROP));
    anim_->add_animation(engine::StringName("leave"), leave);
}

AdventureWindow::~AdventureWindow() = default;

void AdventureWindow::_ready() {
    if (GameManager* gm = game_.get()) gm->open_window(this);
    start_task(enter_when_shown());
}

void AdventureWindow::_exit_tree() {
    // Unregisters a window that is taken out of the tree without `leave`; after `leave` this is a
    // second call for the same window.
    if (GameManager* gm = game_.get()) gm->close_window(this);
}

engine::Task AdventureWindow::enter_when_shown() {
    // Shown once it has been laid out and drawn.
    co_await engine::next_frame();
    entered_screen();
}

void AdventureWindow::close_window() {
    if (closing_) return;
    closing_ = true;
    start_task(leave());
}

engine::Task AdventureWindow::leave() {
    anim_->play(engine::StringName("leave"));
    co_await engine::AnimationAwaiter(anim_);
    // Unregistering comes before the signal, so listeners of `finished` run once the window has
    // been closed with the game state.
    if (GameManager* gm = game_.get()) gm->close_window(this);
    finished.emit();
    queue_free();
}

} // namespace game
