// The battle's small props: the fish an item drop leaves, the final boss's blasts and the used
// potion and bomb.
#include <gtest/gtest.h>

#include <memory>

#include "common/scene_test_support.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/random/global_rng.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/objects/consumable_effect.h"
#include "scenes/objects/explosion.h"
#include "scenes/objects/fish.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;

class StagePropsTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        field = root()->create_child<engine::Node2D>("Field");
    }
    Fish* add_fish(Vector2 at) {
        auto made = std::make_unique<Fish>();
        made->set_position(at);
        return field->add_child(std::move(made));
    }
    engine::ScopedGlobalRng rng{7};
    engine::Node2D* field = nullptr;
    GameManager gm;
};

// Right of the middle a fish hops left, left of it right, on the middle either way; the arc's middle
// point rises 40 above half the hop, and the hop takes the fish to its end.
TEST_F(StagePropsTest, FishHopsTowardTheMiddleOfTheField) {
    EXPECT_EQ(Fish::hop_direction(200.0f), -1);
    EXPECT_EQ(Fish::hop_direction(100.0f), 1);
    EXPECT_EQ(Fish::hop_direction(180.0f), 0);

    struct Case {
        float x;
        bool left_seen, right_seen;
    };
    for (Case c : {Case{200.0f, true, false}, Case{100.0f, false, true}, Case{180.0f, true, true}}) {
        Fish* fish = add_fish(Vector2(c.x, 100.0f));
        frames(1);
        bool left = false, right = false;
        for (int i = 0; i < 40; ++i) {
            fish->flop();
            const Vector2 end = fish->hop_end();
            EXPECT_GE(std::abs(end.x), 20.0f);
            EXPECT_LE(std::abs(end.x), 40.0f);
            EXPECT_LE(std::abs(end.y), 10.0f);
            EXPECT_FLOAT_EQ(fish->hop_middle().x, end.x / 2.0f);
            EXPECT_FLOAT_EQ(fish->hop_middle().y, end.y - 40.0f);
            EXPECT_GE(fish->next_hop_in(), 1.0);
            EXPECT_LE(fish->next_hop_in(), 2.5);
            (end.x < 0 ? left : right) = true;
        }
        EXPECT_EQ(left, c.left_seen) << c.x;
        EXPECT_EQ(right, c.right_seen) << c.x;
        fish->queue_free();
        frames(1);
    }

    Fish* fish = add_fish(Vector2(100.0f, 100.0f));
    frames(1);
    fish->flop();
    const Vector2 end = fish->hop_end();
    frames(15);
    EXPECT_TRUE(fish->hopping());
    EXPECT_LT(fish->sprite_offset().y, 0.0f) << "the sprite is up on its arc mid-hop";
    frames(20);
    EXPECT_FALSE(fish->hopping());
    EXPECT_NEAR(fish->get_position().x, 100.0f + end.x, 0.01f);
    EXPECT_NEAR(fish->get_position().y, 100.0f + end.y, 0.01f);
    EXPECT_EQ(fish->sprite_offset(), Vector2());
    EXPECT_EQ(fish->shadow_offset(), Vector2());
    EXPECT_NEAR(fish->sprite_rotation(), fish->target_rotation(), 1e-4f);
}

// A fish keeps hopping on its own, then fades out and removes itself.
TEST_F(StagePropsTest, FishHopsByItselfThenFadesAndGoes) {
    engine::WeakRef<Fish> fish(add_fish(Vector2(300.0f, 120.0f)));
    frames(1);
    const float start_x = fish->get_position().x;
    frames(static_cast<int>(Fish::FADE_WAIT_SEC * 60) - 2);
    ASSERT_TRUE(fish.get() != nullptr);
    EXPECT_LT(fish->get_position().x, start_x) << "hopped left, toward the middle";
    frames(30);
    ASSERT_TRUE(fish.get() != nullptr);
    EXPECT_TRUE(fish->fading());
    EXPECT_LT(fish->get_modulate().a, 1.0f);
    frames(40);
    EXPECT_EQ(fish.get(), nullptr);
}

// The effect manager drops its fish 12 below the point among the mobs, or keeps it itself when
// it was given no holder for them.
TEST_F(StagePropsTest, EffectManagerLaysTheFishAmongTheMobs) {
    auto made = std::make_unique<EffectManager>();
    made->game_manager = &gm;
    auto* effects = root()->add_child(std::move(made));
    effects->spawn_fish(Vector2(50.0f, 60.0f));
    ASSERT_EQ(effects->get_child_count(), 1);
    auto* kept = dynamic_cast<Fish*>(effects->get_child(0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->get_global_position(), Vector2(50.0f, 72.0f));

    auto* mobs = field->create_child<engine::Node2D>("Mobs");
    mobs->set_position(Vector2(10.0f, 10.0f));
    effects->fish_holder = mobs;
    effects->spawn_fish(Vector2(200.0f, 100.0f));
    ASSERT_EQ(mobs->get_child_count(), 1);
    EXPECT_EQ(dynamic_cast<Fish*>(mobs->get_child(0))->get_global_position(), Vector2(200.0f, 112.0f));
}

// Each blast is a little different and goes when it has played.
TEST_F(StagePropsTest, ExplosionVariesAndRemovesItself) {
    bool differ = false;
    float first = 0.0f;
    for (int i = 0; i < 6; ++i) {
        engine::WeakRef<Explosion> blast(field->create_child<Explosion>(ServiceRef<AudioManagerInterface>()));
        frames(1);
        ASSERT_TRUE(blast.get() != nullptr);
        EXPECT_GE(blast->get_scale().x, 0.9f);
        EXPECT_LE(blast->get_scale().x, 1.1f);
        EXPECT_GE(blast->anim_speed(), 0.8);
        EXPECT_LE(blast->anim_speed(), 1.2);
        if (i == 0) first = blast->get_rotation();
        differ = differ || blast->get_rotation() != first;
        frames(static_cast<int>(Explosion::DURATION / 0.8 * 60) + 2);
        EXPECT_EQ(blast.get(), nullptr);
    }
    EXPECT_TRUE(differ);
}

// The bomb goes off once, among the mobs, before its animation ends; the potion plays over the heroes
// and never detonates. Both remove themselves.
TEST_F(StagePropsTest, BombDetonatesOnceAmongTheMobsPotionNever) {
    for (int64_t mode : {ConsumableEffect::POTION, ConsumableEffect::BOMB}) {
        auto made = std::make_unique<ConsumableEffect>();
        made->current_mode = mode;
        made->screen_positions = {Vector2(90.0f, 140.0f), Vector2(330.0f, 140.0f), Vector2(240.0f, 135.0f)};
        int detonations = 0;
        made->bomb_detonated.connect([&detonations] { ++detonations; });
        engine::WeakRef<ConsumableEffect> effect(field->add_child(std::move(made)));
        frames(1);
        EXPECT_EQ(effect->get_global_position(),
                  mode == ConsumableEffect::BOMB ? Vector2(330.0f, 140.0f) : Vector2(90.0f, 140.0f));
        frames(static_cast<int>(ConsumableEffect::BOMB_SEC * ConsumableEffect::DETONATION_SHARE * 60) + 1);
        ASSERT_TRUE(effect.get() != nullptr);
        EXPECT_EQ(detonations, mode == ConsumableEffect::BOMB ? 1 : 0);
        effect->set_screen_position(7);
        frames(60);
        EXPECT_EQ(effect.get(), nullptr);
        EXPECT_EQ(detonations, mode == ConsumableEffect::BOMB ? 1 : 0);
    }
}

} // namespace
} // namespace game
