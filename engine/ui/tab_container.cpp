/*
 * Treats child controls as pages, shows the one at current_ and draws a row of headers above it.
 * The tab list is rebuilt from the children on each query, so current_ is an index into a list
 * that shifts as children come and go. The tree signals keep it in range, and show_current then
 * applies it to the children's visibility and queues a new layout. Clicks are matched against the
 * same get_tab_rect that drawing uses.
 */
#include "engine/ui/tab_container.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/ui/text_paragraph.h"

namespace engine {

namespace {
// Titles and disabled flags are stored on the child itself, so they follow it when its index
// changes.
const StringName TITLE_META("_tab_title");
const StringName DISABLED_META("_tab_disabled");
} // namespace

TabContainer::TabContainer() : TabContainer("TabContainer") {}

TabContainer::TabContainer(std::string name) : Container(std::move(name)) {
    add_theme_type("TabContainer");
    set_mouse_filter(MOUSE_FILTER_STOP);
    child_entered_tree.connect(this, [this](Node* child) {
        if (!dynamic_cast<Control*>(child)) return;
        // The first control becomes tab 0 by direct assignment, so tab_changed is not emitted for
        // it.
        if (current_ < 0) current_ = 0;
        show_current();
    });
    child_exiting_tree.connect(this, [this](Node* child) {
        if (!dynamic_cast<Control*>(child)) return;
        // Deferred: the child is still ours while it leaves.
        WeakRef<TabContainer> self(this);
        // The weak reference covers a container that is destroyed before the deferred call runs.
        call_deferred(
            [self] {
                TabContainer* tc = self.get();
                if (!tc) return;
                const int count = tc->get_tab_count();
                // With three tabs and the last one current, removing it leaves count 2 and selects
                // tab 1. Removing the only tab passes -1, which set_current_tab accepts when there
                // are no tabs.
                if (tc->current_ >= count) tc->set_current_tab(count - 1);
                // When the index is still in range, another child may have moved into it and has
                // to be made visible.
                tc->show_current();
            },
            this);
    });
}

// Children that are not controls or are queued for deletion are skipped, so a tab index can differ
// from the child index: a plain node followed by a control makes that control tab 0.
std::vector<Control*> TabContainer::tabs() const {
    std::vector<Control*> out;
    for (int i = 0; i < get_child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(get_child(i)); c && !c->is_queued_for_deletion())
            out.push_back(c);
    return out;
}

int TabContainer::get_tab_count() const {
    return int(tabs().size());
}

Control* TabContainer::get_tab_control(int index) const {
    const std::vector<Control*> t = tabs();
    return index >= 0 && index < int(t.size()) ? t[size_t(index)] : nullptr;
}

void TabContainer::show_current() {
    const std::vector<Control*> t = tabs();
    for (size_t i = 0; i < t.size(); ++i)
        t[i]->set_visible(int(i) == current_);
    queue_sort();
    queue_redraw();
}

void TabContainer::set_current_tab(int index) {
    const int count = get_tab_count();
    // Clearing the selection is allowed only without tabs, and emits no signal.
    if (count == 0 && index == -1) {
        current_ = -1;
        return;
    }
    if (index < 0 || index >= count) {
        push_error("TabContainer::set_current_tab: tab {} is out of range (0..{}).", index, count - 1);
        return;
    }
    if (index == current_) return;
    current_ = index;
    show_current();
    // Emitted last, so handlers see the new index and the new visibility.
    tab_changed.emit(index);
}

void TabContainer::set_tab_title(int index, const std::string& title) {
    if (Control* c = get_tab_control(index)) {
        c->set_meta(TITLE_META, Variant(title));
        update_minimum_size();
        queue_redraw();
    }
}

std::string TabContainer::get_tab_title(int index) const {
    const Control* c = get_tab_control(index);
    if (!c) return std::string();
    const Variant title = c->get_meta(TITLE_META);
    return title.get_type() == Variant::STRING ? title.as_string() : c->get_name();
}

void TabContainer::set_tab_disabled(int index, bool disabled) {
    if (Control* c = get_tab_control(index)) {
        // is_tab_disabled tests whether the entry exists, not its value, so storing false here
        // would still count as disabled.
        c->set_meta(DISABLED_META, disabled ? Variant(true) : Variant());
        queue_redraw();
    } else {
        push_error("TabContainer::set_tab_disabled: tab {} is out of range.", index);
    }
}

bool TabContainer::is_tab_disabled(int index) const {
    const Control* c = get_tab_control(index);
    return c && c->has_meta(DISABLED_META);
}

// Height and width are measured with the "tab_selected" style for all tabs, so headers do not
// shift when the selection changes.
float TabContainer::get_tab_bar_height() const {
    float h = 0.0f;
    if (Ref<Font> font = get_theme_font("font")) h = font->get_height(get_theme_font_size("font_size"));
    if (Ref<StyleBox> s = get_theme_stylebox("tab_selected")) h += s->get_minimum_size().y;
    return h;
}

float TabContainer::tab_width(int index) const {
    float w = 0.0f;
    if (Ref<Font> font = get_theme_font("font"))
        w = font->get_string_size(get_tab_title(index), get_theme_font_size("font_size")).x;
    if (Ref<StyleBox> s = get_theme_stylebox("tab_selected")) w += s->get_minimum_size().x;
    return w;
}

Rect2 TabContainer::get_tab_rect(int index) const {
    if (index < 0 || index >= get_tab_count()) return Rect2();
    float x = 0.0f;
    // With widths 40, 60 and 50, tab 2 starts at x = 100.
    for (int i = 0; i < index; ++i)
        x += tab_width(i);
    return Rect2(x, 0.0f, tab_width(index), get_tab_bar_height());
}

// Hidden pages count too, so switching tabs does not change the minimum size. The panel margins
// surround the page but not the headers: a page 100 wide with 10 of margins and headers totalling
// 150 needs max(110, 150) = 150.
Vector2 TabContainer::_get_minimum_size() const {
    Vector2 min;
    for (Control* c : tabs())
        min = max_vector(min, c->get_combined_minimum_size());
    if (Ref<StyleBox> panel = get_theme_stylebox("panel")) min += panel->get_minimum_size();
    float tabs_width = 0.0f;
    for (int i = 0; i < get_tab_count(); ++i)
        tabs_width += tab_width(i);
    min.x = std::max(min.x, tabs_width);
    min.y += get_tab_bar_height();
    return min;
}

// Only the current page is placed; a page shown later gets its rectangle from the sort that
// show_current queues.
void TabContainer::_sort_children() {
    Control* c = get_current_tab_control();
    if (!c) return;
    const float bar = get_tab_bar_height();
    Rect2 rect(0.0f, bar, get_size().x, std::max(0.0f, get_size().y - bar));
    if (Ref<StyleBox> panel = get_theme_stylebox("panel")) rect = panel->get_content_rect(rect);
    fit_child_in_rect(c, rect);
}

void TabContainer::_gui_input(const InputEvent& event) {
    const auto* mb = event.as<InputEventMouseButton>();
    if (!mb || !mb->pressed || mb->button_index != MOUSE_BUTTON_LEFT) return;
    if (mb->position.y >= get_tab_bar_height()) return;
    for (int i = 0; i < get_tab_count(); ++i) {
        if (!get_tab_rect(i).has_point(mb->position)) continue;
        // Accepted before the disabled check, so a click on a disabled tab is consumed without
        // selecting it.
        accept_event();
        if (is_tab_disabled(i)) return;
        // Fires for a click on the current tab as well, where set_current_tab then returns without
        // tab_changed.
        tab_clicked.emit(i);
        set_current_tab(i);
        return;
    }
}

void TabContainer::_draw(CanvasDrawer& drawer) {
    const float bar = get_tab_bar_height();
    if (Ref<StyleBox> panel = get_theme_stylebox("panel"))
        panel->draw(drawer, Rect2(0.0f, bar, get_size().x, std::max(0.0f, get_size().y - bar)));
    Ref<Font> font = get_theme_font("font");
    for (int i = 0; i < get_tab_count(); ++i) {
        const bool disabled = is_tab_disabled(i);
        const bool selected = i == current_;
        // Disabled wins over selected, since code may select a disabled tab.
        const char* style_name = disabled ? "tab_disabled" : (selected ? "tab_selected" : "tab_unselected");
        const char* color_name =
            disabled ? "font_disabled_color" : (selected ? "font_selected_color" : "font_unselected_color");
        const Rect2 r = get_tab_rect(i);
        Rect2 content = r;
        if (Ref<StyleBox> s = get_theme_stylebox(style_name)) {
            s->draw(drawer, r);
            content = s->get_content_rect(r);
        }
        // Without a font the header boxes are still drawn, just without titles.
        if (!font) continue;
        TextCache::Params params;
        params.size = get_theme_font_size("font_size");
        params.color = get_theme_color(color_name);
        const TextLayout layout = font->layout(get_tab_title(i), params.size, -1.0f, AutowrapMode::OFF);
        TextParagraph::draw(drawer, font, layout, content, HorizontalAlignment::CENTER,
                            VerticalAlignment::CENTER, params);
    }
}

} // namespace engine
