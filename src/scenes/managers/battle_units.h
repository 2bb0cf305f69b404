#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/clock.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"

namespace game {

// The animation timeline of a battle unit: every animation the unit plays has a fixed length and the
// method-track calls of its scene (the hit frame, the end of an entrance, a death or a cast), so a
// battle plays out the same whether it is drawn or not. Lengths are in engine seconds at animation
// speed 1.
class UnitTimeline {
public:
    struct Track {
        double length = 0.0; // 0: a looping animation without calls
        double hit = -1.0;   // time of the hit-frame call, or -1
    };
    static Track track_of(std::string_view name);

    // Starts name from its beginning.
    void play(std::string_view name);
    // Advances by delta; calls hit() at the hit frame and ended(name) at the end (one call each).
    template <class Hit, class End> void advance(double delta, Hit&& hit, End&& ended) {
        if (track_.length <= 0.0 || name_.empty()) return;
        elapsed_ += delta;
        // The same game time made of steps of another length differs in its last bits: within
        // TIME_EPSILON of a mark counts as reached.
        const bool hit_now = !hit_done_ && track_.hit >= 0.0 && elapsed_ >= track_.hit - engine::TIME_EPSILON;
        const bool end_now = elapsed_ >= track_.length - engine::TIME_EPSILON;
        // Most steps reach no mark: the name is taken only for the calls (which may start another
        // animation; only play() moves the timeline, and it changes the serial).
        if (!hit_now && !end_now) return;
        const std::string playing = name_;
        const uint64_t serial = serial_;
        if (hit_now) {
            hit_done_ = true;
            hit(playing);
            if (serial != serial_) return;
        }
        if (end_now) {
            name_.clear();
            ended(playing);
        }
    }
    const std::string& playing() const { return name_; }

private:
    std::string name_;
    Track track_;
    double elapsed_ = 0.0;
    bool hit_done_ = false;
    uint64_t serial_ = 0;
};

class StatusManager;

// The row of status icons every unit of the battle scene carries over its head.
StatusManager* add_status_row(Character& unit);

// A hero of the battle scene: the hero unit with its animation timeline and its status icons.
class BattleHero : public Hero {
public:
    BattleHero();
    const char* get_class_name() const override { return "BattleHero"; }

protected:
    void _process(double delta) override;
    void play_animation(std::string_view name) override;

private:
    void _on_hit(const std::string& name);
    void _on_end(const std::string& name);
    UnitTimeline timeline_;
};

// A mob, boss or final boss of the battle scene with its animation timeline and its status icons.
class BattleMob : public Mob {
public:
    BattleMob();
    const char* get_class_name() const override { return "BattleMob"; }

protected:
    void _process(double delta) override;
    void play_animation(std::string_view name) override;

private:
    void _on_hit(const std::string& name);
    void _on_end(const std::string& name);
    UnitTimeline timeline_;
};

} // namespace game
