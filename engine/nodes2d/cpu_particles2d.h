#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"

namespace engine {

// Simple particles simulated on the CPU, on the ENGINE clock (times speed_scale).
//
// While emitting, `amount` particles are started per `lifetime` seconds, evenly spread over the
// cycle (explosiveness 0) or all at its start (explosiveness 1); each lives `lifetime` seconds. A
// one-shot emitter runs one cycle, then stops emitting and emits `finished` once its last particle
// has died. Each particle starts at the emitter with a velocity along `direction` turned by up to
// ±spread degrees, of a speed between the velocity bounds, falls by `gravity`, and has a scale
// between the scale bounds. Its colour goes from `color` to `color_end` over its life (both the
// same unless a ramp is set). Without a texture a particle is a filled square of `scale` pixels.
// Random draws use the process-wide generator (cosmetic). With local_coords off (the default)
// particles stay where they were emitted when the emitter moves.
class CPUParticles2D : public Node2D {
public:
    static constexpr int MAX_AMOUNT = 10000;

    CPUParticles2D();
    explicit CPUParticles2D(std::string name);
    const char* get_class_name() const override { return "CPUParticles2D"; }

    void set_emitting(bool emitting);
    bool is_emitting() const { return emitting_; }
    // Clamped to 1..MAX_AMOUNT; live particles are dropped.
    void set_amount(int amount);
    int get_amount() const { return amount_; }
    void set_lifetime(double seconds);
    double get_lifetime() const { return lifetime_; }
    void set_one_shot(bool one_shot) { one_shot_ = one_shot; }
    bool is_one_shot() const { return one_shot_; }
    void set_explosiveness(float ratio);
    float get_explosiveness() const { return explosiveness_; }
    void set_speed_scale(double scale) { speed_scale_ = scale < 0.0 ? 0.0 : scale; }
    double get_speed_scale() const { return speed_scale_; }
    void set_local_coords(bool local) { local_coords_ = local; }
    bool get_local_coords() const { return local_coords_; }

    void set_direction(const Vector2& direction) { direction_ = direction; }
    const Vector2& get_direction() const { return direction_; }
    void set_spread(float degrees) { spread_ = degrees; }
    float get_spread() const { return spread_; }
    void set_initial_velocity(float min, float max);
    float get_initial_velocity_min() const { return velocity_min_; }
    float get_initial_velocity_max() const { return velocity_max_; }
    void set_gravity(const Vector2& gravity) { gravity_ = gravity; }
    const Vector2& get_gravity() const { return gravity_; }
    void set_scale_amount(float min, float max);
    float get_scale_amount_min() const { return scale_min_; }
    float get_scale_amount_max() const { return scale_max_; }

    // Sets both ends of the colour ramp.
    void set_color(const Color& color);
    const Color& get_color() const { return color_; }
    void set_color_ramp(const Color& start, const Color& end);
    const Color& get_color_end() const { return color_end_; }

    void set_texture(const Ref<Texture>& texture) { texture_ = texture; }
    const Ref<Texture>& get_texture() const { return texture_; }

    // Kills every particle and starts emitting again from the start of a cycle.
    void restart();
    int get_active_count() const { return active_; }
    // An emitter waiting unseen (a pooled cell kept in the tree) leaves the per-frame list and its
    // particles stand still, as out of the tree; frozen(false) puts it back.
    void set_frozen(bool frozen) { set_process_internal(!frozen); }
    bool is_frozen() const { return !is_processing_internal(); }

    // Advances by delta seconds (before speed_scale); runs every frame, tests may call it directly.
    void advance(double delta);

    Signal<> finished;

protected:
    void _draw(CanvasDrawer& drawer) override;
    void _process_internal(const FrameTime& time) override;

private:
    // What the particles started in one step share.
    struct SpawnFrame {
        float direction_angle = 0.0f;
        double spread = 0.0; // radians either way
        Transform2D global;  // the emitter's, when particles live in canvas coordinates
    };
    void spawn(int slot, const SpawnFrame& frame);
    // Not emitting, nothing alive and no finished signal owed: advancing changes nothing.
    bool is_idle() const { return active_ == 0 && !emitting_ && !cycle_done_; }
    // Sleeps in the internal pass while idle (see Node::set_internal_asleep), wakes when it is not.
    void sleep_while_idle();
    void reset_pool();

    bool emitting_ = true;
    int amount_ = 8;
    double lifetime_ = 1.0;
    bool one_shot_ = false;
    float explosiveness_ = 0.0f;
    double speed_scale_ = 1.0;
    bool local_coords_ = false;
    Vector2 direction_{1.0f, 0.0f};
    float spread_ = 45.0f;
    float velocity_min_ = 0.0f;
    float velocity_max_ = 0.0f;
    Vector2 gravity_{0.0f, 980.0f};
    float scale_min_ = 1.0f;
    float scale_max_ = 1.0f;
    Color color_ = Color::white();
    Color color_end_ = Color::white();
    Ref<Texture> texture_;

    // The particles, one array per field (slot i of each is particle i), so a step runs down each
    // field in one straight pass. Positions are local or canvas coordinates (see local_coords).
    enum Lane { POSITION_X, POSITION_Y, VELOCITY_X, VELOCITY_Y, SCALE, LANE_COUNT };
    float* lane(Lane l) { return lanes_.data() + size_t(l) * size_t(amount_); }
    const float* lane(Lane l) const { return lanes_.data() + size_t(l) * size_t(amount_); }
    std::vector<double> age_;  // NaN for a free slot
    std::vector<float> lanes_; // LANE_COUNT blocks of amount_ values
    int end_ = 0;              // one past the last slot that may hold a live particle
    double oldest_age_ = 0.0;  // the oldest live particle's age (while any lives)
    int active_ = 0;
    double cycle_time_ = 0.0; // time into the current emission cycle
    int emitted_in_cycle_ = 0;
    bool cycle_done_ = false; // one-shot: the cycle has emitted everything
};

} // namespace engine
