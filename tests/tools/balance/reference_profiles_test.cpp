// The reference profiles: built from the skill tree's own records and the recipes in tests/profiles, so
// that they stay true when the tree's costs change; and the balance simulator that plays its grid of
// battles with them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "build_config.h"
#include "common/binary_test_support.h"
#include "common/record_test_support.h"
#include "common/reference_profile_support.h"
#include "reference_profiles.h"
#include "resources/keys/profile_keys.h"
#include "scenes/screens/skill_screen.h"
#include "services/game_manager.h"

namespace game {
namespace {

// The effect and the amount are derived from the id, so each node can be told apart. A node starts
// activated only if it has no predecessor and costs nothing, which in the small tree is true of
// the root alone. An exclusive value of -1 means no partner.
TreeNode node(int64_t id, int64_t cost, std::vector<int64_t> from, int64_t exclusive = -1,
              bool keystone = false) {
    TreeNode n;
    n.id = id;
    n.cost = cost;
    n.effect = "effect_" + std::to_string(id);
    n.amount = id;
    n.connects_from = std::move(from);
    n.exclusive_with = exclusive;
    n.keystone = keystone;
    n.activated = n.connects_from.empty() && cost == 0;
    return n;
}

// A small tree: the root 0; 1 and 2 beside it; 3 behind 1 (exclusive with 4, behind 2); 5 and 6 are
// keystones behind 3 and 4.
std::vector<TreeNode> small_tree(int64_t cost_of_2) {
    // The exclusion is entered on both sides, 3 naming 4 and 4 naming 3. The cost of node 2 is the
    // only value that varies, and it decides which branch is the cheaper start.
    return {node(0, 0, {}),      node(1, 100, {0}),          node(2, cost_of_2, {0}),   node(3, 50, {1}, 4),
            node(4, 40, {2}, 3), node(5, 30, {3}, -1, true), node(6, 30, {4}, -1, true)};
}

TEST(ReferenceProfiles, TheCheapestNodeWithinReachGoesFirstAndTheCostsDecide) {
    struct Case {
        const char* what;
        int64_t cost_of_2;
        int64_t budget;
        int64_t keystones;
        std::vector<int64_t> bought;
        int64_t left;
    };
    // With node 2 at 60 the order is 2 (60), 4 (40), 6 (30), then 1 (100), which leaves 1000 - 230
    // = 770; taking 4 shuts out 3 and with it 5. At 200 the purchase starts with 1, then 3, 5 and
    // 2, leaving 1000 - 380 = 620. With a budget of 150, the 20 left after 2, 4 and 6 cannot pay
    // for node 1.
    const Case cases[] = {
        {"nothing affordable", 200, 90, 3, {}, 90},
        {"a cheap branch first, its exclusive partner shut out", 60, 1000, 3, {2, 4, 6, 1}, 770},
        {"dearer, the other branch", 200, 1000, 3, {1, 3, 5, 2}, 620},
        {"no keystone allowed", 60, 1000, 0, {2, 4, 1}, 800},
        {"the budget runs out between nodes", 60, 150, 3, {2, 4, 6}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects -1, so a result that was never written shows up as a failure.
        int64_t left = -1;
        EXPECT_EQ(ReferenceProfiles::spend_on_tree(small_tree(c.cost_of_2), c.budget, c.keystones, left),
                  c.bought);
        EXPECT_EQ(left, c.left);
    }
}

TEST(ReferenceProfiles, EachRecipeSpendsItsPointsOnTheGamesTreeAsAPlayerCould) {
    const std::vector<TreeNode> tree = ReferenceProfiles::game_tree(*game::shared_test_records());
    ASSERT_GT(tree.size(), 100u);
    // Starts below any possible size, so the first recipe passes the growth check whatever it
    // buys. The names in the loop must stay ordered from least to most play.
    int64_t nodes_before = -1;
    for (const char* name : {"new_player", "ten_runs", "late_game"}) {
        SCOPED_TRACE(name);
        const ProfileRecipe recipe = reference_recipe(name);
        EXPECT_EQ(recipe.name, name);
        const engine::Dictionary profile = ReferenceProfiles::build(recipe, tree);
        const engine::Array unlocked =
            profile.get(keys::profile::UNLOCKED_SKILLS, engine::Array()).as_array();
        const engine::Dictionary saved =
            profile.get(keys::profile::SAVED_SKILL_DICT, engine::Dictionary()).as_dictionary();
        // Every node paid for at its record's cost, and in reach when it was taken.
        std::set<int64_t> taken;
        // Nodes that are active from the start cost nothing and open the way to their neighbours,
        // so they are in the set before the replay begins.
        for (const TreeNode& n : tree)
            if (n.activated) taken.insert(n.id);
        int64_t spent = 0;
        // The unlocked list is replayed in its stored order, so it has to be the order of
        // purchase. A node listed ahead of the one that leads to it fails.
        for (const engine::Variant& id : unlocked) {
            const auto n = std::find_if(tree.begin(), tree.end(),
                                        [&](const TreeNode& t) { return t.id == id.as_int(); });
            ASSERT_NE(n, tree.end());
            // One taken predecessor is enough, even if the node connects from several.
            EXPECT_TRUE(n->connects_from.empty() ||
                        std::any_of(n->connects_from.begin(), n->connects_from.end(),
                                    [&](int64_t from) { return taken.count(from) > 0; }));
            // Only nodes taken earlier are in the set at this point. When two partners name each
            // other, the later one is caught whichever comes first.
            EXPECT_FALSE(n->exclusive_with >= 0 && taken.count(n->exclusive_with));
            taken.insert(n->id);
            spent += n->cost;
            const engine::Dictionary entry = saved.get(id, engine::Dictionary()).as_dictionary();
            EXPECT_EQ(entry.get("skill_name", "").as_string(), n->effect);
            EXPECT_EQ(entry.get("value_per_level", int64_t{-1}).as_int(), n->amount);
        }
        int64_t stat_ups = 0;
        for (const auto& [key, level] :
             profile.get(keys::profile::INFINITE_SKILL_LEVELS, engine::Dictionary()).as_dictionary())
            stat_ups += level.as_int();
        const int64_t bank = profile.get(keys::profile::SKILL_POINTS, int64_t{-1}).as_int();
        EXPECT_GE(bank, 0);
        // An upper bound and not an equality, because the price of the stat-ups is not part of
        // spent and may make up the difference.
        EXPECT_LE(spent + bank, recipe.skill_points);
        EXPECT_EQ(profile.get(keys::profile::TOTAL_SKILL_POINTS_EARNED, int64_t{-1}).as_int(),
                  recipe.skill_points);
        // Works in both directions: a share of 0 must buy no stat-up, and a positive share at
        // least one level.
        EXPECT_EQ(recipe.stat_up_share > 0.0, stat_ups > 0);
        // More play, more of the tree.
        EXPECT_GT(static_cast<int64_t>(unlocked.size()), nodes_before);
        nodes_before = static_cast<int64_t>(unlocked.size());
        const engine::Array achieved = profile.get(keys::profile::ACHIEVEMENTS, engine::Dictionary())
                                           .as_dictionary()
                                           .get(keys::achievements::UNLOCKED, engine::Array())
                                           .as_array();
        // Only the number of achievements is compared, not their tags.
        EXPECT_EQ(achieved.size(), static_cast<int64_t>(recipe.achievements.size()));
        EXPECT_EQ(profile.get(keys::profile::TUTORIAL, engine::Dictionary())
                      .as_dictionary()
                      .get(keys::tutorial::MOVE_CHARACTERS, false)
                      .as_bool(),
                  recipe.lessons_seen);
    }
}

TEST(ReferenceProfiles, ABadRecipeIsRefusedNamingItsKey) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rowguard_recipes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[1, 2]", "is not a JSON object"},
        {"{\"skill_points\": -5}", "\"skill_points\" must be a whole number of at least 0"},
        {"{\"stat_up_share\": 2}", "\"stat_up_share\" must be a number from 0 to 1"},
        {"{\"achievements\": [\"a\", 3]}", "\"achievements\" must be a list of achievement tags"},
        {"{\"lessons_seen\": \"yes\"}", "\"lessons_seen\" must be true or false"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / "recipe.json").string();
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before load opens it. Each case overwrites the one before.
        std::ofstream(path) << c.text;
        ProfileRecipe recipe;
        std::string error;
        EXPECT_FALSE(ProfileRecipe::load(path, recipe, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The simulator plays the smallest grid through the game binary and prints its tables.
class BalanceToolTest : public rowguard_test::GameBinaryTest {
protected:
    BalanceToolTest() : GameBinaryTest("rowguard_balance_test_", "") {}
};

TEST_F(BalanceToolTest, TheSmallestGridPrintsOneRowPerCellAndKeepsItsFiles) {
    // The simulator is expected in the same folder as the game binary.
    const std::string tool = (binary_.parent_path() / "tool_balance").string();
    ASSERT_TRUE(std::filesystem::exists(tool));
    const std::string out = (tmp_ / "results").string();
    // Single quotes keep paths with spaces whole in the shell. The table goes to standard output
    // and the messages to standard error, so each is captured in its own file and the log can
    // explain a failure.
    const std::string command = "'" + tool +
                                "' --maps 1 --seeds 1 --profiles new_player --parties starters " +
                                "--class-table off --max-seconds 120 --jobs 2 --out '" + out + "' >'" +
                                (tmp_ / "table.txt").string() + "' 2>'" + (tmp_ / "log.txt").string() + "'";
    const int status = std::system(command.c_str());
    // WEXITSTATUS means something only for a process that ended by itself, so WIFEXITED has to be
    // asked first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rowguard_test::read_file(tmp_ / "log.txt");
    const std::string table = rowguard_test::read_file(tmp_ / "table.txt");
    EXPECT_NE(table.find("| map | step | profile | party | waves (mean) |"), std::string::npos) << table;
    EXPECT_NE(table.find("| 1 | 1 | new_player | starters | "), std::string::npos) << table;
    // The profile the battles were played with stays in the output folder under its recipe's name.
    EXPECT_TRUE(std::filesystem::exists(out + "/new_player.save"));
    // A bad option is refused.
    const int bad = std::system(("'" + tool + "' --jobs 0 2>/dev/null").c_str());
    // A refused option gives 2, which sets it apart from the 1 of a run whose battles went wrong.
    EXPECT_TRUE(WIFEXITED(bad) && WEXITSTATUS(bad) == 2);
}

// A stand-in for the game shows what the simulator makes of each battle's summary and log: the mean,
// lowest and highest waves over the seeds, the share won and the length; and a battle that logged an
// error or gave no summary fails the run, its numbers not to be trusted.
TEST_F(BalanceToolTest, EachBattlesSummaryCountsAndABattleThatWentWrongFailsTheRun) {
    const std::string tool = (binary_.parent_path() / "tool_balance").string();
    struct Case {
        const char* what;
        // The text is placed between shell braces, which need at least one command, so a case that
        // has none gets the no-op ":" in its place.
        const char* on_seed_2; // shell commands the stand-in runs for seed 2 instead of its summary
        int code;
        const char* row;
    };
    // Seeds 1 to 3 reach waves 10, 20 and 30: mean 20.0, range 10-30, one win in three, and 120
    // seconds are 2.0 minutes. A battle that logs an error still counts in the row and changes
    // only the exit code. Without seed 2's summary the mean of 10 and 30 is still 20.0, but the
    // wins become one in two, 50%.
    const Case cases[] = {
        {"every battle sound", "", 0, "| 1 | 1 | new_player | starters | 20.0 | 10-30 | 33% | 2.0 |"},
        {"a battle logs an error", "echo 'ERROR: no such record' >&2", 1,
         "| 1 | 1 | new_player | starters | 20.0 | 10-30 | 33% | 2.0 |"},
        {"a battle gives no summary", "exit 3", 1,
         "| 1 | 1 | new_player | starters | 20.0 | 10-30 | 50% | 2.0 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seed N reaches wave 10 N in 120 game seconds; seed 3 wins.
        const std::filesystem::path game =
            write("game.sh",
                  std::string("#!/bin/sh\nseed=0\nwhile [ $# -gt 0 ]; do [ \"$1\" = --seed ] && seed=$2; "
                              "shift; done\n[ $seed = 2 ] && { ") +
                      (*c.on_seed_2 ? c.on_seed_2 : ":") +
                      "; }\nwon=false; [ $seed = 3 ] && won=true\n"
                      "echo \"{\\\"wave_reached\\\": $((seed * 10)), \\\"success\\\": $won, "
                      "\\\"game_seconds\\\": 120}\"\n");
        // The simulator starts the script as a program, so the file needs its execute permission.
        std::filesystem::permissions(game, std::filesystem::perms::owner_all);
        const std::string command = "'" + tool + "' --game '" + game.string() +
                                    "' --maps 1 --seeds 3 --profiles new_player --parties starters "
                                    "--class-table off --out '" +
                                    (tmp_ / "results").string() + "' >'" + (tmp_ / "table.txt").string() +
                                    "' 2>'" + (tmp_ / "log.txt").string() + "'";
        const int status = std::system(command.c_str());
        const std::string log = rowguard_test::read_file(tmp_ / "log.txt");
        ASSERT_TRUE(WIFEXITED(status)) << log;
        // The table is printed and checked in the failing cases too, so a bad battle shows in the
        // exit code and the log and not by a missing row.
        EXPECT_EQ(WEXITSTATUS(status), c.code) << log;
        const std::string table = rowguard_test::read_file(tmp_ / "table.txt");
        EXPECT_NE(table.find(c.row), std::string::npos) << table;
        if (c.code != 0) {
            // The count is 1 because only seed 2 goes wrong in these cases.
            EXPECT_NE(log.find("1 battles reported errors or gave no summary"), std::string::npos) << log;
        }
    }
}

} // namespace
} // namespace game
