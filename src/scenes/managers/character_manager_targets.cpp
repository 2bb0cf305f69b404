// Roster queries: what the units, the tag rules and the shop ask of the battle's roster.
#include <algorithm>
#include <cmath>

#include "resources/keys/stat_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

namespace {

// A unit's class for the class groups: its synergy class once evolved.
const std::string& class_of_unit(const Character* c) {
    return c->has_evolved ? c->synergy_class_name : c->character_class_name;
}

} // namespace

void CharacterManager::get_targets(Character* from, const Dictionary& target_tags,
                                   const Dictionary& status_tags, const Dictionary& passive_tags,
                                   std::vector<Character*>& out) {
    targets_.get_targets(from, target_tags, status_tags, passive_tags, out);
}

void CharacterManager::get_targets_from_snapshot(const Dictionary& snapshot, const Dictionary& tags,
                                                 std::vector<Character*>& out) {
    targets_.get_targets_from_snapshot(snapshot, tags, out);
}

void CharacterManager::define_rows() {
    rows_.define(heroes_, summons_);
}

// Summons count as heroes here, although list_side leaves them out. Only pointers are compared, so
// a null unit is simply not found.
bool CharacterManager::lists_hero(const Character* unit) const {
    return std::find(heroes_.begin(), heroes_.end(), unit) != heroes_.end() ||
           std::find(summons_.begin(), summons_.end(), unit) != summons_.end();
}

bool CharacterManager::lists_mob(const Character* unit) const {
    return std::find(mobs_.begin(), mobs_.end(), unit) != mobs_.end();
}

// Appends to out without clearing it, so a caller can gather both sides with two calls. Inactive
// units are listed too, and summons_ is not read.
void CharacterManager::list_side(bool hero_side, std::vector<Character*>& out) const {
    if (hero_side)
        out.insert(out.end(), heroes_.begin(), heroes_.end());
    else
        out.insert(out.end(), mobs_.begin(), mobs_.end());
}

// Side 0 counts heroes, 1 counts mobs and 2 counts both; another value passes neither test and
// gives 0. Inactive units are skipped, and units held in summons_ are not looked at.
int64_t CharacterManager::count_status_characters(std::string_view status, int64_t side) const {
    const StringName name(status);
    int64_t count = 0;
    if (side == 0 || side == 2)
        for (Hero* h : heroes_)
            count += (h->active && h->status_tags.has(name)) ? 1 : 0;
    if (side == 1 || side == 2)
        for (Mob* m : mobs_)
            count += (m->active && m->status_tags.has(name)) ? 1 : 0;
    return count;
}

bool CharacterManager::is_good_ult_time() const {
    return waves_.active_normal_bosses() > 0 || get_active_mobs() >= 5;
}

// Averages hero levels without simulacra, rounded down and never below 1. Levels 3, 4 and 4 sum to
// 11, and 11 / 3 = 3.67 gives 3. In the final battle inactive heroes count as well.
double CharacterManager::get_average_hero_level() const {
    GameManager* gm = _gm();
    const bool final_battle = gm != nullptr && gm->run().final_battle;
    double sum = 0.0;
    int64_t count = 0;
    for (Hero* h : heroes_)
        if (h != nullptr && !h->is_simulacrum && (final_battle || h->active)) {
            sum += h->level;
            ++count;
        }
    // With no active hero to average, the inactive ones are taken instead, so the result still
    // follows the roster's levels. After a final battle pass this finds nothing new, since that
    // pass already ignored the active flag.
    if (count == 0)
        for (Hero* h : heroes_)
            if (h != nullptr && !h->is_simulacrum) {
                sum += h->level;
                ++count;
            }
    // An empty roster, or one of simulacra alone, ends here, which also keeps the division below
    // from having a zero divisor.
    if (count == 0) return 1.0;
    return std::max(std::floor(sum / static_cast<double>(count)), 1.0);
}

int64_t CharacterManager::get_active_heroes() const {
    return static_cast<int64_t>(
        std::count_if(heroes_.begin(), heroes_.end(), [](Hero* h) { return h->active; }));
}

int64_t CharacterManager::get_active_mobs() const {
    return static_cast<int64_t>(std::count_if(mobs_.begin(), mobs_.end(), [](Mob* m) { return m->active; }));
}

// Two active heroes with the same char_name count once. Summons and heroes without a hero_resource
// are left out; the resource test must come before char_name is read.
int64_t CharacterManager::get_unique_heroes_count() const {
    std::vector<std::string> names;
    for (Hero* h : heroes_)
        if (h->active && !h->is_summon && h->hero_resource &&
            std::find(names.begin(), names.end(), h->hero_resource->char_name) == names.end())
            names.push_back(h->hero_resource->char_name);
    return static_cast<int64_t>(names.size());
}

// Takes one hero off the group, so three active heroes of the class give 2. The lower bound keeps
// an absent class at 0 instead of -1.
int64_t CharacterManager::get_shared_classes_count(std::string_view class_name) const {
    return std::max<int64_t>(count_heroes_of_class(class_name) - 1, 0);
}

// Nobody is taken off here, unlike in the overload by name: for a unit whose class has three
// active heroes this gives 3. A null unit gives 0.
int64_t CharacterManager::get_shared_classes_count(const Character* unit) const {
    return unit != nullptr ? count_heroes_of_class(class_of_unit(unit)) : 0;
}

int64_t CharacterManager::count_heroes_of_class(std::string_view class_name) const {
    int64_t n = 0;
    for (Hero* h : heroes_)
        if (h->active && class_of_unit(h) == class_name) ++n;
    return n;
}

// An empty name stands for a group not yet worked out. A name already held is returned as it is,
// so a roster change does not show through this call alone; recalc_class_groups forces the
// rebuild.
bool CharacterManager::am_in_largest_class_group(std::string_view class_name) const {
    // The cache is rebuilt on demand; asking does not change the battle.
    if (rows_.largest_class_group().empty())
        const_cast<CharacterManager*>(this)->rows_.recalc_largest_class_group(heroes_);
    return rows_.largest_class_group() == class_name;
}

// Searches either summons_ or mobs_, never both. Passing a unit as except lets it ask about others
// of its category without counting itself; null excludes nobody.
int64_t CharacterManager::count_active_category(std::string_view category, bool among_summons,
                                                const Character* except) const {
    int64_t n = 0;
    auto count = [&](const Character* c) {
        if (c != nullptr && c != except && c->active && c->category == category) ++n;
    };
    if (among_summons)
        for (const Hero* s : summons_)
            count(s);
    else
        for (const Mob* m : mobs_)
            count(m);
    return n;
}

// Compares character_class_name even for evolved heroes, whereas count_heroes_of_class goes by the
// synergy class once a hero has evolved. The two can therefore differ for the same name.
int64_t CharacterManager::get_hero_class_count(std::string_view class_name) const {
    return static_cast<int64_t>(std::count_if(heroes_.begin(), heroes_.end(), [&](Hero* h) {
        return h->active && h->character_class_name == class_name;
    }));
}

void CharacterManager::recalc_class_groups() {
    rows_.recalc_unique_classes(heroes_);
    rows_.recalc_largest_class_group(heroes_);
}

// Only ever raises the stored magic_power: with 40 stored, a hero at 57.9 makes it 57, because the
// cast drops the fraction, and a later hero at 30 leaves it there. Heroes whose cached stats are
// still empty are passed over.
void CharacterManager::get_highest_mag() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    static const StringName mag(keys::MAG);
    for (Hero* h : heroes_)
        if (h->active && !h->cached_stats_.is_empty())
            gm->resources().magic_power = std::max<int64_t>(
                gm->resources().magic_power, static_cast<int64_t>(TagParser::number(h->cached_stats_, mag)));
}

void CharacterManager::compile_stats() {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    engine::Array list;
    for (Hero* h : heroes_)
        list.append(h->battle_stats);
    for (int64_t i = 0; i < dead_hero_stats.size(); ++i)
        list.append(dead_hero_stats[i]);
    // The list holds the heroes still on the roster first, then the dead ones. The deep copy keeps
    // later changes to a hero's battle_stats out of the run's record.
    gm->run().recent_battle_stats = list.duplicate(true);
}

} // namespace game
