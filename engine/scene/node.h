#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/scene/clock.h"

namespace engine {

class InputEvent;
class SceneTree;
class Task;
class Tween;
namespace detail {
struct TaskCore;
}

// A node of the scene tree. A node owns its children (unique_ptr); whatever holds a node it does not
// own holds a WeakRef<Node> and checks it.
//
// Lifecycle, once a node joins a tree (its parent is inside one):
//   _enter_tree   top-down, then `tree_entered`, the tree's `node_added`, the parent's
//                 `child_entered_tree`;
//   _ready        bottom-up (children before their parent), once per node, then `ready`;
//   _exit_tree    bottom-up when it leaves, after `tree_exiting`; `tree_exited` once it is out.
// queue_free() deletes the node at the end of the frame (after it leaves the tree); its tasks are
// cancelled first and every WeakRef to it becomes null.
//
// Per-frame work is opt-in: call set_process(true) (for example in the constructor) to receive
// _process, set_physics_process(true) for _physics_process (the fixed 60 Hz tick),
// set_process_input(true) for _input and set_process_unhandled_input(true) for _unhandled_input.
// Calls run in tree order (depth-first, parents before children); input runs in reverse order.
class Node : public Object {
public:
    enum ProcessMode : uint8_t {
        PROCESS_MODE_INHERIT,     // as the parent (the root counts as PAUSABLE)
        PROCESS_MODE_PAUSABLE,    // runs unless the tree is paused
        PROCESS_MODE_WHEN_PAUSED, // runs only while the tree is paused
        PROCESS_MODE_ALWAYS,      // runs paused or not
        PROCESS_MODE_DISABLED,    // never runs (no process, input, timers or ENGINE/GAME waits)
    };

    Node();
    explicit Node(std::string name);
    ~Node() override;
    const char* get_class_name() const override { return "Node"; }

    // --- Name and structure -------------------------------------------------------------------
    const std::string& get_name() const { return name_; }
    // '/' and ':' are not allowed in names (they would break paths) and become '_'. A name already
    // used by a sibling gets a number appended ("Enemy", "Enemy2", ...).
    void set_name(std::string name);

    // Adds the child at the end and returns it. The child must not have a parent. When this node is
    // inside the tree, the child's subtree enters it (callbacks run before add_child returns).
    template <class T>
    requires std::is_base_of_v<Node, T> T* add_child(std::unique_ptr<T> child) {
        return static_cast<T*>(add_child_node(std::unique_ptr<Node>(std::move(child))));
    }
    // add_child(std::make_unique<T>(args...)).
    template <class T, class... A>
    requires std::is_base_of_v<Node, T> T* create_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Detaches the child (its subtree leaves the tree first) and hands ownership back; nullptr (and an
    // error) when it is not a child of this node.
    std::unique_ptr<Node> remove_child(Node* child);
    // Moves a child to another position among its siblings; a negative index counts from the end.
    void move_child(Node* child, int to_index);
    // Moves this node under new_parent (at the end). keep_global_transform is for 2D nodes.
    virtual void reparent(Node* new_parent, bool keep_global_transform = true);

    Node* get_parent() const { return parent_; }
    int get_index() const { return index_; }
    int get_child_count() const { return static_cast<int>(children_.size()); }
    // Child at index (a negative index counts from the end); nullptr when out of range. Inline: the
    // engine's per-frame walks over children (an area's shapes) ask for every child in turn.
    Node* get_child(int index) const {
        const int count = static_cast<int>(children_.size());
        if (index < 0) index += count;
        if (index < 0 || index >= count) return nullptr;
        return children_[static_cast<size_t>(index)].get();
    }
    std::vector<Node*> get_children() const;
    bool is_ancestor_of(const Node* node) const;

    // Path lookup: "A/B" (children by name), ".." (the parent), "." (this node), a leading "/" starts
    // at the tree root ("/root/Main/Hud"). get_node reports an error when nothing is there;
    // get_node_or_null is silent.
    Node* get_node(std::string_view path) const;
    Node* get_node_or_null(std::string_view path) const;
    bool has_node(std::string_view path) const { return get_node_or_null(path) != nullptr; }
    template <class T> T* get_node_as(std::string_view path) const {
        return dynamic_cast<T*>(get_node_or_null(path));
    }
    // The first descendant with this name, depth-first in child order (children only when not
    // recursive).
    Node* find_child(std::string_view name, bool recursive = true) const;
    // Absolute path from the root ("/root/Main/Hud"); outside the tree, the names from the topmost
    // ancestor down ("Scene/Hud").
    std::string get_path() const;

    // The path the scene registry built this scene from (set on the scene's top node), or "".
    const std::string& get_scene_file_path() const { return scene_file_path_; }
    void set_scene_file_path(std::string path) { scene_file_path_ = std::move(path); }

    // --- Tree membership -------------------------------------------------------------------------
    bool is_inside_tree() const { return tree_ != nullptr; }
    SceneTree* get_tree() const { return tree_; }
    // True once _ready has run.
    bool is_node_ready() const { return ready_done_; }
    // _ready runs again the next time the node enters the tree.
    void request_ready() { ready_done_ = false; }

    // Deletes the node at the end of the frame. Safe to call more than once and from the node's own
    // callbacks. Needs a parent by the end of the frame (a parentless node is owned by whoever holds
    // its unique_ptr).
    void queue_free();
    bool is_queued_for_deletion() const { return queued_free_; }

    // --- Processing -------------------------------------------------------------------------------
    void set_process(bool enable);
    bool is_processing() const { return process_; }
    void set_physics_process(bool enable);
    bool is_physics_processing() const { return physics_process_; }
    void set_process_input(bool enable);
    bool is_processing_input() const { return process_input_; }
    void set_process_unhandled_input(bool enable);
    bool is_processing_unhandled_input() const { return process_unhandled_input_; }

    void set_process_mode(ProcessMode mode);
    ProcessMode get_process_mode() const { return process_mode_; }
    // The mode after INHERIT is resolved through the ancestors.
    ProcessMode get_effective_process_mode() const { return effective_mode_; }
    // True when the node is inside the tree and its process mode lets it run now (pause considered).
    // Asked of every listed node every frame, so it reads the tree's pause flag through the node's own
    // pointer to it rather than through a call.
    bool can_process() const {
        return tree_paused_ != nullptr && effective_mode_ <= PROCESS_MODE_DISABLED &&
               ((RUNS_BY_MODE_AND_PAUSE >> (2u * effective_mode_ + (*tree_paused_ ? 1u : 0u))) & 1u) != 0;
    }
    // Whether time on this clock advances for the node now: like can_process, except that REAL time
    // runs during pause (but not for a disabled node or one outside the tree).
    bool can_process_clock(Clock clock) const {
        if (clock == Clock::REAL) return tree_paused_ != nullptr && effective_mode_ != PROCESS_MODE_DISABLED;
        return can_process();
    }

    // Marks the input event being dispatched as handled (shorthand for the tree's).
    void set_input_as_handled();

    // --- Groups (the tree keeps each group's members in the order they joined) -------------------
    void add_to_group(const StringName& group);
    void remove_from_group(const StringName& group);
    bool is_in_group(const StringName& group) const;
    const std::vector<StringName>& get_groups() const { return groups_; }

    // --- Metadata --------------------------------------------------------------------------------
    // Setting a nil value removes the entry.
    void set_meta(const StringName& name, const Variant& value);
    Variant get_meta(const StringName& name, const Variant& default_value = Variant()) const;
    bool has_meta(const StringName& name) const;
    void remove_meta(const StringName& name);
    std::vector<StringName> get_meta_list() const;

    // --- Tasks and tweens ------------------------------------------------------------------------
    // Runs the coroutine now, up to its first wait; the node owns it from then on. It is destroyed
    // without resuming when the node is freed or its scene is changed away. Needs the node inside the
    // tree (otherwise an error, and the task is dropped without running).
    void start_task(Task task);
    // Tasks that have not finished.
    int get_task_count() const;
    // Destroys every unfinished task of this node (they never resume).
    void cancel_tasks();

    // A tween bound to this node: it runs while the node can process (by default) and is killed when
    // the node is freed. Outside any tree it returns an inert tween (and reports an error).
    Ref<Tween> create_tween();

    // --- Signals ---------------------------------------------------------------------------------
    Signal<> tree_entered;
    Signal<> tree_exiting;
    Signal<> tree_exited;
    Signal<> ready;
    Signal<Node*> child_entered_tree;
    Signal<Node*> child_exiting_tree;

    // --- Kinds ------------------------------------------------------------------------------------
    // Kinds of node the engine's per-frame walks ask about (the parent chain of a transform, the
    // shapes of an area): a bit test instead of a dynamic_cast. Each kind's constructor sets its bit.
    // KIND_NODE2D: a canvas item whose transform is its own position, rotation and scale, which tell
    // each change in transform_version(). KIND_CONTROL and KIND_CONTAINER: the ui's controls and
    // their containers (their layout and theme lookups walk parents and children); each is cleared
    // again by its destructor, so a half-destroyed node answers as a dynamic_cast would.
    enum Kind : uint8_t {
        KIND_CANVAS_ITEM = 1,
        KIND_CANVAS_LAYER = 2,
        KIND_COLLISION_SHAPE = 4,
        KIND_NODE2D = 8,
        KIND_CONTROL = 16,
        KIND_CONTAINER = 32
    };
    bool is_kind(Kind kind) const { return (kinds_ & kind) != 0; }

    // Grows whenever the node's own transform changes (a node that keeps one) or it gets or loses a
    // parent: a global transform kept beside the versions of its parent chain is still right while
    // they all read the same.
    uint32_t transform_version() const { return transform_version_; }

protected:
    void add_kind(Kind kind) { kinds_ = static_cast<uint8_t>(kinds_ | kind); }
    void remove_kind(Kind kind) { kinds_ = static_cast<uint8_t>(kinds_ & ~kind); }
    void transform_changed() { ++transform_version_; }

    virtual void _enter_tree() {}
    virtual void _ready() {}
    virtual void _exit_tree() {}
    virtual void _process(double /*delta*/) {}
    virtual void _physics_process(double /*delta*/) {}
    virtual void _input(const InputEvent& /*event*/) {}
    virtual void _unhandled_input(const InputEvent& /*event*/) {}

    // Engine nodes (Timer, AnimationPlayer, ...) that keep their own clocks: with
    // set_process_internal(true) this runs every frame, paused or not, after the _process pass,
    // with the frame's raw times; the node applies can_process_clock itself.
    virtual void _process_internal(const FrameTime& /*time*/) {}
    void set_process_internal(bool enable);
    bool is_processing_internal() const { return process_internal_; }
    // A node of the internal pass with nothing to do until something wakes it (an emitter that has
    // stopped and has nothing alive): it keeps its place in the pass, which steps over it without a
    // call. Waking it in the middle of a pass that has not reached it yet gets it called in that pass,
    // as if it had never slept.
    void set_internal_asleep(bool asleep);
    bool is_internal_asleep() const { return internal_asleep_; }

private:
    friend class SceneTree;

    // Slots in the tree's per-frame lists.
    enum List : uint8_t {
        LIST_PROCESS,
        LIST_PHYSICS,
        LIST_INPUT,
        LIST_UNHANDLED_INPUT,
        LIST_INTERNAL,
        LIST_COUNT
    };

    Node* add_child_node(std::unique_ptr<Node> child);
    bool list_flag(List list) const;
    // One bit per list the node is in (bit LIST_PROCESS, ...).
    uint8_t list_bits() const {
        return static_cast<uint8_t>(
            process_ << LIST_PROCESS | physics_process_ << LIST_PHYSICS | process_input_ << LIST_INPUT |
            process_unhandled_input_ << LIST_UNHANDLED_INPUT | process_internal_ << LIST_INTERNAL);
    }
    void set_list_flag(List list, bool enable);
    // Gives the name a number when a child (other than exclude) already carries it.
    void make_child_name_unique(std::string& wanted, const Node* exclude) const;
    // Keep the children's name index (when there is one) in step with a child's name arriving or leaving.
    void child_name_added(const std::string& name);
    void child_name_removed(const std::string& name);
    void reindex_children(size_t from);

    void propagate_enter_tree(SceneTree* tree);
    void propagate_ready();
    void propagate_exit_tree();
    void propagate_after_exit_tree();
    void propagate_process_mode();
    void propagate_cancel_tasks();
    void prune_tasks();

    // Bit 2 * mode + paused is set where a node of that effective mode runs: INHERIT (as the root,
    // PAUSABLE) and PAUSABLE while the tree runs, WHEN_PAUSED while it is paused, ALWAYS in both,
    // DISABLED never.
    static constexpr uint32_t RUNS_BY_MODE_AND_PAUSE =
        1u << (2 * PROCESS_MODE_INHERIT) | 1u << (2 * PROCESS_MODE_PAUSABLE) |
        1u << (2 * PROCESS_MODE_WHEN_PAUSED + 1) | 1u << (2 * PROCESS_MODE_ALWAYS) |
        1u << (2 * PROCESS_MODE_ALWAYS + 1);

    std::string name_;
    std::string scene_file_path_;
    Node* parent_ = nullptr;
    // Beside parent_: a walk up a transform's chain reads all three at once.
    uint32_t transform_version_ = 0;
    uint8_t kinds_ = 0;
    SceneTree* tree_ = nullptr;
    // The pause flag of the tree the node is in: set and cleared with tree_.
    const bool* tree_paused_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    // The children's names counted, and the highest number after a base, made once the node has many
    // children so that a free name is found without walking them all.
    struct ChildNameIndex;
    mutable std::unique_ptr<ChildNameIndex> child_names_;
    int index_ = -1;
    // Steps below the root, set as the node enters the tree (a node changes parents only by leaving
    // and entering again): the tree's per-frame lists compare places without walking to the root.
    int depth_ = 0;

    ProcessMode process_mode_ = PROCESS_MODE_INHERIT;
    ProcessMode effective_mode_ = PROCESS_MODE_PAUSABLE;
    bool process_ = false;
    bool physics_process_ = false;
    bool process_input_ = false;
    bool process_unhandled_input_ = false;
    bool process_internal_ = false;
    bool internal_asleep_ = false;
    bool ready_done_ = false;
    bool queued_free_ = false;
    // Nodes of this subtree (itself included) that are in any per-frame list: the tree's list
    // rebuilds skip the subtrees where it is 0.
    int32_t listed_in_subtree_ = 0;
    void add_listed(int32_t delta) {
        for (Node* n = this; n != nullptr; n = n->parent_)
            n->listed_in_subtree_ += delta;
    }
    int32_t list_slot_[LIST_COUNT] = {-1, -1, -1, -1, -1};

    std::vector<StringName> groups_;
    std::vector<std::pair<StringName, Variant>> meta_;
    std::vector<std::shared_ptr<detail::TaskCore>> tasks_;
};

} // namespace engine
