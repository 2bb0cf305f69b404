/*
 * Checks which sounds the audio manager starts and at what level and pitch, and how it switches
 * music. Most tests use a recording manager that lists its starts, on top of a silent audio
 * server. A call has to pass the mute check, the category cap, the cooldown for regular sounds and
 * the frame's budget before it shows up in that list. Tests advance the manager's clock to get
 * past cooldowns and run a frame to renew budgets and caps. Bus levels are cached when the manager
 * enters the tree, so tests that depend on those cached levels set them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../common/io_test_support.h"
#include "../../common/scene_test_support.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_interactive.h"
#include "engine/audio/music_player.h"
#include "engine/audio/polyphonic_player.h"
#include "engine/random/global_rng.h"
#include "engine/scene/timer.h"
#include "resources/keys/profile_keys.h"
#include "services/audio_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "uikit_test_support.h"

namespace game {
namespace {

using testing::RecordingAudioManager;

class AudioManagerTest : public engine::testing::SceneTest {
protected:
    // The server is created before a test adds a manager, because the manager reads its bus levels
    // on entering the tree.
    void SetUp() override {
        SceneTest::SetUp();
        engine::AudioServer::Options options;
        options.silent = true;
        server = std::make_unique<engine::AudioServer>(options);
    }
    // The scene goes first, since its audio nodes may still use the server while they are torn
    // down.
    void TearDown() override {
        SceneTest::TearDown();
        server.reset();
    }
    // This is a separate call and not part of SetUp, so that a test can set bus levels before the
    // manager caches them. The tree owns the manager, and audio just points to it.
    RecordingAudioManager* start_service() {
        audio = root()->add_child(std::make_unique<RecordingAudioManager>());
        return audio;
    }
    size_t count() const { return audio->starts.size(); }

    // The user folder outlives the scene: a game manager in it writes its files as the tree goes,
    // after the test's body, and they must not land in the player's own folder.
    TempUserDir user_dir;
    std::unique_ptr<engine::AudioServer> server;
    // The fixed seed makes the random choices of file and pitch the same on every run.
    engine::ScopedGlobalRng rng{1234};
    RecordingAudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, RegularAndImportantBudgetsAreSeparate) {
    start_service();
    frames(1);
    // Nine different regular files in one frame: the ninth is dropped.
    for (int i = 0; i < 6; ++i)
        audio->play_die_bounce(i, 1.0);
    // The six bounces leave two of the eight regular starts, so loot 0 and 1 play and loot 2 is
    // dropped.
    for (int i = 0; i < 3; ++i)
        audio->play_loot_sfx(i);
    EXPECT_EQ(count(), 8u);
    // The last start is the file of loot 1, which shows that the call dropped was the last one and
    // not an earlier one.
    EXPECT_EQ(audio->starts.back().file, "loot_land2.wav");
    // The important budget is untouched: four important starts play, the fifth does not.
    for (int i = 0; i < 5; ++i)
        audio->play_boss_sfx(i);
    // 8 regular and 4 important starts make 12, although the regular budget was already spent.
    EXPECT_EQ(count(), 12u);
    EXPECT_EQ(audio->get_important_starts_this_frame(), 4);
    // The next frame: spending the important budget first leaves the regular one whole.
    frames(1);
    // A new frame renews the budgets but not the cooldowns. The clock has to move as well, or the
    // same bounce files would be held back.
    audio->now += 1000;
    for (int i = 0; i < 5; ++i)
        audio->play_button_sfx(i);
    // Four of the five button sounds start, which brings the total from 12 to 16. The six bounces
    // after them then make 22.
    EXPECT_EQ(count(), 16u);
    for (int i = 0; i < 6; ++i)
        audio->play_die_bounce(i, 1.0);
    EXPECT_EQ(count(), 22u);
    EXPECT_EQ(audio->get_regular_starts_this_frame(), 6);
}

TEST_F(AudioManagerTest, CooldownIsPerFileForRegularStartsOnly) {
    start_service();
    struct Case {
        uint64_t gap;
        size_t plays;
    };
    // The cooldown is 30 and its end is inclusive: a second start is dropped after 29 and plays
    // after 30.
    for (Case c : {Case{29, 1}, Case{30, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.gap);
        audio->starts.clear();
        // Moves well past the cooldown left by the previous case, which played the same file.
        audio->now += 1000;
        frames(1);
        audio->play_loot_sfx(0);
        audio->now += c.gap;
        // The second call falls in a new frame, so it can be held back by the cooldown alone and
        // not by something counted per frame.
        frames(1);
        audio->play_loot_sfx(0);
        EXPECT_EQ(count(), c.plays);
    }
    // A file in two tables is one sound: "fatigue_added.wav" is resource 2 and build 2.
    audio->starts.clear();
    audio->now += 1000;
    frames(1);
    audio->play_die_bounce(2, 1.0);
    audio->play_ultimate_sfx(2); // important: ignores cooldowns
    audio->play_ultimate_sfx(2);
    EXPECT_EQ(count(), 3u);
}

TEST_F(AudioManagerTest, CategoryCapCountsDroppedCalls) {
    start_service();
    frames(1);
    // Four important calls of one ability index: three start, the fourth is over the cap.
    for (int i = 0; i < 4; ++i)
        audio->play_ability_sfx(5, true);
    // Three starts are within the important budget of 4, so it is the category cap that stops the
    // fourth call.
    EXPECT_EQ(count(), 3u);
    // The counter records calls, not starts, so it goes on past the cap of 3.
    EXPECT_EQ(audio->get_frame_play_count("ability_5"), 4);
    // Four regular calls of another index: one start (cooldown, then cap), all four counted.
    for (int i = 0; i < 4; ++i)
        audio->play_ability_sfx(7);
    // The three important starts plus one regular start. The clock stands still, so the cooldown
    // stops the second regular call.
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(audio->get_frame_play_count("ability_7"), 4);
    // Another index still plays.
    audio->play_ability_sfx(8);
    EXPECT_EQ(count(), 5u);

    // A call dropped by the budget still counts toward its category's three.
    frames(1);
    // A new frame counts every category from zero again.
    EXPECT_EQ(audio->get_frame_play_count("ability_5"), 0);
    EXPECT_EQ(audio->get_frame_play_count("ability_7"), 0);
    audio->starts.clear();
    // With a limit of 1 the boss sound uses up the frame, so the ability calls that follow are
    // dropped by the budget before their cap is reached.
    audio->max_important_sound_starts_per_frame = 1;
    audio->play_boss_sfx(0);          // spends the important budget
    audio->play_ability_sfx(9, true); // dropped by the budget, counted
    audio->play_ability_sfx(9, true);
    audio->play_ability_sfx(9, true);
    // None of the three calls made a sound, yet all three are counted.
    EXPECT_EQ(audio->get_frame_play_count("ability_9"), 3);
    frames(1);
    audio->max_important_sound_starts_per_frame = 4;
    audio->play_ability_sfx(9, true);
    // The boss sound and the ability from the new frame. The three dropped calls left no start
    // behind and do not carry over.
    EXPECT_EQ(count(), 2u);
}

// Covers indices just outside their tables and an unknown name. A call without a sound must return
// before it touches the category counter or the budget.
TEST_F(AudioManagerTest, IndicesWithoutSoundPlayNothingAndCountNothing) {
    start_service();
    frames(1);
    audio->play_ultimate_sfx(-1);
    audio->play_ultimate_sfx(9);
    audio->play_special_ability_sfx("fire_rain");
    audio->play_ability_sfx(35);
    audio->play_ability_sfx(-1);
    audio->play_magic_sfx(13);
    audio->play_notification(3);
    // Notification indices run from -1 to 2. At the two ends of the type, shifting the index
    // before testing its range would overflow.
    audio->play_notification(std::numeric_limits<int64_t>::max());
    audio->play_notification(std::numeric_limits<int64_t>::min());
    audio->play_idol_sfx(1);
    audio->play_pickup_sfx(4);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(audio->get_frame_play_count("ability_35"), 0);
    EXPECT_EQ(audio->get_important_starts_this_frame(), 0);

    audio->play_special_ability_sfx("boss_beam");
    audio->play_notification(-1);
    audio->play_notification(2);
    audio->play_menu_sfx(3);
    // This has to be an assertion, because the lines below index the four starts.
    ASSERT_EQ(count(), 4u);
    EXPECT_EQ(audio->starts[0].file, "boss_beam.wav");
    EXPECT_EQ(audio->starts[1].file, "notify_negative.wav");
    EXPECT_EQ(audio->starts[2].file, "achievement-sound.wav");
    EXPECT_EQ(audio->starts[3].file, "anvil_hit.wav");
    EXPECT_DOUBLE_EQ(audio->starts[3].db, -5.0);
    EXPECT_DOUBLE_EQ(audio->starts[3].pitch, 1.0);
}

// Each row describes one call: the files it may pick, the player it uses, the level it starts
// from, its offset, its pitch range and the budget it spends. The rows are run several times, as
// both file and pitch can be random.
TEST_F(AudioManagerTest, EveryOperationPicksItsFilePlayerLevelPitchAndBudget) {
    // Distinct cached levels show which one a start is based on.
    server->set_bus_volume_db(engine::AudioServer::BUS_SFX, -4.0);
    server->set_bus_volume_db(engine::AudioServer::BUS_SMALL_SFX, -2.0);
    start_service();
    // Names the cached bus level that a start is based on. The test gives the two levels different
    // values, so a wrong base shows in the result.
    enum Level { SFX, SMALL };
    struct Case {
        const char* what;
        std::function<void(AudioManager&)> play;
        std::vector<std::string> files; // any of these
        // The player and the base level are separate fields because they can differ: pickups play
        // on the effects player but start from the small-effects level.
        bool small_player;
        Level level;
        // Decibels added to the base level. A coin pickup has -15 on a small-effects level of -2,
        // so it must start at -17.
        double offset_db;
        // Both ends are inclusive. Equal ends, as for the speed sounds, mean a fixed pitch.
        double pitch_low, pitch_high;
        bool important;
    };
    using A = AudioManager&;
    // Operations that choose among several files list the whole set here, and a draw may return
    // one of its members.
    const std::vector<std::string> short_lit{"short_lit1.wav", "short_lit2.wav", "short_lit3.wav"};
    const std::vector<std::string> rockets{"rocket_explode1.wav", "rocket_explode2.wav",
                                           "rocket_explode3.wav"};
    const std::vector<std::string> dice{"dice_hit1.wav", "dice_hit2.wav", "dice_hit3.wav"};
    const std::vector<std::string> bounces{"die1.wav", "die2.wav", "die3.wav",
                                           "die4.wav", "die5.wav", "die6.wav"};
    const std::vector<std::string> waves{"waves.wav", "waves2.wav", "waves3.wav"};
    const std::vector<std::string> impacts{"impact-001.wav", "impact-002.wav", "impact-003.wav",
                                           "impact-004.wav", "impact-005.wav", "impact-006.wav"};
    const std::vector<std::string> coins{"coin1.wav", "coin2.wav", "coin3.wav", "coin4.wav", "coin5.wav",
                                         "coin6.wav", "coin7.wav", "coin8.wav", "coin9.wav", "coin10.wav"};
    const std::vector<std::string> grabs{"loot_grab.wav", "loot_grab2.wav", "loot_grab3.wav"};
    const std::vector<std::string> talk{"talk2.wav", "SFX_RetroSinglev4.wav"};
    const std::vector<std::string> thunder{"thunder_1.wav", "thunder_2.wav", "thunder_3.wav"};
    const std::vector<std::string> mob_damage{"mob_damage_1.wav", "mob_damage_2.wav", "mob_damage_3.wav"};
    const Case cases[] = {
        {"ability",
         [](A a) { a.play_ability_sfx(3); },
         {"atk_sword_4.wav"},
         true,
         SMALL,
         0,
         0.85,
         1.15,
         false},
        {"ability important",
         [](A a) { a.play_ability_sfx(34, true); },
         {"vines2.wav"},
         true,
         SMALL,
         0,
         0.85,
         1.15,
         true},
        {"ultimate 0", [](A a) { a.play_ultimate_sfx(0); }, short_lit, true, SMALL, 0, 0.4, 0.8, true},
        {"ultimate 1",
         [](A a) { a.play_ultimate_sfx(1); },
         {"ult_sword.wav"},
         true,
         SMALL,
         0,
         0.9,
         1.1,
         true},
        {"ultimate 4",
         [](A a) { a.play_ultimate_sfx(4); },
         {"anvil_hit.wav"},
         true,
         SMALL,
         0,
         0.9,
         1.1,
         true},
        {"ultimate 5", [](A a) { a.play_ultimate_sfx(5); }, rockets, true, SMALL, 0, 0.6, 1.0, true},
        {"ultimate 6", [](A a) { a.play_ultimate_sfx(6); }, dice, true, SMALL, 0, 0.6, 1.0, true},
        {"ultimate 7", [](A a) { a.play_ultimate_sfx(7); }, bounces, true, SMALL, 0, 0.6, 1.0, true},
        {"ultimate 8", [](A a) { a.play_ultimate_sfx(8); }, waves, true, SMALL, -3, 0.75, 1.05, true},
        {"die bounce", [](A a) { a.play_die_bounce(2, 1.0); }, {"die3.wav"}, true, SMALL, 0, 0.8, 1.2, false},
        {"special Notify",
         [](A a) { a.play_special_ability_sfx("Notify"); },
         {"notify.wav"},
         false,
         SFX,
         0,
         0.9,
         1.1,
         true},
        {"special bomb",
         [](A a) { a.play_special_ability_sfx("boss_bomb"); },
         {"boss_bomb.wav"},
         false,
         SFX,
         0,
         0.9,
         1.1,
         true},
        {"impact", [](A a) { a.play_impact(); }, impacts, true, SMALL, -3, 0.9, 1.1, false},
        {"pickup coin", [](A a) { a.play_pickup_sfx(0); }, coins, false, SMALL, -15, 0.9, 1.1, false},
        {"pickup grab", [](A a) { a.play_pickup_sfx(2); }, grabs, false, SMALL, -5, 0.9, 1.1, false},
        {"pickup tankard",
         [](A a) { a.play_pickup_sfx(3); },
         {"tankard.wav"},
         false,
         SMALL,
         5,
         0.9,
         1.1,
         false},
        {"loot", [](A a) { a.play_loot_sfx(3); }, {"loot_land4.wav"}, false, SFX, 0, 0.8, 1.0, false},
        {"after battle",
         [](A a) { a.play_after_battle_effect(1); },
         {"tiny_land.wav"},
         false,
         SFX,
         -5,
         0.9,
         1.1,
         true},
        {"boss 4", [](A a) { a.play_boss_sfx(4); }, {"rumble.wav"}, false, SFX, 0, 1.0, 1.0, true},
        {"boss 6",
         [](A a) { a.play_boss_sfx(6); },
         {"final_boss_explosion.wav"},
         false,
         SFX,
         0,
         0.8,
         1.1,
         true},
        {"boss 7",
         [](A a) { a.play_boss_sfx(7); },
         {"final_boss_scream.wav"},
         false,
         SFX,
         -5,
         1.0,
         1.0,
         true},
        {"boss died", [](A a) { a.play_boss_died(); }, {"boss_die.wav"}, false, SFX, 0, 0.9, 1.0, true},
        {"talk", [](A a) { a.play_talk(false); }, talk, false, SFX, -10, 0.8, 1.0, false},
        {"talk narration", [](A a) { a.play_talk(true); }, talk, false, SFX, -15, 0.9, 1.3, false},
        {"map thunder", [](A a) { a.play_map_sfx(0); }, thunder, false, SFX, 0, 0.9, 1.1, true},
        {"map teleport", [](A a) { a.play_map_sfx(2); }, {"teleport.wav"}, false, SFX, 0, 0.9, 1.1, true},
        {"skill 0", [](A a) { a.play_skill_sfx(); }, {"skill_unlocked.mp3"}, false, SFX, -6, 0.8, 1.1, true},
        {"skill 1", [](A a) { a.play_skill_sfx(1); }, {"get-skill.wav"}, false, SFX, -6, 0.7, 1.0, true},
        {"magic", [](A a) { a.play_magic_sfx(12); }, {"confusion_spell.wav"}, false, SFX, 0, 0.9, 1.1, false},
        {"resource",
         [](A a) { a.play_resource_sfx(2); },
         {"fatigue_added.wav"},
         false,
         SFX,
         0,
         0.9,
         1.1,
         true},
        {"synergy", [](A a) { a.play_synergy_sfx(1); }, {"evolve.wav"}, false, SFX, 0, 0.9, 1.1, true},
        {"notification",
         [](A a) { a.play_notification(1); },
         {"notify_positive.mp3"},
         false,
         SFX,
         0,
         1.0,
         1.0,
         true},
        {"hero death",
         [](A a) { a.play_death(true); },
         {"human_death_spin.wav"},
         false,
         SFX,
         0,
         0.9,
         1.1,
         true},
        {"mob death", [](A a) { a.play_death(false); }, mob_damage, true, SMALL, 0, 0.5, 1.3, false},
        {"button",
         [](A a) { a.play_button_sfx(11); },
         {"ui_sfx/confirm_ascend.wav"},
         false,
         SFX,
         0,
         0.9,
         1.1,
         true},
        {"menu 0", [](A a) { a.play_menu_sfx(0); }, {"sword_land.wav"}, false, SFX, -10, 1.0, 1.0, true},
        {"menu 1", [](A a) { a.play_menu_sfx(1); }, {"level_up.wav"}, false, SFX, -5, 1.0, 1.0, true},
        {"menu 2", [](A a) { a.play_menu_sfx(2); }, {"ui_sfx/tick_001.ogg"}, false, SFX, -10, 0.8, 1.1, true},
        {"shop", [](A a) { a.play_shop_sfx(1); }, {"level_up.wav"}, false, SFX, 0, 0.9, 1.1, true},
        {"build", [](A a) { a.play_build_sfx(0); }, {"build.wav"}, false, SFX, 0, 0.9, 1.1, true},
        {"idol", [](A a) { a.play_idol_sfx(0); }, {"idol_get.wav"}, false, SFX, 0, 0.9, 1.1, true},
        {"speed", [](A a) { a.play_speed_sfx(4); }, {"speed5.wav"}, false, SFX, 0, 1.0, 1.0, true},
        {"ascension",
         [](A a) { a.play_ascension_sfx(2); },
         {"combine_success.wav"},
         false,
         SFX,
         0,
         1.0,
         1.0,
         true},
        {"debug", [](A a) { a.play_debug_sfx(1); }, {"debug_cue2.wav"}, false, SFX, 0, 1.0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight draws give a random file or pitch several chances to leave its allowed set or
        // range.
        for (int draw = 0; draw < 8; ++draw) {
            audio->starts.clear();
            // The clock moves past the cooldown so that a draw can repeat the previous file, and
            // the new frame sets both start counters back to 0.
            audio->now += 1000;
            frames(1);
            c.play(*audio);
            // Exactly one start is needed before the first entry can be read.
            ASSERT_EQ(count(), 1u);
            const testing::SoundStart& start = audio->starts[0];
            EXPECT_NE(std::find(c.files.begin(), c.files.end(), start.file), c.files.end()) << start.file;
            EXPECT_EQ(start.small, c.small_player);
            // No game manager is attached in this test, so the level is just base plus offset,
            // with nothing taken off for a crowd.
            EXPECT_DOUBLE_EQ(start.db, (c.level == SMALL ? -2.0 : -4.0) + c.offset_db);
            EXPECT_GE(start.pitch, c.pitch_low);
            EXPECT_LE(start.pitch, c.pitch_high);
            // The call must spend one start from its own budget and none from the other.
            EXPECT_EQ(audio->get_important_starts_this_frame(), c.important ? 1 : 0);
            EXPECT_EQ(audio->get_regular_starts_this_frame(), c.important ? 0 : 1);
        }
    }
}

// A bus at -60 dB counts as muted. Sounds for it are dropped before the budgets are charged, so
// silent calls cannot use up starts that audible ones need.
TEST_F(AudioManagerTest, MutedSmallBusDropsWithoutSpendingBudget) {
    server->set_bus_volume_db(engine::AudioServer::BUS_SMALL_SFX, -60.0);
    start_service();
    // The mute flags are cached together with the levels, which is why the bus is set before the
    // service starts.
    EXPECT_TRUE(audio->cached_small_muted);
    EXPECT_FALSE(audio->cached_sfx_muted);
    frames(1);
    audio->play_ability_sfx(3);
    // Important sounds are dropped on the muted bus as well, and their budget stays at 0 too.
    audio->play_ability_sfx(4, true);
    audio->play_ultimate_sfx(1);
    audio->play_die_bounce(0, 1.0);
    audio->play_death(false);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(audio->get_regular_starts_this_frame(), 0);
    EXPECT_EQ(audio->get_important_starts_this_frame(), 0);
    audio->play_death(true); // a hero's death is on the effects bus
    EXPECT_EQ(count(), 1u);
}

TEST_F(AudioManagerTest, LevelsFollowCachedVolumeAndCrowd) {
    server->set_bus_volume_db(engine::AudioServer::BUS_SFX, -4.0);
    server->set_bus_volume_db(engine::AudioServer::BUS_SMALL_SFX, -2.0);
    // The game manager is needed for its fighter counts and settings. It is built by hand and
    // passed to the audio manager, so the test can change those values directly.
    auto* files = root()->create_child<FileManager>();
    auto* gm = root()->add_child(std::make_unique<GameManager>(files));
    start_service();
    audio->set_game_manager(gm);
    EXPECT_DOUBLE_EQ(audio->cached_sfx_volume, -4.0);
    EXPECT_DOUBLE_EQ(audio->cached_small_volume, -2.0);

    // The offsets in dB that a crowd of this size adds to a regular and to an important start.
    struct Case {
        int64_t fighting;
        double regular;
        double important;
    };
    // A crowd takes off 1 dB per 20 fighters, at most 25 dB, and important sounds lose that amount
    // divided by 1.5. For 100 fighters this is 5 dB and about 3.33 dB. 1000 fighters would give 50
    // dB and are held at 25. A negative count takes nothing off and must not make sounds louder.
    for (Case c : {Case{100, -5.0, -5.0 / 1.5}, Case{1000, -25.0, -25.0 / 1.5}, Case{40, -2.0, -2.0 / 1.5},
                   Case{-10, 0.0, 0.0}}) {
        SCOPED_TRACE(c.fighting);
        gm->battle().active_heroes = 0;
        gm->battle().active_mobs = c.fighting;
        audio->starts.clear();
        audio->now += 1000;
        frames(1);
        audio->play_ability_sfx(2);
        // The same ability can start twice in one frame because the important call ignores the
        // cooldown set by the regular one.
        audio->play_ability_sfx(2, true);
        ASSERT_EQ(count(), 2u);
        // With 100 fighters the regular start is at -2 - 5 = -7 dB and the important one at about
        // -5.33 dB.
        EXPECT_NEAR(audio->starts[0].db, -2.0 + c.regular, 1e-9);
        EXPECT_NEAR(audio->starts[1].db, -2.0 + c.important, 1e-9);
        EXPECT_TRUE(audio->starts[0].small);
        EXPECT_GE(audio->starts[0].pitch, 0.85);
        EXPECT_LE(audio->starts[0].pitch, 1.15);
    }
    // Pickups play on the effects player at the small-effects level.
    audio->starts.clear();
    // The fighter count is still -10 from the last case, so no crowd offset enters the checks from
    // here on.
    audio->play_pickup_sfx(1);
    ASSERT_EQ(count(), 1u);
    EXPECT_FALSE(audio->starts[0].small);
    EXPECT_DOUBLE_EQ(audio->starts[0].db, -2.0 - 10.0);
    // A smaller volume factor sounds softer, also at a cached level of 0 dB.
    audio->starts.clear();
    audio->play_magic_sfx(0, 1.0);
    audio->play_magic_sfx(1, 0.5);
    ASSERT_EQ(count(), 2u);
    EXPECT_DOUBLE_EQ(audio->starts[0].db, -4.0);
    // Half the volume is 20 * log10(0.5), about -6.02 dB, added to the cached level of -4.
    EXPECT_NEAR(audio->starts[1].db, -4.0 - 6.0206, 1e-3);
    // Autoplay spells in idle mode are 10 dB quieter.
    gm->run().idle_mode = true;
    // Both the idle mode and the autoplay setting for magic are on when the quieter level is
    // checked.
    gm->setup().autoplay_settings[keys::autoplay::AUTO_MAGIC] = true;
    audio->starts.clear();
    audio->play_magic_sfx(2);
    ASSERT_EQ(count(), 1u);
    // The cached effects level of -4 dB minus 10 dB.
    EXPECT_DOUBLE_EQ(audio->starts[0].db, -14.0);
}

// Uses the real manager, so the starts reach the players instead of a list. This checks what the
// recording manager leaves out: the number of voices, the bus, and that a sound lands on the right
// player.
TEST_F(AudioManagerTest, RealStartsGoToThePolyphonicPlayers) {
    auto* real = root()->add_child(std::make_unique<AudioManager>());
    EXPECT_EQ(real->sfx_playback->get_max_polyphony(), 24);
    EXPECT_EQ(real->small_sfx_playback->get_bus(), "SmallSFX");
    frames(1);
    real->play_button_sfx(0);
    real->play_ability_sfx(11);
    // The button sound goes to the effects player and the ability to the small one. The counts are
    // read in the same frame, before either sound can end.
    EXPECT_EQ(real->sfx_playback->get_playing_count(), 1);
    EXPECT_EQ(real->small_sfx_playback->get_playing_count(), 1);
}

// Gives the recording manager the game's real list of music clips, so clips can be switched by
// their names.
class MusicTest : public AudioManagerTest {
protected:
    // The stream is put on the music player before the manager enters the tree, so that the clips
    // are there when it starts up. After the move, service is empty and the tests go through
    // audio.
    void SetUp() override {
        AudioManagerTest::SetUp();
        service = std::make_unique<RecordingAudioManager>();
        auto stream = engine::AudioStreamInteractive::load_clip_list(AudioManager::MUSIC_CLIP_LIST);
        // A clip list that fails to load ends the setup here, before the stream is used.
        ASSERT_TRUE(stream);
        service->music_player->set_stream(stream);
        audio = root()->add_child(std::move(service));
        music = audio->music_player;
    }
    std::unique_ptr<RecordingAudioManager> service;
    engine::MusicPlayer* music = nullptr;
};

TEST_F(MusicTest, SwitchesClipsByName) {
    // The list must be longer than 20 entries before entry 20 is read.
    ASSERT_GT(audio->clip_names.size(), 20u);
    EXPECT_EQ(audio->clip_names[20], "Final Victory");
    audio->play_music("Forest Theme");
    EXPECT_TRUE(music->is_playing());
    EXPECT_EQ(music->get_current_clip_name(), "Forest Theme");
    EXPECT_EQ(audio->current_playing, "Forest Theme");

    // The tavern variant is the current name with " Relaxed" added, and resuming the battle music
    // takes that ending off again.
    audio->play_tavern_music();
    EXPECT_EQ(music->get_current_clip_name(), "Forest Theme Relaxed");
    audio->play_tavern_music(); // a relaxed clip has no relaxed variant
    EXPECT_EQ(audio->current_playing, "Forest Theme Relaxed");
    audio->resume_battle_music();
    EXPECT_EQ(music->get_current_clip_name(), "Forest Theme");
    audio->resume_battle_music(); // not relaxed: nothing
    EXPECT_EQ(audio->current_playing, "Forest Theme");

    audio->play_music("Boss Intro3");
    EXPECT_EQ(music->get_current_clip_name(), "Boss Intro3");
    // An intro is recorded under the name of the battle clip it leads into, while the player still
    // reports the intro. The tavern variant is built from the recorded name, so it becomes "Boss
    // Battle2 Relaxed" and not a variant of the intro.
    EXPECT_EQ(audio->current_playing, "Boss Battle2");
    audio->play_tavern_music();
    EXPECT_EQ(music->get_current_clip_name(), "Boss Battle2 Relaxed");
    audio->resume_battle_music();
    EXPECT_EQ(music->get_current_clip_name(), "Boss Battle2");

    audio->play_music("Stop");
    EXPECT_FALSE(music->is_playing());
    // Stopping ends the playback but leaves the recorded name as it was.
    EXPECT_EQ(audio->current_playing, "Boss Battle2");
}

TEST_F(MusicTest, CurrentNameDoesNothingEvenAfterFadeout) {
    audio->play_music("Main Menu");
    audio->fadeout_music();
    // 960 frames are enough for the fade to finish and stop the player.
    frames(60 * 16);
    EXPECT_FALSE(music->is_playing());
    // The fade lowers the player's own volume, so it has to be back at 0 dB afterwards, or the
    // next clip would start silent.
    EXPECT_DOUBLE_EQ(music->get_volume_db(), 0.0);
    EXPECT_EQ(audio->current_playing, "Main Menu");
    audio->play_music("Main Menu");
    // The request is compared with the recorded name and not with what is playing. The name
    // outlives the fade, so asking for the same clip again starts nothing, while another name
    // does.
    EXPECT_FALSE(music->is_playing());
    audio->play_music("Map Screen");
    EXPECT_TRUE(music->is_playing());
    EXPECT_EQ(music->get_current_clip_name(), "Map Screen");
}

TEST_F(MusicTest, FinalVictoryFromStoppedStartsAtClipTwenty) {
    audio->play_music("Final Victory");
    // A stopped player begins at the stream's initial clip, so the manager has to set that to the
    // clip's index, 20, instead of leaving the stream's first clip.
    EXPECT_EQ(music->get_stream()->get_initial_clip(), 20);
    EXPECT_EQ(music->get_current_clip_name(), "Final Victory");
    EXPECT_EQ(audio->current_playing, "Final Victory");
}

TEST_F(AudioManagerTest, DuckLowersSmallBusAndUnduckCopiesEffectsLevel) {
    start_service();
    // These levels are set after the service started, so the results show that ducking works from
    // the server's present levels and not from the cached ones.
    server->set_bus_volume_linear(engine::AudioServer::BUS_SFX, 0.5);
    server->set_bus_volume_linear(engine::AudioServer::BUS_SMALL_SFX, 0.8);
    audio->duck_bus("");
    // Ducking multiplies the small bus by 0.2: 0.8 * 0.2 = 0.16. The effects bus is not the one
    // lowered.
    EXPECT_NEAR(server->get_bus_volume_linear(engine::AudioServer::BUS_SMALL_SFX), 0.16, 1e-6);
    // Ducking also starts a timer, which is running at this point; the test calls unduck itself
    // instead of waiting for it.
    EXPECT_FALSE(audio->duck_timer->is_stopped());
    audio->unduck_bus("");
    // The small bus takes the effects bus's 0.5 and does not return to the 0.8 it had before, so a
    // separate small-effects level is lost after a duck.
    EXPECT_NEAR(server->get_bus_volume_linear(engine::AudioServer::BUS_SMALL_SFX), 0.5, 1e-6);
}

} // namespace
} // namespace game
