#pragma once

// The battle around a fighting unit, faked for the tests and the benchmarks: the battle director (both
// its views: what the units and the delivery queue ask of it, and the game state's), the effect service
// and the follow-up hits, each recording what it is asked. Needs no test framework.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/scene/node.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/ability_report.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "resources/target_hit_report.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/character.h"
#include "tests/common/game_fakes.h"

namespace game::testing {

// The battle's chain, bounce, zone, summon and coin handlers, recorded.
class RecordingFollowUps : public TagFollowUpInterface {
public:
    std::vector<std::string> calls;
    double last_power = 0.0;
    double last_mult = 0.0;
    int64_t last_min = 0, last_max = 0, last_range = 0;
    void spawn_chain_lightning(Character*, Character*, const engine::Dictionary&, int64_t, std::string_view,
                               double power) override {
        calls.push_back("chain");
        last_power = power;
    }
    void spawn_bounce(Character*, Character*, const engine::Dictionary&, const engine::Dictionary&, int64_t,
                      std::string_view, double mult, int64_t min_bounces, int64_t max_bounces, double,
                      int64_t, int64_t range) override {
        calls.push_back("bounce");
        last_mult = mult;
        last_min = min_bounces;
        last_max = max_bounces;
        last_range = range;
    }
    void spawn_magma_fault(Character*, Character*, const engine::Dictionary&, int64_t,
                           std::string_view) override {
        calls.push_back("magma");
    }
    void spawn_thorns_chain(Character*, Character*, double thorns) override {
        calls.push_back("thorns");
        last_power = thorns;
    }
    // The battle around the unit: summons come from a factory the test sets, zones exist when it says.
    std::function<Character*()> make_summon;
    bool zones = false;
    double coins = 0.0;
    std::vector<Character*> near;
    double last_lifetime = 0.0;
    void summon_mob(std::string_view name, Character*) override {
        calls.push_back("summon_mob " + std::string(name));
    }
    Character* summon_hero(Character*, std::string_view record, int64_t fleeting) override {
        calls.push_back("summon_hero " + std::string(record) + " " + std::to_string(fleeting));
        return make_summon ? make_summon() : nullptr;
    }
    bool has_zones() const override { return zones; }
    void spawn_zones_random(int64_t count, const engine::Dictionary&, std::string_view effect, Character*,
                            double lifetime) override {
        calls.push_back("zones " + std::to_string(count) + " " + std::string(effect));
        last_lifetime = lifetime;
    }
    void spawn_zone_at(Character*, const engine::Dictionary&, std::string_view effect, Character*, double,
                       double lifetime) override {
        calls.push_back("zone " + std::string(effect));
        last_lifetime = lifetime;
    }
    void spawn_dice(const engine::Dictionary&, Character*) override { calls.push_back("dice"); }
    double collect_coins(Character*) override {
        calls.push_back("collect");
        return coins;
    }
    void nearby_characters(Character*, double distance, std::vector<Character*>& out) override {
        calls.push_back("nearby " + std::to_string(static_cast<int>(distance)));
        out.insert(out.end(), near.begin(), near.end());
    }
};

// The visual effects of delivered hits, recorded.
class RecordingEffects : public EffectServiceInterface {
public:
    struct Fx {
        std::string animation;
        Character* sender;
        Character* target;
        int64_t aoe_size;
        int64_t aoe_type;
        bool suppressed;
    };
    std::vector<Fx> calls;
    void spawn_fx(const engine::StringName& animation, Character* sender, Character* target, int64_t, double,
                  int64_t, const engine::StringName&, int64_t aoe_size, bool, int64_t aoe_type,
                  bool suppress) override {
        calls.push_back({animation.str(), sender, target, aoe_size, aoe_type, suppress});
    }
};

// The battle director of the tests and benchmarks: two plain lists of units. Target selection:
// "all_enemies" / "all_allies" give the whole side in list order; anything else one uniform pick
// (TARGET stream) of the side ("ally" tags pick the caster's own side). What the units tell it is kept
// for the test to read (unless `records` is off). What the tag rules read of the battle (resistances,
// bosses, rows, class groups, scopes) is what the test sets, none by default; the follow-up hits are
// recorded once `follows_up` is set. As the real director, it is also the game state's view of the
// battle (CharacterManagerInterface), answered from its lists.
class FakeDirector : public FakeCharacterManager, public BattleDirectorInterface {
public:
    FakeDirector() : FakeCharacterManager(nullptr, "FakeDirector") {}
    const char* get_class_name() const override { return "FakeDirector"; }

    // Off: what the units report (events, texts, hit reports, health refreshes, special scenes) is
    // dropped, so a benchmark keeps no growing lists.
    bool records = true;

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
    // The adventure's wave count and loot as the director hands them over (null: none).
    AdventureLootInterface* adventure = nullptr;
    // The game state and the delivery queue as the director hands them to its units (null: a battle
    // without them; a unit in the tree that asks for one reports the fault).
    GameManager* game = nullptr;
    AbilityManager* abilities = nullptr;
    // The random streams the director hands its units (the test seeds them; null: a battle without
    // them, whose draws report the fault).
    RNG streams;
    RNG* rng = &streams;
    // The record loader as the director hands it to its units (null: none).
    RecordLoader* record_loader_handed = nullptr;

    // BattleDirectorInterface
    AdventureLootInterface* adventure_loot() const override { return adventure; }
    GameManager* game_state() const override { return game; }
    AbilityManager* ability_queue() const override { return abilities; }
    RNG* random() const override { return rng; }
    RecordLoader* record_loader() const override { return record_loader_handed; }
    EffectServiceInterface* effect_service() override { return effects; }
    ServiceRef<LootManagerInterface> loot_manager() const override { return loot; }
    int64_t combat_msec() const override { return msec; }
    double current_speed_scale() const override { return speed; }
    int64_t current_wave() const override { return wave; }
    void get_targets(Character* caster, const engine::Dictionary& tags, const engine::Dictionary&,
                     const engine::Dictionary&, std::vector<Character*>& out) override {
        if (caster == nullptr || !caster->active || !caster->presence().targetable()) return;
        static const engine::StringName all_enemies("all_enemies"), all_allies("all_allies"), ally("ally");
        const bool own_side = tags.has(ally) || tags.has(all_allies);
        const std::vector<Character*>& side = (caster->is_hero() == own_side) ? heroes : mobs;
        std::vector<Character*> candidates;
        for (Character* c : side)
            if (c->active && c->presence().targetable()) candidates.push_back(c);
        if (candidates.empty()) return;
        if (tags.has(all_enemies) || tags.has(all_allies)) {
            out.insert(out.end(), candidates.begin(), candidates.end());
            return;
        }
        const int64_t pick = rng->randi_range(RNG::TARGET, 0, static_cast<int64_t>(candidates.size()) - 1);
        out.push_back(candidates[static_cast<size_t>(pick)]);
    }
    void get_targets_from_snapshot(const engine::Dictionary& snapshot, const engine::Dictionary& tags,
                                   std::vector<Character*>& out) override {
        static const engine::StringName is_mob("is_mob"), ally("ally"), all_allies("all_allies");
        const bool mob_source = snapshot.get(is_mob, false).as_bool();
        const bool own_side = tags.has(ally) || tags.has(all_allies);
        const std::vector<Character*>& side = (mob_source != own_side) ? heroes : mobs;
        for (Character* c : side)
            if (c->active && c->presence().targetable()) out.push_back(c);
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
        AbilityManager* am = abilities;
        if (unit == nullptr) return 0;
        if (unit->character_id > 0 && am) am->unregister_character(unit->character_id);
        unit->character_id = next_id++;
        if (am) am->register_character(unit);
        return unit->character_id;
    }
    engine::Dictionary get_item_tags(const Character* unit) override { return unit->item_tags; }
    void queue_event_report(std::string_view name, double value) override {
        if (!records || name.empty() || value == 0.0) return;
        events.emplace_back(std::string(name), value);
    }
    void queue_hp_visual_update(Character* unit) override {
        if (records) hp_queue.push_back(unit);
    }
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
    // The cast reports the battle keeps, as the test files them.
    std::map<int64_t, engine::Ref<AbilityReport>> kept_reports;
    const AbilityReport* ability_report(int64_t cast_id) const override {
        auto it = kept_reports.find(cast_id);
        return it != kept_reports.end() ? it->second.get() : nullptr;
    }
    void begin_ability_report(int64_t cast_id, const engine::StringName&, Character*, bool,
                              int64_t) override {
        if (records) opened_reports.push_back(cast_id);
    }
    void add_target_hit_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) override {
        if (records) hit_reports.emplace_back(cast_id, report);
    }
    void spawn_text(std::string_view text, int64_t type, engine::Vector2, double) override {
        if (records) texts.emplace_back(std::string(text), type);
    }
    void add_special_scene(std::unique_ptr<engine::Node> scene, engine::Vector2) override {
        if (records) special_scenes.push_back(std::move(scene));
    }

    // What the tag rules read of the battle.
    engine::Dictionary resistances;
    int64_t normal_bosses = 0;
    int64_t skeletons = 0;
    int64_t back_heroes = 0, front_heroes = 0;
    bool largest_group = false;
    int64_t shared_classes = 0, unique_heroes = 0;
    engine::Dictionary hero_scope_items;
    RecordingFollowUps follow_ups;
    bool follows_up = false;

    const engine::Dictionary* adaptive_resistances() const override { return &resistances; }
    int64_t count_normal_bosses() const override { return normal_bosses; }
    int64_t count_active_category(std::string_view, bool, const Character*) const override {
        return skeletons;
    }
    TagFollowUpInterface* tag_follow_ups() override { return follows_up ? &follow_ups : nullptr; }
    int64_t row_hero_count(int64_t row) const override { return row == 0 ? back_heroes : front_heroes; }
    bool am_in_largest_class_group(std::string_view) const override { return largest_group; }
    int64_t get_shared_classes_count(const Character*) const override { return shared_classes; }
    int64_t get_unique_heroes_count() const override { return unique_heroes; }
    engine::Dictionary scope_item_tags(std::string_view scope) const override {
        return scope == "heroes" ? hero_scope_items : engine::Dictionary();
    }

    // The game state's view: the active heroes of the list; the potion heals and shields them.
    int64_t get_active_hero_count() const override {
        return static_cast<int64_t>(
            std::count_if(heroes.begin(), heroes.end(), [](Character* c) { return c->active; }));
    }
    void used_potion() override {
        FakeCharacterManager::used_potion();
        ++potions_used;
        for (Character* h : heroes) {
            if (!h->active) continue;
            h->heal(0.0, 1.0);
            h->add_forced_status(keys::status::SHIELD, -1);
        }
    }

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

} // namespace game::testing
