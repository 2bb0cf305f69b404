#pragma once

#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace engine {

// A control that places its children. Whenever a child is added or removed, shows or hides, or
// changes its minimum size or size flags, and whenever the container is resized, it asks for a
// layout pass (queue_sort); the pass runs at the end of the frame (or in GuiManager::layout_now)
// and calls `_sort_children`. A container's minimum size follows from its children's.
class Container : public Control {
public:
    Container();
    explicit Container(std::string name);
    ~Container() override;
    const char* get_class_name() const override { return "Container"; }

    void queue_sort();
    bool is_sort_queued() const { return sort_queued_; }
    // Places a child inside rect: a child that does not FILL an axis takes its minimum size there,
    // at the start, centre or end as its SHRINK flags say.
    void fit_child_in_rect(Control* child, const Rect2& rect);
    // The children that take part in the layout (visible controls), in a list the container lends
    // and takes back when the view ends, so a layout pass once warm makes no heap allocation. A view
    // asked for while another of the same container is open gets a list of its own.
    class LayoutChildren {
    public:
        explicit LayoutChildren(const Container& owner);
        ~LayoutChildren();
        LayoutChildren(const LayoutChildren&) = delete;
        LayoutChildren& operator=(const LayoutChildren&) = delete;
        operator const std::vector<Control*>&() const { return list_; }
        auto begin() const { return list_.begin(); }
        auto end() const { return list_.end(); }
        size_t size() const { return list_.size(); }
        bool empty() const { return list_.empty(); }
        Control* operator[](size_t i) const { return list_[i]; }
        Control* front() const { return list_.front(); }

    private:
        const Container& owner_;
        std::vector<Control*> list_;
    };
    LayoutChildren get_layout_children() const { return LayoutChildren(*this); }
    // The largest combined minimum size among the layout children, per axis.
    Vector2 get_largest_child_minimum_size() const;

    Signal<> pre_sort_children;
    Signal<> sort_children;

protected:
    friend class Control;
    friend class GuiManager;

    virtual void _sort_children() {}
    void _resized() override { queue_sort(); }
    void child_minimum_size_changed();

private:
    void sort_now();
    bool sort_queued_ = false;
    mutable std::vector<Control*> layout_scratch_;
};

// The node as a container, or null (a bit test; see as_control).
inline Container* as_container(Node* node) {
    return node != nullptr && node->is_kind(Node::KIND_CONTAINER) ? static_cast<Container*>(node) : nullptr;
}

} // namespace engine
