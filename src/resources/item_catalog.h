#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ref_counted.h"
#include "resources/item_resource.h"

namespace game {

class RecordLoader;

// The game's item records and the lists that hold them: the consumables, the ordinary items, the
// elemental items and the idols, each in its shop order. The shop, the item bar, the drops and the
// boss rewards take their lists from here, so a record is named in one place.
class ItemCatalog {
public:
    static constexpr std::array<const char*, 3> CONSUMABLES{
        "resources/items/consumables/savior_potion",
        "resources/items/consumables/bomb",
        "resources/items/consumables/mercenary_contract",
    };
    static constexpr std::array<const char*, 40> ORDINARY_ITEMS{
        "resources/items/endless/fine_weapons",
        "resources/items/endless/cape_of_agility",
        "resources/items/endless/improved_staves",
        "resources/items/endless/plate_armor",
        "resources/items/endless/ring_of_health",
        "resources/items/endless/boots_of_speed",
        "resources/items/endless/ring_of_defense",
        "resources/items/endless/healer_s_satchel",
        "resources/items/endless/spiked_pauldrons",
        "resources/items/endless/leech_fang",
        "resources/items/endless/manual_of_might",
        "resources/items/endless/manual_of_finesse",
        "resources/items/endless/manual_of_bulwarks",
        "resources/items/endless/manual_of_sorcery",
        "resources/items/endless/pickpocket_s_charm",
        "resources/items/endless/padded_gambeson",
        "resources/items/endless/defender_s_charm",
        "resources/items/endless/magician_s_charm",
        "resources/items/endless/heavy_weapons",
        "resources/items/endless/hooded_garb",
        "resources/items/endless/arcane_wardrobe",
        "resources/items/endless/protector_s_shield",
        "resources/items/endless/whetstone_of_precision",
        "resources/items/endless/executioner_s_edge",
        "resources/items/endless/hunter_s_mark",
        "resources/items/endless/reprisal_gauntlets",
        "resources/items/endless/buckler_of_deflection",
        "resources/items/endless/warding_talisman",
        "resources/items/endless/featherstep_anklet",
        "resources/items/endless/trophy_necklace",
        "resources/items/endless/battle_horn",
        "resources/items/endless/bloodied_banner",
        "resources/items/endless/resonance_crystal",
        "resources/items/endless/hourglass_of_patience",
        "resources/items/endless/sparkstone",
        "resources/items/endless/duelist_s_reflex",
        "resources/items/endless/tower_shield_spikes",
        "resources/items/endless/kingslayer_s_seal",
        "resources/items/endless/amulet_of_clarity",
        "resources/items/endless/blessed_chalice",
    };
    static constexpr std::array<const char*, 7> ELEMENTAL_ITEMS{
        "resources/items/elemental/oil_flask",           "resources/items/elemental/tidestone",
        "resources/items/elemental/frostbite_whetstone", "resources/items/elemental/salamander_scale",
        "resources/items/elemental/hearthstone",         "resources/items/elemental/grounding_rod",
        "resources/items/elemental/anchor_boots",
    };
    static constexpr std::array<const char*, 25> IDOLS{
        "resources/items/idols/idol_of_glass",          "resources/items/idols/idol_of_ruin",
        "resources/items/idols/idol_of_lineage",        "resources/items/idols/idol_of_sieges",
        "resources/items/idols/idol_of_power",          "resources/items/idols/idol_of_magic",
        "resources/items/idols/idol_of_steel",          "resources/items/idols/idol_of_poison",
        "resources/items/idols/idol_of_cowards",        "resources/items/idols/idol_of_unity",
        "resources/items/idols/idol_of_individualism",  "resources/items/idols/idol_of_loneliness",
        "resources/items/idols/idol_of_the_champion",   "resources/items/idols/idol_of_gods",
        "resources/items/idols/idol_of_giants",         "resources/items/idols/idol_of_blood",
        "resources/items/idols/idol_of_draining",       "resources/items/idols/idol_of_fear",
        "resources/items/idols/idol_of_pain",           "resources/items/idols/idol_of_learning",
        "resources/items/idols/idol_of_apprentices",    "resources/items/idols/idol_of_skill",
        "resources/items/idols/idol_of_second_chances", "resources/items/idols/idol_of_shapeshifting",
        "resources/items/idols/idol_of_greed",
    };

    // Each spellbook and the spell it teaches.
    static constexpr std::array<std::pair<const char*, const char*>, 15> SPELLBOOKS{{
        {"resources/items/spellbooks/tome_of_comet", "resources/spells/comet"},
        {"resources/items/spellbooks/tome_of_healing_light", "resources/spells/healing_light"},
        {"resources/items/spellbooks/tome_of_lightning_bolt", "resources/spells/lightning_bolt"},
        {"resources/items/spellbooks/tome_of_frost_nova", "resources/spells/frost_nova"},
        {"resources/items/spellbooks/tome_of_entangle", "resources/spells/entangle"},
        {"resources/items/spellbooks/tome_of_haste", "resources/spells/haste"},
        {"resources/items/spellbooks/tome_of_aegis", "resources/spells/aegis"},
        {"resources/items/spellbooks/tome_of_lightning_storm", "resources/spells/lightning_storm"},
        {"resources/items/spellbooks/tome_of_chain_lightning", "resources/spells/chain_lightning"},
        {"resources/items/spellbooks/tome_of_empower", "resources/spells/empower"},
        {"resources/items/spellbooks/tome_of_mind_control", "resources/spells/mind_control"},
        {"resources/items/spellbooks/tome_of_simulacrum", "resources/spells/simulacrum"},
        {"resources/items/spellbooks/tome_of_confusion", "resources/spells/confusion"},
        {"resources/items/spellbooks/tome_of_hex_of_weakness", "resources/spells/hex_of_weakness"},
        {"resources/items/spellbooks/tome_of_sanctuary", "resources/spells/sanctuary"},
    }};

    // The consumable slots: 0 the potion, 1 the bomb, 2 the contract.
    static constexpr int64_t CONSUMABLE_SLOTS = 3;
    // The contract has no effect yet: it is not sold.
    static constexpr std::string_view UNSOLD_CONTRACT = "resources/items/consumables/mercenary_contract";
    // What an item card shows when it is given no item.
    static constexpr std::array<const char*, 4> FALLBACK_ITEMS{
        "resources/items/endless/fine_weapons",
        "resources/items/endless/cape_of_agility",
        "resources/items/endless/improved_staves",
        "resources/items/endless/ring_of_health",
    };
    // How many ordinary and elemental items, from the head of their lists, drop at random.
    static constexpr size_t RANDOM_DROP_ORDINARY = 32;
    static constexpr size_t RANDOM_DROP_ELEMENTAL = 3;

    // The spellbooks whose spell the game holds in `records` (a book without its spell cannot be
    // loaded).
    static std::vector<std::string> spellbooks(const RecordLoader& records);
    // The shop's lists (record paths); the ordinary items end with the spellbooks.
    static std::vector<std::string> tavern_consumables();
    static std::vector<std::string> endless_items(const RecordLoader& records);
    static std::vector<std::string> elemental_items();
    static std::vector<std::string> idol_items();
    // Every item record: a saved item name is found among these.
    static std::vector<std::string> spawnable_items(const RecordLoader& records);
    // The items a random drop may give.
    static std::vector<std::string> random_drop_items();
    // The items a kill's item find may drop: the ordinary items of the random drops.
    static std::vector<std::string> loot_drop_items();
    static std::vector<std::string> fallback_items();
    // The idols a boss reward offers.
    static std::vector<std::string> boss_rewards();

    // The record path of an item (looked up among every item record by identity, then by name); empty
    // when it is none of them.
    static std::string path_of(RecordLoader& records, const ItemResource& item);
    // The records of paths, in order; a record that cannot be loaded is left out (its loader reports it).
    static std::vector<engine::Ref<ItemResource>> load(RecordLoader& records,
                                                       const std::vector<std::string>& paths);
    // The consumable slot of a record (its passive tag read as a number), or -1 when it is not a
    // consumable or its tag is not a slot.
    static int64_t consumable_slot(const ItemResource& item);
};

} // namespace game
