#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/rect2.h"

#include "scenes/characters/gauge_bar.h"

namespace game::testing {
namespace {

using engine::Color;
using engine::Vector2;

// The value is kept within 0..100 and the fill is its share of the width in whole pixels.
TEST(GaugeBarTest, ValueIsClampedAndFillsInWholePixels) {
    struct Case {
        double value, kept;
        float width;
    };
    const Case cases[] = {{0.0, 0.0, 0.0f},      {50.0, 50.0, 10.0f},
                          {100.0, 100.0, 20.0f}, {-5.0, 0.0, 0.0f},
                          {250.0, 100.0, 20.0f}, {2.4, 2.4, 0.0f},
                          {2.6, 2.6, 1.0f},      {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GaugeBar bar("Bar", Vector2(20.0f, 1.0f), Color(1, 0, 0, 1));
        bar.set_value(30.0);
        bar.set_value(c.value);
        EXPECT_DOUBLE_EQ(bar.get_value(), c.kept);
        EXPECT_FLOAT_EQ(bar.fill_width(), c.width);
    }
}

// The fill rounds to the nearest pixel, halves away from zero, just below a half down, on bars of any
// length, and a value it already holds changes nothing.
TEST(GaugeBarTest, FillRoundsToTheNearestPixel) {
    struct Case {
        float length;
        double value;
        float width;
    };
    const Case cases[] = {{20.0f, 2.5, 1.0f},     {20.0f, 47.5, 10.0f},
                          {1.0f, 50.0, 1.0f},     {1.0f, 49.999997, 0.0f},
                          {1.0f, 49.99999, 0.0f}, {3.0f, 50.0, 2.0f},
                          {33.0f, 100.0, 33.0f},  {7.0f, 7.1429, 1.0f},
                          {0.0f, 60.0, 0.0f},     {1.0e8f, 33.3333, 33333300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " " << c.value);
        GaugeBar bar("Bar", Vector2(c.length, 1.0f), Color(1, 0, 0, 1));
        bar.set_value(c.value);
        EXPECT_FLOAT_EQ(bar.fill_width(), c.width);
    }
    // Every hundredth of the scale on a few lengths, as the pixel canvas rounds it.
    for (const float length : {1.0f, 3.0f, 20.0f, 22.0f, 37.0f}) {
        GaugeBar bar("Bar", Vector2(length, 1.0f), Color(1, 0, 0, 1));
        for (int i = 0; i <= 10000; ++i) {
            const double value = i / 100.0;
            bar.set_value(value);
            ASSERT_EQ(bar.fill_width(), std::round(static_cast<float>(value / 100.0) * length))
                << length << " " << value;
        }
    }
}

// Values wandering up and down in small and large steps, and out of range: the fill is always the
// value's share in whole pixels, and the bar asks to be drawn again exactly when the fill moves.
TEST(GaugeBarTest, RedrawsExactlyWhenTheFillCrossesAPixel) {
    const engine::Rect2 screen(Vector2(-100, -100), Vector2(480, 270));
    uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
    };
    for (const float length : {1.0f, 7.0f, 20.0f, 37.0f}) {
        GaugeBar bar("Bar", Vector2(length, 1.0f), Color(1, 0, 0, 1));
        double value = 50.0;
        for (int i = 0; i < 20000; ++i) {
            const double r = next();
            const double step = i % 7 == 0 ? (r - 0.5) * 60.0 : (r - 0.5) * 0.4;
            value = i % 997 == 0 ? (r < 0.5 ? -3.0 : 104.0) : std::clamp(value + step, -2.0, 102.0);
            const float before = bar.fill_width();
            bar.update_drawing(screen);
            bar.set_value(value);
            const double kept = std::clamp(value, 0.0, 100.0);
            ASSERT_DOUBLE_EQ(bar.get_value(), kept) << length << " " << i;
            const float width = std::round(static_cast<float>(kept / 100.0) * length);
            ASSERT_EQ(bar.fill_width(), width) << length << " " << i << " " << value;
            ASSERT_EQ(bar.is_redraw_queued(), width != before) << length << " " << i << " " << value;
        }
    }
}

// A bar draws its track and then its fill from the left; it draws again only when the fill crosses a
// pixel or its colour changes.
TEST(GaugeBarTest, DrawsTrackAndFillAndRedrawsOnlyOnChange) {
    const engine::Rect2 screen(Vector2(-100, -100), Vector2(480, 270));
    GaugeBar bar("Bar", Vector2(20.0f, 1.0f), Color(1, 0, 0, 1));
    bar.set_value(50.0);
    bar.update_drawing(screen);
    ASSERT_FALSE(bar.is_redraw_queued());
    const auto& commands = bar.get_canvas_drawer().get_commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].rect.size, Vector2(20.0f, 1.0f));
    EXPECT_EQ(commands[0].color, GaugeBar::TRACK_COLOR);
    EXPECT_EQ(commands[1].rect.position, Vector2());
    EXPECT_EQ(commands[1].rect.size, Vector2(10.0f, 1.0f));
    EXPECT_EQ(commands[1].color, Color(1, 0, 0, 1));

    bar.set_value(51.0); // 10.2 pixels: still 10
    EXPECT_FALSE(bar.is_redraw_queued());
    bar.set_value(53.0); // 10.6 pixels: 11
    EXPECT_TRUE(bar.is_redraw_queued());
    bar.update_drawing(screen);
    bar.set_fill_color(Color(1, 0, 0, 1));
    EXPECT_FALSE(bar.is_redraw_queued());
    bar.set_fill_color(Color(0, 1, 0, 1));
    EXPECT_TRUE(bar.is_redraw_queued());

    bar.set_value(0.0); // empty: the track alone
    bar.update_drawing(screen);
    EXPECT_EQ(bar.get_canvas_drawer().get_command_count(), 1u);
}

} // namespace
} // namespace game::testing
