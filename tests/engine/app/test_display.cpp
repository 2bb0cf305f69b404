#include "engine/os/display.h"

#include <gtest/gtest.h>

namespace {

using engine::Display;

// Without a window (headless) each control does nothing and says so.
TEST(Display, EveryWindowControlIsANoOpWithoutAWindow) {
    Display::detach();
    ASSERT_FALSE(Display::has_window());
    EXPECT_FALSE(Display::set_fullscreen(true));
    EXPECT_FALSE(Display::is_fullscreen());
    EXPECT_FALSE(Display::set_window_size(engine::Vector2i(800, 600)));
    EXPECT_EQ(Display::get_window_size(), engine::Vector2i(0, 0));
    EXPECT_FALSE(Display::center_window());
    EXPECT_FALSE(Display::set_vsync_mode(Display::VSYNC_ENABLED));
    EXPECT_EQ(Display::get_vsync_mode(), Display::VSYNC_DISABLED);
    EXPECT_FALSE(
        Display::set_custom_cursor(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4, engine::Vector2i(0, 0)));
    EXPECT_FALSE(Display::has_custom_cursor());
}

TEST(Display, FrameRateCapIsKeptAndClamped) {
    struct Case {
        int set, get;
    } cases[] = {{0, 0}, {60, 60}, {-5, 0}, {5000, Display::MAX_FPS_LIMIT}};
    for (const Case& c : cases) {
        Display::set_max_fps(c.set);
        EXPECT_EQ(Display::get_max_fps(), c.get) << c.set;
    }
    Display::set_max_fps(0);
}

} // namespace
