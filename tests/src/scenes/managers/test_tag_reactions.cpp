// What a hit puts on its receiver, what a cast carries, and what units do after casting, after being
// attacked, on dealt damage, at zero health and on battle events.
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "tag_rules_fixture.h"

#include <algorithm>
#include <tuple>

#include "engine/random/global_rng.h"
#include "resources/data_catalog.h"
#include "scenes/characters/battle_events.h"
#include "scenes/managers/effect_manager.h"

namespace game::testing {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Adds three helpers to the rule fixture that the tests below share: one runs the targeted pass
// with the receiver's own tags, one supplies fixed attack stats, and one compares a tag dictionary
// with a sparse list of expectations. Tests set the state of their units directly and then call
// the rule node of one unit, so what a test checks is one pass and not a whole battle.
class TagReactionsTest : public TagRulesTest {
protected:
    // The receiver's statuses, items and resistances are read at the moment of the call, so a test
    // has to set them first. The new statuses come back in the result; a test that builds one hit
    // on another assigns them to the receiver itself. A null source also passes false for the flag
    // behind connected, so the rules see a hit without an active source. The last two arguments
    // stay at one attack named Hit.
    CombatUnit::PostTagResult post(Character* receiver, Character* source, const Dictionary& incoming,
                                   bool alive = true, bool connected = true) {
        return rules(receiver).check_targeted_tags_post(receiver->status_tags, incoming, six_stats(),
                                                        receiver->item_tags, receiver->resistances, source,
                                                        alive, connected, source != nullptr, 1, "Hit");
    }
    // Fixed stats of the attack, independent of those of the units involved. Strength 10 and magic
    // 8 are what the thorns chain further down is worked out from: 10 + 8 / 2 = 14. A change here
    // moves that expected power too.
    static Dictionary six_stats() {
        return tags({{keys::STR, 10},
                     {keys::CON, 0},
                     {keys::DEX, 10},
                     {keys::MAG, 8},
                     {keys::DEF, 0},
                     {keys::MDF, 0}});
    }
    // Each expected key holds its value in the tags, or is absent where the expected value is nil.
    static void expect_tags(const Dictionary& out, const Dictionary& expected) {
        // Walks the expected keys and not the produced ones, so a tag that turns up without being
        // listed goes unreported. A row that must rule a tag out has to name it with a nil value.
        for (int64_t i = 0; i < expected.size(); ++i) {
            const std::string key = expected.key_at(i).as_string();
            const Variant& want = expected.value_at(i);
            // Nil is sorted out before any number is read, because it stands for absence here and
            // not for zero: a key held with the value 0 still fails this branch.
            if (want.is_nil())
                EXPECT_FALSE(out.has(StringName(key))) << key;
            else
                EXPECT_EQ(num(out, key.c_str()), TagParser::number(want)) << key;
        }
    }
};

// --- the targeted pass ----------------------------------------------------------------------------

TEST_F(TagReactionsTest, TargetedTagsPutTheirStatusesOnTheReceiver) {
    // One hit on one receiver. before and resistances are what the receiver holds when the hit
    // lands, incoming is what the hit carries. Just one status is looked at per row, which may be
    // one the hit ends instead of one it brings, as in the rows where haste ends slow or a freeze
    // ends haste.
    struct Row {
        const char* what;
        Dictionary before, resistances, incoming;
        std::string_view status; // the status looked at
        // A positive number is a length in ticks and -1 a status without an end, as shields have
        // it. Since 0 is taken for absent, a row cannot ask for a status held with the value 0.
        int64_t length;          // 0: absent
        const char* text;
        // Null leaves the credit unchecked; it does not claim that the source got none.
        const char* credit; // special stat of the source, or null
    };
    const Dictionary none;
    // The chance rows use values that come to a full 100 % on their own scale, so they need no
    // chosen seed. Most take 100 for that, but wet_chance counts 5 % a point, so 20 x 5 % = 100 %,
    // and marked_on_hit 2 % a point, so 50 x 2 % = 100 %. Lengths given by a chance are the rule's
    // own and not the tag's value: 100 as stun_chance gives 6 ticks, while an explicit stun of 2
    // stays at 2.
    const Row rows[] = {
        {"buff", none, none, tags({{keys::status::BUFF, 5}}), keys::status::BUFF, 5, "BUFFED",
         "heroes_buffed"},
        {"evasive gives evade_next", none, none, tags({{keys::status::EVASIVE, 3}}), keys::status::EVADE_NEXT,
         3, "", nullptr},
        {"slow resisted", none, tags({{keys::status::SLOW, true}}), tags({{keys::status::SLOW, 4}}),
         keys::status::SLOW, 0, "", nullptr},
        {"slow", none, none, tags({{keys::status::SLOW, 4}}), keys::status::SLOW, 4, "", nullptr},
        {"a freeze lasts 5 ticks whatever it asks", none, none, tags({{keys::status::FROZEN, 9}}),
         keys::status::FROZEN, 5, "FROZEN", "targets_frozen"},
        {"haste ends slow", tags({{keys::status::SLOW, 5}}), none, tags({{keys::status::HASTE, 3}}),
         keys::status::SLOW, 0, "", "targets_hasted"},
        {"a shield is permanent", none, none, tags({{keys::status::SHIELD, 1}}), keys::status::SHIELD, -1, "",
         "shields_granted"},
        {"the plain mark not on a runic mark", tags({{keys::status::RUNIC_MARK, 5}}), none,
         tags({{keys::status::MARKED, 4}}), keys::status::MARKED, 0, "", nullptr},
        {"a runic mark keeps the plain one", tags({{keys::status::MARKED, 5}}), none,
         tags({{keys::status::RUNIC_MARK, 4}}), keys::status::MARKED, 5, "", "targets_marked"},
        {"stun", none, none, tags({{keys::status::STUN, 2}}), keys::status::STUN, 2, "", "targets_stunned"},
        {"stun resisted", none, tags({{keys::status::STUN, true}}), tags({{keys::status::STUN, 2}}),
         keys::status::STUN, 0, "", nullptr},
        {"stun when wet", tags({{keys::status::WET, 3}}), none, tags({{"stun_if_wet", 1}}),
         keys::status::STUN, 4, "", "targets_stunned"},
        {"cured of poison", tags({{keys::status::POISON, 3}}), none, tags({{"remove_poison", 1}}),
         keys::status::POISON, 0, "", "poison_cured"},
        {"debuffs removed",
         tags({{keys::status::CURSE, 3}, {keys::status::SLOW, 3}, {keys::status::HASTE, 3}}), none,
         tags({{"remove_debuffs", 1}}), keys::status::HASTE, 3, "", "debuffs_removed"},
        {"a duel", none, none, tags({{keys::status::DUEL, 6}}), keys::status::DUEL, 6, "", nullptr},
        {"frozen over buffed: the last text wins", none, none,
         tags({{keys::status::BUFF, 3}, {keys::status::FROZEN, 1}}), keys::status::BUFF, 3, "FROZEN",
         "heroes_buffed"},
        {"summon_buff on a unit that is no summon is a buff", none, none, tags({{"summon_buff", 4}}),
         keys::status::BUFF, 4, "BUFFED", "heroes_buffed"},
        {"parry stance", none, none, tags({{keys::status::PARRY_STANCE, 3}}), keys::status::PARRY_STANCE, 3,
         "", nullptr},
        {"major regen", none, none, tags({{keys::status::MAJOR_REGEN, 6}}), keys::status::MAJOR_REGEN, 6, "",
         nullptr},
        {"riposte", none, none, tags({{keys::status::RIPOSTE, 5}}), keys::status::RIPOSTE, 5, "", nullptr},
        {"doubled defence", none, none, tags({{keys::status::DOUBLE_DEF, 4}}), keys::status::DOUBLE_DEF, 4,
         "", nullptr},
        {"goading", none, none, tags({{keys::status::GOADING, 2}}), keys::status::GOADING, 2, "", nullptr},
        {"oil resisted", none, tags({{keys::status::OILY, true}}), tags({{keys::status::OILY, 5}}),
         keys::status::OILY, 0, "", nullptr},
        {"a strong curse", none, none, tags({{keys::status::STRONG_CURSE, 4}}), keys::status::STRONG_CURSE, 4,
         "", nullptr},
        {"rooted", none, none, tags({{keys::status::ROOTED, 2}}), keys::status::ROOTED, 2, "", nullptr},
        {"off balance", none, none, tags({{keys::status::OFF_BALANCE, 2}}), keys::status::OFF_BALANCE, 2, "",
         nullptr},
        {"poison", none, none, tags({{keys::status::POISON, 4}, {"poison_intensity", 3}}),
         keys::status::POISON, 4, "", nullptr},
        {"burn resisted", none, tags({{keys::status::BURN, true}}), tags({{keys::status::BURN, 3}}),
         keys::status::BURN, 0, "", nullptr},
        {"regeneration", none, none, tags({{keys::status::REGEN, 5}}), keys::status::REGEN, 5, "", nullptr},
        {"super haste ends haste", tags({{keys::status::HASTE, 5}}), none,
         tags({{keys::status::SUPER_HASTE, 3}}), keys::status::HASTE, 0, "", "targets_hasted"},
        {"super haste", none, none, tags({{keys::status::SUPER_HASTE, 3}}), keys::status::SUPER_HASTE, 3, "",
         "targets_hasted"},
        {"invulnerable for its value", none, none, tags({{keys::status::INVULNERABLE, 2}}),
         keys::status::INVULNERABLE, 2, "", nullptr},
        {"an ice shield is permanent", none, none, tags({{keys::status::ICE_SHIELD, 1}}),
         keys::status::ICE_SHIELD, -1, "", "shields_granted"},
        {"buffs removed, debuffs kept", tags({{keys::status::HASTE, 3}, {keys::status::CURSE, 3}}), none,
         tags({{"remove_buffs", 1}}), keys::status::CURSE, 3, "", "buffs_removed"},
        {"an aegis mark", none, none, tags({{keys::status::AEGIS_MARK, 4}}), keys::status::AEGIS_MARK, 4, "",
         "targets_marked"},
        {"a reverberating mark", none, none, tags({{keys::status::REVERBERATING_MARK, 4}}),
         keys::status::REVERBERATING_MARK, 4, "", "targets_marked"},
        {"a plain mark", none, none, tags({{keys::status::MARKED, 4}}), keys::status::MARKED, 4, "", nullptr},
        {"the bounty is the pre-pass's", none, none, tags({{keys::status::BOUNTY_CLAIM, 1}}),
         keys::status::BOUNTY_CLAIM, 0, "", nullptr},
        // Step 8 with chances that cannot miss, on a hero's hit on a mob.
        {"a sure freeze chance lasts 5", none, none, tags({{"freeze_chance", 100}}), keys::status::FROZEN, 5,
         "FROZEN", "targets_frozen"},
        {"a freeze ends haste", tags({{keys::status::HASTE, 3}}), none, tags({{keys::status::FROZEN, 2}}),
         keys::status::HASTE, 0, "FROZEN", "targets_frozen"},
        {"a freeze resisted", none, tags({{keys::status::FROZEN, true}}), tags({{"freeze_chance", 100}}),
         keys::status::FROZEN, 0, "", nullptr},
        {"oil", none, none, tags({{"oily_chance", 100}}), keys::status::OILY, 5, "", nullptr},
        {"brittle", none, none, tags({{"brittle_chance", 100}}), keys::status::BRITTLE, 5, "", nullptr},
        {"wet at a fifth of the value", none, none, tags({{"wet_chance", 20}}), keys::status::WET, 5, "",
         nullptr},
        {"burn", none, none, tags({{"burn_chance", 100}}), keys::status::BURN, 5, "", nullptr},
        {"stun chance", none, none, tags({{"stun_chance", 100}}), keys::status::STUN, 6, "",
         "targets_stunned"},
        {"a given stun wins over the chance", none, none,
         tags({{keys::status::STUN, 2}, {"stun_chance", 100}}), keys::status::STUN, 2, "", "targets_stunned"},
        {"doom", none, none, tags({{"doom_chance", 100}}), keys::status::DOOM, 6, "", "targets_doomed"},
        {"curse", none, none, tags({{"curse_chance", 100}}), keys::status::CURSE, 6, "", "targets_cursed"},
        {"a curse resisted", none, tags({{keys::status::CURSE, true}}), tags({{"curse_chance", 100}}),
         keys::status::CURSE, 0, "", nullptr},
        {"marked on hit at 0.02 a point", none, none, tags({{"marked_on_hit", 50}}), keys::status::MARKED, 5,
         "", nullptr},
        {"not on a runic mark", tags({{keys::status::RUNIC_MARK, 3}}), none, tags({{"marked_on_hit", 50}}),
         keys::status::MARKED, 0, "", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets its own pair, so neither statuses nor credited stats carry over from the
        // row before. A hero hitting a mob is the pairing under which the chance tags roll; the
        // other way round those rows would find nothing.
        Character* receiver = real_unit(Character::Kind::MOB);
        Character* source = real_unit(Character::Kind::HERO);
        // The receiver gets copies, as the pass may write into what a unit holds: item immunities,
        // for one, end up in its resistances. Without the copies such a write could reach the row,
        // or the one empty dictionary that many rows share.
        receiver->status_tags = r.before.duplicate();
        receiver->resistances = r.resistances.duplicate();
        const CombatUnit::PostTagResult result = post(receiver, source, r.incoming);
        const Variant* held = result.status.getptr(StringName(r.status));
        // Absence is checked on the pointer itself. In the other branch a missing status reads as
        // 0, which differs from each length that gets there, so the row fails with a plain message
        // instead of a null access.
        if (r.length == 0)
            EXPECT_EQ(held, nullptr);
        else
            EXPECT_EQ(held != nullptr ? held->as_int() : 0, r.length);
        EXPECT_EQ(result.special_text, r.text);
        // At least 1 and not exactly 1: the table settles that the source is credited, while exact
        // amounts are left to the tests that work them out, such as the 3 armor breaks further
        // down.
        if (r.credit != nullptr) {
            EXPECT_GE(special(source, r.credit), 1.0);
        }
        // No row of the table carries a damage tag, so the flag is expected to be false in each of
        // them, healing statuses such as regeneration included. The fast pass below covers the
        // case in which it is true.
        EXPECT_EQ(result.damage_or_heal, r.incoming.has(StringName("damage")));
    }
}

// Cases that the table above cannot hold, because they need a missing source, a special item, a
// summon, the recorded battle calls or a count of random draws. The same hero is the source in
// most parts and the battle recorder is shared, so parts that compare whole call lists clear it
// first.
TEST_F(TagReactionsTest, TargetedTagsThatNeedTheirConditions) {
    // Lifelink only from a living sender; the intensity comes from the request, else 1.
    Character* hero = real_unit(Character::Kind::HERO);
    Character* receiver = real_unit(Character::Kind::HERO);
    // The receiver is alive and the hit connects, so the null source alone keeps the lifelink off.
    EXPECT_FALSE(post(receiver, nullptr, tags({{keys::status::LIFELINK, 3}}))
                     .status.has(StringName(keys::status::LIFELINK)));
    // The result is put back on the receiver, since the following checks read its own tags. The
    // poison further down is likewise applied on top of this lifelink.
    receiver->status_tags = post(receiver, hero, tags({{keys::status::LIFELINK, 3}})).status;
    EXPECT_EQ(receiver->status_tags.get(StringName(keys::status::LIFELINK)).as_int(), 3);
    EXPECT_EQ(num(receiver->status_tags, "lifelink_intensity"), 1.0);
    // The request's poison_intensity of 4 is taken over as it is. The lifelink before it carried
    // no intensity of its own and was given 1.
    receiver->status_tags =
        post(receiver, hero, tags({{keys::status::POISON, 3}, {"poison_intensity", 4}})).status;
    EXPECT_EQ(num(receiver->status_tags, "poison_intensity"), 4.0);

    // A hero that wins the ignore-debuff roll keeps every table status but poison, burn and confusion,
    // and is spared the element step and the random debuff.
    Character* lucky = real_unit(Character::Kind::HERO);
    // The item that lets its holder ignore debuffs. It has to be on the receiver before the hit,
    // as the pass reads the items from there.
    lucky->item_tags = tags({{"item_ignore_debuffs", 5}});
    const auto spared = post(lucky, real_unit(Character::Kind::MOB),
                             tags({{keys::status::POISON, 3},
                                   {keys::status::BURN, 3},
                                   {keys::status::CONFUSION, 3},
                                   {keys::status::SLOW, 3},
                                   {keys::status::GOADING, 3},
                                   {"curse_chance", 100},
                                   {keys::status::STUN, 3},
                                   {"random_debuff", 1}}));
    // Three of these come as plain table statuses, the curse as a chance and the stun through the
    // element step, so the loop covers more than one way into the statuses.
    for (std::string_view gone : {keys::status::POISON, keys::status::BURN, keys::status::CONFUSION,
                                  keys::status::CURSE, keys::status::STUN})
        EXPECT_FALSE(spared.status.has(StringName(gone))) << gone;
    EXPECT_TRUE(spared.status.has(StringName(keys::status::SLOW)));
    EXPECT_TRUE(spared.status.has(StringName(keys::status::GOADING)));
    // Slow and goading account for both entries. The exact size also rules out what has no name
    // here: whichever debuff random_debuff might pick, and companion entries such as
    // poison_intensity left behind without their status.
    EXPECT_EQ(spared.status.size(), 2);

    // Item immunities are written into the receiver's resistances for good.
    Character* immune = real_unit(Character::Kind::MOB);
    // The two immunities are spelled differently, one with the item_ prefix and one without, and
    // both have to end up under the plain status name among the resistances. That name is where
    // the targeted pass looks, as the resisted rows of the table show.
    immune->item_tags = tags({{"slow_immune", 1}, {"item_freeze_immune", 1}});
    EXPECT_FALSE(post(immune, hero, tags({{keys::status::SLOW, 3}, {keys::status::FROZEN, 1}}))
                     .status.has(StringName(keys::status::SLOW)));
    EXPECT_TRUE(immune->resistances.has(StringName(keys::status::SLOW)));
    EXPECT_TRUE(immune->resistances.has(StringName(keys::status::FROZEN)));
    // A refused freeze must not leave the unit standing still either. The frozen state of its
    // presence is kept apart from the status tag, so it is checked for itself.
    EXPECT_FALSE(immune->presence().frozen());

    // focus_me turns the receiver to the source, none when the source is gone; reload gives one shot.
    Character* mob = real_unit(Character::Kind::MOB);
    // Both tags go into one request on purpose: each acts on the receiver directly and not through
    // the returned statuses, so the result is not needed here.
    post(mob, hero, tags({{"focus_me", 1}, {"reload", 1}}));
    EXPECT_EQ(mob->casting().current_target().get(), hero);
    EXPECT_EQ(mob->growth().ammunition(), 1);
    // The mob still targets the hero from the hit before. A source that is gone therefore has to
    // clear the target; leaving the old one in place would fail the check below.
    post(mob, nullptr, tags({{"focus_me", 1}}));
    EXPECT_EQ(mob->casting().current_target().get(), nullptr);

    // A summon under summon_buff is credited as a buffed summon.
    Character* summon = real_unit(Character::Kind::HERO);
    // Has to be set before the hit, because the same tag credits heroes_buffed when the receiver
    // is no summon, as a row of the table shows. The buff itself is the same 4 ticks in both
    // cases.
    summon->is_summon = true;
    EXPECT_EQ(
        post(summon, hero, tags({{"summon_buff", 4}})).status.get(StringName(keys::status::BUFF)).as_int(),
        4);
    EXPECT_EQ(special(hero, "summons_buffed"), 1.0);

    // Magma faults and confusion zones reach the battle; a warg is a personal summon too.
    RecordingFollowUps& battle = tags_director->follow_ups;
    // Zone requests get through to the recorder only while this is set; with it unset the spawner
    // test below finds no calls for brambles. The calls come in the order of the pass, the magma
    // first, and the value 2 of mob_confusion shows up as the number in the zones call.
    battle.zones = true;
    battle.calls.clear();
    post(mob, hero, tags({{"magma_fault", 1}, {"mob_confusion", 2}}));
    EXPECT_EQ(battle.calls, (std::vector<std::string>{"magma", "zones 2 delirium"}));
    EXPECT_DOUBLE_EQ(battle.last_lifetime, 8.0);
    Character* warg = real_unit(Character::Kind::HERO);
    // Gives the recorder a unit to hand back for a summon, so that the rule has something to tie
    // to the receiver. It keeps returning the warg, which means the wolf command on the mob
    // further down would have been served as well; the empty call list is due to the rule.
    battle.make_summon = [warg] { return warg; };
    battle.calls.clear();
    post(receiver, hero, tags({{"command_warg", 1}}));
    EXPECT_EQ(battle.calls, std::vector<std::string>{"summon_hero resources/mobs/animals/warg 0"});
    EXPECT_EQ(receiver->relations().personal_summon(), warg);
    // A mob receiver is never commanded.
    battle.calls.clear();
    post(mob, hero, tags({{"command_wolf", 1}}));
    EXPECT_TRUE(battle.calls.empty());

    // The drop tags roll where their rules say: coins and potions on the combat stream, items on loot.
    struct Draws {
        // A request, the random stream to look at and how many draws that stream must have seen
        // afterwards. Two rows can thus send the same item chance and look at different streams.
        const char* what;
        Dictionary incoming;
        RNG::Stream stream;
        int64_t draws; // before anything the drop itself draws
    };
    const Draws rows[] = {
        {"drop coins", tags({{"drop_coins", 1}}), RNG::COMBAT, 1},
        {"a potion chance", tags({{"potion_chance", 1}}), RNG::COMBAT, 1},
        {"an item chance rolls on loot", tags({{"item_chance", 30}}), RNG::LOOT, 1},
        {"and not on combat", tags({{"item_chance", 30}}), RNG::COMBAT, 0},
        {"a sure item rolls nothing", tags({{"item_chance", 100}}), RNG::COMBAT, 0},
    };
    // The target is a mob because a hero receiver rolls to ignore debuffs and would add one to the
    // combat count. Reseeding comes directly before the hit, so the count covers that hit and
    // nothing of the setup.
    for (const Draws& r : rows) {
        SCOPED_TRACE(r.what);
        Character* target = real_unit(Character::Kind::MOB);
        reseed(SEED);
        post(target, hero, r.incoming);
        // For item_chance 30 the pair of rows proves the separation: 1 draw on loot and 0 on
        // combat. Moving the roll to the combat stream would shift each later combat result of a
        // seeded battle, even though the odds stayed equal.
        EXPECT_EQ(draws(r.stream), r.draws);
    }
    // A found item shows a fish half the time, a miss one time in twenty; the looks use the
    // process-wide generator and leave the game's streams alone.
    auto made_fx = std::make_unique<EffectManager>();
    // The manager is wired up before it enters the tree. add_child takes over the ownership and
    // hands back a plain pointer, which is what the director and the factory line below work with.
    made_fx->game_manager = gm;
    auto* fx = tree->get_root()->add_child(std::move(made_fx));
    tags_director->effects = fx;
    int fish = 0;
    // Counts how often a fish is asked for, and returns an empty node because the effect needs
    // something to show. The counter is captured by reference, so it must outlive the hits below.
    fx->fish_factory = [&fish] {
        ++fish;
        return std::make_unique<engine::Node2D>();
    };
    // Pins the process-wide generator for the rest of the test, which makes the two fish counts
    // repeatable. Reseeding the streams of the game would not do, as the looks do not draw from
    // them.
    engine::ScopedGlobalRng looks(7);
    Character* fishing = real_unit(Character::Kind::MOB);
    for (int i = 0; i < 100; ++i)
        post(fishing, hero, tags({{"item_chance", 100}}));
    // With one half as the chance, 100 finds show about 50 fish, and the limits of 30 and 70 leave
    // wide room around that. For the misses below, one in twenty gives about 5, held between 1 and
    // 15. The two ranges do not overlap, so swapping the two chances would be noticed.
    EXPECT_GE(fish, 30);
    EXPECT_LE(fish, 70);
    fish = 0;
    // A chance of 0 is still a tag in the request, so the search takes place and misses each time.
    // Leaving the tag out would not reach the rule at all.
    for (int i = 0; i < 100; ++i)
        post(fishing, hero, tags({{"item_chance", 0}}));
    EXPECT_GE(fish, 1);
    EXPECT_LE(fish, 15);
}

// Step 8 of the targeted pass beyond the table above: the plain element side effects, fear on a scary
// map, the source's bounce skills and healing when buffed.
TEST_F(TagReactionsTest, ElementsAndChancesByStep) {
    // 8.2 and 8.3: the plain side effects of lightning and ice on a draw at most 0.15.
    reseed_where(1, [](const std::vector<double>& d) { return d[0] <= 0.15; });
    // The seed found is kept under its own name, as the same first draw is replayed for ice and
    // again for the frozen unit. All three thus start from equal luck, and what differs in their
    // outcome comes from the rule.
    const int64_t low = seed_;
    Character* hero = real_unit(Character::Kind::HERO);
    Character* struck = real_unit(Character::Kind::MOB);
    EXPECT_EQ(
        post(struck, hero, tags({{"lightning", 1}})).status.get(StringName(keys::status::STUN)).as_int(), 3);
    // Needed before each further hit: the lightning has used up the low draw, and the next one of
    // the stream could be anything.
    reseed(low);
    Character* chilled = real_unit(Character::Kind::MOB);
    EXPECT_EQ(post(chilled, hero, tags({{"ice", 1}})).status.get(StringName(keys::status::SLOW)).as_int(), 3);
    EXPECT_EQ(special(hero, "targets_slowed"), 1.0);
    reseed(low);
    Character* frozen = real_unit(Character::Kind::MOB);
    // The status alone is enough for this rule; the unit is not put into the frozen state. The
    // seed would have let the slow through, so having no draw at all shows that the freeze is
    // looked at before the roll.
    frozen->status_tags = tags({{keys::status::FROZEN, 4}});
    post(frozen, hero, tags({{"ice", 1}}));
    EXPECT_EQ(draws(), 0); // a frozen unit is not slowed and draws nothing for it

    // 5.2: on a scary map a hero may take fear from any request, an ally's heal included.
    gm->run().active_map_mods = tags({{"scary_enemies", 100}});
    // The two draws below are the roll a hero receiver makes to ignore debuffs and then the one
    // for fear. The fear roll is made even though 100 makes it certain, so the count does not
    // depend on how scary the map is.
    Character* healed = real_unit(Character::Kind::HERO);
    reseed(SEED);
    EXPECT_EQ(post(healed, hero, tags({{"heal", 1}})).status.get(StringName(keys::status::FEAR)).as_int(), 3);
    EXPECT_EQ(draws(), 2);
    // The map modifiers belong to the run and not to a unit. Left in place they would give fear to
    // the later hero receivers of this test and add draws to their hits.
    gm->run().active_map_mods = Dictionary();

    // 9: arcane repetition of a mag hero bounces once and, with invigorating magic, charges the caster.
    RecordingFollowUps& battle = tags_director->follow_ups;
    Character* mage = real_unit(Character::Kind::HERO);
    // The bounce skill is tied to the class of the source, so the type is set by hand instead of
    // left to whatever the fixture's hero comes with. The charge of 10 leaves room for the gain:
    // 10 + 20 from mod_invigorating_magic = 30, below a full bar.
    mage->chara_type = keys::MAG;
    mage->casting().set_current_charge(10.0);
    gm->progress().active_skill_tags =
        tags({{"key_arcane_repetition", 1}, {"mod_predicted_outcome", 1}, {"mod_invigorating_magic", 20}});
    battle.calls.clear();
    post(real_unit(Character::Kind::MOB), mage, tags({{"damage", 1}}));
    EXPECT_EQ(battle.calls, std::vector<std::string>{"bounce"});
    EXPECT_EQ(battle.last_mult, 1.0);
    EXPECT_EQ(battle.last_min, 1);
    EXPECT_EQ(battle.last_max, 1);
    EXPECT_EQ(battle.last_range, 200);
    EXPECT_EQ(mage->casting().current_charge(), 30.0);
    // While the caster is using an ability the gain goes to the excess charge and leaves the bar
    // at 30. It does not add up there: 5 held and 20 gained end at 20 and not at 25.
    mage->casting().set_using_ability(true);
    mage->casting().set_excess_charge(5.0);
    post(real_unit(Character::Kind::MOB), mage, tags({{"damage", 1}}));
    EXPECT_EQ(mage->casting().excess_charge(), 20.0);
    EXPECT_EQ(mage->casting().current_charge(), 30.0);
    battle.calls.clear();
    // The hit still does damage and the skills are still active, so the missing bounce comes from
    // no_aoe alone.
    post(real_unit(Character::Kind::MOB), mage, tags({{"damage", 1}, {"no_aoe", 1}}));
    EXPECT_TRUE(battle.calls.empty());
    gm->progress().active_skill_tags = Dictionary();

    // 10: a buff heals a receiver with the item by the source's base magic x value / 5.
    Character* priest = real_unit(Character::Kind::HERO);
    // Sets the magic of the priest itself, which is what the heal is worked out from: 30 x 5 / 5 =
    // 30, so the ward goes from 50 to 80. The 8 magic of the attack stats would have given 8 and a
    // health of 58. The length of the buff, 3, has no part in it.
    priest->growth().stats()[StringName(keys::MAG)] = 30.0;
    Character* ward = real_unit(Character::Kind::HERO, 100.0);
    ward->current_health = 50.0;
    ward->item_tags = tags({{"heal_when_buffed", 5}});
    post(ward, priest, tags({{keys::status::BUFF, 3}}));
    EXPECT_EQ(ward->current_health, 80.0);
    EXPECT_EQ(stat(priest, keys::HEALING_DEALT), 30.0);
    // Two requests that bring the same buff but do not heal, one with thrill and one that is a
    // heal already. The ward has 20 health to go to its maximum of 100, so a heal would show in
    // the unchanged 80.
    post(ward, priest, tags({{keys::status::BUFF, 3}, {keys::status::THRILL, 1}}));
    post(ward, priest, tags({{keys::status::BUFF, 3}, {"heal", 1}}));
    EXPECT_EQ(ward->current_health, 80.0);
}

// The reduced pass nothing calls: statuses without gate, rolls or texts, and no sources recorded by
// its walk; the freeze and the marks still record theirs.
TEST_F(TagReactionsTest, TheFastTargetedPass) {
    Character* hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    // This immunity sits on the item side and nothing is listed under the resistances, so the
    // reduced pass has to read the items as well to keep the stun of 100 % away.
    mob->item_tags = tags({{"stun_immune", 1}});
    reseed(SEED);
    // All tags go in at once, on a receiver without statuses. Several values come out changed:
    // evasive 2 turns into evade_next 2, a shield of 1 into the permanent -1, a freeze of 9 into
    // the fixed 5, and armor break 2 is read back as its stacks.
    const auto result =
        rules(mob).check_targeted_tags_fast(Dictionary(),
                                            tags({{"damage", 1},
                                                  {keys::status::BUFF, 3},
                                                  {keys::status::EVASIVE, 2},
                                                  {keys::status::BURN, 4},
                                                  {keys::status::POISON, 3},
                                                  {"poison_intensity", 2},
                                                  {keys::status::SHIELD, 1},
                                                  {keys::status::ARMOR_BREAK, 2},
                                                  {keys::status::FROZEN, 9},
                                                  {"stun_chance", 100},
                                                  {keys::status::MARKED, 4},
                                                  {keys::status::CURSE, 3}}),
                                            six_stats(), mob->item_tags, mob->resistances, hero, 1, "Hit");
    EXPECT_TRUE(result.damage_or_heal);
    EXPECT_EQ(result.special_text, "");
    const Dictionary& st = result.status;
    EXPECT_EQ(st.get(StringName(keys::status::BUFF)).as_int(), 3);
    EXPECT_EQ(st.get(StringName(keys::status::EVADE_NEXT)).as_int(), 2);
    EXPECT_EQ(st.get(StringName(keys::status::BURN)).as_int(), 4);
    EXPECT_FALSE(st.has(StringName("burn_intensity"))); // burn takes no intensity here
    EXPECT_EQ(num(st, "poison_intensity"), 2.0);
    EXPECT_EQ(st.get(StringName(keys::status::SHIELD)).as_int(), -1);
    EXPECT_EQ(num(st, "armor_break_stacks"), 2.0);
    EXPECT_EQ(st.get(StringName(keys::status::FROZEN)).as_int(), 5);
    EXPECT_FALSE(st.has(StringName(keys::status::STUN)));  // the item immunity holds
    EXPECT_FALSE(st.has(StringName(keys::status::CURSE))); // not one of its tags
    EXPECT_EQ(st.get(StringName(keys::status::MARKED)).as_int(), 4);
    // The recorded source is how later rules find whom to credit, as the bounty does at zero
    // health. The walk of this pass leaves it out for the buff; the freeze has its own step and
    // records the hero.
    EXPECT_EQ(mob->get_special_character(keys::status::BUFF), nullptr);
    EXPECT_EQ(mob->get_special_character(keys::status::FROZEN), hero);
    EXPECT_EQ(special(hero, "shields_granted"), 1.0);
    EXPECT_EQ(draws(), 0); // a given freeze takes no roll, and the stun is never rolled while immune

    // Tag texts of the rule node.
    EXPECT_EQ(
        TagCheckManager::parse_tags_as_string(tags(
            {{"damage", true}, {"off", false}, {keys::status::BURN, 3}, {"weak", 0.5}, {"summon", "worms"}})),
        "damage, burn:3, weak:0.5");
    // Splitting trims the blanks around each entry and drops the empty one between the two commas.
    // The value stays attached to its name, so burn:3 comes back as one piece.
    EXPECT_EQ(TagCheckManager::split_tags(" damage,, burn:3 ,weak "),
              (std::vector<std::string>{"damage", "burn:3", "weak"}));
    EXPECT_TRUE(TagCheckManager::split_tags("").empty());
}

// Effects on numbers instead of on plain lengths: how much charge is really gained or lost, and
// how intensities and stacks build up over repeated hits. The receiver is the same all along, so
// each part sets the charge it starts from.
TEST_F(TagReactionsTest, TargetedPassValuesOfChargePowerAndArmor) {
    Character* receiver = real_unit(Character::Kind::HERO);
    Character* source = real_unit(Character::Kind::HERO);
    // 80 and 50 would make 130, which is cut to a full bar of 100. The source is credited with the
    // 20 that really went in and not with the 50 of the tag.
    receiver->casting().set_current_charge(80.0);
    auto result = post(receiver, source, tags({{"inspire", 50}}));
    EXPECT_EQ(receiver->casting().current_charge(), 100.0);
    EXPECT_EQ(special(source, "charged_heroes"), 20.0);
    EXPECT_EQ(result.special_text, "INSPIRED");
    // Half a point short of a full bar the inspiration does nothing: no top-up to 100 and no text.
    // The result is assigned anew because the earlier one still says INSPIRED.
    receiver->casting().set_current_charge(99.5);
    result = post(receiver, source, tags({{"inspire", 50}}));
    EXPECT_EQ(receiver->casting().current_charge(), 99.5);
    EXPECT_EQ(result.special_text, "");

    // The value of the tag is not a length: the status is permanent. The first hit starts the
    // intensity at 1 whatever the value, and a repeated one adds its value, so two hits of 4 make
    // 1 + 4 = 5 and not 8. For that the second hit must find the first one's tags on the receiver,
    // hence the assignment.
    receiver->status_tags = post(receiver, source, tags({{keys::status::GAIN_POWER, 4}})).status;
    EXPECT_EQ(receiver->status_tags.get(StringName(keys::status::GAIN_POWER)).as_int(), -1);
    EXPECT_EQ(num(receiver->status_tags, "power_intensity"), 1.0);
    receiver->status_tags = post(receiver, source, tags({{keys::status::GAIN_POWER, 4}})).status;
    EXPECT_EQ(num(receiver->status_tags, "power_intensity"), 5.0);

    // Starting from no stacks, the tag's 3 count as three stacks and as three credited armor
    // breaks, not as a length of 3.
    receiver->status_tags = post(receiver, source, tags({{keys::status::ARMOR_BREAK, 3}})).status;
    EXPECT_EQ(num(receiver->status_tags, "armor_break_stacks"), 3.0);
    EXPECT_EQ(special(source, "armor_breaks"), 3.0);

    // 30 less 50 stops at 0; the charge does not go below an empty bar.
    receiver->casting().set_current_charge(30.0);
    post(receiver, source, tags({{"distract", 50}}));
    EXPECT_EQ(receiver->casting().current_charge(), 0.0);
}

TEST_F(TagReactionsTest, GateAndHeroRollsComeInTheirOrder) {
    Character* hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    // alive and connected are handed to the pass by the row and do not follow from the receiver's
    // health, so a killing blow or an evasion is tested without one taking place. The number of
    // draws is as much part of the rule as the slow: one draw more or less shifts all later
    // results of a seeded battle.
    struct Row {
        const char* what;
        Character* receiver;
        Dictionary incoming;
        bool alive, connected;
        int64_t draws;
        bool slowed;
    };
    // The first two rows differ by the unstoppable tag, which gets the slow past the gate on a
    // killing blow. The next three show where the one extra draw comes from: a hero receiver makes
    // it when the hit connects, and a mob receiver does not. In the last row two chances of 10
    // cost two draws, whether or not they succeed.
    const Row rows[] = {
        {"a killing blow applies nothing", mob, tags({{keys::status::SLOW, 3}, {"fire", 1}}), false, true, 0,
         false},
        {"unless unstoppable", mob, tags({{keys::status::SLOW, 3}, {"unstoppable", 1}}), false, true, 0,
         true},
        {"an evaded hit on a hero draws nothing", hero, tags({{keys::status::SLOW, 3}}), true, false, 0,
         false},
        {"a hero receiver rolls to ignore debuffs", hero, tags({{keys::status::SLOW, 3}}), true, true, 1,
         true},
        {"a mob receiver does not", mob, tags({{keys::status::SLOW, 3}}), true, true, 0, true},
        {"an element rolls its side effect", mob, tags({{"fire", 1}}), true, true, 1, false},
        {"a chance rolls", mob, tags({{"curse_chance", 10}, {"doom_chance", 10}}), true, true, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The two units are used for all rows. A slow left from one row would be passed in again
        // with the next and could pass for one that row applied, so the statuses start empty.
        r.receiver->status_tags = Dictionary();
        reseed(SEED);
        // The source is the unit on the other side. For the mob receiver that is the hero, which
        // the rows with an element and with chances need in order to roll.
        const auto result =
            post(r.receiver, mob == r.receiver ? hero : mob, r.incoming, r.alive, r.connected);
        EXPECT_EQ(draws(), r.draws);
        EXPECT_EQ(result.status.has(StringName(keys::status::SLOW)), r.slowed);
    }
}

TEST_F(TagReactionsTest, ChancesReadTheirScales) {
    // wet_chance 4 is 20 %, oily_chance 4 is 4 %: one draw of 0.1 tells them apart.
    reseed_where(1, [](const std::vector<double>& d) { return d[0] > 0.05 && d[0] < 0.19; });
    // The same draw decides both chances, one on each of two untouched mobs. Between 0.05 and 0.19
    // it lies under the 20 % of the water, 4 x 5 %, and over the 4 % of the oil. If either tag
    // were read on the other's scale, one of the two checks would turn around.
    const int64_t seed = seed_;
    Character* hero = real_unit(Character::Kind::HERO);
    Character* wet = real_unit(Character::Kind::MOB);
    EXPECT_TRUE(post(wet, hero, tags({{"wet_chance", 4}})).status.has(StringName(keys::status::WET)));
    reseed(seed);
    Character* oily = real_unit(Character::Kind::MOB);
    EXPECT_FALSE(post(oily, hero, tags({{"oily_chance", 4}})).status.has(StringName(keys::status::OILY)));
    // Only a hero's hit on a mob makes these rolls.
    reseed(seed);
    // The sides are swapped here, a mob hitting a hero. A roll for the water would make the count
    // 2.
    Character* other_hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    post(other_hero, mob, tags({{"wet_chance", 4}}));
    EXPECT_EQ(draws(), 1); // the ignore-debuff roll only

    // chain_lightning 2 starts a chain on a roll above 0.6.
    reseed_where(1, [](const std::vector<double>& d) { return d[0] > 0.6; });
    // A new target without statuses, so the chain comes from the tag and not from a combination
    // with something the mob holds. The recorded power of 2 is the tag's value handed on.
    Character* target = real_unit(Character::Kind::MOB);
    post(target, hero, tags({{"chain_lightning", 2}}));
    ASSERT_EQ(tags_director->follow_ups.calls, std::vector<std::string>{"chain"});
    EXPECT_EQ(tags_director->follow_ups.last_power, 2.0);
}

TEST_F(TagReactionsTest, RandomBuffsGoOnACopyAndBouncesFollowTheSourcesSkills) {
    Character* hero = real_unit(Character::Kind::HERO);
    Character* receiver = real_unit(Character::Kind::HERO);
    // Kept in a constant of its own so that its size can be checked after the hit. Were the drawn
    // buff written into the request, one action used for several hits would gather more buffs with
    // each of them.
    const Dictionary request = tags({{"random_buff", 1}});
    const auto result = post(receiver, hero, request);
    EXPECT_EQ(request.size(), 1);
    // Counts how many statuses of the catalogue's buff list the receiver ended up with. Which one
    // is drawn is left open, so the check is an upper limit: one random_buff tag gives no second
    // buff.
    int64_t buffs = 0;
    for (std::string_view b : DataCatalog::buffs)
        buffs += result.status.has(StringName(b)) ? 1 : 0;
    EXPECT_LE(buffs, 1);

    // Ricochet belongs to a dex hero, as arcane repetition belongs to a mag hero. It bounces with
    // its own values, 0.75 of the hit over a range of 120, where the other skill had the full hit
    // and 200.
    hero->chara_type = keys::DEX;
    gm->progress().active_skill_tags = tags({{"key_ricochet_shot", 2}, {"mod_perfect_bounce", 1}});
    Character* mob = real_unit(Character::Kind::MOB);
    post(mob, hero, tags({{"damage", 1}}));
    ASSERT_EQ(tags_director->follow_ups.calls, std::vector<std::string>{"bounce"});
    EXPECT_EQ(tags_director->follow_ups.last_min, 3);
    EXPECT_EQ(tags_director->follow_ups.last_max, 2);
    EXPECT_EQ(tags_director->follow_ups.last_mult, 0.75);
    EXPECT_EQ(tags_director->follow_ups.last_range, 120);
    // The recorder keeps its calls until they are cleared, so without this the bounce from before
    // would still be in the list.
    tags_director->follow_ups.calls.clear();
    // A request that already carries a bounce gets none from the skills, although the hero, the
    // mob and the active skills are the same as before. The skill and the ability do not stack.
    post(mob, hero, tags({{"damage", 1}, {"bounce", 1}}));
    EXPECT_TRUE(tags_director->follow_ups.calls.empty());
}

TEST_F(TagReactionsTest, SpawnersReachTheBattle) {
    RecordingFollowUps& battle = tags_director->follow_ups;
    Character* hero = real_unit(Character::Kind::HERO);
    Character* receiver = real_unit(Character::Kind::HERO);
    // Twice the normal speed, set for the check after the loop: a lifetime scaled by the speed
    // would come out as 8 or 32 and not as 16.
    receiver->speed_scale = 2.0;
    struct Row {
        const char* what;
        Dictionary incoming;
        bool zones;
        std::vector<std::string> calls;
    };
    // The texts are how the recorder writes down what it was asked. In the zones calls the number
    // is the tag's value, in the nearby calls the radius, 80 for oil and 30 for a curse, and at
    // the end of summon_hero the lifetime, 40 for each skeleton.
    const Row rows[] = {
        {"dice for a hero source", tags({{"gamble", 1}}), false, {"dice"}},
        {"a mob summon by name", tags({{"summon", Variant("worms")}}), false, {"summon_mob worms"}},
        {"no zones without a zone manager", tags({{"mob_brambles", 3}, {"slowing_area", 1}}), false, {}},
        {"brambles and a slowing area",
         tags({{"mob_brambles", 3}, {"slowing_area", 1}}),
         true,
         {"zones 3 brambles", "zone slow"}},
        {"coins collected", tags({{"collect", 1}}), false, {"collect"}},
        {"oil spreads to the neighbours", tags({{"oily_area", 1}}), false, {"nearby 80"}},
        {"curse spreads nearer", tags({{"curse_spread", 1}}), false, {"nearby 30"}},
        {"three doom skeletons",
         tags({{"summon_doom_skeletons", 1}}),
         false,
         {"summon_hero resources/mobs/undead/doom_skeleton_mage 40",
          "summon_hero resources/mobs/undead/doom_skeleton_mage 40",
          "summon_hero resources/mobs/undead/doom_skeleton_mage 40"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        battle.calls.clear();
        // Set anew for each row, since the recorder is shared. The two rows with brambles send the
        // same request and differ in this flag alone.
        battle.zones = r.zones;
        post(receiver, hero, r.incoming);
        // Compares the whole list, so the order counts too, the brambles before the slowing area,
        // and any additional call makes the row fail.
        EXPECT_EQ(battle.calls, r.calls);
    }
    // The slowing area lasts its 16 game seconds whatever the receiver's speed: the zone counts them down
    // at the game speed itself.
    EXPECT_DOUBLE_EQ(battle.last_lifetime, 16.0);

    // Coins found are the collector's own; neighbours take the oil for 6 ticks.
    battle.coins = 12.0;
    // The neighbour is what the recorder reports as standing near. The request below was not aimed
    // at it, so its oil is written straight into its own tags and not returned with the result of
    // the hit.
    Character* neighbour = real_unit(Character::Kind::HERO);
    battle.near = {neighbour};
    post(receiver, hero, tags({{"collect", 1}, {"oily_area", 1}}));
    EXPECT_EQ(special(receiver, "coins_found"), 12.0);
    EXPECT_EQ(neighbour->status_tags.get(StringName(keys::status::OILY)).as_int(), 6);

    // A wolf becomes the personal summon; commanded again it acts at once.
    Character* wolf = real_unit(Character::Kind::HERO);
    // The same unit is handed back for each summon, which lets the test check that the receiver is
    // tied to exactly the wolf it was given.
    battle.make_summon = [wolf] { return wolf; };
    battle.calls.clear();
    post(receiver, hero, tags({{"command_wolf", 1}}));
    EXPECT_EQ(battle.calls, std::vector<std::string>{"summon_hero resources/mobs/animals/direwolf 0"});
    EXPECT_EQ(receiver->relations().personal_summon(), wolf);
    // With part of a bar, the second command has something to fill: the wolf goes from 40 to the
    // full 100, which lets it act, and gets 20 of excess charge on top.
    wolf->casting().set_current_charge(40.0);
    post(receiver, hero, tags({{"command_wolf", 1}}));
    EXPECT_EQ(wolf->casting().current_charge(), 100.0);
    EXPECT_EQ(wolf->casting().excess_charge(), 20.0);
    // With a personal summon, a turret is another one for 45 ticks that does not take its place.
    battle.calls.clear();
    post(receiver, hero, tags({{"summon_turret", 1}}));
    EXPECT_EQ(battle.calls,
              std::vector<std::string>{"summon_hero resources/heroes/element_update_heroes/turret 45"});
    EXPECT_EQ(receiver->relations().personal_summon(), wolf);
}

TEST_F(TagReactionsTest, BurnOnAFrozenReceiverThawsItButTheFireSideEffectEndsTheFreeze) {
    Character* hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    // Puts the unit into the frozen state, while the next line gives it the status. The two are
    // kept apart, and the burn below ends the first and leaves the second, so both have to be set
    // for the difference to show.
    mob->freeze();
    mob->status_tags = tags({{keys::status::FROZEN, 5}});
    mob->status_tags = post(mob, hero, tags({{keys::status::BURN, 3}})).status;
    EXPECT_FALSE(mob->presence().frozen());
    EXPECT_TRUE(mob->status_tags.has(StringName(keys::status::FROZEN)));
    // The request gave no burn_intensity, so the burn gets 1, like the lifelink without an
    // intensity earlier.
    EXPECT_EQ(num(mob->status_tags, "burn_intensity"), 1.0);
    // The fire side effect on a draw at most 0.15 removes the freeze altogether.
    reseed_where(1, [](const std::vector<double>& d) { return d[0] <= 0.15; });
    // A second mob, as the first one carries a burn by now. The burn of 3 expected at the end
    // comes from the side effect of the fire, since the request has no burn tag.
    Character* other = real_unit(Character::Kind::MOB);
    other->status_tags = tags({{keys::status::FROZEN, 5}});
    other->status_tags = post(other, hero, tags({{"fire", 1}})).status;
    EXPECT_FALSE(other->status_tags.has(StringName(keys::status::FROZEN)));
    EXPECT_EQ(other->status_tags.get(StringName(keys::status::BURN)).as_int(), 3);
}

TEST_F(TagReactionsTest, TheBountyMarkIsSetBeforeTheHitAndPaysAtZeroHealth) {
    Character* hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    // The mark belongs to the pre-pass, which runs before the hit is worked out; the post-pass
    // leaves the same tag alone, as the table shows. If it were set after the hit, a killing blow
    // could not pay for its own mark. Along with the status the hero is recorded, because the
    // payment looks up whom to credit.
    mob->status_tags =
        rules(mob).check_targeted_tags_pre(mob->status_tags, tags({{keys::status::BOUNTY_CLAIM, 1}}), hero);
    EXPECT_EQ(mob->status_tags.get(StringName(keys::status::BOUNTY_CLAIM)).as_int(), 1);
    EXPECT_EQ(mob->get_special_character(keys::status::BOUNTY_CLAIM), hero);
    rules(mob).check_on_zero_health(mob->passive_tags, mob->status_tags);
    EXPECT_EQ(special(hero, "bounties_claimed"), 1.0);
    // A resilient unit survives once at 1 health and pays no bounty.
    Character* tough = real_unit(Character::Kind::MOB);
    // The same hero has a mark on this unit too, with the status and the recorded source set by
    // hand, so a bounty would be paid if the unit really died. Being resilient is what makes the
    // difference.
    tough->passive_tags = tags({{keys::status::RESILIENT, 1}});
    tough->status_tags = tags({{keys::status::BOUNTY_CLAIM, 1}});
    tough->add_special_character(keys::status::BOUNTY_CLAIM, hero);
    // The rule reads the health when it is called, and a unit is brought to zero here without a
    // hit.
    tough->current_health = 0.0;
    rules(tough).check_on_zero_health(tough->passive_tags, tough->status_tags);
    EXPECT_EQ(tough->current_health, 1.0);
    EXPECT_FALSE(tough->passive_tags.has(StringName(keys::status::RESILIENT)));
    // Still the 1 from the first mob. A bounty paid for the surviving unit would make it 2.
    EXPECT_EQ(special(hero, "bounties_claimed"), 1.0);
}

// --- attack tags of a cast --------------------------------------------------------------------------

TEST_F(TagReactionsTest, EnrichmentAddsWhatTheCasterCarries) {
    // What the caster carries goes in as three separate dictionaries, and the place matters: the
    // same name may mean one thing as a passive and another as a status. action is what the
    // ability itself brings. The number at the start of each text is the row of the enrichment
    // table it belongs to.
    struct Row {
        const char* what;
        Dictionary passive, status, items, action;
        // How many heroes stand in the back and in the front row, which one of the idols asks
        // about.
        int64_t back, front;
        Dictionary expected; // key -> value (nil: absent)
    };
    const Dictionary none;
    const Variant absent;
    // Values are often translated on the way: fire_type 1 becomes a burn chance of 20 with
    // intensity 2, and item_phys_oily 2 an oily chance of 10. The idol of poison gives 5 to an
    // action without poison and brings a poison of 3 up to the same 5, so it raises to 5 and does
    // not add 5. What the action brings itself mostly holds back the added tag, as with a burning
    // ability and fire_type.
    const Row rows[] = {
        {"3-4 fire type", tags({{"fire_type", 1}}), none, none, tags({{"damage", 1}}), 0, 0,
         tags({{"fire", 1}, {"burn_chance", 20}, {"burn_intensity", 2}})},
        {"4 fire type leaves a burning ability alone", tags({{"fire_type", 1}}), none, none,
         tags({{keys::status::BURN, 3}}), 0, 0, tags({{"burn_chance", absent}, {"burn_intensity", absent}})},
        {"4 an authored burn chance wins", tags({{"fire_type", 1}}), none, none, tags({{"burn_chance", 50}}),
         0, 0, tags({{"burn_chance", 50}, {"burn_intensity", absent}})},
        {"14-15 brittle on hit, no brittle attacker", tags({{"on_hit_brittle", 1}}),
         tags({{keys::status::BRITTLE, 3}}), none, tags({{"damage", 1}}), 0, 0,
         tags({{keys::status::BRITTLE, 5}, {"brittle_attacker", absent}})},
        {"15 a brittle caster", none, tags({{keys::status::BRITTLE, 3}}), none, tags({{"damage", 1}}), 0, 0,
         tags({{"brittle_attacker", 1}})},
        {"41 idol of poison on a physical action", none, none, tags({{"idol_of_poison", 1}}),
         tags({{"physical", 1}}), 0, 0, tags({{keys::status::POISON, 5}})},
        {"41 idol of poison raises poison", none, none, tags({{"idol_of_poison", 1}}),
         tags({{"physical", 1}, {keys::status::POISON, 3}}), 0, 0, tags({{keys::status::POISON, 5}})},
        {"34 longer oil", tags({{"oily_duration_bonus", 1}}), none, none, tags({{keys::status::OILY, 5}}), 0,
         0, tags({{keys::status::OILY, 10}})},
        {"34 no oil, no bonus", tags({{"oily_duration_bonus", 1}}), none, none, tags({{"damage", 1}}), 0, 0,
         tags({{keys::status::OILY, absent}})},
        {"36 sieges with even rows", none, none, tags({{"idol_of_sieges", 1}}), tags({{"damage", 1}}), 2, 2,
         tags({{"idol_of_sieges", absent}})},
        {"36 sieges with a thin back row", none, none, tags({{"idol_of_sieges", 1}}), tags({{"damage", 1}}),
         1, 2, tags({{"idol_of_sieges", 1}})},
        {"32 bring low takes away crits", none, tags({{keys::status::BRING_LOW, 3}}), none,
         tags({{"damage", 1}}), 0, 0, tags({{keys::status::BRING_LOW, 1}, {"no_crit", 1}})},
        {"28 oil on physical hits", none, none, tags({{"item_phys_oily", 2}}), tags({{"physical", 1}}), 0, 0,
         tags({{"oily_chance", 10}})},
        {"39 power only on ultimates", none, none, tags({{"idol_of_power", 1}}), tags({{"damage", 1}}), 0, 0,
         tags({{"idol_of_power", absent}})},
        {"22-23 aura crits", none, tags({{"aura_crit_chance", 2}, {"aura_combo_trigger_chance", 2}}), none,
         tags({{"damage", 1}}), 0, 0, tags({{"aura_crit_up", 5}, {"combo_chance_up", 2}})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* caster = real_unit(Character::Kind::HERO);
        // A value to recognise in the result. Each row expects it back as crit_mult, also where
        // the row is about something else.
        caster->crit_mult = 1.5;
        // The rows of the formation are known to the director and not to the caster. They are set
        // for each row of the table, so the thin back row of one case does not last into the next.
        tags_director->back_heroes = r.back;
        tags_director->front_heroes = r.front;
        // A copy to be handed in, so that a write into it would show against the size of the row's
        // own dictionary.
        const Dictionary action = r.action.duplicate();
        const Dictionary out = rules(caster).append_attack_tags(r.passive, r.status, r.items, action);
        EXPECT_EQ(action.size(), r.action.size()); // the action's own tags stay as they were
        EXPECT_EQ(num(out, "crit_mult"), 1.5);
        expect_tags(out, r.expected);
    }
}

// The enrichment finds the caster's passives, statuses and items however a dictionary holds them: under
// plain-text keys, among few entries or among many more than it asks about.
TEST_F(TagReactionsTest, EnrichmentFindsTagsHeldAsTextOrAmongManyEntries) {
    using Entries = std::vector<std::pair<std::string_view, int64_t>>;
    // Holds the caster's tags as plain pairs instead of finished dictionaries, because each row is
    // built in several shapes below.
    struct Row {
        const char* what;
        Entries passive, status, items;
        Dictionary expected; // key -> value (nil: absent)
    };
    const Variant absent;
    // The expected tags of a row do not depend on how its entries are held. The last row carries
    // nothing at all and guards the other direction: entries that merely fill up a dictionary must
    // not be taken for tags of the enrichment.
    const Row rows[] = {
        {"a fire passive", {{"fire_type", 1}}, {}, {}, tags({{"fire", 1}, {"burn_chance", 20}})},
        {"a crit status", {}, {{keys::status::CRIT_UP, 2}}, {}, tags({{keys::status::CRIT_UP, 1}})},
        {"a brittle passive and status",
         {{keys::status::BRITTLE, 1}},
         {{keys::status::BRITTLE, 3}},
         {},
         tags({{"brittle_attacker", 1}})},
        {"a duel's intensity", {}, {{"dueling_intensity", 3}}, {}, tags({{"dueling_intensity", 3}})},
        {"items with values",
         {},
         {},
         {{"marked_on_hit", 4}, {"item_phys_oily", 2}, {"idol_of_poison", 1}},
         tags({{"marked_on_hit", 4}, {"oily_chance", 10}, {keys::status::POISON, 5}})},
        {"nothing the enrichment asks about",
         {},
         {},
         {},
         tags({{"fire", absent}, {"marked_on_hit", absent}, {"brittle_attacker", absent}})},
    };
    // Four shapes for each row: keys as names or as plain text, alone or among 120 other entries.
    // A lookup that walks the caster's tags and one that asks for each known tag do unequal work
    // depending on the size, and both have to find the same.
    for (const Row& r : rows)
        for (const bool as_text : {false, true})
            for (const int fillers : {0, 120}) {
                SCOPED_TRACE(std::string(r.what) + (as_text ? ", plain-text keys" : ", names") + ", " +
                             std::to_string(fillers) + " other entries");
                // A new caster for each shape. An unchanged enrichment hands its earlier tags
                // back, so a caster kept over the shapes could answer the second one from the
                // first without looking anything up.
                Character* caster = real_unit(Character::Kind::HERO);
                // The action is physical because two of the item tags, the oil and the idol of
                // poison, apply to physical actions.
                const Dictionary out = rules(caster).append_attack_tags(
                    held_tags(r.passive, as_text, fillers), held_tags(r.status, as_text, fillers),
                    held_tags(r.items, as_text, fillers), tags({{"physical", 1}}));
                expect_tags(out, r.expected);
            }
}

// The enrichment reads the caster's items and statuses as they are now: a value written in place since the
// last enrichment counts, and so does a status taken from the same dictionary or added to it again.
TEST_F(TagReactionsTest, EnrichmentReadsItemsAndStatusesAsTheyAreNow) {
    // One caster for the whole test, on purpose: whatever it remembers from one enrichment is
    // there for the next, and a remembered value that is out of date would show.
    Character* caster = real_unit(Character::Kind::HERO);
    Dictionary status = tags({{"dueling_intensity", 2}});
    Dictionary items = tags({{"marked_on_hit", 3}});
    const Dictionary action = tags({{"damage", 1}});
    // Hands in the same two dictionaries each time, so a comparison by identity would see no
    // change between the calls. They are captured by reference and read when the lambda is called.
    auto enrich = [&] { return rules(caster).append_attack_tags(Dictionary(), status, items, action); };
    Dictionary out = enrich();
    EXPECT_EQ(num(out, "marked_on_hit"), 3.0);
    EXPECT_EQ(num(out, "dueling_intensity"), 2.0);

    // The number of entries stays the same here and just the values change, so comparing sizes
    // would miss it as well.
    items[StringName("marked_on_hit")] = Variant(int64_t{5});
    status[StringName("dueling_intensity")] = Variant(int64_t{4});
    out = enrich();
    EXPECT_EQ(num(out, "marked_on_hit"), 5.0);
    EXPECT_EQ(num(out, "dueling_intensity"), 4.0);

    status.erase(StringName("dueling_intensity"));
    EXPECT_FALSE(enrich().has(StringName("dueling_intensity")));
    // Put back with 1 and not with the 4 it had before it was erased, so finding 4 would give away
    // an old value.
    status[StringName("dueling_intensity")] = Variant(int64_t{1});
    EXPECT_EQ(num(enrich(), "dueling_intensity"), 1.0);
}

// The rows of the enrichment table not shown above, by their numbers; a value the action already
// carries wins over an added one except where a row overwrites or raises.
TEST_F(TagReactionsTest, EnrichmentRowsByNumber) {
    // Goes beyond the two tables above by the class of the caster, the active skills and whether
    // the caster belongs to the largest class group. Those three are set outside the tag
    // dictionaries.
    struct Row {
        const char* what;
        const char* type;
        Dictionary skills, passive, status, items, action;
        bool largest_group;
        Dictionary expected; // key -> value (nil: absent)
    };
    const Dictionary none;
    const Variant absent;
    // Several rows come in pairs, one where the tag applies and one where a single condition is
    // off, such as the class, the kind of the hit or the group. Statuses lose their lengths on the
    // way: an auto crit of 3 ticks and a crit up of 2 are both handed on as 1, since the hit just
    // needs to know that they were there. The critical edge is counted in tenths, so 20 is x 2 and
    // 40 is x 4.
    const Row rows[] = {
        {"1 a dex hero's crit chance skill", keys::DEX, tags({{"dex_cit_chance", 10}}), none, none, none,
         tags({{"damage", 1}}), false, tags({{"dex_cit_chance", 10}})},
        {"1 not for a str hero", keys::STR, tags({{"dex_cit_chance", 10}}), none, none, none,
         tags({{"damage", 1}}), false, tags({{"dex_cit_chance", absent}})},
        {"1 the ability's own value wins", keys::DEX, tags({{"dex_cit_chance", 10}}), none, none, none,
         tags({{"dex_cit_chance", 30}}), false, tags({{"dex_cit_chance", 30}})},
        {"2 crit_mult is overwritten", keys::STR, none, none, none, none, tags({{"crit_mult", 3}}), false,
         tags({{"crit_mult", 1.5}})},
        {"4 an authored burn intensity stays", keys::STR, none, tags({{"fire_type", 1}}), none, none,
         tags({{"burn_intensity", 5}}), false, tags({{"burn_chance", 20}, {"burn_intensity", 5}})},
        {"5-6 ice type", keys::STR, none, tags({{"ice_type", 1}}), none, none, tags({{"damage", 1}}), false,
         tags({{"ice", 1}, {"freeze_chance", 20}})},
        {"6 not on a freezing ability", keys::STR, none, tags({{"ice_type", 1}}), none, none,
         tags({{keys::status::FROZEN, 1}}), false, tags({{"ice", 1}, {"freeze_chance", absent}})},
        {"7-8 lightning type", keys::STR, none, tags({{"lightning_type", 1}}), none, none,
         tags({{"damage", 1}}), false, tags({{"lightning", 1}, {"stun_chance", 20}})},
        {"8 an authored stun chance wins", keys::STR, none, tags({{"lightning_type", 1}}), none, none,
         tags({{"stun_chance", 40}}), false, tags({{"stun_chance", 40}})},
        {"9 curse type", keys::STR, none, tags({{"curse_type", 1}}), none, none, tags({{"damage", 1}}), false,
         tags({{"curse_chance", 20}})},
        {"9 not on a cursing ability", keys::STR, none, tags({{"curse_type", 1}}), none, none,
         tags({{keys::status::CURSE, 3}}), false, tags({{"curse_chance", absent}})},
        {"10 doom type", keys::STR, none, tags({{"doom_type", 1}}), none, none, tags({{"damage", 1}}), false,
         tags({{"doom_chance", 20}})},
        {"10 not on a dooming ability", keys::STR, none, tags({{"doom_type", 1}}), none, none,
         tags({{keys::status::DOOM, 3}}), false, tags({{"doom_chance", absent}})},
        {"11-13 crit statuses and passives", keys::STR, none, tags({{keys::status::CRIT_STR, 1}}),
         tags({{keys::status::AUTO_CRIT, 3}, {keys::status::CRIT_UP, 2}}), none, tags({{"damage", 1}}), false,
         tags({{keys::status::AUTO_CRIT, 1}, {keys::status::CRIT_STR, 1}, {keys::status::CRIT_UP, 1}})},
        {"16 a wet caster", keys::STR, none, none, tags({{keys::status::WET, 3}}), none,
         tags({{"damage", 1}}), false, tags({{"wet_attacker", 1}})},
        {"17-19 boosts of the passives", keys::STR, none,
         tags({{"oil_bonus", 1}, {"brittle_boost", 1}, {"frozen_boost", 1}}), none, none,
         tags({{"damage", 1}}), false, tags({{"oil_bonus", 1}, {"brittle_boost", 1}, {"frozen_boost", 1}})},
        {"21 the duel's intensity", keys::STR, none, none,
         tags({{keys::status::DUELING, -1}, {"dueling_intensity", 3}}), none, tags({{"damage", 1}}), false,
         tags({{"dueling_intensity", 3}})},
        // Three copies of the critical edge: the hit's critical damage x 40 / 10.
        {"24-27 items on the hit", keys::STR, none, none, none,
         tags({{"critical_up", 2}, {"crit_dam_up", 3}, {"marked_on_hit", 4}, {"drop_coins_charm", 5}}),
         tags({{"damage", 1}}), false,
         tags({{"critical_up", 2}, {"crit_dam_up", 40}, {"marked_on_hit", 4}, {"drop_coins_charm", 5}})},
        {"25 one copy of the edge doubles critical damage", keys::STR, none, none, none,
         tags({{"crit_dam_up", 1}}), tags({{"damage", 1}}), false, tags({{"crit_dam_up", 20}})},
        {"24 the ability's own value wins", keys::STR, none, none, none, tags({{"critical_up", 2}}),
         tags({{"critical_up", 7}}), false, tags({{"critical_up", 7}})},
        {"28 no oil on a magic hit", keys::STR, none, none, none, tags({{"item_phys_oily", 2}}),
         tags({{"magic", 1}}), false, tags({{"oily_chance", absent}})},
        {"29 water on magic hits", keys::STR, none, none, none, tags({{"item_magic_wet", 1}}),
         tags({{"magic", 1}}), false, tags({{"wet_chance", 5}})},
        {"29 not on a physical hit", keys::STR, none, none, none, tags({{"item_magic_wet", 1}}),
         tags({{"physical", 1}}), false, tags({{"wet_chance", absent}})},
        {"30-31 brittle on crit and boss damage", keys::STR, none, none, none,
         tags({{"item_brittle_on_crit", 2}, {"item_boss_damage", 3}}), tags({{"damage", 1}}), false,
         tags({{"brittle_on_crit", 2}, {"boost_boss_damage", 3}})},
        {"33 mark boost", keys::STR, none, tags({{"mark_boost", 20}}), none, none, tags({{"damage", 1}}),
         false, tags({{"mark_boost", 20}})},
        {"35 idol of glass", keys::STR, none, none, none, tags({{"idol_of_glass", 1}}), tags({{"damage", 1}}),
         false, tags({{"idol_of_glass", 1}})},
        {"37 lineage in the largest class group", keys::STR, none, none, none, tags({{"idol_of_lineage", 2}}),
         tags({{"damage", 1}}), true, tags({{"idol_of_lineage", 2}})},
        {"37 not outside it", keys::STR, none, none, none, tags({{"idol_of_lineage", 2}}),
         tags({{"damage", 1}}), false, tags({{"idol_of_lineage", absent}})},
        {"38 and 40 idols of magic and steel", keys::STR, none, none, none,
         tags({{"idol_of_magic", 1}, {"idol_of_steel", 2}}), tags({{"damage", 1}}), false,
         tags({{"idol_of_magic", 1}, {"idol_of_steel", 2}})},
        {"39 power on an ultimate", keys::STR, none, none, none, tags({{"idol_of_power", 1}}),
         tags({{"damage", 1}, {"ultimate", 1}}), false, tags({{"idol_of_power", 1}})},
        {"41 no poison on a magic action", keys::STR, none, none, none, tags({{"idol_of_poison", 1}}),
         tags({{"magic", 1}}), false, tags({{keys::status::POISON, absent}})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* caster = real_unit(Character::Kind::HERO);
        caster->chara_type = r.type;
        caster->crit_mult = 1.5;
        // The active skills belong to the progress of the game and not to the caster, so they
        // outlast a row. Each row writes them, the ones without skills by an empty dictionary;
        // otherwise the dex skill from the first rows would stay active for the rest.
        gm->progress().active_skill_tags = r.skills;
        tags_director->largest_group = r.largest_group;
        // Reseeded for each row so that the check on the draws covers a single enrichment.
        reseed(SEED);
        const Dictionary out = rules(caster).append_attack_tags(r.passive, r.status, r.items, r.action);
        EXPECT_EQ(draws(), 0); // only a random element draws
        expect_tags(out, r.expected);
    }
    // 20: a random element is drawn on each enrichment, set even over one the action names.
    Character* caster = real_unit(Character::Kind::HERO);
    // The range of the first draw that leads to each element: the top third is fire, the middle
    // one ice and the lowest lightning. The gaps between the ranges, such as 0.66 to 0.67, keep
    // the test off the exact borders.
    const struct {
        double low, high;
        const char* element;
    } draws_for[] = {{0.67, 1.0, "fire"}, {0.34, 0.66, "ice"}, {0.0, 0.33, "lightning"}};
    for (const auto& d : draws_for) {
        SCOPED_TRACE(d.element);
        reseed_where(1, [&](const std::vector<double>& x) { return x[0] >= d.low && x[0] <= d.high; });
        // The action names the very element that will be drawn, with the value 4. The 1 found
        // below shows that the draw is written over it, unlike most added tags, which give way to
        // the ability's own value.
        const Dictionary out = rules(caster).append_attack_tags(
            Dictionary(), Dictionary(), Dictionary(), tags({{"random_element", 1}, {d.element, 4}}));
        EXPECT_EQ(num(out, d.element), 1.0);
        EXPECT_EQ(draws(), 1);
    }
}

// Enriched tags are read-only to their holders, so an unchanged enrichment of an action hands back the
// tags it handed out before; a changed one makes new tags, in the order a first enrichment has them, and
// leaves the ones handed out before as they were.
TEST_F(TagReactionsTest, AnUnchangedEnrichmentHandsBackItsTagsAndAChangedOneMakesNew) {
    // The tests on identity below depend on this caster being kept, as the earlier tags are handed
    // back for a caster that has enriched the same action before.
    Character* caster = real_unit(Character::Kind::HERO);
    caster->crit_mult = 1.5;
    const Dictionary items = tags({{"critical_up", 2}});
    const Dictionary action = tags({{"physical", 1}, {"damage", 1}});
    // Turns the tags into a list of texts, so comparing two of them covers the order of the
    // entries besides keys and values. is_same and a lookup by key would both miss a changed
    // order.
    auto in_order = [](const Dictionary& d) {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto [key, value] : d)
            out.emplace_back(key.as_string(), value.as_string());
        return out;
    };
    // What a caster that never enriched anything makes of the same action.
    auto first_enrichment = [&](const Dictionary& status) {
        // Takes over the multiplier the caster has at the time of the call. The comparison must
        // therefore come after the multiplier is changed and before it changes again.
        Character* fresh = real_unit(Character::Kind::HERO);
        fresh->crit_mult = caster->crit_mult;
        return in_order(rules(fresh).append_attack_tags(Dictionary(), status, items, action));
    };

    const Dictionary first = rules(caster).append_attack_tags(Dictionary(), Dictionary(), items, action);
    const Dictionary again = rules(caster).append_attack_tags(Dictionary(), Dictionary(), items, action);
    // Identity and not just equal contents: no second dictionary is made for the second cast.
    EXPECT_TRUE(again.is_same(first));
    const Dictionary copied =
        rules(caster).append_attack_tags(Dictionary(), Dictionary(), items, action.duplicate());
    // The action is recognised by its contents, so a copy with the same tags gets the same result
    // back.
    EXPECT_TRUE(copied.is_same(first)); // the same tags in a copy of the action
    EXPECT_EQ(in_order(first), first_enrichment(Dictionary()));

    // Changes nothing but the multiplier, with the items and the action as before. The enrichment
    // writes crit_mult into its tags, so handing the old ones back would give hits a multiplier
    // that no longer holds.
    caster->crit_mult = 2.0;
    const Dictionary harder = rules(caster).append_attack_tags(Dictionary(), Dictionary(), items, action);
    EXPECT_FALSE(harder.is_same(first));
    EXPECT_EQ(num(harder, "crit_mult"), 2.0);
    // Whoever still holds the first tags, such as a hit on its way, keeps the values they were
    // made with. Updating them in place would change that hit afterwards.
    EXPECT_EQ(num(first, "crit_mult"), 1.5);
    EXPECT_EQ(in_order(harder), first_enrichment(Dictionary()));

    const Dictionary brittle = tags({{keys::status::BRITTLE, 3}});
    // The status is the one thing that differs from the call before; the multiplier of 2 stays. It
    // adds a tag instead of changing a value, so the order of a first enrichment is checked again
    // with one entry more.
    const Dictionary from_brittle = rules(caster).append_attack_tags(Dictionary(), brittle, items, action);
    EXPECT_FALSE(from_brittle.is_same(harder));
    EXPECT_EQ(num(from_brittle, "brittle_attacker"), 1.0);
    EXPECT_FALSE(harder.has(StringName("brittle_attacker")));
    EXPECT_EQ(in_order(from_brittle), first_enrichment(brittle));
    EXPECT_EQ(action.size(), 2);
}

// What a unit settles when a cast is over, followed over several casts in a row, and how the next
// attack on it uses up the evasion it gained.
TEST_F(TagReactionsTest, CastEndsSettleMultipliersAmmunitionAndEvasion) {
    Character* gunner = real_unit(Character::Kind::HERO);
    const Dictionary passive = tags({{"ammo", 3}, {keys::status::EVASIVE, 1}, {keys::status::TOUGH, 1}});
    gunner->attack_mult = 1.6;
    // With ammo 3 the nine casts come to 6 shots and 3 reloads, which add up to the nine: a cast
    // counts as one or the other. The statuses returned by each cast are carried into the next, as
    // a battle would do.
    for (int cast = 0; cast < 9; ++cast) {
        auto [p, s] = rules(gunner).after_ability_effects(passive, gunner->status_tags, 1.0);
        gunner->status_tags = s;
        EXPECT_EQ(gunner->status_tags.get(StringName(keys::status::EVADE_NEXT)).as_int(), -1);
    }
    EXPECT_EQ(special(gunner, "bullets_fired"), 6.0);
    EXPECT_EQ(special(gunner, "reloads"), 3.0);
    EXPECT_EQ(gunner->attack_mult, 1.0);
    // After nine casts the bonus of tough 1 is still a single 0.1. It is set with each cast and
    // does not pile up.
    EXPECT_EQ(gunner->defense_mult, 1.1);
    // Any attack spends the evasion.
    auto after =
        rules(gunner).after_attacked_effects(passive, gunner->status_tags, Dictionary(), 1.0, nullptr, 1);
    EXPECT_FALSE(after.status.has(StringName(keys::status::EVADE_NEXT)));

    // Under focus_target the multiplier keeps growing, and dueling stays while the target stands.
    Character* focused = real_unit(Character::Kind::HERO);
    Character* foe = real_unit(Character::Kind::MOB);
    // The unit holds its target as a weak reference, so the foe has to exist for as long as the
    // dueling is checked. Without a standing target the status would have no ground.
    focused->casting().set_current_target(engine::WeakRef<Character>(foe));
    focused->attack_mult = 1.4;
    auto [p, s] =
        rules(focused).after_ability_effects(tags({{keys::status::FOCUS_TARGET, 1}}), Dictionary(), 1.0);
    EXPECT_EQ(s.get(StringName(keys::status::DUELING)).as_int(), -1);
    EXPECT_EQ(num(s, "dueling_intensity"), 1.0);
    // The gunner's 1.6 went back to 1.0 at the end of a cast. Here the 1.4 stays, which is what
    // lets it build up over several casts on one target.
    EXPECT_EQ(focused->attack_mult, 1.4);
}

// Reactions of a unit that has just been attacked. The last argument is the number of attacks it
// took at once, and the rules scale with it in different ways: rage adds up, and riposte raises
// its chance.
TEST_F(TagReactionsTest, AttackedUnitsDoPenanceRageGrudgeAndCounter) {
    Character* hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    // Penance fills the gauge by 2, so 50 becomes 52. At 99 there is no room for that, and the
    // gauge stays where it is instead of being filled up to 100.
    for (const auto& [ult, after] : std::vector<std::pair<double, double>>{{99.0, 99.0}, {50.0, 52.0}}) {
        hero->casting().set_current_ult(ult);
        rules(hero).after_attacked_effects(tags({{"penance", 1}}), Dictionary(), Dictionary(), 1.0, mob, 1);
        EXPECT_DOUBLE_EQ(hero->casting().current_ult(), after);
    }
    hero->attack_mult = 1.0;
    rules(hero).after_attacked_effects(tags({{"orc_rage", 1}, {"grudge", 1}}), Dictionary(), Dictionary(),
                                       1.0, mob, 3);
    // Three attacks add 0.2 each to the multiplier: 1.0 + 3 x 0.2 = 1.6. Multiplying by 1.2 three
    // times would give 1.728. The grudge is held against the attacker, so the mark below is found
    // on the mob.
    EXPECT_DOUBLE_EQ(hero->attack_mult, 1.6);
    EXPECT_EQ(mob->status_tags.get(StringName(keys::status::MARKED)).as_int(), 6);

    // Riposte against three attacks counters with 1 - 0.5^3: a draw of 0.8 counters three attacks, not one.
    reseed_where(1, [](const std::vector<double>& d) { return d[0] > 0.5 && d[0] < 0.875; });
    const int64_t seed = seed_;
    // One attack counters with 0.5, which a draw above 0.5 misses, and three with 0.875, which the
    // same draw wins. The seed is set again for each try, so all of them meet that draw.
    for (const auto& [attacks, counters] : std::vector<std::pair<int64_t, bool>>{{1, false}, {3, true}}) {
        reseed(seed);
        Character* fencer = real_unit(Character::Kind::HERO);
        fencer->casting().set_using_ability(true); // a won counter while casting is lost
        rules(fencer).after_attacked_effects(tags({{keys::status::RIPOSTE, 1}}), Dictionary(), Dictionary(),
                                             1.0, mob, attacks);
        // The roll is made although the unit is casting and could not use a won counter, so the
        // stream moves on by the same amount either way.
        EXPECT_EQ(draws(), 1);
        EXPECT_FALSE(fencer->casting().counter_attacking());
        reseed(seed);
        fencer->casting().set_using_ability(false);
        rules(fencer).after_attacked_effects(tags({{keys::status::RIPOSTE, 1}}), Dictionary(), Dictionary(),
                                             1.0, mob, attacks);
        // Counts both tries of this fencer. The one lost to casting leaves no trace, as otherwise
        // three attacks would come to 2.
        EXPECT_EQ(special(fencer, "countered"), counters ? 1.0 : 0.0);
    }
    // Cowards: never a boss, only at a third of the health or below.
    Character* boss = real_unit(Character::Kind::MOB, 90.0);
    boss->is_boss = true;
    // 10 of 90 is well below the third of 30, and 100 attacks at once push any chance that grows
    // with them. What is left to stop the flight is being a boss, and it does so before a draw is
    // made.
    boss->current_health = 10.0;
    reseed(SEED);
    rules(boss).after_attacked_effects(Dictionary(), Dictionary(), tags({{"idol_of_cowards", 1}}), 1.0, hero,
                                       100);
    EXPECT_EQ(draws(), 0);
    EXPECT_FALSE(boss->presence().is_running());
}

// --- dealt damage, combinations and events ------------------------------------------------------------

TEST_F(TagReactionsTest, LifestealRecordsWhatHealthIsMissing) {
    Character* hero = real_unit(Character::Kind::HERO, 100.0);
    hero->current_health = 50.0;
    // 5 % of 10 damage is 0.5, which is rounded up to 1. The dictionaries are told apart by their
    // place: the tags of the attack, then the passives, the statuses and the items.
    rules(hero).check_on_damage_dealt(Dictionary(), tags({{keys::status::LIFELINK, 5}}), Dictionary(),
                                      Dictionary(), 10.0);
    EXPECT_EQ(special(hero, "health_drained"), 1.0); // ceil(0.5) = 1, recorded
    EXPECT_EQ(hero->current_health, 50.0);           // and a gain of 1 does not heal
    // On 100 damage that makes 10 + 1 + 10 = 21. The 3 of the lifelink status is its length and
    // not a percentage; without an intensity it counts as 1 %. The stat adds up over both calls, 1
    // + 21 = 22, while the health just moves with the second.
    rules(hero).check_on_damage_dealt(tags({{"attack_lifelink", 10}}), Dictionary(),
                                      tags({{keys::status::LIFELINK, 3}}), tags({{"idol_of_draining", 1}}),
                                      100.0);
    // 10 % of the hit, 1 % of a lifelink status without intensity and 10 % of one draining idol.
    EXPECT_EQ(hero->current_health, 50.0 + 21.0);
    EXPECT_EQ(special(hero, "health_drained"), 22.0);
    // At full health nothing is recorded.
    Character* full = real_unit(Character::Kind::HERO, 100.0);
    // 50 % of 10 would be 5, but no health is missing, so neither the heal nor the record takes
    // place.
    rules(full).check_on_damage_dealt(Dictionary(), tags({{keys::status::LIFELINK, 50}}), Dictionary(),
                                      Dictionary(), 10.0);
    EXPECT_EQ(special(full, "health_drained"), 0.0);
}

// An element meeting a debuff the target already holds. A combination that fires uses the debuff
// up, credits the source and may leave a new status; one that does not fire must leave everything
// as it was.
TEST_F(TagReactionsTest, ElementCombinationsUseUpTheirDebuff) {
    struct Row {
        const char* what;
        const char* element;
        Dictionary status, resistances, attack;
        // Picks the seed for the row. The plain chance of a combination is 0.15, so the higher
        // range misses it but still falls under a chance raised to 0.25. That is how the rows for
        // the missed roll and for combo_chance_up differ with equal luck.
        bool low_draw; // a first draw at most 0.15 (else one between 0.15 and 0.25)
        std::string_view used_up;
        bool fires;
        std::string_view added; // status the combination adds (none: empty)
    };
    const Dictionary none;
    // ignite_oily fires with the high draw too, as it does not depend on the roll. The last row
    // gives it the low draw and a resistance, so there the resistance is what stops it.
    const Row rows[] = {
        {"fire on oil explodes",
         "fire",
         tags({{keys::status::OILY, 5}}),
         none,
         none,
         true,
         keys::status::OILY,
         true,
         {}},
        {"fire on brittle breaks armor", "fire", tags({{keys::status::BRITTLE, 5}}), none, none, true,
         keys::status::BRITTLE, true, keys::status::ARMOR_BREAK},
        {"lightning on wet stuns", "lightning", tags({{keys::status::WET, 5}}), none, none, true,
         keys::status::WET, true, keys::status::STUN},
        {"lightning on oil chains",
         "lightning",
         tags({{keys::status::OILY, 5}}),
         none,
         none,
         true,
         keys::status::OILY,
         true,
         {}},
        {"ice on brittle starts a thorns chain",
         "ice",
         tags({{keys::status::BRITTLE, 5}}),
         none,
         none,
         true,
         keys::status::BRITTLE,
         true,
         {}},
        {"ice on wet freezes", "ice", tags({{keys::status::WET, 5}}), none, none, true, keys::status::WET,
         true, keys::status::FROZEN},
        {"a missed roll",
         "ice",
         tags({{keys::status::WET, 5}}),
         none,
         none,
         false,
         keys::status::WET,
         false,
         {}},
        {"combo chance up 30 makes 0.25", "ice", tags({{keys::status::WET, 5}}), none,
         tags({{"combo_chance_up", 30}}), false, keys::status::WET, true, keys::status::FROZEN},
        {"ignite oily always",
         "ignite_oily",
         tags({{keys::status::OILY, 5}}),
         none,
         none,
         false,
         keys::status::OILY,
         true,
         {}},
        {"resisting ignite oily",
         "ignite_oily",
         tags({{keys::status::OILY, 5}}),
         tags({{"ignite_oily", true}}),
         none,
         true,
         keys::status::OILY,
         false,
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.low_draw)
            reseed_where(1, [](const std::vector<double>& d) { return d[0] <= 0.15; });
        else
            reseed_where(1, [](const std::vector<double>& d) { return d[0] > 0.15 && d[0] <= 0.25; });
        Character* hero = real_unit(Character::Kind::HERO);
        Character* mob = real_unit(Character::Kind::MOB);
        Dictionary status = r.status.duplicate();
        // The pass returns nothing and changes the dictionary it is handed, so the checks below
        // read the used up and the added statuses from there. The mob holds the same tags
        // beforehand, as it would in a battle.
        mob->status_tags = status;
        rules(mob).check_combination_tags(hero, six_stats(), 1, "Hit", r.element, r.attack, status,
                                          r.resistances);
        EXPECT_EQ(status.has(StringName(r.used_up)), !r.fires);
        EXPECT_EQ(special(hero, "comboes_triggered"), r.fires ? 1.0 : 0.0);
        if (r.fires) {
            // The debuffed status may be put on the mob or into the dictionary handed in; the test
            // accepts either place.
            EXPECT_TRUE(mob->status_tags.has(StringName(keys::status::DEBUFFED)) ||
                        status.has(StringName(keys::status::DEBUFFED)));
        }
        if (!r.added.empty()) {
            EXPECT_TRUE(status.has(StringName(r.added))) << r.added;
        }
    }
    // The two chains: lightning on oil with power 1, ice on brittle with str + mag / 2 of the attack.
    RecordingFollowUps& battle = tags_director->follow_ups;
    // The oil passes on a fixed power of 1, while the thorns take theirs from the attack stats: 10
    // + 8 / 2 = 14. Both need the low draw, and the call list is cleared because the rows above
    // have started chains as well.
    for (const auto& [element, held, call, power] :
         std::vector<std::tuple<const char*, std::string_view, const char*, double>>{
             {"lightning", keys::status::OILY, "chain", 1.0},
             {"ice", keys::status::BRITTLE, "thorns", 14.0}}) {
        SCOPED_TRACE(element);
        reseed_where(1, [](const std::vector<double>& d) { return d[0] <= 0.15; });
        battle.calls.clear();
        Character* hero = real_unit(Character::Kind::HERO);
        Character* mob = real_unit(Character::Kind::MOB);
        Dictionary status = tags({{held, 5}});
        mob->status_tags = status;
        rules(mob).check_combination_tags(hero, six_stats(), 1, "Hit", element, Dictionary(), status,
                                          Dictionary());
        EXPECT_EQ(battle.calls, std::vector<std::string>{call});
        EXPECT_EQ(battle.last_power, power);
    }
    // No combination without an active source.
    Character* mob = real_unit(Character::Kind::MOB);
    // Uses the combination that fires without a roll, so the oil staying in place cannot be put
    // down to a missed chance: the null source is the reason.
    Dictionary status = tags({{keys::status::OILY, 5}});
    rules(mob).check_combination_tags(nullptr, six_stats(), 1, "Hit", "ignite_oily", Dictionary(), status,
                                      Dictionary());
    EXPECT_TRUE(status.has(StringName(keys::status::OILY)));
}

TEST_F(TagReactionsTest, BattleEventsReachTheirReactions) {
    // One event with its amount, the tags the unit holds in each place, and its five values
    // afterwards. Rows list all five, so a reaction that touched a value it has no business with
    // would be noticed too.
    struct Row {
        const char* event;
        double amount;
        Dictionary passive, status, items;
        double health, charge, excess, attack_mult, ult; // after, from 500 of 1000, charge 50, ult 60
        const char* added;
    };
    const Dictionary none;
    // Worked from 1000 maximum health: scavenge gives 5 % for each of 2 fallen heroes, 500 + 2 x
    // 50 = 600, and group_reliant takes 2 % for each of 5 mobs, 500 - 5 x 20 = 400, unless the
    // unit is invulnerable. Bloodthirst gives 5 charge a kill, 50 + 3 x 5 = 65; alert_up gives its
    // value for each mob, 50 + 2 x 4 = 58. For motivated the amount of 7 does not count, the gauge
    // goes up by 2.
    const Row rows[] = {
        {"hero_killed", 2, tags({{"scavenge", 1}}), none, none, 600, 50, 0, 1, 60, nullptr},
        {"hero_killed", 1, none, tags({{"mulch", 3}}), none, 520, 50, 0, 1, 60, nullptr},
        {"hero_killed", 1, tags({{"vengeful", 1}}), none, none, 500, 50, 0, 1, 60, "vengeance"},
        {"mob_killed", 5, tags({{"group_reliant", 1}}), none, none, 400, 50, 0, 1, 60, nullptr},
        {"mob_killed", 5, tags({{"group_reliant", 1}}), tags({{keys::status::INVULNERABLE, 3}}), none, 500,
         50, 0, 1, 60, nullptr},
        {"mob_killed", 3, tags({{"bloodthirst", 1}}), none, none, 500, 65, 0, 1, 60, nullptr},
        {"mob_killed", 1, none, none, tags({{"bloodthirst_up", 10}}), 500, 60, 0, 1, 60, nullptr},
        {"hero_entered", 4, tags({{"alert", 1}}), none, none, 500, 50, 0, 1, 60, nullptr},
        {"mob_entered", 2, tags({{"alert", 1}}), none, none, 500, 60, 0, 1, 60, nullptr},
        {"mob_entered", 2, none, none, tags({{"alert_up", 4}}), 500, 58, 0, 1, 60, nullptr},
        {"magic_used", 3, none, tags({{"magic_charge", 3}}), none, 500, 50, 0, 1.3, 60, nullptr},
        {"hero_ultimate_used", 7, tags({{"motivated", 1}}), none, none, 500, 50, 0, 1, 62, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // A new unit in the middle of its ranges: with half its health, charge 50 and ult 60, both
        // gains and losses show without being cut off at a limit.
        Character* unit = real_unit(Character::Kind::HERO, 1000.0);
        unit->current_health = 500.0;
        unit->casting().set_current_charge(50.0);
        unit->casting().set_current_ult(60.0);
        unit->attack_mult = 1.0;
        const Dictionary out =
            rules(unit).check_event(r.event, r.amount, r.passive, r.status.duplicate(), r.items);
        EXPECT_DOUBLE_EQ(unit->current_health, r.health);
        EXPECT_DOUBLE_EQ(unit->casting().current_charge(), r.charge);
        EXPECT_DOUBLE_EQ(unit->casting().excess_charge(), r.excess);
        EXPECT_DOUBLE_EQ(unit->attack_mult, r.attack_mult);
        EXPECT_DOUBLE_EQ(unit->casting().current_ult(), r.ult);
        if (r.added != nullptr) {
            // The new status is found in the returned tags and lasts 10 ticks.
            EXPECT_EQ(out.get(StringName(r.added)).as_int(), 10);
        }
    }
    // bloodthirst_up past a full bar keeps half the rest for later; motivated near a full gauge adds nothing.
    Character* unit = real_unit(Character::Kind::HERO);
    // 95 + 10 overshoots the bar by 5, and half of that, 2.5, is kept as excess charge. The amount
    // is one kill, so nothing else goes into the sum.
    unit->casting().set_current_charge(95.0);
    rules(unit).check_event("mob_killed", 1, Dictionary(), Dictionary(), tags({{"bloodthirst_up", 10}}));
    EXPECT_EQ(unit->casting().current_charge(), 100.0);
    EXPECT_EQ(unit->casting().excess_charge(), 2.5);
    unit->casting().set_current_ult(90.0);
    rules(unit).check_event("hero_ultimate_used", 1, tags({{"motivated", 1}}), Dictionary(), Dictionary());
    EXPECT_EQ(unit->casting().current_ult(), 90.0);
    // Mulch on kills draws once for the whole batch.
    reseed(SEED);
    // Three kills come as one event with the amount 3. A roll for each kill would make three
    // draws.
    rules(unit).check_event("mob_killed", 3, tags({{"mulch", 1}}), Dictionary(), Dictionary());
    EXPECT_EQ(draws(), 1);
}

// A unit is asked about an event only when one of its tags starts a rule of that event: every
// rule's tag makes its event heard, and a unit that does not hear an event would have done nothing.
TEST_F(TagReactionsTest, UnitsHearOnlyTheEventsTheirRulesListenTo) {
    // Holds one tag in one place together with the kinds of event it should be asked about. The
    // place is part of the rule: bloodthirst_up is heard among the items and ignored among the
    // passives.
    struct Row {
        const char* tag;
        const char* where; // "passive", "status" or "items"
        std::vector<BattleEventKind> heard;
    };
    const Row rows[] = {
        {"scavenge", "passive", {BattleEventKind::HERO_KILLED}},
        {"mulch", "status", {BattleEventKind::HERO_KILLED, BattleEventKind::MOB_KILLED}},
        {"vengeful", "passive", {BattleEventKind::HERO_KILLED}},
        {"group_reliant", "passive", {BattleEventKind::MOB_KILLED}},
        {"bloodthirst", "status", {BattleEventKind::MOB_KILLED}},
        {"bloodthirst_up", "items", {BattleEventKind::MOB_KILLED}},
        {"alert", "passive", {BattleEventKind::MOB_ENTERED}},
        {"alert_up", "items", {BattleEventKind::MOB_ENTERED}},
        {"magic_charge", "status", {BattleEventKind::MAGIC_USED}},
        {"motivated", "passive", {BattleEventKind::HERO_ULTIMATE_USED}},
        // Tags of other rules, and the items' tags held as passives, start no event rule.
        {"bloodthirst_up", "passive", {}},
        {"tough", "passive", {}},
        {"", "passive", {}},
    };
    // The names of the events beside the kinds they are sorted into. Names without a rule of their
    // own, such as damage and hero_entered, fall together under OTHER, so being asked about it
    // stands for all of them.
    const std::pair<const char*, BattleEventKind> events[] = {
        {"hero_killed", BattleEventKind::HERO_KILLED},
        {"mob_killed", BattleEventKind::MOB_KILLED},
        {"mob_entered", BattleEventKind::MOB_ENTERED},
        {"magic_used", BattleEventKind::MAGIC_USED},
        {"hero_ultimate_used", BattleEventKind::HERO_ULTIMATE_USED},
        {"new_wave", BattleEventKind::NEW_WAVE},
        {"boss_entered", BattleEventKind::BOSS_ENTERED},
        {"exp_distribute", BattleEventKind::EXP_DISTRIBUTE},
        {"damage", BattleEventKind::OTHER},
        {"hero_entered", BattleEventKind::OTHER},
    };
    for (const Row& r : rows) {
        for (const auto& [event, kind] : events) {
            SCOPED_TRACE(std::string(r.tag) + " " + r.where + " " + event);
            EXPECT_EQ(battle_event_kind(event), kind);
            Character* unit = real_unit(Character::Kind::HERO, 1000.0);
            Dictionary passive, status, items;
            // A reference to one of the three dictionaries, so the tag set below lands in exactly
            // the place the row names and the other two stay empty.
            Dictionary& holder = std::string_view(r.where) == "items"    ? items
                                 : std::string_view(r.where) == "status" ? status
                                                                         : passive;
            // The row with the empty name stands for a unit without tags; setting an empty key
            // would make it a unit with one.
            if (*r.tag != '\0') holder.set(StringName(r.tag), int64_t{3});
            const bool heard = rules(unit).listens_to_event(kind, passive, status, items);
            EXPECT_EQ(heard, std::find(r.heard.begin(), r.heard.end(), kind) != r.heard.end());
            // A heard event may change the unit, and what it does is worked out in the test
            // before. The rest of the loop shows that leaving out an unheard event is no loss: the
            // full rules are run anyway and have to change nothing.
            if (heard) continue;
            unit->current_health = 500.0;
            unit->casting().set_current_charge(50.0);
            unit->casting().set_current_ult(60.0);
            unit->attack_mult = 1.0;
            reseed(SEED);
            const Dictionary out = rules(unit).check_event(event, 4, passive, status, items);
            // The very dictionary handed in comes back, so the rules have not even made a copy.
            // With the five checks after it that covers health, charge, ult, multiplier and the
            // random stream: skipping the call cannot shift a seeded battle.
            EXPECT_TRUE(out.is_same(status));
            EXPECT_EQ(unit->current_health, 500.0);
            EXPECT_EQ(unit->casting().current_charge(), 50.0);
            EXPECT_EQ(unit->casting().current_ult(), 60.0);
            EXPECT_EQ(unit->attack_mult, 1.0);
            EXPECT_EQ(draws(), 0);
        }
    }
}

// The kinds the rules say they hear are the ones a unit holding every listening tag hears, and an event
// reaches a mob on those kinds only and a hero also on the four a hero answers itself.
TEST_F(TagReactionsTest, TheKindsHeardAreTheKindsAnyUnitListensTo) {
    // One bit for each kind, the layout in which the rules and the dispatch give their sets of
    // kinds.
    auto bit = [](BattleEventKind k) { return uint32_t{1} << static_cast<unsigned>(k); };
    // Every tag that starts an event rule from the passives or the statuses, with the two that
    // work as items below. A rule with a new tag has to be added here, or the set the rules
    // announce will hold a kind that this unit does not hear.
    const Dictionary every = tags({{"scavenge", 1},
                                   {"mulch", 1},
                                   {"vengeful", 1},
                                   {"group_reliant", 1},
                                   {"bloodthirst", 1},
                                   {"alert", 1},
                                   {"magic_charge", 1},
                                   {"motivated", 1}});
    const Dictionary items = tags({{"bloodthirst_up", 1}, {"alert_up", 1}});
    // The kinds a hero answers by itself, apart from its tags. HERO_KILLED is also heard by rules,
    // so the two sets overlap and are joined bit by bit.
    const uint32_t own = bit(BattleEventKind::HERO_KILLED) | bit(BattleEventKind::NEW_WAVE) |
                         bit(BattleEventKind::BOSS_ENTERED) | bit(BattleEventKind::EXP_DISTRIBUTE);
    Character* hero = real_unit(Character::Kind::HERO, 1000.0);
    Character* mob = real_unit(Character::Kind::MOB, 1000.0);
    const uint32_t heard = rules(hero).event_kinds_heard();
    // Runs over the values of the enumeration up to EXP_DISTRIBUTE, taking that for the last one.
    // A kind added behind it would go unchecked until the limit is moved.
    for (unsigned k = 0; k <= static_cast<unsigned>(BattleEventKind::EXP_DISTRIBUTE); ++k) {
        const auto kind = static_cast<BattleEventKind>(k);
        SCOPED_TRACE(k);
        const bool said = (heard & bit(kind)) != 0;
        // The same tags are tried once as passives and once as statuses, since the rules accept
        // them in either place. The items stay where they are in both tries.
        EXPECT_EQ(rules(hero).listens_to_event(kind, every, Dictionary(), items), said);
        EXPECT_EQ(rules(hero).listens_to_event(kind, Dictionary(), every, items), said);
        // The two units were given no tags here: what may reach a unit is decided by whether it is
        // a mob or a hero, and its tags come in later. A kind missing from this set would not get
        // as far as the rules, whatever the unit holds.
        EXPECT_EQ((event_kinds_reaching(*mob) & bit(kind)) != 0, said);
        EXPECT_EQ((event_kinds_reaching(*hero) & bit(kind)) != 0, said || (own & bit(kind)) != 0);
    }
    EXPECT_EQ(heard & bit(BattleEventKind::OTHER), 0u); // damage and healing start no rule
}

// What a unit hears follows its tags as they change, in place or replaced, and a unit that starts to
// listen reacts to the next event handed to it.
TEST_F(TagReactionsTest, HearingFollowsTheTagsAsTheyChange) {
    Character* unit = real_unit(Character::Kind::HERO, 1000.0);
    // Starts from an empty bar, so the charge is a running count of what the unit has reacted to:
    // 0, then 10, then 16.
    unit->casting().set_current_charge(0.0);
    // Reads the three dictionaries of the unit at each call, so an answer reflects the tags as
    // they are at that point.
    auto hears_kills = [&] {
        return rules(unit).listens_to_event(BattleEventKind::MOB_KILLED, unit->passive_tags,
                                            unit->status_tags, unit->item_tags);
    };
    EXPECT_FALSE(hears_kills());
    event_register(*unit, "mob_killed", 2.0);
    EXPECT_EQ(unit->casting().current_charge(), 0.0);

    // The tag's value of 5 is not what is multiplied: bloodthirst gives 5 charge a kill whatever
    // its value, as the event table shows with a value of 1. Two kills therefore make 10.
    unit->status_tags.set(StringName("bloodthirst"), int64_t{5}); // in place
    EXPECT_TRUE(hears_kills());
    event_register(*unit, "mob_killed", 2.0);
    EXPECT_EQ(unit->casting().current_charge(), 10.0);

    // Taken out in place as well. The next event is handed over with its kind already known, the
    // other way to call the dispatch, and the charge must stay at 10 there too.
    unit->status_tags.erase(StringName("bloodthirst"));
    EXPECT_FALSE(hears_kills());
    event_register(*unit, BattleEventKind::MOB_KILLED, "mob_killed", 2.0);
    EXPECT_EQ(unit->casting().current_charge(), 10.0);

    // Replaces the whole dictionary, so anything remembered about the old one must not be used any
    // more. Here the value does count: 2 kills x 3 = 6, and 10 + 6 = 16.
    unit->item_tags = tags({{"bloodthirst_up", 3}}); // replaced
    EXPECT_TRUE(hears_kills());
    event_register(*unit, BattleEventKind::MOB_KILLED, "mob_killed", 2.0);
    EXPECT_EQ(unit->casting().current_charge(), 16.0);
    // Replaced again, this time by an empty one, which has to silence the unit just as the removal
    // of a single entry did.
    unit->item_tags = Dictionary();
    EXPECT_FALSE(hears_kills());
}

} // namespace
} // namespace game::testing
