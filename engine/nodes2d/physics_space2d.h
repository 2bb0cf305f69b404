#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/shape2d.h"

namespace engine {

class Area2D;
class SceneTree;

// The overlap world of one SceneTree: every Area2D inside the tree. It hooks the tree's
// `physics_frame` signal (the start of each fixed tick) and updates every area's overlaps there,
// then emits the entered / exited signals. Queries look at the areas as they are now.
//
// Shapes take their CollisionShape2D's global transform: a circle's radius grows with the larger
// scale, a rectangle follows rotation and scale. Overlaps need real overlap (shapes that only
// touch do not overlap); a query point on a shape's edge is inside.
class PhysicsSpace2D {
public:
    static constexpr uint32_t ALL_LAYERS = 0xffffffffu;
    static constexpr int DEFAULT_MAX_RESULTS = 32;

    explicit PhysicsSpace2D(SceneTree& tree);
    ~PhysicsSpace2D();
    PhysicsSpace2D(const PhysicsSpace2D&) = delete;
    PhysicsSpace2D& operator=(const PhysicsSpace2D&) = delete;

    // The space of the tree (made on first use).
    static PhysicsSpace2D& for_tree(SceneTree& tree);

    // Areas whose collision_layer shares a bit with mask and that contain the point (canvas
    // coordinates), at most max_results, in the order the areas entered the tree.
    std::vector<Area2D*> intersect_point(const Vector2& point, uint32_t mask = ALL_LAYERS,
                                         int max_results = DEFAULT_MAX_RESULTS) const;
    // Same for a shape placed by a transform.
    std::vector<Area2D*> intersect_shape(const Shape2D& shape, const Transform2D& transform,
                                         uint32_t mask = ALL_LAYERS,
                                         int max_results = DEFAULT_MAX_RESULTS) const;

    // Works out the overlaps and emits the signals (runs at every fixed tick).
    void update();
    const std::vector<Area2D*>& get_areas() const { return areas_; }

    struct LastTick; // what the last tick found (defined with the tick)

private:
    struct OverlapEvent; // an entered or exited signal to emit (defined with the tick)
    friend class Area2D;
    void add(Area2D* area);
    void remove(Area2D* area);
    void flags_changed() { flags_stale_ = true; }

    std::vector<Area2D*> areas_;
    // How many areas areas_[i] saw at the last tick (its overlaps' count), so that the tick and a
    // removal pass over the areas that see nothing without reading them.
    std::vector<uint32_t> seeing_;
    // Kept beside areas_ too, so a tick reads the areas that take part only: the mask of each
    // monitoring area (0 for one that does not monitor) and the layer of each monitorable one (0 for
    // one that is not). Read again from every area at the next tick once one of them changes.
    std::vector<uint32_t> watch_, seen_;
    bool flags_stale_ = false;
    // An area came or left, or one's flags changed, since the last tick kept what it found (while
    // false, ids_, watch_ and seen_ are the last tick's).
    bool lists_changed_ = false;
    // The number of the last tick that kept what it found (the areas' kept reads of it carry it).
    uint64_t kept_tick_ = 0;
    // The areas that can take part in an overlap (their numbers, in order), made again after an area
    // comes, leaves or changes its flags.
    std::vector<size_t> part_;
    bool part_stale_ = false;
    // Each area's id, given as it comes in (so they grow along areas_), and what the last tick found:
    // the pairs of two areas that did not change since are not tested again.
    std::vector<uint64_t> ids_;
    uint64_t next_id_ = 0;
    std::unique_ptr<LastTick> last_;
    // The room of the signals a tick emits, kept for the next tick.
    std::vector<OverlapEvent> events_;
    Connection tick_;
};

} // namespace engine
