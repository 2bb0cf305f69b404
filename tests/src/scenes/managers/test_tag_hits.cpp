// The tag rules of a hit: the damage pass, the charge factors, temporary stats and their breakdown.
#include "tag_rules_fixture.h"

namespace game::testing {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

class TagHitsTest : public TagRulesTest {};

// --- the damage pass -----------------------------------------------------------------------------

TEST_F(TagHitsTest, DamagePassStepsGiveTheirAmounts) {
    enum Sender { NONE, HERO, MOB };
    struct Row {
        const char* what;
        Character::Kind target_kind;
        double max, current;
        bool boss, final_boss, sidekick;
        Dictionary passive, status, items, attack;
        Sender sender;
        double amount, mult;
        int64_t bosses;   // active normal bosses
        int64_t skeletons; // other active skeletons
        double expected;
    };
    const Dictionary none;
    const Row rows[] = {
        {"1 attacker multiplier", Character::Kind::MOB, 100, 100, false, false, false, none, none, none,
         tags({{"damage", 1}}), MOB, 10, 1.5, 0, 0, 15},
        {"2 demi damage on a mob at 300", Character::Kind::MOB, 400, 300, false, false, false, none, none, none,
         tags({{"damage", 1}, {"demi_damage", 1}}), MOB, 7, 1, 0, 0, 150},
        {"2 demi damage on the final boss at 900", Character::Kind::MOB, 1000, 900, true, true, false, none, none,
         none, tags({{"damage", 1}, {"demi_damage", 1}}), MOB, 7, 1, 0, 0, 90},
        {"2 instant death on a sidekick", Character::Kind::MOB, 1000, 1000, true, false, true, none, none, none,
         tags({{"damage", 1}, {"instant_death", 1}}), MOB, 7, 1, 0, 0, 500},
        {"2 instant death on the final boss", Character::Kind::MOB, 1000, 1000, true, true, false, none, none, none,
         tags({{"damage", 1}, {"instant_death", 1}}), MOB, 7, 1, 0, 0, 125},
        {"3 weak 0.5 changes nothing", Character::Kind::MOB, 100, 100, false, false, false, none, none, none,
         tags({{"damage", 1}, {"weak", 0.5}}), MOB, 10, 1, 0, 0, 10},
        {"3 weak 2 halves a heal too", Character::Kind::MOB, 100, 50, false, false, false, none, none, none,
         tags({{"heal", 1}, {"weak", 2}}), MOB, 10, 1, 0, 0, 5},
        {"9 mark boost 20 on marked", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{"marked", 3}}), none, tags({{"damage", 1}, {"mark_boost", 20}}), MOB, 100, 1, 0, 0, 145},
        {"9 runic and marked count once", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{"marked", 3}, {"runic_mark", 3}}), none, tags({{"damage", 1}}), MOB, 100, 1, 0, 0, 135},
        {"12 honour of a duel against a mob", Character::Kind::MOB, 1000, 1000, false, false, false, none, none,
         none, tags({{"damage", 1}, {"dueling_intensity", 4}, {"extra_honor", 1}, {"super_honor", 1}}), MOB, 100, 1,
         0, 0, 132},
        {"16 a lone boss shield takes more", Character::Kind::MOB, 1000, 1000, true, false, false,
         tags({{"boss_shield", 1}}), none, none, tags({{"damage", 1}}), MOB, 100, 1, 1, 0, 125},
        {"16 two bosses shield each other", Character::Kind::MOB, 1000, 1000, true, false, false,
         tags({{"boss_shield", 1}}), none, none, tags({{"damage", 1}}), MOB, 100, 1, 2, 0, 60},
        {"16 skeleton shield stops at a half", Character::Kind::MOB, 1000, 1000, false, false, false,
         tags({{"skeleton_shield", 1}}), none, none, tags({{"damage", 1}}), MOB, 100, 1, 0, 20, 50},
        {"16 intangible halves physical hits", Character::Kind::MOB, 1000, 1000, false, false, false,
         tags({{"intangible", 1}}), none, none, tags({{"damage", 1}, {"physical", 1}}), MOB, 100, 1, 0, 0, 50},
        {"20 an invulnerable target takes nothing", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{"invulnerable", 3}, {"shield", -1}}), none, tags({{"damage", 1}}), MOB, 100, 1, 0, 0, 0},
        {"20 deflected missiles", Character::Kind::MOB, 1000, 1000, false, false, false,
         tags({{"deflect_missiles", 1}}), none, none, tags({{"damage", 1}, {"ranged", 1}, {"physical", 1}}), MOB,
         100, 1, 0, 0, 0},
        {"21-23 a heal ignores marks and shields", Character::Kind::MOB, 1000, 500, false, false, false, none,
         tags({{"marked", 3}, {"shield", -1}}), tags({{"idol_of_glass", 2}}), tags({{"heal", 1}, {"strong", 2}}),
         MOB, 50, 1, 0, 0, 100},
        {"22 doom cuts healing", Character::Kind::MOB, 1000, 500, false, false, false, none, tags({{"doom", 3}}),
         none, tags({{"heal", 1}}), MOB, 100, 1, 0, 0, 75},
        {"24 demi heal", Character::Kind::MOB, 1000, 500, false, false, false, none, none, none,
         tags({{"heal", 1}, {"demi_heal", 1}}), MOB, 3, 1, 0, 0, 500},
        {"27 halves round away from zero", Character::Kind::MOB, 1000, 1000, false, false, false, none, none, none,
         tags({{"damage", 1}}), NONE, 2.5, 1, 0, 0, 3},
        {"27 and the rest to the nearest", Character::Kind::MOB, 1000, 1000, false, false, false, none, none, none,
         tags({{"damage", 1}}), NONE, 3.49, 1, 0, 0, 3},
        {"7 idols of glass on both sides", Character::Kind::MOB, 1000, 1000, false, false, false, none, none,
         tags({{"idol_of_glass", 1}}), tags({{"damage", 1}, {"idol_of_glass", 1}}), MOB, 100, 1, 0, 0, 225},
        {"10 healthy hurter above half", Character::Kind::MOB, 1000, 600, false, false, false, none, none, none,
         tags({{"damage", 1}, {"healthy_hurter", 1}}), MOB, 100, 1, 0, 0, 125},
        {"14 bring low adds a tenth of the health", Character::Kind::MOB, 1000, 500, false, false, false, none,
         none, none, tags({{"damage", 1}, {"bring_low", 1}}), MOB, 100, 1, 0, 0, 150},
        {"8 a rooted single target", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{"rooted", 3}}), none, tags({{"damage", 1}}), MOB, 100, 1, 0, 0, 120},
        {"8 not on an area hit", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{"rooted", 3}}), none, tags({{"damage", 1}, {"aoe", 1}}), MOB, 100, 1, 0, 0, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* target = real_unit(r.target_kind, r.max);
        target->current_health = r.current;
        target->is_boss = r.boss;
        target->is_final_boss = r.final_boss;
        target->sidekick = r.sidekick;
        tags_director->normal_bosses = r.bosses;
        tags_director->skeletons = r.skeletons;
        Character* sender = r.sender == NONE ? nullptr
                                             : real_unit(r.sender == HERO ? Character::Kind::HERO : Character::Kind::MOB);
        const Dictionary status = r.status.duplicate();
        const CombatUnit::DamageTagResult result = rules(target).check_damage_tags(
            r.passive, status, r.attack, r.items, r.amount, r.mult, sender, sender != nullptr, Dictionary());
        EXPECT_DOUBLE_EQ(result.amount, r.expected);
    }
}

TEST_F(TagHitsTest, ShieldsAreUsedUpOneAtATimeAndDuelsAndDivineShields) {
    Character* target = real_unit(Character::Kind::HERO, 1000.0);
    Character* mob = real_unit(Character::Kind::MOB);
    const Dictionary hit = tags({{"damage", 1}});
    auto result = rules(target).check_damage_tags(Dictionary(), tags({{"ice_shield", -1}, {"shield", -1}}), hit,
                                                  Dictionary(), 100, 1, mob, true, Dictionary());
    EXPECT_EQ(result.amount, 0.0);
    EXPECT_FALSE(result.status.has(StringName("ice_shield")));
    EXPECT_TRUE(result.status.has(StringName("shield")));

    // Anyone but the duelling target's own opponent deals nothing.
    Character* opponent = real_unit(Character::Kind::MOB);
    target->current_target = engine::WeakRef<Character>(opponent);
    result = rules(target).check_damage_tags(Dictionary(), tags({{"duel", 3}}), hit, Dictionary(), 100, 1, mob, true,
                                             Dictionary());
    EXPECT_EQ(result.amount, 0.0);
    result = rules(target).check_damage_tags(Dictionary(), tags({{"duel", 3}}), hit, Dictionary(), 100, 1, opponent,
                                             true, Dictionary());
    EXPECT_EQ(result.amount, 100.0);

    // A heal that overfills a unit, even at full health, grants a permanent shield.
    result = rules(target).check_damage_tags(Dictionary(), Dictionary(), tags({{"heal", 1}, {"divine_shield", 1}}),
                                             Dictionary(), 10, 1, mob, true, Dictionary());
    EXPECT_EQ(result.status.get(StringName("shield")).as_int(), -1);
    EXPECT_EQ(special(mob, "shields_granted"), 1.0);
}

TEST_F(TagHitsTest, ThornsStrikeBackFromTheAmountBeforeShields) {
    // A shielded hero with thorns still hurts its attacker, and the hit itself comes to 0.
    Character* hero = real_unit(Character::Kind::HERO, 1000.0);
    Character* mob = real_unit(Character::Kind::MOB, 100.0);
    mob->current_health = 10.0;
    auto result = rules(hero).check_damage_tags(tags({{"thorns", 15}}), tags({{"shield", -1}}), tags({{"damage", 1}}),
                                                Dictionary(), 100, 1, mob, true, Dictionary());
    EXPECT_EQ(result.amount, 0.0);
    EXPECT_EQ(mob->current_health, 0.0);
    EXPECT_EQ(special(hero, "thorns_damage"), 10.0);
    EXPECT_EQ(stat(hero, "damage_dealt"), 10.0);
    // An invulnerable target deals no thorns.
    Character* other = real_unit(Character::Kind::MOB, 100.0);
    rules(hero).check_damage_tags(tags({{"thorns", 15}, {"invulnerable", 1}}), Dictionary(), tags({{"damage", 1}}),
                                  Dictionary(), 100, 1, other, true, Dictionary());
    EXPECT_EQ(other->current_health, 100.0);
    // Thorns need one hero and one mob.
    Character* ally = real_unit(Character::Kind::HERO, 100.0);
    rules(hero).check_damage_tags(tags({{"thorns", 15}}), Dictionary(), tags({{"damage", 1}}), Dictionary(), 100, 1,
                                  ally, true, Dictionary());
    EXPECT_EQ(ally->current_health, 100.0);
}

TEST_F(TagHitsTest, DamagePassDrawsOnlyWhereItsStepsRoll) {
    Character* target = real_unit(Character::Kind::MOB, 1000.0);
    Character* hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    struct Row {
        const char* what;
        Character* sender;
        Dictionary status, passive, attack;
        int64_t draws;
    };
    const Row rows[] = {
        {"a hero-sourced hit always rolls for double damage", hero, {}, {}, tags({{"damage", 1}}), 1},
        {"a mob-sourced hit does not", mob, {}, {}, tags({{"damage", 1}}), 0},
        {"a hero-sourced heal does not", hero, {}, {}, tags({{"heal", 1}}), 0},
        {"coin charm, fear and fire shields, moneybags", mob, tags({{"fear_shield", 3}, {"fire_shield", 3}}),
         tags({{"moneybags", 1}, {"small_moneybags", 1}}), tags({{"damage", 1}, {"drop_coins_charm", 1}}), 5},
        {"the ice shield rolls for the frozen sender", mob, tags({{"ice_shield", -1}}), {}, tags({{"damage", 1}}), 1},
        {"no reactive shield without a sender", nullptr, tags({{"fear_shield", 3}, {"ice_shield", -1}}), {},
         tags({{"damage", 1}}), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reseed(SEED);
        rules(target).check_damage_tags(r.passive, r.status.duplicate(), r.attack, Dictionary(), 10, 1, r.sender,
                                        r.sender != nullptr, Dictionary());
        EXPECT_EQ(draws(), r.draws);
    }
}

// --- charge speed --------------------------------------------------------------------------------

TEST_F(TagHitsTest, ChargeFactorsAgreeLiveAndOnTheSheet) {
    struct Row {
        int number;
        bool hero;
        const char* type;
        int64_t row;
        Dictionary passive, status, items, skills;
        double difficulty;
        int64_t ammunition;
        double factor;
        const char* reason;
    };
    const Dictionary none;
    const Row rows[] = {
        {1, true, "str", 1, none, none, none, tags({{"action_speed_up", 50}}), 0, 1, 1.1, "Skill: Action Charge Up"},
        {2, true, "str", 1, none, none, none, tags({{"mod_tradeoff", 20}}), 0, 1, 0.8, "Skill: Tradeoff"},
        {3, true, "str", 0, none, none, none, none, 0, 1, 0.9, "In Back Row"},
        {4, true, "dex", 0, none, none, none, tags({{"dex_speed", 30}}), 0, 1, 1.3, "Skill: Nimble"},
        {5, true, "mag", 1, none, none, none, tags({{"mag_speed_boost", 25}}), 0, 1, 1.25, "Skill: Rapid Casting"},
        {6, false, "str", 1, none, none, none, none, 25, 1, 2.0, "Difficulty Scaling"},
        {7, false, "str", 1, none, tags({{"parry_stance", 3}}), none, none, 0, 1, 0.25, "Status: Parry Stance"},
        {8, false, "str", 1, none, tags({{"aura_speed", 1}}), tags({{"item_auras", 1}}), none, 0, 1, 1.125,
         "Status: Aura Speed"},
        {9, false, "str", 1, none, none, tags({{"speed_up", 2}}), none, 0, 1, 1.1, "Item: Boots of Speed"},
        {10, false, "str", 1, tags({{"haste", 1}}), none, none, none, 0, 1, 2.0, "Haste"},
        {11, false, "str", 1, none, tags({{"super_haste", 3}}), none, none, 0, 1, 5.0, "Super Haste"},
        {12, false, "str", 1, none, tags({{"buff", 3}}), none, none, 0, 1, 1.1, "Buff"},
        {13, false, "str", 1, none, tags({{"slow", 3}}), none, none, 0, 1, 0.5, "SLOW_STATUS"},
        {14, false, "str", 1, none, tags({{"reloading", -1}}), none, none, 0, 0, 0.3, "Reloading"},
        {15, false, "str", 1, tags({{"ammo", 3}}), none, none, none, 0, 1, 5.0, "Ammo Left: 3"},
        {16, false, "str", 1, none, tags({{"stun", 3}, {"haste", 3}}), none, none, 0, 1, 0.0, "Stunned or Frozen"},
    };
    constexpr double BASE = 2.0, SCALE = 1.5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        Character* unit = real_unit(r.hero ? Character::Kind::HERO : Character::Kind::MOB);
        unit->chara_type = r.type;
        unit->row = r.row;
        unit->ammunition = r.ammunition;
        tags_director->front_empty = false;
        gm->active_skill_tags = r.skills;
        gm->difficulty_mod = r.difficulty;
        const double live = rules(unit).check_charge_tags(r.passive, r.status, r.items, BASE, SCALE);
        EXPECT_NEAR(live, BASE * SCALE * r.factor, 1e-9);
        Dictionary sheet{{StringName("str"), Dictionary()}};
        const double total = rules(unit).check_charge_tags(r.passive, r.status, r.items, BASE, SCALE, &sheet);
        EXPECT_NEAR(total, BASE * r.factor, 1e-9);
        const Dictionary entry = sheet.get(StringName("charge_speed")).as_dictionary();
        EXPECT_EQ(num(entry, "base"), BASE);
        EXPECT_NEAR(num(entry, "total"), total, 1e-9);
        const Array lines = entry.get(StringName("lines")).as_array();
        ASSERT_GE(lines.size(), 1);
        const Dictionary last = lines.get(lines.size() - 1).as_dictionary();
        EXPECT_EQ(last.get(StringName("reason")).as_string(), r.reason);
        if (r.number != 16) {
            EXPECT_NEAR(num(last, "delta"), BASE * r.factor - BASE, 1e-9);
        }
    }
    // Once the front row is empty a back-row hero charges at full speed; a dex hero never loses speed.
    gm->active_skill_tags = Dictionary();
    tags_director->front_empty = true;
    Character* back = real_unit(Character::Kind::HERO);
    back->row = 0;
    EXPECT_DOUBLE_EQ(rules(back).check_charge_tags(Dictionary(), Dictionary(), Dictionary(), 1.0, 1.0), 1.0);
    // A stunned unit's last line takes back all of the speed before it.
    Character* stunned = real_unit(Character::Kind::MOB);
    Dictionary sheet{{StringName("str"), Dictionary()}};
    rules(stunned).check_charge_tags(Dictionary(), tags({{"frozen", 3}, {"super_haste", 3}}), Dictionary(), 1.0, 1.0,
                                     &sheet);
    const Array lines = sheet.get(StringName("charge_speed")).as_dictionary().get(StringName("lines")).as_array();
    EXPECT_DOUBLE_EQ(num(lines.get(lines.size() - 1).as_dictionary(), "delta"), -5.0);
    // Haste, super haste and slow together.
    EXPECT_DOUBLE_EQ(rules(stunned).check_charge_tags(Dictionary(), tags({{"haste", 3}, {"super_haste", 3}, {"slow", 3}}),
                                                      Dictionary(), 1.0, 1.0),
                     5.0);
}

// --- temporary stats ------------------------------------------------------------------------------

Dictionary six(double v) {
    return tags({{"str", v}, {"con", v}, {"dex", v}, {"mag", v}, {"def", v}, {"mdf", v}});
}

TEST_F(TagHitsTest, TemporaryStatsRowsGiveTheirValues) {
    struct Row {
        const char* what;
        bool hero;
        const char* type;
        bool boss, final_boss;
        Dictionary status, passive, items, skills;
        double difficulty;
        int64_t mode;
        bool evolved, ascended, ultimate;
        Dictionary hero_items;
        // str, con, dex, mag, def, mdf from 10 each
        std::array<double, 6> expected;
    };
    const Dictionary none;
    const Row rows[] = {
        {"P1 strength with mastery", true, "str", false, false, none, none, none,
         tags({{"boost_str", 20}, {"key_str_mastery", 10}}), 0, 0, false, false, false, none, {14, 10, 10, 10, 10, 10}},
        {"P7 battle hardened", true, "str", false, false, none, none, none,
         tags({{"boost_str", 50}, {"key_battle_hardened", 20}}), 0, 0, false, false, false, none,
         {15, 10, 10, 10, 13, 13}},
        {"P8 raises con too", true, "dex", false, false, none, none, none, tags({{"all_stats_up", 10}}), 0, 0, false,
         false, false, none, {11, 11, 11, 11, 11, 11}},
        {"P10 a mob at difficulty 5", false, "str", false, false, none, none, none, none, 5, 0, false, false, false,
         none, {16, 16, 16, 16, 16, 16}},
        {"P10 a boss", false, "str", true, false, none, none, none, none, 5, 0, false, false, false, none,
         {22, 22, 22, 22, 22, 22}},
        {"P10 the final boss in battle mode", false, "str", true, true, none, none, none, none, 5, 0, false, false,
         false, none, {19, 19, 19, 19, 19, 19}},
        {"P10 the final boss in an adventure", false, "str", true, true, none, none, none, none, 5, 2, false, false,
         false, none, {25, 25, 25, 25, 25, 25}},
        {"P10 learning idols among the heroes", false, "str", false, false, none, none, none, none, 5, 0, false, false,
         false, tags({{"idol_of_learning", 3}}), {14, 14, 14, 14, 14, 14}},
        {"P10 difficulty 0 weakens", false, "str", false, false, none, none, none, none, 0, 0, false, false, false, none,
         {9, 9, 9, 9, 9, 9}},
        {"A1 ascended", true, "str", false, false, none, none, none, none, 0, 0, false, true, false, none,
         {14, 11, 11, 11, 11, 11}},
        {"A12 champion on a defender rounds up", true, "def", false, false, none, none, tags({{"idol_of_the_champion", 1}}),
         none, 0, 0, false, false, false, none, {10, 10, 10, 10, 13, 13}},
        {"A12 champion on another type", true, "heal", false, false, none, none,
         tags({{"idol_of_the_champion", 1}}), none, 0, 0, false, false, false, none, {10, 10, 10, 10, 10, 10}},
        {"A34 and A36 buff and haste", true, "dex", false, false, tags({{"buff", 3}, {"haste", 3}}), none, none, none,
         0, 0, false, false, false, none, {13, 10, 16, 13, 13, 13}},
        {"A47 one armor break", true, "str", false, false, tags({{"armor_break", -1}, {"armor_break_stacks", 1}}),
         none, none, none, 0, 0, false, false, false, none, {10, 10, 10, 10, 9, 10}},
        {"A47 seven armor breaks", true, "str", false, false, tags({{"armor_break", -1}, {"armor_break_stacks", 7}}),
         none, none, none, 0, 0, false, false, false, none, {10, 10, 10, 10, 5, 10}},
        {"A27 a passive super vengeance", true, "str", false, false, none, tags({{"super_vengeance", 1}}), none, none,
         0, 0, false, false, false, none, {20, 10, 20, 20, 20, 20}},
        {"A29 dueling doubled in an ultimate", true, "str", false, false,
         tags({{"dueling", -1}, {"dueling_intensity", 2}}), none, none, none, 0, 0, false, false, true, none,
         {28, 10, 28, 28, 28, 28}},
        {"A44 doubled defence", true, "str", false, false, tags({{"double_def", 3}}), none, none, none, 0, 0, false,
         false, false, none, {10, 10, 10, 10, 20, 20}},
        {"A20 and A39 item and status def_up", true, "str", false, false, tags({{"def_up", 3}}), none,
         tags({{"def_up", 1}}), none, 0, 0, false, false, false, none, {10, 10, 10, 10, 14, 10}},
        {"frozen", true, "str", false, false, tags({{"frozen", 3}, {"haste", 3}}), none, none, none, 0, 0, false, false,
         false, none, {10, 10, 0, 10, 10, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(r.hero ? Character::Kind::HERO : Character::Kind::MOB);
        unit->chara_type = r.type;
        unit->is_boss = r.boss;
        unit->is_final_boss = r.final_boss;
        unit->scaling_array = Array{3, 0, 0, 0, 0, 0};
        gm->active_skill_tags = r.skills;
        gm->difficulty_mod = r.difficulty;
        gm->game_mode = static_cast<GameManager::GameMode>(r.mode);
        tags_director->hero_scope_items = r.hero_items;
        const Dictionary out = rules(unit).get_temp_stats(six(10), r.status, r.passive, r.items, 0, r.evolved,
                                                          r.ascended, r.ultimate, false);
        const Dictionary stats = out.get(StringName("stats")).as_dictionary();
        const char* keys[] = {"str", "con", "dex", "mag", "def", "mdf"};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(num(stats, keys[i]), r.expected[i]) << keys[i];
        EXPECT_TRUE(out.get(StringName("breakdown")).as_dictionary().is_empty());
        // The sheet's pass gives the same values.
        const Dictionary sheet = rules(unit).get_temp_stats(six(10), r.status, r.passive, r.items, 0, r.evolved,
                                                            r.ascended, r.ultimate, true);
        const Dictionary record = sheet.get(StringName("breakdown")).as_dictionary();
        for (size_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(num(record.get(StringName(keys[i])).as_dictionary(), "total"), r.expected[i]) << keys[i];
    }
}

TEST_F(TagHitsTest, BreakdownLinesNameTheirReasons) {
    Character* unit = real_unit(Character::Kind::HERO);
    unit->chara_type = "dex";
    unit->scaling_array = Array{3, 0, 0, 0, 0, 0};
    gm->active_skill_tags = tags({{"boost_str", 20}, {"key_str_mastery", 10}});
    const Dictionary record = rules(unit)
                                  .get_temp_stats(six(10), tags({{"buff", 3}, {"haste", 3}, {"frozen", 2}}),
                                                  Dictionary(), Dictionary(), 0, true, false, false, true)
                                  .get(StringName("breakdown"))
                                  .as_dictionary();
    auto lines_of = [&](const char* stat) {
        std::vector<std::pair<std::string, double>> out;
        const Array lines = record.get(StringName(stat)).as_dictionary().get(StringName("lines")).as_array();
        for (int64_t i = 0; i < lines.size(); ++i) {
            const Dictionary line = lines.get(i).as_dictionary();
            out.emplace_back(line.get(StringName("reason")).as_string(), num(line, "delta"));
        }
        return out;
    };
    using Lines = std::vector<std::pair<std::string, double>>;
    auto expect_lines = [&](const char* stat, const Lines& expected) {
        SCOPED_TRACE(stat);
        const Lines got = lines_of(stat);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, expected[i].first);
            EXPECT_NEAR(got[i].second, expected[i].second, 1e-9);
        }
    };
    // The pre-pass line carries its unrounded change; each later line is measured against the base
    // after the pre-pass (14) and rounded.
    expect_lines("str", {{"Skill: Improved Strength", 4.0}, {"Synergy Scaling", 2.0}, {"Status: Temp Stat Buff", 4.0}});
    // A grade-0 stat gets no synergy line; the frozen line takes back the whole value.
    expect_lines("dex", {{"Status: Temp Stat Buff", 3.0}, {"Status: Haste", 3.0}, {"Status: Frozen", -16.0}});
    EXPECT_EQ(num(record.get(StringName("dex")).as_dictionary(), "total"), 0.0);
    EXPECT_EQ(num(record.get(StringName("str")).as_dictionary(), "base"), 10.0);
}

TEST_F(TagHitsTest, MaximumHealthAdjustments) {
    struct Row {
        const char* what;
        Dictionary items, passive;
        double base;
        bool evolved, ascended;
        double max_hp, total;
    };
    const Row rows[] = {
        {"ascended with a ring of health", tags({{"hp_up", 2}}), {}, 100, false, true, 240, 240},
        {"ascended and evolved take only the ascension", {}, {}, 100, true, true, 200, 200},
        {"evolved", {}, {}, 100, true, false, 125, 125},
        {"a summon keeps a fraction on the sheet", {}, tags({{"summoned", 1}}), 101, false, false, 66, 65.65},
        {"idol of giants rounds up", tags({{"idol_of_giants", 1}}), {}, 101, false, false, 132, 132},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(Character::Kind::HERO);
        EXPECT_DOUBLE_EQ(num(rules(unit).get_health_adjustments(r.items, r.passive, r.base, r.evolved, r.ascended),
                             "max_hp"),
                         r.max_hp);
        Dictionary record{{StringName("str"), Dictionary()}};
        const Dictionary out =
            rules(unit).get_health_adjustments(r.items, r.passive, r.base, r.evolved, r.ascended, &record);
        EXPECT_DOUBLE_EQ(num(out, "max_hp"), r.max_hp);
        EXPECT_NEAR(num(record.get(StringName("hp")).as_dictionary(), "total"), r.total, 1e-9);
    }
    Character* unit = real_unit(Character::Kind::HERO);
    gm->active_skill_tags = tags({{"str_double_damage", 50}});
    EXPECT_EQ(rules(unit).get_skill_percentage("str_double_damage", "str", "dex"), 0.0);
    EXPECT_EQ(rules(unit).get_skill_percentage("str_double_damage", "str", "str"), 0.5);
    EXPECT_EQ(rules(unit).get_skill_percentage("str_double_damage"), 0.5);
}

} // namespace
} // namespace game::testing
