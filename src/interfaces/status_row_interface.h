#pragma once

#include <cstdint>
#include <string_view>

namespace game {

class StatusIconStock;

// The row of status icons a unit shows (its child node named "StatusManager"). The tag rules tell it
// what happens to the unit's statuses; it never reads the status dictionary itself.
class StatusRowInterface {
public:
    static constexpr std::string_view NODE_NAME = "StatusManager";
    virtual ~StatusRowInterface() = default;
    // Shows the status, or refreshes its icon with a new stack number.
    virtual void add_or_refresh_tag(std::string_view tag_name, int64_t stacks = 1) = 0;
    // The status has 3 or fewer ticks left.
    virtual void fade_a_tag(std::string_view tag_name) = 0;
    // The status is gone.
    virtual void remove_a_tag(std::string_view tag_name) = 0;
    // The unit's statuses were cleared: every icon expires.
    virtual void reset() = 0;
    // The battle's icons made ahead, taken before the row makes an icon of its own (null: it makes
    // every icon it needs).
    virtual void set_icon_stock(StatusIconStock* stock) = 0;
};

} // namespace game
