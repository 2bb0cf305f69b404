#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/ascension_interface.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/battle_hud_interface.h"
#include "interfaces/battle_results_interface.h"
#include "interfaces/battle_stage_interface.h"
#include "interfaces/battle_store_interface.h"
#include "interfaces/character_manager_interface.h"
#include "interfaces/hero_hooks.h"
#include "interfaces/idol_choice_interface.h"
#include "interfaces/item_manager_interface.h"
#include "interfaces/loot_manager_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"
#include "interfaces/spell_panel_interface.h"
#include "interfaces/unlock_rows_interface.h"
#include "resources/ability_report.h"
#include "resources/char_class.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/battle_context.h"
#include "scenes/objects/magic_indicator.h"

namespace engine {
class Timer;
}

namespace game {

class DifficultyManager;
class Character;
class Hero;
class MobManager;
class SpawnNode;
class BattleFollowUps;
class ConsumableEffect;
class DiceHolder;
class ZoneManager;
class TagCheckManagerInterface;

// The battle director: owns the characters of one battle. It builds the spawn points, places the
// party, plans and runs the waves, spawns mobs and bosses, answers every unit's questions (targets,
// rosters, the combat clock, item tags), batches health redraws and battle events, keeps the
// per-cast hit reports, and ends the battle with its summary.
class CharacterManager : public engine::Node2D,
                         public BattleDirectorInterface,
                         public CharacterManagerInterface,
                         public HeroBattleHooks,
                         public Mob::Battle,
                         public AscensionHeroSpawner,
                         public PickupDirectorInterface,
                         public UnlockRowsInterface {
public:
    const char* get_class_name() const override { return "CharacterManager"; }
    static constexpr const char* GROUP = groups::CHARACTER_MANAGER;

    // --- constants ---
    static constexpr double TARGET_BACK_CHANCE = 0.15;
    static constexpr int64_t CONFUSION_MAX_TARGETS = 5;
    static constexpr int64_t MAX_BOSSES = 5;
    static constexpr int64_t MIN_WAVES_TIL_TRANSITION = 8;
    static constexpr int64_t MAX_WAVES_TIL_TRANSITION = 12;
    static constexpr int64_t MIN_WAVES_TIL_BOSS = 10;
    static constexpr int64_t MAX_WAVES_TIL_BOSS = 20;
    static constexpr double NORMAL_WAIT_TIME = 0.1;
    static constexpr double HORDE_WAIT_TIME = 0.05;
    static constexpr int64_t MAX_ABILITY_REPORTS = 5000;
    static constexpr int64_t MOB_CAP = 50;
    static constexpr int64_t SWARM_MOB_CAP = 75;
    static constexpr int64_t EXTRA_POINTS_AFTER = 40;
    static constexpr int64_t SPAWN_TICK_CAP = 5;
    static constexpr int64_t FAST_FORWARD_SPAWN_TICKS = 25;
    static constexpr int64_t HP_QUEUE_COMPACT_AT = 256;
    static constexpr int64_t NO_BACK_ROW_ID_OFFSET = 25;
    static constexpr int64_t KILLS_TO_ASCENSION = 400;
    static constexpr double START_WAIT_SEC = 2.0;
    static constexpr double FINAL_BOSS_SPAWN_WAIT_SEC = 3.0;
    static constexpr double FINAL_BOSS_ACTIVATE_WAIT_SEC = 6.0;
    static constexpr double FINAL_BOSS_RELEASE_WAIT_SEC = 1.5;
    static constexpr double FINAL_BOSS_FIRST_TIMER_SEC = 46.0;
    static constexpr double FINAL_BOSS_SECOND_TIMER_SEC = 39.0;
    static constexpr double FINAL_BOSS_RETURN_TIMER_SEC = 5.0;
    static constexpr double SPAWN_PROTECTION_PER_MOB_SEC = 0.25;
    static constexpr double BOSS_GROUP_PAUSE_SEC = 0.2;
    static constexpr double HERO_LEAVE_PAUSE_SEC = 0.05;
    static constexpr int64_t STALL_FLOOD_MOBS = 100;
    static constexpr double STALL_DIFFICULTY_STEP = 5.0;
    static constexpr double EVALUATE_WAIT_SEC = 1.0;
    static constexpr double KILL_TIMER_SEC = 60.0;
    static constexpr double BATTLE_END_EVALUATE_SEC = 5.0;
    static constexpr double BATTLE_END_PAUSE_SEC = 2.5;
    static constexpr int64_t BOSSES_PER_IDOL = 5;
    static constexpr int64_t BOSS_RUSH_BOSSES_PER_IDOL = 10;
    static constexpr const char* FINAL_BOSS_RECORD = "resources/bosses/final_boss";
    static constexpr const char* FINAL_BOSS_NAME = "Vezeveradu";
    enum WAVE_TYPES : int64_t { Normal = 0, Swarm = 1, Tough = 2 };

    // How the battle scene wires the director before it enters the tree.
    using Services = BattleContext;

    CharacterManager();
    ~CharacterManager() override;

    void set_services(Services services);
    const Services& services() const { return services_; }
    // The eight spawn-point holders: hero back/front, mob first/second/extra/horde, summon back/front.
    std::array<engine::Node*, 8> spawn_point_nodes{};
    std::vector<SpawnNode*> boss_spawns;
    engine::Vector2 final_boss_spawn{380.0f, 120.0f};
    engine::Node* hero_holder = nullptr;
    MobManager* mob_manager = nullptr;

    // --- settings ---
    bool ignore_limits = false;
    int64_t max_event_report_deliveries_per_frame = 80;
    int64_t max_hp_visual_updates_per_frame = 48;
    int64_t summon_shell_pool_target = 8;
    std::vector<std::string> boss_rewards;

    // --- rosters and rows ---
    std::vector<Hero*> heroes;
    std::vector<Hero*> summons;
    std::vector<Mob*> mobs;
    std::vector<Hero*> front_heroes, back_heroes, front_summons, back_summons;
    bool front_row_empty_ = true;
    bool back_row_empty_ = true;
    std::vector<std::string> unique_classes;
    std::string largest_class_group;
    std::vector<SpawnNode*> hero_backrow_spawnpoints, hero_frontrow_spawnpoints, mob_spawnpoints,
        horde_spawnpoints, extra_mob_spawnpoints, summon_back_spawnpoints, summon_front_spawnpoints,
        anithero_backrow_spawnpoints, anithero_frontrow_spawnpoints;
    std::vector<int64_t> used_mob_points;
    bool added_extra_mob_spawns = false;

    // --- state ---
    bool allowed_to_spawn = false;
    double current_speed_scale_ = 1.0;
    int64_t total_waves = 3;
    int64_t waves_til_boss = 10;
    int64_t waves_til_transition = 5;
    std::vector<int64_t> boss_waves;
    int64_t kills_to_ascension = KILLS_TO_ASCENSION;
    double current_ascension_kills = 0.0;
    bool tracking_ascension = false;
    engine::Dictionary battle_stats;
    engine::Dictionary special_quest_info;
    engine::Array dead_hero_stats;
    engine::Dictionary dead_mobs;
    engine::Dictionary unlocks_dict;
    engine::Dictionary get_unlocks_dict() override { return unlocks_dict; }
    engine::Dictionary mob_resistances;
    engine::Dictionary item_tags;
    engine::Dictionary inactive_mobs;

    int64_t current_wave_ = 0;
    int64_t assigned_wave_type = Normal;
    int64_t spawn_quota = 0;
    int64_t max_enemies = 0;
    bool spawning = false;
    double spawn_wait_time = 1.0;
    double spawn_current_time = 0.0;
    bool boss_ready = false;
    bool vezeveradu_active = false;
    std::vector<std::string> boss_names;
    int64_t active_normal_bosses = 0;
    // Of those, the bosses mobs called in mid-wave.
    int64_t summoned_bosses = 0;
    int64_t bosses_til_idol = BOSSES_PER_IDOL;
    int64_t idols_waiting = 0;
    bool showing_idol_screen = false;
    engine::WeakRef<Mob> final_boss_node;
    bool map_started = false;
    bool map_completed = false;
    int64_t heroes_entered = 0;
    int64_t time_elapsed = 0;
    bool end_flow_started = false;
    bool battle_over = false;
    bool party_fallen_ = false;
    int64_t game_over_shown = 0;
    // Tallies of the battle (digests and tests).
    int64_t endless_teleports = 0;
    int64_t bosses_beaten = 0;
    int64_t idol_blueprints_dropped = 0;
    int64_t idols_added_automatically = 0;
    int64_t stall_floods = 0;
    int64_t end_flows_run = 0;

    // Timers of the battle.
    engine::Timer* evaluate_timer = nullptr;
    engine::Timer* level_timer = nullptr;
    engine::Timer* final_boss_timer = nullptr;
    engine::Timer* kill_timer = nullptr;
    engine::Timer* spawn_protection = nullptr;
    engine::Timer* revenge_timer = nullptr;

    // Emitted once the end flow has shown the statistics screen.
    engine::Signal<> battle_finished;
    // A potion (bought or picked up) healed a hero: its number floats over it and its log has the line.
    engine::Signal<Character*> potion_healed;
    // A hero was hired into the battle (the tavern's or autoplay's), and a spell was cast.
    engine::Signal<Hero*> hero_hired;
    engine::Signal<const MagicResource*> spell_cast;
    engine::Signal<> finished_ascending;
    // A new wave has begun (its number); the battle's digests are taken here.
    engine::Signal<int64_t> wave_started;

    // --- BattleDirectorInterface ---
    int64_t combat_msec() const override { return combat_msec_; }
    double current_speed_scale() const override { return current_speed_scale_; }
    int64_t current_wave() const override { return current_wave_; }
    void get_targets(Character* caster, const engine::Dictionary& target_tags,
                     const engine::Dictionary& status_tags, const engine::Dictionary& passive_tags,
                     std::vector<Character*>& out) override;
    void get_targets_from_snapshot(const engine::Dictionary& source_snapshot,
                                   const engine::Dictionary& target_tags,
                                   std::vector<Character*>& out) override;
    int64_t count_status_characters(std::string_view status, int64_t side) const override;
    bool is_good_ult_time() const override;
    bool back_row_empty() const override { return back_row_empty_; }
    bool front_row_empty() const override { return front_row_empty_; }
    bool lists_hero(const Character* unit) const override;
    bool lists_mob(const Character* unit) const override;
    void list_side(bool hero_side, std::vector<Character*>& out) const override;
    int64_t assign_character_id(Character* unit) override;
    engine::Dictionary get_item_tags(const Character* unit) override;
    engine::Dictionary scope_item_tags(std::string_view scope) const override;
    void queue_event_report(std::string_view event_name, double value = 1.0) override;
    void queue_hp_visual_update(Character* unit) override;
    void hero_ready() override;
    void mob_ready() override;
    void report_aura(Character* unit) override;
    void character_left(Character* unit) override;
    void add_dead_hero_stats(const engine::Dictionary& stats) override { dead_hero_stats.append(stats); }
    void mob_died(Character* mob) override;
    void hero_died(Character* hero) override;
    Character* summon_on_kill(Character* killer, std::string_view mob_class_path, int64_t fleeting) override;
    void begin_ability_report(int64_t cast_id, const engine::StringName& ability_key, Character* caster,
                              bool is_aoe, int64_t hits) override;
    void add_target_hit_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) override;
    void spawn_text(std::string_view text, int64_t type, engine::Vector2 position,
                    double speed_scale) override;
    void add_special_scene(std::unique_ptr<engine::Node> scene, engine::Vector2 position) override;
    // The battle's chains, bounces, zones and dice started by the tag rules.
    TagFollowUpInterface* tag_follow_ups() override;
    EffectServiceInterface* effect_service() override { return services_.effects; }
    ServiceRef<LootManagerInterface> loot_manager() const override { return services_.loot_manager; }
    AdventureLootInterface* adventure_loot() const override { return services_.adventure_loot; }

    // --- CharacterManagerInterface ---
    double get_average_hero_level() const override;
    int64_t get_active_hero_count() const override { return get_active_heroes(); }
    void used_potion() override;
    void used_bomb() override;
    void used_contract() override;

    // Where a consumable's animation plays when the battle has no points of that side.
    static constexpr engine::Vector2 HEROES_MIDDLE{90.0f, 140.0f};
    static constexpr engine::Vector2 MOBS_MIDDLE{330.0f, 140.0f};
    static constexpr engine::Vector2 SCREEN_MIDDLE{240.0f, 135.0f};
    int64_t bombs_detonated = 0;

    // --- PickupDirectorInterface ---
    void picked_up_hp_potion(double heal_amount) override;
    int64_t idols_waiting_count() const override { return idols_waiting; }

    // --- HeroBattleHooks ---
    void report_synergy(Hero* unit, bool ready) override;
    void report_evolved(Hero* unit) override;
    void define_rows() override;
    HeroSpawnPoint* get_associated_summon_point(int64_t point_id, int64_t row) override;
    void compile_stats() override;
    void show_character_sheet(Hero* unit) override {
        if (services_.hud != nullptr) services_.hud->show_character_sheet(unit);
    }
    engine::Signal<>* new_character_added_signal() override { return &new_character_added; }
    Character* summon_hero(Hero* owner, std::string_view mob_class_path) override;

    // --- Mob::Battle ---
    Mob::BossBar* get_new_bossbar() override {
        return services_.hud != nullptr ? services_.hud->get_new_bossbar() : nullptr;
    }
    void boss_arrived(Mob::BossBar* bar) override {
        if (services_.hud != nullptr) services_.hud->boss_arrived(bar);
    }
    void boss_left(Mob::BossBar* bar) override {
        if (services_.hud != nullptr) services_.hud->boss_left(bar);
    }
    double average_hero_level() const override { return get_average_hero_level(); }
    void spawn_hero_from_dict(const engine::Dictionary& hero) override { spawn_hero_from_dict(hero, true); }
    void set_slowest_game_speed() override;
    void cover_ui() override;
    void fadeout_music() override {}
    void play_boss_sfx(int64_t) override {}
    void play_boss_died() override {}
    void spawn_explosion(Mob*, engine::Vector2) override {}
    void change_background(int64_t map_index) override;

    // --- spawning of heroes and summons ---
    void spawn_hero_from_dict(const engine::Dictionary& hero_dict, bool first_time,
                              bool simulacrum = false) override;
    Hero* summon_hero(Hero* summoner, bool simulacrum, const engine::Ref<CharClass>& hero_resource,
                      engine::Dictionary hero_dict, int64_t fleeting_duration);
    // --- spawning of mobs and bosses ---
    bool spawn_mob(const engine::Ref<CharClass>& mob_resource = {}, bool summoned = false,
                   double level = -1.0);
    // A boss a mob calls in mid-wave (`summoned`) comes as a sidekick and fights like any boss, but it
    // does not hold the waves back: only the waves' own bosses do.
    void spawn_boss(engine::Ref<CharClass> mob_resource = {}, bool final_boss = false, double level = -1.0,
                    bool sidekick = false, bool summoned = false);
    void summon_mob(std::string_view summon_name, Character* from_who) override;
    // --- anti-heroes of the debug room: hero classes fighting on the mobs' side ---
    // Places every dictionary of antihero_array of the game state with spawn_antihero.
    void spawn_antihero_team();
    // A mob of the dictionary's hero_class at its level on an anti-hero point of its row (its saved
    // spawn_index when that point exists); false when the class is unknown or no point can be had.
    bool spawn_antihero(const engine::Dictionary& antihero_dict);

    // --- targeting and roster queries ---
    std::vector<Character*> get_candidate_targets(Character* from, const engine::Dictionary& target_tags,
                                                  bool confused);
    // The same, into out (emptied first).
    void get_candidate_targets_into(Character* from, const engine::Dictionary& target_tags, bool confused,
                                    std::vector<Character*>& out);
    Character* weighted_pick_random(const std::vector<Character*>& targets);
    std::vector<Character*> weighted_pick_multiple(const std::vector<Character*>& targets, int64_t count);
    // The same picks, appended to out; rest is working room (neither may be targets).
    void weighted_pick_multiple_into(const std::vector<Character*>& targets, int64_t count,
                                     std::vector<Character*>& out, std::vector<Character*>& rest);
    int64_t get_active_heroes() const;
    int64_t get_active_mobs() const;
    int64_t get_unique_heroes_count() const override;
    int64_t get_shared_classes_count(std::string_view class_name) const;
    // What the tag rules read of the battle.
    int64_t get_shared_classes_count(const Character* unit) const override;
    bool am_in_largest_class_group(std::string_view class_name) const override;
    const engine::Dictionary* adaptive_resistances() const override { return &mob_resistances; }
    int64_t count_normal_bosses() const override { return active_normal_bosses; }
    int64_t count_active_category(std::string_view category, bool summons,
                                  const Character* except) const override;
    int64_t row_hero_count(int64_t row) const override;
    int64_t get_hero_class_count(std::string_view class_name) const;
    // Active heroes whose current class (the synergy class once evolved) is class_name.
    int64_t count_heroes_of_class(std::string_view class_name) const;
    void recalc_unique_classes();
    void recalc_largest_class_group();
    void get_highest_mag();

    // --- frame loop ---
    void change_resistance(const engine::StringName& status, int64_t amount);
    // The player's speed step (an index of GAME_SPEEDS); held back while a lesson shows.
    void new_game_speed(int64_t index);
    // Applies a speed: KEEP_SPEED keeps the current one; speed_mult slows the units alone.
    static constexpr double KEEP_SPEED = -1.0;
    void change_game_speed(double target, double speed_mult = 1.0);
    double _wave_spawn_gap() const;

    // --- waves ---
    void _on_spawn_trigger(double total);
    void start_new_wave();
    void choose_new_wave();
    void endless_mode_teleport();
    void boss_died(const engine::Ref<CharClass>& mob_resource, bool is_sidekick, Mob* boss_node);
    void drop_idol_blueprint(Mob* boss_node);
    bool add_idol(bool show_hud = true) override;
    // The idol choice window, opened from the HUD's idol button, and its two ways out.
    void spawn_idol_screen();
    void rewards_finished(const std::string& item);
    void rewards_cancelled(const std::vector<std::string>& items, int64_t rerolls);
    void check_against_hero_type();
    void _on_kill_timer_timeout();

    // --- end and results ---
    void _on_evaluate_timer_timeout();
    void _on_level_timer_timeout();
    void finish_map();
    engine::Array save_hero_array();
    engine::Array get_stats();
    engine::Dictionary update_battle_stats(const engine::Array& hero_stats);
    void final_boss_phase_changed(int64_t new_phase);
    void clear_trash_mobs();
    void final_boss_dying();
    void final_boss_finished(bool last_flash);
    static engine::Dictionary empty_battle_stats();

    // --- spells: the armed indicator, commits and autoplay casts ---
    static constexpr double FORGET_INDICATOR_SEC = 0.2;
    static constexpr int64_t SIMULACRUM_TICKS = 30;
    void _on_magic_panel_magic_pressed(MagicResource* target_magic);
    void target_magic_clicked(Character* who);
    void on_spell_cast(MagicIndicator* indicator, const engine::Ref<MagicResource>& spell);
    // Arms an autoplay indicator for the spell the panel picks (nothing when it picks none).
    void auto_cast_magic();
    MagicIndicator* armed_indicator() const { return magic_indicator_.get(); }
    bool magic_indicator() const override { return magic_indicator_.get() != nullptr; }
    Character* magic_standin();

    // --- ascension: the meter, the screen and the automatic pair ---
    static constexpr int64_t ASCENSION_GROWTH_PERCENT = 115;
    static constexpr double APPRENTICE_BONUS = 0.25;
    // Two evolved heroes on the field could ascend together (two distinct classes, or two peasants).
    bool is_ascension_possible() const;
    // Adds kills to the meter (0 only shows it) and, with autoplay ascending, ascends at once when full.
    void increase_ascension(double amount);
    // The HUD's ascension button: opens the ascension screen over the battle.
    void ascension_pressed();
    void ascension_finished();
    void ascension_cancelled();
    // The automatic ascension of autoplay, by the player's priority list.
    void random_ascend();
    using HeroPair = std::pair<Hero*, Hero*>;
    static HeroPair _get_prioritized_ascend_pair(const std::vector<Hero*>& candidates,
                                                 const std::vector<std::string>& priority,
                                                 bool require_different_resources);
    static HeroPair _choose_ascend_pair(const HeroPair& other_pair, const HeroPair& peasant_pair,
                                        const std::vector<std::string>& priority);
    static int64_t _get_pair_ascend_priority_rank(const HeroPair& pair,
                                                  const std::vector<std::string>& priority);
    static std::string _get_ascend_priority_name(const Hero* hero);
    engine::Node* ascension_screen() const { return ascension_screen_.get(); }
    double ascension_progress() const {
        return kills_to_ascension > 0 ? current_ascension_kills / static_cast<double>(kills_to_ascension)
                                      : 0.0;
    }
    int64_t ascensions_done = 0;

    // --- ability-report ring and item scopes ---
    void item_update(bool finished_generation = false);
    const std::unordered_map<int64_t, engine::Ref<AbilityReport>>& ability_reports() const {
        return ability_reports_;
    }
    int64_t ability_report_count() const { return _ability_report_count; }
    int64_t ability_report_write_index() const { return _ability_report_write_index; }
    void _store_ability_report(int64_t cast_id, const engine::Ref<AbilityReport>& report);
    void _clear_ability_reports(std::string_view reason = "unspecified");
    // For the self-check's tests: corrupt the count.
    void _debug_set_report_count(int64_t count) { _ability_report_count = count; }
    int64_t ability_report_clears() const { return ability_report_clears_; }

    // Diagnostics for budgets and tests.
    int64_t hp_visual_updates_last_frame() const { return hp_updates_last_frame_; }
    int64_t event_deliveries_last_tick() const { return event_deliveries_last_tick_; }
    size_t hp_visual_queue_size() const { return _hp_visual_queue.size(); }
    size_t hp_visual_cursor() const { return _hp_visual_cursor; }
    int64_t summon_shells_ready() const { return static_cast<int64_t>(_summon_shell_pool.size()); }
    int64_t next_character_id() const { return _next_character_id; }

    // One frame and one fixed tick of the director (the scene tree calls them; benchmarks too).
    void frame_work(double delta);
    void tick_work();

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

private:
    engine::Task _setup_sequence();
    // A consumable's animation (potion or bomb) over its side of the field.
    ConsumableEffect* _play_consumable(int64_t mode);
    bool _potion_heal(Hero& hero, double share);
    // The mob's or boss's proxy on the dice table, where a thrown die can strike it.
    void _give_dice_collider(Mob& mob);
    // The item name of an idol's record (what the autoplay priority list holds), by its path.
    const std::string& _idol_name(const std::string& path);
    std::unordered_map<std::string, std::string> idol_names_;
    void _bomb_detonated();
    engine::Task _final_battle_sequence();
    // The director's timers that count game time take the game speed.
    void _apply_speed_to_clocks();
    engine::Task _end_flow();
    engine::Task _boss_group(int64_t count);
    engine::Task _final_boss_finished_battle();
    engine::Task _final_boss_finished_adventure();
    void _close_ascension_screen();
    void _build_spawn_points();
    SpawnNode* _choose_hero_point(const engine::Dictionary& hero_dict, const CharClass& cls);
    SpawnNode* _choose_summon_point(Hero* summoner, const engine::Dictionary& hero_dict,
                                    const CharClass& cls);
    engine::Ref<CharClass> _class_of_dict(const engine::Dictionary& hero_dict, bool hero_placement);
    void _set_hero_fields(Hero& hero, const engine::Dictionary& d, const engine::Ref<CharClass>& cls,
                          bool simulacrum, bool summon);
    void _place_unit(Hero* hero, SpawnNode* point);
    void _prepare_shell();
    void _request_summon_rows_refresh();
    void _flush_hp_visuals();
    void _spawn_clock(double delta);
    void _adaptive_resistance(double delta);
    // Fills inactive_mobs with a record of each mob out of play or untargetable (not bosses).
    void _rebuild_inactive_mobs();
    void _deliver_events();
    void _map_start();
    void _report_wave_progress();
    void _report_wave_milestones(BattleStoreInterface& store);
    void _update_spawn_quota();
    void _apply_wave_difficulty_growth();
    void _handle_post_wave_progression();
    void _ensure_ability_report_storage();
    void _hand_to_unit(Character& unit);
    void _hand_to_mob(Mob& mob);
    bool _is_valid_target(const Character* c) const;
    void _append_legal(std::vector<Character*>& out, const std::vector<Hero*>& roster) const;
    void _append_legal(std::vector<Character*>& out, const std::vector<Mob*>& roster) const;
    void _rows_for_mob(std::vector<Character*>& out, const engine::Dictionary& tags);
    void _boss_music();
    GameManager* _gm() const;
    DifficultyManager* _diff() const { return services_.difficulty; }
    bool _mode(int64_t m) const;
    int64_t _considered_wave() const;

    MagicIndicator* _make_indicator(MagicResource* spell, bool autoplay);
    engine::Task _aim_auto_indicator(engine::WeakRef<MagicIndicator> indicator, bool heroes_side);
    engine::Task _forget_indicator(engine::WeakRef<MagicIndicator> indicator);
    void _link_magic_clicks(Character& unit);

    Services services_;
    // Owned as a child node, so its chain and bounce handlers live under the director.
    BattleFollowUps* follow_ups_ = nullptr;
    engine::WeakRef<MagicIndicator> magic_indicator_;
    engine::WeakRef<engine::Node> ascension_screen_;
    // get_item_tags of mobs, back-row and front-row heroes, until the items change.
    std::array<engine::Dictionary, 3> merged_item_tags_;
    std::array<bool, 3> merged_item_tags_valid_{};
    engine::Dictionary no_scope_tags_; // what scope_item_tags gives for a scope without items
    std::unique_ptr<Hero> magic_standin_;
    int64_t _next_character_id = 1;
    int64_t combat_msec_ = 0;
    double combat_msec_exact_ = 0.0;
    double resistance_wait = 0.0;
    // Health-bar queue.
    std::vector<engine::WeakRef<Character>> _hp_visual_queue;
    size_t _hp_visual_cursor = 0;
    int64_t hp_updates_last_frame_ = 0;
    // Event batching.
    // Every event name the battle has reported, with its sum since the last batch; the names of the
    // coming batch in the order of their first report. Names are kept, so a battle of known events
    // reports without allocating. A deque, so a name handed to a reaction stays valid while that
    // reaction reports a new one.
    std::deque<std::string> _event_names;
    std::vector<double> _event_sums;
    std::vector<char> _event_listed;
    std::vector<size_t> _event_order;
    bool _event_report_pending = false;
    bool _event_report_queue_active = false;
    // The batch being handed out: its sums (name index, sum), the same for every character, and the
    // characters it goes to.
    std::vector<std::pair<size_t, double>> _batch_events;
    std::vector<engine::WeakRef<Character>> _char_queue;
    size_t _event_report_cursor = 0;
    int64_t event_deliveries_last_tick_ = 0;
    // Summon shells and the row refresh.
    std::vector<std::unique_ptr<Hero>> _summon_shell_pool;
    bool _summon_rows_refresh_queued = false;
    // Report ring.
    std::unordered_map<int64_t, engine::Ref<AbilityReport>> ability_reports_;
    std::vector<int64_t> _ability_report_ids;
    int64_t _ability_report_write_index = 0;
    int64_t _ability_report_count = 0;
    int64_t ability_report_clears_ = 0;
    // Records of inactive mobs that nobody else holds, filled again at the next evaluation tick.
    std::vector<engine::Dictionary> spare_inactive_records_;
    // Scratch list of the resistance names walked by the adaptive resistance.
    std::vector<engine::StringName> scratch_resistance_names_;
    // Scratch lists of target selection (kept to avoid allocations).
    std::vector<Character*> scratch_candidates_;
    std::vector<Character*> scratch_pick_;
    std::vector<Character*> scratch_rest_;
    bool selecting_targets_ = false; // the scratch lists are in use by a get_targets call
    std::vector<double> scratch_weights_;
    std::vector<std::pair<engine::WeakRef<Mob>, SpawnNode*>> boss_points_;
    // Engine seconds at set-up (the store's battle time).
    double _battle_start_sec = 0.0;
    std::vector<std::string> cancelled_idol_items;
    int64_t cancelled_rerolls = -1;
};

} // namespace game
