#pragma once

#include <string>

#include "engine/render/texture.h"
#include "engine/ui/control.h"

namespace engine {

// A texture (or a region of it) stretched over the rect as nine patches; the patch margins are kept
// at their size and make the minimum size.
class NinePatchRect : public Control {
public:
    NinePatchRect();
    explicit NinePatchRect(std::string name);
    const char* get_class_name() const override { return "NinePatchRect"; }

    void set_texture(Ref<Texture> texture);
    const Ref<Texture>& get_texture() const { return texture_; }
    void set_patch_margin(Side side, int margin);
    int get_patch_margin(Side side) const { return int(margins_[side]); }
    void set_region_rect(const Rect2& region) { region_ = region, queue_redraw(); }
    const Rect2& get_region_rect() const { return region_; }
    void set_draw_center(bool draw) { draw_center_ = draw, queue_redraw(); }

protected:
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;

private:
    Ref<Texture> texture_;
    float margins_[4] = {0, 0, 0, 0};
    Rect2 region_;
    bool draw_center_ = true;
};

} // namespace engine
