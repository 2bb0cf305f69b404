/*
 * Orders the rows of the hero statistics lists and keeps each list's header in step with its sort
 * state. A header press reaches StatListOwner, which advances the tab's sort state, hands the
 * result to the header and reorders the list's children. The sort helpers read a key from each
 * row, reduce it to a number or a text and move the nodes themselves. Tabs 0 and 1 have a slot in
 * the owner's lists and sort states, and a list must be added before its header can be connected.
 */
#include "scenes/objects/stat_list_sort.h"

#include <algorithm>
#include <vector>

#include "engine/core/string_utils.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/stat_line.h"
#include "scenes/objects/stats_top_bar.h"

namespace game {

using engine::Variant;

namespace stat_list {

// Repeated presses on one column cycle through three states. For a column "x" other than the hero
// name, the first press sorts descending, the second ascending, and the third falls back to hero
// name, descending. The result tells whether the header shows its arrow, so only the fallback
// returns false.
bool advance_sort_state(ListSortState& state, std::string_view target_button, bool arrow_visible) {
    // The fallback already stores hero name as the category. Without the arrow check, a first
    // press on that column would count as a second one and jump straight to ascending.
    if (target_button != state.current_category || (target_button == keys::HERO_NAME && !arrow_visible)) {
        state.current_category = std::string(target_button);
        state.current_sort = SortDirection::Descending;
        return true;
    }
    if (state.current_sort == SortDirection::Descending) {
        state.current_sort = SortDirection::Ascending;
        return true;
    }
    state.current_category = keys::HERO_NAME;
    state.current_sort = SortDirection::Descending;
    return false;
}

namespace {

// The row's own fields win over node metadata of the same name, which is read only when the row
// has no such field.
std::optional<Variant> field_of(const engine::Node& node, std::string_view field) {
    if (const auto* source = dynamic_cast<const SortFieldSource*>(&node))
        if (std::optional<Variant> v = source->get_sort_field(field)) return v;
    const engine::StringName meta{std::string(field)};
    if (node.has_meta(meta)) return node.get_meta(meta);
    return std::nullopt;
}

} // namespace

// A key's function takes precedence over its field. A field written "Child:field" is read from the
// named child, a plain one from the row itself. A missing child or field gives a nil value.
Variant read_key(const engine::Node& line, const SortKey& key) {
    if (key.function) return key.function(line);
    const size_t colon = key.field.find(':');
    if (colon != std::string::npos) {
        const engine::Node* child = line.find_child(std::string_view(key.field).substr(0, colon), false);
        if (child == nullptr) return Variant();
        return field_of(*child, std::string_view(key.field).substr(colon + 1)).value_or(Variant());
    }
    return field_of(line, key.field).value_or(Variant());
}

// Reduces a value to a number or a text, the two kinds compare_values() orders. Nil becomes an
// empty text, so in a descending sort a row without a value stands ahead of rows with numbers.
Variant normalise(const Variant& value, bool case_sensitive) {
    if (value.is_nil()) return Variant(std::string());
    if (value.is_text())
        return Variant(case_sensitive ? value.as_string() : engine::to_lower(value.as_string()));
    if (value.is_num()) return value;
    if (value.is_bool()) return Variant(int64_t{value.as_bool() ? 1 : 0});
    const std::string text = value.as_string();
    return Variant(case_sensitive ? text : engine::to_lower(text));
}

namespace {

// -1, 0 or 1 as a is smaller than, equal to or larger than b. Numbers compare by value, texts by
// bytes; a number counts as smaller than a text.
int compare_values(const Variant& a, const Variant& b) {
    if (a.is_num() && b.is_num()) {
        // Two integers are compared as integers, because large ones can lose digits when converted
        // to double.
        if (a.is_int() && b.is_int()) return a.as_int() < b.as_int() ? -1 : (a.as_int() > b.as_int() ? 1 : 0);
        const double x = a.as_float(), y = b.as_float();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.is_num() != b.is_num()) return a.is_num() ? -1 : 1;
    const std::string x = a.as_string(), y = b.as_string();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Negative when the record holding a goes first.
int order(const Variant& a, const Variant& b, bool ascending) {
    const int c = compare_values(a, b);
    if (c == 0) return 0;
    // Texts run A to Z in a descending sort: their direction is inverted.
    const bool texts = a.is_string() && b.is_string();
    // With ascending false, 30 goes before 12 but "anna" before "bert". A number paired with a
    // text follows the plain direction, so texts come first in a descending sort.
    const bool smaller_first = texts ? !ascending : ascending;
    return smaller_first ? c : -c;
}

} // namespace

void sort_vbox_children(engine::Node* content, const SortKey& key, bool ascending, bool case_sensitive,
                        const std::optional<SortKey>& secondary, bool secondary_ascending,
                        bool secondary_case_sensitive) {
    if (content == nullptr) return;
    struct Record {
        int position;
        Variant primary;
        Variant second;
        engine::Node* node;
    };
    std::vector<Record> records;
    const std::vector<engine::Node*> children = content->get_children();
    records.reserve(children.size());
    for (engine::Node* child : children) {
        // Rows about to be deleted get no record and are left out of the renumbering.
        if (child->is_queued_for_deletion()) continue;
        records.push_back(
            {child->get_index(), normalise(read_key(*child, key), case_sensitive),
             secondary ? normalise(read_key(*child, *secondary), secondary_case_sensitive) : Variant(),
             child});
    }
    // std::sort does not keep equal elements in order, so the current position decides last and
    // tied rows stay as they were.
    std::sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
        if (const int c = order(a.primary, b.primary, ascending); c != 0) return c < 0;
        if (secondary)
            if (const int c = order(a.second, b.second, secondary_ascending); c != 0) return c < 0;
        return a.position < b.position;
    });
    // Slots are filled from the front, so each move takes a node from slot i or later and leaves
    // the finished ones in place.
    for (size_t i = 0; i < records.size(); ++i)
        content->move_child(records[i].node, static_cast<int>(i));
}

} // namespace stat_list

// Each parent takes ownership of the node added to it, and the pointers kept here only refer to
// them.
engine::VBoxContainer* StatListOwner::add_list(engine::Node* parent, const std::string& name, int64_t tab) {
    auto* box = parent->add_child(std::make_unique<engine::VBoxContainer>(name));
    box->add_theme_constant_override("separation", 1);
    auto* header = box->add_child(std::make_unique<StatsTopBar>(tab, name + "Header"));
    auto* scroll = box->add_child(std::make_unique<engine::ScrollContainer>(name + "Scroll"));
    scroll->set_v_size_flags(engine::Control::SIZE_EXPAND_FILL);
    auto* list = scroll->add_child(std::make_unique<engine::VBoxContainer>(name + "Lines"));
    list->set_h_size_flags(engine::Control::SIZE_EXPAND_FILL);
    list->add_theme_constant_override("separation", 1);
    // For another tab number the nodes are still built and returned, but sorting, header signals
    // and scrolling do not reach them.
    if (tab >= 0 && tab <= 1) lists[static_cast<size_t>(tab)] = {header, list, scroll};
    return list;
}

// The handlers capture this, so the StatListOwner must outlive any signal that can still call
// them.
void StatListOwner::connect_headers(engine::Node* owner) {
    for (List& list : lists) {
        if (list.header == nullptr) continue;
        list.header->filter_pressed.connect(
            owner, [this](std::string target, int64_t tab) { _on_filter_pressed(target, tab); });
        list.header->swapped_categories.connect(
            owner, [this](bool showing, int64_t tab) { swapped_categories(showing, tab); });
    }
}

void StatListOwner::_on_filter_pressed(const std::string& target_button, int64_t tab) {
    if (tab < 0 || tab > 1) return;
    List& list = lists[static_cast<size_t>(tab)];
    ListSortState& state = sort_state[static_cast<size_t>(tab)];
    // Read before set_filter_state() changes the header, since the next state depends on the arrow
    // as it was when pressed.
    const bool arrow_visible = list.header != nullptr && list.header->arrow_visible();
    const bool show = stat_list::advance_sort_state(state, target_button, arrow_visible);
    if (list.header != nullptr)
        list.header->set_filter_state(state.current_category, show,
                                      state.current_sort == SortDirection::Ascending);
    sort_list(tab);
}

void StatListOwner::sort_list(int64_t tab) {
    if (tab < 0 || tab > 1) return;
    const List& list = lists[static_cast<size_t>(tab)];
    const ListSortState& state = sort_state[static_cast<size_t>(tab)];
    // Letter case is ignored, and rows with equal values are ordered by hero name.
    stat_list::sort_vbox_children(list.content, SortKey(state.current_category),
                                  state.current_sort == SortDirection::Ascending, false,
                                  SortKey(keys::HERO_NAME));
}

void StatListOwner::swapped_categories(bool showing_healing, int64_t target_tab) {
    if (target_tab < 0 || target_tab > 1) return;
    engine::Node* content = lists[static_cast<size_t>(target_tab)].content;
    if (content == nullptr) return;
    for (engine::Node* child : content->get_children())
        if (auto* line = dynamic_cast<StatLine*>(child)) line->swap_categories(showing_healing);
}

engine::Task StatListOwner::statline_expanded(StatLine* stat_node, int64_t tab) {
    if (stat_node == nullptr || tab < 0 || tab > 1) co_return;
    // The line may be freed during the frames waited below, so it is held weakly and checked again
    // afterwards.
    engine::WeakRef<StatLine> line(stat_node);
    // The position is tested before the wait, and a line at or above the limit leaves the scroll
    // offset alone.
    if (stat_node->get_global_position().y <= SCROLL_BELOW) co_return;
    for (int i = 0; i < EXPAND_WAIT_FRAMES; ++i)
        co_await engine::next_frame();
    StatLine* still = line.get();
    engine::ScrollContainer* scroll = lists[static_cast<size_t>(tab)].scroll;
    if (still == nullptr || scroll == nullptr) co_return;
    scroll->set_v_scroll(scroll->get_v_scroll() + static_cast<float>(still->get_expanded_size()));
}

} // namespace game
