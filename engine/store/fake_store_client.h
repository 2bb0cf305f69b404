#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/memory_store_client.h"

namespace engine {

// The in-memory store for tests: behaves like the memory store, counts every call and keeps the
// latest ones with their arguments, and lets a test switch presence, running, the start-up status, the
// statistics result, the server clock, failing commits and failing finds, and deliver answers of its own.
class FakeStoreClient : public MemoryStoreClient {
public:
    struct Call {
        std::string name;
        Array args;
    };

    std::string_view backend_name() const override { return "fake"; }

    void set_present(bool present) { present_ = present; }
    void set_running(bool running) { running_ = running; }
    void set_init_result(int64_t status, std::string text) {
        init_status_ = status;
        init_text_ = std::move(text);
    }
    void set_user_stats_result(int64_t result) { user_stats_result_ = result; }
    void set_user_id(uint64_t user_id) { user_id_ = user_id; }
    // A fixed server clock (Unix seconds).
    void set_server_time(int64_t unix_seconds);
    // The next commits answer failure.
    void set_fail_store(bool fail) { fail_store_ = fail; }
    // The next finds answer with handle 0.
    void set_fail_find(bool fail) { fail_find_ = fail; }
    // get_achievement answers "call failed".
    void set_fail_get_achievement(bool fail) { fail_get_achievement_ = fail; }
    // Sets or clears an achievement on the store's side, without recording a call.
    void set_store_achievement(std::string_view name, bool achieved);
    void set_store_stat(std::string_view name, const Variant& value);

    // Queues a download answer of the test's own making.
    void post_scores_downloaded(uint64_t handle, const Array& entries, std::string message = "");

    std::optional<bool> get_achievement(std::string_view name) const override;
    bool store_stats() override;
    void find_or_create_leaderboard(std::string_view name, LeaderboardSortMethod sort,
                                    LeaderboardDisplayType display) override;

    // --- What was asked ---------------------------------------------------------------------------
    // Every call is counted by its name; the last CALLS_KEPT calls of each name are kept with their
    // arguments (a whole game asks the same few things thousands of times).
    static constexpr size_t CALLS_KEPT = 64;
    // The kept calls of that name since the last clear_calls, oldest first.
    std::vector<Call> calls_named(std::string_view name) const;
    // How many calls of that name there were since the last clear_calls.
    size_t count(std::string_view name) const;
    void clear_calls() { calls_.clear(); }
    // The handle a board name has in this store, 0 when it does not exist.
    uint64_t handle_of(std::string_view board_name) const;

protected:
    bool records_calls() const override { return true; }
    void on_call(std::string_view name, const Array& args) const override;

private:
    struct CallsOfName {
        size_t count = 0;
        std::deque<Call> last;
    };
    mutable std::map<std::string, CallsOfName, std::less<>> calls_;
    bool fail_store_ = false;
    bool fail_find_ = false;
    bool fail_get_achievement_ = false;
};

} // namespace engine
