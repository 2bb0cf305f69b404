#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/os/time.h"
#include "engine/scene/node.h"
#include "engine/scene/timer.h"
#include "engine/store/store_client.h"
#include "interfaces/store_stats_interface.h"

// The game's side of the store platform: lifetime statistics (counted locally, uploaded in batches),
// store achievements, and one leaderboard per UTC day for the daily run, whose name, seed, date text
// and countdown come from the store server's clock (the system's when there is no client). Without a
// store client the game runs in full: statistics still count locally, every store call is skipped,
// leaderboard requests answer with an error message, and the daily run stays locked. The service lives
// for the whole process and keeps working while the game is paused.

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

class RNG;

class SteamManager : public engine::Node, public StoreStatsInterface {
public:
    static constexpr double STAT_FLUSH_INTERVAL = 2.0;
    // The longest a committed change waits for the local store to write it (seconds).
    static constexpr double LOCAL_STORE_WRITE_INTERVAL = 5.0;
    static constexpr int64_t LEADERBOARD_SORT_METHOD_DESCENDING = 2;
    static constexpr int64_t LEADERBOARD_DISPLAY_TYPE_NUMERIC = 1;
    static constexpr int64_t LEADERBOARD_UPLOAD_SCORE_METHOD_KEEP_BEST = 1;
    static constexpr int64_t LEADERBOARD_UPLOAD_SCORE_METHOD_FORCE_UPDATE = 2;
    static constexpr int64_t LEADERBOARD_DATA_REQUEST_GLOBAL = 0;
    static constexpr int64_t LEADERBOARD_DATA_REQUEST_GLOBAL_AROUND_USER = 1;
    static constexpr int64_t SECONDS_PER_DAY = 86400;
    static constexpr int64_t GLOBAL_STATS_HISTORY_DAYS = 1;
    static constexpr std::string_view DEFAULT_LEADERBOARD_PREFIX = "daily_score";
    static constexpr std::string_view DISCONNECTED_TOOLTIP = "STEAM_DISCONNECTED";

    // Log and error texts.
    static constexpr std::string_view MSG_STEAM_UNAVAILABLE = "Steam is not available.";
    static constexpr std::string_view MSG_BLANK_LEADERBOARD = "Cannot refresh blank leaderboard name.";
    static constexpr std::string_view MSG_NEGATIVE_SCORE = "Score must be >= 0.";
    static constexpr std::string_view MSG_BAD_TOP_N = "top_n must be > 0.";
    static constexpr std::string_view MSG_INVALID_HANDLE = "Invalid leaderboard handle for ";
    static constexpr std::string_view MSG_UNKNOWN_STATISTIC = "This statistic does not exist locally: ";
    static constexpr std::string_view MSG_STORE_FAILED =
        "Failed to store data on Steam, should be stored locally";
    static constexpr std::string_view MSG_ACH_NOT_READY = "User stats not ready; cannot set achievement:";
    static constexpr std::string_view MSG_STAT_NOT_READY = "User stats not ready; cannot set stat:";
    static constexpr std::string_view MSG_UNKNOWN_STAT = "Unknown stat:";
    static constexpr std::string_view MSG_STATS_NOT_LOADED =
        "Steam stats not ready yet; skipping load_steam_stats()";
    static constexpr std::string_view MSG_GLOBAL_NOT_READY = "Global stats not ready yet.";

    // One statistic: its name and whether it is kept as a real number (else as an integer).
    struct StatDef {
        std::string_view name;
        bool real;
    };
    static constexpr std::array<StatDef, 51> STATISTICS{{
        {"enemies_killed", true},
        {"heroes_recruited", false},
        {"gold_spent", true},
        {"gold_collected", true},
        {"skill_points_gained", true},
        {"damage_dealt", true},
        {"map_1_beaten", false},
        {"map_2_beaten", false},
        {"map_3_beaten", false},
        {"map_4_beaten", false},
        {"map_5_beaten", false},
        {"map_6_beaten", false},
        {"map_7_beaten", false},
        {"map_8_beaten", false},
        {"map_9_beaten", false},
        {"map_10_beaten", false},
        {"normal_waves_completed", false},
        {"turbo_waves_completed", false},
        {"healing", true},
        {"items_purchased", false},
        {"bosses_killed", false},
        {"battle_time_total", true},
        {"battles_completed", false},
        {"got_all_skills", false},
        {"beat_wave25", false},
        {"beat_wave50", false},
        {"beat_wave75", false},
        {"beat_wave100", false},
        {"beat_wave150", false},
        {"beat_wave200", false},
        {"beat_wave250", false},
        {"beat_wave300", false},
        {"beat_wave400", false},
        {"beat_wave500", false},
        {"maxed_party", false},
        {"blocked_damage", true},
        {"active_heroes", false},
        {"highest_endless_wave", false},
        {"items_in_one_run", false},
        {"healing_dealt", false},
        {"locale_en", false},
        {"locale_zh", false},
        {"locale_zh_TW", false},
        {"locale_ko", false},
        {"locale_ja", false},
        {"locale_fr", false},
        {"locale_de", false},
        {"locale_es", false},
        {"locale_es_ES", false},
        {"locale_es_MX", false},
        {"locale_pt", false},
    }};
    static constexpr std::array<std::string_view, 30> ACHIEVEMENT_NAMES{"duelist_unlocked",
                                                                        "artificer_unlocked",
                                                                        "peasant_unlocked",
                                                                        "barkeep_unlocked",
                                                                        "herbalist_unlocked",
                                                                        "lumberjack_unlocked",
                                                                        "monk_unlocked",
                                                                        "priest_unlocked",
                                                                        "tax_collector_unlocked",
                                                                        "witch_unlocked",
                                                                        "dishing_it",
                                                                        "first_aid",
                                                                        "big_spender",
                                                                        "key_to_success",
                                                                        "guardian_force",
                                                                        "collector",
                                                                        "the_end",
                                                                        "survivor",
                                                                        "monster_slayer",
                                                                        "legion",
                                                                        "boss_rush",
                                                                        "wave_100_endless",
                                                                        "wave_300_endless",
                                                                        "wave_500_endless",
                                                                        "stonewalled",
                                                                        "catch_hands",
                                                                        "strike_team",
                                                                        "perseus",
                                                                        "force_of_will",
                                                                        "explorer"};

    // client null means no store client at all (the "absent" backend). `rng`: the game's random
    // streams, which the daily run seeds. `translations`: the game's catalogue, which the daily run's
    // date and countdown are written in.
    explicit SteamManager(std::unique_ptr<engine::StoreClient> client = nullptr,
                          std::shared_ptr<RNG> rng = nullptr,
                          const engine::TranslationServer* translations = nullptr);
    ~SteamManager() override;
    const char* get_class_name() const override { return "SteamManager"; }
    SteamManager(const SteamManager&) = delete;
    SteamManager& operator=(const SteamManager&) = delete;

    // --- Fields ---------------------------------------------------------------------------------
    int64_t app_id;
    int64_t steam_id = 0;
    engine::Dictionary achievements;
    engine::Dictionary stats;
    engine::Dictionary pending_stat_flush;
    engine::Dictionary global_stats;
    int64_t current_init_state = -1;
    std::string current_leaderboard_name;
    int64_t current_leaderboard_handle = 0;
    std::string battle_leaderboard_name;
    int64_t battle_leaderboard_handle = 0;
    std::string leaderboard_prefix{DEFAULT_LEADERBOARD_PREFIX};
    int64_t sort_method = LEADERBOARD_SORT_METHOD_DESCENDING;
    int64_t display_type = LEADERBOARD_DISPLAY_TYPE_NUMERIC;
    int64_t current_total_lb_count = 0;
    bool is_on_leaderboard = true;
    int64_t pending_upload_score_ = -1;
    bool pending_upload_keep_best_ = true;
    int64_t pending_download_top_n_ = -1;
    bool pending_request_player_rank_ = false;
    engine::Timer* stat_flush_timer = nullptr;
    // Developer builds also fetch and log the global statistics.
    bool developer_build;

    // --- Signals --------------------------------------------------------------------------------
    engine::Signal<std::string, int64_t> daily_leaderboard_ready;
    engine::Signal<bool, int64_t, int64_t, int64_t> daily_score_uploaded;
    engine::Signal<engine::Array> daily_entries_downloaded;
    engine::Signal<bool, int64_t, int64_t> daily_player_rank_received;
    engine::Signal<std::string> daily_leaderboard_error;

    // --- Operations -----------------------------------------------------------------------------
    // Start-up: runs once, when the service enters the tree (or when called first).
    void start();
    bool is_steam_ready() const;
    void set_statistic(std::string_view this_stat, const engine::Variant& new_value,
                       bool agg = true) override;
    // The periodic upload of the changed statistics (the statistics timer calls it).
    void flush_pending_stats();
    void store_steam_data();
    void fire_steam_achievement(std::string_view value);
    std::string get_player_name(int64_t player_id) const;
    std::string get_today_steam_utc_leaderboard_name() const;
    std::string get_today_utc_leaderboard_name() const;
    void set_battle_leaderboard_on_battle_start();
    void clear_battle_leaderboard() override;
    void upload_score_today(int64_t score, bool keep_best = true);
    void download_top_today(std::string_view lb_to_check = "", int64_t top_n = 10);
    void request_player_rank_today();
    void request_player_rank_with_neighbors_today(int64_t before = 2, int64_t after = 2);
    void refresh_leaderboard_by_name(std::string_view leaderboard_name);
    void refresh_daily_leaderboard();
    void ensure_today_leaderboard();
    const std::string& get_cached_leaderboard_name() const { return current_leaderboard_name; }
    int64_t get_cached_leaderboard_handle() const { return current_leaderboard_handle; }
    void get_daily_seed_utc();
    std::string get_current_daily_run_date_text() const;
    // By the service's clock.
    std::string get_time_until_next_daily_run_text() const;
    void load_steam_stats();
    void get_achievement(std::string_view value);
    void fire_steam_stat(std::string_view stat, int64_t value);
    void print_all_global_stats_commas() const;

    // --- Helpers --------------------------------------------------------------------------------
    engine::StoreClient& client() const { return *client_; }
    bool user_stats_ready() const { return user_stats_arrived_; }
    bool global_stats_ready() const { return global_stats_arrived_; }
    // The clock behind the dates: the store server's when the client is present and answers, else
    // the system's (Unix seconds).
    int64_t current_unix_time() const;
    // The system clock (tests install a fixed one).
    void set_system_clock(std::function<double()> clock);
    std::string leaderboard_name_for(const engine::DateParts& date) const;
    static int64_t daily_seed_for(const engine::DateParts& date);
    static std::string time_until_next_daily_run_text(const engine::TranslationServer& texts,
                                                      int64_t unix_seconds);
    // "1,234,567" and "-1,234".
    static std::string format_with_commas(int64_t value);
    // The starting statistics (zero of each statistic's kind) and achievement flags (all false).
    static engine::Dictionary default_stats();
    static engine::Dictionary default_achievements();

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    bool has_client() const;
    // Today's board is current with a known handle and the client runs; otherwise the player request
    // waits for the board (which is asked for) and false is returned.
    bool today_board_ready_for_player();
    int64_t system_unix_time() const;
    void _on_user_stats_received(int64_t game, int64_t result, uint64_t user);
    void _on_global_stats_received(int64_t game, int64_t result);
    void _on_leaderboard_found(uint64_t handle, bool found, const std::string& name);
    void _on_score_uploaded(bool success, uint64_t handle, int64_t score, bool changed, int64_t rank_new,
                            int64_t rank_previous);
    void _on_scores_downloaded(const std::string& message, uint64_t handle, const engine::Array& entries);
    void _on_stat_flush_timer_timeout() { flush_pending_stats(); }
    static engine::Dictionary make_entry(const engine::Variant& store_entry);

    // Where the statistics changed on every hit and kill stand in `stats` and `pending_stat_flush`,
    // found by their texts once while each dictionary keeps its layout (a value assigned meanwhile is
    // read where it is; a key added or removed, or another dictionary, finds them again).
    struct StatSlot {
        static constexpr size_t MAX_NAME = 31;
        char name[MAX_NAME];
        size_t size = 0;
        engine::Variant* local = nullptr;
        engine::Variant* pending = nullptr; // null while absent from pending_stat_flush
        uint64_t pending_layout = 0;        // pending_stat_flush's layout version `pending` was found in
        bool holds(std::string_view text) const;
    };
    static constexpr size_t STAT_SLOTS = 8;
    // The slot of a known statistic, or null (unknown, too long a name, or all slots taken).
    StatSlot* _stat_slot(std::string_view name);
    std::array<StatSlot, STAT_SLOTS> stat_slots_{};
    size_t stat_slots_used_ = 0;
    uint64_t stat_slots_layout_ = 0; // stats' layout version the slots were found in; 0 before

    std::unique_ptr<engine::StoreClient> client_;
    std::function<double()> system_clock_;
    bool started_ = false;
    bool user_stats_arrived_ = false;
    bool global_stats_arrived_ = false;
    std::shared_ptr<RNG> rng_;
    const engine::TranslationServer* translations_;
    // The catalogue handed over; without one the fault is reported and an empty one stands in.
    const engine::TranslationServer& texts() const;
};

} // namespace game
