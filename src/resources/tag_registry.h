#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace game {

class AbilityResource;
class CharClass;
class ItemResource;

// The one list of tag names the game knows: statuses and their companions, hit kinds, attack tags,
// passive, item, idol and skill tags, map modifiers and target tags. The tag rules read only these
// names, the content check fails on any other, and the record and mod loaders warn about an unknown
// name (with the file and field) while keeping the record.
class TagRegistry {
public:
    static const TagRegistry& get();

    // A tag name as it stands before its colon. Renumbered repeats of "aura" ("aura2", "aura3", ...)
    // count as "aura".
    bool is_known(std::string_view name) const;
    bool is_known_target(std::string_view name) const;

    // The unknown names of a tag text, in the order they appear (action groups allowed), each once.
    std::vector<std::string> unknown_tags(std::string_view text, bool target_tags = false) const;

    // Warns once per unknown name: Unknown tag "NAME" in FIELD of FILE. Returns how many there were.
    static int64_t check_tag_string(std::string_view text, std::string_view file, std::string_view field,
                                    bool target_tags = false);

    // The loaders' hook: every tag text of a record, checked as above.
    static void check_record(const AbilityResource& record, std::string_view file);
    static void check_record(const CharClass& record, std::string_view file);
    static void check_record(const ItemResource& record, std::string_view file);

private:
    TagRegistry();
    std::unordered_set<std::string_view> names_;
    std::unordered_set<std::string_view> target_names_;
};

} // namespace game
