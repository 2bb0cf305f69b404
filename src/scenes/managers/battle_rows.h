#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Hero;

// The party as it stands on the field: its heroes and summons by row, and its class groups (the
// classes on the field, and the one class of three or more heroes that outnumbers every other).
// Built again from the roster whenever heroes come, go or evolve.
class BattleRows {
public:
    void define(const std::vector<Hero*>& heroes, const std::vector<Hero*>& summons);
    const std::vector<Hero*>& front_heroes() const { return front_heroes_; }
    const std::vector<Hero*>& back_heroes() const { return back_heroes_; }
    const std::vector<Hero*>& front_summons() const { return front_summons_; }
    const std::vector<Hero*>& back_summons() const { return back_summons_; }
    bool front_row_empty() const { return front_row_empty_; }
    bool back_row_empty() const { return back_row_empty_; }
    // Active heroes of a row (0 back, else front).
    int64_t row_hero_count(int64_t row) const;

    void recalc_unique_classes(const std::vector<Hero*>& heroes);
    void recalc_largest_class_group(const std::vector<Hero*>& heroes);
    const std::vector<std::string>& unique_classes() const { return unique_classes_; }
    // The largest group's class; none (empty) when no class has three heroes or two groups tie.
    const std::string& largest_class_group() const { return largest_class_group_; }

private:
    std::vector<Hero*> front_heroes_, back_heroes_, front_summons_, back_summons_;
    bool front_row_empty_ = true;
    bool back_row_empty_ = true;
    std::vector<std::string> unique_classes_;
    std::string largest_class_group_;
};

} // namespace game
