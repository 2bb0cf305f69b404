#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/color.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/pointer_pickable.h"
#include "resources/ability_request.h"
#include "resources/ability_resource.h"
#include "resources/combat_unit.h"
#include "resources/kept_name.h"
#include "resources/rolling_stat_window.h"
#include "resources/target_hit_report.h"
#include "scenes/characters/health_display.h"
#include "scenes/characters/unit_casting.h"
#include "scenes/characters/unit_growth.h"
#include "scenes/characters/unit_loadout.h"
#include "scenes/characters/unit_presence.h"
#include "scenes/characters/unit_relations.h"
#include "scenes/characters/unit_timers.h"
#include "scenes/characters/unit_visuals.h"

namespace engine {
class Area2D;
class Timer;
} // namespace engine

namespace game {

class AbilityManager;
class EffectServiceInterface;
class GaugeBar;
class GameManager;
class Hero;
class RNG;
class RecordLoader;
class SpecialSceneFactory;
class StatusRowInterface;
class StoreStatsInterface;
class TagCheckManagerInterface;

// The fighting unit of a battle and the common base of heroes and mobs: it fills its charge and
// ultimate bars every frame, casts through the delivery queue, receives hits, changes health, dies or
// is revived, levels up and keeps its battle statistics. Hero and mob set-up fill the fields from the
// class record and start the entrance animation; the unit's scene calls back into it from its
// animation tracks (entered_play, anim_ready, ability_finished, ultimate_finished, died_animation,
// leave_play).
class Character : public engine::Node2D,
                  public CombatUnit,
                  public PointerPickable,
                  public AbilityTargetInterface {
public:
    const char* get_class_name() const override { return "Character"; }

    // What an ability request takes of its target.
    engine::WeakRef<Character> ability_target_ref() const override {
        return engine::WeakRef<Character>(this);
    }
    int64_t ability_target_id() const override { return character_id; }
    engine::Vector2 ability_target_position() const override { return get_global_position(); }

    // Which side the unit fights for: a summon is a hero, an anti-hero a mob.
    enum class Kind { NONE, HERO, MOB };
    enum SPC_TYPES : int64_t { SPC_NONE = 0, FIRE = 1, ICE = 2, LIGHTNING = 3, CURSE = 4, DOOM = 5 };

    // --- constants ---
    static constexpr int64_t LOWEST_MOBS = 1;
    static constexpr int64_t HIGHEST_MOBS = 35;
    static constexpr double COIN_CHANCE = 0.15;
    static constexpr double ECONOMY_MONEYBAGS_CHANCE = 0.5;
    static constexpr double ECONOMY_SMALL_MONEYBAGS_CHANCE = 0.25;
    static constexpr double ECONOMY_DROP_COINS_CHANCE = 0.5;
    static constexpr double TURBO_MULT = 1.5;
    static constexpr double HASTE_SCALE = 1.5;
    static constexpr double DEFAULT_SPEED_SCALE = 1.0;
    static constexpr double CLICK_TIME_LIMIT = 0.15;
    static constexpr int64_t DPS_WINDOW_SEC = 60;
    static constexpr double CON_MULT_START = 4.0;
    static constexpr double CON_MULT_END = 1.2;
    static constexpr int64_t CON_MULT_LERP_START_WAVE = 101;
    static constexpr int64_t CON_MULT_LERP_END_WAVE = 300;
    static constexpr double EXP_SCALE = 60.0;
    static constexpr double EXP_POWER = 1.8;
    static constexpr double EXP_SUM_POWER = 2.8;
    // Gauges are rates per fiftieth of a second.
    static constexpr double STEPS_PER_SECOND = 50.0;
    static constexpr double FULL_BAR = 100.0;
    static constexpr double BAR_EPSILON = 1e-9;
    // Whether a charge or ultimate bar is full, and the bar after a gain (full at most).
    static bool bar_full(double value);
    static double fill_bar(double value, double gain);
    static constexpr double ULT_GATE_HEALTH_FRACTION = 0.8;
    static constexpr double HERO_SPAWN_PROTECTION_SEC = 10.0;
    static constexpr double MOB_SPAWN_PROTECTION_SEC = 3.0;
    static constexpr double MIN_TIMER_SCALE = 0.25;
    // Casting.
    static constexpr double NO_TARGET_RETRY_CHARGE = 90.0;
    static constexpr double NO_TARGET_RETRY_ULT = 90.0;
    static constexpr int64_t ULTIMATE_TARGET_INTERVAL_MSEC = 50;
    static constexpr int64_t FINAL_BOSS_TARGET_INTERVAL_MSEC = 350;
    static constexpr int64_t REPEAT_INTERVAL_MSEC = 150;
    static constexpr double WIDE_ARCS_AOE = 7.0;
    // Bounds on what a tag string may ask of one cast (authored content stays far below them).
    static constexpr int64_t MAX_ACTION_REPEATS = 100;
    static constexpr int64_t MAX_ACTION_HITS = 1000;
    static constexpr int64_t MAX_AOE_SIZE = 1000;
    static constexpr int64_t ULTIMATE_TEXT = 4;
    static constexpr int64_t ABILITY_TEXT = 0;
    // Health.
    static constexpr double INVULN_HERO_FLOOR = 1.0 / 3.0;
    static constexpr double FINAL_BOSS_FLOOR = 0.25;
    static constexpr int64_t FINAL_BOSS_LAST_PHASE = 6;
    static constexpr int64_t HURT_FRAMES = 20;
    static constexpr int64_t SHORT_HURT_FRAMES = 8;
    static constexpr double HURT_STEP_SEC = 0.016;
    static constexpr double DEATH_CHECK_SEC = 2.0;
    static constexpr double SUMMON_LEAVE_SEC = 1.5;
    static constexpr double HEALTH_FADE_SEC = 0.5;
    static constexpr double HEALTH_SHOW_ON_CHANGE_SEC = 1.5;
    // The "show_health" action keeps a mob's bar visible this long (heroes have their own).
    static constexpr double SHOW_HEALTH_ACTION_SEC = 3.0;
    // The final boss's "UltTimer" wait once it is in play.
    static constexpr double FINAL_BOSS_ULT_WAIT_SEC = 0.3;
    static constexpr double HP_BAR_SPEED = 200.0;
    static constexpr double FINAL_BOSS_HP_BAR_SPEED = 1000.0;
    static constexpr double MIN_HEAL = 1.0;
    static constexpr engine::Color HP_RED = HealthDisplay::RED;
    static constexpr engine::Color HP_ORANGE = HealthDisplay::ORANGE;
    static constexpr engine::Color HP_LIME = HealthDisplay::LIME;
    static constexpr engine::Color ROYAL_BLUE{65.0f / 255.0f, 105.0f / 255.0f, 225.0f / 255.0f, 1.0f};
    static constexpr engine::Vector2 PARKING_POSITION{500.0f, 135.0f};

    explicit Character(Kind kind = Kind::NONE);
    ~Character() override;

    // --- identity and class ---
    Kind kind = Kind::NONE;
    std::string synergy_class_name;
    std::string category;
    int64_t point_id = 0;
    int64_t character_id = 0;
    bool is_summon = false;
    bool sidekick = false;
    bool is_peasant = false;
    bool is_simulacrum = false;
    bool antihero = false;
    bool is_ascended = false;

    // --- gauges and casting ---
    UnitCasting& casting() { return casting_; }
    const UnitCasting& casting() const { return casting_; }

    // The cast prepared at its start and submitted at the hit frame. The tag lists are the unit's
    // own lists at the start (always set on a prepared cast); making an empty one costs nothing.
    struct PreparedCast {
        int64_t character_id = 0;
        bool is_ultimate = false;
        int64_t cast_id = 0;
        engine::StringName ability_name;
        engine::StringName ability_key;
        std::vector<std::vector<engine::WeakRef<Character>>> targeting_array;
        std::optional<engine::Array> target_tag_sets;
        std::optional<engine::Array> attack_tag_sets;
        std::optional<engine::Array> animations;
    };
    // Working lists of casting, kept between casts so that a cast allocates nothing once they have
    // room. `targeting` holds emptied target lists for the next prepared cast.
    struct CastScratch {
        std::vector<std::vector<engine::WeakRef<Character>>> targeting;
        std::vector<Character*> found, action_targets, base, plan, valid, selection, planned;
        std::vector<engine::Ref<AbilityRequest>> requests;
        // The name of the ability last begun, interned.
        KeptName ability_name;
    };
    // Whether a cast was prepared at its start and waits for its hit frame.
    bool has_prepared_cast() const { return prepared_cast_.has_value(); }
    // The working lists of casting (the cast submission fills them).
    CastScratch& cast_scratch() { return cast_scratch_; }
    // Hands a cast's target lists, emptied, to the next cast.
    void _keep_target_lists(PreparedCast& cast);

    // --- health ---
    // The health display: a label text and a bar (0..100) with its fill colour and opacity.
    HealthDisplay& health_display() { return health_display_; }
    const HealthDisplay& health_display() const { return health_display_; }

    // --- stats and levels ---
    UnitGrowth& growth() { return growth_; }
    const UnitGrowth& growth() const { return growth_; }

    // --- abilities and tags ---
    UnitLoadout& loadout() { return loadout_; }
    const UnitLoadout& loadout() const { return loadout_; }

    // --- relations: tag sources, last attacker, summon and owner, aura targets, neighbours ---
    UnitRelations& relations() { return relations_; }
    const UnitRelations& relations() const { return relations_; }

    // --- battle statistics ---
    engine::Dictionary battle_stats;

    // --- speed, visibility, pointer, animation ---
    UnitPresence& presence() { return presence_; }
    const UnitPresence& presence() const { return presence_; }
    // The area the battle's pointer picker finds the unit by (PointerPickable::PICK_LAYER).
    static constexpr float PICK_RADIUS = 10.0f;
    int64_t pointer_input_layer() const override { return presence_.input_layer(); }

    // --- references ---
    BattleDirectorInterface* character_manager = nullptr;
    // The unit's own tag rules (owned), given by whoever makes the unit: the battle's director as it
    // spawns it, a screen that shows figures from the maker it was built with. A unit that enters a
    // battle without them is a wiring fault, reported as it enters the tree.
    std::unique_ptr<TagCheckManagerInterface> tag_manager;
    // The spawn protection, passive and ultimate timers.
    UnitTimers& timers() { return timers_; }
    const UnitTimers& timers() const { return timers_; }
    // The damage shake, the figure's rest position, offset and tint, and its bars.
    UnitVisuals& visuals() { return visuals_; }
    const UnitVisuals& visuals() const { return visuals_; }
    // Where the bars stand below a 32-pixel figure, and their sizes.
    static constexpr engine::Vector2 HEALTH_BAR_POSITION{-10.0f, 15.0f};
    static constexpr engine::Vector2 HEALTH_BAR_SIZE{20.0f, 2.0f};
    static constexpr engine::Vector2 CHARGE_BAR_POSITION{-10.0f, 18.0f};
    static constexpr engine::Vector2 GAUGE_SIZE{20.0f, 1.0f};
    static constexpr engine::Vector2 SMALL_ULT_BAR_POSITION{-10.0f, 20.0f};
    static constexpr engine::Vector2 LARGE_ULT_BAR_SIZE{20.0f, 2.0f};
    static constexpr engine::Color CHARGE_COLOR{0.95f, 0.85f, 0.3f, 1.0f};
    static constexpr engine::Color ULT_COLOR{0.35f, 0.75f, 1.0f, 1.0f};
    // Makes the health and charge bars (and, with_ultimate, the two ultimate bars) as children.
    void create_gauges(bool with_ultimate);
    // The charge bar shows current_charge, the ultimate bars current_ult (not while a cast is under way).
    void draw_gauges();
    // The health bar shows the moving bar value in its colour and opacity.
    void draw_health_bar();

    // --- signals ---
    engine::Signal<> grabbed;
    engine::Signal<> character_clicked;
    engine::Signal<> ability_ended;
    engine::Signal<> character_died;
    engine::Signal<> low_health_reached;
    engine::Signal<> synergy_used;
    engine::Signal<> ran_away;
    engine::Signal<Character*> magic_clicked;

    // --- the battle's services, reached through the unit's director ---
    // The game state the unit's battle is fought for, handed over by its director. A unit in the
    // scene tree whose director has none reports the fault; a unit without a director stands outside
    // any battle (a figure of a screen) and has none. Null when missing.
    // (Asked for by every unit on every frame: the look-up is made where it is asked, the fault's
    // report out of line.)
    GameManager* game_state() const {
        if (character_manager == nullptr) return nullptr;
        GameManager* gm = character_manager->game_state();
        if (gm == nullptr) _report_missing_game_state();
        return gm;
    }
    // The battle's ability delivery queue, handed over and reported missing in the same way.
    AbilityManager* ability_queue() const;
    // The game's seeded random streams, handed over by the unit's director (a figure outside any
    // battle: by the screen that makes it). A unit without them reports the fault and gets null.
    RNG* random() const {
        RNG* streams = character_manager != nullptr ? character_manager->random() : figure_streams;
        if (streams == nullptr) _report_missing_random();
        return streams;
    }
    // The streams of a figure outside any battle (a screen's), handed by its maker.
    RNG* figure_streams = nullptr;
    // The game's record loader, handed over and reported missing in the same way.
    RecordLoader* record_loader() const;
    // The store client's statistics, reached through the game state (null without either).
    StoreStatsInterface* store_stats() const;
    // The shared placeholder that stands in for a sender that is gone: it is never in the scene tree,
    // so statistics and records sent to it are dropped.
    static Character* get_dummy_attacker();

    Character* as_character() override { return this; }
    // The unit as a hero, or null: asked on paths every hero of the field takes, in place of a cast.
    virtual Hero* as_hero() { return nullptr; }
    bool is_hero() const override { return kind == Kind::HERO; }
    bool is_mob() const { return kind == Kind::MOB; }
    bool is_in_scene() const override { return is_inside_tree(); }
    int64_t combat_time_msec() const override;
    bool spawn_protection_running() const override;
    double spawn_protection_time_left() const override;
    double spawn_protection_wait_time() const override;

    // --- frame loop and tick (character.cpp) ---
    void frame_step(double delta);
    void tick_step(double delta);
    void entered_play();
    void leave_play(bool via_ascension = false, bool via_retire = false);
    // Adds the unit to active_heroes or active_mobs once, until it leaves play (entering play does it;
    // a mob counts from its definition).
    void count_in_play();
    void return_to_idle();
    void recalculate_stats();
    void _refresh_cached_stats();
    void _refresh_level_stats();
    void recache_ability();
    engine::Dictionary get_char_stats();
    void mark_hp_ui_dirty();
    void _flush_hp_visual_update();
    void update_hp_visuals();
    void freeze();
    void unfreeze();
    void change_speed_scale(double new_scale, double new_mult);
    // The engine time that makes this many of the unit's game seconds at its present speed (for a
    // one-shot wait on the game clock).
    double engine_seconds(double game_seconds) const;
    void reset_speed_scale();
    // Empties the status dictionary; every icon of the status row expires.
    void clear_statuses();
    // The battle's ability effects, reported missing when the unit is in a battle without them (what
    // names the caller); null outside a battle.
    EffectServiceInterface* battle_effects(std::string_view what) const;
    void change_speed_scale_temp(double new_scale);
    void change_animation_speed(double new_speed = -1.0, double new_mult = -1.0,
                                bool only_from_default = false);
    // Passes the status to the tag rules unless the unit is outside the scene, resists it, or already
    // holds it longer; true when it was passed on.
    bool try_add_forced_status(std::string_view status_name, int64_t status_length);
    // The unit flees the battle (a mob's flight, with a quarter of its experience when partial_exp);
    // other units only mark themselves running.
    virtual void running_away(bool /*partial_exp*/ = false) { presence_.set_is_running(true); }
    // The animation the unit plays (its scene's animation player mirrors it).
    const std::string& get_current_animation() const { return presence_.current_animation(); }

    // --- casting (character_cast.cpp) ---
    void use_ability() { _begin_queued_cast(false); }
    void use_ultimate() { _begin_queued_cast(true); }
    void _begin_queued_cast(bool is_ultimate_cast);
    void anim_ready() { _submit_prepared_cast(); }
    void _submit_prepared_cast();
    void ability_finished();
    bool verify_ultimate_targets();
    void attempt_ultimate();
    void ultimate_finished();
    // Ends the cast under way without its end call (a reset or a phase change cut its animation);
    // an ultimate's slow-motion lock is released.
    void cut_cast_short();
    void ultimate_allowed();
    void new_character_added();
    void on_damage_dealt(double damage, const engine::Dictionary& attack_tags) override;
    void change_ability(bool random = true, const engine::Ref<AbilityResource>& target_ability = {});
    void change_ultimate(bool random = true, const engine::Ref<AbilityResource>& target_ability = {});
    std::vector<Character*> _build_hit_plan(const engine::Dictionary& target_tags,
                                            const std::vector<Character*>& base, int64_t hit_count,
                                            bool allow_repeats, bool fallback);
    static std::vector<Character*> _filter_valid_targets(const std::vector<Character*>& targets);
    // The same as _build_hit_plan, into plan (which must not be base).
    void _build_hit_plan_into(const engine::Dictionary& target_tags, const std::vector<Character*>& base,
                              int64_t hit_count, bool allow_repeats, bool fallback,
                              std::vector<Character*>& plan);
    static bool _is_default_random_targeting(const engine::Dictionary& target_tags) {
        return target_tags.is_empty();
    }

    // --- receiving, health and death (character_health.cpp) ---
    virtual int64_t receive_ability(const AbilityRequest& request);
    virtual void process_after_attacked_reaction(const AbilityRequest::ReactionSummary& summary);
    void send_target_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report);
    void change_health(double new_current, double new_max, bool short_animation = false);
    void change_health(double new_health) override { change_health(new_health, -1.0, false); }
    void death_check();
    void verify_death();
    void instant_leave();
    void died_animation();
    virtual void boss_die(bool play_anim = true);
    // The developer economy fast-forward: heroes kill mobs with one hit and their coin tags pay out.
    // A hit on a unit that is not a mob, or from a source that is not a hero, is INVALID.
    int64_t _receive_economy_fast_forward(const engine::Dictionary& attack_tags, int64_t sender_character_id,
                                          const engine::Dictionary& source_snapshot);
    // The fast-forward's zero-health pass: a unit marked "bounty_claim" pays its claimer.
    void _check_economy_fast_forward_zero_health();
    void show_health(double length);
    void _update_health_visibility();
    void _start_health_fade();
    void animate_damage(double amount, int64_t target_hurt_frames = HURT_FRAMES);
    // Pixels of the running damage shake.
    double hurt_strength() const;

    // --- experience, levels and statistics (character_stats.cpp) ---
    static double get_exp_to_level(double level);
    static double get_exp_given(double enemy_level, double highest_stat, double max_health, bool is_boss);
    double get_highest_stat() const;
    double _get_normal_exp_reward() const;
    void add_experience(double amount, double multiplier);
    void add_stats(const engine::Array& grades);
    void add_levels(double levels, const engine::Array& grades);
    void _add_levels_fuzzy(double levels, const engine::Array& grades);
    void _apply_one_level_stats_runtime(const engine::Array& grades);
    // `count` whole levels, each as _apply_one_level_stats_runtime adds it (the same draws and sums).
    void _apply_level_stats_runtime(const engine::Array& grades, int64_t count);
    void ensure_stat_biases();
    void _recalc_health_keep_ratio(double constitution);
    void heal(double amount = 0.0, double percent = 0.0, bool self_heal = false, bool show_text = false,
              bool regen = false);
    void init_stats();
    void store_stat(std::string_view name, const engine::Variant& change, bool from_boss = false,
                    bool from_final_boss = false) override;
    void store_special_stat(std::string_view name, double change) override;
    double get_dps60(std::string_view name);
    void register_kill_stat();
    void assist_trigger();
    void register_assist_stat();
    void add_special_character(std::string_view tag, Character* unit);
    // The same, by the tag's interned name.
    void add_special_character_named(const engine::StringName& tag, Character* unit);
    void convert_special_character(std::string_view old_tag, std::string_view new_tag);
    void remove_special_character(std::string_view tag);
    Character* get_special_character(std::string_view tag) const;
    void send_special_character_stat(std::string_view tag, std::string_view name, double amount,
                                     bool from_boss = false, bool from_final_boss = false);
    void send_special_character_special_stat(std::string_view tag, std::string_view name, double amount);
    void reset_mob();

    // --- CombatUnit: the hit path's calls into the unit ---
    engine::Dictionary check_targeted_tags_pre(const engine::Dictionary& status,
                                               const engine::Dictionary& attack_tags,
                                               CombatUnit* sender) override;
    DamageTagResult check_damage_tags(const engine::Dictionary& passive, const engine::Dictionary& status,
                                      const engine::Dictionary& attack_tags, const engine::Dictionary& items,
                                      double amount, double attack_mult, CombatUnit* source,
                                      bool sender_alive, const engine::Dictionary& snapshot) override;
    PostTagResult check_targeted_tags_post(const engine::Dictionary& status,
                                           const engine::Dictionary& attack_tags,
                                           const engine::Dictionary& attack_stats,
                                           const engine::Dictionary& items,
                                           const engine::Dictionary& resistances, CombatUnit* sender,
                                           bool target_alive, bool hit_connected, bool sender_alive,
                                           int64_t cast_id, std::string_view ability_name) override;
    AfterAttackedResult after_attacked_effects(const engine::Dictionary& passive,
                                               const engine::Dictionary& status,
                                               const engine::Dictionary& items, double level,
                                               CombatUnit* sender, int64_t attacks_taken) override;
    void spawn_text(const std::string& text, int64_t type) override;
    NumberStyle number_style() const override;
    void add_forced_status(std::string_view status, int64_t length) override {
        (void)try_add_forced_status(status, length);
    }
    void set_last_attacker(CombatUnit* source) override;
    void spawn_aoe(CombatUnit* target, int64_t size, int64_t aoe_type, std::string_view animation) override;

protected:
    void _enter_tree() override;
    // Every unit, every frame and tick: the steps themselves, with no call between.
    void _process(double delta) override { frame_step(delta); }
    void _physics_process(double delta) override { tick_step(delta); }
    // The "show_health" action keeps the bar visible (mobs; heroes answer it themselves).
    void _unhandled_input(const engine::InputEvent& event) override;

    // Hooks of the later unit kinds and their scenes (no effect here).
    virtual void play_animation(std::string_view name);
    virtual void queue_animation(std::string_view name);
    // The sound service's ability sound and death sound (nothing without a sound service).
    virtual void play_ability_sfx(int64_t sound_index, bool important);
    virtual void play_death_sfx(bool hero);

public:
    // Rolls the drops of any unit, hero or mob, on its death and for the tag rules' coin hits
    // (mob_drops.cpp).
    virtual void spawn_coins(bool half = false, bool bounty = false);

protected:
    virtual void send_aura_tags() {}
    virtual void remove_aura_tags() {}
    virtual void show_fallen_notification() {}

private:
    void _report_missing_game_state() const;
    void _report_missing_random() const;
    void _handle_death_or_revive();
    void _ultimate_gate(double step);
    // Whether the statuses hold mind control.
    bool _holds_mind_control();
    bool _ultimate_readiness();
    void _kill_summons(Character& unit);
    void _start_death_timer();
    // The rolling window in slot 0-2 (damage dealt, healing dealt, attacks taken); null for slot 3.
    RollingStatWindow* _roll_window(size_t slot, bool create);
    // The value of counted statistic `index` (character_stats.cpp) in battle_stats, or null.
    engine::Variant* _counted_stat(size_t index);
    // Adds a gain of experience to the unit's "exp_gained", as store_stat would (character_stats.cpp).
    void _count_exp_gained(double gain);
    // The six stats' values in growth's stats, every one present (an absent one is added as nil).
    const std::array<engine::Variant*, 6>& _level_stat_slots();
    // The tag rules' pass at the end of every ability and ultimate.
    void _after_ability();
    // The passive tick follows the speed scale (paused at 0).
    void _set_passive_rate(double new_scale);

    // Rolling 60-second windows of "damage_dealt", "healing_dealt" and "attacks_taken".
    std::array<std::optional<RollingStatWindow>, 3> roll_windows_;
    // A pooled mob's statistics set aside by reset_mob (an empty dictionary took their place), so the
    // next init_stats starts them again in their own room rather than making them anew.
    engine::Dictionary retired_stats_;
    // Where battle_stats keeps the statistics counted on every hit (their keys are texts, which a lookup
    // by name compares), each found once while its layout holds: 18 counts and 3 rolling rates.
    struct CountedStats {
        uint64_t layout = 0; // battle_stats' layout version the values were found in; 0 before
        uint32_t found = 0;  // the values found in that layout, a bit each
        std::array<engine::Variant*, 21> values{};
    };
    CountedStats counted_stats_;
    // Where the six stats and their biases stand in growth's dictionaries, found once while each
    // dictionary's layout holds (a key added or removed, or another dictionary, finds them again).
    struct LevelSlots {
        uint64_t biases_layout = 0; // stat_biases' layout in which every stat has a bias; 0 before
        uint64_t stats_layout = 0;  // stats' layout the stat values were found in; 0 before
        std::array<const engine::Variant*, 6> biases{};
        std::array<engine::Variant*, 6> stats{};
    };
    LevelSlots level_slots_;
    // The statuses' layout version mind_controlled_ was found in; 0 before.
    uint64_t mind_control_layout_ = 0;
    bool mind_controlled_ = false;
    bool counted_active_ = false;
    // An ultimate has started and its end call has not come yet.
    bool in_ultimate_ = false;
    // The type the unit's grades give it (its chara_type until a status changes that).
    std::string base_chara_type_;
    double anim_speed_mult_ = 1.0;
    double current_anim_speed_ = 1.0;
    // The area the battle's pointer picker finds the unit by, and where its ability texts rise from.
    engine::Area2D* pointer_area_ = nullptr;
    engine::Vector2 ability_location_{0.0f, -25.0f};
    std::optional<PreparedCast> prepared_cast_;
    CastScratch cast_scratch_;
    UnitCasting casting_;
    UnitLoadout loadout_;
    UnitGrowth growth_;
    UnitPresence presence_;
    UnitVisuals visuals_;
    UnitTimers timers_;
    HealthDisplay health_display_;
    UnitRelations relations_;
    engine::Timer* hurt_timer_ = nullptr;
    double hurt_strength_ = 0.0;
};

} // namespace game
