#pragma once

namespace game {

// How the pointer and the player's eye stand with a hero: the pointer over it, pressed on it (and for
// how long), the figure snapped to a point while dragged and how far it moved since the last frame,
// and whether the hero is down to a third of its health (its figure shows the danger frame).
class HeroPointerState {
public:
    bool moused_over() const { return moused_over_; }
    void set_moused_over(bool value) { moused_over_ = value; }
    bool in_danger() const { return in_danger_; }
    void set_in_danger(bool value) { in_danger_ = value; }
    bool is_clicked() const { return is_clicked_; }
    void set_is_clicked(bool value) { is_clicked_ = value; }
    bool is_snapped() const { return is_snapped_; }
    void set_is_snapped(bool value) { is_snapped_ = value; }
    double click_timer() const { return click_timer_; }
    void set_click_timer(double value) { click_timer_ = value; }
    double carried_speed() const { return carried_speed_; }
    void set_carried_speed(double value) { carried_speed_ = value; }

private:
    bool moused_over_ = false;
    bool in_danger_ = false;
    bool is_clicked_ = false;
    bool is_snapped_ = false;
    double click_timer_ = 0.0;
    double carried_speed_ = 0.0;
};

} // namespace game
