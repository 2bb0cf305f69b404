#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/texture.h"
#include "engine/scene/task.h"
#include "engine/ui/texture_rect.h"

namespace game {

// A picture of a character's first animation frame: given the whole strip (as its texture, or as the
// strip behind its region texture), it shows the first 32-pixel frame of a 32-pixel strip, or the
// inner 32-pixel square of the first frame of a 48-pixel strip. Other strips show unchanged.
class CharIcon : public engine::TextureRect {
public:
    static constexpr int SMALL_STRIP = 32;
    static constexpr int LARGE_STRIP = 48;
    static constexpr float FRAME = 32.0f;
    static constexpr float LARGE_INSET = 8.0f;

    explicit CharIcon(std::string name = "CharIcon");
    const char* get_class_name() const override { return "CharIcon"; }

    // The whole strip of the last cut.
    engine::Ref<engine::Texture> char_texture;

    // Cuts the first frame out of whatever texture the icon has now.
    void cut();
    // Shows the picture file (a loadable path) from the texture cache of the icon's tree; an icon
    // outside a tree shows it, cut, as it enters one.
    void show_picture_file(const std::string& file);

protected:
    void _enter_tree() override;

private:
    engine::Task cut_next_frame();
    bool cut_queued_ = false;
    std::string waiting_file_; // the picture to show on entering a tree
    // The last frame cut, made again in place when the icon shows another strip.
    engine::Ref<engine::AtlasTexture> frame_cut_;
};

} // namespace game
