/*
 * Checks the arithmetic and the random rolls of a single hit: damage and healing, the defence
 * curve, tick modifiers, and the evade, block and critical chances. Tables of cases turn short tag
 * texts into dictionaries, call the calculator and compare both its result and the report filled
 * by the same call. The roll tests repeat the expected draws on a second generator with the same
 * seed, so one draw too many or too few breaks a later comparison. Where a certain roll is needed,
 * a seed that yields it is searched for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../common/combat_test_support.h"
#include "resources/hit_calc.h"
#include "resources/keys/stat_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/target_hit_report.h"

namespace game {
namespace {

using engine::Dictionary;
using testing::make_stats;

// Tags are separated by commas, and a tag may carry a number after a colon, as in
// "idol_of_steel:3".
Dictionary tags(const char* text) {
    return TagParser::parse_tags(text);
}

// One row of the damage table. The potential is the size of the hit before defence, weakness and
// resistance, so an attack of 100 against a defence of 300 has potential 100 and amount 25. Heals
// and hits that bypass defence are the rows that expect uses_defense to be false.
struct DamageCase {
    const char* name;
    Dictionary attack;
    const char* attack_tags;
    Dictionary defense;
    const char* weaknesses;
    const char* resistances;
    const char* target_status;
    double attack_mult;
    // Scales the defence before it enters the curve: 150 with a multiplier of 2 counts as 300,
    // three times an attack of 100, which gives the 0.75 reduction.
    double defense_mult;
    // Signed and rounded to a whole number: damage is positive and healing negative, so a magic
    // heal of 37.4 is expected as -37.
    double expected_amount;
    double expected_potential;
    bool expected_uses_defense;
};

// The stat lists hold strength first, dexterity third, magic fourth, then defence and magic
// defence. Dexterity adds to a physical base, so strength 40 with dexterity 8 gives 40 + 8 / 4 =
// 42. A hit that is both physical and magic takes half of each base, so 200 strength and 200 magic
// have a potential of 200, not 400.
TEST(HitCalc, CalculateDamageTable) {
    const Dictionary none = make_stats(0, 0, 0, 0, 0, 0);
    // The idol rows change the potential together with the amount, while the weakness, resistance
    // and elemental rows leave the potential at 100 and change the amount alone. A new row has to
    // keep the two expectations apart in the same way.
    const std::vector<DamageCase> cases = {
        // A heal takes its size from the bases and ignores defence, weaknesses and resistances.
        {"magic heal", make_stats(0, 0, 0, 37.4, 0, 0), "heal, magic", make_stats(0, 0, 0, 0, 900, 900),
         "magic", "heal", "", 1.0, 1.0, -37.0, 0.0, false},
        {"heal without kind", make_stats(50, 0, 50, 50, 0, 0), "heal", none, "", "", "", 1.0, 1.0, 0.0, 0.0,
         false},
        // The attack multiplier does not enter the magic-only base, but doubles a physical one.
        {"magic x1", make_stats(0, 0, 0, 40, 0, 0), "damage, magic", none, "", "", "", 1.0, 1.0, 40.0, 40.0,
         true},
        {"magic x2", make_stats(0, 0, 0, 40, 0, 0), "damage, magic", none, "", "", "", 2.0, 1.0, 40.0, 40.0,
         true},
        {"physical x1", make_stats(40, 0, 8, 0, 0, 0), "damage, physical", none, "", "", "", 1.0, 1.0, 42.0,
         42.0, true},
        {"physical x2", make_stats(40, 0, 8, 0, 0, 0), "damage, physical", none, "", "", "", 2.0, 1.0, 84.0,
         84.0, true},
        {"negative multipliers count as 0", make_stats(40, 0, 0, 0, 10, 0), "damage, physical", none, "", "",
         "", -3.0, -1.0, 0.0, 0.0, true},
        // Defence of three times the attack is the 0.75 cap; six times stays at the cap.
        {"defence x3", make_stats(100, 0, 0, 0, 0, 0), "damage, physical", make_stats(0, 0, 0, 0, 300, 0), "",
         "", "", 1.0, 1.0, 25.0, 100.0, true},
        {"defence x6 capped", make_stats(100, 0, 0, 0, 0, 0), "damage, physical",
         make_stats(0, 0, 0, 0, 600, 0), "", "", "", 1.0, 1.0, 25.0, 100.0, true},
        {"defence multiplier", make_stats(100, 0, 0, 0, 0, 0), "damage, physical",
         make_stats(0, 0, 0, 0, 150, 0), "", "", "", 1.0, 2.0, 25.0, 100.0, true},
        // A mixed hit halves the defence before the curve: 1200 / 2 = 3 x 200.
        {"mixed halves defence", make_stats(200, 0, 0, 200, 0, 0), "damage, physical, magic",
         make_stats(0, 0, 0, 0, 1200, 1200), "", "", "", 1.0, 1.0, 50.0, 200.0, true},
        {"bypass_def", make_stats(100, 0, 0, 0, 0, 0), "damage, physical, bypass_def",
         make_stats(0, 0, 0, 0, 300, 0), "", "", "", 1.0, 1.0, 100.0, 100.0, false},
        // Weak to two of the hit's tags: x1.5 once. Weak and resistant: x0.75.
        {"weak twice", make_stats(100, 0, 0, 0, 0, 0), "damage, physical, fire", none, "physical, fire", "",
         "", 1.0, 1.0, 150.0, 100.0, true},
        {"weak and resistant", make_stats(100, 0, 0, 0, 0, 0), "damage, physical, fire", none, "fire",
         "physical", "", 1.0, 1.0, 75.0, 100.0, true},
        {"elemental resist", make_stats(100, 0, 0, 0, 0, 0), "damage, physical, ice", none, "", "",
         "elemental_resist", 1.0, 1.0, 50.0, 100.0, true},
        {"elemental resist without element", make_stats(100, 0, 0, 0, 0, 0), "damage, physical", none, "", "",
         "elemental_resist", 1.0, 1.0, 100.0, 100.0, true},
        {"idol of steel on physical", make_stats(100, 0, 0, 0, 0, 0), "damage, physical, idol_of_steel:3",
         none, "", "", "", 1.0, 1.0, 125.0, 125.0, true},
        {"idol of magic on mixed", make_stats(0, 0, 0, 100, 0, 0), "damage, physical, magic, idol_of_magic:2",
         none, "", "", "", 1.0, 1.0, 75.0, 75.0, true},
        {"no kind", make_stats(100, 0, 100, 100, 0, 0), "damage", none, "", "", "", 1.0, 1.0, 0.0, 0.0, true},
        // Halves round away from zero: 2.5 -> 3.
        {"rounding", make_stats(10, 0, 0, 0, 0, 0), "damage, physical", make_stats(0, 0, 0, 0, 30, 0), "", "",
         "", 1.0, 1.0, 3.0, 10.0, true},
    };
    for (const DamageCase& c : cases) {
        TargetHitReport report;
        // The empty dictionary between the defence stats and the target status stays the same in
        // all rows, so the table says nothing about that argument.
        const HitCalc::DamageResult r = HitCalc::calculate_damage(
            c.attack, tags(c.attack_tags), c.defense, Dictionary(), tags(c.target_status), tags(c.weaknesses),
            tags(c.resistances), c.attack_mult, c.defense_mult, &report);
        EXPECT_DOUBLE_EQ(r.amount, c.expected_amount) << c.name;
        EXPECT_DOUBLE_EQ(r.damage_potential, c.expected_potential) << c.name;
        // The flag follows the tags and not the defence value: it is true even for rows whose
        // target has no defence at all.
        EXPECT_EQ(r.uses_defense, c.expected_uses_defense) << c.name;
        // The report stores the size without its sign, hence the absolute value: the heal of -37
        // is reported as 37.
        EXPECT_DOUBLE_EQ(report.damage.pre_tag_damage, std::abs(c.expected_amount)) << c.name;
        EXPECT_DOUBLE_EQ(report.damage.damage_potential, c.expected_potential) << c.name;
    }
}

// Follows one mixed hit through each stage. The defences are halved first, 600 to 300 and 200 to
// 100, and each is then set against an attack stat of 100, giving ratios of 3 and 1.
TEST(HitCalc, DamageReportBreakdown) {
    TargetHitReport report;
    HitCalc::calculate_damage(make_stats(100, 0, 0, 100, 0, 0), tags("damage, physical, magic, fire"),
                              make_stats(0, 0, 0, 0, 600, 200), Dictionary(), Dictionary(), tags("fire"),
                              Dictionary(), 1.0, 1.0, &report);
    // Half of each stat of 100, because the hit has both kinds.
    EXPECT_DOUBLE_EQ(report.damage.phys_base, 50.0);
    EXPECT_DOUBLE_EQ(report.damage.magic_base, 50.0);
    // Ratio 3 gives 9 / 12 = 0.75 and ratio 1 gives 1 / 4 = 0.25. The two halves are reduced
    // separately, to 12.5 and 37.5, and not by one shared factor.
    EXPECT_DOUBLE_EQ(report.damage.phys_reduction, 0.75);
    EXPECT_DOUBLE_EQ(report.damage.magic_reduction, 0.25);
    EXPECT_DOUBLE_EQ(report.damage.phys_after_def, 12.5);
    EXPECT_DOUBLE_EQ(report.damage.magic_after_mdef, 37.5);
    EXPECT_DOUBLE_EQ(report.damage.weakness_resist_mult, 1.5);
    EXPECT_FALSE(report.was_heal);

    // The target is weak to magic here, yet the multiplier must stay at 1: a heal skips the
    // weakness step instead of growing by half.
    TargetHitReport heal;
    HitCalc::calculate_damage(make_stats(0, 0, 0, 10, 0, 0), tags("heal, magic"), Dictionary(), Dictionary(),
                              Dictionary(), tags("magic"), Dictionary(), 1.0, 1.0, &heal);
    EXPECT_TRUE(heal.was_heal);
    EXPECT_DOUBLE_EQ(heal.damage.weakness_resist_mult, 1.0);
    EXPECT_FALSE(heal.damage.use_defense);
}

// With r as defence divided by attack, the expected values follow r x r / (r x r + 3): r = 1 gives
// 1 / 4, r = 2 gives 4 / 7 and r = 3 gives 9 / 12. This function does not apply the 0.75 cap
// itself, as the last check expects nearly 1; the cap shows only in the damage table.
TEST(HitCalc, DefenceCurve) {
    EXPECT_DOUBLE_EQ(HitCalc::calculate_damage_reduction(10, 10), 0.25);
    // The square root of 3 is the ratio at which exactly half of the hit is lost: 3 / 6. It has no
    // exact binary value, so the check needs a tolerance.
    EXPECT_NEAR(HitCalc::calculate_damage_reduction(10, 10 * std::sqrt(3.0)), 0.5, 1e-12);
    EXPECT_NEAR(HitCalc::calculate_damage_reduction(10, 20), 4.0 / 7.0, 1e-12);
    EXPECT_DOUBLE_EQ(HitCalc::calculate_damage_reduction(10, 30), 0.75);
    EXPECT_DOUBLE_EQ(HitCalc::calculate_damage_reduction(10, 0), 0.0);
    // A zero attack stat divides by 0.01, never by 0.
    EXPECT_NEAR(HitCalc::calculate_damage_reduction(0, 1), 10000.0 / 10003.0, 1e-12);
}

// Ticks use other factors than direct hits: a weakness doubles the amount, where a hit gains only
// half, and a resistance halves it. The result is not rounded, so 7 becomes 3.5.
TEST(HitCalc, TickModifiers) {
    const Dictionary fire = tags("fire");
    EXPECT_DOUBLE_EQ(
        HitCalc::check_tick_damage_mods(fire, Dictionary(), Dictionary(), tags("fire"), Dictionary(), 7), 14);
    EXPECT_DOUBLE_EQ(
        HitCalc::check_tick_damage_mods(fire, Dictionary(), Dictionary(), Dictionary(), tags("fire"), 7),
        3.5);
    // The weakness doubles 7 to 14 and elemental_resist halves it back to 7. Being weak to ice as
    // well changes nothing, since the tick carries only fire.
    EXPECT_DOUBLE_EQ(HitCalc::check_tick_damage_mods(fire, tags("elemental_resist"), Dictionary(),
                                                     tags("fire, ice"), Dictionary(), 7),
                     7);
    // Poison does not count as an element, so elemental_resist leaves the tick at 7.
    EXPECT_DOUBLE_EQ(HitCalc::check_tick_damage_mods(tags("poison"), Dictionary(), tags("elemental_resist"),
                                                     Dictionary(), Dictionary(), 7),
                     7);
}

// Rolls replay from a second generator seeded alike.
class HitCalcRolls : public ::testing::Test {
protected:
    // Both generators must start from the same seed, and every draw made by the tested code has to
    // be repeated on the replay in the same order and of the same type. One missed draw shifts all
    // later comparisons.
    void SetUp() override { testing::seed_both(rng, replay, 4242); }
    // The streams the rolls take, and a second generator seeded alike.
    RNG rng;
    RNG replay;
    // Shared by all calls of a test. The tables replace its tags for each row, so that a skill
    // from one row does not leak into the next.
    CombatSkills skills;
    // The next COMBAT draw of the rolls' streams equals the replay's next one: no draw was made.
    void expect_no_draw() { EXPECT_EQ(rng.randi(RNG::COMBAT), replay.randi(RNG::COMBAT)); }
};

// First seed whose first whole COMBAT roll satisfies pred.
template <class Pred> int64_t seed_with_first_roll(Pred pred) {
    // The probe is separate from the generators of the tests, so searching does not consume any of
    // their draws.
    RNG probe;
    for (int64_t seed = 1; seed < 100000; ++seed) {
        probe.set_seed(seed);
        // The draw must be the same call the evade and block rolls make, a whole number from 0 to
        // 99, or the seed found would not give the tested code that roll.
        if (pred(probe.randi_range(RNG::COMBAT, 0, 99))) return seed;
    }
    // No seed matched. Valid seeds start at 1, so callers can tell this apart with a check for
    // greater than 0.
    return -1;
}

// Equal dexterity of 50 on both sides gives 50 / 100, and half of that is the chance of 0.25.
TEST_F(HitCalcRolls, EvadeChanceAndRoll) {
    TargetHitReport report;
    const auto r = HitCalc::try_to_evade(rng, make_stats(0, 0, 50, 0, 0, 0), tags("damage, physical"),
                                         Dictionary(), make_stats(0, 0, 50, 0, 0, 0), Dictionary(),
                                         Dictionary(), false, true, keys::STR, skills, &report);
    const int64_t roll = replay.randi_range(RNG::COMBAT, 0, 99);
    EXPECT_DOUBLE_EQ(r.chance, 0.25);
    EXPECT_EQ(report.rolls.evade_roll, roll);
    // The comparison includes the chance itself, so rolls 0 to 25 succeed: 26 of the 100 possible
    // rolls.
    EXPECT_EQ(r.success, roll <= 25);
    EXPECT_EQ(report.evaded, r.success);
    EXPECT_DOUBLE_EQ(report.rolls.evade_chance, 0.25);
}

TEST_F(HitCalcRolls, EvadeModifiersAndCaps) {
    struct Case {
        const char* name;
        // Says whether the defender is a hero. A mob starts from half the hero chance, 0.125
        // instead of 0.25, and stops at 0.25 where a hero can reach 0.50.
        bool hero;
        const char* item;
        const char* status;
        const char* passive;
        const char* skill;
        const char* attack_tags;
        double expected;
    };
    // The attacker has dexterity 50 and magic 100, the defender dexterity 50. A magic hit is
    // weighed as 50 / (50 + 100); a mixed one uses the mean of 75, giving 50 / 125, or a chance of
    // 0.2.
    const std::vector<Case> cases = {
        {"hero base", true, "", "", "", "", "physical", 0.25},
        {"mob base", false, "", "", "", "", "physical", 0.125},
        {"evasion_up skill", true, "", "", "", "evasion_up:20", "physical", 0.30},
        {"evasion_up ignored on mobs", false, "", "", "", "evasion_up:20", "physical", 0.125},
        {"item evasion", true, "item_evasion_up:4", "", "", "", "physical", 0.30},
        {"evade_next passive", true, "", "", "evade_next", "", "physical", 0.50},
        {"mob never above 25", false, "", "evade_next", "", "", "physical", 0.25},
        {"oily", true, "", "oily", "", "", "physical", 0.20},
        // Magic hits weigh magic, mixed hits the mean of dexterity and magic.
        {"magic only", true, "", "", "", "", "magic", 50.0 / 150.0 * 0.5},
        {"mixed", true, "", "", "", "", "physical, magic", 50.0 / 125.0 * 0.5},
    };
    for (const Case& c : cases) {
        skills.skill_tags = tags(c.skill);
        // No report is passed here, so these calls also show that the report is optional.
        const auto r = HitCalc::try_to_evade(rng, make_stats(0, 0, 50, 100, 0, 0), tags(c.attack_tags),
                                             tags(c.item), make_stats(0, 0, 50, 0, 0, 0), tags(c.status),
                                             tags(c.passive), false, c.hero, "dex", skills);
        EXPECT_NEAR(r.chance, c.expected, 1e-12) << c.name;
        // One roll is due per row, whatever its modifiers are. The result is dropped because only
        // the count matters for the check after the loop.
        replay.randi_range(RNG::COMBAT, 0, 99);
    }
    expect_no_draw();
}

// A chance of -1 means that no roll took place, which differs from a chance of 0, where a roll is
// made and can still succeed. Truestrike stops the evade roll, unblockable the block roll, and a
// hit that is neither physical nor magic cannot turn critical.
TEST_F(HitCalcRolls, NoRollWithoutKindOrWithTruestrike) {
    TargetHitReport report;
    auto r = HitCalc::try_to_evade(rng, make_stats(0, 0, 50, 0, 0, 0), tags("damage, physical, truestrike"),
                                   Dictionary(), make_stats(0, 0, 50, 0, 0, 0), Dictionary(), Dictionary(),
                                   false, true, keys::DEX, skills, &report);
    EXPECT_FALSE(r.success);
    EXPECT_DOUBLE_EQ(r.chance, -1.0);
    EXPECT_EQ(report.rolls.evade_roll, -1);
    r = HitCalc::try_to_block(rng, make_stats(50, 0, 0, 0, 0, 0), tags("damage, physical, unblockable"),
                              Dictionary(), make_stats(0, 0, 0, 0, 50, 0), Dictionary(), Dictionary(), false,
                              true, keys::DEF, skills, &report);
    EXPECT_DOUBLE_EQ(r.chance, -1.0);
    EXPECT_EQ(report.rolls.block_roll, -1);
    EXPECT_FALSE(HitCalc::calculate_crit_chance(
        rng, make_stats(0, 0, 50, 0, 0, 0), make_stats(0, 0, 0, 0, 10, 10), tags("damage"), Dictionary(),
        Dictionary(), Dictionary(), true, false, 1.0, skills, &report));
    EXPECT_EQ(report.rolls.crit_roll, -1);
    EXPECT_DOUBLE_EQ(report.rolls.crit_chance, -1.0);
    // Covers all three calls at once: a single draw by any of them would have moved the first
    // generator ahead of the replay.
    expect_no_draw();
}

// Chances are compared inclusively, so a chance of 0 is not the same as impossible: a roll of 0
// still passes. Only the tags that prevent a roll rule the result out.
TEST(HitCalcEdge, ZeroChanceStillSucceedsOnRollZero) {
    CombatSkills skills;
    RNG rng;
    const int64_t seed = seed_with_first_roll([](int64_t roll) { return roll == 0; });
    ASSERT_GT(seed, 0);
    rng.set_seed(seed);
    const auto evade = HitCalc::try_to_evade(rng, make_stats(0, 0, 50, 0, 0, 0), tags("physical"),
                                             Dictionary(), make_stats(0, 0, 0, 0, 0, 0), Dictionary(),
                                             Dictionary(), false, true, keys::DEX, skills);
    EXPECT_DOUBLE_EQ(evade.chance, 0.0);
    EXPECT_TRUE(evade.success);
    // Seeding again makes the block call start on the same first roll of 0 that the evade call has
    // just used up.
    rng.set_seed(seed);
    const auto block = HitCalc::try_to_block(rng, make_stats(50, 0, 0, 0, 0, 0), tags("physical"),
                                             Dictionary(), make_stats(0, 0, 0, 0, 0, 0), Dictionary(),
                                             Dictionary(), false, true, keys::DEF, skills);
    EXPECT_DOUBLE_EQ(block.chance, 0.0);
    EXPECT_TRUE(block.success);

    // A wet attacker lowers the roll by 10: any first roll up to 10 evades at chance 0.
    const int64_t wet_seed = seed_with_first_roll([](int64_t roll) { return roll > 0 && roll <= 10; });
    ASSERT_GT(wet_seed, 0);
    rng.set_seed(wet_seed);
    TargetHitReport report;
    EXPECT_TRUE(HitCalc::try_to_evade(rng, make_stats(0, 0, 50, 0, 0, 0), tags("physical, wet_attacker"),
                                      Dictionary(), make_stats(0, 0, 0, 0, 0, 0), Dictionary(), Dictionary(),
                                      false, true, keys::DEX, skills, &report)
                    .success);
    // The report keeps the roll after the reduction. The raw roll was above 0 by choice of the
    // seed, so the success comes from the wet attacker and not from a natural 0.
    EXPECT_EQ(report.rolls.evade_roll, 0);
    // The first roll past the limit: 11 - 10 leaves 1, which is above the chance of 0.
    const int64_t dry_seed = seed_with_first_roll([](int64_t roll) { return roll == 11; });
    rng.set_seed(dry_seed);
    EXPECT_FALSE(HitCalc::try_to_evade(rng, make_stats(0, 0, 50, 0, 0, 0), tags("physical, wet_attacker"),
                                       Dictionary(), make_stats(0, 0, 0, 0, 0, 0), Dictionary(), Dictionary(),
                                       false, true, keys::DEX, skills)
                     .success);
}

// The base chance is defence / (attack + defence), halved for heroes and halved again for mobs: 10
// / 40 gives 0.125 and 0.0625. Surestrike then quarters it, while a matching shield adds a flat
// 0.25. For a mixed hit both sides use means, 30 against 20, so 20 / 50 x 0.5 + 0.25 = 0.45.
TEST_F(HitCalcRolls, BlockChanceTable) {
    struct Case {
        const char* name;
        bool hero;
        const char* attack_tags;
        const char* item;
        const char* status;
        const char* skill;
        // The character type of the defender. The def_block_chance skill counts only for the DEF
        // type, where a value of 100 doubles 0.125 to 0.25.
        const char* type;
        double expected;
    };
    // Physical: 30 str against 10 def gives a ratio of 0.25.
    const std::vector<Case> cases = {
        {"hero physical", true, "physical", "", "", "", keys::STR, 0.125},
        {"mob physical", false, "physical", "", "", "", keys::STR, 0.0625},
        {"deflect items and skill", true, "physical", "deflect_up:5", "", "phys_block_up:4", keys::STR,
         0.125 * 1.7},
        {"deflect ignored on mobs", false, "physical", "deflect_up:5", "", "phys_block_up:4", keys::STR,
         0.0625},
        {"physical shield", true, "physical", "", "physical_shield", "", keys::STR, 0.375},
        {"magic shield does not help a physical hit", true, "physical", "", "magic_shield", "", keys::STR,
         0.125},
        {"mixed gains one shield", true, "physical, magic", "", "physical_shield, magic_shield", "",
         keys::STR, 0.5 * 20.0 / 50.0 + 0.25},
        {"def type bonus", true, "physical", "", "", "def_block_chance:100", keys::DEF, 0.25},
        {"def bonus needs def type", true, "physical", "", "", "def_block_chance:100", keys::DEX, 0.125},
        {"surestrike", true, "physical, surestrike", "", "", "", keys::STR, 0.125 / 4.0},
        {"cap", true, "physical", "", "physical_shield, evade_next", "phys_block_up:400", keys::STR, 0.5},
        // Magic: 30 mag against 30 mdf.
        {"magic", true, "magic", "mag_deflect_up:2", "", "mag_block_chance:4", keys::STR, 0.5 * 1.4 * 0.5},
    };
    for (const Case& c : cases) {
        skills.skill_tags = tags(c.skill);
        TargetHitReport report;
        const auto r = HitCalc::try_to_block(rng, make_stats(30, 0, 0, 30, 0, 0), tags(c.attack_tags),
                                             tags(c.item), make_stats(0, 0, 0, 0, 10, 30), tags(c.status),
                                             Dictionary(), false, c.hero, c.type, skills, &report);
        // The chance is limited to 0.5 for heroes and 0.25 for mobs before the comparison, so the
        // cap row also accepts a returned value above 0.5.
        EXPECT_NEAR(std::min(r.chance, c.hero ? 0.5 : 0.25), c.expected, 1e-12) << c.name;
        const int64_t roll = replay.randi_range(RNG::COMBAT, 0, 99);
        EXPECT_EQ(report.rolls.block_roll, roll) << c.name;
        // The small tolerance keeps a roll that equals the chance on the passing side when the
        // multiplication by 100 lands just below the whole number.
        EXPECT_EQ(r.success, roll <= r.chance * 100.0 + 1e-9) << c.name;
    }
}

// The order of the steps decides the numbers. In the row of bonuses 18.75 is quartered to 4.6875,
// multiplied by 1.2 and 1.5 to 8.4375, and only then raised by a flat 3 to 11.4375. For the hero,
// 187.5 is first cut to 75 and crit_up adds its 20 afterwards, reaching 95.
TEST_F(HitCalcRolls, CritChanceTable) {
    struct Case {
        const char* name;
        bool hero_attacker;
        const char* attack_tags;
        const char* defender_status;
        const char* defender_items;
        const char* active;
        double crit_mult;
        double expected; // -1: decided without a roll
        bool decided;
    };
    // Precision 30 dex against 10 def: 30 / 40 x 25 = 18.75.
    const std::vector<Case> cases = {
        {"base", false, "physical", "", "", "", 1.0, 0.1875, false},
        {"crit_mult", false, "physical", "", "", "", 2.0, 0.375, false},
        {"mob cap 50", false, "physical", "", "", "", 10.0, 0.50, false},
        {"hero cap 75 then crit_up to 95", true, "physical, crit_up", "", "", "", 10.0, 0.95, false},
        {"crit_str uses strength", false, "physical, crit_str", "", "", "", 1.0, 10.0 / 20.0 * 0.25, false},
        {"magic uses mdf", false, "magic", "", "", "", 1.0, 30.0 / 60.0 * 0.25, false},
        {"bonuses in order", false, "physical, surestrike, critical_up:4, dex_cit_chance:50, aura_crit_up:3",
         "", "", "", 1.0, (18.75 / 4.0 * 1.2 * 1.5 + 3.0) / 100.0, false},
        {"gamblers fallacy", true, "physical", "", "", "mod_gamblers_fallacy", 1.0, 0.1875 * 0.5, false},
        {"gamblers fallacy only for heroes", false, "physical", "", "", "mod_gamblers_fallacy", 1.0, 0.1875,
         false},
        {"item_reduce_crit", false, "physical", "", "item_reduce_crit:50", "", 1.0, 0.1875 * 0.5, false},
        {"item_reduce_crit floor", false, "physical", "", "item_reduce_crit:500", "", 1.0, 0.1875 * 0.01,
         false},
    };
    for (const Case& c : cases) {
        skills.active_skill_tags = tags(c.active);
        TargetHitReport report;
        const bool crit = HitCalc::calculate_crit_chance(
            rng, make_stats(10, 0, 30, 30, 0, 0), make_stats(0, 0, 0, 0, 10, 30), tags(c.attack_tags),
            tags(c.defender_status), Dictionary(), tags(c.defender_items), c.hero_attacker, false,
            c.crit_mult, skills, &report);
        EXPECT_NEAR(report.rolls.crit_chance, c.expected, 1e-12) << c.name;
        // Unlike evade and block, the critical roll is a fractional draw from 0 to 99. Replaying
        // it as a whole number would be a different kind of draw.
        const double roll = replay.randf_range(RNG::COMBAT, 0.0, 99.0);
        // The report holds only the whole part, while the decision uses the full value: a roll of
        // 18.9 is reported as 18 but fails against a chance of 18.75.
        EXPECT_EQ(report.rolls.crit_roll, static_cast<int64_t>(std::floor(roll))) << c.name;
        EXPECT_EQ(crit, roll <= report.rolls.crit_chance * 100.0 + 1e-9) << c.name;
    }
}

// Some tags settle the matter before any draw, and the ones that forbid a critical hit win over
// the ones that force it: no_crit and key_unlucky beat auto_crit, and indomitable beats
// off_balance. A forced critical hit does not even need a physical or magic tag.
TEST_F(HitCalcRolls, CritDecidedWithoutRoll) {
    struct Case {
        const char* name;
        bool hero_attacker;
        const char* attack_tags;
        const char* status;
        const char* passive;
        const char* active;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"no_crit", false, "physical, no_crit, auto_crit", "", "", "", false},
        {"key_unlucky hero", true, "physical, auto_crit", "", "", "key_unlucky", false},
        {"indomitable", false, "physical", "off_balance", "indomitable", "", false},
        {"auto_crit", false, "physical, auto_crit", "", "", "", true},
        {"off_balance", false, "physical", "off_balance", "", "", true},
        {"auto_crit without kind", false, "auto_crit", "", "", "", true},
    };
    for (const Case& c : cases) {
        skills.active_skill_tags = tags(c.active);
        TargetHitReport report;
        EXPECT_EQ(HitCalc::calculate_crit_chance(rng, make_stats(0, 0, 30, 0, 0, 0),
                                                 make_stats(0, 0, 0, 0, 10, 10), tags(c.attack_tags),
                                                 tags(c.status), tags(c.passive), Dictionary(),
                                                 c.hero_attacker, false, 1.0, skills, &report),
                  c.expected)
            << c.name;
        EXPECT_EQ(report.crit, c.expected) << c.name;
        EXPECT_EQ(report.rolls.crit_roll, -1) << c.name;
    }
    // key_unlucky only stops heroes.
    skills.active_skill_tags = tags("key_unlucky");
    // The attacker is a mob here, so key_unlucky is ignored and auto_crit applies. Empty stats do
    // no harm, since nothing has to be computed from them.
    EXPECT_TRUE(HitCalc::calculate_crit_chance(rng, Dictionary(), Dictionary(), tags("physical, auto_crit"),
                                               Dictionary(), Dictionary(), Dictionary(), false, false, 1.0,
                                               skills));
    expect_no_draw();
}

} // namespace
} // namespace game
