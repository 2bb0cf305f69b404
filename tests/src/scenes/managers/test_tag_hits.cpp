// The tag rules of a hit: the damage pass, the charge factors, temporary stats and their breakdown.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "tag_rules_fixture.h"

namespace game::testing {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Checks how tags change a hit, a unit's charge speed, its six stats and its maximum health. A
// test builds units with real_unit, fills tag dictionaries, and writes skills, modifiers and head
// counts into the shared gm and tags_director. It then asks rules(unit) for a result and compares
// numbers. That shared state has to be written before the call, because the rules read it while
// they run, and it outlasts a table row, so the loops write it again for each row. Charge, stats
// and health are asked for both live and with a sheet record, and both answers have to fit the
// same table.
class TagHitsTest : public TagRulesTest {};

// --- the damage pass -----------------------------------------------------------------------------

TEST_F(TagHitsTest, DamagePassStepsGiveTheirAmounts) {
    // NONE turns into a null sender and a false sender flag in the call below. The rows here use
    // MOB and NONE alone, so the steps for a hero's hit, such as the roll for double damage, play
    // no part in these numbers.
    enum Sender { NONE, HERO, MOB };
    struct Row {
        // Starts with the number of the step the row is about, and is printed through SCOPED_TRACE
        // when the row fails, since the rows share one expectation.
        const char* what;
        Character::Kind target_kind;
        // Both are needed because some steps read the health left and not the maximum: demi damage
        // on a mob at 300 of 400 gives 150, half of 300, where half of the maximum would be 200.
        double max, current;
        // The final boss rows set boss as well as final_boss. The instant death rows show why the
        // kinds are kept apart: with 1000 health, a boss that is a sidekick takes 500 and the
        // final boss 125.
        bool boss, final_boss, sidekick;
        // The order here is not the order of the call: check_damage_tags takes the attack before
        // the items. All four are plain dictionaries, so the compiler would accept a swapped pair
        // without a word.
        Dictionary passive, status, items, attack;
        Sender sender;
        // The multiplier is a separate argument and not a tag: 10 with a mult of 1.5 gives 15. The
        // demi and instant death rows pass 7 or 3 as the amount, a number that leaves no trace in
        // their results.
        double amount, mult;
        // Goes to tags_director. In the lone boss row the 1 stands for the target itself, which
        // then takes 125 out of 100; with 2 the bosses shield each other and the same hit comes to
        // 60.
        int64_t bosses;    // active normal bosses
        // The row with 20 skeletons shows the cap: however many stand by, the shield stops at
        // half, so 100 becomes 50.
        int64_t skeletons; // other active skeletons
        double expected;
    };
    // One empty dictionary fills the unused columns of many rows, so nothing may write into it.
    // The status, which the pass can change, is copied before the call for that reason.
    const Dictionary none;
    // Where the amount is 100 the expected number reads as a percentage: doom leaves 75 of a heal.
    // Other rows are chosen to tell two readings apart. Bring low at 500 of 1000 health gives 100
    // + 50 = 150, so the tenth is taken from the current health, as a tenth of the maximum would
    // give 200. An amount of 2.5 has to become 3, which rounding halves to the even number would
    // make 2. Idols of glass on both sides multiply: 100 x 1.5 x 1.5 = 225.
    const Row rows[] = {
        {"1 attacker multiplier", Character::Kind::MOB, 100, 100, false, false, false, none, none, none,
         tags({{"damage", 1}}), MOB, 10, 1.5, 0, 0, 15},
        {"2 demi damage on a mob at 300", Character::Kind::MOB, 400, 300, false, false, false, none, none,
         none, tags({{"damage", 1}, {"demi_damage", 1}}), MOB, 7, 1, 0, 0, 150},
        {"2 demi damage on the final boss at 900", Character::Kind::MOB, 1000, 900, true, true, false, none,
         none, none, tags({{"damage", 1}, {"demi_damage", 1}}), MOB, 7, 1, 0, 0, 90},
        {"2 instant death on a sidekick", Character::Kind::MOB, 1000, 1000, true, false, true, none, none,
         none, tags({{"damage", 1}, {"instant_death", 1}}), MOB, 7, 1, 0, 0, 500},
        {"2 instant death on the final boss", Character::Kind::MOB, 1000, 1000, true, true, false, none, none,
         none, tags({{"damage", 1}, {"instant_death", 1}}), MOB, 7, 1, 0, 0, 125},
        {"3 weak 0.5 changes nothing", Character::Kind::MOB, 100, 100, false, false, false, none, none, none,
         tags({{"damage", 1}, {"weak", 0.5}}), MOB, 10, 1, 0, 0, 10},
        {"3 weak 2 halves a heal too", Character::Kind::MOB, 100, 50, false, false, false, none, none, none,
         tags({{"heal", 1}, {"weak", 2}}), MOB, 10, 1, 0, 0, 5},
        {"9 mark boost 20 on marked", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{keys::status::MARKED, 3}}), none, tags({{"damage", 1}, {"mark_boost", 20}}), MOB, 100, 1, 0,
         0, 145},
        {"9 runic and marked count once", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{keys::status::MARKED, 3}, {keys::status::RUNIC_MARK, 3}}), none, tags({{"damage", 1}}), MOB,
         100, 1, 0, 0, 135},
        {"12 honour of a duel against a mob", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         none, none, tags({{"damage", 1}, {"dueling_intensity", 4}, {"extra_honor", 1}, {"super_honor", 1}}),
         MOB, 100, 1, 0, 0, 132},
        {"16 a lone boss shield takes more", Character::Kind::MOB, 1000, 1000, true, false, false,
         tags({{"boss_shield", 1}}), none, none, tags({{"damage", 1}}), MOB, 100, 1, 1, 0, 125},
        {"16 two bosses shield each other", Character::Kind::MOB, 1000, 1000, true, false, false,
         tags({{"boss_shield", 1}}), none, none, tags({{"damage", 1}}), MOB, 100, 1, 2, 0, 60},
        {"16 skeleton shield stops at a half", Character::Kind::MOB, 1000, 1000, false, false, false,
         tags({{"skeleton_shield", 1}}), none, none, tags({{"damage", 1}}), MOB, 100, 1, 0, 20, 50},
        {"16 intangible halves physical hits", Character::Kind::MOB, 1000, 1000, false, false, false,
         tags({{"intangible", 1}}), none, none, tags({{"damage", 1}, {"physical", 1}}), MOB, 100, 1, 0, 0,
         50},
        {"20 an invulnerable target takes nothing", Character::Kind::MOB, 1000, 1000, false, false, false,
         none, tags({{keys::status::INVULNERABLE, 3}, {keys::status::SHIELD, -1}}), none,
         tags({{"damage", 1}}), MOB, 100, 1, 0, 0, 0},
        {"20 deflected missiles", Character::Kind::MOB, 1000, 1000, false, false, false,
         tags({{keys::status::DEFLECT_MISSILES, 1}}), none, none,
         tags({{"damage", 1}, {"ranged", 1}, {"physical", 1}}), MOB, 100, 1, 0, 0, 0},
        {"21-23 a heal ignores marks and shields", Character::Kind::MOB, 1000, 500, false, false, false, none,
         tags({{keys::status::MARKED, 3}, {keys::status::SHIELD, -1}}), tags({{"idol_of_glass", 2}}),
         tags({{"heal", 1}, {"strong", 2}}), MOB, 50, 1, 0, 0, 100},
        {"22 doom cuts healing", Character::Kind::MOB, 1000, 500, false, false, false, none,
         tags({{keys::status::DOOM, 3}}), none, tags({{"heal", 1}}), MOB, 100, 1, 0, 0, 75},
        {"24 demi heal", Character::Kind::MOB, 1000, 500, false, false, false, none, none, none,
         tags({{"heal", 1}, {"demi_heal", 1}}), MOB, 3, 1, 0, 0, 500},
        {"27 halves round away from zero", Character::Kind::MOB, 1000, 1000, false, false, false, none, none,
         none, tags({{"damage", 1}}), NONE, 2.5, 1, 0, 0, 3},
        {"27 and the rest to the nearest", Character::Kind::MOB, 1000, 1000, false, false, false, none, none,
         none, tags({{"damage", 1}}), NONE, 3.49, 1, 0, 0, 3},
        {"7 idols of glass on both sides", Character::Kind::MOB, 1000, 1000, false, false, false, none, none,
         tags({{"idol_of_glass", 1}}), tags({{"damage", 1}, {"idol_of_glass", 1}}), MOB, 100, 1, 0, 0, 225},
        {"10 healthy hurter above half", Character::Kind::MOB, 1000, 600, false, false, false, none, none,
         none, tags({{"damage", 1}, {"healthy_hurter", 1}}), MOB, 100, 1, 0, 0, 125},
        {"14 bring low adds a tenth of the health", Character::Kind::MOB, 1000, 500, false, false, false,
         none, none, none, tags({{"damage", 1}, {keys::status::BRING_LOW, 1}}), MOB, 100, 1, 0, 0, 150},
        {"8 a rooted single target", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{keys::status::ROOTED, 3}}), none, tags({{"damage", 1}}), MOB, 100, 1, 0, 0, 120},
        {"8 not on an area hit", Character::Kind::MOB, 1000, 1000, false, false, false, none,
         tags({{keys::status::ROOTED, 3}}), none, tags({{"damage", 1}, {"aoe", 1}}), MOB, 100, 1, 0, 0, 100},
    };
    // New units are built for each row, so health lost or statuses gained in one row cannot reach
    // the next.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* target = real_unit(r.target_kind, r.max);
        // real_unit is given the maximum alone, so the current health has to be written after it.
        // The flags that follow are likewise set before the pass runs, because the steps branch on
        // them.
        target->current_health = r.current;
        target->is_boss = r.boss;
        target->is_final_boss = r.final_boss;
        target->sidekick = r.sidekick;
        // Written for each row, zeros included. Without this the two bosses of a shield row would
        // still be counted when the rows after it run.
        tags_director->normal_bosses = r.bosses;
        tags_director->skeletons = r.skeletons;
        // The sender's own health and type are left as real_unit makes them, since no row of this
        // table depends on them. The next test covers the steps that read them.
        Character* sender = r.sender == NONE
                                ? nullptr
                                : real_unit(r.sender == HERO ? Character::Kind::HERO : Character::Kind::MOB);
        // The pass can take a used shield out of the status it works on. A copy keeps the row, and
        // the empty dictionary shared between rows, as they were written.
        const Dictionary status = r.status.duplicate();
        // Whether there is a sender is passed as its own flag beside the pointer. The empty
        // dictionary at the end is the snapshot, the description of a sender that has gone, which
        // the next test fills in.
        const CombatUnit::DamageTagResult result = rules(target).check_damage_tags(
            r.passive, status, r.attack, r.items, r.amount, r.mult, sender, sender != nullptr, Dictionary());
        EXPECT_DOUBLE_EQ(result.amount, r.expected);
    }
}

// The steps that read the sender, the run's skills and map modifiers, by their numbers. A 100 hit on
// a unit at full health of 1000.
TEST_F(TagHitsTest, DamagePassSourceAndRunSteps) {
    // GONE also passes a null sender, but its row fills the snapshot with is_hero and chara_type.
    // The hit is then still judged as a str hero's, and wide arcs takes it down to 80.
    enum Sender { GONE, HERO, MOB };
    struct Row {
        const char* what;
        Sender sender;
        const char* sender_type;
        int64_t sender_row;
        // The sender's maximum is 100, so a share of 0.5 puts it at 50. The rage row needs this:
        // at half health its 100 hit grows to 150.
        double sender_health; // share of its maximum
        // Paired with sender_row, where 1 is the front row. A front-row hero deals 110 while
        // heroes stand behind it and 100 once this is true.
        bool back_empty;
        Character::Kind target_kind;
        const char* target_type;
        bool target_boss;
        // Out of a maximum of 1000. Opening move is tried at 1000 and at 999, so a single missing
        // point has to be enough to lose the bonus.
        double target_current;
        // Skills and mods go into the shared gm, the other four into the call. Items have no
        // column here and are passed empty.
        Dictionary skills, mods, passive, status, attack, snapshot;
        bool boost;
        double expected;
    };
    const Dictionary none;
    // Shared by the rows that need nothing but a plain hit. It is passed without a copy, so these
    // checks count on the pass leaving the attack dictionary as it is.
    const Dictionary hit = tags({{"damage", 1}});
    const auto M = Character::Kind::MOB;
    const auto H = Character::Kind::HERO;
    // Many rows come in pairs, one that meets a step's condition and one that misses it by a
    // single detail, so the second shows that the step is skipped. Several factors multiply: fire
    // 10 and lightning 30 give 100 x 1.1 x 1.3 = 143, with ice 20 left out because the attack has
    // no ice tag. The heal row gives 100 x 1.1 x 1.2 x 0.5 = 66. A tag's number is not always a
    // percentage: all_dmg_red at 50 takes off a tenth, not a half.
    const Row rows[] = {
        {"double damage for a str hero", HERO, keys::STR, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"str_double_damage", 100}}), none, none, none, hit, none, false, 200},
        {"not for another type", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"str_double_damage", 100}}), none, none, none, hit, none, false, 100},
        {"wide arcs", HERO, keys::STR, 0, 1, false, M, keys::STR, false, 1000, tags({{"key_wide_arcs", 1}}),
         none, none, none, hit, none, false, 80},
        {"not with the scythe", HERO, keys::STR, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"key_wide_arcs", 1}, {"mod_scythe", 1}}), none, none, none, hit, none, false, 100},
        {"the front row with heroes behind", HERO, keys::STR, 1, 1, false, M, keys::STR, false, 1000, none,
         none, none, none, hit, none, false, 110},
        {"not once the back row is empty", HERO, keys::STR, 1, 1, true, M, keys::STR, false, 1000, none, none,
         none, none, hit, none, false, 100},
        {"a departed hero's description still counts", GONE, "", 0, 1, false, M, keys::STR, false, 1000,
         tags({{"key_wide_arcs", 1}}), none, none, none, hit,
         tags({{"is_hero", true}, {"chara_type", keys::STR}}), false, 80},
        {"unlucky", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000, tags({{"key_unlucky", 20}}),
         none, none, none, hit, none, false, 120},
        {"counterattacks", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"key_counterattacks", 50}}), none, none, none, tags({{"damage", 1}, {"counterattack", 1}}),
         none, false, 150},
        {"robin hood", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000, tags({{"key_robinhood", 1}}),
         none, none, none, tags({{"damage", 1}, {"ranged", 1}, {"physical", 1}}), none, false, 150},
        {"not on a magic shot", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"key_robinhood", 1}}), none, none, none,
         tags({{"damage", 1}, {"ranged", 1}, {"physical", 1}, {"magic", 1}}), none, false, 100},
        {"element skills", HERO, keys::MAG, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"key_fire_damage", 10}, {"key_ice_damage", 20}, {"key_lightning_damage", 30}}), none, none,
         none, tags({{"damage", 1}, {"fire", 1}, {"lightning", 1}}), none, false, 143},
        {"boss damage on a boss", HERO, keys::DEX, 0, 1, false, M, keys::STR, true, 1000, none, none, none,
         none, tags({{"damage", 1}, {"boost_boss_damage", 10}}), none, false, 130},
        {"no boss damage on a mob", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000, none, none, none,
         none, tags({{"damage", 1}, {"boost_boss_damage", 10}}), none, false, 100},
        {"opening move at full health", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"skill_opening_move", 50}}), none, none, none, hit, none, false, 150},
        {"not once hurt", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 999,
         tags({{"skill_opening_move", 50}}), none, none, none, hit, none, false, 100},
        {"the developer boost for heroes", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000, none,
         none, none, none, hit, none, true, 140},
        {"and against them", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 1000, none, none, none, none,
         hit, none, true, 60},
        {"all damage reduction", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 1000,
         tags({{"all_dmg_red", 50}}), none, none, none, hit, none, false, 90},
        {"lethal enemies on a hero", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 1000, none,
         tags({{"lethal_enemies", 50}}), none, none, hit, none, false, 150},
        {"lethal enemies not on a mob", MOB, keys::STR, 0, 1, false, M, keys::STR, false, 1000, none,
         tags({{"lethal_enemies", 50}}), none, none, hit, none, false, 100},
        {"a defender against physical hits", MOB, keys::STR, 0, 1, false, H, keys::DEF, false, 1000,
         tags({{"key_def_physical", 1}}), none, none, none, tags({{"damage", 1}, {"physical", 1}}), none,
         false, 50},
        {"8 singling out for a hero", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"skill_single_out", 20}}), none, none, none, hit, none, false, 120},
        {"8 not on a hit of many", HERO, keys::DEX, 0, 1, false, M, keys::STR, false, 1000,
         tags({{"skill_single_out", 20}}), none, none, none, tags({{"damage", 1}, {"multiple", 2}}), none,
         false, 100},
        {"11 oil explosion with the oil bonus", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 1000, none,
         none, none, none, tags({{"damage", 1}, {"oil_explosion", 1}, {"oil_bonus", 1}}), none, false, 200},
        {"11 not without it", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 1000, none, none, none, none,
         tags({{"damage", 1}, {"oil_explosion", 1}}), none, false, 100},
        {"14 rage adds by the source's health", MOB, keys::STR, 0, 0.5, false, H, keys::STR, false, 1000,
         none, none, none, tags({{keys::status::RAGE, 3}}), hit, none, false, 150},
        {"15 brittle and frozen boosts", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 1000, none, none,
         none, tags({{keys::status::BRITTLE, 3}, {keys::status::FROZEN, 3}}),
         tags({{"damage", 1}, {"brittle_boost", 1}, {"frozen_boost", 1}}), none, false, 121},
        {"15 a boost needs its status", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 1000, none, none,
         none, tags({{keys::status::BRITTLE, 3}}), tags({{"damage", 1}, {"frozen_boost", 1}}), none, false,
         100},
        {"23 first aid and better healing on a hero", MOB, keys::STR, 0, 1, false, H, keys::STR, false, 500,
         tags({{"skill_first_aid", 10}}), tags({{"better_healing", 20}, {"reduced_healing", 50}}), none, none,
         tags({{"heal", 1}}), none, false, 66},
        {"21 the improved-buffs aura", MOB, keys::STR, 0, 1, false, M, keys::STR, false, 500, none, none,
         none, tags({{"aura_improved_buffs", 1}}), tags({{"heal", 1}}), none, false, 110},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Skills, modifiers, the developer boost and the back-row flag belong to the game and not
        // to a unit, so a new target would not clear them. Setting all four for each row keeps the
        // rows independent of their order.
        gm->progress().active_skill_tags = r.skills;
        gm->run().active_map_mods = r.mods;
        gm->dev().hero_boost = r.boost;
        tags_director->back_empty = r.back_empty;
        Character* target = real_unit(r.target_kind, 1000.0);
        target->current_health = r.target_current;
        target->chara_type = r.target_type;
        target->is_boss = r.target_boss;
        Character* sender = nullptr;
        // For GONE the sender stays null, and the row's type, row and health columns are never
        // read.
        if (r.sender != GONE) {
            sender = real_unit(r.sender == HERO ? Character::Kind::HERO : Character::Kind::MOB, 100.0);
            sender->chara_type = r.sender_type;
            sender->row = r.sender_row;
            sender->current_health = 100.0 * r.sender_health;
        }
        // The amount is fixed at 100 and the multiplier at 1, so the expected value shows the
        // row's factors directly. The sender flag follows the pointer, which leaves the snapshot
        // as the one source about a departed hero.
        const CombatUnit::DamageTagResult result =
            rules(target).check_damage_tags(r.passive, r.status.duplicate(), r.attack, Dictionary(), 100, 1,
                                            sender, sender != nullptr, r.snapshot);
        EXPECT_DOUBLE_EQ(result.amount, r.expected);
    }
    // The parts below use the same gm and expect no skills, modifiers or boost. With the boost
    // still on, the mob's last hit of 12.5 on a hero would be cut to 7.5 and be reported as 8
    // instead of 13.
    gm->dev().hero_boost = false;
    gm->progress().active_skill_tags = Dictionary();
    gm->run().active_map_mods = Dictionary();

    // 17: reactive shields act on a living sender; the aegis mark shields it for good.
    reseed_where(2, [](const std::vector<double>& d) { return d[0] < 0.5 && d[1] < 0.5; });
    // The seed picked just above gives two first draws below 0.5, so that the fear shield and the
    // fire shield both go off in the hit below. Nothing that draws may be put between the two.
    Character* target = real_unit(Character::Kind::HERO, 1000.0);
    Character* mob = real_unit(Character::Kind::MOB, 100.0);
    rules(target).check_damage_tags(
        Dictionary(),
        tags({{keys::status::FEAR_SHIELD, 3}, {keys::status::FIRE_SHIELD, 3}, {keys::status::AEGIS_MARK, 3}}),
        tags({{"damage", 1}}), Dictionary(), 10, 1, mob, true, Dictionary());
    // These are read from the sender unit itself and not from the returned result: the pass writes
    // reactive statuses straight onto the attacker while it works out the target's hit.
    EXPECT_EQ(mob->status_tags.get(StringName(keys::status::FEAR)).as_int(), 4);
    EXPECT_EQ(mob->status_tags.get(StringName(keys::status::BURN)).as_int(), 4);
    EXPECT_EQ(mob->status_tags.get(StringName(keys::status::SHIELD)).as_int(), -1);

    // 26: a pressure reload fills the bar of an evolved unit that is reloading.
    Character* gunner = real_unit(Character::Kind::HERO, 1000.0);
    // A partly filled bar lets the two calls below be told apart: 10 means that the reload did
    // nothing, FULL_BAR that it did.
    gunner->casting().set_current_charge(10.0);
    // Has the tag and the reloading status but not the evolution. The same call is made again
    // after has_evolved is set, so that one flag is the sole cause of the different outcome.
    rules(gunner).check_damage_tags(tags({{"pressure_reload", 1}}), tags({{keys::status::RELOADING, -1}}),
                                    tags({{"damage", 1}}), Dictionary(), 10, 1, mob, true, Dictionary());
    EXPECT_EQ(gunner->casting().current_charge(), 10.0); // neither ascended nor evolved
    gunner->has_evolved = true;
    rules(gunner).check_damage_tags(tags({{"pressure_reload", 1}}), tags({{keys::status::RELOADING, -1}}),
                                    tags({{"damage", 1}}), Dictionary(), 10, 1, mob, true, Dictionary());
    EXPECT_EQ(gunner->casting().current_charge(), Character::FULL_BAR);

    // 27: the report receives the rounded amount.
    engine::Ref<TargetHitReport> report = engine::make_ref<TargetHitReport>();
    // The report is an optional last argument, given as a raw pointer; the Ref above keeps the
    // object alive for the call and for the check after it. The 12.5 makes the order visible,
    // because the report has to hold 13, the amount after rounding.
    rules(gunner).check_damage_tags(Dictionary(), Dictionary(), tags({{"damage", 1}}), Dictionary(), 12.5, 1,
                                    mob, true, Dictionary(), report.get());
    EXPECT_EQ(report->damage.post_tag_damage, 13.0);
}

// The three parts use one target and pass a new status dictionary to each call, so a shield used
// up or granted in one part does not carry over to the next.
TEST_F(TagHitsTest, ShieldsAreUsedUpOneAtATimeAndDuelsAndDivineShields) {
    Character* target = real_unit(Character::Kind::HERO, 1000.0);
    Character* mob = real_unit(Character::Kind::MOB);
    const Dictionary hit = tags({{"damage", 1}});
    // Two shields and a single hit. The ice shield is spent and the plain one stays, which fixes
    // the order and shows that one hit costs one shield. The status to read afterwards is the one
    // in the result.
    auto result = rules(target).check_damage_tags(
        Dictionary(), tags({{keys::status::ICE_SHIELD, -1}, {keys::status::SHIELD, -1}}), hit, Dictionary(),
        100, 1, mob, true, Dictionary());
    EXPECT_EQ(result.amount, 0.0);
    EXPECT_FALSE(result.status.has(StringName(keys::status::ICE_SHIELD)));
    EXPECT_TRUE(result.status.has(StringName(keys::status::SHIELD)));

    // Anyone but the duelling target's own opponent deals nothing.
    Character* opponent = real_unit(Character::Kind::MOB);
    // The opponent of a duel is the unit's current target and is not stored in the duel status.
    // The two calls below are alike but for the sender: mob gets 0 through, opponent the full 100.
    target->casting().set_current_target(engine::WeakRef<Character>(opponent));
    result = rules(target).check_damage_tags(Dictionary(), tags({{keys::status::DUEL, 3}}), hit, Dictionary(),
                                             100, 1, mob, true, Dictionary());
    EXPECT_EQ(result.amount, 0.0);
    result = rules(target).check_damage_tags(Dictionary(), tags({{keys::status::DUEL, 3}}), hit, Dictionary(),
                                             100, 1, opponent, true, Dictionary());
    EXPECT_EQ(result.amount, 100.0);

    // A heal that overfills a unit, even at full health, grants a permanent shield.
    result =
        rules(target).check_damage_tags(Dictionary(), Dictionary(), tags({{"heal", 1}, {"divine_shield", 1}}),
                                        Dictionary(), 10, 1, mob, true, Dictionary());
    // The heal is 10 on a unit that lacks no health, so the whole of it is excess. A value of -1
    // marks a status that does not run out.
    EXPECT_EQ(result.status.get(StringName(keys::status::SHIELD)).as_int(), -1);
    // The shield sits on the target, but the credit for it goes to the healer, so the counter is
    // read from mob.
    EXPECT_EQ(special(mob, "shields_granted"), 1.0);
}

// Thorns take health from the attacker inside the check itself, while the returned amount is about
// the target alone. The test never applies that amount, so the health it reads afterwards has been
// changed by thorns and nothing else.
TEST_F(TagHitsTest, ThornsStrikeBackFromTheAmountBeforeShields) {
    // A shielded hero with thorns still hurts its attacker, and the hit itself comes to 0.
    Character* hero = real_unit(Character::Kind::HERO, 1000.0);
    Character* mob = real_unit(Character::Kind::MOB, 100.0);
    // Less than the thorns would take. The attacker therefore ends at 0 and not below, and both
    // tallies count the 10 it really lost.
    mob->current_health = 10.0;
    auto result =
        rules(hero).check_damage_tags(tags({{keys::status::THORNS, 15}}), tags({{keys::status::SHIELD, -1}}),
                                      tags({{"damage", 1}}), Dictionary(), 100, 1, mob, true, Dictionary());
    // The shield brings the hit to 0 but the attacker is still hurt, so thorns have to be worked
    // out from the 100 that stood before the shield step. Moving them after it would leave them
    // nothing to strike with.
    EXPECT_EQ(result.amount, 0.0);
    EXPECT_EQ(mob->current_health, 0.0);
    EXPECT_EQ(special(hero, "thorns_damage"), 10.0);
    // Thorns also count towards the hero's general damage total, next to their own counter.
    EXPECT_EQ(stat(hero, keys::DAMAGE_DEALT), 10.0);
    // An invulnerable target deals no thorns.
    Character* other = real_unit(Character::Kind::MOB, 100.0);
    // Invulnerability stands among the passive tags here, while the table of the first test has it
    // as a status. A new mob at full health takes the hit, so any loss at all would show.
    rules(hero).check_damage_tags(tags({{keys::status::THORNS, 15}, {keys::status::INVULNERABLE, 1}}),
                                  Dictionary(), tags({{"damage", 1}}), Dictionary(), 100, 1, other, true,
                                  Dictionary());
    EXPECT_EQ(other->current_health, 100.0);
    // Thorns need one hero and one mob.
    Character* ally = real_unit(Character::Kind::HERO, 100.0);
    // Both units are heroes, so the thorns stay quiet even though the tag is there and the hit
    // itself is an ordinary one.
    rules(hero).check_damage_tags(tags({{keys::status::THORNS, 15}}), Dictionary(), tags({{"damage", 1}}),
                                  Dictionary(), 100, 1, ally, true, Dictionary());
    EXPECT_EQ(ally->current_health, 100.0);
}

// Counts how many random numbers a pass takes. Rolls come from one seeded sequence, so a step that
// drew once too often, or drew when its tag is missing, would shift the rolls that come after it
// and change the outcome of a seeded run.
TEST_F(TagHitsTest, DamagePassDrawsOnlyWhereItsStepsRoll) {
    Character* target = real_unit(Character::Kind::MOB, 1000.0);
    Character* hero = real_unit(Character::Kind::HERO);
    Character* mob = real_unit(Character::Kind::MOB);
    struct Row {
        const char* what;
        Character* sender;
        // Status comes before passive here, the other way round from the call, which takes passive
        // first.
        Dictionary status, passive, attack;
        int64_t draws;
    };
    // The first row takes a draw although this test sets no double damage skill: a hero's hit
    // rolls first, whatever the chance is. The last row holds a fear and an ice shield but has no
    // sender, so there is nobody to frighten or freeze and no draw is made.
    const Row rows[] = {
        {"a hero-sourced hit always rolls for double damage", hero, {}, {}, tags({{"damage", 1}}), 1},
        {"a mob-sourced hit does not", mob, {}, {}, tags({{"damage", 1}}), 0},
        {"a hero-sourced heal does not", hero, {}, {}, tags({{"heal", 1}}), 0},
        {"coin charm, fear and fire shields, moneybags", mob,
         tags({{keys::status::FEAR_SHIELD, 3}, {keys::status::FIRE_SHIELD, 3}}),
         tags({{keys::status::MONEYBAGS, 1}, {"small_moneybags", 1}}),
         tags({{"damage", 1}, {"drop_coins_charm", 1}}), 5},
        {"the ice shield rolls for the frozen sender",
         mob,
         tags({{keys::status::ICE_SHIELD, -1}}),
         {},
         tags({{"damage", 1}}),
         1},
        {"no reactive shield without a sender",
         nullptr,
         tags({{keys::status::FEAR_SHIELD, 3}, {keys::status::ICE_SHIELD, -1}}),
         {},
         tags({{"damage", 1}}),
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starts the sequence again, and with it the count that draws() gives, so the expected
        // number belongs to this row alone.
        reseed(SEED);
        // The target and both senders are shared by the rows, and reactive shields may leave
        // statuses on the mob. The status is copied so that at least the row's own dictionary
        // stays as written.
        rules(target).check_damage_tags(r.passive, r.status.duplicate(), r.attack, Dictionary(), 10, 1,
                                        r.sender, r.sender != nullptr, Dictionary());
        EXPECT_EQ(draws(), r.draws);
    }
}

// --- charge speed --------------------------------------------------------------------------------

TEST_F(TagHitsTest, ChargeFactorsAgreeLiveAndOnTheSheet) {
    struct Row {
        // Names the row in the trace, and picks out row 16, whose last line cannot be checked with
        // the common formula.
        int number;
        bool hero;
        const char* type;
        int64_t row;
        // Passive comes before status here, as in the call; the tables for stats further down have
        // them the other way round.
        Dictionary passive, status, items, skills;
        double difficulty;
        // Matters when reloading: row 14 pairs the status with 0 rounds and charges at 0.3. The
        // ammo factor of row 15 comes from a passive tag instead, and its 3 also shows up in the
        // reason text.
        int64_t ammunition;
        // The whole change against the base speed. Factors multiply when several apply: the last
        // check of this test has haste, super haste and slow together and gives 1 x 2 x 5 x 0.5 =
        // 5.
        double factor;
        const char* reason;
    };
    const Dictionary none;
    // The tag numbers and the factors are not on one scale. An action_speed_up of 50 gives 1.1, a
    // difficulty of 25 doubles a mob's speed, and a speed_up of 2 gives 1.1, five hundredths for
    // each. Rows 3 and 4 both stand in the back row, row 0: the str hero drops to 0.9, while the
    // dex hero keeps its full 1.3.
    const Row rows[] = {
        {1, true, keys::STR, 1, none, none, none, tags({{"action_speed_up", 50}}), 0, 1, 1.1,
         "Skill: Action Charge Up"},
        {2, true, keys::STR, 1, none, none, none, tags({{"mod_tradeoff", 20}}), 0, 1, 0.8, "Skill: Tradeoff"},
        {3, true, keys::STR, 0, none, none, none, none, 0, 1, 0.9, "In Back Row"},
        {4, true, keys::DEX, 0, none, none, none, tags({{"dex_speed", 30}}), 0, 1, 1.3, "Skill: Nimble"},
        {5, true, keys::MAG, 1, none, none, none, tags({{"mag_speed_boost", 25}}), 0, 1, 1.25,
         "Skill: Rapid Casting"},
        {6, false, keys::STR, 1, none, none, none, none, 25, 1, 2.0, "Difficulty Scaling"},
        {7, false, keys::STR, 1, none, tags({{keys::status::PARRY_STANCE, 3}}), none, none, 0, 1, 0.25,
         "Status: Parry Stance"},
        {8, false, keys::STR, 1, none, tags({{"aura_speed", 1}}), tags({{"item_auras", 1}}), none, 0, 1,
         1.125, "Status: Aura Speed"},
        {9, false, keys::STR, 1, none, none, tags({{"speed_up", 2}}), none, 0, 1, 1.1,
         "Item: Boots of Speed"},
        {10, false, keys::STR, 1, tags({{keys::status::HASTE, 1}}), none, none, none, 0, 1, 2.0, "Haste"},
        {11, false, keys::STR, 1, none, tags({{keys::status::SUPER_HASTE, 3}}), none, none, 0, 1, 5.0,
         "Super Haste"},
        {12, false, keys::STR, 1, none, tags({{keys::status::BUFF, 3}}), none, none, 0, 1, 1.1, "Buff"},
        {13, false, keys::STR, 1, none, tags({{keys::status::SLOW, 3}}), none, none, 0, 1, 0.5,
         "SLOW_STATUS"},
        {14, false, keys::STR, 1, none, tags({{keys::status::RELOADING, -1}}), none, none, 0, 0, 0.3,
         "Reloading"},
        {15, false, keys::STR, 1, tags({{"ammo", 3}}), none, none, none, 0, 1, 5.0, "Ammo Left: 3"},
        {16, false, keys::STR, 1, none, tags({{keys::status::STUN, 3}, {keys::status::HASTE, 3}}), none, none,
         0, 1, 0.0, "Stunned or Frozen"},
    };
    // Neither is 1, so a result shows whether it contains the scale. The live speed does and the
    // sheet's does not: for haste the live call gives 2 x 1.5 x 2 = 6 and the sheet 2 x 2 = 4.
    constexpr double BASE = 2.0, SCALE = 1.5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        Character* unit = real_unit(r.hero ? Character::Kind::HERO : Character::Kind::MOB);
        unit->chara_type = r.type;
        unit->row = r.row;
        unit->growth().set_ammunition(r.ammunition);
        // The loss for standing in the back row applies only while someone holds the front, so row
        // 3 needs this to be false.
        tags_director->front_empty = false;
        gm->progress().active_skill_tags = r.skills;
        gm->run().difficulty_mod = r.difficulty;
        const double live = rules(unit).check_charge_tags(r.passive, r.status, r.items, BASE, SCALE);
        EXPECT_NEAR(live, BASE * SCALE * r.factor, 1e-9);
        // The sheet handed in already has a strength entry. The pass adds its own entry under
        // CHARGE_SPEED to the same dictionary, and the checks below read it back from there.
        Dictionary sheet{{StringName(keys::STR), Dictionary()}};
        const double total = rules(unit).check_charge_tags(r.passive, r.status, r.items, BASE, SCALE, &sheet);
        EXPECT_NEAR(total, BASE * r.factor, 1e-9);
        // Holds the speed before any factor, the speed after them, and one line for each step with
        // its reason and its change.
        const Dictionary entry = sheet.get(StringName(keys::CHARGE_SPEED)).as_dictionary();
        EXPECT_EQ(num(entry, "base"), BASE);
        EXPECT_NEAR(num(entry, "total"), total, 1e-9);
        const Array lines = entry.get(StringName("lines")).as_array();
        // An empty list would make the next line ask for index -1, so the test stops here instead.
        ASSERT_GE(lines.size(), 1);
        // The row's own factor is looked for in the last line, because a row can produce others
        // before it: row 16 has a haste line ahead of the stun.
        const Dictionary last = lines.get(lines.size() - 1).as_dictionary();
        EXPECT_EQ(last.get(StringName("reason")).as_string(), r.reason);
        // For row 16 the formula would give 0 - 2 = -2. The haste before the stun has already
        // raised the speed to 4, and the stun line takes back that whole speed, so its change is
        // not measured from the base.
        if (r.number != 16) {
            EXPECT_NEAR(num(last, "delta"), BASE * r.factor - BASE, 1e-9);
        }
    }
    // Once the front row is empty a back-row hero charges at full speed; a dex hero never loses speed.
    gm->progress().active_skill_tags = Dictionary();
    // With nobody in front the back row is as good as the front: the hero below charges at 1.0,
    // not at the 0.9 of row 3.
    tags_director->front_empty = true;
    Character* back = real_unit(Character::Kind::HERO);
    back->row = 0;
    EXPECT_DOUBLE_EQ(rules(back).check_charge_tags(Dictionary(), Dictionary(), Dictionary(), 1.0, 1.0), 1.0);
    // A stunned unit's last line takes back all of the speed before it.
    Character* stunned = real_unit(Character::Kind::MOB);
    Dictionary sheet{{StringName(keys::STR), Dictionary()}};
    // Super haste brings the speed from 1 to 5 first, and frozen then removes the 5. A last line
    // of -1, measured from the base, would not bring the lines to a sum of 0.
    rules(stunned).check_charge_tags(Dictionary(),
                                     tags({{keys::status::FROZEN, 3}, {keys::status::SUPER_HASTE, 3}}),
                                     Dictionary(), 1.0, 1.0, &sheet);
    const Array lines =
        sheet.get(StringName(keys::CHARGE_SPEED)).as_dictionary().get(StringName("lines")).as_array();
    EXPECT_DOUBLE_EQ(num(lines.get(lines.size() - 1).as_dictionary(), "delta"), -5.0);
    // Haste, super haste and slow together.
    EXPECT_DOUBLE_EQ(
        rules(stunned).check_charge_tags(
            Dictionary(),
            tags({{keys::status::HASTE, 3}, {keys::status::SUPER_HASTE, 3}, {keys::status::SLOW, 3}}),
            Dictionary(), 1.0, 1.0),
        5.0);
}

// One unit asked again and again while its dictionaries change in place: every answer is the one a
// fresh look at them gives, whether a key arrives or leaves or only a value is written.
TEST_F(TagHitsTest, ChargeFollowsDictionariesChangedBetweenChecks) {
    // A single unit serves the whole test, so that anything the rules remember about it from an
    // earlier check would show up as a stale answer in a later one.
    Character* unit = real_unit(Character::Kind::MOB);
    unit->chara_type = keys::STR;
    // A front row that is held and a difficulty of 0 keep other factors out, so the speed depends
    // on the three dictionaries alone.
    tags_director->front_empty = false;
    gm->run().difficulty_mod = 0;
    // These live through all the steps and are changed, not rebuilt, from step to step. Each
    // expected factor therefore contains what the earlier steps left behind, and steps cannot be
    // reordered or removed on their own.
    Dictionary passive, status, items;
    const StringName haste(keys::status::HASTE), slow(keys::status::SLOW), speed_up("speed_up");
    struct Step {
        const char* what;
        // Captures the three dictionaries by reference and runs later, in the loop, so building
        // the table changes nothing yet.
        std::function<void()> change;
        double factor;
    };
    // Haste gives 2 and slow 0.5, so together they cancel to 1. When haste leaves, 0.5 remains.
    // Boots of 2 make that 0.5 x 1.1, and writing 4 over the same entry makes it 0.5 x 1.2. In
    // that step no key comes or goes, so noticing a change in the number of entries would not be
    // enough. In the second haste step the turns go from 3 to 2 and the factor stays, because
    // having haste counts and not how long it lasts.
    const Step steps[] = {
        {"nothing held", [] {}, 1.0},
        {"haste arrives", [&] { status[haste] = Variant(int64_t{3}); }, 2.0},
        {"haste's turns written", [&] { status[haste] = Variant(int64_t{2}); }, 2.0},
        {"slow arrives", [&] { status.set(slow, Variant(int64_t{3})); }, 1.0},
        {"haste leaves", [&] { status.erase(haste); }, 0.5},
        {"boots arrive", [&] { items[speed_up] = Variant(int64_t{2}); }, 0.5 * 1.1},
        {"boots written", [&] { *items.getptr(speed_up) = Variant(int64_t{4}); }, 0.5 * 1.2},
        {"a passive haste", [&] { passive[haste] = Variant(int64_t{1}); }, 2.0 * 0.5 * 1.2},
        {"status cleared", [&] { status.clear(); }, 2.0 * 1.2},
        {"a new status dictionary",
         [&] {
             // Puts another dictionary in the variable instead of changing the one the last check
             // saw, so an answer remembered for the old one must not be used again.
             status = tags({{keys::status::SLOW, 3}});
         },
         2.0 * 0.5 * 1.2},
        {"all emptied",
         [&] {
             // Three ways of becoming empty in one step: a new dictionary, one emptied in place,
             // and one whose last key is erased. The speed has to return to the bare base.
             status = Dictionary();
             passive.clear_keeping_storage();
             items.erase(speed_up);
         },
         1.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change comes before both checks, and nothing changes between them, so the live
        // answer and the sheet's answer describe the same tags.
        step.change();
        EXPECT_NEAR(rules(unit).check_charge_tags(passive, status, items, 2.0, 1.0), 2.0 * step.factor, 1e-9);
        // A new record for every step, so lines from an earlier step cannot mix with the new ones.
        // The scale is 1 here, which makes the live speed and the sheet total equal.
        Dictionary sheet{{StringName(keys::STR), Dictionary()}};
        EXPECT_NEAR(rules(unit).check_charge_tags(passive, status, items, 2.0, 1.0, &sheet),
                    2.0 * step.factor, 1e-9);
    }
}

// --- temporary stats ------------------------------------------------------------------------------

Dictionary six(double v) {
    // The values are reals because v is a double, and every call builds a new dictionary. The test
    // of whole-number stats writes its own dictionary for that reason.
    return tags(
        {{keys::STR, v}, {keys::CON, v}, {keys::DEX, v}, {keys::MAG, v}, {keys::DEF, v}, {keys::MDF, v}});
}

// Gives a unit with 10 in all six stats one tag or condition per row and compares all six results,
// so a step that also touches a stat it should leave alone fails too. Each row is run live and
// again with the breakdown.
TEST_F(TagHitsTest, TemporaryStatsRowsGiveTheirValues) {
    struct Row {
        const char* what;
        bool hero;
        const char* type;
        bool boss, final_boss;
        // Status stands before passive, as in the call to get_temp_stats. The damage and charge
        // calls take passive first, so rows cannot be copied between the tables as they are.
        Dictionary status, passive, items, skills;
        double difficulty;
        // Cast to the game mode below. The rows use 0 for battle and 2 for an adventure, which
        // matters to the final boss: 19 against 25 at difficulty 5.
        int64_t mode;
        bool evolved, ascended, ultimate;
        // Items held among the heroes, not by the unit under test. A mob at difficulty 5 has 16 in
        // each stat, and learning idols on the other side bring it down to 14.
        Dictionary hero_items;
        // str, con, dex, mag, def, mdf from 10 each
        std::array<double, 6> expected;
    };
    const Dictionary none;
    // Constitution is the odd one out: skills such as all_stats_up raise it, while buffs and
    // vengeance leave it at 10. Armour break has a floor, as one stack gives 9 and seven give 5,
    // not less. In the ultimate row the duel's intensity of 2 counts double before the stats are
    // doubled, (10 + 4) x 2 = 28, where the same intensity outside an ultimate gives 12.
    const Row rows[] = {
        {"strength with mastery",
         true,
         keys::STR,
         false,
         false,
         none,
         none,
         none,
         tags({{"boost_str", 20}, {"key_str_mastery", 10}}),
         0,
         0,
         false,
         false,
         false,
         none,
         {14, 10, 10, 10, 10, 10}},
        {"battle hardened",
         true,
         keys::STR,
         false,
         false,
         none,
         none,
         none,
         tags({{"boost_str", 50}, {"key_battle_hardened", 20}}),
         0,
         0,
         false,
         false,
         false,
         none,
         {15, 10, 10, 10, 13, 13}},
        {"raises con too",
         true,
         keys::DEX,
         false,
         false,
         none,
         none,
         none,
         tags({{"all_stats_up", 10}}),
         0,
         0,
         false,
         false,
         false,
         none,
         {11, 11, 11, 11, 11, 11}},
        {"a mob at difficulty 5",
         false,
         keys::STR,
         false,
         false,
         none,
         none,
         none,
         none,
         5,
         0,
         false,
         false,
         false,
         none,
         {16, 16, 16, 16, 16, 16}},
        {"a boss",
         false,
         keys::STR,
         true,
         false,
         none,
         none,
         none,
         none,
         5,
         0,
         false,
         false,
         false,
         none,
         {22, 22, 22, 22, 22, 22}},
        {"the final boss in battle mode",
         false,
         keys::STR,
         true,
         true,
         none,
         none,
         none,
         none,
         5,
         0,
         false,
         false,
         false,
         none,
         {19, 19, 19, 19, 19, 19}},
        {"the final boss in an adventure",
         false,
         keys::STR,
         true,
         true,
         none,
         none,
         none,
         none,
         5,
         2,
         false,
         false,
         false,
         none,
         {25, 25, 25, 25, 25, 25}},
        {"learning idols among the heroes",
         false,
         keys::STR,
         false,
         false,
         none,
         none,
         none,
         none,
         5,
         0,
         false,
         false,
         false,
         tags({{"idol_of_learning", 3}}),
         {14, 14, 14, 14, 14, 14}},
        {"difficulty 0 weakens",
         false,
         keys::STR,
         false,
         false,
         none,
         none,
         none,
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {9, 9, 9, 9, 9, 9}},
        {"ascended",
         true,
         keys::STR,
         false,
         false,
         none,
         none,
         none,
         none,
         0,
         0,
         false,
         true,
         false,
         none,
         {14, 11, 11, 11, 11, 11}},
        {"champion on a defender rounds up",
         true,
         keys::DEF,
         false,
         false,
         none,
         none,
         tags({{"idol_of_the_champion", 1}}),
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {10, 10, 10, 10, 13, 13}},
        {"champion on another type",
         true,
         "heal",
         false,
         false,
         none,
         none,
         tags({{"idol_of_the_champion", 1}}),
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {10, 10, 10, 10, 10, 10}},
        {"buff and haste",
         true,
         keys::DEX,
         false,
         false,
         tags({{keys::status::BUFF, 3}, {keys::status::HASTE, 3}}),
         none,
         none,
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {13, 10, 16, 13, 13, 13}},
        {"one armor break",
         true,
         keys::STR,
         false,
         false,
         tags({{keys::status::ARMOR_BREAK, -1}, {"armor_break_stacks", 1}}),
         none,
         none,
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {10, 10, 10, 10, 9, 10}},
        {"seven armor breaks",
         true,
         keys::STR,
         false,
         false,
         tags({{keys::status::ARMOR_BREAK, -1}, {"armor_break_stacks", 7}}),
         none,
         none,
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {10, 10, 10, 10, 5, 10}},
        {"a passive super vengeance",
         true,
         keys::STR,
         false,
         false,
         none,
         tags({{keys::status::SUPER_VENGEANCE, 1}}),
         none,
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {20, 10, 20, 20, 20, 20}},
        {"dueling doubled in an ultimate",
         true,
         keys::STR,
         false,
         false,
         tags({{keys::status::DUELING, -1}, {"dueling_intensity", 2}}),
         none,
         none,
         none,
         0,
         0,
         false,
         false,
         true,
         none,
         {28, 10, 28, 28, 28, 28}},
        {"doubled defence",
         true,
         keys::STR,
         false,
         false,
         tags({{keys::status::DOUBLE_DEF, 3}}),
         none,
         none,
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {10, 10, 10, 10, 20, 20}},
        {"item and status def_up",
         true,
         keys::STR,
         false,
         false,
         tags({{keys::status::DEF_UP, 3}}),
         none,
         tags({{keys::status::DEF_UP, 1}}),
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {10, 10, 10, 10, 14, 10}},
        {"frozen",
         true,
         keys::STR,
         false,
         false,
         tags({{keys::status::FROZEN, 3}, {keys::status::HASTE, 3}}),
         none,
         none,
         none,
         0,
         0,
         false,
         false,
         false,
         none,
         {10, 10, 0, 10, 10, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(r.hero ? Character::Kind::HERO : Character::Kind::MOB);
        unit->chara_type = r.type;
        unit->is_boss = r.boss;
        unit->is_final_boss = r.final_boss;
        // One growth grade per stat, in the order of the expected values. With a 3 for strength
        // and 0 for the rest, evolving or ascending moves strength more: ascended gives 14 there
        // and 11 elsewhere.
        unit->growth().set_scaling_array(Array{3, 0, 0, 0, 0, 0});
        // Skills, difficulty, mode and the heroes' items are shared by the whole game and are
        // written for each row, so a mob's difficulty of 5 does not stay on for the heroes that
        // follow.
        gm->progress().active_skill_tags = r.skills;
        gm->run().difficulty_mod = r.difficulty;
        gm->run().game_mode = static_cast<GameManager::GameMode>(r.mode);
        tags_director->hero_scope_items = r.hero_items;
        // The 0 is the fatigue, which the next table varies. The last argument asks for no
        // breakdown, which makes this the live pass.
        const Dictionary out = rules(unit).get_temp_stats(six(10), r.status, r.passive, r.items, 0, r.evolved,
                                                          r.ascended, r.ultimate, false);
        const Dictionary stats = out.get(StringName("stats")).as_dictionary();
        const char* keys[] = {keys::STR, keys::CON, keys::DEX, keys::MAG, keys::DEF, keys::MDF};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(num(stats, keys[i]), r.expected[i]) << keys[i];
        // The key is there even on a live pass, but nothing is recorded under it.
        EXPECT_TRUE(out.get(StringName("breakdown")).as_dictionary().is_empty());
        // The sheet's pass gives the same values.
        const Dictionary sheet = rules(unit).get_temp_stats(six(10), r.status, r.passive, r.items, 0,
                                                            r.evolved, r.ascended, r.ultimate, true);
        // In the sheet's pass the totals are read from the record and not from the stats, so the
        // figures a player sees are checked against the same expected values.
        const Dictionary record = sheet.get(StringName("breakdown")).as_dictionary();
        for (size_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(num(record.get(StringName(keys[i])).as_dictionary(), "total"), r.expected[i])
                << keys[i];
    }
}

// The rows of both tables not shown above, by their numbers: a hero whose six stats are 10 each, of
// growth grades 3, 0, 0, 0, 0, 0.
TEST_F(TagHitsTest, TemporaryStatsByRowNumber) {
    // The unit is a hero in every row, and there are no columns for ascension, boss or difficulty,
    // which the table above covers. Map modifiers and fatigue are new here.
    struct Row {
        const char* what;
        const char* type;
        Dictionary status, passive, items, skills, mods;
        bool evolved, ultimate;
        int64_t fatigue;
        std::array<double, 6> expected; // str, con, dex, mag, def, mdf
    };
    const Dictionary none;
    // Rounding differs from step to step: a building bonus of 12 on a stat of 10 makes 11.2, which
    // the academy rounds up to 12 and the farm to the nearest, 11. Negative rows sit beside those
    // that work: an idol of false gods before evolving, str_stats on a dex hero and the curse
    // debuff leave all six at 10. Reduced stats of 20 takes 10 down to 8 but spares constitution.
    const Row rows[] = {
        {"agility with mastery",
         keys::DEX,
         none,
         none,
         none,
         tags({{"boost_dex", 20}, {"key_dex_mastery", 10}}),
         none,
         false,
         false,
         0,
         {10, 10, 14, 10, 10, 10}},
        {"health",
         keys::STR,
         none,
         none,
         none,
         tags({{"boost_con", 50}}),
         none,
         false,
         false,
         0,
         {10, 15, 10, 10, 10, 10}},
        {"magic with a little mastery",
         keys::MAG,
         none,
         none,
         none,
         tags({{"boost_mag", 10}, {"key_mag_mastery", 5}}),
         none,
         false,
         false,
         0,
         {10, 10, 10, 12, 10, 10}},
        {"defence and wisdom share the defence mastery",
         keys::DEF,
         none,
         none,
         none,
         tags({{"boost_def", 30}, {"boost_mdf", 30}, {"key_def_mastery", 10}}),
         none,
         false,
         false,
         0,
         {10, 10, 10, 10, 16, 16}},
        {"false idols raise con too",
         keys::STR,
         none,
         none,
         none,
         tags({{"temp_false_idols", 20}}),
         none,
         false,
         false,
         0,
         {12, 12, 12, 12, 12, 12}},
        {"evolved by grade",
         keys::STR,
         none,
         none,
         none,
         none,
         none,
         true,
         false,
         0,
         {12, 10, 10, 10, 10, 10}},
        {"idol of false gods once evolved",
         keys::STR,
         none,
         none,
         tags({{"idol_of_gods", 1}}),
         none,
         none,
         true,
         false,
         0,
         {13, 12, 12, 12, 12, 12}},
        {"not before",
         keys::STR,
         none,
         none,
         tags({{"idol_of_gods", 1}}),
         none,
         none,
         false,
         false,
         0,
         {10, 10, 10, 10, 10, 10}},
        {"reduced stats",
         keys::STR,
         none,
         none,
         none,
         none,
         tags({{"reduced_stats", 20}}),
         false,
         false,
         0,
         {8, 10, 8, 8, 8, 8}},
        {"arcane academy rounds up",
         keys::MAG,
         none,
         none,
         none,
         tags({{"building_mag_mdf", 12}}),
         none,
         false,
         false,
         0,
         {10, 10, 10, 12, 10, 12}},
        {"barracks",
         keys::STR,
         none,
         none,
         none,
         tags({{"building_str_con", 12}}),
         none,
         false,
         false,
         0,
         {12, 12, 10, 10, 10, 10}},
        {"dojo",
         keys::DEX,
         none,
         none,
         none,
         tags({{"building_dex_def", 12}}),
         none,
         false,
         false,
         0,
         {10, 10, 12, 10, 12, 10}},
        {"the farm rounds to the nearest",
         keys::STR,
         none,
         none,
         none,
         tags({{"building_all_stats", 12}}),
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 11, 11}},
        {"unity with two others of the class",
         keys::STR,
         none,
         none,
         tags({{"idol_of_unity", 5}}),
         none,
         none,
         false,
         false,
         0,
         {12, 10, 12, 12, 12, 12}},
        {"individualism among five classes",
         keys::STR,
         none,
         none,
         tags({{"idol_of_individualism", 2}}),
         none,
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 11, 11}},
        {"loneliness at a supply of 15",
         keys::STR,
         none,
         none,
         tags({{"idol_of_loneliness", 1}}),
         none,
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 11, 11}},
        {"heavy weapons on a str hero",
         keys::STR,
         none,
         none,
         tags({{"str_stats", 5}}),
         none,
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 11, 11}},
        {"not on another type",
         keys::DEX,
         none,
         none,
         tags({{"str_stats", 5}}),
         none,
         none,
         false,
         false,
         0,
         {10, 10, 10, 10, 10, 10}},
        {"hooded garb",
         keys::DEX,
         none,
         none,
         tags({{"dex_stats", 5}}),
         none,
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 11, 11}},
        {"arcane wardrobe",
         keys::MAG,
         none,
         none,
         tags({{"mag_stats", 5}}),
         none,
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 11, 11}},
        {"protector's shield",
         keys::DEF,
         none,
         none,
         tags({{"def_stats", 5}}),
         none,
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 11, 11}},
        {"weapons, cape and staves round up",
         keys::STR,
         none,
         none,
         tags({{"str_up", 1}, {"item_dex_up", 1}, {"mag_up", 1}}),
         none,
         none,
         false,
         false,
         0,
         {11, 10, 11, 11, 10, 10}},
        {"charm and ring on defence",
         keys::STR,
         none,
         none,
         tags({{"item_def_hp", 1}, {"defense_up", 1}}),
         none,
         none,
         false,
         false,
         0,
         {10, 10, 10, 10, 12, 11}},
        {"magician's charm",
         keys::STR,
         none,
         none,
         tags({{"item_mag_mdf", 1}}),
         none,
         none,
         false,
         false,
         0,
         {10, 10, 10, 11, 10, 11}},
        {"thrill on strength",
         keys::STR,
         tags({{keys::status::THRILL, 3}, {"thrill_intensity", 2}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {14, 10, 10, 10, 10, 10}},
        {"and on agility with thrilling speed",
         keys::STR,
         tags({{keys::status::THRILL, 3}, {"thrill_intensity", 2}}),
         none,
         none,
         tags({{"mod_thrilling_speed", 1}}),
         none,
         false,
         false,
         0,
         {14, 10, 14, 10, 10, 10}},
        {"money motivated with 30 coins",
         keys::STR,
         none,
         tags({{keys::status::MONEY_MOTIVATED, 1}}),
         none,
         none,
         none,
         false,
         false,
         0,
         {10, 10, 18, 10, 10, 10}},
        {"power increase",
         keys::STR,
         tags({{keys::status::GAIN_POWER, -1}, {"power_intensity", 20}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {12, 10, 12, 12, 12, 12}},
        {"vengeance",
         keys::STR,
         tags({{keys::status::VENGEANCE, 5}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {15, 10, 15, 15, 15, 15}},
        {"high roller",
         keys::STR,
         tags({{keys::status::HIGH_ROLLER, 5}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {15, 10, 15, 15, 15, 15}},
        {"paladin, smith and shield mage auras",
         keys::STR,
         tags({{"aura_defense", 1}, {"aura_str", 1}, {"aura_mag", 2}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {11, 10, 10, 11, 11, 11}},
        {"the tamer's aura",
         keys::STR,
         tags({{"aura_improved_summons", 1}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {12, 10, 12, 12, 12, 12}},
        {"stronger with item auras",
         keys::STR,
         tags({{"aura_improved_summons", 1}}),
         none,
         tags({{"item_auras", 1}}),
         none,
         none,
         false,
         false,
         0,
         {13, 10, 13, 13, 13, 13}},
        {"strongly cursed",
         keys::STR,
         tags({{keys::status::STRONG_CURSE, 3}, {keys::status::CURSED, 3}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {7, 10, 7, 7, 7, 7}},
        {"cursed",
         keys::STR,
         tags({{keys::status::CURSED, 3}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {9, 10, 9, 9, 9, 9}},
        {"the curse debuff changes no stat",
         keys::STR,
         tags({{keys::status::CURSE, 3}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {10, 10, 10, 10, 10, 10}},
        {"slow and blinded",
         keys::STR,
         tags({{keys::status::SLOW, 3}, {keys::status::BLINDED, 3}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {10, 10, 4, 10, 10, 10}},
        {"magic defence up",
         keys::STR,
         tags({{keys::status::MDF_UP, 3}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {10, 10, 10, 10, 10, 13}},
        {"doubled strength, agility and magic",
         keys::STR,
         tags({{keys::status::DOUBLE_STR, 3}, {keys::status::DOUBLE_DEX, 3}, {keys::status::DOUBLE_MAG, 3}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {20, 10, 20, 20, 10, 10}},
        {"fear and dazed",
         keys::STR,
         tags({{keys::status::FEAR, 3}, {keys::status::DAZED, 3}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {8, 10, 8, 10, 8, 8}},
        {"a summon",
         keys::STR,
         tags({{keys::status::SUMMONED, -1}}),
         none,
         none,
         none,
         none,
         false,
         false,
         0,
         {8, 10, 8, 8, 8, 8}},
        {"an ultimate", keys::STR, none, none, none, none, none, false, true, 0, {20, 10, 20, 20, 20, 20}},
        {"fatigue", keys::STR, none, none, none, none, none, false, false, 2, {8, 10, 8, 8, 8, 8}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(Character::Kind::HERO);
        unit->chara_type = r.type;
        unit->growth().set_scaling_array(Array{3, 0, 0, 0, 0, 0});
        gm->progress().active_skill_tags = r.skills;
        gm->run().active_map_mods = r.mods;
        // The coins and supply are the same for all rows and count only where a row has a tag that
        // asks for them: being money motivated with 30 coins lifts agility to 18.
        gm->resources().coins = 30;
        gm->resources().supply_current = 15;
        // Includes the unit itself, so 3 means two others of its class. With an idol_of_unity of 5
        // the stats come to 12.
        tags_director->shared_classes = 3;
        tags_director->unique_heroes = 5;
        const char* keys[] = {keys::STR, keys::CON, keys::DEX, keys::MAG, keys::DEF, keys::MDF};
        // Both passes run on the same unit with the same tags, live first, so a step that had been
        // written into one of them alone would show as a difference here.
        for (const bool sheet : {false, true}) {
            SCOPED_TRACE(sheet ? "on the sheet" : "live");
            const Dictionary out = rules(unit).get_temp_stats(six(10), r.status, r.passive, r.items,
                                                              r.fatigue, r.evolved, false, r.ultimate, sheet);
            const Dictionary stats = out.get(StringName("stats")).as_dictionary();
            const Dictionary record = out.get(StringName("breakdown")).as_dictionary();
            for (size_t i = 0; i < 6; ++i) {
                EXPECT_DOUBLE_EQ(num(stats, keys[i]), r.expected[i]) << keys[i];
                // The live pass leaves the breakdown empty, so there are no totals to look up in
                // it.
                if (sheet) {
                    EXPECT_DOUBLE_EQ(num(record.get(StringName(keys[i])).as_dictionary(), "total"),
                                     r.expected[i])
                        << keys[i];
                }
            }
        }
    }
    gm->run().active_map_mods = Dictionary();
}

// A live refresh whose stats come out as the last time hands back the same stats dictionary; one whose
// stats change hands back a new one and leaves the last as it was, and an ultimate keeps its own.
TEST_F(TagHitsTest, LiveStatRefreshesHandBackUnchangedStats) {
    Character* unit = real_unit(Character::Kind::HERO);
    const StringName stats_key("stats");
    // Leaves out the breakdown argument, so this is the live pass. It returns the stats dictionary
    // as it was handed out, without a copy, which is_same below depends on.
    auto live = [&](const Dictionary& raw, const Dictionary& status, bool ultimate = false) {
        return rules(unit)
            .get_temp_stats(raw, status, Dictionary(), Dictionary(), 0, false, false, ultimate)
            .get(stats_key)
            .as_dictionary();
    };
    const Dictionary raw = six(10);
    const Dictionary first = live(raw, Dictionary());
    // is_same asks whether it is the very same dictionary. Equal values in a new one would fail,
    // and code that compares dictionaries by identity to see whether stats changed could no longer
    // rely on it.
    EXPECT_TRUE(live(raw, Dictionary()).is_same(first));
    EXPECT_TRUE(
        live(six(10), tags({{keys::status::ASSIST, 1}})).is_same(first)); // equal stats from a new dictionary

    // The first result is still held while this one is made. The checks after it show that the
    // change went into another dictionary and that the 10 in the old one was not overwritten by
    // 13.
    const Dictionary buffed = live(raw, tags({{keys::status::BUFF, 3}}));
    EXPECT_FALSE(buffed.is_same(first));
    EXPECT_DOUBLE_EQ(num(buffed, keys::STR), 13.0);
    EXPECT_DOUBLE_EQ(num(first, keys::STR), 10.0);

    const Dictionary ultimate = live(raw, tags({{keys::status::BUFF, 3}}), true);
    // It is 25 and not twice 13, because the doubling comes before the rounding: the buffed value
    // behind the 13 is not a whole number.
    EXPECT_DOUBLE_EQ(num(ultimate, keys::STR), 25.0);
    EXPECT_DOUBLE_EQ(num(live(raw, tags({{keys::status::BUFF, 3}})), keys::STR), 13.0);
    // The ultimate in between must not take the place of the remembered normal stats. If it did,
    // this refresh would build a new dictionary although nothing had changed since buffed.
    EXPECT_TRUE(live(raw, tags({{keys::status::BUFF, 3}})).is_same(buffed));

    // A stat written as a whole number in the raw stats comes back as a real, as it always did.
    const Dictionary whole = live(tags({{keys::STR, 10},
                                        {keys::CON, 10},
                                        {keys::DEX, 10},
                                        {keys::MAG, 10},
                                        {keys::DEF, 10},
                                        {keys::MDF, 10}}),
                                  Dictionary());
    // Callers can read a stat as a real whatever the raw stats held, even when no step has changed
    // the value.
    EXPECT_TRUE(whole.get(StringName(keys::STR)).is_float());
    // The raw stats are the caller's and still have their six entries, so the pass has not added
    // working values to them.
    EXPECT_EQ(raw.size(), 6);
}

// Live stats that change are handed back in a dictionary nobody else holds: one let go of is written
// again with the new stats (and its other stats kept), one still held keeps the stats it was handed with.
TEST_F(TagHitsTest, LiveStatsRewriteOnlyDictionariesNobodyHolds) {
    Character* unit = real_unit(Character::Kind::HERO);
    const StringName stats_key("stats");
    // Not const, because the loop writes new strengths into this same dictionary. The pass has to
    // compare values and cannot take the same raw dictionary as a sign that nothing has changed.
    Dictionary raw = six(10);
    auto live = [&](bool ultimate) {
        return rules(unit)
            .get_temp_stats(raw, Dictionary(), Dictionary(), Dictionary(), 0, false, false, ultimate)
            .get(stats_key)
            .as_dictionary();
    };
    // Storing a result here keeps it in use, which is what forbids the rules to write over it.
    std::vector<Dictionary> held;
    // Strength and magic defence change on every round, so no round can simply hand back the last
    // result. Constitution stays at 10 and shows that a dictionary used again keeps the stats that
    // were not rewritten.
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE(level);
        raw[StringName(keys::STR)] = Variant(10.0 + level);
        raw[StringName(keys::MDF)] = Variant(20.0 + level);
        const Dictionary now = live(false);
        EXPECT_EQ(now.size(), 6);
        EXPECT_EQ(num(now, keys::STR), 10.0 + level);
        EXPECT_EQ(num(now, keys::MDF), 20.0 + level);
        EXPECT_EQ(num(now, keys::CON), 10.0);
        // Asks for an ultimate between two normal refreshes and lets the result go at once. Its
        // doubled values must not turn up in now or in the next round's stats.
        EXPECT_EQ(num(live(true), keys::STR), 2.0 * (10.0 + level)); // an ultimate doubles it
        // Levels 0, 3, 6 and 9 are kept. The others are let go at the end of their round, so the
        // loop mixes dictionaries that may be written again with some that may not.
        if (level % 3 == 0) held.push_back(now);
    }
    // Entry i comes from level 3 x i: entry 2 is from level 6 and must still read 16 and 26, even
    // though later levels have been worked out since.
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(num(held[i], keys::STR), 10.0 + 3.0 * static_cast<double>(i));
        EXPECT_EQ(num(held[i], keys::MDF), 20.0 + 3.0 * static_cast<double>(i));
    }
}

// A pass reads the statuses and items as they are now: a value written in place since the last pass
// counts, and so does a status taken from the same dictionary or added to it again.
TEST_F(TagHitsTest, TemporaryStatsReadStatusesAndItemsAsTheyAreNow) {
    Character* unit = real_unit(Character::Kind::HERO);
    unit->chara_type = keys::STR;
    // Holds the intensity without the thrill status itself, and the intensity alone is enough to
    // raise strength.
    Dictionary status = tags({{"thrill_intensity", 1}});
    Dictionary items = tags({{"str_up", 2}});
    // Takes status and items by reference, so each call sees what has just been written to them.
    // The raw stats are built anew each time and always hold 10.
    auto strength = [&](bool with_breakdown) {
        const Dictionary out = rules(unit).get_temp_stats(six(10), status, Dictionary(), items, 0, false,
                                                          false, false, with_breakdown);
        return num(out.get(StringName("stats")).as_dictionary(), keys::STR);
    };
    for (const bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "on the sheet" : "live");
        // Both values are put back at the start of each pass of the loop. The live round ends with
        // str_up at 4, which would spoil the first number of the sheet's round.
        status[StringName("thrill_intensity")] = Variant(int64_t{1});
        items[StringName("str_up")] = Variant(int64_t{2});
        // The 13.2 becomes 14, not the nearest 13. The exact products matter: 15.4 gives 16, 16.8
        // gives 17 and 14.4 gives 15.
        EXPECT_EQ(strength(sheet), 14.0); // 10 x 1.1 x 1.2, rounded up
        status[StringName("thrill_intensity")] = Variant(int64_t{2});
        EXPECT_EQ(strength(sheet), 16.0); // 10 x 1.1 x 1.4
        items[StringName("str_up")] = Variant(int64_t{4});
        EXPECT_EQ(strength(sheet), 17.0); // 10 x 1.2 x 1.4
        // Taking the key away has to end its effect at once, leaving 10 x 1.2 from the item.
        status.erase(StringName("thrill_intensity"));
        EXPECT_EQ(strength(sheet), 12.0); // 10 x 1.2
        // The key comes back with the value 1 and not the 2 it had when it was erased, so a
        // remembered value would give 17 here instead of 15.
        status[StringName("thrill_intensity")] = Variant(int64_t{1});
        EXPECT_EQ(strength(sheet), 15.0); // 10 x 1.2 x 1.2
    }
}

// A pass finds its statuses, items and skills however a dictionary holds them: under plain-text keys,
// among few entries or among many more than it asks about.
TEST_F(TagHitsTest, TemporaryStatsFindTagsHeldAsTextOrAmongManyEntries) {
    struct Row {
        const char* what;
        // Kept as text and number pairs and not as dictionaries, because the same row is turned
        // into dictionaries in four different forms below.
        std::vector<std::pair<std::string_view, int64_t>> status, items, skills;
        std::array<double, 6> expected; // str, con, dex, mag, def, mdf
    };
    // Covers a status with its stack count, an intensity, a skill together with an item, and
    // frozen overriding haste. In the third row the skill makes 12, the item takes that to 13.2,
    // and 14 is what remains after rounding up. Three stacks of armour break give 7, between the 9
    // and the floor of 5 in the earlier table.
    const Row rows[] = {
        {"doubled strength and broken armour",
         {{keys::status::DOUBLE_STR, 1}, {keys::status::ARMOR_BREAK, 1}, {"armor_break_stacks", 3}},
         {},
         {},
         {20, 10, 10, 10, 7, 10}},
        {"a duel's intensity",
         {{keys::status::DUELING, 1}, {"dueling_intensity", 2}},
         {},
         {},
         {12, 10, 12, 12, 12, 12}},
        {"a boost skill and a weapon item",
         {},
         {{"str_up", 2}},
         {{"boost_str", 20}},
         {14, 10, 10, 10, 10, 10}},
        {"a frozen unit keeps no agility",
         {{keys::status::FROZEN, 1}, {keys::status::HASTE, 1}},
         {},
         {},
         {10, 10, 0, 10, 10, 10}},
    };
    Character* unit = real_unit(Character::Kind::HERO);
    unit->chara_type = keys::STR;
    const char* names[] = {keys::STR, keys::CON, keys::DEX, keys::MAG, keys::DEF, keys::MDF};
    // Every row runs four times: with name keys or plain text, and alone or among 120 other
    // entries. A lookup may go through the entries or ask for its keys one by one, and the answer
    // has to be the same either way.
    for (const Row& r : rows)
        for (const bool as_text : {false, true})
            for (const int fillers : {0, 120}) {
                SCOPED_TRACE(std::string(r.what) + (as_text ? ", plain-text keys" : ", names") + ", " +
                             std::to_string(fillers) + " other entries");
                // The skills are built in the same form as the status and items, so all three
                // sources are tried with text keys and with many entries.
                gm->progress().active_skill_tags = held_tags(r.skills, as_text, fillers);
                const Dictionary out = rules(unit).get_temp_stats(
                    six(10), held_tags(r.status, as_text, fillers), Dictionary(),
                    held_tags(r.items, as_text, fillers), 0, false, false, false, false);
                const Dictionary stats = out.get(StringName("stats")).as_dictionary();
                for (size_t i = 0; i < 6; ++i)
                    EXPECT_DOUBLE_EQ(num(stats, names[i]), r.expected[i]) << names[i];
            }
    // The last run leaves a skill dictionary full of filler entries in the shared progress, so it
    // is emptied.
    gm->progress().active_skill_tags = Dictionary();
}

// Two catalogue entries are enough for both sheets: a charge line is the translated name alone,
// while a stat line joins the translated word for status and the translated name with a colon.
TEST_F(TagHitsTest, TheSheetsReasonsAreWrittenInTheCatalogueOfTheUnitsTree) {
    // The unit's tree speaks German while the process-wide catalogue stays as it is.
    engine::TranslationServer german;
    german.add_translation("de", "Status", "Zustand");
    german.add_translation("de", "Haste", "Eile");
    german.set_locale("de");
    // The tree receives the address of a local object, which therefore has to outlive the two
    // calls below.
    tree->set_translations(&german);
    // If the process-wide catalogue were German as well, the checks below would pass no matter
    // which one the rules read.
    ASSERT_NE(engine::TranslationServer::singleton().get_locale(), "de");
    Character* unit = real_unit(Character::Kind::MOB);
    const Dictionary haste = tags({{keys::status::HASTE, 3}});

    Dictionary sheet{{StringName(keys::STR), Dictionary()}};
    rules(unit).check_charge_tags(Dictionary(), haste, Dictionary(), 2.0, 1.0, &sheet);
    const Array charge =
        sheet.get(StringName(keys::CHARGE_SPEED)).as_dictionary().get(StringName("lines")).as_array();
    // Confirms that haste is the one factor at work, so index 0 is its line.
    ASSERT_EQ(charge.size(), 1);
    EXPECT_EQ(charge.get(0).as_dictionary().get(StringName("reason")).as_string(), "Eile");

    const Dictionary record =
        rules(unit)
            .get_temp_stats(six(10), haste, Dictionary(), Dictionary(), 0, false, false, false, true)
            .get(StringName("breakdown"))
            .as_dictionary();
    // Agility is looked at because haste raises it. The reasons are collected and searched, so the
    // place of the line in the list does not matter.
    const Array dex = record.get(StringName(keys::DEX)).as_dictionary().get(StringName("lines")).as_array();
    std::vector<std::string> reasons;
    for (int64_t i = 0; i < dex.size(); ++i)
        reasons.push_back(dex.get(i).as_dictionary().get(StringName("reason")).as_string());
    EXPECT_NE(std::find(reasons.begin(), reasons.end(), "Zustand: Eile"), reasons.end());
    // The German line has to replace the English one. Finding both would mean that a reason is
    // written twice from different catalogues.
    EXPECT_EQ(std::find(reasons.begin(), reasons.end(), "Status: Haste"), reasons.end());
    // Takes the local catalogue away from the tree before that object is destroyed at the end of
    // the test.
    tree->set_translations(nullptr);
}

TEST_F(TagHitsTest, BreakdownLinesNameTheirReasons) {
    Character* unit = real_unit(Character::Kind::HERO);
    unit->chara_type = keys::DEX;
    unit->growth().set_scaling_array(Array{3, 0, 0, 0, 0, 0});
    // Raises strength before the other steps, from 10 to 14, which gives the check below a first
    // line to tell apart from the later, rounded ones.
    gm->progress().active_skill_tags = tags({{"boost_str", 20}, {"key_str_mastery", 10}});
    const Dictionary record =
        rules(unit)
            .get_temp_stats(
                six(10), tags({{keys::status::BUFF, 3}, {keys::status::HASTE, 3}, {keys::status::FROZEN, 2}}),
                Dictionary(), Dictionary(), 0, true, false, false, true)
            .get(StringName("breakdown"))
            .as_dictionary();
    // Turns the recorded lines of one stat into pairs of reason and change, in the order in which
    // they were recorded, so the comparison also fixes the order of the steps.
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
        // Stops before the loop would index past the shorter list. Inside a lambda this leaves the
        // lambda alone, so the other stats are still checked.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, expected[i].first);
            EXPECT_NEAR(got[i].second, expected[i].second, 1e-9);
        }
    };
    // The pre-pass line carries its unrounded change; each later line is measured against the base
    // after the pre-pass (14) and rounded.
    expect_lines(
        keys::STR,
        {{"Skill: Improved Strength", 4.0}, {"Synergy Scaling", 2.0}, {"Status: Temp Stat Buff", 4.0}});
    // A grade-0 stat gets no synergy line; the frozen line takes back the whole value.
    expect_lines(keys::DEX,
                 {{"Status: Temp Stat Buff", 3.0}, {"Status: Haste", 3.0}, {"Status: Frozen", -16.0}});
    // The lines account for the total: 10 + 3 + 3 - 16 = 0.
    EXPECT_EQ(num(record.get(StringName(keys::DEX)).as_dictionary(), "total"), 0.0);
    // The base is the raw stat from before the skill, so the skill's 4 shows up as a line and is
    // not hidden in the starting value.
    EXPECT_EQ(num(record.get(StringName(keys::STR)).as_dictionary(), "base"), 10.0);

    // Maximum health: each step a line, the idols and rings measured before their rounding up.
    Dictionary health{{StringName(keys::STR), Dictionary()}};
    // The summon tag is passed among the passive tags. The two flags mean not evolved but
    // ascended, and the last argument is the record that receives the lines.
    rules(unit).get_health_adjustments(tags({{"hp_up", 1}, {"idol_of_giants", 1}}),
                                       tags({{keys::status::SUMMONED, 1}}), 101.0, false, true, &health);
    const Dictionary hp = health.get(StringName("hp")).as_dictionary();
    EXPECT_EQ(num(hp, "base"), 101.0);
    const Array lines = hp.get(StringName("lines")).as_array();
    // Each change is taken from the rounded result of the step before it. Ascension doubles 101 to
    // 202. The idol adds 202 x 0.3 = 60.6, and 262.6 goes on as 263. The ring adds 263 x 0.1 =
    // 26.3, and 289.3 goes on as 290. Being summoned takes off 290 x 0.35 = 101.5. The lines show
    // the exact changes, so adding them up does not quite reproduce the running value.
    const std::vector<std::pair<std::string, double>> expected = {{"Ascended Scaling", 101.0},
                                                                  {"Item: Idol of Giants", 60.6},
                                                                  {"Item: Ring of Health", 26.3},
                                                                  {"Summoned", -101.5}};
    ASSERT_EQ(lines.size(), static_cast<int64_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const Dictionary line = lines.get(static_cast<int64_t>(i)).as_dictionary();
        EXPECT_EQ(line.get(StringName("reason")).as_string(), expected[i].first);
        EXPECT_NEAR(num(line, "delta"), expected[i].second, 1e-9);
    }
}

TEST_F(TagHitsTest, MaximumHealthAdjustments) {
    struct Row {
        const char* what;
        Dictionary items, passive;
        double base;
        bool evolved, ascended;
        // These differ when a fraction is left at the end: max_hp is what the unit really gets,
        // and total is what the sheet records.
        double max_hp, total;
    };
    // Ascension doubles and an evolution adds a quarter, and with both set the 200 shows that they
    // do not stack. Each point of hp_up adds a tenth: 200 x 1.2 = 240. The summon keeps 101 x 0.65
    // = 65.65 on the sheet and gets 66. The idol's 131.3 is rounded up to 132 in both places.
    const Row rows[] = {
        {"ascended with a ring of health", tags({{"hp_up", 2}}), {}, 100, false, true, 240, 240},
        {"ascended and evolved take only the ascension", {}, {}, 100, true, true, 200, 200},
        {"evolved", {}, {}, 100, true, false, 125, 125},
        {"a summon keeps a fraction on the sheet",
         {},
         tags({{keys::status::SUMMONED, 1}}),
         101,
         false,
         false,
         66,
         65.65},
        {"idol of giants rounds up", tags({{"idol_of_giants", 1}}), {}, 101, false, false, 132, 132},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Character* unit = real_unit(Character::Kind::HERO);
        EXPECT_DOUBLE_EQ(
            num(rules(unit).get_health_adjustments(r.items, r.passive, r.base, r.evolved, r.ascended),
                "max_hp"),
            r.max_hp);
        // The same question with a record and without one has to give the same maximum, so opening
        // a sheet cannot change a unit's health.
        Dictionary record{{StringName(keys::STR), Dictionary()}};
        const Dictionary out =
            rules(unit).get_health_adjustments(r.items, r.passive, r.base, r.evolved, r.ascended, &record);
        EXPECT_DOUBLE_EQ(num(out, "max_hp"), r.max_hp);
        EXPECT_NEAR(num(record.get(StringName("hp")).as_dictionary(), "total"), r.total, 1e-9);
    }
    Character* unit = real_unit(Character::Kind::HERO);
    // The skill is stored as 50 and comes back as a share of 0.5. When two types are given, the
    // skill's and the unit's, they have to match: str against dex gives 0, and leaving both out
    // skips the comparison.
    gm->progress().active_skill_tags = tags({{"str_double_damage", 50}});
    EXPECT_EQ(rules(unit).get_skill_percentage("str_double_damage", keys::STR, keys::DEX), 0.0);
    EXPECT_EQ(rules(unit).get_skill_percentage("str_double_damage", keys::STR, keys::STR), 0.5);
    EXPECT_EQ(rules(unit).get_skill_percentage("str_double_damage"), 0.5);
}

} // namespace
} // namespace game::testing
