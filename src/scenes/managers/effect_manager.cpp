/*
 * Starts ability visuals from reusable nodes and limits how many decorative ones run. spawn_fx
 * checks the limits, takes a node from the pool and hands it a filled setup; the node's available
 * signal later leads to ability_finished, which lowers the active count and gives the node back.
 * Nodes can be built ahead of need, outside the tree, to spread their cost. The limit and scale
 * are read from the settings on entering the tree and again on each change.
 */
#include "scenes/managers/effect_manager.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/ability_effect.h"
#include "scenes/objects/fish.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

EffectManager::EffectManager(std::string name) : engine::Node2D(std::move(name)) {
    add_to_group(engine::StringName(GROUP));
    // Animations are built with the node, so making effects ahead also pays that cost early.
    effect_factory = [] {
        auto effect = std::make_unique<AbilityEffect>();
        effect->build_animations();
        return std::unique_ptr<engine::Node>(std::move(effect));
    };
    fish_factory = [] { return std::unique_ptr<engine::Node2D>(std::make_unique<Fish>()); };
}

// Settings 0 to 2 pick an entry of VFX_LIMITS; another number is the cap itself, so 50 means 50. A
// negative one stops all regular decorative effects.
int64_t EffectManager::vfx_cap_for(int64_t setting) {
    if (setting >= 0 && setting <= 2) return VFX_LIMITS[setting];
    return setting;
}

GameManager* EffectManager::settings_source() const {
    return handed_game_manager(game_manager, "EffectManager");
}

void EffectManager::_enter_tree() {
    // Both start counters go back to 0 at the start of every frame.
    frame_connection_ = get_tree()->frame_started.connect(this, [this] {
        regular_starts_ = 0;
        priority_starts_ = 0;
    });
    if (GameManager* gm = settings_source())
        settings_connection_ = gm->settings_changed.connect(this, [this] { new_settings(); });
    // Called directly because the signal only reports later changes.
    new_settings();
}

void EffectManager::_exit_tree() {
    frame_connection_.disconnect();
    settings_connection_.disconnect();
}

void EffectManager::new_settings() {
    const GameManager* gm = settings_source();
    vfx_limit = vfx_cap_for(static_cast<int64_t>(
        setting_number(gm, keys::setting::VFX_LIMIT, keys::setting_default(keys::setting::VFX_LIMIT))));
    current_scale = setting_number(gm, keys::setting::ABILITY_VFX_SCALE,
                                   keys::setting_default(keys::setting::ABILITY_VFX_SCALE));
}

engine::Node* EffectManager::make_effect() {
    std::unique_ptr<engine::Node> made;
    // Slots are emptied by moving an index instead of erasing from the front. With three made
    // ahead, the third take brings the index to 3, and the list is cleared for reuse.
    if (!made_ahead_.empty()) {
        // The longest made first, so effects join the manager in the order they were made.
        made = std::move(made_ahead_[next_ahead_]);
        if (++next_ahead_ == made_ahead_.size()) {
            made_ahead_.clear();
            next_ahead_ = 0;
        }
    } else if (effect_factory) {
        made = effect_factory();
    }
    auto* iface = dynamic_cast<AbilityEffectInterface*>(made.get());
    // A node without the effect interface is destroyed here and never reaches the tree or the
    // pool.
    if (iface == nullptr) return nullptr;
    engine::Node* effect = add_child(std::move(made));
    // Connected once, when the node is made; connecting at each start would count a reused
    // effect's finish several times.
    iface->available.connect(this, [this, effect] { ability_finished(effect); });
    return effect;
}

engine::Node* EffectManager::take_effect() {
    return effects_.take([this] { return make_effect(); });
}

// Builds until count are held, but at most most per call, and returns whether some are still
// lacking. Holding 4 of 10 with most at 3, it makes three and returns true. A missing or failing
// factory returns false, so a caller repeating while true stops.
bool EffectManager::make_ahead(size_t count, size_t most) {
    if (!effect_factory) return false;
    for (size_t made_now = 0; held_count() < count && made_now < most; ++made_now) {
        std::unique_ptr<engine::Node> made = effect_factory();
        if (!made) return false;
        made_ahead_.push_back(std::move(made));
    }
    return held_count() < count;
}

void EffectManager::prepare_pool(size_t count) {
    make_ahead(count, count);
}

bool EffectManager::make_some_ahead(size_t count) {
    return make_ahead(planned_, count);
}

void EffectManager::spawn_fx(const engine::StringName& anim, Character* sender, Character* target,
                             int64_t a_index, double target_speed, int64_t cast_id,
                             const engine::StringName& ability_name, int64_t target_size, bool is_ultimate,
                             int64_t aoe_type, bool suppress_gameplay_callback) {
    // Effects with gameplay targets skip every limit, since dropping one would lose more than a
    // picture. They still count in active_fx and so leave less room for regular ones.
    const bool gameplay = target_size > 0 && !suppress_gameplay_callback;
    if (!gameplay) {
        if (is_ultimate) {
            // Decorative ultimates answer only to their own per-frame limit, even when vfx_limit
            // is reached.
            if (priority_starts_ >= max_priority_vfx_starts_per_frame) return;
            ++priority_starts_;
        } else {
            if (active_fx >= vfx_limit || regular_starts_ >= max_regular_vfx_starts_per_frame) return;
            ++regular_starts_;
        }
    }
    engine::Node* effect = take_effect();
    if (effect == nullptr) return;
    // Counted before setup_fx, so an effect that reports itself finished during setup still
    // balances the count.
    ++active_fx;
    AbilityFxSetup setup;
    setup.anim = anim;
    setup.sender = sender;
    setup.target = target;
    setup.a_index = a_index;
    setup.target_speed = target_speed;
    setup.target_scale = current_scale;
    setup.cast_id = cast_id;
    setup.ability_name = ability_name;
    setup.target_size = target_size;
    setup.is_ultimate = is_ultimate;
    setup.aoe_type = aoe_type;
    setup.suppress_gameplay_callback = suppress_gameplay_callback;
    setup.game = game_manager;
    setup.audio = audio;
    setup.zones = zones;
    setup.effects = this;
    setup.rng = rng;
    // The cast holds because make_effect lets only nodes with this interface through.
    dynamic_cast<AbilityEffectInterface*>(effect)->setup_fx(setup);
}

void EffectManager::ability_finished(engine::Node* effect) {
    // Held at zero, since a negative count would let more effects run than the limit allows.
    active_fx = std::max<int64_t>(active_fx - 1, 0);
    effects_.give_back(effect);
}

void EffectManager::spawn_fish(engine::Vector2 where) {
    if (!fish_factory || !is_inside_tree()) return;
    std::unique_ptr<engine::Node2D> fish = fish_factory();
    if (!fish) return;
    // The fish lies among the mobs; without a holder for it, it stays with the effects.
    engine::Node2D* placed =
        fish_holder != nullptr ? fish_holder->add_child(std::move(fish)) : add_child(std::move(fish));
    // Set after the fish has its parent, because a global position is worked out through the
    // parent's transform.
    placed->set_global_position(where + engine::Vector2(0.0f, FISH_DROP));
}

} // namespace game
