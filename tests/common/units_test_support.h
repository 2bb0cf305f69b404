#pragma once

// Test doubles for the fighting unit's neighbours: pass-through tag rules, a battle director with plain
// lists and target selection, an effect service that records, and a fixture that builds a battle of
// units in a fresh scene tree with its own game state and delivery queue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/deferred_queue.h"
#include "engine/core/dictionary.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/character_manager_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/tag_parser.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/character.h"
#include "scenes/managers/pass_through_tag_rules.h"
#include "services/ability_manager.h"
#include "services/game_manager.h"
#include "services/rng.h"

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
        static const engine::StringName resilient("resilient");
        if (owner != nullptr && passive.has(resilient)) {
            owner->passive_tags.erase(resilient);
            owner->change_health(1.0, -1.0);
        }
    }
};

// The visual effects of delivered hits, recorded.
class RecordingEffects : public EffectServiceInterface {
public:
    struct Fx {
        std::string animation;
        Character* target;
        int64_t aoe_size;
        bool suppressed;
    };
    std::vector<Fx> calls;
    void spawn_fx(const engine::StringName& animation, Character*, Character* target, int64_t, double,
                  int64_t, const engine::StringName&, int64_t aoe_size, bool, int64_t,
                  bool suppress) override {
        calls.push_back({animation.str(), target, aoe_size, suppress});
    }
};

// A battle director with two plain lists. Target selection: "all_enemies" / "all_allies" give the
// whole side in list order; anything else one uniform pick (TARGET stream) of the side ("ally" tags
// pick the caster's own side).
class FakeDirector : public engine::Node, public BattleDirectorInterface, public CharacterManagerInterface {
public:
    FakeDirector() : engine::Node("FakeDirector") {}
    const char* get_class_name() const override { return "FakeDirector"; }

    int64_t msec = 0;
    double speed = 1.0;
    int64_t wave = 1;
    bool back_empty = false;
    bool front_empty = false;
    bool good_ult_time = false;
    int64_t next_id = 1;
    std::vector<Character*> heroes;
    std::vector<Character*> mobs;
    std::vector<std::pair<std::string, double>> events;
    std::vector<std::pair<int64_t, engine::Ref<TargetHitReport>>> hit_reports;
    std::vector<int64_t> opened_reports;
    std::vector<std::pair<std::string, int64_t>> texts;
    std::vector<Character*> left;
    std::vector<Character*> died_mobs;
    std::vector<engine::Dictionary> dead_hero_stats;
    std::vector<std::unique_ptr<engine::Node>> special_scenes;
    int potions_used = 0;
    // The battle's effects as the director hands them to its units (null: a battle without them).
    EffectServiceInterface* effects = nullptr;

    // Where the units' drops fall, as the director hands it over (empty: a battle without loot).
    ServiceRef<LootManagerInterface> loot;

    // BattleDirectorInterface
    EffectServiceInterface* effect_service() override { return effects; }
    ServiceRef<LootManagerInterface> loot_manager() const override { return loot; }
    int64_t combat_msec() const override { return msec; }
    double current_speed_scale() const override { return speed; }
    int64_t current_wave() const override { return wave; }
    void get_targets(Character* caster, const engine::Dictionary& tags, const engine::Dictionary&,
                     const engine::Dictionary&, std::vector<Character*>& out) override {
        if (caster == nullptr || !caster->active || !caster->targetable) return;
        static const engine::StringName all_enemies("all_enemies"), all_allies("all_allies"), ally("ally");
        const bool own_side = tags.has(ally) || tags.has(all_allies);
        const std::vector<Character*>& side = (caster->is_hero() == own_side) ? heroes : mobs;
        std::vector<Character*> candidates;
        for (Character* c : side)
            if (c->active && c->targetable) candidates.push_back(c);
        if (candidates.empty()) return;
        if (tags.has(all_enemies) || tags.has(all_allies)) {
            out.insert(out.end(), candidates.begin(), candidates.end());
            return;
        }
        const int64_t pick =
            RNG::singleton().randi_range(RNG::TARGET, 0, static_cast<int64_t>(candidates.size()) - 1);
        out.push_back(candidates[static_cast<size_t>(pick)]);
    }
    void get_targets_from_snapshot(const engine::Dictionary& snapshot, const engine::Dictionary& tags,
                                   std::vector<Character*>& out) override {
        static const engine::StringName is_mob("is_mob"), ally("ally"), all_allies("all_allies");
        const bool mob_source = snapshot.get(is_mob, false).as_bool();
        const bool own_side = tags.has(ally) || tags.has(all_allies);
        const std::vector<Character*>& side = (mob_source != own_side) ? heroes : mobs;
        for (Character* c : side)
            if (c->active && c->targetable) out.push_back(c);
    }
    int64_t count_status_characters(std::string_view status, int64_t side) const override {
        int64_t count = 0;
        const engine::StringName name(status);
        if (side != 1)
            for (Character* c : heroes)
                count += (c->active && c->status_tags.has(name)) ? 1 : 0;
        if (side != 0)
            for (Character* c : mobs)
                count += (c->active && c->status_tags.has(name)) ? 1 : 0;
        return count;
    }
    bool is_good_ult_time() const override { return good_ult_time; }
    bool back_row_empty() const override { return back_empty; }
    bool front_row_empty() const override { return front_empty; }
    bool lists_hero(const Character* unit) const override {
        return std::find(heroes.begin(), heroes.end(), unit) != heroes.end();
    }
    bool lists_mob(const Character* unit) const override {
        return std::find(mobs.begin(), mobs.end(), unit) != mobs.end();
    }
    void list_side(bool hero_side, std::vector<Character*>& out) const override {
        const std::vector<Character*>& side = hero_side ? heroes : mobs;
        out.insert(out.end(), side.begin(), side.end());
    }
    int64_t assign_character_id(Character* unit) override {
        AbilityManager* am = Character::ability_manager();
        if (unit == nullptr) return 0;
        if (unit->character_id > 0 && am) am->unregister_character(unit->character_id);
        unit->character_id = next_id++;
        if (am) am->register_character(unit);
        return unit->character_id;
    }
    engine::Dictionary get_item_tags(const Character* unit) override { return unit->item_tags; }
    void queue_event_report(std::string_view name, double value) override {
        if (name.empty() || value == 0.0) return;
        events.emplace_back(std::string(name), value);
    }
    void queue_hp_visual_update(Character* unit) override { hp_queue.push_back(unit); }
    // As the battle director does: a unit entering or leaving play makes its side's neighbour caches
    // stale.
    void hero_ready() override { mark_nearby_stale(heroes); }
    void mob_ready() override { mark_nearby_stale(mobs); }
    void report_aura(Character*) override {}
    void character_left(Character* unit) override {
        left.push_back(unit);
        mark_nearby_stale(unit->is_hero() ? heroes : mobs);
        heroes.erase(std::remove(heroes.begin(), heroes.end(), unit), heroes.end());
        if (!unit->is_mob() || unit->is_boss)
            mobs.erase(std::remove(mobs.begin(), mobs.end(), unit), mobs.end());
    }
    void add_dead_hero_stats(const engine::Dictionary& stats) override { dead_hero_stats.push_back(stats); }
    void mob_died(Character* mob) override { died_mobs.push_back(mob); }
    void hero_died(Character*) override {}
    Character* summon_on_kill(Character*, std::string_view, int64_t) override { return nullptr; }
    void begin_ability_report(int64_t cast_id, const engine::StringName&, Character*, bool,
                              int64_t) override {
        opened_reports.push_back(cast_id);
    }
    void add_target_hit_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) override {
        hit_reports.emplace_back(cast_id, report);
    }
    void spawn_text(std::string_view text, int64_t type, engine::Vector2, double) override {
        texts.emplace_back(std::string(text), type);
    }
    void add_special_scene(std::unique_ptr<engine::Node> scene, engine::Vector2) override {
        special_scenes.push_back(std::move(scene));
    }

    // CharacterManagerInterface (the game state's view)
    double get_average_hero_level() const override { return 1.0; }
    int64_t get_active_hero_count() const override {
        return static_cast<int64_t>(
            std::count_if(heroes.begin(), heroes.end(), [](Character* c) { return c->active; }));
    }
    void used_potion() override {
        ++potions_used;
        for (Character* h : heroes) {
            if (!h->active) continue;
            h->heal(0.0, 1.0);
            h->add_forced_status("shield", -1);
        }
    }
    void used_bomb() override {}
    void used_contract() override {}

    // The director's batched health refresh.
    std::vector<Character*> hp_queue;
    void flush_hp() {
        for (Character* c : hp_queue)
            c->_flush_hp_visual_update();
        hp_queue.clear();
    }
    bool has_event(const std::string& name) const {
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.first == name; });
    }
    double event_total(const std::string& name) const {
        double t = 0.0;
        for (const auto& e : events)
            if (e.first == name) t += e.second;
        return t;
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
        seen_status_tags.push_back(request.targeting_status_tags);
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
        RNG::singleton().set_seed(1234);
        tree = std::make_unique<engine::SceneTree>();
        gm = tree->get_root()->create_child<GameManager>();
        am = tree->get_root()->create_child<AbilityManager>();
        director = tree->get_root()->create_child<FakeDirector>();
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
        unit->base_health = health;
        unit->max_health = health;
        unit->current_health = health;
        unit->stats = engine::Dictionary{{engine::StringName("str"), str}, {engine::StringName("con"), 0.0},
                                         {engine::StringName("dex"), 0.0}, {engine::StringName("mag"), 0.0},
                                         {engine::StringName("def"), def}, {engine::StringName("mdf"), 0.0}};
        unit->scaling_array = engine::Array{1, 1, 1, 1, 1, 1};
        unit->set_position(position);
        unit->init_stats();
        (kind == Character::Kind::HERO ? director->heroes : director->mobs).push_back(unit);
        unit->entered_play();
        unit->spawn_protection_timer->stop();
        return unit;
    }
    ScriptedUnit* add_scripted(Character::Kind kind, double health, engine::Vector2 pos = engine::Vector2()) {
        auto* unit = tree->get_root()->create_child<ScriptedUnit>(kind);
        unit->tag_manager = std::make_unique<PassThroughTagRules>();
        unit->character_manager = director;
        unit->base_health = health;
        unit->max_health = health;
        unit->current_health = health;
        unit->stats.set(engine::StringName("con"), 0.0);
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
        r->attack_stats = sender ? sender->_cached_stats.duplicate(true) : engine::Dictionary();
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
