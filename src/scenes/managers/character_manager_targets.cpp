// Target selection and roster queries.
#include <algorithm>
#include <cmath>
#include <optional>

#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

namespace {

struct TargetTags {
    StringName ally{"ally"}, all_allies{"all_allies"}, all_enemies{"all_enemies"},
        front_heroes{"front_heroes"}, back_heroes{"back_heroes"}, skirmish{"skirmish"},
        prefer_back{"prefer_back"}, self{"self"}, optional_self{"optional_self"}, category{"category"},
        lowest_hp{"lowest_hp"}, highest_hp{"highest_hp"}, lowest_def{"lowest_def"}, multiple{"multiple"},
        multi_chance{"multi_chance"}, confusion{"confusion"}, is_mob{"is_mob"}, doom{"doom"}, def{"def"};
};
const TargetTags& tt() {
    static const TargetTags t;
    return t;
}

double health_share(const Character* c) {
    double m = c->max_health;
    if (c->status_tags.has(tt().doom)) m = std::max(c->max_health * 0.75, 1.0);
    return c->current_health / std::max(m, 0.01);
}

// Drops the repeats among v[first..], keeping each unit's first place.
void dedupe_from(std::vector<Character*>& v, size_t first) {
    const auto begin = v.begin() + static_cast<std::ptrdiff_t>(first);
    auto kept = begin;
    for (auto it = begin; it != v.end(); ++it)
        if (std::find(begin, kept, *it) == kept) *kept++ = *it;
    v.erase(kept, v.end());
}

// A unit's class for the class groups: its synergy class once evolved.
const std::string& current_class(const Character* c) {
    return c->has_evolved ? c->synergy_class_name : c->character_class_name;
}

} // namespace

bool CharacterManager::_is_valid_target(const Character* c) const {
    return c != nullptr && c->active && c->targetable;
}

void CharacterManager::_append_legal(std::vector<Character*>& out, const std::vector<Hero*>& roster) const {
    for (Hero* h : roster)
        if (_is_valid_target(h)) out.push_back(h);
}

void CharacterManager::_append_legal(std::vector<Character*>& out, const std::vector<Mob*>& roster) const {
    for (Mob* m : roster)
        if (_is_valid_target(m)) out.push_back(m);
}

void CharacterManager::_rows_for_mob(std::vector<Character*>& out, const Dictionary& tags) {
    std::vector<Character*>& back = scratch_pick_;
    back.clear();
    _append_legal(back, back_heroes);
    _append_legal(back, back_summons);
    const size_t start = out.size();
    _append_legal(out, front_heroes);
    _append_legal(out, front_summons);
    const bool front_empty = out.size() == start;
    if (tags.has(tt().multiple)) {
        out.insert(out.end(), back.begin(), back.end());
        return;
    }
    RNG& rng = RNG::singleton();
    bool use_back = false;
    if (!tags.has(tt().prefer_back)) {
        use_back = front_empty || (!back.empty() && rng.randf(RNG::TARGET) <= TARGET_BACK_CHANCE);
    } else {
        use_back = !back.empty() && (front_empty || !(rng.randf(RNG::TARGET) <= TARGET_BACK_CHANCE));
    }
    if (use_back) {
        out.resize(start);
        out.insert(out.end(), back.begin(), back.end());
    }
}

std::vector<Character*> CharacterManager::get_candidate_targets(Character* from, const Dictionary& tags,
                                                                bool confused) {
    std::vector<Character*> out;
    get_candidate_targets_into(from, tags, confused, out);
    return out;
}

void CharacterManager::get_candidate_targets_into(Character* from, const Dictionary& tags, bool confused,
                                                  std::vector<Character*>& out) {
    out.clear();
    // Room for every unit at once: one allocation, however the rows are gathered.
    out.reserve(heroes.size() + summons.size() + mobs.size());
    const bool mob = from->is_mob();
    auto heroes_then_summons = [&] {
        _append_legal(out, heroes);
        _append_legal(out, summons);
    };
    if (confused) {
        if (mob)
            _append_legal(out, mobs);
        else
            heroes_then_summons();
    } else if (tags.has(tt().ally)) {
        if (mob) {
            _append_legal(out, mobs);
            _append_legal(out, summons);
        } else {
            _append_legal(out, heroes);
        }
    } else if (tags.has(tt().all_enemies)) {
        if (mob)
            heroes_then_summons();
        else
            _append_legal(out, mobs);
    } else if (tags.has(tt().all_allies)) {
        if (mob)
            _append_legal(out, mobs);
        else
            heroes_then_summons();
    } else if (tags.has(tt().front_heroes)) {
        _append_legal(out, front_heroes);
        _append_legal(out, front_summons);
    } else if (tags.has(tt().back_heroes)) {
        _append_legal(out, back_heroes);
        _append_legal(out, back_summons);
    } else if (tags.has(tt().skirmish)) {
        heroes_then_summons();
    } else if (mob) {
        _rows_for_mob(out, tags);
    } else {
        _append_legal(out, mobs);
    }
}

Character* CharacterManager::weighted_pick_random(const std::vector<Character*>& targets) {
    if (targets.empty()) return nullptr;
    double total = 0.0;
    for (Character* c : targets)
        total += std::max(c->target_chance, 0.0);
    if (total <= 0.0) return targets.front();
    const double r = RNG::singleton().randf(RNG::TARGET) * total;
    double running = 0.0;
    for (Character* c : targets) {
        running += std::max(c->target_chance, 0.0);
        if (r <= running) return c;
    }
    return targets.back();
}

std::vector<Character*> CharacterManager::weighted_pick_multiple(const std::vector<Character*>& targets,
                                                                 int64_t count) {
    std::vector<Character*> out, rest;
    weighted_pick_multiple_into(targets, count, out, rest);
    return out;
}

void CharacterManager::weighted_pick_multiple_into(const std::vector<Character*>& targets, int64_t count,
                                                   std::vector<Character*>& out,
                                                   std::vector<Character*>& rest) {
    if (targets.empty() || count <= 0) return;
    rest.assign(targets.begin(), targets.end());
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(rest.size()));
    for (int64_t i = 0; i < n; ++i) {
        Character* pick = weighted_pick_random(rest);
        out.push_back(pick);
        rest.erase(std::find(rest.begin(), rest.end(), pick));
    }
}

void CharacterManager::get_targets(Character* from, const Dictionary& given_tags,
                                   const Dictionary& status_tags, const Dictionary& passive_tags,
                                   std::vector<Character*>& out) {
    if (!_is_valid_target(from)) return;
    const TargetTags& t = tt();
    const bool confused = status_tags.has(t.confusion) || passive_tags.has(t.confusion);
    const bool skirmish = status_tags.has(t.skirmish) || passive_tags.has(t.skirmish);
    const Dictionary* tags = &given_tags;
    std::optional<Dictionary> widened;
    if (skirmish && !given_tags.has(t.skirmish)) {
        widened = given_tags.duplicate();
        widened->set(t.skirmish, int64_t{1});
        tags = &*widened;
    }
    // The kept lists serve the outermost call; a nested one (none is known) gets its own.
    std::vector<Character*> own_candidates, own_rest;
    const bool nested = selecting_targets_;
    std::vector<Character*>& candidates = nested ? own_candidates : scratch_candidates_;
    std::vector<Character*>& rest = nested ? own_rest : scratch_rest_;
    selecting_targets_ = true;
    struct Release {
        bool& busy;
        bool was;
        ~Release() { busy = was; }
    } release{selecting_targets_, nested};
    get_candidate_targets_into(from, *tags, confused, candidates);
    const bool has_self = tags->has(t.self);
    if (!has_self && !tags->has(t.optional_self))
        candidates.erase(std::remove(candidates.begin(), candidates.end(), from), candidates.end());
    const size_t first = out.size();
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
        if (confused) {
            if (Character* c = weighted_pick_random(candidates)) out.push_back(c);
        } else {
            out.insert(out.end(), candidates.begin(), candidates.end());
        }
        finish();
        return;
    }
    bool ordered = false;
    if (!confused && tags->has(t.lowest_def)) {
        ordered = true;
        std::sort(candidates.begin(), candidates.end(), [&](Character* a, Character* b) {
            return TagParser::number(a->stats, t.def) < TagParser::number(b->stats, t.def);
        });
    } else if (!confused && tags->has(t.lowest_hp)) {
        ordered = true;
        std::sort(candidates.begin(), candidates.end(),
                  [](Character* a, Character* b) { return health_share(a) < health_share(b); });
    } else if (!confused && tags->has(t.highest_hp)) {
        ordered = true;
        std::sort(candidates.begin(), candidates.end(),
                  [](Character* a, Character* b) { return a->current_health > b->current_health; });
    } else {
        RNG& rng = RNG::singleton();
        for (int64_t i = static_cast<int64_t>(candidates.size()) - 1; i >= 1; --i) {
            const int64_t j = rng.randi_range(RNG::TARGET, 0, i);
            std::swap(candidates[static_cast<size_t>(i)], candidates[static_cast<size_t>(j)]);
        }
    }
    if (tags->has(t.multi_chance) || tags->has(t.multiple)) {
        int64_t count = 0;
        if (tags->has(t.multi_chance)) {
            const int64_t M = static_cast<int64_t>(TagParser::number(*tags, t.multi_chance));
            count = RNG::singleton().randi_range(RNG::TARGET, std::max<int64_t>(M - M / 3, 1),
                                                 std::max<int64_t>(M, 1));
        } else {
            count = static_cast<int64_t>(TagParser::number(*tags, t.multiple));
        }
        if (confused) count = std::min<int64_t>(count, CONFUSION_MAX_TARGETS);
        if (ordered) {
            const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(candidates.size()));
            out.insert(out.end(), candidates.begin(), candidates.begin() + std::max<int64_t>(n, 0));
        } else {
            weighted_pick_multiple_into(candidates, count, out, rest);
        }
    }
    if (out.size() == first && !candidates.empty())
        out.push_back(ordered ? candidates.front() : weighted_pick_random(candidates));
    finish();
}

void CharacterManager::get_targets_from_snapshot(const Dictionary& snapshot, const Dictionary& tags,
                                                 std::vector<Character*>& out) {
    const TargetTags& t = tt();
    const bool mob_source = snapshot.get(t.is_mob, false).as_bool();
    if (tags.has(t.ally) || tags.has(t.all_allies)) {
        if (mob_source)
            _append_legal(out, mobs);
        else
            _append_legal(out, heroes);
        _append_legal(out, summons);
    } else if (tags.has(t.front_heroes)) {
        _append_legal(out, front_heroes);
        _append_legal(out, front_summons);
    } else if (tags.has(t.back_heroes)) {
        _append_legal(out, back_heroes);
        _append_legal(out, back_summons);
    } else if (mob_source) {
        _append_legal(out, heroes);
        _append_legal(out, summons);
    } else {
        _append_legal(out, mobs);
    }
}

void CharacterManager::define_rows() {
    front_heroes.clear();
    back_heroes.clear();
    front_summons.clear();
    back_summons.clear();
    for (Hero* h : heroes)
        (h->row == 0 ? back_heroes : front_heroes).push_back(h);
    for (Hero* s : summons)
        (s->row == 0 ? back_summons : front_summons).push_back(s);
    front_row_empty_ = front_heroes.empty() && front_summons.empty();
    back_row_empty_ = back_heroes.empty() && back_summons.empty();
}

bool CharacterManager::lists_hero(const Character* unit) const {
    return std::find(heroes.begin(), heroes.end(), unit) != heroes.end() ||
           std::find(summons.begin(), summons.end(), unit) != summons.end();
}

bool CharacterManager::lists_mob(const Character* unit) const {
    return std::find(mobs.begin(), mobs.end(), unit) != mobs.end();
}

void CharacterManager::list_side(bool hero_side, std::vector<Character*>& out) const {
    if (hero_side)
        out.insert(out.end(), heroes.begin(), heroes.end());
    else
        out.insert(out.end(), mobs.begin(), mobs.end());
}

int64_t CharacterManager::count_status_characters(std::string_view status, int64_t side) const {
    const StringName name(status);
    int64_t count = 0;
    if (side == 0 || side == 2)
        for (Hero* h : heroes)
            count += (h->active && h->status_tags.has(name)) ? 1 : 0;
    if (side == 1 || side == 2)
        for (Mob* m : mobs)
            count += (m->active && m->status_tags.has(name)) ? 1 : 0;
    return count;
}

bool CharacterManager::is_good_ult_time() const {
    return active_normal_bosses > 0 || get_active_mobs() >= 5;
}

double CharacterManager::get_average_hero_level() const {
    GameManager* gm = _gm();
    const bool final_battle = gm != nullptr && gm->final_battle;
    double sum = 0.0;
    int64_t count = 0;
    for (Hero* h : heroes)
        if (h != nullptr && !h->is_simulacrum && (final_battle || h->active)) {
            sum += h->level;
            ++count;
        }
    if (count == 0)
        for (Hero* h : heroes)
            if (h != nullptr && !h->is_simulacrum) {
                sum += h->level;
                ++count;
            }
    if (count == 0) return 1.0;
    return std::max(std::floor(sum / static_cast<double>(count)), 1.0);
}

int64_t CharacterManager::get_active_heroes() const {
    return static_cast<int64_t>(
        std::count_if(heroes.begin(), heroes.end(), [](Hero* h) { return h->active; }));
}

int64_t CharacterManager::get_active_mobs() const {
    return static_cast<int64_t>(std::count_if(mobs.begin(), mobs.end(), [](Mob* m) { return m->active; }));
}

int64_t CharacterManager::get_unique_heroes_count() const {
    std::vector<std::string> names;
    for (Hero* h : heroes)
        if (h->active && !h->is_summon && h->hero_resource &&
            std::find(names.begin(), names.end(), h->hero_resource->char_name) == names.end())
            names.push_back(h->hero_resource->char_name);
    return static_cast<int64_t>(names.size());
}

int64_t CharacterManager::get_shared_classes_count(std::string_view class_name) const {
    return std::max<int64_t>(count_heroes_of_class(class_name) - 1, 0);
}

int64_t CharacterManager::get_shared_classes_count(const Character* unit) const {
    return unit != nullptr ? count_heroes_of_class(current_class(unit)) : 0;
}

int64_t CharacterManager::count_heroes_of_class(std::string_view class_name) const {
    int64_t n = 0;
    for (Hero* h : heroes)
        if (h->active && current_class(h) == class_name) ++n;
    return n;
}

bool CharacterManager::am_in_largest_class_group(std::string_view class_name) const {
    // The cache is rebuilt on demand; asking does not change the battle.
    if (largest_class_group.empty()) const_cast<CharacterManager*>(this)->recalc_largest_class_group();
    return largest_class_group == class_name;
}

int64_t CharacterManager::count_active_category(std::string_view category, bool among_summons,
                                                const Character* except) const {
    int64_t n = 0;
    auto count = [&](const Character* c) {
        if (c != nullptr && c != except && c->active && c->category == category) ++n;
    };
    if (among_summons)
        for (const Hero* s : summons)
            count(s);
    else
        for (const Mob* m : mobs)
            count(m);
    return n;
}

int64_t CharacterManager::row_hero_count(int64_t row) const {
    const std::vector<Hero*>& list = row == 0 ? back_heroes : front_heroes;
    return static_cast<int64_t>(
        std::count_if(list.begin(), list.end(), [](const Hero* h) { return h != nullptr && h->active; }));
}

int64_t CharacterManager::get_hero_class_count(std::string_view class_name) const {
    return static_cast<int64_t>(std::count_if(heroes.begin(), heroes.end(), [&](Hero* h) {
        return h->active && h->character_class_name == class_name;
    }));
}

void CharacterManager::recalc_unique_classes() {
    unique_classes.clear();
    for (Hero* h : heroes) {
        if (!h->active) continue;
        const std::string& c = current_class(h);
        if (std::find(unique_classes.begin(), unique_classes.end(), c) == unique_classes.end())
            unique_classes.push_back(c);
    }
}

void CharacterManager::recalc_largest_class_group() {
    std::vector<std::pair<std::string, int64_t>> counts;
    for (Hero* h : heroes) {
        if (!h->active) continue;
        const std::string& c = current_class(h);
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == c; });
        if (it == counts.end())
            counts.emplace_back(c, 1);
        else
            ++it->second;
    }
    int64_t best = 1;
    largest_class_group.clear();
    for (const auto& [name, count] : counts) {
        if (count > best) {
            best = count;
            largest_class_group = name;
        } else if (count == best) {
            largest_class_group.clear();
        }
    }
    if (best < 3) largest_class_group.clear();
}

void CharacterManager::get_highest_mag() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    static const StringName mag("mag");
    for (Hero* h : heroes)
        if (h->active && !h->_cached_stats.is_empty())
            gm->magic_power = std::max<int64_t>(
                gm->magic_power, static_cast<int64_t>(TagParser::number(h->_cached_stats, mag)));
}

void CharacterManager::compile_stats() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    engine::Array list;
    for (Hero* h : heroes)
        list.append(h->battle_stats);
    for (int64_t i = 0; i < dead_hero_stats.size(); ++i)
        list.append(dead_hero_stats[i]);
    gm->recent_battle_stats = list.duplicate(true);
}

} // namespace game
