// Ability effects, ultimates, the boss special attack and the synergy banner in a battle of scripted
// units: who an area hit reaches and that it reaches them once, how effects size and face, how the
// special attack's warning, presses and strike behave, and that every pooled effect comes back once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/units_test_support.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/random/global_rng.h"
#include "engine/render/image.h"
#include "engine/scene/animation_player.h"
#include "engine/testing/harness.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_button.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/rng.h"
#include "scenes/characters/battle_events.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/tutorial_manager.h"
#include "scenes/objects/ability_effect.h"
#include "scenes/objects/special_ability.h"
#include "scenes/objects/synergy_effect.h"
#include "scenes/objects/ultimate_effect.h"
#include "scenes/objects/zone_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Vector2;
using testing::ScriptedUnit;

// Runs ability effects frame by frame against scripted units and counts what reaches them. The
// fixture places a hero as caster and a mob as boss. Tests add units at chosen distances, start an
// effect and step time with run(). They then read hits() per unit and the shared returned counter,
// which sums over all effects made by effect(). Special attack tests build on the same fixture and
// set the game mode before they create an attack, while the last test draws real frames and counts
// pixels instead.
class VisualsTest : public testing::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        caster = add_scripted(Character::Kind::HERO, 100.0, Vector2(20.0f, 100.0f));
        caster->loadout().set_ability_tags(engine::Array{Dictionary{{StringName("damage"), int64_t(1)}}});
        boss = add_scripted(Character::Kind::MOB, 1000.0, Vector2(400.0f, 100.0f));
        boss->loadout().set_ability_tags(engine::Array{Dictionary{{StringName("damage"), int64_t(1)}}});
    }
    // The extra frame means run(0.0) still steps once, run(0.2) steps 13 frames and run(3.0) steps
    // 181. Tests that look at single frames rely on the one-frame form.
    void run(double seconds) {
        const int n = static_cast<int>(seconds * 60.0) + 1;
        for (int i = 0; i < n; ++i) {
            // The director's clock is advanced by hand along with the tree, before each step.
            // Whole milliseconds put it slightly ahead: 181 frames add 3077 ms here against about
            // 3017 ms of tree time.
            director->msec += 17;
            tree->step(1.0 / 60.0);
        }
    }
    // Connects the counter before the caller can run setup_fx, because an effect without a target
    // gives itself back inside that call.
    AbilityEffect* effect() {
        auto* fx = tree->get_root()->create_child<AbilityEffect>();
        fx->available.connect(fx, [this] { ++returned; });
        return fx;
    }
    // Builds the record with the defaults these tests share. A size of -1 means no area, and
    // visual_only sets the flag that lets an effect play without hitting its target.
    AbilityFxSetup setup(const char* anim, Character* sender, Character* target, int64_t size,
                         bool ultimate = false, bool visual_only = false) const {
        AbilityFxSetup s;
        s.anim = StringName(anim);
        s.sender = sender;
        s.target = target;
        s.target_size = size;
        s.is_ultimate = ultimate;
        s.aoe_type = AOE_REVERB_MARK;
        s.suppress_gameplay_callback = visual_only;
        // The record holds a pointer to the director's streams, so reseeding them changes what a
        // later effect draws.
        s.rng = &director->streams;
        return s;
    }
    // Counts the entries a unit has recorded, so a value of 1 proves both that the hit arrived and
    // that it was not repeated.
    static size_t hits(const ScriptedUnit* u) { return u->seen_mults.size(); }

    ScriptedUnit* caster = nullptr;
    ScriptedUnit* boss = nullptr;
    // Counts over the whole test, not per effect; a test that makes seven effects expects 7.
    int returned = 0;
};

// The distances from the marked mob at (200, 100) pin the radius. 60 is inside, exactly 70 still
// counts, and 71 is out. The hero stands only 5 away, so it is its side that spares it, not its
// place.
TEST_F(VisualsTest, ANovaOfSize12HitsTheMarkedMobAndMobsWithin70Once) {
    ScriptedUnit* marked = add_scripted(Character::Kind::MOB, 500.0, Vector2(200.0f, 100.0f));
    ScriptedUnit* near = add_scripted(Character::Kind::MOB, 500.0, Vector2(260.0f, 100.0f));
    ScriptedUnit* edge = add_scripted(Character::Kind::MOB, 500.0, Vector2(200.0f, 170.0f));
    ScriptedUnit* far = add_scripted(Character::Kind::MOB, 500.0, Vector2(271.0f, 100.0f));
    ScriptedUnit* hero = add_scripted(Character::Kind::HERO, 500.0, Vector2(205.0f, 100.0f));
    AbilityEffect* fx = effect();
    fx->setup_fx(setup("nova", caster, marked, 12));
    // An area effect that is no ultimate is already triggered when setup_fx returns, before any
    // frame has run.
    EXPECT_TRUE(fx->triggered);
    run(3.0);
    EXPECT_EQ(hits(marked), 1u);
    EXPECT_EQ(hits(near), 1u);
    EXPECT_EQ(hits(edge), 1u);
    EXPECT_EQ(hits(far), 0u);
    EXPECT_EQ(hits(hero), 0u);
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(fx->active);
}

// Scale comes from the area size where there is one: 15 gives 1.5, a tenth of the size. Without an
// area it stays 1.0, or 1.2 for an ultimate. A mob as sender turns only the x scale negative, so
// the picture is mirrored and not shrunk.
TEST_F(VisualsTest, SizeFacingAndTheSpritesAnimation) {
    struct Case {
        const char* what;
        const char* anim;
        Character* sender;
        int64_t size;
        bool ultimate;
        // The first two are the effect node's own scale and the third is its sprite's. The red
        // explosion needs them apart, as its node stays at 1.0 while the sprite is at 1.2.
        float scale_x, scale_y, sprite_scale;
        const char* playing;
    };
    const std::vector<Case> cases = {
        {"a hero's slash", "slash", caster, -1, false, 1.0f, 1.0f, 1.0f, "slash"},
        {"a mob's bite is mirrored", "bite", boss, -1, false, -1.0f, 1.0f, 1.0f, "bite"},
        {"an area of 15", "fireball", caster, 15, false, 1.5f, 1.5f, 1.0f, "fireball"},
        {"an ultimate without area grows", "smash", caster, -1, true, 1.2f, 1.2f, 1.0f, "smash"},
        {"the red explosion keeps its size", "red_explosion", caster, -1, false, 1.0f, 1.0f, 1.2f,
         "red_explosion"},
        {"an unknown name plays the slash", "mystery_glow", caster, -1, false, 1.0f, 1.0f, 1.0f, "slash"},
    };
    ScriptedUnit* target = add_scripted(Character::Kind::MOB, 500.0, Vector2(200.0f, 100.0f));
    for (const Case& c : cases) {
        AbilityEffect* fx = effect();
        // The last argument makes these effects visual only. Size, facing and animation are
        // checked before any frame runs, so setup_fx alone must have set them.
        fx->setup_fx(setup(c.anim, c.sender, target, c.size, c.ultimate, true));
        EXPECT_FLOAT_EQ(fx->get_scale().x, c.scale_x) << c.what;
        EXPECT_FLOAT_EQ(fx->get_scale().y, c.scale_y) << c.what;
        EXPECT_FLOAT_EQ(fx->get_sprite()->get_scale().x, c.sprite_scale) << c.what;
        EXPECT_TRUE(fx->get_sprite()->is_visible()) << c.what;
        EXPECT_EQ(fx->get_sprite()->get_animation(), StringName(c.playing)) << c.what;
        EXPECT_EQ(fx->get_global_position(), target->get_global_position()) << c.what;
    }
    // The animation player's own animation hides the sprite.
    AbilityEffect* summon = effect();
    summon->setup_fx(setup("summon", caster, target, -1));
    EXPECT_FALSE(summon->get_sprite()->is_visible());
    EXPECT_TRUE(summon->get_anim_player()->is_playing());
    run(3.0);
    // Six table cases and the summon make seven. All of them end within this one run, since no
    // frame was stepped earlier.
    EXPECT_EQ(returned, 7);
}

// The count is checked with no run() before it, so the return must happen inside setup_fx. The
// effect is then parked off the field at (-100, -100).
TEST_F(VisualsTest, AnEffectWithoutATargetReturnsAtOnce) {
    AbilityEffect* fx = effect();
    fx->setup_fx(setup("slash", caster, nullptr, -1));
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(fx->active);
    EXPECT_EQ(fx->get_position(), Vector2(-100.0f, -100.0f));
}

// Unlike the nova, which triggers in setup_fx, an area ultimate strikes part way through its
// animation. The mob 30 to the side is covered, the one 140 below is not, and the hero 5 away is
// spared by its side.
TEST_F(VisualsTest, AnAreaUltimateHitsWhatItsShapeCoversOnceAtItsStrike) {
    ScriptedUnit* target = add_scripted(Character::Kind::MOB, 500.0, Vector2(250.0f, 100.0f));
    ScriptedUnit* inside = add_scripted(Character::Kind::MOB, 500.0, Vector2(280.0f, 100.0f));
    ScriptedUnit* outside = add_scripted(Character::Kind::MOB, 500.0, Vector2(250.0f, 240.0f));
    ScriptedUnit* hero = add_scripted(Character::Kind::HERO, 500.0, Vector2(255.0f, 100.0f));
    AbilityEffect* fx = effect();
    fx->setup_fx(setup("ultimate_fire_nova", caster, target, 12, true));
    ASSERT_NE(fx->get_ultimate_effect(), nullptr);
    EXPECT_FALSE(fx->get_sprite()->is_visible());
    EXPECT_FALSE(fx->triggered) << "an area ultimate waits for its animation";
    // Thirteen frames in, the strike must still be ahead. This would catch an ultimate that hits
    // at its start.
    run(0.2);
    EXPECT_EQ(hits(target), 0u);
    run(3.0);
    EXPECT_TRUE(fx->triggered);
    EXPECT_EQ(hits(target), 1u);
    EXPECT_EQ(hits(inside), 1u);
    EXPECT_EQ(hits(outside), 0u);
    EXPECT_EQ(hits(hero), 0u);
    EXPECT_EQ(returned, 1);
    // A second call of the strike finds the effect spent.
    fx->aoe_trigger_overlap();
    run(0.2);
    EXPECT_EQ(hits(inside), 1u);
}

// An ultimate's small speed variation moves its strike and its burning patch, so it replays with the
// battle's seed: under any process-wide generator the strike and the patch come on the same frames.
TEST_F(VisualsTest, AnUltimatesStrikeAndPatchComeOnTheSameFramesWhateverTheCosmeticGenerator) {
    auto* zones = tree->get_root()->create_child<ZoneManager>();
    ScriptedUnit* target = add_scripted(Character::Kind::MOB, 5000.0, Vector2(250.0f, 100.0f));
    struct Seen {
        // -1 stands for not seen yet, so frame 0 stays a valid result.
        int strike = -1;
        int patch = -1;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::vector<double> speeds;
    for (uint64_t cosmetic : {1u, 2u, 3u, 77u, 987654321u}) {
        SCOPED_TRACE(cosmetic);
        engine::ScopedGlobalRng looks(cosmetic);
        // Reseeding in every round gives each ultimate the same draws from the battle's streams.
        // Without it the rounds would differ by how far the streams had moved on, and the
        // comparison would say nothing about the global generator.
        director->streams.set_seed(99);
        // The count is taken afresh each round because patches from earlier rounds may still be
        // there; only a rise above it marks this round's patch.
        const size_t zones_before = zones->zone_count();
        AbilityEffect* fx = effect();
        AbilityFxSetup strike = setup("ultimate_fire_nova", caster, target, 12, true);
        strike.zones = zones;
        fx->setup_fx(strike);
        ASSERT_NE(fx->get_ultimate_effect(), nullptr);
        Seen s;
        // Waits at most 120 frames, about two seconds, and stops as soon as both events are seen.
        // An event that does not come leaves its -1 behind and fails the asserts below.
        for (int frame = 0; frame < 120 && (s.strike < 0 || s.patch < 0); ++frame) {
            run(0.0); // one frame
            if (s.strike < 0 && fx->triggered) s.strike = frame;
            if (s.patch < 0 && zones->zone_count() > zones_before) s.patch = frame;
            // Samples the speed once per round, on the second frame, while the ultimate is still
            // there. A missed sample shows up later, where the number of speeds must equal the
            // number of rounds.
            if (frame == 1 && fx->get_ultimate_effect() != nullptr)
                speeds.push_back(fx->get_ultimate_effect()->get_anim_player()->get_speed_scale());
        }
        ASSERT_GE(s.strike, 0);
        // Also catches a patch that was not seen: strike is at least 0 by now, so a patch of -1
        // fails here.
        ASSERT_GE(s.patch, s.strike);
        seen.push_back(s);
        // Lets this round's ultimate finish before the next one is started with a fresh seed.
        run(3.0);
    }
    for (const Seen& s : seen)
        EXPECT_EQ(s, seen.front());
    ASSERT_EQ(speeds.size(), seen.size());
    for (double v : speeds) {
        // Exact equality is meant here, since equal seeds must give the same value bit for bit.
        // The tolerance below only bounds the variation to a tenth around normal speed.
        EXPECT_EQ(v, speeds.front());
        EXPECT_NEAR(v, 1.0, 0.1);
    }
}

// The flag does not stop the course of the effect: it still plays, becomes triggered and returns
// to its owner. Only the delivery to the target is left out.
TEST_F(VisualsTest, TheQueuesVisualOnlyUltimatePlaysButDeliversNothing) {
    ScriptedUnit* target = add_scripted(Character::Kind::MOB, 500.0, Vector2(250.0f, 100.0f));
    AbilityEffect* fx = effect();
    fx->setup_fx(setup("ultimate_slam", caster, target, 12, true, true));
    run(0.2);
    ASSERT_NE(fx->get_ultimate_effect(), nullptr);
    EXPECT_TRUE(fx->get_ultimate_effect()->get_anim_player()->is_playing());
    run(3.0);
    EXPECT_TRUE(fx->triggered);
    EXPECT_EQ(hits(target), 0u);
    EXPECT_EQ(returned, 1);
}

TEST_F(VisualsTest, ThePoolGetsEveryEffectBackOnceAndIsIdleAfterwards) {
    auto made = std::make_unique<EffectManager>();
    // The manager gets its game manager before it enters the tree.
    made->game_manager = gm;
    auto* manager = tree->get_root()->add_child(std::move(made));
    ScriptedUnit* target = add_scripted(Character::Kind::MOB, 500.0, Vector2(250.0f, 100.0f));
    // Each wave asks for a plain slash, an area nova, an area ultimate and a slash without a
    // target. Waves start seven frames apart, so effects of different lengths overlap and come
    // back out of order.
    for (int wave = 0; wave < 3; ++wave) {
        manager->spawn_fx(StringName("slash"), caster, target, 0, 1.0, 0, StringName(), -1, false, -1, false);
        manager->spawn_fx(StringName("nova"), caster, target, 0, 1.0, 0, StringName(), 12, false, 0, false);
        manager->spawn_fx(StringName("ultimate_meteor"), caster, target, 0, 2.0, 0, StringName(), 10, true, 0,
                          false);
        manager->spawn_fx(StringName("slash"), caster, nullptr, 0, 1.0, 0, StringName(), -1, false, -1,
                          false);
        run(0.1);
    }
    EXPECT_GT(manager->active_fx, 0);
    run(4.0);
    EXPECT_EQ(manager->active_fx, 0);
    // Active at zero alone would not show a lost or doubly returned effect. Comparing idle with
    // the pool's size does, as each pooled effect must be in the idle list exactly once.
    EXPECT_EQ(manager->idle_count(), manager->pool_size());
    // Two area effects in each of three waves make 6.
    EXPECT_EQ(hits(target), 6u) << "each area effect hit once, the plain slashes none";
}

// The rates are a table and not a formula: step 0 stands still, step 1 is normal, and step 3 is
// only a little faster than step 2.
TEST(SpecialAbilityRate, TheGameSpeedStepsGiveTheirRates) {
    const double expected[] = {0.0, 1.0, 1.5, 1.6, 2.8, 4.0};
    for (int64_t step = 0; step < 6; ++step)
        EXPECT_DOUBLE_EQ(SpecialAbility::rate_for(step), expected[step]) << step;
}

class SpecialAttackTest : public VisualsTest {
protected:
    // Set the game mode, settings and battle.lessons before calling this, because the attack
    // decides on its warning and strength as it is set up. Tests read those fields straight after
    // the call.
    SpecialAbility* attack(const char* anim = "boss_beam", Vector2 at = Vector2(100.0f, 100.0f)) {
        SpecialSceneSetup s;
        s.sender = boss;
        s.animation = StringName(anim);
        s.ability_index = 0;
        std::unique_ptr<engine::Node> made = SpecialAttackFactory::instance().instantiate(s);
        // Placed as the battle places it: told the battle's game state, lessons and HUD first.
        battle.game = gm;
        dynamic_cast<SpecialAbility*>(made.get())->set_battle(battle);
        auto* a = dynamic_cast<SpecialAbility*>(tree->get_root()->add_child(std::move(made)));
        // Position is set after the node has joined the tree, as a global position depends on its
        // parents.
        a->set_global_position(at);
        // Follows the latest attack only; a second call replaces the reference. Tests use it to
        // see that the attack has freed itself, when the raw pointer must no longer be used.
        gone = engine::WeakRef<SpecialAbility>(a);
        return a;
    }
    engine::WeakRef<SpecialAbility> gone;
    SpecialAbility::Battle battle;
};

// The hero stands in the attack's column at x = 100, and the other one 100 to the side is missed.
// The count is read again after the animation's end to show that the strike is not repeated.
TEST_F(SpecialAttackTest, InABattleRunTheAttackStrikesAtFullStrengthWithoutAWarning) {
    gm->run().game_mode = GameManager::BATTLE;
    ScriptedUnit* hero = add_scripted(Character::Kind::HERO, 500.0, Vector2(100.0f, 110.0f));
    ScriptedUnit* aside = add_scripted(Character::Kind::HERO, 500.0, Vector2(200.0f, 110.0f));
    SpecialAbility* a = attack();
    EXPECT_FALSE(a->include_warning);
    EXPECT_FALSE(a->get_warning_holder()->is_visible());
    EXPECT_FALSE(a->weakened);
    run(SpecialAbility::WARNING_SEC + 0.2);
    EXPECT_TRUE(a->enabled);
    EXPECT_TRUE(a->triggered);
    EXPECT_EQ(hits(hero), 1u);
    EXPECT_EQ(hits(aside), 0u);
    EXPECT_EQ(hits(boss), 0u) << "the boss's own side is not in its aim";
    run(2.0);
    EXPECT_FALSE(gone.is_valid()) << "the attack frees itself when its animation ends";
    EXPECT_EQ(hits(hero), 1u);
}

// Two separate causes lead to the same weakened state, with no button press and no frame run.
TEST_F(SpecialAttackTest, QuickTimeSwitchedOffOrASimulacrumWeakensAtOnce) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->settings()[StringName(keys::setting::DISABLE_QUICKTIME)] = true;
    SpecialAbility* a = attack();
    EXPECT_TRUE(a->weakened);
    EXPECT_FALSE(a->include_warning);
    EXPECT_FLOAT_EQ(a->get_beam_sprite()->get_modulate().a, SpecialAbility::WEAK_BEAM_ALPHA);
    EXPECT_EQ(a->get_beam_particles()->get_amount(), SpecialAbility::WEAK_PARTICLES);

    // The setting is put back first, so the second attack can only be weakened by the simulacrum
    // flag.
    gm->settings()[StringName(keys::setting::DISABLE_QUICKTIME)] = false;
    boss->is_simulacrum = true;
    EXPECT_TRUE(attack()->weakened);
}

// In the mode an attack starts with, one press of the button is enough to weaken it, and the
// button goes away. Weakening changes the strength and not the reach: heroes 40 above and 60 below
// the centre are both hit.
TEST_F(SpecialAttackTest, AWeakenedAttackStillHitsEverybodyInItsArea) {
    gm->run().game_mode = GameManager::ADVENTURE;
    ScriptedUnit* a1 = add_scripted(Character::Kind::HERO, 500.0, Vector2(100.0f, 60.0f));
    ScriptedUnit* a2 = add_scripted(Character::Kind::HERO, 500.0, Vector2(110.0f, 160.0f));
    SpecialAbility* a = attack();
    EXPECT_TRUE(a->include_warning);
    EXPECT_TRUE(a->get_disable_button()->is_visible());
    a->_on_disable_button_pressed();
    EXPECT_TRUE(a->weakened);
    EXPECT_FALSE(a->get_disable_button()->is_visible());
    run(SpecialAbility::WARNING_SEC + 0.2);
    EXPECT_EQ(hits(a1), 1u);
    EXPECT_EQ(hits(a2), 1u);
}

TEST_F(SpecialAttackTest, TenPressesCountDownAndTheEleventhCancelsTheAttack) {
    gm->run().game_mode = GameManager::ADVENTURE;
    ScriptedUnit* hero = add_scripted(Character::Kind::HERO, 500.0, Vector2(100.0f, 100.0f));
    SpecialAbility* a = attack();
    // Mode 1 turns the single press into a countdown and shows the label, starting at 10.
    a->set_modes(1, false, 0.0, 0.0);
    EXPECT_TRUE(a->get_count_label()->is_visible());
    EXPECT_EQ(a->get_count_label()->get_text(), "10");
    // Press 1 shows 9 and press 10 shows 0, yet the attack is still live at 0. It takes one more
    // press to cancel it.
    for (int i = 1; i <= 10; ++i) {
        a->_on_disable_button_pressed();
        EXPECT_EQ(a->get_count_label()->get_text(), std::to_string(10 - i));
        EXPECT_FALSE(a->triggered);
    }
    a->_on_disable_button_pressed();
    // Here triggered means spent and not struck: the cancel sets it, and the hero is still unhurt
    // after the time of the strike has passed.
    EXPECT_TRUE(a->triggered);
    EXPECT_FALSE(a->get_disable_button()->is_visible());
    run(SpecialAbility::WARNING_SEC + 1.0);
    EXPECT_EQ(hits(hero), 0u);
    EXPECT_FALSE(gone.is_valid());
}

TEST_F(SpecialAttackTest, TheRateFollowsTheGameSpeedAndThePointerOnTheButton) {
    gm->run().game_mode = GameManager::ADVENTURE;
    // Must be set before the attack is made, which takes its starting rate from it: step 4 gives
    // 2.8.
    gm->battle().game_speed = 4;
    SpecialAbility* a = attack();
    EXPECT_DOUBLE_EQ(a->get_anim_player()->get_speed_scale(), 2.8);
    a->_on_disable_button_mouse_entered();
    EXPECT_DOUBLE_EQ(a->get_anim_player()->get_speed_scale(), SpecialAbility::HOVER_RATE);
    run(0.1);
    EXPECT_DOUBLE_EQ(a->get_anim_player()->get_speed_scale(), SpecialAbility::HOVER_RATE);
    // Only the signal is sent and the stored game_speed is not written by the test. The result of
    // 1.5 is the rate of the emitted step 2, and it replaces the hover rate even though the
    // pointer has not left the button.
    gm->game_speed_changed.emit(2);
    EXPECT_DOUBLE_EQ(a->get_anim_player()->get_speed_scale(), 1.5);
}

// Creating the attack is what opens the lesson. Within that call the manager takes hold of the
// attack, the rate drops to the tutorial's and the flag is stored as seen.
TEST_F(SpecialAttackTest, TheFirstWarningOpensTheBossLessonAndSlowsTheAttack) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->progress().tutorial = GameManager::default_tutorial();
    auto made = std::make_unique<TutorialManager>();
    made->set_game_manager(gm);
    auto* lessons = tree->get_root()->add_child(std::move(made));
    // Has to be in place before attack() hands the battle record to the new node.
    battle.lessons = ServiceRef<PickupTutorialInterface>(lessons);
    // Marks every other lesson as seen, so the boss lesson is the only one left to open. The loop
    // writes only to keys that already exist.
    for (const auto& [flag, value] : gm->progress().tutorial)
        if (flag.as_string() != keys::tutorial::BOSS_ATTACK) gm->progress().tutorial[flag] = true;
    // Set after the loop, so the manager and the saved progress agree on which lessons are still
    // open.
    lessons->tutorial_dict = gm->progress().tutorial;
    SpecialAbility* a = attack();
    EXPECT_EQ(lessons->boss_attack.get(), a);
    EXPECT_TRUE(lessons->tutorial_active);
    EXPECT_DOUBLE_EQ(a->get_anim_player()->get_speed_scale(), SpecialAbility::TUTORIAL_RATE);
    EXPECT_TRUE(gm->progress().tutorial.get(StringName(keys::tutorial::BOSS_ATTACK), false).as_bool());
    // The next attack finds the lesson seen.
    lessons->tutorial_active = false;
    SpecialAbility* b = attack();
    EXPECT_DOUBLE_EQ(b->get_anim_player()->get_speed_scale(), 1.0);
}

// Enabled and triggered are separate: the first says the area is live, the second that it has
// found someone. The hero waits 200 away, is moved to within 10 of the centre, and is hit once
// although it stays inside afterwards.
TEST_F(SpecialAttackTest, AnEmptyAreaStaysArmedUntilAUnitWalksIn) {
    gm->run().game_mode = GameManager::BATTLE;
    ScriptedUnit* late = add_scripted(Character::Kind::HERO, 500.0, Vector2(300.0f, 100.0f));
    SpecialAbility* a = attack("boss_bomb");
    run(SpecialAbility::WARNING_SEC + 0.1);
    EXPECT_TRUE(a->enabled);
    EXPECT_FALSE(a->triggered);
    late->set_global_position(Vector2(110.0f, 100.0f));
    run(0.1);
    EXPECT_TRUE(a->triggered);
    EXPECT_EQ(hits(late), 1u);
    run(0.3);
    EXPECT_EQ(hits(late), 1u);
}

// An unknown animation name must not leave a node waiting for an end that does not come. The
// attack is gone within seven frames, and the hero on its very spot is not hit later either.
TEST_F(SpecialAttackTest, AnAttackWithoutItsAnimationLeavesAtOnce) {
    ScriptedUnit* hero = add_scripted(Character::Kind::HERO, 500.0, Vector2(100.0f, 100.0f));
    attack("no_such_attack");
    run(0.1);
    EXPECT_FALSE(gone.is_valid());
    run(3.0);
    EXPECT_EQ(hits(hero), 0u);
}

TEST_F(VisualsTest, TheSynergyBannerShowsTheNewClassAndFreesItself) {
    auto banner = std::make_unique<SynergyEffect>(ServiceRef<AudioManagerInterface>(), tree->translations());
    // The name is given as metadata before the banner joins the tree, because it is read on entry:
    // new_class_name is checked without a frame in between.
    banner->set_meta(StringName("class_name"), engine::Variant("WARDEN"));
    SynergyEffect* placed = tree->get_root()->add_child(std::move(banner));
    engine::WeakRef<SynergyEffect> alive(placed);
    EXPECT_EQ(placed->new_class_name, "WARDEN");
    EXPECT_TRUE(placed->get_anim_player()->is_playing());
    run(SynergyEffect::SHOW_SEC + 0.2);
    EXPECT_FALSE(alive.is_valid());
}

// A class record hands its evolved strip over by the path it names in the game's files.
TEST_F(VisualsTest, TheSynergyBannerShowsTheStripTheClassRecordNames) {
    struct Case {
        const char* path;
        bool drawn;
    };
    for (const Case& c : {Case{"assets/characters/heroes/cleric_synergy.png", true},
                          Case{"res://assets/characters/heroes/cleric_synergy.png", true},
                          Case{"assets/characters/heroes/no_such_class_synergy.png", false}}) {
        SCOPED_TRACE(c.path);
        auto banner =
            std::make_unique<SynergyEffect>(ServiceRef<AudioManagerInterface>(), tree->translations());
        banner->set_meta(StringName("class_name"), engine::Variant("CLERIC_CLASS_NAME"));
        banner->set_meta(StringName("sprite"), engine::Variant(std::string(c.path)));
        SynergyEffect* placed = tree->get_root()->add_child(std::move(banner));
        EXPECT_EQ(static_cast<bool>(placed->sprite), c.drawn);
        EXPECT_EQ(placed->get_sprite_node()->get_texture().get() != nullptr, c.drawn);
        // Long enough for the banner to free itself, so placed must not be used after this line
        // and the next case starts without it.
        run(SynergyEffect::SHOW_SEC + 0.2);
    }
}

} // namespace
} // namespace game

namespace game {
namespace {

// Painted pixels in a box of a frame (anything but the backdrop's colour).
int painted(const engine::Image& img, int x0, int y0, int x1, int y1) {
    const uint32_t bg = img.get_pixel(0, 0).to_rgba32();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += img.get_pixel(x, y).to_rgba32() != bg ? 1 : 0;
    return n;
}

// What the player sees: a fireball's flame on a mob, and a boss's warning with its button.
TEST(AbilityVisualsScreenshot, TheFlameAndTheWarningAreDrawnFromTheirStrips) {
    auto harness = std::make_unique<engine::testing::Harness>();
    // Without a renderer there are no pixels to count, so the test is skipped and does not fail.
    if (!harness->is_rendering()) GTEST_SKIP() << "no off-screen renderer";
    auto scene = std::make_unique<engine::Node2D>("Battle");
    auto* gm = scene->create_child<GameManager>();
    gm->run().game_mode = GameManager::ADVENTURE;
    // Marks the boss lesson as seen, so the warning is drawn without it.
    gm->progress().tutorial[StringName(keys::tutorial::BOSS_ATTACK)] = true;
    auto* mob = scene->create_child<Character>(Character::Kind::MOB);
    mob->set_position(Vector2(330.0f, 135.0f));
    auto* fx = scene->create_child<AbilityEffect>();
    auto attack = std::make_unique<SpecialAbility>();
    SpecialAbility::Battle battle;
    battle.game = gm;
    attack->set_battle(battle);
    scene->add_child(std::move(attack))->set_position(Vector2(120.0f, 135.0f));
    // The scene moves into the harness here. The raw pointers to the mob and the effect stay
    // usable because the harness keeps the scene alive.
    harness->set_scene(std::move(scene));
    AbilityFxSetup s;
    s.anim = StringName("fireball");
    s.target = mob;
    s.target_scale = 2.0;
    // Called once the scene is in place. This setup has no sender, only a target and its scale.
    fx->setup_fx(s);
    // Early enough that the flame still burns and the warning is still up, with the strike ahead.
    harness->advance_seconds(0.15);
    const engine::Image frame = harness->capture();
    // Pictures are written only when the variable is set, and a failed save is ignored, so the
    // result rests on the pixel counts alone.
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)frame.save_png(std::string(out) + "/ability_visuals.png");
    EXPECT_GT(painted(frame, 300, 100, 360, 170), 40) << "the flame shows on the mob";
    EXPECT_GT(painted(frame, 100, 115, 140, 150), 40) << "the warning shows over the strike's place";
    // The empty strip between the two places, over the full height, shows that neither drawing
    // spreads into the other's box.
    EXPECT_EQ(painted(frame, 180, 0, 280, 270), 0) << "nothing else is drawn";
    EXPECT_EQ(painted(frame, 100, 0, 140, 100), 0) << "no beam before the strike";

    // Together with the 0.15 seconds already run, this lands just after the warning's end, while
    // the beam is on screen.
    harness->advance_seconds(SpecialAbility::WARNING_SEC);
    const engine::Image strike = harness->capture();
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)strike.save_png(std::string(out) + "/special_strike.png");
    // This is the same box that had to be empty before the strike, so its pixels can only come
    // from what the strike draws.
    EXPECT_GT(painted(strike, 100, 0, 140, 100), 100) << "the beam comes down at the strike";
}

} // namespace
} // namespace game
