#pragma once

#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/render/image.h"

namespace engine {

class ImageTexture;

// Something that can be drawn: whole pixels (ImageTexture) or a rectangle of another texture
// (AtlasTexture). Textures hold their pixels on the CPU and upload them to whichever renderer draws
// them, so they can be made and queried without a window or a render server.
class Texture : public RefCounted {
public:
    const char* get_class_name() const override { return "Texture"; }

    virtual int get_width() const = 0;
    virtual int get_height() const = 0;
    Vector2 get_size() const { return Vector2(float(get_width()), float(get_height())); }

    // Where the pixels come from: the image texture holding them and the rectangle inside it that
    // this texture shows. Null when there is nothing to draw.
    virtual ImageTexture* get_base() const = 0;
    virtual Rect2 get_base_region() const = 0;

    // Maps a rectangle of this texture into its base texture, clipped to the region shown.
    Rect2 to_base_rect(const Rect2& src) const;

    // A copy of the pixels this texture shows (RGBA8). Empty when there are none.
    Image get_image() const;
};

} // namespace engine
