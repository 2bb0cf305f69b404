#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"

namespace engine {
class TranslationServer;
class VBoxContainer;
} // namespace engine

namespace game {

class SteamManager;

class LeaderboardLine;
class LocalizedLabel;

// Today's daily leaderboard, opened from the party screen: the first hundred places and, above them,
// the player's own rank out of the number of entries.
class DailyLeaderboard : public engine::Control {
public:
    static constexpr double REQUEST_DELAY = 0.5;
    static constexpr int64_t TOP_PLACES = 100;
    static constexpr const char* NO_RANK = "???";
    static constexpr const char* UNKNOWN_PLAYER = "Unknown";
    static constexpr const char* UNNAMED_PLAYER = "[unknown]";
    static constexpr const char* TITLE_KEY = "DAILY_LEADERBOARD_TITLE";
    static constexpr const char* LOADING_KEY = "LEADERBOARD_LOADING";

    using LineFactory = std::function<std::unique_ptr<LeaderboardLine>()>;

    explicit DailyLeaderboard(engine::TranslationServer& translations, std::string name = "DailyLeaderboard");
    const char* get_class_name() const override { return "DailyLeaderboard"; }

    // The screen's scene: loading panel, rank label, the list and the close button, showing the board
    // of the store client `steam`.
    static std::unique_ptr<DailyLeaderboard> create(engine::WeakRef<SteamManager> steam,
                                                    engine::TranslationServer& translations);

    LineFactory leaderboard_line;
    engine::VBoxContainer* leaderboard_contents = nullptr;
    LocalizedLabel* daily_rank_label = nullptr;
    engine::Control* loading_leaderboard = nullptr;

    // Fills list with one line per entry of a downloaded batch, every other line shaded, in place of
    // the lines of the batch before; shown_lines counts the lines shown. Shared with the statistics
    // screen's board.
    static void show_entries(const SteamManager* steam, engine::Node* list, const engine::Array& entries,
                             const LineFactory& line_factory, int64_t& shown_lines);
    // Shows the player's rank, " / " and the board's size on label; rank_found remembers a found rank,
    // which a later top list without the player leaves in place.
    static void show_rank(const SteamManager* steam, LocalizedLabel* label, bool found, int64_t rank,
                          int64_t score, bool& rank_found);
    // The top places are asked for once the answer to the player's own entry is in (at the end of the
    // frame), so that the top list is the last batch and stays shown; top_requested keeps it to once.
    static void request_top_after_rank(engine::WeakRef<SteamManager> steam, engine::Node* screen,
                                       bool& top_requested);

    // The store's answers.
    void _on_daily_entries_downloaded(const engine::Array& entries);
    void _on_daily_player_rank_received(bool found, int64_t rank, int64_t score);
    void _on_close_pressed();

protected:
    void _enter_tree() override;

private:
    engine::Task request_after_delay();
    engine::WeakRef<SteamManager> steam_;
    bool rank_found_ = false;
    bool top_requested_ = false;
    int64_t shown_lines_ = 0;
};

} // namespace game
