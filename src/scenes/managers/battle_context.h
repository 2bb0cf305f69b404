#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interfaces/loot_manager_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class Node;
class TextureCache;
class TranslationServer;
} // namespace engine

namespace game {

class AbilityManager;
class AdventureBattleInterface;
class AdventureLootInterface;
class AudioManagerInterface;
class BattleDirectorInterface;
class BattleHudInterface;
class BattleResultsInterface;
class BattleStageInterface;
class BattleStoreInterface;
class CameraInterface;
class Character;
class CharacterManager;
class DiceHolder;
class DifficultyManager;
class EffectServiceInterface;
class FloatingTextInterface;
class GameManager;
class Hero;
class IdolChoiceInterface;
class ItemManagerInterface;
class Mob;
class MobManager;
class NotificationInterface;
class RNG;
class RecordLoader;
class SpecialSceneFactory;
class SpellPanelInterface;
class StatusIconStock;
class TagCheckManagerInterface;
class ZoneManager;

// Everything one battle works with, built once by the battle scene and handed to each part of the
// battle (the director, the units it spawns, the stage with its loot and effects, the spell panel, the
// battle objects) when that part is made. The HUD and its tavern outlive a battle: the scene hands
// them the battle itself (HUD::set_battle), and they read its director and item bar from it.
//
// The pointers are not owned: the services live in the scene tree (the game's services at its root,
// the battle's own under the battle scene). A member the battle cannot work without is checked once,
// when the scene is set up (missing() lists the empty ones, each reported as a connection fault), so a
// wiring gap shows at start-up instead of as a silent skip later.
struct BattleContext {
    // --- the game's services (the composition root's) ---
    // The game state and the player's profile.
    GameManager* game = nullptr;
    // Music and sound effects.
    AudioManagerInterface* audio = nullptr;
    // The store client: statistics, achievements, the daily board.
    BattleStoreInterface* store = nullptr;
    // The adventure's run state (the scene's own plain record outside an adventure).
    AdventureBattleInterface* adventure = nullptr;
    // The adventure's wave count and collected loot, which drops and loot read in adventure mode: the
    // game's adventure service, or the scene's own plain record in a battle made without one.
    AdventureLootInterface* adventure_loot = nullptr;
    // The ability delivery queue: the units' casts, hits and special impacts.
    AbilityManager* abilities = nullptr;
    // The game's record loader: the classes, items, maps and abilities the battle loads by path.
    RecordLoader* records = nullptr;

    // --- the battle's services (the battle scene's subtree) ---
    // The director of the battle's units.
    CharacterManager* director = nullptr;
    DifficultyManager* difficulty = nullptr;
    MobManager* mob_manager = nullptr;
    BattleHudInterface* hud = nullptr;
    ItemManagerInterface* item_manager = nullptr;
    BattleStageInterface* stage = nullptr;
    BattleResultsInterface* results = nullptr;
    SpellPanelInterface* spells = nullptr;
    IdolChoiceInterface* idol_choice = nullptr;
    ServiceRef<LootManagerInterface> loot_manager;
    EffectServiceInterface* effects = nullptr;
    // The floating texts over the field, the toasts over the HUD, and the camera.
    FloatingTextInterface* texts = nullptr;
    NotificationInterface* notifications = nullptr;
    CameraInterface* camera = nullptr;
    // The stage's pointer picker, which routes the pointer to the heroes (not owned; null: each hero
    // takes the pointer itself).
    engine::Node* pointer_picker = nullptr;
    // The grounds of the tag rules' follow-ups: the zones and the dice table with the proxies of the
    // mobs and bosses.
    ZoneManager* zones = nullptr;
    DiceHolder* dice_holder = nullptr;
    // The status icons made ahead with the stage, which the director hands to every unit's row.
    StatusIconStock* status_icons = nullptr;

    // --- makers and the scene's own steps ---
    // A fresh tag-rule object for a new unit (one per unit).
    std::function<std::unique_ptr<TagCheckManagerInterface>(Character&)> make_tag_rules;
    // What plays the special requests of the units the director spawns (a boss's telegraphed attack);
    // each unit is handed it as it is spawned.
    const SpecialSceneFactory* special_scenes = nullptr;
    // New unit objects (the battle's unit scenes).
    std::function<std::unique_ptr<Hero>()> make_hero;
    std::function<std::unique_ptr<Mob>()> make_mob;
    // Music of a map (the battle scene's table).
    std::function<void(const std::string&)> play_music;
    // The battle scene's map change (current map and its music).
    std::function<void(int64_t)> transition_level;
    // The screen change after the statistics screen (the route screen or the main menu).
    std::function<void(std::string_view)> fade_to_scene;
    // A new ascension screen (an AscensionScreenInterface node); none leaves the button inert.
    std::function<std::unique_ptr<engine::Node>()> make_ascension_screen;

    // The game's seeded random streams (the composition root's), which every draw of the battle takes.
    RNG* rng = nullptr;

    // The names of the members a battle cannot be fought without that are still empty (none once the
    // scene is wired).
    std::vector<std::string_view> missing() const {
        std::vector<std::string_view> out;
        const std::pair<bool, std::string_view> required[] = {
            {game != nullptr, "game state"},
            {audio != nullptr, "audio"},
            {store != nullptr, "store client"},
            {adventure != nullptr, "adventure state"},
            {adventure_loot != nullptr, "adventure loot"},
            {director != nullptr, "battle director"},
            {difficulty != nullptr, "difficulty manager"},
            {mob_manager != nullptr, "mob manager"},
            {hud != nullptr, "battle HUD"},
            {item_manager != nullptr, "item bar"},
            {stage != nullptr, "battle stage"},
            {results != nullptr, "statistics screen"},
            {spells != nullptr, "spell panel"},
            {idol_choice != nullptr, "idol choice"},
            {zones != nullptr, "zones"},
            {dice_holder != nullptr, "dice table"},
            {bool(make_tag_rules), "tag rules"},
            {bool(make_hero), "hero maker"},
            {bool(make_mob), "mob maker"},
        };
        for (const auto& [present, what] : required)
            if (!present) out.push_back(what);
        if (special_scenes == nullptr) out.push_back("special scenes");
        if (abilities == nullptr) out.push_back("ability delivery queue");
        if (rng == nullptr) out.push_back("random streams");
        if (records == nullptr) out.push_back("record loader");
        if (textures == nullptr) out.push_back("texture cache");
        if (translations == nullptr) out.push_back("translations");
        return out;
    }

    // The texture cache the battle's parts load their art through before they are in a tree.
    engine::TextureCache* textures = nullptr;

    // The game's texts (the composition root's), which the battle's labels and buttons translate
    // through.
    engine::TranslationServer* translations = nullptr;
};

} // namespace game
