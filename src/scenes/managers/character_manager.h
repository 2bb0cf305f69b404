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
#include "scenes/managers/ability_report_ring.h"
#include "scenes/managers/battle_antiheroes.h"
#include "scenes/managers/battle_ascension.h"
#include "scenes/managers/battle_context.h"
#include "scenes/managers/battle_end_flow.h"
#include "scenes/managers/battle_event_batcher.h"
#include "scenes/managers/battle_rows.h"
#include "scenes/managers/battle_spawn_points.h"
#include "scenes/managers/battle_spells.h"
#include "scenes/managers/battle_waves.h"
#include "scenes/managers/hp_visual_queue.h"
#include "scenes/managers/idol_rewards.h"
#include "scenes/managers/target_selector.h"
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
    static constexpr int64_t MAX_BOSSES = 5;
    static constexpr int64_t MIN_WAVES_TIL_TRANSITION = 8;
    static constexpr int64_t MAX_WAVES_TIL_TRANSITION = 12;
    static constexpr int64_t MIN_WAVES_TIL_BOSS = 10;
    static constexpr int64_t MAX_WAVES_TIL_BOSS = 20;
    static constexpr double NORMAL_WAIT_TIME = 0.1;
    static constexpr double HORDE_WAIT_TIME = 0.05;
    static constexpr int64_t MAX_ABILITY_REPORTS = AbilityReportRing::MAX_ABILITY_REPORTS;
    static constexpr int64_t MOB_CAP = 50;
    static constexpr int64_t SWARM_MOB_CAP = 75;
    static constexpr int64_t SPAWN_TICK_CAP = 5;
    static constexpr int64_t FAST_FORWARD_SPAWN_TICKS = 25;
    static constexpr int64_t KILLS_TO_ASCENSION = BattleAscension::KILLS_TO_ASCENSION;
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
    static constexpr const char* FINAL_BOSS_RECORD = "resources/bosses/final_boss";
    static constexpr const char* FINAL_BOSS_NAME = "Vezeveradu";
    enum WAVE_TYPES : int64_t { Normal = 0, Swarm = 1, Tough = 2 };

    // How the battle scene wires the director before it enters the tree.
    using Services = BattleContext;

    CharacterManager();
    ~CharacterManager() override;

    void set_services(Services services);
    const Services& services() const { return services_; }
    // The game state the battle plays in.
    GameManager* game() const { return _gm(); }
    // The eight spawn-point holders: hero back/front, mob first/second/extra/horde, summon back/front.
    std::array<engine::Node*, 8> spawn_point_nodes{};
    std::vector<SpawnNode*> boss_spawns;
    engine::Vector2 final_boss_spawn{380.0f, 120.0f};
    engine::Node* hero_holder = nullptr;

    // --- rosters and rows ---
    // The units of each side in the battle; only the director adds and removes them.
    const std::vector<Hero*>& heroes() const { return heroes_; }
    const std::vector<Hero*>& summons() const { return summons_; }
    const std::vector<Mob*>& mobs() const { return mobs_; }
    // A mob spawned outside the director's own spawning (an anti-hero) joins the mobs; every unit
    // leaves its list through character_left.
    void add_mob(Mob* mob) { mobs_.push_back(mob); }
    // The field's spawn points and their bookings.
    const BattleSpawnPoints& spawn_points() const { return points_; }

    // --- state ---
    engine::Dictionary battle_stats;
    engine::Array dead_hero_stats;
    engine::Dictionary dead_mobs;
    engine::Dictionary unlocks_dict;
    engine::Dictionary get_unlocks_dict() override { return unlocks_dict; }
    engine::Dictionary item_tags;

    bool map_started = false;

    // Timers of the battle (children of the director).
    engine::Timer* evaluate_timer() const { return evaluate_timer_; }
    engine::Timer* level_timer() const { return level_timer_; }
    engine::Timer* final_boss_timer() const { return final_boss_timer_; }
    engine::Timer* kill_timer() const { return kill_timer_; }
    engine::Timer* spawn_protection() const { return spawn_protection_; }
    // The special quests' notes of this battle (which heroes fought, which hands were found).
    engine::Dictionary& quest_info() { return special_quest_info_; }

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
    int64_t current_wave() const override { return waves_.current_wave(); }
    void get_targets(Character* caster, const engine::Dictionary& target_tags,
                     const engine::Dictionary& status_tags, const engine::Dictionary& passive_tags,
                     std::vector<Character*>& out) override;
    void get_targets_from_snapshot(const engine::Dictionary& source_snapshot,
                                   const engine::Dictionary& target_tags,
                                   std::vector<Character*>& out) override;
    int64_t count_status_characters(std::string_view status, int64_t side) const override;
    bool is_good_ult_time() const override;
    bool back_row_empty() const override { return rows_.back_row_empty(); }
    bool front_row_empty() const override { return rows_.front_row_empty(); }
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
    AudioManagerInterface* audio() const override { return services_.audio; }
    GameManager* game_state() const override { return services_.game; }
    AbilityManager* ability_queue() const override { return services_.abilities; }
    // Reported missing when the director was handed none.
    RNG* random() const override;
    RecordLoader* record_loader() const override { return services_.records; }
    const AbilityReport* ability_report(int64_t cast_id) const override;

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
    int64_t bombs_detonated() const { return bombs_detonated_; }

    // --- PickupDirectorInterface ---
    void picked_up_hp_potion(double heal_amount) override;
    int64_t idols_waiting_count() const override { return idols_.waiting(); }
    void coin_landed(LootObject* coin) override;
    void coin_gone(const LootObject* coin) override;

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
    // The class record at a path, through the battle's loader (null, with the fault reported, when
    // the director was handed none).
    engine::Ref<CharClass> load_class(std::string_view path) const;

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
    BattleAntiheroes& antiheroes() { return antiheroes_; }
    void spawn_antihero_team() { antiheroes_.spawn_team(); }

    // --- roster queries ---
    // The rows and class groups of the party, and the targeting over them.
    const BattleRows& rows() const { return rows_; }
    TargetSelector& targets() { return targets_; }
    int64_t get_active_heroes() const;
    int64_t get_active_mobs() const;
    int64_t get_unique_heroes_count() const override;
    int64_t get_shared_classes_count(std::string_view class_name) const;
    // What the tag rules read of the battle.
    int64_t get_shared_classes_count(const Character* unit) const override;
    bool am_in_largest_class_group(std::string_view class_name) const override;
    const engine::Dictionary* adaptive_resistances() const override { return &mob_resistances_; }
    // For tests: the resistances a case starts from.
    void set_adaptive_resistances(engine::Dictionary resistances) {
        mob_resistances_ = std::move(resistances);
    }
    int64_t count_normal_bosses() const override { return waves_.active_normal_bosses(); }
    int64_t count_active_category(std::string_view category, bool summons,
                                  const Character* except) const override;
    int64_t row_hero_count(int64_t row) const override { return rows_.row_hero_count(row); }
    int64_t get_hero_class_count(std::string_view class_name) const;
    // Active heroes whose current class (the synergy class once evolved) is class_name.
    int64_t count_heroes_of_class(std::string_view class_name) const;
    void recalc_class_groups();
    void get_highest_mag();

    // --- frame loop ---
    void change_resistance(const engine::StringName& status, int64_t amount);
    // The player's speed step (an index of GAME_SPEEDS); held back while a lesson shows.
    void new_game_speed(int64_t index);
    // Applies a speed: KEEP_SPEED keeps the current one; speed_mult slows the units alone.
    static constexpr double KEEP_SPEED = -1.0;
    void change_game_speed(double target, double speed_mult = 1.0);

    // --- waves and their bosses ---
    BattleWaves& waves() { return waves_; }
    const BattleWaves& waves() const { return waves_; }
    bool add_idol(bool show_hud = true) override { return idols_.add_idol(show_hud); }
    // The idols the bosses give.
    IdolRewards& idols() { return idols_; }
    const IdolRewards& idols() const { return idols_; }
    void check_against_hero_type();

    // --- end and results ---
    BattleEndFlow& end_flow() { return end_flow_; }
    const BattleEndFlow& end_flow() const { return end_flow_; }
    engine::Array save_hero_array() { return end_flow_.save_hero_array(); }
    engine::Array get_stats() { return end_flow_.get_stats(); }
    engine::Dictionary update_battle_stats(const engine::Array& hero_stats) {
        return end_flow_.update_battle_stats(hero_stats);
    }
    static engine::Dictionary empty_battle_stats();

    // --- spells: the armed indicator, commits and autoplay casts ---
    BattleSpells& battle_spells() { return spells_; }
    const BattleSpells& battle_spells() const { return spells_; }
    void target_magic_clicked(Character* who) { spells_.target_magic_clicked(who); }
    bool magic_indicator() const override { return spells_.armed_indicator() != nullptr; }
    bool pointer_picked() const override { return services_.pointer_picker != nullptr; }

    // --- ascension: the meter, the screen and the automatic pair ---
    BattleAscension& ascension() { return ascension_; }
    const BattleAscension& ascension() const { return ascension_; }

    // --- item scopes ---
    void item_update(bool finished_generation = false);

    // --- the parts of the battle director ---
    // The per-cast hit reports (the damage history reads them).
    AbilityReportRing& report_ring() { return report_ring_; }
    const AbilityReportRing& report_ring() const { return report_ring_; }
    const AbilityReportRing::Reports& ability_reports() const { return report_ring_.reports(); }
    // The batched event reports and health-bar redraws, with their budgets.
    BattleEventBatcher& event_batcher() { return event_batcher_; }
    const BattleEventBatcher& event_batcher() const { return event_batcher_; }
    HpVisualQueue& hp_visuals() { return hp_visuals_; }
    const HpVisualQueue& hp_visuals() const { return hp_visuals_; }

    // Diagnostics for budgets and tests.
    int64_t summon_shells_ready() const { return static_cast<int64_t>(summon_shell_pool_.size()); }
    int64_t next_character_id() const { return next_character_id_; }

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
    void _bomb_detonated();
    engine::Task _final_battle_sequence();
    // The director's timers that count game time take the game speed.
    void _apply_speed_to_clocks();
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
    void _adaptive_resistance(double delta);
    void _map_start();
    void _hand_to_unit(Character& unit);
    void _hand_to_mob(Mob& mob);
    void _boss_music();
    GameManager* _gm() const;
    // The battle's delivery queue, reported missing when the director was handed none.
    AbilityManager* _queue() const;
    DifficultyManager* _diff() const { return services_.difficulty; }
    bool _mode(int64_t m) const;
    int64_t _considered_wave() const;

    std::vector<Hero*> heroes_;
    std::vector<Hero*> summons_;
    std::vector<Mob*> mobs_;
    Services services_;
    // --- settings ---
    bool ignore_limits_ = false;
    int64_t summon_shell_pool_target_ = 8;
    // --- state ---
    double current_speed_scale_ = 1.0;
    engine::Dictionary special_quest_info_;
    engine::Dictionary mob_resistances_;
    int64_t heroes_entered_ = 0;
    int64_t bombs_detonated_ = 0;
    engine::Timer* evaluate_timer_ = nullptr;
    engine::Timer* level_timer_ = nullptr;
    engine::Timer* final_boss_timer_ = nullptr;
    engine::Timer* kill_timer_ = nullptr;
    engine::Timer* spawn_protection_ = nullptr;
    engine::Timer* revenge_timer_ = nullptr;
    // Owned as a child node, so its chain and bounce handlers live under the director.
    BattleFollowUps* follow_ups_ = nullptr;
    // get_item_tags of mobs, back-row and front-row heroes, until the items change.
    std::array<engine::Dictionary, 3> merged_item_tags_;
    std::array<bool, 3> merged_item_tags_valid_{};
    engine::Dictionary no_scope_tags_; // what scope_item_tags gives for a scope without items
    BattleSpells spells_{*this};
    BattleAscension ascension_{*this};
    IdolRewards idols_{*this};
    BattleWaves waves_{*this};
    BattleEndFlow end_flow_{*this};
    BattleSpawnPoints points_;
    BattleAntiheroes antiheroes_{*this, points_};
    int64_t next_character_id_ = 1;
    int64_t combat_msec_ = 0;
    double combat_msec_exact_ = 0.0;
    double resistance_wait_ = 0.0;
    HpVisualQueue hp_visuals_;
    BattleEventBatcher event_batcher_;
    // Summon shells and the row refresh.
    std::vector<std::unique_ptr<Hero>> summon_shell_pool_;
    bool summon_rows_refresh_queued_ = false;
    AbilityReportRing report_ring_{this};
    // Scratch list of the resistance names walked by the adaptive resistance.
    std::vector<engine::StringName> scratch_resistance_names_;
    BattleRows rows_;
    TargetSelector targets_{heroes_, summons_, mobs_, rows_, *this};
};

} // namespace game
