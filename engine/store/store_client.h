#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

// The game's link to a store platform: user and global statistics, achievements, leaderboards, the
// server clock and the player's persona name. Requests that the platform answers later (statistics
// arrival, leaderboard finds, uploads, downloads) are queued and delivered only inside
// run_callbacks(), which the game pumps once per frame on the main thread, so a handler never runs in
// the middle of another store call. Backends: "absent" (no client at all), "local" (everything kept in
// a file of the user folder) and "fake" (in memory, recording every call, for tests).

namespace engine {

enum class LeaderboardSortMethod : int64_t { NONE = 0, ASCENDING = 1, DESCENDING = 2 };
enum class LeaderboardDisplayType : int64_t {
    NONE = 0,
    NUMERIC = 1,
    TIME_SECONDS = 2,
    TIME_MILLISECONDS = 3
};
enum class LeaderboardUploadMethod : int64_t { NONE = 0, KEEP_BEST = 1, FORCE_UPDATE = 2 };
enum class LeaderboardDataRequest : int64_t { GLOBAL = 0, GLOBAL_AROUND_USER = 1, FRIENDS = 2, USERS = 3 };

struct StoreInitResult {
    int64_t status = -1; // 0 = success
    std::string text;
};

class StoreClient {
public:
    // Result codes of the statistics answers.
    static constexpr int64_t RESULT_OK = 1;
    static constexpr int64_t RESULT_FAIL = 2;
    // Keys of one entry of scores_downloaded.
    static constexpr std::string_view ENTRY_USER_ID = "steam_id";
    static constexpr std::string_view ENTRY_GLOBAL_RANK = "global_rank";
    static constexpr std::string_view ENTRY_SCORE = "score";
    static constexpr std::string_view ENTRY_DETAILS = "details";

    StoreClient() = default;
    virtual ~StoreClient() = default;
    StoreClient(const StoreClient&) = delete;
    StoreClient& operator=(const StoreClient&) = delete;

    // The backend's name ("absent", "local", "fake").
    virtual std::string_view backend_name() const = 0;

    // --- Presence and start-up ------------------------------------------------------------------
    // The client library answers at all.
    virtual bool is_present() const = 0;
    // The client program runs.
    virtual bool is_running() const = 0;
    // Starts the client for the application; status 0 is success.
    virtual StoreInitResult init(int64_t app_id) = 0;
    virtual uint64_t get_user_id() const = 0;
    // Delivers the answers queued before this call (answers queued by their handlers wait for the
    // next pump).
    void run_callbacks();
    // Answers waiting for the next pump.
    size_t pending_callback_count() const { return queue_.size(); }
    // Makes durable at once what a backend keeps waiting to be written (the game calls it as it
    // quits); nothing for a backend that waits for nothing.
    virtual void flush() {}

    // --- Statistics -----------------------------------------------------------------------------
    // Answered by user_stats_received.
    virtual void request_user_stats(uint64_t user_id) = 0;
    // Answered by global_stats_received.
    virtual void request_global_stats(int64_t history_days) = 0;
    // nullopt when the statistic is unknown or of the other kind.
    virtual std::optional<int64_t> get_stat_int(std::string_view name) const = 0;
    virtual std::optional<double> get_stat_float(std::string_view name) const = 0;
    virtual bool set_stat_int(std::string_view name, int64_t value) = 0;
    virtual bool set_stat_float(std::string_view name, double value) = 0;
    // Global total of a statistic, once the global statistics have arrived.
    virtual std::optional<int64_t> get_global_stat_int(std::string_view name) const = 0;

    // --- Achievements ---------------------------------------------------------------------------
    // nullopt when the call failed; otherwise whether the achievement is set.
    virtual std::optional<bool> get_achievement(std::string_view name) const = 0;
    virtual bool set_achievement(std::string_view name) = 0;
    virtual bool clear_achievement(std::string_view name) = 0;
    // Commits statistics and achievements; false on failure.
    virtual bool store_stats() = 0;

    // --- Leaderboards ---------------------------------------------------------------------------
    // Answered by leaderboard_found (handle 0 when it could not be had).
    virtual void find_or_create_leaderboard(std::string_view name, LeaderboardSortMethod sort,
                                            LeaderboardDisplayType display) = 0;
    // Answered by score_uploaded.
    virtual void upload_score(uint64_t handle, LeaderboardUploadMethod method, int64_t score,
                              const std::vector<int32_t>& details) = 0;
    // GLOBAL: the places range_start..range_end (first place is 1, both ends included);
    // GLOBAL_AROUND_USER: offsets around the user's place (range_start <= 0 <= range_end).
    // Answered by scores_downloaded.
    virtual void download_entries(uint64_t handle, LeaderboardDataRequest request, int64_t range_start,
                                  int64_t range_end) = 0;
    virtual void download_entries_for_users(uint64_t handle, const std::vector<uint64_t>& users) = 0;
    virtual int64_t get_entry_count(uint64_t handle) const = 0;

    // --- Other ----------------------------------------------------------------------------------
    // The server clock in Unix seconds (0 when it cannot be had).
    virtual int64_t get_server_real_time() const = 0;
    virtual std::string get_persona_name() const = 0;
    virtual std::string get_friend_persona_name(uint64_t user_id) const = 0;
    // Opens the client's overlay on a page; false when there is none.
    virtual bool activate_overlay(std::string_view dialog) = 0;

    // --- Answers (emitted only from run_callbacks) ----------------------------------------------
    Signal<int64_t /*game*/, int64_t /*result*/, uint64_t /*user*/> user_stats_received;
    Signal<int64_t /*game*/, int64_t /*result*/> global_stats_received;
    Signal<uint64_t /*handle*/, bool /*found*/, std::string /*name*/> leaderboard_found;
    Signal<bool /*success*/, uint64_t /*handle*/, int64_t /*score*/, bool /*changed*/, int64_t /*rank_new*/,
           int64_t /*rank_previous*/>
        score_uploaded;
    // Each entry a Dictionary with ENTRY_USER_ID, ENTRY_GLOBAL_RANK, ENTRY_SCORE and ENTRY_DETAILS.
    Signal<std::string /*message*/, uint64_t /*handle*/, Array /*entries*/> scores_downloaded;

protected:
    // Queues an answer for the next run_callbacks.
    void post(std::function<void()> answer);
    // Runs at the start of every pump, before the answers: a backend's own periodic work.
    virtual void on_pump() {}

private:
    std::vector<std::function<void()>> queue_;
};

// The application identifier the build was configured with (STORE_APP_ID); 0 when unset or not a
// number.
int64_t store_app_id();

} // namespace engine
