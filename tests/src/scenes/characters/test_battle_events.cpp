/*
 * Drives the free battle-event functions on real units and checks what they leave behind. Area
 * impacts are queued, so those tests run the fixture's clock and then read the tag sets a scripted
 * target recorded. The other tests call a function directly and read the unit's own state: its
 * statuses, timers, health, experience or cache of nearby units. The director, game state and
 * scene tree come from the shared battle fixture, and several tests write to them directly to set
 * up a case. Within a test, state carries over from one step to the next, so the order of the
 * steps matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/units_test_support.h"
#include "engine/scene/timer.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/tag_parser.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/hero.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;
using testing::BattleTest;

// Values are stored as int64_t, which is why the expectations read them back with as_int().
Dictionary tags(std::initializer_list<std::pair<std::string_view, int64_t>> entries) {
    Dictionary d;
    for (const auto& [k, v] : entries)
        d.set(StringName(k), v);
    return d;
}

// Tag rules whose event pass marks the status dictionary with the event it saw.
class EventRules : public testing::PassThroughTagRules {
public:
    // The result is a new dictionary, so the mark shows up on a unit only if the event code stores
    // what this pass returns. A "seen_" key in status_tags therefore proves both that the rules
    // ran and that their answer was kept.
    Dictionary check_event(std::string_view name, double amount, const Dictionary&, const Dictionary& status,
                           const Dictionary&) override {
        // Copying a Dictionary shares its contents; without duplicate() the mark would be written
        // straight into the caller's status.
        Dictionary out = status.duplicate();
        out.set(StringName(std::string("seen_") + std::string(name)), amount);
        return out;
    }
};

// Supplies a caster with a parsed ability and a way to flush queued impacts.
class BattleEventsTest : public BattleTest {
protected:
    // A caster with one ability "Bolt" of one action (damage, magic, strong:2).
    Character* caster() {
        Character* c = add_unit(Character::Kind::HERO, 100.0);
        // The parser turns ":2" into the value, so the action ends up with strong = 2, which the
        // area tests look for.
        c->loadout().set_ability(testing::ability_record("Bolt", "(damage, magic, strong:2)"));
        c->loadout().set_passive(testing::ability_record("None"));
        c->loadout().set_ability_tags(TagParser::parse_tag_blocks(c->loadout().ability()->ability_tags));
        // Has to follow set_ability_tags: the cached attack tags that the own-ability impact uses
        // are built from the blocks set just above.
        c->recache_ability();
        return c;
    }
    // Runs the clock far enough for queued impacts to land, then returns everything the target has
    // seen since it was created. The list is not cleared between calls, so a test with three
    // impacts sees sizes 1, 2 and 3.
    std::vector<Dictionary> delivered(testing::ScriptedUnit* target) {
        advance(0);
        advance(1000);
        return target->seen_tags;
    }
};

TEST_F(BattleEventsTest, FixedAreaTagSets) {
    const Dictionary base =
        tags({{"damage", 1}, {"magic", 1}, {"reverb", 1}, {"weak", 2}, {"no_crit", 1}, {"aoe", 10}});
    // Each variant starts from a duplicate because a plain copy would share storage, and adding
    // "physical" would then change base as well.
    Dictionary blast = base.duplicate();
    blast.set(StringName("physical"), int64_t{1});
    Dictionary oil = base.duplicate();
    oil.set(StringName("oil_explosion"), int64_t{1});
    oil.set(StringName("fire"), int64_t{1});
    oil.set(StringName(keys::status::BURN), int64_t{3});
    Dictionary oil_bonus = oil.duplicate();
    oil_bonus.set(StringName("oil_bonus"), int64_t{1});
    struct Case {
        int64_t type;
        Dictionary passive;
        Dictionary expected;
    };
    // The passive "oil_bonus" counts for type 2 alone: type 0 with the same passive still gives
    // the base set. Type 3 is outside the known sets and gives an empty dictionary.
    for (const Case& c : std::vector<Case>{{0, {}, base},
                                           {1, {}, blast},
                                           {2, {}, oil},
                                           {2, tags({{"oil_bonus", 1}}), oil_bonus},
                                           {0, tags({{"oil_bonus", 1}}), base},
                                           {3, {}, {}}}) {
        const Dictionary got = fixed_area_tags(c.type, c.passive);
        EXPECT_EQ(got.size(), c.expected.size()) << c.type;
        // The defaults differ (-1 and -2), so a missing key can't pass as a match. Together with
        // the equal sizes, this makes the two sets identical.
        for (const auto& key : c.expected.keys())
            EXPECT_EQ(got.get(key, -1).as_int(), c.expected.get(key, -2).as_int())
                << c.type << " " << key.as_string();
    }
}

TEST_F(BattleEventsTest, AreaImpactSubmitsTheFixedSetOrTheOwnAction) {
    Character* hero = caster();
    auto* target = add_scripted(Character::Kind::MOB, 100.0);
    aoe_impact(*hero, {target}, 0, false, AOE_CRITICAL_BLAST, 7, "Bolt");
    auto seen = delivered(target);
    // Asserted rather than expected, because the lines below index into the list and would read
    // past its end if nothing had arrived.
    ASSERT_EQ(seen.size(), 1u);
    // Neither "physical" nor "reverb" is among Bolt's own tags, so finding them shows the fixed
    // set was sent in place of the ability's action.
    EXPECT_TRUE(seen[0].has(StringName("physical")));
    EXPECT_TRUE(seen[0].has(StringName("reverb")));

    aoe_impact(*hero, {target}, 0, false, AOE_OWN_ABILITY, 8, "Bolt");
    seen = delivered(target);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].get("strong", 0).as_int(), 2);

    // Weakened: "strong" is dropped from a copy; the cached action keeps it.
    aoe_impact(*hero, {target}, 0, false, AOE_OWN_ABILITY, 9, "Bolt", true);
    seen = delivered(target);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].has(StringName("strong")));
    // Cached actions are reused by later impacts, so dropping the tag in place would weaken those
    // too.
    EXPECT_TRUE(hero->loadout().cached_attack_tags()[0].has(StringName("strong")));
}

TEST_F(BattleEventsTest, AreaImpactsThatAreDropped) {
    Character* hero = caster();
    auto* target = add_scripted(Character::Kind::MOB, 100.0);
    struct Case {
        const char* what;
        int64_t index;
        int64_t type;
        const char* name;
        bool ult;
    };
    // Each row spoils one condition. The index is checked for fixed sets as well, although their
    // tags don't come from the ability's actions: the caster has one action, so index 1 is refused
    // even with type 2.
    for (const Case& c : std::vector<Case>{{"ability no longer the unit's", 0, -1, "Old Bolt", false},
                                           {"index out of range", 1, -1, "Bolt", false},
                                           {"index out of range, fixed set", 1, 2, "", false},
                                           {"negative index", -1, 0, "", false},
                                           {"ultimate without that action", 0, -1, "Bolt", true},
                                           {"unknown area type", 0, 7, "", false}}) {
        aoe_impact(*hero, {target}, c.index, c.ult, c.type, 1, c.name);
        // The target is shared and its record is never cleared, so one impact getting through also
        // fails the rows after it.
        EXPECT_TRUE(delivered(target).empty()) << c.what;
    }
    // Comes after the table because an inactive caster would have every row dropped for the wrong
    // reason.
    hero->active = false;
    aoe_impact(*hero, {target}, 0, false, AOE_REVERB_MARK, 1, "");
    EXPECT_TRUE(delivered(target).empty()) << "inactive caster";
}

TEST_F(BattleEventsTest, AdjustedStatsAreTheCachedDictionaryItself) {
    Character* hero = caster();
    // The returned Dictionary is a handle on the cache, so a caller that writes to it changes the
    // unit's stats. Callers wanting a private version must duplicate it.
    Dictionary stats = get_adjusted_stats(*hero);
    stats.set(StringName("marker"), 1);
    EXPECT_TRUE(hero->cached_stats_.has(StringName("marker")));
    // The ultimate's stats live in separate storage, so a write there doesn't reach cached_stats_.
    Dictionary ult = get_adjusted_stats(*hero, true);
    ult.set(StringName("ult_marker"), 1);
    EXPECT_FALSE(hero->cached_stats_.has(StringName("ult_marker")));
}

TEST_F(BattleEventsTest, ForcedStatusRefusals) {
    Character* hero = add_unit(Character::Kind::HERO, 100.0);
    hero->resistances = tags({{keys::status::FROZEN, 1}});
    struct Case {
        const char* what;
        std::string_view held;
        int64_t held_length;
        std::string_view status;
        int64_t length;
        bool accepted;
    };
    // The rows with a held status all fit one plain comparison, new length >= held length, with -1
    // for permanent taken as a number: -1 < 3 is refused, 5 >= -1 is accepted, 4 < 6 is refused
    // and 4 >= 4 is accepted.
    for (const Case& c : std::vector<Case>{
             {"shield of 3 refuses permanent", keys::status::SHIELD, 3, keys::status::SHIELD, -1, false},
             {"permanent shield accepts 5", keys::status::SHIELD, -1, keys::status::SHIELD, 5, true},
             {"longer wins", keys::status::SLOW, 6, keys::status::SLOW, 4, false},
             {"equal length accepted", keys::status::SLOW, 4, keys::status::SLOW, 4, true},
             {"resisted frozen refused", "", 0, keys::status::FROZEN, 5, false},
             {"new status", "", 0, keys::status::HASTE, 3, true}}) {
        // A fresh dictionary for each row keeps a status accepted earlier from deciding a later
        // one.
        hero->status_tags = Dictionary();
        if (!c.held.empty()) hero->status_tags.set(StringName(c.held), c.held_length);
        EXPECT_EQ(add_forced_status(*hero, c.status, c.length), c.accepted) << c.what;
    }
    EXPECT_FALSE(hero->presence().frozen());
    auto* placed = tree->get_root()->create_child<Character>(Character::Kind::HERO);
    // remove_child hands ownership back, and holding it here keeps the unit alive for the next
    // call while it is outside the tree. Haste for 3 was accepted above on a unit inside it.
    std::unique_ptr<engine::Node> outside = tree->get_root()->remove_child(placed);
    EXPECT_FALSE(add_forced_status(*placed, keys::status::HASTE, 3));
}

TEST_F(BattleEventsTest, BuffAndDebuffQueries) {
    Character* hero = add_unit(Character::Kind::HERO, 100.0);
    EXPECT_FALSE(is_debuffed(*hero));
    EXPECT_FALSE(is_buffed(*hero));
    hero->status_tags = tags({{keys::status::POISON, 3}});
    EXPECT_TRUE(is_debuffed(*hero));
    EXPECT_FALSE(is_buffed(*hero));
    hero->status_tags = tags({{keys::status::BUFF, 3}});
    EXPECT_TRUE(is_buffed(*hero));
}

// A unit the director has never marked answers from its empty cache.
TEST_F(BattleEventsTest, NearbyCacheNeverMarkedStaleAnswersEmpty) {
    // Stands well within 80 of the other hero, so the empty answer below can't be put down to a
    // lack of neighbours.
    add_unit(Character::Kind::HERO, 100.0, 10.0, 0.0, Vector2(5, 0));
    auto* a = tree->get_root()->create_child<Character>(Character::Kind::HERO);
    a->character_manager = director;
    // Pushing into the list by hand skips the normal way into play, so nothing marks the new
    // unit's cache as stale.
    director->heroes.push_back(a);
    EXPECT_FALSE(a->relations().nearby_stale());
    EXPECT_TRUE(get_nearby_characters(*a, 80).empty());
}

TEST_F(BattleEventsTest, NearbyCacheCollisionsAndCachedOrder) {
    Character* a = add_unit(Character::Kind::MOB, 100.0, 10.0, 0.0, Vector2(0, 0));
    Character* far = add_unit(Character::Kind::MOB, 100.0, 10.0, 0.0, Vector2(60, 0));
    Character* b = add_unit(Character::Kind::MOB, 100.0, 10.0, 0.0, Vector2(20, 0));
    Character* c = add_unit(Character::Kind::MOB, 100.0, 10.0, 0.0, Vector2(0, 20));
    // Nearer than any other mob, so it would head the results if inactive units were not left out.
    // The hero added below at distance 2 does the same for the other side.
    Character* gone = add_unit(Character::Kind::MOB, 100.0, 10.0, 0.0, Vector2(1, 0));
    gone->active = false;
    add_unit(Character::Kind::HERO, 100.0, 10.0, 0.0, Vector2(2, 0));
    ASSERT_TRUE(a->relations().nearby_stale()) << "mobs entered play after it";
    // Rebuild at 30: list order, the far unit left out.
    EXPECT_EQ(get_nearby_characters(*a, 30), (std::vector<Character*>{b, c}));
    EXPECT_FALSE(a->relations().nearby_stale());
    // The cache is keyed by squared distance. Both b and c are 20 away, giving 400 twice; the
    // second one stored moves down to 399 so that it doesn't replace the first.
    EXPECT_EQ(a->relations().nearby().count(400.0), 1u);
    EXPECT_EQ(a->relations().nearby().count(399.0), 1u);
    // Both count within 20; the second one (399) sorts first.
    EXPECT_EQ(get_nearby_characters(*a, 20), (std::vector<Character*>{c, b}));
    // From the cache at 80: nearest first, including the unit the rebuild left out.
    EXPECT_EQ(get_nearby_characters(*a, 80), (std::vector<Character*>{c, b, far}));
    // A freed neighbour is skipped.
    far->queue_free();
    // queue_free only marks the node; the step is what actually frees it.
    tree->step(0.01);
    // This call takes the squared radius, 80 * 80 = 6400. The far unit's 60 * 60 = 3600 would fit,
    // so it is missing only because it was freed.
    EXPECT_EQ(get_cached_nearby_characters(*a, 6400.0), (std::vector<Character*>{c, b}));
}

// The cache belongs to the unit and the director keeps it honest: a unit of the same side entering or
// leaving play marks it stale, a unit of the other side does not, and a move alone is not seen.
TEST_F(BattleEventsTest, DirectorMarksTheSideStaleAsUnitsComeAndGo) {
    Character* a = add_unit(Character::Kind::HERO, 100.0, 10.0, 0.0, Vector2(0, 0));
    Character* b = add_unit(Character::Kind::HERO, 100.0, 10.0, 0.0, Vector2(10, 0));
    EXPECT_EQ(get_nearby_characters(*a, 30), (std::vector<Character*>{b}));
    // b is now 100 away, but the cache still holds it at 10, so a query for 30 keeps returning it
    // until something marks the cache stale.
    b->set_position(Vector2(100, 0));
    EXPECT_EQ(get_nearby_characters(*a, 30), (std::vector<Character*>{b})) << "not marked: the old answer";

    add_unit(Character::Kind::MOB, 100.0, 10.0, 0.0, Vector2(5, 0));
    EXPECT_FALSE(a->relations().nearby_stale()) << "a mob entering is the other side";
    Character* c = add_unit(Character::Kind::HERO, 100.0, 10.0, 0.0, Vector2(0, 15));
    EXPECT_TRUE(a->relations().nearby_stale());
    EXPECT_TRUE(b->relations().nearby_stale());
    EXPECT_EQ(get_nearby_characters(*a, 30), (std::vector<Character*>{c})) << "rebuilt: b has moved away";

    c->leave_play();
    EXPECT_TRUE(a->relations().nearby_stale());
    EXPECT_TRUE(get_nearby_characters(*a, 30).empty());
    // The query for 30 has just rebuilt the cache, so this one answers from it. The rebuild keeps
    // units beyond its own radius, and the limit is inclusive: b at exactly 100 counts.
    EXPECT_EQ(get_nearby_characters(*a, 100), (std::vector<Character*>{b}));
}

TEST_F(BattleEventsTest, ExpDistributeMultiplier) {
    Character* hero = add_unit(Character::Kind::HERO, 100.0);
    hero->chara_type = keys::DEX;
    hero->item_tags = tags({{"dex_exp", 10}, {"str_exp", 40}});
    gm->run().difficulty_mod = 24.0;
    gm->run().turbo_mode = true;
    EXPECT_DOUBLE_EQ(exp_distribute_multiplier(*hero), 5.0);
    gm->run().turbo_mode = false;
    gm->run().difficulty_mod = 4.0;
    // Replaces the whole dictionary, so the "dex_exp" of the first half plays no part in the
    // second.
    hero->item_tags = tags({{"idol_of_learning", 2}});
    hero->status_tags = tags({{keys::status::QUICK_LEARNING, 3}});
    gm->progress().active_skill_tags = tags({{"building_exp", 50}});
    // The bonuses are added, not multiplied: 1.0 + 0.4 + 1.0 + 0.5 = 2.9.
    EXPECT_DOUBLE_EQ(exp_distribute_multiplier(*hero), 1.0 + 0.4 + 1.0 + 0.5);
}

TEST_F(BattleEventsTest, EventsForHeroesAndMobs) {
    Character* hero = add_unit(Character::Kind::HERO, 100.0);
    Character* mob = add_unit(Character::Kind::MOB, 100.0);
    hero->tag_manager = std::make_unique<EventRules>();
    mob->tag_manager = std::make_unique<EventRules>();
    // These skills sit in the shared game state, so both units play under them; the differences
    // below come from the kind of unit.
    gm->progress().active_skill_tags = tags({{"skill_adrenaline", 30}, {"skill_take_a_break", 10}});

    hero->casting().set_current_ult(90.0);
    mob->casting().set_current_ult(90.0);
    event_register(*hero, "boss_entered", 1.0, 1.0);
    event_register(*mob, "boss_entered", 1.0, 1.0);
    // The hero's bar goes from 90 to 100 while the mob's stays at 90. The mob's "seen_" mark shows
    // that it still went through the tag rules and missed just the skill's gain.
    EXPECT_DOUBLE_EQ(hero->casting().current_ult(), 100.0);
    EXPECT_DOUBLE_EQ(mob->casting().current_ult(), 90.0);
    EXPECT_TRUE(mob->status_tags.has(StringName("seen_boss_entered")));

    // The protection after a hero's death is 1 game second, counted at the hero's speed (at least a
    // quarter): 4 seconds at a tenth.
    hero->change_speed_scale(0.1, 1.0);
    event_register(*hero, "hero_killed", 1.0, 1.0);
    EXPECT_TRUE(hero->timers().spawn_protection_timer()->is_stopped() == false);
    EXPECT_NEAR(hero->timers().spawn_protection_timer()->get_time_left(), 1.0, 1e-9);
    // At the quarter-speed floor each step counts 1/240 of a second, so 239 steps leave the timer
    // just short of 1 and the 240th ends it. At the real tenth it would take 600 steps.
    for (int i = 0; i < 239; ++i)
        tree->step(1.0 / 60.0);
    EXPECT_FALSE(hero->timers().spawn_protection_timer()->is_stopped());
    tree->step(1.0 / 60.0);
    EXPECT_TRUE(hero->timers().spawn_protection_timer()->is_stopped());

    hero->change_health(50.0, -1.0);
    event_register(*hero, "new_wave", 1.0, 1.0);
    EXPECT_DOUBLE_EQ(hero->current_health, 60.0);

    const double exp_before = hero->growth().experience();
    event_register(*hero, "exp_distribute", 5.0, 5.0);
    EXPECT_GT(hero->growth().experience() + hero->level, exp_before);

    hero->active = false;
    // Earlier events left marks here; clearing them means any entry found afterwards must come
    // from the event sent to the inactive unit.
    hero->status_tags = Dictionary();
    event_register(*hero, "new_wave", 1.0, 1.0);
    EXPECT_TRUE(hero->status_tags.is_empty());
}

TEST_F(BattleEventsTest, ExpDistributeSharesAThirdWithSynergyPartners) {
    // Builds a full Hero, since the synergy state is reached through that type. The tree takes
    // ownership and the lambda returns a plain pointer to use while the node lives there.
    auto make_hero = [this] {
        auto made = std::make_unique<Hero>();
        made->hero_resource = engine::make_ref<CharClass>();
        auto* hero = tree->get_root()->add_child(std::move(made));
        hero->tag_manager = std::make_unique<testing::PassThroughTagRules>();
        hero->character_manager = director;
        hero->init_stats();
        hero->active = true;
        return hero;
    };
    for (bool evolved : {false, true}) {
        Hero* hero = make_hero();
        Hero* partner = make_hero();
        // A threshold this far out of reach keeps the hero from evolving during the event, so
        // has_evolved stays as the loop set it.
        hero->synergy_state().set_syn_exp_to_evolve(1e12);
        hero->has_evolved = evolved;
        hero->synergy_state().syn_characters().emplace_back(partner);
        const double before = partner->synergy_state().syn_experience();
        event_register(*hero, "exp_distribute", 30.0, 30.0);
        // A third of 30 is 10 for the partner, and an evolved hero shares nothing. The difference
        // is compared so that the partner's starting value doesn't matter.
        EXPECT_DOUBLE_EQ(partner->synergy_state().syn_experience() - before, evolved ? 0.0 : 10.0) << evolved;
    }
}

TEST_F(BattleEventsTest, TickDamageHealsAndFloatingNumbers) {
    Character* hero = add_unit(Character::Kind::HERO, 100.0);
    hero->status_tags = tags({{keys::status::INVULNERABLE, 2}});
    EXPECT_DOUBLE_EQ(take_tick_damage(*hero, tags({{keys::status::POISON, 1}}), 10.0, "Poison"), 0.0);
    EXPECT_DOUBLE_EQ(hero->current_health, 100.0);
    hero->status_tags = Dictionary();
    // The exact loss is left open; what is pinned down is that the returned amount equals the
    // health removed.
    const double lost = take_tick_damage(*hero, tags({{keys::status::POISON, 1}}), 10.0, "Poison");
    EXPECT_GT(lost, 0.0);
    EXPECT_DOUBLE_EQ(hero->current_health, 100.0 - lost);

    Character* full = add_unit(Character::Kind::HERO, 100.0);
    // Counted before the heal to show that healing a unit already at full health puts up no
    // floating number.
    const size_t texts = director->texts.size();
    item_heal(*full, 1.0);
    EXPECT_DOUBLE_EQ(full->current_health, 100.0);
    EXPECT_EQ(director->texts.size(), texts);
    full->change_health(20.0, -1.0);
    // The amount is a share of maximum health, not points: 1.0 takes the unit from 20 back to 100.
    item_heal(*full, 1.0);
    EXPECT_DOUBLE_EQ(full->current_health, 100.0);

    floating_damage(*full, 12, true);
    ASSERT_FALSE(director->texts.empty());
    EXPECT_EQ(director->texts.back().second, 3);
}

} // namespace
} // namespace game
