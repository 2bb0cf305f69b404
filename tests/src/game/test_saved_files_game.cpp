// The game's files in the game built through its composition root: a damaged profile survives the start,
// the first saves and the quit under a name of its own, and the local store's writes go to the save
// thread, one write of the newest state per batch.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/data_test_support.h"
#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/log_capture.h"
#include "engine/io/var_serializer.h"
#include "engine/scene/scene_registry.h"
#include "engine/store/local_store_client.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/main_menu.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {
namespace {

using Op = engine::FileSystem::Op;

class SavedFilesGameTest : public ::testing::Test {
protected:
    // Builds the game as the binary does, with the store backend given.
    void start(const std::string& store) {
        GameServices::register_scenes(registry);
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(harness->tree(), GameServices::Options{store});
        harness->advance_frames(1);
        gm = services->game_manager();
        ASSERT_NE(gm, nullptr);
    }
    // The game quits: the tree goes, and the save service writes what is pending as it leaves.
    void quit() {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
    }
    void TearDown() override { quit(); }
    const MainMenu* open_main_menu() {
        gm->session().game_opened = true;
        services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
        for (int i = 0; i < 60 && services->fade_manager()->is_fading(); ++i)
            harness->advance_frames(1);
        harness->advance_frames(1);
        return dynamic_cast<const MainMenu*>(harness->get_scene());
    }

    TempUserDir user_dir;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    GameManager* gm = nullptr;
};

// A profile with 777 skill points, cut short by one byte: the game starts afresh, saves and quits, and
// the damaged profile is still there under its own name, the player told where.
TEST_F(SavedFilesGameTest, ADamagedProfileSurvivesTheStartTheSavesAndTheQuit) {
    engine::Dictionary progress = sample_profile(777);
    progress.set(keys::profile::SKILL_POINTS, int64_t{777});
    const std::vector<uint8_t> good = engine::encode_var(engine::Variant(progress)).vector();
    const std::string damaged(good.begin(), good.end() - 1);
    user_dir.write("profile.save", damaged);
    {
        engine::LogCapture log;
        start(std::string(engine::StoreFactory::ABSENT));
        EXPECT_EQ(gm->progress().skill_points, 0) << "nothing of a damaged profile is taken";
        const std::string kept = user_dir.file("profile.save.damaged");
        EXPECT_TRUE(log.has_warning("The profile " + user_dir.file("profile.save") + " could not be used"));
        EXPECT_TRUE(log.has_warning("it is kept as " + kept)) << "the player is told where it is";
        ASSERT_EQ(services->file_manager()->kept_damaged_files(), std::vector<std::string>{kept});
        // The main menu tells the player too, by the kept file's name.
        const MainMenu* menu = open_main_menu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->damaged_note->is_visible());
        EXPECT_EQ(menu->damaged_note->get_text(), "Damaged file kept as profile.save.damaged");
        // The game goes on saving as it plays.
        gm->change_resource("skill_points", 3);
        gm->save_profile();
        harness->advance_frames(200);
        quit();
    }
    EXPECT_EQ(user_dir.read("profile.save.damaged"), damaged);
    // The new profile is the game's own, and a second start reads it with the damaged one left alone.
    start(std::string(engine::StoreFactory::ABSENT));
    EXPECT_EQ(gm->progress().skill_points, 3);
    EXPECT_TRUE(services->file_manager()->kept_damaged_files().empty());
    EXPECT_EQ(user_dir.read("profile.save.damaged"), damaged);
    const MainMenu* menu = open_main_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->damaged_note->is_visible()) << "a file kept at an earlier start is not news";
}

// The local store's commits in a battle's moment cost the game thread nothing on disk: the store hands
// its newest state over once its changes have waited the write interval, the save thread writes it
// once per batch, and a full disk is reported to the store's callers.
TEST_F(SavedFilesGameTest, TheLocalStoreWritesOnTheSaveThreadOncePerBatch) {
    ScopedFaultyFileSystem layer;
    start(std::string(engine::StoreFactory::LOCAL));
    SteamManager* steam = services->steam_manager();
    ASSERT_NE(steam, nullptr);
    auto* store = dynamic_cast<engine::LocalStoreClient*>(&steam->client());
    ASSERT_NE(store, nullptr);
    auto now = std::make_shared<double>(0.0);
    store->set_write_clock([now] { return *now; });
    services->file_manager()->flush_saves();
    const int renames_before = layer.faults().call_count(Op::RENAME);
    for (int i = 1; i <= 100; ++i) {
        store->set_stat_int(keys::ENEMIES_KILLED, i);
        EXPECT_TRUE(store->store_stats());
    }
    EXPECT_TRUE(store->write_waiting()) << "the changes wait the write interval";
    *now += SteamManager::LOCAL_STORE_WRITE_INTERVAL; // over: the next pump hands them over
    EXPECT_EQ(layer.faults().call_count(Op::RENAME), renames_before) << "written on the game thread";
    harness->advance_frames(150); // past the save service's two-second batch clock
    services->file_manager()->flush_saves();
    EXPECT_EQ(layer.faults().call_count(Op::RENAME), renames_before + 1);
    engine::LocalStoreClient again(user_dir.file("store.save"));
    again.init(0);
    EXPECT_EQ(again.get_stat_int(keys::ENEMIES_KILLED), 100);

    // A full disk: the failed write reaches the store's callers, logged once.
    layer.faults().fail_always(Op::WRITE, engine::ERR_FILE_CANT_WRITE, "store.save");
    engine::LogCapture log;
    for (int i = 0; i < 50; ++i) {
        store->set_stat_int(keys::ENEMIES_KILLED, 200 + i);
        *now += SteamManager::LOCAL_STORE_WRITE_INTERVAL;
        store->store_stats();
        services->file_manager()->flush_saves();
    }
    EXPECT_FALSE(store->store_stats());
    EXPECT_EQ(log.error_count(), 1u);
    EXPECT_TRUE(log.has_error("Local store: could not write"));
    steam->store_steam_data();
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, std::string(SteamManager::MSG_STORE_FAILED)));
    layer.faults().reset();
}

} // namespace
} // namespace game
