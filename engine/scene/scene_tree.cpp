#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/deferred_queue.h"
#include "engine/core/log.h"
#include "engine/core/object_db.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input.h"
#include "engine/input/input_event_key.h"
#include "engine/render/render_server.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/scene/tween.h"

namespace engine {

namespace {
SceneTree* g_singleton = nullptr;

// An entry of a per-frame list: a node, a hole (null) or, in the internal list, an asleep node (its
// pointer with the lowest bit set; nodes are aligned, so the bit is free).
constexpr uintptr_t ASLEEP_BIT = 1;
Node* asleep_entry(Node* node) {
    return reinterpret_cast<Node*>(reinterpret_cast<uintptr_t>(node) | ASLEEP_BIT);
}
// The node of an entry that is not a hole, asleep or not.
Node* entry_node(Node* entry) {
    return reinterpret_cast<Node*>(reinterpret_cast<uintptr_t>(entry) & ~ASLEEP_BIT);
}
bool is_asleep_entry(const Node* entry) {
    return (reinterpret_cast<uintptr_t>(entry) & ASLEEP_BIT) != 0;
}

// Calls fn on every entry of a per-frame list in order, skipping holes (and asleep entries, which
// only the internal list has). Only a call can change the list (empty entries, wake or lull them, or
// rebuild it in a nested pass of the same list), so its room and length are read again after each
// call and nowhere else.
template <bool WITH_ASLEEP = false, class F> void walk_list(const std::vector<Node*>& nodes, F&& fn) {
    Node* const* at = nodes.data();
    size_t count = nodes.size();
    for (size_t i = 0; i < count; ++i) {
        Node* n = at[i];
        if (n == nullptr) continue;
        if constexpr (WITH_ASLEEP) {
            if (is_asleep_entry(n)) continue;
        }
        fn(n);
        at = nodes.data();
        count = nodes.size();
    }
}
// Rounds of end-of-frame deletion: nodes queued while others are deleted go in the next round.
constexpr int MAX_DELETE_ROUNDS = 16;
} // namespace

SceneTree::SceneTree()
    : registry_(&SceneRegistry::get_singleton()), input_(&Input::get_singleton()),
      textures_(&TextureCache::get_singleton()), translations_(&TranslationServer::singleton()) {
    if (!g_singleton) g_singleton = this;
    root_ = std::make_unique<Node>("root");
    root_->propagate_enter_tree(this);
    root_->propagate_ready();
}

SceneTree::~SceneTree() {
    scheduler_.cancel_all();
    root_->propagate_cancel_tasks();
    root_->propagate_exit_tree();
    root_->propagate_after_exit_tree();
    scheduler_.cancel_all(); // tasks started by exit callbacks
    delete_queue_.clear();
    scene_graveyard_.clear();
    root_.reset();
    timers_.clear();
    spare_timers_.clear();
    for (auto& tween : tweens_)
        tween->kill();
    tweens_.clear();
    if (g_singleton == this) g_singleton = nullptr;
}

SceneTree* SceneTree::get_singleton() {
    return g_singleton;
}

void SceneTree::set_time_scale(double scale) {
    time_scale_ = std::isfinite(scale) && scale > 0 ? scale : 0.0;
}

void SceneTree::set_game_speed(double speed) {
    game_speed_ = std::isfinite(speed) && speed > 0 ? speed : 0.0;
}

void SceneTree::set_input(Input* input) {
    input_ = input ? input : &Input::get_singleton();
}

void SceneTree::set_scene_registry(SceneRegistry* registry) {
    registry_ = registry ? registry : &SceneRegistry::get_singleton();
}

void SceneTree::set_textures(TextureCache* textures) {
    textures_ = textures ? textures : &TextureCache::get_singleton();
}

void SceneTree::set_translations(TranslationServer* translations) {
    translations_ = translations ? translations : &TranslationServer::singleton();
}

RenderServer* SceneTree::render() const {
    return render_ ? render_ : RenderServer::get_singleton();
}

// --- Frame loop -----------------------------------------------------------------------------------

void SceneTree::set_fixed_logic_step(bool on) {
    if (fixed_logic_step_ == on) return;
    fixed_logic_step_ = on;
    logic_accumulator_ = 0.0;
}

void SceneTree::set_logic_rate(double rate) {
    logic_rate_ = std::isfinite(rate) && rate > 1.0 ? std::min(rate, MAX_LOGIC_RATE) : 1.0;
}

void SceneTree::step(double real_delta) {
    if (in_step_) {
        push_error("SceneTree::step called from inside a frame; ignored");
        return;
    }
    if (!std::isfinite(real_delta) || real_delta < 0) real_delta = 0;
    rate_window_seconds_ += real_delta;
    ++rate_window_frames_;
    if (rate_window_seconds_ >= 1.0 - 1e-9) {
        frames_per_second_ = static_cast<double>(rate_window_frames_) / rate_window_seconds_;
        rate_window_seconds_ = 0.0;
        rate_window_frames_ = 0;
    }
    if (!fixed_logic_step_) {
        step_once(real_delta, real_delta * time_scale_, -1);
        return;
    }
    // Frames per 1/60 s of real time; with time stopped the frames go on at the real rate.
    const bool stopped = time_scale_ <= 0.0;
    const double rate = stopped ? 1.0 : logic_rate_ * time_scale_;
    const int cap = MAX_PHYSICS_STEPS_PER_FRAME * static_cast<int>(std::ceil(logic_rate_));
    // Counted in fixed frames; the tolerance keeps 144 frames of 1/144 s at exactly 60 steps.
    logic_accumulator_ += std::min(real_delta * PHYSICS_TICKS_PER_SECOND * rate, 1e9);
    int frames = static_cast<int>(std::floor(logic_accumulator_ + 1e-6));
    if (frames > cap) {
        frames = cap;
        logic_accumulator_ = 0.0;
    } else {
        logic_accumulator_ = std::max(logic_accumulator_ - frames, 0.0);
    }
    // Each frame's real and engine time follow the time scale it starts at, not the one the drawn frame
    // started at: a slow motion or a stop that begins inside a drawn frame then reads the same clocks
    // however many frames a drawn frame holds.
    for (int i = 0; i < frames && fixed_logic_step_; ++i) {
        const bool stopped_now = time_scale_ <= 0.0;
        const double now_rate = stopped_now ? 1.0 : logic_rate_ * time_scale_;
        step_once(PHYSICS_STEP / now_rate, stopped_now ? 0.0 : PHYSICS_STEP / logic_rate_, 1);
    }
}

void SceneTree::step_once(double real_delta, double engine_delta, int ticks) {
    in_step_ = true;

    ++frame_;
    input_->advance_frame();
    frame_time_.real = real_delta;
    frame_time_.engine = engine_delta;
    frame_time_.game = frame_time_.engine * game_speed_;
    elapsed_.real += frame_time_.real;
    elapsed_.engine += frame_time_.engine;
    elapsed_.game += frame_time_.game;
    frame_started.emit(); // before any other work of the frame (per-frame budgets reset here)

    std::vector<InputEventPtr> events = std::move(input_queue_);
    input_queue_.clear();
    for (const InputEventPtr& e : events)
        dispatch_input(e);

    double tick_delta = engine_delta;
    if (ticks < 0) {
        // Fixed ticks, counted in ticks. The small tolerance keeps a frame of exactly 1/60 s at one
        // tick despite rounding.
        physics_accumulator_ += std::min(real_delta * PHYSICS_TICKS_PER_SECOND, 1e9);
        ticks = static_cast<int>(std::floor(physics_accumulator_ + 1e-6));
        if (ticks > MAX_PHYSICS_STEPS_PER_FRAME) {
            ticks = MAX_PHYSICS_STEPS_PER_FRAME;
            physics_accumulator_ -= std::floor(physics_accumulator_); // drop what the cap cut off
        } else {
            physics_accumulator_ -= ticks;
        }
        if (physics_accumulator_ < 0) physics_accumulator_ = 0;
        tick_delta = PHYSICS_STEP * time_scale_;
    }
    for (int i = 0; i < ticks; ++i)
        physics_tick(tick_delta);

    process_pass();
    DeferredQueue::global().flush();
    flush_delete_queue();
    in_step_ = false;
}

void SceneTree::physics_tick(double delta) {
    ++physics_frame_;
    scheduler_.resume_physics_waits(physics_frame_);
    physics_frame.emit();
    prepare_list(Node::LIST_PHYSICS);
    const IteratingList walking(*this, Node::LIST_PHYSICS);
    walk_list(lists_[Node::LIST_PHYSICS].nodes, [delta](Node* n) {
        if (n->can_process()) n->_physics_process(delta);
    });
}

void SceneTree::process_pass() {
    scheduler_.resume_frame_waits(frame_);
    process_frame.emit();

    prepare_list(Node::LIST_PROCESS);
    const double delta = frame_time_.engine;
    {
        const IteratingList walking(*this, Node::LIST_PROCESS);
        walk_list(lists_[Node::LIST_PROCESS].nodes, [delta](Node* n) {
            if (n->can_process()) n->_process(delta);
        });
    }

    prepare_list(Node::LIST_INTERNAL);
    const FrameTime time = frame_time_;
    {
        const IteratingList walking(*this, Node::LIST_INTERNAL);
        walk_list<true>(lists_[Node::LIST_INTERNAL].nodes, [&time](Node* n) { n->_process_internal(time); });
    }

    process_timers(time);
    scheduler_.process_time_waits(time);
    process_tweens(time);
}

void SceneTree::process_timers(const FrameTime& time) {
    const size_t count = timers_.size();
    // The list holds every timer until the pass ends (handlers only append), so a plain pointer is safe.
    for (size_t i = 0; i < count && i < timers_.size(); ++i) {
        SceneTreeTimer* timer = timers_[i].get();
        if (timer->has_fired()) continue;
        const bool runs = timer->get_clock() == Clock::REAL || timer->is_process_always() || !paused_;
        if (runs) timer->advance(time.get(timer->get_clock()));
    }
    // Fired timers leave the list; those that nobody else holds wait in the pool for create_timer.
    size_t kept = 0;
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (!timers_[i]->has_fired()) {
            if (i != kept) std::swap(timers_[kept], timers_[i]);
            ++kept;
        }
    }
    for (size_t i = kept; i < timers_.size(); ++i)
        fired_timers_.push_back(std::move(timers_[i]));
    timers_.resize(kept);
    // The list is whole before any handler is destroyed: a destructor may create a timer.
    for (Ref<SceneTreeTimer>& t : fired_timers_) {
        if (t->get_reference_count() == 1 && !t->is_weakly_referenced() &&
            spare_timers_.size() < SPARE_TIMERS_MAX) {
            t->retire();
            spare_timers_.push_back(std::move(t));
        }
        t.reset(); // NOLINT(bugprone-use-after-move): a moved Ref is empty, the rest are dropped
    }
    fired_timers_.clear();
}

void SceneTree::process_tweens(const FrameTime& time) {
    const size_t count = tweens_.size();
    // The list keeps every tween alive until the pass ends (steps only append to it), so a plain
    // pointer is safe and no count is touched per tween.
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        Tween* tween = tweens_[i].get();
        if (!tween->is_valid()) continue;
        if (tween->is_bound() && !tween->get_bound_node()) {
            tween->kill(); // its node was freed
            continue;
        }
        if (!tween->should_process(paused_)) continue;
        tween->run(time.get(tween->get_clock()));
    }
    std::erase_if(tweens_, [](const Ref<Tween>& t) { return !t->is_valid(); });
}

void SceneTree::flush_delete_queue() {
    for (int round = 0; round < MAX_DELETE_ROUNDS && !delete_queue_.empty(); ++round) {
        // The queue being deleted and the one that fills meanwhile trade their room, so deleting
        // every frame allocates nothing once warm.
        std::vector<WeakRef<Node>> queue = std::move(delete_queue_);
        delete_queue_ = std::move(delete_spare_);
        delete_queue_.clear();
        for (const WeakRef<Node>& ref : queue) {
            Node* n = ref.get();
            if (!n) continue; // already gone with an ancestor
            if (n == root_.get()) {
                push_error("queue_free: the root node cannot be freed");
                n->queued_free_ = false;
                continue;
            }
            if (!n->parent_) {
                push_error("queue_free: '{}' has no parent, so its owner must delete it", n->name_);
                n->queued_free_ = false;
                continue;
            }
            n->propagate_cancel_tasks();
            std::unique_ptr<Node> owned = n->parent_->remove_child(n);
            owned.reset();
        }
        queue.clear();
        delete_spare_ = std::move(queue);
    }
    scene_graveyard_.clear();
}

void SceneTree::queue_delete(Node* node) {
    delete_queue_.emplace_back(node);
}

// --- Per-frame lists ------------------------------------------------------------------------------

namespace {
// Entries an insertion may move along before the list is collected again from the whole tree instead,
// and how far from a joining node's place a hole is looked for to take the entries between.
constexpr size_t PLACE_SHIFT_BUDGET = 16384;
constexpr size_t PLACE_HOLE_REACH = 64;
// Entries made at once where a node joins with no hole near (the node's own and holes after it).
constexpr size_t ROOM_MADE = 8;
// Joiners held for a list that is being walked before the list is simply collected again.
constexpr size_t MAX_PENDING = 256;
// Holes are closed up when there are more than this many and they are over half the list.
constexpr size_t HOLES_BEFORE_COMPACTING = 32;
} // namespace

void SceneTree::list_add(Node* node, Node::List list) {
    ProcessList& pl = lists_[list];
    if (pl.dirty || in_list(node, list)) return;
    if (iterating_lists_ & (1u << list)) {
        // Joins after the walk (a node added during a pass is processed from the next one on).
        if (pl.pending.size() >= MAX_PENDING) {
            pl.dirty = true;
            pl.pending.clear();
            return;
        }
        pl.pending.emplace_back(node, node->get_instance_id());
        return;
    }
    if (!insert_in_order(node, list)) pl.dirty = true;
}

void SceneTree::list_remove(Node* node, Node::List list) {
    if (!in_list(node, list)) return;
    ProcessList& pl = lists_[list];
    pl.nodes[static_cast<size_t>(node->list_slot_[list])] = nullptr;
    ++pl.holes;
    // The slot stays with the node as a hint: a node that comes back before anything else takes the
    // hole it left (a timer started again, a pooled effect shown again) goes back there at once.
}

Node* SceneTree::entry_for(Node* node, Node::List list) {
    return list == Node::LIST_INTERNAL && node->internal_asleep_ ? asleep_entry(node) : node;
}

bool SceneTree::in_list(const Node* node, Node::List list) const {
    const int32_t slot = node->list_slot_[list];
    const auto& nodes = lists_[list].nodes;
    return slot >= 0 && static_cast<size_t>(slot) < nodes.size() &&
           entry_node(nodes[static_cast<size_t>(slot)]) == node;
}

void SceneTree::list_sleep(Node* node, bool asleep) {
    // A node that waits to be placed (it joined during a pass) takes its state when it is placed.
    if (!in_list(node, Node::LIST_INTERNAL)) return;
    lists_[Node::LIST_INTERNAL].nodes[static_cast<size_t>(node->list_slot_[Node::LIST_INTERNAL])] =
        asleep ? asleep_entry(node) : node;
}

namespace {

// Fills chain with the node's ancestors from the root down, the node last (chain[k] stands k steps below
// the root). False when a link of it does not hold (a node not at its own index among its parent's
// children).
bool collect_chain(const Node* node, std::vector<const Node*>& chain) {
    chain.clear();
    for (const Node* at = node; at != nullptr; at = at->get_parent()) {
        const Node* parent = at->get_parent();
        if (parent != nullptr) {
            const int index = at->get_index();
            if (index < 0 || index >= parent->get_child_count() || parent->get_child(index) != at)
                return false;
        }
        chain.push_back(at);
    }
    std::reverse(chain.begin(), chain.end());
    return true;
}

// Whether a listed entry (depth steps below the root) comes before the node whose chain this is, in
// tree order (a parent before its children, earlier siblings' subtrees before later ones). The entry
// is not that node.
bool entry_before(const Node* entry, int depth, const std::vector<const Node*>& chain) {
    const int node_depth = static_cast<int>(chain.size()) - 1;
    const Node* at = entry;
    int at_depth = depth;
    const Node* side = nullptr; // the entry's ancestor one step below at
    for (; at_depth > node_depth && at != nullptr; --at_depth) {
        side = at;
        at = at->get_parent();
    }
    if (at == nullptr || at_depth < 0) return false;
    if (at == chain[static_cast<size_t>(at_depth)]) return side == nullptr; // an ancestor, or below the node
    while (at != nullptr && at_depth > 0 && at != chain[static_cast<size_t>(at_depth)]) {
        side = at;
        at = at->get_parent();
        --at_depth;
    }
    if (at != chain[static_cast<size_t>(at_depth)] || side == nullptr) return false;
    return side->get_index() < chain[static_cast<size_t>(at_depth) + 1]->get_index();
}

} // namespace

size_t SceneTree::rejoin_slot(const Node* node, Node::List list) const {
    const std::vector<Node*>& nodes = lists_[list].nodes;
    const int32_t hint = node->list_slot_[list];
    if (hint < 0 || static_cast<size_t>(hint) >= nodes.size() || nodes[static_cast<size_t>(hint)] != nullptr)
        return NO_SLOT;
    const auto slot = static_cast<size_t>(hint);
    // The nearest listed entries on both sides, looked for no further than PLACE_HOLE_REACH: the hole
    // is the node's place while the one before still comes before it and the one after after it.
    size_t before = slot;
    while (before > 0 && nodes[before - 1] == nullptr) {
        if (slot - before >= PLACE_HOLE_REACH) return NO_SLOT;
        --before;
    }
    if (before > 0) {
        const Node* prev = entry_node(nodes[before - 1]);
        if (!entry_before(prev, prev->depth_, chain_)) return NO_SLOT;
    }
    size_t after = slot + 1;
    while (after < nodes.size() && nodes[after] == nullptr) {
        if (after - slot >= PLACE_HOLE_REACH) return NO_SLOT;
        ++after;
    }
    if (after < nodes.size()) {
        const Node* next = entry_node(nodes[after]);
        if (entry_before(next, next->depth_, chain_)) return NO_SLOT;
    }
    return slot;
}

bool SceneTree::insert_in_order(Node* node, Node::List list) {
    // The list is in tree order, so the node's place, right after the last listed node before it in
    // tree order, is found by halving the list rather than by walking the tree before the node.
    if (!collect_chain(node, chain_)) return false;
    ProcessList& pl = lists_[list];
    std::vector<Node*>& nodes = pl.nodes;
    const auto place = [&](size_t slot) {
        nodes[slot] = entry_for(node, list);
        node->list_slot_[list] = static_cast<int32_t>(slot);
        pl.last_placed = slot;
    };
    if (const size_t hint = rejoin_slot(node, list); hint != NO_SLOT) {
        place(hint);
        --pl.holes;
        return true;
    }
    // Every listed node left of lo comes before the node, every one from hi on after it.
    size_t lo = 0, hi = nodes.size();
    // Most nodes join after every listed one, or right after the node placed last (a subtree entering
    // the tree, in tree order): those places are looked at first.
    const auto after_entry = [&](size_t slot) {
        if (slot >= nodes.size() || nodes[slot] == nullptr) return false;
        const Node* entry = entry_node(nodes[slot]);
        return entry_before(entry, entry->depth_, chain_);
    };
    const auto next_entry = [&](size_t slot) {
        while (slot < nodes.size() && nodes[slot] == nullptr)
            ++slot;
        return slot;
    };
    size_t last = hi;
    while (last > 0 && nodes[last - 1] == nullptr)
        --last;
    if (last > 0 && after_entry(last - 1)) {
        lo = last;
    } else if (after_entry(pl.last_placed)) {
        const size_t next = next_entry(pl.last_placed + 1);
        if (!after_entry(next)) lo = hi = next;
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        size_t probe = mid;
        while (probe < hi && nodes[probe] == nullptr)
            ++probe;
        if (probe == hi) { // only holes from mid on
            hi = mid;
            continue;
        }
        if (const Node* entry = entry_node(nodes[probe]); entry_before(entry, entry->depth_, chain_))
            lo = probe + 1;
        else
            hi = probe;
    }
    // Right after the last listed node before it, as the holes between them come first.
    size_t at = lo;
    while (at > 0 && nodes[at - 1] == nullptr)
        --at;
    if (at < nodes.size() && nodes[at] == nullptr) { // a hole right there
        place(at);
        --pl.holes;
        return true;
    }
    if (nodes.size() - at > PLACE_SHIFT_BUDGET) return false;
    // A hole near the place takes the entries between: only those move along by one, and only they are
    // told their new slots. Near is within PLACE_HOLE_REACH, or up to a quarter of the way to the
    // list's end where the holes are many enough to lie that near (a node that starts and stops
    // processing again and again, an icon's animation, leaves holes close by).
    const size_t tail = nodes.size() - at;
    const size_t far_reach = pl.holes > 0 && nodes.size() / (2 * pl.holes) < tail / 4 ? tail / 4 : 0;
    const size_t reach = pl.holes > 0 ? std::max(PLACE_HOLE_REACH, far_reach) : 0;
    for (size_t step = 1; step <= reach; ++step) {
        if (at + step < nodes.size() && nodes[at + step] == nullptr) {
            for (size_t k = at + step; k > at; --k) {
                nodes[k] = nodes[k - 1];
                entry_node(nodes[k])->list_slot_[list] = static_cast<int32_t>(k);
            }
            place(at);
            --pl.holes;
            return true;
        }
        if (step < at && nodes[at - 1 - step] == nullptr) {
            for (size_t k = at - 1 - step; k + 1 < at; ++k) {
                nodes[k] = nodes[k + 1];
                entry_node(nodes[k])->list_slot_[list] = static_cast<int32_t>(k);
            }
            place(at - 1);
            --pl.holes;
            return true;
        }
    }
    // No hole near: the entries from the place on move along, and by more than one, so that the holes
    // left after the node take the ones that follow it (its subtree entering the tree) without moving
    // them all again.
    const size_t room = at < nodes.size() ? ROOM_MADE : 1;
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), room, nullptr);
    place(at);
    pl.holes += room - 1;
    for (size_t k = at + room; k < nodes.size(); ++k)
        if (nodes[k] != nullptr) entry_node(nodes[k])->list_slot_[list] = static_cast<int32_t>(k);
    return true;
}

void SceneTree::prepare_list(Node::List list) {
    ProcessList& pl = lists_[list];
    if (iterating_lists_ & (1u << list)) { // a pass nested in a walk of the same list
        if (pl.dirty) rebuild_list(list);
        return;
    }
    if (!pl.dirty && !pl.pending.empty()) {
        for (const auto& [node, id] : pl.pending) {
            // Freed since, left the tree again or stopped processing: nothing to place.
            if (ObjectDB::get_instance(id) != node || node->tree_ != this || !node->list_flag(list) ||
                in_list(node, list))
                continue;
            if (!insert_in_order(node, list)) {
                pl.dirty = true;
                break;
            }
        }
        pl.pending.clear();
    }
    if (pl.dirty) {
        rebuild_list(list);
        return;
    }
    if (pl.holes > HOLES_BEFORE_COMPACTING && pl.holes * 2 > pl.nodes.size()) {
        size_t kept = 0;
        for (Node* n : pl.nodes) {
            if (n == nullptr) continue;
            entry_node(n)->list_slot_[list] = static_cast<int32_t>(kept);
            pl.nodes[kept++] = n;
        }
        pl.nodes.resize(kept);
        pl.holes = 0;
    }
}

void SceneTree::collect_lists(Node* node, uint8_t lists) {
    if (node->listed_in_subtree_ == 0) return;
    if (const uint8_t wanted = node->list_bits() & lists) {
        for (int l = 0; l < Node::LIST_COUNT; ++l) {
            if (!(wanted & (1u << l))) continue;
            std::vector<Node*>& out = lists_[l].nodes;
            node->list_slot_[l] = static_cast<int32_t>(out.size());
            out.push_back(entry_for(node, static_cast<Node::List>(l)));
        }
    }
    for (auto& child : node->children_)
        collect_lists(child.get(), lists);
}

void SceneTree::rebuild_list(Node::List list) {
    // Every list that is out of date is rebuilt in the same walk of the tree, but a list that a pass
    // is walking now is left as it is until its own pass comes round again.
    uint8_t lists = static_cast<uint8_t>(1u << list);
    for (int l = 0; l < Node::LIST_COUNT; ++l)
        if (lists_[l].dirty && !(iterating_lists_ & (1u << l)))
            lists = static_cast<uint8_t>(lists | (1u << l));
    for (int l = 0; l < Node::LIST_COUNT; ++l) {
        if (!(lists & (1u << l))) continue;
        ProcessList& pl = lists_[l];
        for (Node* n : pl.nodes)
            if (n) entry_node(n)->list_slot_[l] = -1;
        pl.nodes.clear();
        pl.pending.clear();
        pl.holes = 0;
    }
    collect_lists(root_.get(), lists);
    for (int l = 0; l < Node::LIST_COUNT; ++l)
        if (lists & (1u << l)) lists_[l].dirty = false;
}

// --- Groups ---------------------------------------------------------------------------------------

void SceneTree::group_add(const StringName& group, Node* node) {
    groups_[group].push_back(node);
}

void SceneTree::group_remove(const StringName& group, Node* node) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return;
    auto& members = it->second;
    auto pos = std::find(members.begin(), members.end(), node);
    // An emptied group keeps its entry and its room: groups such as the dropped coins fill and empty
    // again all through a battle.
    if (pos != members.end()) members.erase(pos);
}

std::vector<Node*> SceneTree::get_nodes_in_group(const StringName& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? std::vector<Node*>() : it->second;
}

Node* SceneTree::get_first_node_in_group(const StringName& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() || it->second.empty() ? nullptr : it->second.front();
}

int SceneTree::get_node_count_in_group(const StringName& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? 0 : static_cast<int>(it->second.size());
}

void SceneTree::call_group(const StringName& group, const std::function<void(Node*)>& fn) {
    auto it = groups_.find(group);
    if (it == groups_.end() || !fn) return;
    std::vector<WeakRef<Node>> members(it->second.begin(), it->second.end());
    for (const WeakRef<Node>& ref : members)
        if (Node* n = ref.get()) fn(n);
}

// --- Timers and tweens ----------------------------------------------------------------------------

Ref<SceneTreeTimer> SceneTree::create_timer(double seconds, Clock clock, bool process_always) {
    Ref<SceneTreeTimer> timer;
    if (spare_timers_.empty()) {
        timer = make_ref<SceneTreeTimer>(seconds, clock, process_always);
    } else {
        timer = std::move(spare_timers_.back());
        spare_timers_.pop_back();
        timer->reuse(seconds, clock, process_always);
    }
    timers_.push_back(timer);
    return timer;
}

Ref<Tween> SceneTree::create_tween() {
    auto tween = make_ref<Tween>();
    register_tween(tween);
    return tween;
}

bool SceneTree::replay_tween(const Ref<Tween>& tween) {
    if (!tween || tween->is_valid()) return false;
    tween->rewind();
    // An ended tween may still be in the list until the end of the pass that ended it.
    if (std::find(tweens_.begin(), tweens_.end(), tween) == tweens_.end()) register_tween(tween);
    return true;
}

void SceneTree::register_tween(const Ref<Tween>& tween) {
    tweens_.push_back(tween);
}

std::vector<Ref<Tween>> SceneTree::get_processed_tweens() const {
    std::vector<Ref<Tween>> out;
    for (const auto& t : tweens_)
        if (t->is_valid()) out.push_back(t);
    return out;
}

// --- Input ----------------------------------------------------------------------------------------

void SceneTree::push_input(InputEventPtr event) {
    if (event) input_queue_.push_back(std::move(event));
}

void SceneTree::run_input_stage(Node::List list, const InputEvent& event) {
    ProcessList& pl = lists_[list];
    prepare_list(list);
    const IteratingList walking(*this, list);
    for (size_t i = pl.nodes.size(); i-- > 0;) {
        if (i >= pl.nodes.size()) continue;
        Node* n = pl.nodes[i];
        if (!n || !n->can_process()) continue;
        if (list == Node::LIST_INPUT) {
            n->_input(event);
        } else {
            n->_unhandled_input(event);
        }
        if (input_handled_) return;
    }
}

void SceneTree::dispatch_input(const InputEventPtr& event) {
    if (!event) return;
    const bool outer_handled = input_handled_;
    std::vector<InputEventPtr> emulated;
    input_->parse_input_event(*event, &emulated);
    auto run = [this](const InputEvent& e) {
        input_handled_ = false;
        run_input_stage(Node::LIST_INPUT, e);
        if (!input_handled_ && gui_input_handler_ && gui_input_handler_(e)) input_handled_ = true;
        if (!input_handled_) run_input_stage(Node::LIST_UNHANDLED_INPUT, e);
    };
    InputEventPtr keep = event; // the event stays alive whatever the handlers drop
    run(*keep);
    for (const InputEventPtr& e : emulated)
        run(*e);
    input_handled_ = outer_handled;
    // The platform's back button arrives as a key; it is also the tree-wide back request.
    if (const auto* key = keep->as<InputEventKey>();
        key && key->keycode == KEY_AC_BACK && key->pressed && !key->echo)
        notify_go_back_request();
}

// --- Scenes ---------------------------------------------------------------------------------------

Error SceneTree::change_scene(std::string_view path) {
    std::unique_ptr<Node> scene = registry_->instantiate(path);
    if (!scene) return registry_->has_scene(path) ? ERR_CANT_CREATE : ERR_CANT_OPEN;
    return swap_scene(std::move(scene));
}

Error SceneTree::change_scene_to_node(std::unique_ptr<Node> scene) {
    if (!scene) return ERR_INVALID_PARAMETER;
    return swap_scene(std::move(scene));
}

Error SceneTree::reload_current_scene() {
    Node* current = current_scene_.get();
    if (!current || current->get_scene_file_path().empty()) return ERR_UNCONFIGURED;
    const std::string path = current->get_scene_file_path();
    return change_scene(path);
}

void SceneTree::unload_current_scene() {
    Node* old = current_scene_.get();
    current_scene_.reset();
    if (!old) return;
    old->propagate_cancel_tasks();
    if (old->parent_) {
        std::unique_ptr<Node> owned = old->parent_->remove_child(old);
        if (owned) scene_graveyard_.push_back(std::move(owned));
    }
}

Error SceneTree::swap_scene(std::unique_ptr<Node> scene) {
    unload_current_scene();
    Node* raw = scene.get();
    current_scene_ = WeakRef<Node>(raw);
    root_->add_child(std::move(scene));
    return OK;
}

// --- Misc -----------------------------------------------------------------------------------------

void SceneTree::quit(int exit_code) {
    quit_requested_ = true;
    exit_code_ = exit_code;
}

void SceneTree::call_deferred(std::function<void()> fn, const Object* owner) {
    DeferredQueue::global().call_deferred(std::move(fn), owner);
}

} // namespace engine
