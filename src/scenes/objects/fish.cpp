/*
 * Plays out a short-lived cosmetic fish that is stepped by _process() through waiting, hopping and
 * fading. flop() rolls everything random about a hop once and stores it; _process() then
 * interpolates between those stored values, and end_hop() folds the landed offset into the node's
 * position. Sprite and shadow offsets are relative to the node, so each hop has to start from zero
 * offsets. _draw() changes no state, and a new offset or frame shows up once queue_redraw() has
 * been called.
 */
#include "scenes/objects/fish.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/rect2.h"
#include "engine/io/path.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/random/global_rng.h"
#include "engine/scene/easing.h"
#include "resources/tree_servers.h"

namespace game {

namespace {

constexpr float DEGREES = std::numbers::pi_v<float> / 180.0f;
constexpr double FLAP_FRAME_SEC = 0.12;

double roll(double low, double high) {
    return engine::global_rng().randf_range(low, high);
}

// Cubic Bezier curve: t = 0 gives a and t = 1 gives d, while b and c only pull the curve toward
// them. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
engine::Vector2 cubic(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d, float t) {
    const float u = 1.0f - t;
    return a * (u * u * u) + b * (3.0f * u * u * t) + c * (3.0f * u * t * t) + d * (t * t * t);
}

} // namespace

Fish::Fish() : engine::Node2D("Fish") {}

int Fish::hop_direction(float x_in_parent) {
    if (x_in_parent > CENTRE_X) return -1;
    if (x_in_parent < CENTRE_X) return 1;
    return 0;
}

void Fish::_ready() {
    strip_ = load_texture(*this, engine::path::join(engine::path::RES_PREFIX, ART));
    variation_ = static_cast<int>(engine::global_rng().randi_range(0, VARIATIONS - 1));
    mirrored_ = engine::global_rng().randf() < 0.5;
    anim_speed_ = roll(0.8, 3.0);
    hop_wait_ = roll(0.5, 2.0);
    sprite_rotation_ = static_cast<float>(roll(-20.0, 20.0)) * DEGREES;
    set_process(true);
    queue_redraw();
}

void Fish::flop() {
    int direction = hop_direction(get_position().x);
    // Exactly at the centre neither side is nearer, so a coin toss picks one; a direction of 0
    // would make a hop with no sideways travel.
    if (direction == 0) direction = engine::global_rng().randf() < 0.5 ? -1 : 1;
    const float x = static_cast<float>(direction) * static_cast<float>(roll(20.0, 40.0));
    const float y = static_cast<float>(roll(-10.0, 10.0));
    hop_end_ = engine::Vector2(x, y);
    // Negative y is up. With x = 30 and y = -4 the peak lies at (15, -44), halfway across and
    // HOP_RISE above the landing point.
    hop_mid_ = engine::Vector2(x / 2.0f, y - HOP_RISE);
    // x is at least 20 either way, so the vector being normalized has a length.
    hop_handle_ = hop_end_.normalized() * HANDLE;

    float turn = static_cast<float>(roll(-30.0, 30.0));
    // Whole turns change how long the sprite whirls but not the angle it comes to rest at.
    if (engine::global_rng().randf() < 0.4) {
        const float spins = static_cast<float>(engine::global_rng().randi_range(2, 6)) * 360.0f;
        turn += engine::global_rng().randf() < 0.5 ? spins : -spins;
    }
    target_rotation_ = turn * DEGREES;
    rotation_from_ = sprite_rotation_;
    shadow_from_ = shadow_offset_;
    hop_elapsed_ = 0.0;
    hopping_ = true;
    // Rolled at take-off, but counted down only once hopping_ is false again, so it is the pause
    // after landing.
    hop_wait_ = roll(1.0, 2.5);
}

// Runs when t has reached 1, where the curve's last point makes sprite_offset_ equal hop_end_. The
// offset must be added to the position before it is cleared, or the fish would snap back to its
// take-off point.
void Fish::end_hop() {
    hopping_ = false;
    // The fish itself comes to where the sprite landed; the path starts over from there.
    set_position(get_position() + sprite_offset_);
    sprite_offset_ = engine::Vector2();
    shadow_offset_ = engine::Vector2();
}

void Fish::_process(double delta) {
    life_ += delta;
    frame_time_ += delta * anim_speed_;
    // At a frame time of 0.30, 0.30 / 0.12 is cut to 2, and 2 % 2 shows frame 0.
    const int frame = static_cast<int>(frame_time_ / FLAP_FRAME_SEC) % FLOP_FRAMES;
    if (frame != frame_) {
        frame_ = frame;
        queue_redraw();
    }

    // Once fading, the early return keeps waits and hops from advancing; only the flapping above
    // goes on.
    if (fading_) {
        fade_elapsed_ += delta;
        // Capped at 1 so that a long frame cannot push the alpha below zero.
        const double t = std::min(fade_elapsed_ / FADE_SEC, 1.0);
        const double eased = engine::ease_value(engine::TransitionType::CUBIC, engine::EaseType::IN_OUT, t);
        set_modulate(engine::Color(1.0f, 1.0f, 1.0f, static_cast<float>(1.0 - eased)));
        if (t >= 1.0) {
            set_process(false);
            queue_free();
        }
        return;
    }
    if (life_ >= FADE_WAIT_SEC) fading_ = true;

    if (!hopping_) {
        hop_wait_ -= delta;
        if (hop_wait_ <= 0.0) flop();
        return;
    }
    hop_elapsed_ += delta;
    const double t = std::min(hop_elapsed_ / HOP_SEC, 1.0);
    const float spin =
        static_cast<float>(engine::ease_value(engine::TransitionType::CUBIC, engine::EaseType::OUT, t));
    sprite_rotation_ = rotation_from_ + (target_rotation_ - rotation_from_) * spin;
    const float glide =
        static_cast<float>(engine::ease_value(engine::TransitionType::CUBIC, engine::EaseType::IN_OUT, t));
    shadow_offset_ = shadow_from_ + (hop_end_ - shadow_from_) * glide;
    // Along the arc: up to the middle point, then down to the end, the handles along the hop.
    const float along = static_cast<float>(t);
    // Each half of the hop gets its own curve and half the time: t = 0.25 is the middle of the
    // first. Both meet at hop_mid_ with handles mirrored about it, so the sprite passes the peak
    // without a jump or a kink.
    if (along < 0.5f)
        sprite_offset_ =
            cubic(engine::Vector2(), engine::Vector2(), hop_mid_ - hop_handle_, hop_mid_, along * 2.0f);
    else
        sprite_offset_ = cubic(hop_mid_, hop_mid_ + hop_handle_, hop_end_, hop_end_, along * 2.0f - 1.0f);
    queue_redraw();
    if (t >= 1.0) end_hop();
}

void Fish::_draw(engine::CanvasDrawer& drawer) {
    const float size = static_cast<float>(FRAME_SIZE);
    // Drawn before the sprite's transform is set, so the shadow lies under the fish and does not
    // turn with it.
    drawer.draw_circle(shadow_offset_ + engine::Vector2(0.0f, 4.0f), 4.0f,
                       engine::Color(0.0f, 0.0f, 0.0f, 0.35f));
    if (!strip_) return;
    drawer.draw_set_transform(sprite_offset_, sprite_rotation_);
    // Column of the strip: variation 2 with frame 1 is 2 * 2 + 1 = 5, so the source starts at x =
    // 80.
    const engine::Rect2 src(size * static_cast<float>(variation_ * FLOP_FRAMES + frame_), 0.0f, size, size);
    drawer.draw_texture_rect_region(strip_, engine::Rect2(-size / 2, -size / 2, size, size), src,
                                    engine::Color::white(), mirrored_);
    drawer.draw_set_transform(engine::Vector2());
}

} // namespace game
