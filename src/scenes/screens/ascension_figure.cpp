/*
 * Moves a hero figure through hover, hold, carry, drop and walk, using a few flags as its state. A
 * press starts hold_task, which leads to pick_up if the button is still down; _process then keeps
 * the figure at the pointer, and the release starts drop_task, which settles a home and hands over
 * to walk_home. A carried or walking figure is not pickable, so no new drag begins before the walk
 * ends. pick_up clears the home point's occupied flag and drop_task sets it again, so the two
 * belong together.
 */
#include "scenes/screens/ascension_figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/variant.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "resources/strip_frames.h"
#include "resources/tree_servers.h"
#include "scenes/characters/hero.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/ascension_stand_point.h"

namespace game {

namespace {

const engine::StringName& default_animation() {
    static const engine::StringName name("default");
    return name;
}

} // namespace

AscensionFigure::AscensionFigure(engine::TranslationServer& translations, std::string name)
    : engine::Node2D(std::move(name)) {
    set_process(true);
    sprite = create_child<engine::AnimatedSprite2D>("Sprite");
    sprite->set_position(engine::Vector2(0.0f, -4.0f));
    name_label = create_child<LocalizedLabel>(translations, "NameLabel");
    level_label = create_child<LocalizedLabel>(translations, "LevelLabel");
    for (LocalizedLabel* label : {name_label, level_label}) {
        label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        label->fit_mode = LocalizedLabel::NONE;
        label->set_custom_minimum_size(engine::Vector2(64.0f, 10.0f));
        label->hide();
    }
    name_label->set_position(engine::Vector2(-32.0f, -32.0f));
    level_label->set_position(engine::Vector2(-32.0f, 14.0f));
}

engine::Ref<engine::Texture> AscensionFigure::texture_of(const engine::Node& node,
                                                         const engine::Variant& sprite_value) {
    if (sprite_value.is_object())
        return engine::Ref<engine::Texture>(sprite_value.as_object<engine::Texture>());
    if (!sprite_value.is_text()) return {};
    const std::string path = sprite_value.as_string();
    if (path.empty()) return {};
    // Relative paths name files of the game's folders (the data or the generated one).
    const std::string lookup = engine::path::join(engine::path::RES_PREFIX, path);
    // Checked before loading so that a missing file gives null, which lets show_hero go on to its
    // next source.
    if (!engine::FileSystem::current().exists(lookup)) return {};
    return engine::Ref<engine::Texture>(load_texture(node, lookup));
}

void AscensionFigure::_enter_tree() {
    engine::Node2D::_enter_tree();
    show_hero();
    walk_home();
}

// Tries syn_sprite, then char_strip, then char_sprite, and takes the first that gives a texture;
// with none, the sprite's frames are left as they were. The figure rests stopped on frame 0, since
// the animation plays during hover.
void AscensionFigure::show_hero() {
    Hero* hero = assigned_character.get();
    if (hero == nullptr) return;
    engine::Ref<engine::Texture> strip = texture_of(*this, hero->syn_sprite);
    if (!strip) strip = hero->char_strip;
    if (!strip) strip = texture_of(*this, hero->char_sprite);
    if (strip) sprite->set_sprite_frames(StripFrames::create_frames_from_horizontal_strip(strip));
    sprite->stop();
    sprite->set_frame(0);
    name_label->set_name(hero->hero_name);
    level_label->set_key("Level");
    level_label->suffix = ": " + std::to_string(static_cast<int64_t>(std::floor(hero->level)));
    level_label->refresh();
}

// The edges count as hits. With y growing downwards, a figure at (100, 100) covers x from 88 to
// 112 and y from 84 to 114.
bool AscensionFigure::is_under_pointer(engine::Vector2 global_point) const {
    const engine::Vector2 d = global_point - get_global_position();
    return std::abs(d.x) <= PICK_HALF_WIDTH && d.y >= PICK_TOP && d.y <= PICK_BOTTOM;
}

void AscensionFigure::walk_home() {
    if (position_node == nullptr || !is_inside_tree()) return;
    const engine::Vector2 target = position_node->get_global_position();
    const double distance = (target - get_global_position()).length();
    if (walk_tween_) walk_tween_->kill();
    walk_tween_.reset();
    // Already home, so no tween is made. walking_ has to be cleared here, or a walk that was just
    // killed would leave the figure unpickable.
    if (distance <= 0.0) {
        walking_ = false;
        return;
    }
    walking_ = true;
    walk_tween_ = create_tween();
    // The speed is fixed and the time follows from the distance: 200 units take 0.5 seconds.
    walk_tween_->tween_property(global_position_property(), target, distance / WALK_SPEED)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    walk_tween_->tween_callback([this] { walking_ = false; }, this);
}

// --- pointer ---------------------------------------------------------------------------------------

void AscensionFigure::pointer_enter() {
    if (carried_ || another_hero_carried || hovered_) return;
    hovered_ = true;
    const float b = static_cast<float>(HOVER_BRIGHTEN);
    set_modulate(engine::Color(b, b, b, 1.0f));
    name_label->show();
    level_label->show();
    sprite->play(default_animation());
}

void AscensionFigure::pointer_exit() {
    if (!hovered_ || carried_ || another_hero_carried) return;
    undo_hover();
}

void AscensionFigure::undo_hover() {
    hovered_ = false;
    set_modulate(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    name_label->hide();
    level_label->hide();
    sprite->stop();
    sprite->set_frame(0);
}

void AscensionFigure::pointer_left_down() {
    if (!is_pickable() || !is_inside_tree()) return;
    pressed_ = true;
    ++press_serial_;
    start_task(hold_task());
}

// The serial ties the wait to its own press. After a quick release and a second press pressed_ is
// true again, but the first wait finds a newer serial and does nothing. The wait is multiplied by
// the tree's time scale, so at a scale of 2 it asks for 0.3 seconds.
engine::Task AscensionFigure::hold_task() {
    const int64_t serial = press_serial_;
    co_await engine::wait_seconds(PICK_UP_SEC * get_tree()->get_time_scale());
    if (pressed_ && serial == press_serial_ && is_pickable()) pick_up();
}

void AscensionFigure::pick_up() {
    carried_ = true;
    // Frees the home point, so that this figure can also be dropped straight back onto it.
    if (position_node != nullptr) position_node->occupied = false;
    set_z_index(CARRIED_Z_INDEX);
    grabbed.emit();
}

void AscensionFigure::pointer_left_up() {
    // Cleared first, so a release before the hold time is up cancels the pick-up. dropping_ then
    // keeps a repeated release from starting a second drop.
    pressed_ = false;
    if (!carried_ || dropping_) return;
    dropping_ = true;
    start_task(drop_task());
}

void AscensionFigure::_process(double) {
    if (!carried_ || dropping_) return;
    set_global_position(get_global_mouse_position());
    update_touched_points();
}

void AscensionFigure::update_touched_points() {
    if (points == nullptr) return;
    const engine::Vector2 at = get_global_position();
    for (AscensionStandPoint* p : *points) {
        // A zone that closes under the figure counts as left, which keeps the touched() and left()
        // calls paired.
        const bool inside = p->is_zone_open() && p->zone_contains(at);
        auto it = std::find(points_touched_.begin(), points_touched_.end(), p);
        if (inside && it == points_touched_.end()) {
            points_touched_.push_back(p);
            p->touched();
        } else if (!inside && it != points_touched_.end()) {
            points_touched_.erase(it);
            p->left();
        }
    }
}

engine::Task AscensionFigure::drop_task() {
    // During this frame dropping_ stops _process from moving the figure, and carried_ still keeps
    // it unpickable.
    co_await engine::next_frame();
    const engine::Vector2 at = get_global_position();
    carried_ = false;
    dropping_ = false;
    AscensionFigure* swap = nullptr;
    float best = std::numeric_limits<float>::max();
    if (figures != nullptr) {
        for (AscensionFigure* other : *figures) {
            if (other == this || !other->is_pickable()) continue;
            const float d = (other->get_global_position() - at).length();
            if (d <= SWAP_RADIUS && d < best) {
                best = d;
                swap = other;
            }
        }
    }
    if (swap != nullptr) {
        AscensionStandPoint* old_home = position_node;
        position_node = swap->position_node;
        swap->position_node = old_home;
        // pick_up had freed this point; it now belongs to the other figure, so it is marked as
        // taken again.
        if (old_home != nullptr) old_home->occupied = true;
        swap->walk_home();
    } else {
        AscensionStandPoint* target = nullptr;
        best = std::numeric_limits<float>::max();
        for (AscensionStandPoint* p : points_touched_) {
            // The figure's own former home can win here too, since pick_up freed it. With no
            // candidate, position_node stays as it was and the figure walks back.
            if (!p->is_zone_open() || p->occupied) continue;
            const float d = (p->get_global_position() - at).length();
            if (d < best) {
                best = d;
                target = p;
            }
        }
        if (target != nullptr) position_node = target;
    }
    for (AscensionStandPoint* p : points_touched_)
        p->left();
    points_touched_.clear();
    if (position_node != nullptr) position_node->occupied = true;
    set_z_index(0);
    // Listeners run once the home is settled and carried_ is cleared, but before this figure's own
    // walk starts.
    dropped.emit();
    walk_home();
}

} // namespace game
