#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/render/font.h"
#include "engine/scene/node.h"
#include "engine/scene/tween.h"
#include "interfaces/adventure_manager_interface.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/camera_interface.h"
#include "interfaces/character_manager_interface.h"
#include "interfaces/hud_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/window_interface.h"
#include "resources/char_class.h"
#include "resources/hero_gen.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/number_style.h"

// The one shared game and run state of the process: mode, map and difficulty, the party, the
// resources, the run switches, the profile-held progress and the settings. Its signals are the game's
// event bus. It keeps running while the game is paused and lives until the application quits.

namespace game {

class AscensionManager;
class FileManager;
class RNG;
class RecordLoader;

class GameManager : public engine::Node {
public:
    // --- Build constants ------------------------------------------------------------------------
    static constexpr int64_t COIN_SOFT_CAP = 9999999;
    static constexpr int64_t COIN_HARD_CAP = 999999999;
    static constexpr int64_t PURCHASE_SOFT_CAP = 9999999;
    static constexpr int64_t PURCHASE_HARD_CAP = 999999999;
    static constexpr int64_t ITEM_PURCHASE_HARD_CAP = 849999999;
    static constexpr double GAME_VERSION = keys::GAME_VERSION;
    static constexpr bool PLAYTEST_MODE = false;
    static constexpr bool CHEAT_MODE = false;
    static constexpr bool DEBUG_MODE = false;
    static constexpr bool ELEMENTAL_UPDATE_ENABLED = true;
    static constexpr bool ECONOMY_FAST_FORWARD_DEFAULT = false;
    static constexpr std::array<double, 6> GAME_SPEEDS{0.0, 1.0, 1.5, 2.0, 3.5, 5.0};
    static constexpr double DEFAULT_GAME_SPEED = 1.0;
    // The developer speed control and every slow motion stay above this time scale.
    static constexpr double MIN_ENGINE_SPEED = 0.05;
    static constexpr std::array<std::string_view, 11> added_languages{
        "en", "zh", "zh_TW", "ko", "ja", "fr", "ru", "pt_BR", "es_ES", "es_419", "de"};
    static constexpr std::array<std::string_view, 12> MAP_NAMES{
        "No Map!",          "Deep Woods",       "Dusty Canyon",     "Lost Caverns",
        "Forgotten Temple", "Burning Fortress", "Burning Fortress", "Blazing Forest",
        "Ashen Cliffs",     "Frozen Caves",     "Ruined Temple",    "Dead Stronghold"};

    // Resource bounds.
    static constexpr int64_t BUILDING_RESOURCE_MAX = 9999;
    static constexpr int64_t SUPPLY_LIMIT = 50;
    static constexpr int64_t SKILL_POINTS_MAX = 999999999999;
    static constexpr int64_t OLD_PROFILE_SKILL_POINTS_LIMIT = 2000;
    static constexpr int64_t LOADOUT_COUNT = keys::LOADOUT_COUNT;
    static constexpr int64_t START_COINS = 100;
    static constexpr int64_t START_SUPPLY_MAX = 10;
    static constexpr int64_t START_RATIONS = 20;
    static constexpr double START_MASTER_VOLUME = keys::setting_default(keys::setting::MASTER);

    // Ultimate slow motion.
    static constexpr int64_t ULT_RESET_TICKS = 150;
    static constexpr double ULT_SLOW_FACTOR = 0.28;
    static constexpr double ULT_SLOW_MIN = 0.4;
    static constexpr double ULT_SLOW_MAX = 1.0;
    static constexpr double ULT_DURATION_FACTOR = 2.5;
    static constexpr double ULT_DURATION_MIN = 0.1;
    static constexpr double ULT_DURATION_MAX = 0.2;
    static constexpr double DEATH_SHAKE = 0.5;

    // Other services find the game state in this scene group.
    static constexpr const char* GROUP = groups::GAME_MANAGER;

    // Scenes and files the state names.
    static constexpr std::string_view MAIN_MENU_SCENE = "scenes/screens/Main_Menu";
    static constexpr std::string_view BATTLE_SCENE = "scenes/screens/battle_scene";
    static constexpr std::string_view TRAVERSE_SCENE = "scenes/screens/traverse_screen";
    static constexpr std::string_view GLOSSARY_SCENE = "scenes/screens/glossary";
    static constexpr std::string_view HEROES_FOLDER = "resources/heroes";
    static constexpr std::string_view MOBS_FOLDER = "resources/mobs";
    static constexpr std::string_view BOSSES_FOLDER = "resources/bosses";
    static constexpr std::string_view DEFAULT_FONT_PATH = "assets/themes/alagard.ttf";
    static constexpr std::string_view LANA_FONT_PATH = "assets/themes/LanaPixel.ttf";
    static constexpr std::string_view GAME_OVER_MUSIC = "Game Over";
    // The built-in heroes in roster order: the record files of "resources/heroes", then of its
    // subfolder "element_update_heroes".
    static constexpr std::array<std::string_view, 43> HERO_RECORDS{"warrior",
                                                                   "peasant",
                                                                   "artificer",
                                                                   "barbarian",
                                                                   "bard",
                                                                   "barkeep",
                                                                   "battlemage",
                                                                   "brawler",
                                                                   "cleric",
                                                                   "druid",
                                                                   "duelist",
                                                                   "guardian",
                                                                   "gunslinger",
                                                                   "herbalist",
                                                                   "knight",
                                                                   "lumberjack",
                                                                   "mercenary",
                                                                   "monk",
                                                                   "paladin",
                                                                   "priest",
                                                                   "ranger",
                                                                   "rogue",
                                                                   "samurai",
                                                                   "shield_mage",
                                                                   "smith",
                                                                   "sorcerer",
                                                                   "swashbuckler",
                                                                   "tax_collector",
                                                                   "witch",
                                                                   "wizard",
                                                                   "element_update_heroes/construct",
                                                                   "element_update_heroes/firestarter",
                                                                   "element_update_heroes/fisherman",
                                                                   "element_update_heroes/gambler",
                                                                   "element_update_heroes/geomancer",
                                                                   "element_update_heroes/moon_valkyrie",
                                                                   "element_update_heroes/necromancer",
                                                                   "element_update_heroes/northman",
                                                                   "element_update_heroes/sun_valkyrie",
                                                                   "element_update_heroes/tamer",
                                                                   "element_update_heroes/tideborn",
                                                                   "element_update_heroes/tinker",
                                                                   "element_update_heroes/turret"};
    static constexpr auto STARTER_GLOSSARY = keys::STARTER_GLOSSARY;
    static constexpr auto TUTORIAL_FLAGS = keys::TUTORIAL_FLAGS;
    // Open-ended upgrades that older profiles kept only among their skill tags.
    static constexpr std::array<std::string_view, 5> MIGRATED_INFINITE_SKILLS{
        "all_stats_up", "all_dmg_red", "action_speed_up", "ult_speed_up", "coins_up"};
    // Locales whose interface font is `lana_font`.
    static constexpr std::array<std::string_view, 4> LANA_LANGUAGES{"ru", "zh", "ko", "ja"};
    // The theme's font in a locale: LANA_FONT_PATH for the LANA_LANGUAGES, else DEFAULT_FONT_PATH.
    static std::string_view theme_font_path(std::string_view locale);

    enum GameMode : int64_t { BATTLE = 0, ENDLESS = 1, ADVENTURE = 2 };

    // A window on the stack, held without owning it.
    using WindowRef = ServiceRef<WindowInterface>;

    explicit GameManager(FileManager* file_manager = nullptr);
    ~GameManager() override;
    const char* get_class_name() const override { return "GameManager"; }
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // --- Class records --------------------------------------------------------------------------
    // The built-in hero classes in HERO_RECORDS order, read from their files at the list's first use
    // (a battle that only names its classes reads just those, through find_hero_class).
    class HeroRecordList {
    public:
        using List = std::vector<engine::Ref<CharClass>>;
        explicit HeroRecordList(std::function<void(List&)> read) : read_(std::move(read)) {}
        HeroRecordList(const HeroRecordList&) = delete;
        HeroRecordList& operator=(const HeroRecordList&) = delete;
        // Replaces the list (tests, mods); it counts as read.
        HeroRecordList& operator=(List records) {
            list_ = std::move(records);
            read_done_ = true;
            return *this;
        }
        const List& list() const {
            if (!read_done_) {
                read_done_ = true;
                if (read_) read_(list_);
            }
            return list_;
        }
        operator const List&() const { return list(); }
        bool is_read() const { return read_done_; }
        // Forgets the list; the next use reads it again.
        void reset() {
            list_.clear();
            read_done_ = false;
        }
        size_t size() const { return list().size(); }
        bool empty() const { return list().empty(); }
        const engine::Ref<CharClass>& front() const { return list().front(); }
        const engine::Ref<CharClass>& back() const { return list().back(); }
        const engine::Ref<CharClass>& operator[](size_t i) const { return list()[i]; }
        List::const_iterator begin() const { return list().begin(); }
        List::const_iterator end() const { return list().end(); }

    private:
        std::function<void(List&)> read_;
        mutable List list_;
        mutable bool read_done_ = false;
    };
    // The class records the game reads: the built-in heroes, the mobs, the bosses and the mods' heroes.
    struct ClassRecords {
        explicit ClassRecords(std::function<void(HeroRecordList::List&)> read)
            : hero_resources(std::move(read)) {}
        HeroRecordList hero_resources;
        std::vector<engine::Ref<CharClass>> enemy_resources;
        std::vector<engine::Ref<CharClass>> boss_resources;
        std::vector<engine::Ref<CharClass>> mod_heroes;
    };
    ClassRecords& classes() { return classes_; }
    const ClassRecords& classes() const { return classes_; }
    // The char_name of the built-in hero class in that record ("element_update_heroes/gambler" is
    // "GAMBLER_CLASS_NAME"): every hero record's file is named after its class.
    static std::string hero_class_key(std::string_view record);
    // The built-in hero class whose char_name is this ("KNIGHT_CLASS_NAME"), reading only its own
    // record while the whole list is unread; null when there is none.
    engine::Ref<CharClass> find_hero_class(std::string_view char_name);

    // --- Profile-held state ---------------------------------------------------------------------
    // The profile as last read or written, and the settings (keys and defaults in keys::SETTINGS).
    engine::Dictionary& profile() { return profile_; }
    const engine::Dictionary& profile() const { return profile_; }
    engine::Dictionary& settings() { return settings_; }
    const engine::Dictionary& settings() const { return settings_; }
    // How the player wants numbers written (the scientific-notation setting), handed to the number
    // formatter by everything that shows a number.
    NumberStyle number_style() const;
    // The style of a game state that may be missing: suffixes only.
    static NumberStyle number_style_of(const GameManager* gm) {
        return gm != nullptr ? gm->number_style() : NumberStyle{};
    }

    // What the player has earned: the skill tree and its points, achievements, lessons, glossary and
    // the event totals.
    struct Progress {
        engine::Dictionary events;
        engine::Dictionary achievements;
        bool endless_unlocked = false;
        engine::Dictionary tutorial;
        engine::Array glossary_unlocks;
        engine::Dictionary glossary_counts;
        engine::Array known_synergies;
        engine::Array unlocked_skills;
        engine::Dictionary saved_skill_dict;
        engine::Dictionary infinite_skill_levels;
        engine::Dictionary skill_tags;
        engine::Dictionary active_skill_tags;
        bool needs_skill_rebuild = false;
        int64_t skill_points = 0;
        int64_t total_skill_points_earned = 0;
        int64_t full_game_skill_points_earned = 0;
    };
    Progress& progress() { return progress_; }
    const Progress& progress() const { return progress_; }

    // How the next run is set up: the party, the loadouts, autoplay and the last run's options.
    struct Setup {
        engine::Dictionary autoplay_settings;
        engine::Dictionary last_game_settings;
        engine::Array loadouts;
        int64_t selected_loadout = 0;
        engine::Dictionary default_loadout;
        engine::Array starting_party;
        engine::Array disabled_heroes;
        engine::Array disabled_items;
        int64_t last_mode_select = 0;
    };
    Setup& setup() { return setup_; }
    const Setup& setup() const { return setup_; }

    // --- Run state ------------------------------------------------------------------------------
    // The run in play: its mode, map and difficulty, its switches, the party and what it carries.
    struct RunState {
        GameMode game_mode = BATTLE;
        bool daily_run = false;
        bool turbo_mode = false;
        bool boss_rush = false;
        bool evil_mode = false;
        bool idle_mode = false;
        double difficulty_mod = 0.0;
        int64_t current_map = -1;
        int64_t map_special_type = 0;
        engine::Dictionary active_map_mods;
        bool final_battle = false;
        bool game_active = false;
        engine::Array party_array;
        engine::Array recent_battle_stats;
        engine::Array adventure_stats;
        engine::Dictionary temp_events;
        std::array<bool, 3> owned_consumables{false, false, false};
        bool every_other_item = true;
        int64_t rations = START_RATIONS;
        int64_t fatigue = 0;
        int64_t battles_entered = 0;
        std::array<int64_t, 2> spawned_ascensions{0, 0};
        // The strategy-map prototype's world (a MapData), or nil.
        engine::Variant current_map_data;
    };
    RunState& run() { return run_; }
    const RunState& run() const { return run_; }

    // The run's resources. Coins, wood, ore and the supply change through change_resource and
    // spend_resource, which send their signals (coins_changed and the like).
    struct Resources {
        int64_t coins = START_COINS;
        int64_t wood = 0;
        int64_t ore = 0;
        int64_t supply_current = 0;
        int64_t supply_max = START_SUPPLY_MAX;
        int64_t magic_power = 0;
    };
    Resources& resources() { return resources_; }
    const Resources& resources() const { return resources_; }

    // The battle in play: its units and boss, the speed control and the ultimate slow motion.
    struct BattleState {
        bool in_battle = false;
        int64_t boss_phase = 0;
        bool active_boss = false;
        bool active_final_boss = false;
        int64_t active_heroes = 0;
        int64_t active_mobs = 0;
        bool shapeshift_active = false;
        int64_t game_speed = 1;
        double engine_speed = DEFAULT_GAME_SPEED;
        bool char_ulting = false;
        double recent_ults = 0.0;
        int64_t ult_reset_timer = 0;
    };
    BattleState& battle() { return battle_; }
    const BattleState& battle() const { return battle_; }
    // The factor of GAME_SPEEDS the game stands at (0 while stopped).
    double game_speed_factor() const {
        return GAME_SPEEDS[static_cast<size_t>(
            std::clamp<int64_t>(battle_.game_speed, 0, GAME_SPEEDS.size() - 1))];
    }

    // --- Process state --------------------------------------------------------------------------
    // The process around the runs: platform, the system language, fonts, the window stack, the music.
    struct Session {
        std::string system = "PC";
        // The operating system's language (language part only), the locale fallback of start-up.
        std::string os_language = "en";
        std::vector<WindowRef> windows_open;
        bool game_opened = false;
        engine::Ref<engine::Font> default_font;
        engine::Ref<engine::Font> lana_font;
        std::string current_music;
    };
    Session& session() { return session_; }
    const Session& session() const { return session_; }

    // The developers' switches and the debug room's saved opponents.
    struct DevSwitches {
        bool debug_room = false;
        engine::Array antihero_array;
        bool hero_boost = false;
        bool hero_invuln = false;
        bool economy_fast_forward_mode = ECONOMY_FAST_FORWARD_DEFAULT;
    };
    DevSwitches& dev() { return dev_; }
    const DevSwitches& dev() const { return dev_; }

    // --- References -----------------------------------------------------------------------------
    ServiceRef<CharacterManagerInterface> character_manager;
    ServiceRef<HudInterface> hud;

    // --- Neighbouring services ------------------------------------------------------------------
    FileManager* get_file_manager() const { return file_manager_; }
    template <class T> void set_adventure_manager(T* service) {
        adventure_manager_ = ServiceRef<AdventureManagerInterface>(service);
    }
    template <class T> void set_audio_manager(T* service) {
        audio_manager_ = ServiceRef<AudioManagerInterface>(service);
    }
    template <class T> void set_steam_manager(T* service) {
        steam_manager_ = ServiceRef<StoreStatsInterface>(service);
    }
    // The game's hero generator, made by the composition root over this state's class records. Without
    // one handed over, the fault is reported and heroes are made of a given class record only (drawn
    // from the state's random streams).
    void set_hero_gen(HeroGen heroes);
    const HeroGen& heroes() const;
    // The ascension builder, made once by the composition root. Without one handed over, the fault is
    // reported and null returned.
    void set_ascensions(std::shared_ptr<AscensionManager> builder);
    AscensionManager* ascensions() const;
    // The builder of `gm` for `where`; a missing game state is reported as well, and gives null.
    static AscensionManager* ascensions_of(const GameManager* gm, std::string_view where);
    // The game's seeded random streams, made by the composition root and shared with the services it
    // hands them to. Without them handed over, the fault is reported and null returned.
    void set_rng(std::shared_ptr<RNG> streams);
    RNG* rng() const;
    // The streams of `gm` for `where`; a missing game state is reported as well, and gives null.
    static RNG* rng_of(const GameManager* gm, std::string_view where);
    // The game's record loader, made once by the composition root and shared with it (the state
    // keeps it alive for as long as it lives). Without one handed over, the fault is reported and null
    // returned.
    void set_records(std::shared_ptr<RecordLoader> records);
    RecordLoader* records() const;
    // The loader of `gm` for `where`; a missing game state is reported as well, and gives null.
    static RecordLoader* records_of(const GameManager* gm, std::string_view where);
    // The adventure state, or null without one.
    AdventureManagerInterface* get_adventure_manager() const { return adventure_manager_.get(); }
    // The store client's statistics, or null without one.
    StoreStatsInterface* get_steam_manager() const { return steam_manager_.get(); }
    // The battle director and the HUD register themselves when they are created.
    template <class T> void register_character_manager(T* director) {
        character_manager = ServiceRef<CharacterManagerInterface>(director);
    }
    template <class T> void register_hud(T* battle_hud) { hud = ServiceRef<HudInterface>(battle_hud); }
    // The cameras of the screens (the battle's, the skill tree's, the adventure's maps) register as
    // their screen starts; the zooms and shakes go to the first of them still in the scene tree, and
    // nowhere while no screen on show has one (the menus).
    template <class T> void register_camera(T* camera) { add_camera(ServiceRef<CameraInterface>(camera)); }
    CameraInterface* current_camera();

    // --- Event bus ------------------------------------------------------------------------------
    engine::Signal<> entered_battle;
    engine::Signal<> left_battle;
    engine::Signal<> battle_started;
    engine::Signal<> battle_ended;
    engine::Signal<engine::Node*> hero_grabbed;
    engine::Signal<engine::Node*> hero_dropped;
    engine::Signal<std::string, double, double> event_occured;
    engine::Signal<> boss_beaten;
    engine::Signal<bool> screen_flash;
    engine::Signal<int64_t> final_boss_phase_change;
    engine::Signal<std::string> debug_emit;
    engine::Signal<int64_t> rations_changed;
    engine::Signal<int64_t> fatigue_changed;
    engine::Signal<> settings_changed;
    engine::Signal<int64_t> coins_changed;
    engine::Signal<int64_t> wood_changed;
    engine::Signal<int64_t> ore_changed;
    engine::Signal<int64_t, int64_t> supply_changed;
    engine::Signal<int64_t> skill_points_changed;
    engine::Signal<int64_t> game_speed_changed;
    engine::Signal<> glossary_opened;
    engine::Signal<> glossary_closed;

    // --- Economy and events (game_manager.cpp) --------------------------------------------------
    void event_report(std::string_view event_name, double event_amount, bool record = true);
    // The same for a name already interned (the battle's event batches keep theirs).
    void event_report_interned(const engine::StringName& event_name, double event_amount, bool record = true);
    void set_coin_balance(const engine::Variant& value, bool notify = false);
    void change_resource(std::string_view resource_name, int64_t amount);
    bool check_resource(std::string_view resource_name, int64_t amount) const;
    bool spend_resource(std::string_view resource_name, int64_t amount);
    void get_coins(int64_t amount) { change_resource("coins", amount); }
    bool spend_coins(int64_t amount) { return spend_resource("coins", amount); }
    double get_party_average_level() const;
    int64_t get_party_hero_count() const;
    bool is_economy_fast_forward_enabled() const { return DEBUG_MODE && dev_.economy_fast_forward_mode; }
    // The coin balance a value gives: 0 for no number, NaN or nothing above 0; the hard cap for
    // infinity or at least the cap; else its whole part.
    static int64_t sanitize_coins(const engine::Variant& value);
    // Whole-number arithmetic that stops at the int64 bounds instead of overflowing.
    static int64_t saturating_add(int64_t a, int64_t b);
    static int64_t saturating_mul(int64_t a, int64_t b);

    // --- Profile and settings (game_manager_profile.cpp) ----------------------------------------
    void save_profile();
    // While held, profile writes and skill-tag rebuilds wait: a screen that restores many skills at
    // once (the skill tree opening) asks for both at every node. The last release does each once, if
    // it was asked for. Holds nest.
    void hold_profile_writes();
    void release_profile_writes();
    void load_profile_data();
    void reset_profile();
    static engine::Dictionary init_settings();
    void init_tutorial();
    // The 12 tutorial flags, all false.
    static engine::Dictionary default_tutorial();
    void init_glossary();
    void unlock_glossary(std::string_view target);
    static std::string _normalize_locale(const engine::Variant& locale_value);
    static engine::Dictionary default_autoplay_settings();
    static engine::Dictionary default_last_game_settings();
    static engine::Dictionary make_default_loadout();
    // {"Locked": [], "Unlocked": []}.
    static engine::Dictionary empty_achievements();
    // LOADOUT_COUNT empty loadouts.
    static engine::Array empty_loadouts();
    // The start value of every profile key (types the loaded profile is checked against).
    static engine::Dictionary profile_defaults();

    // --- Run services (game_manager_run.cpp) ----------------------------------------------------
    void rebuild_skill_tags_from_saved_skills();
    engine::Dictionary build_active_skill_tags() const;
    // A battle or endless run, set up as the party screen starts one (and --battle plays it): the
    // run's skills from the skill tree (doubled on an "extra_skilled" map), the map's element, the
    // difficulty (a battle's map base plus the difficulty step's addition; the daily run its own),
    // the starting coins (with "skill_fresh_start") and the supply (with "max_party"), of which the
    // starting party holds its places. The mode, map, map modifiers and party are set before.
    struct BattleRun {
        double base_difficulty = 1.0;
        int64_t map_special_type = 0;
        int64_t difficulty_step = 1;   // 1 to DIFFICULTY_STEP_ADDITIONS.size()
        int64_t daily_difficulty = -1; // the daily run's difficulty; -1: no daily run
    };
    static constexpr std::array<int64_t, 10> DIFFICULTY_STEP_ADDITIONS{0, 2, 4, 7, 10, 12, 14, 17, 20, 25};
    static constexpr int64_t BATTLE_STEPS = 5;
    static constexpr int64_t ENDLESS_STEPS = 10;
    static constexpr int64_t RUN_BASE_SUPPLY = 20;
    void begin_battle_run(const BattleRun& run);
    void unlock_skill(int64_t skill_id, std::string_view node_name, std::string_view skill_name,
                      int64_t levels, int64_t value_per_level);
    void lock_skill(int64_t skill_id);
    void update_saved_skill(int64_t skill_id, std::string_view node_name, std::string_view skill_name,
                            int64_t levels, int64_t value_per_level);
    // One node of the skill tree as the repair reads it.
    struct SkillNodeInfo {
        int64_t skill_id = 0;
        bool blank_skill = false;
        std::string node_name;
        std::string skill_effect;
        int64_t skill_amount = 0;
    };
    void repair_skill_save_from_nodes(const std::vector<SkillNodeInfo>& skill_nodes);
    bool get_achievement_status(std::string_view ach_name) const;
    void unlock_achievement(std::string_view ach_name, int64_t skill_point_value = 0);
    void use_consumable(int64_t index);
    void consume_rations();
    void change_rations(int64_t amount);
    void change_fatigue(int64_t amount);
    bool attempt_ultimate(engine::Node* character);
    void finished_ultimate();
    void trigger_ultimate_slowdown(engine::Node* who);
    void hero_died(engine::Node* dead_character);
    void change_engine_speed(double target_speed);
    void final_boss_phase_increase();
    void screen_shake(double amount);
    void restart_game();
    // A run that is not an idle-mode run starts with autoplay's buy switches ("auto_hero", "auto_item")
    // off; what the loadout had for them comes back with restart_game, so the loadout keeps them.
    void suspend_idle_buy_switches();
    // Puts the suspended switches back (restart_game does, and a Load that was refused).
    void resume_idle_buy_switches();
    void entered_scene(std::string_view scene_path);
    engine::Array merge_battle_into_adventure(const engine::Array& battle_stats,
                                              bool save_to_adventure = false);
    // The engine time scale (the tree's), 1.0 outside a tree.
    double get_time_scale() const;
    void set_time_scale(double scale);

    // --- Class lookup, windows, Escape, fonts (game_manager_ui.cpp) -----------------------------
    engine::Ref<CharClass> get_char_resource(std::string_view char_name);
    std::vector<engine::Ref<CharClass>> load_mob_resources(std::vector<engine::Ref<CharClass>> loaded = {},
                                                           std::string_view path = MOBS_FOLDER);
    void show_glossary(const engine::Variant& target_resource = engine::Variant(), bool synergy = false,
                       bool ascension_forced = false);
    void esc_pressed();
    // The platform's back request (touch devices).
    void mobile_back_requested();
    // Window stack: a window opening puts itself in front, closing takes itself out; the HUD makes
    // itself the only window, the main menu empties the stack.
    template <class T> void open_window(T* window) { insert_window(WindowRef(window)); }
    void close_window(const engine::Object* window);
    template <class T> void set_only_window(T* window) {
        session_.windows_open.clear();
        insert_window(WindowRef(window));
    }
    // The window that gets Escape, or null.
    WindowInterface* front_window();
    // The project theme's font after a locale change.
    void update_locale_font(std::string_view locale);
    // Forgets the hero class list, so its next use reads the records (each file is read once).
    void load_hero_resources();

protected:
    void read_hero_records(std::vector<engine::Ref<CharClass>>& out) const;
    void _enter_tree() override;
    void _ready() override;
    void _exit_tree() override;
    void _physics_process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    // The idle-buy switches as they stood before suspend_idle_buy_switches, until restart_game.
    engine::Dictionary suspended_idle_buy_switches_;
    void _startup();
    void insert_window(const WindowRef& window);
    void prune_windows();
    void apply_coin_change(int64_t amount);
    // A slow motion: the time scale eases to `low` over `down` seconds, holds for `hold`, eases back
    // to the engine speed over `up`, and is then set to the engine speed.
    struct TimeScaleDip {
        double low = 1.0;
        double down = 0.0;
        engine::EaseType ease_down = engine::EaseType::IN_OUT;
        double hold = 0.0;
        double up = 0.0;
        engine::EaseType ease_up = engine::EaseType::IN_OUT;
    };
    void play_time_scale_dip(const TimeScaleDip& dip);
    // The tweens of slow motions, played again once they ended in an earlier frame (so the scene tree
    // has let go of them and each plays as a new one would).
    struct KeptDip {
        engine::Ref<engine::Tween> tween;
        engine::PropertyTweener<double>* down = nullptr;
        engine::Tweener* hold = nullptr;
        engine::PropertyTweener<double>* up = nullptr;
        uint64_t ended_frame = 0;
        bool ended = false;
    };
    static constexpr size_t MAX_KEPT_DIPS = 4;
    std::vector<KeptDip> kept_dips_;
    static void fold_battle_entry(engine::Dictionary& total, const engine::Dictionary& entry);
    void check_profile_ranges();

    ClassRecords classes_{[this](HeroRecordList::List& out) { read_hero_records(out); }};
    engine::Dictionary profile_;
    engine::Dictionary settings_;
    Progress progress_;
    Setup setup_;
    RunState run_;
    Resources resources_;
    BattleState battle_;
    Session session_;
    DevSwitches dev_;
    FileManager* file_manager_ = nullptr;
    int profile_write_holds_ = 0;
    bool profile_write_waiting_ = false;
    bool skill_tags_rebuild_waiting_ = false;
    ServiceRef<AdventureManagerInterface> adventure_manager_;
    ServiceRef<AudioManagerInterface> audio_manager_;
    ServiceRef<StoreStatsInterface> steam_manager_;
    std::vector<ServiceRef<CameraInterface>> cameras_;
    void add_camera(ServiceRef<CameraInterface> camera);
    HeroGen heroes_;
    std::shared_ptr<AscensionManager> ascensions_;
    bool heroes_handed_ = false;
    engine::Connection settings_connection_;
    engine::Connection locale_connection_;
    engine::Connection close_connection_;
    engine::Connection back_connection_;
    bool started_ = false;
    // The game's random streams (shared with the composition root).
    std::shared_ptr<RNG> rng_;
    // The game's record loader (shared with the composition root).
    std::shared_ptr<RecordLoader> records_;
};

} // namespace game
