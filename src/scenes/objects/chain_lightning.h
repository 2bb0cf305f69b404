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

// The settings of one chain; whole numbers are cut from reals by from_reals.
struct ChainSettings {
    double damage_mult = 0.4;
    int64_t minimum = 1;
    int64_t max_chain = 3;
    double chance = 0.7;
    int64_t range = 60;
    bool include_target = false;
    bool big = false;
    int64_t type = 0; // 0 lightning, 1 thorns, 2 magma

    static ChainSettings from_reals(double mult, double minimum, double waves, double chance, double range,
                                    bool include_target = false, bool big = false, int64_t type = 0);
    // The callers of the game.
    static ChainSettings for_chain_lightning_tag(double power);
    static ChainSettings for_oily_lightning();
    static ChainSettings for_magma_fault();
    static ChainSettings for_brittle_ice();
    static ChainSettings for_prickly_thorns();
    static ChainSettings for_chain_lightning_spell();
};

// Follow-up hits that spread in waves from a first target over characters of its side: chain
// lightning, thorns and magma. Every hop is an injected single-target request of the delivery queue.
// Handlers are pooled class-wide; a sequence runs on the engine clock (slow motion applies, the game
// speed and pausing do not) and dies with its handler, so a scene change leaves nothing running.
class ChainLightning : public engine::Node2D {
public:
    enum Type : int64_t { LIGHTNING = 0, THORNS = 1, MAGMA = 2 };
    static constexpr double WAVE_WAIT_SEC = 0.15;
    static constexpr double INCLUDE_TARGET_MULT = 0.25;
    static constexpr double WAVE_CHANCE_KEEP = 11.0 / 12.0;

    using Settings = ChainSettings;

    // The fixed tags of each chain type's hops.
    static const engine::Dictionary& tags_of(int64_t type);

    ChainLightning();
    const char* get_class_name() const override { return "ChainLightning"; }

    static std::vector<engine::WeakRef<ChainLightning>>& pool();
    // A handler under parent, from the pool (moved there) or new.
    static ChainLightning* get_handler(engine::Node* parent);
    void recycle();

    // Starts a chain; returns at its first wait.
    void try_chain(Character* caster, Character* first_target, const engine::Dictionary& stats,
                   int64_t cast_id = 0, const engine::StringName& ability_name = engine::StringName(),
                   const Settings& settings = Settings());

    bool is_busy() const { return busy_; }

private:
    engine::Task _run(engine::WeakRef<Character> caster, engine::WeakRef<Character> first,
                      engine::Dictionary stats, int64_t cast_id, engine::StringName ability_name,
                      Settings settings);
    void _spawn_chain_fx(const GameManager* game, const engine::Vector2& from, const engine::Vector2& to,
                         bool big, int64_t type);

    bool busy_ = false;
    // Where the arcs of the thorns chain are drawn: the node the maker put the handler under.
    engine::WeakRef<engine::Node> arc_parent_;
};

} // namespace game
