/*
 * Runs a battle's director node: it sets the fight up, drives the clocks and passes speed, item
 * and consumable effects on to the units. Services must be handed over before the node enters the
 * tree, since entering wires the signals, places the party and starts the setup coroutine, which
 * plans the waves a frame later. From then on the frame loop moves the spawn clock, the game-time
 * clock and the mobs' resistances, while the fixed step delivers the queued event reports. Waves,
 * reports, ascension, spells and the battle's end live in helper members that the director feeds
 * from its timers and signals. The chosen speed is the state they share: it scales the timers, the
 * units and the fixed-step rate alike.
 */
#include "scenes/managers/character_manager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/mob_manager.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/managers/tag_name_set.h"
#include "scenes/objects/battle_follow_ups.h"
#include "scenes/objects/consumable_effect.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/special_ability.h"
#include "services/game_manager.h"
#include "services/game_time.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// The parent node owns the timer and the returned pointer is just a handle to it. The timer is set
// up but not started; whoever needs it starts it later.
engine::Timer* make_timer(engine::Node& parent, const char* name, double wait, bool one_shot) {
    auto* t = parent.create_child<engine::Timer>(name);
    t->set_wait_time(wait);
    t->set_one_shot(one_shot);
    return t;
}

// The control debuffs mobs grow resistant to, interned once, in the catalogue's order.
constexpr uint32_t CONTROL_DEBUFFS = static_cast<uint32_t>(DataCatalog::control_debuffs.size());

// The order of the two members matters: set is built from pointers into names, and C++ initialises
// members in declaration order, so names has to stay first.
struct ControlDebuffs {
    std::array<StringName, CONTROL_DEBUFFS> names;
    NameSet<CONTROL_DEBUFFS> set;

    static std::array<const StringName*, CONTROL_DEBUFFS>
    pointers(const std::array<StringName, CONTROL_DEBUFFS>& n) {
        std::array<const StringName*, CONTROL_DEBUFFS> out{};
        for (uint32_t i = 0; i < CONTROL_DEBUFFS; ++i)
            out[i] = &n[i];
        return out;
    }
    // Entry i is the interned form of catalogue entry i, so an index means the same debuff in the
    // names, in the scan's bits and in the tallies.
    static std::array<StringName, CONTROL_DEBUFFS> interned() {
        std::array<StringName, CONTROL_DEBUFFS> out;
        for (uint32_t i = 0; i < CONTROL_DEBUFFS; ++i)
            out[i] = StringName(DataCatalog::control_debuffs[i]);
        return out;
    }
    ControlDebuffs() : names(interned()), set(pointers(names)) {}
    // The number of a control debuff, or CONTROL_DEBUFFS for any other status.
    uint32_t number_of(const StringName& status) const {
        for (uint32_t i = 0; i < CONTROL_DEBUFFS; ++i)
            if (names[i] == status) return i;
        return CONTROL_DEBUFFS;
    }
};

// Built on the first call and kept for the whole run, so the names are not interned again on each
// resistance step.
const ControlDebuffs& control_debuffs() {
    static const ControlDebuffs debuffs;
    return debuffs;
}

} // namespace

// Creates the timers and connects what they trigger; none is started here. The evaluation and
// level timers repeat, the others fire once for each start. The handlers reach the helpers through
// this, so they act on whatever state those have when the timer fires.
CharacterManager::CharacterManager() : engine::Node2D("CharacterManager") {
    battle_stats = empty_battle_stats();
    evaluate_timer_ = make_timer(*this, "EvaluateTimer", EVALUATE_WAIT_SEC, false);
    level_timer_ = make_timer(*this, "LevelTimer", 1.0, false);
    final_boss_timer_ = make_timer(*this, "FinalBossTimer", FINAL_BOSS_FIRST_TIMER_SEC, true);
    kill_timer_ = make_timer(*this, "KillTimer", KILL_TIMER_SEC, true);
    spawn_protection_ = make_timer(*this, "SpawnProtection", 1.0, true);
    revenge_timer_ = make_timer(*this, "RevengeTimer", 1.0, true);
    // No pointer is kept to this timer, so within this class it can be reached just as a child
    // node, by its name.
    make_timer(*this, "TutorialTimer", 1.0, true);
    follow_ups_ = create_child<BattleFollowUps>(this);
    evaluate_timer_->timeout.connect(this, [this] { end_flow_.evaluate(); });
    level_timer_->timeout.connect(this, [this] { end_flow_.level_tick(); });
    // The boss is looked up when the timer fires, not when it is started. The wave engine holds it
    // by weak reference, so a boss that is already gone gives null and nothing happens.
    final_boss_timer_->timeout.connect(this, [this] {
        if (Mob* boss = waves_.final_boss()) boss->teleport_in();
    });
    kill_timer_->timeout.connect(this, [this] { waves_.on_kill_timer_timeout(); });
    spawn_protection_->timeout.connect(this, [this] { waves_.set_spawning(false); });
    set_process(true);
    set_physics_process(true);
}

CharacterManager::~CharacterManager() = default;

TagFollowUpInterface* CharacterManager::tag_follow_ups() {
    return follow_ups_;
}

// Call this before the node enters the tree: _enter_tree reads the services once to connect
// signals and register the battle, and a service set later would miss those connections.
void CharacterManager::set_services(Services services) {
    services_ = std::move(services);
    follow_ups_->set_grounds(services_.zones, services_.dice_holder);
}

// With no dice holder the fault is reported and the mob goes on without a collider; spawning
// itself is not stopped.
void CharacterManager::_give_dice_collider(Mob& mob) {
    if (services_.dice_holder == nullptr) {
        ConnectionFaults::missing("dice table", "the battle director's mob spawning");
        return;
    }
    services_.dice_holder->spawn_3d_at_2d_node(&mob);
}

void CharacterManager::coin_landed(LootObject* coin) {
    follow_ups_->add_coin(coin);
}

void CharacterManager::coin_gone(const LootObject* coin) {
    follow_ups_->remove_coin(coin);
}

GameManager* CharacterManager::_gm() const {
    return services_.game;
}

// Gives null when the ring holds no report under this id. The ring owns the report, so the pointer
// is a borrowed view and not something to keep or delete.
const AbilityReport* CharacterManager::ability_report(int64_t cast_id) const {
    const AbilityReportRing::Reports& reports = report_ring_.reports();
    auto it = reports.find(cast_id);
    return it != reports.end() ? it->second.get() : nullptr;
}

// Reports the missing queue but still returns null, so callers have to test the result, as
// _enter_tree and assign_character_id do.
AbilityManager* CharacterManager::_queue() const {
    if (services_.abilities == nullptr)
        ConnectionFaults::missing("ability delivery queue", "the battle director");
    return services_.abilities;
}

RNG* CharacterManager::random() const {
    if (services_.rng == nullptr) ConnectionFaults::missing("random streams", "the battle director");
    return services_.rng;
}

// With no game service the answer is false for whatever mode is asked about.
bool CharacterManager::_mode(int64_t m) const {
    GameManager* gm = _gm();
    return gm != nullptr && gm->run().game_mode == m;
}

// The value types are part of the contract: counts start as int64_t and amounts as double.
// item_update, for one, reads its count back with as_int, so a new entry should start with the
// type its writers use.
Dictionary CharacterManager::empty_battle_stats() {
    return Dictionary{{StringName("success"), false},
                      {StringName("kills"), int64_t{0}},
                      {StringName("damage_dealt"), 0.0},
                      {StringName("healing_dealt"), 0.0},
                      {StringName("wave_reached"), int64_t{0}},
                      {StringName("spells_cast"), int64_t{0}},
                      {StringName("item_bought"), int64_t{0}},
                      {StringName("heroes_hired"), int64_t{0}},
                      {StringName("highest_hero_level"), 0.0},
                      {StringName("coins_collected"), 0.0},
                      {StringName("skill_gems_collected"), 0.0},
                      {StringName("mvp"), std::string()},
                      {StringName("mvp_icon"), Variant()},
                      {StringName("mvp_kills"), 0.0},
                      {StringName("mvp_assists"), 0.0},
                      {StringName("map_name"), std::string()},
                      {StringName("heroes_lost"), int64_t{0}}};
}

// --- set-up ---------------------------------------------------------------------------------------

void CharacterManager::_enter_tree() {
    add_to_group(StringName(GROUP));
    GameManager* gm = _gm();
    // Every unit the director hands out gets its tag rules from the maker; without one they fight by
    // none, which is a wiring fault of the battle.
    if (!services_.make_tag_rules) ConnectionFaults::missing("tag rules maker", "the battle director");
    // The game may be absent, so each block that needs it tests for it again; the battle then
    // enters the tree without a map name, a party or the game's signals.
    if (gm != nullptr) {
        gm->final_boss_phase_change.connect(
            this, [this](int64_t phase) { end_flow_.final_boss_phase_changed(phase); });
        gm->screen_flash.connect(this, [this](bool last) { end_flow_.final_boss_finished(last); });
        gm->register_character_manager(this);
        gm->game_speed_changed.connect(this, [this](int64_t index) { new_game_speed(index); });
    }
    if (AbilityManager* am = _queue()) am->register_battle(this, services_.effects);
    report_ring_.clear("initialization");
    if (services_.item_manager != nullptr)
        services_.item_manager->items_updated.connect(this, [this](bool finished) { item_update(finished); });
    // Two things can be absent here, the spell panel and the signal it offers, and each is tested
    // before connecting.
    if (services_.spells != nullptr) {
        if (engine::Signal<MagicResource*>* chosen = services_.spells->magic_pressed_signal())
            chosen->connect(this, [this](MagicResource* spell) { spells_.magic_pressed(spell); });
    }
    if (services_.difficulty != nullptr && services_.adventure != nullptr)
        services_.difficulty->adventure = services_.adventure;
    // Map name of the summary.
    if (gm != nullptr) {
        std::string name = "Endless";
        if (gm->run().game_mode != GameManager::ENDLESS) {
            const int64_t last = static_cast<int64_t>(GameManager::MAP_NAMES.size()) - 1;
            // An index outside the name table falls back to the last name. With 5 names, maps 0 to
            // 4 use their own, while -1 (the final stage) and 5 both use entry 4.
            const int64_t index =
                gm->run().current_map < 0 || gm->run().current_map > last ? last : gm->run().current_map;
            name = std::string(GameManager::MAP_NAMES[static_cast<size_t>(index)]);
        }
        battle_stats.set(StringName("map_name"), name);
        // A speed index of 0 or less leaves the scale at the value the field already holds. Above
        // that the index is capped at the last entry, so a stale or too large index cannot read
        // past the table.
        if (gm->battle().game_speed > 0)
            current_speed_scale_ = GameManager::GAME_SPEEDS[static_cast<size_t>(
                std::clamp<int64_t>(gm->battle().game_speed, 0, GameManager::GAME_SPEEDS.size() - 1))];
    }
    // The battle starts at the speed the game stands at: the spell panel, the difficulty clock and the
    // director's own clocks take it now, not at the first change.
    change_game_speed(current_speed_scale_);
    // The points are built before the party loop, so the rows are defined by the time the first
    // hero is spawned.
    _build_spawn_points();
    if (gm != nullptr) {
        // The loop walks a shallow copy, so its length and order stay fixed even if spawning a
        // hero changes the run's own party list. Entries that are not dictionaries, such as empty
        // places, are skipped.
        const engine::Array party = gm->run().party_array.duplicate(false);
        for (int64_t i = 0; i < party.size(); ++i)
            if (party[i].is_dictionary()) spawn_hero_from_dict(party[i].as_dictionary(), false);
    }
    if (services_.item_manager != nullptr) services_.item_manager->generate_items();
    // Emitted once the party is placed and the items are generated, so listeners find both in
    // place.
    if (gm != nullptr) gm->entered_battle.emit();
    // The start is taken from the real clock, which does not follow the chosen game speed; outside
    // a tree it is 0.
    end_flow_.mark_start(get_tree() != nullptr ? get_tree()->get_elapsed_time(engine::Clock::REAL) : 0.0);
    start_task(_setup_sequence());
}

// Takes the queue straight from the services and not through _queue(), so leaving a battle that
// has no queue reports no fault.
void CharacterManager::_exit_tree() {
    if (AbilityManager* am = services_.abilities) am->unregister_battle(this);
    summon_shell_pool_.clear();
    if (GameManager* gm = _gm()) {
        // The game's reference is cleared only while it still points here. If another director has
        // registered in the meantime, its entry stays.
        if (gm->character_manager.refers_to(this)) gm->character_manager.reset();
    }
}

// A coroutine with three ends: the final stage, the final battle and the ordinary battle. The
// order inside matters: the skill sets the ascension goal, an adventure then replaces it, the
// waves are planned, and the goal is raised to at least 1 last.
engine::Task CharacterManager::_setup_sequence() {
    co_await engine::next_frame();
    GameManager* gm = _gm();
    if (gm == nullptr) co_return;
    if (gm->progress().active_skill_tags.has(StringName("key_worthy_cause"))) {
        // The skill's value is a percentage off the 400 kills: 25 gives 400 * 0.75 = 300. At 100
        // the goal would be 0, which the later lower limit of 1 catches.
        const double v = gm->progress().active_skill_tags.get(StringName("key_worthy_cause"), 0.0).as_float();
        ascension_.set_kills_needed(static_cast<int64_t>(400.0 * (1.0 - v * 0.01)));
    }
    if (services_.hud != nullptr) {
        services_.hud->idol_pressed.connect(this, [this] { idols_.open_choice(); });
        services_.hud->ascension_pressed.connect(this, [this] { ascension_.pressed(); });
    }
    // Runs after the skill's discount, so in adventure mode the kills and the goal kept by the
    // adventure win over it.
    if (gm->run().game_mode == GameManager::ADVENTURE) {
        if (AdventureBattleInterface* adv = services_.adventure) {
            ascension_.set_kills(adv->current_asc_kills());
            ascension_.set_kills_needed(adv->asc_kills_needed());
        }
    }
    waves_.plan(*gm, services_.adventure);
    // The ascension goal never reaches 0 (a meter of 0 kills would divide by zero).
    ascension_.set_kills_needed(std::max<int64_t>(ascension_.kills_needed(), 1));
    // Comes after the plan, so listeners can already read the wave totals and boss waves.
    gm->battle_started.emit();
    // The final stage has no waves: this branch leaves before the level clock is started and
    // before spawning is allowed.
    if (gm->run().current_map == -1) {
        waves_.end_waves();
        if (_diff() != nullptr) _diff()->set_final_stage();
        evaluate_timer_->stop();
        co_return;
    }
    if (gm->run().final_battle) {
        start_task(_final_battle_sequence());
        co_return;
    }
    evaluate_timer_->start();
    // The level clock's period is a game second divided by the speed: 0.5 s at speed 2. The floor
    // of 0.25 caps the period at 4 s and keeps a speed of 0 from dividing by zero.
    level_timer_->start(1.0 / std::max(current_speed_scale_, 0.25));
    co_await wait_game_seconds(services_.game, START_WAIT_SEC);
    // Until this line the spawn permission stays off, which gives the party START_WAIT_SEC of
    // quiet at the start.
    waves_.set_allowed_to_spawn(true);
}

// Replaces the ordinary start for a final battle. Waves, evaluation and the spawn quota are shut
// off before the first wait, so the boss arrives on an empty plan; spawning and the evaluation and
// level clocks come on after the last wait.
engine::Task CharacterManager::_final_battle_sequence() {
    waves_.end_waves();
    if (_diff() != nullptr) _diff()->set_final_stage();
    evaluate_timer_->stop();
    waves_.clear_quota();
    co_await wait_game_seconds(services_.game, FINAL_BOSS_SPAWN_WAIT_SEC);
    spawn_boss({}, true);
    co_await wait_game_seconds(services_.game, FINAL_BOSS_ACTIVATE_WAIT_SEC);
    // When this runs out the constructor's handler calls teleport_in on the boss, if it still
    // exists.
    final_boss_timer_->start(FINAL_BOSS_SECOND_TIMER_SEC);
    co_await wait_game_seconds(services_.game, FINAL_BOSS_RELEASE_WAIT_SEC);
    waves_.set_allowed_to_spawn(true);
    evaluate_timer_->start();
    level_timer_->start(1.0 / std::max(current_speed_scale_, 0.25));
    // Evaluates at once, because the timer started above would first do so a full period later.
    end_flow_.evaluate();
}

// The rows are defined from fresh points, so define_rows has to come second.
void CharacterManager::_build_spawn_points() {
    points_.build(spawn_point_nodes, _gm());
    define_rows();
}

// --- the frame loop -------------------------------------------------------------------------------

void CharacterManager::_process(double delta) {
    frame_work(delta);
}

void CharacterManager::_physics_process(double) {
    tick_work();
}

// Called once a frame. HP visuals, the spare shell and the spare reports are prepared even while
// the game is paused; the spawn clock and the combat clock stand still at speed 0.
void CharacterManager::frame_work(double delta) {
    hp_visuals_.flush();
    _prepare_shell();
    report_ring_.prepare_ahead(map_started ? AbilityReportRing::TARGET_REPORTS_PER_FIGHTING_STEP
                                           : AbilityReportRing::TARGET_REPORTS_PER_FRAME);
    if (current_speed_scale_ > 0.0) {
        waves_.spawn_clock(delta);
        // The game clock keeps its fraction, so it does not depend on the frame rate.
        combat_msec_exact_ += delta * current_speed_scale_ * 1000.0;
        // Truncating each frame would lose time: at 60 frames a second a frame is 16.667 ms, and
        // 16 ms each would make 960 ms of a second. The added 1e-6 covers rounding, so a sum of
        // 999.9999999 reads as 1000 and not 999.
        combat_msec_ = static_cast<int64_t>(std::floor(combat_msec_exact_ + 1e-6));
    }
    _adaptive_resistance(delta);
    if (summon_rows_refresh_queued_) {
        // The flag makes many requests in one frame cost a single rebuild. It is cleared before
        // the call, so a request raised during the rebuild is kept for the next frame.
        summon_rows_refresh_queued_ = false;
        define_rows();
    }
}

void CharacterManager::queue_hp_visual_update(Character* unit) {
    hp_visuals_.queue(unit);
}

// Runs one step for each game second: every 0.5 s at speed 2. The wait restarts from 0 after a
// step, so a very long frame still gives one step and not several. At speed 0 it returns before
// the division.
void CharacterManager::_adaptive_resistance(double delta) {
    resistance_wait_ += delta;
    if (current_speed_scale_ <= 0.0) return;
    if (resistance_wait_ < 1.0 / current_speed_scale_ - engine::TIME_EPSILON) return;
    resistance_wait_ = 0.0;
    // One walk of each active mob's statuses counts the mobs carrying each control debuff.
    const ControlDebuffs& control = control_debuffs();
    std::array<int64_t, CONTROL_DEBUFFS> carrying{};
    int64_t n = 0;
    for (Mob* m : mobs_) {
        if (m == nullptr || !m->active) continue;
        ++n;
        const Variant* values[CONTROL_DEBUFFS];
        // The scan returns a bit mask in which bit i stands for control debuff i. Each round
        // counts the lowest set bit and then clears it with held & (held - 1), so 0b101 adds one
        // to debuffs 0 and 2.
        for (uint32_t held = control.set.scan(m->status_tags, m->status_tags.size(), values); held != 0;
             held &= held - 1)
            ++carrying[static_cast<size_t>(std::countr_zero(held))];
    }
    // Statuses no active mob carries lose 1.
    // The names first: lowering a resistance to 0 erases its entry.
    scratch_resistance_names_.clear();
    for (int64_t i = 0; i < mob_resistances_.size(); ++i)
        scratch_resistance_names_.push_back(mob_resistances_.key_at(i).as_string_name());
    for (const StringName& status : scratch_resistance_names_) {
        bool carried = false;
        // Control debuffs are answered from the tally made above. Any other status with a
        // resistance is not in that tally, so the mobs are searched until one active carrier turns
        // up.
        if (const uint32_t i = control.number_of(status); i < CONTROL_DEBUFFS) {
            carried = carrying[i] > 0;
        } else {
            for (Mob* m : mobs_)
                if (m != nullptr && m->active && m->status_tags.has(status)) {
                    carried = true;
                    break;
                }
        }
        if (!carried) change_resistance(status, -1);
    }
    for (uint32_t i = 0; i < CONTROL_DEBUFFS; ++i) {
        // A debuff without carriers was already lowered in the loop above; skipping it here keeps
        // it from losing 2 in one step.
        if (carrying[i] == 0) continue;
        const StringName& status = control.names[i];
        // The division is whole: with 7 active mobs the limit is 2, so 3 carriers raise the
        // resistance by 5, while 1 or 2 lower an existing one by 1. With 1 or 2 active mobs the
        // limit is 0 and a single carrier is enough.
        if (carrying[i] > n / 3)
            change_resistance(status, 5);
        else if (mob_resistances_.has(status))
            change_resistance(status, -1);
    }
}

// An entry that reaches exactly 0 is erased, so has() means there is a resistance. A gain of 5 is
// gone after five losses of 1. Lowering a status without an entry does nothing, so this path
// starts no negative entry.
void CharacterManager::change_resistance(const StringName& status, int64_t amount) {
    if (mob_resistances_.has(status)) {
        const int64_t v = mob_resistances_.get(status, int64_t{0}).as_int() + amount;
        if (v == 0)
            mob_resistances_.erase(status);
        else
            mob_resistances_.set(status, v);
    } else if (amount > 0) {
        mob_resistances_.set(status, amount);
    }
}

// A unit that already has an id is taken off the queue under the old one before it gets a new one;
// otherwise the queue would keep the unit under two ids. Ids count upwards and advance even when
// there is no queue. A null unit gets 0, which therefore cannot serve as a unit's id.
int64_t CharacterManager::assign_character_id(Character* unit) {
    if (unit == nullptr) return 0;
    AbilityManager* am = _queue();
    if (unit->character_id > 0 && am != nullptr) am->unregister_character(unit->character_id);
    unit->character_id = next_character_id_++;
    if (am != nullptr) am->register_character(unit);
    return unit->character_id;
}

void CharacterManager::queue_event_report(std::string_view event_name, double value) {
    event_batcher_.queue(event_name, value);
}

// Reports queued at any time of the frame wait in the batcher and go out here, on the fixed step,
// to the heroes, the mobs and the game.
void CharacterManager::tick_work() {
    event_batcher_.deliver(heroes_, mobs_, _gm());
}

// --- speed ---------------------------------------------------------------------------------------

void CharacterManager::new_game_speed(int64_t index) {
    // The index is limited to the table, so a negative one means the first speed and one past the
    // end the last.
    const int64_t i = std::clamp<int64_t>(index, 0, GameManager::GAME_SPEEDS.size() - 1);
    current_speed_scale_ = GameManager::GAME_SPEEDS[static_cast<size_t>(i)];
    // A choice made while a lesson shows is applied when the lesson closes.
    if (services_.stage != nullptr && services_.stage->lesson_showing()) return;
    change_game_speed(current_speed_scale_);
}

// KEEP_SPEED as the target leaves the chosen speed alone and applies just the multiplier. At speed
// 2 with a multiplier of 0.5 the units get 1.0, while the level clock still ticks every 0.5 s.
void CharacterManager::change_game_speed(double target, double speed_mult) {
    if (target != KEEP_SPEED) current_speed_scale_ = target;
    _apply_speed_to_clocks();
    // The units, the mana and the difficulty clock take the product; the level clock and the wave's
    // placement gap follow the chosen speed alone, so during a lesson the units slow down while the
    // waves keep their pace.
    const double s = current_speed_scale_ * speed_mult;
    for (Hero* h : heroes_)
        if (h != nullptr) h->change_speed_scale(s, h->presence().speed_scale_mult());
    for (Hero* summon : summons_)
        if (summon != nullptr) summon->change_speed_scale(s, summon->presence().speed_scale_mult());
    for (Mob* m : mobs_)
        if (m != nullptr) m->change_speed_scale(s, m->presence().speed_scale_mult());
    if (services_.spells != nullptr) services_.spells->change_speed_scale(s);
    if (_diff() != nullptr) _diff()->set_speed_scale(s);
    // Either factor can stop the battle. The timers are then paused and the function leaves early,
    // so the level period and the spawn gap keep their last values until a running speed sets them
    // anew.
    const bool stopped = current_speed_scale_ == 0.0 || speed_mult == 0.0;
    for (engine::Timer* t : {level_timer_, final_boss_timer_, kill_timer_})
        if (t != nullptr) t->set_paused(stopped);
    if (stopped) return;
    level_timer_->set_wait_time(1.0 / std::max(current_speed_scale_, 0.25));
    waves_.refresh_spawn_gap();
}

void CharacterManager::_apply_speed_to_clocks() {
    // A faster game runs more fixed steps a frame, not longer ones: each step is 1/60 s of game time
    // at every speed, so the speed a player picks never changes what happens in the battle.
    if (engine::SceneTree* tree = get_tree()) tree->set_logic_rate(current_speed_scale_);
    // Whatever these timers start or end changes the battle, so they count game time, not engine time:
    // the wave's placing window, the stall breaker, the revenge bomb's pause, the evaluation tick and
    // the final boss's returns.
    for (engine::Timer* t :
         {spawn_protection_, kill_timer_, revenge_timer_, evaluate_timer_, final_boss_timer_})
        if (t != nullptr) t->set_speed_scale(current_speed_scale_);
}

void CharacterManager::set_slowest_game_speed() {
    if (services_.hud != nullptr) services_.hud->on_game_speed_pressed(0);
}

void CharacterManager::cover_ui() {
    if (services_.hud != nullptr) services_.hud->cover_ui(0);
}

void CharacterManager::change_background(int64_t map_index) {
    if (services_.stage != nullptr) services_.stage->set_background(map_index);
}

void CharacterManager::spawn_text(std::string_view text, int64_t type, engine::Vector2 position,
                                  double speed_scale) {
    if (services_.stage != nullptr) services_.stage->spawn_text(text, type, position, speed_scale);
}

// Auras and synergies are the stage's lessons.
void CharacterManager::report_aura(Character* unit) {
    if (services_.stage != nullptr) services_.stage->report_aura(unit);
}

void CharacterManager::report_synergy(Hero* unit, bool ready) {
    if (services_.stage != nullptr) services_.stage->report_synergy(unit, ready);
}

namespace {

// The middle of where a side's units stand (the side's spawn points), or the fallback.
engine::Vector2 middle_of(const std::vector<SpawnNode*>& points, engine::Vector2 fallback) {
    // Without points there is no average to take, and the division below would be by zero.
    if (points.empty()) return fallback;
    engine::Vector2 sum;
    for (const SpawnNode* p : points)
        sum += p->get_global_position();
    return sum / static_cast<float>(points.size());
}

} // namespace

// Takes ownership of the scene and passes it to the tree; a null scene is ignored. The battle data
// and the position are set before add_child, so the scene has both when it enters the tree.
void CharacterManager::add_special_scene(std::unique_ptr<engine::Node> scene, engine::Vector2 position) {
    if (!scene) return;
    // A boss's special attack is told the battle's lessons, its HUD and where the party stands.
    if (auto* attack = dynamic_cast<SpecialAbility*>(scene.get())) {
        SpecialAbility::Battle battle;
        battle.game = services_.game;
        battle.audio = services_.audio;
        if (services_.stage != nullptr) battle.lessons = services_.stage->lessons();
        // Casting a null HUD gives null, so a battle without one hands over an empty pair here
        // instead of failing.
        battle.hud =
            ServiceRef<NotificationHudInterface>(dynamic_cast<engine::Object*>(services_.hud),
                                                 dynamic_cast<NotificationHudInterface*>(services_.hud));
        battle.heroes_middle = middle_of(points_.hero_front(), HEROES_MIDDLE);
        attack->set_battle(std::move(battle));
    }
    if (auto* n2d = dynamic_cast<engine::Node2D*>(scene.get())) n2d->set_position(position);
    add_child(std::move(scene));
}

// --- the ability-report ring -----------------------------------------------------------------------

void CharacterManager::begin_ability_report(int64_t cast_id, const StringName& ability_key, Character* caster,
                                            bool is_aoe, int64_t hits) {
    // The time passed on is the battle's own clock, which follows the chosen speed and stands
    // still at speed 0, not engine time.
    report_ring_.begin(cast_id, ability_key, caster, is_aoe, hits, combat_msec_);
}

void CharacterManager::add_target_hit_report(int64_t cast_id,
                                             const engine::Ref<TargetHitReport>& target_report) {
    report_ring_.add_target_hit(cast_id, target_report, combat_msec_);
}

// --- item scopes ----------------------------------------------------------------------------------

void CharacterManager::item_update(bool finished_generation) {
    battle_stats.set(StringName("item_bought"),
                     battle_stats.get(StringName("item_bought"), int64_t{0}).as_int() + 1);
    static const std::array<std::string_view, 5> SCOPES{"everyone", "heroes", "back_heroes", "front_heroes",
                                                        "mobs"};
    for (std::string_view scope : SCOPES)
        item_tags.set(StringName(scope), services_.item_manager != nullptr
                                             ? services_.item_manager->get_item_tags(scope)
                                             : Dictionary());
    // The merged sets are dropped before any unit recalculates. Done later, get_item_tags would
    // still hand out sets made from the old items.
    for (size_t i = 0; i < merged_item_tags_.size(); ++i) {
        merged_item_tags_[i] = Dictionary();
        merged_item_tags_valid_[i] = false;
    }
    // Spell items bring the spell panel in and give it their spells.
    if (services_.spells != nullptr && services_.item_manager != nullptr) {
        const std::vector<std::string> spells = services_.item_manager->get_spell_tags();
        if (!spells.empty() && !services_.spells->is_on_screen()) services_.spells->show_up(false);
        for (const std::string& spell : spells)
            services_.spells->add_spell(spell);
    }
    // Both flags are raised before recalculate_stats is called, for each hero and then each mob,
    // so that call sees that the items changed.
    for (Hero* h : heroes_)
        if (h != nullptr) {
            h->growth().set_items_updated(true);
            h->growth().set_stats_require_update(true);
            h->recalculate_stats();
        }
    for (Mob* m : mobs_)
        if (m != nullptr) {
            m->growth().set_items_updated(true);
            m->growth().set_stats_require_update(true);
            m->recalculate_stats();
        }
    // Comes last, after the item spells were added to the panel, and only when generation has
    // finished. Without an adventure the settings are an empty dictionary.
    if (finished_generation && services_.spells != nullptr)
        services_.spells->load_magic_settings(
            services_.adventure != nullptr ? services_.adventure->current_magic_settings() : Dictionary());
}

Dictionary CharacterManager::scope_item_tags(std::string_view scope) const {
    // A scope that was not filled yet, or whose entry is no dictionary, falls back to
    // no_scope_tags_, so the caller gets a dictionary either way.
    if (const Variant* kept = item_tags.getptr(StringName(scope)); kept != nullptr && kept->is_dictionary())
        return kept->as_dictionary();
    return no_scope_tags_;
}

Dictionary CharacterManager::get_item_tags(const Character* unit) {
    static const StringName everyone("everyone"), heroes_scope("heroes"), back("back_heroes"),
        front("front_heroes"), mobs_scope("mobs");
    // One merged set for each of mobs, back-row heroes and front-row heroes, made again after the
    // items change. The units only read their item tags, so they share it.
    const size_t slot = unit != nullptr && unit->is_hero() ? (unit->row == 0 ? 1 : 2) : 0;
    if (merged_item_tags_valid_[slot]) return merged_item_tags_[slot];
    // The copy is needed because the merge writes into it; without it the tags of one group would
    // end up in the "everyone" scope.
    Dictionary out = item_tags.get(everyone, Dictionary()).as_dictionary().duplicate();
    // The first scope to set a key wins and values are not added up: if "everyone" has a key at 5
    // and "heroes" has it at 10, the hero gets 5. The order is therefore everyone, heroes, then
    // the row.
    auto merge = [&](const StringName& scope) {
        const Dictionary d = item_tags.get(scope, Dictionary()).as_dictionary();
        for (const engine::Variant& key : d.keys())
            if (!out.has(key)) out.set(key, d.get(key, Variant()));
    };
    if (unit != nullptr && unit->is_hero()) {
        merge(heroes_scope);
        merge(unit->row == 0 ? back : front);
    } else {
        merge(mobs_scope);
    }
    merged_item_tags_[slot] = out;
    merged_item_tags_valid_[slot] = true;
    return out;
}

// --- consumables ----------------------------------------------------------------------------------

ConsumableEffect* CharacterManager::_play_consumable(int64_t mode) {
    // The mode, the services and the positions are set before the effect joins the tree. The tree
    // then owns it, and the returned pointer is for connecting to its signals.
    auto effect = std::make_unique<ConsumableEffect>();
    effect->set_battle(services_.game, services_.audio);
    effect->current_mode = mode;
    effect->screen_positions = {middle_of(points_.hero_front(), HEROES_MIDDLE),
                                middle_of(points_.mob_points(), MOBS_MIDDLE), SCREEN_MIDDLE};
    return add_child(std::move(effect));
}

// The signal goes out only if item_heal reports success, so listeners do not hear of a potion that
// did nothing for this hero.
bool CharacterManager::_potion_heal(Hero& hero, double share) {
    if (!item_heal(hero, share)) return false;
    potion_healed.emit(&hero);
    return true;
}

void CharacterManager::used_potion() {
    _play_consumable(ConsumableEffect::POTION);
    if (AudioManagerInterface* audio = services_.audio) audio->play_pickup_sfx(1);
    // Works on a copy of the list, so a change to the party while heroes are healed cannot upset
    // the loop.
    const std::vector<Hero*> party = heroes_;
    for (Hero* h : party) {
        if (h == nullptr || !h->active) continue;
        _potion_heal(*h, 1.0);
        h->add_forced_status(keys::status::SHIELD, -1);
    }
}

void CharacterManager::used_bomb() {
    // The bomb falls among the mobs; they are hurt when it goes off, the battle going on meanwhile.
    ConsumableEffect* bomb = _play_consumable(ConsumableEffect::BOMB);
    // The damage hangs on the effect's signal, not on a timer of its own, and the one-shot
    // connection keeps one bomb from hurting the mobs twice.
    bomb->bomb_detonated.connect(
        this, [this] { _bomb_detonated(); }, engine::CONNECT_ONE_SHOT);
}

void CharacterManager::_bomb_detonated() {
    ++bombs_detonated_;
    // Taken when the bomb goes off, so mobs that came during the animation are hit as well. It is
    // a copy because a mob brought to 0 health may leave the list during the loop.
    const std::vector<Mob*> targets = mobs_;
    for (Mob* m : targets) {
        if (m == nullptr || !m->active) continue;
        // The loss is a share of maximum health, not of what is left. A mob with 100 of 200 would
        // lose 150 and stops at 0; a boss with 600 of 1000 loses 250 and keeps 350.
        const double damage = (m->is_boss ? 0.25 : 0.75) * m->max_health;
        m->change_health(std::max(m->current_health - damage, 0.0));
    }
}

void CharacterManager::used_contract() {
    // The contract plays the bomb's animation, sound and shake, and nothing waits for it.
    _play_consumable(ConsumableEffect::BOMB);
}

// The amount is used as the same kind of share that used_potion passes as 1.0, but this potion
// gives no shield and plays no effect.
void CharacterManager::picked_up_hp_potion(double heal_amount) {
    const std::vector<Hero*> party = heroes_;
    for (Hero* h : party)
        if (h != nullptr && h->active) _potion_heal(*h, heal_amount);
}

} // namespace game
