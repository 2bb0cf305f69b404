// The spell circle's rules: where a spell may be let go, the strip that cancels it, the spell's
// strength, its tag text and the zone a lingering spell leaves.
#include <gtest/gtest.h>

#include <string>

#include "resources/keys/status_keys.h"
#include "resources/magic_resource.h"
#include "scenes/objects/magic_indicator.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

// Checks the spell circle's rules by calling static functions of MagicIndicator, so no scene is
// built. Two tests get their spell from the helper here, which sets the sides the spell hits and
// its radius; the others pass plain points, numbers or tag text. Most tests walk a table whose
// rows sit on either side of a limit, and the failure message prints the row's input.
engine::Ref<MagicResource> spell_for(bool heroes, bool mobs, int64_t radius = 70) {
    engine::Ref<MagicResource> s(new MagicResource());
    s->hits_heroes = heroes;
    s->hits_mobs = mobs;
    s->radius = radius;
    return s;
}

TEST(MagicIndicatorRules, PlacementFollowsTheSidesAndTheTopBand) {
    struct Case {
        bool heroes, mobs;
        Vector2 at;
        bool allowed;
    };
    // A heroes-only spell is taken at x 220 but not at 250, and a mobs-only spell at 220 but not
    // at 200, so both sides share some ground near the middle. A spell that hits both is not held
    // by either limit. The top band ends at y 100: 99 is refused, 100 is allowed.
    const Case cases[] = {
        {true, false, {250, 150}, false}, {true, false, {220, 150}, true}, {true, false, {100, 150}, true},
        {false, true, {200, 150}, false}, {false, true, {220, 150}, true}, {false, true, {300, 150}, true},
        {true, true, {10, 150}, true},    {true, true, {470, 150}, true},  {false, true, {300, 99}, false},
        {false, true, {300, 100}, true},  {true, false, {100, 20}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MagicIndicator::allowed_at(*spell_for(c.heroes, c.mobs), c.at), c.allowed)
            << c.heroes << c.mobs << " at " << c.at.x << "," << c.at.y;
}

TEST(MagicIndicatorRules, TheBottomCentreStripCancels) {
    struct Case {
        Vector2 at;
        bool cancels;
    };
    // The edges themselves do not cancel: x 190 and 290 and y 250 are outside, while 191, 289 and
    // 260 are inside.
    const Case cases[] = {{{240, 260}, true}, {{240, 240}, false}, {{240, 250}, false}, {{190, 260}, false},
                          {{191, 260}, true}, {{289, 269}, true},  {{290, 260}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MagicIndicator::in_cancel_strip(c.at), c.cancels) << c.at.x << "," << c.at.y;
}

TEST(MagicIndicatorRules, StrengthIsMagicPowerTimesTheMultiplierRaisedBySpellBoosts) {
    struct Case {
        int64_t power;
        double mult;
        Variant boost;
        int64_t amount;
    };
    // With power 37, multiplier 2.0 and boost 15 the result is 74 times 1.15, or 85.1, which
    // becomes 85. The row 7 times 1.5 gives 10.5 and expects 10, so the fraction is dropped, not
    // rounded up.
    const Case cases[] = {
        {37, 2.0, Variant(int64_t{15}), 85},    {37, 2.0, Variant(), 74}, {10, 0.0, Variant(int64_t{50}), 0},
        {1000, 3.0, Variant(int64_t{0}), 3000}, {7, 1.5, Variant(), 10},  {0, 5.0, Variant(int64_t{20}), 0}};
    for (const Case& c : cases) {
        Dictionary tags;
        // A nil boost leaves the key out altogether, which is a different input from a boost of 0.
        if (!c.boost.is_nil()) tags.set(StringName("boost_spells"), c.boost);
        EXPECT_EQ(MagicIndicator::spell_amount(c.power, c.mult, tags), c.amount)
            << c.power << " x " << c.mult;
    }
}

TEST(MagicIndicatorRules, TagTextBecomesStatusesWithTheirLengths) {
    const Dictionary a = MagicIndicator::parse_add_tags("rooted:8, slow:6");
    EXPECT_EQ(a.get(StringName(keys::status::ROOTED), 0).as_int(), 8);
    EXPECT_EQ(a.get(StringName(keys::status::SLOW), 0).as_int(), 6);
    EXPECT_EQ(a.size(), 2);
    EXPECT_TRUE(MagicIndicator::parse_add_tags("chain_lightning").has(StringName("chain_lightning")));
    // A repeated tag yields one value, here the later 8.
    EXPECT_EQ(
        MagicIndicator::parse_add_tags("haste:3,haste:8").get(StringName(keys::status::HASTE), 0).as_int(),
        8);
    // A value that is not a number is kept as text.
    EXPECT_EQ(MagicIndicator::parse_add_tags("mark:abc").get(StringName("mark"), Variant()).as_string(),
              "abc");
    EXPECT_TRUE(MagicIndicator::parse_add_tags("").is_empty());
    EXPECT_TRUE(MagicIndicator::parse_add_tags(" , ,").is_empty());
}

TEST(MagicIndicatorRules, ALingeringSpellLeavesAZoneOnItsOwnSide) {
    struct Case {
        int64_t radius;
        Variant boost;
        bool heroes, mobs;
        double size, life;
        int64_t sides;
    };
    // Size is the radius divided by 50 and lifetime is 10, both raised by the boost: 70 gives 1.4,
    // and a boost of 50 makes that 2.1 with a lifetime of 15. Sides is 0 for mobs, 1 for heroes
    // and 2 for both.
    const Case cases[] = {{70, Variant(int64_t{50}), false, true, 2.1, 15.0, 0},
                          {60, Variant(), false, true, 1.2, 10.0, 0},
                          {70, Variant(), true, false, 1.4, 10.0, 1},
                          {50, Variant(int64_t{0}), true, true, 1.0, 10.0, 2}};
    for (const Case& c : cases) {
        Dictionary tags;
        if (!c.boost.is_nil()) tags.set(StringName("boost_spells"), c.boost);
        const Dictionary z = MagicIndicator::zone_config(*spell_for(c.heroes, c.mobs, c.radius), tags);
        EXPECT_NEAR(z.get(StringName("size"), 0.0).as_float(), c.size, 1e-9) << c.radius;
        EXPECT_NEAR(z.get(StringName("lifetime"), 0.0).as_float(), c.life, 1e-9) << c.radius;
        // The fallback is -1 because 0 is a real answer; a missing key must not pass as the mobs
        // side.
        EXPECT_EQ(z.get(StringName("sides"), -1).as_int(), c.sides) << c.radius;
    }
}

} // namespace
} // namespace game
