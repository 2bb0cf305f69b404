// The key tables: the registry and the family lists read the status table, the settings file's
// checks follow the settings table's ranges, and the two settings windows' resets write what the
// table says (which differs from the first-start defaults where the windows always did).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "resources/data_catalog.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/tag_registry.h"

namespace game {
namespace {

using engine::Variant;

TEST(KeyTables, EveryStatusIsAKnownTagAndInTheListsOfItsFamilies) {
    for (const keys::StatusKey& status : keys::STATUSES) {
        SCOPED_TRACE(std::string(status.name));
        EXPECT_TRUE(TagRegistry::get().is_known(status.name));
        EXPECT_EQ(DataCatalog::has(DataCatalog::buffs, status.name), (status.families & keys::BUFF) != 0);
        EXPECT_EQ(DataCatalog::has(DataCatalog::debuffs, status.name), (status.families & keys::DEBUFF) != 0);
        EXPECT_EQ(DataCatalog::has(DataCatalog::control_debuffs, status.name),
                  (status.families & keys::CONTROL) != 0);
    }
    // The sharers of a kill are credited in their own order, not the table's.
    ASSERT_EQ(DataCatalog::assist_tags.size(), 15u);
    EXPECT_EQ(DataCatalog::assist_tags.front(), "buff");
    EXPECT_EQ(DataCatalog::assist_tags.back(), "lifelink");
    EXPECT_FALSE(TagRegistry::get().is_known("not_a_status"));
}

TEST(KeyTables, TheSettingsFileIsCheckedByTheTablesRanges) {
    struct Case {
        const char* key;
        Variant value;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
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
    const engine::Dictionary defaults = keys::default_settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.stringify());
        EXPECT_EQ(keys::setting_fault(c.key, c.value, defaults.get(c.key)) == nullptr, c.accepted);
    }
}

TEST(KeyTables, FirstStartDefaultsAndTheTwoResetsKeepTheirOwnValues) {
    const engine::Dictionary defaults = keys::default_settings();
    EXPECT_EQ(defaults.size(), static_cast<int64_t>(keys::SETTINGS.size()));
    EXPECT_EQ(defaults.get("master"), Variant(0.7));
    EXPECT_EQ(defaults.get("small_sfx"), Variant(0.8));
    EXPECT_EQ(defaults.get("vfx_limit"), Variant(int64_t{2}));
    EXPECT_EQ(defaults.get("fps_limit"), Variant(int64_t{-1}));
    // The settings window's reset: full volume, the smallest effect budget, the first frame-rate entry.
    const engine::Dictionary window = keys::settings_reset_by(keys::SETTINGS_WINDOW);
    EXPECT_EQ(window.size(), 16);
    EXPECT_EQ(window.get("master"), Variant(1.0));
    EXPECT_EQ(window.get("small_sfx"), Variant(1.0));
    EXPECT_EQ(window.get("vfx_limit"), Variant(int64_t{0}));
    EXPECT_EQ(window.get("fps_limit"), Variant(int64_t{0}));
    EXPECT_FALSE(window.has("reduce_bg_effects")) << "the map-effects slider stays";
    EXPECT_FALSE(window.has("locale"));
    // The display-options window's reset writes its fourteen keys' defaults.
    const engine::Dictionary clarity = keys::settings_reset_by(keys::CLARITY_WINDOW);
    EXPECT_EQ(clarity.size(), 14);
    for (const auto& [key, value] : clarity)
        EXPECT_EQ(value, defaults.get(key)) << key.as_string();
    // Every reset value is one the settings file accepts.
    for (const auto& [key, value] : window) {
        if (key.as_string() != "fps_limit") {
            EXPECT_EQ(keys::setting_fault(key.as_string(), value, defaults.get(key)), nullptr)
                << key.as_string();
        }
    }
}

TEST(KeyTables, TemplatesHoldEveryKeyOfTheirTableWithItsType) {
    const auto check = [](const auto& table, const engine::Dictionary& made) {
        ASSERT_EQ(made.size(), static_cast<int64_t>(table.size())) << "a key written twice is lost";
        int64_t i = 0;
        for (const keys::KeyValue& entry : table) {
            SCOPED_TRACE(std::string(entry.key));
            EXPECT_EQ(made.keys().get(i++), Variant(entry.key)) << "in table order";
            EXPECT_EQ(made.get(entry.key), entry.start_value());
        }
    };
    check(keys::HERO_DICT_KEYS, DataCatalog::default_hero_dict());
    check(keys::BATTLE_STAT_KEYS, DataCatalog::default_battle_stat_dict());
    check(keys::PROFILE_KEYS, keys::start_dictionary(keys::PROFILE_KEYS));
    const engine::Dictionary profile = keys::start_dictionary(keys::PROFILE_KEYS);
    EXPECT_EQ(profile.get(keys::profile::AUTOPLAY_SETTINGS).as_dictionary().size(), 23);
    EXPECT_EQ(profile.get(keys::profile::LOADOUTS).as_array().size(), keys::LOADOUT_COUNT);
    EXPECT_EQ(profile.get(keys::profile::TUTORIAL).as_dictionary().size(), 12);
}

} // namespace
} // namespace game
