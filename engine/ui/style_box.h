#pragma once

#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"

namespace engine {

class CanvasDrawer;

enum Side { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };

// How a control's box is drawn (background, border) and how much room it keeps free for the
// content on each side. A content margin below 0 means "the style's own default" (for a flat box
// its border width, for a textured box its patch margin).
class StyleBox : public RefCounted {
public:
    const char* get_class_name() const override { return "StyleBox"; }

    void set_content_margin(Side side, float margin) { content_margin_[side] = margin; }
    void set_content_margin_all(float margin);
    float get_content_margin(Side side) const { return content_margin_[side]; }
    // The margin in use on a side: the content margin when set, else the style's default.
    float get_margin(Side side) const;
    // (left + right, top + bottom).
    Vector2 get_minimum_size() const;
    // The rectangle left for content inside rect.
    Rect2 get_content_rect(const Rect2& rect) const;

    virtual void draw(CanvasDrawer& drawer, const Rect2& rect) const = 0;

protected:
    virtual float get_default_margin(Side /*side*/) const { return 0.0f; }

private:
    float content_margin_[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// Draws nothing; keeps its content margins.
class StyleBoxEmpty : public StyleBox {
public:
    const char* get_class_name() const override { return "StyleBoxEmpty"; }
    void draw(CanvasDrawer&, const Rect2&) const override {}
};

} // namespace engine
