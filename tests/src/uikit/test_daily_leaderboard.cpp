/*
 * Runs the daily leaderboard screen against a local store and reads back its rows and its rank
 * label. A test calls make_store() first and open() second, because the screen is created with a
 * weak reference to the manager that make_store() puts in the tree. From there some tests let
 * frames pass until the screen's own download has arrived, while others hand results straight to
 * its handlers to control the exact data. The rows are read through lines(), which leaves out
 * those already waiting to be deleted.
 */
#include <gtest/gtest.h>

#include "../../common/io_test_support.h"
#include "engine/store/local_store_client.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "scenes/objects/leaderboard_line.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/daily_leaderboard.h"
#include "services/steam_manager.h"
#include "uikit_test_support.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// The raw pointers own nothing: the tree owns the manager and the screen, and the manager takes
// over the store client. They stay null until make_store() and open() have run.
class DailyLeaderboardTest : public testing::UiKitTest {
protected:
    // A store with a board for today; the player's entry is placed at player_rank (0 = none).
    void make_store(int64_t entries, int64_t player_rank) {
        auto client = std::make_unique<engine::LocalStoreClient>();
        // Taken before the client is moved into the manager, since the tests go on filling the
        // store through this pointer.
        local = client.get();
        steam = root()->add_child(std::make_unique<SteamManager>(std::move(client)));
        frames(2);
        const std::string board = steam->get_today_steam_utc_leaderboard_name();
        const uint64_t me = local->get_user_id();
        local->set_persona_name("Me");
        int64_t id = 5000;
        for (int64_t rank = 1; rank <= entries; ++rank) {
            // Scores fall by one per rank, from 9999 at rank 1 to 9943 at rank 57, so there are no
            // ties and the order by score gives back the intended rank.
            const int64_t score = 10000 - rank;
            // Ranks start at 1, so a player_rank of 0 never matches and the player gets no entry.
            // The other ids skip the player's place: with player_rank 12, rank 11 has id 5010 and
            // rank 13 has 5011.
            if (rank == player_rank) {
                local->put_entry(board, me, score);
            } else {
                local->put_entry(board, uint64_t(id), score);
                local->set_user_name(uint64_t(id), "Player " + std::to_string(rank));
                ++id;
            }
        }
    }
    DailyLeaderboard* open() {
        screen_node = root()->add_child(
            DailyLeaderboard::create(engine::WeakRef<SteamManager>(steam), tree->translations()));
        return screen_node;
    }
    std::vector<LeaderboardLine*> lines() const {
        std::vector<LeaderboardLine*> out;
        // Replaced rows can remain children until their queued deletion runs, so counting every
        // child right after an update would mix old rows with new ones.
        for (engine::Node* child : screen_node->leaderboard_contents->get_children())
            if (auto* line = dynamic_cast<LeaderboardLine*>(child); line && !line->is_queued_for_deletion())
                out.push_back(line);
        return out;
    }
    static std::string text_of(LeaderboardLine* line, const char* child) {
        return dynamic_cast<engine::Label*>(line->find_child(child))->get_text();
    }
    static bool shaded(LeaderboardLine* line) {
        return dynamic_cast<engine::CanvasItem*>(line->find_child("EveryOtherBG"))->is_visible();
    }
    // Builds a complete entry with the keys the store's answers use; tests that need an incomplete
    // one write the dictionary by hand.
    static Dictionary entry(int64_t id, int64_t rank, int64_t score) {
        return Dictionary{{"steam_id", id}, {"global_rank", rank}, {"score", score}, {"details", Array()}};
    }

    // The fixture is built anew for each test, so no test shares its user directory with another.
    TempUserDir user_dir;
    engine::LocalStoreClient* local = nullptr;
    SteamManager* steam = nullptr;
    DailyLeaderboard* screen_node = nullptr;
};

TEST_F(DailyLeaderboardTest, ShowsTopEntriesAndPlayersRankFromLocalStore) {
    make_store(57, 12);
    open();
    frames(10);
    EXPECT_TRUE(screen_node->loading_leaderboard->is_visible()); // waits half a second first
    // Brings the total to 36 frames, enough for the wait to end and the entries to arrive. The
    // other tests that rely on the download run the same 36 at once.
    frames(26);
    EXPECT_FALSE(screen_node->loading_leaderboard->is_visible());
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 57u);
    EXPECT_EQ(text_of(shown[0], "PlayerRank"), "1");
    EXPECT_EQ(text_of(shown[0], "WaveNumber"), "9999");
    EXPECT_EQ(text_of(shown[0], "PlayerName"), "Player 1");
    // Index 11 is rank 12, the player's own entry, shown under the persona name set in
    // make_store().
    EXPECT_EQ(text_of(shown[11], "PlayerName"), "Me");
    EXPECT_EQ(text_of(shown[56], "PlayerRank"), "57");
    EXPECT_EQ(screen_node->daily_rank_label->get_text(), "12 / 57");
}

TEST_F(DailyLeaderboardTest, PlayerBelowTheTopHundredKeepsRank) {
    // Rank 103 lies outside the 100 rows listed, so the label cannot take the player's rank from
    // the rows on show.
    make_store(104, 103);
    open();
    frames(36);
    EXPECT_EQ(lines().size(), 100u);
    EXPECT_EQ(screen_node->daily_rank_label->get_text(), "103 / 104");
}

TEST_F(DailyLeaderboardTest, NoEntryShowsQuestionMarks) {
    make_store(3, 0);
    open();
    frames(36);
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_EQ(screen_node->daily_rank_label->get_text(), "??? / 3");
}

TEST_F(DailyLeaderboardTest, ListBuilderAlternatesAndReplaces) {
    // With an empty board and only a few frames run, the rows checked below come from the arrays
    // passed in by hand.
    make_store(0, 0);
    open();
    frames(1);
    // One complete entry, one with nothing but "rank", and one whose player id is 0.
    Array three{entry(7001, 1, 30), Dictionary{{"rank", int64_t(2)}}, entry(0, 3, 10)};
    // An id with an empty name must read differently from a missing id: "[unknown]" against
    // "Unknown".
    local->set_user_name(7001, "");
    screen_node->_on_daily_entries_downloaded(three);
    frames(1);
    auto shown = lines();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shaded(shown[0]));
    EXPECT_TRUE(shaded(shown[1]));
    EXPECT_FALSE(shaded(shown[2]));
    EXPECT_EQ(text_of(shown[0], "PlayerName"), "[unknown]"); // the store gives no name
    EXPECT_EQ(text_of(shown[1], "PlayerRank"), "2");         // "rank" when "global_rank" is missing
    EXPECT_EQ(text_of(shown[1], "WaveNumber"), "0");
    EXPECT_EQ(text_of(shown[1], "PlayerName"), "Unknown"); // no player id
    EXPECT_EQ(text_of(shown[2], "PlayerName"), "Unknown");

    screen_node->_on_daily_entries_downloaded(Array{entry(7002, 4, 5), entry(7003, 5, 4)});
    frames(1);
    shown = lines();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(text_of(shown[0], "PlayerRank"), "4");
    // Shading follows the position in the list and starts over with each answer: rank 4 comes
    // first here and is unshaded, while rank 2 was shaded as the second row above.
    EXPECT_FALSE(shaded(shown[0]));

    // Every answer replaces the rows of the one before, at once, also one with the player's own
    // entry alone, and an empty one.
    screen_node->_on_daily_entries_downloaded(Array{entry(steam->steam_id, 120, 3)});
    // No frame has run since the update, so this checks that the old rows are at least queued for
    // deletion by the time the handler returns.
    shown = lines();
    ASSERT_EQ(shown.size(), 1u) << "no row of the older answer stays";
    EXPECT_EQ(text_of(shown[0], "PlayerRank"), "120");
    screen_node->_on_daily_entries_downloaded(Array());
    EXPECT_TRUE(lines().empty());
}

TEST_F(DailyLeaderboardTest, RankSuffixOnlyWithEntryCount) {
    make_store(0, 0);
    open();
    frames(1);
    // The handler combines the rank it is given with the manager's current total, so the total has
    // to be set before each call. A total of 0 leaves the rank on its own, with no "/ 0".
    steam->current_total_lb_count = 0;
    screen_node->_on_daily_player_rank_received(true, 4, 9);
    EXPECT_EQ(screen_node->daily_rank_label->get_text(), "4");
    steam->current_total_lb_count = 57;
    screen_node->_on_daily_player_rank_received(true, 12, 9);
    EXPECT_EQ(screen_node->daily_rank_label->get_text(), "12 / 57");
}

TEST_F(DailyLeaderboardTest, CloseFreesTheScreen) {
    make_store(0, 0);
    open();
    // Taken before closing, because screen_node itself cannot tell whether the screen still
    // exists. The frame after the close gives the deletion time to happen.
    engine::WeakRef<DailyLeaderboard> weak(screen_node);
    screen_node->_on_close_pressed();
    frames(1);
    EXPECT_FALSE(weak.is_valid());
}

} // namespace
} // namespace game
