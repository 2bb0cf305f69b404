#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"
#include "engine/scene/timer.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;

Ref<ImageTexture> blank(int w, int h) {
    return ImageTexture::create_from_image(Image::create(w, h));
}

TEST(Sprite2DTest, StripFramesRegionsAndRect) {
    Sprite2D s;
    s.set_texture(blank(96, 32));
    s.set_hframes(3);
    struct Case {
        int frame;
        Rect2 source;
    };
    for (const Case& c :
         {Case{0, Rect2(0, 0, 32, 32)}, Case{1, Rect2(32, 0, 32, 32)}, Case{2, Rect2(64, 0, 32, 32)}}) {
        s.set_frame(c.frame);
        EXPECT_EQ(s.get_source_rect(), c.source) << "frame " << c.frame;
    }
    EXPECT_EQ(s.get_rect(), Rect2(-16, -16, 32, 32));
    s.set_centered(false);
    s.set_offset({2, 3});
    EXPECT_EQ(s.get_rect(), Rect2(2, 3, 32, 32));

    // A region narrows the picture before the grid cuts it.
    s.set_region_enabled(true);
    s.set_region_rect(Rect2(48, 0, 48, 16));
    s.set_frame(1);
    EXPECT_EQ(s.get_source_rect(), Rect2(64, 0, 16, 16));

    LogCapture log;
    int changed = 0;
    s.frame_changed.connect([&] { ++changed; });
    s.set_frame(3); // out of range
    EXPECT_EQ(s.get_frame(), 1);
    EXPECT_TRUE(log.has_error("out of range"));
    s.set_frame(2);
    EXPECT_EQ(changed, 1);
    s.set_hframes(1); // the frame is pulled back into range
    EXPECT_EQ(s.get_frame(), 0);
}

TEST(SpriteFramesTest, StripsNamesAndErrors) {
    auto frames = make_ref<SpriteFrames>();
    EXPECT_TRUE(frames->has_animation("default"));
    frames->add_animation("walk");
    EXPECT_EQ(frames->add_frames_from_strip("walk", blank(100, 20), 32), 3); // the 4 px rest is dropped
    auto second = frames->get_frame_texture("walk", 1).cast<AtlasTexture>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->get_region(), Rect2(32, 0, 32, 20));
    LogCapture log;
    EXPECT_EQ(frames->add_frames_from_strip("walk", blank(10, 10), 0), 0);
    EXPECT_EQ(frames->add_frames_from_strip("nope", blank(10, 10), 5), 0);
    frames->add_animation("walk");
    EXPECT_EQ(log.error_count(), 3u);
    EXPECT_EQ(frames->get_frame_count("walk"), 3);
    frames->rename_animation("walk", "run");
    EXPECT_FALSE(frames->has_animation("walk"));
    EXPECT_EQ(frames->get_frame_count("run"), 3);
}

TEST(SpriteFramesTest, FrameTimingReadsWhatTheSingleGettersRead) {
    auto frames = make_ref<SpriteFrames>();
    frames->add_animation("die");
    frames->set_animation_speed("die", 12.0);
    frames->set_animation_loop("die", false);
    frames->add_frames_from_strip("die", blank(48, 16), 16);
    frames->set_frame("die", 2, frames->get_frame_texture("die", 2), 3.0);
    struct Case {
        const char* animation;
        int index;
    };
    for (const Case& c : {Case{"die", 0}, Case{"die", 2}, Case{"die", 3}, Case{"die", -1}, Case{"default", 0},
                          Case{"missing", 0}}) {
        SCOPED_TRACE(std::string(c.animation) + " " + std::to_string(c.index));
        const StringName name(c.animation);
        const SpriteFrames::FrameTiming t = frames->get_frame_timing(name, c.index);
        EXPECT_EQ(t.speed, frames->get_animation_speed(name));
        EXPECT_EQ(t.loop, frames->get_animation_loop(name));
        EXPECT_EQ(t.frame_count, frames->get_frame_count(name));
        EXPECT_EQ(t.frame_duration, frames->get_frame_duration(name, c.index));
    }
    EXPECT_EQ(frames->get_frame_timing(StringName("die"), 2).frame_duration, 3.0);
}

class AnimatedSpriteTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        frames = make_ref<SpriteFrames>();
        frames->add_animation("walk");
        frames->set_animation_speed("walk", 10.0); // 0.1 s a frame
        frames->add_frames_from_strip("walk", blank(64, 16), 16);
        frames->add_animation("die");
        frames->set_animation_speed("die", 10.0);
        frames->set_animation_loop("die", false);
        frames->add_frames_from_strip("die", blank(48, 16), 16);
        frames->set_frame("die", 1, frames->get_frame_texture("die", 1), 2.0); // shown twice as long
        sprite = root()->create_child<AnimatedSprite2D>("A");
        sprite->set_sprite_frames(frames);
        sprite->frame_changed.connect([this] { seen.push_back(sprite->get_frame()); });
        sprite->animation_finished.connect([this] { ++finished; });
        sprite->animation_looped.connect([this] { ++looped; });
    }
    Ref<SpriteFrames> frames;
    AnimatedSprite2D* sprite = nullptr;
    std::vector<int> seen;
    int finished = 0;
    int looped = 0;
};

TEST_F(AnimatedSpriteTest, FrameTimingLoopsAndFrameChanged) {
    sprite->play("walk");
    seen.clear();
    sprite->advance(0.05);
    EXPECT_EQ(sprite->get_frame(), 0);
    sprite->advance(0.06); // 0.11 s
    EXPECT_EQ(sprite->get_frame(), 1);
    sprite->advance(0.3); // 0.41 s: frames 2, 3, then wraps to 0
    EXPECT_EQ(sprite->get_frame(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(looped, 1);
    EXPECT_EQ(finished, 0);

    sprite->set_speed_scale(2.0f); // 0.05 s a frame
    sprite->advance(0.1);
    EXPECT_EQ(sprite->get_frame(), 2);
    sprite->pause();
    sprite->advance(1.0);
    EXPECT_EQ(sprite->get_frame(), 2);
}

TEST_F(AnimatedSpriteTest, NonLoopingStopsOnLastFrameWithFrameDurations) {
    sprite->play("die");
    sprite->advance(0.1);
    EXPECT_EQ(sprite->get_frame(), 1);
    sprite->advance(0.19); // frame 1 lasts 0.2 s
    EXPECT_EQ(sprite->get_frame(), 1);
    sprite->advance(0.02);
    EXPECT_EQ(sprite->get_frame(), 2);
    sprite->advance(5.0);
    EXPECT_EQ(sprite->get_frame(), 2);
    EXPECT_FALSE(sprite->is_playing());
    EXPECT_EQ(finished, 1);
    sprite->play("die"); // a finished animation starts over
    EXPECT_EQ(sprite->get_frame(), 0);
    EXPECT_TRUE(sprite->is_playing());
}

TEST_F(AnimatedSpriteTest, RunsOnTheTreeClockAndBackwards) {
    sprite->play("walk");
    SceneTest::frames(7); // 7 frames of 1/60 s = 0.1167 s
    EXPECT_EQ(sprite->get_frame(), 1);
    tree->set_paused(true);
    SceneTest::frames(30);
    EXPECT_EQ(sprite->get_frame(), 1);
    tree->set_paused(false);

    sprite->stop();
    sprite->play_backwards("walk"); // from the start going backwards: jumps to the end
    seen.clear();
    sprite->advance(0.15);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 2);
    EXPECT_EQ(sprite->get_frame(), 2);
    LogCapture log;
    sprite->play("missing");
    EXPECT_TRUE(log.has_error("no animation 'missing'"));
    EXPECT_EQ(sprite->get_animation(), StringName("walk"));
}

TEST_F(AnimatedSpriteTest, AFinishedOrStoppedSpriteInTheTreeWaitsUntilPlayedAgain) {
    sprite->play("die"); // 0.1 + 0.2 + 0.1 s, then stops on its last frame
    SceneTest::frames(30);
    EXPECT_FALSE(sprite->is_playing());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(sprite->get_frame(), 2);
    seen.clear();
    SceneTest::frames(30);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(finished, 1);

    sprite->play("walk");
    sprite->stop();
    SceneTest::frames(30);
    EXPECT_EQ(sprite->get_frame(), 0);
    EXPECT_FLOAT_EQ(sprite->get_frame_progress(), 0.0f);
    sprite->play();
    SceneTest::frames(7); // 0.1167 s
    EXPECT_EQ(sprite->get_frame(), 1);
}

// A sprite played by a node of the same frame's internal pass (a timer running out) steps in that
// frame when the pass has still to reach it, and from the next frame when it has gone by; one paused
// the same way stops stepping at once when the pass has not reached it.
TEST_F(AnimatedSpriteTest, ASpritePlayedOrPausedWithinAFrameFollowsFromWhereThePassIs) {
    for (const bool timer_first : {true, false}) {
        SCOPED_TRACE(timer_first ? "the timer before the sprite" : "the timer after the sprite");
        auto* holder = root()->create_child<Node>("Holder");
        Timer* timer = timer_first ? holder->create_child<Timer>("Timer") : nullptr;
        auto* s = holder->create_child<AnimatedSprite2D>("S");
        if (!timer_first) timer = holder->create_child<Timer>("Timer");
        s->set_sprite_frames(frames);
        s->set_animation("walk");
        timer->set_one_shot(true);
        bool pause = false;
        timer->timeout.connect([&] {
            if (pause) {
                s->pause();
            } else {
                s->play("walk");
            }
        });
        SceneTest::frames(2);
        EXPECT_FLOAT_EQ(s->get_frame_progress(), 0.0f);
        timer->start(0.5 / 60.0); // runs out in the next frame
        SceneTest::frames(1);
        const float one_frame = 1.0f / 6.0f; // of a frame of 0.1 s
        EXPECT_NEAR(s->get_frame_progress(), timer_first ? one_frame : 0.0f, 1e-4f);
        SceneTest::frames(1);
        EXPECT_NEAR(s->get_frame_progress(), timer_first ? 2 * one_frame : one_frame, 1e-4f);
        pause = true;
        timer->start(0.5 / 60.0);
        SceneTest::frames(1);
        // Before the sprite the pause holds it where it was; after it, the sprite took its step first.
        EXPECT_NEAR(s->get_frame_progress(), 2 * one_frame, 1e-4f);
        SceneTest::frames(2);
        EXPECT_NEAR(s->get_frame_progress(), 2 * one_frame, 1e-4f);
        EXPECT_FALSE(s->is_playing());
        holder->queue_free();
        SceneTest::frames(1);
    }
}

TEST_F(AnimatedSpriteTest, AHandlerThatChangesTheAnimationMidStepIsFollowed) {
    frames->add_animation("fast");
    frames->set_animation_speed("fast", 100.0); // 0.01 s a frame
    frames->add_frames_from_strip("fast", blank(64, 16), 16);
    sprite->play("walk");
    bool switched = false;
    sprite->frame_changed.connect([&] {
        if (switched) return;
        switched = true;
        sprite->play("fast"); // from frame 0 of an animation ten times as fast
    });
    seen.clear();
    sprite->advance(0.125); // 0.1 s of walk, then 0.025 s of fast: frames 0, 1, 2
    EXPECT_EQ(sprite->get_animation(), StringName("fast"));
    EXPECT_EQ(sprite->get_frame(), 2);
    EXPECT_NEAR(sprite->get_frame_progress(), 0.5f, 1e-4f);

    // A handler that takes the frames away ends the step without harm.
    sprite->frame_changed.connect([&] { sprite->set_sprite_frames(Ref<SpriteFrames>()); });
    sprite->advance(1.0);
    EXPECT_FALSE(sprite->get_sprite_frames());
    sprite->advance(1.0);
}

} // namespace
} // namespace engine
