/*
 * Draws one hop of a chain as a textured strip with flickering sparks. The caller gets an effect
 * from get_instance, sets its position, target_position, type and big, and then calls setup, which
 * lays out the line and starts the animation. The animation's tracks drive frame_ and alpha_ and
 * ask for redraws, and its last key calls release_to_pool. Live effects are counted through a
 * scene tree group, which decides whether a new one gets sparks.
 */
#include "scenes/objects/chain_lightning_fx.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/follow_up_hits.h"

namespace game {

using engine::Animation;
using engine::StringName;
using engine::Vector2;

namespace {
constexpr int FRAMES = 3;
constexpr float FRAME_WIDTH = 32.0f;
} // namespace

// Both animations are built alike and differ only in name and length; setup picks one by type.
ChainLightningFX::ChainLightningFX() : engine::Node2D("ChainLightningFX") {
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    for (const auto& [name, length] : {std::pair{"burst", BURST_SEC}, std::pair{"lava", LAVA_SEC}}) {
        auto a = engine::make_ref<Animation>(length);
        const int frame = a->add_value_track<double>(
            [this](const double& f) {
                frame_ = std::clamp(static_cast<int>(f), 0, FRAMES - 1);
                queue_redraw();
            },
            this);
        a->value_track_insert_key(frame, 0.0, 0.0);
        // The value ends just under 3, so the cut to a whole number stays on the last frame, 2,
        // and the clamp guards the same range.
        a->value_track_insert_key(frame, length * 0.99, static_cast<double>(FRAMES) - 0.01);
        const int alpha = a->add_value_track<double>(
            [this](const double& v) {
                alpha_ = static_cast<float>(v);
                queue_redraw();
            },
            this);
        a->value_track_insert_key(alpha, 0.0, 1.0);
        // Full opacity is held for 60% of the length, then fades out: 0.18 of 0.3 seconds for the
        // bolt, 0.3 of 0.5 for the lava.
        a->value_track_insert_key(alpha, length * 0.6, 1.0);
        a->value_track_insert_key(alpha, length, 0.0);
        const int calls = a->add_method_track(this);
        // This key ends the effect's use, so an effect whose animation is not played does not come
        // back to the pool by itself.
        a->method_track_insert_key(calls, length, [this] { release_to_pool(); });
        anim_->add_animation(StringName(name), a);
    }
}

// A pooled effect can enter the tree again under another parent; the textures it already has are
// kept.
void ChainLightningFX::_enter_tree() {
    engine::Node2D::_enter_tree();
    if (!bolt_) bolt_ = baked_texture(*this, BOLT_TEXTURE);
    if (!lava_) lava_ = baked_texture(*this, LAVA_TEXTURE);
}

std::vector<engine::WeakRef<ChainLightningFX>>& ChainLightningFX::pool() {
    static std::vector<engine::WeakRef<ChainLightningFX>> entries;
    return entries;
}

// Pooled entries that died or left the tree are discarded. Only a non-null parent allows a new
// effect, so the result can be null. The effect still shows its previous settings until setup
// runs.
ChainLightningFX* ChainLightningFX::get_instance(engine::Node* parent) {
    std::vector<engine::WeakRef<ChainLightningFX>>& entries = pool();
    while (!entries.empty()) {
        ChainLightningFX* fx = entries.back().get();
        entries.pop_back();
        if (fx == nullptr || !fx->is_inside_tree()) continue;
        if (parent != nullptr && fx->get_parent() != parent) fx->reparent(parent, false);
        fx->show();
        fx->set_process(true);
        ++fx->uses;
        return fx;
    }
    if (parent == nullptr) return nullptr;
    ChainLightningFX* fx = parent->create_child<ChainLightningFX>();
    ++fx->uses;
    return fx;
}

void ChainLightningFX::setup() {
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity equals no real position, so the old end points of a reused effect can't pass for
    // current ones.
    last_p0_global_ = last_p1_global_ = Vector2(inf, inf);
    // A hop of no length has no direction to draw along, so the effect goes straight back to the
    // pool.
    if (target_position == get_global_position()) {
        release_to_pool();
        return;
    }
    lit_line.visible = type != 1;
    lava_line.visible = lava_line2.visible = type == 1;
    if (type == 1) lava_line2.point1 = to_local(target_position);
    // Joined before the count below, so the effect counts itself: with 24 others live the count is
    // 25, which is not under the limit, and this one gets no sparks.
    add_to_group(StringName(follow_up::EFFECT_GROUP));
    Line& line = type == 1 ? lava_line : lit_line;
    line.point1 = to_local(target_position);
    line.width = big ? WIDE : NARROW;
    alpha_ = 1.0f;
    frame_ = 0;
    anim_->play(StringName(type == 1 ? "lava" : "burst"));
    engine::SceneTree* tree = get_tree();
    const int live = tree != nullptr ? tree->get_node_count_in_group(StringName(follow_up::EFFECT_GROUP)) : 1;
    particles_enabled_ = live < MAX_PARTICLE_EFFECTS;
    particles.enabled = particles_enabled_;
    if (particles_enabled_) {
        particles.box_emission = true;
        rebuild_emission(get_global_position(), to_global(line.point1));
        particles.visible = particles.emitting = true;
    } else {
        particles.visible = particles.emitting = false;
    }
    queue_redraw();
}

void ChainLightningFX::rebuild_emission(const Vector2& p0, const Vector2& p1) {
    const float length = p0.distance_to(p1);
    if (length < 0.001f) return;
    const int count = static_cast<int>(length / step_px) + (include_end_point ? 1 : 0);
    const int amount = std::max(1, 2 * count);
    if (particles.amount != amount) particles.amount = amount;
    particles.position = to_local((p0 + p1) * 0.5f);
    particles.rotation = (p1 - p0).angle();
    // The box is centred on the line's middle and has no height, so half the length reaches
    // exactly to both ends.
    particles.half_extents = Vector2(length / 2.0f, 0.0f);
    last_p0_global_ = p0;
    last_p1_global_ = p1;
}

void ChainLightningFX::_process(double) {
    if (particles.emitting) queue_redraw(); // the sparks flicker
    if (!rebuild_every_frame || !particles_enabled_) return;
    const Vector2 p0 = get_global_position();
    // The end point is stored in local space, so it moves with the node and has to be converted
    // again each time.
    const Vector2 p1 = to_global(_chosen_line().point1);
    if (p0 != last_p0_global_ || p1 != last_p1_global_) rebuild_emission(p0, p1);
}

// Leaving the group frees a place for another effect's sparks. Stopping the animation keeps its
// end key from releasing the effect again, which would put it in the pool twice.
void ChainLightningFX::release_to_pool() {
    remove_from_group(StringName(follow_up::EFFECT_GROUP));
    hide();
    set_process(false);
    particles.emitting = false;
    anim_->stop();
    ++releases;
    pool().emplace_back(this);
}

void ChainLightningFX::_draw(engine::CanvasDrawer& drawer) {
    const Line& line = _chosen_line();
    const engine::Ref<engine::Texture>& tex = type == 1 ? lava_ : bolt_;
    const float length = line.point1.length();
    if (length <= 0.0f) return;
    const engine::Color tint(1.0f, 1.0f, 1.0f, alpha_);
    const float thickness = line.width / 4.0f; // the strips are 8 px tall for a 32 px line
    // Turns the drawing space so that x runs along the line; all that follows is drawn as if the
    // hop were horizontal.
    drawer.draw_set_transform(Vector2(), line.point1.angle());
    if (tex) {
        drawer.draw_texture_rect_region(tex, engine::Rect2(0.0f, -thickness / 2.0f, length, thickness),
                                        strip_frame(tex, frame_, FRAME_WIDTH), tint);
    } else {
        // Without a texture a plain line at half the strip's thickness stands in, so the hop
        // remains visible.
        drawer.draw_line(Vector2(), Vector2(length, 0.0f), tint, thickness / 2.0f);
    }
    if (particles.emitting && particles.visible) {
        // Sparks spread along the box emission, cosmetic draws only.
        engine::RandomNumberGenerator& rng = engine::global_rng();
        const engine::Color spark(1.0f, 0.94f, 0.48f, alpha_);
        // At most 64 sparks are drawn, however long the line. They get new random places on every
        // redraw, up to a full strip thickness to either side.
        const int shown = std::min(particles.amount, 64);
        for (int i = 0; i < shown; ++i) {
            const float x = static_cast<float>(rng.randf_range(0.0, static_cast<double>(length)));
            const float y = static_cast<float>(rng.randf_range(-thickness, thickness));
            drawer.draw_rect(engine::Rect2(x, y, 1.0f, 1.0f), spark);
        }
    }
    drawer.draw_set_transform(Vector2());
}

} // namespace game
