#include "engine/nodes2d/physics_space2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/weak_ref.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/tree_local.h"
#include "engine/scene/scene_tree.h"

namespace engine {

using WorldShape = WorldShape2D;

// An overlap that began or ended at a tick, told once all are known.
struct PhysicsSpace2D::OverlapEvent {
    WeakRef<Area2D> area;
    WeakRef<Area2D> other;
    bool entered;
};

// What the last tick found: the areas by id, their flags and shapes, and the pairs.
struct PhysicsSpace2D::LastTick {
    std::vector<uint64_t> ids;
    std::vector<uint32_t> watch, seen;
    std::vector<WorldShape> shapes;
    std::vector<size_t> first;
    std::vector<std::pair<size_t, size_t>> hits;
};

namespace {

// The same shapes to the bit: two areas whose shapes are all the same to the bit as at the last tick
// overlap as they did then.
bool same_bits(const WorldShape* a, const WorldShape* b, size_t count) {
    return count == 0 || std::memcmp(a, b, count * sizeof(WorldShape)) == 0;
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
        if (Area2D::is_active_shape(*shape)) out.push_back(shape->get_world_shape_kept());
    }
}

// Working lists of the physics tick and the queries, kept between calls so a tick allocates nothing
// once they have grown to the battle's size.
struct Scratch {
    // An area in the sweep: its left edge (in `order`) or right edge (in the open lists), and its number.
    struct Edge {
        float x;
        size_t area;
    };
    std::vector<WorldShape> shapes;
    std::vector<size_t> first; // shapes of area i: [first[i], first[i + 1])
    std::vector<Rect2> bounds;
    std::vector<WeakRef<Area2D>> now;
    std::vector<Edge> order, open, open_quiet;
    std::vector<size_t> odd;
    // Areas with shapes, those of them that watch others, and those of them that changed.
    std::vector<size_t> shaped, watchers, changed;
    std::vector<std::pair<size_t, size_t>> hits, grouped, merged;
    std::vector<size_t> group_start, group_fill;
    // unchanged[i]: area i takes part as at the last tick (same flags, shapes the same to the bit).
    std::vector<uint8_t> unchanged;
    std::vector<size_t> from_last; // area number at the last tick -> now (NOT_HERE when it left)
    std::vector<size_t> from_now;  // area number now -> at the last tick (NOT_HERE when it came since)
    bool same_areas = false;       // the last tick's areas: each has its number still (the lists unused)
    size_t now_to_last(size_t i) const { return same_areas ? i : from_now[i]; }
    size_t last_to_now(size_t p) const { return same_areas ? p : from_last[p]; }
    // kept[i]: area i takes part and its children read as the last tick kept them (its shapes are
    // the last tick's to the bit). Written for the areas that take part only: an area that takes
    // none has no shapes, which are the same whatever kept says.
    std::vector<uint8_t> kept;
};

constexpr size_t NOT_HERE = ~size_t(0);

// Sorts the (area, area it sees) pairs as std::sort would, in time linear in their number and the
// areas': counted into one group per seeing area, then each group, a handful of pairs, sorted. The
// first `carried` pairs are sorted already (those of the last tick): only the others are sorted, then
// the two runs merged.
void sort_hits(Scratch& scratch, size_t areas, size_t carried) {
    std::vector<std::pair<size_t, size_t>>& hits = scratch.hits;
    std::vector<std::pair<size_t, size_t>>& grouped = scratch.grouped;
    std::vector<size_t>& start = scratch.group_start;
    std::vector<size_t>& fill = scratch.group_fill;
    const size_t fresh = hits.size() - carried;
    if (fresh == 0) return;
    const auto tail = hits.begin() + static_cast<std::ptrdiff_t>(carried);
    std::vector<std::pair<size_t, size_t>>& merged = scratch.merged;
    // A few new pairs among many areas: sorted as they are, without counting over every area.
    if (fresh * 16 < areas) {
        std::sort(tail, hits.end());
        if (carried == 0) return;
        merged.resize(hits.size());
        std::merge(hits.begin(), tail, tail, hits.end(), merged.begin());
        hits.swap(merged);
        return;
    }
    start.assign(areas + 1, 0);
    for (auto it = tail; it != hits.end(); ++it)
        ++start[it->first + 1];
    for (size_t i = 1; i <= areas; ++i)
        start[i] += start[i - 1];
    fill.assign(start.begin(), start.end() - 1);
    grouped.resize(fresh);
    for (auto it = tail; it != hits.end(); ++it)
        grouped[fill[it->first]++] = *it;
    for (size_t i = 0; i < areas; ++i)
        if (start[i + 1] - start[i] > 1)
            std::sort(grouped.begin() + static_cast<std::ptrdiff_t>(start[i]),
                      grouped.begin() + static_cast<std::ptrdiff_t>(start[i + 1]));
    if (carried == 0) {
        hits.swap(grouped);
        return;
    }
    merged.resize(hits.size());
    std::merge(hits.begin(), tail, grouped.begin(), grouped.end(), merged.begin());
    hits.swap(merged);
}

Scratch& tick_scratch() {
    thread_local Scratch scratch;
    return scratch;
}

// Before step one: each area's number at the last tick (now_to_last, NOT_HERE for one that came
// since) and each area of the last tick's number now (last_to_now, NOT_HERE for one that left). Both
// lists keep the order the areas came in, and ids grow with it. The same areas keep their numbers.
void map_to_last(const std::vector<uint64_t>& ids, const PhysicsSpace2D::LastTick& last, bool same_areas,
                 Scratch& scratch) {
    scratch.same_areas = same_areas;
    if (same_areas) return;
    const size_t n = ids.size();
    std::vector<size_t>& from_now = scratch.from_now;
    std::vector<size_t>& from_last = scratch.from_last;
    from_now.assign(n, NOT_HERE);
    from_last.assign(last.ids.size(), NOT_HERE);
    size_t p = 0;
    for (size_t i = 0; i < n; ++i) {
        while (p < last.ids.size() && last.ids[p] < ids[i])
            ++p;
        if (p == last.ids.size()) break;
        if (last.ids[p] != ids[i]) continue;
        from_now[i] = p;
        from_last[p] = i;
    }
}

// Step one of a tick: the world shapes of the areas that take part (`part`, in order), with each
// area's bounds. An area whose children read as the last tick kept them (scratch.kept) has the last
// tick's shapes to the bit: they are copied rather than placed again.
void gather_shapes(const std::vector<Area2D*>& areas, const std::vector<size_t>& part,
                   const PhysicsSpace2D::LastTick& last, Scratch& scratch) {
    const size_t n = areas.size();
    std::vector<WorldShape>& all = scratch.shapes;
    std::vector<size_t>& first = scratch.first;
    std::vector<Rect2>& bounds = scratch.bounds;
    all.clear();
    // Every entry of first is written below; bounds are read only for areas with shapes, which write
    // theirs.
    first.resize(n + 1);
    bounds.resize(n);
    size_t next = 0; // the first area whose entry of first is not written yet
    for (const size_t i : part) {
        std::fill(first.begin() + static_cast<std::ptrdiff_t>(next),
                  first.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.size());
        next = i + 1;
        if (const size_t p = scratch.now_to_last(i); scratch.kept[i] && p != NOT_HERE)
            all.insert(all.end(), last.shapes.begin() + static_cast<std::ptrdiff_t>(last.first[p]),
                       last.shapes.begin() + static_cast<std::ptrdiff_t>(last.first[p + 1]));
        else
            append_world_shapes(*areas[i], all);
        for (size_t k = first[i]; k < all.size(); ++k)
            bounds[i] = k == first[i] ? all[k].bounds : bounds[i].merge(all[k].bounds);
    }
    std::fill(first.begin() + static_cast<std::ptrdiff_t>(next), first.end(), all.size());
}

// Between steps one and two: which areas take part as at the last tick, and the pairs of two such
// areas that the last tick found, in today's numbering, into scratch.hits. True (and no pairs made)
// when the tick is the last one again: the same areas, each with the same flags and shapes to the bit.
// While no area came, left or changed its flags (!lists_changed), the areas that take no part are
// the same ones as at the last tick, without shapes then and now: only those of `part` are looked at.
bool carry_over(bool same_areas, bool lists_changed, const std::vector<size_t>& part,
                const std::vector<uint32_t>& watch, const std::vector<uint32_t>& seen,
                const PhysicsSpace2D::LastTick& last, Scratch& scratch) {
    const size_t n = watch.size();
    std::vector<uint8_t>& unchanged = scratch.unchanged;
    unchanged.assign(n, 0);
    scratch.hits.clear();
    bool all_same = same_areas;
    const auto compare = [&](size_t i) {
        const size_t p = scratch.now_to_last(i);
        if (p == NOT_HERE) return;
        const size_t count = scratch.first[i + 1] - scratch.first[i];
        const bool same = watch[i] == last.watch[p] && seen[i] == last.seen[p] &&
                          count == last.first[p + 1] - last.first[p] &&
                          (scratch.kept[i] || same_bits(scratch.shapes.data() + scratch.first[i],
                                                        last.shapes.data() + last.first[p], count));
        all_same = all_same && same;
        // An area without shapes has no pairs now, whatever it had.
        unchanged[i] = same && count != 0 ? 1 : 0;
    };
    if (lists_changed) {
        for (size_t i = 0; i < n; ++i)
            compare(i);
    } else {
        for (const size_t i : part)
            compare(i);
    }
    if (all_same) return true;
    for (const auto& [a, b] : last.hits) {
        const size_t na = scratch.last_to_now(a), nb = scratch.last_to_now(b);
        if (na != NOT_HERE && nb != NOT_HERE && unchanged[na] && unchanged[nb])
            scratch.hits.emplace_back(na, nb);
    }
    return false;
}

// Step two: every (area, area it sees) pair whose shapes overlap, into scratch.hits, sorted. The
// pairs of two unchanged areas are in scratch.hits already (they overlap as they did at the last tick)
// and are not tested again.
// Pairs whose bounds may meet are found by a sweep along x: areas in order of their left edge, each
// compared with those still open (whose right edge it has not passed). The overlap test is
// symmetric, so each pair is tested once for both directions. Bounds that are not finite cannot be
// ordered; such areas are compared with every other.
// Area i sees area j when watch[i] & seen[j] is not zero.
void find_hits(const std::vector<uint32_t>& watch, const std::vector<uint32_t>& seen, Scratch& scratch) {
    const size_t n = watch.size();
    const std::vector<WorldShape>& all = scratch.shapes;
    const std::vector<size_t>& first = scratch.first;
    const std::vector<Rect2>& bounds = scratch.bounds;
    const std::vector<uint8_t>& unchanged = scratch.unchanged;
    const auto empty = [&](size_t i) { return first[i] == first[i + 1]; };
    const auto shapes_overlap = [&](size_t i, size_t j) {
        if (!bounds_overlap(bounds[i], bounds[j])) return false;
        for (size_t ka = first[i]; ka < first[i + 1]; ++ka)
            for (size_t kb = first[j]; kb < first[j + 1]; ++kb)
                if (overlap(all[ka], all[kb])) return true;
        return false;
    };
    std::vector<Scratch::Edge>& order = scratch.order;
    std::vector<Scratch::Edge>& open = scratch.open;             // open areas that watch others
    std::vector<Scratch::Edge>& open_quiet = scratch.open_quiet; // open areas that watch none
    std::vector<size_t>& odd = scratch.odd;
    std::vector<std::pair<size_t, size_t>>& hits = scratch.hits; // holds the carried pairs already
    order.clear();
    open.clear();
    open_quiet.clear();
    odd.clear();
    const auto finite = [](const Rect2& r) {
        return std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.size.x) &&
               std::isfinite(r.size.y) && std::isfinite(r.position.x + r.size.x) &&
               std::isfinite(r.position.y + r.size.y);
    };
    std::vector<size_t>& shaped = scratch.shaped;
    std::vector<size_t>& watchers = scratch.watchers;
    std::vector<size_t>& changed = scratch.changed;
    shaped.clear();
    watchers.clear();
    changed.clear();
    for (size_t i = 0; i < n; ++i) {
        if (empty(i)) continue;
        shaped.push_back(i);
        if (watch[i] != 0) watchers.push_back(i);
        if (!unchanged[i]) changed.push_back(i);
    }
    if (changed.empty()) return; // the carried pairs are all, in order
    const size_t carried = hits.size();
    const auto test_pair = [&](size_t i, size_t j) {
        if (unchanged[i] && unchanged[j]) return; // carried over from the last tick
        const bool i_sees_j = (watch[i] & seen[j]) != 0, j_sees_i = (watch[j] & seen[i]) != 0;
        if ((!i_sees_j && !j_sees_i) || !shapes_overlap(i, j)) return;
        if (i_sees_j) hits.emplace_back(i, j);
        if (j_sees_i) hits.emplace_back(j, i);
    };
    // Most ticks a few areas moved among many that stand still: each of those few is tested against
    // every other area with shapes (two changed ones once), which costs less than sorting them all.
    // One that watches none can only be seen, by an area that watches: it is tested against those.
    if (changed.size() * 8 <= shaped.size()) {
        for (const size_t c : changed)
            for (const size_t j : watch[c] != 0 ? shaped : watchers)
                if (j != c && (unchanged[j] || j > c)) test_pair(c, j);
        sort_hits(scratch, n, carried);
        return;
    }
    for (const size_t i : shaped) {
        if (finite(bounds[i]))
            order.push_back(Scratch::Edge{bounds[i].position.x, i});
        else
            odd.push_back(i);
    }
    std::sort(order.begin(), order.end(), [](const Scratch::Edge& a, const Scratch::Edge& b) {
        return a.x < b.x || (a.x == b.x && a.area < b.area);
    });
    // Two areas that watch none cannot see each other: each area is compared with the open ones that
    // watch, and one that watches with the quiet ones too. The hits are sorted below, so the order the
    // pairs are tested in does not matter.
    for (const Scratch::Edge& edge : order) {
        const size_t k = edge.area;
        const float left = edge.x;
        const auto passed = [left](const Scratch::Edge& a) { return a.x < left; };
        std::erase_if(open, passed);
        std::erase_if(open_quiet, passed);
        for (const Scratch::Edge& a : open)
            test_pair(a.area, k);
        const bool watching = watch[k] != 0;
        if (watching)
            for (const Scratch::Edge& a : open_quiet)
                test_pair(a.area, k);
        (watching ? open : open_quiet).push_back(Scratch::Edge{bounds[k].get_end().x, k});
    }
    for (size_t x = 0; x < odd.size(); ++x) {
        for (const Scratch::Edge& edge : order)
            test_pair(odd[x], edge.area);
        for (size_t y = x + 1; y < odd.size(); ++y)
            test_pair(odd[x], odd[y]);
    }
    sort_hits(scratch, n, carried);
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

uint32_t watching(const Area2D& area) {
    return area.is_monitoring() ? area.get_collision_mask() : 0u;
}

uint32_t seen_as(const Area2D& area) {
    return area.is_monitorable() ? area.get_collision_layer() : 0u;
}

TreeLocal<PhysicsSpace2D>& registry() {
    static TreeLocal<PhysicsSpace2D> spaces;
    return spaces;
}

} // namespace

PhysicsSpace2D::PhysicsSpace2D(SceneTree& tree) : last_(std::make_unique<LastTick>()) {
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
    // An area is in areas_ exactly while its space_ is this space.
    if (area->space_ != this) {
        area->forget_read();
        areas_.push_back(area);
        seeing_.push_back(static_cast<uint32_t>(area->overlaps_.size()));
        ids_.push_back(next_id_++);
        watch_.push_back(watching(*area));
        seen_.push_back(seen_as(*area));
        part_stale_ = true;
        lists_changed_ = true;
    }
    area->space_ = this;
}

void PhysicsSpace2D::remove(Area2D* area) {
    if (const auto it = std::ranges::find(areas_, area); it != areas_.end()) {
        const auto at = it - areas_.begin();
        seeing_.erase(seeing_.begin() + at);
        ids_.erase(ids_.begin() + at);
        watch_.erase(watch_.begin() + at);
        seen_.erase(seen_.begin() + at);
        areas_.erase(it);
        part_stale_ = true;
        lists_changed_ = true;
    }
    area->space_ = nullptr;
    area->overlaps_.clear();
    // The areas that saw it see it leave now, while it still exists.
    std::vector<WeakRef<Area2D>> watchers;
    for (size_t i = 0; i < areas_.size(); ++i) {
        if (seeing_[i] == 0) continue;
        Area2D* other = areas_[i];
        auto it =
            std::ranges::find_if(other->overlaps_, [&](const WeakRef<Area2D>& w) { return w.get() == area; });
        if (it == other->overlaps_.end()) continue;
        other->overlaps_.erase(it);
        --seeing_[i];
        watchers.emplace_back(other);
    }
    const WeakRef<Area2D> gone(area);
    for (const WeakRef<Area2D>& w : watchers)
        if (Area2D* other = w.get(); other && gone) other->area_exited.emit(area);
}

void PhysicsSpace2D::update() {
    const size_t n = areas_.size();
    Scratch& scratch = tick_scratch();
    if (flags_stale_) {
        for (size_t i = 0; i < n; ++i) {
            const uint32_t w = watching(*areas_[i]), s = seen_as(*areas_[i]);
            lists_changed_ = lists_changed_ || w != watch_[i] || s != seen_[i];
            watch_[i] = w;
            seen_[i] = s;
        }
        flags_stale_ = false;
        part_stale_ = true;
    }
    if (part_stale_) {
        // The areas that can take part in an overlap: a monitoring one with a mask, and a monitorable
        // one on a layer that some monitoring area watches.
        uint32_t watched = 0;
        for (uint32_t mask : watch_)
            watched |= mask;
        part_.clear();
        for (size_t i = 0; i < n; ++i)
            if (watch_[i] != 0 || (seen_[i] & watched) != 0) part_.push_back(i);
        part_stale_ = false;
    }
    // The same areas as at the last tick, none moved, changed or toggled: each sees what it saw (its
    // overlaps are the last tick's pairs, kept since), there is nothing to tell, and the last tick
    // stands as it is for the next. Most ticks are such: told by each area's children reading as
    // the last tick kept them, without placing their shapes again.
    const LastTick& last = *last_;
    std::vector<uint8_t>& kept = scratch.kept;
    kept.resize(n); // read for the areas that take part only, each written here
    bool all_kept = true;
    for (const size_t i : part_) {
        kept[i] = areas_[i]->reads_as_kept(kept_tick_) ? 1 : 0;
        all_kept = all_kept && kept[i];
    }
    if (all_kept && !lists_changed_) return;
    const bool same_areas = ids_ == last.ids;
    map_to_last(ids_, last, same_areas, scratch);
    gather_shapes(areas_, part_, last, scratch);
    // What the areas that take part read as now is kept beside the shapes the last tick keeps from
    // here on (this tick's, or the last tick's when they are the same to the bit), under this tick's
    // number; one that takes no part has no shapes there, and what it keeps is of an older tick.
    ++kept_tick_;
    for (const size_t i : part_) {
        if (kept[i])
            areas_[i]->keep_read_for(kept_tick_);
        else
            areas_[i]->keep_read(kept_tick_);
    }
    if (carry_over(same_areas, lists_changed_, part_, watch_, seen_, last, scratch)) {
        lists_changed_ = false;
        return;
    }
    find_hits(watch_, seen_, scratch);
    const std::vector<std::pair<size_t, size_t>>& hits = scratch.hits; // (area, area it sees), sorted
    // Kept for the next tick (the scratch lists are filled anew then).
    lists_changed_ = false;
    last_->ids = ids_;
    last_->watch = watch_;
    last_->seen = seen_;
    last_->shapes.swap(scratch.shapes);
    last_->first.swap(scratch.first);
    last_->hits = hits;

    // Step three: each area's new overlaps against its old ones, told once all are known.
    // The room of the last tick's list is used again (taken while the handlers run, so that a tick they
    // cause has its own).
    std::vector<OverlapEvent> events = std::move(events_);
    events.clear();
    std::vector<WeakRef<Area2D>>& now = scratch.now;
    size_t h = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t from = h;
        while (h < hits.size() && hits[h].first == i)
            ++h;
        // An area that saw nothing and sees nothing is not looked at.
        if (h == from && seeing_[i] == 0) continue;
        Area2D* a = areas_[i];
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
                events.push_back(OverlapEvent{WeakRef<Area2D>(a), old, false});
        for (const WeakRef<Area2D>& fresh : now)
            if (std::ranges::find(a->overlaps_, fresh) == a->overlaps_.end())
                events.push_back(OverlapEvent{WeakRef<Area2D>(a), fresh, true});
        a->overlaps_ = now;
        seeing_[i] = static_cast<uint32_t>(now.size());
    }
    // Handlers may move, toggle, remove or free areas: each event checks both ends first.
    for (const OverlapEvent& e : events) {
        Area2D* a = e.area.get();
        Area2D* b = e.other.get();
        if (!a || !b) continue;
        (e.entered ? a->area_entered : a->area_exited).emit(b);
    }
    events.clear();
    if (events.capacity() > events_.capacity()) events_ = std::move(events);
}

std::vector<Area2D*> PhysicsSpace2D::intersect_point(const Vector2& point, uint32_t mask,
                                                     int max_results) const {
    return query(areas_, mask, max_results, [&](const WorldShape& s) { return contains(s, point); });
}

std::vector<Area2D*> PhysicsSpace2D::intersect_shape(const Shape2D& shape, const Transform2D& transform,
                                                     uint32_t mask, int max_results) const {
    const WorldShape probe = WorldShape2D::place(shape, transform);
    if (probe.type == Shape2D::NONE) return {};
    return query(areas_, mask, max_results, [&](const WorldShape& s) { return overlap(probe, s); });
}

} // namespace engine
