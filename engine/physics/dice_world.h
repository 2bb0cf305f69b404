#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A point or direction of the 3D dice world (y is up).
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float length() const;
    Vec3 normalized() const;
    constexpr bool operator==(const Vec3& o) const = default;
};

// A rigid-body world for a small table of dice: boxes with mass that roll, static boxes they strike,
// contact-start reports and a downward ray. One world belongs to one table; bodies are named by ids
// that are never reused. Main thread only.
class DiceWorld {
public:
    using BodyId = int64_t;
    static constexpr BodyId NO_BODY = 0;
    static constexpr float GRAVITY = 9.8f;

    DiceWorld();
    ~DiceWorld();
    DiceWorld(const DiceWorld&) = delete;
    DiceWorld& operator=(const DiceWorld&) = delete;

    // A box of the given half extents at a position; a mass of 0 makes a static body.
    BodyId add_box(const Vec3& half_extents, float mass, const Vec3& position, float friction = 0.6f,
                   float restitution = 0.4f);
    void remove_body(BodyId body);
    bool has_body(BodyId body) const;
    // Scales a static body's box (a boss's larger proxy).
    void set_box_scale(BodyId body, const Vec3& scale);

    Vec3 get_position(BodyId body) const;
    void set_position(BodyId body, const Vec3& position);
    // Turns the body by angle radians about a world axis, from its unturned pose.
    void set_orientation(BodyId body, const Vec3& axis, float angle);
    // The body's own axes in world space: x, y and z.
    std::array<Vec3, 3> get_axes(BodyId body) const;
    Vec3 get_linear_velocity(BodyId body) const;
    void set_linear_velocity(BodyId body, const Vec3& v);
    Vec3 get_angular_velocity(BodyId body) const;
    void set_angular_velocity(BodyId body, const Vec3& w);
    void apply_central_impulse(BodyId body, const Vec3& impulse);
    void apply_torque_impulse(BodyId body, const Vec3& torque);
    float get_mass(BodyId body) const;
    // A frozen body stands still as a static body at rest, which others still strike but which costs
    // the world nothing to keep; unfreezing lets it move again (velocities 0).
    void set_frozen(BodyId body, bool frozen);
    bool is_frozen(BodyId body) const;
    bool is_sleeping(BodyId body) const;
    // How many bodies touch this one after the last step.
    int get_contact_count(BodyId body) const;

    // Advances the world by dt seconds (fixed substeps of 1/240 s). A world in which no body can move
    // (every box static or frozen) is left as it is: nothing in it could touch anything new.
    void step(double dt);
    // How many bodies can move: boxes with mass that are not frozen.
    size_t moving_count() const;
    // The pairs that began touching during the last step, each once, lower id first.
    const std::vector<std::pair<BodyId, BodyId>>& contacts_started() const { return started_; }
    // Whether a ray from `from` to `to` strikes a body other than `ignore`.
    bool ray_hits(const Vec3& from, const Vec3& to, BodyId ignore = NO_BODY) const;

    size_t body_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    // The pairs that began touching in the last step (the pairs touching now less those touching
    // after the step before, which Impl keeps). Kept between steps so that stepping allocates nothing
    // once warm.
    std::vector<std::pair<BodyId, BodyId>> started_;
};

// A pinhole camera looking at the table from above: viewport pixels to world points and back.
struct DiceCamera {
    Vec3 position{0.0f, 12.0f, 0.0f};
    // The camera looks straight down: screen right is +x, screen down is +z.
    float vertical_fov_deg = 70.0f;
    float viewport_width = 480.0f;
    float viewport_height = 270.0f;

    // The point at `depth` from the camera along the ray through the viewport pixel.
    Vec3 project_position(float px, float py, float depth) const;
    // The viewport pixel a world point shows at.
    std::pair<float, float> unproject_position(const Vec3& point) const;
    // Pixels per world unit at a distance below the camera.
    float pixels_per_unit(float distance) const;
};

} // namespace engine
