#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/core/color.h"
#include "engine/render/image.h"
#include "engine/render/render_server.h"

// An off-screen render server with a 480 x 270 software surface (the canvas at scale 1), on SDL's dummy
// video driver. Draw, call frame(), then read pixels of the captured canvas.
class OffscreenRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(server.init(engine::RenderOptions::offscreen_canvas()), engine::OK);
        server.set_clear_color(engine::Color::black());
        server.begin_frame();
    }
    void TearDown() override { server.shutdown(); }

    // Ends the frame and returns the captured canvas; a new frame is begun.
    engine::Image frame() {
        server.end_frame();
        engine::Image img = server.capture_frame();
        server.begin_frame();
        return img;
    }

    engine::RenderServer server;
};

// 8-bit channels of a pixel as 0xRRGGBBAA, for readable failures.
inline uint32_t rgba_at(const engine::Image& img, int x, int y) {
    return img.get_pixel_rgba32(x, y);
}
