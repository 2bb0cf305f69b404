#include "game_services.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle_census.h"
#include "engine/app/command_line.h"
#include "engine/core/log.h"
#include "engine/core/weak_ref.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/local_store_client.h"
#include "interfaces/battle_store_interface.h"
#include "interfaces/main_menu_interface.h"
#include "resources/achievement.h"
#include "resources/adventure_building.h"
#include "resources/building.h"
#include "resources/connection_faults.h"
#include "resources/dialogue.h"
#include "resources/hero_gen.h"
#include "resources/hero_unlock_table.h"
#include "resources/item_catalog.h"
#include "resources/item_resource.h"
#include "resources/item_shop.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "scenes/characters/mob_drops.h"
#include "scenes/managers/achievement_tracker.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/managers/notification_manager.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tutorial_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/building_scene.h"
#include "scenes/objects/idle_options.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/objects/performance_details.h"
#include "scenes/objects/special_ability.h"
#include "scenes/objects/status_icon.h"
#include "scenes/objects/synergy_effect.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/ascension_screen.h"
#include "scenes/screens/base_screen.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/clarity_menu.h"
#include "scenes/screens/combination_bench.h"
#include "scenes/screens/credits_screen.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/debug_room_overlay.h"
#include "scenes/screens/game_map.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/idol_choice.h"
#include "scenes/screens/lineup_showcase.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/pause_menu.h"
#include "scenes/screens/settings_menu.h"
#include "scenes/screens/skill_screen.h"
#include "scenes/screens/starting_party.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/store_page_prompt.h"
#include "scenes/screens/strategy_map.h"
#include "scenes/screens/tavern.h"
#include "scenes/screens/tavern_roster.h"
#include "scenes/screens/test_gallery.h"
#include "scenes/screens/trailer_scene.h"
#include "scenes/screens/traverse_screen.h"
#include "services/adventure_manager.h"
#include "services/antihero_store.h"
#include "services/audio_manager.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/node_map_state.h"
#include "services/save_system.h"
#include "services/steam_manager.h"
#include "services/strategy_map_state.h"
#include "tile_world/map_data.h"

namespace game {

namespace {

// The run's shop, with the party's roster that its Roster buttons slide in over the offers, both
// working on the game state `game`; the shop keeps the adventure's tavern state `run` (none: its own
// plain record); its cards sound through `audio`, it loads what it offers through `records`, and it
// shows the game's texts `texts` (none: the fault, and the keys shown), its hero cards written in them.
void register_tavern(engine::SceneRegistry& scenes, GameManager* game, AdventureManager* run,
                     AudioManager* audio, const std::shared_ptr<RecordLoader>& records,
                     engine::TranslationServer* texts) {
    const engine::WeakRef<GameManager> state(game);
    const engine::WeakRef<AdventureManager> adventure(run);
    const engine::WeakRef<AudioManager> sounds(audio);
    scenes.register_scene(Tavern::PATH, [state, adventure, sounds, records, texts] {
        std::unique_ptr<Tavern> tavern = Tavern::create(records, texts_or_fault(texts, "Tavern"));
        tavern->set_game_manager(state.get());
        tavern->set_audio(ServiceRef<AudioManagerInterface>(sounds.get()));
        if (AdventureManager* a = adventure.get())
            tavern->set_run_adventure(ServiceRef<TavernAdventureInterface>(a));
        TavernRoster* roster = tavern->add_child(TavernRoster::create());
        roster->set_game_manager(state.get());
        roster->set_position(TavernRoster::HIDDEN_IN_TAVERN);
        tavern->set_roster(roster);
        return tavern;
    });
}

// The tag rules every unit of the game fights by.
std::unique_ptr<TagCheckManagerInterface> real_tag_rules(Character& unit) {
    return TagCheckManagerFactory::instance().create(unit);
}

// The paths of the screens the composition root makes with the services it holds.
constexpr std::string_view ROOT_MADE_SCENES[] = {
    GameManager::MAIN_MENU_SCENE,
    PartyScreen::PATH,
    SkillScreen::PATH,
    StorePagePrompt::PATH,
    SettingsMenu::PATH,
    ClarityMenu::PATH,
    TraverseScreen::PATH,
    StrategyMap::PATH,
    StrategyMap::SHORT_PATH,
    GameMap::PATH,
    GameMap::SHORT_PATH,
    BaseScreen::PATH,
    BaseScreen::SHORT_PATH,
    CombinationBench::PATH,
    CombinationBench::SHORT_NAME,
    TrailerScene::PATH,
    TrailerScene::SHORT_NAME,
    StatsScreen::PATH,
};

// Registers a screen under each path whose collaborators carry content read from records: the
// content is read when the screen is first opened, not at start, since most runs (a battle, say)
// never open it. Later openings share what the first one read.
template <class Screen>
void register_with_content(engine::SceneRegistry& scenes, std::initializer_list<std::string_view> paths,
                           typename Screen::Collaborators collaborators,
                           std::function<void(typename Screen::Collaborators&)> read_content) {
    struct Shared {
        typename Screen::Collaborators collaborators;
        std::function<void(typename Screen::Collaborators&)> read_content;
    };
    auto shared = std::make_shared<Shared>(Shared{std::move(collaborators), std::move(read_content)});
    for (std::string_view path : paths)
        scenes.register_scene(std::string(path), [shared] {
            if (shared->read_content) {
                shared->read_content(shared->collaborators);
                shared->read_content = nullptr;
            }
            return std::make_unique<Screen>(shared->collaborators);
        });
}

} // namespace

void GameServices::register_scenes(engine::SceneRegistry& scenes) {
    TestGallery::register_scene(scenes);
    AscensionScreen::register_scene(scenes);
    // The showcase's figures are of records the composition root's loader loads: it registers the
    // showcase again with its loader.
    LineupShowcase::register_scene(scenes, nullptr, real_tag_rules);
    BattleStage::register_scene(scenes);
    BattleScene::register_scene(scenes);
    SynergyEffect::register_scene(scenes);
    // The run's shop, with the party's roster that its Roster buttons slide in over the offers.
    register_tavern(scenes, nullptr, nullptr, nullptr, nullptr, nullptr);
    IdleOptions::register_scene(scenes);
    // The front end: the main menu with its credits, the settings and clarity windows, the pause
    // menu the HUD opens, the store-page prompt.
    CreditsScreen::register_scene(scenes);
    PauseMenu::register_scene(scenes);
    CharacterSheet::register_scene(scenes);
    Glossary::register_scene(scenes);
    DamageHistory::register_scene(scenes);
    TavernRoster::register_scene(scenes);
    // The screens made with the game's services are made by the composition root, which registers
    // them again as it is built; until then their paths are known, and making one is a fault.
    for (std::string_view path : ROOT_MADE_SCENES)
        scenes.register_scene(
            std::string(path), [where = std::string(path)]() -> std::unique_ptr<engine::Node> {
                ConnectionFaults::missing("the game's services (no composition root is built)", where);
                return nullptr;
            });
}

GameServices::Options GameServices::options_from(const engine::CommandLine& command_line) {
    Options options;
    if (!command_line.store.empty()) options.store_backend = command_line.store;
    options.developer_entry = command_line.developer;
    options.perf_overlay = command_line.perf_overlay;
    options.trailer_sequence = command_line.trailer;
    return options;
}

namespace {

// The run's item records: items, idols, spellbooks and consumables.
constexpr std::string_view ITEMS_FOLDER = "resources/items";

// Every item record of the run, in folder order.
std::vector<engine::Ref<ItemResource>> load_item_records(RecordLoader& records) {
    std::vector<engine::Ref<ItemResource>> out;
    for (const std::string& path : records.list_records(ITEMS_FOLDER, true))
        if (engine::Ref<ItemResource> item = records.load<ItemResource>(path)) out.push_back(item);
    return out;
}

// The run's HUD: the live one in `slot`, or else a new one working with the game state, the sound
// service (held weakly by the maker) and the game's texts, added under the parent given.
std::function<HUD*(engine::Node&)> run_hud_maker(const HUD::RunSlot& slot, GameManager* game,
                                                 AudioManager* audio, engine::TextureCache* textures,
                                                 engine::TranslationServer* texts) {
    const engine::WeakRef<GameManager> state(game);
    const engine::WeakRef<AudioManager> sound(audio);
    return [slot, state, sound, textures, texts](engine::Node& parent) {
        return HUD::live_or_made(slot, parent, [&]() -> std::unique_ptr<engine::Node> {
            return std::make_unique<HUD>(HUD::Services{state.get(), sound.get(), slot, textures, texts});
        });
    };
}

// The frame-rate overlay lies over every other layer.
constexpr int PERFORMANCE_LAYER = 100;

// The battle's view of the store client.
class SteamBattleStore : public BattleStoreInterface {
public:
    explicit SteamBattleStore(engine::WeakRef<SteamManager> steam) : steam_(std::move(steam)) {}
    void set_statistic(std::string_view stat, const engine::Variant& value, bool aggregate) override {
        if (SteamManager* s = steam_.get()) s->set_statistic(stat, value, aggregate);
    }
    void store_steam_data() override {
        if (SteamManager* s = steam_.get()) s->store_steam_data();
    }
    void fire_steam_achievement(std::string_view achievement) override {
        if (SteamManager* s = steam_.get()) s->fire_steam_achievement(achievement);
    }
    bool is_on_leaderboard() const override {
        const SteamManager* s = steam_.get();
        return s == nullptr || s->is_on_leaderboard;
    }
    void upload_score_today(int64_t score, bool keep_best) override {
        if (SteamManager* s = steam_.get()) s->upload_score_today(score, keep_best);
    }

private:
    engine::WeakRef<SteamManager> steam_;
};

// The items of one screen of a run: every item record can be restored by name, the ordinary ones drop
// at random, and the owned names come from the run.
std::unique_ptr<ItemManager> run_item_manager(std::function<std::vector<std::string>()> item_array,
                                              GameManager* game, RNG* rng, RecordLoader& records) {
    auto items = std::make_unique<ItemManager>();
    items->game_manager = game;
    items->rng = rng;
    items->records = &records;
    for (const std::string& path : records.list_records(ITEMS_FOLDER, true)) {
        engine::Ref<ItemResource> item = records.load<ItemResource>(path);
        if (!item) continue;
        items->spawnable_items.push_back(item);
        items->spawnable_paths.push_back(path);
        if (!item->consumable && !item->boss_item) items->random_drop_items.push_back(item);
    }
    items->item_array = std::move(item_array);
    return items;
}

// The item manager of a screen of the adventure's run: the run's items, with the game state.
std::function<std::unique_ptr<ItemManager>()> run_items_maker(engine::WeakRef<AdventureManager> run,
                                                              engine::WeakRef<GameManager> state,
                                                              std::shared_ptr<RecordLoader> records) {
    return [run, state, records] {
        return run_item_manager(
            [run] {
                AdventureManager* a = run.get();
                return a != nullptr ? a->run.item_array : std::vector<std::string>();
            },
            state.get(), GameManager::rng_of(state.get(), "a run screen's item manager"), *records);
    };
}

// The party a prototype's new run starts with when the game state has none: the game's own starting
// party, as the party screen makes it (each hero takes one point of supply).
std::function<engine::Array()> starting_party_of(GameManager* game_manager) {
    const engine::WeakRef<GameManager> party_state(game_manager);
    return [party_state] {
        engine::Array party;
        GameManager* g = party_state.get();
        if (g == nullptr) return party;
        for (int64_t i = 0; i < StartingParty::BASE_SLOTS; ++i) {
            engine::Ref<CharClass> cls = g->get_char_resource(StartingParty::INITIAL_PARTY[size_t(i)]);
            if (!cls) continue;
            g->spend_resource("supply_current", 1);
            const engine::Dictionary hero =
                g->heroes().create_hero(double(PartyScreen::STARTING_LEVEL), false, cls);
            if (!hero.is_empty()) party.push_back(hero);
        }
        return party;
    };
}

// The adventure's after-battle reward screen on a layer above the HUD, paying out the run's loot; the
// layer goes when the player leaves the screen, and `done` hears the rations it reported. Null (with
// the fault reported) without the run.
std::unique_ptr<engine::Node> reward_layer(AdventureManager* run, const ScreenServices& services,
                                           const char* where, std::function<void(int64_t)> done) {
    if (run == nullptr) {
        ConnectionFaults::missing("adventure state", where);
        return nullptr;
    }
    auto layer = std::make_unique<engine::CanvasLayer>("RewardLayer");
    layer->set_layer(HUD::LAYER + 1);
    auto* screen = layer->create_child<AfterBattleScreen>(run, services, nullptr);
    const engine::WeakRef<engine::Node> layer_ref(static_cast<engine::Node*>(layer.get()));
    screen->screen_left.connect(layer.get(), [layer_ref, done](int64_t rations) {
        if (engine::Node* l = layer_ref.get()) l->queue_free();
        if (done) done(rations);
    });
    return layer;
}

} // namespace

GameServices::GameServices(engine::SceneTree& tree) : GameServices(tree, Options()) {}

namespace {
std::atomic<int64_t> g_roots_made{0};
} // namespace

std::span<const std::string_view> GameServices::root_made_scenes() {
    return ROOT_MADE_SCENES;
}

int64_t GameServices::roots_made() {
    return g_roots_made.load();
}

GameServices::GameServices(engine::SceneTree& tree, Options options)
    : options_(std::move(options)), records_(std::make_shared<RecordLoader>()), textures_(&tree.textures()) {
    ++g_roots_made;
    create_services(tree, options_);
    connect_services(tree);
    connect_later_subsystems(tree);
    connect_developer_tools(tree);
    register_screens(tree.get_scene_registry());
    // Every battle and tavern the tree's registry makes from now on is made with the game's services.
    registry_ = &tree.get_scene_registry();
    BattleScene::register_scene(*registry_, battle_makers_);
    register_tavern(*registry_, game_manager_.get(), adventure_manager_.get(), audio_manager_.get(), records_,
                    translations_);
    // The autoplay editor changes the game state's settings.
    IdleOptions::register_scene(*registry_, game_manager_.get());
    // The lineup showcase's figures are loaded through the game's record loader and drawn from the
    // game's random streams.
    LineupShowcase::register_scene(*registry_, records_, real_tag_rules, rng_);
    // An evolving hero's banner sounds through the game's audio service.
    SynergyEffect::register_scene(*registry_, ServiceRef<AudioManagerInterface>(audio_manager_.get()),
                                  translations_);
}

std::unique_ptr<BattleScene> GameServices::make_battle() const {
    return std::make_unique<BattleScene>(battle_makers_);
}

void GameServices::seed(uint64_t base_seed) {
    rng_->set_seed(static_cast<int64_t>(base_seed));
    // Every run started over this root takes the seed too, so a seeded game replays its runs.
    rng_->fixed_run_seed = static_cast<int64_t>(base_seed);
}

GameServices::~GameServices() {
    // The registry's scenes are plain ones again (without the game's services) once those are gone.
    if (registry_ != nullptr) register_scenes(*registry_);
}

void GameServices::create_services(engine::SceneTree& tree, const Options& options) {
    engine::Node* root = tree.get_root();
    // The game's random streams first: the services made below draw from them as they start.
    rng_ = std::make_shared<RNG>();
    if (options.seed) seed(*options.seed);
    // The game's texts, once per process (a catalogue filled before, as a test's own, is kept). A bad
    // translation file is reported and skipped; the keys it held show as themselves.
    engine::TranslationServer& texts = tree.translations();
    translations_ = &texts;
    if (texts.loaded_locales().empty())
        texts.load_folder(engine::path::join(engine::path::data_dir(), "translations"));
    // The save service first: the game state reads the profile and the settings through it as it
    // starts, and, leaving last, it writes what is pending as the game quits.
    auto* files = root->create_child<FileManager>();
    files->set_playtest_mode(GameManager::PLAYTEST_MODE);
    if (GameManager::DEBUG_MODE) files->enable_locale_screenshots(GameManager::added_languages);
    file_manager_ = files;
    game_manager_ = root->add_child(std::make_unique<GameManager>(files));
    // The game state holds the streams too, for the screens that draw through it.
    game_manager_->set_rng(rng_);
    audio_manager_ = root->create_child<AudioManager>();
    // The local store keeps its file through the save thread: one write of its newest state per batch,
    // off the game thread. Should the save service be gone (the last moments of shutdown), it writes
    // at once.
    std::unique_ptr<engine::StoreClient> store = engine::StoreFactory::create(options.store_backend);
    if (auto* local = dynamic_cast<engine::LocalStoreClient*>(store.get())) {
        // A battle commits every second of game time: its statistics go to disk at most every few
        // seconds, an unlock at once, what waits as the game quits.
        local->set_write_interval(SteamManager::LOCAL_STORE_WRITE_INTERVAL);
        const engine::WeakRef<FileManager> writer(files);
        local->set_file_writer([writer](std::string path, engine::PackedByteArray bytes,
                                        engine::LocalStoreClient::WriteDone done) {
            if (FileManager* f = writer.get()) {
                f->save_file(std::move(path), std::move(bytes), std::move(done));
                return;
            }
            const engine::Error error =
                engine::FileSystem::replace_file(path, bytes.data(), static_cast<size_t>(bytes.size()));
            done(error, error == engine::OK ? std::string() : engine::FileSystem::describe_error(error));
        });
    }
    steam_manager_ = root->add_child(std::make_unique<SteamManager>(std::move(store), rng_, &texts));
    // The ascension builder is made once here and handed over through the game state.
    ascensions_ = std::make_shared<AscensionManager>(texts);
    ascensions_->records = records_;
    fade_manager_ = root->create_child<FadeManager>();
    adventure_manager_ =
        root->add_child(std::make_unique<AdventureManager>(game_manager_.get(), files, rng_));
    ability_manager_ = root->create_child<AbilityManager>();
    // The census watches the tree from the start, so it sees every battle's parts enter.
    census_ = root->create_child<BattleCensus>();
    save_system_ = std::make_unique<SaveSystem>();
    strategy_map_ = std::make_shared<StrategyMapState>(rng_);
    node_map_ = std::make_shared<NodeMapState>(rng_);
}

void GameServices::connect_services(engine::SceneTree& tree) {
    GameManager* gm = game_manager_.get();
    AdventureManager* adventure = adventure_manager_.get();

    gm->set_steam_manager(steam_manager_.get());
    gm->set_audio_manager(audio_manager_.get());
    audio_manager_->set_game_manager(gm);
    gm->set_adventure_manager(adventure);
    fade_manager_->set_game_manager(gm);

    gm->set_ascensions(ascensions_);
    // Every record the game state reads is loaded through the root's loader.
    gm->set_records(records_);
    // The game's hero generator reads the class records and the run's skill tags of the game state,
    // and builds ascended classes through the root's ascension builder. The game state holds it,
    // and whoever makes heroes reaches it there.
    HeroGen::Sources sources;
    const engine::WeakRef<GameManager> state(gm);
    sources.hero_resources = [state] {
        GameManager* g = state.get();
        return g != nullptr ? g->classes().hero_resources.list() : std::vector<engine::Ref<CharClass>>();
    };
    sources.hero_class = [state](const std::string& char_name) {
        GameManager* g = state.get();
        return g != nullptr ? g->find_hero_class(char_name) : engine::Ref<CharClass>();
    };
    sources.get_char_resource = [state](const std::string& key) {
        GameManager* g = state.get();
        return g != nullptr ? g->get_char_resource(key) : engine::Ref<CharClass>();
    };
    sources.active_skill_tags = [state] {
        GameManager* g = state.get();
        return g != nullptr ? g->progress().active_skill_tags : engine::Dictionary();
    };
    AscensionManager::plug_into(sources, ascensions_);
    gm->set_hero_gen(HeroGen(std::move(sources), *rng_, tree.translations()));

    // Every button of the game sounds through the audio service: each is handed it as it enters the
    // tree (for as long as the service lives).
    // Whether a node is one depends on its type alone: the cast runs once per type, not for every
    // effect, text and icon that enters, and the type is found again by the address of its record
    // rather than by hashing its name.
    const engine::WeakRef<AudioManager> sounds(audio_manager_);
    auto buttons = std::make_shared<std::unordered_map<const std::type_info*, bool>>();
    tree.node_added.connect(audio_manager_.get(), [sounds, buttons](engine::Node* node) {
        const auto [kind, added] = buttons->try_emplace(&typeid(*node), false);
        if (added) kind->second = dynamic_cast<AudioButton*>(node) != nullptr;
        if (kind->second)
            static_cast<AudioButton*>(node)->set_audio(ServiceRef<AudioManagerInterface>(sounds.get()));
    });

    // After an adventure save is deleted (or marked as ended), the main menu on show disables its Load
    // button (no menu is on show during a run).
    const engine::WeakRef<FileManager> files(file_manager_);
    file_manager_->set_adventure_deleted_callback([menu = main_menu_, files] {
        if (!files.is_valid()) return;
        if (MainMenu* shown = menu->get(); shown != nullptr && shown->is_inside_tree())
            shown->disable_adventure();
    });
}

void GameServices::connect_later_subsystems(engine::SceneTree& tree) {
    connect_battle(tree);
}

void GameServices::connect_battle(engine::SceneTree& tree) {
    auto makers = std::make_shared<BattleMakers>();
    BattleMakers& battle = *makers;
    // Every battle works with the game state and the audio service.
    const engine::WeakRef<GameManager> game(game_manager_.get());
    battle.game = [game] { return game.get(); };
    const engine::WeakRef<AudioManager> audio(audio_manager_);
    battle.audio = [audio]() -> AudioManagerInterface* { return audio.get(); };
    // The units of every battle cast through the game's one delivery queue.
    const engine::WeakRef<AbilityManager> abilities(ability_manager_);
    battle.abilities = [abilities] { return abilities.get(); };
    // Every battle loads its records through the root's loader.
    battle.records = records_;
    // Every battle loads its art through the tree's texture cache.
    battle.textures = &tree.textures();
    // Every unit the game creates fights by the real tag rules: the battle's director hands them to
    // every unit it spawns (the figures of the opening scene get them from their registration). A
    // boss's special request plays as a telegraphed attack.
    battle.make_tag_rules = [](Character& unit) { return TagCheckManagerFactory::instance().create(unit); };
    battle.special_scenes = &SpecialAttackFactory::instance();
    // Every draw of every battle takes the game's random streams.
    battle.rng = rng_;
    // The battle's labels and buttons translate through the game's texts.
    battle.translations = translations_;
    connect_battle_screen(battle);
    connect_battle_achievements(battle);
    connect_battle_end(battle);
    connect_battle_adventure(battle, tree);
    battle_makers_ = std::move(makers);
}

void GameServices::connect_battle_screen(BattleMakers& battle) {
    // Every battle is shown on the stage: the map's backdrop, the camera, the pointer picker, the
    // pool of ability effects, the text and pickup pools, the dimming overlay, the speed steps and the
    // lessons. The stage starts the delivered hits' effects, and its lessons slow the battle through
    // the director.
    battle.make_stage = [records = records_](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        auto stage = std::make_unique<BattleStage>();
        // The effects of a full field are made over the stage's first frames, not mid-battle.
        stage->effects()->prepare_over_frames(EffectManager::FULL_FIELD_EFFECTS);
        // The status icons of a full field's rows are made over the stage's first frames: a zone's
        // status on dozens of units makes none.
        stage->status_icons()->prepare_over_frames(StatusIconStock::FULL_FIELD_ICONS);
        // Item finds drop the ordinary items of the random drops.
        stage->loot()->possible_items = ItemCatalog::load(*records, ItemCatalog::loot_drop_items());
        stage->set_director(scene.director());
        // The HUD carries the speed steps of a battle.
        stage->remove_speed_control();
        const engine::WeakRef<CharacterManager> director(scene.director());
        stage->change_game_speed = [director](double target, double speed_mult) {
            if (CharacterManager* d = director.get()) d->change_game_speed(target, speed_mult);
        };
        return stage;
    };
    // Every battle shows the run's HUD (one per run: a later battle reuses the live one), its item bar
    // with the run's items, and the boss idol choice.
    battle.make_hud = [slot = run_hud_](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        if (HUD* live = slot->get()) {
            live->set_battle(&scene);
            scene.set_hud(live);
            return nullptr;
        }
        auto hud =
            std::make_unique<HUD>(HUD::Services{scene.context().game, scene.context().audio, slot,
                                                scene.context().textures, scene.context().translations});
        hud->set_battle(&scene);
        return hud;
    };
    battle.make_item_manager = [records = records_](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        AdventureBattleInterface* adventure = scene.adventure();
        return run_item_manager([adventure] { return adventure->item_array(); }, scene.context().game,
                                scene.context().rng, *records);
    };
    battle.make_idol_choice = [records = records_](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        auto choice = std::make_unique<IdolChoice>();
        choice->game_manager = scene.context().game;
        choice->audio = scene.context().audio;
        choice->rng = scene.context().rng;
        choice->find_item = [records](const std::string& path) { return records->load<ItemResource>(path); };
        return choice;
    };
    // Every battle has its spell panel with the game's spell catalogue; once it has slid in, the
    // battle's lessons explain spells.
    const engine::WeakRef<GameManager> panel_state(game_manager_.get());
    battle.make_spell_panel = [panel_state,
                               records = records_](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        auto panel = std::make_unique<MagicPanel>(texts_or_fault(scene.context().translations, "MagicPanel"));
        panel->possible_spells = MagicPanel::load_catalogue(*records);
        panel->game_manager = panel_state.get();
        panel->rng = scene.context().rng;
        const ServiceRef<BattleStageInterface> stage(dynamic_cast<engine::Object*>(scene.stage()),
                                                     scene.stage());
        panel->spell_lesson = [stage] {
            if (BattleStageInterface* s = stage.get()) s->explain_spells();
        };
        return panel;
    };
}

void GameServices::connect_battle_achievements(BattleMakers& battle) {
    // Every battle tracks the game's achievements (the maps' quests among them): an unlock goes to the
    // profile, the toasts over the HUD, the store client, the battle's unlock rows and its loot, which
    // drops the skill-gem reward at the scene's gem marker. The records are read at the first battle.
    auto achievement_records = std::make_shared<std::optional<std::vector<engine::Ref<Achievement>>>>();
    const engine::WeakRef<GameManager> achievement_state(game_manager_.get());
    const engine::WeakRef<SteamManager> achievement_store(steam_manager_);
    battle.make_achievements = [achievement_records, achievement_state, achievement_store,
                                records = records_](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        if (!achievement_records->has_value())
            *achievement_records = AchievementTracker::game_records(*records);
        auto tracker = std::make_unique<AchievementTracker>();
        tracker->achievements = **achievement_records;
        tracker->set_game_manager(achievement_state.get());
        tracker->set_steam_manager(achievement_store.get());
        tracker->char_manager = scene.director();
        const ServiceRef<LootManagerInterface> loot = scene.stage()->loot_manager();
        tracker->loot = ServiceRef<LootInterface>(loot.object(), loot.get());
        tracker->toasts = scene.hud()->toasts();
        tracker->gem_marker = scene.gem_marker();
        return tracker;
    };
}

void GameServices::connect_battle_end(BattleMakers& battle) {
    // Battles report their statistics and the daily score to the game's store client.
    auto store = std::make_shared<SteamBattleStore>(steam_manager_);
    battle.store = [store]() -> BattleStoreInterface* { return store.get(); };
    // Every battle ends on the statistics screen, with the adventure's run totals in an adventure;
    // leaving it leads on to the route screen or the main menu through the screen fade.
    battle.make_results = [screens = screen_services()](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        auto results = std::make_unique<BattleResults>();
        results->services = screens;
        results->director = ServiceRef<BattleDirectorInterface>(scene.director());
        const engine::WeakRef<CharacterManager> director(scene.director());
        results->adventure = [director]() -> AdventureBattleInterface* {
            CharacterManager* d = director.get();
            return d != nullptr ? d->services().adventure : nullptr;
        };
        return results;
    };
}

void GameServices::connect_battle_adventure(BattleMakers& battle, engine::SceneTree& tree) {
    // A battle met on the strategy map fights with the map's run as its adventure, and its end leads
    // back to the map after a won battle; a lost one ends the map's run at the main menu. The battles
    // of an adventure route work on the route's run state; other battles keep their own record. The
    // taverns of an adventure take the route's state too.
    const engine::WeakRef<AdventureManager> run(adventure_manager_);
    const engine::WeakRef<GameManager> mode_of(game_manager_.get());
    const std::shared_ptr<StrategyMapState> map_state = strategy_map_;
    // A battle entered on the node map fights with the node map's run the same way, and leads back to
    // its chart; a lost one ends that run.
    const std::shared_ptr<NodeMapState> node_state = node_map_;
    engine::SceneTree* battle_tree = &tree;
    battle.adventure = [map_state, node_state, battle_tree, run, mode_of]() -> AdventureBattleInterface* {
        if (AdventureBattleInterface* node_battle = node_state->take_battle(battle_tree->get_frame()))
            return node_battle;
        if (AdventureBattleInterface* map_run = map_state->take_battle(battle_tree->get_frame()))
            return map_run;
        GameManager* g = mode_of.get();
        AdventureManager* a = run.get();
        return g != nullptr && a != nullptr && g->run().game_mode == GameManager::ADVENTURE ? a : nullptr;
    };
    // Drops and collected loot read the adventure service's wave count and add to its loot.
    battle.adventure_loot = [run]() -> AdventureLootInterface* { return run.get(); };
    const engine::WeakRef<FadeManager> fade(fade_manager_);
    const engine::WeakRef<GameManager> run_state(game_manager_.get());
    battle.fade_to_scene = [fade, map_state, node_state, run_state, run](std::string_view path) {
        // A party that set out from the base comes back there after a battle of its route.
        if (AdventureManager* a = run.get(); a != nullptr && a->run.set_out_from_base) {
            if (path == GameManager::TRAVERSE_SCENE)
                path = BaseScreen::PATH;
            else
                a->run.set_out_from_base = false;
        }
        if (node_state->map_battle_running()) {
            node_state->end_map_battle();
            if (path == GameManager::TRAVERSE_SCENE)
                path = GameMap::PATH;
            else
                node_state->reset();
        } else if (map_state->map_battle_running()) {
            map_state->end_map_battle();
            if (path == GameManager::TRAVERSE_SCENE) {
                path = StrategyMap::PATH;
            } else {
                map_state->reset();
                if (GameManager* g = run_state.get()) g->run().current_map_data = engine::Variant();
            }
        }
        if (FadeManager* f = fade.get()) f->fade_to_scene(path);
    };
}

ScreenServices GameServices::screen_services() const {
    ScreenServices services{game_manager_, audio_manager_, steam_manager_, fade_manager_,
                            file_manager_, records_,       translations_};
    services.textures = textures_;
    return services;
}

void GameServices::register_screens(engine::SceneRegistry& scenes) {
    // Each time the main menu opens, every class the hero-unlock table shows as earned joins the
    // glossary.
    StatsScreen::register_scene(scenes, screen_services());
    MainMenu::Collaborators menu;
    menu.services = screen_services();
    menu.check_glossary_unlocks = [](GameManager& gm) {
        for (const HeroUnlockTable::Row& row : HeroUnlockTable::ROWS)
            if (HeroUnlockTable::holds(row, gm.progress().achievements, gm.progress().skill_tags))
                gm.unlock_glossary(row.char_name);
    };
    menu.saves = save_system_.get();
    menu.strategy_map = strategy_map_;
    menu.developer_entry = options_.developer_entry;
    scenes.register_scene(std::string(GameManager::MAIN_MENU_SCENE), [menu, shown = main_menu_] {
        auto made = std::make_unique<MainMenu>(menu);
        *shown = engine::WeakRef<MainMenu>(made.get());
        return made;
    });
    const ScreenServices services = screen_services();
    scenes.register_scene(std::string(PartyScreen::PATH),
                          [services] { return std::make_unique<PartyScreen>(services); });
    const engine::WeakRef<AudioManager> audio(audio_manager_);
    scenes.register_scene(StorePagePrompt::PATH, [audio, services] {
        return std::make_unique<StorePagePrompt>(audio, services.translations_for("StorePagePrompt"));
    });
    scenes.register_scene(SkillScreen::PATH, [services] { return SkillScreen::create(services); });
    // The settings and clarity windows, on their own or opened from the pause menu.
    scenes.register_scene(SettingsMenu::PATH,
                          [services] { return std::make_unique<SettingsMenu>(services); });
    scenes.register_scene(ClarityMenu::PATH, [services] { return std::make_unique<ClarityMenu>(services); });
    // The credits, on their own (the main menu opens its own), with the game's texts.
    scenes.register_scene(CreditsScreen::PATH, [services] {
        return std::make_unique<CreditsScreen>(services.translations_for("CreditsScreen"));
    });
    const engine::WeakRef<GameManager> paused_game(game_manager_.get());
    scenes.register_scene(PauseMenu::PATH, [services, paused_game] {
        auto menu = std::make_unique<PauseMenu>(services.translations_for("PauseMenu"));
        menu->set_game_manager(paused_game.get());
        menu->settings_services = services;
        return menu;
    });
    // The glossary, a hero's character sheet, the combat-log viewer and the battle stage on its own read
    // the game state.
    const engine::WeakRef<GameManager> game_state(game_manager_.get());
    scenes.register_scene(Glossary::PATH, [game_state, services] {
        std::unique_ptr<Glossary> glossary = Glossary::create(services.translations_for("Glossary"));
        glossary->set_game_manager(game_state.get());
        return glossary;
    });
    scenes.register_scene(CharacterSheet::PATH, [game_state, services] {
        std::unique_ptr<CharacterSheet> sheet =
            CharacterSheet::create(services.translations_for("CharacterSheet"));
        sheet->set_game_manager(game_state.get());
        return sheet;
    });
    scenes.register_scene(DamageHistory::PATH, [game_state, services] {
        std::unique_ptr<DamageHistory> viewer =
            DamageHistory::create(services.translations_for("DamageHistory"));
        viewer->numbers = GameManager::number_style_of(game_state.get());
        return viewer;
    });
    scenes.register_scene(BattleStage::PATH, [game_state] {
        auto stage = std::make_unique<BattleStage>();
        stage->set_game_manager(game_state.get());
        return stage;
    });
    const TraverseScreen::Collaborators route = route_collaborators();
    scenes.register_scene(std::string(TraverseScreen::PATH),
                          [route] { return std::make_unique<TraverseScreen>(route); });
    register_strategy_map(scenes);
    register_node_map(scenes);
    register_base(scenes);
    register_developer_screens(scenes);
}

TraverseScreen::Collaborators GameServices::route_collaborators() const {
    // The route screen works on the run's state with its own item manager, under the run's HUD (made
    // there when the run has none yet), and its cards lead into battle through the screen fade.
    TraverseScreen::Collaborators route;
    route.services = screen_services();
    route.adventure = adventure_manager_;
    const engine::WeakRef<AdventureManager> run(adventure_manager_);
    const engine::WeakRef<GameManager> state(game_manager_.get());
    route.run_hud =
        run_hud_maker(run_hud_, game_manager_.get(), audio_manager_.get(), textures_, translations_);
    route.make_item_manager = run_items_maker(run, state, records_);
    const engine::WeakRef<FadeManager> fade(fade_manager_);
    route.fade_to_scene = [fade](std::string_view path) {
        if (FadeManager* f = fade.get()) f->fade_to_scene(path);
    };
    return route;
}

void GameServices::register_base(engine::SceneRegistry& scenes) {
    BaseScreen::Collaborators base;
    const engine::WeakRef<AdventureManager> run(adventure_manager_);
    const engine::WeakRef<GameManager> state(game_manager_.get());
    base.services = screen_services();
    base.adventure = adventure_manager_;
    base.run_hud =
        run_hud_maker(run_hud_, game_manager_.get(), audio_manager_.get(), textures_, translations_);
    base.make_item_manager = run_items_maker(run, state, records_);
    base.make_reward_screen = [run, services = base.services](std::function<void()> done) {
        return reward_layer(run.get(), services, "the base's reward screen", [done](int64_t) {
            if (done) done();
        });
    };
    // Opened with no run going (a developer's entry), the base resumes the saved adventure, or begins a
    // new run as the party screen does: the starting party, the adventure's coins and three blueprints.
    const engine::WeakRef<FileManager> files(file_manager_);
    const std::function<engine::Array()> starting_party = starting_party_of(game_manager_.get());
    base.begin_run = [run, state, files, starting_party] {
        AdventureManager* a = run.get();
        GameManager* g = state.get();
        FileManager* f = files.get();
        if (a == nullptr || g == nullptr) return;
        g->run().game_mode = GameManager::ADVENTURE;
        if (f != nullptr && f->has_adventure_data() && a->load_adventure(f->load_adventure_data())) return;
        g->restart_game();
        g->run().game_mode = GameManager::ADVENTURE;
        g->set_coin_balance(engine::Variant(PartyScreen::ADVENTURE_COINS));
        g->run().difficulty_mod = 1.0;
        g->run().party_array = starting_party();
        for (int i = 0; i < 3; ++i)
            a->random_building_unlock();
        a->mark_just_started();
    };
    const TraverseScreen::Collaborators route = route_collaborators();
    base.make_route = [route] { return std::make_unique<TraverseScreen>(route); };
    // The hub's buildings, in the route's order, with the castle apart; the tavern's base classes.
    register_with_content<BaseScreen>(
        scenes, {BaseScreen::PATH, BaseScreen::SHORT_PATH}, std::move(base),
        [loader = records_](BaseScreen::Collaborators& content) {
            RecordLoader& records = *loader;
            for (const std::string& path : records.list_records(TraverseScreen::BUILDINGS_FOLDER, false)) {
                engine::Ref<AdventureBuilding> record = records.load<AdventureBuilding>(path);
                if (!record) continue;
                if (record->unlock_tag == BuildingScene::CASTLE_TAG)
                    content.castle = record;
                else
                    content.adventure_building_resources.push_back(record);
            }
            if (!content.castle) engine::push_error("No base building record carries the castle's tag");
            for (const char* path : TraverseScreen::BASE_ALLOWED_HEROES)
                if (engine::Ref<CharClass> cls = records.load<CharClass>(path))
                    content.base_allowed_heroes.push_back(cls);
        });
}

void GameServices::register_node_map(engine::SceneRegistry& scenes) {
    GameMap::Collaborators map;
    map.services = screen_services();
    map.state = node_map_;
    map.run_hud =
        run_hud_maker(run_hud_, game_manager_.get(), audio_manager_.get(), textures_, translations_);
    map.starting_party = starting_party_of(game_manager_.get());
    // Back from a battle the adventure's reward screen pays out the loot the battle dropped into the
    // adventure's tiers; the rations it reports show on the chart's counter.
    const engine::WeakRef<AdventureManager> run(adventure_manager_);
    const engine::WeakRef<GameManager> party_state(game_manager_.get());
    map.make_reward_screen = [run, services = map.services](std::function<void(int64_t)> done) {
        return reward_layer(run.get(), services, "the node map's reward screen", std::move(done));
    };
    const engine::WeakRef<FadeManager> fade(fade_manager_);
    map.fade_to_scene = [fade](std::string_view path) {
        if (FadeManager* f = fade.get()) f->fade_to_scene(path);
    };
    register_with_content<GameMap>(
        scenes, {GameMap::PATH, GameMap::SHORT_PATH}, std::move(map),
        [loader = records_](GameMap::Collaborators& content) {
            // The events: every dialogue file of the events folder, checked against the hero classes the
            // game knows; a file with faults is reported whole and left out.
            Dialogue::Rules rules;
            for (std::string_view record : GameManager::HERO_RECORDS)
                rules.class_keys.push_back(GameManager::hero_class_key(record));
            std::vector<std::string> faults;
            content.event_list = Dialogue::load_folder(rules, faults);
            for (const std::string& fault : faults)
                engine::push_error("A node-map event was not loaded: " + fault);
            for (const engine::Ref<Dialogue>& event : content.event_list)
                content.event_images.push_back(event->picture());
            // The shops, each with the item records of its stock; an item that does not load is reported and
            // not offered.
            RecordLoader& records = *loader;
            for (const std::string& path : records.list_records(ItemShop::FOLDER, false)) {
                engine::Ref<ItemShop> shop = records.load<ItemShop>(path);
                if (!shop) continue;
                ShopStock stock{shop, {}};
                for (const std::string& item_path : shop->available_items) {
                    if (engine::Ref<ItemResource> item = records.load<ItemResource>(item_path))
                        stock.items.push_back(item);
                    else
                        engine::push_error("The shop " + path + " offers " + item_path +
                                           ", which is no item record");
                }
                content.shops.push_back(std::move(stock));
            }
        });
}

void GameServices::register_strategy_map(engine::SceneRegistry& scenes) {
    StrategyMap::Collaborators map;
    map.services = screen_services();
    map.state = strategy_map_;
    map.saves = save_system_.get();
    // Every building type a world can hold has its record; a missing one is reported here.
    RecordLoader& records = *records_;
    for (const std::string& path : records.list_records(Building::FOLDER, false))
        if (engine::Ref<Building> record = records.load<Building>(path))
            map.building_resources.push_back(record);
    for (int32_t type = 0; type < MapData::TILE_TYPE_COUNT; ++type) {
        if (!MapData::is_meta_type(type)) continue;
        const bool found =
            std::any_of(map.building_resources.begin(), map.building_resources.end(),
                        [type](const engine::Ref<Building>& r) { return r->associated_map_type == type; });
        if (!found) engine::push_error("No strategy-map building record for the tile type {}", type);
    }
    map.enemy_record = records.load<OverworldRoamer>(OverworldRoamer::DEFAULT_PATH);
    map.run_hud =
        run_hud_maker(run_hud_, game_manager_.get(), audio_manager_.get(), textures_, translations_);
    // A new world's party when the game state has none.
    map.starting_party = starting_party_of(game_manager_.get());
    const engine::WeakRef<GameManager> party_state(game_manager_.get());
    // A battle met on the map drops its loot into the adventure's tiers; back on the map the
    // adventure's after-battle reward screen pays it out, on a layer above the map's HUD, and closes
    // its layer as it leaves.
    const engine::WeakRef<AdventureManager> run(adventure_manager_);
    strategy_map_->set_run_loot([run] {
        AdventureManager* a = run.get();
        return a != nullptr ? a->current_loot() : engine::Array();
    });
    map.make_reward_screen = [run, services = map.services](std::function<void()> done) {
        return reward_layer(run.get(), services, "the strategy map's reward screen", [done](int64_t) {
            if (done) done();
        });
    };
    const engine::WeakRef<FadeManager> fade(fade_manager_);
    map.fade_to_scene = [fade](std::string_view path) {
        if (FadeManager* f = fade.get()) f->fade_to_scene(path);
    };
    for (std::string_view path : {StrategyMap::PATH, StrategyMap::SHORT_PATH})
        scenes.register_scene(std::string(path), [map] { return std::make_unique<StrategyMap>(map); });
}

void GameServices::connect_developer_tools(engine::SceneTree& tree) {
    const engine::WeakRef<GameManager> state(game_manager_.get());
    // Each battle on map -1 is the debug room: its overlay spawns from every class and item the game
    // has, and keeps its antihero team in a developer store written through the save service.
    auto store = std::make_shared<AntiheroStore>(file_manager_.get());
    battle_makers_->make_debug_room =
        [state, store, records = records_](BattleScene& scene) -> std::unique_ptr<engine::Node> {
        GameManager* g = state.get();
        if (g == nullptr) return nullptr;
        auto overlay = std::make_unique<DebugRoomOverlay>(DebugRoomOverlay::Collaborators{
            g, scene.director(), scene.item_manager(), store, scene.context().translations});
        if (g->classes().enemy_resources.empty())
            g->classes().enemy_resources = g->load_mob_resources({}, GameManager::MOBS_FOLDER);
        if (g->classes().boss_resources.empty())
            g->classes().boss_resources = g->load_mob_resources({}, GameManager::BOSSES_FOLDER);
        overlay->possible_heroes = g->classes().hero_resources;
        overlay->possible_enemies = g->classes().enemy_resources;
        overlay->possible_bosses = g->classes().boss_resources;
        overlay->possible_items = load_item_records(*records);
        return overlay;
    };
    // The frame-rate overlay over every screen, above everything, paused or not.
    if (options_.perf_overlay) {
        auto* layer = tree.get_root()->create_child<engine::CanvasLayer>("PerformanceLayer");
        layer->set_layer(PERFORMANCE_LAYER);
        layer->set_process_mode(engine::Node::PROCESS_MODE_ALWAYS);
        auto* details = layer->create_child<PerformanceDetails>();
        // At the right edge, above the row of controls some screens keep along the bottom.
        details->set_position(engine::Vector2(480.0f - PerformanceDetails::WIDTH - 2.0f,
                                              270.0f - details->get_size().y - 30.0f));
    }
}

void GameServices::register_developer_screens(engine::SceneRegistry& scenes) {
    // The bench combines the game's whole hero list; the trailer shows its heroes, mobs and items.
    const engine::WeakRef<GameManager> state(game_manager_.get());
    const auto heroes = [state] {
        GameManager* g = state.get();
        return g != nullptr ? g->classes().hero_resources : std::vector<engine::Ref<CharClass>>();
    };
    const CombinationBench::Collaborators bench{heroes, ascensions_, records_, translations_};
    for (std::string_view path : {CombinationBench::PATH, CombinationBench::SHORT_NAME})
        scenes.register_scene(std::string(path),
                              [bench] { return std::make_unique<CombinationBench>(bench); });
    const TrailerScene::Collaborators trailer{options_.trailer_sequence,
                                              [records = records_] { return load_item_records(*records); },
                                              heroes,
                                              [state] {
                                                  GameManager* g = state.get();
                                                  if (g == nullptr)
                                                      return std::vector<engine::Ref<CharClass>>();
                                                  if (g->classes().enemy_resources.empty())
                                                      g->classes().enemy_resources =
                                                          g->load_mob_resources({}, GameManager::MOBS_FOLDER);
                                                  return g->classes().enemy_resources;
                                              },
                                              ascensions_,
                                              records_};
    for (std::string_view path : {TrailerScene::PATH, TrailerScene::SHORT_NAME})
        scenes.register_scene(std::string(path),
                              [trailer] { return std::make_unique<TrailerScene>(trailer); });
}

HUD* GameServices::run_hud() const {
    return run_hud_->get();
}

FileManager* GameServices::file_manager() const {
    return file_manager_.get();
}
GameManager* GameServices::game_manager() const {
    return game_manager_.get();
}
AudioManager* GameServices::audio_manager() const {
    return audio_manager_.get();
}
SteamManager* GameServices::steam_manager() const {
    return steam_manager_.get();
}
FadeManager* GameServices::fade_manager() const {
    return fade_manager_.get();
}
AdventureManager* GameServices::adventure_manager() const {
    return adventure_manager_.get();
}
AbilityManager* GameServices::ability_manager() const {
    return ability_manager_.get();
}
BattleCensus* GameServices::census() const {
    return census_.get();
}

} // namespace game
