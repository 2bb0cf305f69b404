// The tag rules of one hit with a realistic tag set (a mid-game hero with items, skills and auras
// striking a boss): the targeted pre-pass, the damage pass, the targeted post-pass and the dealer's
// lifesteal, against the same four calls on rules that change nothing (the baseline), with heap
// allocations counted per hit. And the live charge speed of 200 units, as one frame asks for it, and the
// live stat refresh of one unit.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"
#include "bench/support/plain_tag_rules.h"
#include "tests/common/fake_director.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/rng.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "services/game_manager.h"

namespace {
std::atomic<int64_t>& g_allocations = bench_support::allocations;
}

namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using game::Character;

using bench_support::PlainRules;

Dictionary tags(std::initializer_list<std::pair<const char*, Variant>> entries) {
    Dictionary d;
    for (const auto& [k, v] : entries)
        d[StringName(k)] = v;
    return d;
}

struct Fight {
    engine::SceneTree tree;
    // A director at wave 30 with one boss on the field, that drops what the units report.
    game::testing::FakeDirector director;
    game::GameManager* gm = nullptr;
    Character* hero = nullptr;
    Character* boss = nullptr;
    Dictionary hit; // the hero's enriched action, as its cache holds it
    Dictionary stats;
    Dictionary snapshot;
    int64_t cast_id = 0;

    explicit Fight(bool real) {
        director.records = false;
        director.wave = 30;
        director.normal_bosses = 1;
        gm = tree.get_root()->create_child<game::GameManager>();
        director.game = gm;
        director.abilities = tree.get_root()->create_child<game::AbilityManager>();
        gm->progress().active_skill_tags = tags({{"boost_str", 20},
                                                 {"key_str_mastery", 10},
                                                 {"key_unlucky", 10},
                                                 {"key_fire_damage", 15},
                                                 {"skill_opening_move", 10},
                                                 {"str_double_damage", 10},
                                                 {"skill_lifesteal", 2},
                                                 {"mod_win_more", 1}});
        gm->run().difficulty_mod = 8.0;
        director.streams.set_seed(99);
        hero = add(Character::Kind::HERO, real);
        hero->chara_type = "str";
        hero->row = 1;
        hero->passive_tags = tags({{"fire_type", 1}, {"lifelink", 3}, {"mark_boost", 10}, {"tough", 1}});
        hero->item_tags = tags({{"critical_up", 2},
                                {"str_up", 2},
                                {"idol_of_glass", 1},
                                {"lifelink", 2},
                                {"boost_boss_damage", 2},
                                {"marked_on_hit", 3},
                                {"speed_up", 1}});
        hero->status_tags = tags(
            {{"aura_str", 1}, {"aura_speed", 1}, {"buff", 8}, {"dueling", -1}, {"dueling_intensity", 2}});
        boss = add(Character::Kind::MOB, real);
        boss->is_boss = true;
        boss->passive_tags = tags({{"boss_shield", 1}, {"thorns", 5}});
        boss->status_tags = tags({{"marked", 5}, {"slow", 3}});
        hit = hero->tag_manager->append_attack_tags(
            hero->passive_tags, hero->status_tags, hero->item_tags,
            tags({{"damage", 1}, {"physical", 1}, {"melee", 1}, {"extra_honor", 1}}));
        stats = hero->growth().stats().duplicate();
    }
    Character* add(Character::Kind kind, bool real) {
        auto* c = tree.get_root()->create_child<Character>(kind);
        if (real)
            c->tag_manager = std::make_unique<game::TagCheckManager>(*c);
        else
            c->tag_manager = std::make_unique<PlainRules>();
        c->character_manager = &director;
        c->growth().set_base_health(1e12);
        c->growth().set_stats(
            tags({{"str", 40.0}, {"con", 0.0}, {"dex", 20.0}, {"mag", 5.0}, {"def", 15.0}, {"mdf", 10.0}}));
        c->init_stats();
        c->entered_play();
        c->timers().spawn_protection_timer()->stop();
        return c;
    }
    // The tag passes of one hit of the hero on the boss.
    double strike() {
        hero->current_health = hero->max_health * 0.5; // lifesteal has health to give back
        boss->status_tags = boss->tag_manager->check_targeted_tags_pre(boss->status_tags, hit, hero);
        const game::CombatUnit::DamageTagResult dmg =
            boss->tag_manager->check_damage_tags(boss->passive_tags, boss->status_tags, hit, boss->item_tags,
                                                 120.0, hero->attack_mult, hero, true, snapshot);
        boss->status_tags = dmg.status;
        const game::CombatUnit::PostTagResult post = boss->tag_manager->check_targeted_tags_post(
            boss->status_tags, hit, stats, boss->item_tags, boss->resistances, hero, true, true, true,
            ++cast_id, "Strike");
        boss->status_tags = post.status;
        hero->tag_manager->check_on_damage_dealt(hit, hero->passive_tags, hero->status_tags, hero->item_tags,
                                                 dmg.amount);
        return dmg.amount;
    }
};

// Runs step once per iteration and reports its heap allocations per step under the counter's name, with
// the aim of none beside it.
template <class Step>
void count_allocations(benchmark::State& state, const std::string& counter, Step&& step) {
    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = g_allocations.load();
        benchmark::DoNotOptimize(step());
        allocations += g_allocations.load() - before;
    }
    state.counters[counter] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["aim_" + counter] = 0.0;
}

void run_strikes(benchmark::State& state, bool real) {
    Fight fight(real);
    for (int i = 0; i < 2000; ++i) // warm: every status the hits give is in place, every name interned
        fight.strike();
    count_allocations(state, "allocs_per_hit", [&] { return fight.strike(); });
    state.SetItemsProcessed(state.iterations());
}

void BM_HitTagPass_RealRules(benchmark::State& state) {
    run_strikes(state, true);
}
BENCHMARK(BM_HitTagPass_RealRules);

void BM_HitTagPass_PassThrough(benchmark::State& state) {
    run_strikes(state, false);
}
BENCHMARK(BM_HitTagPass_PassThrough);

// The live charge speed of 200 units with their statuses, items and skills: one frame's worth. Each unit
// has item tags of its own, or (shared) the units of a kind share theirs, as the director hands out one
// merged set to the mobs, the back-row heroes and the front-row heroes.
void run_charges(benchmark::State& state, bool shared) {
    Fight fight(true);
    std::vector<Character*> units;
    const Dictionary kinds[3] = {tags({{"speed_up", 2}, {"item_auras", 1}}),
                                 tags({{"speed_up", 2}, {"item_auras", 1}}),
                                 tags({{"speed_up", 2}, {"item_auras", 1}})};
    for (int i = 0; i < 200; ++i) {
        Character* c = fight.add(i % 2 == 0 ? Character::Kind::HERO : Character::Kind::MOB, true);
        c->chara_type = i % 3 == 0 ? "dex" : "str";
        c->row = i % 4 == 0 ? 0 : 1;
        c->passive_tags = i % 5 == 0 ? tags({{"ammo", 3}}) : Dictionary();
        c->status_tags = tags({{"aura_speed", 1}, {"buff", 4}, {i % 7 == 0 ? "slow" : "haste", 3}});
        c->item_tags = shared ? kinds[c->is_hero() ? (c->row == 0 ? 1 : 2) : 0]
                              : tags({{"speed_up", 2}, {"item_auras", 1}});
        units.push_back(c);
    }
    count_allocations(state, "allocs_per_frame", [&] {
        double sum = 0.0;
        for (Character* c : units)
            sum += c->tag_manager->check_charge_tags(c->passive_tags, c->status_tags, c->item_tags,
                                                     c->casting().charge_speed(), 1.5);
        return sum;
    });
    state.counters["aim_us_per_frame"] = 20.0;
}

void BM_ChargeTags200Units(benchmark::State& state) {
    run_charges(state, false);
}
BENCHMARK(BM_ChargeTags200Units);

void BM_ChargeTags200Units_SharedItems(benchmark::State& state) {
    run_charges(state, true);
}
BENCHMARK(BM_ChargeTags200Units_SharedItems);

// The live stat passes a unit runs each time its statuses or items change (temporary stats, then maximum
// health, as its stat refresh asks for them), warm, with the stats coming out as they did the last time:
// allocations per refresh, against the same refresh on the pass-through rules.
void run_refreshes(benchmark::State& state, bool real) {
    Fight fight(real);
    Character* hero = fight.hero;
    static const StringName stats_key("stats"), max_hp("max_hp");
    auto refresh = [&] {
        const Dictionary temp = hero->tag_manager->get_temp_stats(
            hero->growth().stats(), hero->status_tags, hero->passive_tags, hero->item_tags, 0, false, false);
        const Dictionary out = temp.get(stats_key).as_dictionary();
        const Dictionary health = hero->tag_manager->get_health_adjustments(
            hero->item_tags, hero->passive_tags, 1000.0, false, false);
        return out.size() + static_cast<int64_t>(health.get(max_hp).as_float());
    };
    for (int i = 0; i < 100; ++i)
        refresh();
    count_allocations(state, "allocs_per_refresh", refresh);
}

void BM_StatRefresh_RealRules(benchmark::State& state) {
    run_refreshes(state, true);
}
BENCHMARK(BM_StatRefresh_RealRules);

void BM_StatRefresh_PassThrough(benchmark::State& state) {
    run_refreshes(state, false);
}
BENCHMARK(BM_StatRefresh_PassThrough);

} // namespace
