#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace engine {

// One line of editable text. While focused and editable it takes typed text (UTF-8) at the caret,
// Backspace and Delete (one code point each), Left, Right, Home and End, Enter (text_submitted) and
// Ctrl+V (the clipboard, or paste_text from code). Control characters and line breaks in typed or
// pasted text are dropped; text beyond max_length code points is cut (text_change_rejected).
// text_changed fires on every edit by the user, not on set_text.
class LineEdit : public Control {
public:
    LineEdit();
    explicit LineEdit(std::string name);
    const char* get_class_name() const override { return "LineEdit"; }

    void set_text(std::string text);
    const std::string& get_text() const { return text_; }
    void set_placeholder(std::string text);
    const std::string& get_placeholder() const { return placeholder_; }
    void set_editable(bool editable);
    bool is_editable() const { return editable_; }
    // 0: no limit.
    void set_max_length(int length);
    int get_max_length() const { return max_length_; }
    // Caret position in code points (clamped to the text).
    void set_caret_column(int column);
    int get_caret_column() const { return caret_; }
    // Inserts text at the caret as if typed or pasted.
    void insert_text_at_caret(std::string_view text);
    void paste_text(std::string_view text) { insert_text_at_caret(text); }
    void clear();

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;
    Signal<const std::string&> text_change_rejected;

protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(const InputEvent& event) override;
    void _draw(CanvasDrawer& drawer) override;

private:
    void edited();
    int code_point_count() const;
    float x_of_column(int column) const;
    int column_at(float x) const;

    std::string text_;
    std::string placeholder_;
    bool editable_ = true;
    int max_length_ = 0;
    int caret_ = 0;
    float scroll_ = 0.0f;
};

} // namespace engine
