/*
 * Keeps a list of items with one selected index and mirrors the selected item's text as the
 * button's own text. A press toggles a popup that is added to the GUI overlay and not under the
 * button, so the two hold each other by weak references and the button has to remove the popup
 * itself. A click on an enabled row comes back through choose_item, which closes the list, selects
 * and then emits item_selected.
 */
#include "engine/ui/option_button.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui_manager.h"

namespace engine {

namespace {

// The open list: covers the screen (a click outside the list closes it) and draws the items below
// the button.
class OptionPopup : public Control {
public:
    OptionPopup(OptionButton* owner, const Rect2& list) : Control("OptionPopup"), owner_(owner), list_(list) {
        add_theme_type("PopupMenu");
    }
    const Rect2& get_list_rect() const { return list_; }

protected:
    void _gui_input(const InputEvent& event) override {
        const auto* mb = event.as<InputEventMouseButton>();
        if (!mb || !mb->pressed || mb->is_wheel()) return;
        accept_event();
        OptionButton* owner = owner_.get();
        // The button may be gone before the popup is; the popup then removes itself.
        if (!owner) {
            queue_free();
            return;
        }
        const float row = row_height();
        if (mb->button_index == MOUSE_BUTTON_LEFT && list_.has_point(mb->position) && row > 0.0f) {
            // With the list at y 100, a top margin of 2 and rows of 20, a click at y 145 gives 43
            // / 20, so index 2.
            const int index = int((mb->position.y - list_.position.y - margin_top()) / row);
            if (index >= 0 && index < owner->get_item_count()) {
                // A click on a disabled item leaves the list open.
                if (owner->is_item_disabled(index)) return;
                owner->choose_item(index);
                return;
            }
        }
        owner->hide_popup();
    }
    void _draw(CanvasDrawer& drawer) override {
        OptionButton* owner = owner_.get();
        if (!owner) return;
        if (Ref<StyleBox> s = get_theme_stylebox("panel")) s->draw(drawer, list_);
        Ref<Font> font = owner->get_theme_font("font");
        if (!font) return;
        TextCache::Params params;
        params.size = owner->get_theme_font_size("font_size");
        const float row = row_height();
        for (int i = 0; i < owner->get_item_count(); ++i) {
            const Vector2 pos(list_.position.x + 3.0f,
                              list_.position.y + margin_top() + row * float(i) + 1.0f);
            if (i == owner->get_selected())
                drawer.draw_rect(Rect2(list_.position.x + 1.0f, pos.y - 1.0f, list_.size.x - 2.0f, row),
                                 Color(1, 1, 1, 0.15f));
            params.color = owner->is_item_disabled(i) ? owner->get_theme_color("font_disabled_color")
                                                      : owner->get_theme_color("font_color");
            drawer.draw_string(font, pos, owner->get_item_text(i), params);
        }
    }

private:
    // Uses the owner's font, as show_popup does when it sizes the list with the same height plus
    // 2; change both together or the rows no longer fit the box. Without an owner or font it is 0,
    // and then no click picks a row.
    float row_height() const {
        OptionButton* owner = owner_.get();
        Ref<Font> font = owner ? owner->get_theme_font("font") : Ref<Font>();
        return font ? font->get_height(owner->get_theme_font_size("font_size")) + 2.0f : 0.0f;
    }
    float margin_top() const {
        Ref<StyleBox> s = get_theme_stylebox("panel");
        return s ? s->get_margin(SIDE_TOP) : 0.0f;
    }

    WeakRef<OptionButton> owner_;
    Rect2 list_;
};

} // namespace

OptionButton::OptionButton() : OptionButton("OptionButton") {}

OptionButton::OptionButton(std::string name) : Button(std::move(name)) {
    add_theme_type("OptionButton");
    set_text_alignment(HorizontalAlignment::LEFT);
    // The popup sits in the overlay, so it would stay on screen after the button leaves the tree.
    tree_exiting.connect(this, [this] { hide_popup(); });
}

OptionButton::~OptionButton() {
    if (Control* p = popup_.get()) p->queue_free();
}

void OptionButton::add_item(const std::string& text, int id) {
    // The id is worked out before the push, so a negative one becomes the new item's index.
    items_.push_back(Item{text, id < 0 ? int(items_.size()) : id, false});
    // This selects item 0, not the new one: after select(-1) the next add_item selects the first
    // item again, without item_selected.
    if (selected_ < 0) select(0);
    update_minimum_size();
}

void OptionButton::clear() {
    items_.clear();
    selected_ = -1;
    set_text("");
    update_minimum_size();
}

std::string OptionButton::get_item_text(int index) const {
    return index >= 0 && index < get_item_count() ? items_[size_t(index)].text : std::string();
}

void OptionButton::set_item_text(int index, const std::string& text) {
    if (index < 0 || index >= get_item_count()) return;
    items_[size_t(index)].text = text;
    // The button shows a copy of the text, which has to follow the item.
    if (index == selected_) set_text(text);
    update_minimum_size();
}

int OptionButton::get_item_id(int index) const {
    return index >= 0 && index < get_item_count() ? items_[size_t(index)].id : -1;
}

// With duplicate ids the lowest index wins.
int OptionButton::get_item_index(int id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return int(i);
    return -1;
}

void OptionButton::set_item_disabled(int index, bool disabled) {
    if (index >= 0 && index < get_item_count()) items_[size_t(index)].disabled = disabled;
}

bool OptionButton::is_item_disabled(int index) const {
    return index >= 0 && index < get_item_count() && items_[size_t(index)].disabled;
}

// Disabled items are accepted here; choose_item is what refuses them.
void OptionButton::select(int index) {
    if (index < -1 || index >= get_item_count()) {
        push_error("OptionButton::select: item {} is out of range (0..{}).", index, get_item_count() - 1);
        return;
    }
    selected_ = index;
    set_text(index < 0 ? std::string() : items_[size_t(index)].text);
}

// The popup is closed and the selection stored before the signal, so listeners see the final
// state. Choosing the item already selected emits again.
void OptionButton::choose_item(int index) {
    if (index < 0 || index >= get_item_count() || is_item_disabled(index)) return;
    hide_popup();
    select(index);
    item_selected.emit(index);
}

bool OptionButton::is_popup_open() const {
    return popup_.get() != nullptr;
}

void OptionButton::show_popup() {
    if (is_popup_open() || !is_inside_tree() || items_.empty()) return;
    GuiManager& gui = GuiManager::get(*get_tree());
    const Rect2 button = get_screen_rect();
    float row = 0.0f;
    if (Ref<Font> font = get_theme_font("font"))
        row = font->get_height(get_theme_font_size("font_size")) + 2.0f;
    const float height = row * float(items_.size()) + 4.0f;
    float y = button.get_end().y;
    const Rect2 screen = get_viewport_rect();
    // A button from y 560 to 590 on a screen 600 high has no room below for a list of 100, so the
    // list goes above it, at 460.
    if (y + height > screen.size.y) y = std::max(0.0f, button.position.y - height);
    auto popup = std::make_unique<OptionPopup>(
        this, Rect2(button.position.x, y, std::max(button.size.x, 40.0f), height));
    popup->set_anchors_and_offsets_preset(PRESET_FULL_RECT);
    popup_ = gui.get_overlay()->add_child(std::move(popup));
}

void OptionButton::hide_popup() {
    if (Control* p = popup_.get()) p->queue_free();
    // Dropping the reference at once makes is_popup_open false without waiting for the queued
    // free, so a new list can open right away.
    popup_.reset();
}

void OptionButton::_pressed() {
    if (is_popup_open())
        hide_popup();
    else
        show_popup();
}

Vector2 OptionButton::_get_minimum_size() const {
    Vector2 min = Button::_get_minimum_size();
    // Room for the widest item and the arrow.
    if (Ref<Font> font = get_theme_font("font")) {
        float widest = 0.0f;
        for (const Item& item : items_)
            widest = std::max(widest, font->get_string_size(item.text, get_theme_font_size("font_size")).x);
        const float current =
            get_text().empty() ? 0.0f : font->get_string_size(get_text(), get_theme_font_size("font_size")).x;
        // The base minimum is taken to cover the current text, so only the difference to the
        // widest item is added: 80 against 50 adds 30. The width then does not depend on which
        // item is selected.
        min.x += std::max(0.0f, widest - current);
    }
    min.x += float(get_theme_constant("arrow_size") + get_theme_constant("h_separation"));
    return min;
}

void OptionButton::_draw(CanvasDrawer& drawer) {
    Button::_draw(drawer);
    const float a = float(get_theme_constant("arrow_size"));
    Rect2 content(Vector2(), get_size());
    if (Ref<StyleBox> s = get_theme_stylebox("normal")) content = s->get_content_rect(content);
    // The arrow ends at the content's right edge, a wide and a / 2 high: with a = 8 and a content
    // height of 20 it starts floor((20 - 4) / 2) = 8 down.
    const float x = content.get_end().x - a,
                y = content.position.y + std::floor((content.size.y - a / 2.0f) / 2.0f);
    const std::array<Vector2, 3> arrow = {Vector2(x, y), Vector2(x + a, y),
                                          Vector2(x + a / 2.0f, y + a / 2.0f)};
    drawer.draw_polygon(arrow, get_theme_color("font_color"));
}

} // namespace engine
