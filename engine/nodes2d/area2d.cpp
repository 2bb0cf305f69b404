/*
 * Ties an area to its tree's PhysicsSpace2D and answers questions about the overlaps stored for
 * it. Entering the tree adds the area to the space; leaving it or being destroyed removes it.
 * Setters pass real changes of the flags, layer or mask on to the space. The overlap queries only
 * read overlaps_, while keep_read() and reads_as_kept() form a pair: the first records the
 * children for a tick, the second tells whether that record still describes them.
 */
#include "engine/nodes2d/area2d.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/nodes2d/physics_space2d.h"
#include "engine/scene/scene_tree.h"

namespace engine {

Area2D::Area2D() : Area2D("Area2D") {}

// The default constructor delegates here, so the two signals are connected once per area.
Area2D::Area2D(std::string name) : Node2D(std::move(name)) {
    tree_entered.connect(this, &Area2D::on_entered);
    tree_exiting.connect(this, &Area2D::on_exiting);
}

Area2D::~Area2D() {
    if (space_) space_->remove(this);
}

void Area2D::on_entered() {
    PhysicsSpace2D::for_tree(*get_tree()).add(this);
}

void Area2D::on_exiting() {
    if (space_) space_->remove(this);
}

// Outside a space this does nothing; the new values simply stay in the members.
void Area2D::flags_changed() {
    if (space_) space_->flags_changed();
}

void Area2D::set_monitoring(bool monitoring) {
    if (monitoring_ == monitoring) return;
    monitoring_ = monitoring;
    flags_changed();
}

void Area2D::set_monitorable(bool monitorable) {
    if (monitorable_ == monitorable) return;
    monitorable_ = monitorable;
    flags_changed();
}

void Area2D::set_collision_layer(uint32_t layer) {
    if (collision_layer_ == layer) return;
    collision_layer_ = layer;
    flags_changed();
}

void Area2D::set_collision_mask(uint32_t mask) {
    if (collision_mask_ == mask) return;
    collision_mask_ = mask;
    flags_changed();
}

namespace {
// Guards the shifts by layer_number - 1: a number in 1..32 gives a shift of 0..31, and anything
// else would be undefined for a 32-bit value.
bool check_layer_number(int layer_number) {
    if (layer_number >= 1 && layer_number <= Area2D::MAX_LAYER) return true;
    push_error("Collision layer number {} is out of range (1..{})", layer_number, Area2D::MAX_LAYER);
    return false;
}
// Needs a checked layer_number. Layer 3 is bit value 4, so clearing it in 5 (binary 101) leaves 1.
uint32_t with_bit(uint32_t bits, int layer_number, bool value) {
    const uint32_t bit = 1u << (layer_number - 1);
    return value ? bits | bit : bits & ~bit;
}
} // namespace

void Area2D::set_collision_layer_value(int layer_number, bool value) {
    if (check_layer_number(layer_number))
        set_collision_layer(with_bit(collision_layer_, layer_number, value));
}

bool Area2D::get_collision_layer_value(int layer_number) const {
    return check_layer_number(layer_number) && (collision_layer_ >> (layer_number - 1)) & 1u;
}

void Area2D::set_collision_mask_value(int layer_number, bool value) {
    if (check_layer_number(layer_number)) set_collision_mask(with_bit(collision_mask_, layer_number, value));
}

bool Area2D::get_collision_mask_value(int layer_number) const {
    return check_layer_number(layer_number) && (collision_mask_ >> (layer_number - 1)) & 1u;
}

std::vector<Area2D*> Area2D::get_overlapping_areas() const {
    std::vector<Area2D*> out;
    // The references are weak, so an area freed since it was found yields null and is skipped.
    for (const WeakRef<Area2D>& w : overlaps_)
        if (Area2D* a = w.get(); a && a->is_inside_tree()) out.push_back(a);
    return out;
}

bool Area2D::overlaps_area(const Area2D* area) const {
    if (!area || !area->is_inside_tree()) return false;
    // area is not null here, so an expired reference can't match it.
    return std::ranges::any_of(overlaps_, [&](const WeakRef<Area2D>& w) { return w.get() == area; });
}

// A rectangle with a negative side still counts as active, one with a zero side does not; a circle
// needs a radius above zero.
bool Area2D::is_active_shape(const CollisionShape2D& shape) {
    if (shape.is_disabled()) return false;
    const Shape2D& s = shape.get_shape();
    return (s.type == Shape2D::CIRCLE && s.radius > 0.0f) ||
           (s.type == Shape2D::RECTANGLE && s.size.x != 0.0f && s.size.y != 0.0f);
}

// Children are compared by position, so reordering them also fails. An empty record has count -1,
// which no child count equals, and a matching count keeps k within the arrays.
bool Area2D::reads_as_kept(uint64_t tick) const {
    const int n = get_child_count();
    if (n != kept_read_.count || tick != kept_read_.tick) return false;
    for (int k = 0; k < n; ++k) {
        const Node* child = get_child(k);
        if (child != kept_read_.child[k]) return false;
        const uint64_t stamp = kept_read_.stamp[k];
        // A shape's stamp is never 0; one read as another node is another node still.
        if (!child->is_kind(KIND_COLLISION_SHAPE)) {
            if (stamp != 0) return false;
            continue;
        }
        const auto* shape = static_cast<const CollisionShape2D*>(child);
        // The same stamp: set as then, active as then, and no world shape made since.
        if (shape->read_stamp() != stamp) return false;
        // An inactive shape is excused from the world check.
        if ((kept_read_.active >> k & 1u) != 0 && !shape->world_still_kept()) return false;
    }
    return true;
}

void Area2D::keep_read(uint64_t tick) {
    const int n = get_child_count();
    // With seven children the count becomes -1, and the six entries still filled below are never
    // consulted.
    kept_read_.count = n <= KEPT_CHILDREN ? n : -1;
    kept_read_.tick = tick;
    kept_read_.active = 0;
    for (int k = 0; k < n && k < KEPT_CHILDREN; ++k) {
        const Node* child = get_child(k);
        kept_read_.child[k] = child;
        kept_read_.stamp[k] = 0;
        if (!child->is_kind(KIND_COLLISION_SHAPE)) continue;
        const auto* shape = static_cast<const CollisionShape2D*>(child);
        kept_read_.stamp[k] = shape->read_stamp();
        // Active shapes at children 0 and 2 give 1 | 4 = 5.
        if (is_active_shape(*shape)) kept_read_.active |= 1u << k;
    }
}

std::vector<CollisionShape2D*> Area2D::get_active_shapes() const {
    std::vector<CollisionShape2D*> out;
    for (int i = 0, n = get_child_count(); i < n; ++i) {
        Node* child = get_child(i);
        if (!child->is_kind(KIND_COLLISION_SHAPE)) continue;
        auto* shape = static_cast<CollisionShape2D*>(child);
        if (is_active_shape(*shape)) out.push_back(shape);
    }
    return out;
}

} // namespace engine
