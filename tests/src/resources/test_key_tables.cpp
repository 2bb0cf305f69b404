// The key tables: the registry and the family lists read the status table, the settings file's
// checks follow the settings table's ranges, and the two settings windows' resets write what the
// table says (which differs from the first-start defaults where the windows always did).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "resources/data_catalog.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/tag_registry.h"

namespace game {
namespace {

using engine::Variant;

// Walks the status table and holds each row's family bits against the three catalog lists. The
// comparison is an equality, so it fails both ways: for a status whose bit is set but which its
// list lacks, and for one that is listed without the bit. A new status therefore has to be flagged
// and listed together.
TEST(KeyTables, EveryStatusIsAKnownTagAndInTheListsOfItsFamilies) {
    for (const keys::StatusKey& status : keys::STATUSES) {
        // The expectations below sit in a loop, so the status name goes into the trace; without it
        // a failure would not say which row broke.
        SCOPED_TRACE(std::string(status.name));
        EXPECT_TRUE(TagRegistry::get().is_known(status.name));
        // The mask is compared with zero to get a plain bool, which matches what has() is compared
        // as here. Each family is tested by its own bit, so a status may belong to several
        // families at once.
        EXPECT_EQ(DataCatalog::has(DataCatalog::buffs, status.name), (status.families & keys::BUFF) != 0);
        EXPECT_EQ(DataCatalog::has(DataCatalog::debuffs, status.name), (status.families & keys::DEBUFF) != 0);
        EXPECT_EQ(DataCatalog::has(DataCatalog::control_debuffs, status.name),
                  (status.families & keys::CONTROL) != 0);
    }
    // The sharers of a kill are credited in their own order, not the table's.
    ASSERT_EQ(DataCatalog::assist_tags.size(), 15u);
    // Reading the ends needs a list that is not empty, which the fatal size check before it
    // ensures. The two ends also show that the order differs: lifelink is tenth in the status
    // table, so with nine names before it there it could not close a list of fifteen distinct
    // names kept in table order.
    EXPECT_EQ(DataCatalog::assist_tags.front(), "buff");
    EXPECT_EQ(DataCatalog::assist_tags.back(), "lifelink");
    // The counter-example: a registry that answered yes to every name would pass the whole loop
    // above and fail only here.
    EXPECT_FALSE(TagRegistry::get().is_known("not_a_status"));
}

// Runs single values through setting_fault, where a null result means accepted. The cases sit on
// both sides of a limit where there is one, so a range that moves in the settings table shows up
// here as a changed verdict.
TEST(KeyTables, TheSettingsFileIsCheckedByTheTablesRanges) {
    struct Case {
        const char* key;
        Variant value;
        // True when setting_fault is expected to return null for this key and value.
        bool accepted;
    };
    // NaN compares false with every number, so a check that only asks whether a value is below the
    // minimum or above the maximum would let it through. The damage_text_scale case expects it to
    // be refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Some pairs mark an edge: resolution takes 9 and refuses 10, master takes 1.0 and refuses
    // 1.5. The fps_limit cases show that lying between accepted values is not enough, since 75 is
    // refused while -1 and 120 pass. The type counts as well: master refuses the integer 1
    // although 1.0 is accepted.
    const Case cases[] = {
        {"fps_limit", Variant(int64_t{120}), true},
        {"fps_limit", Variant(int64_t{75}), false},
        {"fps_limit", Variant(int64_t{-1}), true},
        {"vfx_limit", Variant(int64_t{0}), true},
        {"vfx_limit", Variant(int64_t{3}), false},
        {"resolution", Variant(int64_t{9}), true},
        {"resolution", Variant(int64_t{10}), false},
        {"master", Variant(1.0), true},
        {"master", Variant(1.5), false},
        {"aura_transparency", Variant(-0.1), false},
        {"ability_text_scale", Variant(3.0), true},
        {"ability_text_scale", Variant(-1.0), false},
        {"damage_text_scale", Variant(nan), false},
        {"master", Variant(int64_t{1}), false},
        {"show_ability_text", Variant(false), true},
        {"locale", Variant("de"), true},
    };
    // Each case is judged with the first-start value of its own key as the third argument, so the
    // defaults are built once and looked up by key.
    const engine::Dictionary defaults = keys::default_settings();
    for (const Case& c : cases) {
        // The value is part of the trace because keys repeat; fps_limit alone appears three times
        // and its name would not tell the cases apart.
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.stringify());
        // Only whether a fault comes back is compared, not its content, so the result can be
        // reworded without touching this test.
        EXPECT_EQ(keys::setting_fault(c.key, c.value, defaults.get(c.key)) == nullptr, c.accepted);
    }
}

// Compares three sets of values that must not be merged into one. For master, first start gives
// 0.7 and the settings window's reset gives 1.0; for vfx_limit they give 2 and 0. The
// display-options reset, in contrast, has to repeat the first-start values.
TEST(KeyTables, FirstStartDefaultsAndTheTwoResetsKeepTheirOwnValues) {
    const engine::Dictionary defaults = keys::default_settings();
    // A dictionary keeps a key once, so two rows with the same key would make it smaller than the
    // table and fail here. The cast gives both sides the same signed type.
    EXPECT_EQ(defaults.size(), static_cast<int64_t>(keys::SETTINGS.size()));
    EXPECT_EQ(defaults.get("master"), Variant(0.7));
    EXPECT_EQ(defaults.get("small_sfx"), Variant(0.8));
    EXPECT_EQ(defaults.get("vfx_limit"), Variant(int64_t{2}));
    EXPECT_EQ(defaults.get("fps_limit"), Variant(int64_t{-1}));
    // The settings window's reset: full volume, the smallest effect budget, the first frame-rate entry.
    const engine::Dictionary window = keys::settings_reset_by(keys::SETTINGS_WINDOW);
    // The exact count catches a key that joins or leaves this reset without being named in the
    // checks below.
    EXPECT_EQ(window.size(), 16);
    // Written as a double on purpose: the settings file's check refuses an integer for master.
    EXPECT_EQ(window.get("master"), Variant(1.0));
    EXPECT_EQ(window.get("small_sfx"), Variant(1.0));
    EXPECT_EQ(window.get("vfx_limit"), Variant(int64_t{0}));
    EXPECT_EQ(window.get("fps_limit"), Variant(int64_t{0}));
    // Absence is what matters here: a key the reset does not hold is one it has no value to write
    // for, so the player's choice is left alone.
    EXPECT_FALSE(window.has("reduce_bg_effects")) << "the map-effects slider stays";
    EXPECT_FALSE(window.has("locale"));
    // The display-options window's reset writes its fourteen keys' defaults.
    const engine::Dictionary clarity = keys::settings_reset_by(keys::CLARITY_WINDOW);
    // Without the count, an empty dictionary would pass the loop below without a single
    // comparison.
    EXPECT_EQ(clarity.size(), 14);
    for (const auto& [key, value] : clarity)
        EXPECT_EQ(value, defaults.get(key)) << key.as_string();
    // Every reset value is one the settings file accepts.
    for (const auto& [key, value] : window) {
        // The frame-rate limit is left out of this loop; its reset value, 0, is pinned by its own
        // expectation above.
        if (key.as_string() != "fps_limit") {
            EXPECT_EQ(keys::setting_fault(key.as_string(), value, defaults.get(key)), nullptr)
                << key.as_string();
        }
    }
}

// Builds each template dictionary and compares it with its table three ways: number of entries,
// order of keys, and starting value of each key. The hero and battle templates are fetched through
// the catalog, so the functions that hand them out are covered too.
TEST(KeyTables, TemplatesHoldEveryKeyOfTheirTableWithItsType) {
    // Generic over the table so that one body serves tables of different types. The fatal check
    // inside returns from the lambda only, so a wrong size in one table does not keep the next
    // ones from being checked.
    const auto check = [](const auto& table, const engine::Dictionary& made) {
        ASSERT_EQ(made.size(), static_cast<int64_t>(table.size())) << "a key written twice is lost";
        // Position in the made dictionary, advanced in step with the table rows. The size check
        // above keeps it within the key list.
        int64_t i = 0;
        for (const keys::KeyValue& entry : table) {
            SCOPED_TRACE(std::string(entry.key));
            // The index is advanced inside the expectation, which evaluates its arguments once, so
            // it moves by exactly one for each row.
            EXPECT_EQ(made.keys().get(i++), Variant(entry.key)) << "in table order";
            EXPECT_EQ(made.get(entry.key), entry.start_value());
        }
    };
    check(keys::HERO_DICT_KEYS, DataCatalog::default_hero_dict());
    check(keys::BATTLE_STAT_KEYS, DataCatalog::default_battle_stat_dict());
    check(keys::PROFILE_KEYS, keys::start_dictionary(keys::PROFILE_KEYS));
    const engine::Dictionary profile = keys::start_dictionary(keys::PROFILE_KEYS);
    // The profile's nested containers must start out filled, not just present. The 23 here and the
    // 12 for the tutorial equal the number of names pinned for AUTOPLAY_KEYS and TUTORIAL_FLAGS in
    // the spelling test below, so a key added to either changes both tests.
    EXPECT_EQ(profile.get(keys::profile::AUTOPLAY_SETTINGS).as_dictionary().size(), 23);
    EXPECT_EQ(profile.get(keys::profile::LOADOUTS).as_array().size(), keys::LOADOUT_COUNT);
    EXPECT_EQ(profile.get(keys::profile::TUTORIAL).as_dictionary().size(), 12);
}

// The keys as the files spell them (settings.cfg, profile.save, the adventure save, and the statuses the
// data and mod files name): a constant that changed its text would leave every file written before
// unread, so each table is checked here against the stored spelling, once.
template <class Table> std::vector<std::string_view> names_of(const Table& table) {
    // Holds views and copies no text, so the characters the table refers to must outlive the
    // result.
    std::vector<std::string_view> out;
    for (const auto& row : table) {
        // The branch is picked at compile time from the shape of the row, and the branches not
        // taken are not instantiated, so a row without a name member still compiles. The order
        // decides for a row that fits several: name wins over value.key, and that over key. A row
        // with none of them must itself convert to a string view.
        if constexpr (requires { row.name; })
            out.emplace_back(row.name);
        else if constexpr (requires { row.value.key; })
            out.emplace_back(row.value.key);
        else if constexpr (requires { row.key; })
            out.emplace_back(row.key);
        else
            out.emplace_back(row);
    }
    return out;
}

// Compares each table's names, in order, with the spelling written out by hand. A renamed,
// missing, extra or moved entry fails, so a key added to a table has to be added here at the same
// place.
TEST(KeyTables, EveryStoredKeyKeepsItsSpelling) {
    struct Case {
        const char* table;
        std::vector<std::string_view> keys;
        // Literals and not the key constants: with the constants on both sides, a changed text
        // would change both and the comparison would still pass.
        std::vector<std::string_view> stored;
    };
    // Some names occur in several tables, such as hero_name in the hero and battle ones or
    // starting_party in the profile and loadout ones. Each table is spelled out in full, so a
    // change in one is caught even if the other keeps its text.
    const Case cases[] = {
        {"STATUSES",
         names_of(keys::STATUSES),
         {"buff",
          "deflect_missiles",
          "elemental_resist",
          "double_str",
          "double_dex",
          "double_mag",
          "double_def",
          "haste",
          "super_haste",
          "lifelink",
          "tough",
          "invulnerable",
          "riposte",
          "magic_damage",
          "thrill",
          "gain_power",
          "ice_shield",
          "quick_learning",
          "auto_crit",
          "dueling",
          "shield",
          "regen",
          "evade_next",
          "def_up",
          "curse",
          "poison",
          "burn",
          "slow",
          "marked",
          "goading",
          "highlighted",
          "moneybags",
          "stun",
          "runic_mark",
          "aegis_mark",
          "reverberating_mark",
          "off_balance",
          "rooted",
          "frozen",
          "armor_break_stack",
          "dazed",
          "blinded",
          "doom",
          "fear",
          "confusion",
          "strong_curse",
          "bounty_claim",
          "storm",
          "armor_break",
          "oily",
          "brittle",
          "wet",
          "simulacrum",
          "fleeting",
          "cheated_death",
          "reloading",
          "assist",
          "crit_bonus",
          "thorns",
          "debuffed",
          "vengeance",
          "parry_stance",
          "enchanted_damage",
          "super_vengeance",
          "duel",
          "high_roller",
          "summoned",
          "mdf_up",
          "rage",
          "fear_shield",
          "fire_shield",
          "partial_regen",
          "major_regen",
          "big_def",
          "unassuming",
          "mind_control",
          "resilient",
          "bring_low",
          "money_motivated",
          "crit_str",
          "crit_up",
          "skirmish",
          "big_target",
          "evasive",
          "focus_target",
          "cursed",
          "power"}},
        {"STAT_KEYS", names_of(keys::STAT_KEYS), {"str", "con", "dex", "mag", "def", "mdf"}},
        {"SETTINGS",
         names_of(keys::SETTINGS),
         {"show_ability_text",
          "show_damage_numbers",
          "show_charge_bars",
          "disable_slow_mo",
          "disable_screen_shake",
          "minimize_stat_lines",
          "fullscreen_mode",
          "numeric_difficulty",
          "reduce_speed_boss",
          "disable_quicktime",
          "resolution",
          "vsync",
          "fps_limit",
          "vfx_limit",
          "show_ultimate_bars",
          "ability_text_scale",
          "cursor_size",
          "ultimate_vfx",
          "ability_vfx_scale",
          "show_healing_numbers",
          "show_crit_numbers",
          "damage_text_scale",
          "hp_bar_transparency",
          "show_other_auras",
          "aura_transparency",
          "faster_speeds",
          "auto_synergy",
          "reduce_lightning",
          "master",
          "music",
          "sfx",
          "small_sfx",
          "reduce_bg_effects",
          "use_sci_notation",
          "locale",
          "gauge_setting"}},
        {"PROFILE_KEYS",
         names_of(keys::PROFILE_KEYS),
         {"total_skill_points_earned",
          "version",
          "selected_locale",
          "skill_points",
          "unlocked_skills",
          "saved_skill_dict",
          "infinite_skill_levels",
          "skill_tags",
          "achievements",
          "tutorial",
          "starting_party",
          "disabled_heroes",
          "disabled_items",
          "known_synergies",
          "glossary_unlocks",
          "glossary_counts",
          "last_mode_select",
          "events",
          "autoplay_settings",
          "full_game_skill_points_earned",
          "last_game_settings",
          "loadouts",
          "selected_loadout"}},
        {"AUTOPLAY_KEYS",
         names_of(keys::AUTOPLAY_KEYS),
         {"auto_hero",
          "auto_item",
          "auto_idol",
          "auto_ascend",
          "auto_magic",
          "auto_bomb",
          "hero_priority",
          "item_priority",
          "idol_priority",
          "spells_priority",
          "idle_priority_version",
          "idle_disabled_heroes",
          "idle_disabled_items",
          "idle_disabled_spells",
          "buy_normal_heroes",
          "buy_synergy_heroes",
          "buy_ascended_heroes",
          "buy_str_heroes",
          "buy_def_heroes",
          "buy_dex_heroes",
          "buy_mag_heroes",
          "quantity_limits",
          "ascend_priority"}},
        {"LAST_GAME_KEYS",
         names_of(keys::LAST_GAME_KEYS),
         {"difficulty", "turbo_mode", "boss_rush", "idle_mode"}},
        {"LOADOUT_KEYS",
         names_of(keys::LOADOUT_KEYS),
         {"id", "starting_party", "disabled_heroes", "disabled_items", "autoplay_settings"}},
        {"TUTORIAL_FLAGS",
         names_of(keys::TUTORIAL_FLAGS),
         {"move_characters", "synergy", "magic", "auras", "pick_ups", "synergy_ready", "boss_attack",
          "str_heroes", "dex_heroes", "mag_heroes", "def_heroes", "supply"}},
        {"HERO_DICT_KEYS", names_of(keys::HERO_DICT_KEYS), {"hero_name",
                                                            "base_class",
                                                            "hero_class",
                                                            "level",
                                                            "stat_biases",
                                                            "scaling_array",
                                                            "stats",
                                                            "max_health",
                                                            "base_health",
                                                            "current_exp",
                                                            "exp_required",
                                                            "charge_speed",
                                                            "syn_exp",
                                                            "syn_exp_to_evolve",
                                                            "has_evolved",
                                                            "synergy_class",
                                                            "is_ascended",
                                                            "ascended_class1",
                                                            "ascended_class2",
                                                            "cheated_death",
                                                            "ultimate_charge",
                                                            "spawn_index",
                                                            "row"}},
        {"BATTLE_STAT_KEYS",
         names_of(keys::BATTLE_STAT_KEYS),
         {"hero_id",
          "hero_name",
          "is_ascended",
          "ascension_texture",
          "ascended_class1",
          "ascended_class2",
          "character_texture",
          "character_class",
          "base_character_class",
          "syn_character_class",
          "alive",
          "start_lvl",
          "end_lvl",
          "exp_gained",
          "damage_dealt",
          "damage_dealt_dps",
          "healing_dealt_dps",
          "boss_dps",
          "boss_damage_dealt",
          "enemies_killed",
          "kill_assists",
          "healing_dealt",
          "damage_taken",
          "unblockable_damage_taken",
          "attacks_blocked",
          "attacks_dodged",
          "attacks_taken",
          "attacks_taken_dps",
          "potential_damage",
          "ability_used",
          "ultimate_used",
          "special_stats",
          "time_active",
          "close_calls",
          "crits",
          "combat_log"}},
    };
    // Whole lists are compared, and the check is not fatal, so one run reports each table that
    // differs, labelled by its name.
    for (const Case& c : cases)
        EXPECT_EQ(c.keys, c.stored) << c.table;
    // The two hero keys outside the template, and the achievements' two lists.
    EXPECT_EQ(std::string_view(keys::TEXTURE), "texture");
    // The string view makes this a comparison of characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(std::string_view(keys::MODDED_SYN_PATH), "modded_syn_path");
    // These two start with a capital, unlike the keys in the tables above, and the comparison is
    // case-sensitive.
    EXPECT_EQ(keys::achievements::LOCKED, "Locked");
    EXPECT_EQ(keys::achievements::UNLOCKED, "Unlocked");
}

} // namespace
} // namespace game
