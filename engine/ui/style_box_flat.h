/*
 * Holds the colours and border widths of a flat box; the widths also serve as its default content
 * margins, so a thicker border pushes the content inward unless a side has its own margin.
 */
#pragma once

#include "engine/core/color.h"
#include "engine/ui/style_box.h"

namespace engine {

// A filled rectangle with a border of its own width on each side.
class StyleBoxFlat : public StyleBox {
public:
    const char* get_class_name() const override { return "StyleBoxFlat"; }

    static Ref<StyleBoxFlat> create(const Color& bg, const Color& border = Color::transparent(),
                                    int border_width = 0);

    void set_bg_color(const Color& color) { bg_color_ = color; }
    const Color& get_bg_color() const { return bg_color_; }
    void set_border_color(const Color& color) { border_color_ = color; }
    const Color& get_border_color() const { return border_color_; }
    // Negative widths become 0, because draw subtracts them from the size and get_default_margin
    // returns them as margins.
    void set_border_width(Side side, int width) { border_width_[side] = width < 0 ? 0 : width; }
    void set_border_width_all(int width);
    int get_border_width(Side side) const { return border_width_[side]; }
    void set_draw_center(bool draw) { draw_center_ = draw; }
    bool is_draw_center_enabled() const { return draw_center_; }

    void draw(CanvasDrawer& drawer, const Rect2& rect) const override;

protected:
    // Used for a side whose content margin is below 0; an explicit margin of 0 lets content
    // overlap the border.
    float get_default_margin(Side side) const override { return float(border_width_[side]); }

private:
    Color bg_color_{0.6f, 0.6f, 0.6f, 1.0f};
    Color border_color_{0.8f, 0.8f, 0.8f, 1.0f};
    int border_width_[4] = {0, 0, 0, 0};
    bool draw_center_ = true;
};

} // namespace engine
