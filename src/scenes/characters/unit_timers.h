#pragma once

namespace engine {
class Timer;
} // namespace engine

namespace game {

// The timers a unit runs (children of the unit, not owned here): the protection of a unit that has
// just entered play, the tick of its passive, and "UltTimer", the final boss's ultimate timer (the
// mob scene supplies it; null for heroes).
class UnitTimers {
public:
    engine::Timer* spawn_protection_timer() const { return spawn_protection_timer_; }
    void set_spawn_protection_timer(engine::Timer* value) { spawn_protection_timer_ = value; }
    engine::Timer* passive_timer() const { return passive_timer_; }
    void set_passive_timer(engine::Timer* value) { passive_timer_ = value; }
    engine::Timer* ult_timer() const { return ult_timer_; }
    void set_ult_timer(engine::Timer* value) { ult_timer_ = value; }

private:
    engine::Timer* spawn_protection_timer_ = nullptr;
    engine::Timer* passive_timer_ = nullptr;
    engine::Timer* ult_timer_ = nullptr;
};

} // namespace game
