// The snapshot tag rules: what a damage or targeted check makes of one snapshot, with its drawn rolls,
// and the places where these rules knowingly differ from the live passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "scenes/managers/combat_tag_rules.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

using Entries = std::initializer_list<std::pair<Variant, Variant>>;

// Builds one snapshot or nested tag dictionary from braced pairs, so the tables below can write a
// whole input as a single expression. Nested dictionaries need their own call to it.
Dictionary dict(Entries e) {
    return Dictionary(e);
}

// The record types, in order.
std::vector<std::string> types(const Dictionary& out) {
    // The order is part of the result: a test that compares this list with an exact one checks the
    // sequence of records, and also that no further record was made.
    std::vector<std::string> t;
    const Array effects = out.get("effects").as_array();
    for (int64_t i = 0; i < effects.size(); ++i)
        t.push_back(effects[i].as_dictionary().get("type").as_string());
    return t;
}

// The records of one type.
std::vector<Dictionary> of_type(const Dictionary& out, const std::string& type) {
    // Keeps the order the records have in effects, and gives an empty vector when none match.
    // Index zero is therefore only valid once the record is known to exist, which is why several
    // tests assert the size first.
    std::vector<Dictionary> found;
    const Array effects = out.get("effects").as_array();
    for (int64_t i = 0; i < effects.size(); ++i) {
        const Dictionary r = effects[i].as_dictionary();
        if (r.get("type").as_string() == type) found.push_back(r);
    }
    return found;
}

// Every key the rules read is missing here, so this pins the defaults: no missing key may produce
// damage, a status or a record. It also pins the shape of the answer, since callers can read these
// output keys without testing for them first.
TEST(CombatTagRulesTest, AnEmptySnapshotGivesNothing) {
    const Dictionary d = CombatTagRules::check_damage_tags_data(Dictionary());
    EXPECT_EQ(d.get("damage").as_float(), 0.0);
    EXPECT_TRUE(d.get("status_tags").as_dictionary().is_empty());
    EXPECT_TRUE(d.get("effects").as_array().is_empty());

    const Dictionary t = CombatTagRules::check_targeted_tags_data(Dictionary());
    // The targeted check reports a flag where the damage check reports an amount; with no incoming
    // tags it must stay false, and the text must be an empty string.
    EXPECT_FALSE(t.get("has_damage").as_bool());
    EXPECT_EQ(t.get("special_text").as_string(), "");
    EXPECT_TRUE(t.get("status_tags").as_dictionary().is_empty());
    EXPECT_TRUE(t.get("effects").as_array().is_empty());
}

// Each row sets only the keys its own step needs, so the other steps stay neutral and the expected
// amount shows that one step. A change to a default would shift many rows at once, while a change
// to one factor should shift only the rows that use it.
TEST(CombatTagRulesTest, DamageStepsGiveTheirFactors) {
    // One row: a label for the failure message, the snapshot, and the damage expected after the
    // steps and the final rounding.
    struct Case {
        const char* what;
        Dictionary input;
        double damage;
    };
    // Some rows replace the incoming amount instead of scaling it. Demi damage turns 7 into half
    // of the current health, 300 to 150, but into a tenth for the final boss, 900 to 90, even
    // though the boss flag is set too. Instant death on a sidekick gives half of the maximum
    // health, 1000 to 500, and demi heal likewise 300 to 150. The skeleton shield takes 4 points
    // in 100 per skeleton: five leave 80 and twenty leave 20, so no upper limit applies within
    // that range.
    const std::vector<Case> cases = {
        {"weak below one leaves it", dict({{"damage", 100.0}, {"attack_tags", dict({{"weak", 0.5}})}}),
         100.0},
        {"weak 2 halves", dict({{"damage", 100.0}, {"attack_tags", dict({{"weak", 2}})}}), 50.0},
        {"weak halves a heal too",
         dict({{"damage", 100.0}, {"attack_tags", dict({{"weak", 2}, {"heal", 1}})}}), 50.0},
        {"demi damage on a mob",
         dict({{"damage", 7.0},
               {"target_current_health", 300.0},
               {"attack_tags", dict({{"demi_damage", 1}})}}),
         150.0},
        {"demi damage on the final boss",
         dict({{"damage", 7.0},
               {"target_current_health", 900.0},
               {"target_is_final_boss", true},
               {"target_is_boss", true},
               {"attack_tags", dict({{"demi_damage", 1}})}}),
         90.0},
        {"instant death on a sidekick",
         dict({{"damage", 7.0},
               {"target_max_health", 1000.0},
               {"target_is_boss", true},
               {"target_sidekick", true},
               {"attack_tags", dict({{"instant_death", 1}})}}),
         500.0},
        {"idol of power 2 gives 1.5",
         dict({{"damage", 100.0}, {"attack_tags", dict({{"idol_of_power", 2}})}}), 150.0},
        {"skeleton shield of five",
         dict({{"damage", 100.0}, {"passive_tags", dict({{"skeleton_shield", 1}})}, {"skeleton_count", 5}}),
         80.0},
        {"skeleton shield is not capped",
         dict({{"damage", 100.0}, {"passive_tags", dict({{"skeleton_shield", 1}})}, {"skeleton_count", 20}}),
         20.0},
        {"lone boss shield takes more",
         dict({{"damage", 100.0}, {"passive_tags", dict({{"boss_shield", 1}})}, {"active_normal_bosses", 1}}),
         125.0},
        {"boss shield among bosses",
         dict({{"damage", 100.0}, {"passive_tags", dict({{"boss_shield", 1}})}, {"active_normal_bosses", 2}}),
         60.0},
        {"runic mark with a boost",
         dict({{"damage", 100.0},
               {"status_tags", dict({{keys::status::RUNIC_MARK, 3}})},
               {"attack_tags", dict({{"mark_boost", 10}})}}),
         145.0},
        {"marked", dict({{"damage", 100.0}, {"status_tags", dict({{keys::status::MARKED, 3}})}}), 125.0},
        {"rooted single target",
         dict({{"damage", 100.0}, {"status_tags", dict({{keys::status::ROOTED, 3}})}}), 120.0},
        {"rooted under an area hit",
         dict({{"damage", 100.0},
               {"status_tags", dict({{keys::status::ROOTED, 3}})},
               {"attack_tags", dict({{"aoe", 1}})}}),
         100.0},
        {"hero boost for a hero attacker",
         dict({{"damage", 100.0}, {"source_is_hero", true}, {"hero_boost", true}}), 140.0},
        {"hero boost against the party", dict({{"damage", 100.0}, {"hero_boost", true}}), 60.0},
        {"duel against an outsider",
         dict({{"damage", 100.0},
               {"status_tags", dict({{keys::status::DUEL, 3}})},
               {"target_current_target_active", true},
               {"target_current_target_id", 7},
               {"source_id", 8}}),
         0.0},
        {"duel against the duellist",
         dict({{"damage", 100.0},
               {"status_tags", dict({{keys::status::DUEL, 3}})},
               {"target_current_target_active", true},
               {"target_current_target_id", 7},
               {"source_id", 7}}),
         100.0},
        {"honour halved on a mob",
         dict({{"damage", 100.0}, {"attack_tags", dict({{"dueling_intensity", 4}, {"super_honor", 1}})}}),
         120.0},
        {"bring low on a boss",
         dict({{"damage", 10.0},
               {"target_current_health", 300.0},
               {"target_is_boss", true},
               {"attack_tags", dict({{keys::status::BRING_LOW, 1}})}}),
         20.0},
        {"a hit is rounded half away from zero", dict({{"damage", 2.5}}), 3.0},
        {"heal under doom",
         dict({{"damage", 100.0},
               {"attack_tags", dict({{"heal", 1}})},
               {"status_tags", dict({{keys::status::DOOM, 3}})}}),
         75.0},
        {"heal ignores marks",
         dict({{"damage", 100.0},
               {"attack_tags", dict({{"heal", 1}})},
               {"status_tags", dict({{keys::status::MARKED, 3}})}}),
         100.0},
        {"reduced healing on a hero",
         dict({{"damage", 100.0},
               {"attack_tags", dict({{"heal", 1}})},
               {"target_is_hero", true},
               {"active_map_mods", dict({{"reduced_healing", 30}})}}),
         70.0},
        {"str double damage at a skill of 100 without a roll",
         dict({{"damage", 10.0},
               {"source_is_hero", true},
               {"source_chara_type", keys::STR},
               {"active_skill_tags", dict({{"str_double_damage", 100}})}}),
         20.0},
        {"str double damage at a skill of 50 without a roll",
         dict({{"damage", 10.0},
               {"source_is_hero", true},
               {"source_chara_type", keys::STR},
               {"active_skill_tags", dict({{"str_double_damage", 50}})}}),
         10.0},
        {"str double damage at a skill of 50 with a low roll",
         dict({{"damage", 10.0},
               {"source_is_hero", true},
               {"source_chara_type", keys::STR},
               {"rolls", dict({{"str_double_damage", 0.5}})},
               {"active_skill_tags", dict({{"str_double_damage", 50}})}}),
         20.0},
        {"demi heal",
         dict({{"damage", 10.0},
               {"target_max_health", 300.0},
               {"attack_tags", dict({{"heal", 1}, {"demi_heal", 1}})}}),
         150.0},
    };
    // The three strength rows fix how a missing roll counts: it passes at a skill of 100 and fails
    // at 50. A roll of exactly 0.5 passes at 50, so this comparison includes its limit, unlike the
    // percent chances of the targeted check. The two duel rows differ only in the source id: 8 is
    // not the current target 7 and deals nothing, while 7 deals the full 100.
    for (const Case& c : cases) {
        // The check does not stop at a failure, so one run reports each wrong row, and the label
        // tells which one it was. Comparing with a small tolerance keeps factors that have no
        // exact binary form from failing on the last bit.
        EXPECT_DOUBLE_EQ(CombatTagRules::check_damage_tags_data(c.input).get("damage").as_float(), c.damage)
            << c.what;
    }
}

// The shield absorbs the whole hit whatever its size, then leaves both the status dictionary and
// the screen, so the removal has to appear in the returned tags and in the records.
TEST(CombatTagRulesTest, AShieldTakesTheHitAndIsUsedUp) {
    const Dictionary out = CombatTagRules::check_damage_tags_data(
        dict({{"damage", 40.0}, {"status_tags", dict({{keys::status::SHIELD, -1}})}}));
    EXPECT_EQ(out.get("damage").as_float(), 0.0);
    EXPECT_FALSE(out.get("status_tags").as_dictionary().has(keys::status::SHIELD));
    // An exact list: the special character goes first, then the icon, and the request to update
    // the stats comes last. Moving a step or adding a record to this path breaks the comparison.
    EXPECT_EQ(types(out), (std::vector<std::string>{"remove_special_character", "status_ui_remove",
                                                    "stats_require_update"}));
    EXPECT_EQ(of_type(out, "status_ui_remove")[0].get("tag").as_string(), keys::status::SHIELD);
}

// One hit uses up one shield only. The ice shield is spent and the ordinary one stays for the next
// hit, so testing the two in the other order would leave the wrong one behind.
TEST(CombatTagRulesTest, AnIceShieldGoesBeforeTheShieldAndFreezesTheAttackerOnALowRoll) {
    const Dictionary out = CombatTagRules::check_damage_tags_data(
        dict({{"damage", 40.0},
              {"source_id", 5},
              {"rolls", dict({{keys::status::ICE_SHIELD, 0.2}})},
              {"status_tags", dict({{keys::status::SHIELD, -1}, {keys::status::ICE_SHIELD, -1}})}}));
    const Dictionary status = out.get("status_tags").as_dictionary();
    EXPECT_TRUE(status.has(keys::status::SHIELD));
    EXPECT_FALSE(status.has(keys::status::ICE_SHIELD));
    // The attacker's own tags are not in the target's status dictionary, so the freeze is returned
    // as a record carrying the tag, its length and the id of the attacker it is meant for.
    const auto forced = of_type(out, "forced_status_source");
    // Stops the test here if the record is missing, because the lines below index the first
    // element.
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0].get("tag").as_string(), keys::status::FROZEN);
    EXPECT_EQ(forced[0].get("length").as_int(), 5);
    EXPECT_EQ(forced[0].get("source_id").as_int(), 5);
}

// Three hits of 33 with thorns of 10 differ in who is hit and in what protects the target. They
// fix the order of the steps: sides are compared first, thorns are worked out from the amount
// before the shield, and invulnerability prevents both the thorns and the use of the shield.
TEST(CombatTagRulesTest, ThornsComeFromTheAmountBeforeTheShieldAndStartAChainWithTheSkill) {
    const Dictionary out = CombatTagRules::check_damage_tags_data(
        dict({{"damage", 33.0},
              {"source_id", 9},
              {"target_is_hero", false},
              {"source_is_hero", false},
              {"passive_tags", dict({{keys::status::THORNS, 10}})},
              {"active_skill_tags", dict({{"key_prickly_personality", 1}})},
              {"status_tags", dict({{keys::status::SHIELD, -1}})}}));
    // Both sides are the mob side: no thorns at all.
    EXPECT_TRUE(of_type(out, "apply_thorns_damage").empty());

    // The attacker's side is left out and counts as not a hero, so the two sides now differ and
    // the thorns can answer the hit.
    const Dictionary hero_hit = CombatTagRules::check_damage_tags_data(
        dict({{"damage", 33.0},
              {"source_id", 9},
              {"target_is_hero", true},
              {"passive_tags", dict({{keys::status::THORNS, 10}})},
              {"active_skill_tags", dict({{"key_prickly_personality", 1}})},
              {"status_tags", dict({{keys::status::SHIELD, -1}})}}));
    // The shield brings the damage to zero, yet the thorns below are still 4. Computing them after
    // the shield would give nothing to send back.
    EXPECT_EQ(hero_hit.get("damage").as_float(), 0.0);
    // The chain record has to come ahead of the ordinary thorns record and of the ones the shield
    // leaves.
    EXPECT_EQ(types(hero_hit)[0], "spawn_thorns_chain");
    const auto chain = of_type(hero_hit, "spawn_thorns_chain");
    // The chain carries the thorns amount as its strength and dexterity, with a magic defence of
    // zero, so the amount travels inside the stats and not in a damage field.
    const Dictionary stats = chain[0].get("stats").as_dictionary();
    EXPECT_EQ(stats.get(keys::STR).as_float(), 4.0); // ceil(33 x 10 / 100)
    EXPECT_EQ(stats.get(keys::DEX).as_float(), 4.0);
    EXPECT_EQ(stats.get(keys::MDF).as_float(), 0.0);
    // The direct thorns are made as well as the chain: the skill adds a record and does not
    // replace this one. Both use the same rounded-up amount, 3.3 to 4.
    const auto thorns = of_type(hero_hit, "apply_thorns_damage");
    ASSERT_EQ(thorns.size(), 1u);
    EXPECT_EQ(thorns[0].get("damage").as_float(), 4.0);
    // Matches the attacker's side in the input, not the side of the hero who owns the thorns.
    EXPECT_FALSE(thorns[0].get("source_is_hero").as_bool());

    // An invulnerable target deals none and counts what it negated.
    const Dictionary invulnerable = CombatTagRules::check_damage_tags_data(
        dict({{"damage", 33.0},
              {"source_id", 9},
              {"target_is_hero", true},
              {"passive_tags", dict({{keys::status::THORNS, 10}})},
              {"status_tags", dict({{keys::status::INVULNERABLE, 2}, {keys::status::SHIELD, -1}})}}));
    EXPECT_TRUE(of_type(invulnerable, "apply_thorns_damage").empty());
    // Invulnerability is handled before the shield, so a hit that could do nothing does not use
    // the shield up.
    EXPECT_TRUE(invulnerable.get("status_tags").as_dictionary().has(keys::status::SHIELD));
    const auto negated = of_type(invulnerable, "store_special_stat_parent");
    ASSERT_EQ(negated.size(), 1u);
    // The full 33 is counted, not the 4 that the thorns would have made of it.
    EXPECT_EQ(negated[0].get("amount").as_float(), 33.0);
}

// Neither snapshot has a source id. The inputs still hold tags that lead to records about an
// attacker, such as thorns of 50 and a fear shield with the lowest possible roll, so it is the
// missing id that keeps those records away and not a failed chance.
TEST(CombatTagRulesTest, NoAttackerMeansNoRecordsThatActOnOne) {
    const Dictionary damage = CombatTagRules::check_damage_tags_data(
        dict({{"damage", 40.0},
              {"target_is_hero", true},
              {"target_max_health", 50.0},
              {"target_current_health", 40.0},
              {"rolls", dict({{keys::status::FEAR_SHIELD, 0.0}})},
              {"passive_tags", dict({{keys::status::THORNS, 50}})},
              {"attack_tags", dict({{"divine_shield", 1}})},
              {"status_tags", dict({{keys::status::FEAR_SHIELD, 3}, {keys::status::AEGIS_MARK, 3}})}}));
    // Each of these records has the attacker as its subject, so without an id there would be
    // nobody to apply it to.
    for (const char* t : {"forced_status_source", "apply_thorns_damage", "store_special_stat_source"})
        EXPECT_TRUE(of_type(damage, t).empty()) << t;
    // The divine shield itself still lands.
    EXPECT_EQ(damage.get("status_tags").as_dictionary().get(keys::status::SHIELD).as_int(), -1);

    const Dictionary targeted = CombatTagRules::check_targeted_tags_data(
        dict({{"incoming_tags", dict({{keys::status::BUFF, 3}, {keys::status::SHIELD, 1}})},
              {"buff_tags", Array{keys::status::BUFF, keys::status::SHIELD}},
              {"item_tags", dict({{"heal_when_buffed", 5}})},
              {"target_max_health", 100.0},
              {"source_stats_mag", 10.0}}));
    // The targeted check follows the same rule: the buffs still land on the target, but the
    // statistic and the heal that depend on the source are left out.
    EXPECT_TRUE(of_type(targeted, "store_special_stat_source").empty());
    EXPECT_TRUE(of_type(targeted, "heal_parent_from_source").empty());
    const auto special = of_type(targeted, "add_special_character");
    ASSERT_EQ(special.size(), 1u);
    // This record belongs to the target, so it is made even without an attacker and carries zero
    // as the id.
    EXPECT_EQ(special[0].get("source_id").as_int(), 0);
    EXPECT_EQ(targeted.get("special_text").as_string(), "BUFFED");
}

// A missing roll must count as a failure even for a chance of 99. The chain has no chance to test,
// so it is the one record left out of ten incoming tags. The exact list also proves that the map
// modifier at 100 and the mark at 40 added nothing.
TEST(CombatTagRulesTest, WithoutRollsOnlyTheChainFiresAndTheChanceRulesStayQuiet) {
    const Dictionary out =
        CombatTagRules::check_targeted_tags_data(dict({{"incoming_tags", dict({{"chain_lightning", 2},
                                                                               {"drop_coins", 1},
                                                                               {"potion_chance", 1},
                                                                               {"freeze_chance", 99},
                                                                               {"stun_chance", 99},
                                                                               {"burn_chance", 99},
                                                                               {"marked_on_hit", 40},
                                                                               {"fire", 1},
                                                                               {"lightning", 1},
                                                                               {"ice", 1}})},
                                                       {"source_id", 3},
                                                       {"source_is_hero", true},
                                                       {"target_is_hero", true},
                                                       {"active_map_mods", dict({{"scary_enemies", 100}})},
                                                       {"stats", dict({{keys::MAG, 12.0}})}}));
    EXPECT_EQ(types(out), std::vector<std::string>{"spawn_chain_lightning"});
    // The chain takes its power from the tag's value, 2, and its stats from the snapshot, so
    // whatever spawns it needs no further look at the source.
    const Dictionary chain = of_type(out, "spawn_chain_lightning")[0];
    EXPECT_EQ(chain.get("power").as_int(), 2);
    EXPECT_EQ(chain.get("source_id").as_int(), 3);
    EXPECT_EQ(chain.get("stats").as_dictionary().get(keys::MAG).as_float(), 12.0);
    EXPECT_TRUE(out.get("status_tags").as_dictionary().is_empty());

    // Arcane repetition needs the predicted outcome without a roll.
    auto arcane = [](bool predicted) {
        // There are no incoming tags in this snapshot: the bounce comes from the skill, with a
        // hero of the magic type as its source.
        Dictionary skills = dict({{"key_arcane_repetition", 1}});
        // The key is added only when wanted, so the other call tests a skill dictionary that does
        // not have it at all.
        if (predicted) skills["mod_predicted_outcome"] = 1;
        return CombatTagRules::check_targeted_tags_data(dict(
            {{"source_is_hero", true}, {"source_chara_type", keys::MAG}, {"active_skill_tags", skills}}));
    };
    EXPECT_TRUE(of_type(arcane(false), "spawn_bounce").empty());
    ASSERT_EQ(of_type(arcane(true), "spawn_bounce").size(), 1u);
    EXPECT_EQ(of_type(arcane(true), "spawn_bounce")[0].get("bounce_type").as_int(), 1);
}

// Each roll is stored under the same name as the tag it decides. The rows sit on both sides of the
// limits: at 30 percent a roll of 0.29 fires and 0.30 does not, while the lightning still fires at
// exactly 0.15 and stops at 0.151. Swapping the two kinds of comparison would break the rows on
// the limit.
TEST(CombatTagRulesTest, RollsDecideEachChanceRule) {
    // One row: the tag, its value as a percentage for the chance tags, the drawn roll, and whether
    // a status should follow.
    struct Case {
        const char* tag;
        double value;
        double roll;
        bool fires;
    };
    // A rule that fires below v / 100 and the elements that fire at most 0.15.
    const std::vector<Case> cases = {
        {"stun_chance", 30, 0.29, true},  {"stun_chance", 30, 0.30, false}, {"doom_chance", 10, 0.05, true},
        {"curse_chance", 10, 0.5, false}, {"lightning", 1, 0.15, true},     {"lightning", 1, 0.151, false},
    };
    for (const Case& c : cases) {
        const Dictionary out = CombatTagRules::check_targeted_tags_data(
            dict({{"incoming_tags", dict({{c.tag, c.value}})}, {"rolls", dict({{c.tag, c.roll}})}}));
        const Dictionary status = out.get("status_tags").as_dictionary();
        // The snapshot starts with no statuses, so an entry can only come from the rule firing.
        // This also needs the trigger tag itself to stay out of the status dictionary, otherwise
        // the quiet rows would not be empty.
        EXPECT_EQ(!status.is_empty(), c.fires) << c.tag << " at " << c.roll;
    }
    // The snapshot's lightning stun is two ticks long, and its statistic has its own name.
    const Dictionary stunned =
        CombatTagRules::check_targeted_tags_data(dict({{"incoming_tags", dict({{"lightning", 1}})},
                                                       {"rolls", dict({{"lightning", 0.0}})},
                                                       {"source_id", 4}}));
    EXPECT_EQ(stunned.get("status_tags").as_dictionary().get(keys::status::STUN).as_int(), 2);
    // The source id above is needed for this record, since a statistic is only stored when there
    // is an attacker to credit.
    EXPECT_EQ(of_type(stunned, "store_special_stat_source")[0].get("stat").as_string(), "enemies_stunned");
}

// Both marks arrive in one call. The aegis mark is applied first and then taken off by the runic
// one, which leaves a single entry with its length of 5 unchanged.
TEST(CombatTagRulesTest, MarksReplaceEachOtherAndTheRunicMarkWins) {
    const Dictionary out = CombatTagRules::check_targeted_tags_data(
        dict({{"incoming_tags", dict({{keys::status::AEGIS_MARK, 5}, {keys::status::RUNIC_MARK, 5}})}}));
    const Dictionary status = out.get("status_tags").as_dictionary();
    EXPECT_EQ(status.size(), 1);
    EXPECT_EQ(status.get(keys::status::RUNIC_MARK).as_int(), 5);
    std::vector<std::string> shown, gone;
    for (const Dictionary& r : of_type(out, "status_ui_refresh"))
        shown.push_back(r.get("tag").as_string());
    for (const Dictionary& r : of_type(out, "status_ui_remove"))
        gone.push_back(r.get("tag").as_string());
    // The records keep the intermediate step: both icons are shown and one is removed again.
    // Played in order they end with the runic icon alone, so leaving out the removal would keep a
    // stale aegis icon on the screen.
    EXPECT_EQ(shown, (std::vector<std::string>{"aegis_mark", "runic_mark"}));
    EXPECT_EQ(gone, std::vector<std::string>{"aegis_mark"});
}

// The roll and the resistance are on the same scale and the limit belongs to the refusal: against
// a resistance of 30, a roll of 30 refuses the poison and 31 lets it land.
TEST(CombatTagRulesTest, MobResistanceRollRefusesUpToTheResistance) {
    // An empty roll means that the snapshot has no roll key, which is a different case from a roll
    // of zero.
    struct Case {
        Variant roll;
        bool lands;
    };
    for (const Case& c : std::vector<Case>{{int64_t(30), false}, {int64_t(31), true}, {Variant(), true}}) {
        Dictionary input = dict({{"incoming_tags", dict({{keys::status::POISON, 4}})},
                                 {"target_is_mob", true},
                                 {"debuff_tags", Array{keys::status::POISON}},
                                 {"mob_resistances", dict({{keys::status::POISON, 30}})}});
        // The key is left out for an empty roll, so that the rule has to use its own default.
        if (!c.roll.is_nil()) input["mob_resistance_roll"] = c.roll;
        const Dictionary out = CombatTagRules::check_targeted_tags_data(input);
        EXPECT_EQ(out.get("status_tags").as_dictionary().has(keys::status::POISON), c.lands)
            << c.roll.as_int();
        // A refusal leaves no icon or stats record behind.
        if (!c.lands) {
            EXPECT_TRUE(of_type(out, "status_ui_refresh").empty());
        }
    }
    // The default roll refuses nothing below a resistance of 101.
    const Dictionary strong = CombatTagRules::check_targeted_tags_data(
        dict({{"incoming_tags", dict({{keys::status::POISON, 4}})},
              {"target_is_mob", true},
              {"debuff_tags", Array{keys::status::POISON}},
              {"mob_resistances", dict({{keys::status::POISON, 101}})}}));
    // Set against the row without a roll, which lands at a resistance of 30, this places the
    // default between the two: above 30 and not above 101.
    EXPECT_FALSE(strong.get("status_tags").as_dictionary().has(keys::status::POISON));
}

// The stored length is neither the sum nor the longer of the two. A present 4 with an incoming 6
// gives 8, but a present 10 with an incoming 4 gives 6, so a short refresh can cut a long status
// down. An incoming zero is raised to 1.
TEST(CombatTagRulesTest, RefreshLengthsFollowTheSnapshotRule) {
    struct Case {
        Variant present;
        int64_t incoming;
        int64_t stored;
    };
    // The last two rows are about -1, which is not treated as an ordinary length: arriving, it
    // replaces a present 4 unchanged, but when it is already present an incoming 5 replaces it
    // with 3.
    const std::vector<Case> cases = {
        {int64_t(4), 6, 8}, {int64_t(10), 4, 6}, {Variant(), 0, 1}, {int64_t(4), -1, -1}, {int64_t(-1), 5, 3},
    };
    for (const Case& c : cases) {
        Dictionary status;
        // Without a present value the status dictionary stays empty, so the row tests a first
        // application and not a refresh.
        if (!c.present.is_nil()) status[keys::status::DUEL] = c.present;
        const Dictionary out = CombatTagRules::check_targeted_tags_data(
            dict({{"incoming_tags", dict({{keys::status::DUEL, c.incoming}})}, {"status_tags", status}}));
        EXPECT_EQ(out.get("status_tags").as_dictionary().get(keys::status::DUEL).as_int(), c.stored)
            << c.present.as_int() << " + " << c.incoming;
    }
    // No item buff duration here: a new buff keeps its length.
    const Dictionary buffed =
        CombatTagRules::check_targeted_tags_data(dict({{"incoming_tags", dict({{keys::status::BUFF, 4}})},
                                                       {"buff_tags", Array{keys::status::BUFF}},
                                                       {"item_tags", dict({{"item_buff_duration", 1}})}}));
    EXPECT_EQ(buffed.get("status_tags").as_dictionary().get(keys::status::BUFF).as_int(), 4);
}

// The other targeted tests leave out full_path and get special records and text for a buff, so the
// full pass is the default. Here the same kind of buff lands without either. The burn is refused
// by a plain yes or no resistance, with no roll involved.
TEST(CombatTagRulesTest, TheFastPassTestsBurnResistanceAndMakesNoSpecialRecords) {
    const Dictionary input = dict(
        {{"full_path", false},
         {"incoming_tags", dict({{keys::status::BURN, 3}, {keys::status::BUFF, 2}, {"stun_chance", 50}})},
         {"rolls", dict({{"stun_chance", 0.1}})},
         {"resistances", dict({{keys::status::BURN, true}})}});
    const Dictionary out = CombatTagRules::check_targeted_tags_data(input);
    const Dictionary status = out.get("status_tags").as_dictionary();
    EXPECT_FALSE(status.has(keys::status::BURN));
    EXPECT_EQ(status.get(keys::status::BUFF).as_int(), 2);
    // The chance rules still run on this pass: 0.1 is below 50 / 100, and the stun from this tag
    // lasts 6, not the 2 that lightning gives.
    EXPECT_EQ(status.get(keys::status::STUN).as_int(), 6);
    EXPECT_TRUE(of_type(out, "add_special_character").empty());
    EXPECT_EQ(out.get("special_text").as_string(), "");
}

// The snapshot is filled with tags that make the rules do work, such as a shield that the hit uses
// up and a mark that arrives while another is present. A rule that edited the caller's
// dictionaries in place, not its own copy, would show up here.
TEST(CombatTagRulesTest, TheInputIsNeverChanged) {
    const Dictionary status = dict({{keys::status::SHIELD, -1}, {keys::status::MARKED, 2}});
    const Dictionary incoming = dict({{keys::status::RUNIC_MARK, 3}, {"random_buff", 1}, {"inspire", 30}});
    const Dictionary resist = dict({{keys::status::STUN, true}});
    const Dictionary input = dict({{"damage", 40.0},
                                   {"status_tags", status},
                                   {"incoming_tags", incoming},
                                   {"resistances", resist},
                                   {"item_tags", dict({{"slow_immune", 1}})},
                                   {"chosen_random_buff", keys::status::HASTE}});
    // The copy has to be deep. A shallow one would share the nested dictionaries with the input,
    // so a change inside them would appear on both sides and the comparison would still pass.
    const Dictionary before = input.duplicate(true);
    CombatTagRules::check_damage_tags_data(input);
    CombatTagRules::check_targeted_tags_data(input);
    EXPECT_EQ(input, before);
    // The local dictionaries are compared as well as the input, so the test holds whether the
    // input refers to them or has taken copies.
    EXPECT_EQ(status, before.get("status_tags").as_dictionary());
    EXPECT_EQ(incoming, before.get("incoming_tags").as_dictionary());
    EXPECT_EQ(resist, before.get("resistances").as_dictionary());
}

// The charge added is limited to what is missing up to 100: from 80, an inspire of 30 adds 20 and
// not 30. The record holds the amount to add, not the new total.
TEST(CombatTagRulesTest, InspireTopsUpTheChargeAndNamesIt) {
    const Dictionary out = CombatTagRules::check_targeted_tags_data(dict(
        {{"incoming_tags", dict({{"inspire", 30}})}, {"target_current_charge", 80.0}, {"source_id", 2}}));
    const auto charge = of_type(out, "add_current_charge");
    ASSERT_EQ(charge.size(), 1u);
    EXPECT_EQ(charge[0].get("amount").as_float(), 20.0);
    EXPECT_EQ(out.get("special_text").as_string(), "INSPIRED");
    EXPECT_EQ(out.get("status_tags").as_dictionary().get(keys::status::ASSIST).as_int(), 1);
    // assist shows no icon.
    EXPECT_TRUE(of_type(out, "status_ui_refresh").empty());

    // With only 0.5 missing there is too little room to count, so neither the record nor the text
    // appears. The text therefore follows the charge and not the mere presence of the tag.
    const Dictionary full = CombatTagRules::check_targeted_tags_data(
        dict({{"incoming_tags", dict({{"inspire", 30}})}, {"target_current_charge", 99.5}}));
    EXPECT_TRUE(of_type(full, "add_current_charge").empty());
    EXPECT_EQ(full.get("special_text").as_string(), "");
}

} // namespace
} // namespace game
