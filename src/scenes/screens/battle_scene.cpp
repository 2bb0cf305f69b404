#include "scenes/screens/battle_scene.h"
#include "resources/tree_servers.h"
#include "scenes/screens/ascension_screen.h"

#include "engine/nodes2d/canvas_layer.h"
#include "interfaces/character_sheet_interface.h"
#include "scenes/characters/hero.h"

#include <type_traits>

#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/status_row_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/connection_faults.h"
#include "scenes/managers/achievement_tracker.h"
#include "scenes/managers/battle_units.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/mob_manager.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/cursor_glow.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/zone_manager.h"
#include "services/game_manager.h"

namespace game {

namespace {

// The adventure loot of a battle made without the game's adventure service: the waves are those of the
// run state the battle plays, and the loot it collects is kept here for the battle.
class PlainAdventureLoot : public AdventureLootInterface {
public:
    explicit PlainAdventureLoot(AdventureBattleInterface* const* run) : run_(run) {
        for (size_t i = 0; i < LOOT_SIZES; ++i)
            loot_.push_back(int64_t{0});
    }
    int64_t wave_count() const override { return *run_ != nullptr ? (*run_)->wave_count() : 0; }
    engine::Array current_loot() const override { return loot_; }

private:
    static constexpr size_t LOOT_SIZES = 6;
    // The scene's run state in use, which a set_adventure may change after the record is made.
    AdventureBattleInterface* const* run_;
    engine::Array loot_;
};

} // namespace

BattleScene::BattleScene(std::shared_ptr<const Makers> makers)
    : engine::Node2D("battle_scene"), makers_(makers ? std::move(makers) : std::make_shared<const Makers>()),
      hud_(std::make_unique<NullBattleHud>()), items_(std::make_unique<NullItemManager>()),
      stage_(std::make_unique<NullBattleStage>()), adventure_(std::make_unique<AdventureBattleState>()),
      results_(std::make_unique<NullBattleResults>()), store_(std::make_unique<NullBattleStore>()),
      spells_(std::make_unique<NullSpellPanel>()), idol_choice_(std::make_unique<NullIdolChoice>()) {
    hud_in_use_ = hud_.get();
    hud_->open_character_sheet = [this](Hero* unit) { open_character_sheet(unit); };
    items_in_use_ = items_.get();
    stage_in_use_ = stage_.get();
    adventure_in_use_ = adventure_.get();
    plain_loot_ = std::make_unique<PlainAdventureLoot>(&adventure_in_use_);
    results_in_use_ = results_.get();
    store_in_use_ = store_.get();
    spells_in_use_ = spells_.get();
    idol_choice_in_use_ = idol_choice_.get();
    context_.game = makers_->game ? makers_->game() : nullptr;
    context_.audio = makers_->audio ? makers_->audio() : nullptr;
    context_.abilities = makers_->abilities ? makers_->abilities() : nullptr;
    context_.rng = makers_->rng.get();
    context_.records = makers_->records.get();
    context_.textures = makers_->textures;
    context_.translations = makers_->translations;
    difficulty_ = create_child<DifficultyManager>(context_.game, context_.rng, context_.records);
    difficulty_->prepare_content();
    auto* hero_holder = create_child<engine::Node2D>("HeroHolder");
    mob_manager_ = create_child<MobManager>();
    director_ = create_child<CharacterManager>();
    director_->hero_holder = hero_holder;
    director_->idols().set_boss_rewards({IDOL_REWARDS.begin(), IDOL_REWARDS.end()});
    build_spawn_points();
    build_follow_up_grounds();
    // An achievement's skill gems fall over the middle of the party's side.
    gem_marker_ = create_child<engine::Node2D>("AchievementGems");
    gem_marker_->set_position(GEM_MARKER_AT);
    gem_marker_->add_to_group(engine::StringName(AchievementTracker::GEM_MARKER_GROUP));
    // The pointer's glow of the "cursor_size" setting.
    create_child<CursorGlow>(context_.game);
    install_services();
    wire_director();
    // A battle of the game's services starts with every member of its context filled.
    if (makers_->make_stage)
        for (std::string_view what : context_.missing())
            ConnectionFaults::missing(what, "the battle scene's context");
}

void BattleScene::install_services() {
    const Makers& p = *makers_;
    // The run state first: the item bar's maker reads the run's items from it.
    if (p.adventure) {
        if (AdventureBattleInterface* adventure = p.adventure()) adventure_in_use_ = adventure;
    }
    auto add =
        [this](const std::function<std::unique_ptr<engine::Node>(BattleScene&)>& factory) -> engine::Node* {
        if (!factory) return nullptr;
        std::unique_ptr<engine::Node> node = factory(*this);
        return node != nullptr ? add_child(std::move(node)) : nullptr;
    };
    auto use = [](engine::Node* node, auto*& slot) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        if (auto* service = dynamic_cast<T*>(node)) slot = service;
    };
    for (const auto* factory : {&p.make_stage, &p.make_hud, &p.make_item_manager, &p.make_results,
                                &p.make_effects, &p.make_spell_panel, &p.make_idol_choice}) {
        engine::Node* node = add(*factory);
        if (node == nullptr) continue;
        use(node, stage_in_use_);
        use(node, hud_in_use_);
        use(node, items_in_use_);
        use(node, results_in_use_);
        use(node, effects_in_use_);
        use(node, spells_in_use_);
        use(node, idol_choice_in_use_);
    }
    achievements_ = dynamic_cast<AchievementTracker*>(add(p.make_achievements));
    if (context_.game != nullptr && context_.game->run().current_map == DEBUG_ROOM_MAP)
        add(p.make_debug_room);
    if (p.store) {
        if (BattleStoreInterface* store = p.store()) store_in_use_ = store;
    }
    // With the game's services plugged in, a battle that kept a stand-in lost a real one.
    if (!p.make_stage) return;
    const std::pair<bool, const char*> kept[] = {{stage_in_use_ == stage_.get(), "battle stage"},
                                                 {hud_in_use_ == hud_.get(), "battle HUD"},
                                                 {items_in_use_ == items_.get(), "item bar"},
                                                 {results_in_use_ == results_.get(), "statistics screen"},
                                                 {spells_in_use_ == spells_.get(), "spell panel"},
                                                 {idol_choice_in_use_ == idol_choice_.get(), "idol choice"},
                                                 {store_in_use_ == store_.get(), "store client"},
                                                 {effects_in_use_ == nullptr, "battle effects"}};
    for (const auto& [stand_in, what] : kept)
        if (stand_in) ConnectionFaults::stand_in(what, "the battle scene");
    if (achievements_ == nullptr) ConnectionFaults::missing("achievement tracker", "the battle scene");
}

BattleScene::~BattleScene() = default;

void BattleScene::open_character_sheet(Hero* unit) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr || unit == nullptr) return;
    std::unique_ptr<engine::Node> node =
        tree->get_scene_registry().instantiate(CharacterSheetInterface::PATH);
    auto* sheet = dynamic_cast<CharacterSheetInterface*>(node.get());
    if (sheet == nullptr) return;
    sheet->set_hero_node(unit);
    const engine::WeakRef<Hero> hero(unit);
    sheet->sheet_closed.connect(this, [hero] {
        if (Hero* h = hero.get()) h->sheet_closed();
    });
    auto* layer = get_node_as<engine::CanvasLayer>("SheetLayer");
    if (layer == nullptr) {
        layer = create_child<engine::CanvasLayer>("SheetLayer");
        layer->set_layer(SHEET_LAYER);
    }
    layer->add_child(std::move(node));
}

void BattleScene::register_scene(engine::SceneRegistry& registry, std::shared_ptr<const Makers> makers) {
    registry.register_scene(PATH, [makers] { return std::make_unique<BattleScene>(makers); });
}

namespace {

// The field's points are laid out over y 40..220 and then fitted into the part of the view where
// spells may be placed (below the top band of 100) and above the bottom controls: y 108..236.
float field_y(float y) {
    constexpr float FROM_TOP = 40.0f, FROM_BOTTOM = 220.0f, TO_TOP = 108.0f, TO_BOTTOM = 236.0f;
    return TO_TOP + (y - FROM_TOP) * (TO_BOTTOM - TO_TOP) / (FROM_BOTTOM - FROM_TOP);
}

} // namespace

engine::Vector2 BattleScene::hero_spot(int64_t row, int64_t index) {
    // Each row is five lanes from top to bottom and five lines from the middle of the field back to
    // the edge, every other line half a lane lower: no two heroes share a place, and every figure
    // stands clear of the field's edge.
    const int64_t lane = index % HERO_LANES, line = (index / HERO_LANES) % HERO_LANES;
    const float x = (row == 0 ? BACK_ROW_X : FRONT_ROW_X) - HERO_LINE_STEP * static_cast<float>(line);
    const float y = field_y(60.0f + 32.0f * static_cast<float>(lane)) + (line % 2 == 1 ? HERO_STAGGER : 0.0f);
    return engine::Vector2(x, y);
}

void BattleScene::build_spawn_points() {
    // Hero rows stand left, mobs right; summons a step in front of their hero's point.
    struct Holder {
        const char* name;
        int64_t count;
        float x, y, dx, dy;
        int columns;
    };
    const Holder holders[8] = {
        {"HeroBackPoints", HERO_POINTS_PER_ROW, 0, 0, 0, 0, 0},
        {"HeroFrontPoints", HERO_POINTS_PER_ROW, 0, 0, 0, 0, 0},
        {"MobPoints1", MOB_POINTS_FIRST, 300, 50, 14, 10, 5},
        {"MobPoints2", MOB_POINTS_SECOND, 370, 50, 14, 10, 5},
        {"MobPointsExtra", MOB_POINTS_EXTRA, 440, 50, 8, 10, 4},
        {"HordePoints", HORDE_POINTS, 260, 40, 12, 9, 5},
        {"SummonBackPoints", HERO_POINTS_PER_ROW, 0, 0, 0, 0, 0},
        {"SummonFrontPoints", HERO_POINTS_PER_ROW, 0, 0, 0, 0, 0},
    };
    for (int i = 0; i < 8; ++i) {
        const Holder& h = holders[i];
        auto* holder = create_child<engine::Node2D>(h.name);
        for (int64_t k = 0; k < h.count; ++k) {
            auto* p = holder->create_child<SpawnNode>(std::to_string(k));
            if (h.columns == 0) {
                // Hero and summon points; a summon stands a step ahead of its hero, between the lines.
                const bool summon = i >= 6;
                const int64_t row = (i == 0 || i == 6) ? 0 : 1;
                p->set_position(hero_spot(row, k) + (summon ? SUMMON_STEP : engine::Vector2()));
                continue;
            }
            const int col = static_cast<int>(k % h.columns), line = static_cast<int>(k / h.columns);
            p->set_position(engine::Vector2(h.x + h.dx * static_cast<float>(line) + 3.0f * col,
                                            field_y(h.y + h.dy * static_cast<float>(col) * 4.0f + line)));
        }
        director_->spawn_point_nodes[static_cast<size_t>(i)] = holder;
    }
    director_->final_boss_spawn = engine::Vector2(380.0f, field_y(120.0f));
    auto* bosses = create_child<engine::Node2D>("BossPoints");
    for (int64_t k = 0; k < BOSS_POINTS; ++k) {
        auto* p = bosses->create_child<SpawnNode>(std::to_string(k));
        // Boss point ids stay apart from every mob id.
        p->id = 1000 + k;
        p->set_position(engine::Vector2(400.0f - 20.0f * static_cast<float>(k % 3),
                                        field_y(90.0f + 40.0f * static_cast<float>(k / 3))));
        director_->boss_spawns.push_back(p);
    }
}

void BattleScene::build_follow_up_grounds() {
    // The zones the tag rules lay, with the spots random zones fall on over the mobs' half of the field,
    // and the dice table of the gamble effect.
    auto* zones = zones_ = create_child<ZoneManager>();
    // The zones run at the game's speed.
    zones->game_manager = context_.game;
    zones->rng = context_.rng;
    // A dense zone's cells and some more wait made, so a zone laid in a busy moment makes none.
    zones->keep_spare_cells(96);
    auto* markers = create_child<engine::Node2D>("ZoneMarkers");
    for (int64_t k = 0; k < ZONE_MARKERS; ++k) {
        auto* m = markers->create_child<engine::Node2D>("Marker" + std::to_string(k));
        m->set_position(engine::Vector2(260.0f + 60.0f * static_cast<float>(k % 4),
                                        field_y(70.0f + 50.0f * static_cast<float>(k / 4))));
        zones->add_marker(m);
    }
    dice_ = create_child<DiceHolder>();
    dice_->set_audio(context_.audio);
    dice_->set_game_state(context_.game);
    dice_->set_random(context_.rng);
}

namespace {

// The interface a service also offers, held weakly through the node behind it (empty when the service
// is not a node or does not offer it).
template <class I, class S> ServiceRef<I> also_offered(S* service) {
    auto* object = dynamic_cast<engine::Object*>(service);
    return ServiceRef<I>(object, dynamic_cast<I*>(service));
}

} // namespace

void BattleScene::wire_director() {
    BattleContext s = director_->services();
    s.game = context_.game;
    s.audio = context_.audio;
    s.abilities = context_.abilities;
    s.rng = context_.rng;
    s.records = context_.records;
    s.textures = context_.textures;
    s.translations = context_.translations;
    s.director = director_;
    s.mob_manager = mob_manager_;
    s.hud = hud_in_use_;
    s.item_manager = items_in_use_;
    s.stage = stage_in_use_;
    s.adventure = adventure_in_use_;
    s.results = results_in_use_;
    s.store = store_in_use_;
    s.spells = spells_in_use_;
    s.idol_choice = idol_choice_in_use_;
    s.effects = effects_in_use_;
    s.difficulty = difficulty_;
    s.zones = zones_;
    s.dice_holder = dice_;
    s.loot_manager = stage_in_use_->loot_manager();
    if (makers_->make_tag_rules) s.make_tag_rules = makers_->make_tag_rules;
    s.special_scenes = makers_->special_scenes;
    // The game's adventure service when the makers have one (a null answer is a wiring fault the
    // context check reports), else the scene's plain record.
    s.adventure_loot = makers_->adventure_loot ? makers_->adventure_loot() : plain_loot_.get();
    if (makers_->fade_to_scene) s.fade_to_scene = makers_->fade_to_scene;
    s.make_hero = [] { return std::make_unique<BattleHero>(); };
    s.make_mob = [] { return std::make_unique<BattleMob>(); };
    s.play_music = [this](const std::string& m) { play(m); };
    s.transition_level = [this](int64_t map) { transition_level(map); };
    s.make_ascension_screen = [this]() -> std::unique_ptr<engine::Node> {
        std::unique_ptr<AscensionScreen> screen =
            AscensionScreen::create(texts_or_fault(context_.translations, "the battle's ascension screen"));
        screen->set_battle(context_.game, context_.audio, ServiceRef<AscensionHeroSpawner>(director_));
        return screen;
    };
    s.notifications = hud_in_use_->toasts().get();
    stage_in_use_->add_to_context(s);
    context_ = s;
    director_->set_services(std::move(s));
    stage_in_use_->set_context(&context_);
    // The pickups on the stage answer to the director, the HUD and the item bar.
    PickupServices pickups;
    pickups.director = ServiceRef<PickupDirectorInterface>(director_);
    pickups.hud = also_offered<PickupHudInterface>(hud_in_use_);
    pickups.items = also_offered<PickupItemsInterface>(items_in_use_);
    stage_in_use_->set_pickup_services(pickups);
    stage_in_use_->set_hud(
        ServiceRef<BattleHudInterface>(dynamic_cast<engine::Object*>(hud_in_use_), hud_in_use_));
    difficulty_->adventure = adventure_in_use_;
    mob_manager_->mob_scene = [] { return std::make_unique<BattleMob>(); };
    CharacterManager* d = director_;
    mob_manager_->prepare_mob = [d](Mob& mob) {
        mob.magic_clicked.connect(d, [d](Character* who) { d->target_magic_clicked(who); });
        mob.character_manager = d;
        mob.battle = d;
        if (d->services().make_tag_rules) mob.tag_manager = d->services().make_tag_rules(mob);
        mob.casting().set_battle_special_scenes(d->services().special_scenes);
        if (StatusRowInterface* row = mob.visuals().status_row())
            row->set_icon_stock(d->services().status_icons);
    };
}

void BattleScene::set_hud(BattleHudInterface* hud) {
    hud_in_use_ = hud != nullptr ? hud : hud_.get();
    wire_director();
}
void BattleScene::set_item_manager(ItemManagerInterface* items) {
    items_in_use_ = items != nullptr ? items : items_.get();
    wire_director();
}
void BattleScene::set_stage(BattleStageInterface* stage) {
    stage_in_use_ = stage != nullptr ? stage : stage_.get();
    wire_director();
}
void BattleScene::set_adventure(AdventureBattleInterface* adventure) {
    adventure_in_use_ = adventure != nullptr ? adventure : adventure_.get();
    wire_director();
}
void BattleScene::set_results(BattleResultsInterface* results) {
    results_in_use_ = results != nullptr ? results : results_.get();
    wire_director();
}

void BattleScene::set_spell_panel(SpellPanelInterface* spells) {
    spells_in_use_ = spells != nullptr ? spells : spells_.get();
    wire_director();
}

void BattleScene::set_store(BattleStoreInterface* store) {
    store_in_use_ = store != nullptr ? store : store_.get();
    wire_director();
}

void BattleScene::set_idol_choice(IdolChoiceInterface* idol_choice) {
    idol_choice_in_use_ = idol_choice != nullptr ? idol_choice : idol_choice_.get();
    wire_director();
}

void BattleScene::_enter_tree() {
    // The battle's logic runs in fixed steps of 1/60 s of game time, whatever the drawing rate; the
    // director sets how many of them make 1/60 s of engine time (the game speed).
    get_tree()->set_fixed_logic_step(true);
    GameManager* gm = context_.game;
    if (gm != nullptr) {
        gm->boss_beaten.connect(this, [this] { boss_beaten(); });
        hud_in_use_->entered_battle();
    }
    set_level();
    // Which languages battles are played in.
    store_in_use_->set_statistic("locale_" + get_tree()->translations().get_locale(), int64_t{1}, false);
}

void BattleScene::_exit_tree() {
    if (get_tree() != nullptr) {
        get_tree()->set_fixed_logic_step(false);
        get_tree()->set_logic_rate(1.0);
    }
}

std::string BattleScene::music_of(int64_t map, bool final_battle) {
    switch (map) {
        case -1:
            return "Debug Theme";
        case 1:
        case 7:
            return "Forest Theme";
        case 2:
        case 8:
            return "Canyon Theme";
        case 3:
        case 9:
            return "Cave Theme";
        case 4:
        case 10:
            return "Temple Theme";
        case 5:
            return final_battle ? "Fortress Theme" : "Burning Fortress";
        case 11:
            return "Burning Fortress";
        default:
            return "Forest Theme";
    }
}

void BattleScene::play(const std::string& music) {
    music_ = music;
    if (GameManager* gm = context_.game) gm->session().current_music = music;
    if (AudioManagerInterface* audio = context_.audio) audio->play_music(music);
}

void BattleScene::set_level() {
    const GameManager* gm = context_.game;
    const int64_t map = gm != nullptr ? gm->run().current_map : 1;
    stage_in_use_->set_background(map);
    play(music_of(map, gm != nullptr && gm->run().final_battle));
}

void BattleScene::transition_level(int64_t target_map) {
    GameManager* gm = context_.game;
    if (gm != nullptr) gm->run().current_map = target_map;
    play(music_of(target_map, gm != nullptr && gm->run().final_battle));
}

void BattleScene::boss_beaten() {
    const GameManager* gm = context_.game;
    if (gm != nullptr && gm->battle().active_final_boss) return;
    set_level();
}

} // namespace game
