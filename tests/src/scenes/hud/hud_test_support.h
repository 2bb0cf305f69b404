#pragma once

// The in-run interface on the test harness: the game's services built through the composition root,
// and small item records of the tests' own (no item data is read).

#include <memory>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/core/ref_counted.h"
#include "resources/item_resource.h"

namespace game::testing {

inline engine::Ref<ItemResource> fixture_item(const std::string& name,
                                              const std::string& passive = "healing_up",
                                              const std::string& targets = "heroes") {
    auto item = engine::make_ref<ItemResource>();
    item->item_name = name;
    item->item_description = name + " heals amt";
    item->item_impact = 5;
    item->passive_tags = passive;
    item->target_tags = targets;
    return item;
}

inline engine::Ref<ItemResource> fixture_spellbook(const std::string& name, const std::string& spell) {
    auto item = fixture_item(name, spell, "spell");
    item->item_spell = true;
    return item;
}

inline engine::Ref<ItemResource> fixture_idol(const std::string& name, bool buy_once = true) {
    auto item = fixture_item(name, name, "heroes");
    item->boss_item = true;
    item->buy_once = buy_once;
    return item;
}

inline engine::Ref<ItemResource> fixture_consumable(const std::string& name, const std::string& slot) {
    auto item = fixture_item(name, slot, "");
    item->consumable = true;
    return item;
}

} // namespace game::testing
