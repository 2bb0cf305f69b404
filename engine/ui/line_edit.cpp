/*
 * Edits a single line of text with a caret, a length limit, clipboard paste and horizontal
 * scrolling. text_ is UTF-8 but caret_ and max_length_ count code points, so edits decode the
 * text, change it and join it back. Changes by typing, pasting or deleting end in edited, which
 * emits text_changed; set_text emits nothing. _draw moves scroll_ to keep the caret visible, and
 * _gui_input adds the same scroll_ to turn a click into a column.
 */
#include "engine/ui/line_edit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_text.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/render/text_layout.h"

namespace engine {

namespace {

// Encodes the half-open range from..to; an end past the text is cut to its size.
std::string join(const std::u32string& cps, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < cps.size(); ++i)
        append_utf8(out, cps[i]);
    return out;
}

} // namespace

LineEdit::LineEdit() : LineEdit("LineEdit") {}

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    add_theme_type("LineEdit");
    set_focus_mode(FOCUS_ALL);
}

int LineEdit::code_point_count() const {
    return int(utf8_to_utf32(text_).size());
}

// Keeps the first max_length_ code points and pulls the caret back into the shorter text. As no
// signal is emitted, a text_changed handler can call this without triggering itself.
void LineEdit::set_text(std::string text) {
    std::u32string cps = utf8_to_utf32(text);
    if (max_length_ > 0 && int(cps.size()) > max_length_) cps.resize(size_t(max_length_));
    text_ = join(cps, 0, cps.size());
    caret_ = std::min(caret_, int(cps.size()));
    queue_redraw();
    update_minimum_size();
}

void LineEdit::set_placeholder(std::string text) {
    placeholder_ = std::move(text);
    queue_redraw();
    update_minimum_size();
}

void LineEdit::set_editable(bool editable) {
    editable_ = editable;
    queue_redraw();
}

// Zero, or a negative value turned into zero, means no limit. A tighter limit cuts the present
// text by passing it through set_text again.
void LineEdit::set_max_length(int length) {
    max_length_ = std::max(0, length);
    if (max_length_ > 0 && code_point_count() > max_length_) set_text(text_);
}

void LineEdit::set_caret_column(int column) {
    caret_ = std::clamp(column, 0, code_point_count());
    queue_redraw();
}

void LineEdit::clear() {
    set_text("");
    caret_ = 0;
}

// Call this after text_ and caret_ are both updated, because handlers of text_changed run inside
// it and may read them.
void LineEdit::edited() {
    queue_redraw();
    update_minimum_size();
    text_changed.emit(text_);
}

void LineEdit::insert_text_at_caret(std::string_view text) {
    std::u32string add;
    // Control characters are dropped to keep the text on one line: a pasted "a\nb" goes in as
    // "ab".
    for (char32_t c : utf8_to_utf32(text))
        if (c >= 0x20 && c != 0x7F) add.push_back(c);
    if (add.empty()) return;
    std::u32string cps = utf8_to_utf32(text_);
    const size_t caret = size_t(std::clamp(caret_, 0, int(cps.size())));
    if (max_length_ > 0) {
        // The comparison keeps the unsigned subtraction from wrapping. With a limit of 5 and "abc"
        // present, room is 2, so inserting "xyz" rejects "z" and adds "xy".
        const size_t room = size_t(max_length_) > cps.size() ? size_t(max_length_) - cps.size() : 0;
        if (add.size() > room) {
            // Emitted before text_ is written, so a handler still reads the old text. With no room
            // at all, this is the only signal sent.
            text_change_rejected.emit(join(add, room, add.size()));
            add.resize(room);
            if (add.empty()) return;
        }
    }
    cps.insert(caret, add);
    text_ = join(cps, 0, cps.size());
    caret_ = int(caret + add.size());
    edited();
}

// The width does not depend on the text, since longer text scrolls inside the field.
Vector2 LineEdit::_get_minimum_size() const {
    Vector2 min;
    if (Ref<Font> font = get_theme_font("font")) min.y = font->get_height(get_theme_font_size("font_size"));
    min.x = 4.0f;
    if (Ref<StyleBox> s = get_theme_stylebox("normal")) min += s->get_minimum_size();
    return min;
}

// Measures the text before the column as one string, from the start of the text and without
// scroll_.
float LineEdit::x_of_column(int column) const {
    Ref<Font> font = get_theme_font("font");
    if (!font || column <= 0) return 0.0f;
    const std::u32string cps = utf8_to_utf32(text_);
    return font->get_string_size(join(cps, 0, size_t(column)), get_theme_font_size("font_size")).x;
}

// The nearest gap between characters wins, split at each character's middle. With characters 10
// wide, x = 14 gives column 1 and x = 16 gives column 2.
int LineEdit::column_at(float x) const {
    const int count = code_point_count();
    for (int i = 0; i < count; ++i) {
        const float mid = (x_of_column(i) + x_of_column(i + 1)) / 2.0f;
        if (x < mid) return i;
    }
    return count;
}

void LineEdit::_gui_input(const InputEvent& event) {
    if (const auto* mb = event.as<InputEventMouseButton>()) {
        if (mb->button_index == MOUSE_BUTTON_LEFT && mb->pressed) {
            Rect2 content(Vector2(), get_size());
            if (Ref<StyleBox> s = get_theme_stylebox("normal")) content = s->get_content_rect(content);
            // Converts from the control to the text: a click at 50 with content starting at 4 and
            // scroll_ at 30 measures to 76.
            set_caret_column(column_at(mb->position.x - content.position.x + scroll_));
            accept_event();
        }
        return;
    }
    // Checked after the mouse branch, so a click still places the caret in a read-only field.
    if (!editable_) return;
    if (const auto* text = event.as<InputEventText>()) {
        insert_text_at_caret(text->text);
        accept_event();
        return;
    }
    const auto* key = event.as<InputEventKey>();
    if (!key || !key->pressed) return;
    std::u32string cps = utf8_to_utf32(text_);
    const int count = int(cps.size());
    caret_ = std::clamp(caret_, 0, count);
    // A break leads to accept_event, even when the key changed nothing, as with backspace at
    // column 0. A return leaves the key unaccepted, so it bubbles to the parents.
    switch (key->keycode) {
        case KEY_BACKSPACE:
            if (caret_ > 0) {
                cps.erase(size_t(caret_ - 1), 1);
                text_ = join(cps, 0, cps.size());
                --caret_;
                edited();
            }
            break;
        case KEY_DELETE:
            if (caret_ < count) {
                cps.erase(size_t(caret_), 1);
                text_ = join(cps, 0, cps.size());
                edited();
            }
            break;
        case KEY_LEFT:
            set_caret_column(caret_ - 1);
            break;
        case KEY_RIGHT:
            set_caret_column(caret_ + 1);
            break;
        case KEY_HOME:
            set_caret_column(0);
            break;
        case KEY_END:
            set_caret_column(count);
            break;
        case KEY_ENTER:
        case KEY_KP_ENTER:
            text_submitted.emit(text_);
            break;
        case KEY_V:
            // A plain V is left alone here; typed characters arrive as InputEventText.
            if (!(key->modifiers & KEY_MOD_CTRL)) return;
            if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
                char* clip = SDL_GetClipboardText();
                if (clip) {
                    // SDL hands over the buffer, so it is copied and then released with SDL_free.
                    // The paste passes through the same filter and length limit as typing.
                    const std::string pasted = clip;
                    SDL_free(clip);
                    insert_text_at_caret(pasted);
                }
            }
            break;
        default:
            return;
    }
    accept_event();
}

void LineEdit::_draw(CanvasDrawer& drawer) {
    const Rect2 rect(Vector2(), get_size());
    const char* style_name = !editable_ ? "read_only" : (has_focus() ? "focus" : "normal");
    Rect2 content = rect;
    if (Ref<StyleBox> s = get_theme_stylebox(style_name)) s->draw(drawer, rect);
    // The content rectangle comes from "normal" whichever style was drawn, matching the one
    // _gui_input uses for clicks.
    if (Ref<StyleBox> s = get_theme_stylebox("normal")) content = s->get_content_rect(rect);
    Ref<Font> font = get_theme_font("font");
    if (!font) return;
    const int size = get_theme_font_size("font_size");
    const float height = font->get_height(size);
    const float y = content.position.y + std::floor((content.size.y - height) / 2.0f);
    // Keep the caret in view.
    const float caret_x = x_of_column(caret_);
    // Leaves one pixel for the caret: content 100 wide with the caret at 130 scrolls to 31, which
    // shows it at 99.
    if (caret_x - scroll_ > content.size.x - 1.0f) scroll_ = caret_x - content.size.x + 1.0f;
    if (caret_x < scroll_) scroll_ = caret_x;
    drawer.push_clip_rect(content);
    TextCache::Params params;
    params.size = size;
    params.mode = AutowrapMode::OFF;
    if (text_.empty()) {
        params.color = get_theme_color("font_placeholder_color");
        if (!placeholder_.empty())
            drawer.draw_string(font, Vector2(content.position.x, y), placeholder_, params);
    } else {
        params.color = editable_ ? get_theme_color("font_color") : get_theme_color("font_uneditable_color");
        drawer.draw_string(font, Vector2(content.position.x - scroll_, y), text_, params);
    }
    if (has_focus() && editable_)
        drawer.draw_rect(Rect2(content.position.x + caret_x - scroll_, y, 1.0f, height),
                         get_theme_color("caret_color"));
    drawer.pop_clip_rect();
}

} // namespace engine
