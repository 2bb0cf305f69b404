#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"
#include "scenes/objects/char_icon.h"

namespace game {
namespace {

using engine::AtlasTexture;
using engine::Rect2;
using engine::Ref;
using engine::Texture;

Ref<Texture> strip(int frames, int height) {
    const std::vector<uint8_t> rgba(static_cast<size_t>(frames * height * height) * 4, 255);
    return Ref<Texture>(engine::ImageTexture::create_from_rgba(frames * height, height, rgba.data()));
}

// What the icon shows: the strip behind its picture and the frame cut out of it.
struct Shown {
    const Texture* atlas = nullptr;
    Rect2 region;
};

Shown shown(const CharIcon& icon) {
    const auto* cut = dynamic_cast<const AtlasTexture*>(icon.get_texture().get());
    return cut ? Shown{cut->get_atlas().get(), cut->get_region()} : Shown{};
}

const Rect2 SMALL_FRAME(0, 0, CharIcon::FRAME, CharIcon::FRAME);
const Rect2 LARGE_FRAME(CharIcon::LARGE_INSET, CharIcon::LARGE_INSET, CharIcon::FRAME, CharIcon::FRAME);

// A card shows one hero after another: each strip is cut to its own first frame, and the icon's cut
// is set again in place rather than made anew.
TEST(CharIcon, EachNewStripIsCutToItsFirstFrameInTheSameCut) {
    CharIcon icon;
    const Ref<Texture> small = strip(4, CharIcon::SMALL_STRIP);
    const Ref<Texture> large = strip(3, CharIcon::LARGE_STRIP);
    icon.set_texture(small);
    icon.cut();
    const Texture* first_cut = icon.get_texture().get();
    EXPECT_EQ(shown(icon).atlas, small.get());
    EXPECT_EQ(shown(icon).region, SMALL_FRAME);
    EXPECT_EQ(icon.char_texture.get(), small.get());

    icon.set_texture(large);
    icon.cut();
    EXPECT_EQ(shown(icon).atlas, large.get());
    EXPECT_EQ(shown(icon).region, LARGE_FRAME);
    EXPECT_EQ(icon.char_texture.get(), large.get());
    EXPECT_EQ(icon.get_texture().get(), first_cut) << "the cut is set again in place";

    // Cut again while showing the cut: the strip behind it stays, and so does the frame.
    icon.cut();
    EXPECT_EQ(shown(icon).atlas, large.get());
    EXPECT_EQ(shown(icon).region, LARGE_FRAME);
}

// A cut someone else took (a dragged portrait, another card) keeps its picture when the icon moves on.
TEST(CharIcon, ACutHeldElsewhereKeepsItsPicture) {
    CharIcon icon;
    const Ref<Texture> small = strip(4, CharIcon::SMALL_STRIP);
    const Ref<Texture> large = strip(3, CharIcon::LARGE_STRIP);
    icon.set_texture(small);
    icon.cut();
    const Ref<Texture> held = icon.get_texture();
    for (const Ref<Texture>& next : {large, small}) {
        icon.set_texture(next);
        icon.cut();
        EXPECT_NE(icon.get_texture().get(), held.get());
        const auto* kept = dynamic_cast<const AtlasTexture*>(held.get());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->get_atlas().get(), small.get());
        EXPECT_EQ(kept->get_region(), SMALL_FRAME);
    }
    EXPECT_EQ(shown(icon).atlas, small.get());
    EXPECT_EQ(shown(icon).region, SMALL_FRAME);
}

} // namespace
} // namespace game
