#include "engine/nodes2d/physics_space2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/weak_ref.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/tree_local.h"
#include "engine/scene/scene_tree.h"

namespace engine {

namespace {

// A shape in canvas coordinates.
struct WorldShape {
    Shape2D::Type type = Shape2D::NONE;
    Vector2 center;
    Vector2 ax{1.0f, 0.0f}; // rectangle axes (unit)
    Vector2 ay{0.0f, 1.0f};
    Vector2 half;        // rectangle half extents along ax, ay
    float radius = 0.0f; // circle
    Rect2 bounds;
};

WorldShape to_world(const Shape2D& shape, const Transform2D& t) {
    WorldShape w;
    w.type = shape.type;
    w.center = t.origin;
    const float sx = t.x.length(), sy = t.y.length();
    if (shape.type == Shape2D::CIRCLE) {
        w.radius = std::abs(shape.radius) * std::max(sx, sy);
        w.bounds = Rect2(w.center - Vector2(w.radius, w.radius), Vector2(w.radius, w.radius) * 2.0f);
    } else if (shape.type == Shape2D::RECTANGLE) {
        w.ax = sx > 0.0f ? t.x / sx : Vector2(1, 0);
        w.ay = sy > 0.0f ? t.y / sy : Vector2(0, 1);
        w.half = Vector2(std::abs(shape.size.x) * 0.5f * sx, std::abs(shape.size.y) * 0.5f * sy);
        const Vector2 extent(std::abs(w.ax.x) * w.half.x + std::abs(w.ay.x) * w.half.y,
                             std::abs(w.ax.y) * w.half.x + std::abs(w.ay.y) * w.half.y);
        w.bounds = Rect2(w.center - extent, extent * 2.0f);
    }
    return w;
}

bool bounds_overlap(const Rect2& a, const Rect2& b) {
    return a.position.x <= b.get_end().x && b.position.x <= a.get_end().x && a.position.y <= b.get_end().y &&
           b.position.y <= a.get_end().y;
}

// The point of the rectangle closest to p.
Vector2 closest_on_box(const WorldShape& box, const Vector2& p) {
    const Vector2 d = p - box.center;
    const float lx = std::clamp(d.dot(box.ax), -box.half.x, box.half.x);
    const float ly = std::clamp(d.dot(box.ay), -box.half.y, box.half.y);
    return box.center + box.ax * lx + box.ay * ly;
}

bool overlap(const WorldShape& a, const WorldShape& b) {
    if (!bounds_overlap(a.bounds, b.bounds)) return false;
    if (a.type == Shape2D::CIRCLE && b.type == Shape2D::CIRCLE) {
        const float r = a.radius + b.radius;
        return a.center.distance_squared_to(b.center) < r * r;
    }
    if (a.type == Shape2D::CIRCLE)
        return closest_on_box(b, a.center).distance_squared_to(a.center) < a.radius * a.radius;
    if (b.type == Shape2D::CIRCLE) return overlap(b, a);
    // Two rectangles: separating axis test on the four edge normals.
    const Vector2 axes[4] = {a.ax, a.ay, b.ax, b.ay};
    const Vector2 d = b.center - a.center;
    for (const Vector2& n : axes) {
        const float ra = a.half.x * std::abs(a.ax.dot(n)) + a.half.y * std::abs(a.ay.dot(n));
        const float rb = b.half.x * std::abs(b.ax.dot(n)) + b.half.y * std::abs(b.ay.dot(n));
        if (std::abs(d.dot(n)) >= ra + rb) return false;
    }
    return true;
}

bool contains(const WorldShape& s, const Vector2& p) {
    if (s.type == Shape2D::CIRCLE) return s.center.distance_squared_to(p) <= s.radius * s.radius;
    if (s.type == Shape2D::RECTANGLE) {
        const Vector2 d = p - s.center;
        return std::abs(d.dot(s.ax)) <= s.half.x && std::abs(d.dot(s.ay)) <= s.half.y;
    }
    return false;
}

// Appends the area's active shapes in canvas coordinates.
void append_world_shapes(const Area2D& area, std::vector<WorldShape>& out) {
    for (int i = 0, n = area.get_child_count(); i < n; ++i) {
        const Node* child = area.get_child(i);
        if (!child->is_kind(Node::KIND_COLLISION_SHAPE)) continue;
        const auto* shape = static_cast<const CollisionShape2D*>(child);
        if (Area2D::is_active_shape(*shape))
            out.push_back(to_world(shape->get_shape(), shape->get_global_transform()));
    }
}

// Working lists of the physics tick and the queries, kept between calls so a tick allocates nothing
// once they have grown to the battle's size.
struct Scratch {
    std::vector<WorldShape> shapes;
    std::vector<size_t> first; // shapes of area i: [first[i], first[i + 1])
    std::vector<Rect2> bounds;
    std::vector<WeakRef<Area2D>> now;
    std::vector<size_t> order, open, open_quiet, odd;
    std::vector<std::pair<size_t, size_t>> hits, grouped;
    std::vector<size_t> group_start, group_fill;
};

// Sorts the (area, area it sees) pairs as std::sort would, in time linear in their number and the
// areas': counted into one group per seeing area, then each group, a handful of pairs, sorted.
void sort_hits(Scratch& scratch, size_t areas) {
    std::vector<std::pair<size_t, size_t>>& hits = scratch.hits;
    std::vector<std::pair<size_t, size_t>>& grouped = scratch.grouped;
    std::vector<size_t>& start = scratch.group_start;
    std::vector<size_t>& fill = scratch.group_fill;
    start.assign(areas + 1, 0);
    for (const auto& hit : hits)
        ++start[hit.first + 1];
    for (size_t i = 1; i <= areas; ++i)
        start[i] += start[i - 1];
    fill.assign(start.begin(), start.end() - 1);
    grouped.resize(hits.size());
    for (const auto& hit : hits)
        grouped[fill[hit.first]++] = hit;
    for (size_t i = 0; i < areas; ++i)
        if (start[i + 1] - start[i] > 1)
            std::sort(grouped.begin() + static_cast<std::ptrdiff_t>(start[i]),
                      grouped.begin() + static_cast<std::ptrdiff_t>(start[i + 1]));
    hits.swap(grouped);
}

Scratch& tick_scratch() {
    thread_local Scratch scratch;
    return scratch;
}

// Step one of a tick: the world shapes of the areas that can take part in an overlap (a monitoring
// one with a mask, and a monitorable one on a layer that some monitoring area watches), with each
// area's bounds.
void gather_shapes(const std::vector<Area2D*>& areas, Scratch& scratch) {
    const size_t n = areas.size();
    std::vector<WorldShape>& all = scratch.shapes;
    std::vector<size_t>& first = scratch.first;
    std::vector<Rect2>& bounds = scratch.bounds;
    uint32_t watched = 0;
    for (const Area2D* a : areas)
        if (a->is_monitoring()) watched |= a->get_collision_mask();
    all.clear();
    first.assign(n + 1, 0);
    bounds.assign(n, Rect2());
    for (size_t i = 0; i < n; ++i) {
        first[i] = all.size();
        const Area2D& area = *areas[i];
        const bool takes_part = (area.is_monitoring() && area.get_collision_mask() != 0) ||
                                (area.is_monitorable() && (area.get_collision_layer() & watched) != 0);
        if (!takes_part) continue;
        append_world_shapes(area, all);
        for (size_t k = first[i]; k < all.size(); ++k)
            bounds[i] = k == first[i] ? all[k].bounds : bounds[i].merge(all[k].bounds);
    }
    first[n] = all.size();
}

// Step two: every (area, area it sees) pair whose shapes overlap, into scratch.hits, sorted.
// Pairs whose bounds may meet are found by a sweep along x: areas in order of their left edge, each
// compared with those still open (whose right edge it has not passed). The overlap test is
// symmetric, so each pair is tested once for both directions. Bounds that are not finite cannot be
// ordered; such areas are compared with every other.
void find_hits(const std::vector<Area2D*>& areas, Scratch& scratch) {
    const size_t n = areas.size();
    const std::vector<WorldShape>& all = scratch.shapes;
    const std::vector<size_t>& first = scratch.first;
    const std::vector<Rect2>& bounds = scratch.bounds;
    const auto empty = [&](size_t i) { return first[i] == first[i + 1]; };
    const auto sees = [&](size_t i, size_t j) {
        const Area2D* a = areas[i];
        const Area2D* b = areas[j];
        return a->is_monitoring() && b->is_monitorable() &&
               (a->get_collision_mask() & b->get_collision_layer()) != 0;
    };
    const auto shapes_overlap = [&](size_t i, size_t j) {
        if (!bounds_overlap(bounds[i], bounds[j])) return false;
        for (size_t ka = first[i]; ka < first[i + 1]; ++ka)
            for (size_t kb = first[j]; kb < first[j + 1]; ++kb)
                if (overlap(all[ka], all[kb])) return true;
        return false;
    };
    std::vector<size_t>& order = scratch.order;
    std::vector<size_t>& open = scratch.open;             // open areas that watch others
    std::vector<size_t>& open_quiet = scratch.open_quiet; // open areas that watch none
    std::vector<size_t>& odd = scratch.odd;
    std::vector<std::pair<size_t, size_t>>& hits = scratch.hits;
    order.clear();
    open.clear();
    open_quiet.clear();
    odd.clear();
    hits.clear();
    const auto finite = [](const Rect2& r) {
        return std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.size.x) &&
               std::isfinite(r.size.y) && std::isfinite(r.position.x + r.size.x) &&
               std::isfinite(r.position.y + r.size.y);
    };
    for (size_t i = 0; i < n; ++i) {
        if (empty(i)) continue;
        (finite(bounds[i]) ? order : odd).push_back(i);
    }
    const auto test_pair = [&](size_t i, size_t j) {
        const bool i_sees_j = sees(i, j), j_sees_i = sees(j, i);
        if ((!i_sees_j && !j_sees_i) || !shapes_overlap(i, j)) return;
        if (i_sees_j) hits.emplace_back(i, j);
        if (j_sees_i) hits.emplace_back(j, i);
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const float xa = bounds[a].position.x, xb = bounds[b].position.x;
        return xa < xb || (xa == xb && a < b);
    });
    // Two areas that watch none cannot see each other: each area is compared with the open ones that
    // watch, and one that watches with the quiet ones too. The hits are sorted below, so the order the
    // pairs are tested in does not matter.
    const auto watches = [&](size_t i) {
        return areas[i]->is_monitoring() && areas[i]->get_collision_mask() != 0;
    };
    for (size_t k : order) {
        const float left = bounds[k].position.x;
        const auto passed = [&](size_t a) { return bounds[a].get_end().x < left; };
        std::erase_if(open, passed);
        std::erase_if(open_quiet, passed);
        for (size_t a : open)
            test_pair(a, k);
        const bool watching = watches(k);
        if (watching)
            for (size_t a : open_quiet)
                test_pair(a, k);
        (watching ? open : open_quiet).push_back(k);
    }
    for (size_t x = 0; x < odd.size(); ++x) {
        for (size_t k : order)
            test_pair(odd[x], k);
        for (size_t y = x + 1; y < odd.size(); ++y)
            test_pair(odd[x], odd[y]);
    }
    sort_hits(scratch, n);
}

template <class Test>
std::vector<Area2D*> query(const std::vector<Area2D*>& areas, uint32_t mask, int max_results, Test&& test) {
    std::vector<Area2D*> out;
    if (max_results <= 0) return out;
    thread_local std::vector<WorldShape> shapes;
    for (Area2D* area : areas) {
        if (!(area->get_collision_layer() & mask)) continue;
        shapes.clear();
        append_world_shapes(*area, shapes);
        for (const WorldShape& s : shapes)
            if (test(s)) {
                out.push_back(area);
                break;
            }
        if (int(out.size()) >= max_results) break;
    }
    return out;
}

TreeLocal<PhysicsSpace2D>& registry() {
    static TreeLocal<PhysicsSpace2D> spaces;
    return spaces;
}

} // namespace

PhysicsSpace2D::PhysicsSpace2D(SceneTree& tree) {
    tick_ = tree.physics_frame.connect([this] { update(); });
}

PhysicsSpace2D::~PhysicsSpace2D() {
    tick_.disconnect();
    for (Area2D* area : areas_)
        area->space_ = nullptr;
}

PhysicsSpace2D& PhysicsSpace2D::for_tree(SceneTree& tree) {
    return registry().get(tree);
}

void PhysicsSpace2D::add(Area2D* area) {
    if (std::ranges::find(areas_, area) == areas_.end()) areas_.push_back(area);
    area->space_ = this;
}

void PhysicsSpace2D::remove(Area2D* area) {
    std::erase(areas_, area);
    area->space_ = nullptr;
    area->overlaps_.clear();
    // The areas that saw it see it leave now, while it still exists.
    std::vector<WeakRef<Area2D>> watchers;
    for (Area2D* other : areas_) {
        auto it =
            std::ranges::find_if(other->overlaps_, [&](const WeakRef<Area2D>& w) { return w.get() == area; });
        if (it == other->overlaps_.end()) continue;
        other->overlaps_.erase(it);
        watchers.emplace_back(other);
    }
    const WeakRef<Area2D> gone(area);
    for (const WeakRef<Area2D>& w : watchers)
        if (Area2D* other = w.get(); other && gone) other->area_exited.emit(area);
}

void PhysicsSpace2D::update() {
    const size_t n = areas_.size();
    Scratch& scratch = tick_scratch();
    gather_shapes(areas_, scratch);
    find_hits(areas_, scratch);
    const std::vector<std::pair<size_t, size_t>>& hits = scratch.hits; // (area, area it sees), sorted

    // Step three: each area's new overlaps against its old ones, told once all are known.
    struct Event {
        WeakRef<Area2D> area;
        WeakRef<Area2D> other;
        bool entered;
    };
    std::vector<Event> events;
    std::vector<WeakRef<Area2D>>& now = scratch.now;
    size_t h = 0;
    for (size_t i = 0; i < n; ++i) {
        Area2D* a = areas_[i];
        const size_t from = h;
        while (h < hits.size() && hits[h].first == i)
            ++h;
        // Most areas see what they saw last tick, in the same order (the order of the areas, which
        // only loses or gains members): nothing to tell and nothing to copy.
        bool same = a->overlaps_.size() == h - from;
        for (size_t k = 0; same && k < h - from; ++k)
            same = a->overlaps_[k].get() == areas_[hits[from + k].second];
        if (same) continue;
        now.clear();
        for (size_t k = from; k < h; ++k)
            now.emplace_back(areas_[hits[k].second]);
        for (const WeakRef<Area2D>& old : a->overlaps_)
            if (old && std::ranges::find(now, old) == now.end())
                events.push_back(Event{WeakRef<Area2D>(a), old, false});
        for (const WeakRef<Area2D>& fresh : now)
            if (std::ranges::find(a->overlaps_, fresh) == a->overlaps_.end())
                events.push_back(Event{WeakRef<Area2D>(a), fresh, true});
        a->overlaps_ = now;
    }
    // Handlers may move, toggle, remove or free areas: each event checks both ends first.
    for (const Event& e : events) {
        Area2D* a = e.area.get();
        Area2D* b = e.other.get();
        if (!a || !b) continue;
        (e.entered ? a->area_entered : a->area_exited).emit(b);
    }
}

std::vector<Area2D*> PhysicsSpace2D::intersect_point(const Vector2& point, uint32_t mask,
                                                     int max_results) const {
    return query(areas_, mask, max_results, [&](const WorldShape& s) { return contains(s, point); });
}

std::vector<Area2D*> PhysicsSpace2D::intersect_shape(const Shape2D& shape, const Transform2D& transform,
                                                     uint32_t mask, int max_results) const {
    const WorldShape probe = to_world(shape, transform);
    if (probe.type == Shape2D::NONE) return {};
    return query(areas_, mask, max_results, [&](const WorldShape& s) { return overlap(probe, s); });
}

} // namespace engine
