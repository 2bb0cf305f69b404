/*
 * Measures the visible children and places them in a row or column. Both passes read the same
 * children, separation and minimum sizes, so a container given its minimum length has room for
 * every child. The sort first gives each child a length, then turns the running total into
 * rectangles for fit_child_in_rect, which applies the size flags.
 */
#include "engine/ui/box_container.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), vertical_(vertical) {
    add_theme_type("BoxContainer");
}

void BoxContainer::set_vertical(bool vertical) {
    vertical_ = vertical;
    update_minimum_size();
    queue_sort();
}

// Alignment moves the children without changing their sizes, so only a sort is queued and the
// minimum size stays.
void BoxContainer::set_alignment(AlignmentMode alignment) {
    alignment_ = alignment;
    queue_sort();
}

Vector2 BoxContainer::_get_minimum_size() const {
    const auto children = get_layout_children();
    float along = 0.0f, across = 0.0f;
    for (Control* c : children) {
        const Vector2 m = c->get_combined_minimum_size();
        along += vertical_ ? m.y : m.x;
        across = std::max(across, vertical_ ? m.x : m.y);
    }
    // Gaps lie only between children: minimums of 20, 30 and 10 with separation 4 give 60 + 8 =
    // 68. The empty check also keeps the unsigned size() - 1 from wrapping.
    if (!children.empty()) along += float(std::max(0, get_separation())) * float(children.size() - 1);
    return vertical_ ? Vector2(across, along) : Vector2(along, across);
}

void BoxContainer::_sort_children() {
    const auto children = get_layout_children();
    if (children.empty()) return;
    const float sep = float(std::max(0, get_separation()));
    const Vector2 size = get_size();
    const float length = vertical_ ? size.y : size.x;
    const float across = vertical_ ? size.x : size.y;

    // The buffer is moved out for the pass and handed back at the end; assign resets every slot
    // while reusing its capacity.
    std::vector<Slot> slots = std::move(slots_);
    slots.assign(children.size(), Slot{});
    float min_total = sep * float(children.size() - 1);
    bool any_expand = false;
    for (size_t i = 0; i < children.size(); ++i) {
        const Vector2 m = children[i]->get_combined_minimum_size();
        slots[i].min = vertical_ ? m.y : m.x;
        slots[i].final = slots[i].min;
        const int flags = vertical_ ? children[i]->get_v_size_flags() : children[i]->get_h_size_flags();
        // An expanding child with a stretch ratio of 0 counts as fixed, so it keeps its minimum
        // and adds nothing to ratio_total.
        slots[i].stretch = (flags & SIZE_EXPAND) && children[i]->get_stretch_ratio() > 0.0f;
        slots[i].ratio = children[i]->get_stretch_ratio();
        any_expand = any_expand || slots[i].stretch;
        min_total += slots[i].min;
    }
    if (any_expand) {
        // Share the room among the stretching slots; a slot whose share is below its minimum keeps
        // the minimum and leaves the sharing, and the rest is shared again.
        for (bool refit = true; refit;) {
            // With length 300, no separation, equal ratios and minimums 150, 20 and 20, the first
            // share is 100, so the first slot drops out at 150 and the others get 75 each. Every
            // refit removes one slot, which bounds the loop.
            refit = false;
            float room = length - sep * float(children.size() - 1);
            float ratio_total = 0.0f;
            for (const Slot& s : slots) {
                if (s.stretch)
                    ratio_total += s.ratio;
                else
                    room -= s.min;
            }
            if (ratio_total <= 0.0f) break;
            for (Slot& s : slots) {
                if (!s.stretch) continue;
                const float share = std::max(room, 0.0f) * s.ratio / ratio_total;
                if (share < s.min) {
                    s.stretch = false;
                    // final may still hold a larger share from an earlier round, so it is set back
                    // to the minimum.
                    s.final = s.min;
                    refit = true;
                    break;
                }
                s.final = share;
            }
        }
    }
    float ofs = 0.0f;
    if (!any_expand) {
        // Children longer than the container leave no free room, so they start at 0 and run past
        // the end.
        const float free_room = std::max(0.0f, length - min_total);
        if (alignment_ == ALIGNMENT_CENTER)
            ofs = std::floor(free_room / 2.0f);
        else if (alignment_ == ALIGNMENT_END)
            ofs = free_room;
    }
    // Whole pixels: each slot ends where the rounded running total ends.
    float exact = ofs;
    // Three slots of 33.33 without separation end at 33, 67 and 100, so they are 33, 34 and 33
    // wide; rounding each width alone would lose a pixel.
    for (size_t i = 0; i < children.size(); ++i) {
        const float begin = std::round(exact);
        exact += slots[i].final;
        const float end = std::round(exact);
        const Rect2 r =
            vertical_ ? Rect2(0.0f, begin, across, end - begin) : Rect2(begin, 0.0f, end - begin, across);
        fit_child_in_rect(children[i], r);
        exact += sep;
    }
    slots_ = std::move(slots);
}

} // namespace engine
