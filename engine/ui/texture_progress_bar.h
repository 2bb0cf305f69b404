#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/render/texture.h"
#include "engine/ui/range.h"

namespace engine {

// A bar drawn with textures: texture_under, then the part of texture_progress that the value fills
// (from the side fill_mode names), then texture_over, each with its tint.
class TextureProgressBar : public Range {
public:
    enum FillMode { FILL_LEFT_TO_RIGHT, FILL_RIGHT_TO_LEFT, FILL_TOP_TO_BOTTOM, FILL_BOTTOM_TO_TOP };

    TextureProgressBar();
    explicit TextureProgressBar(std::string name);
    const char* get_class_name() const override { return "TextureProgressBar"; }

    void set_under_texture(Ref<Texture> t);
    void set_progress_texture(Ref<Texture> t);
    void set_over_texture(Ref<Texture> t);
    void set_fill_mode(FillMode mode) { fill_mode_ = mode, queue_redraw(); }
    FillMode get_fill_mode() const { return fill_mode_; }
    void set_tint_under(const Color& c) { tint_under_ = c, queue_redraw(); }
    void set_tint_progress(const Color& c) { tint_progress_ = c, queue_redraw(); }
    void set_tint_over(const Color& c) { tint_over_ = c, queue_redraw(); }
    // The part of the progress texture shown, in its own pixels.
    Rect2 get_progress_region() const;

protected:
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;

private:
    Ref<Texture> under_, progress_, over_;
    FillMode fill_mode_ = FILL_LEFT_TO_RIGHT;
    Color tint_under_ = Color::white();
    Color tint_progress_ = Color::white();
    Color tint_over_ = Color::white();
};

} // namespace engine
