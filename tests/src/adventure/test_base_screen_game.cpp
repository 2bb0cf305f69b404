// The base-building screen in the whole game, opened by its scene name and played with the pointer:
// the click-or-drag rule, the grounds and costs that refuse a building, the coins the buildings yield
// each turn, demolition, placements that outlive the screen and the process, and setting out through
// the route screen into a battle.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adventure_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "resources/keys/setting_keys.h"
#include "resources/record_loader.h"
#include "scenes/objects/build_button.h"
#include "scenes/objects/building_popout.h"
#include "scenes/objects/building_scene.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/screens/base_screen.h"
#include "scenes/screens/battle_scene.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
using engine::Vector2i;

constexpr const char* VILLAGE = "Village";               // grass; 200 coins; yields 10 % of the coins
constexpr const char* HUNTERS_LODGE = "Hunter's Lodge";  // forest; 250 coins and 10 wood
constexpr const char* MINE = "Mine";                     // hills; 350 coins and 10 wood
constexpr const char* ARCANE_ACADEMY = "Arcane Academy"; // grass; 300 coins and 10 ore

class BaseScreenTest : public AdventureGameTest {
protected:
    // A run with every blueprint, its party, and plenty to build with; `first_visit` as a new run's.
    void prepare_run(bool first_visit, int64_t coins = 5000) {
        gm->restart_game();
        services->rng().set_seed(6);
        gm->run().game_mode = GameManager::ADVENTURE;
        for (const char* cls : {"WARRIOR_CLASS_NAME", "CLERIC_CLASS_NAME", "RANGER_CLASS_NAME"}) {
            gm->spend_resource("supply_current", 1);
            gm->run().party_array.push_back(gm->heroes().create_hero(5.0, false, gm->get_char_resource(cls)));
        }
        gm->set_coin_balance(Variant(coins));
        // A shaking camera would move the cells under a steady pointer between press and release.
        gm->settings().set(StringName(keys::setting::DISABLE_SCREEN_SHAKE), true);
        gm->resources().wood = 500;
        gm->resources().ore = 500;
        adventure->run.current_blueprints.clear();
        for (std::string_view key : AdventureManager::all_blueprints)
            adventure->run.current_blueprints.emplace_back(key);
        if (first_visit) adventure->mark_just_started();
    }
    BaseScreen* open_base() {
        EXPECT_EQ(harness->set_scene(BaseScreen::SHORT_PATH), engine::OK);
        harness->advance_frames(2);
        return base();
    }
    BaseScreen* base() const { return dynamic_cast<BaseScreen*>(harness->get_scene()); }

    // The first cell on the screen, clear of the controls, whose ground is of the target and where
    // nothing stands (and that `also` accepts).
    std::optional<Vector2i> cell_of(BaseScreen* b, int64_t target,
                                    const std::function<bool(Vector2i)>& also = nullptr) const {
        const std::vector<Vector2i>& ground = BaseScreen::TARGET_TILES[size_t(target)];
        for (const Vector2i cell : b->tile_map()->get_used_cells()) {
            const Vector2 at = b->screen_position_of(cell);
            if (at.x < 150 || at.x > 460 || at.y < 50 || at.y > 230) continue;
            if (b->tile_map()->get_cell_source_id(cell) != BaseScreen::GROUND_SOURCE) continue;
            if (std::find(ground.begin(), ground.end(), b->tile_map()->get_cell_atlas_coords(cell)) ==
                ground.end())
                continue;
            if (b->building_at(cell) != nullptr || (also && !also(cell))) continue;
            return cell;
        }
        return std::nullopt;
    }
    // A player's press on a building's construct button.
    void press_build(BaseScreen* b, const std::string& building) {
        BuildButton* button = b->build_button_for(building);
        ASSERT_NE(button, nullptr) << building;
        click(button->button);
    }
    // A press at a point, a move of `moved` pixels, and the release there.
    void press_move_release(Vector2 at, Vector2 moved) {
        harness->press_mouse(at);
        harness->advance_frames(1);
        harness->move_mouse(at + moved);
        harness->advance_frames(1);
        harness->release_mouse(at + moved);
        harness->advance_frames(1);
    }
    // The game closed and started again on the same user folder.
    void restart() {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(harness->tree(), service_options());
        harness->advance_frames(1);
        gm = services->game_manager();
        adventure = services->adventure_manager();
        for (const Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        gm->session().game_opened = true;
    }
    void click_cell(BaseScreen* b, Vector2i cell) {
        press_move_release(b->screen_position_of(cell), Vector2());
    }
    // Keeps a picture of the frame when ROWGUARD_SCREENSHOT_DIR names a folder.
    void keep_picture(const std::string& name) {
        harness->advance_frames(1);
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            (void)harness->save_png(std::string(out) + "/" + name + ".png");
    }
    // The names and cells of the placed buildings.
    static std::vector<std::pair<std::string, Vector2i>> standing(const BaseScreen* b) {
        std::vector<std::pair<std::string, Vector2i>> out;
        for (const BuildingScene* building : b->current_buildings)
            out.emplace_back(building->building_resource->building_name, building->cell);
        return out;
    }
};

TEST_F(BaseScreenTest, TheBaseOpensFromItsSceneNameAroundItsCastle) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->castle_building(), nullptr);
    EXPECT_FALSE(b->castle_building()->can_destroy);
    EXPECT_EQ(b->building_at(b->castle_building()->cell), b->castle_building());
    EXPECT_TRUE(b->current_buildings.empty()) << "the castle is not among the placed buildings";
    EXPECT_EQ(gm->run().game_mode, GameManager::ADVENTURE);
    EXPECT_FALSE(adventure->run.just_started) << "the first visit clears the new run's mark";
    EXPECT_EQ(adventure->run.current_blueprints.size(), AdventureManager::all_blueprints.size());
    ASSERT_NE(b->hud(), nullptr);
    // Every offered building has its button, unlocked with its blueprint owned.
    EXPECT_EQ(b->build_buttons().size(), 10u);
    for (BuildButton* button : b->build_buttons())
        EXPECT_FALSE(button->locked) << button->target_resource->building_name;
    EXPECT_FALSE(b->preview()->is_visible());
    // The construct button folds the panel away and back.
    click(b->construct_button());
    EXPECT_FALSE(b->construct_panel()->is_visible());
    click(b->construct_button());
    EXPECT_TRUE(b->construct_panel()->is_visible());
}

TEST_F(BaseScreenTest, APressThatMovesSevenPixelsPlacesOnThePressedCellAndEightPixelsDragsTheCamera) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    // Pressed right of the cell's middle, 7 pixels more reach the next cell: the pressed one counts.
    const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::GRASS, [b](Vector2i c) {
        return b->building_at(c + Vector2i(1, 0)) == nullptr;
    });
    ASSERT_TRUE(cell);
    const int64_t coins = gm->resources().coins;
    press_build(b, VILLAGE);
    ASSERT_TRUE(b->placing());
    const Vector2 at = b->screen_position_of(*cell) + Vector2(12, 0);
    press_move_release(at, Vector2(7, 0));
    EXPECT_EQ(b->cell_at_screen(at + Vector2(7, 0)), *cell + Vector2i(1, 0)) << "released over the next cell";
    ASSERT_EQ(standing(b), (std::vector<std::pair<std::string, Vector2i>>{{VILLAGE, *cell}}));
    EXPECT_EQ(gm->resources().coins, coins - 200) << "paid once";
    EXPECT_FALSE(b->placing()) << "one placement ends placing";
    EXPECT_FALSE(b->preview()->is_visible());
    // With 8 pixels the press is a drag: the camera pans and nothing is placed.
    const std::optional<Vector2i> other = cell_of(b, AdventureBuilding::GRASS);
    ASSERT_TRUE(other);
    press_build(b, VILLAGE);
    ASSERT_TRUE(b->placing());
    const Vector2 camera = b->camera()->get_position();
    press_move_release(b->screen_position_of(*other), Vector2(-8, 0));
    EXPECT_EQ(b->current_buildings.size(), 1u);
    EXPECT_EQ(gm->resources().coins, coins - 200);
    EXPECT_TRUE(b->placing()) << "still placing after a drag";
    EXPECT_FLOAT_EQ(b->camera()->get_position().x, camera.x + 8.0f / BaseScreen::ZOOM) << "the drag panned";
    // A right press gives placing up.
    harness->press_mouse(b->screen_position_of(*other), engine::MOUSE_BUTTON_RIGHT);
    harness->advance_frames(1);
    harness->release_mouse(b->screen_position_of(*other), engine::MOUSE_BUTTON_RIGHT);
    harness->advance_frames(1);
    EXPECT_FALSE(b->placing());
    EXPECT_FALSE(b->selected_building());
}

// The cards open below the HUD's bars at the top of the screen: a construct button's card beside it, and
// a building's card beside the building.
TEST_F(BaseScreenTest, CardsOpenBelowTheHudsBars) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    BuildButton* top = b->build_buttons().front();
    harness->move_mouse(top->get_global_rect().get_center());
    harness->advance_seconds(BuildingPopout::OPEN_SEC + 0.2);
    ASSERT_NE(top->pop_window(), nullptr);
    EXPECT_GE(top->pop_window()->get_global_position().y, BaseScreen::HUD_TOP_CLEAR);
    harness->move_mouse(Vector2(300, 200));
    harness->advance_seconds(BuildingPopout::OPEN_SEC + 0.2);
    // A building in the top row of the screen.
    const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::GRASS);
    ASSERT_TRUE(cell);
    press_build(b, VILLAGE);
    click_cell(b, *cell);
    ASSERT_EQ(b->current_buildings.size(), 1u);
    harness->advance_seconds(0.3);
    click_cell(b, *cell);
    harness->advance_seconds(BuildingPopout::OPEN_SEC + 0.2);
    BuildingPopout* card = b->current_buildings.front()->pop_window();
    ASSERT_NE(card, nullptr);
    EXPECT_GE(card->get_global_position().y, BaseScreen::HUD_TOP_CLEAR);
    EXPECT_LE(card->get_global_position().y + card->get_size().y, 270.0f);
}

// Where a building may not stand, and what it may not be built without: each case leaves the coins, the
// wood, the ore and the map as they were, and the preview shows red over a refused cell.
TEST_F(BaseScreenTest, TheRefusalTable) {
    struct Case {
        const char* what;
        const char* building;
        // The cell tried (may change the map first); nullopt: the placing itself is refused.
        std::function<std::optional<Vector2i>(BaseScreen*)> cell;
        int64_t coins = 5000, wood = 500, ore = 500;
    };
    const auto grass = [this](BaseScreen* b) { return cell_of(b, AdventureBuilding::GRASS); };
    const std::vector<Case> cases{
        {"a cell where a building stands", VILLAGE,
         [this](BaseScreen* b) -> std::optional<Vector2i> {
             const std::optional<Vector2i> c = cell_of(b, AdventureBuilding::GRASS);
             if (!c) return c;
             press_build(b, VILLAGE);
             click_cell(b, *c);
             EXPECT_EQ(b->current_buildings.size(), 1u);
             gm->set_coin_balance(Variant(int64_t{5000}));
             press_build(b, VILLAGE);
             return c;
         }},
        {"the castle's cell", VILLAGE,
         [](BaseScreen* b) -> std::optional<Vector2i> { return b->castle_building()->cell; }},
        {"a cell of another tile source", VILLAGE,
         [this, grass](BaseScreen* b) -> std::optional<Vector2i> {
             const std::optional<Vector2i> c = grass(b);
             if (c) b->tile_map()->set_cell(*c, 1, Vector2i(0, 13));
             return c;
         }},
        {"an empty cell", VILLAGE,
         [this, grass](BaseScreen* b) -> std::optional<Vector2i> {
             const std::optional<Vector2i> c = grass(b);
             if (c) b->tile_map()->erase_cell(*c);
             return c;
         }},
        {"forest for a grass building", VILLAGE,
         [this](BaseScreen* b) { return cell_of(b, AdventureBuilding::FOREST); }},
        {"hills for a grass building", ARCANE_ACADEMY,
         [this](BaseScreen* b) { return cell_of(b, AdventureBuilding::HILLS); }},
        {"grass for a forest building", HUNTERS_LODGE, grass},
        {"grass for a hills building", MINE, grass},
        {"outside the base's size", VILLAGE,
         [this, grass](BaseScreen* b) -> std::optional<Vector2i> {
             const std::optional<Vector2i> c = grass(b);
             if (c) b->map_size_tiles = Vector2i(c->x, c->y + 1);
             return c;
         }},
        {"too few coins", VILLAGE, nullptr, 199},
        {"too little wood", HUNTERS_LODGE, nullptr, 5000, 9},
        {"too little ore", ARCANE_ACADEMY, nullptr, 5000, 500, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare_run(true, c.coins);
        gm->resources().wood = c.wood;
        gm->resources().ore = c.ore;
        BaseScreen* b = open_base();
        ASSERT_NE(b, nullptr);
        BuildButton* button = b->build_button_for(c.building);
        ASSERT_NE(button, nullptr);
        if (!c.cell) {
            press_build(b, c.building);
            EXPECT_FALSE(b->placing()) << "placing does not start";
            EXPECT_EQ(button->cant_afford_plays, 1) << "the button shows it cannot be afforded";
            EXPECT_EQ(gm->resources().coins, c.coins);
            continue;
        }
        press_build(b, c.building);
        ASSERT_TRUE(b->placing());
        const std::optional<Vector2i> cell = c.cell(b);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(b->placing());
        const std::vector<std::pair<std::string, Vector2i>> before = standing(b);
        const int64_t coins = gm->resources().coins, wood = gm->resources().wood, ore = gm->resources().ore;
        harness->move_mouse(b->screen_position_of(*cell));
        harness->advance_frames(1);
        EXPECT_EQ(b->hover_cell(), *cell);
        EXPECT_FALSE(b->can_place_on_cell(*cell));
        const engine::Color tint = b->preview()->get_modulate();
        EXPECT_FLOAT_EQ(tint.r, 1.0f);
        EXPECT_FLOAT_EQ(tint.g, BaseScreen::REFUSED_G) << "red over a refused cell";
        EXPECT_FLOAT_EQ(tint.b, BaseScreen::REFUSED_B);
        click_cell(b, *cell);
        EXPECT_EQ(standing(b), before) << "nothing more stands";
        EXPECT_EQ(gm->resources().coins, coins);
        EXPECT_EQ(gm->resources().wood, wood);
        EXPECT_EQ(gm->resources().ore, ore);
        EXPECT_TRUE(b->placing()) << "the chosen building waits for a cell it can stand on";
    }
}

TEST_F(BaseScreenTest, APreviewOverGoodGroundIsWhiteAndPulses) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::FOREST);
    ASSERT_TRUE(cell);
    press_build(b, HUNTERS_LODGE);
    harness->move_mouse(b->screen_position_of(*cell));
    harness->advance_frames(1);
    const engine::Color tint = b->preview()->get_modulate();
    EXPECT_EQ(tint.g, 1.0f);
    EXPECT_EQ(tint.b, 1.0f);
    EXPECT_GE(tint.a, 0.2f - 1e-6f);
    EXPECT_LE(tint.a, 0.9f + 1e-6f);
    EXPECT_EQ(b->preview()->get_position(), b->tile_map()->map_to_local(*cell) - Vector2(8, 8))
        << "the preview stands on the cell's top-left corner";
}

// The preview's pulse follows the screen's own time since the placing began, frame by frame: real
// time passing between frames moves it not at all, and a second placing pulses exactly as the first.
TEST_F(BaseScreenTest, ThePreviewPulsesOnTheScreensOwnTime) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::FOREST);
    ASSERT_TRUE(cell);
    const Vector2 at = b->screen_position_of(*cell);
    const auto pulse = [&] {
        std::vector<float> alphas;
        press_build(b, HUNTERS_LODGE);
        harness->move_mouse(at);
        for (int frame = 0; frame < 12; ++frame) {
            if (frame == 6) std::this_thread::sleep_for(std::chrono::milliseconds(45));
            harness->advance_frames(1);
            alphas.push_back(b->preview()->get_modulate().a);
        }
        keep_picture("base_preview_pulse");
        harness->click(at, engine::MOUSE_BUTTON_RIGHT);
        EXPECT_FALSE(b->preview()->is_visible()) << "a right click ends the placing";
        return alphas;
    };
    const std::vector<float> first = pulse();
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    const std::vector<float> second = pulse();
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back()) << "the preview still pulses";
}

TEST_F(BaseScreenTest, HeldContinuePlacingPlacesThreeOfAKindEachPaidAndWithoutItOneClickPlacesOne) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    const int64_t coins = gm->resources().coins;
    press_build(b, VILLAGE);
    harness->press_action(StringName(BaseScreen::CONTINUE_PLACING));
    harness->advance_frames(1);
    EXPECT_TRUE(b->holding_shift);
    for (int i = 0; i < 3; ++i) {
        const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::GRASS);
        ASSERT_TRUE(cell);
        click_cell(b, *cell);
        EXPECT_TRUE(b->placing()) << "the same building stays chosen";
    }
    EXPECT_EQ(b->current_buildings.size(), 3u);
    EXPECT_EQ(gm->resources().coins, coins - 3 * 200);
    harness->move_mouse(b->screen_position_of(b->castle_building()->cell));
    keep_picture("base_placing");
    harness->release_action(StringName(BaseScreen::CONTINUE_PLACING));
    harness->advance_frames(1);
    EXPECT_FALSE(b->holding_shift);
    click_cell(b, *cell_of(b, AdventureBuilding::GRASS));
    EXPECT_FALSE(b->placing());
    click_cell(b, *cell_of(b, AdventureBuilding::GRASS));
    EXPECT_EQ(b->current_buildings.size(), 4u) << "without the key the second click places nothing";
    EXPECT_EQ(gm->resources().coins, coins - 4 * 200);
}

// Every coin building pays on the coins held before any of them: 95 coins and two buildings of 10 %
// give 9 each (9.5 cut), 113 in all. A saved entry on the castle's cell or on an earlier entry's cell
// is passed over without a message; a return to the base brings one new blueprint.
TEST_F(BaseScreenTest, TheTurnPaysEveryCoinBuildingOnTheCoinsHeldBeforeAny) {
    prepare_run(false, 95);
    adventure->run.current_blueprints = {"village"};
    const auto entry = [](const char* id, Vector2i cell) {
        return Variant(Dictionary{{StringName("id"), Variant(id)}, {StringName("cell"), Variant(cell)}});
    };
    // The map's castle stands at (10, 5); grass lies at (12, 3) and (14, 4).
    adventure->run.placed_buildings =
        engine::Array{entry(VILLAGE, Vector2i(12, 3)), entry(VILLAGE, Vector2i(14, 4)),
                      entry(MINE, Vector2i(10, 5)), entry(MINE, Vector2i(12, 3))};
    const int64_t wood = gm->resources().wood;
    engine::LogCapture log;
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(standing(b), (std::vector<std::pair<std::string, Vector2i>>{{VILLAGE, Vector2i(12, 3)},
                                                                          {VILLAGE, Vector2i(14, 4)}}));
    EXPECT_EQ(gm->resources().coins, 113);
    EXPECT_EQ(gm->resources().wood, wood) << "villages yield only coins";
    EXPECT_EQ(adventure->run.current_blueprints.size(), 2u) << "a return brings one blueprint";
    EXPECT_TRUE(log.warnings().empty());
}

// What each kind of yield brings when the party comes back: wood, ore, a free tavern refresh and a
// random item, each on top of what the run held.
TEST_F(BaseScreenTest, TheTurnsWoodOreRefreshesAndFreeItemsArrive) {
    prepare_run(false, 100);
    const auto entry = [](const char* id, Vector2i cell) {
        return Variant(Dictionary{{StringName("id"), Variant(id)}, {StringName("cell"), Variant(cell)}});
    };
    adventure->run.placed_buildings =
        engine::Array{entry(HUNTERS_LODGE, Vector2i(1, 1)), entry(MINE, Vector2i(4, 1)),
                      entry("Inn", Vector2i(6, 1)), entry("Wizard Tower", Vector2i(5, 1))};
    const int64_t wood = gm->resources().wood, ore = gm->resources().ore,
                  refreshes = adventure->run.free_refreshes;
    const size_t items = adventure->run.item_array.size();
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->current_buildings.size(), 4u);
    EXPECT_EQ(gm->resources().wood, wood + 5);
    EXPECT_EQ(gm->resources().ore, ore + 5);
    EXPECT_EQ(adventure->run.free_refreshes, refreshes + 1);
    EXPECT_EQ(adventure->run.item_array.size(), items + 1) << "the wizard tower's item joins the run";
    EXPECT_EQ(gm->resources().coins, 100) << "no coin building stands";
    // Their hero classes join the tavern's, before the base's own.
    EXPECT_GT(b->allowed_heroes.size(), TraverseScreen::BASE_ALLOWED_HEROES.size());
}

// A save's list of placed buildings is outside input: entries without a name or a cell, or with grants
// that are no whole numbers, are left out, each with a warning; good ones keep their order.
TEST_F(BaseScreenTest, ASavesPlacedBuildingsAreCheckedEntryByEntry) {
    const Variant good =
        Variant(Dictionary{{StringName("id"), Variant(VILLAGE)},
                           {StringName("cell"), Variant(Vector2i(12, 3))},
                           {StringName("granted"), Variant(Dictionary{{StringName("supply"), int64_t{4}}})}});
    const std::vector<std::pair<const char*, Variant>> bad{
        {"no entry", Variant(int64_t{3})},
        {"no name", Variant(Dictionary{{StringName("cell"), Variant(Vector2i(1, 1))}})},
        {"an empty name",
         Variant(Dictionary{{StringName("id"), Variant("")}, {StringName("cell"), Variant(Vector2i(1, 1))}})},
        {"a cell of floats", Variant(Dictionary{{StringName("id"), Variant(VILLAGE)},
                                                {StringName("cell"), Variant(Vector2(1, 1))}})},
        {"a grant in words",
         Variant(
             Dictionary{{StringName("id"), Variant(VILLAGE)},
                        {StringName("cell"), Variant(Vector2i(1, 1))},
                        {StringName("granted"), Variant(Dictionary{{StringName("supply"), Variant("4")}})}})},
    };
    for (const auto& [what, entry] : bad) {
        SCOPED_TRACE(what);
        engine::LogCapture log;
        const engine::Array kept =
            AdventureManager::placed_buildings_of(Variant(engine::Array{good, entry, good}));
        ASSERT_EQ(kept.size(), 2);
        EXPECT_EQ(kept[0], good);
        EXPECT_EQ(log.warnings().size(), 1u);
    }
    engine::LogCapture log;
    EXPECT_TRUE(AdventureManager::placed_buildings_of(Variant("many")).is_empty());
    EXPECT_EQ(log.warnings().size(), 1u);
    EXPECT_TRUE(AdventureManager::placed_buildings_of(Variant()).is_empty()) << "an older save has none";
    EXPECT_EQ(log.warnings().size(), 1u);
    // And they go through the save and back.
    prepare_run(true);
    adventure->run.placed_buildings = engine::Array{good};
    ASSERT_TRUE(adventure->load_adventure(adventure->build_save()));
    EXPECT_EQ(adventure->run.placed_buildings, engine::Array{good});
}

TEST_F(BaseScreenTest, ASavedBuildingOfNoKnownRecordIsLeftOutWithAWarning) {
    prepare_run(true);
    adventure->run.placed_buildings = engine::Array{Variant(Dictionary{
        {StringName("id"), Variant("Tower of Nowhere")}, {StringName("cell"), Variant(Vector2i(12, 3))}})};
    engine::LogCapture log;
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->current_buildings.empty());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Missing building resource for id: Tower of Nowhere"});
}

// Demolition: a building's card takes it down in two presses, its cell is free at once,
// and it takes back the supply its placing really gave, no more; the castle's card has no demolition.
TEST_F(BaseScreenTest, DemolishingTakesBackWhatThePlacingGaveAndTheCastleStands) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    // The castle's card.
    click_cell(b, b->castle_building()->cell);
    BuildingPopout* castle_card = b->castle_building()->pop_window();
    ASSERT_NE(castle_card, nullptr);
    harness->advance_seconds(BuildingPopout::OPEN_SEC + 0.1);
    EXPECT_EQ(castle_card->remove_button, nullptr);
    ASSERT_NE(castle_card->close_button, nullptr);
    click(castle_card->close_button);
    harness->advance_seconds(BuildingPopout::OPEN_SEC + 0.1);
    EXPECT_EQ(b->castle_building()->pop_window(), nullptr);
    const int64_t supply = gm->resources().supply_max;
    // A village adds 4 supply; at the cap it adds what is left.
    const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::GRASS);
    ASSERT_TRUE(cell);
    gm->resources().supply_max = GameManager::SUPPLY_LIMIT - 1;
    press_build(b, VILLAGE);
    click_cell(b, *cell);
    ASSERT_EQ(b->current_buildings.size(), 1u);
    BuildingScene* village = b->current_buildings.front();
    EXPECT_EQ(gm->resources().supply_max, GameManager::SUPPLY_LIMIT);
    EXPECT_EQ(village->granted.get(StringName("supply")).as_int(), 1);
    gm->resources().supply_max = supply + 1;
    harness->advance_seconds(0.5);
    click_cell(b, *cell);
    BuildingPopout* card = village->pop_window();
    ASSERT_NE(card, nullptr);
    harness->advance_seconds(BuildingPopout::OPEN_SEC + 0.1);
    keep_picture("base_card");
    ASSERT_NE(card->remove_button, nullptr);
    click(card->remove_button);
    EXPECT_EQ(b->current_buildings.size(), 1u) << "the first press asks again";
    click(card->remove_button);
    EXPECT_TRUE(b->current_buildings.empty());
    EXPECT_EQ(b->building_at(*cell), nullptr) << "the cell is free at once";
    EXPECT_TRUE(village->disabled);
    EXPECT_EQ(gm->resources().supply_max, supply) << "the one point given is taken back";
    EXPECT_TRUE(adventure->run.placed_buildings.is_empty()) << "the demolition is kept";
    harness->advance_seconds(BuildingScene::FREE_DELAY_SEC + 0.2);
    EXPECT_TRUE(b->current_buildings.empty());
    // The freed cell takes a building again.
    press_build(b, VILLAGE);
    click_cell(b, *cell);
    EXPECT_EQ(b->current_buildings.size(), 1u);
}

// Each placement is saved at once: the building stands again when the base is entered anew, and after
// the game is closed and started again on the same user folder.
TEST_F(BaseScreenTest, APlacementOutlivesLeavingTheScreenAndARestart) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::FOREST);
    ASSERT_TRUE(cell);
    press_build(b, HUNTERS_LODGE);
    click_cell(b, *cell);
    ASSERT_EQ(b->current_buildings.size(), 1u);
    const int64_t coins = gm->resources().coins, wood = gm->resources().wood,
                  supply = gm->resources().supply_max;
    const Dictionary saved = written_save();
    ASSERT_EQ(saved.get(StringName(AdventureManager::PLACED_BUILDINGS_KEY)).as_array().size(), 1);
    // Away and back.
    ASSERT_EQ(harness->set_scene(GameManager::MAIN_MENU_SCENE), engine::OK);
    harness->advance_frames(2);
    b = open_base();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(standing(b), (std::vector<std::pair<std::string, Vector2i>>{{HUNTERS_LODGE, *cell}}));
    // The game closes and starts again.
    restart();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->run().party_array.is_empty()) << "a new process";
    b = open_base();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(standing(b), (std::vector<std::pair<std::string, Vector2i>>{{HUNTERS_LODGE, *cell}}));
    EXPECT_EQ(gm->resources().coins, coins) << "the resumed turn yields nothing again";
    EXPECT_EQ(gm->resources().wood, wood);
    EXPECT_EQ(gm->resources().supply_max, supply);
    EXPECT_FALSE(gm->run().party_array.is_empty());
    // Demolished after the restart, it takes back the supply it gave before it.
    BuildingScene* lodge = b->current_buildings.front();
    EXPECT_EQ(lodge->granted.get(StringName("supply")).as_int(), 1);
    lodge->destroy();
    EXPECT_EQ(gm->resources().supply_max, supply - 1);
}

TEST_F(BaseScreenTest, TheVentureButtonSetsOutThroughTheRouteScreenIntoABattleAndBack) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    const std::optional<Vector2i> cell = cell_of(b, AdventureBuilding::GRASS);
    ASSERT_TRUE(cell);
    press_build(b, VILLAGE);
    click_cell(b, *cell);
    click(b->venture_button());
    EXPECT_FALSE(b->hud_layer()->is_visible());
    EXPECT_FALSE(b->camera()->camera_unlocked);
    TraverseScreen* route = nullptr;
    ASSERT_TRUE(wait_for([&] {
        route = b->route_screen();
        if (route != nullptr && route->intro_running) route->_on_intro_clicked();
        return route != nullptr && route->step_shown;
    }));
    EXPECT_EQ(route->current_battle, 0) << "the run's first step";
    // Back to the base.
    ASSERT_TRUE(route->parts().back_button->is_visible());
    harness->advance_seconds(1.0);
    click(route->parts().back_button);
    ASSERT_TRUE(wait_for([&] { return b->hud_layer()->is_visible(); }, 120));
    EXPECT_TRUE(b->camera()->camera_unlocked);
    EXPECT_FALSE(route->is_visible());
    // And out again, into the battle of a card.
    click(b->venture_button());
    ASSERT_TRUE(wait_for([&] { return route->is_visible() && route->step_shown; }));
    harness->advance_seconds(1.0);
    adventure->run.placed_buildings = engine::Array();
    click(route->current_buttons[0]);
    EXPECT_TRUE(adventure->run.set_out_from_base);
    ASSERT_EQ(adventure->run.placed_buildings.size(), 1) << "the placements are written as the party leaves";
    ASSERT_TRUE(wait_for([&] {
        return dynamic_cast<BattleScene*>(harness->get_scene()) != nullptr && gm->battle().in_battle &&
               !services->fade_manager()->is_fading();
    }));
    // The route's battle leads back to the base, where the village still stands.
    services->battle_makers().fade_to_scene(GameManager::TRAVERSE_SCENE);
    ASSERT_TRUE(wait_for([&] { return base() != nullptr && !services->fade_manager()->is_fading(); }));
    harness->advance_frames(2);
    EXPECT_EQ(standing(base()), (std::vector<std::pair<std::string, Vector2i>>{{VILLAGE, *cell}}));
}

} // namespace
} // namespace game

namespace game {
namespace {

// A building's card holds its whole description in every language: a text that wraps to more lines
// grows the card instead of running out of it.
class BaseCardLocaleTest : public BaseScreenTest, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(BaseCardLocaleTest, ABuildingsCardHoldsItsWholeDescription) {
    prepare_run(true);
    BaseScreen* b = open_base();
    ASSERT_NE(b, nullptr);
    std::vector<engine::Ref<AdventureBuilding>> records = b->collaborators().adventure_building_resources;
    records.push_back(b->collaborators().castle);
    // And a description far longer than two lines.
    auto wordy = engine::make_ref<AdventureBuilding>();
    wordy->building_name = "Castle";
    wordy->building_sprite = b->collaborators().castle->building_sprite;
    wordy->building_description = "Its walls hold the granary, the armoury, the chapel, the stables, the "
                                  "long hall where the party feasts, and a tower from which the whole valley "
                                  "can be watched on a clear morning.";
    records.push_back(wordy);
    {
        const std::string locale(GetParam());
        engine::TranslationServer::singleton().set_locale(locale);
        std::vector<BuildingPopout*> cards;
        for (const engine::Ref<AdventureBuilding>& record : records) {
            auto made = std::make_unique<BuildingPopout>();
            made->building_resource = record;
            made->built = true;
            made->can_destroy = true;
            cards.push_back(b->construct_panel()->get_parent()->add_child(std::move(made)));
        }
        harness->advance_seconds(BuildingPopout::OPEN_SEC + 0.1);
        for (BuildingPopout* card : cards) {
            SCOPED_TRACE(locale + " " + card->building_resource->building_name);
            const engine::Label* text = card->description_label;
            ASSERT_NE(text, nullptr);
            EXPECT_GE(text->get_size().y + 0.5f, float(text->get_line_count()) * text->get_line_height());
            const float text_end = text->get_global_rect().position.y + text->get_size().y;
            EXPECT_LE(text_end, card->content->get_global_rect().position.y + card->content->get_size().y)
                << "the card reaches below the description";
            ASSERT_NE(card->remove_button, nullptr);
            EXPECT_LE(text_end, card->remove_button->get_global_rect().position.y)
                << "the demolition button stands below it";
            card->queue_free();
        }
    }
    engine::TranslationServer::singleton().set_locale("en");
}

INSTANTIATE_TEST_SUITE_P(EveryLocale, BaseCardLocaleTest, ::testing::ValuesIn(GameManager::added_languages),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             return std::string(info.param);
                         });

} // namespace
} // namespace game
