/*
 * Implements the StoreClient interface with fixed answers and no state, so code can call a client
 * without testing for a null one. Arguments are left unnamed because no result depends on them.
 */
#pragma once

#include "engine/store/store_client.h"

namespace engine {

// No store client on this machine: nothing is present, every request is ignored and never answered,
// every read comes back empty.
class AbsentStoreClient : public StoreClient {
public:
    std::string_view backend_name() const override { return "absent"; }

    bool is_present() const override { return false; }
    bool is_running() const override { return false; }
    // Fails for every id, with -1 as the code and a text that can be shown or logged.
    StoreInitResult init(int64_t) override { return {-1, "No store client."}; }
    uint64_t get_user_id() const override { return 0; }

    // Returns without a sign of failure, so code that waits for the stats has to look at
    // is_present() first.
    void request_user_stats(uint64_t) override {}
    void request_global_stats(int64_t) override {}
    // An empty optional keeps "unknown" apart from a stat whose value really is 0.
    std::optional<int64_t> get_stat_int(std::string_view) const override { return std::nullopt; }
    std::optional<double> get_stat_float(std::string_view) const override { return std::nullopt; }
    bool set_stat_int(std::string_view, int64_t) override { return false; }
    bool set_stat_float(std::string_view, double) override { return false; }
    std::optional<int64_t> get_global_stat_int(std::string_view) const override { return std::nullopt; }

    std::optional<bool> get_achievement(std::string_view) const override { return std::nullopt; }
    // The false results tell the caller that nothing was recorded.
    bool set_achievement(std::string_view) override { return false; }
    bool clear_achievement(std::string_view) override { return false; }
    bool store_stats() override { return false; }

    void find_or_create_leaderboard(std::string_view, LeaderboardSortMethod,
                                    LeaderboardDisplayType) override {}
    void upload_score(uint64_t, LeaderboardUploadMethod, int64_t, const std::vector<int32_t>&) override {}
    void download_entries(uint64_t, LeaderboardDataRequest, int64_t, int64_t) override {}
    void download_entries_for_users(uint64_t, const std::vector<uint64_t>&) override {}
    // Looks the same as a leaderboard without entries; the plain integer has no value set apart
    // for "unknown".
    int64_t get_entry_count(uint64_t) const override { return 0; }

    // 0 here means no server time, so it must not be used in date arithmetic.
    int64_t get_server_real_time() const override { return 0; }
    std::string get_persona_name() const override { return ""; }
    std::string get_friend_persona_name(uint64_t) const override { return ""; }
    bool activate_overlay(std::string_view) override { return false; }
};

} // namespace engine
