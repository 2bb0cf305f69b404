#include "engine/nodes2d/cpu_particles2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/weak_ref.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"

namespace engine {

namespace {
constexpr double MIN_LIFETIME = 0.001;
}

CPUParticles2D::CPUParticles2D() : CPUParticles2D("CPUParticles2D") {}

CPUParticles2D::CPUParticles2D(std::string name) : Node2D(std::move(name)) {
    set_process_internal(true);
    set_redraw_every_frame(true);
    reset_pool();
}

void CPUParticles2D::reset_pool() {
    pool_.assign(size_t(amount_), Particle());
    active_ = 0;
    cycle_time_ = 0.0;
    emitted_in_cycle_ = 0;
    cycle_done_ = false;
}

void CPUParticles2D::set_emitting(bool emitting) {
    if (emitting == emitting_) return;
    emitting_ = emitting;
    if (emitting) {
        cycle_time_ = 0.0;
        emitted_in_cycle_ = 0;
        cycle_done_ = false;
    }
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
}

void CPUParticles2D::spawn(Particle& p, const SpawnFrame& frame) {
    RandomNumberGenerator& rng = global_rng();
    const float angle = frame.direction_angle + float(rng.randf_range(-frame.spread, frame.spread));
    const float speed = float(rng.randf_range(velocity_min_, velocity_max_));
    p.alive = true;
    p.age = 0.0;
    p.velocity = Vector2::from_angle(angle) * speed;
    p.scale = float(rng.randf_range(scale_min_, scale_max_));
    if (local_coords_) {
        p.position = Vector2();
    } else {
        p.position = frame.global.origin;
        p.velocity = frame.global.basis_xform(p.velocity);
    }
    ++active_;
}

void CPUParticles2D::advance(double delta) {
    if (!(delta > 0.0) || !std::isfinite(delta)) return;
    const double dt = delta * speed_scale_;
    if (dt <= 0.0) return;

    // Age and move the live particles (the walk stops at the last of them; an idle emitter's pool is
    // not walked at all). What every particle shares is worked out once, in the same arithmetic.
    const double lifetime = lifetime_;
    const float step = float(dt);
    const Vector2 fall = gravity_ * step;
    int live = active_;
    int died = 0;
    for (auto it = pool_.begin(); live > 0 && it != pool_.end(); ++it) {
        Particle& p = *it;
        if (!p.alive) continue;
        --live;
        p.age += dt;
        if (p.age >= lifetime) {
            p.alive = false;
            ++died;
            continue;
        }
        p.velocity += fall;
        p.position += p.velocity * step;
    }
    active_ -= died;

    // Start the particles due in this step of the cycle.
    if (emitting_ && !cycle_done_) {
        cycle_time_ += dt;
        const double emit_span = lifetime_ * (1.0 - double(explosiveness_));
        int due = amount_;
        if (emit_span > 0.0 && cycle_time_ < emit_span)
            // The share is never negative, so truncating it is taking its floor.
            due = std::min(amount_, int(cycle_time_ / emit_span * amount_) + 1);
        // With every slot taken nothing can start (a steady emitter is often so between its particles).
        if (emitted_in_cycle_ < due && active_ < int(pool_.size())) {
            // Where and which way the particles of this step start, looked at once at the first of them:
            // the emitter does not move meanwhile.
            SpawnFrame frame;
            bool framed = false;
            for (Particle& p : pool_) {
                if (emitted_in_cycle_ >= due) break;
                if (p.alive) continue;
                if (!framed) {
                    frame.direction_angle = direction_.angle();
                    frame.spread = deg_to_rad(double(spread_));
                    if (!local_coords_) frame.global = get_global_transform();
                    framed = true;
                }
                spawn(p, frame);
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
        finished.emit();
    }
}

void CPUParticles2D::_process_internal(const FrameTime& time) {
    // An emitter that is not emitting and has nothing alive has nothing to do (most of a battle's
    // emitters wait so for their moment): it returns before anything else is looked at.
    if (is_idle()) return;
    step_on_engine_clock(time.engine);
}

// Kept out of line, so the idle return above costs no more than its test.
[[gnu::noinline]] void CPUParticles2D::step_on_engine_clock(double engine_delta) {
    if (can_process_clock(Clock::ENGINE)) advance(engine_delta);
}

void CPUParticles2D::_draw(CanvasDrawer& drawer) {
    if (active_ == 0) return;
    if (!local_coords_) drawer.draw_set_transform_matrix(get_global_transform().affine_inverse());
    for (const Particle& p : pool_) {
        if (!p.alive) continue;
        const Color c = color_.lerp(color_end_, float(p.age / lifetime_));
        if (texture_) {
            const Vector2 size = texture_->get_size() * p.scale;
            drawer.draw_texture_rect(texture_, Rect2(p.position - size * 0.5f, size), c);
        } else {
            const float s = std::max(p.scale, 0.0f);
            drawer.draw_rect(Rect2(p.position - Vector2(s, s) * 0.5f, Vector2(s, s)), c);
        }
    }
}

} // namespace engine
