#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

// How a unit is in play: its speed scale and the multiplier on it, whether it is frozen, entering play,
// targetable, running away, can be picked up or is carried, whether it flies or is a mob turned hero
// by mind control, its pointer input layer, and the animation it plays with the ones queued after it
// and their speed.
class UnitPresence {
public:
    double speed_scale_mult() const { return speed_scale_mult_; }
    void set_speed_scale_mult(double value) { speed_scale_mult_ = value; }
    double last_speed_scale() const { return last_speed_scale_; }
    void set_last_speed_scale(double value) { last_speed_scale_ = value; }
    bool frozen() const { return frozen_; }
    void set_frozen(bool value) { frozen_ = value; }
    bool entering_play() const { return entering_play_; }
    void set_entering_play(bool value) { entering_play_ = value; }
    bool targetable() const { return targetable_; }
    void set_targetable(bool value) { targetable_ = value; }
    bool is_running() const { return is_running_; }
    void set_is_running(bool value) { is_running_ = value; }
    bool can_pick_up() const { return can_pick_up_; }
    void set_can_pick_up(bool value) { can_pick_up_ = value; }
    bool carried() const { return carried_; }
    void set_carried(bool value) { carried_ = value; }
    bool flying() const { return flying_; }
    void set_flying(bool value) { flying_ = value; }
    bool mind_controlled() const { return mind_controlled_; }
    void set_mind_controlled(bool value) { mind_controlled_ = value; }
    int64_t input_layer() const { return input_layer_; }
    const std::string& current_animation() const { return current_animation_; }
    std::string& current_animation() { return current_animation_; }
    void set_current_animation(std::string value) { current_animation_ = std::move(value); }
    const std::vector<std::string>& queued_animations() const { return queued_animations_; }
    std::vector<std::string>& queued_animations() { return queued_animations_; }
    void set_queued_animations(std::vector<std::string> value) { queued_animations_ = std::move(value); }
    double animation_speed() const { return animation_speed_; }
    void set_animation_speed(double value) { animation_speed_ = value; }

private:
    double speed_scale_mult_ = 1.0;
    double last_speed_scale_ = 1.0;
    bool frozen_ = false;
    bool entering_play_ = false;
    bool targetable_ = false;
    bool is_running_ = false;
    bool can_pick_up_ = false;
    bool carried_ = false;
    bool flying_ = false;
    bool mind_controlled_ = false;
    int64_t input_layer_ = 0;
    std::string current_animation_;
    std::vector<std::string> queued_animations_;
    double animation_speed_ = 1.0;
};

} // namespace game
