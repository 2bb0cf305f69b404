/*
 * Turns a run's difficulty and budgets into one route's waves, modifiers, supply and rewards. The
 * roll method drives the rest: modifiers are bought first because each one shifts the reward
 * budget that then bounds the supply and pays for the rewards. Both buying methods work out how
 * many distinct entries could fit, draw a target from that, collect new entries until it is met
 * and then only stack. Nothing is kept between calls except the generator's position, so adding,
 * dropping or moving a draw changes the later results of the same seed.
 */
#include "resources/route_roll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_name.h"
#include "resources/rng.h"

namespace game {

namespace {

constexpr RNG::Stream STREAM = RNG::ADVENTURE;

// Caps a product of two positive factors at INT64_MAX; dividing first tests for overflow without
// causing it. A zero factor returns early, which also keeps b from being a zero divisor.
int64_t saturating_mul(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    if (a > 0 && b > 0 && a > INT64_MAX / b) return INT64_MAX;
    return a * b;
}

} // namespace

int64_t RouteRoll::round_half_away(double value) {
    // Casting NaN or an infinity to an integer is undefined, so they become 0, which apply_mods
    // then lifts to 1.
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(std::round(value));
}

int64_t RouteRoll::difficulty_budget(int64_t base, int64_t difficulty, double difficulty_mod) {
    const int64_t raw = saturating_mul(base, difficulty) / 2;
    // With base 10, difficulty 1 gives 5, raised to 10; difficulty 3 gives 15; difficulty 50 gives
    // 250, cut to 200. The inner max keeps the upper bound from falling below the lower one when
    // base is zero or negative, as std::clamp requires.
    const int64_t clamped = std::clamp<int64_t>(raw, 10, std::max<int64_t>(10, base * 20));
    // A modifier up to 2 changes nothing; 3 multiplies by 1.5, so a clamped 15 becomes 22.5 and is
    // cut to 22.
    const double mult = std::isfinite(difficulty_mod) ? std::max(difficulty_mod / 2.0, 1.0) : 1.0;
    const double scaled = static_cast<double>(clamped) * mult;
    return scaled >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(scaled);
}

int64_t RouteRoll::reward_budget(int64_t base, int64_t difficulty) {
    const int64_t raw = saturating_mul(base, difficulty) / 2;
    return std::clamp<int64_t>(raw, 10, std::max<int64_t>(10, base * 20));
}

int64_t RouteRoll::target_distinct_count(RNG& rng, int64_t max_possible) {
    if (max_possible <= 0) return 0;
    if (max_possible == 1) return 1;
    // A single draw decides among all outcomes. For a maximum of 3, below 0.2 gives 3, from 0.2 to
    // below 0.6 gives 2, and the rest gives 1. Maxima of 0 and 1 return earlier and leave the
    // stream where it was.
    const double r = rng.randf(STREAM);
    if (max_possible == 2) return r < CHANCE_FOR_2_WHEN_MAX_IS_2 ? 2 : 1;
    if (r < CHANCE_FOR_3_WHEN_MAX_IS_3) return 3;
    if (r < CHANCE_FOR_3_WHEN_MAX_IS_3 + CHANCE_FOR_2_WHEN_MAX_IS_3) return 2;
    return 1;
}

// Exclusion named by either side is enough, so a record pair needs it on one of the two only. The
// empty checks keep a mod without an exclusion from clashing with one whose tag is empty.
bool RouteRoll::compatible(const MapMod& a, const MapMod& b) {
    if (!a.exclusive_with.empty() && a.exclusive_with == b.mod_tag) return false;
    if (!b.exclusive_with.empty() && b.exclusive_with == a.mod_tag) return false;
    return true;
}

// Tries triples, then pairs, at single-stack cost. Adding the cheapest mods in turn would not do
// here, since two cheap ones may exclude each other while a dearer combination still fits.
int64_t RouteRoll::max_possible_distinct_mods(const std::vector<engine::Ref<MapMod>>& mods, int64_t budget) {
    std::vector<const MapMod*> candidates;
    for (const engine::Ref<MapMod>& m : mods)
        if (m && m->mod_cost > 0 && m->mod_cost <= budget) candidates.push_back(m.get());
    const size_t n = candidates.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (!compatible(*candidates[i], *candidates[j])) continue;
            for (size_t k = j + 1; k < n; ++k)
                if (compatible(*candidates[i], *candidates[k]) &&
                    compatible(*candidates[j], *candidates[k]) &&
                    candidates[i]->mod_cost + candidates[j]->mod_cost + candidates[k]->mod_cost <= budget)
                    return 3;
        }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (compatible(*candidates[i], *candidates[j]) &&
                candidates[i]->mod_cost + candidates[j]->mod_cost <= budget)
                return 2;
    return n > 0 ? 1 : 0;
}

int64_t RouteRoll::max_possible_distinct_rewards(const std::vector<engine::Ref<MapReward>>& rewards,
                                                 int64_t budget) {
    std::vector<int64_t> values;
    for (const engine::Ref<MapReward>& r : rewards)
        if (r && r->reward_value > 0 && r->reward_value <= budget) values.push_back(r->reward_value);
    // Rewards have no exclusions, so taking the cheapest first gives the largest count: values 5,
    // 8 and 10 under a budget of 20 reach 13, the third would make 23, and the result is 2.
    std::sort(values.begin(), values.end());
    int64_t count = 0, sum = 0;
    for (int64_t v : values) {
        if (count >= 3 || sum + v > budget) break;
        sum += v;
        ++count;
    }
    return count;
}

std::vector<RouteRoll::RolledMod>
RouteRoll::roll_map_mods(RNG& rng, const std::vector<engine::Ref<MapMod>>& mods, int64_t budget) {
    std::vector<RolledMod> rolled;
    int64_t remaining = budget;
    int64_t picks = 0;
    const int64_t target = target_distinct_count(rng, max_possible_distinct_mods(mods, budget));
    // Entries are matched by record address, not by tag. The pointer goes into the vector, so it
    // must not be kept across a push_back.
    auto rolled_entry = [&](const MapMod* m) -> RolledMod* {
        for (RolledMod& r : rolled)
            if (r.mod.get() == m) return &r;
        return nullptr;
    };
    struct Option {
        const engine::Ref<MapMod>* mod;
        int64_t cost;
    };
    // A pass either stops the loop or makes exactly one pick with one draw.
    for (int64_t pass = 0; picks < MAX_TOTAL_PICKS && pass < SAFETY_LIMIT; ++pass) {
        std::vector<Option> fresh, stacks;
        for (const engine::Ref<MapMod>& m : mods) {
            if (!m) continue;
            RolledMod* held = rolled_entry(m.get());
            if (held == nullptr) {
                if (static_cast<int64_t>(rolled.size()) >= target) continue;
                bool blocked = false;
                for (const RolledMod& r : rolled)
                    if (!compatible(*r.mod, *m)) blocked = true;
                if (!blocked && m->mod_cost > 0 && m->mod_cost <= remaining)
                    fresh.push_back({&m, m->mod_cost});
            } else if (m->stackable) {
                // The next stack costs the base cost times its number: a mod of cost 4 pays 4, 8
                // and 12, so three stacks take 24 in total.
                const int64_t cost = saturating_mul(m->mod_cost, held->stacks + 1);
                if (cost > 0 && cost <= remaining) stacks.push_back({&m, cost});
            }
        }
        if (fresh.empty() && stacks.empty()) break;
        const bool want_new = static_cast<int64_t>(rolled.size()) < target;
        const std::vector<Option>& options = want_new ? fresh : stacks;
        // While the target is unmet only new mods may be bought, so when none fits the roll ends
        // here, even if a stack were affordable. It also guards the draw below, which needs at
        // least one option to index.
        if (options.empty()) break;
        const Option pick = options[static_cast<size_t>(
            rng.randi_range(STREAM, 0, static_cast<int64_t>(options.size()) - 1))];
        remaining -= pick.cost;
        ++picks;
        if (want_new) {
            rolled.push_back({*pick.mod, 1, pick.cost});
        } else {
            RolledMod* held = rolled_entry(pick.mod->get());
            held->stacks += 1;
            held->total_cost += pick.cost;
        }
    }
    return rolled;
}

std::vector<RouteRoll::RolledReward>
RouteRoll::roll_map_rewards(RNG& rng, const std::vector<engine::Ref<MapReward>>& rewards, int64_t budget,
                            int64_t available_blueprints) {
    std::vector<RolledReward> rolled;
    int64_t remaining = budget;
    int64_t picks = 0;
    const int64_t target = target_distinct_count(rng, max_possible_distinct_rewards(rewards, budget));
    auto rolled_entry = [&](const MapReward* r) -> RolledReward* {
        for (RolledReward& e : rolled)
            if (e.reward.get() == r) return &e;
        return nullptr;
    };
    struct Option {
        const engine::Ref<MapReward>* reward;
        int64_t cost;
    };
    for (int64_t pass = 0; picks < MAX_TOTAL_PICKS && pass < SAFETY_LIMIT; ++pass) {
        std::vector<Option> fresh, stacks;
        for (const engine::Ref<MapReward>& r : rewards) {
            if (!r) continue;
            const bool blueprint = r->reward_name == BLUEPRINT_REWARD;
            if (blueprint && available_blueprints <= 0) continue;
            // Each blueprint stack uses up one available blueprint, so their number is the limit
            // in place of the general one.
            const int64_t limit = blueprint ? available_blueprints : MAX_REWARD_STACKS;
            RolledReward* held = rolled_entry(r.get());
            if (held == nullptr) {
                if (static_cast<int64_t>(rolled.size()) >= target) continue;
                if (r->reward_value > 0 && r->reward_value <= remaining)
                    fresh.push_back({&r, r->reward_value});
            } else if (held->stacks < limit) {
                const int64_t cost = saturating_mul(r->reward_value, held->stacks + 1);
                if (cost > 0 && cost <= remaining) stacks.push_back({&r, cost});
            }
        }
        if (fresh.empty() && stacks.empty()) break;
        const bool want_new = static_cast<int64_t>(rolled.size()) < target;
        const std::vector<Option>& options = want_new ? fresh : stacks;
        if (options.empty()) break;
        const Option pick = options[static_cast<size_t>(
            rng.randi_range(STREAM, 0, static_cast<int64_t>(options.size()) - 1))];
        remaining -= pick.cost;
        ++picks;
        const engine::Ref<MapReward>& record = *pick.reward;
        if (want_new) {
            rolled.push_back({record, 1, pick.cost, record->reward_default_amount});
        } else {
            RolledReward* held = rolled_entry(record.get());
            held->stacks += 1;
            held->total_cost += pick.cost;
            // The amount grows evenly while the price climbs: a third stack gives three times the
            // default amount for six times the reward's value.
            held->amount = saturating_mul(record->reward_default_amount, held->stacks);
        }
    }
    return rolled;
}

int64_t RouteRoll::roll_supply(RNG& rng, int64_t supply_max, int64_t reward_budget) {
    if (supply_max >= SUPPLY_LIMIT) return 0;
    // A budget of 100 gives a range of 1 to 6. Division truncates toward zero, so budgets down to
    // -19 still offer 1, and -20 is the first to offer none.
    const int64_t high = reward_budget / 20 + 1;
    // A budget pushed far below zero by helpful modifiers leaves no room for an offer (and no draw).
    if (high < 1) return 0;
    const int64_t drawn = rng.randi_range(STREAM, 1, high);
    // The offer never lifts the cap past 50: at 48 a draw of 6 becomes 2. A negative cap counts as
    // 0 here.
    return std::clamp<int64_t>(drawn, 0, SUPPLY_LIMIT - std::max<int64_t>(supply_max, 0));
}

// Steps apply in order and round in between: 7 waves with 50 added become 10.5, so 11, and 20 less
// then gives 8.8, so 9. Absent tags leave their value alone, and a changed value is at least 1.
void RouteRoll::apply_mods(const engine::Dictionary& mod_tags, int64_t& waves, int64_t& difficulty) {
    auto value = [&](const char* tag) -> const engine::Variant* {
        return mod_tags.getptr(engine::StringName(tag));
    };
    if (const engine::Variant* v = value("added_waves"))
        waves =
            std::max<int64_t>(1, round_half_away(static_cast<double>(waves) * (1.0 + v->as_float() / 100.0)));
    if (const engine::Variant* v = value("less_waves"))
        waves =
            std::max<int64_t>(1, round_half_away(static_cast<double>(waves) * (1.0 - v->as_float() / 100.0)));
    if (const engine::Variant* v = value("increased_difficulty"))
        difficulty = std::max<int64_t>(
            1, round_half_away(static_cast<double>(difficulty) * (1.0 + v->as_float() / 100.0)));
}

RouteRoll::Package RouteRoll::roll(RNG& rng, const Inputs& in, const std::vector<engine::Ref<MapMod>>& mods,
                                   const std::vector<engine::Ref<MapReward>>& rewards) {
    Package p;
    p.difficulty = in.difficulty;
    const int64_t d = std::max<int64_t>(in.difficulty, 0);
    // Difficulty 20 adds 2 to 20 waves to the default 6.
    p.waves = DEFAULT_WAVES + rng.randi_range(STREAM, d / 10, d);
    p.difficulty_budget = difficulty_budget(in.base_difficulty_budget, d, in.difficulty_mod);
    p.reward_budget = reward_budget(in.base_reward_budget, d);
    p.rolled_mods = roll_map_mods(rng, mods, p.difficulty_budget);
    for (const RolledMod& m : p.rolled_mods) {
        p.mod_tags.set(engine::StringName(m.mod->mod_tag), saturating_mul(m.mod->default_value, m.stacks));
        // This must precede the supply and reward rolls, which read the adjusted sum. It may turn
        // negative; no reward is then affordable and the list stays empty.
        p.reward_budget += m.mod->reward_mod * m.stacks;
    }
    p.supply_up = roll_supply(rng, in.supply_max, p.reward_budget);
    p.rolled_rewards = roll_map_rewards(rng, rewards, p.reward_budget, in.available_blueprints);
    // Applied last, so the changed difficulty does not feed back into the budgets.
    apply_mods(p.mod_tags, p.waves, p.difficulty);
    return p;
}

} // namespace game
