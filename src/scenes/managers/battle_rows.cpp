/*
 * Splits heroes and summons into a front and a back row and works out which classes are in play.
 * define() stores plain pointers that row_hero_count() reads later, so it must run again before a
 * listed unit is destroyed. The two class calculations read the list passed to them, not the rows.
 */
#include "scenes/managers/battle_rows.h"

#include <algorithm>
#include <utility>

#include "scenes/characters/hero.h"

namespace game {

namespace {

// A unit's class for the class groups: its synergy class once evolved.
const std::string& current_class(const Character* c) {
    return c->has_evolved ? c->synergy_class_name : c->character_class_name;
}

} // namespace

// Row 0 is the back; any other number is the front.
void BattleRows::define(const std::vector<Hero*>& heroes, const std::vector<Hero*>& summons) {
    front_heroes_.clear();
    back_heroes_.clear();
    front_summons_.clear();
    back_summons_.clear();
    for (Hero* h : heroes)
        (h->row == 0 ? back_heroes_ : front_heroes_).push_back(h);
    for (Hero* s : summons)
        (s->row == 0 ? back_summons_ : front_summons_).push_back(s);
    // Inactive units count here but not in row_hero_count(), so a row can be non-empty with a
    // count of 0.
    front_row_empty_ = front_heroes_.empty() && front_summons_.empty();
    back_row_empty_ = back_heroes_.empty() && back_summons_.empty();
}

int64_t BattleRows::row_hero_count(int64_t row) const {
    const std::vector<Hero*>& list = row == 0 ? back_heroes_ : front_heroes_;
    return static_cast<int64_t>(
        std::count_if(list.begin(), list.end(), [](const Hero* h) { return h != nullptr && h->active; }));
}

void BattleRows::recalc_unique_classes(const std::vector<Hero*>& heroes) {
    unique_classes_.clear();
    for (Hero* h : heroes) {
        if (!h->active) continue;
        const std::string& c = current_class(h);
        if (std::find(unique_classes_.begin(), unique_classes_.end(), c) == unique_classes_.end())
            unique_classes_.push_back(c);
    }
}

void BattleRows::recalc_largest_class_group(const std::vector<Hero*>& heroes) {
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
    largest_class_group_.clear();
    for (const auto& [name, count] : counts) {
        if (count > best) {
            best = count;
            largest_class_group_ = name;
        } else if (count == best) {
            // A tie leaves no largest group until a bigger one follows: counts of 3, 3 and 4 name
            // the third class, 4 and 4 none.
            largest_class_group_.clear();
        }
    }
    if (best < 3) largest_class_group_.clear();
}

} // namespace game
