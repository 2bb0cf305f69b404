#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/weak_ref.h"
#include "engine/store/store_factory.h"
#include "scenes/screens/screen_services.h"
#include "scenes/screens/traverse_screen.h"

namespace engine {
struct CommandLine;
class SceneRegistry;
class SceneTree;
class TextureCache;
class TranslationServer;
} // namespace engine

namespace game {

class AbilityManager;
class AscensionManager;
class AdventureManager;
class AudioManager;
class BattleCensus;
class BattleScene;
struct BattleMakers;
class FadeManager;
class FileManager;
class GameManager;
class HUD;
class MainMenu;
class NodeMapState;
class RNG;
class RecordLoader;
class SaveSystem;
class SteamManager;
class StrategyMapState;

// The game's composition root: it creates every process-wide service at the root of the scene tree in
// the start-up order, and connects each to the services, records, sources and hooks it uses. The game
// binary and the whole-game tests build the game through it alike, so a connection made here is one
// the shipped game makes.
//
// The services are nodes owned by the tree; the root only keeps weak references to them, so it may
// outlive the tree. What it plugs into classes with static state (the drops' adventure) is taken out
// again when the root goes, and the scenes it registers with its services (the
// battle, the tavern, the pause menu) are registered again without them.
class GameServices {
public:
    struct Options {
        // The store client's backend (the command line's --store).
        std::string store_backend = std::string(engine::StoreFactory::LOCAL);
        // Developer tools: the main menu's developer entry (--developer), the frame-rate overlay on
        // every screen (--perf-overlay), and the trailer scene's sequence (--trailer).
        bool developer_entry = false;
        bool perf_overlay = false;
        std::string trailer_sequence = {};
        // The base seed of the game's random streams (the command line's --seed); every run started
        // over this root takes it too, so a seeded game replays its runs. None: the streams start
        // unseeded and each new run takes the clock's seed.
        std::optional<uint64_t> seed = std::nullopt;
    };

    // The options the game binary's command line asks for (its store and developer flags).
    static Options options_from(const engine::CommandLine& command_line);
    // Registers every scene of the game under its path.
    static void register_scenes(engine::SceneRegistry& scenes);
    // How many roots the process has built (a test that built one is a whole-game test).
    static int64_t roots_made();
    // The paths of the screens a root makes with its services: register_scenes knows them, and each
    // root registers the factory that makes them.
    static std::span<const std::string_view> root_made_scenes();

    explicit GameServices(engine::SceneTree& tree);
    GameServices(engine::SceneTree& tree, Options options);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The services the screens outside battle are made with.
    ScreenServices screen_services() const;
    // The services, or null once the tree has freed them.
    FileManager* file_manager() const;
    GameManager* game_manager() const;
    AudioManager* audio_manager() const;
    SteamManager* steam_manager() const;
    FadeManager* fade_manager() const;
    AdventureManager* adventure_manager() const;
    AbilityManager* ability_manager() const;
    // The count of battle features that reached the player (the headless summary's "census").
    BattleCensus* census() const;
    // The run's HUD, or null while no run shows one; and its slot, which every HUD made over these
    // services is handed.
    HUD* run_hud() const;
    const std::shared_ptr<engine::WeakRef<HUD>>& run_hud_slot() const { return run_hud_; }
    // The strategy map's save slots and the state it hands on between its screens.
    SaveSystem* save_system() const { return save_system_.get(); }
    StrategyMapState* strategy_map() const { return strategy_map_.get(); }
    // The node map's chart and run, which its battles and its shop share.
    NodeMapState* node_map() const { return node_map_.get(); }
    // What every battle scene is made with (the factory registered under the battle's path uses it).
    const BattleMakers& battle_makers() const { return *battle_makers_; }
    // A new battle scene of the game's services, as the scene registry makes it.
    std::unique_ptr<BattleScene> make_battle() const;
    // The game's seeded random streams, which the root owns (shared with the game state and the
    // services it hands them to, so they outlive every user).
    RNG& rng() const { return *rng_; }
    // Seeds the streams with `base_seed` (as Options::seed does), and every run started from now on.
    void seed(uint64_t base_seed);
    // The game's one record loader: every record the game loads is loaded and cached through it.
    RecordLoader& records() const { return *records_; }

private:
    // The services in the overview's start-up order: the save service before the game state, then the
    // rest.
    void create_services(engine::SceneTree& tree, const Options& options);
    // The game state's neighbours, hero creation's sources, the units' services, the fade's game
    // state and the save service's listeners.
    void connect_services(engine::SceneTree& tree);
    // Where the subsystems that land later plug in: the units' tag-rule factory, the tavern's
    // adventure state, the screens' services, and any new global service.
    void connect_later_subsystems(engine::SceneTree& tree);
    // The battle's makers: the game's services, the stage, HUD, item bar, idol choice, spell panel,
    // achievements, store client, statistics screen, run state and the way on after the battle.
    void connect_battle(engine::SceneTree& tree);
    // Its stage, HUD, item bar, idol choice and spell panel.
    void connect_battle_screen(BattleMakers& battle);
    // Its achievement tracker.
    void connect_battle_achievements(BattleMakers& battle);
    // Its store client and statistics screen.
    void connect_battle_end(BattleMakers& battle);
    // The run it fights in and the way on after it.
    void connect_battle_adventure(BattleMakers& battle, engine::SceneTree& tree);
    // The developers' tools: the debug room's overlay over a battle on map -1 with its store, and the
    // frame-rate overlay.
    void connect_developer_tools(engine::SceneTree& tree);

    // The screens outside battle, each registered under its paths with a factory that hands it the
    // services and records it works with as it is made.
    void register_screens(engine::SceneRegistry& scenes);
    // The route screen's run, HUD, item manager and fade (the base opens one too).
    TraverseScreen::Collaborators route_collaborators() const;
    // The strategy map's records, slots, state, HUD, starting party and fade.
    void register_strategy_map(engine::SceneRegistry& scenes);
    // The node map's state, events, shops, HUD, starting party and fade.
    void register_node_map(engine::SceneRegistry& scenes);
    // The base's records, run, HUD, item manager, reward screen, route and the developer's run.
    void register_base(engine::SceneRegistry& scenes);
    // The combination bench's hero list, the trailer's records and sequence.
    void register_developer_screens(engine::SceneRegistry& scenes);

    Options options_;
    // The registry the battle's factory is registered in (its plain battle is put back as the root
    // goes), and what that factory makes battles with.
    engine::SceneRegistry* registry_ = nullptr;
    std::shared_ptr<BattleMakers> battle_makers_;

    engine::WeakRef<FileManager> file_manager_;
    engine::WeakRef<GameManager> game_manager_;
    engine::WeakRef<AudioManager> audio_manager_;
    engine::WeakRef<SteamManager> steam_manager_;
    engine::WeakRef<FadeManager> fade_manager_;
    engine::WeakRef<AdventureManager> adventure_manager_;
    engine::WeakRef<AbilityManager> ability_manager_;
    engine::WeakRef<BattleCensus> census_;
    std::unique_ptr<SaveSystem> save_system_;
    std::shared_ptr<StrategyMapState> strategy_map_;
    std::shared_ptr<NodeMapState> node_map_;
    std::shared_ptr<AscensionManager> ascensions_;
    // The run's HUD, which every screen and battle of the run shares (set by the HUD as it enters).
    std::shared_ptr<engine::WeakRef<HUD>> run_hud_ = std::make_shared<engine::WeakRef<HUD>>();
    // The main menu the registry made last (the one on show, while it lives).
    std::shared_ptr<engine::WeakRef<MainMenu>> main_menu_ = std::make_shared<engine::WeakRef<MainMenu>>();
    // The game's random streams: made first, before any service that draws.
    std::shared_ptr<RNG> rng_;
    // The game's record loader. The root makes it and shares it with every service, battle and screen
    // it hands it to, so it lives as long as its last user, whichever of the root and the tree goes
    // first.
    std::shared_ptr<RecordLoader> records_;
    // The game's texts (the tree's catalogue), handed to every screen, battle and service that writes
    // texts.
    engine::TranslationServer* translations_ = nullptr;
    // The tree's texture cache, which the screens are handed to load their art before they enter it.
    engine::TextureCache* textures_ = nullptr;
};

} // namespace game
