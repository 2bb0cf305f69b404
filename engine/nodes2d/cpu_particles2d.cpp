#include "engine/nodes2d/cpu_particles2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math_funcs.h"
#include "engine/core/weak_ref.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"

namespace engine {

namespace {
constexpr double MIN_LIFETIME = 0.001;
// The age of a free slot: it never reaches a lifetime, and a step's addition keeps it so.
constexpr double FREE = std::numeric_limits<double>::quiet_NaN();
} // namespace

CPUParticles2D::CPUParticles2D() : CPUParticles2D("CPUParticles2D") {}

CPUParticles2D::CPUParticles2D(std::string name) : Node2D(std::move(name)) {
    set_process_internal(true);
    set_redraw_every_frame(true);
    reset_pool();
}

void CPUParticles2D::reset_pool() {
    age_.assign(size_t(amount_), FREE);
    lanes_.assign(size_t(LANE_COUNT) * size_t(amount_), 0.0f);
    end_ = 0;
    active_ = 0;
    cycle_time_ = 0.0;
    emitted_in_cycle_ = 0;
    cycle_done_ = false;
    sleep_while_idle();
}

void CPUParticles2D::sleep_while_idle() {
    set_internal_asleep(is_idle());
}

void CPUParticles2D::set_emitting(bool emitting) {
    if (emitting == emitting_) return;
    emitting_ = emitting;
    if (emitting) {
        cycle_time_ = 0.0;
        emitted_in_cycle_ = 0;
        cycle_done_ = false;
    }
    sleep_while_idle();
}

void CPUParticles2D::set_amount(int amount) {
    amount_ = std::clamp(amount, 1, MAX_AMOUNT);
    reset_pool();
}

void CPUParticles2D::set_lifetime(double seconds) {
    lifetime_ = std::isfinite(seconds) ? std::max(seconds, MIN_LIFETIME) : 1.0;
}

void CPUParticles2D::set_explosiveness(float ratio) {
    explosiveness_ = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 0.0f;
}

void CPUParticles2D::set_initial_velocity(float min, float max) {
    velocity_min_ = std::min(min, max);
    velocity_max_ = std::max(min, max);
}

void CPUParticles2D::set_scale_amount(float min, float max) {
    scale_min_ = std::min(min, max);
    scale_max_ = std::max(min, max);
}

void CPUParticles2D::set_color(const Color& color) {
    color_ = color;
    color_end_ = color;
}

void CPUParticles2D::set_color_ramp(const Color& start, const Color& end) {
    color_ = start;
    color_end_ = end;
}

void CPUParticles2D::restart() {
    reset_pool();
    emitting_ = true;
    sleep_while_idle();
}

void CPUParticles2D::spawn(int slot, const SpawnFrame& frame) {
    RandomNumberGenerator& rng = global_rng();
    const float angle = frame.direction_angle + float(rng.randf_range(-frame.spread, frame.spread));
    const float speed = float(rng.randf_range(velocity_min_, velocity_max_));
    Vector2 velocity = Vector2::from_angle(angle) * speed;
    const float scale = float(rng.randf_range(scale_min_, scale_max_));
    Vector2 position;
    if (!local_coords_) {
        position = frame.global.origin;
        velocity = frame.global.basis_xform(velocity);
    }
    const auto i = size_t(slot);
    age_[i] = 0.0;
    lane(POSITION_X)[i] = position.x;
    lane(POSITION_Y)[i] = position.y;
    lane(VELOCITY_X)[i] = velocity.x;
    lane(VELOCITY_Y)[i] = velocity.y;
    lane(SCALE)[i] = scale;
    end_ = std::max(end_, slot + 1);
    if (active_ == 0) oldest_age_ = 0.0;
    ++active_;
}

namespace {

// Frees the slots among n whose age has reached the lifetime; returns how many, and the oldest age
// left in oldest (unchanged when none is left).
int free_expired(double* age, double lifetime, int n, double& oldest) {
    int freed = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(age[i])) continue;
        if (age[i] >= lifetime) {
            age[i] = FREE;
            ++freed;
        } else if (!any || age[i] > oldest) {
            oldest = age[i];
            any = true;
        }
    }
    return freed;
}

// One axis of a step for n particles: the velocity gains its fall, then carries the position.
void move_axis(float* __restrict velocity, float* __restrict position, float fall, float step, int n) {
    for (int i = 0; i < n; ++i) {
        velocity[i] += fall;
        position[i] += velocity[i] * step;
    }
}

} // namespace

void CPUParticles2D::advance(double delta) {
    if (!(delta > 0.0) || !std::isfinite(delta)) return;
    const double dt = delta * speed_scale_;
    if (dt <= 0.0) return;

    // Age and move the particles up to the last live one (an idle emitter's pool is not walked at
    // all). Free slots go along, which is harmless: their age stays NaN and a particle that starts
    // sets all its fields. A particle that dies in this step is not drawn again, so its last move
    // does not matter.
    if (active_ > 0) {
        const int n = end_;
        double* age = age_.data();
        for (int i = 0; i < n; ++i)
            age[i] += dt;
        // Every particle ages by the same steps, so the oldest one, whose age is kept beside in the
        // same additions, is the first to reach the lifetime: until it does, none dies.
        oldest_age_ += dt;
        const int died = oldest_age_ >= lifetime_ ? free_expired(age, lifetime_, n, oldest_age_) : 0;
        const float step = float(dt);
        const Vector2 fall = gravity_ * step;
        move_axis(lane(VELOCITY_X), lane(POSITION_X), fall.x, step, n);
        move_axis(lane(VELOCITY_Y), lane(POSITION_Y), fall.y, step, n);
        active_ -= died;
        while (end_ > 0 && std::isnan(age_[size_t(end_ - 1)]))
            --end_;
    }

    // Start the particles due in this step of the cycle.
    if (emitting_ && !cycle_done_) {
        cycle_time_ += dt;
        const double emit_span = lifetime_ * (1.0 - double(explosiveness_));
        int due = amount_;
        if (emit_span > 0.0 && cycle_time_ < emit_span)
            // The share is never negative, so truncating it is taking its floor.
            due = std::min(amount_, int(cycle_time_ / emit_span * amount_) + 1);
        // With every slot taken nothing can start (a steady emitter is often so between its particles).
        if (emitted_in_cycle_ < due && active_ < amount_) {
            // Where and which way the particles of this step start, looked at once at the first of them:
            // the emitter does not move meanwhile.
            SpawnFrame frame;
            bool framed = false;
            for (int slot = 0; slot < amount_; ++slot) {
                if (emitted_in_cycle_ >= due) break;
                if (!std::isnan(age_[size_t(slot)])) continue;
                if (!framed) {
                    frame.direction_angle = direction_.angle();
                    frame.spread = deg_to_rad(double(spread_));
                    if (!local_coords_) frame.global = get_global_transform();
                    framed = true;
                }
                spawn(slot, frame);
                ++emitted_in_cycle_;
            }
        }
        if (emitted_in_cycle_ >= amount_ || cycle_time_ >= lifetime_) {
            if (one_shot_) {
                cycle_done_ = true;
                emitting_ = false;
            } else if (cycle_time_ >= lifetime_) {
                cycle_time_ = std::fmod(cycle_time_, lifetime_);
                emitted_in_cycle_ = 0;
            }
        }
    }

    if (one_shot_ && cycle_done_ && active_ == 0) {
        cycle_done_ = false;
        sleep_while_idle();
        finished.emit(); // its handlers may start the emitter again
        return;
    }
    sleep_while_idle();
}

void CPUParticles2D::_process_internal(const FrameTime& time) {
    // An idle emitter sleeps (most of a battle's emitters wait so for their moment), so the pass does
    // not call it; one called while idle anyway (a direct call) has nothing to do either.
    if (is_idle()) return;
    if (can_process_clock(Clock::ENGINE)) advance(time.engine);
}

void CPUParticles2D::_draw(CanvasDrawer& drawer) {
    if (active_ == 0) return;
    if (!local_coords_) drawer.draw_set_transform_matrix(get_global_transform().affine_inverse());
    const float* x = lane(POSITION_X);
    const float* y = lane(POSITION_Y);
    const float* scale = lane(SCALE);
    for (size_t i = 0; i < size_t(end_); ++i) {
        if (std::isnan(age_[i])) continue;
        const Vector2 position(x[i], y[i]);
        const Color c = color_.lerp(color_end_, float(age_[i] / lifetime_));
        if (texture_) {
            const Vector2 size = texture_->get_size() * scale[i];
            drawer.draw_texture_rect(texture_, Rect2(position - size * 0.5f, size), c);
        } else {
            const float s = std::max(scale[i], 0.0f);
            drawer.draw_rect(Rect2(position - Vector2(s, s) * 0.5f, Vector2(s, s)), c);
        }
    }
}

} // namespace engine
