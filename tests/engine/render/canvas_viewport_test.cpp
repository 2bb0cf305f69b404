#include <gtest/gtest.h>

#include "engine/render/canvas_viewport.h"

using engine::CanvasViewport;

TEST(CanvasViewport, WholeScaleCentredWithLetterbox) {
    struct Case {
        int w, h;
        float scale;
        int x, y, width, height;
    };
    const Case cases[] = {
        {480, 270, 1, 0, 0, 480, 270},                                           // exact
        {960, 540, 2, 0, 0, 960, 540},                                           // exact double
        {1920, 1080, 4, 0, 0, 1920, 1080},                                       // full HD
        {1280, 720, 2, 160, 90, 960, 540},                                       // 2.67 rounds down to 2
        {2560, 1440, 5, 80, 45, 2400, 1350}, {1366, 768, 2, 203, 114, 960, 540}, // odd margins round down
        {1920, 1200, 4, 0, 60, 1920, 1080},                                      // 16:10: bars top and bottom
        {1000, 2000, 2, 20, 730, 960, 540}, // tall window: limited by width
        {2000, 300, 1, 760, 15, 480, 270},  // wide window: limited by height
        {240, 270, 0.5f, 0, 67, 240, 135},  // smaller than the canvas: fit below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CanvasViewport v = CanvasViewport::compute(c.w, c.h, 480, 270);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
    }
}

TEST(CanvasViewport, MapsBetweenOutputAndCanvas) {
    CanvasViewport v = CanvasViewport::compute(1280, 720, 480, 270);
    EXPECT_EQ(v.output_to_canvas({160, 90}), engine::Vector2(0, 0));
    EXPECT_EQ(v.output_to_canvas({161, 91}), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(v.canvas_to_output({480, 270}), engine::Vector2(1120, 630));
    // A zero-sized output has no viewport, and mapping into it gives no division by zero.
    CanvasViewport none = CanvasViewport::compute(0, 0, 480, 270);
    EXPECT_EQ(none.scale, 0.0f);
    EXPECT_EQ(none.output_to_canvas({10, 10}), engine::Vector2());
}
