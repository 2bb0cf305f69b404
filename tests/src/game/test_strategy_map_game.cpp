// The strategy map in the game built through its composition root, played by simulated input: a new
// world opened by its scene name, the hero walking a clicked path and taking a building, fog clearing
// round it, a held mine paying on the resource timer, the building window buying an upgrade at its
// cost, a roamer met starting a real battle that leads back to the map and its loot paid out on the
// adventure's reward screen there, and the save slot written and loaded again through the main menu's
// slot loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/input/keys.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/building_node.h"
#include "scenes/objects/cost_line.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/loot_item.h"
#include "scenes/objects/overworld_art.h"
#include "scenes/objects/overworld_unit.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/path_arrow.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/building_menu.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/strategy_map.h"
#include "services/adventure_manager.h"
#include "services/fade_manager.h"
#include "services/save_system.h"
#include "services/strategy_map_state.h"
#include "tile_world/grid_utils.h"

namespace game {
namespace {

using engine::Variant;
using engine::Vector2;
using engine::Vector2i;

// The tests run on a simulated clock: nothing on the map moves until advance_frames or
// advance_seconds is called, so a test gives an order, steps frames until a state is reached or a
// cap runs out, then checks. Scene changes replace the map node, so a StrategyMap pointer holds
// good up to the next change of scene and is fetched again after it.
class StrategyMapGameTest : public GameRootTest {
protected:
    static constexpr uint64_t SEED = 7;
    void SetUp() override {
        GameRootTest::SetUp();
        // One world for every run of a test, whichever tests ran before it.
        services->seed(SEED);
        load_game_texts();
        // The loop writes values under keys that already exist, so the set of lessons it walks
        // does not change under it. It runs before a scene opens, so the map starts with the
        // lessons already marked as seen.
        for (const Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        gm->session().game_opened = true;
    }

    // Opens the map and runs two frames before handing it out. The check inside is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value; if the scene is of
    // another type the cast gives null, which the callers stop on with ASSERT_NE.
    StrategyMap* open_map() {
        EXPECT_EQ(harness->set_scene(StrategyMap::SHORT_PATH), engine::OK);
        harness->advance_frames(2);
        return dynamic_cast<StrategyMap*>(harness->get_scene());
    }
    // Reads the scene afresh from the harness, for use after a battle or a load, when the node
    // that open_map() returned has been replaced.
    StrategyMap* current_map() const { return dynamic_cast<StrategyMap*>(harness->get_scene()); }
    void finish_fade() {
        // Steps frame by frame until the fade ends, with 240 frames as the cap so that a stuck
        // fade cannot hang the run. Reaching the cap raises no failure here; the caller's cast of
        // the current scene shows whether the change took place.
        for (int i = 0; i < 240 && services->fade_manager()->is_fading(); ++i)
            harness->advance_frames(1);
        // Two more frames let the scene that the fade led to settle before a test looks at it.
        harness->advance_frames(2);
    }
    // The roaming enemies leave the world, so that a walk meets none.
    static void clear_enemies(StrategyMap* map) {
        // The list holds weak references, so get() gives null for an enemy already gone and that
        // entry is passed over.
        for (const engine::WeakRef<OverworldEnemy>& e : map->enemies)
            if (OverworldEnemy* enemy = e.get()) enemy->queue_free();
        // queue_free() puts the deletion off, so the list is emptied here at once. Later checks on
        // enemies.size() then count just what the test itself spawns.
        map->enemies.clear();
    }
    // World position of the middle of a cell, with cells 16 units wide: cell (2, 3) gives (40,
    // 56).
    static Vector2 centre_of(Vector2i cell) { return Vector2(cell.x * 16.0f + 8.0f, cell.y * 16.0f + 8.0f); }
    // The cell's centre on the screen, with the camera moved over it first as a player pans to it.
    Vector2 show_cell(StrategyMap* map, Vector2i cell) {
        map->camera()->move_to(centre_of(cell), 1.0f);
        // The frame has to pass before the transform is read, so that the camera's move has
        // reached the canvas. Without it the click would be aimed using the old view.
        harness->advance_frames(1);
        return map->world_layer()->get_canvas_transform().xform(centre_of(cell));
    }
    // Length of the hero's walk to a cell, planned with the map's own passability and move cost.
    // The path counts the start cell too, so a path of 3 cells is 2 steps; a cell that cannot be
    // reached gives -1, and the hero's own cell gives 0.
    int64_t path_steps(StrategyMap* map, Vector2i to) {
        const GridUtils::Cells path =
            GridUtils::fastest_path(map->hero()->grid_position, to, map->width(), map->height(),
                                    map->passability_mask(), map->move_cost());
        return path.empty() ? -1 : int64_t(path.size()) - 1;
    }
    // The building site of one of the types, not the player's, whose walk is nearest `steps`.
    Vector2i site_near(StrategyMap* map, std::initializer_list<int32_t> types, int64_t steps) {
        // This value is outside the world and stands for "no site found". Callers check for it
        // before using the result.
        Vector2i best(-1, -1);
        // Starting from the largest value lets the first reachable site win whatever its distance.
        int64_t best_gap = INT64_MAX;
        map->current_map->meta.for_each([&](const Variant& key, const Variant& record) {
            // The metadata is not keyed by cells alone: its saved form also has entries such as
            // "ruin" and "fow". Those are left out before the key is read as a cell.
            if (key.get_type() != Variant::VECTOR2I) return;
            const int64_t type = record.as_dictionary().get("type").as_int();
            if (std::find(types.begin(), types.end(), type) == types.end()) return;
            if (!map->points_of_interest.has(key) ||
                map->points_of_interest.get(key).as_dictionary().get("point_owner").as_int() == 1)
                return;
            const int64_t n = path_steps(map, key.as_vector2i());
            // Zero or less drops both the unreachable sites (-1) and the cell the hero stands on
            // (0). Because of >=, the first site visited wins a tie: with steps 14, walks of 12
            // and 16 both have a gap of 2 and the earlier one stays. With steps 0 the result is
            // the nearest reachable site.
            if (n <= 0 || std::llabs(n - steps) >= best_gap) return;
            best_gap = std::llabs(n - steps);
            best = key.as_vector2i();
        });
        return best;
    }
    // Reads the owner from the point's record. The building node keeps its own current_owner, so
    // tests that check a capture compare both. The cell must be a point of interest.
    int64_t owner_of(StrategyMap* map, Vector2i cell) {
        return map->points_of_interest.get(cell).as_dictionary().get("point_owner").as_int();
    }
    // The live node stored in the point's record. It exists only in the running map; the entry is
    // absent from the save slot.
    BuildingNode* building_at(StrategyMap* map, Vector2i cell) {
        return map->points_of_interest.get(cell).as_dictionary().get("building").as_object<BuildingNode>();
    }
    // Steps frames until the hero stands still on the cell, or until limit seconds of simulated
    // time have passed. Both conditions are needed, since the hero can be on the right cell and
    // still be marked as moving. A hero already standing there returns true without a frame being
    // run.
    bool walk_to(StrategyMap* map, Vector2i cell, double limit = 60.0) {
        for (double t = 0.0; t < limit; t += harness->get_step()) {
            if (map->hero()->grid_position == cell && !map->hero()->moving) return true;
            harness->advance_frames(1);
        }
        return false;
    }
};

TEST_F(StrategyMapGameTest, ANewWorldOpensFromItsSceneName) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->current_map);
    EXPECT_EQ(map->width(), 80);
    EXPECT_EQ(map->height(), 60);
    // Compares pointers, not contents: the run holds the very same world object as the screen, so
    // changes made on the map are there when another scene picks the run up.
    EXPECT_EQ(gm->run().current_map_data.as_ref<MapData>().get(), map->current_map.get())
        << "the carry-over world";
    EXPECT_EQ(map->temple_cells.size(), 2u) << "one temple and the fortress";
    // The hero starts on the cell directly below the home castle; other tests here rely on it when
    // they send the hero back.
    EXPECT_EQ(map->hero()->grid_position, map->home_castle + Vector2i(0, 1));
    // 10 to 30 starting enemies on the candidates, and a guard on the temple and on the fortress.
    EXPECT_GE(map->enemies.size(), 12u);
    // Ten starting enemies and two guards make 12, thirty and two make 32.
    EXPECT_LE(map->enemies.size(), 32u);
    for (const Vector2i& t : map->temple_cells)
        EXPECT_EQ(owner_of(map, t), BuildingNode::OWNER_ENEMY);
    EXPECT_EQ(owner_of(map, map->home_castle), BuildingNode::OWNER_PLAYER);
    EXPECT_EQ(building_at(map, map->home_castle)->current_owner, BuildingNode::OWNER_PLAYER);
    EXPECT_FALSE(gm->run().party_array.is_empty()) << "a new world's party";
    // A new world runs from the start, unlike one loaded from a slot, which waits.
    EXPECT_TRUE(map->active);
    ASSERT_NE(map->hud(), nullptr);
    EXPECT_EQ(map->magnification_label()->get_text(), "100%");
    // The fog: around the hero nothing, a far corner fog.
    EXPECT_TRUE(map->current_map->fow_is_visible(0, map->hero()->grid_position));
    // A source id of -1 means the fog layer has no tile on that cell. The line above checks the
    // map's data, this one what is drawn from it.
    EXPECT_EQ(map->fog_layer()->get_cell_source_id(map->hero()->grid_position), -1);
    // Takes the side of the world away from the hero, so the cell is at least 40 columns off: a
    // hero at column 39 is compared with column 79, one at column 40 with column 0.
    const Vector2i far = map->hero()->grid_position.x < 40 ? Vector2i(79, 59) : Vector2i(0, 59);
    EXPECT_EQ(map->fog_layer()->get_cell_atlas_coords(far), OverworldArt::FOG);
    // Every timer runs.
    for (engine::Timer* t : {map->difficulty_timer(), map->spawn_timer(), map->resource_timer(),
                             map->vision_timer(), map->ruin_timer()})
        EXPECT_FALSE(t->is_stopped());
}

TEST_F(StrategyMapGameTest, TheHeroWalksAClickedPathAndTakesTheBuildingThereWhileTheFogClears) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    // A walk of about 14 steps takes the hero far enough for cells near the start to drop out of
    // sight, which the shroud count further down depends on.
    const Vector2i target = site_near(map,
                                      {MapData::TOWN, MapData::FARM, MapData::MINE, MapData::LUMBERYARD,
                                       MapData::TAVERN, MapData::WIZARD_TOWER},
                                      14);
    ASSERT_NE(target, Vector2i(-1, -1)) << "the world has a building the hero can reach";
    const Vector2i start = map->hero()->grid_position;
    // Planned before the click, because the path starts at the hero's current cell and that
    // changes as soon as the walk is under way.
    const GridUtils::Cells planned = GridUtils::fastest_path(start, target, map->width(), map->height(),
                                                             map->passability_mask(), map->move_cost());
    // The right button gives the walking order; the building window test uses a plain click on a
    // held building to open its window.
    harness->click(show_cell(map, target), engine::MOUSE_BUTTON_RIGHT);
    // The arrow shows the planned path from the cell the hero walks into to the target.
    EXPECT_EQ(map->arrow()->movement_path.back(), target);
    EXPECT_EQ(map->arrow()->get_cell_atlas_coords(target), OverworldArt::END_CAP);
    // Compared from the target backwards, because the plan also has the cell the hero starts on.
    // For a plan A, B, C, D and an arrow B, C, D the pairs are D, C and B, and A is left out.
    EXPECT_TRUE(std::equal(map->arrow()->movement_path.rbegin(), map->arrow()->movement_path.rend(),
                           planned.rbegin()));
    ASSERT_TRUE(walk_to(map, target));
    EXPECT_EQ(map->arrow()->get_cell_count(), 0) << "the arrow is gone once walked";
    EXPECT_EQ(owner_of(map, target), BuildingNode::OWNER_PLAYER);
    EXPECT_EQ(building_at(map, target)->current_owner, BuildingNode::OWNER_PLAYER);
    // Taking a building also makes its cell a source of sight, besides changing the owner in the
    // record and on the node.
    EXPECT_NE(std::find(map->revealing_tiles.begin(), map->revealing_tiles.end(), target),
              map->revealing_tiles.end());
    // Fog clears round the hero at its new cell; where it stood before is shroud unless still in sight.
    harness->advance_seconds(StrategyMap::VISION_SECONDS * 2);
    EXPECT_TRUE(map->current_map->fow_is_visible(0, target));
    EXPECT_EQ(map->fog_layer()->get_cell_source_id(target), -1);
    int shrouded = 0;
    const engine::PackedByteArray visible = *map->current_map->fow_visible_array(0);
    const engine::PackedByteArray seen = *map->current_map->fow_seen_array(0);
    for (int64_t i = 0; i < visible.size(); ++i) {
        // The arrays are laid out row by row with 80 cells to a row: index 165 is column 5 of row
        // 2.
        const Vector2i cell(int(i % 80), int(i / 80));
        const Vector2i atlas = map->fog_layer()->get_cell_atlas_coords(cell);
        // The order of the branches matters, as a visible cell may be marked as seen too. In sight
        // means no fog tile, seen earlier means shroud, and the rest is fog. ASSERT stops at the
        // first wrong cell instead of reporting up to 4800 of them.
        if (visible[i]) {
            ASSERT_EQ(map->fog_layer()->get_cell_source_id(cell), -1);
        } else if (seen[i]) {
            ASSERT_EQ(atlas, OverworldArt::SHROUD);
            ++shrouded;
        } else {
            ASSERT_EQ(atlas, OverworldArt::FOG);
        }
    }
    // Without this count the loop would also pass if no cell had ever reached the shroud branch.
    EXPECT_GT(shrouded, 0) << "cells seen on the way are shroud now";
    // A building out of sight is hidden; the one the hero took shows.
    EXPECT_TRUE(building_at(map, target)->is_visible());
}

TEST_F(StrategyMapGameTest, PointerCellsOutsideTheWorldAreIgnored) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    struct Case {
        Vector2 point;
        bool ordered;
    };
    // The world is 80 by 60 cells of 16 units, so x 1281 falls in column 80 and y 960 in row 60,
    // both one past the end. To the left, -20 / 16 is -1.25 and counts as column -1, while -10 /
    // 16 is -0.625 and counts as column 0, so that last point is accepted.
    const Case cases[] = {{{80 * 16.0f + 1, 40}, false},
                          {{40, 60 * 16.0f}, false},
                          {{-20, 40}, false},
                          {{-10, 40}, true} /* column 0 */};
    for (const Case& c : cases) {
        // Each case starts with a standing hero and no arrow, and no frame runs in between, so the
        // flag checked below can come only from this case's order.
        map->hero()->moving = false;
        map->arrow()->remove_arrow();
        map->order_hero_to(c.point);
        EXPECT_EQ(map->hero()->moving, c.ordered) << c.point.x << "," << c.point.y;
    }
}

TEST_F(StrategyMapGameTest, AHeldMinePaysOnTheResourceTimer) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    Vector2i mine = site_near(map, {MapData::MINE}, 0);
    const bool has_mine = mine != Vector2i(-1, -1);
    // When no mine can be reached, another building type takes its place. The variable keeps its
    // name, so the type is read from the map again before the payment is checked.
    if (!has_mine) mine = site_near(map, {MapData::TOWN, MapData::TAVERN, MapData::LUMBERYARD}, 0);
    ASSERT_NE(mine, Vector2i(-1, -1));
    // The order goes straight to the hero, without camera or click, as this test is about the
    // payment and not the input.
    map->hero()->move_order(mine, map->current_map, map->passability_mask(), map->move_cost(), 80, 60);
    // The nearest mine may be far off, so the walk gets twice the usual time.
    ASSERT_TRUE(walk_to(map, mine, 120.0));
    ASSERT_EQ(owner_of(map, mine), BuildingNode::OWNER_PLAYER);
    // Buildings taken on the way are given up, so that the mine alone pays.
    map->points_of_interest.for_each([&](const Variant& cell, const Variant&) {
        // The home castle is a point of interest as well, so it is given up with the others.
        if (cell.as_vector2i() == mine) return;
        if (BuildingNode* b = building_at(map, cell.as_vector2i()))
            b->change_owner(BuildingNode::OWNER_NOBODY);
    });
    // Wait for a tick to pass, then measure one whole period.
    const int64_t coins = gm->resources().coins, ore = gm->resources().ore;
    harness->advance_seconds(StrategyMap::RESOURCE_SECONDS + 0.1);
    const MapData::TileType type = MapData::TileType(map->current_map->type_at(0, mine.x, mine.y));
    if (type == MapData::MINE) {
        EXPECT_EQ(gm->resources().coins - coins, 1) << "its default effect";
        EXPECT_EQ(gm->resources().ore - ore, 1) << "its own payment";
    } else {
        EXPECT_GT(gm->resources().coins + gm->resources().wood, coins);
    }
    // A building the enemy holds pays nothing.
    map->enemy_ended_at_point(mine);
    // The three resources are added up so that a payment in any one of them would show after the
    // next period.
    const int64_t after = gm->resources().coins + gm->resources().ore + gm->resources().wood;
    harness->advance_seconds(StrategyMap::RESOURCE_SECONDS + 0.1);
    EXPECT_EQ(gm->resources().coins + gm->resources().ore + gm->resources().wood, after);
}

TEST_F(StrategyMapGameTest, TheBuildingWindowBuysAnUpgradeAtTheCostItShows) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    HUD* hud = map->hud();
    ASSERT_NE(hud, nullptr);
    BuildingNode* castle = building_at(map, map->home_castle);
    ASSERT_NE(castle, nullptr);
    harness->click(show_cell(map, map->home_castle));
    BuildingMenu* menu = hud->building_menu();
    ASSERT_NE(menu, nullptr) << "a click on a held building opens its window";
    ASSERT_TRUE(menu->is_open());
    EXPECT_TRUE(harness->tree().is_paused()) << "the window stops the map";
    EXPECT_FALSE(map->camera()->camera_unlocked);
    EXPECT_FLOAT_EQ(map->units()->get_modulate().a, 0.1f);
    EXPECT_EQ(menu->title()->get_text(), "Castle");
    // The tree is paused while the window is open, yet the backdrop must still fade in, so the
    // window has to keep running through the pause. The extra 0.05 s lets the fade finish.
    harness->advance_seconds(BuildingMenu::FADE_SECONDS + 0.05);
    EXPECT_NEAR(menu->backdrop()->get_modulate().a, BuildingMenu::BACKDROP_ALPHA, 0.01);
    // The first upgrade: its name, description and cost lines ("coins:150").
    click(menu->upgrade_button(0));
    EXPECT_EQ(menu->heading()->get_text(), "Banners");
    ASSERT_EQ(menu->cost_lines().size(), 1u);
    EXPECT_EQ(menu->cost_lines()[0]->cost_type, "coins");
    EXPECT_EQ(menu->cost_lines()[0]->cost_amount, 150);
    EXPECT_TRUE(menu->upgrade_box()->is_visible());
    // 100 coins is below the price of 150, so the first press must change nothing but show the
    // notice.
    gm->set_coin_balance(Variant(int64_t{100}), true);
    click(menu->purchase_button());
    EXPECT_FALSE(castle->upgrades[0]) << "not bought without the coins";
    EXPECT_EQ(gm->resources().coins, 100);
    EXPECT_TRUE(menu->cant_afford()->is_visible());
    // With 200 coins the same button goes through and leaves 200 - 150 = 50.
    gm->set_coin_balance(Variant(int64_t{200}), true);
    click(menu->purchase_button());
    EXPECT_TRUE(castle->upgrades[0]);
    EXPECT_EQ(gm->resources().coins, 50) << "the upgrade costs what it showed";
    EXPECT_FALSE(menu->upgrade_box()->is_visible());
    // Upgrade 0 has a matching overlay 0 on the castle, which appears once it is bought.
    EXPECT_TRUE(castle->overlay(0)->is_visible());
    // A bought upgrade shows no purchase box.
    click(menu->upgrade_button(0));
    EXPECT_FALSE(menu->upgrade_box()->is_visible());
    click(menu->close_button());
    EXPECT_FALSE(menu->is_open());
    EXPECT_FALSE(harness->tree().is_paused());
    EXPECT_TRUE(map->camera()->camera_unlocked);
    EXPECT_FLOAT_EQ(map->units()->get_modulate().a, 1.0f);
    // Escape closes the window too (once the backdrop has faded away).
    harness->advance_seconds(BuildingMenu::FADE_SECONDS + 0.05);
    // The window object outlives its closing, so the same pointer is used to check that a second
    // click opens it again.
    harness->click(show_cell(map, map->home_castle));
    ASSERT_TRUE(menu->is_open());
    harness->press_action(engine::StringName("escape"));
    harness->advance_frames(2);
    EXPECT_FALSE(menu->is_open());
    EXPECT_FALSE(harness->tree().is_paused());
}

TEST_F(StrategyMapGameTest, ARoamerMetStartsARealBattleWhoseLootIsPaidOnTheRewardScreenBackOnTheMap) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    // Holding a reference keeps the world alive through the scene changes. The pointer comparison
    // after the battle can then not be met by a new object that happens to have the same address.
    engine::Ref<MapData> world = map->current_map;
    // A guard stands two cells beside the hero; the hero walks into it.
    const Vector2i hero = map->hero()->grid_position;
    Vector2i spot(-1, -1);
    // Takes the first cell that is exactly two steps away. A blocked cell gives -1 and a detour
    // gives more than 2, and in both cases the next offset is tried.
    for (const Vector2i& d :
         {Vector2i(2, 0), Vector2i(-2, 0), Vector2i(0, 2), Vector2i(2, 1), Vector2i(-2, 1)})
        if (path_steps(map, hero + d) == 2) {
            spot = hero + d;
            break;
        }
    ASSERT_NE(spot, Vector2i(-1, -1));
    map->spawn_enemy(spot);
    // The second enemy is not met and has to survive the battle. The later counts rest on this
    // pair: two in the slot before the battle, one in the carry-over and one on the map
    // afterwards.
    map->spawn_enemy(map->temple_cells[0]);
    map->order_hero_to(centre_of(spot));
    for (int i = 0; i < 240 && !map->battle_started(); ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(map->battle_started());
    const int64_t expected_map = map->battle_map_for(world->type_at(0, spot.x, spot.y));
    EXPECT_EQ(gm->run().current_map, expected_map);
    EXPECT_GE(gm->run().current_map, 1);
    // The slot was written before the battle: the met enemy is in it.
    const engine::Dictionary slot = services->save_system()->load_game("Default");
    ASSERT_FALSE(slot.is_empty());
    // The slot still lists both enemies while the carry-over checked below lists one, so the save
    // has to come before the met enemy is taken out.
    EXPECT_EQ(slot.get("enemies").as_array().size(), 2);
    EXPECT_FALSE(slot.get("points_of_interest").as_dictionary().is_empty());
    slot.get("points_of_interest").as_dictionary().for_each([](const Variant&, const Variant& point) {
        EXPECT_FALSE(point.as_dictionary().has("building")) << "no live node in the slot";
    });
    StrategyMapState* state = services->strategy_map();
    EXPECT_EQ(state->adventure_enemies.size(), 1) << "the carry-over has lost the met enemy";
    finish_fade();
    auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
    ASSERT_NE(battle, nullptr) << "the battle scene runs the battle";
    EXPECT_EQ(gm->run().game_mode, GameManager::ADVENTURE);
    CharacterManager* director = battle->director();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->services().adventure, state) << "the map's run is the battle's adventure";
    // The party fights the battle's waves at the game's fastest speed.
    const size_t party = gm->run().party_array.size();
    EXPECT_GT(party, 0u);
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    hud->on_game_speed_pressed(HUD::MAX_STEP);
    // The cap is 28800 frames, eight minutes at 60 frames a second. The loop ends early once the
    // battle is over.
    for (int i = 0; i < 60 * 60 * 8 && !director->end_flow().battle_over(); ++i)
        harness->advance_frames(1);
    // An EXPECT placed ahead of the ASSERT, so a battle that does not finish still reports how far
    // the waves got.
    EXPECT_EQ(director->battle_stats.get("wave_reached").as_int(), StrategyMapState::BATTLE_WAVES);
    ASSERT_TRUE(director->end_flow().battle_over()) << "the battle ended";
    ASSERT_TRUE(director->battle_stats.get("success").as_bool()) << "and the party won it";
    // The battle's pickups fell into the adventure's loot tiers.
    AdventureManager* adventure = services->adventure_manager();
    ASSERT_NE(adventure, nullptr);
    const auto loot_sum = [adventure] {
        int64_t sum = 0;
        for (const Variant& tier : adventure->current_loot())
            sum += tier.as_int();
        return sum;
    };
    // Taken as the battle ends, so it is a lower bound: pickups gathered later can add to the
    // amount paid out.
    const int64_t loot = loot_sum();
    ASSERT_GT(loot, 0) << "the battle left loot behind";
    auto* results = dynamic_cast<BattleResults*>(
        harness->tree().get_first_node_in_group(engine::StringName(BattleResultsInterface::GROUP)));
    ASSERT_NE(results, nullptr);
    ASSERT_NE(results->screen(), nullptr);
    harness->advance_seconds(3.0);
    click(results->screen()->parts().continue_button);
    harness->advance_seconds(1.0);
    finish_fade();
    // The old map node went with the scene change. From here on the test works with this new node,
    // which shares the world object but not the screen's own state.
    StrategyMap* back = current_map();
    ASSERT_NE(back, nullptr) << "the battle leads back to the map";
    EXPECT_EQ(back->current_map.get(), world.get()) << "the same world";
    EXPECT_EQ(back->hero()->grid_position, state->adventure_hero_cell);
    EXPECT_EQ(back->enemies.size(), 1u) << "the met enemy is gone";
    EXPECT_FALSE(harness->tree().is_paused());
    EXPECT_FALSE(gm->battle().in_battle);
    // Back on the map the adventure's reward screen pays the loot out, over the map's HUD; the map
    // waits for it.
    auto* rewards = dynamic_cast<AfterBattleScreen*>(back->find_child("AfterBattleScreen"));
    ASSERT_NE(rewards, nullptr) << "the map's battle ends on the adventure's reward screen";
    EXPECT_FALSE(back->active);
    for (const Variant& tier : adventure->current_loot())
        EXPECT_EQ(tier.as_int(), 0) << "the loot is converted once, as the screen opens";
    // Adds up the rows as displayed, to be compared with the total that is credited.
    double shown = 0.0;
    for (LootItem* row : rewards->loot_rows())
        shown += row->item_value;
    // Pickups still on their way when the battle ended are gathered on the way out.
    const int64_t paid = rewards->total_coins;
    EXPECT_GE(paid, loot) << "all the battle's loot";
    EXPECT_DOUBLE_EQ(shown, double(paid)) << "the rows add up to what is paid";
    // The balance before the payout. Opening the reward screen has already turned the loot tiers
    // into rows, but the coins are credited when the totals are shown.
    const int64_t coins = gm->resources().coins;
    harness->advance_seconds(1.5);
    // The continue button has two uses: this first press brings up the totals and pays the coins,
    // and the later one leaves the screen. In between it is disabled, so the test waits for it to
    // work again before pressing.
    click(rewards->parts().continue_button);
    for (int i = 0; i < 600 && rewards->parts().continue_button->is_disabled(); ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(rewards->totals_shown);
    EXPECT_EQ(gm->resources().coins, coins + paid) << "the totals credit the coins the rows show";
    // A picture is written only when the environment variable names a folder, and its result is
    // ignored, so the test passes or fails the same way without it.
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/strategy_map_rewards.png");
    click(rewards->parts().continue_button);
    for (int i = 0; i < 600 && !back->active; ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(back->active) << "the map plays on once the rewards are left";
    // The layer may be removed with a deferred free, so frames pass before it is looked up.
    harness->advance_frames(2);
    EXPECT_EQ(back->find_child("RewardLayer"), nullptr) << "the reward screen's layer is gone";
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/strategy_map_after_rewards.png");
    EXPECT_EQ(gm->resources().coins, coins + paid) << "paid once";
    // The slot is written again on the way in, without the met enemy.
    EXPECT_EQ(services->save_system()->load_game("Default").get("enemies").as_array().size(), 1);
    // The map plays on: its units walk again.
    back->order_hero_to(centre_of(back->home_castle + Vector2i(0, 1)));
    harness->advance_seconds(1.0);
    // The target can be very near, so a hero who has already arrived counts as well as one still
    // walking.
    EXPECT_TRUE(back->hero()->moving || back->hero()->grid_position == back->home_castle + Vector2i(0, 1));
}

TEST_F(StrategyMapGameTest, TheSlotSavesAndTheMainMenusSlotLoaderLoadsTheSameWorld) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    // One guard is put back so that the saved world has an enemy to bring back; with none, the
    // count after loading would prove little.
    map->spawn_enemy(map->temple_cells[0]);
    const Vector2i town = site_near(map,
                                    {MapData::TOWN, MapData::TAVERN, MapData::FARM, MapData::MINE,
                                     MapData::LUMBERYARD, MapData::WIZARD_TOWER},
                                    4);
    ASSERT_NE(town, Vector2i(-1, -1));
    map->order_hero_to(centre_of(town));
    ASSERT_TRUE(walk_to(map, town));
    // Upgrades the building directly, without coins or window, so that the check after loading has
    // a bought upgrade to find missing.
    building_at(map, town)->upgrade_building(0);
    // Two steps of ruin move the tick and the ownership data on, so the comparison after loading
    // is made on values that have changed in play.
    for (int i = 0; i < 2; ++i)
        map->spread_ruin();
    // Brings the fog up to date with the hero's last position before saving, so the seen cells in
    // the slot match those kept for the comparison.
    map->_update_fow();
    ASSERT_TRUE(map->save_game());
    const engine::Dictionary saved_world = map->current_map->to_dict();
    const Vector2i hero_cell = map->hero()->grid_position;
    // A deep copy, so that whatever later happens to the run's party cannot change the value it is
    // compared with.
    const engine::Array party = gm->run().party_array.duplicate(true);
    // Out to the main menu; the run there is reset, then the slot loader brings the world back.
    services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    finish_fade();
    ASSERT_NE(dynamic_cast<MainMenu*>(harness->get_scene()), nullptr);
    // Both carry-overs are emptied, the world in the run and the adventure state. What the map
    // shows after this can then have come only from the slot.
    gm->run().current_map_data = Variant();
    services->strategy_map()->reset();
    // On the main menu this key starts the slot loader, so the load goes through real input and
    // not a direct call.
    harness->tap_key(engine::KEY_F5);
    finish_fade();
    StrategyMap* loaded = current_map();
    ASSERT_NE(loaded, nullptr) << "the slot loader opens the strategy map";
    harness->advance_frames(2);
    ASSERT_TRUE(loaded->current_map);
    const engine::Dictionary world = loaded->current_map->to_dict();
    EXPECT_EQ(world.get("layers"), saved_world.get("layers")) << "the same tiles";
    engine::Dictionary saved_meta = saved_world.get("meta").as_dictionary();
    engine::Dictionary meta = world.get("meta").as_dictionary();
    EXPECT_EQ(meta.get("ruin").as_dictionary().get("tick"),
              saved_meta.get("ruin").as_dictionary().get("tick"));
    EXPECT_EQ(meta.get("ruin").as_dictionary().get("owner"),
              saved_meta.get("ruin").as_dictionary().get("owner"));
    EXPECT_EQ(meta.get("fow").as_dictionary().get("seen"), saved_meta.get("fow").as_dictionary().get("seen"));
    EXPECT_EQ(loaded->hero()->grid_position, hero_cell);
    EXPECT_EQ(loaded->enemies.size(), 1u);
    EXPECT_EQ(gm->run().party_array, party);
    EXPECT_EQ(owner_of(loaded, town), BuildingNode::OWNER_PLAYER) << "the point the hero took";
    EXPECT_EQ(building_at(loaded, town)->current_owner, BuildingNode::OWNER_PLAYER) << "marked again";
    EXPECT_FALSE(building_at(loaded, town)->upgrades[0])
        << "bought upgrades last only while the screen lives";
    EXPECT_FALSE(loaded->active) << "a stored world's clock stands until a reward screen closes";
    // An empty slot leaves the main menu where it is.
    services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    finish_fade();
    auto* menu = dynamic_cast<MainMenu*>(harness->get_scene());
    ASSERT_NE(menu, nullptr);
    // With the slot deleted, load_file has to report failure and leave the scene alone. The frames
    // that follow give a wrongly started scene change time to show.
    services->save_system()->delete_slot("Default");
    EXPECT_FALSE(menu->load_file("Default"));
    harness->advance_frames(2);
    EXPECT_EQ(harness->get_scene(), menu);
}

TEST_F(StrategyMapGameTest, RuinOverrunsATownAndItsPoint) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    const Vector2i town =
        site_near(map, {MapData::TOWN, MapData::TAVERN, MapData::FARM, MapData::WIZARD_TOWER}, 0);
    ASSERT_NE(town, Vector2i(-1, -1));
    // Gives the point to the player without a walk, because what happens to the revealing cells
    // depends on the player having held it.
    map->hero_touched_point(town);
    const size_t buildings = map->buildings.size();
    // Turns the tile into ruin in the map data alone. The screen has to notice on its next frame
    // and drop both the point and its building node, which is why a frame is run before the
    // checks.
    map->current_map->set_cell(0, town.x, town.y, 0, Vector2i(0, 15), MapData::RUIN, 0);
    harness->advance_frames(1);
    EXPECT_FALSE(map->points_of_interest.has(town));
    EXPECT_EQ(map->buildings.size(), buildings - 1);
    EXPECT_NE(std::find(map->revealing_tiles.begin(), map->revealing_tiles.end(), town),
              map->revealing_tiles.end())
        << "a point the player held there keeps revealing";
}

TEST_F(StrategyMapGameTest, RoamersTargetOnlyPointsTheEnemyDoesNotHoldOrSeek) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    clear_enemies(map);
    std::vector<Vector2i> cells;
    // The cells are copied out first, so the calls that change owners run after the walk through
    // the dictionary has ended.
    map->points_of_interest.for_each(
        [&cells](const Variant& cell, const Variant&) { cells.push_back(cell.as_vector2i()); });
    // Every point the enemy's but one.
    for (const Vector2i& c : cells)
        map->enemy_ended_at_point(c);
    // The one open point must not be the home castle. If the castle comes first in the list, the
    // last point is used, which takes a world with at least two points.
    const Vector2i free_point = cells.front() == map->home_castle ? cells.back() : cells.front();
    // Dictionaries are shared by reference, so this changes the map's own record. With a single
    // point open, the roamer has just one possible target, whatever the random choice.
    map->points_of_interest.get(free_point).as_dictionary().set("point_owner", int64_t{-1});
    map->try_to_spawn_roamer();
    ASSERT_EQ(map->enemies.size(), 1u);
    EXPECT_EQ(map->enemies[0].get()->target_location, free_point);
    // Targeted already: nothing more to send a roamer to.
    map->try_to_spawn_roamer();
    EXPECT_EQ(map->enemies.size(), 1u);
    // The spawn timer's next period: 30 s less the difficulty tier, the last one kept from 30 up.
    map->difficulty_manager()->difficulty = 12;
    // A wait of 0.01 s makes the timer fire within the next two frames, and its handler then sets
    // the following period: 30 - 12 = 18 s.
    map->spawn_timer()->start(0.01);
    harness->advance_frames(2);
    EXPECT_DOUBLE_EQ(map->spawn_timer()->get_wait_time(), 18.0);
    map->difficulty_manager()->difficulty = 31;
    // Difficulty 31 would give 30 - 31 = -1, which is no usable period, so the handler leaves the
    // wait time at the 0.01 just set here.
    map->spawn_timer()->start(0.01);
    harness->advance_frames(2);
    EXPECT_DOUBLE_EQ(map->spawn_timer()->get_wait_time(), 0.01);
}

TEST_F(StrategyMapGameTest, EveryBattleMapNamesARealMap) {
    StrategyMap* map = open_map();
    ASSERT_NE(map, nullptr);
    struct Case {
        int32_t type;
        int64_t expected; // 0: 2 or 3
    };
    const Case cases[] = {
        {MapData::GRASS, 1},      {MapData::TOWN, 1},  {MapData::TAVERN, 1}, {MapData::FOREST, 1},
        {MapData::LUMBERYARD, 1}, {MapData::MINE, 3},  {MapData::TEMPLE, 4}, {MapData::FORTRESS, 5},
        {MapData::FIELD, 1},      {MapData::RUIN, 1},  {MapData::FARM, 1},   {MapData::WIZARD_TOWER, 1},
        {MapData::CASTLE, 1},     {MapData::HILLS, 0},
    };
    for (const Case& c : cases) {
        // Hills are drawn at random between two maps, so they are checked against both values; the
        // other types have one fixed map.
        const int64_t m = map->battle_map_for(c.type);
        if (c.expected == 0)
            EXPECT_TRUE(m == 2 || m == 3) << c.type;
        else
            EXPECT_EQ(m, c.expected) << c.type;
    }
    // Collects 64 draws in a set, which must end up holding both 2 and 3 and nothing else. The
    // fixture's seed makes the draws repeat from run to run.
    std::set<int64_t> hills;
    for (int i = 0; i < 64; ++i)
        hills.insert(map->battle_map_for(MapData::HILLS));
    EXPECT_EQ(hills, (std::set<int64_t>{2, 3}));
}

} // namespace
} // namespace game
