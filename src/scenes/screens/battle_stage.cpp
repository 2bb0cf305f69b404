/*
 * Builds the field a battle is drawn on and passes outside services on to its child nodes. The
 * constructor makes the children except the lesson overlay and its timer, which init_tutorial
 * makes once, on entering the tree or at the first call of lessons(). The setters for game state
 * and director also reach the overlay when it already exists, so they work before and after that
 * moment. The pickups' services arrive from several sides, gather in pickup_services_ and are
 * handed to the loot again after each change. A lesson's start and end both run through
 * tutorial_triggered, which sets the battle's speed, the dimming and the timer.
 */
#include "scenes/screens/battle_stage.h"

#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/timer.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/battle_context.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/managers/text_manager.h"
#include "scenes/managers/tutorial_manager.h"
#include "scenes/objects/battle_background.h"
#include "scenes/objects/battle_camera.h"
#include "scenes/objects/battle_input.h"
#include "scenes/objects/faded_rect.h"
#include "scenes/objects/game_speed_control.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/objects/status_icon.h"
#include "scenes/screens/battle_figures.h"
#include "services/game_manager.h"

namespace game {

BattleStage::BattleStage(std::string name) : engine::Node2D(std::move(name)) {
    background_ = create_child<BattleBackground>();
    figures_ = create_child<BattleFigures>();
    effects_ = create_child<EffectManager>();
    loot_ = create_child<LootManager>();
    texts_ = create_child<TextManager>();
    status_icons_ = engine::make_ref<StatusIconStock>();
    faded_rect_ = create_child<FadedRect>();
    camera_ = create_child<BattleCamera>();
    // The middle of the 480 by 270 canvas: 480 / 2 = 240 and 270 / 2 = 135.
    camera_->set_position(engine::Vector2(240.0f, 135.0f));
    input_ = create_child<BattleInput>();
    controls_ = create_child<engine::CanvasLayer>("StageControls");
    controls_->set_layer(5);
    speed_ = controls_->create_child<GameSpeedControl>();
    // This first hand-over holds just the floating texts; the lessons, HUD, items, audio and store
    // follow through later calls.
    hand_pickup_services();
}

// Asking again gives the same lessons, as init_tutorial returns at once when they exist. An early
// call builds them with the game state and director known so far; later setters still reach them
// through tutorial_manager_.
ServiceRef<PickupTutorialInterface> BattleStage::lessons() {
    // The lessons are made as the stage enters the tree.
    init_tutorial();
    return ServiceRef<PickupTutorialInterface>(tutorial_manager_);
}

ServiceRef<LootManagerInterface> BattleStage::loot_manager() {
    return ServiceRef<LootManagerInterface>(loot_);
}

// Takes over three fields one by one. Assigning the whole struct would overwrite the texts,
// lessons, audio and store that the stage and set_context put there.
void BattleStage::set_pickup_services(const PickupServices& services) {
    pickup_services_.director = services.director;
    pickup_services_.hud = services.hud;
    pickup_services_.items = services.items;
    hand_pickup_services();
}

// The links to the former HUD go first, so a replaced HUD no longer switches the hiring view. A
// null HUD leaves both links cut.
void BattleStage::set_hud(ServiceRef<BattleHudInterface> hud) {
    tavern_opened_.disconnect();
    tavern_closed_.disconnect();
    // While the player hires, the field shows the free hero spots.
    if (BattleHudInterface* over = hud.get()) {
        tavern_opened_ = over->tavern_opened.connect(this, [this] { figures_->set_hiring(true); });
        tavern_closed_ = over->tavern_closed.connect(this, [this] { figures_->set_hiring(false); });
    }
    // Moved last, because the lines above still read hud.
    texts_->hud = std::move(hud);
}

void BattleStage::add_to_context(BattleContext& context) {
    context.texts = texts_;
    context.camera = camera_;
    context.pointer_picker = input_;
    context.status_icons = status_icons_.get();
}

// A null context changes nothing, so the services of an earlier one stay in use. The audio and
// store for the pickups go through pickup_services_ and need the hand-over at the end to reach the
// loot.
void BattleStage::set_context(const BattleContext* context) {
    if (context == nullptr) return;
    set_game_manager(context->game);
    background_->audio = context->audio;
    if (speed_ != nullptr) speed_->audio = context->audio;
    loot_->store = context->store;
    loot_->set_random(context->rng);
    effects_->audio = context->audio;
    effects_->zones = context->zones;
    effects_->rng = context->rng;
    pickup_services_.audio = context->audio;
    pickup_services_.store = context->store;
    hand_pickup_services();
}

// The flag is set before the trigger, so that the lessons see it in the same call. Before the
// overlay exists the call is dropped and not remembered.
void BattleStage::explain_spells() {
    if (tutorial_manager_ == nullptr) return;
    tutorial_manager_->has_magic = true;
    tutorial_manager_->trigger_tutorial();
}

// The tutorial entry stays unset until init_tutorial has made the lessons, which is why that
// method calls this one again.
void BattleStage::hand_pickup_services() {
    pickup_services_.texts = ServiceRef<FloatingTextInterface>(texts_);
    if (tutorial_manager_ != nullptr)
        pickup_services_.tutorial = ServiceRef<PickupTutorialInterface>(tutorial_manager_);
    loot_->set_pickup_services(pickup_services_);
}

// The HUD and the game manager are not owned here. Their callbacks capture this stage and use its
// child pointers, so the links must be cut before the stage goes.
BattleStage::~BattleStage() {
    speed_changed_.disconnect();
    tavern_opened_.disconnect();
    tavern_closed_.disconnect();
}

void BattleStage::register_scene(engine::SceneRegistry& registry) {
    registry.register_scene(PATH, [] { return std::make_unique<BattleStage>(); });
}

void BattleStage::_enter_tree() {
    engine::Node2D::_enter_tree();
    handed_game_manager(game_manager_, "BattleStage");
    init_tutorial();
    // Switches on the frame-by-frame making ahead, which _process switches off again when its work
    // is done.
    set_process(true);
}

void BattleStage::_process(double /*delta*/) {
    // Both steps run before either result is tested. Written straight into the condition below,
    // the effects would wait until the icons were finished.
    const bool icons_left = status_icons_->fill_some(StatusIconStock::ICONS_PER_FRAME);
    const bool effects_left = effects_->make_some_ahead(EffectManager::EFFECTS_PER_FRAME);
    if (!icons_left && !effects_left) set_process(false);
}

// The game state, director and listener are given to the manager before add_child moves it into
// the tree, so it enters fully set up. The raw pointer stays valid because the layer owns the
// manager.
void BattleStage::init_tutorial() {
    if (tutorial_manager_ != nullptr) return;
    auto made = std::make_unique<TutorialManager>();
    made->set_game_manager(game_manager_);
    if (CharacterManager* director = director_.get()) made->set_director(director);
    made->tutorial_event.connect(this, [this](bool ended) { tutorial_triggered(ended); });
    // The lessons stand on the canvas, not on the field: the camera's shake and zoom never carry a
    // lesson's window past the canvas edge.
    auto* lessons = create_child<engine::CanvasLayer>("LessonLayer");
    lessons->set_layer(LESSON_LAYER);
    tutorial_manager_ = lessons->add_child(std::move(made));
    tutorial_timer_ = create_child<engine::Timer>("TutorialTimer");
    tutorial_timer_->set_wait_time(TUTORIAL_TIMER_SEC);
    tutorial_timer_->timeout.connect(this, [this] { _on_tutorial_timer_timeout(); });
    tutorial_timer_->start();
    // Runs after tutorial_manager_ is set, or the loot would still have no lessons to answer to.
    hand_pickup_services();
}

// Null and fighters that are not heroes fail the cast and are ignored. The hero is stored before
// the trigger, which then decides on the lesson.
void BattleStage::report_synergy(Character* hero, bool is_ready) {
    if (dynamic_cast<Hero*>(hero) == nullptr || tutorial_manager_ == nullptr) return;
    // The synergy lessons are skipped on this system; report_aura has no such exception.
    if (game_manager_ != nullptr && game_manager_->session().system == "Mobile") return;
    if (is_ready)
        tutorial_manager_->synergy_hero_ready = hero;
    else
        tutorial_manager_->synergy_hero = hero;
    tutorial_manager_->trigger_tutorial();
}

void BattleStage::report_aura(Character* hero) {
    if (dynamic_cast<Hero*>(hero) == nullptr || tutorial_manager_ == nullptr) return;
    tutorial_manager_->aura_hero = hero;
    tutorial_manager_->trigger_tutorial();
}

void BattleStage::_on_tutorial_timer_timeout() {
    if (tutorial_manager_ != nullptr) tutorial_manager_->trigger_tutorial();
}

double BattleStage::chosen_speed() const {
    if (game_manager_ == nullptr) return -1.0;
    return GameSpeedControl::factor_of(game_manager_->battle().game_speed);
}

// A start stops the offering timer, runs the units at 0.15 of the chosen speed and dims over 2
// seconds. An end restarts the timer, returns the multiplier to 1.0, clears the field over 1
// second and saves the profile. The flag is set first because the speed handler reads it.
void BattleStage::tutorial_triggered(bool ended) {
    tutorial_active = !ended;
    if (!ended) {
        tutorial_timer_->stop();
        // The director may not have plugged in its function yet, and calling an empty
        // std::function throws.
        if (change_game_speed) change_game_speed(chosen_speed(), LESSON_SPEED_MULT);
        faded_rect_->fade_to(1.0f, LESSON_DIM_SEC);
        return;
    }
    tutorial_timer_->start();
    if (change_game_speed) change_game_speed(chosen_speed(), 1.0);
    faded_rect_->fade_to(0.0f, LESSON_UNDIM_SEC);
    if (game_manager_ != nullptr) game_manager_->save_profile();
}

void BattleStage::connect_game_manager(GameManager* gm) {
    // Cut before the new link is made, so a replaced game state no longer changes the dimming. A
    // null game state ends here without a link.
    speed_changed_.disconnect();
    game_manager_ = gm;
    if (gm == nullptr) return;
    // The game's zooms and shakes go to the field's camera.
    gm->register_camera(camera_);
    // The field dims while the battle is paused.
    speed_changed_ = gm->game_speed_changed.connect(this, [this](int64_t index) {
        // A lesson keeps the field dark whatever the speed: index 2 gives 1.0 while one is showing
        // and 0.0 otherwise; index 0 gives 1.0 in both cases.
        faded_rect_->set_opacity(index == 0 || tutorial_active ? 1.0f : 0.0f);
    });
}

void BattleStage::set_game_manager(GameManager* gm) {
    connect_game_manager(gm);
    background_->set_game_manager(gm);
    input_->set_game_manager(gm);
    if (speed_ != nullptr) speed_->set_game_manager(gm);
    effects_->game_manager = gm;
    loot_->game_manager = gm;
    texts_->game_manager = gm;
    // Lessons made later take the game state from game_manager_ in init_tutorial.
    if (tutorial_manager_ != nullptr) tutorial_manager_->set_game_manager(gm);
}

void BattleStage::set_director(CharacterManager* director) {
    figures_->set_director(director);
    // Kept for lessons made later. The weak reference turns null if the director goes first.
    director_ = engine::WeakRef<CharacterManager>(director);
    if (tutorial_manager_ != nullptr) tutorial_manager_->set_director(director);
}

void BattleStage::remove_speed_control() {
    if (speed_ == nullptr) return;
    // The control hangs under the canvas layer, so it is taken from there. Its ownership passes to
    // this local and it is destroyed on return, after speed_ is cleared; the setters test speed_
    // for that reason.
    std::unique_ptr<engine::Node> gone = controls_->remove_child(speed_);
    speed_ = nullptr;
}

// The stage keeps no map number of its own: this call and those down to start_warble leave the
// state to the backdrop.
void BattleStage::set_background(int64_t map) {
    background_->set_background(map);
}

void BattleStage::prepare_for_transition() {
    background_->prepare_for_transition();
}

void BattleStage::transition_background(int64_t map) {
    background_->transition_background(map);
}

void BattleStage::teleport_background(int64_t map) {
    background_->teleport_background(map);
}

void BattleStage::start_warble() {
    background_->start_warble();
}

void BattleStage::set_input_disabled(bool disabled) {
    input_->disabled = disabled;
}

void BattleStage::spawn_text(std::string_view text, int64_t type, engine::Vector2 position,
                             double speed_scale) {
    texts_->spawn_text(text, type, position, speed_scale);
}

void BattleStage::spawn_fish(engine::Vector2 where) {
    effects_->spawn_fish(where);
}

void BattleStage::spawn_fx(const engine::StringName& animation, Character* sender, Character* target,
                           int64_t action_index, double speed, int64_t cast_id,
                           const engine::StringName& ability_name, int64_t aoe_size, bool ultimate,
                           int64_t aoe_type, bool suppress_callback) {
    effects_->spawn_fx(animation, sender, target, action_index, speed, cast_id, ability_name, aoe_size,
                       ultimate, aoe_type, suppress_callback);
}

} // namespace game
