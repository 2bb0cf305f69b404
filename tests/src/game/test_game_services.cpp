// The game built through its composition root, as the game binary builds it: each connection the root
// makes is checked by what it does in the running game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/fake_director.h"
#include "common/fake_loot_manager.h"
#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/log_capture.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "interfaces/main_menu_interface.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/lineup_showcase.h"
#include "scenes/screens/main_menu.h"
#include "services/adventure_manager.h"
#include "services/audio_manager.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {
namespace {

using engine::Variant;

class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameServices::register_scenes(registry);
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(
            harness->tree(), GameServices::Options{std::string(engine::StoreFactory::FAKE)});
        // A light stand-in for the battle, in place of the one the services registered.
        registry.register_scene(std::string(GameManager::BATTLE_SCENE),
                                [] { return std::make_unique<engine::Node>("Battle"); });
        harness->advance_frames(1);
        gm = services->game_manager();
        steam = services->steam_manager();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(steam, nullptr);
    }
    void TearDown() override {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
    }
    double stat(const char* name) const { return steam->stats.get(Variant(name), Variant()).as_float(); }

    TempUserDir user_dir;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    GameManager* gm = nullptr;
    SteamManager* steam = nullptr;
};

// The screens outside battle are made by the root with its services: before a root is built their
// paths are known but making one is a reported fault; once it stands, each is made without one.
TEST(GameServicesScreens, EachScreenTheRootMakesIsMadeWithItsServicesAndWithoutThemIsAFault) {
    TempUserDir user_dir;
    engine::SceneRegistry registry;
    GameServices::register_scenes(registry);
    ASSERT_FALSE(GameServices::root_made_scenes().empty());
    for (std::string_view path : GameServices::root_made_scenes()) {
        SCOPED_TRACE(std::string(path));
        ASSERT_TRUE(registry.has_scene(path));
        engine::LogCapture log;
        const int64_t faults = ConnectionFaults::count();
        EXPECT_EQ(registry.instantiate(path), nullptr);
        EXPECT_EQ(ConnectionFaults::count(), faults + 1);
    }
    ConnectionFaults::clear();
    engine::testing::Harness::Options options;
    options.registry = &registry;
    auto harness = std::make_unique<engine::testing::Harness>(options);
    auto services = std::make_unique<GameServices>(
        harness->tree(), GameServices::Options{std::string(engine::StoreFactory::FAKE)});
    for (std::string_view path : GameServices::root_made_scenes()) {
        SCOPED_TRACE(std::string(path));
        std::unique_ptr<engine::Node> screen = registry.instantiate(path);
        EXPECT_NE(screen, nullptr);
        EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
    }
    harness.reset();
    services.reset();
    engine::DeferredQueue::global().clear();
}

TEST_F(GameServicesTest, ServicesStandAtTheRootInStartUpOrder) {
    engine::Node* root = harness->tree().get_root();
    std::vector<std::string> names;
    for (engine::Node* child : root->get_children())
        names.push_back(child->get_class_name());
    const std::vector<std::string> order{"FileManager", "GameManager",      "AudioManager",  "SteamManager",
                                         "FadeManager", "AdventureManager", "AbilityManager"};
    std::vector<std::string> services_seen;
    for (const std::string& n : names)
        if (std::find(order.begin(), order.end(), n) != order.end()) services_seen.push_back(n);
    EXPECT_EQ(services_seen, order);
    EXPECT_EQ(gm->get_file_manager(), services->file_manager());
}

TEST_F(GameServicesTest, SupplyChangesReachTheStoreStatistics) {
    gm->resources().supply_max = GameManager::SUPPLY_LIMIT;
    gm->resources().supply_current = GameManager::SUPPLY_LIMIT - 2;
    ASSERT_TRUE(gm->spend_resource("supply_current", 1));
    EXPECT_EQ(stat("active_heroes"), GameManager::SUPPLY_LIMIT - 1);
    EXPECT_EQ(stat("maxed_party"), 0.0);
    ASSERT_TRUE(gm->spend_resource("supply_current", 1));
    EXPECT_EQ(stat("active_heroes"), GameManager::SUPPLY_LIMIT);
    EXPECT_EQ(stat("maxed_party"), 1.0);
}

TEST_F(GameServicesTest, RestartForgetsTheDailyBoard) {
    steam->battle_leaderboard_name = "daily_score_2026_12_31";
    steam->battle_leaderboard_handle = 7;
    gm->restart_game();
    EXPECT_EQ(steam->battle_leaderboard_name, "");
    EXPECT_EQ(steam->battle_leaderboard_handle, 0);
}

TEST_F(GameServicesTest, LastHeroDeathPlaysTheGameOverMusic) {
    gm->run().game_active = true;
    gm->run().party_array.clear();
    gm->hero_died(nullptr);
    EXPECT_EQ(services->audio_manager()->current_playing, GameManager::GAME_OVER_MUSIC);
}

TEST_F(GameServicesTest, RandomHeroIsAWholeHeroDictionary) {
    const engine::Dictionary hero = gm->heroes().create_hero(3.0, true);
    const engine::Dictionary keys = DataCatalog::default_hero_dict();
    for (const auto& [key, value] : keys)
        EXPECT_TRUE(hero.has(key)) << key.as_string();
    EXPECT_FALSE(hero.get(keys::BASE_CLASS, "").as_string().empty());
    EXPECT_NE(gm->get_char_resource(hero.get(keys::BASE_CLASS, "").as_string()), nullptr);
    EXPECT_GE(hero.get(keys::LEVEL, 0).as_float(), 3.0);
    EXPECT_GT(hero.get(keys::MAX_HEALTH, 0).as_float(), 0.0);
}

// The root hands the game state its hero generator; a game state made without one reports the gap
// each time it is asked, and still makes a hero of a class it is given (unnamed, its missing texts
// reported as well).
TEST_F(GameServicesTest, TheHeroGeneratorIsTheRootsAndAStateWithoutOneReportsIt) {
    ConnectionFaults::clear();
    EXPECT_TRUE(gm->heroes().sources().hero_resources);
    EXPECT_TRUE(gm->heroes().sources().build_ascended_charclass);
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
    GameManager bare;
    bare.set_rng(std::make_shared<RNG>());
    {
        engine::LogCapture quiet;
        EXPECT_EQ(bare.heroes().create_hero(1.0, true).size(), 0);
        const engine::Dictionary hero =
            bare.heroes().create_hero(2.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME"));
        EXPECT_EQ(hero.get(keys::HERO_CLASS, "").as_string(), "WARRIOR_CLASS_NAME");
        // The stand-in has no texts to name it with: that gap is reported too, and the name left empty.
        EXPECT_EQ(hero.get(keys::HERO_NAME, "?").as_string(), "");
    }
    EXPECT_EQ(ConnectionFaults::count(), 3) << ConnectionFaults::describe();
    ConnectionFaults::clear();
}

// The root makes the one record loader: the game state, the ascension builder and the screens load
// through it, so a record is the same object wherever it is asked for. A game state made without
// it reports the gap and finds no class.
TEST_F(GameServicesTest, TheRecordLoaderIsTheRootsAndAStateWithoutOneReportsIt) {
    ConnectionFaults::clear();
    RecordLoader& records = services->records();
    EXPECT_EQ(gm->records(), &records);
    EXPECT_EQ(gm->ascensions()->records.get(), &records);
    EXPECT_EQ(services->screen_services().records.get(), &records);
    EXPECT_EQ(gm->get_char_resource("WARRIOR_CLASS_NAME").get(),
              records.load<CharClass>("resources/heroes/warrior").get());
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
    GameManager bare;
    {
        engine::LogCapture quiet;
        EXPECT_EQ(bare.records(), nullptr);
        EXPECT_FALSE(bare.find_hero_class("WARRIOR_CLASS_NAME"));
        EXPECT_TRUE(bare.load_mob_resources({}, GameManager::MOBS_FOLDER).empty());
    }
    ASSERT_GE(ConnectionFaults::count(), 1);
    EXPECT_EQ(ConnectionFaults::faults()[0].what, "record loader");
    EXPECT_EQ(ConnectionFaults::faults()[0].where, "game state");
    ConnectionFaults::clear();
}

TEST_F(GameServicesTest, AscendedRandomHeroIsBuiltByTheAscensionBuilder) {
    const engine::Dictionary hero = gm->heroes().create_hero(3.0, false, engine::Ref<CharClass>(), true);
    EXPECT_TRUE(hero.get(keys::IS_ASCENDED, false).as_bool());
    EXPECT_FALSE(hero.get(keys::ASCENDED_CLASS1, "").as_string().empty());
    EXPECT_FALSE(hero.get(keys::ASCENDED_CLASS2, "").as_string().empty());
}

TEST_F(GameServicesTest, AUnitsKillCountsInTheStore) {
    // The unit reaches the game's state (and through it the store) through its battle's director.
    auto* director = harness->tree().get_root()->create_child<testing::FakeDirector>();
    director->game = gm;
    director->abilities = services->ability_manager();
    auto* loot = harness->tree().get_root()->create_child<testing::FakeLootManager>();
    director->loot = ServiceRef<LootManagerInterface>(loot);
    auto* mob = harness->tree().get_root()->create_child<Character>(Character::Kind::MOB);
    mob->character_manager = director;
    mob->active = true;
    mob->current_health = 0.0;
    const double before = stat(keys::ENEMIES_KILLED);
    mob->death_check();
    EXPECT_EQ(stat(keys::ENEMIES_KILLED), before + 1.0);
}

TEST_F(GameServicesTest, AFadeTellsTheGameStateWhichSceneWasEntered) {
    int entered = 0;
    gm->entered_battle.connect(gm, [&] { ++entered; });
    services->fade_manager()->fade_to_scene(GameManager::BATTLE_SCENE);
    harness->advance_seconds(2.0 * FadeManager::FADE_SECONDS + 0.2);
    ASSERT_NE(harness->get_scene(), nullptr);
    EXPECT_EQ(harness->get_scene()->get_name(), "Battle");
    EXPECT_TRUE(gm->battle().in_battle);
    EXPECT_EQ(entered, 1);
}

TEST_F(GameServicesTest, AnAdventureDeletionReachesTheMainMenu) {
    // With no menu on show, a deletion reaches nobody.
    services->file_manager()->delete_adventure_data();
    ASSERT_EQ(harness->set_scene(GameManager::MAIN_MENU_SCENE), engine::OK);
    harness->advance_frames(1);
    auto* menu = dynamic_cast<MainMenu*>(harness->get_scene());
    ASSERT_NE(menu, nullptr);
    menu->load_button->set_disabled(false);
    services->file_manager()->delete_adventure_data();
    EXPECT_TRUE(menu->load_button->is_disabled());
    EXPECT_FALSE(services->file_manager()->has_adventure_data());
}

TEST_F(GameServicesTest, RestartAsksTheAdventureServiceToForget) {
    AdventureManager* adventure = services->adventure_manager();
    ASSERT_NE(adventure, nullptr);
    adventure->run.wave_count = 14;
    adventure->run.current_battle = 6;
    adventure->run.current_blueprints = {"inn"};
    adventure->run.current_loot.set(2, int64_t{70});
    gm->restart_game();
    EXPECT_EQ(adventure->wave_count(), 0);
    EXPECT_EQ(adventure->run.current_battle, 0);
    EXPECT_TRUE(adventure->run.current_blueprints.empty());
    EXPECT_EQ(adventure->current_loot(), AdventureManager::default_loot());
}

// The developer's locale screenshots belong to DEBUG_MODE: in the shipped game the key does nothing.
TEST_F(GameServicesTest, TheShippedGameTakesNoLocaleScreenshots) {
    harness->press_action(engine::StringName("take_locale_screenshots"));
    harness->advance_frames(90);
    EXPECT_FALSE(services->file_manager()->is_taking_locale_screenshots());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user_dir.path()) / "screenshots"));
}

TEST_F(GameServicesTest, TheRootOutlivesItsTreeAndTakesItsHooksBack) {
    // A copy of the hero generator outliving the game state reads nothing of it.
    const HeroGen heroes = gm->heroes();
    harness.reset();
    EXPECT_EQ(services->game_manager(), nullptr);
    EXPECT_EQ(heroes.create_hero(1.0, true).size(), 0);
    EXPECT_TRUE(heroes.sources().hero_resources().empty());
    services.reset();
}

} // namespace
} // namespace game
