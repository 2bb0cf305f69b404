/*
 * Drives AnimationPlayer through a live scene tree and compares what it called, and in which
 * order, with lists worked out by hand. A test registers an animation under a name, starts it and
 * steps frames of a chosen length; method keys append labels to one list and the player's signals
 * append text to another. Many step lengths are eighths or quarters, which a double holds exactly,
 * so playhead positions can be compared without rounding. The closing test leaves the player out
 * and asks an Animation directly which keys a playhead move passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/log_capture.h"
#include "engine/scene/animation_player.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;

// The player hangs under the tree's root, so stepping the tree is what moves it. Its three signals
// are flattened into strings in one list, which lets a test check the order between different
// signals and not just that each was emitted.
class AnimationPlayerTest : public SceneTest {
protected:
    // The base set-up has to come first, because the player is created under the root it provides.
    void SetUp() override {
        SceneTest::SetUp();
        player = root()->create_child<AnimationPlayer>("Anim");
        player->animation_finished.connect(
            [this](const StringName& n) { signals.push_back("finished " + n.str()); });
        player->animation_started.connect(
            [this](const StringName& n) { signals.push_back("started " + n.str()); });
        player->animation_changed.connect([this](const StringName& a, const StringName& b) {
            signals.push_back("changed " + a.str() + ">" + b.str());
        });
    }
    // An animation with method keys that append their label to `hits`.
    Ref<Animation> keyed(double length, std::vector<std::pair<double, std::string>> keys,
                         Animation::LoopMode loop = Animation::LOOP_NONE) {
        auto anim = make_ref<Animation>(length, loop);
        int track = anim->add_method_track();
        // Each closure holds its own copy of the label, since `keys` is a parameter that is gone
        // by the time a key is called. The labels go to the fixture's list, so an animation made
        // here must not be played after the fixture has ended.
        for (auto& [time, label] : keys)
            anim->method_track_insert_key(track, time, [this, label = label] { hits.push_back(label); });
        return anim;
    }
    // Owned by the root node, not by the fixture. A test that removes and destroys the player must
    // not use this pointer afterwards.
    AnimationPlayer* player = nullptr;
    std::vector<std::string> hits;
    std::vector<std::string> signals;
};

TEST_F(AnimationPlayerTest, MethodKeysFireOncePerPassAtAnyFrameRate) {
    const std::vector<std::pair<double, std::string>> keys = {
        {0.0, "start"}, {0.25, "a"}, {0.5, "b"}, {1.0, "end"}};
    // The lengths cover different ways of meeting the keys at 0, 0.25, 0.5 and 1: many frames
    // between two keys, steps of 0.1 that jump over 0.25, steps of 0.25 that end right on each
    // key, steps of 0.3 that overshoot the end (1.2), and one step of 5.0 that passes all keys and
    // the end at once.
    const double deltas[] = {1.0 / 60.0, 0.1, 0.25, 0.3, 5.0};
    for (double dt : deltas) {
        for (bool backwards : {false, true}) {
            hits.clear();
            signals.clear();
            player->add_animation("attack", keyed(1.0, keys));
            if (backwards) {
                player->play_backwards("attack");
            } else {
                player->play("attack");
            }
            // Playback normally ends the loop. The slowest case needs about 60 steps of 1/60 for
            // one second, so the cap of 400 only matters when the player fails to finish, and
            // turns a hang into a failed check.
            for (int i = 0; i < 400 && player->is_playing(); ++i)
                tree->step(dt);
            const std::vector<std::string> forward = {"start", "a", "b", "end"};
            const std::vector<std::string> reverse = {"end", "b", "a", "start"};
            EXPECT_EQ(hits, backwards ? reverse : forward) << "dt " << dt << " backwards " << backwards;
            EXPECT_EQ(signals, (std::vector<std::string>{"started attack", "finished attack"}));
            EXPECT_FALSE(player->is_playing());
            // Finishing clears the current name but keeps the assigned one.
            EXPECT_EQ(player->get_current_animation(), StringName());
            EXPECT_EQ(player->get_assigned_animation(), StringName("attack"));
        }
    }
}

TEST_F(AnimationPlayerTest, SeekSkipsKeysButAKeyAtTheNewPositionFires) {
    player->add_animation("a", keyed(1.0, {{0.25, "k25"}, {0.5, "k50"}, {0.6, "k60"}, {0.9, "k90"}}));
    player->play("a");
    // Two steps of 0.125 end exactly on the key at 0.25, which belongs to the frame that reaches
    // it.
    frames(2, 0.125); // 0.25
    EXPECT_EQ(hits, (std::vector<std::string>{"k25"}));
    player->seek(0.6);
    frames(1, 0.125);
    EXPECT_EQ(hits, (std::vector<std::string>{"k25", "k60"})); // k50 skipped, k60 once
    player->seek(0.1);                                         // back in time: a new pass
    // From 0.1, eight steps of 0.125 would lead to 1.1, so the pass runs to its end at 1.0 and
    // meets all four keys, including those called before the seek.
    frames(8, 0.125);
    EXPECT_EQ(hits, (std::vector<std::string>{"k25", "k60", "k25", "k50", "k60", "k90"}));
}

TEST_F(AnimationPlayerTest, LoopingCallsKeysEveryLoopAndNeverFinishes) {
    player->add_animation("idle", keyed(0.5, {{0.0, "zero"}, {0.25, "mid"}}, Animation::LOOP_LINEAR));
    player->play("idle");
    frames(8, 0.125); // two loops
    std::map<std::string, int> count;
    for (auto& h : hits)
        ++count[h];
    // Eight steps cover 1.0, which is two lengths of 0.5. The last step lands right on the second
    // wrap and that wrap already counts: "zero" is called at 0, 0.5 and 1.0, "mid" at 0.25 and
    // 0.75.
    EXPECT_EQ(count["zero"], 3); // at the start and at each wrap
    EXPECT_EQ(count["mid"], 2);
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(signals, (std::vector<std::string>{"started idle"}));

    // A huge frame calls at most MAX_LOOP_WRAPS_PER_FRAME loops' keys.
    hits.clear();
    frames(1, 1000.0);
    // A step of 1000 seconds spans 2000 loops of 0.5. The bound is two keys for each permitted
    // wrap, plus two for the loop the playhead was in; whatever is cut off, the position must
    // still lie inside the loop.
    EXPECT_LE(static_cast<int>(hits.size()), 2 * (AnimationPlayer::MAX_LOOP_WRAPS_PER_FRAME + 1));
    EXPECT_GE(player->get_current_animation_position(), 0.0);
    EXPECT_LT(player->get_current_animation_position(), 0.5);

    // Looping backwards as well.
    hits.clear();
    player->play_backwards("idle");
    // Four steps of 0.125 move back by 0.5, exactly one loop, so "mid" is passed once.
    frames(4, 0.125);
    EXPECT_EQ(std::count(hits.begin(), hits.end(), "mid"), 1);
}

TEST_F(AnimationPlayerTest, ValueTracksLinearAndNearest) {
    // Both start at a value that no key gives, so a setter that is never called shows up as a
    // failure.
    double x = -1;
    float step = -1;
    auto anim = make_ref<Animation>(1.0);
    int tx = anim->add_value_track<double>([&](const double& v) { x = v; });
    anim->value_track_insert_key(tx, 0.0, 0.0);
    anim->value_track_insert_key(tx, 1.0, 10.0);
    int ts = anim->add_value_track<float>([&](const float& v) { step = v; }, nullptr,
                                          AnimationInterpolation::NEAREST);
    anim->value_track_insert_key(ts, 0.0, 1.0f);
    anim->value_track_insert_key(ts, 0.5, 2.0f);
    player->add_animation("v", anim);
    player->play("v");
    frames(2, 0.125);
    // At 0.25 the linear track is a quarter of the way from 0 to 10. The nearest track has no
    // values in between: it still gives its first key here and changes to 2 when the playhead
    // reaches 0.5.
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_EQ(step, 1.0f);
    frames(2, 0.125);
    EXPECT_EQ(step, 2.0f);
    // A seek applies the value tracks itself, with no frame stepped in between: 0.875 of the way
    // to 10 is 8.75.
    player->seek(0.875);
    EXPECT_DOUBLE_EQ(x, 8.75);

    LogCapture capture;
    EXPECT_FALSE(anim->value_track_insert_key(tx, 0.5, 1.0f)); // wrong type
    EXPECT_FALSE(anim->method_track_insert_key(tx, 0.5, [] {}));
    // One error for each refusal: a float key is not converted for a track of double, and a value
    // track takes no method keys.
    EXPECT_EQ(capture.error_count(), 2u);
}

TEST_F(AnimationPlayerTest, QueuePlaysInOrder) {
    player->add_animation("enter", keyed(0.25, {{0.25, "enter done"}}));
    player->add_animation("idle", keyed(0.25, {{0.0, "idle start"}}));
    player->queue("enter"); // nothing plays: starts now
    player->queue("idle");
    EXPECT_EQ(player->get_queue(), (std::vector<StringName>{"idle"}));
    // The second step ends on 0.25, the length of "enter". In that one frame its last key is
    // called, it finishes and the queued animation takes over.
    frames(2, 0.125);
    EXPECT_EQ(player->get_current_animation(), StringName("idle"));
    // On a handover the next animation reports that it started before the change from one to the
    // other is reported.
    EXPECT_EQ(signals, (std::vector<std::string>{"started enter", "finished enter", "started idle",
                                                 "changed enter>idle"}));
    frames(3, 0.125);
    EXPECT_EQ(hits, (std::vector<std::string>{"enter done", "idle start"}));
    EXPECT_EQ(signals.back(), "finished idle");

    player->play("enter");
    player->queue("idle");
    player->stop(); // clears the queue
    // Four steps cover 0.5, enough for both animations to run through, so anything that survived
    // the stop would show here.
    frames(4, 0.125);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(player->get_current_animation_position(), 0.0);
}

TEST_F(AnimationPlayerTest, AKeyThatStartsAnotherAnimationEndsTheFirstOnesPass) {
    player->add_animation("other", keyed(1.0, {{0.0, "other start"}}));
    auto first = keyed(1.0, {{0.5, "late"}});
    int track = first->add_method_track();
    // This key sits on the second track but comes earlier in time than "late" on the first. Keys
    // passed in one frame are called in time order across tracks, so the switch happens before
    // "late" has its turn.
    first->method_track_insert_key(track, 0.25, [this] {
        hits.push_back("switch");
        player->play("other");
    });
    player->add_animation("first", first);
    player->play("first");
    frames(1, 0.75); // passes both 0.25 and 0.5 in one frame
    EXPECT_EQ(hits, (std::vector<std::string>{"switch"}));
    // The key at 0 of the animation started from inside the call waits for the next frame; the
    // rest of the 0.75 step is not spent on it.
    frames(1, 0.125);
    EXPECT_EQ(hits, (std::vector<std::string>{"switch", "other start"}));
}

TEST_F(AnimationPlayerTest, SpeedPauseContinueAndRestart) {
    player->add_animation("a", keyed(1.0, {{0.5, "half"}}));
    player->set_speed_scale(2.0);
    player->play("a");
    // Two steps of 0.125 at double speed make 0.5, right on the key.
    frames(2, 0.125);
    EXPECT_DOUBLE_EQ(player->get_current_animation_position(), 0.5);
    EXPECT_EQ(hits.size(), 1u);
    player->pause();
    frames(2, 0.125);
    EXPECT_DOUBLE_EQ(player->get_current_animation_position(), 0.5);
    player->play("a"); // continues from the playhead
    // The playhead goes on from 0.5 to 1.0. It was resting on the key when paused, and resuming
    // must not call that key a second time, so the count stays at 1.
    frames(2, 0.125);
    EXPECT_DOUBLE_EQ(player->get_current_animation_position(), 1.0);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(hits.size(), 1u);
    player->play("a"); // at the end: restarts
    // The restart begins at 0 and reaches 0.5 again, a new pass in which the key is called once
    // more.
    frames(2, 0.125);
    EXPECT_EQ(hits.size(), 2u);

    // Pause of the tree stops a pausable player; the REAL clock ignores it.
    player->play("a", 1.0);
    // Puts the playhead back at 0, so that any movement while the tree is paused is visible below.
    player->stop();
    player->play("a");
    tree->set_paused(true);
    frames(2, 0.125);
    EXPECT_EQ(player->get_current_animation_position(), 0.0);
    player->set_clock(Clock::REAL);
    frames(2, 0.125);
    // The speed scale of 2 is still set and applies to this clock too: 2 x 0.125 x 2 = 0.5.
    EXPECT_DOUBLE_EQ(player->get_current_animation_position(), 0.5);
}

TEST_F(AnimationPlayerTest, UnknownAnimationsAndFreedTargets) {
    LogCapture capture;
    player->play("missing");
    EXPECT_FALSE(player->is_playing());
    EXPECT_TRUE(capture.has_error("missing"));
    // The refused call above assigned nothing, so there is no name to fall back on.
    player->play();
    EXPECT_TRUE(capture.has_error("no animation to play"));

    auto* target = root()->create_child<Node>("Target");
    auto anim = make_ref<Animation>(0.5);
    int track = anim->add_method_track(target);
    anim->method_track_insert_key(track, 0.25, [&] { hits.push_back(target->get_name()); });
    player->add_animation("hit", anim);
    player->play("hit");
    // The target is deleted at the end of the first frame, at 0.125, before the playhead reaches
    // the key at 0.25. The track is tied to the target, so the key is passed over; its closure
    // would otherwise read a deleted node. The animation itself still runs to its end.
    target->queue_free();
    frames(4, 0.125);
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(player->is_playing());
}

TEST_F(AnimationPlayerTest, FreeingThePlayerFromAKeyIsSafe) {
    auto anim = keyed(1.0, {{0.5, "after"}});
    int track = anim->add_method_track();
    // The reset destroys the player at once, while it is still in the middle of its own frame. The
    // step of 1.0 also passes the key at 0.5, which must then not be called.
    anim->method_track_insert_key(track, 0.25, [this] { root()->remove_child(player).reset(); });
    player->add_animation("doom", anim);
    player->play("doom");
    frames(1, 1.0);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(root()->get_child_count(), 0);
}

// Frames that end exactly on keys, or within TIME_EPSILON short of one, call each key in that frame and
// never again in the next; keys of one time run in track order, then in the order they were inserted.
TEST_F(AnimationPlayerTest, KeysOnAFrameBoundaryFireInThatFrameOnly) {
    // "near" is inserted before "b" but lies slightly later, so "b" comes first; both belong to
    // the frame that ends at 0.5.
    auto anim = keyed(1.0, {{0.25, "a"}, {0.5 + TIME_EPSILON / 2, "near"}, {0.5, "b"}, {0.75, "c1"}});
    const int second = anim->add_method_track();
    anim->method_track_insert_key(second, 0.75, [this] { hits.push_back("t2"); });
    anim->method_track_insert_key(anim->add_method_track(), 0.25, [this] { hits.push_back("t3"); });
    // Track 0 is the one `keyed` made. "c2" is inserted after "t2" at the same time, yet runs
    // before it, because the track number is compared before the order of insertion.
    anim->method_track_insert_key(0, 0.75, [this] { hits.push_back("c2"); });
    player->add_animation("a", anim);
    player->play("a");
    std::vector<std::vector<std::string>> per_frame;
    for (int i = 0; i < 4; ++i) {
        hits.clear();
        frames(1, 0.25);
        per_frame.push_back(hits);
    }
    EXPECT_EQ(per_frame,
              (std::vector<std::vector<std::string>>{{"a", "t3"}, {"b", "near"}, {"c1", "c2", "t2"}, {}}));
}

// Each pass calls every key once whatever the speed, also when the speed changes mid-pass or a seek
// goes back over keys already called; backwards, the keys come in reverse order.
TEST_F(AnimationPlayerTest, SpeedChangesAndSeeksBackCallEachKeyOncePerPass) {
    player->add_animation("a",
                          keyed(1.0, {{0.0, "k0"}, {0.2, "k2"}, {0.4, "k4"}, {0.6, "k6"}, {1.0, "k10"}}));
    player->play("a");
    frames(1, 0.125); // 0.125
    player->set_speed_scale(3.0);
    // At triple speed this step covers 0.375, from 0.125 to 0.5, and passes k2 and k4 together.
    // The two steps at half speed then add 0.0625 each and pass k6.
    frames(1, 0.125); // 0.5
    player->set_speed_scale(0.5);
    frames(2, 0.125); // 0.625
    EXPECT_EQ(hits, (std::vector<std::string>{"k0", "k2", "k4", "k6"}));
    hits.clear();
    player->seek(0.2); // back onto a key: it is called again, once
    // A step of zero length leaves the playhead on the key, and the next one moves it to 0.2625.
    // Between them the key must be called once, not once per frame.
    frames(1, 0.0);
    frames(1, 0.125);
    EXPECT_EQ(hits, (std::vector<std::string>{"k2"}));
    hits.clear();
    player->set_speed_scale(1.0);
    player->play("a", -2.0); // back from 0.2625
    // At speed -2 each step goes back by 0.25: first to 0.0125, past k2, then to the start, where
    // k0 is called and playback ends.
    frames(2, 0.125);
    EXPECT_EQ(hits, (std::vector<std::string>{"k2", "k0"}));
    EXPECT_FALSE(player->is_playing());
}

// A wrap calls the keys up to the end of the loop, then those from its start, at the start only once.
TEST_F(AnimationPlayerTest, LoopWrapCallsTheEndThenTheStart) {
    player->add_animation("spin",
                          keyed(0.5, {{0.0, "start"}, {0.25, "mid"}, {0.5, "end"}}, Animation::LOOP_LINEAR));
    player->play("spin");
    frames(1, 0.375);
    EXPECT_EQ(hits, (std::vector<std::string>{"start", "mid"}));
    hits.clear();
    frames(1, 0.375); // 0.375 -> 0.75, that is 0.25 of the next loop
    // The key at 0.5 and the key at 0 of the next loop fall on the same instant, and both are
    // called.
    EXPECT_EQ(hits, (std::vector<std::string>{"end", "start", "mid"}));
    hits.clear();
    player->play_backwards("spin"); // from 0.25, down across the start
    frames(1, 0.375);
    // The playhead covers 0.25 down to 0, then wraps to 0.5 and goes on to 0.375. "mid" lies at
    // the starting point and was called by the frame before, so it is not repeated.
    EXPECT_EQ(hits, (std::vector<std::string>{"start", "end"}));
}

TEST_F(AnimationPlayerTest, AMethodKeyAtNoTimeIsRefused) {
    LogCapture capture;
    auto anim = make_ref<Animation>(1.0);
    const int track = anim->add_method_track();
    EXPECT_FALSE(anim->method_track_insert_key(track, std::nan(""), [this] { hits.push_back("nan"); }));
    EXPECT_TRUE(capture.has_error("not a number"));
    EXPECT_FALSE(anim->has_method_keys());
    player->add_animation("a", anim);
    player->play("a");
    frames(3, 0.5);
    EXPECT_TRUE(hits.empty());
}

// A value setter may free the player, mid-play or on the frame the animation ends.
TEST_F(AnimationPlayerTest, FreeingThePlayerFromAValueSetterIsSafe) {
    // With steps of 0.25 the value equals the position. At 0.5 the player dies in the second
    // frame, with playback still to come; at 1.0 it dies in the fourth, when the finished signal
    // would be due. That signal must not be emitted in either case.
    for (double free_at : {0.5, 1.0}) {
        auto* p = root()->create_child<AnimationPlayer>("Doomed");
        int finished = 0;
        p->animation_finished.connect([&finished](const StringName&) { ++finished; });
        auto anim = make_ref<Animation>(1.0);
        const int track = anim->add_value_track<double>([this, p, free_at](const double& v) {
            if (v >= free_at) root()->remove_child(p).reset();
        });
        anim->value_track_insert_key(track, 0.0, 0.0);
        anim->value_track_insert_key(track, 1.0, 1.0);
        p->add_animation("a", anim);
        p->play("a");
        frames(4, 0.25);
        EXPECT_EQ(root()->find_child("Doomed", false), nullptr) << free_at;
        EXPECT_EQ(finished, 0) << free_at;
    }
}

// The keys a move of the playhead passes: forward from < t <= to, backward to <= t < from, each end
// reached within TIME_EPSILON, the start itself only when asked; in time order, then track and key order.
TEST(AnimationKeys, CollectTheWindowInTheOrderThePlayheadMeetsIt) {
    auto anim = make_ref<Animation>(1.0);
    const int t0 = anim->add_method_track();
    // Keys are numbered within their track as inserted: 0 is at 0.0, 1 at 0.25, 2 and 3 both at
    // 0.5, 4 at 0.75 and 5 at 1.0. The expected pairs below are track, then key.
    for (double time : {0.0, 0.25, 0.5, 0.5, 0.75, 1.0})
        anim->method_track_insert_key(t0, time, [] {});
    anim->method_track_insert_key(anim->add_method_track(), 0.5, [] {});
    const double nan = std::nan("");
    const double half_eps = TIME_EPSILON / 2;
    using Keys = std::vector<std::pair<int, int>>;
    // The three keys at 0.5. They keep this order in backward moves as well: only the times are
    // reversed, not the keys that share one.
    const Keys halves = {{0, 2}, {0, 3}, {1, 0}};
    struct Case {
        double from, to;
        bool include_from;
        Keys expected;
    };
    // The last two rows deal with a position that is no number: as the start it matches nothing,
    // as the end it leaves just the keys at the start, if those were asked for.
    const Case cases[] = {
        {0.0, 0.25, true, {{0, 0}, {0, 1}}},
        {0.0, 0.25, false, {{0, 1}}},
        {0.25, 0.5, false, halves},
        {0.5 - half_eps, 0.75, false, {{0, 4}}}, // keys just behind the start were met already
        {0.5, 0.75 - half_eps, false, {{0, 4}}}, // a key just ahead of the end is met now
        {0.75, 0.25, false, {{0, 2}, {0, 3}, {1, 0}, {0, 1}}},
        {0.75, 0.25, true, {{0, 4}, {0, 2}, {0, 3}, {1, 0}, {0, 1}}},
        {1.0, 0.25 + half_eps, false, {{0, 4}, {0, 2}, {0, 3}, {1, 0}, {0, 1}}},
        {1.0, 1.0, true, {{0, 5}}},
        {0.3, 0.3, true, {}},
        {-5.0, 5.0, false, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 4}, {0, 5}}},
        {nan, 1.0, true, {}},
        {0.5, nan, true, halves},
    };
    for (const Case& c : cases) {
        std::vector<Animation::MethodCall> calls;
        anim->collect_method_calls(c.from, c.to, c.include_from, calls);
        Keys got;
        for (const Animation::MethodCall& call : calls)
            got.emplace_back(call.track, call.key);
        EXPECT_EQ(got, c.expected) << c.from << " -> " << c.to << " include " << c.include_from;
    }
}

} // namespace
} // namespace engine
