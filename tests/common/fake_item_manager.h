#pragma once

// The battle's item manager as a test scripts it: the tags of each item scope, the spell tags, the item
// names and boss items it answers, and a record of what the battle asked of it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "interfaces/item_manager_interface.h"

namespace game::testing {

class FakeItemManager : public ItemManagerInterface {
public:
    // Passive tag text -> count, by scope ("everyone", "heroes", "back_heroes", "front_heroes", "mobs").
    std::map<std::string, engine::Dictionary, std::less<>> scope_tags;
    std::vector<std::string> spell_tags;
    std::vector<std::string> item_names;
    std::vector<std::string> boss_items;

    int64_t generations = 0;
    // Every item or idol added, by record path (the answers above stay as set).
    std::vector<std::string> added;

    void generate_items() override {
        ++generations;
        items_updated.emit(true);
    }
    engine::Dictionary get_item_tags(std::string_view scope) const override {
        const auto it = scope_tags.find(scope);
        return it != scope_tags.end() ? it->second.duplicate(true) : engine::Dictionary();
    }
    std::vector<std::string> get_spell_tags() const override { return spell_tags; }
    std::vector<std::string> get_item_names() const override { return item_names; }
    std::vector<std::string> get_boss_items() const override { return boss_items; }
    void add_item(const std::string& item_path) override {
        added.push_back(item_path);
        items_updated.emit(false);
    }
    void add_icons() override {}
};

} // namespace game::testing
