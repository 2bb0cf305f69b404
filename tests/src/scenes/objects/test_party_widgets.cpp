// The party screen's small widgets: the difficulty meter, the map difficulty marks and the endless
// preview's cross-fade.
#include <gtest/gtest.h>

#include <memory>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/render/image_texture.h"
#include "engine/testing/harness.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/party_widgets.h"

namespace game {
namespace {

// Puts each widget alone in a harness scene, changes its setting or lets time pass, and reads its
// state back through accessors without looking at pixels. The harness is created first because it
// owns the scene, and the meter also borrows its texture store. The values include ones past the
// end, such as 12 for ten icons, where every icon is lit.
TEST(DiffMeter, ShowsTheFirstIconsInWhite) {
    engine::testing::Harness h;
    auto* meter = h.set_scene_as(std::make_unique<DiffMeter>("DiffMeter", 10, &h.tree().textures()));
    for (int64_t n : {0, 3, 10, 12}) {
        meter->change_diff(n);
        for (size_t i = 0; i < meter->icons().size(); ++i)
            EXPECT_EQ(meter->icons()[i]->get_modulate() == DiffMeter::ON, static_cast<int64_t>(i) < n)
                << n << " " << i;
    }
}

TEST(MapDifficultyIndicator, ShowsOneMapsPictureWithTheMarksUpToTheStep) {
    engine::testing::Harness h;
    auto* indicator = h.set_scene_as(std::make_unique<MapDifficultyIndicator>());
    // Maps count from 1 and the pictures from 0, so map 7 is index 6. A number with no picture,
    // like 99 below, hides them all.
    indicator->change_map(7);
    for (size_t i = 0; i < indicator->map_scenes().size(); ++i)
        EXPECT_EQ(indicator->map_scenes()[i]->is_visible(), i == 6);
    indicator->change_map(99);
    for (engine::Control* picture : indicator->map_scenes())
        EXPECT_FALSE(picture->is_visible());
    // The fraction is dropped, not rounded: 3.7 shows marks 1 to 3. Every picture is updated, even
    // though all of them are hidden at this point.
    indicator->change_diff(3.7);
    for (engine::Control* picture : indicator->map_scenes())
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(
                dynamic_cast<engine::Control*>(picture->get_node_or_null(std::to_string(k)))->is_visible(),
                k <= 3);
}

// Makes a new texture on each call, so two calls give two separate entries. The array holds 2 x 1
// pixels of four bytes each.
engine::Ref<engine::Texture> plain_texture() {
    const uint8_t rgba[] = {255, 255, 255, 255, 0, 0, 0, 255};
    return engine::Ref<engine::Texture>(engine::ImageTexture::create_from_rgba(2, 1, rgba));
}

TEST(EndlessPreview, HoldsThenBlendsToTheNextTextureAndWraps) {
    engine::testing::Harness h;
    auto owned = std::make_unique<EndlessPreview>();
    // The list is filled before the widget enters the scene, so it is complete when the preview
    // starts.
    owned->textures = {plain_texture(), plain_texture()};
    auto* preview = h.set_scene_as(std::move(owned));
    h.advance_seconds(1.4);
    EXPECT_EQ(preview->current_index(), 0u);
    EXPECT_FLOAT_EQ(preview->progress(), 0.0f);
    // At 1.8 s the blend is under way, yet the index still names the texture being left; it
    // changes only when the blend is over.
    h.advance_seconds(0.4);
    EXPECT_GT(preview->progress(), 0.0f);
    EXPECT_EQ(preview->current_index(), 0u);
    h.advance_seconds(0.4); // 2.2 s: the blend has ended on the second texture
    EXPECT_EQ(preview->current_index(), 1u);
    h.advance_seconds(2.1); // one more hold and blend wraps to the first
    EXPECT_EQ(preview->current_index(), 0u);
}

TEST(EndlessPreview, FewerThanTwoTexturesWarnAndStayStill) {
    engine::testing::Harness h;
    // Capturing starts before the widget exists, so the warning is caught however early it is
    // logged.
    engine::LogCapture log;
    auto owned = std::make_unique<EndlessPreview>();
    owned->textures = {plain_texture()};
    auto* preview = h.set_scene_as(std::move(owned));
    h.advance_seconds(3.0);
    EXPECT_EQ(preview->current_index(), 0u);
    EXPECT_TRUE(log.contains(engine::LogKind::WARNING, "Need at least 2 textures."));
    preview->show_stars();
    EXPECT_TRUE(preview->stars_shown());
    preview->hide_stars();
    EXPECT_FALSE(preview->stars_shown());
}

} // namespace
} // namespace game
