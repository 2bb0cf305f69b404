// The strategy map's units, path arrow and buildings on a small hand-made world: step timings, the
// arrow's caps, roamers' ends, the collect table, upgrades and their costs, the cost line.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/strategy_map_interface.h"
#include "resources/building.h"
#include "resources/record_loader.h"
#include "scenes/objects/building_node.h"
#include "scenes/objects/cost_line.h"
#include "scenes/objects/overworld_art.h"
#include "scenes/objects/overworld_unit.h"
#include "scenes/objects/path_arrow.h"
#include "tile_world/grid_utils.h"

namespace game {
namespace {

using engine::Vector2i;

// A world of rows of terrain letters: '.' grass, 'f' forest, 'h' hills, '~' water, 'r' field.
class StubMap : public engine::Node2D, public StrategyMapInterface {
public:
    // The width comes from the first row alone, so a test must pass at least one row and make the
    // others at least as long.
    explicit StubMap(const std::vector<std::string>& rows)
        : engine::Node2D("StubMap"), w_(int64_t(rows[0].size())), h_(int64_t(rows.size())) {
        map_ = engine::make_ref<MapData>(w_, h_, 1);
        map_->fill_all_empty();
        // Letters are read as rows[y][x], so the first string is y = 0. A letter outside the table
        // becomes grass, as '.' does.
        for (int64_t y = 0; y < h_; ++y)
            for (int64_t x = 0; x < w_; ++x) {
                const char c = rows[size_t(y)][size_t(x)];
                const int32_t type = c == 'f'   ? MapData::FOREST
                                     : c == 'h' ? MapData::HILLS
                                     : c == '~' ? MapData::WATER
                                     : c == 'r' ? MapData::FIELD
                                                : MapData::GRASS;
                map_->set_cell(0, x, y, 0, Vector2i(0, 13), type, 0);
            }
        // Passability and costs are derived from the finished map by GridUtils, so the step times
        // checked below rest on its terrain costs and not on numbers kept in this stub.
        GridUtils::TerrainMaps maps = GridUtils::build_terrain_maps_from_map(*map_);
        passable_ = maps.passable;
        costs_ = maps.move_cost;
    }
    // Costs are stored row by row: on a map 4 wide, cell (2, 1) is entry 1 * 4 + 2 = 6. A cell off
    // the map costs a neutral 1.0 instead of reading outside the vector.
    double get_cell_move_speed(Vector2i c) const override {
        if (c.x < 0 || c.y < 0 || c.x >= w_ || c.y >= h_) return 1.0;
        return costs_[size_t(c.y * w_ + c.x)];
    }
    void hero_touched_point(Vector2i c) override { touched.push_back(c); }
    void enemy_ended_at_point(Vector2i c) override { ended.push_back(c); }
    // The battle is noted and nothing else happens: the enemy stays on the map and the hero is not
    // stopped from here, so a test may find more than one entry.
    void start_battle(Vector2i h, Vector2i e, engine::Node*) override { battles.push_back({h, e}); }
    void building_exited(engine::Node*) override {}
    engine::Ref<MapData> world() const override { return map_; }
    const std::vector<uint8_t>& passability_mask() const override { return passable_; }
    const std::vector<float>& move_cost() const override { return costs_; }
    int64_t map_width() const override { return w_; }
    int64_t map_height() const override { return h_; }

    // Hands the unit this map's own world, masks and sizes together, so the five arguments cannot
    // come from different worlds.
    void order(OverworldUnit& unit, Vector2i target) {
        unit.move_order(target, map_, passable_, costs_, w_, h_);
    }

    // Cells are added in order of arrival and duplicates are kept, which lets tests compare whole
    // vectors to prove both the order and the number of reports.
    std::vector<Vector2i> touched, ended;
    std::vector<std::pair<Vector2i, Vector2i>> battles;

private:
    int64_t w_, h_;
    engine::Ref<MapData> map_;
    std::vector<uint8_t> passable_;
    std::vector<float> costs_;
};

// Tests put a map on the stage, place units on it, give an order and run frames. The map's
// recorded calls and the units' own step state are then compared with the expected walk.
class OverworldUnitsTest : public GameRootTest {
protected:
    // The harness owns the map and the plain pointer is for access. A test that stages a second
    // world must use the new pointer and new units from then on.
    StubMap* stage(const std::vector<std::string>& rows) {
        auto* map = harness->set_scene_as(std::make_unique<StubMap>(rows));
        return map;
    }
    // A hero is built with a name and the texture cache, an enemy with defaults, hence the choice
    // at compile time. The unit knows its map before it is teleported, and an order comes later
    // from the test.
    template <class T> T* unit(StubMap* map, Vector2i cell) {
        T* u = nullptr;
        if constexpr (std::is_same_v<T, OverworldHero>)
            u = map->create_child<T>("Hero", &harness->tree().textures());
        else
            u = map->create_child<T>();
        u->overworld_map = map;
        u->teleport(cell);
        return u;
    }
    // Frames until the unit stands on cell, as seconds.
    double walk_until(OverworldUnit* u, Vector2i cell, double limit = 10.0) {
        // The cell is checked before a frame runs, so a unit already there costs 0 s. Running into
        // the limit is no failure here: the loop just ends, and the caller has to check where the
        // unit stands.
        double t = 0.0;
        while (t < limit && u->grid_position != cell) {
            harness->advance_frames(1);
            t += harness->get_step();
        }
        return t;
    }
};

// The forest at x = 2 slows the step to x = 3, while the step into the forest still takes 0.5 s.
// In the same way the hills at x = 4 slow the step to x = 5.
TEST_F(OverworldUnitsTest, TheHerosStepTimesFollowTheCellsItLeaves) {
    StubMap* map = stage({"..f.h.."});
    auto* hero = unit<OverworldHero>(map, {0, 0});
    EXPECT_EQ(hero->current_move_speed, 0.5) << "no world yet: the first step takes 0.5 s";
    map->order(*hero, {6, 0});
    harness->advance_frames(1);
    struct Step {
        Vector2i to;
        double seconds;
    };
    // Each step takes 0.5 s times the cost of the cell it leaves: grass 1.0, forest 1.3, hills 1.2.
    const Step steps[] = {{{1, 0}, 0.5}, {{2, 0}, 0.5}, {{3, 0}, 0.65},
                          {{4, 0}, 0.5}, {{5, 0}, 0.6}, {{6, 0}, 0.5}};
    // No frame runs between the hero's arrival and the next round's checks, so this also demands
    // that the following step is already running when walk_until returns.
    for (const Step& s : steps) {
        ASSERT_TRUE(hero->step_running());
        EXPECT_EQ(hero->step_target(), s.to);
        EXPECT_NEAR(hero->step_duration(), s.seconds, 1e-6) << "step to " << s.to.x;
        walk_until(hero, s.to);
    }
    // With the path used up, the hero must fall back to its resting state: not moving, no next
    // cell and no direction.
    EXPECT_FALSE(hero->moving);
    EXPECT_EQ(hero->next_grid, OverworldUnit::NO_CELL);
    EXPECT_EQ(hero->current_direction, "None");
    // The hero took every cell it entered, once each.
    EXPECT_EQ(map->touched, (std::vector<Vector2i>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
}

// An enemy's base time is 0.8 s. Leaving the hills costs 0.8 x 1.2 = 0.96 s, leaving grass 0.8 x
// 1.0 = 0.8 s.
TEST_F(OverworldUnitsTest, AnEnemyStepTakesItsWholeTimeFromTheCellItLeaves) {
    StubMap* map = stage({".h..", "...."});
    auto* enemy = unit<OverworldEnemy>(map, {1, 0});
    map->order(*enemy, {3, 0});
    harness->advance_frames(1);
    ASSERT_TRUE(enemy->step_running());
    EXPECT_NEAR(enemy->step_duration(), 0.96, 1e-6) << "0.8 x 1.2 leaving the hills";
    walk_until(enemy, {2, 0});
    // The enemy gets two frames after its arrival before the new duration is read, unlike the
    // hero, whose next step is checked at once.
    harness->advance_frames(2);
    EXPECT_NEAR(enemy->step_duration(), 0.8, 1e-6);
    // One second outlasts the remaining grass step of 0.8 s, so the walk is over and the end must
    // have been reported once.
    harness->advance_seconds(1.0);
    EXPECT_EQ(map->ended, (std::vector<Vector2i>{{3, 0}}));
    EXPECT_FALSE(enemy->moving);
}

// Two enemies walk one cell in opposite directions. The map hears the ordered target from both,
// but the cell kept by the unit itself differs with the direction of its last step.
TEST_F(OverworldUnitsTest, ARoamerLastStepRightKeepsItsOldCellLeftReportsItsTarget) {
    StubMap* map = stage({"....."});
    auto* right = unit<OverworldEnemy>(map, {1, 0});
    auto* left = unit<OverworldEnemy>(map, {4, 0});
    map->order(*right, {2, 0});
    map->order(*left, {3, 0});
    // Two seconds leave room for two grass steps of 0.8 s, 1.6 s together.
    harness->advance_seconds(2.0);
    EXPECT_EQ(right->grid_position, Vector2i(1, 0))
        << "a last step right or down keeps the cell it came from";
    EXPECT_EQ(left->grid_position, Vector2i(3, 0)) << "a last step left or up reports its target";
    // Both ways are equally long, so the reports are expected in the order in which the enemies
    // were created and ordered.
    EXPECT_EQ(map->ended, (std::vector<Vector2i>{{2, 0}, {3, 0}}));
}

// The water at x = 2 cuts the row in two. The enemy spends its step in place, then reports the
// ordered cell (4, 0) while its own position stays (1, 0).
TEST_F(OverworldUnitsTest, AnUnreachableTargetIsStillTaken) {
    StubMap* map = stage({"..~.."});
    auto* enemy = unit<OverworldEnemy>(map, {1, 0});
    map->order(*enemy, {4, 0});
    harness->advance_frames(1);
    ASSERT_TRUE(enemy->step_running());
    EXPECT_EQ(enemy->step_target(), Vector2i(1, 0)) << "a full step on the spot";
    harness->advance_seconds(1.0);
    EXPECT_EQ(map->ended, (std::vector<Vector2i>{{4, 0}}));
    EXPECT_EQ(enemy->grid_position, Vector2i(1, 0));
}

TEST_F(OverworldUnitsTest, TheArrowsCapsTurnWithTheWayAndFollowTheHero) {
    StubMap* map = stage({"........", "........", "........"});
    auto* arrow = map->create_child<PathArrow>("MovementArrow", &harness->tree().textures());
    auto* hero = unit<OverworldHero>(map, {2, 2});
    // The arrow is attached before the order because the order itself draws it: the checks below
    // read its cells without running a frame.
    hero->movement_arrow = arrow;
    map->order(*hero, {5, 2});
    // The hero walks into (3, 2) at once: the start cap sits there, the end cap on (5, 2).
    EXPECT_EQ(arrow->get_cell_atlas_coords({5, 2}), OverworldArt::END_CAP);
    // Alternative 1 is the cap turned to the right, the way of this walk.
    EXPECT_EQ(arrow->get_cell_alternative_tile({5, 2}), 1);
    EXPECT_EQ(arrow->get_cell_atlas_coords({3, 2}), OverworldArt::START_CAP);
    // A source id of -1 means an empty cell, so the arrow leaves out the cell the hero is standing
    // on.
    EXPECT_EQ(arrow->get_cell_source_id({2, 2}), -1);
    walk_until(hero, {3, 2});
    // One more frame lets the arrow follow. The hero now heads for (4, 2), so the start cap moves
    // there and (3, 2) is emptied.
    harness->advance_frames(1);
    EXPECT_EQ(arrow->get_cell_atlas_coords({4, 2}), OverworldArt::START_CAP);
    EXPECT_EQ(arrow->get_cell_alternative_tile({4, 2}), 1);
    EXPECT_EQ(arrow->get_cell_source_id({3, 2}), -1);
    // The last step clears the arrow.
    walk_until(hero, {4, 2});
    // From (4, 2) one step is left, to (5, 2), and the arrow is gone as soon as that step runs,
    // not when it ends.
    harness->advance_frames(1);
    EXPECT_EQ(arrow->get_cell_count(), 0);
    // Caps turn by the way of travel: left 0, right 1, up 2, down 3.
    struct Turn {
        Vector2i direction;
        int alternative;
    };
    // The diagonal (1, 1) matches none of the four ways and falls back to alternative 0, the same
    // as left.
    for (const Turn& t :
         {Turn{{-1, 0}, 0}, Turn{{1, 0}, 1}, Turn{{0, -1}, 2}, Turn{{0, 1}, 3}, Turn{{1, 1}, 0}})
        EXPECT_EQ(PathArrow::cap_alternative(t.direction), t.alternative);
    // An order to the hero's own cell: a one-cell arrow without caps that stays, and no move.
    walk_until(hero, {5, 2});
    // The two frames let the hero finish its stop, so the next order meets a resting hero and not
    // a running step.
    harness->advance_frames(2);
    map->order(*hero, {5, 2});
    harness->advance_seconds(0.5);
    EXPECT_EQ(arrow->get_cell_count(), 1);
    EXPECT_NE(arrow->get_cell_atlas_coords({5, 2}), OverworldArt::START_CAP);
    EXPECT_EQ(hero->grid_position, Vector2i(5, 2));
}

// The second order arrives 0.2 s into a step of 0.5 s. The hero may not turn back in the middle of
// a cell: it first reaches the running step's target and walks to (0, 2) from there.
TEST_F(OverworldUnitsTest, ARedirectedHeroEndsItsRunningStepFirst) {
    StubMap* map = stage({".......", ".......", "......."});
    auto* hero = unit<OverworldHero>(map, {0, 1});
    map->order(*hero, {6, 1});
    harness->advance_seconds(0.2);
    ASSERT_TRUE(hero->step_running());
    // The target is saved before the new order, since that order may change what the hero reports
    // as its next step.
    const Vector2i running = hero->step_target();
    map->order(*hero, {0, 2});
    walk_until(hero, running, 1.0);
    EXPECT_EQ(hero->grid_position, running) << "the running step ends in its own cell";
    walk_until(hero, {0, 2});
    EXPECT_EQ(hero->grid_position, Vector2i(0, 2));
    // An unreachable order stops the hero where its step ends.
    StubMap* walled = stage({"..~.."});
    auto* stuck = unit<OverworldHero>(walled, {1, 0});
    walled->order(*stuck, {4, 0});
    harness->advance_seconds(1.0);
    EXPECT_EQ(stuck->grid_position, Vector2i(1, 0));
    EXPECT_FALSE(stuck->moving);
}

// The enemy stands on the way to (4, 0). Three seconds cover the four steps of 0.5 s, and the
// first recorded battle must name the enemy's cell.
TEST_F(OverworldUnitsTest, TheHeroStartsABattleWhenItTouchesAnEnemy) {
    StubMap* map = stage({"....."});
    auto* hero = unit<OverworldHero>(map, {0, 0});
    unit<OverworldEnemy>(map, {3, 0});
    map->order(*hero, {4, 0});
    harness->advance_seconds(3.0);
    ASSERT_FALSE(map->battles.empty());
    EXPECT_EQ(map->battles[0].second, Vector2i(3, 0));
}

// The order is given before to_dict, so the dictionary carries a walk in progress with its target.
// The list of keys is compared in order, which pins the saved layout as well as the names.
TEST_F(OverworldUnitsTest, AnEnemyDictionaryRoundTripsAndResumesItsWalk) {
    StubMap* map = stage({"......"});
    auto* enemy = unit<OverworldEnemy>(map, {1, 0});
    enemy->wave_size = 6;
    enemy->buffs = engine::Array{"strong"};
    map->order(*enemy, {5, 0});
    const engine::Dictionary d = enemy->to_dict();
    EXPECT_EQ(d.keys(), (engine::Array{"cell", "wave_size", "additional_difficulty", "specific_biome",
                                       "buffs", "debuffs", "target_location"}));
    auto* copy = map->create_child<OverworldEnemy>();
    // The copy has its map before from_dict runs, because it takes up its walk without a new order
    // from the test.
    copy->overworld_map = map;
    copy->from_dict(d);
    copy->teleport(d.get("cell").as_vector2i());
    EXPECT_EQ(copy->wave_size, 6);
    EXPECT_EQ(copy->buffs, (engine::Array{"strong"}));
    EXPECT_TRUE(copy->moving);
    harness->advance_frames(1);
    EXPECT_EQ(copy->step_target(), Vector2i(1, 0)) << "its own cell first, as one full step";
    // The copy needs one step on the spot and four to x = 5, on grass 5 x 0.8 = 4.0 s, so five
    // seconds are enough for both enemies.
    harness->advance_seconds(5.0);
    EXPECT_EQ(std::count(map->ended.begin(), map->ended.end(), Vector2i(5, 0)), 2) << "both took the target";
    EXPECT_FALSE(copy->moving);
}

// --- Buildings ---------------------------------------------------------------------------------------

class BuildingTest : public OverworldUnitsTest {
protected:
    // Each call stages a new map, so a building from an earlier call must not be used again. The
    // building is completely filled in before add_child, so its record, type and game manager are
    // there when it enters the tree.
    BuildingNode* building(const char* record, int32_t type) {
        StubMap* map = stage({"...."});
        auto made = std::make_unique<BuildingNode>();
        made->building_type = type;
        engine::Ref<Building> r =
            services->records().load<Building>(std::string("resources/overworld_buildings/") + record);
        // A fatal ASSERT cannot be used in a function that returns a value. A missing record is
        // reported here, and the building then gets an empty reference.
        EXPECT_TRUE(r) << record;
        // The building gets its own duplicate, so changes made by one test do not land in the
        // loaded record.
        made->building_resource = r ? r->duplicate() : engine::Ref<Building>();
        made->game_manager = gm;
        return map->add_child(std::move(made));
    }
};

// Each row names the upgrades already bought and the expected yield. The town gives 6 coins, and
// slots 0 and 2 add 3 and 8 for 17; the mine's slot 0 lifts its ore from 1 to 3.
TEST_F(BuildingTest, TheCollectTable) {
    struct Case {
        const char* record;
        int32_t type;
        int64_t owner;
        std::vector<int64_t> bought;
        int64_t coins, wood, ore;
    };
    const Case cases[] = {
        {"town", MapData::TOWN, BuildingNode::OWNER_PLAYER, {}, 6, 0, 0},
        {"town", MapData::TOWN, BuildingNode::OWNER_PLAYER, {0, 2}, 6 + 3 + 8, 0, 0},
        {"mine", MapData::MINE, BuildingNode::OWNER_PLAYER, {}, 1, 0, 1},
        {"mine", MapData::MINE, BuildingNode::OWNER_PLAYER, {0}, 1, 0, 3},
        {"lumberyard", MapData::LUMBERYARD, BuildingNode::OWNER_PLAYER, {}, 0, 2, 0},
        {"lumberyard", MapData::LUMBERYARD, BuildingNode::OWNER_ENEMY, {}, 0, 0, 0},
        {"tavern", MapData::TAVERN, BuildingNode::OWNER_NOBODY, {}, 0, 0, 0},
        {"tavern", MapData::TAVERN, BuildingNode::OWNER_PLAYER, {1}, 3 + 3, 0, 0},
        {"farm", MapData::FARM, BuildingNode::OWNER_PLAYER, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        BuildingNode* b = building(c.record, c.type);
        b->change_owner(c.owner);
        // upgrade_building grants a slot, while purchase_upgrade, tested further down, also
        // charges for it.
        for (int64_t slot : c.bought)
            b->upgrade_building(slot);
        // The game manager lives through all rows, so its balances go back to zero after the
        // set-up and just before collecting. What is read afterwards is this one yield.
        gm->set_coin_balance(engine::Variant(int64_t{0}));
        gm->resources().wood = gm->resources().ore = 0;
        b->collect_resource();
        EXPECT_EQ(gm->resources().coins, c.coins) << c.record << " owner " << c.owner;
        EXPECT_EQ(gm->resources().wood, c.wood) << c.record;
        EXPECT_EQ(gm->resources().ore, c.ore) << c.record;
        // The floating text is checked for player buildings whose type has a resource of its own,
        // since a type answering "None" has nothing to announce.
        if (c.owner == BuildingNode::OWNER_PLAYER && BuildingNode::resource_of(c.type) != "None") {
            EXPECT_EQ(b->floating_text()->get_text(), "+1");
        }
    }
}

// Effects are replaced by hand to mix an empty one with a half-usable one. The ore tag must still
// pay 2 although the coins tag beside it holds a word.
TEST_F(BuildingTest, EmptyEffectsDoNotStopTheUpgradesThatPay) {
    BuildingNode* b = building("mine", MapData::MINE);
    b->default_effect = engine::Dictionary();
    b->upgrade_one_effect = Building::parse_tags("ore:2, coins:bad");
    b->change_owner(BuildingNode::OWNER_PLAYER);
    b->upgrade_building(0);
    gm->resources().ore = 0;
    gm->set_coin_balance(engine::Variant(int64_t{0}));
    b->collect_resource();
    EXPECT_EQ(gm->resources().ore, 3) << "1 of its own and 2 of the upgrade, though the default pays nothing";
    EXPECT_EQ(gm->resources().coins, 0) << "an amount that is not a whole number pays nothing";
}

// The first try has coins enough but 10 wood instead of 15. The purchase must fail as a whole,
// without taking the coins first.
TEST_F(BuildingTest, UpgradesChargeTheCostsTheyShow) {
    BuildingNode* b = building("mine", MapData::MINE);
    b->change_owner(BuildingNode::OWNER_PLAYER);
    // "coins:250, wood:15"
    gm->set_coin_balance(engine::Variant(int64_t{300}));
    gm->resources().wood = 10;
    EXPECT_FALSE(b->can_afford(1));
    EXPECT_FALSE(b->purchase_upgrade(1));
    EXPECT_FALSE(b->upgrades[1]);
    EXPECT_EQ(gm->resources().coins, 300) << "nothing is paid for an upgrade not bought";
    // With 20 wood both parts can be paid: 300 - 250 leaves 50 coins and 20 - 15 leaves 5 wood.
    gm->resources().wood = 20;
    EXPECT_TRUE(b->purchase_upgrade(1));
    EXPECT_TRUE(b->upgrades[1]);
    EXPECT_EQ(gm->resources().coins, 50);
    EXPECT_EQ(gm->resources().wood, 5);
    EXPECT_FALSE(b->purchase_upgrade(1)) << "bought once";
    EXPECT_EQ(gm->resources().coins, 50);
    // The button on the building buys the first upgrade not bought, when it can be paid.
    gm->set_coin_balance(engine::Variant(int64_t{120}));
    // Slot 0 is the first one open, and its price uses up the 120 coins exactly.
    b->_on_upgrade_button_pressed();
    EXPECT_TRUE(b->upgrades[0]);
    EXPECT_EQ(gm->resources().coins, 0);
    // Slots 0 and 1 are bought, so the button now means slot 2, which an empty purse cannot pay.
    b->_on_upgrade_button_pressed();
    EXPECT_FALSE(b->upgrades[2]);
}

// Slot 0 is bought and must stay fully opaque whatever is previewed. One preview shows at a time:
// asking for slot 2 hides slot 1, and zooming out hides the last preview.
TEST_F(BuildingTest, PreviewsKeepBoughtOverlays) {
    BuildingNode* b = building("town", MapData::TOWN);
    b->upgrade_building(0);
    b->preview_upgrade(1);
    harness->advance_frames(3);
    EXPECT_TRUE(b->overlay(0)->is_visible());
    EXPECT_FLOAT_EQ(b->overlay(0)->get_modulate().a, 1.0f);
    EXPECT_TRUE(b->overlay(1)->is_visible()) << "the preview shows";
    EXPECT_FALSE(b->overlay(2)->is_visible());
    b->preview_upgrade(2);
    EXPECT_FALSE(b->overlay(1)->is_visible());
    b->zoom_out();
    EXPECT_FALSE(b->overlay(2)->is_visible());
    EXPECT_TRUE(b->overlay(0)->is_visible());
}

// The same point is clicked twice and only the owner changes in between, so the second click
// proves that the first one did not simply miss the building.
TEST_F(BuildingTest, AnEnemyBuildingIgnoresThePointer) {
    BuildingNode* b = building("lumberyard", MapData::LUMBERYARD);
    b->set_position({32, 32});
    b->change_owner(BuildingNode::OWNER_ENEMY);
    int clicks = 0;
    b->building_clicked.connect([&clicks](BuildingNode*) { ++clicks; });
    harness->click({40, 40});
    EXPECT_EQ(clicks, 0);
    b->change_owner(BuildingNode::OWNER_PLAYER);
    harness->click({40, 40});
    EXPECT_EQ(clicks, 1);
}

// The cache is declared before the line and so outlives it. Comparing textures works because both
// sides ask the same cache for the icon.
TEST(CostLineTest, IconsForTheThreeResourcesOnly) {
    engine::TextureCache textures;
    CostLine line("CostLine", &textures);
    line.set_cost("wood", 250);
    EXPECT_EQ(line.amount_label()->get_text(), "250");
    EXPECT_EQ(line.icon()->get_texture(), OverworldArt::resource_icon("wood", &textures));
    line.set_cost("gems", 7);
    EXPECT_EQ(line.icon()->get_texture(), OverworldArt::resource_icon("wood", &textures))
        << "another type keeps the icon";
    EXPECT_EQ(line.cost_type, "gems");
    EXPECT_EQ(line.amount_label()->get_text(), "7");
}

// A bare tag counts as 1, spaces are trimmed, empty parts are skipped and the last of two equal
// tags wins. An amount that is not a whole number stays text, which is how "coins:bad" in the mine
// test ends up paying nothing.
TEST(BuildingTagsTest, TheTagGrammar) {
    EXPECT_EQ(Building::parse_tags("coins:5, wood"), (engine::Dictionary{{"coins", 5}, {"wood", 1}}));
    EXPECT_EQ(Building::parse_tags(" coins : 3 ,, coins:4 "), (engine::Dictionary{{"coins", 4}}));
    EXPECT_EQ(Building::parse_tags("ore:2.5, wood:"), (engine::Dictionary{{"ore", "2.5"}, {"wood", ""}}));
    EXPECT_TRUE(Building::parse_tags("").is_empty());
}

} // namespace
} // namespace game
