/*
 * Stands in for both sides of a hit: a unit that takes it and the battle that surrounds it. A test
 * sets the public fields first, runs the hit code against the two fakes, then reads back the lists
 * and counters that the overrides filled. Both fakes can draw from one set of random streams, so
 * rolls made inside the unit's passes shift the rolls the battle's side makes afterwards. Nothing
 * here clears a log, so several hits on one fake add up.
 */
#pragma once

// Small fakes of a fighting unit and of the battle around it, for tests of the hit path.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "resources/combat_unit.h"
#include "resources/hit_receiver.h"
#include "resources/keys/stat_keys.h"
#include "resources/rng.h"

namespace game::testing {

// A unit whose tag passes return what the test sets and which records every call.
class FakeUnit : public CombatUnit {
public:
    bool hero = true;
    bool in_scene = true;
    // Stands still until the test moves it, so time-based rules see exactly the chosen moment.
    int64_t clock_msec = 0;
    bool protection_running = false;
    double protection_left = 0.0;
    double protection_length = 10.0;

    // Tag-pass behaviour: the damage pass returns this (negative: pass the amount through unchanged).
    double damage_pass_result = -1.0;
    // COMBAT draws each pass makes, to check the draw order.
    int pre_pass_draws = 0;
    int damage_pass_draws = 0;
    int post_pass_draws = 0;
    std::string post_text;

    // The two flags handed to one post pass, kept per call so that a test can check both the
    // number of passes and what each was told.
    struct PostCall {
        bool target_alive;
        bool hit_connected;
    };
    std::vector<PostCall> post_calls;
    int pre_calls = 0;
    std::vector<std::pair<std::string, double>> stats;
    std::vector<std::pair<std::string, double>> special_stats;
    std::vector<std::pair<std::string, int64_t>> texts;
    // The number style its texts are written in.
    NumberStyle numbers;
    std::vector<std::pair<std::string, int64_t>> forced;
    std::vector<double> health_changes;
    CombatUnit* last_attacker = nullptr;
    int aoe_calls = 0;
    // Holds the size from the latest call only; -1 means no call has come yet.
    int64_t last_aoe_size = -1;
    int damage_dealt_calls = 0;
    // Log of COMBAT draws the passes made (values), in call order, from these streams (the battle's).
    std::vector<double> pass_draws;
    // Must be set before a draw count above 0 is used. With all counts at 0 the passes never touch
    // it, so null is fine then.
    RNG* rng = nullptr;

    bool is_hero() const override { return hero; }
    bool is_in_scene() const override { return in_scene; }
    int64_t combat_time_msec() const override { return clock_msec; }
    bool spawn_protection_running() const override { return protection_running; }
    double spawn_protection_time_left() const override { return protection_left; }
    double spawn_protection_wait_time() const override { return protection_length; }

    engine::Dictionary check_targeted_tags_pre(const engine::Dictionary& status, const engine::Dictionary&,
                                               CombatUnit*) override {
        ++pre_calls;
        draw(pre_pass_draws);
        return status;
    }
    DamageTagResult check_damage_tags(const engine::Dictionary&, const engine::Dictionary& status,
                                      const engine::Dictionary&, const engine::Dictionary&, double amount,
                                      double, CombatUnit*, bool, const engine::Dictionary&) override {
        draw(damage_pass_draws);
        // Zero counts as a set result, not as unset: for an amount of 50, a setting of -1 gives
        // 50, 0 gives 0 and 12 gives 12.
        return {damage_pass_result < 0.0 ? amount : damage_pass_result, status};
    }
    PostTagResult check_targeted_tags_post(const engine::Dictionary& status, const engine::Dictionary&,
                                           const engine::Dictionary&, const engine::Dictionary&,
                                           const engine::Dictionary&, CombatUnit*, bool target_alive,
                                           bool hit_connected, bool, int64_t, std::string_view) override {
        post_calls.push_back({target_alive, hit_connected});
        draw(post_pass_draws);
        return {true, post_text, status};
    }
    AfterAttackedResult after_attacked_effects(const engine::Dictionary& passive,
                                               const engine::Dictionary& status, const engine::Dictionary&,
                                               double, CombatUnit* sender, int64_t attacks_taken) override {
        after_sender = sender;
        after_attacks = attacks_taken;
        return {passive, status};
    }
    // These two keep only the last call's values; null and -1 remain while after_attacked_effects
    // has not run.
    CombatUnit* after_sender = nullptr;
    int64_t after_attacks = -1;

    void store_stat(std::string_view name, const engine::Variant& change, bool, bool) override {
        // The change is stored as a double whatever number type the variant held, and the two
        // flags are dropped, so tests cannot tell calls apart by them.
        stats.emplace_back(std::string(name), change.as_float());
    }
    void store_special_stat(std::string_view name, double change) override {
        special_stats.emplace_back(std::string(name), change);
    }
    void spawn_text(const std::string& text, int64_t type) override { texts.emplace_back(text, type); }
    NumberStyle number_style() const override { return numbers; }
    // Logs the value and also applies it, so code that reads current_health later in the same hit
    // sees the change. There is no clamping: a new health of -5 is kept as -5.
    void change_health(double new_health) override {
        health_changes.push_back(new_health);
        current_health = new_health;
    }
    void add_forced_status(std::string_view status, int64_t length) override {
        forced.emplace_back(std::string(status), length);
    }
    void set_last_attacker(CombatUnit* source) override { last_attacker = source; }
    void spawn_aoe(CombatUnit*, int64_t size, int64_t, std::string_view) override {
        ++aoe_calls;
        last_aoe_size = size;
    }
    void on_damage_dealt(double, const engine::Dictionary&) override { ++damage_dealt_calls; }

    // Adds up every entry under the name: entries of 3 and 4.5 give 7.5. A result of 0 can mean no
    // entry at all or entries that cancel out; has_stat tells these apart.
    double stat_total(const std::string& name) const {
        double total = 0.0;
        for (const auto& [n, v] : stats)
            if (n == name) total += v;
        return total;
    }
    bool has_stat(const std::string& name) const {
        for (const auto& [n, v] : stats)
            if (n == name) return true;
        return false;
    }

private:
    // Takes count values from the COMBAT stream and logs each one. With pre_pass_draws = 2 and
    // post_pass_draws = 1, a hit that runs each of those passes once leaves three values in
    // pass_draws, the pre pass's two first.
    void draw(int count) {
        for (int i = 0; i < count; ++i)
            pass_draws.push_back(rng->randf(RNG::COMBAT));
    }
};

// The battle around the unit: a registry of living units by id and the director's answers.
class FakeBattle : public HitReceiver::Battle {
public:
    // Filled by the test and never pruned here: a unit whose health drops to 0 is still found
    // until the test removes it.
    std::vector<std::pair<int64_t, CombatUnit*>> living;
    CombatUnit* dummy = nullptr;
    bool back_empty = false;
    bool front_empty = false;
    CombatSkills combat_skills;
    // The streams the hit's rolls take (the test seeds them); null: a battle without them.
    RNG streams;
    RNG* rng = &streams;
    std::vector<std::pair<std::string, double>> events;
    std::vector<std::pair<std::string, double>> statistics;
    std::vector<std::pair<int64_t, engine::Ref<TargetHitReport>>> reports;

    // Linear search in list order, so the first entry wins if an id appears twice; an unknown id
    // gives null.
    CombatUnit* get_living_character(int64_t id) override {
        for (auto& [i, u] : living)
            if (i == id) return u;
        return nullptr;
    }
    CombatUnit* get_dummy_attacker() override { return dummy; }
    bool back_row_empty() const override { return back_empty; }
    bool front_row_empty() const override { return front_empty; }
    // Returned by reference, so skills the test changes between hits apply to the next one.
    const CombatSkills& skills() const override { return combat_skills; }
    RNG* random() const override { return rng; }
    void queue_event_report(std::string_view event, double amount) override {
        events.emplace_back(std::string(event), amount);
    }
    void set_statistic(std::string_view name, double amount) override {
        statistics.emplace_back(std::string(name), amount);
    }
    void add_target_hit_report(int64_t cast_id, const engine::Ref<TargetHitReport>& report) override {
        reports.emplace_back(cast_id, report);
    }
    bool fast_forward = false;
    int fast_forward_calls = 0;
    bool economy_fast_forward() const override { return fast_forward; }
    // Reports a hit that both connected and killed by joining the two flags, but leaves the unit
    // itself untouched; its health and logs do not change.
    int64_t receive_economy_fast_forward(CombatUnit&, const HitReceiver::Hit&) override {
        ++fast_forward_calls;
        return HitReceiver::CONNECTED | HitReceiver::KILLED;
    }
};

// Six stats under their names.
inline engine::Dictionary make_stats(double str, double con, double dex, double mag, double def, double mdf) {
    engine::Dictionary d;
    d.set(engine::StringName(keys::STR), str);
    d.set(engine::StringName(keys::CON), con);
    d.set(engine::StringName(keys::DEX), dex);
    d.set(engine::StringName(keys::MAG), mag);
    d.set(engine::StringName(keys::DEF), def);
    d.set(engine::StringName(keys::MDF), mdf);
    return d;
}

// The streams a test draws from and a fresh generator, seeded alike.
inline void seed_both(RNG& streams, RNG& replay, int64_t seed) {
    streams.set_seed(seed);
    replay.set_seed(seed);
}

} // namespace game::testing
