#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"

namespace game {

class Character;
class GameManager;

struct BounceSettings {
    double damage_mult = 0.4;
    int64_t min_bounces = 1;
    int64_t max_bounces = 2;
    double chance = 0.5;
    int64_t effect_type = 0;
    int64_t range = 60;
    bool include_target = false;

    static BounceSettings from_reals(double mult, double min_bounces, double max_bounces, double chance,
                                     int64_t effect_type, double range, bool include_target = false);
    static BounceSettings for_arcane_repetition(bool predicted_outcome);
    static BounceSettings for_ricochet(double ricochet_shot, double trickshot, bool perfect_bounce);
};

// A hit that hops on from its target to one character of the same side at a time (the ricochet shot,
// the arcane repetition). Each hop carries the first hit's tags with "bounce" set and is an injected
// single-target request. Handlers are pooled class-wide and run on the engine clock.
class BounceAttack : public engine::Node2D {
public:
    static constexpr double HIT_WAIT_SEC = 0.03;
    static constexpr double HOP_WAIT_SEC = 0.15;
    static constexpr double MULT_PER_HOP = 0.75;
    static constexpr double INCLUDE_TARGET_MULT = 0.25;

    using Settings = BounceSettings;

    BounceAttack();
    const char* get_class_name() const override { return "BounceAttack"; }

    static std::vector<engine::WeakRef<BounceAttack>>& pool();
    // A handler from the pool (left where it is) or a new one under parent.
    static BounceAttack* get_handler(engine::Node* parent);
    void recycle();

    void try_bounce(Character* caster, Character* first_target, const engine::Dictionary& stats,
                    const engine::Dictionary& incoming_tags, int64_t cast_id = 0,
                    const engine::StringName& ability_name = engine::StringName(),
                    const Settings& settings = Settings());

    bool is_busy() const { return busy_; }

private:
    engine::Task _run(engine::WeakRef<Character> caster, engine::WeakRef<Character> first,
                      engine::Dictionary stats, engine::Dictionary tags, int64_t cast_id,
                      engine::StringName ability_name, Settings settings);
    void _spawn_bounce_fx(const GameManager* game, const engine::Vector2& from, const engine::Vector2& to,
                          int64_t type);

    bool busy_ = false;
    // Where the arcs are drawn: the node the maker last asked for the handler under.
    engine::WeakRef<engine::Node> arc_parent_;
};

} // namespace game
