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

// The opening window fits on small desktops: the preferred size where there is room, else the
// largest whole multiple of the canvas that fits, never below it.
TEST(Display, TheOpeningWindowFitsTheDesktop) {
    using engine::Vector2i;
    struct Case {
        Vector2i usable, expected;
    } cases[] = {
        {{1920, 1040}, {1440, 810}}, // room to spare
        {{1440, 810}, {1440, 810}},  // exactly
        {{1280, 690}, {960, 540}},   // a 1280 x 720 screen with a panel
        {{1366, 728}, {960, 540}},   {{1024, 560}, {960, 540}},
        {{800, 560}, {480, 270}},    {{400, 200}, {480, 270}}, // smaller than the canvas: the least size
        {{0, 0}, {1440, 810}},                                 // unknown desktop
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display::fit_window_size(Vector2i(1440, 810), c.usable), c.expected)
            << c.usable.x << " x " << c.usable.y;
}
