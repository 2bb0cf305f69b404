/*
 * Chooses which units an action lands on. A selection first gathers the targetable units that the
 * tags point to, then takes out the source unit or filters by category, orders or shuffles what is
 * left, and appends the picks to the caller's list. A second entry works from a stored dictionary
 * in place of a live source and returns the whole group without picking. Each random draw uses the
 * director's TARGET stream, so adding, dropping or reordering a draw changes the later results.
 * The scratch lists are members reused between calls, with a busy flag guarding most of them.
 */
#include "scenes/managers/target_selector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "interfaces/battle_director_interface.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/battle_rows.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

namespace {

struct TargetTags {
    StringName ally{"ally"}, all_allies{"all_allies"}, all_enemies{"all_enemies"},
        front_heroes{"front_heroes"}, back_heroes{"back_heroes"}, skirmish{keys::status::SKIRMISH},
        prefer_back{"prefer_back"}, self{"self"}, optional_self{"optional_self"}, category{"category"},
        lowest_hp{"lowest_hp"}, highest_hp{"highest_hp"}, lowest_def{"lowest_def"}, multiple{"multiple"},
        multi_chance{"multi_chance"}, confusion{keys::status::CONFUSION}, is_mob{"is_mob"},
        doom{keys::status::DOOM}, def{keys::DEF};
};
// Built on the first call and shared afterwards, so the names are not created again for each
// selection.
const TargetTags& tt() {
    static const TargetTags t;
    return t;
}

// Health as a share of the maximum, used as the lowest_hp key. Doom takes a quarter off the
// maximum first: 60 health of 100 gives 60 / 75 = 0.8, and 90 of 100 gives 1.2, so the share can
// pass 1. The floor of 0.01 keeps a zero maximum from dividing by zero.
double health_share(const Character* c) {
    double m = c->max_health;
    if (c->status_tags.has(tt().doom)) m = std::max(c->max_health * 0.75, 1.0);
    return c->current_health / std::max(m, 0.01);
}

// Drops the repeats among v[first..], keeping each unit's first place.
void dedupe_from(std::vector<Character*>& v, size_t first) {
    const auto begin = v.begin() + static_cast<std::ptrdiff_t>(first);
    // [begin, kept) holds the units kept so far, without repeats. A, B, A, C becomes A, B, C;
    // units before first are neither compared nor moved.
    auto kept = begin;
    for (auto it = begin; it != v.end(); ++it)
        if (std::find(begin, kept, *it) == kept) *kept++ = *it;
    v.erase(kept, v.end());
}

// Orders the units as std::sort does with before(key(a), key(b)): the same comparisons give the same
// order, ties included, but each unit's key is worked out once.
template <class Key, class Before>
void sort_by_key(std::vector<Character*>& units, std::vector<std::pair<double, Character*>>& keyed, Key&& key,
                 Before&& before) {
    keyed.clear();
    for (Character* c : units)
        keyed.emplace_back(key(c), c);
    // Only the keys are compared, never the pointers, so units with equal keys come out in no
    // promised order.
    std::sort(keyed.begin(), keyed.end(),
              [&](const std::pair<double, Character*>& a, const std::pair<double, Character*>& b) {
                  return before(a.first, b.first);
              });
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = keyed[i].second;
}

bool is_valid_target(const Character* c) {
    return c != nullptr && c->active && c->presence().targetable();
}

// Appends in roster order and does not clear out, so several rosters can be chained into one list.
template <class Unit> void append_legal(std::vector<Character*>& out, const std::vector<Unit*>& roster) {
    for (Unit* u : roster)
        if (is_valid_target(u)) out.push_back(u);
}

} // namespace

TargetSelector::TargetSelector(const std::vector<Hero*>& heroes, const std::vector<Hero*>& summons,
                               const std::vector<Mob*>& mobs, const BattleRows& rows,
                               const BattleDirectorInterface& director)
    : heroes_(heroes), summons_(summons), mobs_(mobs), rows_(rows), director_(director) {
    candidates_.reserve(256);
    back_.reserve(256);
    keyed_.reserve(256);
}

// Default targets for a mob: the front row or the back row, or both with the multiple tag. The
// front goes straight into out while the back waits in back_.
void TargetSelector::_rows_for_mob(std::vector<Character*>& out, const Dictionary& tags) {
    std::vector<Character*>& back = back_;
    back.clear();
    append_legal(back, rows_.back_heroes());
    append_legal(back, rows_.back_summons());
    const size_t start = out.size();
    append_legal(out, rows_.front_heroes());
    append_legal(out, rows_.front_summons());
    const bool front_empty = out.size() == start;
    if (tags.has(tt().multiple)) {
        out.insert(out.end(), back.begin(), back.end());
        return;
    }
    // Without a random source the front row stands as gathered, even when it is empty.
    RNG* streams = director_.random();
    if (streams == nullptr) return;
    RNG& rng = *streams;
    bool use_back = false;
    if (!tags.has(tt().prefer_back)) {
        // The draw happens only when both rows hold someone; an empty front sends the attack to
        // the back without using up a random number.
        use_back = front_empty || (!back.empty() && rng.randf(RNG::TARGET) <= TARGET_BACK_CHANCE);
    } else {
        // The same draw read the other way round. If the chance were 0.3, a draw of 0.2 would pick
        // the back without prefer_back and the front with it.
        use_back = !back.empty() && (front_empty || !(rng.randf(RNG::TARGET) <= TARGET_BACK_CHANCE));
    }
    if (use_back) {
        // Drops the front units added above but keeps whatever out held before this call.
        out.resize(start);
        out.insert(out.end(), back.begin(), back.end());
    }
}

// Fills out with the legal units for the tags. The first matching branch wins, so the order of the
// tests is the priority of the tags. The source must not be null, and may itself be in the result.
void TargetSelector::candidate_targets(Character* from, const Dictionary& tags, bool confused,
                                       std::vector<Character*>& out) {
    out.clear();
    // Room for every unit at once: one allocation, however the rows are gathered.
    out.reserve(heroes_.size() + summons_.size() + mobs_.size());
    const bool mob = from->is_mob();
    auto heroes_then_summons = [&] {
        append_legal(out, heroes_);
        append_legal(out, summons_);
    };
    // Confusion overrides every tag and turns the source on its own side.
    if (confused) {
        if (mob)
            append_legal(out, mobs_);
        else
            heroes_then_summons();
    } else if (tags.has(tt().ally)) {
        if (mob) {
            append_legal(out, mobs_);
            append_legal(out, summons_);
        } else {
            append_legal(out, heroes_);
        }
    } else if (tags.has(tt().all_enemies)) {
        if (mob)
            heroes_then_summons();
        else
            append_legal(out, mobs_);
    } else if (tags.has(tt().all_allies)) {
        if (mob)
            append_legal(out, mobs_);
        else
            heroes_then_summons();
    } else if (tags.has(tt().front_heroes)) {
        // Rows are always those of the heroes' side, whichever side the source is on.
        append_legal(out, rows_.front_heroes());
        append_legal(out, rows_.front_summons());
    } else if (tags.has(tt().back_heroes)) {
        append_legal(out, rows_.back_heroes());
        append_legal(out, rows_.back_summons());
    } else if (tags.has(tt().skirmish)) {
        heroes_then_summons();
    } else if (mob) {
        _rows_for_mob(out, tags);
    } else {
        append_legal(out, mobs_);
    }
}

// Picks one unit with odds in proportion to its target chance, negative chances counting as zero.
// With chances 1 and 3 and a draw of 0.5, r is 2: the running sum goes 1, then 4, so the second
// unit is taken.
Character* TargetSelector::weighted_pick_random(const std::vector<Character*>& targets) const {
    if (targets.empty()) return nullptr;
    double total = 0.0;
    for (Character* c : targets)
        total += std::max(c->growth().target_chance(), 0.0);
    RNG* rng = director_.random();
    // When no unit has weight, the first one is taken without a draw, so the order of the list
    // decides.
    if (total <= 0.0 || rng == nullptr) return targets.front();
    const double r = rng->randf(RNG::TARGET) * total;
    double running = 0.0;
    for (Character* c : targets) {
        running += std::max(c->growth().target_chance(), 0.0);
        if (r <= running) return c;
    }
    // Reached only if rounding leaves r just above the final running sum.
    return targets.back();
}

void TargetSelector::weighted_pick_multiple(const std::vector<Character*>& targets, int64_t count,
                                            std::vector<Character*>& out,
                                            std::vector<Character*>& rest) const {
    if (targets.empty() || count <= 0) return;
    // Picks are removed from this copy, so targets stays whole; rest must be a different vector
    // from targets.
    rest.assign(targets.begin(), targets.end());
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(rest.size()));
    for (int64_t i = 0; i < n; ++i) {
        Character* pick = weighted_pick_random(rest);
        out.push_back(pick);
        // Taking the pick out prevents choosing it twice and shares its weight among the others in
        // the next round.
        rest.erase(std::find(rest.begin(), rest.end(), pick));
    }
}

void TargetSelector::get_targets(Character* from, const Dictionary& given_tags, const Dictionary& status_tags,
                                 const Dictionary& passive_tags, std::vector<Character*>& out) {
    // An invalid source leaves out untouched.
    if (!is_valid_target(from)) return;
    const TargetTags& t = tt();
    const bool confused = status_tags.has(t.confusion) || passive_tags.has(t.confusion);
    const bool skirmish = status_tags.has(t.skirmish) || passive_tags.has(t.skirmish);
    const Dictionary* tags = &given_tags;
    // Holds the copy that gains the skirmish tag, so the caller's dictionary is not changed. It
    // must outlive tags, which may point into it.
    std::optional<Dictionary> widened;
    if (skirmish && !given_tags.has(t.skirmish)) {
        widened = given_tags.duplicate();
        widened->set(t.skirmish, int64_t{1});
        tags = &*widened;
    }
    // The kept lists serve the outermost call; a nested one (none is known) gets its own.
    std::vector<Character*> own_candidates, own_rest;
    std::vector<std::pair<double, Character*>> own_keyed;
    const bool nested = selecting_;
    std::vector<Character*>& candidates = nested ? own_candidates : candidates_;
    std::vector<Character*>& rest = nested ? own_rest : rest_;
    std::vector<std::pair<double, Character*>>& keyed = nested ? own_keyed : keyed_;
    selecting_ = true;
    // Restores the flag on every way out, including the early return; a nested call puts back
    // true, so the outer call keeps its lists.
    struct Release {
        bool& busy;
        bool was;
        ~Release() { busy = was; }
    } release{selecting_, nested};
    candidate_targets(from, *tags, confused, candidates);
    const bool has_self = tags->has(t.self);
    if (!has_self && !tags->has(t.optional_self))
        candidates.erase(std::remove(candidates.begin(), candidates.end(), from), candidates.end());
    // Units already in out belong to the caller; the duplicate check and the fallback below look
    // only from here on.
    const size_t first = out.size();
    // The source is added before the category filter, so that filter cannot remove it. It also
    // stays among the candidates and may be picked again, which finish() clears up.
    if (has_self) out.push_back(from);
    if (tags->has(t.category)) {
        const std::string wanted = tags->get(t.category, std::string()).as_string();
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&](Character* c) { return c->category != wanted; }),
                         candidates.end());
    }
    auto finish = [&] { dedupe_from(out, first); };
    if (tags->has(t.all_enemies) || tags->has(t.all_allies) || tags->has(t.front_heroes) ||
        tags->has(t.back_heroes)) {
        // Group tags take everyone at once, but a confused source hits a single unit from its own
        // side.
        if (confused) {
            if (Character* c = weighted_pick_random(candidates)) out.push_back(c);
        } else {
            out.insert(out.end(), candidates.begin(), candidates.end());
        }
        finish();
        return;
    }
    bool ordered = false;
    // Confusion skips the ordering tags and falls through to the shuffle. Among them lowest_def
    // comes before lowest_hp, and lowest_hp before highest_hp.
    if (!confused && tags->has(t.lowest_def)) {
        ordered = true;
        sort_by_key(
            candidates, keyed, [&](Character* c) { return TagParser::number(c->growth().stats(), t.def); },
            std::less<double>());
    } else if (!confused && tags->has(t.lowest_hp)) {
        ordered = true;
        sort_by_key(candidates, keyed, health_share, std::less<double>());
    } else if (!confused && tags->has(t.highest_hp)) {
        // Compares plain health, while lowest_hp compares shares: of 30/100 and 20/40, the first
        // unit leads in both orders.
        ordered = true;
        sort_by_key(
            candidates, keyed, [](Character* c) { return c->current_health; }, std::greater<double>());
    } else {
        RNG* rng = director_.random();
        // A Fisher-Yates shuffle, using one draw fewer than there are candidates. It matters when
        // all weights are zero, as the weighted pick then takes the front unit.
        for (int64_t i = static_cast<int64_t>(candidates.size()) - 1; rng != nullptr && i >= 1; --i) {
            const int64_t j = rng->randi_range(RNG::TARGET, 0, i);
            std::swap(candidates[static_cast<size_t>(i)], candidates[static_cast<size_t>(j)]);
        }
    }
    if (tags->has(t.multi_chance) || tags->has(t.multiple)) {
        int64_t count = 0;
        if (tags->has(t.multi_chance)) {
            const int64_t M = static_cast<int64_t>(TagParser::number(*tags, t.multi_chance));
            RNG* rng = director_.random();
            // Rolls between about two thirds of M and M, at least 1: M = 5 gives 4 to 5, M = 6
            // gives 4 to 6, M = 0 gives 1.
            count = rng != nullptr ? rng->randi_range(RNG::TARGET, std::max<int64_t>(M - M / 3, 1),
                                                      std::max<int64_t>(M, 1))
                                   : 0;
        } else {
            count = static_cast<int64_t>(TagParser::number(*tags, t.multiple));
        }
        if (confused) count = std::min<int64_t>(count, CONFUSION_MAX_TARGETS);
        if (ordered) {
            const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(candidates.size()));
            // The clamp turns a negative count into an empty range.
            out.insert(out.end(), candidates.begin(), candidates.begin() + std::max<int64_t>(n, 0));
        } else {
            weighted_pick_multiple(candidates, count, out, rest);
        }
    }
    // Covers plain single-target actions and counts that came to nothing. A self tag has already
    // added the source, so no other unit is added here.
    if (out.size() == first && !candidates.empty())
        out.push_back(ordered ? candidates.front() : weighted_pick_random(candidates));
    finish();
}

// Needs no live source, only the snapshot's is_mob entry, with a missing entry read as a hero.
// Appends every legal unit of the group without clearing out, drawing random numbers or removing
// repeats.
void TargetSelector::get_targets_from_snapshot(const Dictionary& snapshot, const Dictionary& tags,
                                               std::vector<Character*>& out) const {
    const TargetTags& t = tt();
    const bool mob_source = snapshot.get(t.is_mob, false).as_bool();
    if (tags.has(t.ally) || tags.has(t.all_allies)) {
        if (mob_source)
            append_legal(out, mobs_);
        else
            append_legal(out, heroes_);
        append_legal(out, summons_);
    } else if (tags.has(t.front_heroes)) {
        append_legal(out, rows_.front_heroes());
        append_legal(out, rows_.front_summons());
    } else if (tags.has(t.back_heroes)) {
        append_legal(out, rows_.back_heroes());
        append_legal(out, rows_.back_summons());
    } else if (mob_source) {
        // The opposing side is the default, so all_enemies needs no branch of its own.
        append_legal(out, heroes_);
        append_legal(out, summons_);
    } else {
        append_legal(out, mobs_);
    }
}

} // namespace game
