// The units of the shipped game fight by the real tag rules: built through the composition root and the
// game's opening scene, a status on a unit changes what the unit does.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "battle_cli.h"
#include "common/game_root_test_support.h"
#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/scene/scene_registry.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/character.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/screens/lineup_showcase.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;

// Puts statuses on units and checks what follows: a stat on the sheet, the charge bar, the health,
// and the status's own count. The fixture's tests borrow their units from the showcase scene,
// apart from the last one, which drops the harness and the services and makes a unit in a bare
// tree. The battle test uses no fixture: it runs a BattleSession, samples the active fighters in
// the frame callback and judges the totals after the run. A timed status is a count in
// status_tags; removing or ticking it returns a new value that has to be stored back.
class GameTagRulesTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a half-made fixture.
        if (HasFatalFailure()) return;
        ASSERT_EQ(harness->set_scene(LineupShowcase::PATH), engine::OK);
        showcase = dynamic_cast<LineupShowcase*>(harness->get_scene());
        ASSERT_NE(showcase, nullptr);
    }
    // Scans the figures in their order, skipping those without a unit, and returns null when no
    // unit of that kind stands in the scene. The pointer is borrowed from the figure, so callers
    // check it and must not delete it.
    Character* first(bool hero) {
        for (const LineupShowcase::Figure& f : showcase->get_figures())
            if (Character* unit = f.unit.get(); unit != nullptr && unit->is_hero() == hero) return unit;
        return nullptr;
    }

    // Borrowed from the harness and set in SetUp; not to be used once a test has reset the
    // harness.
    LineupShowcase* showcase = nullptr;
};

TEST_F(GameTagRulesTest, EveryUnitOfTheOpeningSceneHasTheRealRules) {
    // With no figures the loop below would pass without checking anything.
    ASSERT_FALSE(showcase->get_figures().empty());
    for (const LineupShowcase::Figure& f : showcase->get_figures()) {
        Character* unit = f.unit.get();
        ASSERT_NE(unit, nullptr);
        // The cast gives null both for a missing manager and for one of another type, so either
        // fails here and the figure's record is printed.
        EXPECT_NE(dynamic_cast<TagCheckManager*>(unit->tag_manager.get()), nullptr) << f.record;
    }
}

TEST_F(GameTagRulesTest, AStatusChangesTheUnitsSheetAndItsCharge) {
    Character* hero = first(true);
    ASSERT_NE(hero, nullptr);
    const double str_before = hero->get_char_stats()
                                  .get(StringName(keys::STATS))
                                  .as_dictionary()
                                  .get(StringName(keys::STR))
                                  .as_float();
    // With a strength of zero, the doubled value would match even if the status did nothing.
    ASSERT_GT(str_before, 0.0);
    hero->add_forced_status(keys::status::DOUBLE_STR, 5);
    const engine::Dictionary sheet = hero->get_char_stats();
    // The sheet rounds once after every factor, so the doubled stat is within one of twice the shown one.
    EXPECT_NEAR(sheet.get(StringName("stats")).as_dictionary().get(StringName(keys::STR)).as_float(),
                2.0 * str_before, 1.0);

    // A stunned unit's bar stands still in its own frame loop; without the stun it fills.
    hero->active = true;
    // The bar gets a known start, no ability in use and a charge of exactly 10.0, before the stun
    // is added. The check after the stunned frame can then demand equality: even a tiny gain would
    // fail.
    hero->casting().set_using_ability(false);
    hero->casting().set_current_charge(10.0);
    hero->add_forced_status(keys::status::STUN, 3);
    hero->frame_step(0.1);
    EXPECT_EQ(hero->casting().current_charge(), 10.0);
    // The stun is lifted by hand, so the second step has the same length as the first and differs
    // in the status. Without storing the result back, the unit would keep its old tags.
    hero->status_tags = hero->tag_manager->remove_status_tag(hero->status_tags, keys::status::STUN);
    hero->frame_step(0.1);
    EXPECT_GT(hero->casting().current_charge(), 10.0);
}

TEST_F(GameTagRulesTest, PoisonTicksOnAMobOfTheGame) {
    Character* mob = first(false);
    ASSERT_NE(mob, nullptr);
    const double before = mob->current_health;
    ASSERT_GT(before, 0.0);
    mob->add_forced_status(keys::status::POISON, 3);
    ASSERT_TRUE(mob->status_tags.has(StringName(keys::status::POISON)));
    // The call receives just the tag sets, yet the mob's health must fall, so the manager has to
    // reach its unit by itself. One tick takes the poison from 3 to 2.
    mob->status_tags =
        mob->tag_manager->process_status_tick(mob->passive_tags, mob->status_tags, mob->item_tags, 1.0);
    EXPECT_LT(mob->current_health, before);
    EXPECT_EQ(mob->status_tags.get(StringName(keys::status::POISON)).as_int(), 2);
}

TEST_F(GameTagRulesTest, UnitsMadeAfterTheRootIsGoneHaveNoRules) {
    // The harness goes first, so its scene is torn down while the services still exist.
    harness.reset();
    services.reset();
    engine::SceneTree tree;
    Character* unit = tree.get_root()->create_child<Character>(Character::Kind::MOB);
    EXPECT_EQ(unit->tag_manager, nullptr);
}

// A battle that the composition root sets up: every hero, summon and mob it puts in play fights by the
// real rules, and timed statuses land on the fighters and count down.
TEST(GameTagRulesBattle, EveryFighterOfABattleHasTheRealRules) {
    // Declared before the session, so it is destroyed after it and the folder outlasts the run.
    TempUserDir dir;
    BattleSession::Options o;
    o.map = 1;
    o.seed = 5;
    o.speed_index = 5;
    o.stop_at_wave = 3;
    o.max_seconds = 4000;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    for (const engine::Variant& lesson : s.game_manager()->progress().tutorial.keys())
        s.game_manager()->progress().tutorial.set(lesson, true);
    int64_t fighters_seen = 0, without_rules = 0, timed = 0, counted_down = 0;
    // The counts from each fighter's previous sample, keyed by address. The map lives outside the
    // callback because a countdown shows only between two frames.
    std::map<const Character*, std::map<std::string, int64_t>> last;
    s.on_frame = [&](BattleSession& b) {
        auto look = [&](const Character* c) {
            if (c == nullptr || !c->active) return;
            ++fighters_seen;
            if (dynamic_cast<const TagCheckManager*>(c->tag_manager.get()) == nullptr) ++without_rules;
            std::map<std::string, int64_t>& before = last[c];
            std::map<std::string, int64_t> now;
            for (const auto& [key, value] : c->status_tags) {
                if (!value.is_int() || value.as_int() <= 0) continue;
                const std::string name = key.as_string();
                if (name.find("aura") != std::string::npos || name.find("_intensity") != std::string::npos ||
                    name.find("_stacks") != std::string::npos)
                    continue;
                now[name] = value.as_int();
                ++timed;
                // A drop of exactly one since the last sample counts: 3 then 2 does, while 3 then
                // 3, or 3 then 1, does not.
                if (auto it = before.find(name); it != before.end() && value.as_int() == it->second - 1)
                    ++counted_down;
            }
            // Replacing the whole map also forgets statuses that have ended, so one applied again
            // later is not compared with an old count.
            before = std::move(now);
        };
        for (const Hero* h : b.director()->heroes())
            look(h);
        for (const Hero* h : b.director()->summons())
            look(h);
        for (const Mob* m : b.director()->mobs())
            look(m);
    };
    s.run();
    // Counts samples, one per active fighter per frame, not distinct units. It must be above zero
    // for the next check to mean anything.
    EXPECT_GT(fighters_seen, 0);
    EXPECT_EQ(without_rules, 0);
    EXPECT_GT(timed, 0) << "statuses land in play";
    EXPECT_GT(counted_down, 0) << "and count down once a game second";
}

} // namespace
} // namespace game
