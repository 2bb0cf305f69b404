// The ascension meter of a battle: its goal, what fills it and when it counts, and the automatic
// ascension of autoplay with its choice of pair by the player's priority list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/fake_item_manager.h"
#include "common/io_test_support.h"
#include "engine/core/dictionary.h"
#include "resources/keys/profile_keys.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;

// Each test edits the returned copy, for instance to switch autoplay on or to hook the scene,
// before it builds its session from it.
BattleSession::Options options(uint64_t seed = 3) {
    BattleSession::Options o;
    o.seed = seed;
    o.speed_index = 5;
    o.max_seconds = 4000;
    return o;
}

// Gives up after 1800 frames without reporting it, so a battle that never starts shows up only in
// the checks that follow.
void until_started(BattleSession& s) {
    for (int i = 0; i < 60 * 30 && !s.director()->map_started; ++i)
        s.step_frame();
}

// Two heroes of different classes evolve, as their synergy would make them.
void evolve_two(CharacterManager* d) {
    // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
    // nobody evolved.
    ASSERT_GE(d->heroes().size(), 2u);
    for (Hero* h : {d->heroes()[0], d->heroes()[1]}) {
        // The flag goes up before the report, so the director already finds the hero evolved when
        // it is told of it.
        h->has_evolved = true;
        d->report_evolved(h);
    }
}

// Kills mobs of the field, one frame apart, until the meter has gained `kills` of them.
void kill_mobs(BattleSession& s, int kills) {
    // `kills` counts mobs struck down here, not what the meter shows: with idols four kills add
    // 6.0. Several mobs may die in the same frame, bosses are passed over, and running out of
    // frames or the battle ending stops the loop early without a failure.
    CharacterManager* d = s.director();
    for (int frame = 0; kills > 0 && frame < 60 * 600 && !s.is_over(); ++frame) {
        // Walks a copy of the list, so a death that changes the director's own list cannot upset
        // the iteration.
        for (Mob* m : std::vector<Mob*>(d->mobs()))
            if (kills > 0 && m->active && !m->is_boss) {
                m->change_health(0.0);
                --kills;
            }
        // A frame follows the last kill too, so callers read the meter only after the battle has
        // stepped past it.
        s.step_frame();
    }
}

TEST(BattleAscension, TheGoalFollowsTheWorthyCauseSkillAndGrowsByFifteenPercentEachTime) {
    struct Case {
        int64_t worthy_cause;
        std::vector<int64_t> goals;
    };
    // Worthy Cause takes its value in percent off the base of 400, and each ascension multiplies
    // the goal by 1.15 with the fraction dropped: 25 gives 300, then 345, then 396.75 cut to 396;
    // 15 gives 340, 391 and 449.65 cut to 449.
    const Case cases[] = {{0, {400, 460, 529}}, {25, {300, 345, 396}}, {15, {340, 391, 449}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worthy_cause);
        TempUserDir dir;
        BattleSession s(options());
        std::string error;
        ASSERT_TRUE(s.start(error)) << error;
        // The zero case leaves the tag unset, so it also covers a profile without the skill.
        if (c.worthy_cause > 0)
            s.game_manager()->progress().active_skill_tags.set(StringName("key_worthy_cause"),
                                                               c.worthy_cause);
        until_started(s);
        CharacterManager* d = s.director();
        for (size_t i = 0; i < c.goals.size(); ++i) {
            EXPECT_EQ(d->ascension().kills_needed(), c.goals[i]) << "after " << i << " ascensions";
            // Moves the goal on directly, with no pair and no kills, so the growth is tested apart
            // from the meter.
            d->ascension().finished();
        }
    }
}

TEST(BattleAscension, KillsCountOnlyWhileTwoEvolvedHeroesCouldCombineAndIdolsOfApprenticesAddToThem) {
    struct Case {
        int64_t idols;
        double per_kill;
    };
    for (const Case& c : {Case{0, 1.0}, Case{2, 1.5}}) {
        SCOPED_TRACE(c.idols);
        TempUserDir dir;
        // Declared before the session, and so destroyed after it: the scene is handed a bare
        // pointer to this object.
        game::testing::FakeItemManager items;
        items.scope_tags["heroes"] = Dictionary{{StringName("idol_of_apprentices"), c.idols}};
        BattleSession::Options o = options();
        o.prepare_scene = [&](BattleScene& scene) { scene.set_item_manager(&items); };
        BattleSession s(o);
        std::string error;
        ASSERT_TRUE(s.start(error)) << error;
        until_started(s);
        CharacterManager* d = s.director();
        EXPECT_FALSE(d->ascension().tracking());
        kill_mobs(s, 3);
        EXPECT_DOUBLE_EQ(d->ascension().kills(), 0.0) << "nobody has evolved: nothing counts";

        evolve_two(d);
        EXPECT_TRUE(d->ascension().tracking());
        kill_mobs(s, 4);
        EXPECT_DOUBLE_EQ(d->ascension().kills(), 4 * c.per_kill);

        // The meter never passes its goal.
        d->ascension().set_kills_needed(6);
        // Both cases would overshoot without the cap: 4 + 3 makes 7 without idols, and 6 + 4.5
        // makes 10.5 with two.
        kill_mobs(s, 3);
        EXPECT_DOUBLE_EQ(d->ascension().kills(), 6.0);
        EXPECT_DOUBLE_EQ(d->ascension().progress(), 1.0);
    }
}

TEST(BattleAscension, TrackingStopsWhenADepartureLeavesNoPairAndAMapModifierForbidsAscensions) {
    TempUserDir dir;
    BattleSession s(options());
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    until_started(s);
    CharacterManager* d = s.director();
    evolve_two(d);
    ASSERT_TRUE(d->ascension().tracking());
    // One of the two evolved heroes falls: no pair is left.
    Hero* fallen = d->heroes()[1];
    fallen->change_health(0.0);
    // The departure may take some frames to be noticed, so up to 300 are allowed and the loop
    // leaves as soon as tracking stops.
    for (int i = 0; i < 60 * 5 && d->ascension().tracking(); ++i)
        s.step_frame();
    EXPECT_FALSE(d->ascension().tracking());
    EXPECT_FALSE(d->ascension().is_possible());

    // Two others evolve: possible again, unless the map forbids it.
    ASSERT_GE(d->heroes().size(), 3u);
    for (Hero* h : {d->heroes()[1], d->heroes()[2]}) {
        h->has_evolved = true;
        d->report_evolved(h);
    }
    EXPECT_TRUE(d->ascension().is_possible());
    // No frame is stepped between setting the modifier and asking, so the answer has to follow the
    // map's modifiers at the moment of the call.
    s.game_manager()->run().active_map_mods.set(StringName("no_ascensions"), true);
    EXPECT_FALSE(d->ascension().is_possible());
}

// Heroes standing outside any battle, of the classes named (a "*" marks a peasant).
class PairChoice : public ::testing::Test {
protected:
    Hero* hero(const std::string& cls) {
        const bool peasant = cls.front() == '*';
        const std::string name = peasant ? "PEASANT_CLASS_NAME" : cls;
        // Heroes of one class share one record, and all peasants share a single one whatever
        // follows the "*". The reference into the map lets the first hero of a class fill the
        // entry in place.
        engine::Ref<CharClass>& record = records[name];
        if (!record) {
            record = engine::make_ref<CharClass>();
            record->char_name = name;
        }
        auto h = std::make_unique<Hero>();
        h->hero_resource = record;
        h->is_peasant = peasant;
        h->hero_name = cls + std::to_string(made.size());
        made.push_back(std::move(h));
        // The fixture keeps ownership. Each hero has its own allocation, so the pointer stays good
        // while `made` grows.
        return made.back().get();
    }
    std::map<std::string, engine::Ref<CharClass>> records;
    std::vector<std::unique_ptr<Hero>> made;
    // The streams the pair choice draws from.
    RNG rng;
};

TEST_F(PairChoice, ThePriorityListPicksTheFirstHeroAndAnyOtherClassTheSecond) {
    Hero* a = hero("A");
    Hero* b = hero("B");
    Hero* c = hero("C");
    std::set<Hero*> seconds;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        rng.set_seed(seed);
        // The last argument demands two different classes. Only b is listed, so it must come first
        // under every seed, while the second varies.
        const BattleAscension::HeroPair pair = BattleAscension::prioritized_pair(rng, {a, b, c}, {"B"}, true);
        ASSERT_EQ(pair.first, b);
        ASSERT_TRUE(pair.second == a || pair.second == c);
        seconds.insert(pair.second);
    }
    EXPECT_EQ(seconds.size(), 2u) << "the second is drawn among the others";

    // The same class twice is no pair when different classes are required, and is one otherwise.
    Hero* a2 = hero("A");
    // A null first hero is how "no pair" is reported.
    EXPECT_EQ(BattleAscension::prioritized_pair(rng, {a, a2}, {}, true).first, nullptr);
    EXPECT_NE(BattleAscension::prioritized_pair(rng, {a, a2}, {}, false).first, nullptr);
    // A lone hero makes no pair, even when listed and with equal classes allowed.
    EXPECT_EQ(BattleAscension::prioritized_pair(rng, {a}, {"A"}, false).first, nullptr);
}

TEST_F(PairChoice, ThePairOfTheBetterListedClassWinsAndTiesAreDrawnEvenly) {
    Hero* a = hero("A");
    Hero* b = hero("B");
    Hero* p1 = hero("*1");
    Hero* p2 = hero("*2");
    const BattleAscension::HeroPair others{a, b};
    const BattleAscension::HeroPair peasants{p1, p2};
    const BattleAscension::HeroPair none{nullptr, nullptr};
    struct Case {
        BattleAscension::HeroPair other, peasant;
        std::vector<std::string> list;
        BattleAscension::HeroPair expected;
    };
    // The pair holding the earliest listed class wins, and either member may supply it: "B" is the
    // second of its pair. In the last case "X" matches nobody, so "A" at place 1 beats the
    // peasants at place 2. A missing pair loses without the list being needed.
    const Case cases[] = {
        {none, peasants, {}, peasants},
        {others, none, {}, others},
        {none, none, {}, none},
        {others, peasants, {"B"}, others},
        {others, peasants, {"PEASANT_CLASS_NAME", "A"}, peasants},
        {others, peasants, {"X", "A", "PEASANT_CLASS_NAME"}, others},
    };
    for (const Case& c : cases) {
        const BattleAscension::HeroPair got = BattleAscension::choose_pair(rng, c.other, c.peasant, c.list);
        EXPECT_EQ(got, c.expected);
    }
    // Neither listed: a coin toss between the two pairs.
    int peasant_wins = 0;
    // About 100 wins are expected with a deviation near 7, so the bounds of 60 and 140 are wide;
    // fixed seeds also make the count the same on each run.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        rng.set_seed(seed);
        peasant_wins += BattleAscension::choose_pair(rng, others, peasants, {"X"}) == peasants ? 1 : 0;
    }
    EXPECT_GT(peasant_wins, 60);
    EXPECT_LT(peasant_wins, 140);
}

// Autoplay ascends by itself as soon as the meter is full: the pair leaves, the combined hero takes
// one place, and the meter starts again from empty with a higher goal.
TEST(BattleAscension, AutoplayAscendsTheListedClassAsSoonAsTheMeterIsFull) {
    TempUserDir dir;
    BattleSession::Options o = options(5);
    o.autoplay = true;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    until_started(s);
    GameManager* gm = s.game_manager();
    CharacterManager* d = s.director();
    ASSERT_GE(d->heroes().size(), 3u);
    Hero* first = d->heroes()[0];
    Hero* second = d->heroes()[1];
    const std::string wanted = first->hero_resource->char_name;
    // No buying meanwhile, so the party's size shows the exchange.
    gm->setup().autoplay_settings.set(StringName(keys::autoplay::AUTO_HERO), false);
    gm->resources().supply_max = 20;
    // Supply is set to match the party, so the exchange must lower both numbers by the same one.
    gm->resources().supply_current = static_cast<int64_t>(d->heroes().size());
    gm->setup().autoplay_settings.set(StringName(keys::autoplay::ASCEND_PRIORITY),
                                      engine::Array{engine::Variant(wanted)});
    // Weak references, because the two heroes may be freed once they leave; the checks below
    // accept either a freed or an inactive hero.
    const engine::WeakRef<Hero> first_ref(first), second_ref(second);
    const size_t before = d->heroes().size();
    const int64_t supply = gm->resources().supply_current;
    evolve_two(d);
    d->ascension().set_kills_needed(5);
    kill_mobs(s, 5);
    for (int i = 0; i < 30; ++i)
        s.step_frame();
    EXPECT_EQ(gm->run().spawned_ascensions[0], 1);
    EXPECT_EQ(d->ascension().done(), 1);
    // The growth starts from the goal set by hand: 5 x 1.15 is 5.75, cut to 5, so so small a goal
    // stays where it was.
    EXPECT_EQ(d->ascension().kills_needed(), 5);
    // With the evolved pair gone, kills made by the party in the remaining frames do not count.
    EXPECT_DOUBLE_EQ(d->ascension().kills(), 0.0);
    EXPECT_TRUE(first_ref.get() == nullptr || !first_ref.get()->active) << "the pair left";
    EXPECT_TRUE(second_ref.get() == nullptr || !second_ref.get()->active);
    int ascended = 0;
    for (const Hero* h : d->heroes())
        if (h->is_ascended) {
            ++ascended;
            ASSERT_TRUE(h->hero_resource);
            const std::vector<std::string>& from = h->hero_resource->saved.ascended_from;
            EXPECT_NE(std::find(from.begin(), from.end(), wanted), from.end()) << "the listed class ascended";
        }
    EXPECT_EQ(ascended, 1);
    // Two heroes leave and one arrives.
    EXPECT_EQ(d->heroes().size(), before - 1);
    EXPECT_EQ(gm->resources().supply_current, supply - 1);
}

} // namespace
} // namespace game
