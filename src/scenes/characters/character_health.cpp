/*
 * Resolves hits on a unit and carries it through health loss, revival and death. receive_ability()
 * hands a hit to HitReceiver along with a UnitBattle, the adapter through which the hit code
 * reaches the unit's manager, game state and random numbers. change_health() applies the floors,
 * starts the hurt shake and, at exactly zero, tries a revive before death_check(). Death credits
 * the attacker and helpers, then clears active and leaves a non-summon's last step to a delayed
 * verify_death(). New hits and bar changes are refused once active is false, so steps that need a
 * living unit come before it is cleared.
 */
#include <algorithm>
#include <cmath>

#include "engine/random/global_rng.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/scene/timer.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/hit_receiver.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "scenes/characters/character_names.h"
#include "services/game_manager.h"

// Receiving a delivered hit, health, death and revive, and the health bar's visibility.

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// The battle around a receiving unit, as the hit path sees it.
class UnitBattle final : public HitReceiver::Battle {
public:
    explicit UnitBattle(Character& unit) : unit_(unit), skills_(current_skills(unit)) {}
    CombatUnit* get_living_character(int64_t id) override {
        AbilityManager* am = unit_.ability_queue();
        return am ? am->get_living_character(id) : nullptr;
    }
    CombatUnit* get_dummy_attacker() override { return Character::get_dummy_attacker(); }
    // Without a manager there are no rows to ask about, so both row queries answer that the row is
    // empty.
    bool back_row_empty() const override {
        return unit_.character_manager == nullptr || unit_.character_manager->back_row_empty();
    }
    bool front_row_empty() const override {
        return unit_.character_manager == nullptr || unit_.character_manager->front_row_empty();
    }
    const CombatSkills& skills() const override { return skills_; }
    RNG* random() const override { return unit_.random(); }
    void queue_event_report(std::string_view event, double amount) override {
        if (unit_.character_manager != nullptr) unit_.character_manager->queue_event_report(event, amount);
    }
    void set_statistic(std::string_view name, double amount) override {
        if (StoreStatsInterface* store = unit_.store_stats()) store->set_statistic(name, amount, true);
    }
    void add_target_hit_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) override {
        unit_.send_target_report(cast_id, report);
    }
    bool economy_fast_forward() const override {
        GameManager* gm = unit_.game_state();
        return gm != nullptr && gm->is_economy_fast_forward_enabled();
    }
    // The unit argument is ignored because the hit goes to the unit this battle was built around.
    int64_t receive_economy_fast_forward(CombatUnit& /*unit*/, const HitReceiver::Hit& hit) override {
        return unit_._receive_economy_fast_forward(hit.attack_tags, hit.sender_character_id,
                                                   hit.source_snapshot);
    }

private:
    // The game state's skill tags, shared (not copied) for the hit: handing the handles over costs
    // no allocation.
    static const CombatSkills& current_skills(const Character& unit) {
        // One object serves every UnitBattle and is refreshed at each construction, so a hit
        // nested inside another reassigns the tags the outer one is reading, from its own unit's
        // game state. A unit without a game state gets the empty set and leaves the shared one as
        // it was.
        static CombatSkills skills;
        static const CombatSkills none;
        GameManager* gm = unit.game_state();
        if (gm == nullptr) return none;
        skills.skill_tags = gm->progress().skill_tags;
        skills.active_skill_tags = gm->progress().active_skill_tags;
        return skills;
    }

    // Borrowed for the length of one hit: receive_ability() keeps the battle on its stack, so it
    // must not be stored beyond that call.
    Character& unit_;
    const CombatSkills& skills_;
};

} // namespace

int64_t Character::receive_ability(const AbilityRequest& request) {
    if (!active || current_health <= 0.0) return HitReceiver::INVALID;
    UnitBattle battle(*this);
    // Filled by position, so this list has to follow the order in which HitReceiver::Hit takes its
    // values.
    const HitReceiver::Hit hit{request.attack_stats,   request.attack_tags, request.attack_mult,
                               request.cast_id,        request.ability_key, request.sender_character_id,
                               request.source_snapshot};
    return HitReceiver::receive_ability(*this, hit, battle);
}

// Runs on a summary of attacks already taken, so the unit may have died since and is checked
// again. The sender may be null if it is no longer living. Only passive and status tags are
// replaced by the result; item tags are just read.
void Character::process_after_attacked_reaction(const AbilityRequest::ReactionSummary& summary) {
    if (!active || current_health <= 0.0 || !tag_manager) return;
    AbilityManager* am = ability_queue();
    Character* sender = am ? am->get_living_character(summary.sender_character_id) : nullptr;
    CombatUnit::AfterAttackedResult r = tag_manager->after_attacked_effects(
        passive_tags, status_tags, item_tags, level, sender, summary.attacks_taken);
    passive_tags = r.passive;
    status_tags = r.status;
}

void Character::send_target_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) {
    if (report && character_manager != nullptr) character_manager->add_target_hit_report(cast_id, report);
}

// Both values are absolute, not differences, and a negative new_max keeps the present maximum,
// which is how heal() calls it. Nothing here caps new_current at new_max, so callers that raise
// health must do that themselves, as heal() does.
void Character::change_health(double new_current, double new_max, bool short_animation) {
    if (!is_inside_tree()) return;
    if (!active && new_current <= 0.0) return; // a dead or absent unit cannot be killed again
    const CharacterNames& n = character_names();
    GameManager* gm = game_state();
    if (new_max < 0.0) new_max = max_health;
    if (gm != nullptr && gm->dev().hero_invuln && is_hero() && !is_summon)
        new_current = std::max(new_current, max_health * INVULN_HERO_FLOOR);
    if (new_current < 0.0) new_current = 0.0;
    const double old_current = current_health;
    const double old_max = max_health;
    // Pays ultimate charge only when one change crosses half health. Both comparisons are strict:
    // going from 60 to 40 out of 100 pays, while starting at exactly 50 does not.
    if (is_hero() && gm != nullptr && gm->progress().active_skill_tags.has(n.key_desperate_measures)) {
        if (old_current > old_max / 2.0 && new_current < new_max / 2.0)
            casting().set_current_ult(
                casting().current_ult() +
                TagParser::number(gm->progress().active_skill_tags, n.key_desperate_measures));
    }
    health_display_.color_for(new_current, new_max);
    max_health = new_max;
    // Before its last phase the final boss is held at the floor, and each change that would take
    // it lower emits the signal again. The signal goes out before current_health is assigned
    // below, and a missing game state counts as an earlier phase.
    if (is_final_boss && (gm == nullptr || gm->battle().boss_phase < FINAL_BOSS_LAST_PHASE) &&
        new_current < new_max * FINAL_BOSS_FLOOR) {
        new_current = new_max * FINAL_BOSS_FLOOR;
        low_health_reached.emit();
    }
    if (new_current < old_current || new_max < old_max) {
        // A shrinking maximum counts as damage too: from 100/100 to 90/90 gives 10 + 10 = 20. A
        // gain in one can cancel a loss in the other, hence the second test.
        const double loss = (old_current - new_current) + (old_max - new_max);
        if (loss > 0.0) animate_damage(loss, short_animation ? SHORT_HURT_FRAMES : HURT_FRAMES);
    }
    current_health = new_current;
    mark_hp_ui_dirty();
    // The exact comparison works because negative values were set to 0.0 above.
    if (current_health == 0.0) _handle_death_or_revive();
}

// Tries the consumable in slot 0 first and the idol second, so a hero with both keeps the idol for
// later. A revive writes current_health directly and returns before death_check(), so the unit
// never stops being active.
void Character::_handle_death_or_revive() {
    const CharacterNames& n = character_names();
    GameManager* gm = game_state();
    if (is_hero() && !is_summon) {
        if (gm != nullptr && gm->run().owned_consumables[0]) {
            gm->use_consumable(0);
            current_health = max_health;
            mark_hp_ui_dirty();
            return;
        }
        // The cheated_death status marks the idol as spent: while the unit carries it, the next
        // fall to zero goes on to death_check().
        if (item_tags.has(n.idol_of_second_chances) && !status_tags.has(n.cheated_death)) {
            add_forced_status(keys::status::CHEATED_DEATH, -1);
            current_health = max_health;
            record_heal_received(max_health, "Cheated Death", false, this, 0);
            mark_hp_ui_dirty();
            return;
        }
    }
    death_check();
}

void Character::death_check() {
    GameManager* gm = game_state();
    const bool fast_forward = gm != nullptr && gm->is_economy_fast_forward_enabled();
    if (fast_forward && is_mob() && !is_final_boss)
        _check_economy_fast_forward_zero_health();
    else if (tag_manager)
        tag_manager->check_on_zero_health(passive_tags, status_tags);
    // Read again after the zero-health checks, so a unit that they healed or already retired is
    // not put through death.
    if (current_health != 0.0 || !active) return;
    // The final boss only announces its low health here; it stays active and targetable, with no
    // credit or reward given.
    if (is_final_boss) {
        low_health_reached.emit();
        return;
    }
    if (is_boss)
        boss_die(!fast_forward);
    else
        _start_health_fade();
    if (!is_boss) character_died.emit();
    // Killer and helpers are looked up in relations_, whose sources reset_mob() clears, so the
    // credit is given before the unit can leave play.
    if (Character* killer = relations_.last_attacker()) killer->register_kill_stat();
    register_assist_stat();
    presence().set_animation_speed(speed_scale);
    remove_aura_tags();
    // From here receive_ability() answers INVALID, change_health() refuses another drop to zero
    // and verify_death() is allowed to act.
    active = false;
    presence().set_targetable(false);
    if (is_hero() && !is_summon) {
        if (character_manager != nullptr) character_manager->queue_event_report("hero_killed", 1.0);
        play_death_sfx(true);
    } else if (is_mob() && !is_summon) {
        if (character_manager != nullptr) character_manager->mob_died(this);
        if (StoreStatsInterface* store = store_stats(); !fast_forward && store != nullptr)
            store->set_statistic("enemies_killed", 1, true);
        // The experience is worked out from level, stats and base maximum health, so it has to be
        // read before reset_mob() puts level and health back to their start values.
        if (character_manager != nullptr) {
            character_manager->queue_event_report("mob_killed", 1.0);
            character_manager->queue_event_report("exp_distribute", _get_normal_exp_reward());
        }
    }
    if (!is_summon) spawn_coins(false, false);
    // Mobs skip the death animation and the delayed check during fast forward and leave at once.
    if (fast_forward && is_mob()) {
        leave_play();
        return;
    }
    // An idle unit can switch to its death animation immediately; any other animation is followed
    // by it through the queue.
    const bool idle =
        presence().current_animation() == "idle" || presence().current_animation() == "flying_idle";
    if (idle) {
        play_animation(is_summon ? "melt" : "death");
    } else {
        queue_animation(is_summon ? "melt" : "death");
    }
    if (is_summon) {
        leave_play();
        return;
    }
    _start_death_timer();
}

void Character::_start_death_timer() {
    if (!is_inside_tree()) return;
    engine::Ref<engine::SceneTreeTimer> wait =
        get_tree()->create_timer(engine_seconds(DEATH_CHECK_SEC), engine::Clock::GAME);
    wait->timeout.connect(this, [this] { verify_death(); });
}

// Finishes deaths that are still pending when the timer fires. A unit active again by then is left
// alone, as is a mob that is just entering play; a hero still listed plays its animation again,
// and a listed ordinary mob leaves play.
void Character::verify_death() {
    if (active) return;
    if (is_hero()) {
        if (character_manager != nullptr && character_manager->lists_hero(this))
            play_animation(is_simulacrum ? "melt" : "death");
        return;
    }
    if (is_mob() && !is_boss && character_manager != nullptr && character_manager->lists_mob(this) &&
        !presence().entering_play())
        leave_play();
}

// Bypasses death_check(), so the kill credit, coins and experience given there are not given. The
// boss call depends on active and therefore precedes clearing it.
void Character::instant_leave() {
    if (is_boss && !is_final_boss && active) boss_die(false);
    active = false;
    presence().set_targetable(false);
    set_visible(false);
    set_position(PARKING_POSITION);
    reset_mob();
}

void Character::died_animation() {
    if (character_manager != nullptr) character_manager->hero_died(this);
    if (GameManager* gm = game_state()) gm->hero_died(this);
}

void Character::boss_die(bool /*play_anim*/) {}

// Settles a hero's hit on a mob without computing damage: a hit tagged as damage kills outright,
// and any other applies its statuses and possible coin drops.
int64_t Character::_receive_economy_fast_forward(const Dictionary& attack_tags, int64_t sender_character_id,
                                                 const Dictionary& source_snapshot) {
    const CharacterNames& n = character_names();
    if (!is_mob() || !source_snapshot.get(n.is_hero_key, false).as_bool()) return HitReceiver::INVALID;
    AbilityManager* am = ability_queue();
    Character* sender = am ? am->get_living_character(sender_character_id) : nullptr;
    status_tags = check_targeted_tags_pre(status_tags, attack_tags, sender);
    RNG* rng = random();
    // Each chance is one COMBAT draw and, when it comes up, a half coin drop.
    auto maybe_drop = [&](double chance) {
        if (rng != nullptr && rng->randf(RNG::COMBAT) < chance) spawn_coins(true, false);
    };
    const bool damage = attack_tags.has(n.damage);
    if (damage) {
        // The tag's number is a percentage, so 25 becomes a chance of 0.25. The order of these
        // checks decides which COMBAT draw each one gets, so moving them changes the outcome of a
        // seeded battle.
        if (attack_tags.has(n.drop_coins_charm))
            maybe_drop(TagParser::number(attack_tags, n.drop_coins_charm) / 100.0);
        // Carrying the tag as both passive and status still gives a single draw.
        if (passive_tags.has(n.moneybags) || status_tags.has(n.moneybags))
            maybe_drop(ECONOMY_MONEYBAGS_CHANCE);
        if (passive_tags.has(n.small_moneybags) || status_tags.has(n.small_moneybags))
            maybe_drop(ECONOMY_SMALL_MONEYBAGS_CHANCE);
    }
    if (attack_tags.has(n.drop_coins)) maybe_drop(ECONOMY_DROP_COINS_CHANCE);
    if (attack_tags.has(n.moneybags)) {
        if (sender != nullptr) add_special_character(keys::status::MONEYBAGS, sender);
        const int64_t ticks = TagParser::whole_number(attack_tags, n.moneybags, 1, INT32_MIN, INT32_MAX);
        status_tags = tag_manager ? tag_manager->add_status_tag(status_tags, keys::status::MONEYBAGS, ticks)
                                  : (status_tags.set(n.moneybags, ticks), status_tags);
    }
    if (!damage) return HitReceiver::CONNECTED | HitReceiver::STATUS_ONLY;
    // Set before the health change because death_check(), reached from inside change_health(),
    // reads the last attacker to credit the kill.
    if (sender != nullptr) relations_.set_last_attacker(sender);
    change_health(0.0, -1.0, true);
    return HitReceiver::CONNECTED | HitReceiver::KILLED;
}

// The coins drop for the claim even when its source is no longer living; only the statistic needs
// a living claimer.
void Character::_check_economy_fast_forward_zero_health() {
    const CharacterNames& n = character_names();
    if (!status_tags.has(n.bounty_claim)) return;
    if (Character* claimer = relations_.living_source(keys::status::BOUNTY_CLAIM))
        claimer->store_special_stat("bounties_claimed", 1.0);
    spawn_coins(false, true);
}

void Character::play_death_sfx(bool hero) {
    if (AudioManagerInterface* audio = character_manager != nullptr ? character_manager->audio() : nullptr)
        audio->play_death(hero);
}

void Character::show_health(double length) {
    if (!active || is_boss) return;
    // The bar stays for `length` seconds of battle time, on the director's combat clock like the rest
    // of the battle: game speed, slow motion and pause move it (at speed 5 the bar fades five times as
    // soon in real time as at speed 1, and it waits while the battle is paused), and a seeded battle
    // draws the same bars however fast the machine runs it.
    health_display_.show_until(combat_time_msec() + static_cast<int64_t>(length * 1000.0));
}

// A running fade is stepped without looking at the deadline, and a deadline of zero means that
// none is waiting.
void Character::_update_health_visibility() {
    // Asked for every unit on every tick: the clock is read only while a deadline waits or a fade runs.
    if (health_display_.fading())
        health_display_.step_fade(combat_time_msec());
    else if (health_display_.visible_until_msec() > 0 && health_display_.deadline_passed(combat_time_msec()))
        _start_health_fade();
}

void Character::_start_health_fade() {
    if (!active || is_boss) return;
    // The bar fades out over HEALTH_FADE_SEC of battle time, on the same clock as its deadline.
    health_display_.start_fade(combat_time_msec(), static_cast<int64_t>(HEALTH_FADE_SEC * 1000.0));
}

void Character::animate_damage(double amount, int64_t target_hurt_frames) {
    if (!is_inside_tree()) return;
    // Share of maximum health lost, kept between 0.05 and 0.5 and scaled to 0.5 to 5: losing 30 of
    // 200 gives 0.15 and a strength of 1.5. Treating the maximum as at least 1 avoids dividing by
    // zero.
    hurt_strength_ = std::clamp(amount / std::max(1.0, max_health), 0.05, 0.5) * 10.0;
    // Replaces the remaining count instead of adding to it, so overlapping hits do not pile up
    // into a long shake.
    visuals().set_hurt_frames(target_hurt_frames);
    visuals().set_sprite_modulate(presence().frozen() ? engine::Color(0.0f, 0.0f, 139.0f / 255.0f, 1.0f)
                                                      : engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // One shake timer per unit, however many hits overlap: they share the step counter.
    if (hurt_timer_ == nullptr) {
        hurt_timer_ = create_child<engine::Timer>("HurtTimer");
        hurt_timer_->set_wait_time(HURT_STEP_SEC);
        hurt_timer_->timeout.connect(this, [this] {
            // Each timeout spends one hurt frame on a random offset. When none remain, or the unit
            // is being carried, the sprite gets its position and tint back and the timer stops.
            if (visuals().hurt_frames() > 0 && !presence().carried()) {
                // The shake draws from the engine's global generator and not from random(), whose
                // COMBAT stream decides the coin drops.
                engine::RandomNumberGenerator& rng = engine::global_rng();
                const float s = static_cast<float>(hurt_strength_);
                visuals().set_sprite_offset(visuals().original_position() +
                                            engine::Vector2(rng.randf_range(-s, s), rng.randf_range(-s, s)));
                visuals().set_hurt_frames(visuals().hurt_frames() - 1);
                return;
            }
            visuals().set_sprite_offset(visuals().original_position());
            visuals().set_sprite_modulate(presence().frozen() ? ROYAL_BLUE
                                                              : engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
            hurt_timer_->stop();
        });
    }
    if (hurt_timer_->is_stopped()) hurt_timer_->start();
}

double Character::hurt_strength() const {
    return hurt_strength_;
}

} // namespace game
