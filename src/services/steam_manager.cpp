/*
 * Keeps local copies of the player's statistics and achievements, exchanges them with the store
 * client, and runs the dated daily leaderboard. Requests to the store are answered later through
 * signals, which start() connects and _process pumps each frame. Statistic changes gather in a
 * pending dictionary until they are flushed. Leaderboard work needs a handle first: without one
 * the request is parked, the board is looked up, and _on_leaderboard_found resumes it. The daily
 * seed and the board name come from the same UTC date.
 */
#include "services/steam_manager.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/i18n/text_format.h"
#include "engine/i18n/translation_server.h"
#include "engine/store/absent_store_client.h"
#include "resources/connection_faults.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {
// Addition can overflow only when both operands have the same sign, so the sign of b tells which
// limit was passed: the maximum plus 1 stays the maximum, the minimum plus -1 stays the minimum.
int64_t saturating_add(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

// A finite real number as the nearest whole number, halves away from zero, saturated.
int64_t round_to_int(double value) {
    const double r = std::round(value);
    // The bound lies a little under 2^63 (about 9.223e18), because casting a double outside the
    // int64 range is undefined. NaN passes both tests, so callers must exclude it first.
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

} // namespace

// A null client is replaced by an AbsentStoreClient, so methods call client_ without a null test
// and ask is_present() instead. The clock defaults to the system's and can be replaced through
// set_system_clock.
SteamManager::SteamManager(std::unique_ptr<engine::StoreClient> client, std::shared_ptr<RNG> rng,
                           const engine::TranslationServer* translations)
    : Node("SteamManager"), app_id(engine::store_app_id()), achievements(default_achievements()),
      stats(default_stats()), global_stats(stats.duplicate(true)), developer_build(GameManager::DEBUG_MODE),
      client_(client ? std::move(client) : std::make_unique<engine::AbsentStoreClient>()),
      system_clock_([] { return engine::Time::unix_time(); }), rng_(std::move(rng)),
      translations_(translations) {
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process(true);
    auto timer = std::make_unique<engine::Timer>("StatFlushTimer");
    timer->set_wait_time(STAT_FLUSH_INTERVAL);
    timer->set_one_shot(false);
    timer->set_autostart(true);
    timer->set_clock(engine::Clock::ENGINE);
    timer->timeout.connect(this, &SteamManager::_on_stat_flush_timer_timeout);
    // The parent owns the timer from here on; stat_flush_timer is only a pointer to it.
    stat_flush_timer = add_child(std::move(timer));
}

SteamManager::~SteamManager() = default;

// The type given here, real or whole, is the lasting type of the statistic: set_statistic,
// load_steam_stats and fire_steam_stat all branch on the stored value's type and keep it.
Dictionary SteamManager::default_stats() {
    Dictionary d;
    for (const auto& def : STATISTICS)
        d.set(def.name, def.real ? Variant(0.0) : Variant(int64_t(0)));
    return d;
}

Dictionary SteamManager::default_achievements() {
    Dictionary d;
    for (std::string_view name : ACHIEVEMENT_NAMES)
        d.set(name, false);
    return d;
}

void SteamManager::_enter_tree() {
    start();
}

void SteamManager::_exit_tree() {
    // What the store keeps waiting goes to disk while the save service is still there to write it.
    client_->flush();
}

// Store answers, such as user statistics and leaderboard handles, arrive while the callbacks run,
// so their handlers are called from here.
void SteamManager::_process(double) {
    if (client_->is_present()) client_->run_callbacks();
}

// The guard keeps the signals from being connected twice when the node enters the tree again. A
// client that is present but not running is not initialised, yet its leaderboard signals are still
// connected.
void SteamManager::start() {
    if (started_) return;
    started_ = true;
    if (!client_->is_present()) return;
    if (client_->is_running()) {
        const engine::StoreInitResult answer = client_->init(app_id);
        Dictionary whole{{"status", answer.status}, {"verbal", answer.text}};
        engine::print("Did Steam initialize?: {}", Variant(whole).stringify());
        current_init_state = answer.status;
        steam_id = static_cast<int64_t>(client_->get_user_id());
        // The handlers are connected before the request goes out, so its answer cannot arrive
        // unheard. The user id is read first because the request needs it.
        client_->user_stats_received.connect(this, &SteamManager::_on_user_stats_received);
        client_->global_stats_received.connect(this, &SteamManager::_on_global_stats_received);
        client_->request_user_stats(static_cast<uint64_t>(steam_id));
    }
    client_->leaderboard_found.connect(this, [this](uint64_t handle, bool found, std::string name) {
        _on_leaderboard_found(handle, found, name);
    });
    client_->score_uploaded.connect(this, &SteamManager::_on_score_uploaded);
    client_->scores_downloaded.connect(this, [this](std::string message, uint64_t handle, Array entries) {
        _on_scores_downloaded(message, handle, entries);
    });
}

// Tells that calls can be made to the client. It does not look at the init result; is_steam_ready
// also requires status 0.
bool SteamManager::has_client() const {
    return client_->is_present() && client_->is_running();
}

bool SteamManager::is_steam_ready() const {
    return client_->is_present() && client_->is_running() && current_init_state == 0;
}

// --- Statistics -------------------------------------------------------------------------------------

bool SteamManager::StatSlot::holds(std::string_view text) const {
    return text.size() == size && std::memcmp(text.data(), name, size) == 0;
}

// Caches where each statistic lives, so frequent hits skip the dictionary lookup. The slots hold
// raw pointers into stats, which hold good just as long as its layout does; a new layout version
// therefore discards them all.
SteamManager::StatSlot* SteamManager::_stat_slot(std::string_view name) {
    if (const uint64_t layout = stats.layout_version(); layout != stat_slots_layout_) {
        stat_slots_layout_ = layout;
        stat_slots_used_ = 0;
    }
    for (size_t i = 0; i < stat_slots_used_; ++i)
        if (stat_slots_[i].holds(name)) return &stat_slots_[i];
    // With all slots taken or a name too long for the slot's buffer, null is returned and the
    // caller looks the statistic up itself. Null thus does not mean that the statistic is unknown.
    if (stat_slots_used_ == STAT_SLOTS || name.size() > StatSlot::MAX_NAME) return nullptr;
    auto* local = const_cast<Variant*>(stats.find_text(name));
    if (local == nullptr) return nullptr;
    StatSlot& slot = stat_slots_[stat_slots_used_++];
    // The text is copied without a terminating zero, since the caller's view may not outlive the
    // call; holds() compares by the stored size.
    std::memcpy(slot.name, name.data(), name.size());
    slot.size = name.size();
    slot.local = local;
    // Where the value waits for upload is not known yet; set_statistic finds it and stores it
    // here.
    slot.pending = nullptr;
    slot.pending_layout = 0;
    return &slot;
}

// Adds to a statistic when agg is set, otherwise replaces it, and queues the resulting total for
// upload. Because the total is queued and not the change, repeated hits collapse into one entry:
// 10, then +3 and +4, leaves 17 waiting.
void SteamManager::set_statistic(std::string_view this_stat, const Variant& new_value, bool agg) {
    // `stats` holds exactly the known statistics (found by their texts, once while its layout holds:
    // counted on every hit).
    StatSlot* slot = _stat_slot(this_stat);
    auto* local = slot != nullptr ? slot->local : const_cast<Variant*>(stats.find_text(this_stat));
    if (!local) {
        engine::print("{}{}", MSG_UNKNOWN_STATISTIC, this_stat);
        return;
    }
    if (local->is_float()) {
        const double value = new_value.as_float();
        // One NaN or infinity added to the total would stay in it for good, so such input is
        // refused before anything changes.
        if (!std::isfinite(value)) {
            engine::push_warning("Statistic {} ignores a value that is not a finite number.", this_stat);
            return;
        }
        if (agg) {
            *local = local->as_float() + value;
        } else {
            // Replacing a value by itself ends here, so it queues no upload.
            if (local->as_float() == value) return;
            *local = value;
        }
    } else {
        int64_t value = 0;
        if (new_value.is_float()) {
            if (!std::isfinite(new_value.as_float())) {
                engine::push_warning("Statistic {} ignores a value that is not a finite number.", this_stat);
                return;
            }
            // A real value meant for a whole-number statistic is rounded before it is added: three
            // additions of 0.4 add 0, not 1.
            value = round_to_int(new_value.as_float());
        } else {
            value = new_value.as_int();
        }
        if (agg) {
            *local = saturating_add(local->as_int(), value);
        } else {
            if (local->as_int() == value) return;
            *local = value;
        }
    }
    Variant* pending = nullptr;
    // The pointer into the pending dictionary is reused only under the layout version it was found
    // in. Otherwise the name is looked up again and the answer is remembered, even if it is null,
    // which means not queued yet.
    if (slot != nullptr && slot->pending_layout == pending_stat_flush.layout_version()) {
        pending = slot->pending;
    } else {
        pending = const_cast<Variant*>(pending_stat_flush.find_text(this_stat));
        if (slot != nullptr) {
            slot->pending = pending;
            slot->pending_layout = pending_stat_flush.layout_version();
        }
    }
    if (pending != nullptr)
        *pending = *local;
    else
        pending_stat_flush.set(this_stat, *local);
}

// Hands the waiting totals to the client. Without a running client they stay queued for a later
// flush, so nothing is lost meanwhile. This only sets the values; store_steam_data is what asks
// the client to store them.
void SteamManager::flush_pending_stats() {
    if (pending_stat_flush.is_empty()) return;
    if (!has_client()) return;
    for (auto [name, value] : pending_stat_flush) {
        const std::string stat = name.as_string();
        if (value.is_int())
            client_->set_stat_int(stat, value.as_int());
        else
            client_->set_stat_float(stat, std::round(value.as_float()));
    }
    // The same statistics change again before the next upload: their room is kept.
    pending_stat_flush.clear_keeping_storage();
}

void SteamManager::store_steam_data() {
    if (!has_client()) return;
    if (!client_->store_stats()) engine::print("{}", MSG_STORE_FAILED);
}

// Merges by taking the larger value, so progress counted before the answer arrived is not
// overwritten: local 12 and remote 40 give 40, local 12 and remote 5 stay 12. A statistic the
// store has no answer for keeps its local value.
void SteamManager::load_steam_stats() {
    if (!user_stats_arrived_) {
        engine::print("{}", MSG_STATS_NOT_LOADED);
        return;
    }
    for (const auto& def : STATISTICS) {
        Variant* local = stats.getptr(Variant(def.name));
        if (!local) continue;
        if (local->is_float()) {
            const std::optional<double> remote = client_->get_stat_float(def.name);
            if (remote && std::isfinite(*remote) && *remote > local->as_float()) *local = *remote;
        } else {
            const std::optional<int64_t> remote = client_->get_stat_int(def.name);
            if (remote && *remote > local->as_int()) *local = *remote;
        }
    }
    engine::print("Steam statistics loaded: {}", Variant(stats).stringify());
}

// The direct route for a single statistic: it adds, sends and stores at once instead of waiting in
// the pending dictionary. It works only after the user statistics have arrived.
void SteamManager::fire_steam_stat(std::string_view stat, int64_t value) {
    if (!user_stats_arrived_) {
        engine::print("{} {}", MSG_STAT_NOT_READY, stat);
        return;
    }
    Variant* local = stats.getptr(Variant(stat));
    if (!local) {
        engine::print("{} {}", MSG_UNKNOWN_STAT, stat);
        return;
    }
    // Tested before the sum is changed, so a call without a running client leaves the local value
    // as it was.
    if (!has_client()) return;
    if (local->is_float())
        *local = local->as_float() + static_cast<double>(value);
    else
        *local = saturating_add(local->as_int(), value);
    const int64_t as_int = local->is_float() ? round_to_int(local->as_float()) : local->as_int();
    const bool validated = client_->set_stat_int(stat, as_int);
    engine::print("Steam stat: {} validated: {}", stat, validated);
    store_steam_data();
}

// --- Achievements -------------------------------------------------------------------------------

void SteamManager::get_achievement(std::string_view value) {
    // A missing answer and an answer of "not achieved" are both recorded as false, and so is the
    // absence of a client.
    bool achieved = false;
    if (client_->is_present()) {
        const std::optional<bool> answer = client_->get_achievement(value);
        achieved = answer.has_value() && *answer;
    }
    achievements.set(value, achieved);
}

// Unlocks an achievement and stores it at once. The local flag is set on the first call, so later
// calls take the second path below and usually send nothing.
void SteamManager::fire_steam_achievement(std::string_view value) {
    // Without any client this is silent, like every other store call.
    if (!client_->is_present()) return;
    if (!user_stats_arrived_) {
        engine::print("{} {}", MSG_ACH_NOT_READY, value);
        return;
    }
    if (!client_->is_running()) return;
    if (!achievements.get(value, false).as_bool()) {
        achievements.set(value, true);
        client_->set_achievement(value);
        store_steam_data();
        return;
    }
    // Already marked here, so the store is asked whether it agrees. Only a definite "no" sends the
    // unlock again; no answer at all is left alone.
    const std::optional<bool> answer = client_->get_achievement(value);
    if (answer.has_value() && !*answer) {
        client_->set_achievement(value);
        store_steam_data();
    }
}

void SteamManager::_on_user_stats_received(int64_t game, int64_t result, uint64_t) {
    // The player's user id stays out of the log.
    engine::print("Got Steam Stats! game={} result={}", game, result);
    // Set before the calls below, because load_steam_stats refuses to run until this flag is true.
    user_stats_arrived_ = true;
    for (std::string_view name : ACHIEVEMENT_NAMES)
        get_achievement(name);
    load_steam_stats();
    // Global totals are requested only in a developer build; elsewhere global_stats keeps its
    // zeros unless something else asks for them.
    if (developer_build) client_->request_global_stats(GLOBAL_STATS_HISTORY_DAYS);
}

void SteamManager::_on_global_stats_received(int64_t game, int64_t result) {
    engine::print("Got Global Stats! game={} result={}", game, result);
    // Must precede the printing at the end, which otherwise reports that the totals are not ready.
    global_stats_arrived_ = true;
    for (const auto& def : STATISTICS) {
        const std::optional<int64_t> total = client_->get_global_stat_int(def.name);
        global_stats.set(def.name, total.value_or(0));
    }
    engine::print("Global stats loaded: {}", Variant(global_stats).stringify());
    print_all_global_stats_commas();
}

// Asks the client for each total again instead of reading global_stats, and shows a missing one as
// 0.
void SteamManager::print_all_global_stats_commas() const {
    if (!global_stats_arrived_) {
        engine::print("{}", MSG_GLOBAL_NOT_READY);
        return;
    }
    engine::print("=== GLOBAL STATS ===");
    for (const auto& def : STATISTICS) {
        const int64_t total = client_->get_global_stat_int(def.name).value_or(0);
        engine::print("{}: {}", def.name, format_with_commas(total));
    }
    engine::print("====================");
}

std::string SteamManager::format_with_commas(int64_t value) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the lowest int64, whose magnitude
    // 9223372036854775808 does not fit a signed value.
    uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is before index 1 (six left) and index 4 (three left), giving 1,234,567; the i > 0
        // test prevents a leading comma.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

// --- Clock and dates --------------------------------------------------------------------------------

void SteamManager::set_system_clock(std::function<double()> clock) {
    system_clock_ = std::move(clock);
}

// Whole seconds of the replaceable clock, rounded down. Without a clock, or with a value that is
// not finite, the answer is 0.
int64_t SteamManager::system_unix_time() const {
    const double now = system_clock_ ? system_clock_() : 0.0;
    if (!std::isfinite(now)) return 0;
    return round_to_int(std::floor(now));
}

// Prefers the store's time, so the daily date does not depend on how the player's own clock is set
// while the store answers.
int64_t SteamManager::current_unix_time() const {
    if (client_->is_present()) {
        // A client that is present but cannot tell the time (not running) answers 0: the dates then
        // come from the system clock rather than from 1 January 1970.
        const int64_t server = client_->get_server_real_time();
        if (server > 0) return server;
    }
    return system_unix_time();
}

// Month and day are padded to two digits: with prefix "p", 7 March 2025 gives "p_2025_03_07".
// Scores meet on a board by this name alone, so changing the format leads to different boards.
std::string SteamManager::leaderboard_name_for(const engine::DateParts& date) const {
    return fmt::format("{}_{}_{:02}_{:02}", leaderboard_prefix, date.year, date.month, date.day);
}

// Writes the date as one number, year, month, day: 7 March 2025 gives 2025 * 10000 + 3 * 100 + 7 =
// 20250307. Month and day each fit in two digits, so different dates give different seeds.
int64_t SteamManager::daily_seed_for(const engine::DateParts& date) {
    return int64_t{date.year} * 10000 + int64_t{date.month} * 100 + date.day;
}

std::string SteamManager::get_today_steam_utc_leaderboard_name() const {
    return leaderboard_name_for(engine::Time::utc_date(static_cast<double>(current_unix_time())));
}

// Uses the system clock even when the store can tell the time, unlike the function above, so the
// two names may differ around midnight.
std::string SteamManager::get_today_utc_leaderboard_name() const {
    return leaderboard_name_for(engine::Time::utc_date(static_cast<double>(system_unix_time())));
}

// Reseeds the random streams shared with the rest of the game from today's UTC date. Draws made
// before this call do not follow the daily seed, so it belongs before the run's first draw.
void SteamManager::get_daily_seed_utc() {
    const engine::DateParts date = engine::Time::utc_date(static_cast<double>(current_unix_time()));
    if (!rng_) {
        ConnectionFaults::missing("random streams", "store client's daily run");
        return;
    }
    rng_->set_seed(daily_seed_for(date));
}

const engine::TranslationServer& SteamManager::texts() const {
    return handed_texts(translations_, "store client's daily run");
}

std::string SteamManager::get_current_daily_run_date_text() const {
    const engine::DateParts date = engine::Time::utc_date(static_cast<double>(current_unix_time()));
    const engine::TranslationServer& t = texts();
    // The month number is not padded in the key: March is looked up as MONTH_3.
    const std::string month = t.translate("MONTH_" + std::to_string(date.month));
    Dictionary values{{"month", month}, {"day", int64_t(date.day)}, {"year", date.year}};
    return engine::format_named(t.translate("DAILY_RUN_DATE_FORMAT"), values);
}

// Counts down to the next UTC midnight. At 22:45:30 the day is 81930 seconds old, 4470 remain, and
// the text says 1 hour 14 minutes. Exactly at midnight it says 24 hours; in the last minute it
// says 0 minutes, since seconds are cut off.
std::string SteamManager::time_until_next_daily_run_text(const engine::TranslationServer& texts,
                                                         int64_t unix_seconds) {
    const engine::DateParts now = engine::Time::utc_date(static_cast<double>(unix_seconds));
    const int64_t into_day = int64_t(now.hour) * 3600 + int64_t(now.minute) * 60 + now.second;
    const int64_t left = SECONDS_PER_DAY - into_day;
    const int64_t hours = left / 3600;
    const int64_t minutes = (left % 3600) / 60;
    if (hours > 0) {
        Dictionary values{{"hours", hours}, {"minutes", minutes}};
        return engine::format_named(texts.translate("TIME_UNTIL_DAILY_RESET_FORMAT_HM"), values);
    }
    Dictionary values{{"minutes", minutes}};
    return engine::format_named(texts.translate("TIME_UNTIL_DAILY_RESET_FORMAT_M"), values);
}

std::string SteamManager::get_time_until_next_daily_run_text() const {
    return time_until_next_daily_run_text(texts(), current_unix_time());
}

// --- Leaderboards -----------------------------------------------------------------------------------

std::string SteamManager::get_player_name(int64_t player_id) const {
    if (!has_client()) return "";
    return client_->get_friend_persona_name(static_cast<uint64_t>(player_id));
}

// Fixes the board when the battle starts, so a battle that runs past midnight still uploads to the
// day it began. The name is set before the lookup because _on_leaderboard_found compares against
// it to fill in the battle handle.
void SteamManager::set_battle_leaderboard_on_battle_start() {
    battle_leaderboard_name = get_today_steam_utc_leaderboard_name();
    battle_leaderboard_handle = 0;
    refresh_leaderboard_by_name(battle_leaderboard_name);
}

// With the name empty, upload_score_today goes back to the board of the current date.
void SteamManager::clear_battle_leaderboard() {
    battle_leaderboard_name.clear();
    battle_leaderboard_handle = 0;
}

// Makes the named board the current one and asks the store for its handle. An empty name or a
// missing client emits an error and leaves the current board as it was.
void SteamManager::refresh_leaderboard_by_name(std::string_view leaderboard_name) {
    if (leaderboard_name.empty()) {
        daily_leaderboard_error.emit(std::string(MSG_BLANK_LEADERBOARD));
        return;
    }
    if (!has_client()) {
        daily_leaderboard_error.emit(std::string(MSG_STEAM_UNAVAILABLE));
        return;
    }
    // Name and handle change before the request: the answer is matched by name, and a handle of 0
    // makes other calls park their work instead of using the previous board's handle.
    current_leaderboard_name = std::string(leaderboard_name);
    current_leaderboard_handle = 0;
    client_->find_or_create_leaderboard(current_leaderboard_name,
                                        static_cast<engine::LeaderboardSortMethod>(sort_method),
                                        static_cast<engine::LeaderboardDisplayType>(display_type));
}

void SteamManager::refresh_daily_leaderboard() {
    refresh_leaderboard_by_name(get_today_steam_utc_leaderboard_name());
}

// Looks the board up only when needed. Once the UTC date changes, the name no longer matches and
// the new day's board is requested.
void SteamManager::ensure_today_leaderboard() {
    const std::string today = get_today_steam_utc_leaderboard_name();
    if (current_leaderboard_name == today && current_leaderboard_handle != 0) return;
    refresh_leaderboard_by_name(today);
}

void SteamManager::_on_leaderboard_found(uint64_t handle, bool, const std::string& name) {
    // A find answer for a board that is no longer the current one would give the current board a
    // wrong handle: it is dropped like every other answer about an old board.
    if (name != current_leaderboard_name) return;
    if (handle == 0) {
        daily_leaderboard_error.emit(std::string(MSG_INVALID_HANDLE) + current_leaderboard_name);
        return;
    }
    current_leaderboard_handle = static_cast<int64_t>(handle);
    // The battle keeps its own copy of the handle, so it can still upload after another board has
    // become current.
    if (current_leaderboard_name == battle_leaderboard_name)
        battle_leaderboard_handle = current_leaderboard_handle;
    daily_leaderboard_ready.emit(current_leaderboard_name, current_leaderboard_handle);
    // One parked request is resumed per answer: an upload first, then a top list, then the
    // player's rank. The others stay parked until the next answer. Zero is a valid score, so -1 is
    // what marks "no upload waiting".
    if (pending_upload_score_ >= 0) {
        const int64_t score = pending_upload_score_;
        const bool keep_best = pending_upload_keep_best_;
        // Cleared before the call, since upload_score_today may park a score again and that must
        // not be wiped afterwards.
        pending_upload_score_ = -1;
        pending_upload_keep_best_ = true;
        upload_score_today(score, keep_best);
    } else if (pending_download_top_n_ > 0) {
        const int64_t top_n = pending_download_top_n_;
        pending_download_top_n_ = -1;
        download_top_today(current_leaderboard_name, top_n);
    } else if (pending_request_player_rank_) {
        pending_request_player_rank_ = false;
        request_player_rank_today();
    }
}

// Sends a score to the battle's board, or to today's when no battle board is set. With keep_best a
// lower score does not replace a better one; otherwise the new score is forced.
void SteamManager::upload_score_today(int64_t score, bool keep_best) {
    if (score < 0) {
        daily_leaderboard_error.emit(std::string(MSG_NEGATIVE_SCORE));
        return;
    }
    if (!has_client()) {
        daily_leaderboard_error.emit(std::string(MSG_STEAM_UNAVAILABLE));
        return;
    }
    const std::string target =
        battle_leaderboard_name.empty() ? get_today_steam_utc_leaderboard_name() : battle_leaderboard_name;
    int64_t handle = 0;
    if (!battle_leaderboard_name.empty() && target == battle_leaderboard_name)
        handle = battle_leaderboard_handle;
    else if (target == current_leaderboard_name)
        handle = current_leaderboard_handle;
    // Without a handle the score is parked and the board looked up. For a score of 500, pending
    // becomes 500, the answer fills in the handle, and this method runs a second time and sends
    // it. There is one place for a parked score, so a later one replaces it.
    if (handle == 0) {
        pending_upload_score_ = score;
        pending_upload_keep_best_ = keep_best;
        refresh_leaderboard_by_name(target);
        return;
    }
    client_->upload_score(static_cast<uint64_t>(handle),
                          keep_best ? engine::LeaderboardUploadMethod::KEEP_BEST
                                    : engine::LeaderboardUploadMethod::FORCE_UPDATE,
                          score, {});
}

void SteamManager::_on_score_uploaded(bool success, uint64_t handle, int64_t score, bool, int64_t rank_new,
                                      int64_t rank_previous) {
    // An answer about a board that is not the current one is dropped, so listeners do not mistake
    // it for a result of the board on show.
    if (handle == 0 || static_cast<int64_t>(handle) != current_leaderboard_handle) return;
    daily_score_uploaded.emit(success, score, rank_new, rank_previous);
}

// Requests the best top_n entries of a board, an empty name meaning today's. The entries arrive
// later in _on_scores_downloaded.
void SteamManager::download_top_today(std::string_view lb_to_check, int64_t top_n) {
    if (top_n <= 0) {
        daily_leaderboard_error.emit(std::string(MSG_BAD_TOP_N));
        return;
    }
    if (!has_client()) {
        daily_leaderboard_error.emit(std::string(MSG_STEAM_UNAVAILABLE));
        return;
    }
    const std::string board =
        lb_to_check.empty() ? get_today_steam_utc_leaderboard_name() : std::string(lb_to_check);
    // The count is parked while the board is looked up; the resumed call passes the same name and
    // then finds it current.
    if (board != current_leaderboard_name || current_leaderboard_handle == 0) {
        pending_download_top_n_ = top_n;
        refresh_leaderboard_by_name(board);
        return;
    }
    client_->download_entries(static_cast<uint64_t>(current_leaderboard_handle),
                              engine::LeaderboardDataRequest::GLOBAL, 0, top_n);
}

// Returns true when today's board has its handle and the client runs. Otherwise it may start a
// lookup, and the caller must simply return: the parked request resumes as
// request_player_rank_today.
bool SteamManager::today_board_ready_for_player() {
    const std::string today = get_today_steam_utc_leaderboard_name();
    if (today != current_leaderboard_name || current_leaderboard_handle == 0) {
        pending_request_player_rank_ = true;
        refresh_leaderboard_by_name(today);
        return false;
    }
    return has_client();
}

void SteamManager::request_player_rank_today() {
    if (!today_board_ready_for_player()) return;
    const auto handle = static_cast<uint64_t>(current_leaderboard_handle);
    client_->download_entries_for_users(handle, {static_cast<uint64_t>(steam_id)});
    // The entry count is read at once from what the client knows, while the player's own entry
    // comes later through the download signal.
    current_total_lb_count = client_->get_entry_count(handle);
}

void SteamManager::request_player_rank_with_neighbors_today(int64_t before, int64_t after) {
    if (!today_board_ready_for_player()) return;
    // The range is relative to the player, so entries above have negative offsets: 2 before and 3
    // after asks for -2 to 3, at most six rows with the player's own.
    client_->download_entries(static_cast<uint64_t>(current_leaderboard_handle),
                              engine::LeaderboardDataRequest::GLOBAL_AROUND_USER, -before, after);
}

// Brings a store entry into one fixed shape, so listeners find all four keys with whole numbers.
// Anything that is not a dictionary gives an entry of zeros and no details.
Dictionary SteamManager::make_entry(const Variant& store_entry) {
    Dictionary out{
        {"steam_id", int64_t(0)}, {"global_rank", int64_t(0)}, {"score", int64_t(0)}, {"details", Array()}};
    if (!store_entry.is_dictionary()) return out;
    const Dictionary in = store_entry.as_dictionary();
    // Returns the value of the first key present, in the order listed, because the same field may
    // be spelled in several ways; with none present it is 0.
    auto first_of = [&](std::initializer_list<std::string_view> keys) -> Variant {
        for (std::string_view key : keys)
            if (const Variant* v = in.getptr(Variant(key))) return *v;
        return Variant(int64_t(0));
    };
    out.set("steam_id", first_of({"steam_id", "steamID"}).as_int());
    out.set("global_rank", first_of({"global_rank", "globalRank", "rank"}).as_int());
    out.set("score", first_of({"score"}).as_int());
    Array details;
    if (const Variant* d = in.getptr(Variant("details")))
        for (const Variant& item : d->as_array())
            details.push_back(item.as_int());
    out.set("details", details);
    return out;
}

// Emits the whole list first and then the player's place in it. This serves every kind of
// download, so a top list that does not reach the player reports them as not on the board.
void SteamManager::_on_scores_downloaded(const std::string&, uint64_t handle, const Array& entries) {
    if (handle == 0 || static_cast<int64_t>(handle) != current_leaderboard_handle) return;
    Array result;
    for (const Variant& e : entries)
        result.push_back(make_entry(e));
    daily_entries_downloaded.emit(result);
    for (const Variant& e : result) {
        const Dictionary entry = e.as_dictionary();
        // An entry without an id carries 0 from make_entry, so an unknown own id of 0 must not be
        // compared, or it would match such an entry.
        if (steam_id != 0 && entry.get("steam_id").as_int() == steam_id) {
            is_on_leaderboard = true;
            daily_player_rank_received.emit(true, entry.get("global_rank").as_int(),
                                            entry.get("score").as_int());
            return;
        }
    }
    // The player is not among these entries: the rank is reported as -1 and the score as 0.
    is_on_leaderboard = false;
    daily_player_rank_received.emit(false, -1, 0);
}

} // namespace game
