/*
 * Exercises the absent, fake and local store clients: application id and factory, statistics,
 * achievements, leaderboards, and how the local store gets its state to disk. Lookups, uploads and
 * downloads are answered through signals during run_callbacks, so a test asks, pumps, and then
 * reads what Answers collected. Upload and download calls need a board handle, which arrives in
 * such an answer, so a lookup and a pump come before them. The local store tests use a temporary
 * user folder and either reopen the file with a second store or swap in their own writer, clock or
 * file system to decide when a write happens and how it ends.
 */
#include <gtest/gtest.h>

#include "build_config.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/fault_injecting_file_system.h"
#include "engine/io/var_serializer.h"
#include "engine/store/absent_store_client.h"
#include "engine/store/fake_store_client.h"
#include "engine/store/local_store_client.h"
#include "engine/store/store_factory.h"

using namespace engine;

namespace {

// Collects the answers of a client.
struct Answers {
    // Filled in order of arrival, one element per answer, so back() is the latest answer and
    // size() tells whether one came at all. found and found_names grow together and share their
    // indexes.
    std::vector<uint64_t> found;
    std::vector<std::string> found_names;
    struct Upload {
        bool success;
        int64_t score;
        bool changed;
        int64_t rank_new;
        int64_t rank_previous;
    };
    std::vector<Upload> uploads;
    std::vector<Array> downloads;

    // The connected lambdas hold this object's address, so it must not be copied or moved, and the
    // client must not be pumped after it is gone.
    explicit Answers(StoreClient& c) {
        c.leaderboard_found.connect([this](uint64_t h, bool, std::string name) {
            found.push_back(h);
            found_names.push_back(name);
        });
        c.score_uploaded.connect(
            [this](bool ok, uint64_t, int64_t score, bool changed, int64_t n, int64_t p) {
                uploads.push_back({ok, score, changed, n, p});
            });
        c.scores_downloaded.connect(
            [this](std::string, uint64_t, Array entries) { downloads.push_back(entries); });
    }
};

// Keeps the order of the download, so comparing the result with a list checks both which places
// came back and how they were sorted.
std::vector<int64_t> ranks_of(const Array& entries) {
    std::vector<int64_t> out;
    for (const Variant& e : entries)
        out.push_back(e.as_dictionary().get("global_rank").as_int());
    return out;
}

// Does a whole lookup: ask, pump, take the newest handle. It relies on a refused lookup being
// answered too, with handle 0; were there no answer, back() would still hold the handle of the
// board found before.
uint64_t find_board(FakeStoreClient& store, Answers& answers, const std::string& name) {
    store.find_or_create_leaderboard(name, LeaderboardSortMethod::DESCENDING,
                                     LeaderboardDisplayType::NUMERIC);
    store.run_callbacks();
    return answers.found.empty() ? 0 : answers.found.back();
}

} // namespace

TEST(StoreClients, ApplicationIdIsTheBuildSetting) {
    // Configured with -DSTORE_APP_ID=<number>; a build without one hands the store 0.
    const std::string configured = STORE_APP_ID;
    // The setting is text. An empty one has to stop the test here, because std::stoll throws when
    // it finds no number.
    ASSERT_FALSE(configured.empty());
    EXPECT_EQ(engine::store_app_id(), std::stoll(configured));
}

TEST(StoreClients, FactoryMakesEachBackendByName) {
    // made says whether create returns a client, present whether that client reports a store
    // behind it. The absent backend is the case where the two differ: a real object that says no
    // store is there.
    struct Case {
        const char* name;
        bool made;
        bool present;
    };
    for (const Case& c : {Case{"absent", true, false}, Case{"local", true, true}, Case{"fake", true, true},
                          Case{"steam", false, false}, Case{"", false, false}}) {
        std::string error;
        std::unique_ptr<StoreClient> client = StoreFactory::create(c.name, &error);
        EXPECT_EQ(client != nullptr, c.made) << c.name;
        // An unknown name gives a null client and fills in the error text, so the checks further
        // down, which use the client, have to be skipped.
        if (!client) {
            EXPECT_NE(error.find("Unknown store backend"), std::string::npos);
            continue;
        }
        EXPECT_EQ(client->backend_name(), c.name);
        EXPECT_EQ(client->is_present(), c.present) << c.name;
    }
}

TEST(StoreClients, AbsentAnswersNothing) {
    AbsentStoreClient absent;
    Answers answers(absent);
    absent.find_or_create_leaderboard("b", LeaderboardSortMethod::DESCENDING,
                                      LeaderboardDisplayType::NUMERIC);
    // These requests would bring answers from the fake store. Here even a pump must leave the
    // lists empty, and the direct getters fall back to 0, no value or false.
    absent.request_user_stats(1);
    absent.run_callbacks();
    EXPECT_TRUE(answers.found.empty());
    EXPECT_EQ(absent.get_server_real_time(), 0);
    // No value is not the same as false: false would mean a known achievement that is still
    // locked.
    EXPECT_FALSE(absent.get_achievement("x").has_value());
    EXPECT_FALSE(absent.store_stats());
}

TEST(StoreClients, AnswersArriveOnlyInsideTheCallbackPump) {
    FakeStoreClient store;
    Answers answers(store);
    int stats_answers = 0;
    // The handler captures the store and the counter by reference and makes a new request while
    // the pump is running, which is the case under test.
    store.user_stats_received.connect([&](int64_t, int64_t result, uint64_t) {
        ++stats_answers;
        EXPECT_EQ(result, StoreClient::RESULT_OK);
        // An answer's handler that asks again is answered at the next pump, not within this one.
        store.find_or_create_leaderboard("later", LeaderboardSortMethod::DESCENDING,
                                         LeaderboardDisplayType::NUMERIC);
    });
    store.request_user_stats(store.get_user_id());
    EXPECT_EQ(stats_answers, 0);
    store.run_callbacks();
    EXPECT_EQ(stats_answers, 1);
    // The stats answer has been delivered, but the lookup made inside its handler has not. If one
    // pump also served requests made during it, a handler that asks again each time would keep it
    // from ever returning.
    EXPECT_TRUE(answers.found.empty());
    store.run_callbacks();
    ASSERT_EQ(answers.found.size(), 1u);
    EXPECT_EQ(answers.found_names[0], "later");
}

TEST(StoreClients, StatisticsKeepTheirKind) {
    FakeStoreClient store;
    EXPECT_TRUE(store.set_stat_int("kills", 3));
    EXPECT_TRUE(store.set_stat_float("damage", 2.5));
    // The first set fixed the kind: "kills" is an integer and "damage" a float. Setting one as the
    // other kind must return false and leave the stored value alone, which the reads below confirm
    // with 3 and 2.5.
    EXPECT_FALSE(store.set_stat_float("kills", 1.0));
    EXPECT_FALSE(store.set_stat_int("damage", 1));
    EXPECT_EQ(store.get_stat_int("kills"), 3);
    // Reading with the wrong kind gives no value, neither a converted 3.0 nor a zero that could
    // pass for a real statistic.
    EXPECT_FALSE(store.get_stat_float("kills").has_value());
    EXPECT_EQ(store.get_stat_float("damage"), 2.5);
    EXPECT_FALSE(store.get_stat_int("missing").has_value());
    // Global totals only once they have arrived.
    EXPECT_FALSE(store.get_global_stat_int("kills").has_value());
    store.request_global_stats(1);
    store.run_callbacks();
    // In the fake the global total here is the player's own 3. It can be read only after both the
    // request and a pump.
    EXPECT_EQ(store.get_global_stat_int("kills"), 3);
}

TEST(StoreClients, AchievementsSetClearGet) {
    FakeStoreClient store;
    // The getter returns an optional, and an empty optional does not equal false. An achievement
    // never set therefore has to report a real false, while the empty name further down has to
    // report no value.
    EXPECT_EQ(store.get_achievement("a"), false);
    EXPECT_TRUE(store.set_achievement("a"));
    EXPECT_EQ(store.get_achievement("a"), true);
    EXPECT_TRUE(store.clear_achievement("a"));
    EXPECT_EQ(store.get_achievement("a"), false);
    EXPECT_FALSE(store.get_achievement("").has_value());
    // Calls are counted under their own name, so clear_achievement does not add to this one.
    EXPECT_EQ(store.count("set_achievement"), 1u);
}

TEST(StoreClients, TheFakeCountsEveryCallButKeepsOnlyTheLatestOfEachName) {
    FakeStoreClient store;
    // Goes 40 calls past the limit. The values run from 0 to asked - 1, so 0 to 39 must fall out
    // and 40 becomes the oldest one kept.
    const int64_t asked = static_cast<int64_t>(FakeStoreClient::CALLS_KEPT) + 40;
    for (int64_t i = 0; i < asked; ++i)
        store.set_stat_int("kills", i);
    store.set_achievement("a");
    // The count goes on past the limit even though the recorded calls stop growing, so a test can
    // rely on it after any number of calls.
    EXPECT_EQ(store.count("set_stat_int"), static_cast<size_t>(asked));
    const auto kept = store.calls_named("set_stat_int");
    ASSERT_EQ(kept.size(), FakeStoreClient::CALLS_KEPT);
    // args follows the order of the call's parameters: args[0] is the statistic's name, args[1]
    // its value.
    EXPECT_EQ(kept.front().args[1].as_int(), 40) << "the oldest calls go first";
    EXPECT_EQ(kept.back().args[1].as_int(), asked - 1);
    ASSERT_EQ(store.calls_named("set_achievement").size(), 1u) << "each name keeps its own calls";
    EXPECT_EQ(store.calls_named("set_achievement")[0].args[0].as_string(), "a");
    EXPECT_EQ(store.count("store_stats"), 0u);
    EXPECT_TRUE(store.calls_named("store_stats").empty());

    // Clearing resets the counts as well as the recorded calls, so the next set_stat_int is
    // counted as 1, not as one more on top of the old total.
    store.clear_calls();
    EXPECT_EQ(store.count("set_stat_int"), 0u);
    EXPECT_TRUE(store.calls_named("set_stat_int").empty());
    store.set_stat_int("kills", 9);
    EXPECT_EQ(store.count("set_stat_int"), 1u);
}

TEST(StoreClients, FindOrCreateGivesOneHandlePerName) {
    FakeStoreClient store;
    Answers answers(store);
    const uint64_t a = find_board(store, answers, "a");
    const uint64_t b = find_board(store, answers, "b");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    // Asking for "a" again after "b" must return the first handle, not a third one.
    EXPECT_EQ(find_board(store, answers, "a"), a);
    EXPECT_EQ(find_board(store, answers, ""), 0u);
}

TEST(StoreClients, UploadKeepBestAndForceUpdate) {
    FakeStoreClient store;
    Answers answers(store);
    // Puts user 7 on the board with 50 before the player looks it up. The lookup has to find this
    // same board, otherwise the first upload would rank 1 instead of 2.
    store.put_entry("day", 7, 50);
    const uint64_t h = find_board(store, answers, "day");
    // kept is the player's score on the board after the step, which differs from the uploaded
    // score when a worse one is turned down. rank_previous is 0 when the player had no entry
    // before.
    struct Step {
        LeaderboardUploadMethod method;
        int64_t score;
        bool changed;
        int64_t rank_new;
        int64_t rank_previous;
        int64_t kept;
    };
    // The steps build on each other and cannot be reordered. Against user 7's 50 the player holds
    // 30, still 30 after the 20, then 60 and first place, then a forced 10 and second place again.
    const Step steps[] = {
        {LeaderboardUploadMethod::KEEP_BEST, 30, true, 2, 0, 30},    // first entry, below user 7
        {LeaderboardUploadMethod::KEEP_BEST, 20, false, 2, 2, 30},   // worse: kept
        {LeaderboardUploadMethod::KEEP_BEST, 60, true, 1, 2, 60},    // better: moves up
        {LeaderboardUploadMethod::FORCE_UPDATE, 10, true, 2, 1, 10}, // replaced even though worse
    };
    for (const Step& s : steps) {
        store.upload_score(h, s.method, s.score, {});
        store.run_callbacks();
        ASSERT_FALSE(answers.uploads.empty());
        const auto& u = answers.uploads.back();
        EXPECT_TRUE(u.success);
        EXPECT_EQ(u.changed, s.changed) << s.score;
        EXPECT_EQ(u.rank_new, s.rank_new) << s.score;
        EXPECT_EQ(u.rank_previous, s.rank_previous) << s.score;
        const auto* board = store.find_board("day");
        ASSERT_NE(board, nullptr);
        // Ranks start at 1 and the entries are stored in rank order, so rank 2 is entries[1].
        EXPECT_EQ(board->entries[static_cast<size_t>(u.rank_new - 1)].score, s.kept);
    }
    // No lookup gave out the handle 999. The upload must still be answered, with success false, so
    // that a caller waiting for the answer is not left hanging.
    store.upload_score(999, LeaderboardUploadMethod::KEEP_BEST, 5, {});
    store.run_callbacks();
    EXPECT_FALSE(answers.uploads.back().success);
}

TEST(StoreClients, DownloadsByRangeAroundUserAndForUsers) {
    FakeStoreClient store;
    Answers answers(store);
    // Users 10 to 19 get ten times their number, 100 to 190.
    for (uint64_t user = 10; user < 20; ++user)
        store.put_entry("day", user, static_cast<int64_t>(user) * 10); // user 19 first ... user 10 last
    // Five scores are above 145 (190, 180, 170, 160, 150), so the player stands sixth of eleven.
    // The ranges around the user are counted from there.
    store.put_entry("day", store.get_user_id(), 145);                  // 6th place
    const uint64_t h = find_board(store, answers, "day");
    EXPECT_EQ(store.get_entry_count(h), 11);
    EXPECT_EQ(store.get_entry_count(0), 0);

    // For GLOBAL, start and end are places on the board. For GLOBAL_AROUND_USER they are offsets
    // from the player's own place, so a negative start reaches above it.
    struct Case {
        LeaderboardDataRequest request;
        int64_t start;
        int64_t end;
        std::vector<int64_t> ranks;
    };
    // Around place 6, -2 to 2 gives places 4 to 8, and -10 to 0 would begin at -4 and is cut off
    // at 1. A global range of 10 to 100 is cut at the last place, 11, and one starting at 20 is
    // answered with an empty list.
    const Case cases[] = {
        {LeaderboardDataRequest::GLOBAL, 0, 3, {1, 2, 3}}, // rank 0 to 3: the first three places
        {LeaderboardDataRequest::GLOBAL, 1, 3, {1, 2, 3}},
        {LeaderboardDataRequest::GLOBAL, 10, 100, {10, 11}},
        {LeaderboardDataRequest::GLOBAL, 20, 30, {}},
        {LeaderboardDataRequest::GLOBAL_AROUND_USER, -2, 2, {4, 5, 6, 7, 8}},
        {LeaderboardDataRequest::GLOBAL_AROUND_USER, -10, 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        store.download_entries(h, c.request, c.start, c.end);
        store.run_callbacks();
        EXPECT_EQ(ranks_of(answers.downloads.back()), c.ranks) << c.start << ".." << c.end;
    }
    // User 999 has no entry and is left out instead of coming back as an empty row, so three users
    // asked for give two entries.
    store.download_entries_for_users(h, {store.get_user_id(), 12, 999});
    store.run_callbacks();
    const Array mine = answers.downloads.back();
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].as_dictionary().get("steam_id").as_int(), static_cast<int64_t>(store.get_user_id()));
    EXPECT_EQ(mine[0].as_dictionary().get("global_rank").as_int(), 6);
    EXPECT_EQ(mine[0].as_dictionary().get("score").as_int(), 145);
    // The rank is the place on the whole board, not in this short list: user 12 with 120 comes
    // after 190 to 130, which are seven, and after the player's 145.
    EXPECT_EQ(mine[1].as_dictionary().get("global_rank").as_int(), 9);
}

TEST(StoreClients, ServerClockAndPersonaNames) {
    FakeStoreClient store;
    store.set_server_time(1798675200);
    EXPECT_EQ(store.get_server_real_time(), 1798675200);
    // The clock replaces the time set above. A time before zero is reported as 0, the value the
    // absent client gives as well.
    store.set_clock([] { return -5.0; });
    EXPECT_EQ(store.get_server_real_time(), 0);
    store.set_persona_name("Me");
    store.set_user_name(42, "Other");
    EXPECT_EQ(store.get_friend_persona_name(store.get_user_id()), "Me");
    EXPECT_EQ(store.get_friend_persona_name(42), "Other");
    // A user without a known name gives an empty string.
    EXPECT_EQ(store.get_friend_persona_name(43), "");
    // The fake has no overlay to open and says so with false, yet the call is recorded, so tests
    // can check that it was asked for.
    EXPECT_FALSE(store.activate_overlay("achievements"));
    EXPECT_EQ(store.count("activate_overlay"), 1u);
}

TEST(LocalStore, KeepsEverythingInTheUserFolderAcrossRestarts) {
    // Declared before the stores so that it is destroyed after them: a local store may still write
    // when it ends, and the folder has to exist then.
    TempUserDir dir;
    {
        LocalStoreClient store;
        EXPECT_EQ(store.init(480).status, 0);
        // With no path given, the store puts its file in the user folder, which TempUserDir has
        // pointed at the temporary one.
        EXPECT_EQ(store.file_path(), dir.file("store.save"));
        Answers answers(store);
        store.set_stat_int("battles", 4);
        store.set_stat_float("damage", 12.0);
        store.set_achievement("legion");
        store.find_or_create_leaderboard("daily_score_2026_12_31", LeaderboardSortMethod::DESCENDING,
                                         LeaderboardDisplayType::NUMERIC);
        store.run_callbacks();
        store.upload_score(answers.found.back(), LeaderboardUploadMethod::KEEP_BEST, 77, {3});
        store.run_callbacks();
        EXPECT_TRUE(store.store_stats());
        // The new state is written under this name first and then renamed over the real file, so a
        // finished write leaves no such file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("store.save.tmp")));
    }
    // Shares nothing with the first store but the file, so whatever it knows was read back by
    // init.
    LocalStoreClient again;
    again.init(480);
    EXPECT_EQ(again.get_stat_int("battles"), 4);
    EXPECT_EQ(again.get_stat_float("damage"), 12.0);
    EXPECT_EQ(again.get_achievement("legion"), true);
    // The board is found by name, without a lookup and a pump, because it was loaded with the
    // file.
    const auto* board = again.find_board("daily_score_2026_12_31");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->entries.size(), 1u);
    EXPECT_EQ(board->entries[0].score, 77);
    EXPECT_EQ(board->entries[0].details, std::vector<int32_t>{3});
}

TEST(LocalStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    TempUserDir dir;
    dir.write("store.save", "not a store file");
    LogCapture log;
    LocalStoreClient store;
    store.init(0);
    EXPECT_TRUE(log.has_warning("Local store file is damaged"));
    EXPECT_EQ(dir.read("store.save.corrupt"), "not a store file");
    EXPECT_TRUE(store.stats().is_empty());
    store.set_stat_int("battles", 1);
    EXPECT_TRUE(store.store_stats());
    // The write that follows creates a new store.save and must leave the copy set aside as it was.
    EXPECT_EQ(dir.read("store.save.corrupt"), "not a store file");
}

TEST(LocalStore, FailedWriteKeepsTheOldFileAndReportsFailure) {
    TempUserDir dir;
    LocalStoreClient store;
    store.init(0);
    store.set_stat_int("battles", 1);
    ASSERT_TRUE(store.store_stats());
    // The bytes of the last good write, to compare with after the failed one.
    const std::string before = dir.read("store.save");

    FaultInjectingFileSystem faults(FileSystem::real());
    // The current file system is shared by the whole program, so the old one is put back before
    // faults goes out of scope. The check in between is an EXPECT because a failing ASSERT would
    // return early and leave the pointer to a dead object.
    FileSystem* previous = FileSystem::set_current(&faults);
    // Fails the first rename, the step that would put the finished temporary file in place of the
    // old one. At that point the new state is written but store.save is untouched, so it has to
    // keep its old bytes.
    faults.fail_nth(FileSystem::Op::RENAME, 1, ERR_FILE_CANT_WRITE);
    store.set_stat_int("battles", 2);
    LogCapture log;
    EXPECT_FALSE(store.store_stats());
    FileSystem::set_current(previous);
    EXPECT_TRUE(log.has_error("Local store: could not write"));
    EXPECT_EQ(dir.read("store.save"), before);
    // The temporary file has to be removed after the failure too.
    EXPECT_FALSE(std::filesystem::exists(dir.file("store.save.tmp")));
}

// With a file writer (the game's save thread) a commit only hands the newest state over; the callers
// still learn of a failure: once a write has failed, commits and changed scores report false until a
// write succeeds again, and the failure and the recovery are each logged once.
TEST(LocalStore, WritesGoToTheWriterAndFailuresStillReachTheCallers) {
    TempUserDir dir;
    LocalStoreClient store;
    // One write handed over and not finished yet. Keeping done lets the test choose when the write
    // ends and with which result, as a slower thread would.
    struct Handed {
        std::string path;
        std::string bytes;
        LocalStoreClient::WriteDone done;
    };
    std::vector<Handed> handed;
    store.set_file_writer([&](std::string path, PackedByteArray bytes, LocalStoreClient::WriteDone done) {
        handed.push_back({std::move(path), std::string(bytes.begin(), bytes.end()), std::move(done)});
    });
    store.init(0);
    Answers answers(store);
    store.find_or_create_leaderboard("daily", LeaderboardSortMethod::DESCENDING,
                                     LeaderboardDisplayType::NUMERIC);
    store.run_callbacks();
    LogCapture log;
    for (int i = 1; i <= 3; ++i) {
        store.set_stat_int("battles", i);
        // The commit reports true although no write has finished: until a failure is known,
        // handing the state over counts as success.
        EXPECT_TRUE(store.store_stats());
    }
    // One write for each of the three commits, since each changed the statistic. Creating the
    // board beforehand handed nothing over.
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed.back().path, dir.file("store.save"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("store.save"))) << "nothing written by the store itself";
    // The newest state is what the writer got.
    std::vector<uint8_t> newest(handed.back().bytes.begin(), handed.back().bytes.end());
    const std::optional<Variant> decoded = decode_var(newest.data(), newest.size());
    ASSERT_TRUE(decoded && decoded->is_dictionary());
    EXPECT_EQ(decoded->as_dictionary().get("stats").as_dictionary().get("battles"), Variant(int64_t(3)));

    // The disk fills up: every later write fails, and the callers hear of it.
    for (Handed& h : handed)
        h.done(ERR_FILE_CANT_WRITE, "No space left on device (ERR_FILE_CANT_WRITE)");
    EXPECT_EQ(store.last_write_error(), ERR_FILE_CANT_WRITE);
    // Nothing was changed since the last commit, yet it must report false, because the state held
    // in memory is not on disk.
    EXPECT_FALSE(store.store_stats());
    store.upload_score(answers.found.back(), LeaderboardUploadMethod::KEEP_BEST, 40, {});
    store.run_callbacks();
    ASSERT_EQ(answers.uploads.size(), 1u);
    EXPECT_FALSE(answers.uploads.back().success);
    // Three writes were reported as failed, but only the first one changes the state from working
    // to failing, and that change is what gets logged.
    EXPECT_EQ(log.error_count(), 1u) << "one line for the failure, however many writes fail";
    EXPECT_TRUE(log.has_error("Local store: could not write " + dir.file("store.save") +
                              " (No space left on device (ERR_FILE_CANT_WRITE))"));
    // Room again: the next write goes through and the callers hear of that too.
    handed.back().done(OK, "");
    EXPECT_TRUE(store.store_stats());
    EXPECT_TRUE(log.contains(LogKind::PRINT, "is written again"));
}

// A damaged or oversized store file is kept aside and never writes over one kept before.
TEST(LocalStore, EveryDamagedFileIsKeptUnderItsOwnName) {
    TempUserDir dir;
    LogCapture log;
    dir.write("store.save", "first damaged file");
    // A temporary that lives for this one statement: init finds the damaged file and moves it
    // aside, which frees the name for the second damaged file.
    LocalStoreClient().init(0);
    dir.write("store.save", "second damaged file");
    LocalStoreClient().init(0);
    // The first copy gets the plain name and later ones a number, starting at 2, so the older copy
    // survives.
    EXPECT_EQ(dir.read("store.save.corrupt"), "first damaged file");
    EXPECT_EQ(dir.read("store.save.corrupt.2"), "second damaged file");
    // A sparse file far past what a store holds is refused before it is read.
    dir.write("store.save", "");
    // 2 << 30 bytes is 2 GB, far past the 32 MB limit. The shift is done in uintmax_t because the
    // result does not fit a 32-bit int. Resizing sets the length without the test having to write
    // that much data.
    std::filesystem::resize_file(dir.file("store.save"), std::uintmax_t{2} << 30);
    LocalStoreClient big;
    big.init(0);
    EXPECT_TRUE(log.has_warning("larger than 32 MB"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("store.save.corrupt.3")));
    EXPECT_TRUE(big.stats().is_empty());
}

TEST(LocalStore, BadEntriesInTheFileAreSkipped) {
    // init is not called and the dictionary goes straight to from_dictionary, so no file has to be
    // prepared.
    LocalStoreClient store("unused");
    LogCapture log;
    Dictionary entry_ok{{"steam_id", int64_t(1)}, {"score", int64_t(5)}};
    // The user id is text instead of an integer, which makes the entry unusable although its score
    // is fine.
    Dictionary entry_bad{{"steam_id", "x"}, {"score", int64_t(5)}};
    store.from_dictionary(
        Dictionary{{"stats", Dictionary{{"a", int64_t(1)}, {"b", "text"}}},
                   {"achievements", Dictionary{{"x", true}, {"y", int64_t(1)}}},
                   {"leaderboards", Array{Dictionary{{"name", "day"},
                                                     {"sort", int64_t(2)},
                                                     {"display", int64_t(1)},
                                                     {"entries", Array{entry_ok, entry_bad}}},
                                          Dictionary{{"name", ""}}}}});
    EXPECT_EQ(store.stats().size(), 1);
    EXPECT_EQ(store.achievements().size(), 1);
    ASSERT_EQ(store.boards().size(), 1u);
    EXPECT_EQ(store.boards()[0].entries.size(), 1u);
    // One warning for each skipped item: the text statistic "b", the integer achievement "y", the
    // entry with the text id and the board with the empty name. The good neighbours of each are
    // kept.
    EXPECT_EQ(log.warning_count(), 4u);
}

namespace {

// A local store whose writes go to a list instead of the disk, with a clock the test moves.
struct PacedStore {
    double now = 100.0;
    std::vector<Dictionary> written;
    LocalStoreClient store; // last: its end writes what still waits into `written`

    // The clock and the writer capture this, so a PacedStore must stay where it was built. All
    // three settings are made before init.
    explicit PacedStore(double interval) {
        store.set_write_interval(interval);
        store.set_write_clock([this] { return now; });
        store.set_file_writer([this](std::string, PackedByteArray bytes, LocalStoreClient::WriteDone done) {
            std::vector<uint8_t> data(bytes.begin(), bytes.end());
            const std::optional<Variant> decoded = decode_var(data.data(), data.size());
            // Bytes that cannot be decoded are still added, as an empty dictionary, so the number
            // of writes stays right and the checks on the content fail instead.
            written.push_back(decoded ? decoded->as_dictionary() : Dictionary());
            // Reports success while the hand-over is still running, so no write is left open
            // between two steps of a test.
            done(OK, "");
        });
        store.init(0);
    }
    // Looks at the newest write only. Before the first write it gives an empty Variant, which
    // fails a comparison with a number instead of reading past an empty list.
    Variant written_stat(const char* name) const {
        return written.empty() ? Variant() : written.back().get("stats").as_dictionary().get(name);
    }
};

} // namespace

// A commit that changed nothing writes nothing, paced or not: neither a second commit, nor a statistic
// set to the value it has, nor an achievement set again.
TEST(LocalStore, ACommitThatChangedNothingWritesNothing) {
    TempUserDir dir;
    // 0.0 writes at each commit that has changes, 5.0 collects them. Each round builds a fresh
    // store.
    for (double interval : {0.0, 5.0}) {
        PacedStore s(interval);
        s.store.set_stat_int("battles", 3);
        s.store.set_achievement("legion");
        EXPECT_TRUE(s.store.store_stats()); // the achievement writes at once
        ASSERT_EQ(s.written.size(), 1u) << interval;
        // Twenty seconds of repeats, four times the longer interval, so a change wrongly noted by
        // a repeated set would come due and show up as a second write.
        for (int tick = 0; tick < 20; ++tick) {
            s.now += 1.0;
            s.store.set_stat_int("battles", 3);
            s.store.set_achievement("legion");
            EXPECT_TRUE(s.store.store_stats());
            s.store.run_callbacks();
        }
        EXPECT_EQ(s.written.size(), 1u) << "interval " << interval;
        EXPECT_FALSE(s.store.write_waiting());
    }
}

// Paced, the changes of several commits go out in one write once the oldest has waited the interval,
// whether the next commit or the pump finds the wait over.
TEST(LocalStore, PacedChangesAreWrittenTogetherOnceTheIntervalIsOver) {
    TempUserDir dir;
    PacedStore s(5.0);
    // The first change is made at 100.0, so the write is due at 105.0. The commit reports true
    // although the change only waits.
    s.store.set_stat_int("battles", 1);
    EXPECT_TRUE(s.store.store_stats());
    s.now += 2.0;
    // Made at 102.0, this change joins the waiting write and does not restart the wait; otherwise
    // nothing would go out before 107.0.
    s.store.set_stat_int("battles", 2);
    s.store.set_stat_float("damage", 7.5);
    EXPECT_TRUE(s.store.store_stats());
    s.now += 2.9; // 4.9 seconds after the first change
    s.store.run_callbacks();
    EXPECT_TRUE(s.written.empty());
    EXPECT_TRUE(s.store.write_waiting());
    s.now += 0.1;
    // The clock has reached 105.0, and the pump alone sends the write, with the latest value 2 and
    // not the 1 that started the wait.
    s.store.run_callbacks();
    ASSERT_EQ(s.written.size(), 1u);
    EXPECT_EQ(s.written_stat("battles"), Variant(int64_t(2)));
    EXPECT_EQ(s.written_stat("damage"), Variant(7.5));

    // The next change waits its own interval, counted from when it was made; the commit finds it over.
    s.now += 60.0;
    // Made at 165.0. The commit at 169.0 is too early, and the one at 170.0 is on time because the
    // five seconds count from the change, not from the first commit.
    s.store.set_stat_int("battles", 3);
    s.now += 4.0;
    EXPECT_TRUE(s.store.store_stats());
    EXPECT_EQ(s.written.size(), 1u);
    s.now += 1.0;
    EXPECT_TRUE(s.store.store_stats());
    ASSERT_EQ(s.written.size(), 2u);
    EXPECT_EQ(s.written_stat("battles"), Variant(int64_t(3)));

    // A change nobody committed is not written by the pump.
    s.store.set_stat_int("battles", 4);
    s.now += 10.0;
    s.store.run_callbacks();
    // Ten seconds are twice the interval, so it is the missing commit that holds this change back,
    // not the time.
    EXPECT_EQ(s.written.size(), 2u);
}

// What the player must never lose is on disk at once: an unlock committed just before the game
// quits, a changed score, and at the store's end every change still waiting, committed or not.
TEST(LocalStore, AnUnlockAndEveryWaitingChangeAreOnDiskWhenTheGameQuits) {
    TempUserDir dir;
    {
        LocalStoreClient store;
        // An hour, so nothing in this test reaches the disk just because the interval ran out.
        store.set_write_interval(3600.0);
        store.init(0);
        Answers answers(store);
        store.set_stat_int("battles", 5);
        EXPECT_TRUE(store.store_stats());
        EXPECT_FALSE(std::filesystem::exists(dir.file("store.save"))) << "the statistic waits";
        store.set_achievement("legion");
        EXPECT_TRUE(store.store_stats());
        // A second store on the same file while the first is still open shows what would be left
        // if the game stopped at this moment.
        LocalStoreClient on_disk(dir.file("store.save"));
        on_disk.init(0);
        EXPECT_EQ(on_disk.get_achievement("legion"), true);
        // A write carries the whole state, so the unlock takes the waiting statistic along.
        EXPECT_EQ(on_disk.get_stat_int("battles"), 5) << "written with the unlock";

        store.find_or_create_leaderboard("daily", LeaderboardSortMethod::DESCENDING,
                                         LeaderboardDisplayType::NUMERIC);
        store.run_callbacks();
        // Neither a pump nor a commit follows before the file is read again, so the changed score
        // has to be on disk when upload_score returns, before its answer is delivered.
        store.upload_score(answers.found.back(), LeaderboardUploadMethod::KEEP_BEST, 90, {});
        LocalStoreClient scored(dir.file("store.save"));
        scored.init(0);
        ASSERT_NE(scored.find_board("daily"), nullptr);
        EXPECT_EQ(scored.find_board("daily")->entries.size(), 1u);

        store.set_stat_int("battles", 6); // never committed: the game quits right away
    }
    LocalStoreClient again;
    again.init(0);
    EXPECT_EQ(again.get_achievement("legion"), true);
    // Expects 6, not the 5 written earlier: the store's end wrote the change that was neither
    // committed nor due.
    EXPECT_EQ(again.get_stat_int("battles"), 6);
    EXPECT_EQ(again.find_board("daily")->entries.at(0).score, 90);
}
