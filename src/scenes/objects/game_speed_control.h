#pragma once

#include <cstdint>
#include <string>

#include "engine/core/connection.h"
#include "engine/ui/label.h"

namespace game {

class AudioManagerInterface;
class GameManager;

// The battle's speed steps: step 0 to 4 chooses the speed index step + 1 of GAME_SPEEDS (1.0, 1.5,
// 2.0, 3.5, 5.0; steps 3 and 4 only with the setting "faster_speeds"), the pause toggle chooses index
// 0. A left press on the control raises the step (from the highest back to 0), a right press lowers
// it; the "pause_key" action flips the pause toggle. Every choice is written to `game_speed` and
// broadcast by `game_speed_changed`. The battle director applies the factor to the units and its
// timers; the tree's game clock follows only the pause (stopped at index 0, running otherwise).
class GameSpeedControl : public engine::Label {
public:
    static constexpr int64_t MAX_STEP = 4;
    static constexpr int64_t NORMAL_MAX_STEP = 2;

    explicit GameSpeedControl(std::string name = "SpeedButton");
    ~GameSpeedControl() override;
    const char* get_class_name() const override { return "GameSpeedControl"; }

    int64_t current_speed = 0;
    int64_t max_speed = NORMAL_MAX_STEP;
    bool paused = false;

    void set_game_manager(GameManager* gm);
    // The sound service of the speed steps' clicks (none: silent).
    AudioManagerInterface* audio = nullptr;
    void on_game_speed_pressed(int64_t step);
    void on_pause_speed_toggled(bool on);
    // Follows a broadcast speed index: the pause of the tree's game clock and the shown speed.
    void apply_speed_index(int64_t index);
    // The factor of an index (indices outside the table count as normal speed).
    static double factor_of(int64_t index);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _gui_input(const engine::InputEvent& event) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void broadcast(int64_t index);
    void show_speed(int64_t index);
    void read_settings();

    GameManager* game_manager_ = nullptr;
    engine::Connection speed_changed_;
    engine::Connection settings_changed_;
};

} // namespace game
