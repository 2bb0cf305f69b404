// Authoring checks over the built-in hero content: references, texts, tag words, group counts, numbers in
// range and the special names other code looks for. Every problem is one line "<record>: <what>".
#pragma once

#include <string>
#include <vector>

#include "content_set.h"

namespace content {

class ContentChecker {
public:
    static constexpr int MAX_GRADE = 4;          // "A"
    static constexpr int MAX_ELEMENT = 5;        // DOOM
    static constexpr int MAX_PREFERRED_STAT = 6; // NONE
    static constexpr int MAX_RARITY = 3;         // Legend
    static constexpr int ABILITY_SFX_COUNT = 35; // entries of the ability sound table
    static constexpr int BACK_ROW_MIN_HEALTH = 56;
    static constexpr int BACK_ROW_MAX_HEALTH = 66;
    static constexpr int FRONT_ROW_MIN_HEALTH = 100;
    static constexpr size_t NAME_TABLE_SIZE = 200;

    // Runs every check; an empty result means the content is sound.
    static std::vector<std::string> check(const ContentSet& set);

    // The type a class gets from its grades (str, con, dex, mag, def, mdf) and preferred stat.
    static std::string chara_type(const std::vector<int>& grades, int preferred_stat);
    // Action groups of a tag string: "(a, b), (c)" gives {"a, b", "c"}; text without "(" is one group.
    static std::vector<std::string> groups(const std::string& tags);
    // The tag words of one group, trimmed, empty ones dropped.
    static std::vector<std::string> tags_of(const std::string& group);

private:
    static void check_class(const ContentSet& set, size_t index, std::vector<std::string>& errors);
    // combinable: the owning class evolves, so ascension may combine this ability by name
    static void check_ability(const ContentSet& set, const std::string& path, const std::string& slot,
                              bool combinable, std::vector<std::string>& errors);
    static void check_abilities(const ContentSet& set, std::vector<std::string>& errors);
    static void check_names(const ContentSet& set, std::vector<std::string>& errors);
    // Mob and boss records and the mob abilities: the class and ability field tables, the hero and
    // boss flags, texts, and references to abilities and to other mob or boss records.
    static void check_creatures(const ContentSet& set, std::vector<std::string>& errors);
};

} // namespace content
