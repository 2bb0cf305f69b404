/*
 * Plays a store in memory and sends its slower answers as signals. Statistics and achievements are
 * answered directly, while requests, board finds, uploads and downloads queue their answer with
 * post, so it does not arrive inside the call. Changes to the kept state are reported through
 * state_changed and commits through persist, the two hooks by which a derived store saves. A
 * board's handle and an entry's rank are both positions plus one, so boards must keep their order
 * and entries must be sorted after a score changes.
 */
#include "engine/store/memory_store_client.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/os/time.h"

namespace engine {

MemoryStoreClient::MemoryStoreClient() : clock_([] { return Time::unix_time(); }) {}

StoreInitResult MemoryStoreClient::init(int64_t app_id) {
    if (records_calls()) on_call("init", Array{app_id});
    app_id_ = app_id;
    return {init_status_, init_text_};
}

uint64_t MemoryStoreClient::get_user_id() const {
    // The rest of the class uses user_id_ itself, so an absent store still finds the player's rank
    // in downloads; upload_score checks present_ on its own.
    return present_ ? user_id_ : 0;
}

void MemoryStoreClient::request_user_stats(uint64_t user_id) {
    if (records_calls()) on_call("request_user_stats", Array{static_cast<int64_t>(user_id)});
    // The result is read when the answer is delivered, not when it is asked for, so a value set in
    // between is the one sent.
    post([this, user_id] { user_stats_received.emit(app_id_, user_stats_result_, user_id); });
}

void MemoryStoreClient::request_global_stats(int64_t history_days) {
    if (records_calls()) on_call("request_global_stats", Array{history_days});
    post([this] {
        // Set in the queued answer, so get_global_stat_int gives nothing until then, and before
        // the signal, so a listener can already read the values.
        global_stats_arrived_ = true;
        global_stats_received.emit(app_id_, RESULT_OK);
    });
}

std::optional<int64_t> MemoryStoreClient::get_stat_int(std::string_view name) const {
    const Variant* v = stats_.getptr(Variant(name));
    // Types are not converted: a statistic stored as a float reads as missing here.
    if (!v || !v->is_int()) return std::nullopt;
    return v->as_int();
}

std::optional<double> MemoryStoreClient::get_stat_float(std::string_view name) const {
    const Variant* v = stats_.getptr(Variant(name));
    if (!v || !v->is_float()) return std::nullopt;
    return v->as_float();
}

bool MemoryStoreClient::set_stat_int(std::string_view name, int64_t value) {
    if (records_calls()) on_call("set_stat_int", Array{Variant(name), value});
    const Variant* v = stats_.getptr(Variant(name));
    // A statistic keeps the type it was first stored with. Once "kills" holds an integer,
    // set_stat_float on it returns false.
    if (name.empty() || (v && !v->is_int())) return false;
    // Setting the same value succeeds without state_changed, so a later commit has nothing new to
    // write.
    if (v && v->as_int() == value) return true;
    stats_.set(Variant(name), value);
    state_changed(false);
    return true;
}

bool MemoryStoreClient::set_stat_float(std::string_view name, double value) {
    if (records_calls()) on_call("set_stat_float", Array{Variant(name), value});
    const Variant* v = stats_.getptr(Variant(name));
    // NaN has to be refused here, as it equals nothing, not even itself, and would pass the test
    // for an unchanged value below as a change each time.
    if (name.empty() || !std::isfinite(value) || (v && !v->is_float())) return false;
    if (v && v->as_float() == value) return true;
    stats_.set(Variant(name), value);
    state_changed(false);
    return true;
}

std::optional<int64_t> MemoryStoreClient::get_global_stat_int(std::string_view name) const {
    if (!global_stats_arrived_) return std::nullopt;
    // The player's own statistics stand in for the global totals.
    const Variant* v = stats_.getptr(Variant(name));
    if (!v) return std::nullopt;
    return v->as_int();
}

std::optional<bool> MemoryStoreClient::get_achievement(std::string_view name) const {
    if (records_calls()) on_call("get_achievement", Array{Variant(name)});
    if (name.empty()) return std::nullopt;
    // An unknown name reads as false, not as a failed call; only an empty name gives nullopt.
    return achievements_.get(Variant(name), false).as_bool();
}

bool MemoryStoreClient::set_achievement(std::string_view name) {
    if (records_calls()) on_call("set_achievement", Array{Variant(name)});
    if (name.empty()) return false;
    if (achievements_.get(Variant(name), false).as_bool()) return true;
    achievements_.set(Variant(name), true);
    // Marked urgent, so a store that paces its writes does not hold this one back at the next
    // commit.
    state_changed(true);
    return true;
}

bool MemoryStoreClient::clear_achievement(std::string_view name) {
    if (records_calls()) on_call("clear_achievement", Array{Variant(name)});
    if (name.empty()) return false;
    // The pointer tells a missing name from one stored as false. A missing one is stored as false
    // and counts as a change; clearing it again returns early.
    const Variant* had = achievements_.getptr(Variant(name));
    if (had && !had->as_bool()) return true;
    achievements_.set(Variant(name), false);
    state_changed(true);
    return true;
}

bool MemoryStoreClient::store_stats() {
    if (records_calls()) on_call("store_stats", Array{});
    return persist();
}

void MemoryStoreClient::find_or_create_leaderboard(std::string_view name, LeaderboardSortMethod sort,
                                                   LeaderboardDisplayType display) {
    if (records_calls())
        on_call("find_or_create_leaderboard",
                Array{Variant(name), static_cast<int64_t>(sort), static_cast<int64_t>(display)});
    std::string board_name(name);
    if (board_name.empty()) {
        post([this, board_name] { leaderboard_found.emit(0, false, board_name); });
        return;
    }
    // The board is made during the call, before the answer is sent. If it exists already, the sort
    // and display asked for are ignored.
    board_named(board_name, sort, display);
    // The name is captured as a string, since the caller's view may be gone by then, and the
    // handle is looked up at delivery.
    post([this, board_name] {
        uint64_t handle = 0;
        for (size_t i = 0; i < boards_.size(); ++i)
            if (boards_[i].name == board_name) handle = i + 1;
        leaderboard_found.emit(handle, handle != 0, board_name);
    });
}

void MemoryStoreClient::upload_score(uint64_t handle, LeaderboardUploadMethod method, int64_t score,
                                     const std::vector<int32_t>& details) {
    if (records_calls())
        on_call("upload_score", Array{static_cast<int64_t>(handle), static_cast<int64_t>(method), score});
    Board* board = board_by_handle(handle);
    if (!board || !present_) {
        post([this, handle, score] { score_uploaded.emit(false, handle, score, false, 0, 0); });
        return;
    }
    // Must be taken before the entry is touched; 0 means the player had no entry.
    const int64_t previous_rank = rank_of(*board, user_id_);
    auto it = std::find_if(board->entries.begin(), board->entries.end(),
                           [&](const Entry& e) { return e.user_id == user_id_; });
    bool changed = true;
    if (it == board->entries.end()) {
        board->entries.push_back({user_id_, score, details});
    } else if (method == LeaderboardUploadMethod::KEEP_BEST && !better(*board, score, it->score)) {
        // An equal score is not better. On a descending board holding 100, uploading 100 or 90
        // leaves the score and its details as they were.
        changed = false;
    } else {
        // Reached with a better score, or with any score when the method is not KEEP_BEST, so a
        // worse one can replace a better one.
        it->score = score;
        it->details = details;
    }
    // Sorting moves entries, so the iterator must not be used after this, and the new rank can
    // only be read now.
    sort_entries(*board);
    const int64_t new_rank = rank_of(*board, user_id_);
    if (changed) state_changed(true);
    // persist comes after state_changed, or it would find nothing to write. An upload that changed
    // nothing reports success without a commit.
    const bool saved = !changed || persist();
    post([this, saved, handle, score, changed, new_rank, previous_rank] {
        score_uploaded.emit(saved, handle, score, changed, new_rank, previous_rank);
    });
}

void MemoryStoreClient::download_entries(uint64_t handle, LeaderboardDataRequest request, int64_t range_start,
                                         int64_t range_end) {
    if (records_calls())
        on_call("download_entries",
                Array{static_cast<int64_t>(handle), static_cast<int64_t>(request), range_start, range_end});
    const Board* board = board_by_handle(handle);
    Array entries;
    if (board) {
        switch (request) {
            case LeaderboardDataRequest::GLOBAL:
                entries = entries_of(*board, std::max<int64_t>(range_start, 1), range_end);
                break;
            case LeaderboardDataRequest::GLOBAL_AROUND_USER: {
                const int64_t rank = rank_of(*board, user_id_);
                // The range is relative to the player's rank: at rank 5, -2 to 2 gives ranks 3 to
                // 7; at rank 1 it gives 1 to 3. Without an entry the list stays empty.
                if (rank > 0 && range_start <= range_end)
                    entries = entries_of(*board, std::max<int64_t>(rank + range_start, 1), rank + range_end);
                break;
            }
            case LeaderboardDataRequest::FRIENDS:
            case LeaderboardDataRequest::USERS: {
                const int64_t rank = rank_of(*board, user_id_);
                // Both requests return just the player's own entry, whatever the range.
                if (rank > 0) entries = entries_of(*board, rank, rank);
                break;
            }
        }
    }
    // An unknown handle is answered too, with an empty list. The entries are gathered at the call,
    // so an upload made before delivery does not show in them.
    post([this, handle, entries] { scores_downloaded.emit("", handle, entries); });
}

void MemoryStoreClient::download_entries_for_users(uint64_t handle, const std::vector<uint64_t>& users) {
    Array user_list;
    for (uint64_t u : users)
        user_list.push_back(static_cast<int64_t>(u));
    if (records_calls())
        on_call("download_entries_for_users", Array{static_cast<int64_t>(handle), user_list});
    const Board* board = board_by_handle(handle);
    Array entries;
    if (board) {
        // Walking the board instead of the user list gives the result in rank order, names a user
        // listed twice once, and leaves out users without an entry.
        for (size_t i = 0; i < board->entries.size(); ++i)
            if (std::find(users.begin(), users.end(), board->entries[i].user_id) != users.end())
                entries.push_back(entry_dictionary(board->entries[i], static_cast<int64_t>(i) + 1));
    }
    post([this, handle, entries] { scores_downloaded.emit("", handle, entries); });
}

int64_t MemoryStoreClient::get_entry_count(uint64_t handle) const {
    if (records_calls()) on_call("get_entry_count", Array{static_cast<int64_t>(handle)});
    const Board* board = board_by_handle(handle);
    return board ? static_cast<int64_t>(board->entries.size()) : 0;
}

int64_t MemoryStoreClient::get_server_real_time() const {
    const double now = clock_ ? clock_() : 0.0;
    // A missing clock, NaN, an infinity and times up to zero all come out as 0.
    if (!std::isfinite(now) || now <= 0.0) return 0;
    // Converting a double too large for int64_t is undefined behaviour, so the value is capped a
    // little below the type's limit of about 9.22e18.
    if (now >= 9.0e18) return INT64_MAX;
    return static_cast<int64_t>(std::floor(now));
}

std::string MemoryStoreClient::get_persona_name() const {
    return persona_name_;
}

std::string MemoryStoreClient::get_friend_persona_name(uint64_t user_id) const {
    if (records_calls()) on_call("get_friend_persona_name", Array{static_cast<int64_t>(user_id)});
    // The player's own name wins over the table, so set_user_name with the player's id has no
    // effect here.
    if (user_id == user_id_) return persona_name_;
    auto it = user_names_.find(user_id);
    return it == user_names_.end() ? std::string() : it->second;
}

bool MemoryStoreClient::activate_overlay(std::string_view dialog) {
    if (records_calls()) on_call("activate_overlay", Array{Variant(dialog)});
    return false;
}

void MemoryStoreClient::set_clock(std::function<double()> clock) {
    clock_ = std::move(clock);
}

void MemoryStoreClient::set_user_name(uint64_t user_id, std::string name) {
    user_names_[user_id] = std::move(name);
}

void MemoryStoreClient::put_entry(std::string_view board_name, uint64_t user_id, int64_t score) {
    // These settings apply only if the board is new.
    Board& board =
        board_named(board_name, LeaderboardSortMethod::DESCENDING, LeaderboardDisplayType::NUMERIC);
    // Unlike an upload with KEEP_BEST, this replaces the score even with a worse one, and keeps
    // the details of an existing entry.
    auto it = std::find_if(board.entries.begin(), board.entries.end(),
                           [&](const Entry& e) { return e.user_id == user_id; });
    if (it == board.entries.end())
        board.entries.push_back({user_id, score, {}});
    else
        it->score = score;
    sort_entries(board);
    state_changed(false);
}

const MemoryStoreClient::Board* MemoryStoreClient::find_board(std::string_view name) const {
    for (const Board& b : boards_)
        if (b.name == name) return &b;
    return nullptr;
}

// Correct only while the entries are sorted. Equal scores get separate ranks: 50, 40, 40 rank 1, 2
// and 3. The answer 0 means no entry.
int64_t MemoryStoreClient::rank_of(const Board& board, uint64_t user_id) {
    for (size_t i = 0; i < board.entries.size(); ++i)
        if (board.entries[i].user_id == user_id) return static_cast<int64_t>(i) + 1;
    return 0;
}

MemoryStoreClient::Board* MemoryStoreClient::board_by_handle(uint64_t handle) {
    // With two boards, handles 1 and 2 are valid, and 0 and 3 give null. Zero must be caught
    // first, since 0 - 1 wraps round in an unsigned type.
    if (handle == 0 || handle > boards_.size()) return nullptr;
    return &boards_[handle - 1];
}

const MemoryStoreClient::Board* MemoryStoreClient::board_by_handle(uint64_t handle) const {
    if (handle == 0 || handle > boards_.size()) return nullptr;
    return &boards_[handle - 1];
}

MemoryStoreClient::Board& MemoryStoreClient::board_named(std::string_view name, LeaderboardSortMethod sort,
                                                         LeaderboardDisplayType display) {
    for (Board& b : boards_)
        if (b.name == name) return b;
    // New boards go at the end, which leaves the handles already given out unchanged.
    boards_.push_back(Board{std::string(name), sort, display, {}});
    state_changed(false);
    return boards_.back();
}

// The comparison is strict, as the sort needs, so neither of two equal scores is better.
bool MemoryStoreClient::better(const Board& board, int64_t a, int64_t b) {
    return board.sort == LeaderboardSortMethod::ASCENDING ? a < b : a > b;
}

void MemoryStoreClient::sort_entries(Board& board) {
    // A stable sort keeps tied entries in their present order, so a new entry, appended before
    // sorting, ranks behind older ones with the same score.
    std::stable_sort(board.entries.begin(), board.entries.end(),
                     [&](const Entry& x, const Entry& y) { return better(board, x.score, y.score); });
}

Array MemoryStoreClient::entries_of(const Board& board, int64_t first_rank, int64_t last_rank) const {
    Array out;
    const int64_t count = static_cast<int64_t>(board.entries.size());
    // Both ends are held to the board: with 3 entries, ranks 2 to 10 give 2 and 3. A first rank
    // past the last gives an empty list.
    for (int64_t rank = std::max<int64_t>(first_rank, 1); rank <= std::min(last_rank, count); ++rank)
        out.push_back(entry_dictionary(board.entries[static_cast<size_t>(rank - 1)], rank));
    return out;
}

Dictionary MemoryStoreClient::entry_dictionary(const Entry& entry, int64_t rank) {
    Array details;
    for (int32_t d : entry.details)
        details.push_back(static_cast<int64_t>(d));
    Dictionary d;
    // The id is stored as a signed number, so one above INT64_MAX appears negative; casting it
    // back to uint64_t restores it.
    d.set(ENTRY_USER_ID, static_cast<int64_t>(entry.user_id));
    d.set(ENTRY_GLOBAL_RANK, rank);
    d.set(ENTRY_SCORE, entry.score);
    d.set(ENTRY_DETAILS, details);
    return d;
}

} // namespace engine
