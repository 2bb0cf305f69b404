/*
 * Runs chains of follow-up hits that spread from a first target in waves. A caller takes a handler
 * from get_handler and starts it with try_chain, which launches the coroutine _run. Each wave
 * there first plans its targets with chance rolls, then submits the hops nearest first, and the
 * units it struck become the origins of the next. Characters are held by weak references and
 * looked up again after each wait, since they can go away between waves. When the chain ends,
 * recycle puts the handler back in the shared pool.
 */
#include "scenes/objects/chain_lightning.h"

#include <algorithm>
#include <cmath>

#include "interfaces/battle_director_interface.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "scenes/characters/character.h"
#include "scenes/objects/bounce_fx.h"
#include "scenes/objects/chain_lightning_fx.h"
#include "scenes/objects/follow_up_hits.h"
#include "services/game_time.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;
using engine::WeakRef;

// The casts cut toward zero, so 2.9 waves give 2 and anything below 1 gives none.
ChainSettings ChainSettings::from_reals(double mult, double minimum, double waves, double chance,
                                        double range, bool include_target, bool big, int64_t type) {
    ChainSettings s;
    s.damage_mult = mult;
    s.minimum = static_cast<int64_t>(minimum);
    s.max_chain = static_cast<int64_t>(waves);
    s.chance = chance;
    s.range = static_cast<int64_t>(range);
    s.include_target = include_target;
    s.big = big;
    s.type = type;
    return s;
}

// With power 2 this gives a damage factor of 0.7, 2 waves, a chance of 0.7 and a range of 70. From
// power 5 on the starting chance is 1 or more, so the first roll of the first wave cannot fail.
ChainSettings ChainSettings::for_chain_lightning_tag(double p) {
    return from_reals(0.3 + p / 5.0, 1, p, 0.5 + p / 10.0, 50.0 + 10.0 * p);
}
ChainSettings ChainSettings::for_oily_lightning() {
    return from_reals(0.5, 1, 1, 0.6, 60);
}
// A minimum of 0 means the count of units in range never stops the chain; a wave that plans no
// target still does.
ChainSettings ChainSettings::for_magma_fault() {
    return from_reals(0.6, 0, 2, 0.25, 70, false, false, ChainLightning::MAGMA);
}
ChainSettings ChainSettings::for_brittle_ice() {
    return from_reals(1.0, 1, 1, 0.75, 50, false, false, ChainLightning::THORNS);
}
ChainSettings ChainSettings::for_prickly_thorns() {
    return from_reals(1.0, 1, 1, 0.75, 50, false, false, ChainLightning::THORNS);
}
ChainSettings ChainSettings::for_chain_lightning_spell() {
    return from_reals(0.75, 1, 4, 0.75, 70, true, true, ChainLightning::LIGHTNING);
}

// An unknown type gets the lightning tags. The tables are built once and live as long as the
// program, so _run can hold the reference across its waits.
const Dictionary& ChainLightning::tags_of(int64_t type) {
    static const Dictionary chain{{StringName("damage"), 1},
                                  {StringName("magic"), 1},
                                  {StringName("ranged"), 1},
                                  {StringName("lightning"), 1}};
    static const Dictionary thorns{{StringName("damage"), 1},  {StringName("physical"), 1},
                                   {StringName("ranged"), 1},  {StringName("bypass_def"), 1},
                                   {StringName("no_crit"), 1}, {StringName(keys::status::THORNS), 1}};
    static const Dictionary magma{{StringName("damage"), 1},
                                  {StringName("magic"), 1},
                                  {StringName("melee"), 1},
                                  {StringName("fire"), 1},
                                  {StringName(keys::status::BURN), 5}};
    return type == THORNS ? thorns : (type == MAGMA ? magma : chain);
}

ChainLightning::ChainLightning() : engine::Node2D("ChainLightning") {
    // The waits between waves keep running while the game is paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

std::vector<WeakRef<ChainLightning>>& ChainLightning::pool() {
    static std::vector<WeakRef<ChainLightning>> entries;
    return entries;
}

// Takes the newest pooled handler that is still in the tree and drops the dead or detached entries
// it meets on the way. With a null parent a pooled handler can still be returned, but a new one is
// never made, so the result may be null.
ChainLightning* ChainLightning::get_handler(engine::Node* parent) {
    std::vector<WeakRef<ChainLightning>>& entries = pool();
    while (!entries.empty()) {
        ChainLightning* handler = entries.back().get();
        entries.pop_back();
        if (handler == nullptr || !handler->is_inside_tree()) continue;
        if (parent != nullptr && handler->get_parent() != parent) handler->reparent(parent, false);
        handler->show();
        handler->set_process(true);
        handler->arc_parent_ = engine::WeakRef<engine::Node>(parent);
        return handler;
    }
    if (parent == nullptr) return nullptr;
    auto* made = parent->create_child<ChainLightning>();
    made->arc_parent_ = engine::WeakRef<engine::Node>(parent);
    return made;
}

// Call it once per use: a second call would add a second entry, and two callers could then share
// one handler.
void ChainLightning::recycle() {
    busy_ = false;
    pool().emplace_back(this);
}

void ChainLightning::try_chain(Character* caster, Character* first_target, const Dictionary& stats,
                               int64_t cast_id, const StringName& ability_name, const Settings& settings) {
    if (first_target == nullptr || !is_inside_tree()) {
        recycle();
        return;
    }
    // Set before the task starts, because _run can finish without waiting and clear the flag
    // through recycle; set afterwards, it would stay true on an idle handler.
    busy_ = true;
    start_task(_run(WeakRef<Character>(caster), WeakRef<Character>(first_target), stats, cast_id,
                    ability_name, settings));
}

// The arguments are taken by value because the coroutine outlives the call: references to the
// caller's stats or name could be dangling after the first wait.
engine::Task ChainLightning::_run(WeakRef<Character> caster, WeakRef<Character> first, Dictionary stats,
                                  int64_t cast_id, StringName ability_name, Settings s) {
    Character* start = first.get();
    RNG* streams = caster.get() != nullptr ? caster->random() : nullptr;
    if (streams == nullptr || start == nullptr) {
        recycle();
        co_return;
    }
    // The side is read once, as the first target may be gone by a later wave.
    const bool mob_side = start->is_mob();
    // The waves wait in the game time of the caster's battle.
    GameManager* game =
        caster->character_manager != nullptr ? caster->character_manager->game_state() : nullptr;
    const Dictionary& tags = tags_of(s.type);
    // The first target counts as already hit, so the waves spread from it but don't strike it
    // again.
    std::vector<WeakRef<Character>> hit{first};
    std::vector<WeakRef<Character>> origins{first};
    double chance = s.chance;
    double mult = s.damage_mult;
    // This extra hit uses its own fixed factor, not damage_mult, and happens even if no wave finds
    // a target.
    if (s.include_target)
        follow_up::submit_hop(caster.get(), start, stats, tags, INCLUDE_TARGET_MULT, ability_name, cast_id);

    // One intended hop: the target, and the nearest of the origins whose roll for it succeeded.
    struct Planned {
        WeakRef<Character> target;
        WeakRef<Character> origin;
        double distance_squared;
    };
    RNG& rng = *streams;
    for (int64_t wave = 0; wave < s.max_chain; ++wave) {
        std::vector<Planned> plan;
        std::vector<const Character*> distinct;
        // Shared by all origins of the wave and lowered by each successful roll: a chance of 0.75
        // becomes 0.6875 after the first and about 0.63 after the second. The next wave starts
        // again from chance.
        double wave_chance = chance;
        for (const WeakRef<Character>& origin_ref : origins) {
            Character* origin = origin_ref.get();
            if (origin == nullptr) continue;
            for (Character* candidate : follow_up::candidates_same_side(*origin, s.range, mob_side, hit)) {
                // Counted before the roll, so the minimum concerns units in range, not units that
                // will be struck.
                if (std::find(distinct.begin(), distinct.end(), candidate) == distinct.end())
                    distinct.push_back(candidate);
                // A candidate near several origins is rolled once for each of them, so crowded
                // targets are likelier to be struck.
                if (rng.randf(RNG::COMBAT) > wave_chance) continue;
                wave_chance *= WAVE_CHANCE_KEEP;
                const double d2 =
                    origin->get_global_position().distance_squared_to(candidate->get_global_position());
                auto known = std::find_if(plan.begin(), plan.end(), [candidate](const Planned& p) {
                    return p.target.get() == candidate;
                });
                if (known == plan.end()) {
                    plan.push_back({WeakRef<Character>(candidate), origin_ref, d2});
                } else if (d2 < known->distance_squared) {
                    known->origin = origin_ref;
                    known->distance_squared = d2;
                }
            }
        }
        // Too few units in range ends the whole chain before this wave strikes anyone, even if
        // some rolls succeeded.
        if (static_cast<int64_t>(distinct.size()) < s.minimum || plan.empty()) break;
        // The stable sort keeps equally distant targets in the order they were found.
        std::stable_sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) {
            return a.distance_squared < b.distance_squared;
        });
        std::vector<WeakRef<Character>> next;
        for (const Planned& p : plan) {
            Character* target = p.target.get();
            if (!follow_up::usable_target(target)) continue;
            if (std::any_of(hit.begin(), hit.end(),
                            [target](const WeakRef<Character>& h) { return h.get() == target; }))
                continue;
            if (Character* origin = p.origin.get())
                _spawn_chain_fx(game, origin->get_global_position(), target->get_global_position(), s.big,
                                s.type);
            // If the caster is gone the hop deals nothing, yet the target is still recorded below,
            // so the chain keeps spreading without damage.
            if (Character* who = caster.get())
                follow_up::submit_hop(who, target, stats, tags, mult, ability_name, cast_id);
            hit.push_back(p.target);
            next.push_back(p.target);
        }
        if (next.empty()) break;
        origins = std::move(next);
        // Damage and chance both halve per wave: the spell's 0.75 goes to 0.375, 0.1875 and
        // 0.09375 over its four waves.
        mult /= 2.0;
        chance /= 2.0;
        // No wait follows the last wave, so the handler returns to the pool at once.
        if (wave < s.max_chain - 1) co_await wait_game_seconds(game, WAVE_WAIT_SEC);
    }
    recycle();
}

// Affects only the picture: the hit is submitted by _run whether or not an arc is drawn. Position
// and target must be set before setup, which works from them.
void ChainLightning::_spawn_chain_fx(const GameManager* game, const Vector2& from, const Vector2& to,
                                     bool big, int64_t type) {
    engine::Node* arcs = arc_parent_.get();
    if (!follow_up::may_draw_hop(*this, arcs, game)) return;
    if (type == THORNS) {
        BounceFX* arc = BounceFX::get_instance(arcs);
        if (arc == nullptr) return;
        arc->set_global_position(from);
        arc->target_position = to;
        arc->setup(3);
        return;
    }
    // The line is placed under this handler, while the thorns arc above goes under the handler's
    // own parent.
    ChainLightningFX* line = ChainLightningFX::get_instance(this);
    if (line == nullptr) return;
    line->big = big;
    line->set_global_position(from);
    line->target_position = to;
    // The effect has its own numbering, in which magma is 1; lightning stays 0.
    line->type = type == MAGMA ? 1 : 0;
    line->setup();
}

} // namespace game
