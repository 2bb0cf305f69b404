#pragma once

#include "engine/core/weak_ref.h"

namespace game {

class Character;
class SpecialSceneFactory;

// The unit's gauges and the state of its casts: the charge bar and the ultimate bar (0..100) with the
// rates they fill at per fiftieth of a second, the charge carried over a full bar, whether an ultimate
// is ready or queued, whether a cast is under way or waits for a target, a counter-attack, the
// target its casts are locked on, and what plays its special (quick-time) requests.
class UnitCasting {
public:
    double current_charge() const { return current_charge_; }
    void set_current_charge(double value) { current_charge_ = value; }
    double charge_speed() const { return charge_speed_; }
    void set_charge_speed(double value) { charge_speed_ = value; }
    double excess_charge() const { return excess_charge_; }
    void set_excess_charge(double value) { excess_charge_ = value; }
    double current_ult() const { return current_ult_; }
    void set_current_ult(double value) { current_ult_ = value; }
    double ult_speed() const { return ult_speed_; }
    void set_ult_speed(double value) { ult_speed_ = value; }
    bool ultimate_ready() const { return ultimate_ready_; }
    void set_ultimate_ready(bool value) { ultimate_ready_ = value; }
    bool queued_for_ultimate() const { return queued_for_ultimate_; }
    void set_queued_for_ultimate(bool value) { queued_for_ultimate_ = value; }
    bool using_ability() const { return using_ability_; }
    void set_using_ability(bool value) { using_ability_ = value; }
    bool waiting_for_target() const { return waiting_for_target_; }
    void set_waiting_for_target(bool value) { waiting_for_target_ = value; }
    bool counter_attacking() const { return counter_attacking_; }
    void set_counter_attacking(bool value) { counter_attacking_ = value; }
    // The unit its casts are locked on (empty: none).
    const engine::WeakRef<Character>& current_target() const { return current_target_; }
    engine::WeakRef<Character>& current_target() { return current_target_; }
    void set_current_target(engine::WeakRef<Character> value) { current_target_ = std::move(value); }
    // What plays the unit's special requests (not owned), given by the battle's director as it spawns
    // the unit; without it a special request plays no scene.
    const SpecialSceneFactory* battle_special_scenes() const { return battle_special_scenes_; }
    void set_battle_special_scenes(const SpecialSceneFactory* value) { battle_special_scenes_ = value; }
    const SpecialSceneFactory* special_scene() const { return battle_special_scenes_; }

private:
    double current_charge_ = 50.0;
    double charge_speed_ = 0.4;
    double excess_charge_ = 0.0;
    double current_ult_ = 0.0;
    double ult_speed_ = 0.1;
    bool ultimate_ready_ = false;
    bool queued_for_ultimate_ = false;
    bool using_ability_ = false;
    bool waiting_for_target_ = false;
    bool counter_attacking_ = false;
    engine::WeakRef<Character> current_target_;
    const SpecialSceneFactory* battle_special_scenes_ = nullptr;
};

} // namespace game
