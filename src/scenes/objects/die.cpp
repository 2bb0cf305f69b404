/*
 * Runs a die from its frozen placement to its removal. physics_tick() counts down two timers,
 * watches for rest or a stuck tilt, and ends in settle(), which reports the face once. Contacts
 * come in through _on_body_entered(), which changes the speed and turns the speed of the last tick
 * into a hit or a sound. The fade-out timer is the backstop: when it ends, the die settles in
 * whatever pose it has, shrinks and frees itself. new_game_speed() rescales speeds and running
 * timers, so most methods here work with values already multiplied by the game speed.
 */
#include "scenes/objects/die.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "scenes/characters/character.h"
#include "scenes/objects/char_collider.h"
#include "scenes/objects/dice_holder.h"
#include "services/game_manager.h"

namespace game {

using engine::DiceWorld;
using engine::Vec3;

namespace {
constexpr Vec3 UP{0.0f, 1.0f, 0.0f};
} // namespace

Die::Die() : engine::Node("Die") {}

Die::~Die() {
    // The holder is held weakly. If it went first, its world went with it and there is no body
    // left to remove.
    if (DiceHolder* h = holder_.get(); h != nullptr && body_ != DiceWorld::NO_BODY) {
        h->unregister_body(body_);
        h->world().remove_body(body_);
    }
}

DiceWorld* Die::world() const {
    DiceHolder* h = holder_.get();
    return h != nullptr ? &h->world() : nullptr;
}

void Die::place(DiceHolder* holder, const Vec3& position) {
    // A die gets one body for life; a second call changes nothing.
    if (holder == nullptr || body_ != DiceWorld::NO_BODY) return;
    holder_ = holder;
    body_ = holder->world().add_box(Vec3(HALF_SIZE, HALF_SIZE, HALF_SIZE), MASS, position, 0.6f, 0.5f);
    holder->register_body(body_, this);
    // Frozen so that it hangs at its spawn point until the roll gives it speed.
    holder->world().set_frozen(body_, true);
    keep_going_left_ = keep_going_wait;
}

GameManager* Die::game_manager() const {
    if (game == nullptr) ConnectionFaults::missing("game state", "a die");
    return game;
}

void Die::_enter_tree() {
    if (GameManager* gm = game_manager())
        speed_connection_ = gm->game_speed_changed.connect(this, &Die::new_game_speed);
    if (audio != nullptr) audio->play_die_bounce(5, 0.5);
}

void Die::_exit_tree() {
    speed_connection_.disconnect();
}

bool Die::is_frozen() const {
    DiceWorld* w = world();
    return w == nullptr || w->is_frozen(body_);
}

void Die::freeze() {
    if (DiceWorld* w = world()) w->set_frozen(body_, true);
}

void Die::setup() {
    GameManager* gm = game_manager();
    new_game_speed(gm != nullptr ? gm->battle().game_speed : 1);
}

// An index outside the table counts as speed 1.0. last_known_mult_ keeps the last speed that was
// not 0, so going from 1 through a pause to 2 still gives a factor of 2.
void Die::new_game_speed(int64_t index) {
    const auto& speeds = GameManager::GAME_SPEEDS;
    const double s = (index >= 0 && index < static_cast<int64_t>(speeds.size()))
                         ? speeds[static_cast<size_t>(index)]
                         : 1.0;
    game_speed_ = s;
    DiceWorld* w = world();
    if (w == nullptr) return;
    if (s == 0.0) {
        timers_paused_ = true;
        const Vec3 v = w->get_linear_velocity(body_);
        const Vec3 a = w->get_angular_velocity(body_);
        // Speeds of zero are not stored, so a second pause that finds the body at rest does not
        // wipe out what the first one saved.
        if (v.length() > 0.0f || a.length() > 0.0f) {
            paused_linear_ = v;
            paused_angular_ = a;
        }
        w->set_frozen(body_, true);
        return;
    }
    // Frozen but neither settled nor fading means that a pause stopped the die. A die that has
    // finished stays frozen.
    if (w->is_frozen(body_) && !was_settled_ && !fading_out_) {
        w->set_frozen(body_, false);
        w->set_linear_velocity(body_, paused_linear_);
        w->set_angular_velocity(body_, paused_angular_);
        paused_linear_ = paused_angular_ = Vec3();
    }
    timers_paused_ = false;
    // From speed 1 to 2 the factor is 2: a fade-out with 3 seconds left has 1.5, and a velocity of
    // 4 becomes 8.
    const double f = s / last_known_mult_;
    if (f > 0.0) {
        if (keep_going_left_ > 0.0) keep_going_left_ /= f;
        if (fade_out_left_ > 0.0) fade_out_left_ /= f;
        if (!was_settled_ && !fading_out_) {
            w->set_linear_velocity(body_, w->get_linear_velocity(body_) * static_cast<float>(f));
            w->set_angular_velocity(body_, w->get_angular_velocity(body_) * static_cast<float>(f));
        }
    }
    last_known_mult_ = s;
}

// The largest component picks the axis and its sign the face; on ties y wins, then x. (0.1, -0.98,
// 0.1) gives 5. Opposite faces add up to 7.
int64_t Die::top_face_for(const Vec3& u) {
    const float ax = std::abs(u.x), ay = std::abs(u.y), az = std::abs(u.z);
    if (ay >= ax && ay >= az) return u.y >= 0.0f ? 2 : 5;
    if (ax >= az) return u.x >= 0.0f ? 6 : 1;
    return u.z >= 0.0f ? 3 : 4;
}

int64_t Die::get_top_face_index() const {
    DiceWorld* w = world();
    if (w == nullptr) return 2;
    const auto axes = w->get_axes(body_);
    // The dot products turn the world's up direction into the die's own axes, as top_face_for()
    // expects.
    return top_face_for(Vec3(axes[0].dot(UP), axes[1].dot(UP), axes[2].dot(UP)));
}

bool Die::is_flat() const {
    DiceWorld* w = world();
    if (w == nullptr) return false;
    // The cosine of the tilt a flat die may have, worked out again only when the setting changes.
    if (max_tilt_deg != flat_limit_deg_) {
        flat_limit_deg_ = max_tilt_deg;
        flat_limit_cos_ = std::cos(max_tilt_deg * std::numbers::pi / 180.0);
    }
    const double limit = flat_limit_cos_;
    // The absolute value accepts an axis pointing up or down, so any of the six faces may be on
    // top. With 5 degrees the limit is about 0.996.
    for (const Vec3& axis : w->get_axes(body_))
        if (std::abs(axis.dot(UP)) >= limit) return true;
    return false;
}

bool Die::is_grounded() const {
    DiceWorld* w = world();
    if (w == nullptr) return false;
    const Vec3 p = w->get_position(body_);
    // Measured from the centre, which is 0.5 above the floor when the die lies flat; the default
    // reach is 1.42.
    const float reach = static_cast<float>(ray_length + ray_margin);
    return w->ray_hits(p, p - Vec3(0.0f, reach, 0.0f), body_);
}

void Die::physics_tick(double delta) {
    DiceWorld* w = world();
    if (w == nullptr) return;
    // Timers run before the frozen check, because a settled die is frozen and still has to reach
    // its fade-out.
    if (!timers_paused_) {
        if (keep_going_left_ > 0.0) {
            keep_going_left_ -= delta;
            if (keep_going_left_ <= 0.0) {
                keep_going_left_ = -1.0;
                _on_timer_timeout();
            }
        }
        if (fade_out_left_ > 0.0) {
            fade_out_left_ -= delta;
            if (fade_out_left_ <= 0.0) {
                fade_out_left_ = -1.0;
                _on_fadeout_timer_timeout();
            }
        }
    }
    if (w->is_frozen(body_)) return;
    // Kept from before the world steps, since a contact may already have changed the body's speed
    // by the time it is told.
    last_velocity_ = w->get_linear_velocity(body_);
    GameManager* gm = game_manager();
    const double engine_speed = gm != nullptr ? gm->battle().engine_speed : 1.0;
    const double lin_t = lin_speed_thresh * last_known_mult_ * engine_speed;
    const double ang_t = ang_speed_thresh * last_known_mult_ * engine_speed;
    const double lin = last_velocity_.length();
    const double ang = w->get_angular_velocity(body_).length();
    const bool slow = (lin <= lin_t && ang <= ang_t) || w->is_sleeping(body_);
    const bool flat = is_flat();
    // Looks at linear speed alone, at two thirds of the threshold, so a die that never lies flat
    // still starts towards its end and yields a result.
    if (lin <= lin_t / 1.5) start_fade_out();
    // Rest must be unbroken: one tick of motion or tilt starts the count again.
    still_timer_ = (slow && flat) ? still_timer_ + delta : 0.0;
    if (still_timer_ >= min_still_time && !was_settled_) {
        settle();
        freeze();
        start_fade_out();
        return;
    }
    // Slow, tilted and touching something: the die leans on a wall, a proxy or another die and
    // would not fall flat by itself.
    stuck_timer_ = (slow && !flat && w->get_contact_count(body_) >= 1) ? stuck_timer_ + delta : 0.0;
    jostle_cooldown_left_ = std::max(0.0, jostle_cooldown_left_ - delta);
    if (stuck_timer_ >= jostle_after && jostle_cooldown_left_ <= 0.0 && jostles_ < max_jostles) {
        // The fade-out starts before the nudge, so the die ends in time even if no nudge frees it.
        start_fade_out();
        jostle();
        stuck_timer_ = 0.0;
        jostle_cooldown_left_ = jostle_cooldown;
        ++jostles_;
    }
}

void Die::cap_speed() {
    DiceWorld* w = world();
    if (w == nullptr || w->is_frozen(body_)) return;
    // Game speeds below 1 do not lower the cap. At speed 2 the linear cap is 180; at speed 1 a
    // velocity of length 120 is scaled by 0.75 to 90, keeping its direction.
    const float mult = static_cast<float>(std::max(last_known_mult_, 1.0));
    const Vec3 v = w->get_linear_velocity(body_);
    if (const float l = v.length(); l > MAX_LINEAR_SPEED * mult)
        w->set_linear_velocity(body_, v * (MAX_LINEAR_SPEED * mult / l));
    const Vec3 a = w->get_angular_velocity(body_);
    if (const float l = a.length(); l > MAX_ANGULAR_SPEED * mult)
        w->set_angular_velocity(body_, a * (MAX_ANGULAR_SPEED * mult / l));
}

void Die::start_fade_out() {
    // The first call counts; later ones must not extend a running countdown.
    if (fading_out_ || fade_out_left_ > 0.0) return;
    // The wait is shortened by the game speed here (3 seconds at speed 2 become 1.5), and the
    // lower bound keeps the division from hitting zero.
    fade_out_left_ = fade_out_wait / std::max(game_speed_, 0.01);
}

void Die::jostle() {
    DiceWorld* w = world();
    if (w == nullptr) return;
    if (rng == nullptr) {
        ConnectionFaults::missing("random streams", "a die");
        return;
    }
    const auto x = static_cast<float>(rng->randf_range(RNG::DICE, -1.0, 1.0));
    const auto z = static_cast<float>(rng->randf_range(RNG::DICE, -1.0, 1.0));
    Vec3 d = Vec3(x, 0.0f, z).normalized();
    if (d.length() == 0.0f) d = Vec3(1.0f, 0.0f, 0.0f);
    const float m = std::max(w->get_mass(body_), 0.1f);
    const auto ji = static_cast<float>(jostle_impulse);
    // Scaled by the mass so that the change of speed does not depend on it: by default 2 sideways
    // and 0.5 upwards. The torque below turns about a level axis at right angles to the push.
    w->apply_central_impulse(body_, d * (ji * m) + UP * (ji * 0.25f * m));
    Vec3 axis = d.cross(UP).normalized();
    if (axis.length() == 0.0f) axis = Vec3(0.0f, 0.0f, -1.0f);
    w->apply_torque_impulse(body_, axis * static_cast<float>(jostle_torque * m));
}

void Die::settle() {
    if (was_settled_) return;
    // Set before the signal goes out, so that the rest check and the fade-out together report one
    // face. The thrower is held weakly and may be gone by now, in which case a six gives no
    // status.
    was_settled_ = true;
    const int64_t face = get_top_face_index();
    if (face == 6) {
        if (Character* t = thrower.get()) {
            t->add_forced_status(keys::status::HIGH_ROLLER, 20);
            flashing_ = true;
        }
    }
    settled.emit(face);
}

void Die::_on_body_entered(DiceWorld::BodyId other) {
    if (stats.is_empty()) return;
    DiceWorld* w = world();
    if (w == nullptr) return;
    const double force = last_velocity_.length();
    // Contacts add 15 percent of speed while the keep-going timer runs and take away 40 percent
    // after it; cap_speed() bounds the gain.
    const float factor = keep_going_ ? 1.15f : 0.6f;
    w->set_linear_velocity(body_, w->get_linear_velocity(body_) * factor);
    if (force < 1.0 || last_known_mult_ == 0.0) return;
    // Dividing by the game speed makes a hit weigh the same at any speed: 40 at speed 2 gives 2.0.
    // Weak contacts are raised to 0.5 and strong ones held at 5.
    const double impact = std::clamp((force / last_known_mult_) / 10.0, 0.5, 5.0);
    DiceHolder* h = holder_.get();
    CharCollider* proxy = h != nullptr ? h->proxy_of(other) : nullptr;
    Character* who = thrower.get();
    if (force > IMPACT_SPEED && proxy != nullptr && who != nullptr) {
        proxy->collided(stats, who, impact);
        if (audio != nullptr) audio->play_ultimate_sfx(6);
        return;
    }
    if (audio == nullptr) return;
    struct Band {
        double above;
        int64_t first, last;
        double volume;
    };
    // The first band exceeded wins: a force of 35 plays sound 2 or 3 at 0.8, while exactly 10
    // falls through to the last band.
    static constexpr Band bands[] = {{50.0, 0, 1, 1.0}, {40.0, 1, 2, 0.9}, {30.0, 2, 3, 0.8},
                                     {20.0, 3, 4, 0.7}, {10.0, 4, 4, 0.6}, {-1.0, 5, 5, 0.5}};
    for (const Band& b : bands) {
        if (force > b.above) {
            // Drawn from the global generator, so the choice of a sound takes nothing from the
            // dice stream.
            audio->play_die_bounce(engine::global_rng().randi_range(b.first, b.last), b.volume);
            return;
        }
    }
}

void Die::_on_timer_timeout() {
    keep_going_ = false;
}

void Die::_on_fadeout_timer_timeout() {
    if (fading_out_) return;
    // Set first, so that a change of game speed during the shrink does not release the body again.
    fading_out_ = true;
    settle();
    freeze();
    engine::Ref<engine::Tween> shrink = create_tween();
    shrink->set_clock(engine::Clock::REAL);
    // Easing in with BACK swings the scale slightly above 1 before it drops to 0.01. The callback
    // then queues the die for deletion, and its destructor takes the body out of the world.
    shrink->set_trans(engine::Tween::TRANS_BACK)->set_ease(engine::Tween::EASE_IN);
    shrink->tween_method<double>([this](const double& s) { shown_scale_ = s; }, 1.0, 0.01, SHRINK_SEC, this);
    shrink->tween_callback([this] { queue_free(); }, this);
}

} // namespace game
