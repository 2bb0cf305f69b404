#include <gtest/gtest.h>

#include "common/hero_test_support.h"

namespace game::testing {
namespace {

using engine::StringName;
using engine::Vector2;

class AuraTest : public HeroTest {
protected:
    int64_t status(Hero* h, const char* name) {
        return h->status_tags.has(StringName(name)) ? h->status_tags.get(StringName(name)).as_int() : 0;
    }
    engine::Ref<CharClass> plain = make_class("KNIGHT_CLASS_NAME");
    engine::Ref<CharClass> giver = make_class("CLERIC_CLASS_NAME", "", "aura:aura_str,aura:aura_defense");
};

// Auras reach the heroes whose area overlaps the aura area, after the two ticks that make the
// overlaps current; a second send without a refresh counts each grant twice; remove_all_auras
// withdraws what a hero took.
TEST_F(AuraTest, SentTakenAndWithdrawnThroughOverlaps) {
    Hero* near = add_hero(plain, "Near", 5, Vector2(100, 100));
    Hero* far = add_hero(plain, "Far", 5, Vector2(300, 100));
    Hero* a = add_hero(giver, "Giver", 5, Vector2(130, 100)); // entering play sends its auras
    harness->advance_frames(1);
    EXPECT_EQ(status(near, "aura_str"), 0) << "sent before the overlaps are current";
    harness->advance_frames(2);
    EXPECT_EQ(status(near, "aura_str"), 1);
    EXPECT_EQ(status(near, "aura_defense"), 1);
    EXPECT_EQ(near->aura().auras_taken(), 2);
    EXPECT_TRUE(near->aura_emitter_on());
    EXPECT_EQ(status(far, "aura_str"), 0);
    EXPECT_EQ(status(a, "aura_str"), 0) << "a unit never takes its own aura";
    ASSERT_EQ(a->relations().aura_targets().size(), 1u);

    a->send_aura_tags();
    harness->advance_frames(3);
    EXPECT_EQ(status(near, "aura_str"), 2);
    EXPECT_EQ(a->relations().aura_targets().size(), 1u)
        << "the list of affected allies is rebuilt, not appended";

    // A hero moved into range right before a send is found once its overlap is fresh.
    far->set_position(Vector2(160, 100));
    a->send_aura_tags();
    harness->advance_frames(3);
    EXPECT_EQ(status(far, "aura_str"), 1);

    near->remove_all_auras();
    EXPECT_EQ(status(near, "aura_str"), 0);
    EXPECT_EQ(status(near, "aura_defense"), 0);
    EXPECT_EQ(near->aura().auras_taken(), 0);
    EXPECT_FALSE(near->aura_emitter_on());
}

// "aura_improved_summons" is taken only by summons.
TEST_F(AuraTest, ImprovedSummonsReachOnlySummons) {
    Hero* hero = add_hero(plain, "Hero", 5, Vector2(100, 100));
    Hero* summon = add_hero(plain, "Summon", 5, Vector2(100, 130), nullptr, false);
    summon->is_summon = true;
    summon->entered_play();
    add_hero(make_class("TAMER_CLASS_NAME", "", "aura:aura_improved_summons"), "Tamer", 5, Vector2(120, 115));
    harness->advance_frames(3);
    EXPECT_EQ(status(hero, "aura_improved_summons"), 0);
    EXPECT_EQ(hero->aura().auras_taken(), 0);
    EXPECT_EQ(status(summon, "aura_improved_summons"), 1);
}

// A freed target or giver never breaks a pending send.
TEST_F(AuraTest, FreedGiverCancelsSend) {
    Hero* near = add_hero(plain, "Near", 5, Vector2(100, 100));
    Hero* a = add_hero(giver, "Giver", 5, Vector2(130, 100));
    a->queue_free();
    director->heroes.pop_back();
    harness->advance_frames(3);
    EXPECT_EQ(status(near, "aura_str"), 0);
}

// Dragged through the input pipeline onto a free point beside another hero, an aura hero gives its
// auras there once the glide and the two ticks are over; the dropped hero first drops what it held.
TEST_F(AuraTest, DroppedGiverReachesNewNeighbours) {
    auto* home = scene->create_child<FakeSpawnPoint>(0, 0);
    home->set_position(Vector2(100, 100));
    auto* free_point = scene->create_child<FakeSpawnPoint>(0, 1);
    free_point->set_position(Vector2(260, 100));
    auto* far_point = scene->create_child<FakeSpawnPoint>(0, 2);
    far_point->set_position(Vector2(300, 100));
    Hero* a = add_hero(giver, "Giver", 5, Vector2(), home);
    Hero* far = add_hero(plain, "Far", 5, Vector2(), far_point);
    harness->advance_frames(4);
    EXPECT_EQ(status(far, "aura_str"), 0);
    a->status_tags.set(StringName("aura_mag"), int64_t{1});
    a->aura().set_auras_taken(1);

    press_and_hold(Vector2(100, 100));
    ASSERT_TRUE(a->presence().carried());
    harness->move_mouse(Vector2(180, 100));
    move_to(Vector2(259, 101));
    harness->release_mouse(Vector2(259, 101));
    harness->advance_frames(1);
    EXPECT_EQ(status(a, "aura_mag"), 0) << "a dropped hero drops the auras it held";
    EXPECT_EQ(a->aura().auras_taken(), 0);
    harness->advance_seconds(1.0);
    ASSERT_EQ(a->position_node, free_point);
    EXPECT_EQ(status(far, "aura_str"), 1);
    EXPECT_EQ(status(far, "aura_defense"), 1);
    ASSERT_EQ(a->relations().aura_targets().size(), 1u);
    EXPECT_EQ(a->relations().aura_targets()[0].get(), far);
}

} // namespace
} // namespace game::testing
