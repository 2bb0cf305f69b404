#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/hero_gen_test_support.h"
#include "common/units_test_support.h"
#include "resources/hero_gen.h"
#include "resources/hit_calc.h"
#include "resources/keys/unit_keys.h"
#include "resources/tag_parser.h"
#include "scenes/managers/ascension_manager.h"

namespace game::testing {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;

Array blocks(const char* text) {
    return TagParser::parse_tag_blocks(text);
}

// A unit that records the sounds it asks the sound service for.
class SoundUnit : public Character {
public:
    explicit SoundUnit(Kind k) : Character(k) {}
    std::vector<std::pair<int64_t, bool>> ability_sounds; // index, important
    std::vector<bool> death_sounds;                       // hero flag

protected:
    void play_ability_sfx(int64_t index, bool important) override {
        ability_sounds.emplace_back(index, important);
    }
    void play_death_sfx(bool hero) override { death_sounds.push_back(hero); }
};

class CastTest : public BattleTest {
protected:
    // A caster whose ability and ultimate are given as tag texts.
    Character* caster(Character::Kind kind, const char* ability_tags, const char* ability_targets,
                      const char* ult_tags = "(damage)", const char* ult_targets = "(all_enemies)") {
        Character* c = add_unit(kind, 1000, 20);
        c->loadout().set_ability(ability_record("Strike"));
        c->loadout().set_ultimate(ability_record("Storm"));
        c->loadout().set_ability_tags(blocks(ability_tags));
        c->loadout().set_ability_target_tags(blocks(ability_targets));
        c->loadout().set_ultimate_tags(blocks(ult_tags));
        c->loadout().set_ultimate_target_tags(blocks(ult_targets));
        c->recalculate_stats();
        return c;
    }
    SoundUnit* sound_caster(Character::Kind kind) {
        auto* c = add_typed<SoundUnit>(kind, 1000, 20);
        c->loadout().set_ability(ability_record("Strike"));
        c->loadout().set_ultimate(ability_record("Storm"));
        c->loadout().set_ability_tags(blocks("(damage)"));
        c->loadout().set_ability_target_tags(blocks("()"));
        c->loadout().set_ultimate_tags(blocks("(damage)"));
        c->loadout().set_ultimate_target_tags(blocks("(all_enemies)"));
        c->recalculate_stats();
        return c;
    }
    // Runs the clock in 10 ms steps up to end_msec, delivering as it goes.
    void run_until(int64_t end_msec) {
        advance(0);
        while (director->msec < end_msec)
            advance(10);
    }
};

// Delivery timelines: an ultimate's targets are 50 ms apart (350 ms for the final boss), an
// ability's are not spaced, and repeats of an action are 150 ms apart.
TEST_F(CastTest, TimelineOfTargetsAndRepeats) {
    struct Case {
        bool ultimate;
        bool final_boss;
        int targets;
        const char* tags;
        std::vector<int64_t> times; // hit times in order, relative to the hit frame
    };
    const std::vector<Case> cases = {
        {true, false, 5, "(damage,repeat:2)", {0, 50, 100, 150, 200, 350, 400, 450, 500, 550}},
        {true, true, 2, "(damage,repeat:2)", {0, 350, 500, 850}},
        {false, false, 1, "(damage,repeat:3)", {0, 150, 300}},
        {false, false, 3, "(damage)", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        TearDown();
        SetUp();
        director->msec = 1000;
        std::vector<ScriptedUnit*> mobs;
        for (int i = 0; i < c.targets; ++i)
            mobs.push_back(add_scripted(Character::Kind::MOB, 1e6));
        Character* hero = caster(Character::Kind::HERO, c.tags, "(all_enemies)", c.tags, "(all_enemies)");
        hero->is_final_boss = c.final_boss;
        c.ultimate ? hero->use_ultimate() : hero->use_ability();
        ASSERT_TRUE(hero->casting().using_ability());
        hero->anim_ready();
        run_until(4000);
        std::vector<int64_t> times;
        for (ScriptedUnit* m : mobs)
            for (int64_t t : m->hit_times)
                times.push_back(t - 1000);
        std::sort(times.begin(), times.end());
        EXPECT_EQ(times, c.times);
    }
}

// Hit plans: "multiple" 3 with two targets found plans two hits, three with "multiple_fallback"
// (one hit twice), and three fresh picks with "multiple_optional".
TEST_F(CastTest, HitPlansForMultipleFallbackAndOptional) {
    Character* hero = caster(Character::Kind::HERO, "(damage)", "()");
    Character* a = add_unit(Character::Kind::MOB, 100);
    Character* b = add_unit(Character::Kind::MOB, 100);
    const Dictionary tags{{StringName("multiple"), 3}};
    EXPECT_EQ(hero->_build_hit_plan(tags, {a, b}, 3, false, false), (std::vector<Character*>{a, b}));
    const std::vector<Character*> topped = hero->_build_hit_plan(tags, {a, b}, 3, false, true);
    ASSERT_EQ(topped.size(), 3u);
    EXPECT_EQ(topped[0], a);
    EXPECT_EQ(topped[1], b);
    EXPECT_TRUE(topped[2] == a || topped[2] == b);
    // Enough targets: the first hit-count units.
    EXPECT_EQ(hero->_build_hit_plan(tags, {b, a}, 1, false, false), (std::vector<Character*>{b}));
    // Optional: every hit a fresh pick; with one unit left, the same unit takes all three.
    b->change_health(0.0, -1.0);
    EXPECT_EQ(hero->_build_hit_plan(tags, {a, b}, 3, true, false), (std::vector<Character*>{a, a, a}));
    // Dead units are filtered out of the base.
    EXPECT_EQ(hero->_build_hit_plan(tags, {b}, 1, false, false), (std::vector<Character*>{}));
}

TEST_F(CastTest, TwoActionsWithEmptyTargetTagsShareTheirTarget) {
    std::vector<ScriptedUnit*> mobs;
    for (int i = 0; i < 4; ++i)
        mobs.push_back(add_scripted(Character::Kind::MOB, 1e6));
    Character* hero = caster(Character::Kind::HERO, "(damage),(damage,magic)", "(),()");
    hero->use_ability();
    hero->anim_ready();
    advance(0);
    int hit_units = 0;
    for (ScriptedUnit* m : mobs) {
        if (m->hit_times.empty()) continue;
        ++hit_units;
        EXPECT_EQ(m->hit_times.size(), 2u);
    }
    EXPECT_EQ(hit_units, 1);
}

// Casting keeps its working lists and copies between casts: a later cast hits only its own targets
// and carries only the tags of its own start, while what an earlier cast handed out stays as it was.
TEST_F(CastTest, ALaterCastCarriesNothingOfAnEarlierOne) {
    std::vector<ScriptedUnit*> mobs;
    for (int i = 0; i < 4; ++i)
        mobs.push_back(add_scripted(Character::Kind::MOB, 1e6));
    Character* hero =
        caster(Character::Kind::HERO, "(damage)", "()", "(damage),(damage)", "(all_enemies),(all_enemies)");
    const StringName first_mark("first_mark"), second_mark("second_mark");
    hero->status_tags.set(first_mark, 1);
    hero->use_ultimate();
    ASSERT_TRUE(hero->casting().using_ability());
    hero->anim_ready();
    run_until(2000);
    for (ScriptedUnit* m : mobs)
        ASSERT_EQ(m->hit_times.size(), 2u);
    hero->ultimate_finished();
    hero->casting().set_using_ability(false);

    hero->status_tags.erase(first_mark);
    hero->status_tags.set(second_mark, 2);
    hero->use_ability();
    ASSERT_TRUE(hero->casting().using_ability());
    hero->anim_ready();
    run_until(4000);
    int later_hits = 0;
    for (ScriptedUnit* m : mobs) {
        for (size_t i = 0; i < m->seen_status_tags.size(); ++i) {
            const Dictionary& seen = m->seen_status_tags[i];
            if (i < 2) {
                EXPECT_EQ(seen, (Dictionary{{first_mark, 1}})) << "an earlier copy was rewritten";
            } else {
                ++later_hits;
                EXPECT_EQ(seen, (Dictionary{{second_mark, 2}}));
            }
        }
    }
    EXPECT_EQ(later_hits, 1);
}

// Every request of a cast carries the caster's tags as they were when the cast was made, however the
// caster's own dictionary is written (in place or replaced) before the hits land.
TEST_F(CastTest, ACastsRequestsKeepTheTagsOfItsStart) {
    std::vector<ScriptedUnit*> mobs;
    for (int i = 0; i < 3; ++i)
        mobs.push_back(add_scripted(Character::Kind::MOB, 1e6));
    Character* hero =
        caster(Character::Kind::HERO, "(damage)", "()", "(damage),(damage)", "(all_enemies),(all_enemies)");
    const StringName mark("mark"), later("later");
    hero->status_tags.set(mark, 1);
    hero->use_ultimate();
    ASSERT_TRUE(hero->casting().using_ability());
    hero->anim_ready();
    hero->status_tags.set(mark, 5);
    hero->status_tags.set(later, 1);
    run_until(1000);
    hero->status_tags = Dictionary{{later, 2}};
    run_until(2000);
    size_t hits = 0;
    for (ScriptedUnit* m : mobs) {
        for (const Dictionary& seen : m->seen_status_tags) {
            ++hits;
            EXPECT_EQ(seen, (Dictionary{{mark, 1}}));
        }
    }
    EXPECT_EQ(hits, 2 * mobs.size());
}

// What a cast adds to an action's tags (the ultimate's mark, "multiple" for several targets) goes into
// its own copy: the unit's tag blocks, read again by every later cast, stay as they were written.
TEST_F(CastTest, ACastsAdditionsNeverReachTheUnitsTagBlocks) {
    std::vector<ScriptedUnit*> mobs;
    for (int i = 0; i < 3; ++i)
        mobs.push_back(add_scripted(Character::Kind::MOB, 1e6));
    Character* hero = caster(Character::Kind::HERO, "(damage)", "(all_enemies)", "(damage)", "(all_enemies)");
    const Dictionary ability_before = hero->loadout().ability_tags().get(0).as_dictionary().duplicate();
    const Dictionary ultimate_before = hero->loadout().ultimate_tags().get(0).as_dictionary().duplicate();
    hero->use_ability();
    ASSERT_TRUE(hero->casting().using_ability());
    hero->anim_ready();
    run_until(1000);
    hero->ability_finished();
    hero->use_ultimate();
    ASSERT_TRUE(hero->casting().using_ability());
    hero->anim_ready();
    run_until(3000);
    size_t ultimate_hits = 0;
    for (ScriptedUnit* m : mobs) {
        ASSERT_EQ(m->seen_tags.size(), 2u);
        if (m->seen_tags[1].has(StringName("ultimate"))) ++ultimate_hits;
    }
    EXPECT_EQ(ultimate_hits, mobs.size()) << "the ultimate's hits carry its mark";
    EXPECT_EQ(hero->loadout().ability_tags().get(0).as_dictionary(), ability_before);
    EXPECT_EQ(hero->loadout().ultimate_tags().get(0).as_dictionary(), ultimate_before);
}

TEST_F(CastTest, LockedTargetTakesOnlyTheFirstAction) {
    ScriptedUnit* locked = add_scripted(Character::Kind::MOB, 1e6);
    ScriptedUnit* other = add_scripted(Character::Kind::MOB, 1e6);
    Character* hero = caster(Character::Kind::HERO, "(damage),(damage)", "(all_enemies),(all_enemies)");
    hero->casting().set_current_target(engine::WeakRef<Character>(locked));
    hero->use_ability();
    hero->anim_ready();
    advance(0);
    EXPECT_EQ(locked->hit_times.size(), 1u);
    EXPECT_TRUE(other->hit_times.empty());
}

TEST_F(CastTest, NoTargetRetriesTheAbilityAndEndsTheUltimate) {
    Character* hero = caster(Character::Kind::HERO, "(damage)", "()");
    hero->casting().set_current_charge(100.0);
    hero->use_ability();
    EXPECT_FALSE(hero->casting().using_ability());
    EXPECT_DOUBLE_EQ(hero->casting().current_charge(), 90.0);
    int ended = 0;
    hero->ability_ended.connect([&] { ++ended; });
    hero->casting().set_current_ult(100.0);
    hero->casting().set_ultimate_ready(true);
    gm->progress().active_skill_tags.set(StringName("mod_preparation"), 25);
    hero->use_ultimate();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(hero->casting().ultimate_ready());
    EXPECT_DOUBLE_EQ(hero->casting().current_ult(), 25.0); // "mod_preparation" starts the bar at its value
}

TEST_F(CastTest, UnitKilledBeforeTheHitFrameSubmitsNothing) {
    ScriptedUnit* mob = add_scripted(Character::Kind::MOB, 1e6);
    Character* hero = caster(Character::Kind::HERO, "(damage,magic)", "()");
    hero->use_ability();
    hero->change_health(0.0, -1.0);
    hero->anim_ready();
    advance(0);
    EXPECT_TRUE(mob->hit_times.empty());
    EXPECT_FALSE(director->has_event("magic_used"));
    EXPECT_EQ(am->get_queued_count(), 0u);
}

TEST_F(CastTest, ReportsOpenForMobCastsAndHeroHealsAndMagicCountsOncePerCast) {
    add_unit(Character::Kind::MOB, 1e6);
    add_unit(Character::Kind::HERO, 1e6);
    Character* hero =
        caster(Character::Kind::HERO, "(damage,magic),(damage,magic)", "(all_enemies),(all_enemies)");
    hero->use_ability();
    hero->anim_ready();
    EXPECT_TRUE(director->opened_reports.empty());
    EXPECT_DOUBLE_EQ(director->event_total("magic_used"), 1.0);
    hero->ability_finished();
    Character* healer = caster(Character::Kind::HERO, "(heal)", "(ally)");
    healer->use_ability();
    EXPECT_EQ(director->opened_reports.size(), 1u);
    Character* mob = caster(Character::Kind::MOB, "(damage)", "()");
    mob->use_ability();
    EXPECT_EQ(director->opened_reports.size(), 2u);
}

TEST_F(CastTest, CounterattackHitsItsAttackerAndKeepsTheCharge) {
    ScriptedUnit* attacker = add_scripted(Character::Kind::MOB, 1e6);
    add_scripted(Character::Kind::MOB, 1e6);
    Character* hero = caster(Character::Kind::HERO, "(damage,magic,aoe:3)", "(all_enemies)");
    hero->casting().set_current_charge(42.0);
    hero->casting().set_counter_attacking(true);
    hero->casting().set_current_target(engine::WeakRef<Character>(attacker));
    hero->use_ability();
    hero->anim_ready();
    advance(0);
    ASSERT_EQ(attacker->seen_tags.size(), 1u);
    const Dictionary& tags = attacker->seen_tags[0];
    EXPECT_TRUE(tags.has(StringName("counterattack")));
    EXPECT_TRUE(tags.has(StringName("melee")));
    EXPECT_FALSE(tags.has(StringName("magic")));
    EXPECT_EQ(director->texts.back().first, "Counter");
    EXPECT_EQ(hero->battle_stats.get(StringName(keys::ABILITY_USED)).as_int(), 0);
    hero->ability_finished();
    EXPECT_DOUBLE_EQ(hero->casting().current_charge(), 42.0);
    EXPECT_FALSE(hero->casting().counter_attacking());
    EXPECT_EQ(hero->casting().current_target().get(), nullptr);
}

// The ultimate bar's gate: a full-health unit fills on about one frame in five, a dying one on about
// 92% of frames (draw in [0, max] at least 0.8 x health).
TEST_F(CastTest, UltimateGateFollowsHealth) {
    Character* hero = caster(Character::Kind::HERO, "(damage)", "()");
    hero->casting().set_using_ability(true); // keep the charge bar out of it
    auto fill_rate = [&](double health_fraction) {
        hero->current_health = hero->max_health * health_fraction;
        int filled = 0;
        for (int i = 0; i < 5000; ++i) {
            hero->casting().set_current_ult(0.0);
            hero->frame_step(1.0 / 60.0);
            filled += hero->casting().current_ult() > 0.0 ? 1 : 0;
        }
        return filled / 5000.0;
    };
    EXPECT_NEAR(fill_rate(1.0), 0.2, 0.03);
    EXPECT_NEAR(fill_rate(0.1), 0.92, 0.03);
}

TEST_F(CastTest, UltimateReadinessRules) {
    add_unit(Character::Kind::MOB, 1e6);
    Character* hero = caster(Character::Kind::HERO, "(damage)", "()", "(damage)", "(all_enemies)");
    hero->casting().set_using_ability(true);
    hero->casting().set_current_ult(100.0);
    hero->frame_step(0.016);
    EXPECT_FALSE(hero->casting().ultimate_ready()); // all enemies: waits for a boss or five mobs
    director->good_ult_time = true;
    hero->frame_step(0.016);
    EXPECT_TRUE(hero->casting().ultimate_ready());

    Character* duelist = caster(Character::Kind::HERO, "(damage)", "()", "(damage)", "()");
    duelist->loadout().set_ultimate(ability_record("DUELIST_ULTIMATE"));
    duelist->casting().set_using_ability(true);
    duelist->casting().set_current_ult(100.0);
    duelist->frame_step(0.016);
    EXPECT_FALSE(duelist->casting().ultimate_ready());
    duelist->status_tags.set(StringName("dueling_intensity"), 1);
    duelist->frame_step(0.016);
    EXPECT_TRUE(duelist->casting().ultimate_ready());
}

TEST_F(CastTest, PausedGameFillsNoBar) {
    Character* hero = caster(Character::Kind::HERO, "(damage)", "()");
    hero->casting().set_current_charge(0.0);
    gm->battle().game_speed = 0;
    hero->frame_step(1.0);
    EXPECT_DOUBLE_EQ(hero->casting().current_charge(), 0.0);
    gm->battle().game_speed = 1;
    hero->frame_step(1.0); // 0.4 per fiftieth x 50
    EXPECT_DOUBLE_EQ(hero->casting().current_charge(), 20.0);
}

// Sounds play at the hit frame (an ultimate's as important), never for a stale cast or a sound index
// below 0; a party hero's death plays the hero death sound, a summon's or a mob's does not.
TEST_F(CastTest, SoundsAtTheHitFrameAndAtAHerosDeath) {
    using Sounds = std::vector<std::pair<int64_t, bool>>;
    add_scripted(Character::Kind::MOB, 1e6);
    SoundUnit* hero = sound_caster(Character::Kind::HERO);
    hero->loadout().set_ability_sfx(2);
    hero->loadout().set_ultimate_sfx(5);
    hero->use_ability();
    EXPECT_TRUE(hero->ability_sounds.empty()); // not at the cast start
    hero->anim_ready();
    EXPECT_EQ(hero->ability_sounds, (Sounds{{2, false}}));
    hero->ability_finished();
    hero->use_ultimate();
    hero->anim_ready();
    EXPECT_EQ(hero->ability_sounds, (Sounds{{2, false}, {5, true}}));
    hero->ultimate_finished();
    hero->loadout().set_ability_sfx(-1);
    hero->use_ability();
    hero->anim_ready();
    hero->ability_finished();
    EXPECT_EQ(hero->ability_sounds.size(), 2u);

    hero->loadout().set_ability_sfx(2);
    hero->use_ability();
    EXPECT_TRUE(hero->death_sounds.empty());
    hero->change_health(0.0, -1.0);
    EXPECT_EQ(hero->death_sounds, (std::vector<bool>{true}));
    hero->anim_ready(); // the dead unit's prepared cast makes no sound
    EXPECT_EQ(hero->ability_sounds.size(), 2u);

    SoundUnit* summon = sound_caster(Character::Kind::HERO);
    summon->is_summon = true;
    summon->change_health(0.0, -1.0);
    SoundUnit* mob = sound_caster(Character::Kind::MOB);
    mob->change_health(0.0, -1.0);
    EXPECT_FALSE(summon->active);
    EXPECT_FALSE(mob->active);
    EXPECT_TRUE(summon->death_sounds.empty());
    EXPECT_TRUE(mob->death_sounds.empty());
}

// An ascended peasant casts the combination of two different picks of its pool (COMBAT stream), while
// the tags it parses are the first pick's; a pool of one combines the pick with nothing (a copy).
TEST_F(CastTest, AscendedPeasantCombinesTwoDifferentPicks) {
    // The combination is ascension's, reached through the game state's hero generator as the game
    // plugs it.
    gm->set_hero_gen(ascension_heroes(director->streams));
    director->game = gm;
    Character* peasant = caster(Character::Kind::HERO, "(damage)", "()");
    peasant->is_peasant = true;
    peasant->is_ascended = true;
    std::vector<engine::Ref<AbilityResource>> pool;
    for (const char* name : {"A", "B", "C"}) {
        auto a = ability_record(name);
        a->prefix = std::string("P") + name;
        a->suffix = std::string("S") + name;
        a->ability_tags = std::string("(damage, mark_") + name + ")";
        a->ability_target_tags = "()";
        pool.push_back(a);
    }
    peasant->loadout().set_synergy_abilities(pool);
    peasant->loadout().set_ultimate_ablities(pool);
    director->streams.set_seed(8);
    RNG replay;
    replay.set_seed(8);
    auto picks = [&replay]() {
        const int64_t i = replay.randi_range(RNG::COMBAT, 0, 2);
        int64_t j = replay.randi_range(RNG::COMBAT, 0, 1);
        if (j >= i) ++j;
        return std::pair<size_t, size_t>(static_cast<size_t>(i), static_cast<size_t>(j));
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        peasant->change_ability();
        const auto [i, j] = picks();
        EXPECT_EQ(peasant->loadout().synergy_ability().get(), pool[i].get());
        EXPECT_EQ(peasant->loadout().ability()->ability_name,
                  "P" + pool[i]->ability_name + " S" + pool[j]->ability_name);
        EXPECT_TRUE(peasant->loadout().ability_tags().get(0).as_dictionary().has(
            StringName("mark_" + pool[i]->ability_name)));
        peasant->change_ultimate();
        const auto [u, v] = picks();
        EXPECT_EQ(peasant->loadout().ultimate()->ability_name,
                  "P" + pool[u]->ability_name + " S" + pool[v]->ability_name);
        EXPECT_TRUE(peasant->loadout().ultimate_tags().get(0).as_dictionary().has(
            StringName("mark_" + pool[u]->ability_name)));
    }
    EXPECT_EQ(director->streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));

    peasant->loadout().set_synergy_abilities({pool[1]});
    peasant->change_ability();
    ASSERT_TRUE(peasant->loadout().ability());
    EXPECT_EQ(peasant->loadout().ability()->ability_name, "B");
    EXPECT_NE(peasant->loadout().ability().get(), pool[1].get());
}

// A unit entering play makes each listening unit draw a delay of 0.1 to 0.3 s (COMBAT) and then start
// its ability if it still waits for a target and is active.
TEST_F(CastTest, AUnitEnteringPlayRetriesACasterWaitingForATarget) {
    Character* waiting = caster(Character::Kind::HERO, "(damage)", "()");
    Character* idle = caster(Character::Kind::HERO, "(damage)", "()");
    // What hero and mob set-up do: listen to the director's signal.
    for (Character* unit : {waiting, idle})
        director->new_character_added.connect(unit, [unit] { unit->new_character_added(); });
    waiting->casting().set_waiting_for_target(true);
    director->streams.set_seed(31);
    RNG replay;
    replay.set_seed(31);
    add_scripted(Character::Kind::MOB, 1e6);
    const double first_delay = replay.randf_range(RNG::COMBAT, 0.1, 0.3);
    const double second_delay = replay.randf_range(RNG::COMBAT, 0.1, 0.3);
    EXPECT_EQ(director->streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT)); // one draw per listener
    const double before = std::min(first_delay, second_delay) - 0.02;
    tree->step(before);
    EXPECT_FALSE(waiting->casting().using_ability());
    tree->step(0.35 - before);
    EXPECT_TRUE(waiting->casting().using_ability());
    EXPECT_FALSE(waiting->casting().waiting_for_target());
    EXPECT_FALSE(idle->casting().using_ability());
}

// Repeats, hit counts and area sizes written far out of range (a mod's tag text) stay bounded.
TEST_F(CastTest, OversizedCountsInTagsAreBounded) {
    ScriptedUnit* a = add_scripted(Character::Kind::MOB, 1e9);
    ScriptedUnit* b = add_scripted(Character::Kind::MOB, 1e9);
    Character* repeater = caster(Character::Kind::HERO, "(damage,repeat:1e300)", "()");
    repeater->use_ability();
    repeater->anim_ready();
    EXPECT_EQ(am->get_queued_count(), static_cast<size_t>(Character::MAX_ACTION_REPEATS));
    repeater->ability_finished();
    am->clear_battle();
    am->register_battle(director, &effects);
    am->register_character(a);
    am->register_character(b);

    Character* many =
        caster(Character::Kind::HERO, "(damage,multiple_fallback)", "(multiple:99999999999999999999)");
    many->use_ability();
    many->anim_ready();
    run_until(director->msec + 500);
    EXPECT_EQ(a->hit_times.size() + b->hit_times.size(), static_cast<size_t>(Character::MAX_ACTION_HITS));
    many->ability_finished();

    Character* wide = caster(Character::Kind::HERO, "(damage,aoe:1e300)", "()");
    wide->use_ability();
    wide->anim_ready();
    advance(0);
    ASSERT_FALSE(effects.calls.empty());
    EXPECT_EQ(effects.calls.back().aoe_size, Character::MAX_AOE_SIZE);
}

// A mob cleared from the field during its ultimate (the reset cuts the animation before its end call)
// still releases the ultimate slow-motion lock; one cut during an ability leaves the lock alone.
TEST_F(CastTest, ResetDuringAnUltimateReleasesTheSlowMotionLock) {
    add_unit(Character::Kind::HERO, 1e6);
    Character* mob = caster(Character::Kind::MOB, "(damage)", "()", "(damage)", "()");
    mob->use_ultimate();
    ASSERT_TRUE(mob->casting().using_ability());
    EXPECT_TRUE(gm->battle().char_ulting);
    mob->instant_leave();
    EXPECT_FALSE(gm->battle().char_ulting);

    Character* hero = caster(Character::Kind::HERO, "(damage)", "()", "(damage)", "(all_enemies)");
    add_unit(Character::Kind::MOB, 1e6);
    hero->use_ultimate();
    ASSERT_TRUE(gm->battle().char_ulting);
    Character* other = caster(Character::Kind::MOB, "(damage)", "()");
    other->use_ability();
    ASSERT_TRUE(other->casting().using_ability());
    other->instant_leave();
    EXPECT_TRUE(gm->battle().char_ulting);
}

// A cast followed from the charge bar to the target's health, with the pass-through tag rules.
TEST_F(CastTest, CastFromChargeBarToTargetHealth) {
    Character* mob = add_unit(Character::Kind::MOB, 500, 5, 0);
    Character* hero = caster(Character::Kind::HERO, "(damage,physical,no_crit)", "()");
    hero->casting().set_current_charge(90.0);
    hero->casting().set_excess_charge(12.0);
    int frames = 0;
    while (!hero->casting().using_ability() && frames < 100) {
        hero->frame_step(1.0 / 60.0);
        ++frames;
    }
    ASSERT_TRUE(hero->casting().using_ability());
    EXPECT_EQ(hero->get_current_animation(), "ability");
    EXPECT_EQ(hero->battle_stats.get(StringName(keys::ABILITY_USED)).as_int(), 1);
    hero->anim_ready();
    EXPECT_DOUBLE_EQ(mob->current_health, 500.0); // nothing lands before the queue delivers
    advance(16);
    const double expected =
        std::ceil(HitCalc::calculate_damage(hero->cached_stats_, hero->loadout().cached_attack_tags()[0],
                                            mob->cached_stats_, mob->passive_tags, mob->status_tags,
                                            mob->weaknesses, mob->resistances, 1.0, 1.0)
                      .amount);
    ASSERT_GT(expected, 0.0);
    EXPECT_DOUBLE_EQ(mob->current_health, 500.0 - expected);
    EXPECT_DOUBLE_EQ(mob->battle_stats.get(StringName(keys::DAMAGE_TAKEN)).as_float(), expected);
    EXPECT_DOUBLE_EQ(hero->battle_stats.get(StringName(keys::DAMAGE_DEALT)).as_float(), expected);
    EXPECT_EQ(rules_of(hero).damage_dealt_calls, 1);
    hero->ability_finished();
    EXPECT_FALSE(hero->casting().using_ability());
    EXPECT_DOUBLE_EQ(hero->casting().current_charge(), 12.0);
    EXPECT_EQ(hero->get_current_animation(), "idle");
}

} // namespace
} // namespace game::testing
