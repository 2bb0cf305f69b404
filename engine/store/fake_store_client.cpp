/*
 * Lets a test make the memory store's answers fail and records what was asked of it. The base
 * methods report their calls through on_call, which files them by name in calls_. An override that
 * skips the base must therefore call on_call itself, and one that goes through it must not, or the
 * call would count twice. The setters for the store's side write the base's containers directly,
 * so they mark no change to be written.
 */
#include "engine/store/fake_store_client.h"

#include <utility>

namespace engine {

void FakeStoreClient::set_server_time(int64_t unix_seconds) {
    set_clock([unix_seconds] { return static_cast<double>(unix_seconds); });
}

void FakeStoreClient::set_store_achievement(std::string_view name, bool achieved) {
    achievements_.set(Variant(name), achieved);
}

void FakeStoreClient::set_store_stat(std::string_view name, const Variant& value) {
    stats_.set(Variant(name), value);
}

void FakeStoreClient::post_scores_downloaded(uint64_t handle, const Array& entries, std::string message) {
    post([this, handle, entries, message = std::move(message)] {
        scores_downloaded.emit(message, handle, entries);
    });
}

std::optional<bool> FakeStoreClient::get_achievement(std::string_view name) const {
    if (fail_get_achievement_) {
        if (records_calls()) on_call("get_achievement", Array{Variant(name)});
        return std::nullopt;
    }
    return MemoryStoreClient::get_achievement(name);
}

bool FakeStoreClient::store_stats() {
    // The base runs even when failure is to be reported, so the call is still counted and persist
    // still happens.
    const bool ok = MemoryStoreClient::store_stats();
    return ok && !fail_store_;
}

void FakeStoreClient::find_or_create_leaderboard(std::string_view name, LeaderboardSortMethod sort,
                                                 LeaderboardDisplayType display) {
    if (!fail_find_) {
        MemoryStoreClient::find_or_create_leaderboard(name, sort, display);
        return;
    }
    if (records_calls())
        on_call("find_or_create_leaderboard",
                Array{Variant(name), static_cast<int64_t>(sort), static_cast<int64_t>(display)});
    std::string board_name(name);
    post([this, board_name] { leaderboard_found.emit(0, false, board_name); });
}

std::vector<FakeStoreClient::Call> FakeStoreClient::calls_named(std::string_view name) const {
    const auto found = calls_.find(name);
    if (found == calls_.end()) return {};
    return {found->second.last.begin(), found->second.last.end()};
}

size_t FakeStoreClient::count(std::string_view name) const {
    const auto found = calls_.find(name);
    return found == calls_.end() ? 0 : found->second.count;
}

uint64_t FakeStoreClient::handle_of(std::string_view board_name) const {
    // Handles are positions plus one, as in the base: the second board has handle 2, and 0 stays
    // free for "none".
    for (size_t i = 0; i < boards_.size(); ++i)
        if (boards_[i].name == board_name) return i + 1;
    return 0;
}

void FakeStoreClient::on_call(std::string_view name, const Array& args) const {
    auto found = calls_.find(name);
    if (found == calls_.end()) found = calls_.emplace(std::string(name), CallsOfName{}).first;
    CallsOfName& of_name = found->second;
    ++of_name.count;
    // The oldest call goes before the new one is added, while count runs on: after 70 calls count
    // is 70 and last holds calls 7 to 70.
    if (of_name.last.size() == CALLS_KEPT) of_name.last.pop_front();
    of_name.last.push_back({std::string(name), args});
}

} // namespace engine
