#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/nodes2d/node2d.h"
#include "engine/scene/scene_registry.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/battle_hud_interface.h"
#include "interfaces/battle_results_interface.h"
#include "interfaces/battle_stage_interface.h"
#include "interfaces/battle_store_interface.h"
#include "interfaces/idol_choice_interface.h"
#include "interfaces/item_manager_interface.h"
#include "interfaces/spell_panel_interface.h"
#include "scenes/managers/battle_context.h"

namespace game {

class AbilityManager;
class AchievementTracker;
class AdventureLootInterface;
class AudioManagerInterface;
class GameManager;
class Character;
class Hero;
class CharacterManager;
class EffectServiceInterface;
class SpecialSceneFactory;
class TagCheckManagerInterface;
class DiceHolder;
class DifficultyManager;
class MobManager;
class ZoneManager;
class BattleScene;
class RNG;

// What the composition root hands every battle scene it makes (through the scene factory it
// registers): the game's services, the units' tag rules, and the makers of the battle's services.
// Each may be left empty; the scene then uses its null stand-in (a bare registry's battle), and a
// scene made with makers reports every stand-in it had to keep as a connection fault.
// A factory returns a service the scene adds as its child (or null); a node it returns may also be
// any of the interfaces, the scene then uses it for each one it implements.
struct BattleMakers {
    // The game state and the audio service (not owned; null once the tree has freed them).
    std::function<GameManager*()> game;
    std::function<AudioManagerInterface*()> audio;
    // The ability delivery queue the battle's units cast through (not owned).
    std::function<AbilityManager*()> abilities;
    std::function<std::unique_ptr<TagCheckManagerInterface>(Character&)> make_tag_rules;
    // What plays the units' special requests (not owned; it outlives every battle).
    const SpecialSceneFactory* special_scenes = nullptr;
    // The game's adventure service, whose wave count and loot the battle's drops read; none: the
    // scene's own plain record (the waves of the run state in use, and loot kept for this battle).
    std::function<AdventureLootInterface*()> adventure_loot;
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_stage;
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_hud;
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_item_manager;
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_results;
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_effects;
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_spell_panel;
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_idol_choice;
    // The achievement tracker, made after the others (so it can be handed the HUD's toasts and the
    // stage's loot); the game always has one.
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_achievements;
    // The debug room's overlay, added over a battle on map -1 (after the services above).
    std::function<std::unique_ptr<engine::Node>(BattleScene&)> make_debug_room;
    // The adventure's run state (not owned); null: the scene's own plain record.
    std::function<AdventureBattleInterface*()> adventure;
    // The store client (not owned); null: the scene's own record of what it was asked.
    std::function<BattleStoreInterface*()> store;
    // Where the battle leads on once its statistics screen is left; null: nowhere.
    std::function<void(std::string_view)> fade_to_scene;
    // The game's random streams, shared with the composition root so they outlive every battle.
    std::shared_ptr<RNG> rng;
    // The game's record loader, shared with the composition root so it outlives every battle made.
    std::shared_ptr<RecordLoader> records;
    // The texture cache of the tree the battles are shown in (not owned).
    engine::TextureCache* textures = nullptr;
    // The game's texts, which the battle's labels and buttons translate through (not owned).
    engine::TranslationServer* translations = nullptr;
};

// The screen on which one battle is fought: the spawn points, the director and its mob pool, the
// difficulty manager, the battle's timers and the map's music. The services of later subsystems
// (HUD, items, stage, adventure state, statistics screen) are installed as null implementations
// until their real ones are plugged in with the setters below, before the scene enters the tree.
class BattleScene : public engine::Node2D {
public:
    const char* get_class_name() const override { return "BattleScene"; }
    static constexpr const char* PATH = "scenes/screens/battle_scene";
    static constexpr int64_t HERO_POINTS_PER_ROW = 25;
    static constexpr int64_t MOB_POINTS_FIRST = 24;
    static constexpr int64_t MOB_POINTS_SECOND = 24;
    static constexpr int64_t MOB_POINTS_EXTRA = 20;
    static constexpr int64_t HORDE_POINTS = 25;
    static constexpr int64_t BOSS_POINTS = 6;
    // The hero points of a row: HERO_LANES lanes by HERO_LANES lines (see hero_spot).
    static constexpr int64_t HERO_LANES = 5;
    static constexpr float BACK_ROW_X = 58.0f;
    static constexpr float FRONT_ROW_X = 128.0f;
    static constexpr float HERO_LINE_STEP = 10.0f;
    static constexpr float HERO_STAGGER = 11.0f;
    static inline const engine::Vector2 SUMMON_STEP{12.0f, 0.0f};
    // Where the hero point `index` of a row (0 back, 1 front) stands.
    static engine::Vector2 hero_spot(int64_t row, int64_t index);
    static constexpr int64_t ZONE_MARKERS = 12;
    inline static const engine::Vector2 GEM_MARKER_AT{120.0f, 160.0f};
    static constexpr int SHEET_LAYER = 20;
    static constexpr int64_t DEBUG_ROOM_MAP = -1;
    // The idols on offer when a boss's blueprint is turned into an idol.
    static constexpr std::array<const char*, 25> IDOL_REWARDS{
        "resources/items/idols/idol_of_glass",          "resources/items/idols/idol_of_ruin",
        "resources/items/idols/idol_of_lineage",        "resources/items/idols/idol_of_sieges",
        "resources/items/idols/idol_of_power",          "resources/items/idols/idol_of_magic",
        "resources/items/idols/idol_of_steel",          "resources/items/idols/idol_of_poison",
        "resources/items/idols/idol_of_cowards",        "resources/items/idols/idol_of_unity",
        "resources/items/idols/idol_of_individualism",  "resources/items/idols/idol_of_loneliness",
        "resources/items/idols/idol_of_the_champion",   "resources/items/idols/idol_of_gods",
        "resources/items/idols/idol_of_giants",         "resources/items/idols/idol_of_blood",
        "resources/items/idols/idol_of_draining",       "resources/items/idols/idol_of_fear",
        "resources/items/idols/idol_of_pain",           "resources/items/idols/idol_of_learning",
        "resources/items/idols/idol_of_apprentices",    "resources/items/idols/idol_of_skill",
        "resources/items/idols/idol_of_second_chances", "resources/items/idols/idol_of_shapeshifting",
        "resources/items/idols/idol_of_greed"};

    using Makers = BattleMakers;

    // A battle of the makers' services (none: every service is its null stand-in).
    explicit BattleScene(std::shared_ptr<const Makers> makers = nullptr);
    ~BattleScene() override;

    // Registers the battle under PATH, each new scene made with the makers.
    static void register_scene(engine::SceneRegistry& registry,
                               std::shared_ptr<const Makers> makers = nullptr);
    // Maps a battle can be fought on: 1 to 5 and 7 to 11 (6 is the final boss's own stage).
    static bool is_playable_map(int64_t map) { return (map >= 1 && map <= 5) || (map >= 7 && map <= 11); }
    // The music of a map.
    static std::string music_of(int64_t map, bool final_battle);

    // What this battle works with, handed to each of its parts as it is made.
    const BattleContext& context() const { return context_; }
    CharacterManager* director() const { return director_; }
    DifficultyManager* difficulty() const { return difficulty_; }
    MobManager* mob_manager() const { return mob_manager_; }
    NullBattleResults& null_results() { return *results_; }
    AdventureBattleState& adventure_state() { return *adventure_; }
    // The run state in use (the adventure's or the scene's own record).
    AdventureBattleInterface* adventure() const { return adventure_in_use_; }
    NullBattleStore& null_store() { return *store_; }
    NullSpellPanel& null_spell_panel() { return *spells_; }
    // The spell panel in use (the real one once plugged in).
    SpellPanelInterface* spell_panel() const { return spells_in_use_; }
    NullIdolChoice& null_idol_choice() { return *idol_choice_; }
    // The item manager in use (the real one or the stand-in).
    ItemManagerInterface* item_manager() const { return items_in_use_; }
    // The statistics screen service in use (the real one or the stand-in).
    BattleResultsInterface* results() const { return results_in_use_; }
    // The HUD and the stage in use (the real ones or the stand-ins).
    BattleHudInterface* hud() const { return hud_in_use_; }
    BattleStageInterface* stage() const { return stage_in_use_; }
    // Where an achievement's skill gems fall (the first node of the group "ach_gems").
    engine::Node2D* gem_marker() const { return gem_marker_; }
    // The battle's achievement tracker (null when none was plugged in).
    AchievementTracker* achievement_tracker() const { return achievements_; }

    // Real services of later subsystems (not owned); call before the scene enters the tree.
    void set_hud(BattleHudInterface* hud);
    void set_item_manager(ItemManagerInterface* items);
    void set_stage(BattleStageInterface* stage);
    void set_adventure(AdventureBattleInterface* adventure);
    void set_results(BattleResultsInterface* results);
    void set_store(BattleStoreInterface* store);
    void set_idol_choice(IdolChoiceInterface* idol_choice);
    void set_spell_panel(SpellPanelInterface* spells);

    void set_level();
    void transition_level(int64_t target_map);
    void boss_beaten();
    const std::string& current_music() const { return music_; }
    // Opens a hero's character sheet over the battle (the null HUD's way; the real HUD has its own).
    void open_character_sheet(Hero* unit);

protected:
    void _enter_tree() override;
    void _exit_tree() override;

    EffectServiceInterface* effects() const { return effects_in_use_; }

private:
    void build_spawn_points();
    void build_follow_up_grounds();
    void install_services();
    // Fills the context from the services in use and hands it to the director and the stage.
    void wire_director();
    void play(const std::string& music);

    std::shared_ptr<const Makers> makers_;
    BattleContext context_;
    CharacterManager* director_ = nullptr;
    DifficultyManager* difficulty_ = nullptr;
    ZoneManager* zones_ = nullptr;
    DiceHolder* dice_ = nullptr;
    MobManager* mob_manager_ = nullptr;
    engine::Node2D* gem_marker_ = nullptr;
    AchievementTracker* achievements_ = nullptr;
    std::unique_ptr<NullBattleHud> hud_;
    std::unique_ptr<NullItemManager> items_;
    std::unique_ptr<NullBattleStage> stage_;
    std::unique_ptr<AdventureBattleState> adventure_;
    std::unique_ptr<AdventureLootInterface> plain_loot_;
    std::unique_ptr<NullBattleResults> results_;
    std::unique_ptr<NullBattleStore> store_;
    std::unique_ptr<NullSpellPanel> spells_;
    std::unique_ptr<NullIdolChoice> idol_choice_;
    BattleHudInterface* hud_in_use_ = nullptr;
    ItemManagerInterface* items_in_use_ = nullptr;
    BattleStageInterface* stage_in_use_ = nullptr;
    AdventureBattleInterface* adventure_in_use_ = nullptr;
    BattleResultsInterface* results_in_use_ = nullptr;
    BattleStoreInterface* store_in_use_ = nullptr;
    SpellPanelInterface* spells_in_use_ = nullptr;
    IdolChoiceInterface* idol_choice_in_use_ = nullptr;
    EffectServiceInterface* effects_in_use_ = nullptr;
    std::string music_;
};

} // namespace game
