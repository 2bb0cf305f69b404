/*
 * Draws a short-lived orb that flies along a curve, and reuses its nodes through a pool. The user
 * takes one from get_instance, sets its global position and target_position, then calls setup,
 * which computes the local curve and plays the animation for the type. That animation moves
 * travel_ from 0 to 1, which _draw turns into points on the curve, and its last key calls
 * release_to_pool.
 */
#include "scenes/objects/bounce_fx.h"

#include <algorithm>

#include "engine/nodes2d/canvas_drawer.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/follow_up_hits.h"

namespace game {

using engine::Animation;
using engine::StringName;
using engine::Vector2;

namespace {
constexpr float ORB_FRAME = 8.0f;
constexpr const char* ANIMATIONS[4] = {"bounce", "replicate", "", "thorns"};
} // namespace

BounceFX::BounceFX() : engine::Node2D("BounceFX") {
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    // The three animations differ in name alone; the look of the arc comes from type in _draw.
    for (const char* name : {"bounce", "replicate", "thorns"}) {
        auto a = engine::make_ref<Animation>(ARC_SEC);
        const int t = a->add_value_track<double>(
            [this](const double& v) {
                travel_ = static_cast<float>(v);
                queue_redraw();
            },
            this);
        a->value_track_insert_key(t, 0.0, 0.0);
        a->value_track_insert_key(t, ARC_SEC, 1.0);
        const int calls = a->add_method_track(this);
        // The release key sits at the same time as the final travel key, 0.3 seconds in.
        a->method_track_insert_key(calls, ARC_SEC, [this] { release_to_pool(); });
        anim_->add_animation(StringName(name), a);
    }
}

void BounceFX::_enter_tree() {
    engine::Node2D::_enter_tree();
    if (!orb_) orb_ = baked_texture(*this, ORB_TEXTURE);
}

std::vector<engine::WeakRef<BounceFX>>& BounceFX::pool() {
    static std::vector<engine::WeakRef<BounceFX>> entries;
    return entries;
}

// A reused arc stays under its old parent, whatever parent is passed, so callers place it by
// global position.
BounceFX* BounceFX::get_instance(engine::Node* parent) {
    std::vector<engine::WeakRef<BounceFX>>& entries = pool();
    while (!entries.empty()) {
        BounceFX* fx = entries.back().get();
        entries.pop_back();
        if (fx == nullptr || !fx->is_inside_tree()) continue;
        fx->show();
        fx->set_process(true);
        ++fx->uses;
        return fx;
    }
    if (parent == nullptr) return nullptr;
    BounceFX* fx = parent->create_child<BounceFX>();
    ++fx->uses;
    return fx;
}

Vector2 BounceFX::arc_point(float t) const {
    // A quadratic curve through a control point above the middle of the hop.
    const Vector2 mid = curve_point1 * 0.5f;
    // The start is the local origin, so its term drops out of the curve. For a target at (100, 0)
    // the control point is (50, -39), and t = 0.5 gives (50, -19.5).
    const Vector2 control = mid + Vector2(0.0f, -ARC_HEIGHT * curve_point1.length() - 4.0f);
    const float u = 1.0f - t;
    return control * (2.0f * u * t) + curve_point1 * (t * t);
}

void BounceFX::setup(int64_t effect_type) {
    type = effect_type;
    // A hop of no length has nothing to draw and goes straight back to the pool.
    if (target_position == get_global_position()) {
        release_to_pool();
        return;
    }
    add_to_group(StringName(follow_up::EFFECT_GROUP));
    curve_point1 = to_local(target_position);
    // Clears the progress left by the previous flight of a pooled arc.
    travel_ = 0.0f;
    // The range tests come first so that a type such as -1 or 4 is not used as an index.
    const bool known = type >= 0 && type < 4 && ANIMATIONS[type][0] != '\0';
    if (!known) {
        // A type without an animation would stay live for ever: it goes back at once.
        release_to_pool();
        return;
    }
    if (curve_point1 != Vector2()) anim_->play(StringName(ANIMATIONS[type]));
    queue_redraw();
}

void BounceFX::release_to_pool() {
    remove_from_group(StringName(follow_up::EFFECT_GROUP));
    hide();
    set_process(false);
    anim_->stop();
    ++releases;
    pool().emplace_back(this);
}

void BounceFX::_draw(engine::CanvasDrawer& drawer) {
    const int frame = type == 1 ? 1 : (type == 3 ? 2 : 0);
    // A short trail behind the orb, then the orb itself.
    for (int i = 3; i >= 0; --i) {
        const float t = std::max(0.0f, travel_ - 0.06f * static_cast<float>(i));
        const Vector2 p = arc_point(t);
        const float a = 1.0f - 0.22f * static_cast<float>(i);
        if (orb_) {
            drawer.draw_texture_rect_region(
                orb_, engine::Rect2(p.x - ORB_FRAME / 2.0f, p.y - ORB_FRAME / 2.0f, ORB_FRAME, ORB_FRAME),
                strip_frame(orb_, frame, ORB_FRAME), engine::Color(1.0f, 1.0f, 1.0f, a));
        } else {
            drawer.draw_circle(p, 2.0f, engine::Color(1.0f, 0.9f, 0.3f, a));
        }
    }
}

} // namespace game
