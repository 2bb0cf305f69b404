#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hero_test_support.h"
#include "common/record_test_support.h"
#include "scenes/characters/ability_pools.h"

namespace game::testing {
namespace {

using engine::Vector2;

std::vector<std::string> names(const AbilityPools::Pool& pool) {
    std::vector<std::string> out;
    for (const auto& a : pool)
        out.push_back(a ? a->ability_name : std::string("<null>"));
    return out;
}

class AbilityPoolsTest : public HeroTest {
protected:
    // A class with its ultimate named after the class, as the game's records are.
    static engine::Ref<CharClass> hero_class(const std::string& stem, bool mod = false) {
        auto c = make_class(stem + "_CLASS_NAME");
        c->synergy_ability = ability_record(stem + "_SYNERGY", "(damage, magic)");
        c->ultimate = ability_record(stem + "_ULTIMATE", "(damage, magic)");
        c->mod.from_mod = mod;
        return c;
    }
};

// A peasant borrows from every other class of the game, but never from itself, the summon-only
// turret, a mod class, an empty or "None" ability, or (for ultimates) one whose readiness waits for
// a duel or oily mobs.
TEST_F(AbilityPoolsTest, PeasantPoolsTakeTheOtherClassesAbilities) {
    auto none_ult = hero_class("MONK");
    none_ult->ultimate = ability_record("None");
    auto no_synergy = hero_class("SMITH");
    no_synergy->synergy_ability = engine::Ref<AbilityResource>();
    const std::vector<engine::Ref<CharClass>> classes{hero_class("WARRIOR"),
                                                      hero_class("PEASANT"),
                                                      hero_class("DUELIST"),
                                                      hero_class("TURRET"),
                                                      hero_class("FIRESTARTER"),
                                                      hero_class("MODDED", true),
                                                      none_ult,
                                                      no_synergy,
                                                      engine::Ref<CharClass>(),
                                                      hero_class("WIZARD")};
    EXPECT_EQ(names(AbilityPools::peasant_synergy_pool(classes)),
              (std::vector<std::string>{"WARRIOR_SYNERGY", "DUELIST_SYNERGY", "FIRESTARTER_SYNERGY",
                                        "MONK_SYNERGY", "WIZARD_SYNERGY"}));
    EXPECT_EQ(names(AbilityPools::peasant_ultimate_pool(classes)),
              (std::vector<std::string>{"WARRIOR_ULTIMATE", "SMITH_ULTIMATE", "WIZARD_ULTIMATE"}));
    EXPECT_TRUE(AbilityPools::peasant_synergy_pool({}).empty());
}

// The game's own records: 41 synergy abilities to borrow, 39 ultimates, and the final boss's five
// attacks in their rotation order.
TEST_F(AbilityPoolsTest, TheGamesRecordsFillThePools) {
    ASSERT_EQ(gm->classes().hero_resources.size(), 43u);
    EXPECT_EQ(AbilityPools::peasant_synergy_pool(gm->classes().hero_resources).size(), 41u);
    EXPECT_EQ(AbilityPools::peasant_ultimate_pool(gm->classes().hero_resources).size(), 39u);
    EXPECT_EQ(
        names(AbilityPools::final_boss_pool(*game::shared_test_records())),
        (std::vector<std::string>{"FINAL_BOSS_METEOR_RAIN", "FINAL_BOSS_ULTIMATE", "FINAL_BOSS_SOUL_REND",
                                  "FINAL_BOSS_PIT_BOMB", "FINAL_BOSS_CALL_OF_THE_PIT"}));
}

// Every hero set up in battle carries the scene's pools from the game state's classes, so an evolved
// peasant draws a borrowed ability; a hero given its own pools keeps them.
TEST_F(AbilityPoolsTest, HeroesCarryThePoolsAndAnEvolvedPeasantDrawsFromThem) {
    gm->classes().hero_resources = {hero_class("WARRIOR"), hero_class("WIZARD"), hero_class("PEASANT")};
    auto peasant_class = hero_class("PEASANT");
    Hero* peasant = add_hero(peasant_class, "P", 10, Vector2(100, 100));
    ASSERT_TRUE(peasant->is_peasant);
    EXPECT_EQ(names(peasant->loadout().synergy_abilities()),
              (std::vector<std::string>{"WARRIOR_SYNERGY", "WIZARD_SYNERGY"}));
    EXPECT_EQ(names(peasant->loadout().ultimate_ablities()),
              (std::vector<std::string>{"WARRIOR_ULTIMATE", "WIZARD_ULTIMATE"}));
    peasant->synergy_evolve(nullptr);
    ASSERT_TRUE(peasant->loadout().synergy_ability());
    const std::string drawn = peasant->loadout().synergy_ability()->ability_name;
    EXPECT_TRUE(drawn == "WARRIOR_SYNERGY" || drawn == "WIZARD_SYNERGY") << drawn;

    Hero* own = add_hero(hero_class("WARRIOR"), "W", 10, Vector2(140, 100), nullptr, true, [](Hero& h) {
        h.loadout().set_synergy_abilities({ability_record("OWN_SYNERGY", "(damage)")});
    });
    EXPECT_EQ(names(own->loadout().synergy_abilities()), std::vector<std::string>{"OWN_SYNERGY"});
}

} // namespace
} // namespace game::testing
