/*
 * Runs a ground zone from its first entry into the tree to its fade-out. The maker fills the
 * settings, the caster and the manager first, because _enter_tree() reads them to draw the scale,
 * tint the shadow, follow the game speed and start the lifetime. From then on _process() counts
 * the time down while _on_area_entered() hands out statuses. is_dying ends both, and fade_out()
 * sets it once.
 */
#include "scenes/objects/lingering_zone.h"

#include <cmath>

#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "resources/connection_faults.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "scenes/characters/character.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/zone_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::StringName;
using engine::Vector2;

LingeringZone::LingeringZone() : engine::Area2D("LingeringZone") {
    shape_node_ =
        create_child<engine::CollisionShape2D>("CollisionShape2D", engine::Shape2D::circle(DEFAULT_RADIUS));
    // Both scale factors below come to 1.875, so the 32 x 16 art covers 60 x 30 before the zone's
    // own scale.
    shadow_ = create_child<engine::Sprite2D>();
    shadow_->set_name("Shadow");
    // The shadow art is 32 x 16: an oval on the ground under a zone of twice the radius.
    shadow_->set_scale(Vector2(DEFAULT_RADIUS / 16.0f, DEFAULT_RADIUS / 8.0f * 0.5f));
    // On no layer and not monitorable: the zone detects areas but is not itself detected.
    set_collision_layer(0);
    set_collision_mask(DETECTION_MASK);
    set_monitorable(false);
    area_entered.connect(this, &LingeringZone::_on_area_entered);
    set_process(true);
}

GameManager* LingeringZone::game_manager() const {
    // A live manager decides alone: if its game manager is null, the caster is not asked instead.
    if (ZoneManager* m = zone_manager.get()) return m->game_manager;
    const Character* caster = source.get();
    return caster != nullptr ? caster->game_state() : nullptr;
}

RNG* LingeringZone::random() const {
    if (ZoneManager* m = zone_manager.get()) {
        if (m->rng == nullptr) ConnectionFaults::missing("random streams", "the zones");
        return m->rng;
    }
    const Character* caster = source.get();
    if (caster != nullptr) return caster->random();
    ConnectionFaults::missing("random streams", "a zone without a maker");
    return nullptr;
}

void LingeringZone::setup(const engine::Dictionary& in_tags, int64_t in_targets,
                          const StringName& in_effect_type, Character* who_cast) {
    zone_tags = in_tags;
    zone_targets = in_targets;
    effect_type = in_effect_type;
    source = who_cast;
}

void LingeringZone::_enter_tree() {
    // Entering the tree again neither redraws the scale nor refills the lifetime.
    if (entered_once_) return;
    entered_once_ = true;
    shadow_->set_texture(baked_texture(*this, SHADOW_TEXTURE));
    add_to_group(StringName(GROUP));
    RNG* rng = random();
    // The scale also acts on the child shape: 0.9 to 1.1 turns the radius of 30 into 27 to 33.
    // Without random streams the smallest scale is used.
    drawn_scale = rng != nullptr ? rng->randf_range(RNG::COMBAT, scale_min, scale_max) : scale_min;
    set_scale(Vector2(static_cast<float>(drawn_scale), static_cast<float>(drawn_scale)));

    static const StringName brambles("brambles"), burn("burn"), delirium("delirium"), storm("storm"),
        slow("slow");
    if (effect_type == brambles) {
        shadow_->set_self_modulate(Color(0.545f, 0.271f, 0.075f, 1.0f)); // saddle brown
    } else if (effect_type == burn) {
        shadow_->set_self_modulate(Color(1.0f, 0.271f, 0.0f, 1.0f)); // orange-red
    } else if (effect_type == delirium || effect_type == storm || effect_type == slow) {
        shadow_->hide();
    }
    // Only the alpha of modulate is cleared; the tint sits in self_modulate and survives the
    // fade-in.
    Color c = shadow_->get_modulate();
    c.a = 0.0f;
    shadow_->set_modulate(c);
    if (engine::SceneTree* tree = get_tree()) {
        // The zone may be gone, dying or without a visible shadow when the deferred call runs,
        // hence the weak reference and the checks.
        const engine::WeakRef<LingeringZone> self(this);
        tree->call_deferred(
            [self] {
                LingeringZone* z = self.get();
                if (z == nullptr || !z->shadow_->is_visible() || z->is_dying) return;
                Color to = z->shadow_->get_modulate();
                to.a = 1.0f;
                z->shadow_tween_ = z->create_tween();
                z->shadow_tween_->set_trans(engine::Tween::TRANS_CUBIC);
                z->shadow_tween_->tween_property(z->shadow_->modulate_property(), to, SHADOW_FADE_SEC);
            },
            this);
    }
    if (GameManager* gm = game_manager()) {
        speed_connection_ = gm->game_speed_changed.connect(this, &LingeringZone::_on_game_speed_changed);
        // The signal reports only later changes, so the current speed is applied by hand.
        _on_game_speed_changed(gm->battle().game_speed);
    }
    remaining_lifetime = lifetime > 0.0 ? lifetime : DEFAULT_LIFETIME;
}

void LingeringZone::_exit_tree() {
    speed_connection_.disconnect();
    if (ZoneManager* m = zone_manager.get()) m->unregister_zone(this);
}

void LingeringZone::_on_game_speed_changed(int64_t index) {
    game_speed_factor = ZoneManager::zone_speed_factor(index);
}

void LingeringZone::_process(double delta) {
    if (is_dying || game_speed_factor <= 0.0) return;
    // At a factor of 2, a lifetime of 5 is used up in 2.5 seconds of frame time.
    remaining_lifetime -= delta * game_speed_factor;
    if (remaining_lifetime <= engine::TIME_EPSILON) fade_out();
}

void LingeringZone::_on_area_entered(engine::Area2D* area) {
    if (is_dying || area == nullptr) return;
    auto* unit = dynamic_cast<Character*>(area->get_parent());
    if (unit == nullptr) return;
    if ((side_filter == 0 && !unit->is_mob()) || (side_filter == 1 && !unit->is_hero())) return;
    // Zero or less means no limit. The cap counts units, not statuses.
    if (zone_targets > 0 && static_cast<int64_t>(seen_.size()) >= zone_targets) return;
    for (const engine::ObjectId& id : seen_)
        if (id == unit->get_instance_id()) return;
    // Recorded before any status is tried, so a unit that refuses them all still takes a place and
    // gets no second attempt.
    seen_.push_back(unit->get_instance_id());

    // Statuses outlast the zone by three ticks: with 2.4 left, 5.4 rounds to 5. If no time
    // remains, the full lifetime is used, and failing that the three ticks alone.
    double length = STATUS_EXTRA_TICKS;
    if (remaining_lifetime > 0.0)
        length = remaining_lifetime + STATUS_EXTRA_TICKS;
    else if (lifetime > 0.0)
        length = lifetime + STATUS_EXTRA_TICKS;
    const auto ticks = static_cast<int64_t>(std::round(length));
    static const StringName slow(keys::status::SLOW), rooted(keys::status::ROOTED);
    const engine::WeakRef<Character> unit_ref(unit);
    // Walked by place (nothing adds to or takes from a zone's own tags once it is set up).
    for (int64_t k = 0; k < zone_tags.size(); ++k) {
        // Looked up again on each pass, as applying a status may remove the unit; the caster is
        // refetched for the same reason.
        Character* target = unit_ref.get();
        if (target == nullptr) return;
        const StringName status = zone_tags.key_at(k).as_string_name();
        if (!target->try_add_forced_status(status.str(), ticks)) continue;
        Character* from = source.get();
        // The status stays on the unit even when no active caster is left to credit.
        if (from == nullptr || !from->active) continue;
        target->add_special_character(status.str(), from);
        if (status == slow) from->store_special_stat("targets_slowed", 1.0);
        if (status == rooted) from->store_special_stat("targets_rooted", 1.0);
    }
}

void LingeringZone::fade_out() {
    if (is_dying) return;
    // Set first, so repeated calls do nothing and units entering before the deferred shutdown are
    // turned away.
    is_dying = true;
    set_process(false);
    if (engine::SceneTree* tree = get_tree()) {
        const engine::WeakRef<LingeringZone> self(this);
        tree->call_deferred(
            [self] {
                if (LingeringZone* z = self.get()) {
                    z->set_monitoring(false);
                    z->set_monitorable(false);
                    z->shape_node_->set_disabled(true);
                }
            },
            this);
    }
    // From here on affected_count() returns 0.
    seen_.clear();
    if (ZoneManager* m = zone_manager.get())
        m->notify_zone_removing(static_cast<int64_t>(get_instance_id().value));
    // Stops a fade-in still under way from brightening the shadow during the fade-out.
    if (shadow_tween_) shadow_tween_->kill();
    // Outside the tree there is no fade to wait for, so the zone is queued for freeing at once.
    if (!is_inside_tree()) {
        queue_free();
        return;
    }
    engine::Ref<engine::Tween> fade = create_tween();
    Color clear = get_modulate();
    clear.a = 0.0f;
    fade->tween_property(modulate_property(), clear, FADE_OUT_SEC);
    // Runs after the fade step, so the zone is freed only once it is fully transparent.
    fade->tween_callback([this] { queue_free(); }, this);
}

} // namespace game
