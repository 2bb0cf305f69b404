/*
 * Drives SteamManager through a fake store client that answers requests only when run_callbacks is
 * called, so each test decides how many rounds pass between a question and its answer. Signals
 * records what the manager emits, and the fake records what the manager asked of the store. The
 * usual order is make(), start(), one round for the user statistics, then the calls under test
 * with further rounds for board and score answers. The last two tests use LocalStoreClient and a
 * temporary user folder instead, to see what really reaches the disk.
 */
#include <gtest/gtest.h>

#include "build_config.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/fake_store_client.h"
#include "engine/store/local_store_client.h"
#include "resources/rng.h"
#include "services/steam_manager.h"

using namespace engine;
using game::RNG;
using game::SteamManager;

namespace {

// The two noons are 86400 seconds apart and straddle a year end, so day, month and year all change
// between them. DAY_START is the first noon minus 43200 seconds.
constexpr int64_t DEC_31_2026_NOON = 1798718400; // 2026-12-31 12:00:00 UTC
constexpr int64_t JAN_1_2027_NOON = 1798804800;  // 2027-01-01 12:00:00 UTC
constexpr int64_t DAY_START = 1798675200;        // 2026-12-31 00:00:00 UTC

void load_store_texts(TranslationServer& ts) {
    ts.clear();
    // A fatal assertion in a helper leaves only the helper. If the file is missing, the calling
    // test goes on and fails again on its texts.
    ASSERT_EQ(ts.load_csv_file(path::join(ROWGUARD_DATA_DIR, "translations/store.csv")), OK);
    ts.set_locale("en");
}

// Everything a SteamManager emits.
struct Signals {
    std::vector<std::string> errors;
    // Pairs of board name and handle, in the order in which the boards were found.
    std::vector<std::pair<std::string, int64_t>> ready;
    std::vector<Array> entries;
    struct Rank {
        bool found;
        int64_t rank;
        int64_t score;
    };
    std::vector<Rank> ranks;
    struct Upload {
        bool success;
        int64_t score;
        int64_t rank_new;
        int64_t rank_previous;
    };
    std::vector<Upload> uploads;

    // The handlers capture `this`, so the object has to stay where it was built. That is why the
    // fixture holds it through a pointer. It connects before start(), so signals sent during
    // start-up are recorded as well.
    explicit Signals(SteamManager& sm) {
        sm.daily_leaderboard_error.connect([this](std::string m) { errors.push_back(m); });
        sm.daily_leaderboard_ready.connect([this](std::string n, int64_t h) { ready.emplace_back(n, h); });
        sm.daily_entries_downloaded.connect([this](Array e) { entries.push_back(e); });
        sm.daily_player_rank_received.connect([this](bool found, int64_t rank, int64_t score) {
            ranks.push_back({found, rank, score});
        });
        sm.daily_score_uploaded.connect([this](bool ok, int64_t score, int64_t n, int64_t p) {
            uploads.push_back({ok, score, n, p});
        });
    }
};

class SteamManagerTest : public ::testing::Test {
protected:
    // Can be called again within a test to begin with a new manager and a new fake. `fake` then
    // points to the new client, and pointers to the previous one must not be used. With start_it
    // false a test can script the store before the manager first talks to it.
    void make(bool start_it = true) {
        auto client = std::make_unique<FakeStoreClient>();
        fake = client.get();
        // Pins the server's time, so "today" is the board daily_score_2026_12_31 unless a test
        // moves the clock.
        fake->set_server_time(DEC_31_2026_NOON);
        sm = std::make_unique<SteamManager>(std::move(client), rng, &texts);
        signals = std::make_unique<Signals>(*sm);
        if (start_it) sm->start();
    }
    // Delivers the store's answers, as the frame loop does.
    void pump(int times = 1) {
        // A request that the manager makes while handling one answer is itself answered a round
        // later. Asking for entries on an unknown board therefore takes two rounds: one to find it
        // and one to download.
        for (int i = 0; i < times; ++i)
            sm->client().run_callbacks();
    }
    void make_ready() {
        make();
        pump(); // the user statistics arrive
        ASSERT_TRUE(sm->user_stats_ready());
    }

    LogCapture log;
    FakeStoreClient* fake = nullptr;
    // The game's random streams the daily run seeds, and the catalogue its texts are written in.
    std::shared_ptr<RNG> rng = std::make_shared<RNG>();
    // The manager keeps a pointer to this catalogue, so it is declared before `sm` and outlives
    // it.
    TranslationServer texts;
    std::unique_ptr<SteamManager> sm;
    std::unique_ptr<Signals> signals;
};

} // namespace

TEST_F(SteamManagerTest, StartsWithEveryStatisticAndAchievement) {
    make(false);
    // Changing the list of statistics or achievements means changing these totals too, which makes
    // an accidental removal visible.
    EXPECT_EQ(sm->stats.size(), 51);
    EXPECT_EQ(sm->achievements.size(), 30);
    for (const auto& def : SteamManager::STATISTICS) {
        ASSERT_FALSE(def.name.empty());
        // Whether a statistic is whole or real is fixed by its definition, and its starting value
        // already has to carry that type, because later changes keep it.
        EXPECT_EQ(sm->stats.get(Variant(def.name)).is_float(), def.real) << def.name;
    }
    EXPECT_TRUE(sm->stats.get("damage_dealt").is_float());
    EXPECT_TRUE(sm->stats.get("beat_wave25").is_int());
    EXPECT_TRUE(sm->achievements.get("key_to_success").is_bool());
    EXPECT_EQ(sm->app_id, engine::store_app_id());
}

TEST_F(SteamManagerTest, AbsentClientLocksTheDailyRunAndCountsLocally) {
    // Default construction means no client at all, unlike a client that is present but not
    // running. The calls below must neither crash nor lose counts.
    SteamManager absent;
    Signals s(absent);
    absent.set_system_clock([] { return double(DEC_31_2026_NOON); });
    absent.start();
    EXPECT_FALSE(absent.is_steam_ready());
    absent.set_statistic("enemies_killed", 1);
    absent.set_statistic("enemies_killed", 1);
    // Counting goes on locally: two additions of 1 give 2.0. The batch below still has a single
    // entry, because it is keyed by name.
    EXPECT_DOUBLE_EQ(absent.stats.get("enemies_killed").as_float(), 2.0);
    absent.flush_pending_stats();
    EXPECT_EQ(absent.pending_stat_flush.size(), 1); // kept for a client that never comes
    EXPECT_TRUE(absent.is_on_leaderboard);
    EXPECT_EQ(absent.get_player_name(5), "");

    absent.download_top_today("", 100);
    absent.upload_score_today(10);
    absent.request_player_rank_today();
    absent.refresh_leaderboard_by_name("");
    // The last message differs because a blank name is refused with its own reason, even when no
    // client is there. The first three stop at the missing client.
    EXPECT_EQ(s.errors, (std::vector<std::string>{"Steam is not available.", "Steam is not available.",
                                                  "Steam is not available.",
                                                  "Cannot refresh blank leaderboard name."}));
    EXPECT_TRUE(absent.is_on_leaderboard);

    // Drops what start() and the earlier calls logged, so the empty log below speaks for the next
    // two calls alone.
    log.clear();
    absent.fire_steam_achievement("legion");
    absent.store_steam_data();
    EXPECT_TRUE(log.messages().empty()); // silent without a client
    // The dates come from the system clock.
    EXPECT_EQ(absent.get_today_steam_utc_leaderboard_name(), "daily_score_2026_12_31");
}

TEST_F(SteamManagerTest, StartUpInitialisesAndReadsTheStore) {
    make(false);
    fake->set_user_id(777123);
    fake->set_store_achievement("legion", true);
    fake->set_store_stat("enemies_killed", 40.0);
    fake->set_store_stat("battles_completed", int64_t(3));
    // Merging keeps the larger value for each statistic: 50 against the store's 40 stays 50, while
    // 1 against 3 becomes 3. Both are set before start(), ahead of any answer from the store.
    sm->set_statistic("enemies_killed", 50.0); // counted before the store answered: larger, survives
    sm->set_statistic("battles_completed", 1); // smaller: the store's value wins
    sm->start();
    EXPECT_EQ(fake->count("init"), 1u);
    EXPECT_EQ(fake->calls_named("init")[0].args[0].as_int(), sm->app_id);
    EXPECT_EQ(sm->steam_id, 777123);
    EXPECT_EQ(sm->current_init_state, 0);
    // Ready here means that the client started. The user statistics are a separate, later step, as
    // the refused achievement below shows.
    EXPECT_TRUE(sm->is_steam_ready());
    EXPECT_TRUE(log.contains(LogKind::PRINT, "Did Steam initialize?: "));

    // Before the statistics arrive the manager does not know what the store holds, so it logs and
    // sends nothing. The call is not queued either: no set_achievement follows from it.
    sm->fire_steam_achievement("legion");
    EXPECT_TRUE(log.contains(LogKind::PRINT, "User stats not ready; cannot set achievement: legion"));
    EXPECT_EQ(fake->count("set_achievement"), 0u);

    pump();
    EXPECT_TRUE(sm->user_stats_ready());
    // The achievement the store already had is taken over into the local flags, and one it lacks
    // stays false.
    EXPECT_TRUE(sm->achievements.get("legion").as_bool());
    EXPECT_FALSE(sm->achievements.get("survivor").as_bool());
    EXPECT_DOUBLE_EQ(sm->stats.get("enemies_killed").as_float(), 50.0);
    EXPECT_EQ(sm->stats.get("battles_completed").as_int(), 3);
    EXPECT_TRUE(log.contains(LogKind::PRINT, "Got Steam Stats! game="));
    // A privacy rule: the user id may be kept in steam_id but must not appear in any printed line.
    for (const std::string& line : log.prints())
        EXPECT_EQ(line.find("777123"), std::string::npos) << "the user id reached the log: " << line;
    EXPECT_EQ(fake->count("request_global_stats"), 0u); // developer builds only
}

TEST_F(SteamManagerTest, NotReadyWhenTheClientDoesNotRunOrFailsToStart) {
    make(false);
    fake->set_running(false);
    sm->start();
    // The manager asks whether the client runs before it initialises it, so init is not even
    // attempted.
    EXPECT_EQ(fake->count("init"), 0u);
    EXPECT_FALSE(sm->is_steam_ready());

    // A new manager and fake, so the stopped client above has no part in this second failure: a
    // client that runs but answers init with a state other than 0.
    make(false);
    fake->set_init_result(1, "failed");
    sm->start();
    EXPECT_EQ(sm->current_init_state, 1);
    EXPECT_FALSE(sm->is_steam_ready());
}

TEST_F(SteamManagerTest, SetStatisticAddsReplacesAndBatches) {
    make_ready();
    // An unknown name is logged and ignored. It must not create an entry, or a typing error would
    // travel to the store with the next batch.
    sm->set_statistic("no_such_stat", 1);
    EXPECT_TRUE(log.contains(LogKind::PRINT, "This statistic does not exist locally: no_such_stat"));
    EXPECT_TRUE(sm->pending_stat_flush.is_empty());

    // The third argument set to false replaces the value instead of adding to it.
    sm->set_statistic("beat_wave25", 1, false);
    sm->flush_pending_stats();
    // Replacing 1 with 1 changes nothing, so the batch stays empty and the one upload from the
    // flush above remains the only one.
    sm->set_statistic("beat_wave25", 1, false); // equal: nothing new to upload
    EXPECT_TRUE(sm->pending_stat_flush.is_empty());
    EXPECT_EQ(fake->count("set_stat_int"), 1u);

    sm->set_statistic("heroes_recruited", 1);
    sm->set_statistic("heroes_recruited", 1);
    EXPECT_EQ(sm->stats.get("heroes_recruited").as_int(), 2);
    // The batch holds the resulting value and not the individual steps, so an upload that happens
    // late or is repeated still sends the right total.
    EXPECT_EQ(sm->pending_stat_flush.get("heroes_recruited").as_int(), 2); // the latest value, once

    // 7.6 is rounded to 8 and stored as an integer, because the type of the definition wins over
    // the type of the argument.
    sm->set_statistic("active_heroes", 7.6, false); // an integer statistic stays an integer
    EXPECT_TRUE(sm->stats.get("active_heroes").is_int());
    EXPECT_EQ(sm->stats.get("active_heroes").as_int(), 8);

    sm->set_statistic("damage_dealt", 2.5);
    // Forgets the earlier uploads, so the search below sees only the calls of the next flush.
    fake->clear_calls();
    sm->flush_pending_stats();
    EXPECT_DOUBLE_EQ(sm->stats.get("damage_dealt").as_float(), 2.5);
    bool uploaded = false;
    for (const auto& call : fake->calls_named("set_stat_float"))
        if (call.args[0].as_string() == "damage_dealt") {
            uploaded = true;
            // The local value keeps its fraction of 2.5, while the store receives it rounded to
            // 3.0. Rounding the local value instead would lose the fraction with every small hit.
            EXPECT_DOUBLE_EQ(call.args[1].as_float(), 3.0);
        }
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(fake->get_stat_int("heroes_recruited"), 2);
    EXPECT_TRUE(sm->pending_stat_flush.is_empty());

    // Starts at the largest 64-bit integer, where a plain addition of 5 would overflow, which is
    // undefined behaviour for signed numbers in C++.
    sm->set_statistic("battles_completed", int64_t(INT64_MAX));
    sm->set_statistic("battles_completed", 5);
    EXPECT_EQ(sm->stats.get("battles_completed").as_int(), INT64_MAX); // saturates, never wraps
}

TEST_F(SteamManagerTest, EveryChangeLandsInTheStatisticsHeldNowAndInTheBatch) {
    make_ready();
    // Every statistic, each changed twice: more statistics than are looked up only once.
    for (int round = 0; round < 2; ++round)
        for (const auto& def : SteamManager::STATISTICS)
            sm->set_statistic(def.name, 1);
    for (const auto& def : SteamManager::STATISTICS) {
        // Read as a float, so one comparison covers whole and real statistics alike.
        EXPECT_EQ(sm->stats.get(def.name).as_float(), 2.0) << def.name;
        EXPECT_EQ(sm->pending_stat_flush.get(def.name).as_float(), 2.0) << def.name;
    }

    // After an upload emptied the batch, the next change joins it again.
    sm->flush_pending_stats();
    sm->set_statistic("enemies_killed", 1);
    EXPECT_EQ(sm->pending_stat_flush.size(), 1);
    // The batch was emptied but the statistic was not: 2 from the two rounds plus 1 gives 3, the
    // full value and not just the change since the upload.
    EXPECT_DOUBLE_EQ(sm->pending_stat_flush.get("enemies_killed").as_float(), 3.0);

    // Statistics handed over anew (another dictionary) are the ones changed from then on.
    Dictionary fresh = SteamManager::default_stats();
    // Assigning shares the contents with `fresh`, so the test can watch and edit the manager's
    // statistics from outside. A lookup remembered from the former dictionary would now change the
    // wrong one.
    sm->stats = fresh;
    sm->set_statistic("enemies_killed", 1);
    EXPECT_DOUBLE_EQ(fresh.get("enemies_killed").as_float(), 1.0);
    // Drops from 3 to 1, because the batch follows the statistic now held, even when its value is
    // lower.
    EXPECT_DOUBLE_EQ(sm->pending_stat_flush.get("enemies_killed").as_float(), 1.0);

    // A statistic that leaves and comes back is found again where it now stands.
    fresh.erase(Variant("enemies_killed"));
    sm->set_statistic("enemies_killed", 1);
    EXPECT_TRUE(log.contains(LogKind::PRINT, "This statistic does not exist locally: enemies_killed"));
    fresh.set(Variant("enemies_killed"), Variant(5.0));
    sm->set_statistic("enemies_killed", 1);
    // 5 plus 1, which shows that the entry was looked up again and not continued from its value
    // before the erase.
    EXPECT_DOUBLE_EQ(fresh.get("enemies_killed").as_float(), 6.0);
}

TEST_F(SteamManagerTest, UploadWaitsForARunningClient) {
    make_ready();
    fake->set_running(false);
    sm->set_statistic("bosses_killed", 1);
    // Flushing while the client is not running keeps the batch. Clearing it here would lose the
    // kill for good, since the later flush has nothing else to send.
    sm->flush_pending_stats();
    EXPECT_EQ(sm->pending_stat_flush.size(), 1);
    fake->set_running(true);
    sm->flush_pending_stats();
    EXPECT_TRUE(sm->pending_stat_flush.is_empty());
    EXPECT_EQ(fake->get_stat_int("bosses_killed"), 1);
}

TEST_F(SteamManagerTest, StatisticsTimerUploadsEveryTwoSecondsOfScaledTimeAlsoWhilePaused) {
    make(false);
    SceneTree tree;
    // Moving the manager into the tree leaves `sm` empty, so the rest of the test goes through
    // `service`. From here the tree's steps call the manager, and no explicit pump is needed.
    SteamManager* service = tree.get_root()->add_child(std::move(sm));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            tree.step(0.1);
    };
    frames(1); // the statistics arrive in the first frame's pump
    ASSERT_TRUE(service->user_stats_ready());
    // Pausing stops neither the timer nor the upload, so statistics counted just before a pause
    // menu opens still reach the store.
    tree.set_paused(true);
    service->set_statistic("bosses_killed", 1);
    frames(18); // 1.9 s
    EXPECT_EQ(fake->count("set_stat_int"), 0u);
    // Together 21 steps of 0.1 s, which is 2.1 s and past the two-second mark. Staying a step
    // clear of the mark keeps rounding of the sums from deciding the result.
    frames(2);
    EXPECT_EQ(fake->count("set_stat_int"), 1u);
    EXPECT_TRUE(service->pending_stat_flush.is_empty());

    tree.set_time_scale(0.5); // slow motion stretches the interval
    service->set_statistic("bosses_killed", 1);
    // At half speed a step counts 0.05 s, so 21 steps give about 1.05 s and no upload. The next 20
    // bring it to about 2.05 s, past the interval.
    frames(21);
    EXPECT_EQ(fake->count("set_stat_int"), 1u);
    frames(20);
    EXPECT_EQ(fake->count("set_stat_int"), 2u);
}

TEST_F(SteamManagerTest, StoreFailureIsLogged) {
    make_ready();
    fake->set_fail_store(true);
    sm->store_steam_data();
    // The failure shows as a printed line: store_steam_data hands nothing back here that a caller
    // checks.
    EXPECT_TRUE(log.contains(LogKind::PRINT, "Failed to store data on Steam, should be stored locally"));
}

TEST_F(SteamManagerTest, AchievementIsSetOnceAndRepairedWhenTheStoreLostIt) {
    make_ready();
    sm->fire_steam_achievement("legion");
    EXPECT_EQ(fake->count("set_achievement"), 1u);
    // Setting an achievement is followed by store_stats at once and does not wait for the
    // statistics batch.
    EXPECT_EQ(fake->count("store_stats"), 1u);
    EXPECT_EQ(fake->get_achievement("legion"), true);

    sm->fire_steam_achievement("legion"); // the store has it: nothing more
    EXPECT_EQ(fake->count("set_achievement"), 1u);

    // The store forgets the achievement while the local flag still says it is set. A manager that
    // trusted its flag would skip the call, so it has to ask the store.
    fake->set_store_achievement("legion", false);
    sm->fire_steam_achievement("legion");
    EXPECT_EQ(fake->count("set_achievement"), 2u);
    EXPECT_EQ(fake->get_achievement("legion"), true);

    // A name outside the known list is not refused, unlike an unknown statistic: it is added to
    // the local flags and sent to the store.
    sm->fire_steam_achievement("not_listed"); // set like a listed one
    EXPECT_TRUE(sm->achievements.get("not_listed").as_bool());
    EXPECT_EQ(fake->get_achievement("not_listed"), true);
}

TEST_F(SteamManagerTest, CountdownTexts) {
    load_store_texts(texts);
    struct Case {
        int64_t seconds_into_day;
        const char* text;
    };
    // Minutes are rounded down, and hours are left out below one. At 23:15:20 there are 2680
    // seconds left, which is 44 min 40 s and reads "44 min". At 23:59:30 the text is "0 min", and
    // at exactly midnight a full 24 hours remain.
    for (const Case& c :
         {Case{22 * 3600 + 30 * 60, "Next daily run in 1 h 30 min"},
          Case{23 * 3600 + 15 * 60 + 20, "Next daily run in 44 min"}, Case{0, "Next daily run in 24 h 0 min"},
          Case{23 * 3600 + 59 * 60 + 30, "Next daily run in 0 min"}}) {
        EXPECT_EQ(SteamManager::time_until_next_daily_run_text(texts, DAY_START + c.seconds_into_day), c.text)
            << c.seconds_into_day;
    }
    // The service's form reads its clock: the store server's.
    make(false);
    SceneTree tree;
    SteamManager* service = tree.get_root()->add_child(std::move(sm));
    // Half past ten in the evening again, now given through the server's clock, so the result has
    // to match the first case above.
    fake->set_server_time(DAY_START + 22 * 3600 + 30 * 60);
    EXPECT_EQ(service->get_time_until_next_daily_run_text(), "Next daily run in 1 h 30 min");
}

TEST_F(SteamManagerTest, DailyBoardNameSeedAndDateAtTheYearEnd) {
    load_store_texts(texts);
    make();
    struct Case {
        int64_t now;
        const char* board;
        int64_t seed;
        const char* date;
    };
    // The seed is the date read as a number: 2026 * 10000 + 12 * 100 + 31 = 20261231. Players on
    // the same UTC day therefore get the same run, whatever their local date.
    for (const Case& c : {Case{DEC_31_2026_NOON, "daily_score_2026_12_31", 20261231, "December 31, 2026"},
                          Case{JAN_1_2027_NOON, "daily_score_2027_01_01", 20270101, "January 1, 2027"}}) {
        fake->set_server_time(c.now);
        // A system clock at 0 would give a date in 1970, so a correct board name proves that the
        // server's time was used.
        sm->set_system_clock([] { return 0.0; }); // the server's clock rules while the client is present
        EXPECT_EQ(sm->get_today_steam_utc_leaderboard_name(), c.board);
        // Puts the streams into a different state first, so the checks show that the daily seed
        // replaces base_seed and that hero_name_index ends at 0.
        rng->set_seed(1, 9);
        sm->get_daily_seed_utc();
        EXPECT_EQ(rng->base_seed, c.seed);
        EXPECT_EQ(rng->hero_name_index, 0);
        EXPECT_EQ(sm->get_current_daily_run_date_text(), c.date);
        // get_today_utc_leaderboard_name goes by the system clock, in contrast to the variant with
        // "steam" in its name. The clock now returns the case's time, so both give the same board.
        sm->set_system_clock([c] { return double(c.now); });
        EXPECT_EQ(sm->get_today_utc_leaderboard_name(), c.board);
    }
}

TEST_F(SteamManagerTest, ClientThatCannotTellTheTimeFallsBackToTheSystemClock) {
    make();
    // A server time of 0 counts as no answer. Used as a date it would name a board of 1970.
    fake->set_clock([] { return 0.0; });
    sm->set_system_clock([] { return double(JAN_1_2027_NOON); });
    EXPECT_EQ(sm->get_today_steam_utc_leaderboard_name(), "daily_score_2027_01_01");
}

TEST_F(SteamManagerTest, UploadWaitsForTheBoardAndTheLaterScoreReplacesTheEarlier) {
    make_ready();
    sm->set_battle_leaderboard_on_battle_start();
    // The name is fixed as soon as the battle starts, while the handle follows when the store
    // answers the search.
    EXPECT_EQ(sm->battle_leaderboard_name, "daily_score_2026_12_31");
    sm->upload_score_today(10);
    // Replaces the waiting request as a whole, both the score and the keep-best choice. There is
    // one waiting slot, so the 10 is never sent.
    sm->upload_score_today(20, false);
    EXPECT_EQ(sm->pending_upload_score_, 20);
    EXPECT_FALSE(sm->pending_upload_keep_best_);
    EXPECT_EQ(fake->count("upload_score"), 0u);
    // The first round finds the board, which releases the waiting score, and the second one below
    // brings the result of the upload.
    pump();
    EXPECT_EQ(sm->battle_leaderboard_handle, static_cast<int64_t>(fake->handle_of("daily_score_2026_12_31")));
    ASSERT_EQ(fake->count("upload_score"), 1u);
    const auto upload = fake->calls_named("upload_score")[0];
    // The keep-best choice of false has to arrive as the force-update method, so a lower score may
    // replace a higher one.
    EXPECT_EQ(upload.args[1].as_int(), SteamManager::LEADERBOARD_UPLOAD_SCORE_METHOD_FORCE_UPDATE);
    EXPECT_EQ(upload.args[2].as_int(), 20);
    // -1 marks the slot as empty. It can't be confused with a score, because negative scores are
    // refused, as the end of this test shows.
    EXPECT_EQ(sm->pending_upload_score_, -1);
    pump();
    ASSERT_EQ(signals->uploads.size(), 1u);
    EXPECT_TRUE(signals->uploads[0].success);
    EXPECT_EQ(signals->uploads[0].score, 20);
    EXPECT_EQ(signals->uploads[0].rank_new, 1);
    EXPECT_FALSE(signals->ready.empty());

    sm->upload_score_today(-1);
    EXPECT_EQ(signals->errors.back(), "Score must be >= 0.");
    sm->download_top_today("", 0);
    EXPECT_EQ(signals->errors.back(), "top_n must be > 0.");
}

TEST_F(SteamManagerTest, PlayerRankThenTopHundredWithoutThePlayer) {
    make_ready();
    const std::string today = "daily_score_2026_12_31";
    // Users 100 to 249 with twice their number as score. Those from 131 on score 262 or more and
    // beat the player's 261, which makes 249 - 131 + 1 = 119 ahead and puts the player at 120.
    for (uint64_t u = 100; u < 250; ++u)
        fake->put_entry(today, u, static_cast<int64_t>(u) * 2); // 150 others, scores 200..498
    fake->put_entry(today, fake->get_user_id(), 261);           // place 120

    sm->request_player_rank_today();
    pump(); // the board is found; the waiting request goes out
    // The count is read when the board is found, a round before any entries arrive: 150 others
    // plus the player.
    EXPECT_EQ(sm->current_total_lb_count, 151);
    pump();
    ASSERT_EQ(signals->entries.size(), 1u);
    EXPECT_EQ(signals->entries[0].size(), 1);
    ASSERT_EQ(signals->ranks.size(), 1u);
    EXPECT_TRUE(signals->ranks[0].found);
    EXPECT_EQ(signals->ranks[0].rank, 120);
    EXPECT_EQ(signals->ranks[0].score, 261);
    EXPECT_TRUE(sm->is_on_leaderboard);

    // The board is already known, so one round is enough from here on.
    sm->download_top_today("", 100);
    pump();
    ASSERT_EQ(signals->entries.size(), 2u);
    EXPECT_EQ(signals->entries[1].size(), 100);
    EXPECT_EQ(signals->entries[1][0].as_dictionary().get("global_rank").as_int(), 1);
    // The player at place 120 is not among the top hundred, so this download reports found as
    // false, with rank -1 and score 0. It also turns is_on_leaderboard off, although the player
    // does have an entry: the flag describes the latest download.
    EXPECT_EQ(signals->ranks.back().found, false);
    EXPECT_EQ(signals->ranks.back().rank, -1);
    EXPECT_EQ(signals->ranks.back().score, 0);
    EXPECT_FALSE(sm->is_on_leaderboard);

    // Two places on each side of 120 give the ranks 118 to 122. With the player in the list again,
    // the flag comes back on.
    sm->request_player_rank_with_neighbors_today(2, 2);
    pump();
    ASSERT_EQ(signals->entries.size(), 3u);
    std::vector<int64_t> ranks;
    for (const Variant& e : signals->entries[2])
        ranks.push_back(e.as_dictionary().get("global_rank").as_int());
    EXPECT_EQ(ranks, (std::vector<int64_t>{118, 119, 120, 121, 122}));
    EXPECT_TRUE(sm->is_on_leaderboard);
}

TEST_F(SteamManagerTest, AnswersAboutABoardThatIsNoLongerCurrentAreDropped) {
    make_ready();
    // Writing an entry creates the board in the fake, so the search for "old_board" has something
    // to find.
    fake->put_entry("old_board", 5, 10);
    sm->download_top_today("old_board", 5);
    pump();                          // found; the download goes out
    sm->refresh_daily_leaderboard(); // another board becomes current before the download answers
    pump();
    // The download was answered, but for a handle that is no longer current. Without this check
    // the old board's entries would appear under today's board.
    EXPECT_TRUE(signals->entries.empty());
    EXPECT_EQ(sm->current_leaderboard_handle,
              static_cast<int64_t>(fake->handle_of("daily_score_2026_12_31")));

    // A find answer for the old name arriving after the current board changed keeps the right handle.
    sm->download_top_today("old_board", 5);
    sm->request_player_rank_today();
    pump();
    EXPECT_EQ(sm->current_leaderboard_name, "daily_score_2026_12_31");
    EXPECT_EQ(sm->current_leaderboard_handle,
              static_cast<int64_t>(fake->handle_of("daily_score_2026_12_31")));
}

TEST_F(SteamManagerTest, EntriesAreBuiltFromEitherKeySpelling) {
    make_ready();
    sm->refresh_daily_leaderboard();
    pump();
    const auto handle = static_cast<uint64_t>(sm->current_leaderboard_handle);
    // A handle of 0 means that no board was found, and the posted scores below would then prove
    // nothing.
    ASSERT_NE(handle, 0u);
    // Three shapes in one list: one spelling of the keys without details, a value that is no
    // dictionary at all, and the other spelling with details and the player's own id.
    Array raw{Dictionary{{"steamID", int64_t(5)}, {"globalRank", int64_t(2)}, {"score", int64_t(9)}}, "junk",
              Dictionary{{"steam_id", static_cast<int64_t>(fake->get_user_id())},
                         {"rank", int64_t(3)},
                         {"score", int64_t(4)},
                         {"details", Array{int64_t(1), int64_t(2)}}}};
    fake->post_scores_downloaded(handle, raw);
    // Same content under a different handle. A single emission below shows that it was dropped.
    fake->post_scores_downloaded(handle + 50, raw); // not the current board: dropped
    pump();
    ASSERT_EQ(signals->entries.size(), 1u);
    const Array e = signals->entries[0];
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].as_dictionary(), (Dictionary{{"steam_id", int64_t(5)},
                                                {"global_rank", int64_t(2)},
                                                {"score", int64_t(9)},
                                                {"details", Array()}}));
    // An unreadable element becomes an entry of zeros instead of being left out, so the list keeps
    // its length and the positions of the others.
    EXPECT_EQ(e[1].as_dictionary(), (Dictionary{{"steam_id", int64_t(0)},
                                                {"global_rank", int64_t(0)},
                                                {"score", int64_t(0)},
                                                {"details", Array()}}));
    EXPECT_EQ(e[2].as_dictionary().get("details"), Variant(Array{int64_t(1), int64_t(2)}));
    ASSERT_EQ(signals->ranks.size(), 1u);
    // The player's rank is taken from the entry whose id matches the user, here the third element
    // with rank 3 and score 4.
    EXPECT_TRUE(signals->ranks[0].found);
    EXPECT_EQ(signals->ranks[0].rank, 3);
    EXPECT_EQ(signals->ranks[0].score, 4);
}

TEST_F(SteamManagerTest, FindAnswerWithoutHandleKeepsRequestsWaiting) {
    make_ready();
    fake->set_fail_find(true);
    sm->download_top_today("", 100);
    pump();
    EXPECT_EQ(signals->errors.back(), "Invalid leaderboard handle for daily_score_2026_12_31");
    // The failed search leaves the request in its slot, so it is not necessary to ask again for
    // the hundred entries.
    EXPECT_EQ(sm->pending_download_top_n_, 100);
    fake->set_fail_find(false);
    // Only refreshes the board. Finding it releases the waiting download, which goes out exactly
    // once and resets the slot to -1.
    sm->refresh_daily_leaderboard();
    pump();
    EXPECT_EQ(sm->pending_download_top_n_, -1);
    EXPECT_EQ(fake->count("download_entries"), 1u);
}

TEST_F(SteamManagerTest, PlayerNamesComeFromTheStore) {
    make_ready();
    fake->set_user_name(42, "Ada");
    EXPECT_EQ(sm->get_player_name(42), "Ada");
    // A user the store does not know gives an empty name, which callers have to be ready to show.
    EXPECT_EQ(sm->get_player_name(43), "");
}

TEST_F(SteamManagerTest, GlobalStatisticsInDeveloperBuilds) {
    make(false);
    // Has to be set before start(): otherwise the global statistics are not requested during
    // start-up.
    sm->developer_build = true;
    fake->set_store_stat("gold_spent", 1234567.0);
    // Called too early on purpose, to show that it says so instead of printing zeros.
    sm->print_all_global_stats_commas();
    EXPECT_TRUE(log.contains(LogKind::PRINT, "Global stats not ready yet."));
    sm->start();
    pump(2);
    EXPECT_TRUE(sm->global_stats_ready());
    EXPECT_EQ(sm->global_stats.get("gold_spent").as_int(), 1234567);
    // Nothing asks for the listing a second time after the early attempt, so the manager prints it
    // by itself when the numbers arrive.
    EXPECT_TRUE(log.contains(LogKind::PRINT, "=== GLOBAL STATS ==="));
    EXPECT_TRUE(log.contains(LogKind::PRINT, "gold_spent: 1,234,567"));
}

TEST(SteamManagerFormat, CommasBetweenGroupsOfThree) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // -100 guards against a comma directly after the sign, as in "-,100". INT64_MIN has no
    // positive counterpart in 64 bits, so formatting it by negating the value first would
    // overflow.
    for (const Case& c :
         {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
          Case{-1234, "-1,234"}, Case{-100, "-100"}, Case{INT64_MIN, "-9,223,372,036,854,775,808"}})
        EXPECT_EQ(SteamManager::format_with_commas(c.value), c.text);
}

TEST(SteamManagerLocal, DailyBoardSurvivesARestartAndFeedsTheLeaderboard) {
    // Created before any LocalStoreClient, so that the store file lands in the temporary folder
    // and not in the user's real one.
    TempUserDir dir;
    LogCapture log;
    {
        // The block ends this manager's life before the next one opens the same file, which is
        // what a restart of the game amounts to.
        SteamManager first(std::make_unique<LocalStoreClient>());
        first.start();
        first.client().run_callbacks();
        ASSERT_TRUE(first.is_steam_ready());
        first.set_battle_leaderboard_on_battle_start();
        first.upload_score_today(37);
        first.client().run_callbacks(); // found: the waiting score goes up
        first.client().run_callbacks();
    }
    SteamManager sm(std::make_unique<LocalStoreClient>());
    Signals s(sm);
    sm.start();
    sm.client().run_callbacks();
    // Both requests wait for the same search. The four rounds below leave room for the statistics,
    // the search and both downloads.
    sm.request_player_rank_today();
    sm.download_top_today("", 100);
    for (int i = 0; i < 4; ++i)
        sm.client().run_callbacks();
    EXPECT_EQ(sm.current_total_lb_count, 1);
    // Two, because each download contains the only player on the board and so reports a rank of
    // its own.
    ASSERT_EQ(s.ranks.size(), 2u);
    for (const auto& rank : s.ranks) {
        EXPECT_TRUE(rank.found);
        EXPECT_EQ(rank.rank, 1);
        EXPECT_EQ(rank.score, 37);
    }
    ASSERT_EQ(s.entries.size(), 2u);
    // The second list belongs to the top-hundred request, since the rank request was made first
    // and is answered first.
    const Dictionary top = s.entries[1][0].as_dictionary();
    EXPECT_EQ(top.get("steam_id").as_int(), sm.steam_id);
    EXPECT_FALSE(sm.get_player_name(sm.steam_id).empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("store.save")));
}

// A battle's statistics wait for the local store's pacing; leaving the tree (the game quitting) puts
// them on disk before the service is gone, and an unlock goes to disk at once.
TEST(SteamManagerLocal, LeavingTheTreeWritesWhatTheLocalStoreKeepsWaiting) {
    TempUserDir dir;
    auto client = std::make_unique<LocalStoreClient>();
    // Has to be set before the client moves into the manager. An hour is far longer than the test
    // runs, so the interval itself can't cause a write.
    client->set_write_interval(3600.0);
    SceneTree tree;
    SteamManager* service = tree.get_root()->add_child(std::make_unique<SteamManager>(std::move(client)));
    tree.step(0.1); // the statistics arrive
    ASSERT_TRUE(service->user_stats_ready());
    service->set_statistic("bosses_killed", 3);
    service->flush_pending_stats();
    service->store_steam_data();
    tree.step(0.1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("store.save"))) << "the statistic waits its interval";

    // The store file appears with this unlock, although the statistic flushed above is still
    // inside its interval.
    service->fire_steam_achievement("legion");
    {
        // A second client on the same file sees what is on disk, not what the running one holds in
        // memory. The block closes it again before the service goes on.
        LocalStoreClient on_disk(dir.file("store.save"));
        on_disk.init(0);
        EXPECT_EQ(on_disk.get_achievement("legion"), true) << "an unlock is written at once";
    }
    // Adds to the 3 from before, so the file has to end up with 5. That value can't come from the
    // write that the unlock caused.
    service->set_statistic("bosses_killed", 2);
    service->flush_pending_stats();
    service->store_steam_data();
    // `gone` keeps the service alive beyond the check, so the values can only have been written by
    // leaving the tree and not by a destructor.
    std::unique_ptr<Node> gone = tree.get_root()->remove_child(service);
    LocalStoreClient after(dir.file("store.save"));
    after.init(0);
    EXPECT_EQ(after.get_stat_int("bosses_killed"), 5);
    EXPECT_EQ(after.get_achievement("legion"), true);
}
