// The physics dice on a real rigid-body table: top faces, strikes on unit proxies, the game speed,
// seeded throws that settle and replay, and proxies of units that left play.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "common/units_test_support.h"
#include "engine/physics/dice_world.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "scenes/objects/char_collider.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/dice_rolling.h"
#include "scenes/objects/die.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Vec3;
using engine::Vector2;
using testing::ScriptedUnit;

constexpr float HALF_PI = static_cast<float>(std::numbers::pi / 2.0);

class DiceTest : public testing::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        holder = tree->get_root()->create_child<DiceHolder>();
        holder->set_game_state(gm);
        holder->set_random(&director->streams);
        thrower = add_scripted(Character::Kind::HERO, 100.0, Vector2(20.0f, 200.0f));
    }
    void set_speed(int64_t index) {
        gm->battle().game_speed = index;
        gm->game_speed_changed.emit(index);
    }
    // A die resting on the table, not thrown.
    Die* lone_die(Vec3 at = Vec3(0.0f, 0.5f, 0.0f)) {
        auto d = std::make_unique<Die>();
        d->thrower = thrower;
        d->game = gm;
        d->stats = Dictionary{{StringName(keys::STR), 10.0}};
        d->place(holder, at);
        Die* die = holder->get_table()->add_child(std::move(d));
        holder->world().set_frozen(die->get_body(), false);
        return die;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            director->msec += 17;
            tree->step(1.0 / 60.0);
        }
    }
    // A mob shown at a canvas point, with its proxy.
    std::pair<ScriptedUnit*, CharCollider*> mob_with_proxy(Vector2 at) {
        ScriptedUnit* mob = add_scripted(Character::Kind::MOB, 1000.0, at);
        return {mob, holder->spawn_3d_at_2d_node(mob)};
    }

    DiceHolder* holder = nullptr;
    ScriptedUnit* thrower = nullptr;
};

TEST_F(DiceTest, TheTopFaceIsReadFromTheAxisNearestToUp) {
    struct Case {
        Vec3 up_local;
        int64_t face;
    };
    const Case cases[] = {
        {{0, 1, 0}, 2},           {{0, -1, 0}, 5}, {{1, 0, 0}, 6},          {{-1, 0, 0}, 1},
        {{0, 0, 1}, 3},           {{0, 0, -1}, 4}, {{0.7f, 0.7f, 0.0f}, 2}, // a tie goes to y
        {{0.6f, 0.0f, -0.6f}, 6},                                           // then x before z
        {{0.2f, -0.3f, 0.9f}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Die::top_face_for(c.up_local), c.face)
            << c.up_local.x << "," << c.up_local.y << "," << c.up_local.z;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Die::top_face_for(cases[i].up_local) + Die::top_face_for(cases[i].up_local * -1.0f), 7);
}

TEST_F(DiceTest, ADieLyingFlatSettlesAfterItsStillTimeAndASixMakesAHighRoller) {
    struct Case {
        Vec3 axis;
        float angle;
        int64_t face;
        bool high_roller;
    };
    const Case cases[] = {
        {{0, 0, 1}, HALF_PI, 6, true},                                               // local +x turned up
        {{1, 0, 0}, 0.0f, 2, false},                                                 // as placed, +y up
        {{1, 0, 0}, -HALF_PI, 3, false},                                             // +z up
        {{1, 0, 0}, 4.0f * static_cast<float>(std::numbers::pi) / 180.0f, 2, false}, // tilted 4 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        thrower->status_tags.clear();
        Die* die = lone_die();
        holder->world().set_orientation(die->get_body(), c.axis, c.angle);
        std::vector<int64_t> faces;
        die->settled.connect([&faces](int64_t f) { faces.push_back(f); });
        ticks(10);
        EXPECT_TRUE(faces.empty()) << "settles only after 0.35 s of stillness";
        ticks(60);
        EXPECT_EQ(faces, std::vector<int64_t>{c.face});
        EXPECT_EQ(thrower->status_tags.get(StringName(keys::status::HIGH_ROLLER), 0).as_int(),
                  c.high_roller ? 20 : 0);
        ticks(300); // the fade-out timer and the shrink: the die is gone
        EXPECT_EQ(holder->get_table()->get_child_count(), 0);
        EXPECT_EQ(faces.size(), 1u);
    }
}

TEST_F(DiceTest, ADieOnAnEdgeJostlesAtMostThreeTimesAndStillReportsAFace) {
    Die* die = lone_die(Vec3(0.0f, 0.75f, 0.0f));
    die->jostle_impulse = 0.0; // the nudges do nothing, so the die stays on its edge
    die->jostle_torque = 0.0;
    die->fade_out_wait = 2.5;
    holder->world().set_orientation(die->get_body(), Vec3(0, 0, 1), HALF_PI / 2.0f);
    holder->world().set_frozen(die->get_body(), true);
    // A resting edge: the die is frozen in its pose, and moves no more, but touches the floor.
    std::vector<int64_t> faces;
    die->settled.connect([&faces](int64_t f) { faces.push_back(f); });
    ASSERT_FALSE(die->has_settled());
    // Run the stuck logic by hand on the frozen pose: slow, not flat, touching.
    holder->world().set_frozen(die->get_body(), false);
    holder->world().set_position(die->get_body(), Vec3(0.0f, 0.5f * std::sqrt(2.0f), 0.0f));
    int64_t most = 0;
    // The die frees itself once it has reported and shrunk away.
    const engine::WeakRef<Die> alive(die);
    for (int i = 0; i < 60 * 4 && alive.is_valid(); ++i) {
        holder->world().set_linear_velocity(die->get_body(), Vec3());
        holder->world().set_angular_velocity(die->get_body(), Vec3());
        holder->world().set_orientation(die->get_body(), Vec3(0, 0, 1), HALF_PI / 2.0f);
        holder->world().set_position(die->get_body(), Vec3(0.0f, 0.5f * std::sqrt(2.0f), 0.0f));
        ticks(1);
        if (!alive.is_valid()) break;
        most = std::max(most, die->jostles());
        if (holder->get_table()->get_child_count() == 0) break;
    }
    EXPECT_EQ(most, 3);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(faces[0] == 2 || faces[0] == 1 || faces[0] == 6);
}

TEST_F(DiceTest, AStrikeOnAProxyBecomesADiceHitGradedByImpact) {
    struct Case {
        const char* name;
        int64_t speed;
        std::vector<float> raw_forces;
        std::vector<double> mults;   // impact of each strike that hits
        Dictionary last_tags_subset; // what the last hit carries
        bool weak_absent = false;
    };
    const Case cases[] = {
        {"force 25 at speed 1", 1, {25.0f}, {2.5}, Dictionary{{StringName("strong"), 2}}, true},
        {"force 25 at speed 5", 5, {25.0f}, {0.5}, Dictionary{{StringName("weak"), 2}}},
        {"strong 3 then weak 2 together",
         1,
         {30.0f, 8.0f * 1.0f},
         {3.0},
         Dictionary{{StringName("strong"), 3}}},
        {"tags accumulate", 1, {30.0f, 11.0f}, {3.0, 1.1}, Dictionary{{StringName("strong"), 3}}},
        {"a raw force of 10 never strikes", 1, {10.0f}, {}, Dictionary()},
        {"very hard strikes are capped at 5", 1, {80.0f}, {5.0}, Dictionary{{StringName("strong"), 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_speed(c.speed);
        auto [mob, proxy] = mob_with_proxy(Vector2(240.0f, 135.0f));
        ASSERT_NE(proxy, nullptr);
        Die* die = lone_die(Vec3(-5.0f, 0.5f, 0.0f));
        die->setup();
        for (float f : c.raw_forces) {
            die->set_last_velocity(Vec3(f, 0.0f, 0.0f));
            die->_on_body_entered(proxy->get_body());
            ticks(1);
        }
        EXPECT_EQ(mob->seen_mults.size(), c.mults.size());
        for (size_t i = 0; i < std::min(c.mults.size(), mob->seen_mults.size()); ++i)
            EXPECT_NEAR(mob->seen_mults[i], c.mults[i], 1e-9);
        if (!mob->seen_tags.empty()) {
            const Dictionary& last = mob->seen_tags.back();
            for (const engine::Variant& k : c.last_tags_subset.keys())
                EXPECT_EQ(last.get(k, 0).as_int(), c.last_tags_subset.get(k, 0).as_int()) << k.as_string();
            if (c.weak_absent) {
                EXPECT_FALSE(last.has(StringName("weak")));
            }
            EXPECT_TRUE(last.has(StringName("physical")));
        }
        die->queue_free();
        mob->leave_play();
        ticks(2);
    }
}

TEST_F(DiceTest, TheStrongThenWeakProxyCarriesBothTags) {
    auto [mob, proxy] = mob_with_proxy(Vector2(240.0f, 135.0f));
    proxy->collided(Dictionary{{StringName(keys::STR), 5.0}}, thrower, 3.0);
    proxy->collided(Dictionary{{StringName(keys::STR), 5.0}}, thrower, 0.8);
    ticks(2);
    ASSERT_EQ(mob->seen_tags.size(), 2u);
    EXPECT_EQ(mob->seen_tags[1].get(StringName("strong"), 0).as_int(), 3);
    EXPECT_EQ(mob->seen_tags[1].get(StringName("weak"), 0).as_int(), 2);
}

TEST_F(DiceTest, AProxyOfAUnitThatLeftPlayOrCameBackUnderANewIdHitsNothing) {
    struct Case {
        const char* name;
        int how; // 0 left play, 1 reused under a new id, 2 died
    };
    const Case cases[] = {{"left play", 0}, {"reused under a new id", 1}, {"died", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [mob, proxy] = mob_with_proxy(Vector2(240.0f, 135.0f));
        const engine::WeakRef<CharCollider> ref(proxy);
        if (c.how == 0) mob->leave_play();
        if (c.how == 1) director->assign_character_id(mob);
        if (c.how == 2) {
            mob->character_died.emit();
            ticks(1);
            EXPECT_EQ(ref.get(), nullptr) << "removed at the end of the frame of the death";
        } else {
            proxy->collided(Dictionary{{StringName(keys::STR), 5.0}}, thrower, 3.0);
        }
        ticks(3);
        EXPECT_TRUE(mob->seen_mults.empty());
        if (c.how != 2) {
            // With no die on the table a stale proxy waits for the next placement.
            EXPECT_NE(ref.get(), nullptr);
            auto [next, next_proxy] = mob_with_proxy(Vector2(100.0f, 135.0f));
            ticks(1);
            EXPECT_NE(next_proxy, nullptr);
            next->leave_play();
        }
        EXPECT_EQ(ref.get(), nullptr) << "the stale proxy is removed";
        mob->leave_play();
    }
    // While a die rolls, a proxy that went stale strikes nothing and is gone by the end of the frame.
    auto [mob, proxy] = mob_with_proxy(Vector2(240.0f, 135.0f));
    const engine::WeakRef<CharCollider> ref(proxy);
    lone_die(Vec3(0.0f, 3.0f, 0.0f));
    mob->leave_play();
    ticks(1);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(DiceTest, GameSpeedScalesTheRollingDieAndAPauseFreezesAndRestoresIt) {
    Die* die = lone_die(Vec3(0.0f, 3.0f, 0.0f));
    die->setup();
    engine::DiceWorld& w = holder->world();
    w.set_linear_velocity(die->get_body(), Vec3(4.0f, 0.0f, 2.0f));
    w.set_angular_velocity(die->get_body(), Vec3(1.0f, 0.0f, 3.0f));
    die->set_timers_left(0.4, 1.0);
    set_speed(3); // 1.0 -> 2.0
    EXPECT_EQ(w.get_linear_velocity(die->get_body()), Vec3(8.0f, 0.0f, 4.0f));
    EXPECT_EQ(w.get_angular_velocity(die->get_body()), Vec3(2.0f, 0.0f, 6.0f));
    EXPECT_DOUBLE_EQ(die->keep_going_left(), 0.2);
    EXPECT_DOUBLE_EQ(die->fade_out_left(), 0.5);
    set_speed(0);
    EXPECT_TRUE(w.is_frozen(die->get_body()));
    ticks(30);
    EXPECT_DOUBLE_EQ(die->keep_going_left(), 0.2) << "timers stand still while paused";
    set_speed(3);
    EXPECT_FALSE(w.is_frozen(die->get_body()));
    EXPECT_EQ(w.get_linear_velocity(die->get_body()), Vec3(8.0f, 0.0f, 4.0f));
    EXPECT_EQ(w.get_angular_velocity(die->get_body()), Vec3(2.0f, 0.0f, 6.0f));
}

TEST_F(DiceTest, ContactsWhileKeepingGoingNeverDriveTheDiePastItsCap) {
    Die* die = lone_die(Vec3(0.0f, 0.5f, 0.0f));
    die->setup();
    die->set_timers_left(1000.0, die->fade_out_left());
    engine::DiceWorld& w = holder->world();
    w.set_linear_velocity(die->get_body(), Vec3(80.0f, 0.0f, 10.0f));
    float fastest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        // Every tick a fresh contact speeds the die up by 15 %.
        die->set_last_velocity(w.get_linear_velocity(die->get_body()));
        die->_on_body_entered(engine::DiceWorld::NO_BODY);
        holder->step_dice(1.0 / 60.0);
        fastest = std::max(fastest, w.get_linear_velocity(die->get_body()).length());
        ASSERT_TRUE(std::isfinite(fastest));
    }
    EXPECT_LE(fastest, Die::MAX_LINEAR_SPEED * 1.001f);
}

// A seeded throw rolls across the real table, settles, reports both faces as one sum, and strikes
// the mob whose proxy stands in its path; the same seed plays the same throw again.
TEST_F(DiceTest, ASeededThrowSettlesSumsItsFacesAndReplays) {
    struct Outcome {
        int64_t sum = -1;
        std::vector<double> hits;
        bool operator==(const Outcome&) const = default;
    };
    const auto throw_once = [this](int64_t seed) {
        Outcome out;
        director->streams.set_seed(seed);
        ScriptedUnit* mob = add_scripted(Character::Kind::MOB, 100000.0, Vector2(330.0f, 190.0f));
        holder->spawn_3d_at_2d_node(mob);
        DiceRolling* table = holder->get_table();
        table->dice_result.connect([&out](int64_t s) { out.sum = s; });
        table->spawn_dice(Dictionary{{StringName(keys::STR), 10.0}, {StringName(keys::DEX), 10.0}}, thrower);
        EXPECT_EQ(table->waiting_for_dice, 2);
        int rolled = 0;
        for (; rolled < 60 * 20 && out.sum < 0; ++rolled)
            ticks(1);
        EXPECT_LT(rolled, 60 * 20) << "the throw settles";
        ticks(60 * 5);
        out.hits = mob->seen_mults;
        mob->leave_play();
        ticks(2);
        EXPECT_EQ(table->get_child_count(), 0) << "both dice faded away";
        return out;
    };
    const Outcome first = throw_once(2024);
    EXPECT_GE(first.sum, 2);
    EXPECT_LE(first.sum, 12);
    EXPECT_EQ(holder->get_table()->waiting_for_dice, -1);
    for (double m : first.hits) {
        EXPECT_GE(m, 0.5);
        EXPECT_LE(m, 5.0);
    }
    EXPECT_EQ(throw_once(2024), first);
}

TEST_F(DiceTest, ThrowWhileRollingRestartsTheSumAndAnyTwoSettlingDiceEndIt) {
    DiceRolling* table = holder->get_table();
    std::vector<int64_t> sums;
    table->dice_result.connect([&sums](int64_t s) { sums.push_back(s); });
    table->spawn_dice(Dictionary{{StringName(keys::STR), 1.0}}, thrower);
    Die* old_die = table->die1.get();
    table->spawn_dice(Dictionary{{StringName(keys::STR), 1.0}}, thrower);
    EXPECT_EQ(table->total, 0);
    table->die_settled(3);
    old_die->settled.emit(4);
    EXPECT_EQ(sums, std::vector<int64_t>{7});
    EXPECT_EQ(table->waiting_for_dice, -1);
    table->die_settled(6);
    EXPECT_EQ(sums.size(), 1u);
}

TEST_F(DiceTest, ProjectionsFallBackOnAnEmptyViewAndAProxyStandsWhereItsUnitIsShown) {
    ScriptedUnit* mob = add_scripted(Character::Kind::MOB, 100.0, Vector2(100.0f, 60.0f));
    CharCollider* proxy = holder->spawn_3d_at_2d_node(mob);
    ASSERT_NE(proxy, nullptr);
    const Vec3 p = holder->world().get_position(proxy->get_body());
    const Vector2 back = holder->get_screen_pos_from_3d(p);
    EXPECT_NEAR(back.x, 100.0f, 0.01f);
    EXPECT_NEAR(back.y, 60.0f, 0.01f);
    EXPECT_NEAR((p - holder->camera_3d.position).length(), 10.0f, 1e-3f);
    holder->camera_3d.viewport_width = 0.0f;
    EXPECT_EQ(holder->get_screen_pos_from_3d(p), holder->get_global_position());
    holder->container_size = Vector2();
    holder->camera_3d.viewport_width = 480.0f;
    const Vec3 q = holder->world_point_for_screen(Vector2(10.0f, 10.0f));
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.z));
    // A boss gets its proxy a frame later, and none when it is gone by then.
    ScriptedUnit* boss = add_scripted(Character::Kind::MOB, 100.0, Vector2(200.0f, 100.0f));
    boss->is_boss = true;
    const size_t before = holder->get_spawn_parent()->get_child_count();
    EXPECT_EQ(holder->spawn_3d_at_2d_node(boss), nullptr);
    boss->leave_play();
    ticks(2);
    EXPECT_EQ(static_cast<size_t>(holder->get_spawn_parent()->get_child_count()), before);
}

// However fast a throw flies (the game speed multiplies it), both dice stay on the table, settle and
// are gone within a few seconds; before the table had a lid a fast die could leap its walls and fall
// for the rest of the battle.
TEST_F(DiceTest, EveryThrowAtEverySpeedStaysOnTheTableAndIsGoneWithinSeconds) {
    for (int64_t speed : {1, 3, 5}) {
        for (int64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(::testing::Message() << "speed index " << speed << ", seed " << seed);
            set_speed(speed);
            director->streams.set_seed(seed);
            DiceRolling* table = holder->get_table();
            int64_t sum = -1;
            engine::Connection c = table->dice_result.connect([&sum](int64_t s) { sum = s; });
            table->spawn_dice(Dictionary{{StringName(keys::STR), 10.0}}, thrower);
            int t = 0;
            for (; t < 60 * 10 && table->get_child_count() > 0; ++t) {
                ticks(1);
                for (engine::Node* child : table->get_children()) {
                    auto* d = static_cast<Die*>(child);
                    ASSERT_TRUE(DiceHolder::on_table(holder->world().get_position(d->get_body())))
                        << "tick " << t;
                }
            }
            EXPECT_EQ(table->get_child_count(), 0) << "both dice are gone after " << t << " ticks";
            EXPECT_GE(sum, 2);
            EXPECT_EQ(holder->world().moving_count(), 0u);
            c.disconnect();
        }
    }
}

// A die found off the table (through a wall at a speed no substep caught) reports the face it shows
// and shrinks away, as when its fade-out timer ends, instead of falling for ever.
TEST_F(DiceTest, ADieThatLeftTheTableReportsItsFaceAndIsRemoved) {
    Die* die = lone_die(Vec3(0.0f, -4.0f, 0.0f));
    const engine::WeakRef<Die> ref(die);
    std::vector<int64_t> faces;
    die->settled.connect([&faces](int64_t f) { faces.push_back(f); });
    ticks(1);
    EXPECT_EQ(faces, std::vector<int64_t>{2});
    EXPECT_TRUE(die->is_frozen());
    ticks(60);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(faces.size(), 1u);
}

} // namespace
} // namespace game
