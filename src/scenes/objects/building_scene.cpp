/*
 * Shows a placed building, answers the pointer and opens its card. The pointer methods lift the
 * sprite and create a BuildingPopout, whose destroy_building signal leads back to destroy(). That
 * sets disabled, which shuts off further hovering and pressing until the delayed free. The card is
 * held only by a weak reference, since its parent owns it.
 */
#include "scenes/objects/building_scene.h"

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/polygon2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/control.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/building_popout.h"
#include "services/adventure_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

namespace {
constexpr int RING_POINTS = 16;
} // namespace

BuildingScene::BuildingScene(std::string name) : engine::Node2D(std::move(name)) {
    ring_ = create_child<engine::Polygon2D>("Ring");
    // Sixteen points, 22.5 degrees apart, form a flat ellipse near the foot of the cell, 7 pixels
    // to each side and 2.5 up and down.
    std::vector<Vector2> points;
    for (int i = 0; i < RING_POINTS; ++i) {
        const float a = float(i) * 6.2831853f / float(RING_POINTS);
        points.emplace_back(CELL * 0.5f + 7.0f * std::cos(a), CELL - 2.0f + 2.5f * std::sin(a));
    }
    ring_->set_polygon(std::move(points));
    ring_->set_color(Color(0.10f, 0.08f, 0.05f, 0.45f));
    sprite_ = create_child<engine::Sprite2D>("Sprite");
    sprite_->set_centered(false);
    sprite_->set_scale(Vector2(SPRITE_SCALE, SPRITE_SCALE));
    particles_ = create_child<engine::CPUParticles2D>("Particles");
    particles_->set_position(Vector2(CELL * 0.5f, CELL - 2.0f));
    particles_->set_emitting(false);
    particles_->set_one_shot(true);
    particles_->set_amount(14);
    particles_->set_lifetime(0.6);
    particles_->set_explosiveness(1.0f);
    particles_->set_direction(Vector2(0, -1));
    particles_->set_spread(80.0f);
    particles_->set_initial_velocity(10.0f, 28.0f);
    particles_->set_gravity(Vector2(0, 40));
    particles_->set_scale_amount(1.0f, 2.0f);
    particles_->set_color_ramp(Color(0.85f, 0.78f, 0.60f, 1.0f), Color(0.60f, 0.52f, 0.40f, 0.0f));
}

BuildingScene::~BuildingScene() {
    // The tweens drive properties of child nodes, so they are stopped before those go away.
    if (ring_tween_) ring_tween_->kill();
    if (hover_tween_) hover_tween_->kill();
}

void BuildingScene::_enter_tree() {
    engine::Node2D::_enter_tree();
    // The record is read only on the first entry into the tree.
    if (shown_) return;
    shown_ = true;
    if (!building_resource) {
        engine::push_error("A building stands on the base without its record");
        return;
    }
    sprite_->set_texture(adventure_parts::record_texture(*this, building_resource->building_sprite));
    // The castle cannot be removed whatever was set before; pointer_pressed() hands the flag on,
    // so its card has no remove button.
    if (building_resource->unlock_tag == CASTLE_TAG) can_destroy = false;
}

engine::Rect2 BuildingScene::world_rect() const {
    return engine::Rect2(get_global_position(), Vector2(CELL, CELL));
}

BuildingPopout* BuildingScene::pop_window() const {
    return pop_window_.get();
}

// Fades the ring in from transparent, so the alpha is reset and an earlier fade stopped first.
void BuildingScene::placed() {
    ring_->set_modulate(Color(1, 1, 1, 0));
    if (ring_tween_) ring_tween_->kill();
    ring_tween_ = create_tween();
    ring_tween_->tween_property(ring_->modulate_property(), Color(1, 1, 1, 1), RING_FADE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN);
    particles_->restart();
    if (game_manager != nullptr) game_manager->screen_shake(PLACED_SHAKE);
}

void BuildingScene::destroy() {
    if (disabled) return;
    // Set before the signal goes out, so a handler that calls destroy() again returns at once.
    disabled = true;
    destroyed.emit();
    particles_->restart();
    sprite_->hide();
    ring_->hide();
    // The node outlives its hidden sprite for a while, because freeing it now would cut off the
    // particle burst.
    start_task(free_later());
}

engine::Task BuildingScene::free_later() {
    co_await engine::wait_seconds(FREE_DELAY_SEC);
    queue_free();
}

void BuildingScene::pointer_entered() {
    if (disabled || hovered_) return;
    hovered_ = true;
    // The new tween starts from the sprite's current position, so a quick exit and return turns
    // around midway without a jump.
    if (hover_tween_) hover_tween_->kill();
    hover_tween_ = create_tween();
    hover_tween_->tween_property(sprite_->position_property(), Vector2(0, -HOVER_LIFT), HOVER_SEC);
}

void BuildingScene::pointer_exited() {
    if (!hovered_) return;
    // Cleared even when disabled, so the hover state stays true to the pointer.
    hovered_ = false;
    if (disabled) return;
    if (hover_tween_) hover_tween_->kill();
    hover_tween_ = create_tween();
    hover_tween_->tween_property(sprite_->position_property(), Vector2(0, 0), HOVER_SEC);
}

void BuildingScene::pointer_pressed() {
    // One card at a time: the weak reference reads null again once the old card is freed, and only
    // then can a press open another.
    if (disabled || !building_resource || pop_window_.get() != nullptr || card_parent == nullptr) return;
    auto card = std::make_unique<BuildingPopout>();
    // All settings go in before add_child(), because the card builds itself from them when it
    // enters the tree.
    card->building_resource = building_resource;
    card->show_cost = false;
    card->built = true;
    card->can_destroy = can_destroy;
    card->top_margin = card_top_margin;
    // The card centres itself vertically on this point when it opens.
    card->set_position(get_global_transform_with_canvas().origin + Vector2(CARD_OFFSET_X, CARD_OFFSET_Y));
    // Ownership passes to card_parent; the raw pointer serves only for wiring up the card.
    BuildingPopout* raw = card_parent->add_child(std::move(card));
    raw->destroy_building.connect(this, [this] { destroy(); });
    pop_window_ = engine::WeakRef<BuildingPopout>(raw);
    if (adventure != nullptr) adventure->new_popout_window(raw);
}

} // namespace game
