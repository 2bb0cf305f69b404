#pragma once

#include <string>

#include "engine/render/texture.h"
#include "engine/ui/base_button.h"

namespace engine {

// A button drawn with a texture per state: normal, pressed, hover, disabled (each falls back to
// normal), plus a focused texture drawn on top while focused. Its minimum size is the normal
// texture's size unless ignore_texture_size.
class TextureButton : public BaseButton {
public:
    enum StretchMode { STRETCH_SCALE, STRETCH_KEEP, STRETCH_KEEP_CENTERED };

    TextureButton();
    explicit TextureButton(std::string name);
    const char* get_class_name() const override { return "TextureButton"; }

    void set_texture_normal(Ref<Texture> t);
    void set_texture_pressed(Ref<Texture> t) { pressed_tex_ = std::move(t), queue_redraw(); }
    void set_texture_hover(Ref<Texture> t) { hover_tex_ = std::move(t), queue_redraw(); }
    void set_texture_disabled(Ref<Texture> t) { disabled_tex_ = std::move(t), queue_redraw(); }
    void set_texture_focused(Ref<Texture> t) { focused_tex_ = std::move(t), queue_redraw(); }
    const Ref<Texture>& get_texture_normal() const { return normal_tex_; }
    void set_ignore_texture_size(bool ignore);
    void set_stretch_mode(StretchMode mode) { stretch_ = mode, queue_redraw(); }
    // The texture of the current state.
    Ref<Texture> get_current_texture() const;

protected:
    Vector2 _get_minimum_size() const override;
    void _draw(CanvasDrawer& drawer) override;

private:
    Rect2 target_rect(const Ref<Texture>& t) const;

    Ref<Texture> normal_tex_, pressed_tex_, hover_tex_, disabled_tex_, focused_tex_;
    bool ignore_size_ = false;
    StretchMode stretch_ = STRETCH_SCALE;
};

} // namespace engine
