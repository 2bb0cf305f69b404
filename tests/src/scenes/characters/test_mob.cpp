/*
 * Checks how a mob or boss is defined, enters play, fights, changes phase and leaves, with the
 * game around it replaced by recorders. A test builds a class with make_class, hands it to
 * add_mob, sets further fields by hand and then calls define_mob, because the definition reads
 * those fields. Calls the mob makes to its battle land in FakeMobBattle, while gm and director
 * hold the shared run state and event records. Time moves through tree->step or run_for, and the
 * end of an animation is reported by calling animation_ended with its name. Where several rounds
 * share one test, state left by one round carries into the next unless the test resets it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/game_fakes.h"
#include "common/units_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/input/input_event_action.h"
#include "engine/random/global_rng.h"
#include "engine/scene/timer.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character_names.h"
#include "scenes/characters/gauge_bar.h"
#include "scenes/characters/mob.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using testing::BattleTest;

// Stands in for a boss's bar on the HUD and keeps the last value written to it, so a test can read
// back what the mob sent. Two counters record how often the percentage and the tween were
// requested, which shows redundant writes that the stored value alone would hide.
class FakeBossBar : public Mob::BossBar {
public:
    std::string key, suffix, health_text;
    int tweens = 0;
    double tween_to_max = 0.0;
    void set_name(const std::string& k, const std::string& s) override {
        key = k;
        suffix = s;
    }
    void set_health_text(const std::string& t) override { health_text = t; }
    void set_health_percent(double p) override {
        percent = p;
        ++percent_writes;
    }
    // Starts below zero because 0 is a percentage a dying boss can really write; -1 therefore
    // means that nothing has been written yet.
    double percent = -1.0;
    int percent_writes = 0;
    // Of the five numbers only the fourth is kept, the maximum the tween ends at.
    void tween_two_numbers(double, double, double, double to_max, double) override {
        ++tweens;
        tween_to_max = to_max;
    }
};

// The HUD's five bars, the party spawner and the effect and sound hooks, recorded.
class FakeMobBattle : public Mob::Battle {
public:
    // Pointers to these elements are handed to bosses and stored in arrived and left, so the
    // vector must keep its size: growing it could move the bars and leave those pointers dangling.
    std::vector<FakeBossBar> bars = std::vector<FakeBossBar>(5);
    // Runs parallel to bars: entry i tells whether bar i is held by a boss, so both vectors need
    // the same length.
    std::vector<bool> in_use = std::vector<bool>(5, false);
    std::vector<Mob::BossBar*> arrived, left;
    std::vector<Dictionary> spawned_heroes;
    std::vector<engine::Vector2> explosions;
    std::vector<int64_t> sfx;
    double hero_level = 10.0;
    int slowest = 0, covers = 0, fadeouts = 0, boss_died_sounds = 0;

    // Lends out the first free bar and marks it taken. With five bars a sixth request finds none
    // and gets a null pointer, a result the mob has to cope with.
    Mob::BossBar* get_new_bossbar() override {
        for (size_t i = 0; i < bars.size(); ++i)
            if (!in_use[i]) {
                in_use[i] = true;
                return &bars[i];
            }
        return nullptr;
    }
    void boss_arrived(Mob::BossBar* bar) override { arrived.push_back(bar); }
    // Notes the bar and frees its slot by comparing addresses, so a later boss can be given the
    // same bar. A pointer that matches no element is still recorded but frees nothing.
    void boss_left(Mob::BossBar* bar) override {
        left.push_back(bar);
        for (size_t i = 0; i < bars.size(); ++i)
            if (&bars[i] == bar) in_use[i] = false;
    }
    double average_hero_level() const override { return hero_level; }
    void spawn_hero_from_dict(const Dictionary& hero) override { spawned_heroes.push_back(hero); }
    void set_slowest_game_speed() override { ++slowest; }
    void cover_ui() override { ++covers; }
    void fadeout_music() override { ++fadeouts; }
    void play_boss_sfx(int64_t index) override { sfx.push_back(index); }
    void play_boss_died() override { ++boss_died_sounds; }
    // Keeps the point alone, since the tests ask how many explosions came and where, not which mob
    // asked for them.
    void spawn_explosion(Mob*, engine::Vector2 p) override { explosions.push_back(p); }
    void change_background(int64_t map_index) override { backgrounds.push_back(map_index); }
    std::vector<int64_t> backgrounds;
};

// The tags are given as text in the game's own notation, where each bracketed group is one action:
// "(damage, physical), (stun:1)" parses to two. An empty text gives an ability without actions,
// used with the name "None" for an unfilled slot.
engine::Ref<AbilityResource> make_ability(const std::string& name, const std::string& tags) {
    auto a = engine::make_ref<AbilityResource>();
    a->ability_name = name;
    a->ability_tags = tags;
    return a;
}

// The grades are taken by position: str, con, dex, mag, def, mdf. A wrong order would compile and
// silently grade another stat, so most tests pass six equal numbers. The class gets one real
// ability with a single action, and its other slots are filled with empty abilities instead of
// being left null.
engine::Ref<CharClass> make_class(std::array<int64_t, 6> grades, int64_t base_health = 100) {
    auto cls = engine::make_ref<CharClass>();
    cls->char_name = "TEST_MOB_NAME";
    cls->art.char_texture = "assets/mobs/test_mob.png";
    cls->growth.base_health = base_health;
    cls->growth.str_scaling = grades[0];
    cls->growth.con_scaling = grades[1];
    cls->growth.dex_scaling = grades[2];
    cls->growth.mag_scaling = grades[3];
    cls->growth.def_scaling = grades[4];
    cls->growth.mdf_scaling = grades[5];
    cls->passive = make_ability("None", "");
    cls->ability = make_ability("Bite", "(damage, physical, melee)");
    cls->ultimate = make_ability("None", "");
    cls->synergy_ability = make_ability("None", "");
    return cls;
}

// Gives each test a fresh battle recorder and two helpers on top of the shared battle setup. The
// recorder is handed to the mobs by address, so it belongs to the fixture and not to the mob.
class MobTest : public BattleTest {
protected:
    // The base setup has to come first because gm is used right after it. A difficulty of 1.0
    // drops out of the health products, so a boss's expected health is plainly base health times
    // its multiplier.
    void SetUp() override {
        BattleTest::SetUp();
        gm->run().difficulty_mod = 1.0;
    }
    // A mob handed its battle before it enters the tree, as the director does.
    Mob* add_mob(const engine::Ref<CharClass>& cls, bool boss = false, double level = 0.0) {
        // The fields are filled while the mob is still held here, because add_child takes
        // ownership of it. define_mob is left to the caller, who can first set things like
        // is_tough, sidekick or hp_multiplier.
        auto made = std::make_unique<Mob>();
        made->tag_manager = std::make_unique<testing::PassThroughTagRules>();
        made->character_manager = director;
        made->battle = &battle;
        made->mob_resource = cls;
        made->is_boss = boss;
        made->growth().set_starting_level(level);
        // The returned pointer does not own the mob; the tree does. After queue_free and the end
        // of that frame it must no longer be used.
        return tree->get_root()->add_child(std::move(made));
    }
    // Runs frames of the given length for the given time.
    void run_for(double seconds, double frame = 0.05) {
        // The small tolerance stops an accumulated rounding error from adding a frame: 0.2 s in
        // frames of 0.05 s gives four steps. A time that is no multiple of the frame is rounded
        // up, so 0.12 s would give three.
        for (double t = 0.0; t < seconds - 1e-9; t += frame)
            tree->step(frame);
    }
    FakeMobBattle battle;
};

TEST_F(MobTest, GradeTableForMobsAndBosses) {
    struct Case {
        int64_t grade;
        bool boss;
        std::set<int64_t> allowed;
    };
    // Read as grade, boss, possible results. An ordinary mob keeps grades 0, 2 and 3, and a 4 may
    // rise to 5. A boss starts higher: 0 becomes 1, 2 becomes 3, 3 becomes 4 or 5, and 4 becomes
    // 5.
    const std::vector<Case> cases{
        {0, false, {0}}, {2, false, {2}}, {3, false, {3}},   {4, false, {4, 5}},
        {0, true, {1}},  {2, true, {3}},  {3, true, {4, 5}}, {4, true, {5}},
    };
    for (const Case& c : cases) {
        std::set<int64_t> seen;
        // Each case collects 200 seeds times six grades, 1200 results, so that both outcomes of a
        // chance raise turn up. The comparison of whole sets then fails for a forbidden grade as
        // well as for an allowed one that is not reached.
        for (int64_t seed = 1; seed <= 200; ++seed) {
            director->streams.set_seed(seed);
            const Array grades =
                Mob::roll_grades(director->streams,
                                 *make_class({c.grade, c.grade, c.grade, c.grade, c.grade, c.grade}), c.boss);
            for (int64_t i = 0; i < 6; ++i)
                seen.insert(grades.get(i).as_int());
        }
        EXPECT_EQ(seen, c.allowed) << "grade " << c.grade << " boss " << c.boss;
    }
}

// The grade raise and the entrance roll change a run (a mob's growth, the moment it enters play), so
// they draw from the seeded spawning stream: one seed gives every player the same mobs, whatever the
// process-wide generator holds, and different seeds give different ones.
TEST_F(MobTest, GradeRaiseAndEntranceRollFollowTheRunSeed) {
    auto grade_a = make_class({4, 4, 4, 4, 4, 4});
    auto plain = make_class({2, 2, 2, 2, 2, 2});
    // What one run of 40 mobs draws: grades and entrances.
    auto run = [&](int64_t seed, uint64_t process_seed) {
        // The process-wide generator is seeded apart from the run seed, so runs that share the run
        // seed 77 but differ here must still agree if the draws come from the seeded stream.
        engine::ScopedGlobalRng process(process_seed);
        director->streams.set_seed(seed);
        std::vector<int64_t> drawn;
        // Every mob adds six grades and one flag for its entrance, so a run is a list of 280
        // numbers, compared value by value and in order.
        for (int i = 0; i < 40; ++i) {
            const Array grades = Mob::roll_grades(director->streams, *grade_a, false);
            for (int64_t g = 0; g < 6; ++g)
                drawn.push_back(grades.get(g).as_int());
            Mob* mob = add_mob(plain);
            mob->define_mob();
            drawn.push_back(mob->get_current_animation() == "jump_in" ? 1 : 0);
            mob->queue_free();
        }
        // Queued mobs go at the end of a frame, so a step of zero length clears all 40 without
        // letting any time pass before the next run.
        tree->step(0.0);
        return drawn;
    };
    const std::vector<int64_t> first = run(77, 1);
    EXPECT_EQ(run(77, 2), first);
    EXPECT_EQ(run(77, 999), first);
    EXPECT_NE(run(78, 1), first);
    // The process-wide generator is not drawn from.
    engine::ScopedGlobalRng process(5);
    // A twin generator with the same seed shows whether the process-wide one was touched. Had
    // roll_grades or define_mob drawn a number from it, its next value would be the second of the
    // sequence and not match the twin's first.
    engine::RandomNumberGenerator untouched(5);
    (void)Mob::roll_grades(director->streams, *grade_a, true);
    Mob* mob = add_mob(plain);
    mob->define_mob();
    EXPECT_EQ(process.rng().randi(), untouched.randi());
}

TEST_F(MobTest, BossHealthMultiplierTable) {
    struct Case {
        bool final_boss, battle_mode, sidekick, final_active;
        double mult;
    };
    // The flags are final boss, battle mode, sidekick, active final boss. A usual boss has 8;
    // being a sidekick or standing beside the final boss lowers that to 6, and both together still
    // give 6, so the reduction does not stack. The final boss has 15 in battle mode and 10 in the
    // other mode tried.
    for (const Case& c : std::vector<Case>{{false, false, false, false, 8.0},
                                           {false, false, false, true, 6.0},
                                           {false, false, true, false, 6.0},
                                           {false, false, true, true, 6.0},
                                           {true, true, false, false, 15.0},
                                           {true, false, false, true, 10.0}})
        EXPECT_DOUBLE_EQ(Mob::boss_health_multiplier(c.final_boss, c.battle_mode, c.sidekick, c.final_active),
                         c.mult);
}

TEST_F(MobTest, BossDefinitionAppliesMultiplierDifficultyAndBar) {
    gm->run().difficulty_mod = 2.0;
    auto cls = make_class({1, 1, 1, 1, 1, 1}, 100);
    cls->passive = make_ability("Hellfire", "infernal_strength");
    Mob* boss = add_mob(cls, true);
    // Set to the neutral value so that it adds no factor to the product checked below; the
    // ordinary mob's test uses 2.0 to see it at work.
    boss->hp_multiplier = 1.0;
    boss->define_mob();
    // Worked through: 100 base health, 8 for a usual boss, 1.3 with the infernal_strength passive
    // and 2.0 for the difficulty give 2080. The growth's base health must hold the same figure, so
    // later calculations start from the raised value.
    EXPECT_DOUBLE_EQ(boss->max_health, 100.0 * 8.0 * 1.3 * 2.0);
    EXPECT_DOUBLE_EQ(boss->growth().base_health(), boss->max_health);
    EXPECT_DOUBLE_EQ(boss->current_health, boss->max_health);
    EXPECT_DOUBLE_EQ(boss->unit_scale, 1.0);
    EXPECT_EQ(boss->get_current_animation(), "boss_fall");
    ASSERT_NE(boss->boss_hp_bar, nullptr);
    // The cast holds because the battle in these tests lends out nothing but its own FakeBossBar
    // elements.
    auto* bar = static_cast<FakeBossBar*>(boss->boss_hp_bar);
    EXPECT_EQ(bar->key, "TEST_MOB_NAME");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the suffix begins with a space, which keeps it apart from the name.
    EXPECT_EQ(bar->suffix.rfind(" ", 0), 0u);
    EXPECT_EQ(battle.arrived.size(), 1u);
    EXPECT_EQ(gm->battle().active_mobs, 1);
}

// A boss's bar fills with its health in percent: full when it is taken, then following the unit's own
// bar as it moves toward each new percentage.
TEST_F(MobTest, BossBarFillsWithTheHealthPercentage) {
    Mob* boss = add_mob(make_class({1, 1, 1, 1, 1, 1}, 100), true);
    boss->define_mob();
    ASSERT_NE(boss->boss_hp_bar, nullptr);
    auto* bar = static_cast<FakeBossBar*>(boss->boss_hp_bar);
    // Filled as soon as it is taken.
    EXPECT_DOUBLE_EQ(bar->percent, 100.0);
    struct Step {
        double health_fraction, percent;
    };
    // The percentage is rounded to the nearest whole number: 75.5 shows as 76, while 0.01 shows as
    // 0 although the boss still has a trace of health left.
    for (const Step& step : {Step{0.4, 40.0}, Step{0.755, 76.0}, Step{0.0001, 0.0}}) {
        SCOPED_TRACE(step.health_fraction);
        boss->change_health(boss->max_health * step.health_fraction, -1.0);
        director->flush_hp();
        // The bar glides to its new value, so it is read after a full second and not straight
        // after the change.
        run_for(1.0);
        EXPECT_DOUBLE_EQ(bar->percent, step.percent);
        EXPECT_DOUBLE_EQ(bar->percent, boss->health_display().bar_value());
    }
    // Unchanged health writes the bar no more.
    const int writes = bar->percent_writes;
    run_for(0.5);
    EXPECT_EQ(bar->percent_writes, writes);
}

TEST_F(MobTest, BossDuringFinalBattleUsesSixAndChargesUltimateFaster) {
    gm->battle().active_final_boss = true;
    // Both rounds expect 100 x 6 = 600 health, since a sidekick beside an active final boss is not
    // reduced twice. Only the size tells them apart, and the class's charge speed of 0.1 ends at
    // 0.25 in both.
    for (bool kick : {false, true}) {
        auto cls = make_class({1, 1, 1, 1, 1, 1}, 100);
        cls->ult_speed = 0.1;
        Mob* boss = add_mob(cls, true);
        boss->sidekick = kick;
        boss->define_mob();
        EXPECT_DOUBLE_EQ(boss->max_health, 600.0) << kick;
        EXPECT_DOUBLE_EQ(boss->casting().ult_speed(), 0.25) << kick;
        EXPECT_DOUBLE_EQ(boss->unit_scale, kick ? 0.85 : 1.0);
    }
}

TEST_F(MobTest, OrdinaryMobSizeHealthAndEntrance) {
    auto cls = make_class({2, 2, 2, 2, 2, 2}, 50);
    cls->flying = true;
    cls->default_type = Character::FIRE;
    Mob* mob = add_mob(cls);
    mob->is_tough = true;
    mob->hp_multiplier = 2.0;
    // Has to follow the lines above: is_tough gives the size of 1.1, and the hp_multiplier of 2.0
    // turns the class's 50 health into 100.
    mob->define_mob();
    EXPECT_EQ(mob->get_current_animation(), "jump_in");
    EXPECT_TRUE(mob->presence().entering_play());
    EXPECT_DOUBLE_EQ(mob->max_health, 100.0);
    EXPECT_DOUBLE_EQ(mob->unit_scale, 1.1);
    EXPECT_EQ(mob->loadout().special_type(), Character::FIRE);
    EXPECT_TRUE(mob->passive_tags.has(StringName("fire_type")));
    EXPECT_EQ(mob->boss_hp_bar, nullptr);
    // The mob has no hero identity, so the name of its class stands under the hero id and as the
    // class in its combat log.
    EXPECT_EQ(mob->battle_stats.get(keys::HERO_ID, "").as_string(), "TEST_MOB_NAME");
    ASSERT_TRUE(mob->combat_log);
    EXPECT_EQ(mob->combat_log->char_class, "TEST_MOB_NAME");
    EXPECT_TRUE(mob->battle_stats.has(StringName(keys::COMBAT_LOG)));
    // The empty animation list gets "stab" per action.
    ASSERT_EQ(mob->loadout().ability_animation().size(), 1);
    EXPECT_EQ(mob->loadout().ability_animation().get(0).as_string(), "stab");
    // The rolled values differ from mob to mob, so each of the six stats is checked against a
    // range instead of one number.
    for (int64_t i = 0; i < 6; ++i) {
        const double v =
            mob->growth().stats().get(character_names().stat_names[static_cast<size_t>(i)]).as_float();
        EXPECT_GE(v, 1.0);
        EXPECT_LE(v, 10.0);
    }
}

// A mob's health bar keeps the player's health-bar opacity when a hit or a hover shows it.
TEST_F(MobTest, AShownHealthBarKeepsThePlayersOpacity) {
    gm->settings().set(StringName(keys::setting::HP_BAR_TRANSPARENCY), 0.3);
    Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}, 100));
    mob->define_mob();
    mob->active = true;
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 0.3);
    mob->show_health(2.0);
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 0.3);
    gm->settings().set(StringName(keys::setting::HP_BAR_TRANSPARENCY), 0.6);
    // Emitted after the setting is written, so that a listener reading it finds 0.6 and not the
    // old 0.3.
    gm->settings_changed.emit();
    mob->show_health(2.0);
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 0.6);
}

// Mobs of one class read the same parsed action lists; what a mob changes as its own (its passive
// tags, its resistances, its animation list) never reaches another mob of the class, nor the class
// after the mob is reset and defined again for another.
TEST_F(MobTest, ResetAndRedefinedMobsKeepTheirOwnTagsApart) {
    auto cls = make_class({2, 2, 2, 2, 2, 2}, 50);
    cls->passive = make_ability("Thick hide", "def_up:2");
    cls->resistances = "poison";
    cls->weaknesses = "fire";
    cls->ultimate = make_ability("Stomp", "(damage, physical), (stun:1)");
    Mob* a = add_mob(cls);
    Mob* b = add_mob(cls);
    a->define_mob();
    b->define_mob();
    // This asks for the very same list, not merely an equal one. Because mobs of a class share it,
    // code that needs a different list must give the mob a new one; an edit in place would reach
    // the others.
    EXPECT_TRUE(a->loadout().ability_tags().is_same(b->loadout().ability_tags()));
    EXPECT_EQ(a->loadout().ability_tags(), TagParser::parse_tag_blocks(cls->ability->ability_tags));
    EXPECT_EQ(a->loadout().ultimate_tags().size(), 2);
    // These three writes go to a alone. If define_mob handed out the shared parsed tags here
    // instead of copies, b would show them in the checks that follow.
    a->passive_tags.set(StringName("summoned"), true);
    a->resistances.set(StringName("mind_control"), true);
    a->loadout().ability_animation().append("bite");
    EXPECT_FALSE(b->passive_tags.has(StringName("summoned")));
    EXPECT_FALSE(b->resistances.has(StringName("mind_control")));
    EXPECT_EQ(b->loadout().ability_animation().size(), 1);
    // Reset and defined again as a mob of a class without an ultimate or passive.
    a->reset_mob();
    EXPECT_TRUE(a->loadout().ability_tags().is_empty());
    EXPECT_TRUE(a->loadout().ultimate_tags().is_empty());
    EXPECT_EQ(b->loadout().ability_tags(), TagParser::parse_tag_blocks(cls->ability->ability_tags));
    EXPECT_EQ(b->loadout().ultimate_tags().size(), 2);
    auto plain = make_class({2, 2, 2, 2, 2, 2}, 50);
    a->mob_resource = plain;
    a->define_mob();
    EXPECT_TRUE(a->loadout().ultimate_tags().is_empty());
    EXPECT_FALSE(a->passive_tags.has(StringName("summoned")));
    EXPECT_FALSE(a->passive_tags.has(StringName("def_up")));
    EXPECT_TRUE(a->resistances.is_empty());
    EXPECT_EQ(a->loadout().ability_animation().size(), 1);
    // Compares the cached result with a fresh parse of the same text. The earlier write of
    // mind_control into a's resistances would show here if it had reached the cache.
    EXPECT_EQ(TagParser::cached_tags("poison"), TagParser::parse_tags("poison"));
    // A mob without an ultimate reads this common empty list, so one stray append would give
    // actions to every reader of it.
    EXPECT_TRUE(TagParser::no_tag_blocks().is_empty());
    // Defined again as its first class, it has that class's tags once more.
    a->mob_resource = cls;
    // No reset comes before this second definition, so define_mob itself has to replace the plain
    // class's tags completely and not add to them.
    a->define_mob();
    EXPECT_EQ(a->passive_tags, b->passive_tags);
    EXPECT_EQ(a->resistances, TagParser::parse_tags("poison"));
    EXPECT_EQ(a->weaknesses, TagParser::parse_tags("fire"));
    EXPECT_EQ(a->loadout().ultimate_tags(), b->loadout().ultimate_tags());
}

TEST_F(MobTest, SixthBossGetsNoBarAndDoesNotFail) {
    std::vector<Mob*> bosses;
    for (int i = 0; i < 6; ++i) {
        bosses.push_back(add_mob(make_class({1, 1, 1, 1, 1, 1}), true));
        bosses.back()->define_mob();
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(bosses[static_cast<size_t>(i)]->boss_hp_bar, nullptr);
    Mob* sixth = bosses[5];
    // Running out of bars is an ordinary case: the boss stays without one, shows its own health
    // display instead and is not announced as arrived.
    EXPECT_EQ(sixth->boss_hp_bar, nullptr);
    EXPECT_TRUE(sixth->health_display().shown());
    EXPECT_EQ(battle.arrived.size(), 5u);
    // It can still die without a bar.
    sixth->boss_die(false);
    // With no bar to give back, boss_left must not be called at all; a call with a null pointer
    // would be recorded here too.
    EXPECT_EQ(battle.left.size(), 0u);
}

TEST_F(MobTest, MindControlledMobJoinsThePartyOnlyWithAFreeSupplyPlace) {
    for (bool free_place : {true, false}) {
        gm->resources().supply_max = 5;
        gm->resources().supply_current = free_place ? 4 : 5;
        // Both rounds share one run and one recorder, so the hero who joined in the first would
        // otherwise be counted in the second.
        gm->run().party_array = Array();
        battle.spawned_heroes.clear();
        auto cls = make_class({2, 2, 2, 2, 2, 2});
        Mob* mob = add_mob(cls, false, 4.0);
        mob->define_mob();
        mob->entered_play();
        mob->status_tags.set(StringName(keys::status::MIND_CONTROL), int64_t{10});
        // Read before the flight, because the hero made from the mob must carry over exactly this
        // level rather than start anew.
        const double level_at_flight = mob->level;
        EXPECT_GE(level_at_flight, 4.0);
        int ran = 0;
        mob->ran_away.connect([&ran] { ++ran; });
        mob->leave_via_running_away();
        // The signal comes once in both rounds: the mob leaves the battle whether or not the party
        // has room for it, and only the joining depends on the supply.
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(mob->active);
        if (free_place) {
            EXPECT_EQ(gm->resources().supply_current, 5);
            ASSERT_EQ(gm->run().party_array.size(), 1);
            ASSERT_EQ(battle.spawned_heroes.size(), 1u);
            EXPECT_NEAR(battle.spawned_heroes[0].get(keys::LEVEL, 0.0).as_float(), level_at_flight, 1e-9);
        } else {
            EXPECT_EQ(gm->resources().supply_current, 5);
            EXPECT_EQ(gm->run().party_array.size(), 0);
            EXPECT_TRUE(battle.spawned_heroes.empty());
        }
    }
}

// A mind-controlled mob turns to run on its next tick, however its statuses came to hold the control
// (gained in place, or a new dictionary handed over), and one whose control went away stays.
TEST_F(MobTest, AMobRunsAwayOnTheTickAfterItsStatusesHoldMindControl) {
    const StringName control(keys::status::MIND_CONTROL);
    struct Step {
        const char* what;
        // A plain function pointer accepts only lambdas that capture nothing, which is why the mob
        // and the status name are passed in as arguments.
        void (*change)(Mob&, const StringName&);
        bool runs;
    };
    // The steps work on one mob in sequence, each starting from the statuses the last one left:
    // "erased" means something only after "gained in place". Reordering them changes what is
    // tested.
    const Step steps[] = {
        {"nothing held", [](Mob&, const StringName&) {}, false},
        {"gained in place", [](Mob& m, const StringName& c) { m.status_tags.set(c, int64_t{10}); }, true},
        {"erased", [](Mob& m, const StringName& c) { m.status_tags.erase(c); }, false},
        {"handed a dictionary that holds it",
         [](Mob& m, const StringName& c) {
             // The whole dictionary is exchanged here, so a mob that watched only for edits to its
             // old dictionary would miss the control.
             m.status_tags = Dictionary{{c, int64_t{10}}};
         },
         true},
        {"handed a dictionary without it",
         [](Mob& m, const StringName&) {
             m.status_tags = Dictionary{{StringName("slow"), int64_t{1}}};
         },
         false},
        {"its value changed in place",
         [](Mob& m, const StringName&) { m.status_tags.set(StringName("slow"), int64_t{2}); }, false},
    };
    Mob* mob = add_mob(make_class({2, 2, 2, 2, 2, 2}), false, 2.0);
    mob->define_mob();
    mob->entered_play();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Puts the animation back before each step; otherwise a run_away left from an earlier step
        // would pass for a new decision.
        mob->presence().set_current_animation("idle");
        step.change(*mob, control);
        // A tick of zero length is enough, as the decision depends on the statuses held and not on
        // time passed.
        mob->tick_step(0.0);
        EXPECT_EQ(mob->presence().current_animation() == "run_away", step.runs);
    }
}

TEST_F(MobTest, BossThatJoinsLetsItsBarGo) {
    gm->resources().supply_max = 5;
    gm->resources().supply_current = 0;
    Mob* boss = add_mob(make_class({1, 1, 1, 1, 1, 1}), true, 2.0);
    boss->define_mob();
    boss->entered_play();
    // Kept in a local variable because the boss lets go of its bar while leaving, and the check
    // needs to know which one was returned.
    Mob::BossBar* bar = boss->boss_hp_bar;
    ASSERT_NE(bar, nullptr);
    boss->status_tags.set(StringName(keys::status::MIND_CONTROL), int64_t{10});
    boss->leave_via_running_away();
    EXPECT_EQ(battle.left, std::vector<Mob::BossBar*>{bar});
    EXPECT_FALSE(boss->presence().targetable());
    EXPECT_EQ(battle.spawned_heroes.size(), 1u);
}

TEST_F(MobTest, BossDeathWaitsForItsAnimationAndIsOwnerBound) {
    Mob* boss = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    boss->define_mob();
    boss->entered_play();
    int died = 0;
    boss->character_died.connect([&died] { ++died; });
    // With true the boss stops fighting at once but its death is announced later. It is inactive
    // and no longer a target here, and the kill is already counted, while character_died waits for
    // the boss_die animation to end.
    boss->boss_die(true);
    EXPECT_FALSE(boss->active);
    EXPECT_FALSE(boss->presence().targetable());
    EXPECT_EQ(boss->get_current_animation(), "boss_die");
    EXPECT_EQ(battle.boss_died_sounds, 1);
    EXPECT_EQ(std::count_if(director->events.begin(), director->events.end(),
                            [](const auto& e) { return e.first == "bosses_killed"; }),
              1);
    tree->step(0.05);
    // The end of a different animation must not complete the death, so the name has to be
    // compared.
    boss->animation_ended("idle");
    EXPECT_EQ(died, 0);
    boss->animation_ended("boss_die");
    EXPECT_EQ(died, 1);
    EXPECT_EQ(battle.left.size(), 1u);

    // Freed before the animation ends: nothing more happens.
    Mob* other = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    other->define_mob();
    int other_died = 0;
    other->character_died.connect([&other_died] { ++other_died; });
    other->boss_die(true);
    // The wait for the animation must end with the boss; if it outlived the unit, it would act on
    // an object that is gone.
    other->queue_free();
    tree->step(0.05);
    EXPECT_EQ(other_died, 0);
}

TEST_F(MobTest, FortyFiveExplosionsWithGrowingWaits) {
    Mob* boss = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    boss->define_mob();
    boss->spawn_explosions();
    // 11 waits of 0.1 s, then 0.1 growing by 0.01: the 45th explosion comes at 9.68 s and the
    // sequence ends after its wait, at about 10.1 s.
    run_for(1.05, 0.001);
    EXPECT_EQ(battle.explosions.size(), 11u);
    // This brings the clock to 9.55 s. The wait before the last explosion is 0.42 s, which puts
    // the 44th at 9.26 s and the 45th still ahead.
    run_for(8.5, 0.001);
    EXPECT_EQ(battle.explosions.size(), 44u);
    run_for(0.2, 0.001);
    EXPECT_EQ(battle.explosions.size(), 45u);
    run_for(2.0);
    EXPECT_EQ(battle.explosions.size(), 45u);
    for (const engine::Vector2& p : battle.explosions) {
        EXPECT_GE(p.x, -26.0f);
        EXPECT_LE(p.x, 26.0f);
        EXPECT_GE(p.y, -60.0f);
        EXPECT_LE(p.y, 5.0f);
        // The horizontal offset is a whole number, whereas the vertical one is only checked for
        // its range.
        EXPECT_EQ(p.x, std::round(p.x));
    }
}

TEST_F(MobTest, FreeingTheBossStopsItsExplosions) {
    Mob* boss = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    boss->define_mob();
    boss->spawn_explosions();
    run_for(0.55, 0.01);
    EXPECT_GT(battle.explosions.size(), 0u);
    boss->queue_free();
    // The boss still runs the frame it is freed in (it goes at that frame's end); nothing after.
    run_for(0.01, 0.01);
    const size_t so_far = battle.explosions.size();
    // Twelve seconds exceed the whole sequence of about 10.1 s, so any explosion still pending
    // would have to show up.
    run_for(12.0);
    EXPECT_EQ(battle.explosions.size(), so_far);
}

TEST_F(MobTest, BattleModeFinalBossShowsUnknownHealth) {
    gm->run().game_mode = GameManager::BATTLE;
    Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    fb->is_final_boss = true;
    // The display is marked endless by hand before the definition, and the bar taken after the
    // intro then shows question marks in place of numbers.
    fb->health_display().set_endless(true);
    fb->define_mob();
    EXPECT_EQ(fb->get_current_animation(), "final_boss_intro");
    EXPECT_FALSE(fb->main_sprite_visible);
    EXPECT_DOUBLE_EQ(fb->shadow_width, 1.8);
    EXPECT_EQ(fb->boss_hp_bar, nullptr); // the bar comes at the end of the intro
    fb->animation_ended("final_boss_intro");
    ASSERT_NE(fb->boss_hp_bar, nullptr);
    auto* bar = static_cast<FakeBossBar*>(fb->boss_hp_bar);
    EXPECT_EQ(bar->health_text, "??? / ???");
    EXPECT_DOUBLE_EQ(fb->max_health, 999999999999.0);
    EXPECT_TRUE(fb->active);
    // Losing health would normally rewrite the text with current figures; the endless display has
    // to keep the question marks through that update.
    fb->change_health(fb->max_health - 1000.0, -1.0);
    run_for(0.2);
    EXPECT_EQ(bar->health_text, "??? / ???");
    // A second intro end does not take a second bar.
    fb->animation_ended("final_boss_intro");
    EXPECT_EQ(battle.arrived.size(), 1u);
}

TEST_F(MobTest, BattleModeFinalBossLeavesAtAQuarter) {
    gm->run().game_mode = GameManager::BATTLE;
    Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    fb->is_final_boss = true;
    fb->define_mob();
    fb->animation_ended("final_boss_intro");
    int died = 0;
    fb->character_died.connect([&died] { ++died; });
    // Called directly instead of lowering the health, so the test covers the exit itself: in
    // battle mode the boss departs, yet it is still recorded among the dead mobs and announces its
    // death once.
    fb->phase_change();
    EXPECT_EQ(fb->get_current_animation(), "vezeveradu_leave_battle");
    EXPECT_EQ(battle.slowest, 1);
    fb->phase_change(); // already inactive: ignored
    tree->step(0.05);
    fb->animation_ended("vezeveradu_leave_battle");
    EXPECT_FALSE(fb->is_visible());
    EXPECT_EQ(director->died_mobs.size(), 1u);
    EXPECT_EQ(died, 1);
}

TEST_F(MobTest, AdventureFinalBossPhasesInOrder) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->battle().boss_phase = 0;
    Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    fb->is_final_boss = true;
    // Given before define_mob, so the boss keeps this pool of two; a boss that arrives with an
    // empty pool is filled from its records instead.
    fb->loadout().set_ultimate_ablities(
        {make_ability("Rain", "(damage, magic)"), make_ability("Storm", "(damage, fire)")});
    fb->define_mob();
    EXPECT_EQ(fb->get_current_animation(), "final_boss_intro");
    EXPECT_EQ(fb->presence().queued_animations(), std::vector<std::string>{"final_boss_vanish"});
    const double defined_max = fb->max_health;
    // Outside battle mode the final boss's multiplier is 10, which makes 1000 from 100 base
    // health.
    EXPECT_DOUBLE_EQ(defined_max, 100.0 * 10.0);

    // Phase 0: teleport in, fight, let the bar go at a quarter.
    fb->teleport_in();
    EXPECT_TRUE(fb->active);
    // The battle reports an average hero level of 10, and the boss comes in at 110 or above with
    // at least one and a half times its defined health. The tiny allowance covers rounding in the
    // level.
    EXPECT_GE(fb->level, 110.0 - 1e-9);
    EXPECT_GE(fb->max_health, defined_max * 1.5);
    EXPECT_EQ(fb->get_current_animation(), "final_boss_appear");
    EXPECT_GT(fb->character_id, 0);
    ASSERT_NE(fb->boss_hp_bar, nullptr);
    EXPECT_NE(static_cast<FakeBossBar*>(fb->boss_hp_bar)->health_text.find(" / "), std::string::npos);
    fb->change_health(0.0, -1.0); // pinned at a quarter; low_health_reached drives phase_change
    EXPECT_DOUBLE_EQ(fb->current_health, fb->max_health * 0.25);
    EXPECT_FALSE(fb->active);
    EXPECT_EQ(fb->get_current_animation(), "first_phase_transition");
    EXPECT_EQ(fb->boss_hp_bar, nullptr);
    tree->step(0.05);
    fb->animation_ended("first_phase_transition");

    // Phase 1: hidden.
    fb->phase_one_end();
    EXPECT_EQ(gm->battle().boss_phase, 1);
    EXPECT_DOUBLE_EQ(fb->sprite_holder_alpha, 0.0);

    // Phases 2 to 5 come from the director; in phase 5 the boss fights again.
    gm->battle().boss_phase = 5;
    fb->teleport_in();
    // Read after teleport_in, so that the doubling checked below is measured from the health the
    // boss fights phase 5 with.
    const double before_third = fb->max_health;
    fb->change_health(0.0, -1.0);
    // The move from phase 5 to 6 happens inside change_health, with no frame in between. The boss
    // is inactive until the transition animation ends, though its gauge is already full.
    EXPECT_EQ(gm->battle().boss_phase, 6);
    EXPECT_EQ(fb->get_current_animation(), "third_phase_transition");
    EXPECT_DOUBLE_EQ(fb->casting().current_ult(), 100.0);
    EXPECT_DOUBLE_EQ(fb->casting().ult_speed(), 0.5);
    EXPECT_FALSE(fb->active);
    tree->step(0.05);
    fb->animation_ended("third_phase_transition");
    EXPECT_TRUE(fb->active);
    // The end of the transition brings the boss back into play with at least double the maximum
    // health, filled up completely.
    EXPECT_GE(fb->max_health, before_third * 2.0);
    EXPECT_DOUBLE_EQ(fb->current_health, fb->max_health);
    EXPECT_TRUE(gm->battle().active_boss);
    fb->casting().set_ult_speed(0.0); // keeps the gauge where the rotation sets it
    // The attack rotation: 1.5 s after an ability the gauge is 75 and an ultimate of the pool is set.
    run_for(1.6);
    EXPECT_DOUBLE_EQ(fb->casting().current_ult(), 75.0);
    ASSERT_TRUE(fb->loadout().ultimate());
    EXPECT_TRUE(fb->loadout().ultimate()->ability_name == "Rain" ||
                fb->loadout().ultimate()->ability_name == "Storm");
    // Moves the gauge away from 75 first, so that finding 75 again proves that ability_ended
    // started another round of the rotation.
    fb->casting().set_current_ult(10.0);
    fb->ability_ended.emit();
    run_for(1.6);
    EXPECT_DOUBLE_EQ(fb->casting().current_ult(), 75.0);

    // Phase 6: at 0 health the death sequence.
    int dying = 0;
    fb->final_boss_dying.connect([&dying] { ++dying; });
    // The stop at a quarter of the health no longer applies in phase 6: the same call that earlier
    // led to a transition now starts the death.
    fb->change_health(0.0, -1.0);
    EXPECT_EQ(dying, 1);
    EXPECT_EQ(fb->get_current_animation(), "final_boss_death");
    EXPECT_EQ(battle.covers, 1);
    EXPECT_EQ(battle.fadeouts, 1);
    EXPECT_EQ(director->died_mobs.size(), 1u);
}

// A phase change that cuts the final boss's ultimate short (its end call never comes) releases the
// ultimate slow-motion lock, so later ultimates slow the game again; the battle-mode exit does too.
TEST_F(MobTest, PhaseChangeDuringAnUltimateReleasesTheSlowMotionLock) {
    for (const GameManager::GameMode mode : {GameManager::ADVENTURE, GameManager::BATTLE}) {
        SCOPED_TRACE(static_cast<int>(mode));
        gm->run().game_mode = mode;
        gm->battle().boss_phase = 0;
        gm->battle().char_ulting = false;
        // The ultimate needs somebody to aim at; the large health keeps this hero from dying to
        // it.
        add_unit(Character::Kind::HERO, 1e6);
        Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
        fb->is_final_boss = true;
        fb->define_mob();
        // Set after define_mob, which fills the loadout from the class and would overwrite it. The
        // ability, its tags and its target tags belong together, with one entry in each list for
        // the single action.
        fb->loadout().set_ultimate(make_ability("Rain", "(damage, magic)"));
        fb->loadout().set_ultimate_tags(engine::Array{Dictionary{{StringName("damage"), int64_t{1}}}});
        fb->loadout().set_ultimate_target_tags(engine::Array{Dictionary()});
        if (mode == GameManager::ADVENTURE)
            fb->teleport_in();
        else
            fb->animation_ended("final_boss_intro");
        ASSERT_TRUE(fb->active);
        fb->use_ultimate();
        ASSERT_TRUE(fb->casting().using_ability());
        ASSERT_TRUE(gm->battle().char_ulting);
        fb->phase_change();
        EXPECT_FALSE(fb->casting().using_ability());
        EXPECT_FALSE(gm->battle().char_ulting);
        // A hero's ultimate afterwards takes the lock again.
        gm->trigger_ultimate_slowdown(fb);
        EXPECT_TRUE(gm->battle().char_ulting);
        // Releases the lock taken just above, so the round ends with it free.
        gm->finished_ultimate();
        // Empties the list of heroes so that the second mode starts with only the hero it adds
        // itself.
        director->heroes.clear();
    }
}

// The final boss's attack rotation comes from its records when the scene brings no pool of its own.
TEST_F(MobTest, FinalBossRotatesThroughItsRecordedAttacks) {
    gm->run().game_mode = GameManager::ADVENTURE;
    Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    fb->is_final_boss = true;
    fb->define_mob();
    std::vector<std::string> pool;
    for (const auto& a : fb->loadout().ultimate_ablities())
        pool.push_back(a->ability_name);
    // The vectors are compared in order, so a changed sequence of the recorded attacks fails as
    // much as a missing one.
    EXPECT_EQ(pool, (std::vector<std::string>{"FINAL_BOSS_METEOR_RAIN", "FINAL_BOSS_ULTIMATE",
                                              "FINAL_BOSS_SOUL_REND", "FINAL_BOSS_PIT_BOMB",
                                              "FINAL_BOSS_CALL_OF_THE_PIT"}));
    // An ordinary mob carries no rotation.
    Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}));
    mob->define_mob();
    EXPECT_TRUE(mob->loadout().ultimate_ablities().empty());
}

TEST_F(MobTest, FinalBossHooks) {
    Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    fb->is_final_boss = true;
    fb->define_mob();
    std::vector<bool> flashes;
    gm->screen_flash.connect([&flashes](bool last) { flashes.push_back(last); });
    // Both calls pass their flag on through the signal, but false plays no sound. Only the call
    // with true begins the shaking with its rumble, and the kill is found in the progress events
    // after it.
    fb->screen_flash(false);
    EXPECT_TRUE(battle.sfx.empty());
    fb->screen_flash(true);
    EXPECT_EQ(flashes, (std::vector<bool>{false, true}));
    EXPECT_DOUBLE_EQ(gm->progress().events.get("vezeveradu_killed", 0.0).as_float(), 1.0);
    run_for(3.5);
    // The rumble at the start and before the 6th and the 11th shake.
    EXPECT_EQ(battle.sfx, (std::vector<int64_t>{4, 4, 4}));
}

TEST_F(MobTest, AnimationHooksReachTheBattle) {
    gm->run().game_mode = GameManager::ADVENTURE;
    Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    fb->is_final_boss = true;
    fb->define_mob();
    fb->teleport_out();
    EXPECT_EQ(fb->get_current_animation(), "final_boss_vanish");
    fb->change_background(8);
    fb->play_boss_sfx(2);
    EXPECT_EQ(battle.backgrounds, std::vector<int64_t>{8});
    EXPECT_EQ(battle.sfx, std::vector<int64_t>{2});
    // Outside an adventure the first-phase hook changes nothing.
    gm->run().game_mode = GameManager::BATTLE;
    fb->phase_one_end();
    EXPECT_EQ(gm->battle().boss_phase, 0);
    EXPECT_DOUBLE_EQ(fb->sprite_holder_alpha, 1.0);
}

TEST_F(MobTest, BossKillCountsWithTheUnitsStoreClient) {
    testing::CallLog log;
    testing::FakeStore store(&log);
    gm->set_steam_manager(&store);
    // The store must be set before the boss dies, since the kill is sent from boss_die. With false
    // there is no animation to wait for, and the count can be checked at once.
    Mob* boss = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    boss->define_mob();
    boss->boss_die(false);
    EXPECT_EQ(std::count(log.begin(), log.end(), "steam_manager:set_statistic(bosses_killed, 1, true)"), 1);
}

TEST_F(MobTest, HeroClassBossFightsInItsEvolvedForm) {
    auto cls = make_class({1, 1, 1, 1, 1, 1});
    cls->is_hero = true;
    cls->synergy_name = "TEST_SYNERGY";
    cls->art.syn_texture = "assets/heroes/test_evolved.png";
    cls->synergy_ability = make_ability("Smite", "(damage, magic, holy), (heal)");
    Mob* boss = add_mob(cls, true);
    // Set before the definition, which then takes the synergy ability in place of Bite. Smite has
    // two actions, "(damage, magic, holy)" and "(heal)", so two tag entries and two animations are
    // expected.
    boss->has_evolved = true;
    boss->define_mob();
    EXPECT_TRUE(boss->has_evolved);
    ASSERT_TRUE(boss->loadout().ability());
    EXPECT_EQ(boss->loadout().ability()->ability_name, "Smite");
    ASSERT_EQ(boss->loadout().ability_tags().size(), 2);
    EXPECT_TRUE(boss->loadout().ability_tags().get(0).as_dictionary().has(StringName("holy")));
    EXPECT_EQ(boss->loadout().ability_animation().size(), 2);
    EXPECT_EQ(boss->syn_sprite.as_string(), "assets/heroes/test_evolved.png");

    // A boss of a monster class keeps its own ability.
    Mob* plain = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    plain->define_mob();
    EXPECT_EQ(plain->loadout().ability()->ability_name, "Bite");
}

TEST_F(MobTest, AMobCountsOnceFromDefinitionUntilItLeaves) {
    Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}));
    // One mob is defined again and again without a reset. Were it counted both at its definition
    // and on entering play, or not released on leaving, the number would drift within these
    // rounds.
    for (int reuse = 0; reuse < 3; ++reuse) {
        mob->define_mob();
        EXPECT_EQ(gm->battle().active_mobs, 1);
        mob->entered_play();
        EXPECT_EQ(gm->battle().active_mobs, 1);
        mob->leave_play();
        EXPECT_EQ(gm->battle().active_mobs, 0);
    }
}

// A mob's bars: its charge bar shows the charge it gathers, it has no ultimate bars, and its health bar
// shows the moving bar value in the health colour, hidden with the health display.
TEST_F(MobTest, MobGaugesShowChargeAndHealth) {
    Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}));
    mob->define_mob();
    mob->entered_play();
    ASSERT_NE(mob->visuals().charge_bar(), nullptr);
    ASSERT_NE(mob->visuals().health_bar(), nullptr);
    EXPECT_EQ(mob->visuals().ult_bar(), nullptr);
    EXPECT_EQ(mob->visuals().small_ult_bar(), nullptr);
    mob->casting().set_current_charge(5.0);
    run_for(0.2);
    // Using an ability would spend the charge, so this makes sure that the comparison below looks
    // at a gauge still filling.
    ASSERT_FALSE(mob->casting().using_ability());
    EXPECT_GT(mob->casting().current_charge(), 5.0);
    EXPECT_DOUBLE_EQ(mob->visuals().charge_bar()->get_value(), mob->casting().current_charge());

    // Values are written straight to the health display and one frame is run, which shows that the
    // bar on screen copies the display and does not work out its own figures.
    mob->health_display().set_bar_value(40.0);
    mob->health_display().set_color(Character::HP_ORANGE);
    mob->health_display().set_alpha(0.5);
    run_for(0.05);
    EXPECT_DOUBLE_EQ(mob->visuals().health_bar()->get_value(), 40.0);
    EXPECT_EQ(mob->visuals().health_bar()->get_fill_color(), Character::HP_ORANGE);
    EXPECT_FLOAT_EQ(mob->visuals().health_bar()->get_modulate().a, 0.5f);
    EXPECT_TRUE(mob->visuals().health_bar()->is_visible());
    mob->health_display().set_alpha(0.0);
    run_for(0.05);
    // At zero opacity the node is hidden outright and not just drawn fully transparent.
    EXPECT_FALSE(mob->visuals().health_bar()->is_visible());
}

// The "show_health" action keeps a mob's bar visible for three seconds.
TEST_F(MobTest, ShowHealthActionKeepsTheBarVisible) {
    Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}));
    mob->define_mob();
    mob->entered_play();
    // The director's clock is set by hand, so the end of the three seconds is an exact number:
    // 25,000 + 3,000 = 28,000.
    director->msec = 25'000;
    tree->push_input(engine::InputEventAction::make(StringName("show_health"), true));
    tree->step(0.01);
    EXPECT_EQ(mob->health_display().visible_until_msec(), 28'000);
}

// The final boss's "UltTimer" waits 0.3 seconds once the boss is in play; other mobs leave theirs be.
TEST_F(MobTest, FinalBossSetsItsUltTimer) {
    Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}));
    mob->define_mob();
    mob->entered_play();
    ASSERT_NE(mob->timers().ult_timer(), nullptr);
    EXPECT_EQ(mob->get_node_or_null("UltTimer"), mob->timers().ult_timer());
    EXPECT_NE(mob->timers().ult_timer()->get_wait_time(), Character::FINAL_BOSS_ULT_WAIT_SEC);

    Mob* fb = add_mob(make_class({1, 1, 1, 1, 1, 1}), true);
    fb->is_final_boss = true;
    fb->define_mob();
    // The definition alone leaves the timer as it was; the short wait is set on entering play, so
    // code that needs it earlier would read the old value.
    EXPECT_NE(fb->timers().ult_timer()->get_wait_time(), Character::FINAL_BOSS_ULT_WAIT_SEC);
    fb->entered_play(); // as its entrance animation ends
    ASSERT_TRUE(fb->active);
    EXPECT_DOUBLE_EQ(fb->timers().ult_timer()->get_wait_time(), 0.3);
}

TEST_F(MobTest, AMobWaitingForATargetTriesAgainWhenAUnitEntersPlay) {
    Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}));
    mob->define_mob();
    mob->entered_play();
    // The mob is put into the waiting state by hand while no target exists. Only the hero's
    // arrival below should lead it out again, straight into using its ability.
    mob->casting().set_waiting_for_target(true);
    // The hero's entering play is the announcement.
    add_unit(Character::Kind::HERO, 100.0);
    run_for(0.35);
    EXPECT_FALSE(mob->casting().waiting_for_target());
    EXPECT_TRUE(mob->casting().using_ability());
}

TEST_F(MobTest, ClickWithinTheLimitAndLongPressAtHighSpeed) {
    struct Case {
        double speed, hold;
        bool click;
    };
    // At normal speed a hold of 0.1 s is a click and one of 0.3 s is not. At speed 1.5 even a full
    // second still counts, so the limit does not apply there.
    for (const Case& c : std::vector<Case>{{1.0, 0.1, true}, {1.0, 0.3, false}, {1.5, 1.0, true}}) {
        Mob* mob = add_mob(make_class({1, 1, 1, 1, 1, 1}));
        mob->define_mob();
        mob->entered_play();
        mob->speed_scale = c.speed;
        int clicks = 0;
        mob->magic_clicked.connect([&clicks](Character*) { ++clicks; });
        mob->pointer_left_down();
        run_for(c.hold, 0.05);
        mob->pointer_left_up();
        EXPECT_EQ(clicks, c.click ? 1 : 0) << c.speed << " " << c.hold;
        // The timer must be back at zero after both a click and a long press; a remainder would
        // shorten the time allowed for the next press.
        EXPECT_DOUBLE_EQ(mob->click_timer, 0.0);
    }
}

TEST_F(MobTest, HeroClassBossWithoutSynergyTextureLogsHow) {
    auto cls = make_class({1, 1, 1, 1, 1, 1});
    cls->is_hero = true;
    cls->synergy_name = "TEST_SYNERGY";
    Mob* boss = add_mob(cls, true);
    boss->has_evolved = true;
    // The capture has to exist before define_mob, because the error is logged during the
    // definition.
    engine::LogCapture capture;
    boss->define_mob();
    EXPECT_TRUE(capture.has_error("how"));
    // The missing texture does not stop the definition: the boss still gets its bar, under the
    // synergy name and not TEST_MOB_NAME, and goes on to enter play.
    EXPECT_EQ(static_cast<FakeBossBar*>(boss->boss_hp_bar)->key, "TEST_SYNERGY");
    EXPECT_TRUE(boss->active || boss->presence().entering_play());
}

} // namespace
} // namespace game
