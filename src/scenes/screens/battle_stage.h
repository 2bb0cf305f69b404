#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/connection.h"
#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/battle_stage_interface.h"

namespace engine {
class CanvasLayer;
class Timer;
class SceneRegistry;
} // namespace engine

namespace game {

class BattleBackground;
class BattleCamera;
class BattleFigures;
class BattleInput;
class CharacterManager;
class EffectManager;
class FadedRect;
class GameManager;
class GameSpeedControl;
class LootManager;
class StatusIconStock;
class TextManager;
class TutorialManager;

// The stage a battle is shown and touched on: the map's backdrop, the fighters with their bars, the camera,
// the pointer picker, the pooled effects, floating texts and pickups, the dimming overlay and the speed
// steps. The battle director reaches it through BattleStageInterface, and the delivered hits' effects through
// the stage's EffectServiceInterface, which starts them in the stage's effect pool.
class BattleStage : public engine::Node2D, public BattleStageInterface, public EffectServiceInterface {
public:
    explicit BattleStage(std::string name = "BattleStage");
    ~BattleStage() override;
    const char* get_class_name() const override { return "BattleStage"; }
    // The battle scene makes its stage from this scene.
    static constexpr const char* PATH = "scenes/objects/battle_stage";
    static void register_scene(engine::SceneRegistry& registry);

    // The game state every part of the stage follows (call before the stage enters the tree).
    void set_game_manager(GameManager* gm);
    // The battle whose fighters the stage shows.
    void set_director(CharacterManager* director);

    // --- BattleStageInterface ---
    void set_background(int64_t map) override;
    void prepare_for_transition() override;
    void transition_background(int64_t map) override;
    void teleport_background(int64_t map) override;
    void start_warble() override;
    bool lesson_showing() const override { return tutorial_active; }
    void set_input_disabled(bool disabled) override;
    void spawn_text(std::string_view text, int64_t type, engine::Vector2 position,
                    double speed_scale) override;
    ServiceRef<LootManagerInterface> loot_manager() override;
    ServiceRef<PickupTutorialInterface> lessons() override;
    void set_pickup_services(const PickupServices& services) override;
    void set_hud(ServiceRef<BattleHudInterface> hud) override;
    void add_to_context(BattleContext& context) override;
    void set_context(const BattleContext* context) override;
    void explain_spells() override;

    // --- EffectServiceInterface ---
    void spawn_fx(const engine::StringName& animation, Character* sender, Character* target,
                  int64_t action_index, double speed, int64_t cast_id, const engine::StringName& ability_name,
                  int64_t aoe_size, bool ultimate, int64_t aoe_type, bool suppress_callback) override;
    void spawn_fish(engine::Vector2 where) override;

    // --- the lessons ---
    static constexpr double TUTORIAL_TIMER_SEC = 3.0;
    static constexpr double LESSON_SPEED_MULT = 0.15;
    static constexpr double LESSON_DIM_SEC = 2.0;
    static constexpr double LESSON_UNDIM_SEC = 1.0;
    // Above the field, below the stage's speed steps and the HUD.
    static constexpr int LESSON_LAYER = 1;
    // Applies a speed to the battle (a target factor and a multiplier for the units); the battle
    // director plugs in its own. A lesson runs the units at 15% of the chosen speed.
    std::function<void(double target, double speed_mult)> change_game_speed;
    bool tutorial_active = false;
    // Makes the lesson overlay and starts the timer that offers pending lessons (once per stage).
    void init_tutorial();
    // A hero that found its synergy partners (is_ready false) or is ready to evolve (true).
    void report_synergy(Character* hero, bool is_ready) override;
    void report_aura(Character* hero) override;
    void tutorial_triggered(bool ended);
    void _on_tutorial_timer_timeout();
    TutorialManager* tutorial_manager() const { return tutorial_manager_; }
    engine::Timer* tutorial_timer() const { return tutorial_timer_; }

    BattleBackground* background() const { return background_; }
    BattleCamera* camera() const { return camera_; }
    BattleFigures* figures() const { return figures_; }
    BattleInput* input() const { return input_; }
    EffectManager* effects() const { return effects_; }
    TextManager* texts() const { return texts_; }
    LootManager* loot() const { return loot_; }
    // The status icons made ahead for the battle's rows (filled by whoever makes the stage).
    StatusIconStock* status_icons() const { return status_icons_.get(); }
    FadedRect* faded_rect() const { return faded_rect_; }
    GameSpeedControl* speed_control() const { return speed_; }
    // The battle HUD brings its own speed steps: the stage's own control goes.
    void remove_speed_control();

protected:
    void _enter_tree() override;
    // Makes the status icons and the effects planned ahead, a few a frame, until all are made.
    void _process(double delta) override;

private:
    void connect_game_manager(GameManager* gm);
    // The pickups answer to the battle's services and to the stage's own lessons and texts.
    void hand_pickup_services();
    PickupServices pickup_services_;
    // The factor of the player's chosen speed (-1, keep it, without a game state).
    double chosen_speed() const;
    GameManager* game_manager_ = nullptr;
    TutorialManager* tutorial_manager_ = nullptr;
    engine::WeakRef<CharacterManager> director_;
    engine::Timer* tutorial_timer_ = nullptr;
    engine::Connection speed_changed_;
    engine::Connection tavern_opened_, tavern_closed_;
    BattleBackground* background_ = nullptr;
    BattleCamera* camera_ = nullptr;
    BattleFigures* figures_ = nullptr;
    BattleInput* input_ = nullptr;
    EffectManager* effects_ = nullptr;
    TextManager* texts_ = nullptr;
    LootManager* loot_ = nullptr;
    FadedRect* faded_rect_ = nullptr;
    engine::CanvasLayer* controls_ = nullptr;
    GameSpeedControl* speed_ = nullptr;
    engine::Ref<StatusIconStock> status_icons_;
};

} // namespace game
