// Every hero has a place of its own on the field: a full party at the start, heroes hired later and a
// hero carried over the field, which shows the free places it may be put on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/screens/battle_figures.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;

// Two figures closer than this stand on each other.
constexpr float MIN_GAP = 12.0f;

engine::Dictionary hero_of(const char* cls) {
    engine::Dictionary hero;
    hero.set(engine::StringName(keys::HERO_CLASS), cls);
    hero.set(engine::StringName(keys::LEVEL), 10.0);
    return hero;
}

void expect_apart_and_on_the_field(const std::vector<Vector2>& spots, const char* when) {
    for (size_t a = 0; a < spots.size(); ++a) {
        EXPECT_GE(spots[a].x, 12.0f) << when;
        EXPECT_LE(spots[a].x, 468.0f) << when;
        EXPECT_GE(spots[a].y, 100.0f) << when << ": below the top band and the item bar";
        EXPECT_LE(spots[a].y, 236.0f) << when;
        for (size_t b = a + 1; b < spots.size(); ++b)
            EXPECT_GE((spots[a] - spots[b]).length(), MIN_GAP)
                << when << ": " << spots[a].x << "," << spots[a].y << " and " << spots[b].x << ","
                << spots[b].y;
    }
}

std::vector<Vector2> hero_places(const CharacterManager& d) {
    std::vector<Vector2> out;
    for (Hero* h : d.heroes())
        if (h != nullptr && h->position_node != nullptr) out.push_back(h->position_node->point_position());
    return out;
}

TEST(HeroSpots, EveryHeroPointIsAPlaceOfItsOwn) {
    std::vector<Vector2> spots;
    for (int64_t row = 0; row < 2; ++row)
        for (int64_t k = 0; k < BattleScene::HERO_POINTS_PER_ROW; ++k)
            spots.push_back(BattleScene::hero_spot(row, k));
    expect_apart_and_on_the_field(spots, "the layout");
}

TEST(HeroSpots, StartHireAndCarryKeepEveryHeroOnItsOwnPlace) {
    TempUserDir dir;
    BattleSession::Options o;
    o.map = 1;
    o.seed = 5;
    const char* classes[] = {"knight", "paladin", "cleric", "warrior", "wizard", "ranger"};
    for (int i = 0; i < 12; ++i)
        o.party.append(hero_of(classes[i % 6]));
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    for (int i = 0; i < 120; ++i)
        s.step_frame();
    CharacterManager* d = s.director();
    ASSERT_EQ(d->heroes().size(), 12u);
    expect_apart_and_on_the_field(hero_places(*d), "at the start");

    // Hires take free places, never a taken one.
    for (int i = 0; i < 8; ++i)
        d->spawn_hero_from_dict(hero_of(classes[i % 6]), true);
    for (int i = 0; i < 30; ++i)
        s.step_frame();
    ASSERT_EQ(d->heroes().size(), 20u);
    expect_apart_and_on_the_field(hero_places(*d), "after the hires");

    // A hero picked up: every free hero point shows its zone, the taken ones none; put down, they go.
    auto* stage = dynamic_cast<BattleStage*>(s.scene()->stage());
    ASSERT_NE(stage, nullptr);
    Hero* carried = d->heroes().front();
    auto* home = dynamic_cast<SpawnNode*>(carried->position_node);
    ASSERT_NE(home, nullptr);
    home->set_occupied(false);
    s.game_manager()->hero_grabbed.emit(carried);
    s.step_frame();
    int64_t free_points = 0;
    for (const auto* row : {&d->spawn_points().hero_back(), &d->spawn_points().hero_front()})
        for (SpawnNode* p : *row) {
            EXPECT_EQ(p->zone_shown, !p->occupied) << p->get_name();
            free_points += p->occupied ? 0 : 1;
        }
    EXPECT_EQ(free_points, 2 * BattleScene::HERO_POINTS_PER_ROW - 19);
    std::vector<SpawnNode*> zones;
    stage->figures()->shown_zones(zones);
    EXPECT_EQ(static_cast<int64_t>(zones.size()), free_points);
    home->set_occupied(true);
    s.game_manager()->hero_dropped.emit(carried);
    s.step_frame();
    stage->figures()->shown_zones(zones);
    EXPECT_TRUE(zones.empty());
    expect_apart_and_on_the_field(hero_places(*d), "after the drop");
}

} // namespace
} // namespace game
