#pragma once

#include <cstdint>

#include "engine/core/connection.h"
#include "engine/core/dictionary.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/dice_world.h"
#include "engine/scene/node.h"

namespace game {

class AudioManagerInterface;
class RNG;

class Character;
class DiceHolder;
class GameManager;

// One physics die of the dice table: a rigid box that rolls, bounces with sounds graded by force,
// strikes the proxies of mobs and bosses, follows the game speed, nudges itself off an edge, reports
// its top face once and shrinks away. Stepped by its holder at the fixed rate.
class Die : public engine::Node {
public:
    // The sound of its bounces and hits (the dice table's; none: silent).
    AudioManagerInterface* audio = nullptr;
    // --- Settings ---------------------------------------------------------------------------------
    double max_tilt_deg = 5.0;
    double min_still_time = 0.35;
    double lin_speed_thresh = 0.05;
    double ang_speed_thresh = 0.05;
    double ray_length = 1.4;
    double ray_margin = 0.02;
    double jostle_after = 0.4;
    double jostle_impulse = 2.0;
    double jostle_torque = 0.2;
    double jostle_cooldown = 0.3;
    int64_t max_jostles = 3;
    // The scene's timers and body.
    double keep_going_wait = 0.5;
    double fade_out_wait = 3.0;
    static constexpr double SHRINK_SEC = 0.5;
    static constexpr float HALF_SIZE = 0.5f;
    static constexpr float MASS = 1.0f;
    // Contacts while the die keeps going speed it up; the speed is capped (times the game speed) so
    // that no run of contacts can feed it without end.
    static constexpr float MAX_LINEAR_SPEED = 90.0f;
    static constexpr float MAX_ANGULAR_SPEED = 60.0f;
    static constexpr double IMPACT_SPEED = 10.0;

    Die();
    ~Die() override;
    const char* get_class_name() const override { return "Die"; }

    // --- The throw (set by the roll before the die enters the table) -------------------------------
    engine::WeakRef<Character> thrower;
    bool has_thrower = false;
    // The game state whose speed the die follows (the dice table's).
    GameManager* game = nullptr;
    // The game's random streams its jostles draw from (the dice table's).
    RNG* rng = nullptr;
    engine::Dictionary stats;

    // --- What the table and tests read ------------------------------------------------------------
    int64_t jostles() const { return jostles_; }
    bool has_settled() const { return was_settled_; }
    // Time left on the keep-going and fade-out timers (negative: stopped).
    double keep_going_left() const { return keep_going_left_; }
    double fade_out_left() const { return fade_out_left_; }
    void set_timers_left(double keep_going, double fade_out) {
        keep_going_left_ = keep_going;
        fade_out_left_ = fade_out;
    }
    // The velocity the next contact grades its force by (kept from the last tick).
    void set_last_velocity(const engine::Vec3& velocity) { last_velocity_ = velocity; }
    double shown_scale() const { return shown_scale_; }
    bool flashing() const { return flashing_; }

    engine::Signal<int64_t> settled;

    // Places the die's body in the holder's world.
    void place(DiceHolder* holder, const engine::Vec3& position);
    engine::DiceWorld::BodyId get_body() const { return body_; }
    engine::DiceWorld* world() const;

    void setup();
    void new_game_speed(int64_t speed_index);
    int64_t get_top_face_index() const;
    // The face that shows up for the world's up direction in the die's own axes.
    static int64_t top_face_for(const engine::Vec3& up_local);
    bool is_grounded() const;
    bool is_frozen() const;

    // One fixed tick before the world steps.
    void physics_tick(double delta);
    // A contact began with another body of the world.
    void _on_body_entered(engine::DiceWorld::BodyId other);
    void _on_timer_timeout();
    void _on_fadeout_timer_timeout();
    // Keeps the speeds under the cap after the world has stepped.
    void cap_speed();

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    GameManager* game_manager() const;
    void start_fade_out();
    void settle();
    void jostle();
    void freeze();
    bool is_flat() const;

    engine::WeakRef<DiceHolder> holder_;
    engine::DiceWorld::BodyId body_ = engine::DiceWorld::NO_BODY;
    engine::Connection speed_connection_;

    double still_timer_ = 0.0;
    double stuck_timer_ = 0.0;
    double jostle_cooldown_left_ = 0.0;
    int64_t jostles_ = 0;
    bool was_settled_ = false;
    bool fading_out_ = false;
    bool keep_going_ = true;
    engine::Vec3 last_velocity_;
    engine::Vec3 paused_linear_;
    engine::Vec3 paused_angular_;
    double last_known_mult_ = 1.0;
    double game_speed_ = 1.0;
    // Time left on the keep-going and fade-out timers (negative: stopped) and whether they are paused.
    double keep_going_left_ = -1.0;
    double fade_out_left_ = -1.0;
    bool timers_paused_ = false;
    // The shrink of the fade (1 until it begins).
    double shown_scale_ = 1.0;
    // Whether the "flash" of a six is playing.
    bool flashing_ = false;
    // max_tilt_deg as is_flat last read it, and the cosine of it.
    mutable double flat_limit_deg_ = -1.0;
    mutable double flat_limit_cos_ = 1.0;
};

} // namespace game
