/*
 * Keeps a tree of nodes in which a parent owns its children, and ties it to the SceneTree that
 * runs it. Adding a child to a parent inside the tree makes its name unique, links it, then walks
 * the subtree twice: entering goes parent first, ready goes children first. Removing walks it
 * children first, unlinks it, and announces the exit afterwards. These walks run user callbacks
 * that may free or move nodes, so they check an AliveWatch and tree_ before going on. Flags,
 * groups and process modes are kept on the node outside the tree and registered on entry.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/task.h"
#include "engine/scene/tween.h"

namespace engine {

namespace {
// '/' separates the parts of a node path, so a name holding one could not be found by
// get_node_or_null. "a/b:c" becomes "a_b_c".
std::string sanitize_name(std::string name) {
    for (char& c : name)
        if (c == '/' || c == ':') c = '_';
    return name;
}

// Cuts the next '/'-separated part off the front of path.
std::string_view next_path_part(std::string_view& path) {
    // "a/b/c" returns "a" and leaves "b/c". With no slash left, find gives npos, substr takes the
    // whole rest, and path becomes empty, which ends the callers' loops.
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    return part;
}
} // namespace

Node::Node() = default;

Node::Node(std::string name) : name_(sanitize_name(std::move(name))) {}

Node::~Node() {
    // Cut weak references first, so nothing reaches a half-destroyed node, then end the tasks while
    // the node's own members still exist.
    invalidate_instance();
    cancel_tasks();
    if (tree_) {
        // Only reachable when a node is destroyed without leaving the tree (not through the API):
        // unregister quietly.
        for (const StringName& g : groups_)
            tree_->group_remove(g, this);
        // The flags are not consulted: the node is taken off each list whether or not it was on
        // it.
        for (int l = 0; l < LIST_COUNT; ++l)
            tree_->list_remove(this, static_cast<List>(l));
        tree_ = nullptr;
        tree_paused_ = nullptr;
    }
    // The children are destroyed with children_ after this body has run. Clearing parent_ first
    // keeps their destructors from following a pointer to a parent that is already going away.
    for (auto& child : children_) {
        child->parent_ = nullptr;
        child->transform_changed();
    }
}

// --- Name and structure ---------------------------------------------------------------------------

void Node::set_name(std::string name) {
    name = sanitize_name(std::move(name));
    if (name.empty()) return;
    if (!parent_) {
        name_ = std::move(name);
        return;
    }
    // The old name stays registered until the new one is settled, and this node is excluded from
    // the search, so setting its present name again does not count as a clash with itself. The
    // index then sees one removal and one addition, which keeps its counts equal to the children's
    // names.
    parent_->make_child_name_unique(name, this);
    parent_->child_name_removed(name_);
    name_ = std::move(name);
    parent_->child_name_added(name_);
}

namespace {
// Below this many children a walk over them costs less than keeping an index.
constexpr size_t CHILD_NAME_INDEX_FROM = 16;
// The longest number after a base that counts as a numbered copy of it.
constexpr size_t NAME_NUMBER_DIGITS = 12;

bool is_digit(char c) {
    // The cast matters for bytes above 127: std::isdigit is undefined for negative values other
    // than EOF, and char may be signed.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The number written by a run of at most NAME_NUMBER_DIGITS digits.
long long digits_value(std::string_view digits) {
    // Callers pass at most NAME_NUMBER_DIGITS digits, and twelve fit easily in a long long, so no
    // overflow check is needed.
    long long value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// Calls fn(base, number) for every way the name splits into a base and a number of up to 12 digits.
template <class F> void for_each_numbered_base(const std::string& name, F&& fn) {
    // "Mob12" has two trailing digits and yields ("Mob1", 2) and then ("Mob", 12). Both are
    // needed, because a sibling may be named "Mob1" as well as "Mob". Requiring k < name.size()
    // keeps the base from being empty, so the name "12" yields just ("1", 2).
    size_t digits = 0;
    while (digits < name.size() && is_digit(name[name.size() - 1 - digits]))
        ++digits;
    // The last k digits' number grows from the last k - 1 digits' by one more digit in front.
    long long number = 0;
    long long place = 1;
    for (size_t k = 1; k <= digits && k <= NAME_NUMBER_DIGITS && k < name.size(); ++k) {
        const size_t cut = name.size() - k;
        number += (name[cut] - '0') * place;
        place *= 10;
        fn(std::string_view(name).substr(0, cut), number);
    }
}
} // namespace

// Speeds up unique naming under parents with many children. It is built on demand by
// make_child_name_unique; from then on each name that joins or leaves must go through
// child_name_added or child_name_removed, or the counts drift from the real children.
struct Node::ChildNameIndex {
    // is_transparent, together with std::equal_to<>, lets find take a string_view, so looking up a
    // base cut from a name does not allocate a string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // How many children carry each name.
    std::unordered_map<std::string, int, Hash, std::equal_to<>> counts;
    // base -> the highest number after it among the children (at least 1), for the bases asked about.
    std::unordered_map<std::string, long long, Hash, std::equal_to<>> highest;
};

// Raises cached numbers but creates no new entries in highest: a base nobody has asked about costs
// nothing here and is scanned when first needed. With "Mob" cached at 4, adding "Mob9" raises it
// to 9, so the next copy becomes "Mob10".
void Node::child_name_added(const std::string& name) {
    if (!child_names_) return;
    ++child_names_->counts[name];
    for_each_numbered_base(name, [&](std::string_view base, long long number) {
        const auto it = child_names_->highest.find(base);
        if (it != child_names_->highest.end()) it->second = std::max(it->second, number);
    });
}

// The next lower number is not known without a scan, so the cached entry is dropped, not lowered.
// With "Mob" cached at 9, removing "Mob9" erases it, while removing "Mob3" leaves it alone.
void Node::child_name_removed(const std::string& name) {
    if (!child_names_) return;
    const auto it = child_names_->counts.find(name);
    if (it != child_names_->counts.end() && --it->second <= 0) child_names_->counts.erase(it);
    // A base whose highest number leaves is worked out afresh when next asked.
    for_each_numbered_base(name, [&](std::string_view base, long long number) {
        const auto at = child_names_->highest.find(base);
        if (at != child_names_->highest.end() && number >= at->second) child_names_->highest.erase(at);
    });
}

// Leaves wanted alone when no sibling uses it, otherwise appends one more than the highest number
// in use after it. With siblings "Enemy" and "Enemy7", a new "Enemy" becomes "Enemy8"; gaps are
// not filled. With "Enemy" alone the highest counts as 1, so the copy is "Enemy2". exclude is the
// node being renamed, or null for a node that is not yet a child.
void Node::make_child_name_unique(std::string& wanted, const Node* exclude) const {
    // Highest number already used after this base among the siblings (at least 1).
    const auto highest_after = [&](const std::string& base) {
        long long highest = 1;
        for (const auto& c : children_) {
            const std::string& n = c->name_;
            // The size test also rules out the sibling named exactly base, so the suffix read
            // below has at least one character.
            if (c.get() == exclude || n.size() <= base.size() || n.compare(0, base.size(), base) != 0)
                continue;
            const std::string_view number = std::string_view(n).substr(base.size());
            // A suffix with other characters, as in "EnemyBoss", or with more than twelve digits
            // is ordinary text and does not raise the number.
            if (number.size() > NAME_NUMBER_DIGITS || !std::all_of(number.begin(), number.end(), is_digit))
                continue;
            highest = std::max(highest, digits_value(number));
        }
        return highest;
    };
    // The index is built on the first add that finds enough children. The incoming node is not in
    // children_ yet, so it is not counted here; add_child_node registers it afterwards.
    if (exclude == nullptr && !child_names_ && children_.size() >= CHILD_NAME_INDEX_FROM) {
        child_names_ = std::make_unique<ChildNameIndex>();
        for (const auto& c : children_)
            ++child_names_->counts[c->name_];
    }
    // Renames skip the index because its counts include the node being renamed, and its own name
    // would look taken. They use the plain scan further down, which can leave one node out.
    if (exclude == nullptr && child_names_) {
        if (child_names_->counts.find(wanted) == child_names_->counts.end()) return;
        auto it = child_names_->highest.find(wanted);
        // The siblings are scanned on the first clash for a base. Later clashes read the cached
        // number, which child_name_added raises as copies arrive, so adding many nodes of one name
        // does not rescan them each time.
        if (it == child_names_->highest.end())
            it = child_names_->highest.emplace(wanted, highest_after(wanted)).first;
        wanted += std::to_string(it->second + 1);
        return;
    }
    bool taken = false;
    for (const auto& c : children_) {
        if (c.get() != exclude && c->name_ == wanted) {
            taken = true;
            break;
        }
    }
    if (!taken) return;
    wanted += std::to_string(highest_after(wanted) + 1);
}

// Takes ownership and returns the plain pointer, or null when refused. Under a parent inside the
// tree, the enter and ready callbacks run before this returns.
Node* Node::add_child_node(std::unique_ptr<Node> child) {
    if (!child) {
        push_error("add_child: the child is null");
        return nullptr;
    }
    if (child->parent_ || child.get() == this || child->is_ancestor_of(this)) {
        // The node already belongs somewhere (or would contain itself): refusing must not delete it.
        push_error("add_child: '{}' already has a parent or is an ancestor of '{}'", child->name_, name_);
        (void)child.release();
        return nullptr;
    }
    Node* raw = child.get();
    if (raw->name_.empty()) {
        // The instance id tells unnamed nodes of the same class apart, so this name skips the
        // search for clashes.
        raw->name_ =
            std::string("@") + raw->get_class_name() + "@" + std::to_string(raw->get_instance_id().value);
    } else {
        make_child_name_unique(raw->name_, nullptr);
    }
    // Must follow the naming above, since the index records the final name, and must also run for
    // generated names, so that a later removal finds its count.
    child_name_added(raw->name_);
    raw->parent_ = this;
    raw->transform_changed();
    raw->index_ = static_cast<int>(children_.size());
    children_.push_back(std::move(child));
    // The child brings the count of its whole subtree in one step; remove_child takes the same
    // amount off again.
    if (raw->listed_in_subtree_ != 0) add_listed(raw->listed_in_subtree_);
    if (tree_) {
        // Entering runs user code that may free the child or take it out again. Ready is sent just
        // when it survived and is still inside a tree.
        const AliveWatch keep(raw);
        raw->propagate_enter_tree(tree_);
        if (keep && raw->tree_) raw->propagate_ready();
    }
    return raw;
}

// Restores the rule that index_ equals the node's slot in children_. Slots before from must not
// have changed.
void Node::reindex_children(size_t from) {
    for (size_t i = from; i < children_.size(); ++i)
        children_[i]->index_ = static_cast<int>(i);
}

// The exit callbacks run while the child is still attached, so they can reach its parent and the
// tree. It is unlinked next, and tree_exited comes last, when the child has neither. The caller
// receives ownership; dropping the result deletes the node.
std::unique_ptr<Node> Node::remove_child(Node* child) {
    if (!child || child->parent_ != this) {
        push_error("remove_child: '{}' is not a child of '{}'", child ? child->name_ : std::string("null"),
                   name_);
        return nullptr;
    }
    // Has to be remembered now, because propagate_exit_tree clears the child's tree_.
    const bool was_inside = child->tree_ != nullptr;
    if (was_inside) {
        child_exiting_tree.emit(child);
        child->propagate_exit_tree();
    }
    if (child->parent_ != this) return nullptr; // a callback moved it elsewhere
    size_t index = static_cast<size_t>(child->index_);
    // The stored index makes the usual case immediate. If that slot holds something else, the
    // child is searched for, and a child that is not found gives null.
    if (index >= children_.size() || children_[index].get() != child) {
        index = 0;
        while (index < children_.size() && children_[index].get() != child)
            ++index;
        if (index == children_.size()) return nullptr;
    }
    std::unique_ptr<Node> owned = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    reindex_children(index);
    child_name_removed(owned->name_);
    owned->parent_ = nullptr;
    owned->transform_changed();
    owned->index_ = -1;
    if (owned->listed_in_subtree_ != 0) add_listed(-owned->listed_in_subtree_);
    if (was_inside) owned->propagate_after_exit_tree();
    return owned;
}

// Negative positions count from the end, and others are clamped. to_index is the position after
// the move: in A, B, C, moving A to 2 erases it, leaving B, C, and inserts at 2, giving B, C, A.
void Node::move_child(Node* child, int to_index) {
    if (!child || child->parent_ != this) {
        push_error("move_child: the node is not a child of '{}'", name_);
        return;
    }
    const int count = static_cast<int>(children_.size());
    if (to_index < 0) to_index += count;
    to_index = std::clamp(to_index, 0, count - 1);
    const int from = child->index_;
    if (from == to_index) return;
    std::unique_ptr<Node> owned = std::move(children_[static_cast<size_t>(from)]);
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + to_index, std::move(owned));
    // Slots below the smaller of the two positions keep their nodes, so renumbering starts there.
    reindex_children(static_cast<size_t>(std::min(from, to_index)));
    // A subtree with nothing in the per-frame lists moves no entry of them.
    if (tree_ && child->listed_in_subtree_ != 0) {
        // listed_in_subtree_ tells how many nodes are listed but not in which lists, so each list
        // is marked.
        for (auto& list : tree_->lists_)
            list.dirty = true;
    }
}

// A move is a removal followed by an add, so a node inside the tree gets its exit callbacks and
// then, if the new parent is inside, its enter callbacks. _ready does not run again while
// ready_done_ is set. Moving under a descendant is refused because it would form a cycle.
void Node::reparent(Node* new_parent, bool /*keep_global_transform*/) {
    if (!parent_ || !new_parent || new_parent == parent_ || new_parent == this ||
        is_ancestor_of(new_parent)) {
        push_error("reparent: '{}' cannot move there", name_);
        return;
    }
    std::unique_ptr<Node> owned = parent_->remove_child(this);
    // owned is null when an exit callback has already moved the node elsewhere; that placement
    // then stands.
    if (owned) new_parent->add_child(std::move(owned));
}

std::vector<Node*> Node::get_children() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& c : children_)
        out.push_back(c.get());
    return out;
}

// Climbs from node to the top, so the cost follows the depth and not the size of the subtree. A
// node is not its own ancestor.
bool Node::is_ancestor_of(const Node* node) const {
    if (!node) return false;
    for (const Node* p = node->parent_; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

// Walks the path part by part: "." and empty parts stay put, ".." climbs, and other parts name a
// direct child. From /root/A, the path "../B" climbs to root and then finds its child B. An empty
// path, or climbing above the topmost node, gives null.
Node* Node::get_node_or_null(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* current = this;
    if (path.front() == '/') {
        // Absolute: the first name must be the topmost node's ("/root/...").
        const Node* top = this;
        while (top->parent_)
            top = top->parent_;
        std::string_view first;
        // Skips the empty part in front of the leading slash, and further ones if the path starts
        // with several.
        while (first.empty() && !path.empty())
            first = next_path_part(path);
        if (first != top->name_) return nullptr;
        current = top;
    }
    while (!path.empty()) {
        std::string_view part = next_path_part(path);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = current->parent_;
            if (!current) return nullptr;
            continue;
        }
        const Node* next = nullptr;
        for (const auto& c : current->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Node*>(current);
}

Node* Node::get_node(std::string_view path) const {
    Node* node = get_node_or_null(path);
    if (!node) push_error("get_node: no node at '{}' from '{}'", path, get_path());
    return node;
}

// Depth first: a match deep under the first child wins over a direct child that comes later. The
// node itself is not tested.
Node* Node::find_child(std::string_view name, bool recursive) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (recursive)
            if (Node* found = c->find_child(name, true)) return found;
    }
    return nullptr;
}

// Inside the tree the path starts with '/', as get_node_or_null expects of absolute paths. Outside
// it the names are joined without the leading slash, as in "Top/Child".
std::string Node::get_path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->parent_)
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty() || tree_) path += '/';
        path += (*it)->name_;
    }
    return path;
}

// --- Tree membership ------------------------------------------------------------------------------

void Node::propagate_enter_tree(SceneTree* tree) {
    // Membership, depth, mode, groups and lists are set before the first callback, so user code
    // sees a fully registered node. Depth and inherited mode read the parent's values, which is
    // why the walk goes from parent to child.
    tree_ = tree;
    tree_paused_ = &tree->paused_;
    depth_ = parent_ != nullptr ? parent_->depth_ + 1 : 0;
    if (process_mode_ != PROCESS_MODE_INHERIT) {
        effective_mode_ = process_mode_;
    } else {
        effective_mode_ = parent_ && parent_->tree_ ? parent_->effective_mode_ : PROCESS_MODE_PAUSABLE;
    }
    for (const StringName& g : groups_)
        tree->group_add(g, this);
    for (int l = 0; l < LIST_COUNT; ++l)
        if (list_flag(static_cast<List>(l))) tree->list_add(this, static_cast<List>(l));

    // Each callback may free this node or take it out of the tree. The two checks after each one
    // end the walk before it touches a dead node or enters children into a tree their parent has
    // left.
    const AliveWatch self(this);
    _enter_tree();
    if (!self || tree_ != tree) return;
    tree_entered.emit();
    if (!self || tree_ != tree) return;
    tree->node_added.emit(this);
    if (!self || tree_ != tree) return;
    if (parent_) parent_->child_entered_tree.emit(this);
    if (!self || tree_ != tree) return;

    // Indexes and not iterators, because callbacks may add or remove children. A child added
    // during a callback has already entered through add_child_node, and the tree_ test skips it.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i].get();
        if (!child->tree_) child->propagate_enter_tree(tree);
        if (!self || tree_ != tree) return;
    }
}

// Children come first, so a node's _ready can rely on its children having had theirs. A child made
// ready earlier, for example one added during _enter_tree, is walked again but stopped by its
// flag.
void Node::propagate_ready() {
    const AliveWatch self(this);
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i].get();
        if (child->tree_) child->propagate_ready();
        if (!self) return;
    }
    if (!tree_ || ready_done_) return;
    // Set before the call, so a nested walk started from _ready does not call it a second time.
    ready_done_ = true;
    _ready();
    if (!self) return;
    ready.emit();
}

// Reverses the enter order: last child first, children before parent. The node leaves its groups
// and lists after its callbacks, which can therefore still use the tree.
void Node::propagate_exit_tree() {
    const AliveWatch self(this);
    for (size_t i = children_.size(); i-- > 0;) {
        // Callbacks may have shortened the list by more than one, leaving i past its end.
        if (i >= children_.size()) continue;
        Node* child = children_[i].get();
        if (child->tree_) child->propagate_exit_tree();
        if (!self) return;
    }
    SceneTree* tree = tree_;
    if (!tree) return;
    _exit_tree();
    if (!self) return;
    tree_exiting.emit();
    if (!self) return;
    tree->node_removed.emit(this);
    if (!self) return;
    for (const StringName& g : groups_)
        tree->group_remove(g, this);
    for (int l = 0; l < LIST_COUNT; ++l)
        tree->list_remove(this, static_cast<List>(l));
    tree_ = nullptr;
    tree_paused_ = nullptr;
}

// Runs once the subtree is unlinked, with tree_ already null, so listeners see nodes that are
// really outside.
void Node::propagate_after_exit_tree() {
    const AliveWatch self(this);
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->propagate_after_exit_tree();
        if (!self) return;
    }
    tree_exited.emit();
}

// The flag makes repeated calls harmless, so the node is queued once. A node outside the tree
// borrows the global tree's deletion queue.
void Node::queue_free() {
    if (queued_free_) return;
    SceneTree* tree = tree_ ? tree_ : SceneTree::get_singleton();
    if (!tree) {
        push_error("queue_free: '{}' is not in a scene tree and no tree exists", name_);
        return;
    }
    queued_free_ = true;
    tree->queue_delete(this);
}

// --- Processing -----------------------------------------------------------------------------------

bool Node::list_flag(List list) const {
    switch (list) {
        case LIST_PROCESS:
            return process_;
        case LIST_PHYSICS:
            return physics_process_;
        case LIST_INPUT:
            return process_input_;
        case LIST_UNHANDLED_INPUT:
            return process_unhandled_input_;
        case LIST_INTERNAL:
            return process_internal_;
        case LIST_COUNT:
            break;
    }
    return false;
}

void Node::set_list_flag(List list, bool enable) {
    if (list_flag(list) == enable) return;
    // The subtree count holds nodes, not list entries. Turning on physics for a node that already
    // processes leaves it listed, so nothing is added; turning on its first list adds 1, and
    // turning off its last subtracts 1.
    const bool was_listed = list_bits() != 0;
    switch (list) {
        case LIST_PROCESS:
            process_ = enable;
            break;
        case LIST_PHYSICS:
            physics_process_ = enable;
            break;
        case LIST_INPUT:
            process_input_ = enable;
            break;
        case LIST_UNHANDLED_INPUT:
            process_unhandled_input_ = enable;
            break;
        case LIST_INTERNAL:
            process_internal_ = enable;
            break;
        case LIST_COUNT:
            return;
    }
    if (const bool listed = list_bits() != 0; listed != was_listed) add_listed(listed ? 1 : -1);
    // Outside the tree the flag alone is enough; propagate_enter_tree adds the node to the lists
    // whose flags are set.
    if (!tree_) return;
    if (enable) {
        tree_->list_add(this, list);
    } else {
        tree_->list_remove(this, list);
    }
}

void Node::set_process(bool enable) {
    set_list_flag(LIST_PROCESS, enable);
}
void Node::set_physics_process(bool enable) {
    set_list_flag(LIST_PHYSICS, enable);
}
void Node::set_process_input(bool enable) {
    set_list_flag(LIST_INPUT, enable);
}
void Node::set_process_unhandled_input(bool enable) {
    set_list_flag(LIST_UNHANDLED_INPUT, enable);
}
void Node::set_process_internal(bool enable) {
    set_list_flag(LIST_INTERNAL, enable);
}

// Sleeping leaves process_internal_ set, so the node still counts as listed. The tree is told just
// when the node is inside it and internal processing is on.
void Node::set_internal_asleep(bool asleep) {
    if (asleep == internal_asleep_) return;
    internal_asleep_ = asleep;
    if (tree_ && process_internal_) tree_->list_sleep(this, asleep);
}

// Outside the tree the mode is merely stored, since the effective mode is worked out again on
// entry.
void Node::set_process_mode(ProcessMode mode) {
    if (mode == process_mode_) return;
    process_mode_ = mode;
    if (tree_) propagate_process_mode();
}

void Node::propagate_process_mode() {
    if (process_mode_ != PROCESS_MODE_INHERIT) {
        effective_mode_ = process_mode_;
    } else {
        effective_mode_ = parent_ && parent_->tree_ ? parent_->effective_mode_ : PROCESS_MODE_PAUSABLE;
    }
    // A child with a mode of its own ends the descent: its effective mode, and what its
    // descendants inherit from it, does not depend on this node.
    for (auto& c : children_)
        if (c->process_mode_ == PROCESS_MODE_INHERIT) c->propagate_process_mode();
}

void Node::set_input_as_handled() {
    if (tree_) tree_->set_input_as_handled();
}

// --- Groups ---------------------------------------------------------------------------------------

void Node::add_to_group(const StringName& group) {
    // The duplicate check keeps a group in groups_ at most once, so the single erase in
    // remove_from_group is enough.
    if (group.empty() || is_in_group(group)) return;
    groups_.push_back(group);
    if (tree_) tree_->group_add(group, this);
}

void Node::remove_from_group(const StringName& group) {
    auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it == groups_.end()) return;
    groups_.erase(it);
    if (tree_) tree_->group_remove(group, this);
}

bool Node::is_in_group(const StringName& group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

// --- Metadata -------------------------------------------------------------------------------------

void Node::set_meta(const StringName& name, const Variant& value) {
    // Storing nil means removing, so get_meta falls back to its default and has_meta turns false.
    if (value.is_nil()) {
        remove_meta(name);
        return;
    }
    for (auto& [key, v] : meta_)
        if (key == name) {
            v = value;
            return;
        }
    meta_.emplace_back(name, value);
}

Variant Node::get_meta(const StringName& name, const Variant& default_value) const {
    for (const auto& [key, v] : meta_)
        if (key == name) return v;
    return default_value;
}

bool Node::has_meta(const StringName& name) const {
    for (const auto& [key, v] : meta_)
        if (key == name) return true;
    return false;
}

void Node::remove_meta(const StringName& name) {
    std::erase_if(meta_, [&](const auto& entry) { return entry.first == name; });
}

std::vector<StringName> Node::get_meta_list() const {
    std::vector<StringName> out;
    for (const auto& entry : meta_)
        out.push_back(entry.first);
    return out;
}

// --- Tasks and tweens -----------------------------------------------------------------------------

void Node::prune_tasks() {
    std::erase_if(tasks_, [](const std::shared_ptr<detail::TaskCore>& core) { return !core->alive(); });
}

// Gives the coroutine to a shared core that the node and the tree's scheduler both know. An
// invalid task is ignored without an error.
void Node::start_task(Task task) {
    if (!task.valid()) return;
    if (!tree_) {
        push_error("start_task: '{}' is not inside the scene tree; the task is dropped", name_);
        return;
    }
    prune_tasks();
    auto core = std::allocate_shared<detail::TaskCore>(block_pool::Allocator<detail::TaskCore>{});
    // release hands the coroutine over from the Task to the core. The promise must know its core
    // before the first resume.
    Task::Handle handle = task.release();
    handle.promise().core = core.get();
    core->root = handle;
    core->owner = this;
    core->tree = tree_;
    // Both registrations come before the first run, so a task that waits, or cancels this node's
    // tasks, at once is already on record.
    tasks_.push_back(core);
    tree_->get_task_scheduler().track(core);
    core->resume(handle); // `core` keeps the task alive through this first run
}

int Node::get_task_count() const {
    int n = 0;
    // Finished cores may stay in tasks_ until the next prune, so the vector's size would be too
    // high.
    for (const auto& core : tasks_)
        if (core->alive()) ++n;
    return n;
}

void Node::cancel_tasks() {
    // The list is moved out first, so code run by a cancellation that touches tasks_ cannot
    // disturb this loop.
    std::vector<std::shared_ptr<detail::TaskCore>> tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& core : tasks)
        core->cancel();
}

void Node::propagate_cancel_tasks() {
    cancel_tasks();
    for (auto& c : children_)
        c->propagate_cancel_tasks();
}

Ref<Tween> Node::create_tween() {
    SceneTree* tree = tree_ ? tree_ : SceneTree::get_singleton();
    if (!tree) {
        push_error("create_tween: '{}' is not in a scene tree and no tree exists", name_);
        // Callers get a killed tween instead of null, so they can go on using the result without a
        // check.
        auto inert = make_ref<Tween>();
        inert->kill();
        return inert;
    }
    Ref<Tween> tween = tree->create_tween();
    tween->bind_node(this);
    return tween;
}

} // namespace engine
