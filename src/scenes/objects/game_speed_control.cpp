/*
 * Turns mouse presses and the pause key into a speed index, stores it in the battle state and
 * signals it, then reacts to that same signal by setting the tree's clock and its own text. The
 * chosen step and the pause flag are kept apart, so a pause doesn't lose the step. With no game
 * manager the index is applied directly instead of being signalled.
 */
#include "scenes/objects/game_speed_control.h"

#include <fmt/format.h>

#include "engine/input/input_event_mouse_button.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

GameSpeedControl::GameSpeedControl(std::string name) : engine::Label(std::move(name)) {
    set_process_unhandled_input(true);
    set_mouse_filter(MOUSE_FILTER_STOP);
    set_position(engine::Vector2(428, 2));
    set_size(engine::Vector2(50, 14));
    show_speed(1);
}

GameSpeedControl::~GameSpeedControl() {
    // Both handlers capture this, so they are cut off before the members go.
    speed_changed_.disconnect();
    settings_changed_.disconnect();
}

double GameSpeedControl::factor_of(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(GameManager::GAME_SPEEDS.size())) return 1.0;
    return GameManager::GAME_SPEEDS[static_cast<size_t>(index)];
}

void GameSpeedControl::set_game_manager(GameManager* gm) {
    // Dropping the old connections first keeps a second call, or a call with null, from leaving
    // handlers tied to the previous manager.
    speed_changed_.disconnect();
    settings_changed_.disconnect();
    game_manager_ = gm;
    if (gm == nullptr) return;
    speed_changed_ =
        gm->game_speed_changed.connect(this, [this](int64_t index) { apply_speed_index(index); });
    settings_changed_ = gm->settings_changed.connect(this, [this] { read_settings(); });
    read_settings();
    // Needs read_settings first, since it clamps to max_speed. Index 3 becomes step 2; index 0, a
    // paused battle, becomes step 0.
    current_speed = std::clamp<int64_t>(gm->battle().game_speed - 1, 0, max_speed);
    // Outside a tree there is no clock to set; _enter_tree then applies the index.
    if (is_inside_tree()) apply_speed_index(gm->battle().game_speed);
}

void GameSpeedControl::_enter_tree() {
    engine::Label::_enter_tree();
    if (handed_game_manager(game_manager_, "GameSpeedControl") != nullptr)
        apply_speed_index(game_manager_->battle().game_speed);
}

void GameSpeedControl::_exit_tree() {
    // Leaving the battle gives the tree its normal game clock back.
    if (engine::SceneTree* tree = get_tree()) tree->set_game_speed(GameManager::DEFAULT_GAME_SPEED);
    engine::Label::_exit_tree();
}

void GameSpeedControl::read_settings() {
    max_speed = setting_flag(game_manager_, keys::setting::FASTER_SPEEDS,
                             keys::setting_default_flag(keys::setting::FASTER_SPEEDS))
                    ? MAX_STEP
                    : NORMAL_MAX_STEP;
}

void GameSpeedControl::broadcast(int64_t index) {
    if (game_manager_ == nullptr) {
        apply_speed_index(index);
        return;
    }
    game_manager_->battle().game_speed = index;
    // The label and clock are updated through the handler connected in set_game_manager. The index
    // is stored before the signal, so listeners reading the battle state find the new value.
    game_manager_->game_speed_changed.emit(index);
}

void GameSpeedControl::on_game_speed_pressed(int64_t step) {
    current_speed = std::clamp<int64_t>(step, 0, MAX_STEP);
    if (audio != nullptr) audio->play_speed_sfx(current_speed);
    // While paused the new step is only remembered and shown; broadcasting it would start the
    // clock again. Lifting the pause broadcasts it.
    if (!paused)
        broadcast(current_speed + 1);
    else
        show_speed(0);
}

void GameSpeedControl::on_pause_speed_toggled(bool on) {
    paused = on;
    broadcast(on ? 0 : current_speed + 1);
}

void GameSpeedControl::apply_speed_index(int64_t index) {
    // The battle scales its own units and timers by the factor; the tree's game clock only stops
    // while paused, so a timer of the battle is never scaled twice.
    if (engine::SceneTree* tree = get_tree()) tree->set_game_speed(factor_of(index) > 0.0 ? 1.0 : 0.0);
    show_speed(index);
}

void GameSpeedControl::show_speed(int64_t index) {
    const double factor = factor_of(index);
    // A pause shows the speed that will return: with current_speed 2 the text is "|| x2", as index
    // 3 has factor 2.0 and the format drops trailing zeros.
    set_text(factor <= 0.0 ? std::string("|| ") + fmt::format("x{:g}", factor_of(current_speed + 1))
                           : fmt::format("x{:g}", factor));
}

void GameSpeedControl::_gui_input(const engine::InputEvent& event) {
    const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
    if (button == nullptr || !button->pressed) return;
    if (button->button_index == engine::MOUSE_BUTTON_LEFT) {
        // With max_speed 2, left presses run 0, 1, 2, 0. The comparison is >= so that a step left
        // above a lowered max_speed also returns to 0.
        on_game_speed_pressed(current_speed >= max_speed ? 0 : current_speed + 1);
        accept_event();
    } else if (button->button_index == engine::MOUSE_BUTTON_RIGHT) {
        on_game_speed_pressed(current_speed <= 0 ? max_speed : current_speed - 1);
        accept_event();
    }
}

void GameSpeedControl::_unhandled_input(const engine::InputEvent& event) {
    if (!event.is_action_pressed(engine::StringName("pause_key"))) return;
    engine::SceneTree* tree = get_tree();
    // A tree that is itself paused ignores the key and leaves the event unhandled.
    if (tree == nullptr || tree->is_paused()) return;
    on_pause_speed_toggled(!paused);
    tree->set_input_as_handled();
}

} // namespace game
