/*
 * Runs the achievement tracker inside a real scene tree with a real GameManager and SteamManager,
 * while recording nodes stand in for the toast stack, the loot manager and the battle director.
 * Entering the tree makes the tracker check saved totals and its collaborators at once, so tests
 * prepare progress and store state before calling start(). After that they feed counter values,
 * through the game state's signal or straight into event_happened, and read the effects from the
 * recorders, the saved progress and the fake store. The AchievementRecords tests need no battle:
 * they check field parsing and hold the authored records to the rules that the tracker's
 * one-unlock-per-report behaviour relies on.
 */
#include <gtest/gtest.h>

#include "build_config.h"
#include "common/record_test_support.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/fake_store_client.h"
#include "interfaces/loot_interface.h"
#include "interfaces/notification_interface.h"
#include "resources/achievement.h"
#include "resources/connection_faults.h"
#include "scenes/managers/achievement_tracker.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

using namespace engine;
using game::Achievement;
using game::AchievementTracker;
using game::GameManager;
using game::SteamManager;

namespace {

// Holds the arguments of one notification call. The fields stand in parameter order because the
// recorder fills them by position, so reordering either side would silently swap icon, title and
// description, which share one type.
struct Toast {
    std::string icon, title, description;
    int64_t sentiment, size;
    double timeout;
};
// A Node as well as the interface, so the tree owns it and a test can make the service disappear
// with queue_free in the middle of a battle.
class FakeToasts : public Node, public game::NotificationInterface {
public:
    std::vector<Toast> toasts;
    void show_achievement_notification(const std::string& icon, const std::string& title,
                                       const std::string& description, int64_t sentiment, int64_t size,
                                       double timeout) override {
        toasts.push_back({icon, title, description, sentiment, size, timeout});
    }
    // Keeps call order and duplicates, so comparing the whole vector also proves that no icon was
    // requested twice.
    std::vector<std::string> preloaded;
    void preload_icon(const std::string& icon) override { preloaded.push_back(icon); }
};

// Filled by position from spawn_loot's arguments, so the field order has to follow the parameter
// order.
struct Gem {
    int64_t type, value;
    Vector2 position;
    bool auto_pickup;
};
class FakeLoot : public Node, public game::LootInterface {
public:
    std::vector<Gem> gems;
    void spawn_loot(int64_t item_type, int64_t value, Vector2 position, bool auto_pickup) override {
        gems.push_back({item_type, value, position, auto_pickup});
    }
};

class FakeDirector : public Node, public game::UnlockRowsInterface {
public:
    Dictionary unlocks_dict;
    // Returns a Dictionary by value, yet rows the tracker writes into it appear in unlocks_dict:
    // copies of a Dictionary share their contents. With a deep copy the rows would be lost and the
    // row tests would find nothing.
    Dictionary get_unlocks_dict() override { return unlocks_dict; }
};

// Builds a record whose texts and icon path derive from the tag: "first_hunt" gives
// "first_hunt_NAME", "first_hunt_DESC" and "assets/sprites/achievements/first_hunt.png". The
// defaults describe an achievement without a gem reward (-1) and without a store achievement
// (empty tag). The unlock row fields stay empty, so a test that wants a row sets them itself.
Ref<Achievement> make_ach(const std::string& tag, const std::string& target, double value, int64_t gems = -1,
                          const std::string& steam = "") {
    Ref<Achievement> a(new Achievement());
    a->ach_tag = tag;
    a->ach_name = tag + "_NAME";
    a->description = tag + "_DESC";
    a->ach_icon = "assets/sprites/achievements/" + tag + ".png";
    a->event_target = target;
    a->value_required = value;
    a->skill_point_value = gems;
    a->steam_achievement_tag = steam;
    return a;
}

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto client = std::make_unique<FakeStoreClient>();
        // The raw pointer has to be taken before the move: afterwards SteamManager owns the
        // client, and this is the test's way to script it. It is valid as long as `steam` lives.
        fake = client.get();
        steam = std::make_unique<SteamManager>(std::move(client));
        steam->start();
        // Without this round the manager would still count as not having its user statistics, and
        // it refuses to set store achievements in that state.
        steam->client().run_callbacks(); // the user statistics arrive
        gm = std::make_unique<GameManager>();
        Node* root = tree.get_root();
        toasts = root->create_child<FakeToasts>();
        loot = root->create_child<FakeLoot>();
        marker = root->create_child<Node2D>();
        // An uncommon position, so a gem that appeared at the origin instead of at the marker
        // would be noticed.
        marker->set_position(Vector2(40, 50));
        director = root->create_child<FakeDirector>();
        // The fault list is shared by the whole process. Clearing it here and in TearDown keeps a
        // fault of one test from being counted in another.
        game::ConnectionFaults::clear();
    }
    void TearDown() override { game::ConnectionFaults::clear(); }

    // A tracker of these achievements with its collaborators handed over.
    std::unique_ptr<AchievementTracker> make(std::vector<Ref<Achievement>> list = {}) {
        auto t = std::make_unique<AchievementTracker>();
        t->achievements = std::move(list);
        // Collaborators are handed over before the tracker enters the tree, because entering is
        // when it reports missing ones. A test that wants one absent takes it away between make()
        // and add_child.
        t->set_game_manager(gm.get());
        t->set_steam_manager(steam.get());
        t->char_manager = director;
        t->toasts = toasts;
        t->loot = loot;
        t->gem_marker = marker;
        return t;
    }
    // Starts the battle's tracker with these achievements.
    AchievementTracker* start(std::vector<Ref<Achievement>> list) {
        // Ownership goes to the tree, and the returned pointer is a borrowed view of the tracker.
        // Totals already saved in the progress are checked during this call, so unlocks may have
        // happened by the time it returns.
        return tree.get_root()->add_child(make(std::move(list)));
    }
    engine::Array unlocked() const {
        // Reads the saved progress, not the tracker, so the tests see what a later battle would
        // see. Tags stand in the order in which they were unlocked.
        return gm->progress().achievements.get(game::keys::achievements::UNLOCKED).as_array();
    }

    // Declared first, so it is already capturing while the other members are built and is
    // destroyed after them.
    LogCapture log;
    SceneTree tree;
    FakeStoreClient* fake = nullptr;
    std::unique_ptr<SteamManager> steam;
    std::unique_ptr<GameManager> gm;
    // These node pointers are borrowed from the tree. They dangle once a test frees the node, so
    // they must not be used after a queue_free and a step.
    FakeToasts* toasts = nullptr;
    FakeLoot* loot = nullptr;
    Node2D* marker = nullptr;
    FakeDirector* director = nullptr;
};

} // namespace

TEST_F(TrackerTest, LifetimeTotalMetAtStartUnlocksExactlyOnce) {
    // The saved total of 150 lies above both thresholds, 100 and 120, so both records unlock on
    // entry. This differs from a report during battle, which unlocks at most one record on its
    // counter.
    gm->progress().events.set("mob_killed", 150.0);
    AchievementTracker* tracker =
        start({make_ach("first_hunt", "mob_killed", 100, 3), make_ach("map_1_quest2", "mob_killed", 120)});
    EXPECT_EQ(unlocked(), (Array{"first_hunt", "map_1_quest2"}));
    EXPECT_TRUE(tracker->locked_achievements.empty());
    ASSERT_EQ(toasts->toasts.size(), 2u);
    EXPECT_EQ(toasts->toasts[0].title, "first_hunt_NAME");
    EXPECT_EQ(toasts->toasts[0].description, "first_hunt_DESC");
    EXPECT_EQ(toasts->toasts[0].icon, "assets/sprites/achievements/first_hunt.png");
    EXPECT_EQ(toasts->toasts[0].sentiment, 2);
    EXPECT_EQ(toasts->toasts[0].size, 1);
    EXPECT_DOUBLE_EQ(toasts->toasts[0].timeout, 5.0);
    // Two unlocks but one gem: the second record keeps the default skill_point_value of -1, which
    // gives none.
    ASSERT_EQ(loot->gems.size(), 1u);
    EXPECT_EQ(loot->gems[0].type, 2);
    EXPECT_EQ(loot->gems[0].value, 3);
    EXPECT_EQ(loot->gems[0].position, Vector2(40, 50));
    EXPECT_TRUE(loot->gems[0].auto_pickup);
    // Unlocking "map_1_quest2" is what counts the map as beaten, in addition to any store
    // achievement of its own.
    EXPECT_EQ(steam->stats.get("map_1_beaten").as_int(), 1);

    // Further kills keep the counter above both thresholds. Neither record may fire again, or the
    // player would collect the gem and the map statistic on every kill.
    gm->event_report("mob_killed", 1.0);
    gm->event_report("mob_killed", 1.0);
    EXPECT_EQ(toasts->toasts.size(), 2u);
    EXPECT_EQ(loot->gems.size(), 1u);
    EXPECT_EQ(steam->stats.get("map_1_beaten").as_int(), 1);
    EXPECT_EQ(unlocked().size(), 2);
}

// Only the toasts still to come have their icons read ahead: not those unlocked before or at the start.
TEST_F(TrackerTest, TheIconsOfTheAchievementsStillLockedAreReadAhead) {
    gm->unlock_achievement("legion");
    // With a total of 150, "first_hunt" (100) unlocks during start while "hunter" (200) stays
    // locked. "legion" was unlocked earlier, which leaves "collector" and "hunter", in list order.
    gm->progress().events.set("mob_killed", 150.0);
    start({make_ach("legion", "active_heroes", 50), make_ach("first_hunt", "mob_killed", 100),
           make_ach("collector", "item_purchased", 30), make_ach("hunter", "mob_killed", 200)});
    EXPECT_EQ(toasts->preloaded, (std::vector<std::string>{"assets/sprites/achievements/collector.png",
                                                           "assets/sprites/achievements/hunter.png"}));
}

TEST_F(TrackerTest, AlreadyUnlockedIsNotTrackedAndItsStoreAchievementIsRepaired) {
    gm->unlock_achievement("legion");
    gm->unlock_achievement("collector");
    // "collector" is set both locally and in the store, so it must cause no call. That makes the
    // single set_achievement below attributable to "legion".
    fake->set_store_achievement("collector", true);
    steam->achievements.set("collector", true);
    steam->achievements.set("legion", true); // the local flag says set, the store lost it
    // Both records carry a reward of 100, so the empty gem list at the end shows that repairing
    // the store achievement does not pay the reward a second time.
    AchievementTracker* tracker = start({make_ach("legion", "active_heroes", 50, 100, "legion"),
                                         make_ach("collector", "item_purchased", 30, 100, "collector")});
    EXPECT_TRUE(tracker->locked_achievements.empty());
    EXPECT_EQ(fake->get_achievement("legion"), true);
    ASSERT_EQ(fake->count("set_achievement"), 1u);
    EXPECT_EQ(fake->calls_named("set_achievement")[0].args[0].as_string(), "legion");
    // Reports exactly the threshold of "legion". Nothing may follow, since a record unlocked in an
    // earlier battle never joins locked_achievements.
    gm->event_report("active_heroes", 50.0, false);
    EXPECT_TRUE(toasts->toasts.empty());
    EXPECT_TRUE(loot->gems.empty());
}

TEST_F(TrackerTest, ThresholdOnEqualityAndOneUnlockPerReport) {
    // "other" watches a different counter and sits between "a" and "b", so the search for "b" has
    // to pass over a record that does not match instead of stopping there.
    AchievementTracker* tracker = start({make_ach("a", "coins_spent", 10), make_ach("other", "damage", 1),
                                         make_ach("b", "coins_spent", 20), make_ach("c", "coins_spent", 99)});
    EXPECT_EQ(tracker->locked_achievements.size(), 4u);
    // The last argument is the value measured against the threshold: 9.99 is short of 10, while
    // the middle argument stays 0 through the following calls and does not hold back the unlocks.
    tracker->event_happened("coins_spent", 0, 9.99);
    EXPECT_TRUE(unlocked().is_empty());
    tracker->event_happened("coins_spent", 0, 25); // reaches a and b: only a
    EXPECT_EQ(unlocked(), (Array{"a"}));
    // "b" was already reached by the previous value of 25 and unlocks only with this next report.
    // A record passed over in this way is delayed, not lost, as long as its counter is reported
    // again.
    tracker->event_happened("coins_spent", 0, 26);
    EXPECT_EQ(unlocked(), (Array{"a", "b"}));
    // One below the 99 that "c" needs, so the list stays at two.
    tracker->event_happened("coins_spent", 0, 98);
    EXPECT_EQ(unlocked().size(), 2);
    gm->event_report("damage", 1.0); // through the game state's signal; equal to the threshold
    EXPECT_EQ(unlocked(), (Array{"a", "b", "other"}));
    // Unlocked records leave the locked list, so "c" alone remains and later reports have less to
    // search.
    ASSERT_EQ(tracker->locked_achievements.size(), 1u);
    EXPECT_EQ(tracker->locked_achievements[0]->ach_tag, "c");
}

TEST_F(TrackerTest, DailyRunUnlocksNoEndlessWaveAchievement) {
    AchievementTracker* tracker =
        start({make_ach("wave_100_endless", "endless_wave_reached", 100, 0, "wave_100_endless")});
    // The flag is switched while the same tracker keeps running, which shows that it is read with
    // every event and not remembered from the start of the battle.
    gm->run().daily_run = true;
    // 5000 is far past the threshold of 100, so the daily run alone can be what holds the unlock
    // back. The record has to stay locked and available, as the second report proves.
    tracker->event_happened("endless_wave_reached", 1, 5000);
    EXPECT_TRUE(unlocked().is_empty());
    EXPECT_EQ(fake->count("set_achievement"), 0u);
    gm->run().daily_run = false;
    tracker->event_happened("endless_wave_reached", 1, 100);
    EXPECT_EQ(unlocked(), (Array{"wave_100_endless"}));
    EXPECT_EQ(fake->get_achievement("wave_100_endless"), true);
    EXPECT_TRUE(loot->gems.empty()); // skill_point_value 0 gives no gem
}

TEST_F(TrackerTest, GemRewardsAndMissingNeighbours) {
    // All three share the counter "e" with thresholds 1, 2 and 3. Because one report unlocks one
    // record, each needs its own report.
    AchievementTracker* tracker =
        start({make_ach("none", "e", 1, -1), make_ach("zero", "e", 2, 0), make_ach("three", "e", 3, 3)});
    tracker->event_happened("e", 1, 1);
    tracker->event_happened("e", 1, 2);
    tracker->event_happened("e", 1, 3);
    // Rewards of -1 and 0 both mean no gem. Only the third record spawns one, carrying its
    // skill_point_value of 3 as the gem's value.
    ASSERT_EQ(loot->gems.size(), 1u);
    EXPECT_EQ(loot->gems[0].value, 3);

    // Serves as the baseline: three unlocks with every collaborator present report no fault, so
    // the faults checked below come from the removals that follow.
    EXPECT_EQ(game::ConnectionFaults::count(), 0);

    // Without the marker, the toast service or the director the unlock still happens, without them,
    // and each one gone is a failed connection.
    marker->queue_free();
    toasts->queue_free();
    // queue_free only marks the nodes. The step lets the tree delete them, after which the tracker
    // has to notice by itself that its marker and toast stack are gone.
    tree.step(0.0);
    tracker->char_manager = {};
    // The tracker is already in the tree and will not build its list again, so the test replaces
    // both lists by hand. event_happened works from locked_achievements.
    tracker->achievements = {make_ach("late", "e", 4, 5)};
    // A non-empty `unlocks` makes the tracker want to write a row. Without it the unlock would
    // have no need of the director and that fault would not be reported.
    tracker->achievements[0]->unlocks = "LATE_UNLOCKS";
    tracker->locked_achievements = tracker->achievements;
    tracker->event_happened("e", 1, 4);
    EXPECT_TRUE(unlocked().has("late"));
    // The count stays at the one gem from before, although "late" has a reward of 5: without the
    // marker there is no place to spawn it.
    EXPECT_EQ(loot->gems.size(), 1u);
    // A set, because the test cares which connections were reported and not how often or in which
    // order.
    std::set<std::string> reported;
    for (const game::ConnectionFaults::Fault& f : game::ConnectionFaults::faults()) {
        EXPECT_EQ(f.where, "the achievement tracker");
        reported.insert(f.what);
    }
    EXPECT_EQ(reported, (std::set<std::string>{"achievement gem marker", "battle director", "toast stack"}));
}

// A tracker that enters the battle without one of its collaborators reports it at once, before any
// unlock needs it.
TEST_F(TrackerTest, EachMissingCollaboratorIsAFailedConnectionWhenItEnters) {
    // Pairs the name expected in the fault with the change that provokes it. take_away runs on a
    // finished tracker that has not entered the tree yet.
    struct Case {
        const char* what;
        std::function<void(AchievementTracker&)> take_away;
    };
    const Case cases[] = {
        {"game state", [](AchievementTracker& t) { t.set_game_manager(nullptr); }},
        {"store client", [](AchievementTracker& t) { t.set_steam_manager(nullptr); }},
        {"battle director", [](AchievementTracker& t) { t.char_manager = {}; }},
        {"toast stack", [](AchievementTracker& t) { t.toasts = {}; }},
        {"loot manager", [](AchievementTracker& t) { t.loot = {}; }},
        {"achievement gem marker", [](AchievementTracker& t) { t.gem_marker = {}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults add up across the process, so each round starts from an empty list. Otherwise the
        // second case would already see two.
        game::ConnectionFaults::clear();
        // The achievement list is empty, so no unlock can be the cause of a fault: it has to come
        // from entering the tree.
        std::unique_ptr<AchievementTracker> t = make();
        c.take_away(*t);
        AchievementTracker* tracker = tree.get_root()->add_child(std::move(t));
        const std::vector<game::ConnectionFaults::Fault> faults = game::ConnectionFaults::faults();
        // Exactly one: taking a single collaborator away must not make the tracker complain about
        // the others too. The assertion also guards the index below.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].what, c.what);
        EXPECT_EQ(faults[0].where, "the achievement tracker");
        // Frees this round's tracker before the next enters, so that one tracker at a time is in
        // the tree.
        tracker->queue_free();
        tree.step(0.0);
    }
}

TEST_F(TrackerTest, UnlockRowsAndTheOneEndlessRow) {
    // Has no `unlocks`, so its unlock must show up in the map statistic but leave no row under its
    // name.
    auto quest2 = make_ach("map_11_quest2", "map_11_wave", 76);
    auto quest3 = make_ach("map_3_quest3", "map_3_wave", 101);
    quest3->unlocks = "MAP_3_QUEST3_UNLOCKS";
    quest3->unlock_result_text = "TURBO_UNLOCKED_MAP3";
    quest3->unlock_icon = "assets/ui/unlocks/turbo.png";
    auto two_rows = make_ach("map_2_quest2", "map_2_wave", 76);
    // The value of `unlocks` acts as a switch here: the row's text comes from unlock_result_text,
    // as "X" appears in no expected row.
    two_rows->unlocks = "X";
    two_rows->unlock_result_text = "MAP3_UNLOCKED";
    two_rows->unlock_result_text2 = "DIFFICULTY_2_UNLOCKED";
    two_rows->unlock_icon2 = "assets/ui/unlocks/difficulty.png";
    auto same_name = make_ach("other", "x", 1);
    // Rows are keyed by ach_name, so this record collides with two_rows on purpose and, unlocking
    // later, must replace its first row.
    same_name->ach_name = two_rows->ach_name;
    same_name->unlocks = "Y";
    same_name->unlock_result_text = "LATER";
    AchievementTracker* tracker = start({quest2, quest3, two_rows, same_name});
    tracker->event_happened("map_11_wave", 1, 76);
    tracker->event_happened("map_3_wave", 1, 101);
    // Shares its contents with the director's dictionary, so the checks further down also see rows
    // written after this line. A deep copy would freeze it at two rows.
    const Dictionary rows = director->unlocks_dict;
    EXPECT_EQ(rows.get("endless_mode"),
              Variant(Dictionary{{"icon", "assets/backgrounds/map_endless_unlock.png"},
                                 {"unlock_text", "ACH_RESULT_TEXT40"}}));
    EXPECT_EQ(rows.get("map_3_quest3_NAME").as_dictionary().get("unlock_text"),
              Variant("TURBO_UNLOCKED_MAP3"));
    EXPECT_FALSE(rows.has("map_11_quest2_NAME")); // no `unlocks`: no row
    // The two rows are "endless_mode", under its fixed key, and "map_3_quest3_NAME". A row for map
    // 11 would make it three.
    EXPECT_EQ(rows.size(), 2);
    // Map tags above 6 count one lower: "map_11_quest2" raises map_10_beaten, as "map_7_quest2"
    // belongs to map_6_beaten. Tags up to 5 keep their number, so "map_2_quest2" below raises
    // map_2_beaten.
    EXPECT_EQ(steam->stats.get("map_10_beaten").as_int(), 1);

    tracker->event_happened("map_2_wave", 1, 76);
    EXPECT_EQ(rows.get("map_2_quest2_NAME").as_dictionary().get("unlock_text"), Variant("MAP3_UNLOCKED"));
    // The second row takes the name with "2" appended as its key and pairs unlock_icon2 with
    // unlock_result_text2, so one achievement can announce two things.
    EXPECT_EQ(rows.get("map_2_quest2_NAME2"), Variant(Dictionary{{"icon", "assets/ui/unlocks/difficulty.png"},
                                                                 {"unlock_text", "DIFFICULTY_2_UNLOCKED"}}));
    tracker->event_happened("x", 1, 1);
    EXPECT_EQ(rows.get("map_2_quest2_NAME").as_dictionary().get("unlock_text"), Variant("LATER"));
    EXPECT_EQ(steam->stats.get("map_2_beaten").as_int(), 1);
}

TEST_F(TrackerTest, OpenEndlessModeWritesNoEndlessRow) {
    // Set before the unlock: a player who already has endless mode must not be told about it
    // again, even though this tag is one that opens it.
    gm->progress().endless_unlocked = true;
    AchievementTracker* tracker = start({make_ach("map_1_QUEST3", "w", 1)});
    tracker->event_happened("w", 1, 1);
    EXPECT_FALSE(director->unlocks_dict.has("endless_mode"));
    // Both helpers are static and judge the tag text alone. The capital letters in "QUEST3" are
    // accepted here.
    EXPECT_TRUE(AchievementTracker::opens_endless("map_1_QUEST3"));
    EXPECT_FALSE(AchievementTracker::opens_endless("map_10_quest2"));
    EXPECT_EQ(AchievementTracker::map_statistic_for("map_7_quest2"), "map_6_beaten");
    // No tag of a sixth map is mapped, so the answer is an empty name, meaning there is no
    // statistic to raise.
    EXPECT_EQ(AchievementTracker::map_statistic_for("map_6_quest2"), "");
}

TEST_F(TrackerTest, CountsOpenedBoxKinds) {
    AchievementTracker* tracker = start({});
    // Three wood boxes and one iron box make 2, since kinds are counted and not openings.
    // box_opened_total must not pass for a third kind. The values are set after start, so the
    // method has to read the progress when it is called.
    gm->progress().events.set("wood_box_opened", 3.0);
    gm->progress().events.set("iron_box_opened", 1.0);
    gm->progress().events.set("box_opened_total", 1.0);
    EXPECT_EQ(tracker->check_boxes_opened(), 2);
}

TEST_F(TrackerTest, FolderLoader) {
    TempUserDir dir;
    dir.write("achs/b.json", R"({"ach_tag": "b", "value_required": 2})");
    // The upper-case extension has to match the filter "json" as well, and the result is sorted,
    // so "a.JSON" comes first although it was written second.
    dir.write("achs/a.JSON", R"({"ach_tag": "a", "ach_id": 1})");
    // A valid JSON file whose ach_tag is a number. It is listed as a file but refused as a record,
    // which separates the two steps in the checks below.
    dir.write("achs/broken.json", R"({"ach_tag": 5})");
    dir.write("achs/notes.txt", "x");
    // Neither hidden files nor the contents of subfolders may be listed. Without the filter, four
    // files remain: the three records and notes.txt.
    dir.write("achs/.hidden.json", "{}");
    dir.write("achs/sub/c.json", "{}");
    AchievementTracker* tracker = start({});
    const std::string folder = dir.file("achs");
    EXPECT_EQ(tracker->get_files_in_folder(folder, {"json"}),
              (std::vector<std::string>{folder + "/a.JSON", folder + "/b.json", folder + "/broken.json"}));
    EXPECT_EQ(tracker->get_files_in_folder(folder).size(), 4u);
    const auto records = tracker->load_resources_in_folder(folder, {"json"});
    // A bad record is skipped with a logged error and the good ones still load. The loader keeps
    // the sorted file order, so index 1 is "b".
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->ach_tag, "b");
    EXPECT_DOUBLE_EQ(records[1]->value_required, 2.0);
    EXPECT_TRUE(log.has_error("broken.json"));
    // A missing folder gives an empty list plus an error in the log, so a caller that looks only
    // at the result cannot tell it from an empty folder.
    EXPECT_TRUE(tracker->get_files_in_folder(dir.file("missing")).empty());
    EXPECT_TRUE(log.has_error("Could not open folder: " + dir.file("missing")));
}

// The authored records: the battle's tracked list and the store's 30 names.
TEST(AchievementRecords, AuthoredRecordsAreCompleteAndConsistent) {
    TranslationServer& ts = TranslationServer::singleton();
    // The translation server is one object for the whole process, so texts loaded by other tests
    // have to go first, or a key missing from these files could still be found.
    ts.clear();
    const std::string translations = path::join(ROWGUARD_DATA_DIR, "translations");
    ASSERT_EQ(ts.load_csv_file(path::join(translations, "store.csv")), OK);
    if (std::filesystem::exists(path::join(translations, "heroes.csv")))
        ts.load_csv_file(path::join(translations, "heroes.csv"));

    // Loading works on a tracker that never enters a tree, so no collaborators are needed here.
    AchievementTracker loader;
    LogCapture log;
    auto records =
        loader.load_resources_in_folder(path::join(ROWGUARD_DATA_DIR, "resources/achievements"), {"json"});
    EXPECT_EQ(log.error_count(), 0u);
    ASSERT_EQ(records.size(), 61u);
    // The loader returns records in file name order. The checks below need ach_id order, both for
    // the gapless numbering and for the ascending thresholds.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a->ach_id < b->ach_id; });
    std::multiset<std::string> steam_tags;
    std::map<std::string, double> last_threshold;
    for (size_t i = 0; i < records.size(); ++i) {
        const Achievement& a = *records[i];
        // After sorting, ids have to run 1, 2, 3 up to 61. A duplicate or a gap shifts everything
        // behind it and fails from that record on.
        EXPECT_EQ(a.ach_id, static_cast<int64_t>(i) + 1);
        for (const std::string& key :
             {a.ach_name, a.description, a.unlocks, a.unlock_result_text, a.unlock_result_text2})
            if (!key.empty()) {
                EXPECT_TRUE(ts.has_translation(key)) << a.ach_tag << ": " << key;
            }
        // A record has both or neither: `unlocks` switches the row on and unlock_result_text fills
        // it.
        EXPECT_EQ(a.unlocks.empty(), a.unlock_result_text.empty()) << a.ach_tag;
        if (!a.steam_achievement_tag.empty()) steam_tags.insert(a.steam_achievement_tag);
        // This record has no counter and is exempt from the threshold rules. Its texts and its
        // store tag have already been checked above.
        if (a.ach_tag == "key_to_success") continue;
        // Records on one counter come in ascending thresholds, so one report never hides a lower one.
        if (last_threshold.count(a.event_target)) {
            // Strictly greater, so two records on one counter can't share a threshold either. For
            // a map's wave counter the sequence is 26, 76, 101.
            EXPECT_GT(a.value_required, last_threshold[a.event_target]);
        }
        last_threshold[a.event_target] = a.value_required;
        EXPECT_FALSE(a.event_target.empty()) << a.ach_tag;
        EXPECT_GT(a.value_required, 0.0) << a.ach_tag;
    }
    // A multiset keeps duplicates: a tag used by two records would give a count of 2 for its name
    // below instead of vanishing in a set.
    EXPECT_EQ(steam_tags.size(), 30u);
    for (std::string_view name : SteamManager::ACHIEVEMENT_NAMES)
        EXPECT_EQ(steam_tags.count(std::string(name)), 1u) << name;
    // Map 6 is left out because no quests carry that number. A new map has to be added here by
    // hand.
    for (int map : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11})
        for (int q = 1; q <= 3; ++q) {
            const std::string tag = "map_" + std::to_string(map) + "_quest" + std::to_string(q);
            auto it = std::find_if(records.begin(), records.end(),
                                   [&](const auto& r) { return r->ach_tag == tag; });
            ASSERT_NE(it, records.end()) << tag;
            EXPECT_EQ((*it)->event_target, "map_" + std::to_string(map) + "_wave");
            EXPECT_DOUBLE_EQ((*it)->value_required, q == 1 ? 26.0 : q == 2 ? 76.0 : 101.0);
        }
    for (const char* key : {"STEAM_DISCONNECTED", "DAILY_RUN_DATE_FORMAT", "TIME_UNTIL_DAILY_RESET_FORMAT_HM",
                            "TIME_UNTIL_DAILY_RESET_FORMAT_M", "ACH_RESULT_TEXT40", "MONTH_1", "MONTH_12"})
        EXPECT_TRUE(ts.has_translation(key)) << key;
}

TEST(AchievementRecords, BadFieldsAreRefusedWithTheReason) {
    struct Case {
        Dictionary data;
        const char* reason;
    };
    // One case for each kind of refusal: a number where text belongs, a fraction for a whole
    // number, text for a number, and a field name that does not exist. The last keeps a misspelt
    // field from being silently ignored.
    for (const Case& c :
         {Case{Dictionary{{"ach_tag", int64_t(1)}}, "ach_tag must be text"},
          Case{Dictionary{{"skill_point_value", 2.5}}, "skill_point_value must be a whole number"},
          Case{Dictionary{{"value_required", "ten"}}, "value_required must be a finite number"},
          Case{Dictionary{{"ach_icons", ""}}, "unknown field ach_icons"}}) {
        // A fresh record in every round, so values filled in by an earlier case can't influence
        // this one.
        Achievement a;
        std::string error;
        EXPECT_FALSE(a.fill(c.data, error));
        EXPECT_EQ(error, c.reason);
    }
    Achievement a;
    std::string error;
    // A whole number is accepted for a real-valued field and converted, so authors may write 26
    // instead of 26.0.
    EXPECT_TRUE(a.fill(Dictionary{{"value_required", int64_t(26)}, {"ach_tag", "t"}}, error));
    EXPECT_DOUBLE_EQ(a.value_required, 26.0);
    // Fields absent from the data keep their defaults, and -1 here means no gem reward.
    EXPECT_EQ(a.skill_point_value, -1);
}

// Every achievement a battle tracks, the maps' quests among them, watches a counter the game reports,
// so none waits for a report that never comes. "key_to_success" alone is unlocked directly by the
// skill tree.
TEST(AchievementRecords, EveryTrackedRecordWatchesACounterTheGameReports) {
    // A list kept by hand. When the game starts reporting a counter that a record watches, its
    // name has to be added here, or the record fails as one that could never unlock.
    const std::set<std::string> reported{"coins_collected",
                                         "skill_gems_collected",
                                         "active_heroes",
                                         "coins_spent",
                                         "item_purchased",
                                         "battle_skill_gems",
                                         "hero_ultimate_used",
                                         "magic_used",
                                         "hero_killed",
                                         "mob_killed",
                                         "exp_distribute",
                                         "damage",
                                         game::keys::HEALING_DEALT,
                                         "blocked_damage",
                                         "bosses_killed",
                                         "vezeveradu_killed",
                                         "hero_entered",
                                         "mob_entered",
                                         "boss_entered",
                                         "new_wave",
                                         "wave_reached",
                                         "endless_wave_reached",
                                         "daily_wave_reached",
                                         "special_quest_1",
                                         "special_quest_2",
                                         "special_quest_3",
                                         "special_quest_4",
                                         "special_quest_5"};
    LogCapture log;
    const std::vector<Ref<Achievement>> records =
        AchievementTracker::game_records(*game::shared_test_records());
    EXPECT_EQ(log.error_count(), 0u);
    ASSERT_EQ(records.size(), 61u) << "the folder holds every map's quests";
    for (const Ref<Achievement>& a : records) {
        if (a->ach_tag == "key_to_success") {
            EXPECT_TRUE(a->event_target.empty());
            continue;
        }
        const std::string& target = a->event_target;
        // The length check guarantees at least one character between "map_" and "_wave", nine
        // characters together, so the substr below never gets an empty or negative length.
        const bool map_wave = target.rfind("map_", 0) == 0 && target.size() > 9 &&
                              target.compare(target.size() - 5, 5, "_wave") == 0;
        if (map_wave) {
            // For "map_11_wave" the size is 11, so 11 - 9 = 2 characters from position 4 give
            // "11". Text that does not start with a number would make stoi throw, which fails the
            // test as well.
            const int map = std::stoi(target.substr(4, target.size() - 9));
            EXPECT_TRUE((map >= 1 && map <= 5) || (map >= 7 && map <= 11)) << a->ach_tag << ": " << target;
        } else {
            EXPECT_EQ(reported.count(target), 1u) << a->ach_tag << " watches " << target;
        }
    }
}

// Every picture an achievement shows is baked: the toast's icon, the unlock rows' icons (the endless
// mode's among them) and the glossary's frames and art.
TEST(AchievementRecords, EveryPictureTheyShowIsBaked) {
    // Records name pictures without the resource prefix, so it is put in front before the path is
    // turned into one the file system can look up.
    const auto baked = [](const std::string& image) {
        return FileSystem::current().exists(path::globalize(std::string(path::RES_PREFIX) + image));
    };
    // Starts with the pictures that no record names, since these would otherwise go unchecked.
    std::vector<std::string> pictures{std::string(AchievementTracker::ENDLESS_ROW_ICON),
                                      "assets/ui/unlocked_ach.png", "assets/ui/locked_ach.png"};
    for (const Ref<Achievement>& a : AchievementTracker::game_records(*game::shared_test_records())) {
        EXPECT_FALSE(a->ach_icon.empty()) << a->ach_tag;
        // Visits the picture fields through pointers to avoid copying them. The list stores copies
        // of the strings, because the records are gone when the loop ends.
        for (const std::string* p :
             {&a->ach_icon, &a->unlock_icon, &a->unlock_icon2, &a->unlocked_art, &a->locked_art})
            if (!p->empty()) pictures.push_back(*p);
        // Icon and text of a row come as a pair, so there is neither a row without a picture nor a
        // picture that is never shown.
        EXPECT_EQ(a->unlock_icon.empty(), a->unlock_result_text.empty()) << a->ach_tag;
        EXPECT_EQ(a->unlock_icon2.empty(), a->unlock_result_text2.empty()) << a->ach_tag;
    }
    for (const std::string& p : pictures)
        EXPECT_TRUE(baked(p)) << p;
}
