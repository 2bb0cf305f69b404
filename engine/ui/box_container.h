#pragma once

#include <string>
#include <vector>

#include "engine/ui/container.h"

namespace engine {

// Lines its children up along one axis, "separation" pixels apart (theme constant). Each child gets
// its minimum size along the axis; children with SIZE_EXPAND share the room left over by their
// stretch ratios (a child whose share would be below its minimum keeps the minimum and leaves the
// sharing). Without expanding children the row is placed at the start, centre or end (alignment).
// Across the axis every child gets the container's full size (then its size flags apply).
class BoxContainer : public Container {
public:
    enum AlignmentMode { ALIGNMENT_BEGIN, ALIGNMENT_CENTER, ALIGNMENT_END };

    explicit BoxContainer(bool vertical = false, std::string name = "BoxContainer");
    const char* get_class_name() const override { return "BoxContainer"; }

    bool is_vertical() const { return vertical_; }
    void set_vertical(bool vertical);
    void set_alignment(AlignmentMode alignment);
    AlignmentMode get_alignment() const { return alignment_; }
    int get_separation() const { return get_theme_constant("separation"); }

protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;

private:
    // One child's share of the length during a layout pass.
    struct Slot {
        float min = 0.0f;
        float final = 0.0f;
        float ratio = 0.0f;
        bool stretch = false;
    };
    bool vertical_;
    AlignmentMode alignment_ = ALIGNMENT_BEGIN;
    std::vector<Slot> slots_; // kept between passes, so a warm pass makes no heap allocation
};

} // namespace engine
