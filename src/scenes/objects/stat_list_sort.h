#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/scene/task.h"

namespace engine {
class Node;
class ScrollContainer;
class VBoxContainer;
} // namespace engine

namespace game {

class StatLine;
class StatsTopBar;

enum class SortDirection : int64_t { Descending = 0, Ascending = 1 };

// The sort state of one statistics list.
struct ListSortState {
    static constexpr const char* NONE = "None";
    std::string current_category = NONE;
    SortDirection current_sort = SortDirection::Descending;
};

// How a list sort reads a line's key: a function of the line, or a name. A name is a field of the
// line, "Child:field" for a field of the line's child of that name, or else a metadata entry.
struct SortKey {
    using Function = std::function<engine::Variant(const engine::Node&)>;
    SortKey(const char* field_name) : field(field_name) {}
    SortKey(std::string field_name) : field(std::move(field_name)) {}
    SortKey(Function fn) : function(std::move(fn)) {}
    std::string field;
    Function function;
};

namespace stat_list {

// One press on the column named target_button: advances the state through the three-press cycle
// and returns whether the direction arrow is to be shown. arrow_visible: whether it shows now.
bool advance_sort_state(ListSortState& state, std::string_view target_button, bool arrow_visible);

engine::Variant read_key(const engine::Node& line, const SortKey& key);
// Nil becomes "", texts lower case (unless case_sensitive), numbers stay, flags become 0 or 1,
// anything else its text form.
engine::Variant normalise(const engine::Variant& value, bool case_sensitive);
// Orders the children of content by the keys, stably (see the list header).
void sort_vbox_children(engine::Node* content, const SortKey& key, bool ascending = false,
                        bool case_sensitive = false, const std::optional<SortKey>& secondary = std::nullopt,
                        bool secondary_ascending = false, bool secondary_case_sensitive = false);

} // namespace stat_list

// The sorting, swapping and scrolling that both owners of statistics lists (the statistics screen
// and the roster) do for their two lists, index 0 the battle list and 1 the adventure list.
class StatListOwner {
public:
    static constexpr float SCROLL_BELOW = 135.0f;
    static constexpr int EXPAND_WAIT_FRAMES = 3;

    struct List {
        StatsTopBar* header = nullptr;
        engine::Node* content = nullptr;
        engine::ScrollContainer* scroll = nullptr;
    };

    std::array<ListSortState, 2> sort_state;
    std::array<List, 2> lists;

    // Builds list tab under parent: a box named name holding its header and a scroll area with the
    // lines' box, which it returns.
    engine::VBoxContainer* add_list(engine::Node* parent, const std::string& name, int64_t tab);
    // Connects both signals of each header that is set; owner keeps the connections.
    void connect_headers(engine::Node* owner);
    void _on_filter_pressed(const std::string& target_button, int64_t tab);
    void swapped_categories(bool showing_healing, int64_t target_tab);
    // Sorts list tab by its current state (the arrow is left as it is).
    void sort_list(int64_t tab);
    // Scrolls list tab by the details of a line that opened low on the screen.
    engine::Task statline_expanded(StatLine* stat_node, int64_t tab);
};

} // namespace game
