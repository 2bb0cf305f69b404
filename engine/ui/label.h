#pragma once

#include <string>
#include <string_view>

#include "engine/render/text_layout.h"
#include "engine/ui/control.h"
#include "engine/ui/text_paragraph.h"

namespace engine {

// Text in the theme font ("font", "font_size", "font_color", "line_spacing", "outline_size",
// "font_outline_color" of type "Label"; overrides per label). Lines break at '\n' and, with an
// autowrap mode, at the label's width: WORD at spaces and between CJK characters, WORD_SMART also
// inside a word longer than a line. The lines are drawn through the render server's text cache, so
// unchanged text is not rendered again. Ignores the pointer by default.
class Label : public Control {
public:
    Label();
    explicit Label(std::string name, std::string text = "");
    const char* get_class_name() const override { return "Label"; }

    // The text is copied into the label's own, whose storage is kept: a text that changes often (a
    // countdown) allocates nothing once the label has held one as long.
    void set_text(std::string_view text);
    const std::string& get_text() const { return text_; }
    void set_horizontal_alignment(HorizontalAlignment align);
    HorizontalAlignment get_horizontal_alignment() const { return h_align_; }
    void set_vertical_alignment(VerticalAlignment align);
    VerticalAlignment get_vertical_alignment() const { return v_align_; }
    void set_autowrap_mode(AutowrapMode mode);
    AutowrapMode get_autowrap_mode() const { return autowrap_; }
    // Cuts what does not fit the rect (and takes no minimum width).
    void set_clip_text(bool clip);
    bool is_clipping_text() const { return clip_text_; }
    void set_uppercase(bool uppercase);
    bool is_uppercase() const { return uppercase_; }
    // Code points shown; -1 shows all. Lines are laid out for the whole text.
    void set_visible_characters(int count);
    int get_visible_characters() const { return visible_characters_; }
    // Code points of the shown text.
    int get_total_character_count() const;

    // Lines of the laid-out text at the current width.
    int get_line_count() const;
    // Height of one line (font height at the label's size) and the line spacing.
    float get_line_height() const;
    // The laid-out text (the text shown, after uppercase).
    const TextLayout& get_layout() const;
    // The text as shown (uppercased when set).
    std::string get_displayed_text() const;

    Ref<Font> get_font() const { return theme_items().font; }
    int get_font_size() const { return theme_items().font_size; }
    // The theme's "line_spacing" the label lays its lines out with.
    int get_line_spacing() const { return theme_items().line_spacing; }

protected:
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;
    void _resized() override;
    void _theme_changed() override { invalidate(); }

private:
    // The theme items every measure reads, read again only when the theme key changes.
    struct ThemeItems {
        ThemeKey key;
        Ref<Font> font;
        int font_size = 0;
        int line_spacing = 0;
        int outline_size = 0;
    };
    const ThemeItems& theme_items() const;
    float wrap_width() const;
    void invalidate() { paragraph_.invalidate(); }
    void text_changed();

    std::string text_;
    HorizontalAlignment h_align_ = HorizontalAlignment::LEFT;
    VerticalAlignment v_align_ = VerticalAlignment::TOP;
    AutowrapMode autowrap_ = AutowrapMode::OFF;
    bool clip_text_ = false;
    bool uppercase_ = false;
    int visible_characters_ = -1;

    mutable ThemeItems theme_items_;
    mutable TextParagraph paragraph_;
    mutable std::string upper_scratch_; // the capitals get_layout lays out
};

// Upper case of the Latin, Greek and Cyrillic letters (others unchanged).
std::string to_upper_utf8(std::string_view text);
// The same, written into out (its storage is kept).
void to_upper_utf8_into(std::string& out, std::string_view text);

} // namespace engine
