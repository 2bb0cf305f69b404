#include "engine/ui/container.h"

#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/ui/gui_manager.h"

namespace engine {

Container::Container() : Container("Container") {}

Container::Container(std::string name) : Control(std::move(name)) {
    add_kind(KIND_CONTAINER);
    add_theme_type("Container");
    set_mouse_filter(MOUSE_FILTER_PASS);
    tree_entered.connect(this, [this] { queue_sort(); });
    child_entered_tree.connect(this, [this](Node*) { child_minimum_size_changed(); });
    child_exiting_tree.connect(this, [this](Node*) { child_minimum_size_changed(); });
}

Container::~Container() {
    remove_kind(KIND_CONTAINER);
}

void Container::queue_sort() {
    if (sort_queued_ || !is_inside_tree()) return;
    sort_queued_ = true;
    GuiManager::get(*get_tree()).queue_sort(this);
}

void Container::child_minimum_size_changed() {
    // A container that is not ready yet is being built, or is entering the tree with its subtree: the
    // nearest ready container measures the whole subtree when the subtree's root enters, and the sorts
    // queued then place everything. Measuring it again for every child that enters or changes on the
    // way would take time quadratic in the subtree's size.
    if (!is_node_ready()) {
        queue_sort();
        return;
    }
    update_minimum_size();
    queue_sort();
}

void Container::sort_now() {
    sort_queued_ = false;
    pre_sort_children.emit();
    _sort_children();
    sort_children.emit();
}

Container::LayoutChildren::LayoutChildren(const Container& owner)
    : owner_(owner), list_(std::move(owner.layout_scratch_)) {
    list_.clear();
    for (int i = 0; i < owner.get_child_count(); ++i) {
        Control* c = as_control(owner.get_child(i));
        if (c && c->is_visible() && !c->is_queued_for_deletion()) list_.push_back(c);
    }
}

Container::LayoutChildren::~LayoutChildren() {
    // The larger list is kept, so a nested view does not leave the container a smaller one.
    if (list_.capacity() >= owner_.layout_scratch_.capacity()) owner_.layout_scratch_ = std::move(list_);
}

Vector2 Container::get_largest_child_minimum_size() const {
    Vector2 min;
    for (Control* c : get_layout_children())
        min = max_vector(min, c->get_combined_minimum_size());
    return min;
}

void Container::fit_child_in_rect(Control* child, const Rect2& rect) {
    if (!child || child->get_parent() != this) return;
    const Vector2 min = child->get_combined_minimum_size();
    Rect2 r = rect;
    const int h = child->get_h_size_flags();
    const int v = child->get_v_size_flags();
    if (!(h & SIZE_FILL)) {
        r.size.x = min.x;
        if (h & SIZE_SHRINK_END)
            r.position.x += rect.size.x - min.x;
        else if (h & SIZE_SHRINK_CENTER)
            r.position.x += std::floor((rect.size.x - min.x) / 2.0f);
    }
    if (!(v & SIZE_FILL)) {
        r.size.y = min.y;
        if (v & SIZE_SHRINK_END)
            r.position.y += rect.size.y - min.y;
        else if (v & SIZE_SHRINK_CENTER)
            r.position.y += std::floor((rect.size.y - min.y) / 2.0f);
    }
    child->set_rect_from_container(r);
}

} // namespace engine
