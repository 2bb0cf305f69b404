// The performance overlay: the frame-rate graph's lines, and the readout's figures as frames pass,
// drawn on the test harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/harness.h"
#include "engine/ui/label.h"
#include "scenes/objects/fps_graph.h"
#include "scenes/objects/performance_details.h"

namespace game {
namespace {

using engine::Vector2;
using Segment = FpsGraph::Segment;

// Checks the graph's geometry and the millisecond text as plain functions, then the whole overlay
// in a running scene. There the harness advances frames, the overlay fills its histories from
// them, and the tests compare labels, history sizes and drawn pixels. Frame times are recorded
// every frame but graph samples once a second, so the two histories grow at different rates.
TEST(FpsGraph, DrawsOneLineBetweenEachTwoSamplesSpacedByTheirCount) {
    const Vector2 box(100.0f, 40.0f);
    struct Case {
        const char* name;
        std::vector<double> samples;
        std::vector<Segment> lines;
    };
    // The spacing is the width divided by the number of samples, not of gaps: four samples in 100
    // pixels stand 25 apart and end at 75. Height runs down from the top, so 30 of 120 lies at 40
    // * (1 - 30 / 120) = 30.
    const Case cases[] = {
        {"no samples, nothing", {}, {}},
        {"one sample, nothing", {60.0}, {}},
        {"two samples: one line across half the width", {60.0, 120.0}, {{{0, 20}, {50, 0}}}},
        {"0 on the bottom edge, 120 and more on the top edge", {0.0, 240.0}, {{{0, 40}, {50, 0}}}},
        {"a negative figure stays on the bottom edge", {-5.0, 30.0}, {{{0, 40}, {50, 30}}}},
        {"four samples: the last a spacing short of the right edge",
         {120.0, 60.0, 30.0, 0.0},
         {{{0, 0}, {25, 20}}, {{25, 20}, {50, 30}}, {{50, 30}, {75, 40}}}},
    };
    for (const Case& c : cases) {
        const std::vector<Segment> got = FpsGraph::segments(c.samples, box, 120.0);
        // Stops the test on a wrong count, since the loop reads the expected lines by the same
        // index.
        ASSERT_EQ(got.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].from.x, c.lines[i].from.x) << c.name << " line " << i;
            EXPECT_FLOAT_EQ(got[i].from.y, c.lines[i].from.y) << c.name << " line " << i;
            EXPECT_FLOAT_EQ(got[i].to.x, c.lines[i].to.x) << c.name << " line " << i;
            EXPECT_FLOAT_EQ(got[i].to.y, c.lines[i].to.y) << c.name << " line " << i;
        }
    }
}

TEST(PerformanceDetails, ShowsMillisecondsWithAtMostTwoDecimals) {
    // Figures are rounded to two decimals and lose their trailing zeros, so 20.0 shows as 20 and
    // 0.5 keeps one decimal.
    const std::pair<double, const char*> cases[] = {
        {1000.0 / 60.0, "16.67 ms"}, {20.0, "20 ms"}, {0.5, "0.5 ms"}, {0.0, "0 ms"}, {33.335, "33.34 ms"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(PerformanceDetails::milliseconds_text(ms), text) << ms;
}

class PerformanceOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* root = harness.set_scene(std::make_unique<engine::Node>("Screen"));
        details = root->add_child(std::make_unique<PerformanceDetails>());
        details->set_position(Vector2(300.0f, 150.0f));
    }

    // Pixels of the graph's line colour inside the graph's box.
    int line_pixels() {
        const engine::Image frame = harness.capture();
        const engine::Rect2 box = details->graph->get_global_rect();
        int n = 0;
        for (int y = static_cast<int>(box.position.y); y < static_cast<int>(box.position.y + box.size.y); ++y)
            for (int x = static_cast<int>(box.position.x); x < static_cast<int>(box.position.x + box.size.x);
                 ++x) {
                const engine::Color c = frame.get_pixel(x, y);
                // The comparison adds 1 or 0. The limits on red and green keep out white and grey,
                // which would pass on blue alone.
                n += c.b > 0.8f && c.r < 0.2f && c.g > 0.3f && c.g < 0.7f;
            }
        return n;
    }

    engine::testing::Harness harness;
    PerformanceDetails* details = nullptr;
};

// The figures follow the frame step the screen receives, so the engine's slow motion shows in them.
TEST_F(PerformanceOverlayTest, TheFiguresFollowTheFrameStep) {
    harness.advance_frames(10);
    EXPECT_EQ(details->frame_time_label->get_text(), "Frame: 16.67 ms");
    EXPECT_EQ(details->longest_label->get_text(), "Longest: 16.67 ms");
    // Half speed halves the step handed to the nodes, from 16.67 to 8.33 ms, although the harness
    // still runs the same number of frames.
    harness.tree().set_time_scale(0.5);
    harness.advance_frames(10);
    EXPECT_EQ(details->frame_time_label->get_text(), "Frame: 8.33 ms");
    EXPECT_EQ(details->longest_label->get_text(), "Longest: 16.67 ms")
        << "the longest of the last 100 frames";
    // The slow frames are counted by value, with a small tolerance because the steps are computed
    // in floating point.
    const std::vector<double>& history = details->frame_time_history;
    const auto slow = std::count_if(history.begin(), history.end(),
                                    [](double ms) { return std::abs(ms - 500.0 / 60.0) < 1e-6; });
    // Taken from the history's size and not assumed to be ten, so frames run while the scene was
    // set up are counted too. With ten of each the average would be 12.5 ms.
    const auto fast = static_cast<std::ptrdiff_t>(history.size()) - slow;
    EXPECT_EQ(slow, 10);
    EXPECT_EQ(details->average_label->get_text(),
              "Average: " + PerformanceDetails::milliseconds_text((static_cast<double>(fast) * 1000.0 / 60.0 +
                                                                   static_cast<double>(slow) * 500.0 / 60.0) /
                                                                  static_cast<double>(history.size())))
        << "the average over every frame shown so far";
    harness.tree().set_time_scale(1.0);
    // More frames than the history keeps, so every half-speed entry is pushed out and the average
    // is back at the full step.
    harness.advance_frames(150);
    EXPECT_EQ(details->frame_time_history.size(), PerformanceDetails::HISTORY_SIZE);
    EXPECT_EQ(details->average_label->get_text(), "Average: 16.67 ms")
        << "the slow frames have left the history";
}

// One sample a second: until the second one the graph draws nothing, while the readout already
// shows frame times; from then on a line at the frame rate's height.
TEST_F(PerformanceOverlayTest, TheGraphDrawsFromTheSecondSampleOn) {
    // The extra 0.05 s puts the clock clearly past the first sample and far from the second, so
    // rounding in the frame steps cannot change the count.
    harness.advance_seconds(1.05);
    ASSERT_EQ(details->fps_history.size(), 1u);
    EXPECT_EQ(details->frame_time_label->get_text(), "Frame: 16.67 ms");
    EXPECT_EQ(line_pixels(), 0);
    harness.advance_seconds(1.0);
    ASSERT_EQ(details->fps_history.size(), 2u);
    EXPECT_NEAR(details->fps_history.back(), 60.0, 1e-6);
    EXPECT_EQ(details->fps_label->get_text(), "FPS: 60");
    // Both samples are close to 60, so the line is nearly level; a low bound is enough and does
    // not depend on its exact width or smoothing.
    EXPECT_GT(line_pixels(), 10) << "a line across half the graph";
    // Two more minutes bring more samples than the limit, so the oldest must have been dropped.
    harness.advance_seconds(120.0);
    EXPECT_EQ(details->fps_history.size(), PerformanceDetails::HISTORY_SIZE);
}

} // namespace
} // namespace game
