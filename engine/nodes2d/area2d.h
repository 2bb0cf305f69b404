#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/node2d.h"

namespace engine {

class PhysicsSpace2D;

// A region made of its CollisionShape2D children that notices other areas overlapping it (no
// bodies, no physics). Area A detects area B when A is monitoring, B is monitorable and A's
// collision_mask shares a bit with B's collision_layer.
//
// Overlaps are worked out by the tree's PhysicsSpace2D once per fixed tick, at the start of the
// tick: a move, a new shape or a monitoring toggle shows in get_overlapping_areas() and the
// `area_entered` / `area_exited` signals at the next tick. When an area leaves the tree, the areas
// that saw it get `area_exited` at once, and its own overlaps are forgotten without signals.
class Area2D : public Node2D {
public:
    static constexpr int MAX_LAYER = 32;

    Area2D();
    explicit Area2D(std::string name);
    ~Area2D() override;
    const char* get_class_name() const override { return "Area2D"; }

    void set_monitoring(bool monitoring);
    bool is_monitoring() const { return monitoring_; }
    void set_monitorable(bool monitorable);
    bool is_monitorable() const { return monitorable_; }

    void set_collision_layer(uint32_t layer);
    uint32_t get_collision_layer() const { return collision_layer_; }
    void set_collision_mask(uint32_t mask);
    uint32_t get_collision_mask() const { return collision_mask_; }
    // Layer numbers 1..32 (errors outside).
    void set_collision_layer_value(int layer_number, bool value);
    bool get_collision_layer_value(int layer_number) const;
    void set_collision_mask_value(int layer_number, bool value);
    bool get_collision_mask_value(int layer_number) const;

    // The areas seen at the last tick that are still inside the tree, in the order they were found.
    std::vector<Area2D*> get_overlapping_areas() const;
    bool has_overlapping_areas() const { return !get_overlapping_areas().empty(); }
    bool overlaps_area(const Area2D* area) const;

    // Direct CollisionShape2D children that are enabled and have a shape.
    std::vector<CollisionShape2D*> get_active_shapes() const;
    static bool is_active_shape(const CollisionShape2D& shape);

    Signal<Area2D*> area_entered;
    Signal<Area2D*> area_exited;

private:
    friend class PhysicsSpace2D;
    void on_entered();
    void on_exiting();
    // Tells the space that monitoring, monitorable, the layer or the mask changed.
    void flags_changed();
    // What the overlap tick read of the children when it last kept them (keep_read()): each child
    // and, of a shape, its read stamp (0 for another node) and whether it was active, and the
    // number of the space's tick whose shapes they are. While reads_as_kept(tick) holds for the
    // number of the last tick the space kept, the area's shapes are that tick's to the bit. Nothing
    // is kept for an area of more children than KEPT_CHILDREN (it never reads as kept), nor before
    // the first keep_read() in a space.
    static constexpr int KEPT_CHILDREN = 6;
    struct KeptRead {
        const Node* child[KEPT_CHILDREN] = {};
        uint64_t stamp[KEPT_CHILDREN] = {};
        uint64_t tick = 0;
        uint32_t active = 0; // bit k: child k is an active shape
        int count = -1;      // -1: nothing kept
    };
    bool reads_as_kept(uint64_t tick) const;
    void keep_read(uint64_t tick);
    // What is kept still reads as the area does: it stands for a later tick too.
    void keep_read_for(uint64_t tick) { kept_read_.tick = tick; }
    void forget_read() { kept_read_.count = -1; }

    bool monitoring_ = true;
    bool monitorable_ = true;
    uint32_t collision_layer_ = 1;
    uint32_t collision_mask_ = 1;
    std::vector<WeakRef<Area2D>> overlaps_;
    PhysicsSpace2D* space_ = nullptr;
    KeptRead kept_read_;
};

} // namespace engine
