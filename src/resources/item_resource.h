/*
 * Holds one item's data as public fields whose defaults stand until set, such as a base price of
 * 100 and common rarity.
 */
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"
#include "resources/magic_resource.h"
#include "resources/record_enums.h"

namespace game {

// One item, idol, spellbook or consumable.
class ItemResource : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "ItemResource"; }

    std::string item_name;
    std::string item_texture;
    std::string item_description;
    int64_t item_impact = 0;
    int64_t item_impact_secondary = 0;
    int64_t item_impact_tertiary = 0;
    int64_t base_price = 100;
    // For a consumable this must be just its slot number as text, "0" to "2", or
    // ItemCatalog::consumable_slot returns -1.
    std::string passive_tags;
    std::string target_tags;
    bool consumable = false;
    bool item_spell = false;
    engine::Ref<MagicResource> associated_spell;
    bool buy_once = false;
    bool boss_item = false;
    int64_t rarity = RecordEnums::COMMON;
};

} // namespace game
