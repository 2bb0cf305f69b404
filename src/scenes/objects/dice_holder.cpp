/*
 * Runs a small 3D dice world and draws its dice as flat sprites on the 2D battlefield. Dice are
 * children of the table node and unit proxies of the spawn parent; both are found from their
 * physics body through the owners_ map, which holds them weakly. Each physics tick moves the dice,
 * steps the world and then passes new contacts to the dice. One camera ties the two spaces
 * together: display points are projected into the world to place proxies, and die positions are
 * projected back for drawing.
 */
#include "scenes/objects/dice_holder.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes2d/canvas_drawer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/task.h"
#include "scenes/characters/character.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_collider.h"
#include "scenes/objects/dice_rolling.h"
#include "scenes/objects/die.h"

namespace game {

void DiceHolder::set_audio(AudioManagerInterface* audio) {
    table_->audio = audio;
}

void DiceHolder::set_game_state(GameManager* game) {
    table_->game = game;
}

void DiceHolder::set_random(RNG* rng) {
    table_->rng = rng;
}

using engine::DiceWorld;
using engine::Vec3;
using engine::Vector2;

DiceHolder::DiceHolder() : engine::Node2D("DiceHolder") {
    camera_3d.position = Vec3(0.0f, 10.5f, 0.0f);
    table_ = create_child<DiceRolling>();
    spawn_parent_ = create_child<engine::Node>("Proxies");
    build_table();
    set_physics_process(true);
    set_process(true);
}

// Children left to the Node2D base would be destroyed only after this class's own members, the
// world among them, so both branches are taken off and freed here.
DiceHolder::~DiceHolder() {
    // The dice and proxies leave the world before it goes.
    remove_child(table_).reset();
    remove_child(spawn_parent_).reset();
}

void DiceHolder::build_table() {
    const float t = 1.0f;
    // Sizes are half extents, so a box is centred one half extent beyond the face it offers. The
    // floor, 1 thick each way and centred at y = -1, has its top at y = 0.
    table_bodies_.push_back(
        world_.add_box(Vec3(TABLE_HALF_X + t, t, TABLE_HALF_Z + t), 0.0f, Vec3(0.0f, -t, 0.0f), 0.7f, 0.3f));
    // The walls are centred at their half height and so reach from y = 0 to 2 * WALL_HEIGHT. Their
    // inner faces lie exactly at TABLE_HALF_X and TABLE_HALF_Z.
    const float h = WALL_HEIGHT;
    table_bodies_.push_back(
        world_.add_box(Vec3(t, h, TABLE_HALF_Z + t), 0.0f, Vec3(TABLE_HALF_X + t, h, 0.0f), 0.3f, 0.6f));
    table_bodies_.push_back(
        world_.add_box(Vec3(t, h, TABLE_HALF_Z + t), 0.0f, Vec3(-TABLE_HALF_X - t, h, 0.0f), 0.3f, 0.6f));
    table_bodies_.push_back(
        world_.add_box(Vec3(TABLE_HALF_X + t, h, t), 0.0f, Vec3(0.0f, h, TABLE_HALF_Z + t), 0.3f, 0.6f));
    table_bodies_.push_back(
        world_.add_box(Vec3(TABLE_HALF_X + t, h, t), 0.0f, Vec3(0.0f, h, -TABLE_HALF_Z - t), 0.3f, 0.6f));
    // The lid's underside lies at LID_HEIGHT, the same height that on_table checks against.
    table_bodies_.push_back(world_.add_box(Vec3(TABLE_HALF_X + t, t, TABLE_HALF_Z + t), 0.0f,
                                           Vec3(0.0f, LID_HEIGHT + t, 0.0f), 0.3f, 0.6f));
}

bool DiceHolder::on_table(const Vec3& p) {
    // A die's centre stays at least its half size inside; the margin allows for contact slop.
    constexpr float margin = 0.5f;
    return std::abs(p.x) <= TABLE_HALF_X + margin && std::abs(p.z) <= TABLE_HALF_Z + margin &&
           p.y >= -margin && p.y <= LID_HEIGHT + margin;
}

void DiceHolder::_enter_tree() {
    if (!faces_) faces_ = baked_texture(*this, FACES_TEXTURE);
    show();
}

// Registering a body again replaces its owner. The reference is weak, so an entry keeps nobody
// alive.
void DiceHolder::register_body(DiceWorld::BodyId body, engine::Object* owner) {
    if (auto it = owners_.find(body); it != owners_.end()) {
        it->second = engine::WeakRef<engine::Object>(owner);
        return;
    }
    if (spare_owners_.empty()) {
        owners_.emplace(body, engine::WeakRef<engine::Object>(owner));
        return;
    }
    // Reuses a map node that unregister_body put aside, which saves an allocation. A node handle's
    // key may be changed while it is outside the map, and the insert cannot collide because the
    // lookup above found no such body.
    auto entry = std::move(spare_owners_.back());
    spare_owners_.pop_back();
    entry.key() = body;
    entry.mapped() = engine::WeakRef<engine::Object>(owner);
    owners_.insert(std::move(entry));
}

// An unknown body is ignored. The weak reference is cleared before the node is stored, so a spare
// holds nothing of its old owner.
void DiceHolder::unregister_body(DiceWorld::BodyId body) {
    auto entry = owners_.extract(body);
    if (entry.empty()) return;
    entry.mapped() = engine::WeakRef<engine::Object>();
    spare_owners_.push_back(std::move(entry));
}

// Null covers three cases alike: the body is not registered, its owner is gone, or the owner is
// something else, such as a die.
CharCollider* DiceHolder::proxy_of(DiceWorld::BodyId body) const {
    auto it = owners_.find(body);
    return it != owners_.end() ? dynamic_cast<CharCollider*>(it->second.get()) : nullptr;
}

Die* DiceHolder::die_of(DiceWorld::BodyId body) const {
    auto it = owners_.find(body);
    return it != owners_.end() ? dynamic_cast<Die*>(it->second.get()) : nullptr;
}

Vec3 DiceHolder::world_point_for_screen(Vector2 screen_point) const {
    return world_point_for_display(get_global_transform_with_canvas().xform_inv(screen_point));
}

// Scales a display point to the camera's viewport, then projects it to depth_from_camera. With a
// container 480 wide and a viewport 240 wide, x = 100 becomes 50. While the container has no size
// the point is used unscaled.
Vec3 DiceHolder::world_point_for_display(Vector2 display) const {
    Vector2 view = display;
    if (container_size.x > 0.0f && container_size.y > 0.0f)
        view = Vector2(display.x * camera_3d.viewport_width / container_size.x,
                       display.y * camera_3d.viewport_height / container_size.y);
    return camera_3d.project_position(view.x, view.y, static_cast<float>(depth_from_camera));
}

// Goes the opposite way to world_point_for_screen, from viewport to display to screen. A viewport
// without size would mean dividing by zero, so the holder's own origin is returned instead.
Vector2 DiceHolder::get_screen_pos_from_3d(const Vec3& point) const {
    const engine::Transform2D canvas = get_global_transform_with_canvas();
    if (camera_3d.viewport_width <= 0.0f || camera_3d.viewport_height <= 0.0f) return canvas.origin;
    const auto [px, py] = camera_3d.unproject_position(point);
    const Vector2 display(px * container_size.x / camera_3d.viewport_width,
                          py * container_size.y / camera_3d.viewport_height);
    return canvas.xform(display);
}

CharCollider* DiceHolder::place_proxy(Character* unit, Vector2 local_point) {
    if (unit == nullptr) return nullptr;
    // Proxies of units gone from play are cleared as new ones come, so that a battle without dice
    // keeps no more of them than it has units.
    sweep_proxies();
    // The unit and the holder are seen through the same camera: the unit's point in the holder's own
    // frame is where it shows on the display, whatever the camera's shake (a look) does to the screen.
    const Vector2 display =
        get_global_transform().affine_inverse().xform(unit->get_global_transform().xform(local_point));
    // The owner and the place are set before add_child, so the proxy has both when it enters the
    // tree.
    auto proxy = std::make_unique<CharCollider>();
    proxy->collider_owner = unit;
    proxy->place(this, world_point_for_display(display));
    return spawn_parent_->add_child(std::move(proxy));
}

// Null does not mean failure for a boss: its proxy is placed a frame later, and the caller gets no
// pointer to it.
CharCollider* DiceHolder::spawn_3d_at_2d_node(Character* unit, Vector2 local_point) {
    if (unit == nullptr) return nullptr;
    if (unit->is_boss) {
        // The task outlives this call, so it takes a weak reference and the present id, by which
        // it can tell a unit that was freed or reused in the meantime.
        start_task(_spawn_boss_proxy(engine::WeakRef<Character>(unit), local_point, unit->character_id));
        return nullptr;
    }
    return place_proxy(unit, local_point);
}

engine::Task DiceHolder::_spawn_boss_proxy(engine::WeakRef<Character> unit, Vector2 local_point, int64_t id) {
    co_await engine::next_frame();
    // A boss that went within that frame gets no proxy; one still entering play gets it.
    Character* boss = unit.get();
    if (boss == nullptr || boss->is_queued_for_deletion() || boss->character_id != id ||
        boss->current_health <= 0.0)
        co_return;
    place_proxy(boss, local_point);
}

// Proxies already being removed are skipped, so that remove_later is not called on them again.
void DiceHolder::sweep_proxies() {
    // Walked in place: a proxy taken off is freed at the end of the frame, so the list holds still.
    for (int i = 0; i < spawn_parent_->get_child_count(); ++i)
        if (auto* p = dynamic_cast<CharCollider*>(spawn_parent_->get_child(i));
            p != nullptr && !p->is_removing() && !p->stands_for_live_owner())
            p->remove_later();
}

// The order matters: stale proxies go first, the dice get their tick, the world moves, and
// contacts and limits are handled on the result.
void DiceHolder::step_dice(double delta) {
    dice_.clear();
    for (int i = 0; i < table_->get_child_count(); ++i)
        if (auto* d = dynamic_cast<Die*>(table_->get_child(i)); d != nullptr && !d->is_queued_for_deletion())
            dice_.push_back(d);
    // With no dice the world is not stepped at all. Stale proxies then wait for the next
    // place_proxy or the next die.
    if (dice_.empty()) return;
    // A proxy gone stale since the last tick deflects no die.
    sweep_proxies();
    for (Die* d : dice_)
        d->physics_tick(delta);
    world_.step(delta);
    // Contacts are told after the step, with each die's velocity from before it.
    started_.assign(world_.contacts_started().begin(), world_.contacts_started().end());
    // This walks a copy, so a handler that changes the world cannot disturb the loop. Either side
    // of a pair may be the die, so both are tried; when two dice meet, each is told of the other.
    for (const auto& [a, b] : started_) {
        if (Die* d = die_of(a)) d->_on_body_entered(b);
        if (Die* d = die_of(b)) d->_on_body_entered(a);
    }
    for (Die* d : dice_) {
        d->cap_speed();
        // A die that got outside the box is sent straight to its fade-out handler instead of
        // waiting for the timer. Frozen dice are left alone.
        if (!d->is_frozen() && !on_table(world_.get_position(d->get_body()))) d->_on_fadeout_timer_timeout();
    }
}

void DiceHolder::_physics_process(double delta) {
    step_dice(delta);
}

void DiceHolder::_process(double) {
    if (table_->get_child_count() > 0) queue_redraw();
}

void DiceHolder::_draw(engine::CanvasDrawer& drawer) {
    // Projected positions are in screen coordinates, while drawing happens in the holder's own, so
    // each one is taken back through this inverse.
    const engine::Transform2D inv = get_global_transform_with_canvas().affine_inverse();
    for (int i = 0; i < table_->get_child_count(); ++i) {
        auto* d = dynamic_cast<Die*>(table_->get_child(i));
        if (d == nullptr || d->world() == nullptr) continue;
        const Vec3 p = d->world()->get_position(d->get_body());
        const Vector2 at = inv.xform(get_screen_pos_from_3d(p));
        // The scale depends on the distance below the camera: with the camera at 10.5, a die at y
        // = 0.5 is 10 away, and a higher die is drawn larger. The maximum guards against dividing
        // by a viewport height of zero.
        const float ppu = camera_3d.pixels_per_unit(camera_3d.position.y - p.y) * container_size.y /
                          std::max(camera_3d.viewport_height, 1.0f);
        const float size = 2.0f * Die::HALF_SIZE * ppu * static_cast<float>(d->shown_scale());
        const auto axes = d->world()->get_axes(d->get_body());
        // Only the turn about the vertical is drawn, taken from the die's first axis seen from
        // above: (1, 0, 0) gives 0 and (0, 0, 1) a quarter turn.
        const float yaw = std::atan2(axes[0].z, axes[0].x);
        // The shadow is drawn before the transform is set, so it lies under the die and its offset
        // does not turn with it.
        drawer.draw_circle(at + Vector2(1.0f, 2.0f), size * 0.55f, engine::Color(0.0f, 0.0f, 0.0f, 0.35f));
        drawer.draw_set_transform(at, yaw);
        const engine::Rect2 rect(-size / 2.0f, -size / 2.0f, size, size);
        const engine::Color tint =
            d->flashing() ? engine::Color(1.0f, 1.0f, 0.6f, 1.0f) : engine::Color::white();
        if (faces_) {
            // Faces count from 1 and strip frames from 0, so face 1 uses frame 0.
            drawer.draw_texture_rect_region(
                faces_, rect, strip_frame(faces_, static_cast<int>(d->get_top_face_index()) - 1, FACE_PIXELS),
                tint);
        } else {
            drawer.draw_rect(rect, tint);
        }
        // Back to the plain transform, or the next die's shadow would be moved and turned with
        // this die.
        drawer.draw_set_transform(Vector2());
    }
}

} // namespace game
