/*
 * Carries one hero figure through hover, press, carry, landing and the walk back to its place, and
 * keeps its ban state. The pointer operations record a press in carry; _process turns a press held
 * past the click limit into a lift and then moves the figure with the pointer. During the carry,
 * update_carry_overlaps measures distances against the lists in drop_targets and keeps the swap
 * partner, the closest point and the trash flag current. The release waits one frame and then
 * drop_character settles the landing from those three. return_home ends the cycle by giving back
 * can_pick_up, and the outcome leaves through signals.
 */
#include "scenes/screens/movable_character.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/shape2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "resources/strip_frames.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/screens/ascension_figure.h"
#include "scenes/screens/starting_party.h"
#include "services/game_manager.h"

namespace game {

namespace {
constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
} // namespace

// Makes the child nodes at once, so parts() can be used before the figure enters the tree. The
// texture and the class name wait for _enter_tree, because char_resource is filled in after
// construction.
MovableCharacter::MovableCharacter(StartingParty* party, engine::TranslationServer& translations,
                                   std::string name)
    : engine::Node2D(std::move(name)), party_(party) {
    set_process(true);
    parts_.sprite = create_child<engine::AnimatedSprite2D>("Sprite");
    parts_.sprite->set_position(engine::Vector2(0.0f, -6.0f));
    parts_.interact_area = create_child<engine::Area2D>(PointerPickable::PICK_AREA_NAME);
    parts_.interact_area->create_child<engine::CollisionShape2D>("Shape",
                                                                 engine::Shape2D::circle(PICK_RADIUS));
    // The area is there only to be found by the picker: it sits on the pick layer, has an empty
    // mask and does not monitor. Overlaps during a carry are measured by distance in
    // update_carry_overlaps instead.
    parts_.interact_area->set_collision_layer(PointerPickable::PICK_LAYER);
    parts_.interact_area->set_collision_mask(0);
    parts_.interact_area->set_monitoring(false);
    parts_.locked_art = create_child<engine::Node2D>("LockedArt");
    parts_.locked_art->hide();
    // Each label is 30 wide and starts at x -15, so it is centred on the figure. All start hidden;
    // the hover and ban code shows them.
    auto label = [this, &translations](const char* n, float y) {
        auto* l = create_child<LocalizedLabel>(translations, n);
        l->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        l->set_position(engine::Vector2(-15.0f, y));
        l->set_size(engine::Vector2(30.0f, 8.0f));
        l->hide();
        return l;
    };
    parts_.class_label = label("ClassLabel", 10.0f);
    parts_.locked_label = label("LockedLabel", -2.0f);
    parts_.banished_label = label("BanishedLabel", -2.0f);
    parts_.locked_label->set_key("LOCKED");
    parts_.banished_label->set_key("BANNED");
}

MovableCharacter::~MovableCharacter() = default;

// Null for a figure built without a party, and also once the party is gone, since party_ is a weak
// reference. Callers then use a speed of 1.0 or skip the step.
GameManager* MovableCharacter::game_state() const {
    const StartingParty* party = party_.get();
    return party != nullptr ? party->gm() : nullptr;
}

StartingParty* MovableCharacter::party_select() const {
    return party_.get();
}

// A party member keeps its own preference even when it is also ready to evolve, because that test
// comes first.
PointerPickable::Preference MovableCharacter::pick_preference() const {
    if (starting_hero) return Preference::STARTING_HERO;
    if (ready_to_evolve) return Preference::READY_TO_EVOLVE;
    return Preference::NONE;
}

void MovableCharacter::_enter_tree() {
    engine::Node2D::_enter_tree();
    // A figure moved between holders enters the tree again; it is set up once.
    if (!char_resource || set_up_) return;
    // Marked only once a char_resource is present, so a figure that entered the tree without one
    // is still set up on a later entry.
    set_up_ = true;
    origin_node = position_node;
    if (engine::Ref<engine::Texture> strip =
            AscensionFigure::texture_of(*this, engine::Variant(char_resource->art.char_texture)))
        parts_.sprite->set_sprite_frames(StripFrames::create_frames_from_horizontal_strip(strip));
    // The strip's frames serve as states, not as an animation: 0 at rest, 1 while hovered. Hence
    // it is stopped and set by hand.
    parts_.sprite->stop();
    parts_.sprite->set_frame(0);
    // The class name shows with the details while the figure is hovered; the roster is too dense
    // for a caption under every figure.
    parts_.class_label->set_key(char_resource->char_name);
    // A locked figure is a black silhouette. The label moves from y -2 to -8 to clear the lock
    // art; set_up_ keeps this shift from being applied twice.
    if (locked_character) {
        can_pick_up = false;
        parts_.sprite->set_modulate(BLACK);
        parts_.locked_art->show();
        parts_.locked_label->set_position(parts_.locked_label->get_position() + engine::Vector2(0.0f, -6.0f));
    }
}

void MovableCharacter::_process(double delta) {
    const float x = get_global_position().x;
    if (x < FACING_X)
        parts_.sprite->set_flip_h(true);
    else if (x > FACING_X)
        parts_.sprite->set_flip_h(false);

    GameManager* gm = game_state();
    // The click limit is scaled by this speed: at 1 a press becomes a lift at 0.15, at 2 only at
    // 0.30. pointer_left_up uses the same product, so a press counts as a tap or as a lift, not
    // both.
    const double speed = gm != nullptr ? gm->battle().engine_speed : 1.0;
    if (carry.is_clicked) {
        if (carry.click_timer < CLICK_TIME_LIMIT * speed) carry.click_timer += delta;
        if (carry.click_timer >= CLICK_TIME_LIMIT * speed && !carried && can_pick_up) picked_up();
    }
    // After the release dropping_ holds the figure still for the frame before it lands, so the
    // landing uses the overlaps last measured.
    if (carried && !dropping_) {
        const engine::Vector2 now = get_global_mouse_position();
        set_global_position(now);
        const float moved = now.x - carry.last_carried_position.x;
        // This is the distance covered since the last frame, not a rate per second. Moving 4 to
        // the left tilts by -12 degrees; from 7 on, the tilt stays at 20.
        carry.carried_speed = (now - carry.last_carried_position).length();
        float tilt = std::min(carry.carried_speed * 3.0f, 20.0f);
        if (moved < 0.0f) tilt = -tilt;
        parts_.sprite->set_rotation_degrees(tilt);
        carry.last_carried_position = now;
        // Runs after the move, because the overlaps are measured from the figure's new position.
        update_carry_overlaps();
    }
}

// --- Hover ---------------------------------------------------------------------------------------

void MovableCharacter::set_hover_tint(bool bright) {
    if (locked_character) return;
    const float b = bright ? HOVER_BRIGHTEN : 1.0f;
    parts_.sprite->set_modulate(engine::Color(b, b, b, 1.0f));
}

// Hover is ignored while this or another figure is being carried, so figures passed over do not
// light up or show their captions.
void MovableCharacter::pointer_enter() {
    if (carried || another_hero_carried) return;
    parts_.sprite->set_frame(1);
    moused_over = true;
    parts_.class_label->show();
    parts_.locked_label->set_visible(locked_character);
    if (can_pick_up) set_hover_tint(true);
}

void MovableCharacter::pointer_exit() {
    // Without a hover in progress there is nothing to undo. The carried test also means that
    // drop_character has to clear carried before it calls this.
    if (carried || another_hero_carried || !moused_over) return;
    moused_over = false;
    parts_.sprite->set_frame(0);
    parts_.class_label->hide();
    parts_.locked_label->hide();
    if (can_pick_up) set_hover_tint(false);
}

// --- Presses --------------------------------------------------------------------------------------

void MovableCharacter::pointer_left_down() {
    // A party member lifts at the press itself. is_clicked stays false, so the hold timer in
    // _process plays no part.
    if (starting_hero && can_pick_up) {
        picked_up();
        return;
    }
    carry.is_clicked = true;
}

void MovableCharacter::pointer_left_up() {
    carry.is_clicked = false;
    GameManager* gm = game_state();
    const double speed = gm != nullptr ? gm->battle().engine_speed : 1.0;
    // For a party member the timer is still 0 here, so clicked() runs on its release too and
    // returns at once on starting_hero.
    if (carry.click_timer < CLICK_TIME_LIMIT * speed) clicked();
    carry.click_timer = 0.0;
    if (carried && !dropping_) {
        // Set before the task starts, so a second release within the same frame does not start a
        // second landing.
        dropping_ = true;
        start_task(drop_next_frame());
    }
}

engine::Task MovableCharacter::drop_next_frame() {
    // carried is read again after the wait, since the figure may have been put down by another
    // call in the meantime.
    co_await engine::next_frame();
    dropping_ = false;
    if (carried) drop_character();
}

void MovableCharacter::clicked() {
    if (locked_character || !char_resource || starting_hero) return;
    GameManager* gm = game_state();
    StartingParty* party = party_select();
    // A tap bans or unbans on other systems. On Mobile it opens the glossary, unless the party is
    // in its disable mode, where it bans as well.
    const bool mobile = gm != nullptr && gm->session().system == "Mobile";
    if (!mobile || (party != nullptr && party->in_disable_mode)) {
        banish_char();
        return;
    }
    if (gm != nullptr)
        gm->show_glossary(engine::Variant(char_resource), is_synergy, char_resource->mod.from_mod);
}

void MovableCharacter::pointer_right_down() {
    if (starting_hero) {
        // The slot is emptied before trashed goes out, so listeners already find it free.
        if (position_node != nullptr) {
            position_node->occupied = false;
            position_node->temp_owner = engine::Variant();
        }
        trashed.emit();
        queue_free();
        return;
    }
    if (!char_resource || locked_character) return;
    if (GameManager* gm = game_state())
        gm->show_glossary(engine::Variant(char_resource), is_synergy, char_resource->mod.from_mod);
}

// --- Carrying ---------------------------------------------------------------------------------------

void MovableCharacter::picked_up() {
    if (!can_pick_up) return;
    // Remembers where the figure stood, so listeners can still tell its old place after
    // drop_character has changed position_node.
    last_position_node = position_node;
    set_z_index(get_z_index() + CARRIED_LAYERS);
    swap_detectable_ = false;
    // Listeners run while carried is still false and before the slot is marked free.
    grabbed.emit();
    carried = true;
    carry.last_carried_position = get_global_mouse_position();
    if (position_node != nullptr) position_node->occupied = false;
    carry.closest_node = nullptr;
    detecting_ = true;
}

// Compares what the figure touches now with what it touched a frame ago and calls the entered and
// exited steps only on a change. Null lists and a vanished trash zone are passed over.
void MovableCharacter::update_carry_overlaps() {
    const engine::Vector2 at = get_global_position();
    if (drop_targets.drop_points != nullptr) {
        for (SpawnNode* p : *drop_targets.drop_points) {
            // A point whose zone is no longer shown counts as left, even with the figure right on
            // top of it.
            const bool inside = p->zone_shown && (p->get_global_position() - at).length() <= DROP_ZONE_RADIUS;
            const bool known = std::find(carry.points_touched.begin(), carry.points_touched.end(), p) !=
                               carry.points_touched.end();
            if (inside && !known)
                _on_reposition_area_area_entered(p);
            else if (!inside && known)
                _on_reposition_area_area_exited(p);
        }
    }
    if (drop_targets.swap_candidates != nullptr) {
        MovableCharacter* nearest = nullptr;
        float best = SWAP_RADIUS;
        for (const auto& ref : *drop_targets.swap_candidates) {
            MovableCharacter* other = ref.get();
            if (other == nullptr || other == this || !other->swap_detectable_) continue;
            const float d = (other->get_global_position() - at).length();
            // A distance of exactly SWAP_RADIUS still counts, and of two equally near figures the
            // later one in the list wins.
            if (d <= best) {
                best = d;
                nearest = other;
            }
        }
        MovableCharacter* current = carry.swap_character.get();
        // The old partner is let go first, so its tint is gone before another takes over. A
        // nearest figure that cannot be picked up does not become the partner and is offered again
        // in the next frame.
        if (current != nullptr && current != nearest) _on_swap_area_area_exited(current);
        if (nearest != nullptr && nearest != carry.swap_character.get()) _on_swap_area_area_entered(nearest);
    }
    if (engine::Control* trash = drop_targets.trash_zone.get()) {
        const bool inside = trash->is_visible_in_tree() && trash->get_global_rect().has_point(at);
        if (inside && !carry.over_trash)
            _on_trash_area_area_entered();
        else if (!inside && carry.over_trash)
            _on_trash_area_area_exited();
    }
}

void MovableCharacter::_on_reposition_area_area_entered(SpawnNode* point) {
    if (point == nullptr) return;
    if (std::find(carry.points_touched.begin(), carry.points_touched.end(), point) ==
        carry.points_touched.end())
        carry.points_touched.push_back(point);
    check_closest_points();
}

void MovableCharacter::_on_reposition_area_area_exited(SpawnNode* point) {
    if (!detecting_ || point == nullptr) return;
    // The highlight is dropped before the point leaves the list, so check_closest_points can
    // choose a new one from those that remain.
    if (point == carry.closest_node) {
        carry.closest_node = nullptr;
        point->hovered = false;
    }
    carry.points_touched.erase(std::remove(carry.points_touched.begin(), carry.points_touched.end(), point),
                               carry.points_touched.end());
    check_closest_points();
}

// Keeps one touched point highlighted, the one a landing would take. If the current one is 10 away
// and another 6, the highlight moves to the second; at equal distance the current one keeps it.
void MovableCharacter::check_closest_points() {
    if (carry.points_touched.empty()) return;
    if (carry.closest_node == nullptr) {
        carry.closest_node = carry.points_touched.front();
        carry.closest_node->hovered = true;
    }
    const engine::Vector2 at = get_global_position();
    float d = (carry.closest_node->get_global_position() - at).length();
    for (SpawnNode* p : carry.points_touched) {
        if (p == carry.closest_node) continue;
        const float dp = (p->get_global_position() - at).length();
        if (dp < d) {
            carry.closest_node->hovered = false;
            carry.closest_node = p;
            carry.closest_node->hovered = true;
            d = dp;
        }
    }
}

void MovableCharacter::_on_swap_area_area_entered(MovableCharacter* other) {
    if (other == nullptr || other == this || other == carry.swap_character.get()) return;
    // The former partner loses its tint even when the new figure turns out not to be available for
    // a swap.
    if (MovableCharacter* old = carry.swap_character.get()) old->set_modulate(WHITE);
    if (other->can_pick_up) {
        carry.swap_character = other;
        other->set_modulate(SWAP_TINT);
    }
}

void MovableCharacter::_on_swap_area_area_exited(MovableCharacter* other) {
    if (other == nullptr || other != carry.swap_character.get()) return;
    other->set_modulate(WHITE);
    carry.swap_character = nullptr;
}

void MovableCharacter::_on_trash_area_area_entered() {
    if (!can_trash) return;
    carry.over_trash = true;
    refresh_own_tint();
}

void MovableCharacter::_on_trash_area_area_exited() {
    if (!can_trash) return;
    carry.over_trash = false;
    refresh_own_tint();
}

void MovableCharacter::refresh_own_tint() {
    // Uses self_modulate, apart from the modulate that the hover and locked looks use, so a ban
    // tint and a hover tint do not overwrite each other.
    parts_.sprite->set_self_modulate(banished || carry.over_trash ? BANNED_TINT : WHITE);
}

void MovableCharacter::drop_character() {
    // A swap partner comes before a spawn point, and a spawn point before the trash. With none of
    // them position_node is unchanged and the figure goes back to where it came from.
    if (MovableCharacter* target = carry.swap_character.get()) {
        SpawnNode* mine = position_node;
        position_node = target->position_node;
        target->position_node = mine;
        // The places are exchanged before the signal, so listeners see the new ones. The target
        // may leave the tree in answer, hence the test before it walks home.
        took_place_of.emit(this, target);
        if (target->is_inside_tree()) target->return_home();
    } else if (carry.closest_node != nullptr) {
        position_node = carry.closest_node;
        set_global_position(carry.closest_node->get_global_position());
        point_id = carry.closest_node->id;
    } else if (carry.over_trash) {
        // picked_up has already marked the slot as not occupied, so only its owner is left to
        // clear. This path ends without dropped, as the figure is going away.
        if (position_node != nullptr) position_node->temp_owner = engine::Variant();
        carried = false;
        detecting_ = false;
        trashed.emit();
        queue_free();
        return;
    }
    parts_.sprite->set_frame(0);
    set_z_index(get_z_index() - CARRIED_LAYERS);
    detecting_ = false;
    for (SpawnNode* p : carry.points_touched)
        p->hovered = false;
    if (MovableCharacter* target = carry.swap_character.get()) target->set_modulate(WHITE);
    carry.swap_character = nullptr;
    carried = false;
    pointer_exit();
    moused_over = false;
    set_hover_tint(false);
    // Stays false until return_home reports the arrival, so a figure cannot be lifted again while
    // it is on its way.
    can_pick_up = false;
    if (position_node != nullptr) position_node->occupied = true;
    dropped.emit();
    return_home();
}

void MovableCharacter::return_home() {
    if (position_node != nullptr) position_node->occupied = true;
    // A walk still running is stopped, so two tweens never pull on the same position.
    if (walk_tween_) walk_tween_->kill();
    walk_tween_.reset();
    auto arrive = [this] {
        walking_ = false;
        if (!locked_character && !banished) can_pick_up = true;
        carry.points_touched.clear();
    };
    const engine::Vector2 target =
        position_node != nullptr ? position_node->get_global_position() : get_global_position();
    const double distance = (target - get_global_position()).length();
    // With no way to go, or outside the tree, the figure is placed and declared arrived at once
    // instead of being animated.
    if (distance <= 0.0 || !is_inside_tree()) {
        if (position_node != nullptr) set_global_position(target);
        parts_.sprite->set_rotation(0.0f);
        arrive();
        return;
    }
    walking_ = true;
    can_pick_up = false;
    // The time follows the distance: 200 units at 400 per second take half a second, and the
    // sprite's tilt straightens over the same time.
    const double t = distance / WALK_SPEED;
    walk_tween_ = create_tween();
    walk_tween_->tween_property(parts_.sprite->rotation_property(), 0.0f, t)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    walk_tween_->parallel()
        ->tween_property(global_position_property(), target, t)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    walk_tween_->tween_callback(arrive, this);
}

// --- Bans and switches --------------------------------------------------------------------------------

void MovableCharacter::banish_char(bool emit) {
    if (is_disabled) return;
    // The allowance matters only when a ban is set; lifting one is possible with none left.
    // Classes from mods can be banned without any allowance. The count itself is not changed here.
    if (!banished) {
        StartingParty* party = party_select();
        const int64_t left = party != nullptr ? party->disables_remaining : 0;
        const bool mod = char_resource && char_resource->mod.from_mod;
        if (left <= 0 && !mod) return;
    }
    banished = !banished;
    can_pick_up = !banished && !walking_ && !locked_character;
    parts_.banished_label->set_visible(banished);
    refresh_own_tint();
    if (emit) banish_update.emit(this, banished);
}

void MovableCharacter::unbanish() {
    // Unlike banish_char this only ever lifts a ban, ignores is_disabled and sends no signal.
    if (locked_character || !banished) return;
    banished = false;
    can_pick_up = !walking_;
    parts_.banished_label->hide();
    refresh_own_tint();
}

void MovableCharacter::another_hero_grabbed(bool activate) {
    another_hero_carried = activate;
    // Figures offer themselves for a swap only while another one is being carried.
    swap_detectable_ = activate;
    pointer_exit();
}

void MovableCharacter::disable(bool disabled) {
    is_disabled = disabled;
    // On layer 0 the pointer's pick layer no longer matches, so the figure cannot be picked;
    // banish_char refuses it as well.
    parts_.interact_area->set_collision_layer(disabled ? 0u : PointerPickable::PICK_LAYER);
}

} // namespace game
