#pragma once

#include <string>

#include "engine/render/texture.h"
#include "engine/ui/base_button.h"
#include "engine/ui/text_paragraph.h"

namespace engine {

// A button with a text and an optional icon (left of the text), drawn with the style box of its
// state: "normal", "hover", "pressed", "disabled", and "focus" on top while focused; a flat button
// draws no box. The text colour is "font_color", "font_hover_color", "font_pressed_color" or
// "font_disabled_color". With an autowrap mode the text wraps at the button's width.
class Button : public BaseButton {
public:
    Button();
    explicit Button(std::string name, std::string text = "");
    const char* get_class_name() const override { return "Button"; }

    void set_text(std::string text);
    const std::string& get_text() const { return text_; }
    void set_icon(Ref<Texture> icon);
    const Ref<Texture>& get_icon() const { return icon_; }
    void set_flat(bool flat);
    bool is_flat() const { return flat_; }
    void set_text_alignment(HorizontalAlignment align);
    HorizontalAlignment get_text_alignment() const { return align_; }
    void set_autowrap_mode(AutowrapMode mode);
    AutowrapMode get_autowrap_mode() const { return autowrap_; }

    // The style box of the current state (null for none).
    Ref<StyleBox> get_current_stylebox() const;
    // The size the button needs for its text at a font size when it is width wide (wrapped text
    // wraps inside that width; width <= 0: at its own width), its box and icon included: what a
    // caption fitted to a box is measured by.
    Vector2 get_minimum_size_for(int font_size, float width) const;

protected:
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;
    void _resized() override;
    void _theme_changed() override { paragraph_.invalidate(); }
    // Room taken left of the text (by a check box); default 0.
    virtual float _get_leading_width() const { return 0.0f; }
    virtual void _draw_leading(CanvasDrawer& /*drawer*/, const Rect2& /*content*/) {}

    const TextLayout& get_text_layout() const;

private:
    float text_wrap_width() const { return text_wrap_width_at(get_size().x); }
    float text_wrap_width_at(float width) const;
    Vector2 icon_room() const;
    // The text's room plus the icon, the leading part and the style box.
    Vector2 add_frame_room(Vector2 text) const;

    std::string text_;
    Ref<Texture> icon_;
    bool flat_ = false;
    HorizontalAlignment align_ = HorizontalAlignment::CENTER;
    AutowrapMode autowrap_ = AutowrapMode::OFF;
    mutable TextParagraph paragraph_;
};

} // namespace engine
