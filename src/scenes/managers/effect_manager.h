#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/node_pool.h"
#include "interfaces/ability_effect_interface.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/scene_groups.h"

namespace game {

class RNG;
class ZoneManager;

class AudioManagerInterface;

class GameManager;

// The battle's pool of ability effects (group "effect_manager"). Effects that carry a hit (an area
// effect that reports its own impact) always start; cosmetic ones are dropped, silently, by two
// per-frame start budgets and by the cap on running effects the "vfx_limit" setting sets. Effects are
// made only while the pool is empty, stay children of the manager for the whole battle and return
// themselves through their `available` signal.
class EffectManager : public engine::Node2D, public EffectServiceInterface {
public:
    static constexpr const char* GROUP = groups::EFFECT_MANAGER;
    static constexpr int64_t DEFAULT_VFX_LIMIT = 150;
    static constexpr int64_t VFX_LIMITS[3] = {50, 100, 150};
    static constexpr int64_t DEFAULT_REGULAR_STARTS = 48;
    static constexpr int64_t DEFAULT_PRIORITY_STARTS = 16;
    static constexpr float FISH_DROP = 12.0f;
    // The effects a full field has running at its busiest: the cosmetic cap and the hits' own.
    static constexpr size_t FULL_FIELD_EFFECTS = 200;
    // Effects made ahead at each of the stage's first frames (not while the battle is set up, which
    // stays quick), beside the stage's status icons (StatusIconStock::ICONS_PER_FRAME).
    static constexpr size_t EFFECTS_PER_FRAME = 8;

    // A new pooled effect (a node that implements AbilityEffectInterface).
    using EffectFactory = std::function<std::unique_ptr<engine::Node>()>;
    // A new fish (cosmetic, frees itself).
    using FishFactory = std::function<std::unique_ptr<engine::Node2D>()>;

    explicit EffectManager(std::string name = "EffectManager");
    const char* get_class_name() const override { return "EffectManager"; }

    // --- Settings of the node --------------------------------------------------------------------
    int64_t max_regular_vfx_starts_per_frame = DEFAULT_REGULAR_STARTS;   // 1..256
    int64_t max_priority_vfx_starts_per_frame = DEFAULT_PRIORITY_STARTS; // 1..64
    EffectFactory effect_factory;
    FishFactory fish_factory;
    // Where the settings come from; found in the tree when not set.
    GameManager* game_manager = nullptr;
    // Where the fish lie among the field's figures; none: with the effects.
    engine::Node2D* fish_holder = nullptr;
    // The battle's sound service and zones, handed on to the ultimates' visuals.
    AudioManagerInterface* audio = nullptr;
    ZoneManager* zones = nullptr;
    // The game's random streams, handed on to the ultimates' visuals.
    RNG* rng = nullptr;

    // --- State ------------------------------------------------------------------------------------
    int64_t active_fx = 0;
    int64_t vfx_limit = DEFAULT_VFX_LIMIT;
    double current_scale = 1.0;

    void spawn_fx(const engine::StringName& anim, Character* sender, Character* target, int64_t a_index,
                  double target_speed, int64_t cast_id, const engine::StringName& ability_name,
                  int64_t target_size, bool is_ultimate, int64_t aoe_type,
                  bool suppress_gameplay_callback) override;
    void spawn_fish(engine::Vector2 where) override;
    // Makes effects ahead until the pool and those made ahead hold count, so a battle's busiest
    // moments do not make them mid-frame. One made ahead waits outside the tree, costing no frame
    // anything, until the pool runs dry: then it joins the manager where a new one would have been
    // made.
    void prepare_pool(size_t count);
    // Plans effects ahead until the pool and those made ahead hold count, made EFFECTS_PER_FRAME at a
    // time by make_some_ahead. An effect asked for before one is made ahead is made then, as when the
    // pool runs dry, and counts towards the plan.
    void prepare_over_frames(size_t count) { planned_ = count; }
    // Makes up to `count` of the planned effects ahead; false once the plan is met.
    bool make_some_ahead(size_t count);
    size_t made_ahead_count() const { return made_ahead_.size() - next_ahead_; }
    void ability_finished(engine::Node* effect);
    void new_settings();

    // The cap a "vfx_limit" setting gives: 0, 1, 2 -> 50, 100, 150; any other value is the cap.
    static int64_t vfx_cap_for(int64_t setting);

    int64_t regular_starts_this_frame() const { return regular_starts_; }
    int64_t priority_starts_this_frame() const { return priority_starts_; }
    size_t pool_size() const { return effects_.made_count(); }
    size_t idle_count() const { return effects_.waiting_count(); }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    GameManager* settings_source() const;
    engine::Node* make_effect();
    engine::Node* take_effect();
    size_t held_count() const { return effects_.made_count() + made_ahead_count(); }
    // Makes effects ahead until held_count() reaches count or `most` are made; false once it is reached.
    bool make_ahead(size_t count, size_t most);

    // The effect given back last is the next one used.
    engine::NodePool<engine::Node> effects_{engine::NodePool<engine::Node>::Order::NEWEST_FIRST};
    // Effects made ahead, from next_ahead_ on not yet used.
    std::vector<std::unique_ptr<engine::Node>> made_ahead_;
    size_t next_ahead_ = 0;
    // The effects planned ahead for the first frames, made ahead or in the pool.
    size_t planned_ = 0;
    int64_t regular_starts_ = 0;
    int64_t priority_starts_ = 0;
    engine::Connection frame_connection_;
    engine::Connection settings_connection_;
};

} // namespace game
