/*
 * Drives a battle unit from its entry into play to its leaving. Each frame, frame_step fills the
 * ultimate and charge bars and starts a cast from a full charge bar; each tick, tick_step handles
 * fleeing mobs and the health bar. Stats and attack tags are cached from the growth values plus
 * status, passive and item tags, so a change of tags reaches them through a refresh. Speed changes
 * pass through one set of methods that keeps timers and animation in step, freezing included. The
 * director (character_manager) and tag_manager may both be null, and the methods then fall back to
 * plain values or do nothing.
 */
#include "scenes/characters/character.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/input/input_event.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character_names.h"
#include "scenes/characters/gauge_bar.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Builds the child nodes a unit needs before it enters a tree and gives each named stat a starting
// value of 3. Both timers use the game clock; they are created here but started in entered_play.
Character::Character(Kind unit_kind) : kind(unit_kind) {
    const CharacterNames& n = character_names();
    for (const StringName& s : n.stat_names)
        growth().stats().set(s, int64_t{3});
    auto* protection = create_child<engine::Timer>("SpawnProtectionTimer");
    protection->set_one_shot(true);
    protection->set_clock(engine::Clock::GAME);
    timers().set_spawn_protection_timer(protection);
    auto* passive_tick = create_child<engine::Timer>("PassiveTimer");
    passive_tick->set_clock(engine::Clock::GAME);
    timers().set_passive_timer(passive_tick);
    auto* pick = create_child<engine::Area2D>(PointerPickable::PICK_AREA_NAME);
    pick->create_child<engine::CollisionShape2D>("Shape", engine::Shape2D::circle(PICK_RADIUS));
    // The area has a layer but an empty mask and no monitoring: it can be found by a pointer query
    // on that layer, yet detects nothing itself.
    pick->set_collision_layer(PointerPickable::PICK_LAYER);
    pick->set_collision_mask(0);
    pick->set_monitoring(false);
    pointer_area_ = pick;
    set_process(true);
    set_physics_process(true);
}

Character::~Character() = default;

// A unit with a director is in a battle, and its director hands it the battle's services: one that is
// missing there is a wiring fault. A unit without a director stands outside any battle (a figure of a
// screen) and has none of them by design, as it has no loot to drop into.
void Character::_report_missing_game_state() const {
    if (is_inside_tree()) ConnectionFaults::missing("game state", "a unit's battle director");
}

// Null has two meanings here: a unit without a director gets it silently, while a director without
// a queue is reported once the unit is in the tree. Callers must cope with null in both cases.
AbilityManager* Character::ability_queue() const {
    if (character_manager == nullptr) return nullptr;
    AbilityManager* queue = character_manager->ability_queue();
    if (queue == nullptr && is_inside_tree())
        ConnectionFaults::missing("ability delivery queue", "a unit's battle director");
    return queue;
}

void Character::_report_missing_random() const {
    ConnectionFaults::missing("random streams", "a unit's battle director");
}

RecordLoader* Character::record_loader() const {
    if (character_manager == nullptr) return nullptr;
    RecordLoader* records = character_manager->record_loader();
    if (records == nullptr && is_inside_tree())
        ConnectionFaults::missing("record loader", "a unit's battle director");
    return records;
}

// Null when the unit has no game state, so the result must be checked before use.
StoreStatsInterface* Character::store_stats() const {
    GameManager* gm = game_state();
    return gm != nullptr ? gm->get_steam_manager() : nullptr;
}

// All callers share this one object, so whatever one of them writes to it is seen by the next.
Character* Character::get_dummy_attacker() {
    // Made on the first call and never in a scene tree; it lives for the process.
    static Character* dummy = new Character(Character::Kind::NONE);
    return dummy;
}

int64_t Character::combat_time_msec() const {
    return character_manager ? character_manager->combat_msec() : 0;
}

bool Character::spawn_protection_running() const {
    return timers().spawn_protection_timer() != nullptr && !timers().spawn_protection_timer()->is_stopped();
}

double Character::spawn_protection_time_left() const {
    return timers().spawn_protection_timer() ? timers().spawn_protection_timer()->get_time_left() : 0.0;
}

double Character::spawn_protection_wait_time() const {
    return timers().spawn_protection_timer() ? timers().spawn_protection_timer()->get_wait_time() : 0.0;
}

void Character::_enter_tree() {
    // A missing tag manager is reported but does not stop the unit: the methods that use it test
    // for null and have a fallback.
    if (!tag_manager && character_manager != nullptr)
        ConnectionFaults::missing("tag rules", "a battle unit entering the scene tree");
    // A log that was set earlier, or left from a previous entry into the tree, is kept.
    if (!combat_log) combat_log = engine::make_ref<CombatLogBuffer>(CombatLogBuffer::DEFAULT_MAX_EVENTS);
}

void Character::_unhandled_input(const engine::InputEvent& event) {
    if (event.is_action(StringName("show_health"))) show_health(SHOW_HEALTH_ACTION_SEC);
}

// --- frame loop ------------------------------------------------------------------------------

void Character::frame_step(double delta) {
    if (!active) return;
    GameManager* gm = game_state();
    if (is_mob() && gm != nullptr && gm->is_economy_fast_forward_enabled()) return;
    // Rates such as the charge speed are per step, not per second, so the frame's seconds are
    // converted once here and the same step feeds both bars.
    const double step = delta * STEPS_PER_SECOND;
    // (Pointer hold and drag motion belong to the unit's scene.)
    if (gm != nullptr && gm->battle().game_speed == 0) return;
    // Runs before the casting test, so the ultimate goes on charging during a cast, and an
    // ultimate that becomes ready in this frame can be used in this same frame if the charge bar
    // is already full.
    _ultimate_gate(step);
    if (!casting().using_ability()) {
        // Filling and casting are separate branches: the frame that fills the bar does not cast,
        // the next one does. Without tag rules the rate is charge speed times speed scale, so a
        // speed of 2 at scale 1.5 gains 3 per step.
        if (!bar_full(casting().current_charge())) {
            const double rate = tag_manager
                                    ? tag_manager->check_charge_tags(passive_tags, status_tags, item_tags,
                                                                     casting().charge_speed(), speed_scale)
                                    : casting().charge_speed() * speed_scale;
            casting().set_current_charge(fill_bar(casting().current_charge(), rate * step));
        } else {
            // An ultimate needs a full charge bar as well as its own readiness. If it is ready but
            // finds no valid targets, the ordinary ability is used instead, so the unit does not
            // stand idle waiting for them.
            if (casting().ultimate_ready() && verify_ultimate_targets())
                attempt_ultimate();
            else
                use_ability();
        }
    }
    draw_gauges();
}

bool Character::bar_full(double value) {
    // A bar within a hair of full is full: the same game time made of steps of another length (a
    // faster speed) sums to the same value but for its last bits, whoever added to the bar.
    return value >= FULL_BAR - BAR_EPSILON;
}

// Returns the bar after a gain, snapped to exactly FULL_BAR once it is full or within the epsilon.
// Any surplus is dropped, not carried into the next charge.
double Character::fill_bar(double value, double gain) {
    const double next = value + gain;
    return bar_full(next) ? FULL_BAR : next;
}

void Character::create_gauges(bool with_ultimate) {
    visuals().set_health_bar(create_child<GaugeBar>("HealthBar", HEALTH_BAR_SIZE, health_display_.color()));
    // The new bar node shows nothing of the look drawn before, so the memory of what was drawn is
    // cleared along with it; otherwise draw_health_bar could skip parts as unchanged.
    health_display_.forget_drawn_bar();
    visuals().health_bar()->set_position(HEALTH_BAR_POSITION);
    visuals().set_charge_bar(create_child<GaugeBar>("ChargeBar", GAUGE_SIZE, CHARGE_COLOR));
    visuals().charge_bar()->set_position(CHARGE_BAR_POSITION);
    // Units without an ultimate bar keep the pointers as they were, which is why draw_gauges tests
    // each bar for null.
    if (!with_ultimate) return;
    visuals().set_ult_bar(create_child<GaugeBar>("UltBar", LARGE_ULT_BAR_SIZE, ULT_COLOR));
    visuals().ult_bar()->set_position(CHARGE_BAR_POSITION);
    visuals().set_small_ult_bar(create_child<GaugeBar>("SmallUltBar", GAUGE_SIZE, ULT_COLOR));
    visuals().small_ult_bar()->set_position(SMALL_ULT_BAR_POSITION);
}

void Character::draw_gauges() {
    // During a cast the bars hold the values last drawn, even though the ultimate value may still
    // be rising.
    if (casting().using_ability()) return;
    if (visuals().charge_bar() != nullptr) visuals().charge_bar()->set_value(casting().current_charge());
    if (visuals().ult_bar() != nullptr) {
        visuals().ult_bar()->set_value(casting().current_ult());
        if (visuals().small_ult_bar() != nullptr)
            visuals().small_ult_bar()->set_value(casting().current_ult());
    }
}

void Character::draw_health_bar() {
    GaugeBar* bar = visuals().health_bar();
    // Tested before take_bar_change, so that a pending change is not taken while there is no bar
    // to draw it on.
    if (bar == nullptr) return;
    // Asked for every unit on every tick: the bar, which only this writes, is written when its look
    // changes, and only the parts that changed (a fade writes the opacity alone).
    if (!health_display_.take_bar_change()) return;
    const HealthDisplay::BarLook look = health_display_.bar_look();
    const unsigned parts = health_display_.changed_bar_parts();
    if ((parts & HealthDisplay::BAR_VISIBLE) != 0u) bar->set_visible(look.visible);
    if ((parts & HealthDisplay::BAR_VALUE) != 0u) bar->set_value(look.value);
    if ((parts & HealthDisplay::BAR_COLOR) != 0u) bar->set_fill_color(look.color);
    if ((parts & HealthDisplay::BAR_ALPHA) != 0u) {
        // Opacity is the alpha of the modulate colour; the other channels are read back and kept,
        // so a tint on the bar survives a fade.
        engine::Color shade = bar->get_modulate();
        shade.a = look.alpha;
        if (shade != bar->get_modulate()) bar->set_modulate(shade);
    }
}

void Character::_ultimate_gate(double step) {
    // Once ready, the ultimate neither charges nor is tested again here until the flag is cleared
    // elsewhere.
    if (casting().ultimate_ready()) return;
    // Asked for every unit on every frame: the name is compared as a view of known length, which needs
    // no call.
    const engine::Ref<AbilityResource>& ultimate = loadout().ultimate();
    if (!ultimate || std::string_view(ultimate->ability_name) == std::string_view("None")) return;
    const CharacterNames& n = character_names();
    if (!bar_full(casting().current_ult())) {
        // The gate is drawn every frame, so it has a stream of its own: the frame rate never shifts
        // what the decision streams draw.
        RNG* rng = random();
        if (rng == nullptr) return;
        // The draw is uniform from 0 to maximum health, and the frame gains nothing when it falls
        // below the fraction f of current health. A unit at full health therefore charges in about
        // 1 - f of its frames, one at half health in 1 - f/2, so wounded units charge faster. The
        // max with 0 keeps the range from being inverted.
        const double draw = rng->randf_range(RNG::FRAME, 0.0, std::max(max_health, 0.0));
        if (draw < ULT_GATE_HEALTH_FRACTION * current_health) return;
        GameManager* gm = game_state();
        // The bonuses multiply one another. With the rush modifier and adventure mode the gain is
        // 2.0 * 1.1 = 2.2 times the base; a hero with ult_speed_up at 50 adds a factor of 1 +
        // 0.002 * 50 = 1.1, making 2.42.
        double gain = casting().ult_speed() * speed_scale;
        if (gm != nullptr) {
            if (gm->run().active_map_mods.has(n.ultimate_rush)) gain *= 2.0;
            if (gm->run().game_mode == GameManager::ADVENTURE) gain *= 1.1;
            if (is_hero()) {
                const Dictionary& skills = gm->progress().active_skill_tags;
                gain *= 1.0 + 0.002 * TagParser::number(skills, n.ult_speed_up);
                // The two shares are summed before multiplying: 10 and 5 give 1 + 0.10 + 0.05 =
                // 1.15. The mod_tradeoff share counts only while the key_ultimate_charge tag is
                // held.
                if (skills.has(n.key_ultimate_charge)) {
                    gain *= 1.0 + 0.01 * TagParser::number(skills, n.key_ultimate_charge) +
                            0.01 * TagParser::number(skills, n.mod_tradeoff);
                }
            }
        }
        casting().set_current_ult(fill_bar(casting().current_ult(), gain * step));
        return;
    }
    // Reached with a full bar, so from the frame after it filled. A false answer is asked again
    // each frame with no random draw; a true one is kept, even if the condition later ceases to
    // hold.
    casting().set_ultimate_ready(_ultimate_readiness());
}

// Decides whether a charged ultimate has a reason to be used now. It reads the ultimate without a
// null test, so the caller must have made sure there is one, as _ultimate_gate does.
bool Character::_ultimate_readiness() {
    const CharacterNames& n = character_names();
    const std::string& name = loadout().ultimate()->ability_name;
    if (name == "DUELIST_ULTIMATE") return status_tags.has(n.dueling_intensity);
    if (name == "FIRESTARTER_ULTIMATE") {
        // Needs a count of at least three oily characters from the director: two are not enough,
        // and without a director the answer is no.
        return character_manager != nullptr &&
               character_manager->count_status_characters(keys::status::OILY, 1) >= 3;
    }
    if (!loadout().ultimate_target_tags().is_empty()) {
        // Only the first entry of the target tags is looked at. If it aims at all enemies or has
        // multi_chance, the director chooses the moment; other ultimates are ready as soon as they
        // are charged.
        const Dictionary first = loadout().ultimate_target_tags().get(0).as_dictionary();
        if (first.has(n.all_enemies) || first.has(n.multi_chance))
            return character_manager != nullptr && character_manager->is_good_ult_time();
    }
    return true;
}

void Character::tick_step(double delta) {
    // A mob that flees or is mind controlled must be able to move, so a freeze is lifted and the
    // animation speed is forced back to 1.0 on every tick this lasts.
    if (is_mob() && (presence().is_running() || _holds_mind_control())) {
        if (presence().frozen()) unfreeze();
        presence().set_animation_speed(1.0);
        const std::string& a = presence().current_animation();
        // Just the resting animations, the death pose and an empty name are replaced. Another
        // animation is left to run, and run_away itself is not restarted on each tick.
        if (a.empty() || a == "idle" || a == "flying_idle" || a == "boss_idle" || a == "death")
            play_animation("run_away");
    }
    // The bar speed is per second and is scaled by delta, so the bar moves at the same pace
    // whatever the tick length.
    health_display_.step_bar((is_final_boss ? FINAL_BOSS_HP_BAR_SPEED : HP_BAR_SPEED) * delta);
    // Most bars neither fade nor wait for a deadline: they have nothing to update.
    if (health_display_.fading() || health_display_.visible_until_msec() > 0) _update_health_visibility();
    if (health_display_.bar_look_touched()) draw_health_bar();
}

bool Character::_holds_mind_control() {
    // Asked for every mob on every tick: whether a key is there changes only with the layout, so it is
    // looked up again only when the statuses gained or lost an entry (layout versions are never the
    // same for two dictionaries).
    if (const uint64_t layout = status_tags.layout_version(); layout != mind_control_layout_) {
        mind_controlled_ = status_tags.has(character_names().mind_control);
        mind_control_layout_ = layout;
    }
    return mind_controlled_;
}

// --- entering and leaving play -----------------------------------------------------------------

void Character::entered_play() {
    // A unit without health does not enter play: nothing below happens, so it is neither active
    // nor counted.
    if (current_health <= 0.0) return;
    const CharacterNames& n = character_names();
    GameManager* gm = game_state();
    if (character_manager != nullptr) character_manager->assign_character_id(this);
    return_to_idle();
    // The timers take the unit's own speed before they start, with a floor so that a tiny scale
    // cannot bring them nearly to a halt.
    for (engine::Timer* t : {timers().passive_timer(), timers().spawn_protection_timer()})
        if (t != nullptr) t->set_speed_scale(std::max(speed_scale, MIN_TIMER_SCALE));
    if (timers().passive_timer() != nullptr) timers().passive_timer()->start(1.0);
    const double protection = (is_hero() || is_boss) ? HERO_SPAWN_PROTECTION_SEC : MOB_SPAWN_PROTECTION_SEC;
    // Protection is started only inside the tree; a unit outside it enters play without any.
    // Bosses get the hero length, other mobs the mob length.
    if (timers().spawn_protection_timer() != nullptr && is_inside_tree())
        timers().spawn_protection_timer()->start(protection);
    active = true;
    presence().set_targetable(true);
    presence().set_entering_play(false);
    // Item tags are fetched before the stats are worked out, since the calculation below takes
    // them as input.
    if (character_manager != nullptr) item_tags = character_manager->get_item_tags(this);
    // The unshifted type is kept apart from chara_type, because recalculate_stats compares the two
    // to tell whether an item has already changed the type.
    base_chara_type_ = HeroGen::determine_chara_type(growth().scaling_array(), growth().preferred_stat());
    chara_type = base_chara_type_;
    recalculate_stats();
    // Must follow recalculate_stats, which sets the maximum. That step keeps the health ratio, so
    // full health has to be assigned explicitly, and the displayed bar is filled after it.
    current_health = max_health;
    growth().set_starting_level(level);
    health_display_.fill_bar(true);
    if (character_manager != nullptr) {
        character_manager->queue_event_report(is_hero() ? "hero_entered" : "mob_entered", 1.0);
        if (is_boss) character_manager->queue_event_report("boss_entered", 1.0);
        if (passive_tags.has(n.aura)) character_manager->report_aura(this);
    }
    if (passive_tags.has(n.aura)) send_aura_tags();
    if (is_hero()) {
        if (character_manager != nullptr) character_manager->hero_ready();
        presence().set_can_pick_up(!is_summon);
        if (is_ascended && is_peasant) {
            change_ability();
            change_ultimate();
        }
    } else {
        if (character_manager != nullptr) character_manager->mob_ready();
        if (is_final_boss && timers().ult_timer() != nullptr)
            timers().ult_timer()->set_wait_time(FINAL_BOSS_ULT_WAIT_SEC);
        if (gm != nullptr && gm->run().active_map_mods.has(n.shielded_enemies))
            add_forced_status(keys::status::SHIELD, -1);
    }
    count_in_play();
    if (character_manager != nullptr) character_manager->new_character_added.emit();
    // Turbo goes through change_speed_scale, so the timers started above and the animation take
    // the raised speed too. At a scale of 1.2 the unit runs at 1.2 * TURBO_MULT.
    if (gm != nullptr && gm->run().turbo_mode)
        change_speed_scale(speed_scale * TURBO_MULT, presence().speed_scale_mult());
}

void Character::count_in_play() {
    // Counted symmetrically: what entering adds, leaving takes away.
    GameManager* gm = game_state();
    // The flag makes a second call harmless: a unit adds at most one to its side's count until
    // leave_play clears it.
    if (gm == nullptr || counted_active_) return;
    if (is_hero()) gm->battle().active_heroes += 1;
    if (is_mob()) gm->battle().active_mobs += 1;
    counted_active_ = true;
}

// Takes the unit out of play: records how it ended, undoes its count, tells the director, and then
// resets or frees it. The reports come before the reset or free because they still need the unit's
// data.
void Character::leave_play(bool via_ascension, bool via_retire) {
    const CharacterNames& n = character_names();
    GameManager* gm = game_state();
    // The stored value is 3 for an ascension, 2 for a retirement and 1 for any other end;
    // ascension takes precedence when both flags are set.
    store_stat(keys::ALIVE, int64_t{via_ascension ? 3 : (via_retire ? 2 : 1)});
    if (via_retire && gm != nullptr) gm->change_resource("supply_current", -1);
    // Summons are left out: they add no hero stats, show no fallen notice and give back no supply
    // in this branch.
    if (is_hero() && !is_summon) {
        if (character_manager != nullptr) character_manager->add_dead_hero_stats(battle_stats);
        if (!via_ascension) {
            show_fallen_notification();
        } else if (gm != nullptr) {
            gm->change_resource("supply_current", -1);
            if (gm->run().active_map_mods.has(n.starters_only)) gm->change_resource("supply_max", -1);
        }
    }
    // Subtracts only what count_in_play added, so a unit that left before being counted does not
    // lower the number. The floor of 0 covers counters that were reset in the meantime.
    if (gm != nullptr && counted_active_) {
        if (is_hero()) gm->battle().active_heroes = std::max<int64_t>(gm->battle().active_heroes - 1, 0);
        if (is_mob()) gm->battle().active_mobs = std::max<int64_t>(gm->battle().active_mobs - 1, 0);
    }
    counted_active_ = false;
    active = false;
    presence().set_targetable(false);
    if (character_manager != nullptr) character_manager->character_left(this);
    // Ordinary mobs are reset rather than freed here, so code holding a pointer to one must go by
    // its active state. Bosses carry on to the freeing below.
    if (is_mob() && !is_boss) {
        reset_mob();
        return;
    }
    if (is_summon && is_inside_tree()) {
        // The summon stays for a while after leaving play. The delay is in its own game seconds,
        // so a faster unit goes sooner.
        engine::Ref<engine::SceneTreeTimer> wait =
            get_tree()->create_timer(engine_seconds(SUMMON_LEAVE_SEC), engine::Clock::GAME);
        wait->timeout.connect(this, [this] { queue_free(); });
        return;
    }
    // queue_free defers the deletion, so the calls still on the stack can finish with this unit.
    // Outside the tree nothing is freed here.
    if (is_inside_tree()) queue_free();
}

// Boss status is tested before flying, so a flying boss that is not the final one uses boss_idle;
// a final boss falls through to the flying or plain idle.
void Character::return_to_idle() {
    if (is_boss && !is_final_boss)
        play_animation("boss_idle");
    else if (presence_.flying())
        play_animation("flying_idle");
    else
        play_animation("idle");
}

// Starting an animation drops whatever was queued, so a sequence has to be built by playing first
// and calling queue_animation afterwards.
void Character::play_animation(std::string_view name) {
    presence().set_current_animation(std::string(name));
    presence().queued_animations().clear();
}

void Character::queue_animation(std::string_view name) {
    presence().queued_animations().emplace_back(name);
}

// --- stats -----------------------------------------------------------------------------------

void Character::recalculate_stats() {
    const CharacterNames& n = character_names();
    if (character_manager != nullptr) item_tags = character_manager->get_item_tags(this);
    // The idol moves the type one place round the ring STR, DEX, DEF, MAG and back to STR. The
    // comparison with the base type makes this happen once: a STR unit becomes DEX, and at the
    // next recalculation DEX differs from STR, so it stays.
    if (item_tags.has(n.idol_of_shapeshifting) && chara_type == base_chara_type_) {
        if (chara_type == keys::STR)
            chara_type = keys::DEX;
        else if (chara_type == keys::DEX)
            chara_type = keys::DEF;
        else if (chara_type == keys::DEF)
            chara_type = keys::MAG;
        else if (chara_type == keys::MAG)
            chara_type = keys::STR;
    }
    // Comes after the item tags are fetched, because the cached attack tags are built from them.
    recache_ability();
    _refresh_cached_stats();
    growth().set_items_updated(false);
    growth().set_stats_require_update(false);
}

// Recomputes the effective stats from the growth stats and the current tags, and leaves the growth
// stats as the base, so bonuses do not pile up from one refresh to the next.
void Character::_refresh_cached_stats() {
    const CharacterNames& n = character_names();
    if (tag_manager) {
        cached_stats_ = tag_manager
                            ->get_temp_stats(growth().stats(), status_tags, passive_tags, item_tags,
                                             growth().fatigue(), has_evolved, is_ascended)
                            .get(n.stats_key)
                            .as_dictionary();
    } else {
        // A copy, so that the cache and the base stats do not share one dictionary.
        cached_stats_ = growth().stats().duplicate();
    }
    // Maximum health depends on the con value just computed, so it is updated last; current health
    // keeps its share of the maximum.
    _recalc_health_keep_ratio(TagParser::number(cached_stats_, n.con));
}

// Does the full recalculation when items or stats are flagged as changed. Otherwise just the stats
// are refreshed, and the item tags and cached attack tags stay as they are.
void Character::_refresh_level_stats() {
    if (growth().items_updated() || growth().stats_require_update())
        recalculate_stats();
    else
        _refresh_cached_stats();
}

void Character::recache_ability() {
    loadout().cached_attack_tags().clear();
    if (loadout().passive()) {
        // Built in the string's own room: no temporaries.
        loadout().cached_ability_names().assign(loadout().passive()->ability_name);
        if (loadout().ability()) loadout().cached_ability_names() += loadout().ability()->ability_name;
        if (loadout().synergy_ability())
            loadout().cached_ability_names() += loadout().synergy_ability()->ability_name;
        if (loadout().ultimate()) loadout().cached_ability_names() += loadout().ultimate()->ability_name;
    }
    // One entry is pushed for each action, in order, so an index into the ability tags also fits
    // the cached attack tags. The list is cleared first, or old entries would shift that match.
    for (const Variant& tags : loadout().ability_tags()) {
        const Dictionary action = tags.as_dictionary();
        loadout().cached_attack_tags().push_back(
            tag_manager ? tag_manager->append_attack_tags(passive_tags, status_tags, item_tags, action)
                        : action.duplicate());
    }
}

// Gathers the stats for a reader without touching the cached ones. Both paths fill the same four
// keys; without tag rules the breakdown is empty and the values are the plain ones.
Dictionary Character::get_char_stats() {
    const CharacterNames& n = character_names();
    Dictionary out;
    if (!tag_manager) {
        out.set(n.stats_key, growth().stats().duplicate());
        out.set(n.breakdown, Dictionary());
        out.set(n.max_hp, max_health);
        out.set(n.charge_speed, casting().charge_speed());
        return out;
    }
    Dictionary temp = tag_manager->get_temp_stats(growth().stats(), status_tags, passive_tags, item_tags,
                                                  growth().fatigue(), has_evolved, is_ascended, false, true);
    // The same breakdown is passed on to the health and charge calculations, which can add their
    // own parts to it, so it is put into the result after both calls.
    Dictionary breakdown = temp.get(n.breakdown).as_dictionary();
    Dictionary hp = tag_manager->get_health_adjustments(item_tags, passive_tags, growth().base_max_health(),
                                                        has_evolved, is_ascended, &breakdown);
    const double charge = tag_manager->check_charge_tags(passive_tags, status_tags, item_tags,
                                                         casting().charge_speed(), speed_scale, &breakdown);
    out.set(n.stats_key, temp.get(n.stats_key));
    out.set(n.breakdown, breakdown);
    out.set(n.max_hp, hp.get(n.max_hp));
    out.set(n.charge_speed, charge);
    return out;
}

// --- health display --------------------------------------------------------------------------

void Character::mark_hp_ui_dirty() {
    // Several health changes before the next flush lead to one queued update: while the display is
    // already marked, nothing more is queued.
    if (!health_display_.mark_dirty()) return;
    if (character_manager != nullptr) {
        character_manager->queue_hp_visual_update(this);
    } else if (is_inside_tree()) {
        // The unit may be deleted before the deferred call runs, so the call holds a weak
        // reference and does nothing if the unit is gone.
        engine::WeakRef<Character> self(this);
        get_tree()->call_deferred(
            [self] {
                if (Character* unit = self.get()) unit->_flush_hp_visual_update();
            },
            this);
    }
}

void Character::_flush_hp_visual_update() {
    if (health_display_.take_dirty()) update_hp_visuals();
}

void Character::update_hp_visuals() {
    if (health_display_.endless() || !health_display_.shown()) return;
    // The bar is brought into view only when update reports a change, so repeated calls with the
    // same health do not keep it on screen.
    if (health_display_.update(current_health, max_health, number_style()))
        show_health(HEALTH_SHOW_ON_CHANGE_SEC);
}

// --- speed and freezing ----------------------------------------------------------------------

double Character::engine_seconds(double game_seconds) const {
    // Converts the unit's game seconds to seconds of an unscaled timer: at a speed scale of 2,
    // three game seconds last 1.5. The floor also prevents a division by zero.
    return game_seconds / std::max(speed_scale, MIN_TIMER_SCALE);
}

void Character::_set_passive_rate(double new_scale) {
    // The status tick and the spawn protection count the unit's game seconds: their timers run at
    // its speed (at least MIN_TIMER_SCALE) and hold at a stop, so a change of speed keeps the time
    // already counted and the protection left is the same share of its length at every speed.
    for (engine::Timer* t : {timers().passive_timer(), timers().spawn_protection_timer()}) {
        if (t == nullptr) continue;
        // A stop pauses the timers instead of setting their speed to 0, so the time left is kept
        // and runs on when the speed returns.
        t->set_paused(new_scale == 0.0);
        if (new_scale != 0.0) t->set_speed_scale(std::max(new_scale, MIN_TIMER_SCALE));
    }
}

void Character::change_speed_scale(double new_scale, double new_mult) {
    _set_passive_rate(new_scale);
    // A frozen unit's animation stands still, but its timers and speed_scale still follow the new
    // scale.
    if (presence().frozen()) new_mult = 0.0;
    // Zero is never stored in speed_scale or in the multiplier, so the last real values survive a
    // stop or a freeze. For example, at scale 1.5 and multiplier 2 a freeze sets the animation
    // factor to 0, and unfreeze brings back 1.5 * 2 = 3.
    if (new_scale > 0.0) speed_scale = new_scale;
    if (new_mult > 0.0) presence().set_speed_scale_mult(new_mult);
    anim_speed_mult_ = new_scale * new_mult;
    change_animation_speed(-1.0, anim_speed_mult_);
    // Unlike speed_scale, this also records a 0, so reset_speed_scale returns a stopped unit to
    // its stop.
    presence().set_last_speed_scale(new_scale);
}

void Character::reset_speed_scale() {
    change_speed_scale(presence().last_speed_scale(), presence().speed_scale_mult());
}

// Changes the timers and the animation but stores neither the scale nor the multiplier, so
// reset_speed_scale can undo it.
void Character::change_speed_scale_temp(double new_scale) {
    _set_passive_rate(new_scale);
    change_animation_speed(-1.0, new_scale * presence().speed_scale_mult());
}

void Character::change_animation_speed(double new_speed, double new_mult, bool only_from_default) {
    // A frozen unit whose health has run out is exempt, so its animation can still play.
    if (presence().frozen() && current_health > 0.0) new_mult = 0.0;
    // The value -1 means "leave as it is" for both arguments, while 0 is a real value that stops
    // the animation.
    if (new_mult > -1.0) anim_speed_mult_ = new_mult;
    if (new_speed > -1.0) {
        // With only_from_default, the new speed is taken only if the shown speed equals the
        // multiplier, that is, at a base speed of 1. At multiplier 1.5, a shown 1.5 is replaced
        // and a shown 3.0 is kept.
        if (!only_from_default || presence().animation_speed() == anim_speed_mult_)
            current_anim_speed_ = new_speed;
    }
    presence().set_animation_speed(current_anim_speed_ * anim_speed_mult_);
}

void Character::freeze() {
    if (!active) return;
    presence().set_frozen(true);
    visuals().set_sprite_modulate(ROYAL_BLUE);
    // The multiplier 0 stops the animation but is not stored, which leaves unfreeze the old one to
    // return to.
    change_speed_scale(speed_scale, 0.0);
}

void Character::unfreeze() {
    // The flag must be cleared before the speed is reset, because change_speed_scale forces the
    // multiplier to 0 while it is set.
    presence().set_frozen(false);
    visuals().set_sprite_modulate(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    reset_speed_scale();
}

bool Character::try_add_forced_status(std::string_view status_name, int64_t status_length) {
    if (!is_inside_tree()) return false;
    const StringName name(status_name);
    if (resistances.has(name)) return false;
    if (const Variant* held = status_tags.getptr(name)) {
        // A status held for longer is not shortened: with 5 held, a new 3 is refused, while an
        // equal 5 goes through.
        if (held->is_num() && held->as_float() > static_cast<double>(status_length)) return false;
    }
    if (status_name == keys::status::MIND_CONTROL && is_mob()) {
        // On mobs mind control has a fixed length of 10 whatever the caller asked for. It is set
        // after the comparison above, which uses the length passed in.
        status_length = 10;
        running_away();
    }
    if (status_name == keys::status::FROZEN) freeze();
    if (tag_manager) {
        status_tags = tag_manager->add_status_tag(status_tags, name, status_length);
    } else {
        status_tags.set(name, status_length);
    }
    // A mob may resist the debuff in the tag rules: then nothing landed, and a freeze started above
    // must not outlive it.
    if (!status_tags.has(name)) {
        if (status_name == keys::status::FROZEN) unfreeze();
        return false;
    }
    return true;
}

// --- the hit path's calls into the unit --------------------------------------------------------

Dictionary Character::check_targeted_tags_pre(const Dictionary& status, const Dictionary& attack_tags,
                                              CombatUnit* sender) {
    if (!tag_manager) return status;
    return tag_manager->check_targeted_tags_pre(status, attack_tags, character_of(sender));
}

CombatUnit::DamageTagResult
Character::check_damage_tags(const Dictionary& passive_in, const Dictionary& status,
                             const Dictionary& attack_tags, const Dictionary& items, double amount,
                             double mult, CombatUnit* source, bool sender_alive, const Dictionary& snapshot) {
    // Without tag rules the damage is the amount times the multiplier, rounded to a whole number:
    // 12.5 * 1.5 = 18.75 becomes 19. The status is handed back unchanged.
    if (!tag_manager) return {std::round(amount * mult), status};
    return tag_manager->check_damage_tags(passive_in, status, attack_tags, items, amount, mult, source,
                                          sender_alive, snapshot);
}

CombatUnit::PostTagResult Character::check_targeted_tags_post(
    const Dictionary& status, const Dictionary& attack_tags, const Dictionary& attack_stats,
    const Dictionary& items, const Dictionary& resists, CombatUnit* sender, bool target_alive,
    bool hit_connected, bool sender_alive, int64_t cast_id, std::string_view ability_name) {
    // The fallback carries an empty text and the status as it came in, so a hit can go on without
    // tag rules.
    if (!tag_manager) return {true, std::string(), status};
    return tag_manager->check_targeted_tags_post(status, attack_tags, attack_stats, items, resists,
                                                 character_of(sender), target_alive, hit_connected,
                                                 sender_alive, cast_id, ability_name);
}

CombatUnit::AfterAttackedResult Character::after_attacked_effects(const Dictionary& passive_in,
                                                                  const Dictionary& status,
                                                                  const Dictionary& items, double unit_level,
                                                                  CombatUnit* sender, int64_t attacks_taken) {
    if (!tag_manager) return {passive_in, status};
    return tag_manager->after_attacked_effects(passive_in, status, items, unit_level, character_of(sender),
                                               attacks_taken);
}

void Character::spawn_text(const std::string& text, int64_t type) {
    if (character_manager == nullptr) return;
    character_manager->spawn_text(text, type, get_global_position() + ability_location_, speed_scale);
}

NumberStyle Character::number_style() const {
    // A missing director is passed on as a null game state, so the choice of a style for that case
    // is left to number_style_of.
    return GameManager::number_style_of(character_manager != nullptr ? character_manager->game_state()
                                                                     : nullptr);
}

void Character::set_last_attacker(CombatUnit* source) {
    relations_.set_last_attacker(character_of(source));
}

void Character::spawn_aoe(CombatUnit* target, int64_t size, int64_t aoe_type, std::string_view animation) {
    // The effect is this unit's, aimed at the target; having a size, it carries the gameplay impact
    // (the effect manager calls aoe_impact back when it lands) and is never dropped by the budget.
    if (!is_inside_tree()) return;
    EffectServiceInterface* effects = battle_effects("a unit's area effect");
    if (effects == nullptr) return;
    effects->spawn_fx(StringName(animation), this, character_of(target), 0,
                      character_manager != nullptr ? character_manager->current_speed_scale() : 1.0, 0,
                      StringName(), size, false, aoe_type, false);
}

// Returns null silently without a director, but reports a director that has no effect service. It
// does not test for the tree itself, so spawn_aoe does that before calling.
EffectServiceInterface* Character::battle_effects(std::string_view what) const {
    if (character_manager == nullptr) return nullptr;
    EffectServiceInterface* effects = character_manager->effect_service();
    if (effects == nullptr) ConnectionFaults::missing("battle effects", what);
    return effects;
}

} // namespace game
