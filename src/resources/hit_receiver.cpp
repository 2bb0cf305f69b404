/*
 * Resolves one ability hit against a unit and returns flags describing the outcome.
 * receive_ability gathers the sender, battle and optional report into a HitState, lets the
 * target's tags react, asks HitCalc for an amount, and picks a branch by its sign: positive is
 * damage, zero counts as blocked, negative heals. The damage path runs tag changes, the minimum
 * floor, evade, block, spawn protection, crit and row cap in that order, and both the result and
 * the sequence of random draws depend on it. Status tags are replaced on the unit between steps,
 * so later steps read what earlier ones left. The after-attack reaction is a separate entry point
 * fed by a summary dictionary.
 */
#include "resources/hit_receiver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "resources/data_catalog.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"

namespace game {

using engine::Dictionary;
using engine::Ref;
using engine::StringName;
using engine::Variant;

namespace {

struct ReceiverNames {
    StringName is_hero{"is_hero"}, antihero{"antihero"};
    StringName reverb{"reverb"}, special{"special"}, damage{"damage"}, heal{"heal"};
    StringName unstoppable{"unstoppable"}, item_crit_on_dodge{"item_crit_on_dodge"};
    StringName key_deflective_dodge{"key_deflective_dodge"}, block_damage_buff{"block_damage_buff"};
    StringName item_block_damage_up{"item_block_damage_up"}, crit_mult{"crit_mult"};
    StringName brittle_on_crit{"brittle_on_crit"}, key_critical_blasts{"key_critical_blasts"};
    StringName mod_big_blasts{"mod_big_blasts"}, mod_gamblers_fallacy{"mod_gamblers_fallacy"};
    StringName boost_crit_damage{"boost_crit_damage"}, crit_up{keys::status::CRIT_UP},
        crit_dam_up{"crit_dam_up"};
    StringName thorns{keys::status::THORNS}, sender_character_id{"sender_character_id"},
        attacks_taken{keys::ATTACKS_TAKEN};
};

// The names are built on the first call and then shared, so no StringName is constructed during
// static initialization.
const ReceiverNames& receiver_names() {
    static const ReceiverNames n;
    return n;
}

// A missing key reads as false.
bool snapshot_flag(const Dictionary& snapshot, const StringName& key) {
    const Variant* v = snapshot.getptr(key);
    return v && v->as_bool();
}

// Everything one hit shares between its branches.
struct HitState {
    // Unit, hit and battle are borrowed references, so a HitState must not outlive the
    // receive_ability call that made it.
    CombatUnit& unit;
    const HitReceiver::Hit& hit;
    HitReceiver::Battle& battle;
    CombatUnit* sender = nullptr; // living sender or null
    CombatUnit* source = nullptr; // sender, else the placeholder attacker (may be null)
    // Read from the hit's snapshot rather than from the sender, so it still holds when the sender
    // is no longer alive.
    bool source_is_hero = false;
    bool target_is_hero = false;
    // A reverb hit skips the targeted pre-pass and post-pass and the crit roll; its damage or heal
    // still lands.
    bool reverb = false;
    // Set only for hero targets, so it must be tested before use.
    Ref<TargetHitReport> report;

    bool sender_alive() const { return sender != nullptr; }

    // The targeted post-pass; it replaces the unit's statuses and returns the special text.
    std::string post_pass(bool target_alive, bool hit_connected) {
        CombatUnit::PostTagResult r = unit.check_targeted_tags_post(
            unit.status_tags, hit.attack_tags, hit.attack_stats, unit.item_tags, unit.resistances, sender,
            target_alive, hit_connected, sender_alive(), hit.cast_id, hit.ability_key);
        unit.status_tags = r.status;
        return r.special_text;
    }

    // Reads the unit's current health as the health after the hit, so it suits outcomes that leave
    // health alone; the dodge and block paths use it.
    void report_outcome(double final_damage, const char* result) {
        if (!report) return;
        report->damage.final_damage = final_damage;
        report->hp_after = unit.current_health;
        report->result = result;
    }
};

int64_t land_damage(HitState& s, RNG& rng, double amount, bool uses_defense);

// Takes a positive amount through the tag pass, the floor and the two avoidance rolls, and hands
// whatever survives to land_damage. Each early return does its own bookkeeping first.
int64_t damage_branch(HitState& s, double amount, bool uses_defense) {
    const ReceiverNames& n = receiver_names();
    CombatUnit& u = s.unit;
    // Counted before the tag pass and the rolls, so absorbed, dodged and blocked hits count as
    // attacks taken too.
    u.store_stat(keys::ATTACKS_TAKEN, Variant(int64_t(1)));
    // A hero takes half damage unless the snapshot carries the antihero flag. The result is not
    // rounded here: 7 becomes 3.5.
    if (s.target_is_hero && !snapshot_flag(s.hit.source_snapshot, n.antihero)) amount /= 2.0;
    u.store_stat(keys::POTENTIAL_DAMAGE, Variant(amount));
    const double pre_tag_damage = amount;

    CombatUnit::DamageTagResult tagged =
        u.check_damage_tags(u.passive_tags, u.status_tags, s.hit.attack_tags, u.item_tags, amount,
                            s.hit.attack_mult, s.source, s.sender_alive(), s.hit.source_snapshot);
    u.status_tags = tagged.status;
    // A negative result from the tag pass becomes 1, while exactly 0 is kept, because 0 means the
    // hit was absorbed. The floor below also leaves 0 untouched, so it cannot revive an absorbed
    // hit.
    amount = tagged.amount < 0.0 ? 1.0 : tagged.amount;
    amount = HitReceiver::apply_damage_floor(
        amount, HitReceiver::minimum_damage_floor(u.max_health, u.is_boss, u.is_final_boss));
    if (s.report) {
        s.report->damage.pre_tag_damage = pre_tag_damage;
        s.report->damage.post_tag_damage = amount;
    }
    if (amount == 0.0) {
        // The tag pass absorbed the hit: no roll, no text, no record.
        if (s.report) s.report->hp_after = u.current_health;
        return HitReceiver::NONE;
    }

    RNG* rng = s.battle.random();
    if (rng == nullptr) return HitReceiver::NONE;
    const CombatSkills& skills = s.battle.skills();
    const bool stoppable = !s.hit.attack_tags.has(n.unstoppable);
    // Rolled whoever the target is, but a success only counts for a hero hit by an attack without
    // the unstoppable tag. Moving the hero test ahead of the call could change how many COMBAT
    // draws a hit uses.
    const HitCalc::RollResult evade = HitCalc::try_to_evade(
        *rng, s.hit.attack_stats, s.hit.attack_tags, u.item_tags, u.cached_stats_, u.status_tags,
        u.passive_tags, s.source_is_hero, s.target_is_hero, u.chara_type, skills, s.report.get());
    if (s.target_is_hero && stoppable && evade.success) {
        // The hit did not connect and the target survives, which is what the two arguments tell
        // the post-pass.
        if (!s.reverb) s.post_pass(true, false);
        // Adds up over successive dodges: an item tag value of 2 gives 0.10 more crit_mult each
        // time.
        u.crit_mult += 0.05 * TagParser::number(u.item_tags, n.item_crit_on_dodge);
        u.record_evade(s.source, evade.chance, s.hit.cast_id);
        s.report_outcome(0.0, "DODGED");
        if (skills.active_skill_tags.has(n.key_deflective_dodge) && u.chara_type == keys::DEX)
            u.add_forced_status(keys::status::SHIELD, -1);
        u.spawn_text("DODGED", HitReceiver::TEXT_PLAIN);
        u.store_stat(keys::ATTACKS_DODGED, Variant(int64_t(1)));
        return HitReceiver::EVADED;
    }

    // Reached only when the evade did not end the hit, so a dodged hit makes no block roll.
    const HitCalc::RollResult block = HitCalc::try_to_block(
        *rng, s.hit.attack_stats, s.hit.attack_tags, u.item_tags, u.cached_stats_, u.status_tags,
        u.passive_tags, s.source_is_hero, s.target_is_hero, u.chara_type, skills, s.report.get());
    if (s.target_is_hero && stoppable && block.success) {
        if (!s.reverb) s.post_pass(true, false);
        if (u.passive_tags.has(n.block_damage_buff)) u.attack_mult += 0.1;
        u.attack_mult += 0.03 * TagParser::number(u.item_tags, n.item_block_damage_up);
        u.record_block(s.source, block.chance, s.hit.cast_id);
        s.report_outcome(0.0, "BLOCKED");
        u.spawn_text("BLOCKED", HitReceiver::TEXT_PLAIN);
        u.store_stat(keys::ATTACKS_BLOCKED, Variant(int64_t(1)));
        // The blocked amount is the one after tags and floor, before spawn protection, crit or row
        // cap could change it.
        s.battle.set_statistic("blocked_damage", amount);
        s.battle.queue_event_report("blocked_damage", amount);
        return HitReceiver::BLOCKED;
    }
    return land_damage(s, *rng, amount, uses_defense);
}

// Applies a hit that got past evade and block: settles the final amount, runs the post-pass,
// records the statistics and changes health last.
int64_t land_damage(HitState& s, RNG& rng, double amount, bool uses_defense) {
    const ReceiverNames& n = receiver_names();
    CombatUnit& u = s.unit;
    const Dictionary& tags = s.hit.attack_tags;
    const CombatSkills& skills = s.battle.skills();

    // Comes before the crit, so a crit multiplies the already reduced amount.
    if (u.spawn_protection_running())
        amount = HitReceiver::apply_spawn_protection(amount, u.spawn_protection_time_left(),
                                                     u.spawn_protection_wait_time());

    int64_t text_type = HitReceiver::TEXT_PLAIN;
    bool crit = false;
    if (!s.reverb) {
        crit =
            HitCalc::calculate_crit_chance(rng, s.hit.attack_stats, u.cached_stats_, tags, u.status_tags,
                                           u.passive_tags, u.item_tags, s.source_is_hero, s.target_is_hero,
                                           TagParser::number(tags, n.crit_mult, 1.0), skills, s.report.get());
    }
    if (crit) {
        if (tags.has(n.brittle_on_crit)) {
            // The tag value counts steps of 0.05: a value of 4 compares the roll with 0.2.
            if (rng.randf(RNG::COMBAT) <= 0.05 * TagParser::number(tags, n.brittle_on_crit))
                u.add_forced_status(keys::status::BRITTLE, HitReceiver::BRITTLE_LENGTH);
        }
        if (!s.target_is_hero && skills.active_skill_tags.has(n.key_critical_blasts)) {
            // The skill value is a percentage: 25 gives a chance of 0.25.
            double chance = TagParser::number(skills.active_skill_tags, n.key_critical_blasts) / 100.0;
            int64_t size = HitReceiver::CRIT_BLAST_SIZE;
            if (skills.active_skill_tags.has(n.mod_big_blasts)) {
                // The enlarged size is floored and kept between 0 and the maximum, so a large
                // skill value cannot grow the blast without limit.
                size = TagParser::to_whole(
                    std::floor(static_cast<double>(HitReceiver::CRIT_BLAST_SIZE) *
                               (1.0 + TagParser::number(skills.active_skill_tags, n.mod_big_blasts) / 100.0)),
                    0, HitReceiver::MAX_CRIT_BLAST_SIZE);
            } else if (skills.active_skill_tags.has(n.mod_gamblers_fallacy)) {
                // Considered only without mod_big_blasts; when both skills are active, the larger
                // blast wins and the chance stays as computed.
                chance = 1.0;
            }
            // The draw sits between the two sender tests: a dead sender uses no draw, while a
            // living one outside the scene still does. Reordering the conditions would shift later
            // COMBAT rolls.
            if (s.sender_alive() && rng.randf(RNG::COMBAT) <= chance && s.sender->is_in_scene())
                s.sender->spawn_aoe(&u, size, HitReceiver::CRIT_BLAST_AOE_TYPE, "crit_nova");
        }
        if (s.sender_alive()) s.sender->store_stat(keys::CRITS, Variant(int64_t(1)));
        text_type = HitReceiver::TEXT_CRIT;
        // The bonuses multiply each other. A crit_dam_up value of 10 changes nothing and 15 gives
        // a factor of 1.5; together with crit_up that is 1.5 * 1.25 = 1.875 times the base bonus.
        double mult = HitReceiver::CRIT_BONUS;
        if (!s.target_is_hero && skills.active_skill_tags.has(n.boost_crit_damage))
            mult *= 1.0 + TagParser::number(skills.active_skill_tags, n.boost_crit_damage) / 100.0;
        if (tags.has(n.crit_up)) mult *= 1.25;
        if (tags.has(n.crit_dam_up)) mult *= TagParser::number(tags, n.crit_dam_up) / 10.0;
        amount = std::ceil(amount * mult);
    }
    if (amount < 0.0) amount = 1.0;

    // Kill credit uses the amount before the row caps.
    if (u.current_health - amount <= 0.0) u.set_last_attacker(s.source);
    // Attacks tagged special ignore the row cap.
    if (s.target_is_hero && !tags.has(n.special))
        amount = std::min(amount, HitReceiver::row_cap(u.max_health, u.row, s.battle.back_row_empty(),
                                                       s.battle.front_row_empty()));

    // Worked out before health changes because the post-pass needs to know whether the target will
    // survive. The KILLED flag uses the same prediction.
    const bool predicted_alive = u.current_health - amount > 0.0;
    if (!s.reverb) s.post_pass(predicted_alive, true);
    int64_t flags = HitReceiver::CONNECTED;
    if (!predicted_alive) flags |= HitReceiver::KILLED;

    // Statistics and reports count only health that was there to lose. With 30 health left and an
    // amount of 50, they record 30, while the floating text and on_damage_dealt get 50.
    const double real_damage = std::min(u.current_health, amount);
    if (s.report) {
        s.report->damage.final_damage = real_damage;
        s.report->hp_after = std::max(u.current_health - real_damage, 0.0);
        s.report->result = "DAMAGED";
    }
    u.spawn_text(DataCatalog::num_to_string(amount, u.number_style()), text_type);
    u.store_stat(keys::DAMAGE_TAKEN, Variant(real_damage));
    if (s.target_is_hero) u.record_damage_taken(real_damage, "Attack", crit, s.source, s.hit.cast_id);
    if (!uses_defense) u.store_stat(keys::UNBLOCKABLE_DAMAGE_TAKEN, Variant(real_damage));
    if (s.sender_alive()) {
        s.sender->store_stat(keys::DAMAGE_DEALT, Variant(real_damage), u.is_boss, u.is_final_boss);
        if (tags.has(n.thorns)) s.sender->store_special_stat("thorns_damage", real_damage);
    }
    if (s.source_is_hero) {
        s.battle.set_statistic("damage_dealt", real_damage);
        s.battle.queue_event_report("damage", real_damage);
    }
    if (s.sender_alive()) s.sender->on_damage_dealt(amount, tags);
    // Health changes after the reports and the sender's callback, since the lines above still read
    // the old value. The full amount is subtracted, so the value passed can be below zero.
    u.change_health(u.current_health - amount);
    return flags;
}

// Handles an amount of exactly zero as a block without any roll. Unlike a rolled block it gives no
// attack_mult bonus and writes no block record, and it queues a nominal 1.0 as the blocked damage.
int64_t zero_branch(HitState& s) {
    CombatUnit& u = s.unit;
    if (!s.reverb) s.post_pass(true, false);
    u.store_stat(keys::ATTACKS_TAKEN, Variant(int64_t(1)));
    u.spawn_text("BLOCKED", HitReceiver::TEXT_PLAIN);
    u.store_stat(keys::ATTACKS_BLOCKED, Variant(int64_t(1)));
    if (s.target_is_hero) s.battle.queue_event_report("blocked_damage", 1.0);
    s.report_outcome(0.0, "BLOCKED");
    return HitReceiver::BLOCKED;
}

// The incoming amount is negative; the tag pass gets its absolute value and returns the heal to
// apply.
int64_t heal_branch(HitState& s, double amount) {
    CombatUnit& u = s.unit;
    CombatUnit::DamageTagResult tagged =
        u.check_damage_tags(u.passive_tags, u.status_tags, s.hit.attack_tags, u.item_tags, std::abs(amount),
                            s.hit.attack_mult, s.source, s.sender_alive(), s.hit.source_snapshot);
    u.status_tags = tagged.status;
    const double heal = tagged.amount;
    u.spawn_text(DataCatalog::num_to_string(heal, u.number_style()), HitReceiver::TEXT_HEAL);
    // Overhealing is not credited: at 90 of 100 health, a heal of 25 shows 25 but counts as 10.
    const double real_healing = std::min(heal, u.max_health - u.current_health);
    if (!s.reverb) s.post_pass(true, true);
    const bool credited = s.target_is_hero && real_healing > 0.0;
    // Recorded before the health changes, so the record shows the health after the heal.
    if (credited) u.record_heal_received(real_healing, "Healing", false, s.source, s.hit.cast_id);
    u.change_health(std::min(u.current_health + heal, u.max_health));
    if (credited) {
        if (s.sender_alive()) s.sender->store_stat(keys::HEALING_DEALT, Variant(real_healing));
        s.battle.set_statistic("healing", real_healing);
        s.battle.queue_event_report("healing_dealt", real_healing);
        if (s.report) {
            s.report->was_heal = true;
            s.report->damage.final_damage = real_healing;
            s.report->result = "HEALED";
        }
    }
    if (s.report) s.report->hp_after = u.current_health;
    return HitReceiver::CONNECTED | HitReceiver::HEALED;
}

} // namespace

// The divisors stack: a final boss gets both, even when is_boss is false, so its floor relative to
// max health differs from an ordinary boss's.
double HitReceiver::minimum_damage_floor(double max_health, bool is_boss, bool is_final_boss) {
    double floor = max_health / FLOOR_HEALTH_DIVISOR;
    if (is_boss || is_final_boss) floor /= BOSS_FLOOR_DIVISOR;
    if (is_final_boss) floor /= FINAL_BOSS_FLOOR_DIVISOR;
    return floor;
}

// Raises a small positive amount by whole powers of FLOOR_STEP until it reaches the floor, instead
// of setting it to the floor. Amounts of zero or less, or already at the floor, come back
// unchanged.
double HitReceiver::apply_damage_floor(double amount, double floor) {
    if (!(amount > 0.0) || !(amount < floor)) return amount;
    // The logarithms give the number of steps needed, rounded up. If the floor is exactly two
    // steps above the amount, the quotient is 2; the tolerance keeps a tiny rounding error from
    // making that 3.
    const double n = std::ceil(std::log(floor / amount) / std::log(FLOOR_STEP) - FLOOR_TOLERANCE);
    return amount * std::pow(FLOOR_STEP, n);
}

double HitReceiver::apply_spawn_protection(double amount, double time_left, double wait_time) {
    // A timer of no length protects nothing (and must not divide by zero).
    if (!(wait_time > 0.0)) return amount;
    // The reduction follows the share of time remaining, up to the cap. With 1 of 4 seconds left
    // and a cap of at least 0.25, an amount of 10 becomes ceil(7.5) = 8.
    const double r = std::clamp(time_left / wait_time, 0.0, SPAWN_PROTECTION_CAP);
    return std::ceil(amount * (1.0 - r));
}

// The sheltered factor needs both rows occupied and a unit outside row 1.
double HitReceiver::row_cap(double max_health, int64_t row, bool back_row_empty, bool front_row_empty) {
    if (back_row_empty || front_row_empty || row == 1) return max_health * ROW_CAP_OPEN;
    return max_health * ROW_CAP_SHELTERED;
}

// Entry point for a hit. An inactive or dead unit returns INVALID before anything is touched.
int64_t HitReceiver::receive_ability(CombatUnit& unit, const Hit& hit, Battle& battle) {
    const ReceiverNames& n = receiver_names();
    if (!unit.active || unit.current_health <= 0.0) return INVALID;

    HitState s{unit, hit, battle, nullptr, nullptr, false, false, false, Ref<TargetHitReport>()};
    s.sender = battle.get_living_character(hit.sender_character_id);
    s.source = s.sender ? s.sender : battle.get_dummy_attacker();
    s.source_is_hero = snapshot_flag(hit.source_snapshot, n.is_hero);
    s.target_is_hero = unit.is_hero();
    s.reverb = hit.attack_tags.has(n.reverb);

    // Leaves before a report is obtained, so there is nothing to recycle here. Final bosses take
    // the normal path.
    if (battle.economy_fast_forward() && !unit.is_final_boss)
        return battle.receive_economy_fast_forward(unit, hit);

    if (s.target_is_hero) {
        s.report = TargetHitReport::obtain();
        s.report->target_name = unit.hero_name;
        s.report->target_class = unit.character_class_name;
        s.report->target_portrait = unit.char_sprite;
        s.report->hp_before = unit.current_health;
        s.report->hp_max = unit.max_health;
    }

    // Runs before the damage calculation, so statuses changed here already affect this hit's
    // amount.
    if (!s.reverb)
        unit.status_tags = unit.check_targeted_tags_pre(unit.status_tags, hit.attack_tags, s.sender);

    // Without a damage or heal tag only the statuses matter; the post-pass treats the hit as
    // connected, and this is where its special text is shown.
    if (!hit.attack_tags.has(n.damage) && !hit.attack_tags.has(n.heal)) {
        if (!s.reverb) {
            const std::string text = s.post_pass(true, true);
            if (!text.empty()) unit.spawn_text(text, TEXT_PLAIN);
        }
        TargetHitReport::recycle(s.report); // a status-only hit keeps no report
        return CONNECTED | STATUS_ONLY;
    }

    const HitCalc::DamageResult calc = HitCalc::calculate_damage(
        hit.attack_stats, hit.attack_tags, unit.cached_stats_, unit.passive_tags, unit.status_tags,
        unit.weaknesses, unit.resistances, hit.attack_mult, unit.defense_mult, s.report.get());
    // Changes only the report's figures, not calc.amount. The damage itself is halved in
    // damage_branch under a different test, which also overwrites pre_tag_damage.
    if (!s.source_is_hero && s.report) {
        TargetHitReport& r = *s.report;
        r.damage.damage_potential /= 2.0;
        r.damage.phys_base /= 2.0;
        r.damage.magic_base /= 2.0;
        r.damage.pre_tag_damage /= 2.0;
        r.damage.phys_after_def /= 2.0;
        r.damage.magic_after_mdef /= 2.0;
    }
    // Rounding up decides the branch near zero: 0.2 becomes 1 and deals damage, -0.5 becomes zero
    // and counts as blocked, and -2.5 heals from 2.
    const double amount = std::ceil(calc.amount);

    int64_t flags = NONE;
    if (amount > 0.0)
        flags = damage_branch(s, amount, calc.uses_defense);
    else if (amount == 0.0)
        flags = zero_branch(s);
    else
        flags = heal_branch(s, amount);

    if (s.target_is_hero) {
        // The report must be handed over before it is recycled.
        send_target_report(hit.cast_id, s.report, battle);
        TargetHitReport::recycle(s.report);
    }
    return flags;
}

// Lets the unit react after being attacked, replacing its passive and status tags with the
// returned ones. Dead or inactive units are skipped.
void HitReceiver::process_after_attacked_reaction(CombatUnit& unit, const Dictionary& summary,
                                                  Battle& battle) {
    const ReceiverNames& n = receiver_names();
    if (!unit.active || unit.current_health <= 0.0) return;
    CombatUnit* sender =
        battle.get_living_character(summary.get(n.sender_character_id, Variant(int64_t(0))).as_int());
    // A summary without a count stands for one attack.
    const int64_t attacks_taken = summary.get(n.attacks_taken, Variant(int64_t(1))).as_int();
    CombatUnit::AfterAttackedResult r = unit.after_attacked_effects(
        unit.passive_tags, unit.status_tags, unit.item_tags, unit.level, sender, attacks_taken);
    unit.passive_tags = r.passive;
    unit.status_tags = r.status;
}

// An empty report is ignored.
void HitReceiver::send_target_report(int64_t cast_id, const Ref<TargetHitReport>& report, Battle& battle) {
    if (report) battle.add_target_hit_report(cast_id, report);
}

} // namespace game
