#pragma once

#include "engine/render/texture.h"

namespace engine {

// A rectangle (region) of another texture, e.g. one frame of an animation strip. An atlas of an
// atlas works: regions compose. The region is clipped to the atlas when drawn.
class AtlasTexture : public Texture {
public:
    AtlasTexture() = default;
    AtlasTexture(Ref<Texture> atlas, const Rect2& region) : atlas_(std::move(atlas)), region_(region) {}
    const char* get_class_name() const override { return "AtlasTexture"; }

    static Ref<AtlasTexture> create(Ref<Texture> atlas, const Rect2& region) {
        return make_ref<AtlasTexture>(std::move(atlas), region);
    }

    const Ref<Texture>& get_atlas() const { return atlas_; }
    void set_atlas(Ref<Texture> atlas) { atlas_ = std::move(atlas); }
    const Rect2& get_region() const { return region_; }
    void set_region(const Rect2& region) { region_ = region; }

    int get_width() const override { return int(region_.size.x); }
    int get_height() const override { return int(region_.size.y); }
    ImageTexture* get_base() const override;
    Rect2 get_base_region() const override;

private:
    Ref<Texture> atlas_;
    Rect2 region_;
};

} // namespace engine
