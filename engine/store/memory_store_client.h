#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/store/store_client.h"

namespace engine {

// A complete store kept in memory: statistics of either kind (a statistic exists once it has been
// set), achievements, leaderboards with ranked entries of several users, the server clock from the
// system's UTC clock. The local and the fake backends build on it.
class MemoryStoreClient : public StoreClient {
public:
    static constexpr uint64_t DEFAULT_USER_ID = 1;
    static constexpr std::string_view DEFAULT_PERSONA_NAME = "Player";

    struct Entry {
        uint64_t user_id = 0;
        int64_t score = 0;
        std::vector<int32_t> details;
    };
    struct Board {
        std::string name;
        LeaderboardSortMethod sort = LeaderboardSortMethod::DESCENDING;
        LeaderboardDisplayType display = LeaderboardDisplayType::NUMERIC;
        std::vector<Entry> entries; // best first
    };

    MemoryStoreClient();

    std::string_view backend_name() const override { return "memory"; }

    bool is_present() const override { return present_; }
    bool is_running() const override { return present_ && running_; }
    StoreInitResult init(int64_t app_id) override;
    uint64_t get_user_id() const override;

    void request_user_stats(uint64_t user_id) override;
    void request_global_stats(int64_t history_days) override;
    std::optional<int64_t> get_stat_int(std::string_view name) const override;
    std::optional<double> get_stat_float(std::string_view name) const override;
    bool set_stat_int(std::string_view name, int64_t value) override;
    bool set_stat_float(std::string_view name, double value) override;
    std::optional<int64_t> get_global_stat_int(std::string_view name) const override;

    std::optional<bool> get_achievement(std::string_view name) const override;
    bool set_achievement(std::string_view name) override;
    bool clear_achievement(std::string_view name) override;
    bool store_stats() override;

    void find_or_create_leaderboard(std::string_view name, LeaderboardSortMethod sort,
                                    LeaderboardDisplayType display) override;
    void upload_score(uint64_t handle, LeaderboardUploadMethod method, int64_t score,
                      const std::vector<int32_t>& details) override;
    void download_entries(uint64_t handle, LeaderboardDataRequest request, int64_t range_start,
                          int64_t range_end) override;
    void download_entries_for_users(uint64_t handle, const std::vector<uint64_t>& users) override;
    int64_t get_entry_count(uint64_t handle) const override;

    int64_t get_server_real_time() const override;
    std::string get_persona_name() const override;
    std::string get_friend_persona_name(uint64_t user_id) const override;
    bool activate_overlay(std::string_view dialog) override;

    // --- Direct access (the local file and tests) -----------------------------------------------
    // The clock behind get_server_real_time (Unix seconds); the system's UTC clock by default.
    void set_clock(std::function<double()> clock);
    void set_persona_name(std::string name) { persona_name_ = std::move(name); }
    // The name another user is shown with.
    void set_user_name(uint64_t user_id, std::string name);
    // Puts (or replaces) a user's score on a board, creating the board (descending, numeric).
    void put_entry(std::string_view board_name, uint64_t user_id, int64_t score);
    const Dictionary& stats() const { return stats_; }
    const Dictionary& achievements() const { return achievements_; }
    const std::vector<Board>& boards() const { return boards_; }
    const Board* find_board(std::string_view name) const;
    // 1-based place of the user on the board, 0 when absent.
    static int64_t rank_of(const Board& board, uint64_t user_id);

protected:
    // Every public operation reports itself here first (name and arguments) when records_calls() is
    // true; the fake records them. A store that records nothing makes no argument list.
    virtual bool records_calls() const { return false; }
    virtual void on_call(std::string_view /*name*/, const Array& /*args*/) const {}
    // Makes the state durable; false when that failed. The memory store has nothing to do.
    virtual bool persist() { return true; }
    // Told after every change of the state (a statistic set to another value, an achievement set or
    // cleared, a board made, a score changed); urgent for what the player must never lose (an
    // achievement, a changed score).
    virtual void state_changed(bool /*urgent*/) {}

    Board* board_by_handle(uint64_t handle);
    const Board* board_by_handle(uint64_t handle) const;
    Board& board_named(std::string_view name, LeaderboardSortMethod sort, LeaderboardDisplayType display);
    static bool better(const Board& board, int64_t a, int64_t b);
    static void sort_entries(Board& board);
    Array entries_of(const Board& board, int64_t first_rank, int64_t last_rank) const;
    static Dictionary entry_dictionary(const Entry& entry, int64_t rank);

    bool present_ = true;
    bool running_ = true;
    int64_t init_status_ = 0;
    std::string init_text_ = "OK";
    int64_t app_id_ = 0;
    int64_t user_stats_result_ = RESULT_OK;
    uint64_t user_id_ = DEFAULT_USER_ID;
    std::string persona_name_{DEFAULT_PERSONA_NAME};
    std::map<uint64_t, std::string> user_names_;
    Dictionary stats_;
    Dictionary achievements_;
    std::vector<Board> boards_;
    bool global_stats_arrived_ = false;
    std::function<double()> clock_;
};

} // namespace engine
