#include "scenes/managers/character_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <execinfo.h>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/rng.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/mob_manager.h"
#include "scenes/managers/pass_through_tag_rules.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/battle_follow_ups.h"
#include "scenes/objects/consumable_effect.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/special_ability.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"
#include "services/game_time.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

std::thread::id main_thread_id() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}

// The current call stack on the log, one frame a line.
void print_call_stack() {
    void* frames[32];
    const int count = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, count);
    if (names == nullptr) return;
    for (int i = 0; i < count; ++i)
        engine::print(std::string("  ") + names[i]);
    std::free(names);
}

engine::Timer* make_timer(engine::Node& parent, const char* name, double wait, bool one_shot) {
    auto* t = parent.create_child<engine::Timer>(name);
    t->set_wait_time(wait);
    t->set_one_shot(one_shot);
    return t;
}

} // namespace

CharacterManager::CharacterManager() : engine::Node2D("CharacterManager") {
    (void)main_thread_id();
    battle_stats = empty_battle_stats();
    evaluate_timer = make_timer(*this, "EvaluateTimer", EVALUATE_WAIT_SEC, false);
    level_timer = make_timer(*this, "LevelTimer", 1.0, false);
    final_boss_timer = make_timer(*this, "FinalBossTimer", FINAL_BOSS_FIRST_TIMER_SEC, true);
    kill_timer = make_timer(*this, "KillTimer", KILL_TIMER_SEC, true);
    spawn_protection = make_timer(*this, "SpawnProtection", 1.0, true);
    revenge_timer = make_timer(*this, "RevengeTimer", 1.0, true);
    make_timer(*this, "TutorialTimer", 1.0, true);
    follow_ups_ = create_child<BattleFollowUps>(this);
    evaluate_timer->timeout.connect(this, [this] { _on_evaluate_timer_timeout(); });
    level_timer->timeout.connect(this, [this] { _on_level_timer_timeout(); });
    final_boss_timer->timeout.connect(this, [this] {
        if (Mob* boss = final_boss_node.get()) boss->teleport_in();
    });
    kill_timer->timeout.connect(this, [this] { _on_kill_timer_timeout(); });
    spawn_protection->timeout.connect(this, [this] { spawning = false; });
    _ability_report_ids.assign(static_cast<size_t>(MAX_ABILITY_REPORTS), 0);
    ability_reports_.reserve(static_cast<size_t>(MAX_ABILITY_REPORTS) + 1);
    scratch_candidates_.reserve(256);
    scratch_pick_.reserve(256);
    scratch_weights_.reserve(256);
    _hp_visual_queue.reserve(512);
    _char_queue.reserve(256);
    _batch_events.reserve(64);
    _event_order.reserve(64);
    set_process(true);
    set_physics_process(true);
}

CharacterManager::~CharacterManager() = default;

TagFollowUpInterface* CharacterManager::tag_follow_ups() {
    return follow_ups_;
}

void CharacterManager::set_services(Services services) {
    services_ = std::move(services);
    if (!services_.make_tag_rules)
        services_.make_tag_rules = [](Character&) { return std::make_unique<PassThroughTagRules>(); };
    follow_ups_->set_grounds(services_.zones, services_.dice_holder);
}

void CharacterManager::_give_dice_collider(Mob& mob) {
    if (services_.dice_holder == nullptr) {
        ConnectionFaults::missing("dice table", "the battle director's mob spawning");
        return;
    }
    services_.dice_holder->spawn_3d_at_2d_node(&mob);
}

GameManager* CharacterManager::_gm() const {
    return Character::game_manager();
}

bool CharacterManager::_mode(int64_t m) const {
    GameManager* gm = _gm();
    return gm != nullptr && gm->game_mode == m;
}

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
    if (!services_.make_tag_rules) set_services(services_);
    if (gm != nullptr) {
        gm->final_boss_phase_change.connect(this, [this](int64_t phase) { final_boss_phase_changed(phase); });
        gm->screen_flash.connect(this, [this](bool last) { final_boss_finished(last); });
        gm->register_character_manager(this);
        gm->game_speed_changed.connect(this, [this](int64_t index) { new_game_speed(index); });
    }
    if (AbilityManager* am = Character::ability_manager()) am->register_battle(this, services_.effects);
    _clear_ability_reports("initialization");
    if (services_.item_manager != nullptr)
        services_.item_manager->items_updated.connect(this, [this](bool finished) { item_update(finished); });
    if (services_.spells != nullptr) {
        if (engine::Signal<MagicResource*>* chosen = services_.spells->magic_pressed_signal())
            chosen->connect(this, [this](MagicResource* spell) { _on_magic_panel_magic_pressed(spell); });
    }
    if (services_.difficulty != nullptr && services_.adventure != nullptr)
        services_.difficulty->adventure = services_.adventure;
    // Map name of the summary.
    if (gm != nullptr) {
        std::string name = "Endless";
        if (gm->game_mode != GameManager::ENDLESS) {
            const int64_t last = static_cast<int64_t>(GameManager::MAP_NAMES.size()) - 1;
            const int64_t index = gm->current_map < 0 || gm->current_map > last ? last : gm->current_map;
            name = std::string(GameManager::MAP_NAMES[static_cast<size_t>(index)]);
        }
        battle_stats.set(StringName("map_name"), name);
        if (gm->game_speed > 0)
            current_speed_scale_ = GameManager::GAME_SPEEDS[static_cast<size_t>(
                std::clamp<int64_t>(gm->game_speed, 0, GameManager::GAME_SPEEDS.size() - 1))];
    }
    // The battle starts at the speed the game stands at: the spell panel, the difficulty clock and the
    // director's own clocks take it now, not at the first change.
    change_game_speed(current_speed_scale_);
    _build_spawn_points();
    if (gm != nullptr) {
        const engine::Array party = gm->party_array.duplicate(false);
        for (int64_t i = 0; i < party.size(); ++i)
            if (party[i].is_dictionary()) spawn_hero_from_dict(party[i].as_dictionary(), false);
    }
    if (services_.item_manager != nullptr) services_.item_manager->generate_items();
    if (gm != nullptr) gm->entered_battle.emit();
    _battle_start_sec = get_tree() != nullptr ? get_tree()->get_elapsed_time(engine::Clock::REAL) : 0.0;
    start_task(_setup_sequence());
}

void CharacterManager::_exit_tree() {
    if (AbilityManager* am = Character::ability_manager()) am->unregister_battle(this);
    _summon_shell_pool.clear();
    if (GameManager* gm = _gm()) {
        if (gm->character_manager.refers_to(this)) gm->character_manager.reset();
    }
}

engine::Task CharacterManager::_setup_sequence() {
    co_await engine::next_frame();
    GameManager* gm = _gm();
    if (gm == nullptr) co_return;
    if (gm->active_skill_tags.has(StringName("key_worthy_cause"))) {
        const double v = gm->active_skill_tags.get(StringName("key_worthy_cause"), 0.0).as_float();
        kills_to_ascension = static_cast<int64_t>(400.0 * (1.0 - v * 0.01));
    }
    if (services_.hud != nullptr) {
        services_.hud->idol_pressed.connect(this, [this] { spawn_idol_screen(); });
        services_.hud->ascension_pressed.connect(this, [this] { ascension_pressed(); });
    }
    RNG& rng = RNG::singleton();
    if (gm->game_mode == GameManager::ADVENTURE) {
        if (AdventureBattleInterface* adv = services_.adventure) {
            current_ascension_kills = adv->current_asc_kills();
            kills_to_ascension = adv->asc_kills_needed();
            if (gm->current_map != 5 && gm->current_map != -1) {
                total_waves = adv->waves_override();
                if (_diff() != nullptr) _diff()->set_waves(total_waves);
                const int64_t n = gm->active_map_mods.get(StringName("extra_bosses"), int64_t{0}).as_int();
                if (n > 0) {
                    const int64_t first = static_cast<int64_t>(std::floor(total_waves * 0.8));
                    boss_waves.push_back(first);
                    engine::Array free_waves;
                    for (int64_t w = 4; w <= total_waves - 1; ++w)
                        if (w != first) free_waves.append(w);
                    for (int64_t b = 1; b < n && !free_waves.is_empty(); ++b) {
                        const int64_t pick = rng.randi_range(RNG::SPAWNING, 0, free_waves.size() - 1);
                        boss_waves.push_back(free_waves[pick].as_int());
                        free_waves.remove_at(pick);
                    }
                }
            }
        }
    } else {
        if (gm->boss_rush) waves_til_boss = rng.randi_range(RNG::BATTLE, 5, 10);
        if (gm->game_mode == GameManager::ENDLESS && !gm->boss_rush)
            waves_til_boss = rng.randi_range(RNG::BATTLE, MIN_WAVES_TIL_BOSS, MAX_WAVES_TIL_BOSS);
        if (gm->game_mode == GameManager::ENDLESS)
            waves_til_transition =
                rng.randi_range(RNG::BATTLE, MIN_WAVES_TIL_TRANSITION, MAX_WAVES_TIL_TRANSITION);
        total_waves = -1;
    }
    // The ascension goal never reaches 0 (a meter of 0 kills would divide by zero).
    kills_to_ascension = std::max<int64_t>(kills_to_ascension, 1);
    gm->battle_started.emit();
    if (gm->current_map == -1) {
        total_waves = -1;
        if (_diff() != nullptr) _diff()->set_final_stage();
        evaluate_timer->stop();
        co_return;
    }
    if (gm->final_battle) {
        start_task(_final_battle_sequence());
        co_return;
    }
    evaluate_timer->start();
    level_timer->start(1.0 / std::max(current_speed_scale_, 0.25));
    co_await wait_game_seconds(START_WAIT_SEC);
    allowed_to_spawn = true;
}

engine::Task CharacterManager::_final_battle_sequence() {
    total_waves = -1;
    if (_diff() != nullptr) _diff()->set_final_stage();
    evaluate_timer->stop();
    spawn_quota = 0;
    co_await wait_game_seconds(FINAL_BOSS_SPAWN_WAIT_SEC);
    spawn_boss({}, true);
    co_await wait_game_seconds(FINAL_BOSS_ACTIVATE_WAIT_SEC);
    final_boss_timer->start(FINAL_BOSS_SECOND_TIMER_SEC);
    co_await wait_game_seconds(FINAL_BOSS_RELEASE_WAIT_SEC);
    allowed_to_spawn = true;
    evaluate_timer->start();
    level_timer->start(1.0 / std::max(current_speed_scale_, 0.25));
    _on_evaluate_timer_timeout();
}

void CharacterManager::_build_spawn_points() {
    GameManager* gm = _gm();
    // A hero point opens its drop zone, and shows it while a hero is carried and it is free.
    auto open_hero_point = [gm](SpawnNode& p) {
        p.open_drop_zone();
        if (gm == nullptr || p.summons_only) return;
        gm->hero_grabbed.connect(&p, [&p](engine::Node*) { p.hero_grabbed(); });
        gm->hero_dropped.connect(&p, [&p](engine::Node*) { p.hero_dropped(); });
    };
    const bool no_back_row = gm != nullptr && gm->active_map_mods.has(StringName("no_back_row"));
    auto points_of = [&](int index) {
        std::vector<SpawnNode*> out;
        engine::Node* holder = spawn_point_nodes[static_cast<size_t>(index)];
        if (holder == nullptr) return out;
        for (int64_t i = 0; i < holder->get_child_count(); ++i)
            if (auto* p = dynamic_cast<SpawnNode*>(holder->get_child(i))) out.push_back(p);
        return out;
    };
    auto number_of = [](SpawnNode* p) {
        int64_t n = 0;
        const std::string& s = p->get_name();
        for (char c : s)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        return n;
    };
    hero_backrow_spawnpoints.clear();
    hero_frontrow_spawnpoints.clear();
    summon_back_spawnpoints.clear();
    summon_front_spawnpoints.clear();
    mob_spawnpoints.clear();
    horde_spawnpoints.clear();
    extra_mob_spawnpoints.clear();
    anithero_backrow_spawnpoints.clear();
    anithero_frontrow_spawnpoints.clear();
    for (int side = 0; side < 2; ++side) {
        const int back = side == 0 ? 0 : 6;
        const int front = side == 0 ? 1 : 7;
        auto& back_list = side == 0 ? hero_backrow_spawnpoints : summon_back_spawnpoints;
        auto& front_list = side == 0 ? hero_frontrow_spawnpoints : summon_front_spawnpoints;
        for (SpawnNode* p : points_of(back)) {
            p->id = number_of(p);
            p->set_row(no_back_row ? 1 : 0);
            (no_back_row ? front_list : back_list).push_back(p);
            if (side == 0) open_hero_point(*p);
        }
        for (SpawnNode* p : points_of(front)) {
            p->id = number_of(p) + (no_back_row ? NO_BACK_ROW_ID_OFFSET : 0);
            p->set_row(1);
            front_list.push_back(p);
            if (side == 0) open_hero_point(*p);
        }
    }
    int64_t offset = 0;
    for (int holder = 2; holder <= 5; ++holder) {
        std::vector<SpawnNode*> points = points_of(holder);
        for (SpawnNode* p : points) {
            p->id = number_of(p);
            p->mob_id = number_of(p) + offset;
            if (holder == 2) {
                mob_spawnpoints.push_back(p);
                anithero_backrow_spawnpoints.push_back(p);
            } else if (holder == 3) {
                mob_spawnpoints.push_back(p);
                anithero_frontrow_spawnpoints.push_back(p);
            } else if (holder == 4) {
                extra_mob_spawnpoints.push_back(p);
            } else {
                horde_spawnpoints.push_back(p);
            }
        }
        offset += static_cast<int64_t>(points.size());
    }
    define_rows();
}

// --- the frame loop -------------------------------------------------------------------------------

void CharacterManager::_process(double delta) {
    frame_work(delta);
}

void CharacterManager::_physics_process(double) {
    tick_work();
}

void CharacterManager::frame_work(double delta) {
    _flush_hp_visuals();
    _prepare_shell();
    if (current_speed_scale_ > 0.0) {
        _spawn_clock(delta);
        // The game clock keeps its fraction, so it does not depend on the frame rate.
        combat_msec_exact_ += delta * current_speed_scale_ * 1000.0;
        combat_msec_ = static_cast<int64_t>(std::floor(combat_msec_exact_ + 1e-6));
    }
    _adaptive_resistance(delta);
    if (_summon_rows_refresh_queued) {
        _summon_rows_refresh_queued = false;
        define_rows();
    }
}

void CharacterManager::_spawn_clock(double delta) {
    if (!allowed_to_spawn) return;
    double wait = spawn_wait_time;
    if (current_wave_ >= 200)
        wait /= 3.0;
    else if (current_wave_ >= 101)
        wait /= 2.0;
    if (wait <= 0.0) wait = 0.001;
    spawn_current_time += delta;
    int64_t ticks = 0;
    while (spawn_current_time >= wait - engine::TIME_EPSILON && ticks < 1000) {
        spawn_current_time -= wait;
        ++ticks;
    }
    if (ticks > 0) _on_spawn_trigger(static_cast<double>(ticks));
}

void CharacterManager::queue_hp_visual_update(Character* unit) {
    if (unit == nullptr) return;
    _hp_visual_queue.emplace_back(unit);
}

void CharacterManager::_flush_hp_visuals() {
    const int64_t budget = std::clamp<int64_t>(max_hp_visual_updates_per_frame, 1, 256);
    int64_t used = 0;
    while (used < budget && _hp_visual_cursor < _hp_visual_queue.size()) {
        Character* c = _hp_visual_queue[_hp_visual_cursor].get();
        ++_hp_visual_cursor;
        if (c == nullptr) continue;
        c->_flush_hp_visual_update();
        ++used;
    }
    hp_updates_last_frame_ = used;
    if (_hp_visual_cursor >= _hp_visual_queue.size()) {
        _hp_visual_queue.clear();
        _hp_visual_cursor = 0;
    } else if (_hp_visual_cursor >= static_cast<size_t>(HP_QUEUE_COMPACT_AT) &&
               _hp_visual_cursor * 2 >= _hp_visual_queue.size()) {
        _hp_visual_queue.erase(_hp_visual_queue.begin(),
                               _hp_visual_queue.begin() + static_cast<std::ptrdiff_t>(_hp_visual_cursor));
        _hp_visual_cursor = 0;
    }
}

void CharacterManager::_adaptive_resistance(double delta) {
    resistance_wait += delta;
    if (current_speed_scale_ <= 0.0) return;
    if (resistance_wait < 1.0 / current_speed_scale_ - engine::TIME_EPSILON) return;
    resistance_wait = 0.0;
    int64_t n = 0;
    for (Mob* m : mobs)
        if (m != nullptr && m->active) ++n;
    // Statuses no active mob carries lose 1.
    // The names first: lowering a resistance to 0 erases its entry.
    scratch_resistance_names_.clear();
    for (int64_t i = 0; i < mob_resistances.size(); ++i)
        scratch_resistance_names_.push_back(mob_resistances.key_at(i).as_string_name());
    for (const StringName& status : scratch_resistance_names_) {
        bool carried = false;
        for (Mob* m : mobs)
            if (m != nullptr && m->active && m->status_tags.has(status)) {
                carried = true;
                break;
            }
        if (!carried) change_resistance(status, -1);
    }
    for (std::string_view debuff : DataCatalog::control_debuffs) {
        const StringName status(debuff);
        int64_t carrying = 0;
        for (Mob* m : mobs)
            if (m != nullptr && m->active && m->status_tags.has(status)) ++carrying;
        if (carrying == 0) continue;
        if (carrying > n / 3)
            change_resistance(status, 5);
        else if (mob_resistances.has(status))
            change_resistance(status, -1);
    }
}

void CharacterManager::change_resistance(const StringName& status, int64_t amount) {
    if (mob_resistances.has(status)) {
        const int64_t v = mob_resistances.get(status, int64_t{0}).as_int() + amount;
        if (v == 0)
            mob_resistances.erase(status);
        else
            mob_resistances.set(status, v);
    } else if (amount > 0) {
        mob_resistances.set(status, amount);
    }
}

int64_t CharacterManager::assign_character_id(Character* unit) {
    if (unit == nullptr) return 0;
    AbilityManager* am = Character::ability_manager();
    if (unit->character_id > 0 && am != nullptr) am->unregister_character(unit->character_id);
    unit->character_id = _next_character_id++;
    if (am != nullptr) am->register_character(unit);
    return unit->character_id;
}

void CharacterManager::queue_event_report(std::string_view event_name, double value) {
    if (event_name.empty() || value == 0.0) return;
    size_t index = 0;
    while (index < _event_names.size() && _event_names[index] != event_name)
        ++index;
    if (index == _event_names.size()) {
        _event_names.emplace_back(event_name);
        _event_sums.push_back(0.0);
        _event_listed.push_back(0);
    }
    if (!_event_listed[index]) {
        _event_listed[index] = 1;
        _event_order.push_back(index);
    }
    _event_sums[index] += value;
    _event_report_pending = true;
}

void CharacterManager::tick_work() {
    _deliver_events();
}

void CharacterManager::_deliver_events() {
    event_deliveries_last_tick_ = 0;
    GameManager* gm = _gm();
    if (_event_report_pending && !_event_report_queue_active) {
        _event_report_pending = false;
        // The batch takes the sums gathered so far; a report made while it is handed out goes to the
        // next one.
        _batch_events.clear();
        for (size_t index : _event_order) {
            const double sum = _event_sums[index];
            _event_sums[index] = 0.0;
            _event_listed[index] = 0;
            if (sum == 0.0) continue;
            if (gm != nullptr) gm->event_report(_event_names[index], sum);
            _batch_events.emplace_back(index, sum);
        }
        _event_order.clear();
        // Every valid hero and mob receives each sum of the batch (summons receive none).
        _char_queue.clear();
        if (!_batch_events.empty()) {
            for (Hero* h : heroes)
                if (h != nullptr && h->active) _char_queue.emplace_back(h);
            for (Mob* m : mobs)
                if (m != nullptr && m->active) _char_queue.emplace_back(m);
        }
        if (!_char_queue.empty()) {
            _event_report_queue_active = true;
            _event_report_cursor = 0;
        }
    }
    if (!_event_report_queue_active) return;
    const int64_t budget = std::max<int64_t>(max_event_report_deliveries_per_frame, 1);
    int64_t served = 0;
    while (served < budget && _event_report_cursor < _char_queue.size()) {
        Character* c = _char_queue[_event_report_cursor].get();
        ++_event_report_cursor;
        ++served;
        if (c == nullptr || !c->active) continue;
        for (const auto& [index, sum] : _batch_events)
            event_register(*c, _event_names[index], sum, sum);
    }
    event_deliveries_last_tick_ = served;
    if (_event_report_cursor >= _char_queue.size()) {
        _char_queue.clear();
        _event_report_cursor = 0;
        _event_report_queue_active = false;
        if (!_event_order.empty()) _event_report_pending = true;
    }
}

// --- speed ---------------------------------------------------------------------------------------

void CharacterManager::new_game_speed(int64_t index) {
    const int64_t i = std::clamp<int64_t>(index, 0, GameManager::GAME_SPEEDS.size() - 1);
    current_speed_scale_ = GameManager::GAME_SPEEDS[static_cast<size_t>(i)];
    // A choice made while a lesson shows is applied when the lesson closes.
    if (services_.stage != nullptr && services_.stage->lesson_showing()) return;
    change_game_speed(current_speed_scale_);
}

void CharacterManager::change_game_speed(double target, double speed_mult) {
    if (target != KEEP_SPEED) current_speed_scale_ = target;
    _apply_speed_to_clocks();
    // The units, the mana and the difficulty clock take the product; the level clock and the wave's
    // placement gap follow the chosen speed alone, so during a lesson the units slow down while the
    // waves keep their pace.
    const double s = current_speed_scale_ * speed_mult;
    for (Hero* h : heroes)
        if (h != nullptr) h->change_speed_scale(s, h->speed_scale_mult);
    for (Hero* summon : summons)
        if (summon != nullptr) summon->change_speed_scale(s, summon->speed_scale_mult);
    for (Mob* m : mobs)
        if (m != nullptr) m->change_speed_scale(s, m->speed_scale_mult);
    if (services_.spells != nullptr) services_.spells->change_speed_scale(s);
    if (_diff() != nullptr) _diff()->set_speed_scale(s);
    const bool stopped = current_speed_scale_ == 0.0 || speed_mult == 0.0;
    for (engine::Timer* t : {level_timer, final_boss_timer, kill_timer})
        if (t != nullptr) t->set_paused(stopped);
    if (stopped) return;
    level_timer->set_wait_time(1.0 / std::max(current_speed_scale_, 0.25));
    spawn_wait_time = _wave_spawn_gap();
}

void CharacterManager::_apply_speed_to_clocks() {
    // A faster game runs more fixed steps a frame, not longer ones: each step is 1/60 s of game time
    // at every speed, so the speed a player picks never changes what happens in the battle.
    if (engine::SceneTree* tree = get_tree()) tree->set_logic_rate(current_speed_scale_);
    // Whatever these timers start or end changes the battle, so they count game time, not engine time:
    // the wave's placing window, the stall breaker, the revenge bomb's pause, the evaluation tick and
    // the final boss's returns.
    for (engine::Timer* t : {spawn_protection, kill_timer, revenge_timer, evaluate_timer, final_boss_timer})
        if (t != nullptr) t->set_speed_scale(current_speed_scale_);
}

double CharacterManager::_wave_spawn_gap() const {
    const double scale = std::max(current_speed_scale_, 0.25);
    if (assigned_wave_type == Swarm) return HORDE_WAIT_TIME / scale;
    if (assigned_wave_type == Tough) return 3.0 * NORMAL_WAIT_TIME / scale;
    return NORMAL_WAIT_TIME / scale;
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
    if (points.empty()) return fallback;
    engine::Vector2 sum;
    for (const SpawnNode* p : points)
        sum += p->get_global_position();
    return sum / static_cast<float>(points.size());
}

} // namespace

void CharacterManager::add_special_scene(std::unique_ptr<engine::Node> scene, engine::Vector2 position) {
    if (!scene) return;
    // A boss's special attack is told the battle's lessons, its HUD and where the party stands.
    if (auto* attack = dynamic_cast<SpecialAbility*>(scene.get())) {
        SpecialAbility::Battle battle;
        if (services_.stage != nullptr) battle.lessons = services_.stage->lessons();
        battle.hud =
            ServiceRef<NotificationHudInterface>(dynamic_cast<engine::Object*>(services_.hud),
                                                 dynamic_cast<NotificationHudInterface*>(services_.hud));
        battle.heroes_middle = middle_of(hero_frontrow_spawnpoints, HEROES_MIDDLE);
        attack->set_battle(std::move(battle));
    }
    if (auto* n2d = dynamic_cast<engine::Node2D*>(scene.get())) n2d->set_position(position);
    add_child(std::move(scene));
}

// --- the ability-report ring -----------------------------------------------------------------------

void CharacterManager::begin_ability_report(int64_t cast_id, const StringName& ability_key, Character* caster,
                                            bool is_aoe, int64_t hits) {
    if (cast_id == 0) return;
    if (std::this_thread::get_id() != main_thread_id()) {
        engine::push_error("begin_ability_report() was called outside the main thread.");
        return;
    }
    if (caster == nullptr || caster->is_queued_for_deletion()) return;
    engine::Ref<AbilityReport> report = AbilityReport::obtain();
    report->cast_id = cast_id;
    report->t_msec = combat_msec_;
    report->ability_key = ability_key.str();
    report->reason = "Ability";
    report->is_aoe = is_aoe;
    report->hit_count = std::max<int64_t>(hits, 0);
    report->caster_name = caster->hero_name;
    report->caster_class = caster->character_class_name;
    report->caster_portrait = caster->char_sprite;
    _store_ability_report(cast_id, report);
}

void CharacterManager::add_target_hit_report(int64_t cast_id,
                                             const engine::Ref<TargetHitReport>& target_report) {
    if (cast_id == 0 || !target_report) return;
    if (std::this_thread::get_id() != main_thread_id()) {
        engine::push_error("add_target_hit_report() was called outside the main thread.");
        return;
    }
    auto found = ability_reports_.find(cast_id);
    if (found == ability_reports_.end()) {
        engine::Ref<AbilityReport> placeholder = AbilityReport::obtain();
        placeholder->cast_id = cast_id;
        placeholder->t_msec = combat_msec_;
        placeholder->reason = "Ability";
        _store_ability_report(cast_id, placeholder);
        found = ability_reports_.find(cast_id);
        if (found == ability_reports_.end()) {
            engine::push_error("Failed to create ability report for cast ID {}.", cast_id);
            return;
        }
    }
    found->second->add_target_report(target_report);
}

void CharacterManager::_ensure_ability_report_storage() {
    const int64_t capacity = MAX_ABILITY_REPORTS;
    const int64_t ring = static_cast<int64_t>(_ability_report_ids.size());
    if (capacity <= 0) {
        _clear_ability_reports("MAX_ABILITY_REPORTS <= 0");
    } else if (ring != capacity) {
        _clear_ability_reports("ring size mismatch: " + std::to_string(ring) +
                               " != " + std::to_string(capacity));
    } else if (_ability_report_count < 0) {
        _clear_ability_reports("negative report count");
    } else if (_ability_report_count > capacity) {
        _clear_ability_reports("report count exceeded maximum");
    } else if (_ability_report_write_index < 0) {
        _clear_ability_reports("negative write index");
    } else if (_ability_report_write_index >= capacity) {
        _clear_ability_reports("write index exceeded maximum");
    } else if (static_cast<int64_t>(ability_reports_.size()) != _ability_report_count) {
        _clear_ability_reports(
            "dictionary/count mismatch: dictionary=" + std::to_string(ability_reports_.size()) +
            " count=" + std::to_string(_ability_report_count));
    }
}

void CharacterManager::_store_ability_report(int64_t cast_id, const engine::Ref<AbilityReport>& report) {
    const int64_t capacity = MAX_ABILITY_REPORTS;
    if (capacity <= 0) return;
    _ensure_ability_report_storage();
    auto existing = ability_reports_.find(cast_id);
    if (existing != ability_reports_.end()) {
        if (existing->second.get() != report.get()) {
            engine::Ref<AbilityReport> replaced = std::move(existing->second);
            existing->second = report;
            AbilityReport::recycle(replaced);
        }
        return;
    }
    // The evicted report's map entry is used again for the new one, and the report itself goes back
    // to its pool unless somebody (a log viewer) still holds it.
    decltype(ability_reports_)::node_type entry;
    if (_ability_report_count >= capacity) {
        const int64_t evicted = _ability_report_ids[static_cast<size_t>(_ability_report_write_index)];
        auto old = evicted == 0 ? ability_reports_.end() : ability_reports_.find(evicted);
        if (old == ability_reports_.end()) {
            engine::push_warning("Ability report storage was inconsistent and has been reset.");
            _clear_ability_reports("unspecified");
            _ability_report_count = 1;
        } else {
            entry = ability_reports_.extract(old);
            AbilityReport::recycle(entry.mapped());
        }
    } else {
        ++_ability_report_count;
    }
    _ability_report_ids[static_cast<size_t>(_ability_report_write_index)] = cast_id;
    if (entry) {
        entry.key() = cast_id;
        entry.mapped() = report;
        ability_reports_.insert(std::move(entry));
    } else {
        ability_reports_[cast_id] = report;
    }
    _ability_report_write_index = (_ability_report_write_index + 1) % capacity;
    if (static_cast<int64_t>(ability_reports_.size()) > capacity) {
        engine::push_error("Ability reports exceeded their hard limit. Storage was reset.");
        _clear_ability_reports("unspecified");
    }
}

void CharacterManager::_clear_ability_reports(std::string_view reason) {
    ++ability_report_clears_;
    if (reason != "initialization" || !ability_reports_.empty()) {
        engine::print("ABILITY REPORTS CLEARED reason=" + std::string(reason) +
                      " reports=" + std::to_string(ability_reports_.size()) +
                      " ring_size=" + std::to_string(_ability_report_ids.size()) +
                      " count=" + std::to_string(_ability_report_count) +
                      " write_index=" + std::to_string(_ability_report_write_index) +
                      " owner_instance=" + std::to_string(get_instance_id().value));
        print_call_stack();
    }
    ability_reports_.clear();
    _ability_report_ids.assign(static_cast<size_t>(MAX_ABILITY_REPORTS), 0);
    _ability_report_write_index = 0;
    _ability_report_count = 0;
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
    for (Hero* h : heroes)
        if (h != nullptr) {
            h->items_updated = true;
            h->stats_require_update = true;
            h->recalculate_stats();
        }
    for (Mob* m : mobs)
        if (m != nullptr) {
            m->items_updated = true;
            m->stats_require_update = true;
            m->recalculate_stats();
        }
    if (finished_generation && services_.spells != nullptr)
        services_.spells->load_magic_settings(
            services_.adventure != nullptr ? services_.adventure->current_magic_settings() : Dictionary());
}

Dictionary CharacterManager::scope_item_tags(std::string_view scope) const {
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
    Dictionary out = item_tags.get(everyone, Dictionary()).as_dictionary().duplicate();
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
    auto effect = std::make_unique<ConsumableEffect>();
    effect->set_battle(services_.game, services_.audio);
    effect->current_mode = mode;
    effect->screen_positions = {middle_of(hero_frontrow_spawnpoints, HEROES_MIDDLE),
                                middle_of(mob_spawnpoints, MOBS_MIDDLE), SCREEN_MIDDLE};
    return add_child(std::move(effect));
}

bool CharacterManager::_potion_heal(Hero& hero, double share) {
    if (!item_heal(hero, share)) return false;
    potion_healed.emit(&hero);
    return true;
}

void CharacterManager::used_potion() {
    _play_consumable(ConsumableEffect::POTION);
    if (AudioManagerInterface* audio = services_.audio) audio->play_pickup_sfx(1);
    const std::vector<Hero*> party = heroes;
    for (Hero* h : party) {
        if (h == nullptr || !h->active) continue;
        _potion_heal(*h, 1.0);
        h->add_forced_status("shield", -1);
    }
}

void CharacterManager::used_bomb() {
    // The bomb falls among the mobs; they are hurt when it goes off, the battle going on meanwhile.
    ConsumableEffect* bomb = _play_consumable(ConsumableEffect::BOMB);
    bomb->bomb_detonated.connect(
        this, [this] { _bomb_detonated(); }, engine::CONNECT_ONE_SHOT);
}

void CharacterManager::_bomb_detonated() {
    ++bombs_detonated;
    const std::vector<Mob*> targets = mobs;
    for (Mob* m : targets) {
        if (m == nullptr || !m->active) continue;
        const double damage = (m->is_boss ? 0.25 : 0.75) * m->max_health;
        m->change_health(std::max(m->current_health - damage, 0.0));
    }
}

void CharacterManager::used_contract() {
    // The contract plays the bomb's animation, sound and shake, and nothing waits for it.
    _play_consumable(ConsumableEffect::BOMB);
}

void CharacterManager::picked_up_hp_potion(double heal_amount) {
    const std::vector<Hero*> party = heroes;
    for (Hero* h : party)
        if (h != nullptr && h->active) _potion_heal(*h, heal_amount);
}

} // namespace game
