#pragma once

// Test doubles for the fighting unit's neighbours: pass-through tag rules that count their calls, a unit
// whose hits the test scripts, and a fixture that builds a battle of units (with the fake director of
// common/fake_director.h) in a fresh scene tree with its own game state and delivery queue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/fake_director.h"
#include "common/record_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/dictionary.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/character_manager_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/character.h"
#include "scenes/managers/pass_through_tag_rules.h"
#include "services/game_manager.h"

namespace game::testing {

// An ability record: its name and tag text, the rest as a new record has it.
inline engine::Ref<AbilityResource> ability_record(const std::string& name, const std::string& tags = "") {
    auto a = engine::make_ref<AbilityResource>();
    a->ability_name = name;
    a->ability_tags = tags;
    return a;
}

// Tag rules that change nothing: statuses come back as given, the damage pass only applies the attack
// multiplier, charge is the base rate times the speed scale, stats and health are not adjusted.
// Counts the calls the tests look at.
class PassThroughTagRules : public game::PassThroughTagRules {
public:
    int after_attacked_calls = 0;
    int64_t last_attacks_taken = -1;
    Character* last_after_sender = nullptr;
    int after_ability_calls = 0;
    int zero_health_calls = 0;
    int damage_dealt_calls = 0;
    // A unit with "resilient" survives at 1 health once, like the real rule.
    Character* owner = nullptr;
    // Runs inside every targeted post-pass (a delivery in progress), e.g. to submit a follow-up hit.
    std::function<void()> on_post_pass;

    PassiveAndStatus after_ability_effects(const engine::Dictionary& passive,
                                           const engine::Dictionary& status, double seconds) override {
        ++after_ability_calls;
        return game::PassThroughTagRules::after_ability_effects(passive, status, seconds);
    }
    void check_on_damage_dealt(const engine::Dictionary&, const engine::Dictionary&,
                               const engine::Dictionary&, const engine::Dictionary&, double) override {
        ++damage_dealt_calls;
    }
    CombatUnit::PostTagResult
    check_targeted_tags_post(const engine::Dictionary& status, const engine::Dictionary& attack_tags,
                             const engine::Dictionary& a, const engine::Dictionary& b,
                             const engine::Dictionary& c, Character* sender, bool d, bool e, bool f,
                             int64_t g, std::string_view h) override {
        if (on_post_pass) on_post_pass();
        return game::PassThroughTagRules::check_targeted_tags_post(status, attack_tags, a, b, c, sender, d, e,
                                                                   f, g, h);
    }
    CombatUnit::AfterAttackedResult after_attacked_effects(const engine::Dictionary& passive,
                                                           const engine::Dictionary& status,
                                                           const engine::Dictionary&, double,
                                                           Character* sender,
                                                           int64_t attacks_taken) override {
        ++after_attacked_calls;
        last_attacks_taken = attacks_taken;
        last_after_sender = sender;
        return {passive, status};
    }
    void check_on_zero_health(const engine::Dictionary& passive, const engine::Dictionary&) override {
        ++zero_health_calls;
        static const engine::StringName resilient(keys::status::RESILIENT);
        if (owner != nullptr && passive.has(resilient)) {
            owner->passive_tags.erase(resilient);
            owner->change_health(1.0, -1.0);
        }
    }
};

// A unit whose hits come out as the test scripts them; it records what reached it.
class ScriptedUnit : public Character {
public:
    explicit ScriptedUnit(Kind k) : Character(k) {}
    std::vector<int64_t> script; // flags per hit; CONNECTED when exhausted
    std::vector<double> seen_mults;
    std::vector<int64_t> hit_times;
    std::vector<engine::Dictionary> seen_tags;
    std::vector<engine::Dictionary> seen_status_tags; // the caster's status tags each request carried
    std::vector<AbilityRequest::ReactionSummary> reactions;
    double damage_per_hit = 0.0;
    int64_t receive_ability(const AbilityRequest& request) override {
        if (!active || current_health <= 0.0) return HitReceiver::INVALID;
        seen_mults.push_back(request.attack_mult);
        hit_times.push_back(character_manager ? character_manager->combat_msec() : 0);
        seen_tags.push_back(request.attack_tags);
        seen_status_tags.push_back(request.targeting.status_tags);
        const size_t i = seen_mults.size() - 1;
        if (damage_per_hit > 0.0) change_health(current_health - damage_per_hit, -1.0);
        return i < script.size() ? script[i] : HitReceiver::CONNECTED;
    }
    void process_after_attacked_reaction(const AbilityRequest::ReactionSummary& summary) override {
        reactions.push_back(summary);
    }
};

// A battle in a fresh scene tree: game state, delivery queue, director, effects; units built with
// pass-through tag rules.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree = std::make_unique<engine::SceneTree>();
        gm = tree->get_root()->create_child<GameManager>();
        gm->set_records(shared_test_records());
        am = tree->get_root()->create_child<AbilityManager>();
        director = tree->get_root()->create_child<FakeDirector>();
        director->streams.set_seed(1234);
        // The game state draws from the director's streams, as the game's both hold the root's.
        gm->set_rng(std::shared_ptr<RNG>(std::shared_ptr<RNG>(), &director->streams));
        director->game = gm;
        director->abilities = am;
        director->record_loader_handed = shared_test_records().get();
        gm->register_character_manager(director);
        am->register_battle(director, &effects);
    }
    void TearDown() override {
        am->clear_battle();
        tree.reset();
        gm = nullptr;
        engine::DeferredQueue::global().clear();
    }

    // A unit in play: base health as its maximum (constitution 0), the given stats otherwise.
    Character* add_unit(Character::Kind kind, double health, double str = 10.0, double def = 0.0,
                        engine::Vector2 position = engine::Vector2()) {
        return add_typed<Character>(kind, health, str, def, position);
    }
    // add_unit for a unit class of the test's own (built from the kind alone).
    template <class Unit>
    Unit* add_typed(Character::Kind kind, double health, double str = 10.0, double def = 0.0,
                    engine::Vector2 position = engine::Vector2()) {
        auto* unit = tree->get_root()->create_child<Unit>(kind);
        auto rules = std::make_unique<PassThroughTagRules>();
        rules->owner = unit;
        unit->tag_manager = std::move(rules);
        unit->character_manager = director;
        unit->growth().set_base_health(health);
        unit->max_health = health;
        unit->current_health = health;
        unit->growth().set_stats(engine::Dictionary{{engine::StringName(keys::STR), str},
                                                    {engine::StringName(keys::CON), 0.0},
                                                    {engine::StringName(keys::DEX), 0.0},
                                                    {engine::StringName(keys::MAG), 0.0},
                                                    {engine::StringName(keys::DEF), def},
                                                    {engine::StringName(keys::MDF), 0.0}});
        unit->growth().set_scaling_array(engine::Array{1, 1, 1, 1, 1, 1});
        unit->set_position(position);
        unit->init_stats();
        (kind == Character::Kind::HERO ? director->heroes : director->mobs).push_back(unit);
        unit->entered_play();
        unit->timers().spawn_protection_timer()->stop();
        return unit;
    }
    ScriptedUnit* add_scripted(Character::Kind kind, double health, engine::Vector2 pos = engine::Vector2()) {
        auto* unit = tree->get_root()->create_child<ScriptedUnit>(kind);
        unit->tag_manager = std::make_unique<PassThroughTagRules>();
        unit->character_manager = director;
        unit->growth().set_base_health(health);
        unit->max_health = health;
        unit->current_health = health;
        unit->growth().stats().set(engine::StringName(keys::CON), 0.0);
        unit->set_position(pos);
        unit->init_stats();
        (kind == Character::Kind::HERO ? director->heroes : director->mobs).push_back(unit);
        unit->entered_play();
        return unit;
    }
    PassThroughTagRules& rules_of(Character* unit) {
        return static_cast<PassThroughTagRules&>(*unit->tag_manager);
    }

    // A request with one physical damage action from sender against the targets.
    engine::Ref<AbilityRequest> damage_request(Character* sender, const std::vector<Character*>& targets,
                                               const engine::Dictionary& extra_tags = engine::Dictionary()) {
        engine::Ref<AbilityRequest> r = am->obtain_request();
        r->sender_character_id = sender ? sender->character_id : 0;
        r->source_snapshot = am->make_source_snapshot(sender);
        r->attack_stats = sender ? sender->cached_stats_.duplicate(true) : engine::Dictionary();
        engine::Dictionary tags{{engine::StringName("damage"), 1},
                                {engine::StringName("physical"), 1},
                                {engine::StringName("no_crit"), 1}};
        tags.merge(extra_tags, true);
        r->attack_tags = tags;
        for (Character* t : targets)
            r->add_target(t);
        return r;
    }
    void submit(engine::Ref<AbilityRequest> r) {
        std::vector<engine::Ref<AbilityRequest>> v{std::move(r)};
        am->submit_requests(v);
    }
    // Advances the combat clock by msec and runs one delivery tick.
    void advance(int64_t msec) {
        director->msec += msec;
        am->tick();
    }

    std::unique_ptr<engine::SceneTree> tree;
    GameManager* gm = nullptr;
    AbilityManager* am = nullptr;
    FakeDirector* director = nullptr;
    RecordingEffects effects;
};

} // namespace game::testing
