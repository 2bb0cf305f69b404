// Statuses on a unit: their lengths, counters, intensities, icons and countdown, and the per-second tick.
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "tag_rules_fixture.h"

namespace game::testing {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Checks the status rules by driving real units through them. The rule methods reached through
// rules(unit) take a status dictionary and return the updated one, so a test must carry the result
// into its next call or the change is lost. Orders to the status icons are read back as strings
// from row(unit)->calls. Skills sit on the game manager and resistances on the tags director, not
// on a unit, so tests set them before the call that depends on them.
class TagStatusTest : public TagRulesTest {};

// Each row makes one add_status_tag call on a fresh unit and compares the length stored
// afterwards. A negative length means permanent, and a stored length is never 0 here: a request of
// 0 is kept as 1.
TEST_F(TagStatusTest, StoredLengthsFollowTheLengthRule) {
    struct Row {
        const char* what;
        bool mob;
        std::string_view name;
        // The length the status already has when the add arrives. -1 stands for a permanent one.
        int64_t present; // 0: absent
        int64_t requested;
        // Other tags in the status dictionary at the time of the add, such as the auras that
        // shorten debuffs or lengthen buffs. They travel in the same dictionary as the status
        // under test.
        Dictionary status_extra;
        Dictionary items;
        Dictionary skills;
        int64_t stored;
    };
    // A refresh neither replaces nor simply sums the lengths: 2 refreshed with 3 gives 4, while 10
    // refreshed with 2 drops to 3, so refreshing can shorten a status. Modifiers depend on the
    // kind of status and unit: a request of 4 for a buff becomes 9 with the item tag, and
    // key_longer_debuffs leaves a hero's curse of 5 at 5 though it takes part in the mob row that
    // ends at 7.
    const Row rows[] = {
        {"new, no modifier", false, keys::status::CURSE, 0, 3, {}, {}, {}, 3},
        {"new buff with longer buffs",
         false,
         keys::status::HASTE,
         0,
         4,
         {},
         tags({{"item_buff_duration", 1}}),
         {},
         9},
        {"new, length 0", false, keys::status::CURSE, 0, 0, {}, {}, {}, 1},
        {"new debuff on a mob, reduced and longer",
         true,
         keys::status::CURSE,
         0,
         5,
         tags({{"aura_reduced_debuff", 1}}),
         {},
         tags({{"key_longer_debuffs", 1}}),
         7},
        {"refresh 2 with 3", false, keys::status::CURSE, 2, 3, {}, {}, {}, 4},
        {"refresh 10 with 2 is cut to the cap", false, keys::status::CURSE, 10, 2, {}, {}, {}, 3},
        {"permanent refreshed with 5 becomes timed", false, keys::status::CURSE, -1, 5, {}, {}, {}, 3},
        {"refresh with a negative length is permanent", false, keys::status::CURSE, 4, -1, {}, {}, {}, -1},
        {"improved buffs add a tick",
         false,
         keys::status::HASTE,
         0,
         3,
         tags({{"aura_improved_buffs", 1}}),
         {},
         {},
         4},
        {"longer debuffs leave heroes alone",
         false,
         keys::status::CURSE,
         0,
         5,
         {},
         {},
         tags({{"key_longer_debuffs", 1}}),
         5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(r.mob ? Character::Kind::MOB : Character::Kind::HERO);
        unit->item_tags = r.items;
        // Active skills are shared by all units through the game manager, so they are overwritten
        // for each row, even with an empty dictionary, to keep one row's skills out of the next.
        gm->progress().active_skill_tags = r.skills;
        // Works on a copy, because the lines below write into the dictionary and the row table
        // must stay as declared.
        Dictionary status = r.status_extra.duplicate();
        // An absent status must have no key at all rather than a key holding 0, since these rows
        // tell a new status from a refreshed one by what is already in the dictionary.
        if (r.present != 0) status[StringName(r.name)] = Variant(r.present);
        status = rules(unit).add_status_tag(status, r.name, r.requested);
        EXPECT_EQ(status.get(StringName(r.name)).as_int(), r.stored);
        EXPECT_TRUE(unit->growth().stats_require_update());
    }
}

// Repeated adds raise a counter kept beside the status under its own key. Thrill stops at a cap
// that skills move, dueling counts on past it, and armor-break stacks survive the removal of their
// status.
TEST_F(TagStatusTest, CountersCapThrillAndCountDuelsAndArmorBreaks) {
    struct Row {
        Dictionary skills;
        int64_t thrill_cap;
    };
    // The cap is 5 by default, and mod_win_more at 2 lifts it to 5 + 2 = 7. With
    // mod_thrilling_speed as well it is 3, so that skill lowers the cap even when the other one
    // would raise it.
    const Row rows[] = {{{}, 5},
                        {tags({{"mod_win_more", 2}}), 7},
                        {tags({{"mod_win_more", 2}, {"mod_thrilling_speed", 1}}), 3}};
    for (const Row& r : rows) {
        Character* unit = real_unit(Character::Kind::HERO);
        gm->progress().active_skill_tags = r.skills;
        Dictionary status;
        // Ten adds exceed the highest cap in the table, 7, so a cap that failed to hold would
        // show. The same ten adds must all count for dueling.
        for (int i = 0; i < 10; ++i) {
            status = rules(unit).add_status_tag(status, keys::status::THRILL, 5);
            status = rules(unit).add_status_tag(status, keys::status::DUELING, -1);
        }
        EXPECT_EQ(status.get(StringName("thrill_intensity")).as_int(), r.thrill_cap);
        EXPECT_EQ(status.get(StringName("dueling_intensity")).as_int(), 10);
    }
    // Armor-break stacks outlive the status: a later break counts on from them.
    Character* unit = real_unit(Character::Kind::HERO);
    Dictionary status;
    for (int i = 0; i < 3; ++i)
        status = rules(unit).add_status_tag(status, keys::status::ARMOR_BREAK, -1);
    // Takes away the status key but must leave armor_break_stacks at 3, which the next add turns
    // into 4. Erasing the counter here would restart it at 1.
    status = rules(unit).remove_status_tag(status, keys::status::ARMOR_BREAK);
    EXPECT_FALSE(status.has(StringName(keys::status::ARMOR_BREAK)));
    status = rules(unit).add_status_tag(status, keys::status::ARMOR_BREAK, -1);
    EXPECT_EQ(status.get(StringName("armor_break_stacks")).as_int(), 4);
    // The icon is given the stack count, 4, and not the requested length of -1.
    EXPECT_EQ(row(unit)->calls.back(), "add armor_break 4");
}

// When an intensity is already stored, the lower of the stored and incoming values wins, so a
// stronger second dose does not raise it. Reading adds up two dictionaries instead, and falls back
// to 1 when neither holds the key.
TEST_F(TagStatusTest, IntensityKeepsTheLowestAndReadsAtLeastOne) {
    Character* unit = real_unit(Character::Kind::HERO);
    TagCheckManager& r = rules(unit);
    struct Row {
        Variant present; // nil: absent
        Dictionary incoming;
        double stored;
    };
    // 3 met by 1 becomes 1, and 1 met by 3 stays 1, so the order of arrival does not matter. With
    // nothing stored, an incoming 4 is taken whole, and with nothing on either side the result is
    // 1, not 0.
    const Row rows[] = {{Variant(int64_t{3}), tags({{"poison_intensity", 1}}), 1.0},
                        {Variant(int64_t{1}), tags({{"poison_intensity", 3}}), 1.0},
                        {Variant(), Dictionary(), 1.0},
                        {Variant(), tags({{"poison_intensity", 4}}), 4.0}};
    for (const Row& row : rows) {
        Dictionary status;
        // Nil leaves the key out, which is a different case from a stored number: a missing value
        // must not take part in the comparison as a 0, or the lowest would be 0.
        if (!row.present.is_nil()) status[StringName("poison_intensity")] = row.present;
        status = r.add_intensity_tag(status, row.incoming, keys::status::POISON);
        EXPECT_EQ(num(status, "poison_intensity"), row.stored);
    }
    // Two empty dictionaries read as 1. The next check gives 1 + 2 = 3, so the fallback of 1 is
    // not added on top of real values.
    EXPECT_EQ(r.get_intensity(Dictionary(), Dictionary(), keys::status::REGEN), 1.0);
    EXPECT_EQ(
        r.get_intensity(tags({{"regen_intensity", 1}}), tags({{"regen_intensity", 2}}), keys::status::REGEN),
        3.0);
    // gain_power keeps its strength under "power_intensity".
    Dictionary power =
        r.add_intensity_tag(Dictionary(), tags({{"power_intensity", 7}}), keys::status::GAIN_POWER);
    EXPECT_EQ(num(power, "power_intensity"), 7.0);
}

// One decrement_status_tags call is one tick. It lowers whole positive lengths, leaves permanent
// ones and companion values alone, and tells the icon row when a status nears its end.
TEST_F(TagStatusTest, CountdownFadesTheLastThreeTicksAndRemovesAtZero) {
    Character* unit = real_unit(Character::Kind::HERO);
    TagCheckManager& r = rules(unit);
    Dictionary status = r.add_status_tag(Dictionary(), keys::status::CURSE, 5);
    status = r.add_status_tag(status, keys::status::SHIELD, -1);
    status = r.add_intensity_tag(status, Dictionary(), keys::status::POISON);
    // Drops the calls made by the adds above, so that the comparison below sees the countdown's
    // own calls and nothing else.
    row(unit)->calls.clear();
    for (int i = 0; i < 5; ++i)
        status = r.decrement_status_tags(status);
    // The curse goes 5, 4, 3, 2, 1, 0. The step to 4 makes no call, the steps to 3, 2 and 1 each
    // ask for a fade, and reaching 0 asks for removal.
    EXPECT_EQ(row(unit)->calls,
              (std::vector<std::string>{"fade curse", "fade curse", "fade curse", "remove curse"}));
    EXPECT_FALSE(status.has(StringName(keys::status::CURSE)));
    // The permanent shield still reads -1 after five ticks. Plain subtraction would have taken it
    // to -6.
    EXPECT_EQ(status.get(StringName(keys::status::SHIELD)).as_int(), -1);
    EXPECT_TRUE(status.has(StringName("poison_intensity"))); // companions never count down
    // A status whose own name holds "stack" still runs out.
    status = r.add_status_tag(status, keys::status::ARMOR_BREAK_STACK, 1);
    status = r.decrement_status_tags(status);
    EXPECT_FALSE(status.has(StringName(keys::status::ARMOR_BREAK_STACK)));
    // A value that is not whole never counts down.
    status[StringName("oddity")] = Variant(2.5);
    // 2.5 must come back unchanged, neither lowered to 1.5 nor rounded to a whole number first.
    status = r.decrement_status_tags(status);
    EXPECT_EQ(num(status, "oddity"), 2.5);
}

// Running out can do more than erase the key: an expired freeze releases the unit, and an expired
// fleeting status takes the summon's health to 0.
TEST_F(TagStatusTest, ExpiryUndoesFreezeHasteAndKillsAFleetingSummon) {
    Character* unit = real_unit(Character::Kind::HERO);
    TagCheckManager& r = rules(unit);
    unit->freeze();
    // Stops the test if the unit was not frozen to begin with, since the later check that it is
    // free would then pass without proving anything.
    ASSERT_TRUE(unit->presence().frozen());
    Dictionary status = r.add_status_tag(Dictionary(), keys::status::FROZEN, 1);
    status = r.add_status_tag(status, keys::status::HASTE, 1);
    unit->change_animation_speed(Character::HASTE_SCALE);
    // Both statuses have length 1, so they expire in this single call. The empty dictionary below
    // shows that removing one entry did not make the pass miss the other.
    status = r.decrement_status_tags(status);
    EXPECT_FALSE(unit->presence().frozen());
    EXPECT_TRUE(status.is_empty());

    Character* summon = real_unit(Character::Kind::HERO);
    status = rules(summon).add_status_tag(Dictionary(), keys::status::FLEETING, 30);
    EXPECT_EQ(row(summon)->calls.back(), "add fleeting 30");
    // 29 ticks bring 30 down to 1, the last state in which the summon must still be alive. The
    // thirtieth tick is made separately below.
    for (int i = 0; i < 29; ++i)
        status = rules(summon).decrement_status_tags(status);
    // A reference to the live record, so it must be read before the next tick adds to it if the
    // last two entries are to be those of tick 29.
    const std::vector<std::string>& calls = row(summon)->calls;
    // Guards the index below: the size is unsigned, so subtracting 2 from a shorter list would
    // wrap round to a huge index.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "add fleeting 1"); // the ticks left, then the fade
    EXPECT_EQ(calls.back(), "fade fleeting");
    EXPECT_GT(summon->current_health, 0.0);
    status = rules(summon).decrement_status_tags(status);
    EXPECT_EQ(summon->current_health, 0.0);
    // Unlike the curse, which is erased at 0, the fleeting key is still in the returned dictionary
    // after the kill.
    EXPECT_TRUE(status.has(StringName(keys::status::FLEETING)));
}

// A mob's resistance to a debuff is settled by one random draw per attempt. Heroes and buffs skip
// the draw altogether, which matters because an extra draw would shift all later results of a
// seeded run.
TEST_F(TagStatusTest, MobsRollTheirAdaptiveResistanceAndHeroesNever) {
    tags_director->resistances = tags({{keys::status::SLOW, 100}});
    Character* mob = real_unit(Character::Kind::MOB);
    // Restarts the random sequence and the count behind draws(), so the 5 expected below belongs
    // to the five adds that follow.
    reseed(SEED);
    Dictionary status;
    for (int i = 0; i < 5; ++i)
        status = rules(mob).add_status_tag(status, keys::status::SLOW, 3);
    EXPECT_FALSE(status.has(StringName(keys::status::SLOW)));
    // A resisted add must not reach the icon row either, otherwise an icon would appear for a
    // status the mob does not have.
    EXPECT_TRUE(row(mob)->calls.empty());
    EXPECT_EQ(draws(), 5);

    Character* hero = real_unit(Character::Kind::HERO);
    reseed(SEED);
    // The resistance of 100 to slow is still set. The hero receives the status anyway, and without
    // a draw.
    status = rules(hero).add_status_tag(Dictionary(), keys::status::SLOW, 3);
    EXPECT_TRUE(status.has(StringName(keys::status::SLOW)));
    EXPECT_EQ(draws(), 0);
    // Buffs are never resisted, and never roll.
    tags_director->resistances = tags({{keys::status::HASTE, 100}});
    reseed(SEED);
    status = rules(mob).add_status_tag(Dictionary(), keys::status::HASTE, 3);
    EXPECT_TRUE(status.has(StringName(keys::status::HASTE)));
    EXPECT_EQ(draws(), 0);
}

// A forced status goes through the same resistance, and the return value tells the caller whether
// it stuck. The freeze itself may take effect only after the status is accepted. Otherwise a
// resisted one would leave the mob frozen with no status whose expiry could release it.
TEST_F(TagStatusTest, AResistedForcedStatusIsReportedAndLeavesNoFreeze) {
    tags_director->resistances = tags({{keys::status::FROZEN, 100}, {keys::status::SLOW, 100}});
    Character* mob = real_unit(Character::Kind::MOB);
    EXPECT_FALSE(mob->try_add_forced_status(keys::status::SLOW, 4));
    EXPECT_FALSE(mob->try_add_forced_status(keys::status::FROZEN, 5));
    EXPECT_FALSE(mob->presence().frozen());
    EXPECT_FALSE(mob->status_tags.has(StringName(keys::status::FROZEN)));
    // With the resistances emptied, the same call on the same mob succeeds, so the earlier
    // refusals left nothing behind that blocks a later attempt.
    tags_director->resistances = Dictionary();
    EXPECT_TRUE(mob->try_add_forced_status(keys::status::FROZEN, 5));
    EXPECT_TRUE(mob->presence().frozen());
}

// Removing a status also clears what hangs on it: its intensity key and the unit remembered as its
// source. A leftover source could be credited for a later status it did not cause.
TEST_F(TagStatusTest, RemovalErasesTheCompanionAndTheSource) {
    Character* unit = real_unit(Character::Kind::HERO);
    Character* source = real_unit(Character::Kind::MOB);
    TagCheckManager& r = rules(unit);
    unit->add_special_character(keys::status::POISON, source);
    Dictionary status = r.add_status_tag(Dictionary(), keys::status::POISON, 5);
    status = r.add_intensity_tag(status, tags({{"poison_intensity", 3}}), keys::status::POISON);
    unit->growth().set_stats_require_update(false);
    status = r.remove_status_tag(status, keys::status::POISON);
    EXPECT_TRUE(status.is_empty());
    EXPECT_EQ(unit->get_special_character(keys::status::POISON), nullptr);
    EXPECT_EQ(row(unit)->calls.back(), "remove poison");
    // Removing an absent status still erases a leftover companion and marks the stats.
    status[StringName("burn_intensity")] = Variant(int64_t{2});
    // Clears the mark first, so that finding it set afterwards can only be the work of the removal
    // below.
    unit->growth().set_stats_require_update(false);
    status = r.remove_status_tag(status, keys::status::BURN);
    EXPECT_TRUE(status.is_empty());
    EXPECT_TRUE(unit->growth().stats_require_update());
}

// --- the per-second tick -------------------------------------------------------------------------

TEST_F(TagStatusTest, TickHealsByRegenerationWithItsCreditAndSource) {
    struct Row {
        const char* what;
        bool boss;
        Dictionary skills;
        Dictionary status;
        double healed; // of a maximum of 1000, from 500
    };
    // Out of 1000 health, key_regen gives 20 and regen at its default intensity of 1 adds 10,
    // which makes 30. The boss gets 15 for intensity 3, or 5 per point, half of what the second
    // row shows.
    const Row rows[] = {
        {"key_regen alone", false, tags({{"key_regen", 1}}), Dictionary(), 20.0},
        {"key_regen and regen 1", false, tags({{"key_regen", 1}}), tags({{keys::status::REGEN, 5}}), 30.0},
        {"boss regen 3", true, Dictionary(), tags({{keys::status::REGEN, 5}, {"regen_intensity", 3}}), 15.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(Character::Kind::HERO, 1000.0);
        Character* healer = real_unit(Character::Kind::HERO);
        unit->add_special_character(keys::status::REGEN, healer);
        unit->is_boss = r.boss;
        // Starting at half health leaves room for the largest heal, 30, so the maximum cannot cut
        // the measured amount.
        unit->current_health = 500.0;
        gm->progress().active_skill_tags = r.skills;
        // Only the growth of the total is compared, so healing credited before the tick cannot
        // affect the result.
        const double credited_before = stat(healer, keys::HEALING_DEALT);
        unit->status_tags =
            rules(unit).process_status_tick(Dictionary(), r.status.duplicate(), Dictionary(), 1.0);
        EXPECT_DOUBLE_EQ(unit->current_health, 500.0 + r.healed);
        EXPECT_DOUBLE_EQ(stat(healer, keys::HEALING_DEALT) - credited_before, r.healed);
    }
    // At full health aura regeneration neither heals nor records; a mob under it never heals.
    Character* full = real_unit(Character::Kind::HERO, 600.0);
    // The log is counted as well as the health, because a heal of 0 at full health would leave the
    // health right and still add an entry.
    const int64_t logged = full->combat_log->get_count();
    rules(full).process_status_tick(Dictionary(), tags({{"aura_regen", 1}}), Dictionary(), 1.0);
    EXPECT_EQ(full->combat_log->get_count(), logged);
    Character* mob = real_unit(Character::Kind::MOB, 600.0);
    // The mob is well below its maximum, so health that stays at 100 means the aura was refused
    // and not that there was nothing to heal.
    mob->current_health = 100.0;
    rules(mob).process_status_tick(Dictionary(), tags({{"aura_regen", 1}}), Dictionary(), 1.0);
    EXPECT_EQ(mob->current_health, 100.0);
}

// Poison and burn take a fraction of maximum health that shrinks for bosses and again for final
// bosses. The source gets the damage under the status's own statistic and becomes the last
// attacker.
TEST_F(TagStatusTest, TickPoisonAndBurnTakeTheirFractionsAndCreditTheSource) {
    struct Row {
        std::string_view status;
        bool boss, final_boss;
        double fraction;
        const char* special;
    };
    // With 64000 health, poison takes 1600, 400 or 100, and burn takes 1280, 256 or 128.
    // Final-boss rows set both flags, so the final-boss case has to be tested before the plain
    // boss case.
    const Row rows[] = {{keys::status::POISON, false, false, 1.0 / 40.0, "poison_damage"},
                        {keys::status::POISON, true, false, 1.0 / 160.0, "poison_damage"},
                        {keys::status::POISON, true, true, 1.0 / 640.0, "poison_damage"},
                        {keys::status::BURN, false, false, 1.0 / 50.0, "burn_damage"},
                        {keys::status::BURN, true, false, 1.0 / 250.0, "burn_damage"},
                        {keys::status::BURN, true, true, 1.0 / 500.0, "burn_damage"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.status) + (r.final_boss ? " final boss" : r.boss ? " boss" : ""));
        Character* unit = real_unit(Character::Kind::MOB, 64000.0);
        Character* source = real_unit(Character::Kind::HERO);
        unit->is_boss = r.boss;
        unit->is_final_boss = r.final_boss;
        unit->add_special_character(r.status, source);
        unit->status_tags =
            rules(unit).process_status_tick(Dictionary(), tags({{r.status, 3}}), Dictionary(), 1.0);
        const double expected = 64000.0 * r.fraction;
        EXPECT_NEAR(unit->current_health, 64000.0 - expected, 1e-6);
        EXPECT_NEAR(special(source, r.special), expected, 1e-6);
        EXPECT_EQ(unit->relations().last_attacker(), source);
        // The status deals its damage and counts down within the same tick, from 3 to 2.
        EXPECT_EQ(unit->status_tags.get(StringName(r.status)).as_int(), 2);
    }
}

// Three further effects of the tick: it works out how likely the unit is to be targeted, holds a
// doomed unit's health down, and grants haste to a unit in danger.
TEST_F(TagStatusTest, TickSetsTargetWeightDoomAndLastDitchHaste) {
    struct Row {
        const char* what;
        bool hero;
        const char* type;
        Dictionary passive, status, skills;
        double weight;
    };
    // Weights come from the unit's type, its passive and status tags, and the active skills
    // together. A plain defender weighs 3 as a hero but 2 as a mob, so the side matters as well as
    // the type.
    const Row rows[] = {
        {"unassuming and goading",
         true,
         keys::STR,
         tags({{keys::status::UNASSUMING, 1}}),
         tags({{keys::status::GOADING, 3}}),
         {},
         3.75},
        {"heroic defender highlighted",
         true,
         keys::DEF,
         {},
         tags({{keys::status::HIGHLIGHTED, 3}}),
         tags({{"key_heroic_defenders", 1}}),
         16.0},
        {"defender hero", true, keys::DEF, {}, {}, {}, 3.0},
        {"defender mob", false, keys::DEF, {}, {}, {}, 2.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(r.hero ? Character::Kind::HERO : Character::Kind::MOB);
        unit->chara_type = r.type;
        gm->progress().active_skill_tags = r.skills;
        rules(unit).process_status_tick(r.passive, r.status.duplicate(), Dictionary(), 1.0);
        EXPECT_DOUBLE_EQ(unit->growth().target_chance(), r.weight);
    }
    gm->progress().active_skill_tags = Dictionary();
    // Doom holds health at three quarters.
    for (const auto& [from, to] : std::vector<std::pair<double, double>>{{80.0, 75.0}, {70.0, 70.0}}) {
        Character* unit = real_unit(Character::Kind::HERO);
        unit->current_health = from;
        rules(unit).process_status_tick(Dictionary(), tags({{keys::status::DOOM, 5}}), Dictionary(), 1.0);
        EXPECT_DOUBLE_EQ(unit->current_health, to);
    }
    // Last-ditch haste is gone within its own tick, unless buffs last longer.
    gm->progress().active_skill_tags = tags({{"key_last_ditch_effort", 1}});
    Character* low = real_unit(Character::Kind::HERO);
    low->current_health = 40.0;
    // The haste is granted and counted down in this one call, so an unlengthened one no longer
    // exists when the result is stored.
    low->status_tags = rules(low).process_status_tick(Dictionary(), low->status_tags, Dictionary(), 1.0);
    EXPECT_FALSE(low->status_tags.has(StringName(keys::status::HASTE)));
    Character* lasting = real_unit(Character::Kind::HERO);
    lasting->item_tags = tags({{"item_buff_duration", 1}});
    lasting->current_health = 40.0;
    lasting->status_tags =
        rules(lasting).process_status_tick(Dictionary(), lasting->status_tags, Dictionary(), 1.0);
    // The lengthened haste has 2 ticks left after this tick's countdown. It also proves that haste
    // was granted at all, which its absence on the first unit cannot show.
    EXPECT_EQ(lasting->status_tags.get(StringName(keys::status::HASTE)).as_int(), 2);
}

// Storm makes one random draw per tick, and a low one strikes for the current magic power: 100 -
// 30 = 70. Invulnerability blocks the damage but not the draw, so it does not shift the random
// sequence for what comes later.
TEST_F(TagStatusTest, StormStrikesOnALowDrawUnlessInvulnerable) {
    gm->resources().magic_power = 30;
    // Looks for a seed whose first draw is below 0.1, so the strike is certain instead of left to
    // chance.
    reseed_where(1, [](const std::vector<double>& d) { return d[0] < 0.1; });
    const int64_t seed = seed_;
    for (const bool invulnerable : {false, true}) {
        // Both passes replay the same seed and so the same low draw. The invulnerable status is
        // then the one difference that can explain the unchanged health.
        reseed(seed);
        Character* unit = real_unit(Character::Kind::MOB, 100.0);
        effects.calls.clear();
        Dictionary status = tags({{keys::status::STORM, 5}});
        if (invulnerable) status[StringName(keys::status::INVULNERABLE)] = Variant(int64_t{5});
        rules(unit).process_status_tick(Dictionary(), status, Dictionary(), 1.0);
        EXPECT_EQ(unit->current_health, invulnerable ? 100.0 : 70.0);
        EXPECT_EQ(draws(), 1);
    }
}

// Plays the same fight twice from one seed and compares it turn by turn. Random numbers from
// another source, or a result that depended on the order of unit addresses, could make the
// histories differ.
TEST_F(TagStatusTest, TwoSeededRunsGiveTheSameStatusHistory) {
    auto run = [&] {
        // Must come before the rest of the run, so that both runs start from the same point in the
        // random sequence.
        reseed(77);
        Character* mob = real_unit(Character::Kind::MOB, 500.0);
        Character* hero = real_unit(Character::Kind::HERO, 500.0);
        std::vector<std::string> history;
        const Dictionary hit = tags({{"damage", 1},
                                     {"fire", 1},
                                     {"ice", 1},
                                     {"lightning", 1},
                                     {"stun_chance", 30},
                                     {keys::status::PARTIAL_REGEN, 1}});
        for (int t = 0; t < 20; ++t) {
            auto post = rules(mob).check_targeted_tags_post(mob->status_tags, hit, hero->growth().stats(),
                                                            Dictionary(), mob->resistances, hero, true, true,
                                                            true, t, "Hit");
            mob->status_tags = post.status;
            // Takes the statuses the hit has just stored, so new ones already count down and act
            // in the turn they land. Swapping the two steps would give a different history.
            mob->status_tags = rules(mob).process_status_tick(tags({{keys::status::PARTIAL_REGEN, 2}}),
                                                              mob->status_tags, Dictionary(), 1.0);
            std::string line;
            // Entries are written in the dictionary's own order, so two runs with equal statuses
            // in a different order also fail. Health is printed with six decimals, and smaller
            // differences go unnoticed.
            for (int64_t i = 0; i < mob->status_tags.size(); ++i)
                line += mob->status_tags.key_at(i).as_string() + "=" +
                        mob->status_tags.value_at(i).as_string() + ";";
            history.push_back(line + std::to_string(mob->current_health));
        }
        return history;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(first, run());
    // Guards against an empty proof: if the hits and ticks changed nothing, both histories would
    // be equal simply because every turn looked the same.
    EXPECT_NE(first.front(), first.back());
}

} // namespace
} // namespace game::testing
