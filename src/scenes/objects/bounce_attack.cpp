/*
 * Runs a chain of hits that jumps from character to character, as a coroutine on a pooled node. A
 * caller borrows a handler with get_handler and passes the first hit to try_bounce, which starts
 * _run. _run then picks a target, draws an arc, submits the hit and waits, until the hop limit, a
 * failed roll or a lack of targets ends the chain. The handler goes back to the pool by itself at
 * the end, so the borrower must not recycle it too. Characters are held weakly because they may be
 * freed during the waits.
 */
#include "scenes/objects/bounce_attack.h"

#include <algorithm>

#include "interfaces/battle_director_interface.h"
#include "resources/rng.h"
#include "scenes/characters/character.h"
#include "scenes/objects/bounce_fx.h"
#include "scenes/objects/follow_up_hits.h"
#include "services/game_time.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;
using engine::WeakRef;

BounceSettings BounceSettings::from_reals(double mult, double min_bounces, double max_bounces, double chance,
                                          int64_t effect_type, double range, bool include_target) {
    BounceSettings s;
    s.damage_mult = mult;
    // The casts drop the fraction: 2.9 bounces become 2, and a range of 60.7 becomes 60.
    s.min_bounces = static_cast<int64_t>(min_bounces);
    s.max_bounces = static_cast<int64_t>(max_bounces);
    s.chance = chance;
    s.effect_type = effect_type;
    s.range = static_cast<int64_t>(range);
    s.include_target = include_target;
    return s;
}

BounceSettings BounceSettings::for_arcane_repetition(bool predicted_outcome) {
    return from_reals(1.0, 1, 1, predicted_outcome ? 1.0 : 0.5, 1, 200);
}

BounceSettings BounceSettings::for_ricochet(double ricochet_shot, double trickshot, bool perfect_bounce) {
    // A perfect bounce lifts the guaranteed hops to 3 but not the maximum: with 1 + 1 from the two
    // bonuses the chain still ends after 2.
    return from_reals(0.75, perfect_bounce ? 3 : 1, ricochet_shot + trickshot, 0.65, 0, 120);
}

BounceAttack::BounceAttack() : engine::Node2D("BounceAttack") {
    set_process_mode(PROCESS_MODE_ALWAYS);
}

std::vector<WeakRef<BounceAttack>>& BounceAttack::pool() {
    static std::vector<WeakRef<BounceAttack>> entries;
    return entries;
}

BounceAttack* BounceAttack::get_handler(engine::Node* parent) {
    std::vector<WeakRef<BounceAttack>>& entries = pool();
    while (!entries.empty()) {
        BounceAttack* handler = entries.back().get();
        entries.pop_back();
        // The entry is already popped, so a handler that was freed or left the tree drops out of
        // the pool here.
        if (handler == nullptr || !handler->is_inside_tree()) continue;
        handler->show();
        handler->set_process(true);
        handler->arc_parent_ = engine::WeakRef<engine::Node>(parent);
        return handler;
    }
    // A parent is needed just for making a handler; a pooled one is returned even when parent is
    // null.
    if (parent == nullptr) return nullptr;
    auto* made = parent->create_child<BounceAttack>();
    made->arc_parent_ = engine::WeakRef<engine::Node>(parent);
    return made;
}

// The node stays in the tree and the pool keeps a weak reference to it. Call this once per use: a
// second entry would let get_handler lend the same node twice.
void BounceAttack::recycle() {
    busy_ = false;
    pool().emplace_back(this);
}

void BounceAttack::try_bounce(Character* caster, Character* first_target, const Dictionary& stats,
                              const Dictionary& incoming_tags, int64_t cast_id,
                              const StringName& ability_name, const Settings& settings) {
    if (first_target == nullptr || !is_inside_tree()) {
        recycle();
        return;
    }
    // The bounce mark goes on a duplicate so that the caller's tags stay unchanged.
    Dictionary tags = incoming_tags.duplicate();
    tags.set(StringName("bounce"), 1);
    busy_ = true;
    start_task(_run(WeakRef<Character>(caster), WeakRef<Character>(first_target), stats, std::move(tags),
                    cast_id, ability_name, settings));
}

// The parameters are taken by value because the coroutine outlives the call that started it.
engine::Task BounceAttack::_run(WeakRef<Character> caster, WeakRef<Character> first, Dictionary stats,
                                Dictionary tags, int64_t cast_id, StringName ability_name, Settings s) {
    Character* start = first.get();
    RNG* streams = caster.get() != nullptr ? caster->random() : nullptr;
    if (start == nullptr || streams == nullptr) {
        recycle();
        co_return;
    }
    // The side is read once from the first target, so later hops keep to it even if that character
    // is gone.
    const bool mob_side = start->is_mob();
    // The hops wait in the game time of the caster's battle.
    GameManager* game =
        caster->character_manager != nullptr ? caster->character_manager->game_state() : nullptr;
    std::vector<WeakRef<Character>> hit{first};
    WeakRef<Character> current = first;
    int64_t done = 0;
    double mult = s.damage_mult;
    if (s.include_target && start->active)
        follow_up::submit_hop(caster.get(), start, stats, tags, INCLUDE_TARGET_MULT, ability_name, cast_id);
    RNG& rng = *streams;
    const auto gone = [&caster](const WeakRef<Character>& next) {
        return caster.get() == nullptr || !follow_up::usable_target(next.get());
    };
    while (done < s.max_bounces) {
        Character* here = current.get();
        if (here == nullptr) break;
        const std::vector<Character*> candidates =
            follow_up::candidates_same_side(*here, s.range, mob_side, hit);
        if (candidates.empty()) break;
        // The roll starts once the guaranteed hops are done. With a minimum of 1 and a chance of
        // 0.65, the first hop is free and the second goes ahead on a roll up to 0.65.
        if (done >= s.min_bounces && rng.randf(RNG::COMBAT) > s.chance) break;
        const int64_t pick = rng.randi_range(RNG::COMBAT, 0, static_cast<int64_t>(candidates.size()) - 1);
        const WeakRef<Character> next(candidates[static_cast<size_t>(pick)]);
        if (gone(next)) break;
        _spawn_bounce_fx(game, here->get_global_position(), next->get_global_position(), s.effect_type);
        follow_up::submit_hop(caster.get(), next.get(), stats, tags, mult, ability_name, cast_id);
        co_await wait_game_seconds(game, HIT_WAIT_SEC);
        // The caster or the target may have gone during the wait; the chain then ends without
        // counting this hop.
        if (gone(next)) break;
        hit.push_back(next);
        current = next;
        ++done;
        // From 0.75 the hops deal 0.75, 0.5625, then about 0.42. The extra hit on the first target
        // does not lower this.
        mult *= MULT_PER_HOP;
        // No pause follows the last permitted hop, so the handler is recycled without delay.
        if (done < s.max_bounces) co_await wait_game_seconds(game, HOP_WAIT_SEC);
    }
    recycle();
}

void BounceAttack::_spawn_bounce_fx(const GameManager* game, const Vector2& from, const Vector2& to,
                                    int64_t type) {
    engine::Node* arcs = arc_parent_.get();
    if (!follow_up::may_draw_hop(*this, arcs, game)) return;
    BounceFX* arc = BounceFX::get_instance(arcs);
    if (arc == nullptr) return;
    arc->set_global_position(from);
    arc->target_position = to;
    // setup works out the curve from the position and target, so both must be set before it.
    arc->setup(type);
}

} // namespace game
