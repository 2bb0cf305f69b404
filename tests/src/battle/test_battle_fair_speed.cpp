// One seeded battle at two game speeds: the speed a player picks only changes how fast the battle plays,
// not what happens in it. Each wave's digest (game time, kills, coins, skill points, difficulty,
// health and statuses of everyone, and the position of every random stream) is compared at the start of
// every wave, so the two battles are the same at equal game time from the first blow to the last.
//
// Two rules of the game still set speeds apart, and the cases here keep each one out of its way:
// - lingering zones and a boss's special attack run their own clock at the speed divided by 1.25 from
//   speed 2.0 up (1.0, 1.5, 1.6, 2.8, 4.0): speeds 1.0 and 1.5 play alike, and so do 2.0, 3.5 and 5.0,
//   and a party and map that lay no zones play alike at every speed;
// - the physics dice a gambler throws fly faster at a faster speed but fall and step on the engine's own
//   clock, so a die thrown at another speed strikes elsewhere: these parties hold no gambler;
// - the cooldown between two skill gems counts wall-clock time, so that a faster speed does not farm
//   gems faster: these battles read that clock from the battle's game time instead (the loot manager's
//   clock), as a player who never changes the speed sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/battle_session_test_support.h"
#include "common/io_test_support.h"
#include "resources/keys/unit_keys.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/screens/battle_stage.h"
#include "services/game_manager.h"

namespace game {
namespace {

struct Played {
    std::vector<BattleSession::WaveDigest> digests;
    std::string summary;
    std::string reason;
    int64_t frames = 0;
};

engine::Array party_of(const std::vector<std::string>& classes) {
    engine::Array party;
    for (const std::string& cls : classes) {
        engine::Dictionary hero;
        hero.set(engine::StringName(keys::HERO_CLASS), cls);
        party.append(hero);
    }
    return party;
}

Played play(BattleSession::Options o) {
    TempUserDir dir;
    BattleSession s(std::move(o));
    std::string error;
    EXPECT_TRUE(s.start(error)) << error;
    if (!error.empty()) return {};
    // These players have seen the lessons (a lesson's window closes after 20 s of the wall clock).
    for (const engine::Variant& lesson : s.game_manager()->progress().tutorial.keys())
        s.game_manager()->progress().tutorial.set(lesson, true);
    BattleStage* stage = scene_child<BattleStage>(s);
    EXPECT_NE(stage, nullptr);
    if (stage != nullptr && stage->loot() != nullptr) {
        BattleSession* session = &s;
        stage->loot()->now_seconds = [session] {
            return static_cast<double>(session->director()->combat_msec()) / 1000.0;
        };
    }
    s.run();
    return {s.wave_digests(), s.summary_json(), s.end_reason(), s.frames()};
}

TEST(FairSpeed, OneSeedPlaysTheSameBattleAtBothSpeeds) {
    struct Case {
        const char* what;
        int64_t map;
        int64_t slow, fast;
        std::vector<std::string> party; // empty: the default party
        bool autoplay;
        uint64_t seed;
    };
    // Neither the party (no druid, witch, geomancer or fire ultimate) nor the mobs of map 2 lay zones.
    const std::vector<std::string> no_zones{"knight", "warrior", "ranger", "cleric",
                                            "rogue",  "paladin", "bard",   "priest"};
    // The default party without its gambler, with the druid's and the wizard's zones.
    const std::vector<std::string> zones{"knight", "warrior", "ranger", "wizard",   "cleric",
                                         "rogue",  "paladin", "druid",  "fisherman"};
    const Case cases[] = {
        {"speed 1.0 and 5.0, a battle without zones", 2, 1, 5, no_zones, false, 4},
        {"speed 1.0 and 1.5, a party with its zones", 1, 1, 2, zones, false, 5},
        {"speed 2.0 and 5.0, a party with its zones", 1, 3, 5, zones, false, 6},
        {"speed 3.5 and 5.0, autoplay buying, casting and combining", 3, 4, 5, zones, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleSession::Options o;
        o.map = c.map;
        o.seed = c.seed;
        o.autoplay = c.autoplay;
        o.party = party_of(c.party);
        o.stop_at_wave = 40;
        o.speed_index = c.slow;
        const Played slow = play(o);
        o.speed_index = c.fast;
        const Played fast = play(o);
        ASSERT_GE(slow.digests.size(), 10u);
        EXPECT_EQ(slow.reason, fast.reason);
        EXPECT_EQ(slow.digests.size(), fast.digests.size());
        for (size_t i = 0; i < slow.digests.size() && i < fast.digests.size(); ++i)
            ASSERT_EQ(slow.digests[i].to_string(), fast.digests[i].to_string()) << "wave " << i + 1;
        EXPECT_EQ(slow.summary, fast.summary);
        // The faster battle took fewer drawn frames for the same game time.
        EXPECT_LT(fast.frames, slow.frames);
    }
}

} // namespace
} // namespace game
