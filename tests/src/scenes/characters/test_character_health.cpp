/*
 * Drives battle units through changes of health and checks what follows from them: revival, death
 * and kill credit, the look of bar and label, timers, counts of active units and the economy
 * fast-forward. A typical test builds a unit with add_unit(), sets its health with
 * change_health(), and reads the result from the unit, from the director's records or from the run
 * state behind gm. Some effects wait for a later step: queued health displays need
 * director->flush_hp(), a dead mob leaves through tree->step(), and the bar's fade follows
 * director->msec. The display tests use a bare HealthDisplay without a battle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/units_test_support.h"
#include "engine/core/log_capture.h"
#include "resources/connection_faults.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/gauge_bar.h"
#include "scenes/characters/health_display.h"

namespace game::testing {
namespace {

using engine::Dictionary;
using engine::StringName;

// Adds nothing to BattleTest; the separate type gives these tests a suite name of their own while
// they share its battle setup.
class HealthTest : public BattleTest {};

// A unit its battle's director hands no tag rules is a wiring fault, reported as it enters the tree; a
// unit outside any battle (a figure of a screen that shows units) needs none.
TEST_F(HealthTest, AUnitEnteringABattleWithoutTagRulesIsReported) {
    {
        // The inner block gives the first unit a log capture of its own, so the error expected
        // here cannot count against the second unit, whose capture must end with no errors.
        engine::LogCapture log;
        auto unit = std::make_unique<Character>(Character::Kind::MOB);
        // The director has to be set before add_child(), because the check runs as the unit enters
        // the tree. Set afterwards, the unit would enter as one outside any battle and nothing
        // would be reported.
        unit->character_manager = director;
        Character* in_battle = tree->get_root()->add_child(std::move(unit));
        EXPECT_EQ(in_battle->tag_manager, nullptr);
        EXPECT_TRUE(log.has_error("a battle unit entering the scene tree found no tag rules"));
        EXPECT_EQ(ConnectionFaults::count(), 1);
        // The fault count is shared by the whole process and outlives the unit, so it is emptied
        // here; otherwise the zero expected for the second unit would still see this fault.
        ConnectionFaults::clear();
    }
    engine::LogCapture log;
    tree->get_root()->create_child<Character>(Character::Kind::MOB);
    EXPECT_EQ(log.error_count(), 0u);
    EXPECT_EQ(ConnectionFaults::count(), 0);
}

// A unit that records its coin drops (half, bounty).
class CoinUnit : public Character {
public:
    explicit CoinUnit(Kind k) : Character(k) {}
    std::vector<std::pair<bool, bool>> drops;

protected:
    // Replaces the base behaviour without calling it, so a drop leaves nothing but its pair of
    // flags in drops, in the order of the calls.
    void spawn_coins(bool half, bool bounty) override { drops.emplace_back(half, bounty); }
};

// Counts exact matches of both flags: a drop recorded as (true, false) is not found when asking
// for (false, false). The cast turns the signed difference type of std::count into the int the
// expectations compare with.
int count_drops(const CoinUnit& unit, bool half, bool bounty) {
    return static_cast<int>(
        std::count(unit.drops.begin(), unit.drops.end(), std::pair<bool, bool>(half, bounty)));
}

TEST_F(HealthTest, PotionRevivesTheHeroAndHealsAndShieldsTheParty) {
    Character* hero = add_unit(Character::Kind::HERO, 1000);
    Character* friend_hero = add_unit(Character::Kind::HERO, 1000);
    // The first argument is the health to end at, not an amount to lose. With -1.0 as the second
    // the maximum stays as it was, which is why the potion can bring this unit from 300 back to
    // 1000.
    friend_hero->change_health(300.0, -1.0);
    gm->run().owned_consumables[0] = true;
    // Reaching zero is what uses the potion. The dying hero must be restored before its death is
    // announced, so the checks below look for a spent consumable and a healed party, and also for
    // the absence of a death event.
    hero->change_health(0.0, -1.0);
    EXPECT_TRUE(hero->active);
    EXPECT_DOUBLE_EQ(hero->current_health, 1000.0);
    EXPECT_FALSE(gm->run().owned_consumables[0]);
    EXPECT_EQ(director->potions_used, 1);
    EXPECT_DOUBLE_EQ(friend_hero->current_health, 1000.0);
    EXPECT_TRUE(friend_hero->status_tags.has(StringName(keys::status::SHIELD)));
    EXPECT_TRUE(director->died_mobs.empty());
    EXPECT_FALSE(director->has_event("hero_killed"));
}

TEST_F(HealthTest, IdolOfSecondChancesSavesOnceThenTheHeroDies) {
    Character* hero = add_unit(Character::Kind::HERO, 800);
    hero->item_tags.set(StringName("idol_of_second_chances"), 1);
    int died = 0;
    hero->character_died.connect([&] { ++died; });
    // The first fatal change is turned into a return to the full 800. The signal counter must
    // still be zero after it: it is compared with 1 after the second fatal change, so an early
    // emission would show up there as 2.
    hero->change_health(0.0, -1.0);
    EXPECT_TRUE(hero->active);
    EXPECT_DOUBLE_EQ(hero->current_health, 800.0);
    EXPECT_TRUE(hero->status_tags.has(StringName(keys::status::CHEATED_DEATH)));
    const engine::PackedInt32Array events = hero->combat_log->get_all_indices();
    // ASSERT, not EXPECT, because the next line reads events[0]. The rescue is logged as one heal
    // whose amount is the whole way from 0 to 800.
    ASSERT_EQ(events.size(), 1);
    const Dictionary heal = hero->combat_log->read_event(events[0]);
    EXPECT_EQ(heal.get(StringName("reason")).as_string(), "Cheated Death");
    EXPECT_DOUBLE_EQ(heal.get(StringName("amount")).as_float(), 800.0);
    // The unit now carries CHEATED_DEATH, and the same change of health that was survived a moment
    // ago kills it.
    hero->change_health(0.0, -1.0);
    EXPECT_FALSE(hero->active);
    EXPECT_EQ(died, 1);
    EXPECT_TRUE(director->has_event("hero_killed"));
}

TEST_F(HealthTest, ResilientUnitEndsAtOneHealth) {
    Character* mob = add_unit(Character::Kind::MOB, 100);
    // The tag goes into passive_tags, although its key is declared among the status keys. It turns
    // a requested health of 0 into 1, so the unit stays active and is not listed as a dead mob.
    mob->passive_tags.set(StringName(keys::status::RESILIENT), 1);
    mob->change_health(0.0, -1.0);
    EXPECT_TRUE(mob->active);
    EXPECT_DOUBLE_EQ(mob->current_health, 1.0);
    EXPECT_TRUE(director->died_mobs.empty());
}

TEST_F(HealthTest, FinalBossIsPinnedAtAQuarterUntilTheLastPhase) {
    Character* boss = add_unit(Character::Kind::MOB, 1000);
    boss->is_boss = true;
    boss->is_final_boss = true;
    int low = 0;
    boss->low_health_reached.connect([&] { ++low; });
    // The floor is a quarter of the maximum, here 250 of 1000. A change to 300 stays above it and
    // is taken as it is, without the signal.
    boss->change_health(300.0, -1.0);
    EXPECT_EQ(low, 0);
    boss->change_health(100.0, -1.0);
    EXPECT_DOUBLE_EQ(boss->current_health, 250.0);
    EXPECT_EQ(low, 1);
    // The signal answers every change that the floor catches, not just the first: health is
    // already at 250, stays there, and the counter still goes from 1 to 2. Listeners must cope
    // with repeats.
    boss->change_health(0.0, -1.0);
    EXPECT_DOUBLE_EQ(boss->current_health, 250.0);
    EXPECT_EQ(low, 2);
    // With boss_phase at 6 the floor is gone, so the same call that was held at 250 now reaches 0.
    gm->battle().boss_phase = 6;
    boss->change_health(0.0, -1.0);
    EXPECT_DOUBLE_EQ(boss->current_health, 0.0);
    EXPECT_EQ(low, 3);         // death_check only emits the signal
    EXPECT_TRUE(boss->active); // the final boss does not die here
    EXPECT_TRUE(director->died_mobs.empty());
}

TEST_F(HealthTest, NoUnitIsKilledTwice) {
    Character* killer = add_unit(Character::Kind::HERO, 100);
    Character* mob = add_unit(Character::Kind::MOB, 100);
    int died = 0;
    mob->character_died.connect([&] { ++died; });
    // The attacker has to be known before the fatal change, since the kill is credited while the
    // death is handled.
    mob->set_last_attacker(killer);
    mob->change_health(0.0, -1.0);
    // Two more ways into the death code follow the first: another change to zero and a direct
    // death_check(). The signal, the director's list, its event total and the killer's count must
    // each have moved by exactly one.
    mob->change_health(0.0, -1.0);
    mob->death_check();
    EXPECT_EQ(died, 1);
    EXPECT_EQ(director->died_mobs.size(), 1u);
    EXPECT_DOUBLE_EQ(director->event_total("mob_killed"), 1.0);
    EXPECT_EQ(killer->battle_stats.get(StringName(keys::ENEMIES_KILLED)).as_int(), 1);
    EXPECT_FALSE(mob->active);
    EXPECT_FALSE(mob->presence().targetable());
    // A hit that arrives later is refused.
    engine::Ref<AbilityRequest> late = damage_request(killer, {mob});
    EXPECT_EQ(mob->receive_ability(*late), HitReceiver::INVALID);
}

TEST_F(HealthTest, DeadMobPlaysDeathAndLeavesPlayTwoSecondsLater) {
    Character* mob = add_unit(Character::Kind::MOB, 100);
    ASSERT_EQ(mob->get_current_animation(), "idle");
    mob->change_health(0.0, -1.0);
    EXPECT_EQ(mob->get_current_animation(), "death");
    // Nineteen steps of 0.1 make 1.9 seconds, just short of the delay. The three steps after the
    // check bring the total to 2.2, which leaves room for rounding: twenty additions of 0.1 need
    // not give exactly 2.0.
    for (int i = 0; i < 19; ++i)
        tree->step(0.1);
    EXPECT_TRUE(director->left.empty());
    for (int i = 0; i < 3; ++i)
        tree->step(0.1);
    ASSERT_EQ(director->left.size(), 1u);
    // The pointer is still used after the mob has left play, because leaving resets the unit and
    // does not destroy it. Its statistics are emptied as part of the same departure.
    EXPECT_EQ(director->left[0], mob);
    EXPECT_EQ(mob->get_current_animation(), "RESET"); // reset for the pool
    EXPECT_EQ(mob->battle_stats.size(), 0);
}

TEST_F(HealthTest, HealthBarColourFollowsTheRatio) {
    Character* hero = add_unit(Character::Kind::HERO, 1000);
    struct Step {
        double health;
        engine::Color colour;
    };
    // With a maximum of 1000 the rows read as ratios. The borders belong to orange: 0.5 is already
    // orange and 0.25 is still orange, while 0.2 is red. The last row returns to full health to
    // show that the colour also goes back up.
    const Step steps[] = {{800, Character::HP_LIME},   {600, Character::HP_LIME},
                          {500, Character::HP_ORANGE}, {400, Character::HP_ORANGE},
                          {250, Character::HP_ORANGE}, {200, Character::HP_RED},
                          {1000, Character::HP_LIME}};
    for (const Step& s : steps) {
        hero->change_health(s.health, -1.0);
        // The colour is read straight after the change, with no flush_hp() between, so it must not
        // depend on the batched refresh.
        EXPECT_EQ(hero->health_display().color(), s.colour) << s.health;
    }
}

TEST_F(HealthTest, DesperateMeasuresChargesTheUltimateWhenHealthCrossesHalf) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    gm->progress().active_skill_tags.set(StringName("key_desperate_measures"), 20);
    hero->change_health(60.0, -1.0);
    // Emptied after the step to 60, so that the charge measured next can come from the step to 40
    // alone. That step passes 50, half of the maximum, and pays the 20 the skill tag holds.
    hero->casting().set_current_ult(0.0);
    hero->change_health(40.0, -1.0);
    EXPECT_DOUBLE_EQ(hero->casting().current_ult(), 20.0);
    // A rise from 40 to 45 and a fall to 30 both stay below half. No border is crossed, so the
    // charge stands at 20; a rule that looked just at low health would have paid again.
    hero->change_health(45.0, -1.0);
    hero->change_health(30.0, -1.0);
    EXPECT_DOUBLE_EQ(hero->casting().current_ult(), 20.0);
}

TEST_F(HealthTest, DamageShakeScalesWithTheLoss) {
    Character* hero = add_unit(Character::Kind::HERO, 1000);
    // A loss of 100 out of 1000 gives a strength of 1.0. The next one, from 900 to 100, loses 800
    // and gives 5.0 rather than 8.0, so the strength does not keep growing in proportion. That
    // second call also passes true as its third argument, and the short shake goes with it.
    hero->change_health(900.0, -1.0);
    EXPECT_DOUBLE_EQ(hero->hurt_strength(), 1.0);
    EXPECT_EQ(hero->visuals().hurt_frames(), Character::HURT_FRAMES);
    hero->change_health(100.0, -1.0, true);
    EXPECT_DOUBLE_EQ(hero->hurt_strength(), 5.0);
    EXPECT_EQ(hero->visuals().hurt_frames(), Character::SHORT_HURT_FRAMES);
}

TEST_F(HealthTest, HealthDisplayRefreshesOncePerBatch) {
    Character* hero = add_unit(Character::Kind::HERO, 1000);
    // Writes out whatever the setup queued, so the count taken next is a clean baseline and the
    // ten changes below start from an empty queue.
    director->flush_hp();
    const int64_t writes = hero->health_display().label_writes();
    for (int i = 1; i <= 10; ++i)
        hero->change_health(1000.0 - i, -1.0);
    // Ten changes leave a single entry for the unit in the queue, and the flush then writes the
    // label once, with the last numbers. Health ends at 990 of 1000, hence a bar target of 99.
    EXPECT_EQ(director->hp_queue.size(), 1u);
    director->flush_hp();
    EXPECT_EQ(hero->health_display().label_writes(), writes + 1);
    EXPECT_DOUBLE_EQ(hero->health_display().bar_target(), 99.0);
    // The rounded percentage is unchanged: the label changes, the bar does not move.
    hero->health_display().stop_bar();
    // 989 of 1000 is 98.9 percent and rounds to the 99 the bar already aims for. The bar was
    // stopped just before, so bar_moving() can be true below only if this update set it going
    // again.
    hero->change_health(989.0, -1.0);
    director->flush_hp();
    EXPECT_EQ(hero->health_display().label_writes(), writes + 2);
    EXPECT_FALSE(hero->health_display().bar_moving());
}

// The bar node is written on every change of its look, back to an earlier look too, never for a look
// it already shows, and again whatever the look once the node is new; of a changed look only the parts
// that differ are written (all of them to a new node).
TEST(HealthDisplayBar, WrittenOnEachChangeOfItsLookOnly) {
    using H = HealthDisplay;
    // One display goes through all the rows, so each row is judged against the look the row before
    // it left. Adding, removing or moving a row changes what its successors expect.
    HealthDisplay shown;
    struct Step {
        const char* what;
        double bar_value;
        engine::Color color;
        double alpha;
        bool forget;
        bool written;
        unsigned parts;
    };
    // The parts follow from comparing neighbouring rows. Going from alpha 0.5 to 0.0 changes the
    // opacity and also hides the bar, so two parts are named; going back to 100, lime and 1.0 from
    // there changes value, colour, opacity and visibility, which is everything. Alpha is held
    // between 0 and 1, so -1.0 after 0.0 and 2.0 after 1.0 change nothing.
    const Step steps[] = {
        {"first look", 100.0, H::LIME, 1.0, false, true, H::BAR_ALL},
        {"the same again", 100.0, H::LIME, 1.0, false, false, 0u},
        {"the fill moves", 90.0, H::LIME, 1.0, false, true, H::BAR_VALUE},
        {"the colour changes", 90.0, H::ORANGE, 1.0, false, true, H::BAR_COLOR},
        {"half faded", 90.0, H::ORANGE, 0.5, false, true, H::BAR_ALPHA},
        {"faded out, so hidden", 90.0, H::ORANGE, 0.0, false, true, H::BAR_VISIBLE | H::BAR_ALPHA},
        {"below zero is still out", 90.0, H::ORANGE, -1.0, false, false, 0u},
        {"back to an earlier look", 100.0, H::LIME, 1.0, false, true, H::BAR_ALL},
        {"a new node", 100.0, H::LIME, 1.0, true, true, H::BAR_ALL},
        {"above one is full opacity", 100.0, H::LIME, 2.0, false, false, 0u},
    };
    for (const Step& s : steps) {
        shown.set_bar_value(s.bar_value);
        shown.set_color(s.color);
        shown.set_alpha(s.alpha);
        // Forgetting comes after the setters and before the question, so the row sets the same
        // look as before and the write can only come from the node being new.
        if (s.forget) shown.forget_drawn_bar();
        // Asking also takes the change: it counts as drawn from then on, and a second question
        // without a new setting answers false.
        EXPECT_EQ(shown.take_bar_change(), s.written) << s.what;
        if (s.written) {
            EXPECT_EQ(shown.changed_bar_parts(), s.parts) << s.what;
        }
    }
    shown.set_shown(false);
    EXPECT_TRUE(shown.take_bar_change()) << "a unit that stops showing its health";
    EXPECT_FALSE(shown.bar_look().visible);
    EXPECT_FALSE(shown.take_bar_change()) << "nothing set since";
    // Updating sets where the fill should go, 50 of 100, but not what is shown. The drawn value
    // stays at 100 until step_bar() moves it, here by 10 toward the target, which gives the 90
    // expected at the end.
    shown.update(50.0, 100.0, NumberStyle{});
    EXPECT_FALSE(shown.take_bar_change()) << "a new target alone is not drawn";
    shown.step_bar(10.0);
    EXPECT_TRUE(shown.take_bar_change()) << "the fill steps toward its target";
    EXPECT_DOUBLE_EQ(shown.bar_look().value, 90.0);
}

// The label tells the numbers of the last update whenever it is asked for, however many updates came
// between; a text of the unit's own stays until the numbers change again.
TEST(HealthDisplayLabel, TellsTheLastNumbersWhenAskedAndKeepsAnOwnText) {
    HealthDisplay shown;
    shown.update(100.0, 100.0, NumberStyle{});
    EXPECT_EQ(shown.label(), "100 / 100");
    // Read after label() has been asked for once, so the first text is already counted. The ten
    // updates that follow write nothing by themselves; the single extra write comes from the next
    // call of label().
    const int64_t writes = shown.label_writes();
    for (int i = 1; i <= 10; ++i)
        shown.update(100.0 - i, 100.0, NumberStyle{});
    EXPECT_EQ(shown.label(), "90 / 100");
    EXPECT_EQ(shown.label_writes(), writes + 1);
    shown.update(90.0, 200.0, NumberStyle{});
    EXPECT_EQ(shown.label(), "90 / 200") << "a new maximum is written too";

    // This update is not read before the own text is set, so its numbers are still waiting. They
    // must not be written over that text when label() is asked for afterwards.
    shown.update(50.0, 200.0, NumberStyle{});
    shown.set_label("??? / ???");
    EXPECT_EQ(shown.label(), "??? / ???") << "an own text set after an update is kept";
    shown.update(50.0, 200.0, NumberStyle{});
    EXPECT_EQ(shown.label(), "??? / ???") << "the same numbers again leave it";
    shown.update(40.0, 200.0, NumberStyle{});
    EXPECT_EQ(shown.label(), "40 / 200");
}

TEST_F(HealthTest, ShowHealthKeepsTheLaterDeadlineAndBossesNeverShow) {
    Character* hero = add_unit(Character::Kind::HERO, 1000);
    hero->show_health(3.0);
    const int64_t deadline = hero->health_display().visible_until_msec();
    // The shorter request would end two seconds earlier than the one already running, so it is
    // ignored; a request can extend the time but not cut it.
    hero->show_health(1.0);
    EXPECT_EQ(hero->health_display().visible_until_msec(), deadline);
    Character* boss = add_unit(Character::Kind::MOB, 1000);
    boss->is_boss = true;
    // Clears anything that entering play may have set before is_boss was true. With a known 0 in
    // place, a deadline written by show_health() could not go unnoticed.
    boss->health_display().set_visible_until_msec(0);
    boss->show_health(3.0);
    EXPECT_EQ(boss->health_display().visible_until_msec(), 0);
}

// The bar keeps to the battle's combat clock: it stays for its length of battle time after it is shown,
// however much or little real time passes meanwhile (a paused or stopped battle keeps it; a fast one
// lets it go in fewer real seconds).
TEST_F(HealthTest, TheHealthBarShowsAndFadesOnTheBattleClock) {
    Character* mob = add_unit(Character::Kind::MOB, 1000);
    mob->create_gauges(false);
    // The step of 0.0 lets the unit bring its display up to the director's clock without any time
    // passing in the step itself. Both the computed alpha and the node must agree before the bar
    // counts as shown.
    const auto bar_shown = [mob] {
        mob->tick_step(0.0);
        return mob->health_display().alpha() > 0.0 && mob->visuals().health_bar()->is_visible();
    };
    director->msec = 10'000;
    mob->show_health(1.5);
    EXPECT_EQ(mob->health_display().visible_until_msec(), 11'500);

    // Battle time without real time: at its deadline, not before, the bar fades out over
    // HEALTH_FADE_SEC of battle time.
    director->msec = 11'499;
    EXPECT_TRUE(bar_shown());
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 1.0);
    director->msec = 11'500;
    // At the deadline itself the fade has begun but has used up no time, so the bar is still
    // visible. It disappears when the whole fade length has passed.
    EXPECT_TRUE(bar_shown());
    // The constant is in seconds and the clock in milliseconds, so a factor of 500 stands for half
    // the fade and leaves an alpha of 0.5. In the same way 1000 is the whole fade, and 200 further
    // down is a fifth of it, leaving 0.8.
    director->msec = 11'500 + static_cast<int64_t>(Character::HEALTH_FADE_SEC * 500.0);
    EXPECT_TRUE(bar_shown());
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 0.5);
    EXPECT_FLOAT_EQ(mob->visuals().health_bar()->get_modulate().a, 0.5f);
    director->msec = 11'500 + static_cast<int64_t>(Character::HEALTH_FADE_SEC * 1000.0);
    EXPECT_FALSE(bar_shown());

    // Real time without battle time: well past a deadline of 5 ms the bar is still there, and a fade
    // stands where it is.
    mob->show_health(0.005);
    EXPECT_TRUE(bar_shown());
    // Thirty real milliseconds are six times the length asked for. director->msec has not moved,
    // so the bar must stay at full alpha.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(bar_shown());
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 1.0);
    director->msec += 5;
    EXPECT_TRUE(bar_shown()); // the fade starts
    director->msec += static_cast<int64_t>(Character::HEALTH_FADE_SEC * 200.0);
    EXPECT_TRUE(bar_shown());
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 0.8);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(bar_shown());
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 0.8);

    // A hit mid-fade shows the bar fully again for its length of battle time.
    mob->change_health(900.0, -1.0);
    // The refresh of a changed unit is batched, so the deadline is read after the queue has been
    // flushed.
    director->flush_hp();
    EXPECT_EQ(mob->health_display().visible_until_msec(),
              director->msec + static_cast<int64_t>(Character::HEALTH_SHOW_ON_CHANGE_SEC * 1000.0));
    EXPECT_TRUE(bar_shown());
    EXPECT_DOUBLE_EQ(mob->health_display().alpha(), 1.0);
}

TEST_F(HealthTest, SpawnProtectionLengthFollowsKindAndSpeed) {
    // The protection lasts its game seconds: at speed 2 half as long in frame time.
    struct Case {
        Character::Kind kind;
        bool boss;
        double speed;
        double game_seconds;
    };
    // The length depends on the kind and the boss flag: heroes and bosses get 10 game seconds,
    // other mobs 3. Speed shortens just the frame time, so a hero at speed 2 is protected for 5
    // seconds, or 300 frames at 60 per second.
    const Case cases[] = {{Character::Kind::HERO, false, 1.0, 10.0},
                          {Character::Kind::MOB, true, 1.0, 10.0},
                          {Character::Kind::HERO, false, 2.0, 10.0},
                          {Character::Kind::MOB, false, 1.0, 3.0},
                          {Character::Kind::MOB, false, 2.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game_seconds / c.speed);
        auto* unit = tree->get_root()->create_child<Character>(c.kind);
        // The unit is created directly in the tree and not through add_unit(), so its tag rules
        // and director are handed over here, before entered_play() starts the protection.
        unit->tag_manager = std::make_unique<PassThroughTagRules>();
        unit->character_manager = director;
        unit->is_boss = c.boss;
        unit->speed_scale = c.speed;
        unit->growth().stats().set(StringName(keys::CON), 0.0);
        unit->entered_play();
        EXPECT_DOUBLE_EQ(unit->spawn_protection_wait_time(), c.game_seconds);
        const int frames = static_cast<int>(std::lround(c.game_seconds / c.speed * 60.0));
        // Runs one step fewer than the full length; for a mob at speed 2 that is 89 of 90 frames.
        // The protection must still hold then and end with the single step after the check, which
        // pins its length to one frame.
        for (int i = 0; i + 1 < frames; ++i)
            tree->step(1.0 / 60.0);
        EXPECT_TRUE(unit->spawn_protection_running());
        tree->step(1.0 / 60.0);
        EXPECT_FALSE(unit->spawn_protection_running());
        unit->queue_free();
    }
}

TEST_F(HealthTest, GameSpeedZeroPausesTimersAndKeepsTheScale) {
    Character* hero = add_unit(Character::Kind::HERO, 1000);
    hero->timers().spawn_protection_timer()->start(10.0);
    hero->change_speed_scale(2.0, 1.0);
    // Zero is treated as a pause and not stored as a scale: speed_scale keeps the 2.0 from before,
    // while the timers and the animation stop.
    hero->change_speed_scale(0.0, 1.0);
    EXPECT_DOUBLE_EQ(hero->speed_scale, 2.0);
    EXPECT_TRUE(hero->timers().spawn_protection_timer()->is_paused());
    EXPECT_TRUE(hero->timers().passive_timer()->is_paused());
    EXPECT_DOUBLE_EQ(hero->presence().animation_speed(), 0.0);
    hero->freeze();
    // A new speed while frozen must not set the animation going, but it must be remembered, since
    // unfreeze() then runs it at 1.5 and not at the older 2.0.
    hero->change_speed_scale(1.5, 1.0);
    EXPECT_DOUBLE_EQ(hero->presence().animation_speed(), 0.0); // frozen stays stopped
    hero->unfreeze();
    EXPECT_DOUBLE_EQ(hero->presence().animation_speed(), 1.5);
    EXPECT_FALSE(hero->timers().passive_timer()->is_paused());
}

TEST_F(HealthTest, ActiveCountsAreSymmetric) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    Character* summon = add_unit(Character::Kind::HERO, 100);
    // The flag is set after the unit has been counted as an active hero. Leaving must take it off
    // the same count, or active_heroes would not come back to zero.
    summon->is_summon = true;
    Character* mob = add_unit(Character::Kind::MOB, 100);
    EXPECT_EQ(gm->battle().active_heroes, 2);
    EXPECT_EQ(gm->battle().active_mobs, 1);
    summon->leave_play();
    mob->leave_play();
    hero->leave_play(false, true);
    EXPECT_EQ(gm->battle().active_heroes, 0);
    EXPECT_EQ(gm->battle().active_mobs, 0);
    EXPECT_EQ(director->dead_hero_stats.size(), 1u); // the summon's statistics are not collected
}

// The developer economy fast-forward: a hero's damaging hit kills a mob at once and credits the
// sender; each coin tag is one COMBAT draw that may drop half coins; a status-only hit only pays its
// tags. A target that is no mob, or a source that is no hero, is refused.
TEST_F(HealthTest, EconomyFastForwardKillsMobsWithOneHitAndPaysItsCoinTags) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    CoinUnit* mob = add_typed<CoinUnit>(Character::Kind::MOB, 500);
    mob->passive_tags.set(StringName("small_moneybags"), 1);
    const Dictionary from_hero = am->make_source_snapshot(hero);
    director->streams.set_seed(3);
    // A second generator with the same seed repeats the draws the hit is expected to make, so the
    // expected number of drops is worked out rather than written down.
    RNG replay;
    replay.set_seed(3);
    const Dictionary hit = TagParser::parse_tags("damage, physical, drop_coins_charm:100, drop_coins");
    EXPECT_EQ(mob->_receive_economy_fast_forward(hit, hero->character_id, from_hero),
              HitReceiver::CONNECTED | HitReceiver::KILLED);
    replay.randf(RNG::COMBAT); // the charm at 100 % always drops
    const int expected =
        1 + (replay.randf(RNG::COMBAT) < 0.25 ? 1 : 0) + (replay.randf(RNG::COMBAT) < 0.5 ? 1 : 0);
    // Comparing the next number of both generators shows that the hit took exactly as many draws
    // from the COMBAT stream as the replay did. One draw more or less would shift every later
    // battle roll.
    EXPECT_EQ(director->streams.randi(RNG::COMBAT), replay.randi(RNG::COMBAT));
    EXPECT_EQ(count_drops(*mob, true, false), expected);
    EXPECT_DOUBLE_EQ(mob->current_health, 0.0);
    EXPECT_FALSE(mob->active);
    EXPECT_EQ(mob->relations().last_attacker(), hero);
    EXPECT_EQ(hero->battle_stats.get(StringName(keys::ENEMIES_KILLED)).as_int(), 1);

    CoinUnit* marked = add_typed<CoinUnit>(Character::Kind::MOB, 500);
    // Without a damage tag the hit stores its status, with 3 as the value and the hero as its
    // source, and ends there: health stays at 500 and no coins fall until something kills the mob.
    EXPECT_EQ(marked->_receive_economy_fast_forward(TagParser::parse_tags("moneybags:3"), hero->character_id,
                                                    from_hero),
              HitReceiver::CONNECTED | HitReceiver::STATUS_ONLY);
    EXPECT_DOUBLE_EQ(marked->current_health, 500.0);
    EXPECT_EQ(marked->status_tags.get(StringName(keys::status::MONEYBAGS)).as_int(), 3);
    EXPECT_EQ(marked->get_special_character(keys::status::MONEYBAGS), hero);
    EXPECT_TRUE(marked->drops.empty());

    Character* other_hero = add_unit(Character::Kind::HERO, 100);
    EXPECT_EQ(other_hero->_receive_economy_fast_forward(hit, hero->character_id, from_hero),
              HitReceiver::INVALID);
    // Here the sender and its snapshot are both mobs. Together with the hero target above, this
    // covers both refusals, and the health check that follows shows that a refused hit leaves no
    // damage.
    EXPECT_EQ(marked->_receive_economy_fast_forward(hit, mob->character_id, am->make_source_snapshot(marked)),
              HitReceiver::INVALID);
    EXPECT_DOUBLE_EQ(marked->current_health, 500.0);
}

// The fast-forward's zero-health pass pays a bounty only for a unit marked "bounty_claim".
TEST_F(HealthTest, EconomyFastForwardBountyPaysItsClaimer) {
    Character* hero = add_unit(Character::Kind::HERO, 100);
    CoinUnit* plain = add_typed<CoinUnit>(Character::Kind::MOB, 100);
    plain->_check_economy_fast_forward_zero_health();
    EXPECT_TRUE(plain->drops.empty());
    CoinUnit* bounty = add_typed<CoinUnit>(Character::Kind::MOB, 100);
    // The tag decides that a bounty is paid, and the special character stored under the same key
    // decides who is credited. The value 5 does not multiply anything: one drop and one claimed
    // bounty result.
    bounty->status_tags.set(StringName(keys::status::BOUNTY_CLAIM), 5);
    bounty->add_special_character(keys::status::BOUNTY_CLAIM, hero);
    bounty->_check_economy_fast_forward_zero_health();
    EXPECT_EQ(count_drops(*bounty, false, true), 1);
    EXPECT_DOUBLE_EQ(hero->battle_stats.get(StringName(keys::SPECIAL_STATS))
                         .as_dictionary()
                         .get(StringName("bounties_claimed"), 0.0)
                         .as_float(),
                     1.0);
}

} // namespace
} // namespace game::testing
