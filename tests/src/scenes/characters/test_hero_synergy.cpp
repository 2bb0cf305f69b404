#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/hero_test_support.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_registry.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"

namespace game::testing {
namespace {

using engine::StringName;
using engine::Variant;
using engine::Vector2;

class SynergyTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        warrior = make_class("WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME");
        wizard = make_class("WIZARD_CLASS_NAME");
        three = make_class("BARD_CLASS_NAME", "THREE_SYNERGIES");
    }
    // Pairs w with its partner z and gives z charge enough that w is ready to evolve.
    void make_ready(Hero* w, Hero* z) {
        w->check_synergy({w, z});
        z->synergy_state().set_syn_experience(2.0 * w->synergy_state().syn_exp_to_evolve());
        w->add_synergy_exp(0.0);
        ASSERT_TRUE(w->synergy_state().ready_to_evolve());
    }
    engine::Ref<CharClass> warrior, wizard, three;
};

// The threshold is fixed from the completing partner's level; a partner without charge gets a tenth
// of it as a head start, so 0.9 x T more makes the unit ready.
TEST_F(SynergyTest, ThresholdHeadStartAndReadiness) {
    struct Case {
        double own_level, partner_level, partner_charge, expected_threshold;
    };
    const Case cases[] = {
        {50.0, 10.0, 0.0, 7.0 * 60.0 * std::pow(30.0, 1.8)},
        {400.0, 10.0, 0.0, 7.0 * 60.0 * std::pow(50.0, 1.8)}, // own level / 10 beats 20
        {1.0, 5.0, 123.0, 7.0 * 60.0 * std::pow(25.0, 1.8)},  // a partner with charge keeps it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own_level);
        Hero* w = add_hero(warrior, "W", c.own_level, Vector2(100, 100));
        Hero* z = add_hero(wizard, "Z", c.partner_level, Vector2(140, 100));
        z->synergy_state().set_syn_experience(c.partner_charge);
        w->check_synergy({w, z});
        const double t = w->synergy_state().syn_exp_to_evolve();
        EXPECT_NEAR(t, c.expected_threshold, 1e-6 * t);
        ASSERT_EQ(w->synergy_state().syn_characters().size(), 1u);
        EXPECT_EQ(w->synergy_state().syn_characters()[0].get(), z);
        const double start = c.partner_charge == 0.0 ? t / 10.0 : c.partner_charge;
        EXPECT_DOUBLE_EQ(z->synergy_state().syn_experience(), start);
        EXPECT_TRUE(w->synergy_display().bar_shown());
        EXPECT_DOUBLE_EQ(w->synergy_display().bar_max(), t);
        EXPECT_TRUE(gm->progress().known_synergies.has(Variant(std::string("WARRIOR_CLASS_NAME"))));
        // Found again: no second partner, threshold kept.
        w->check_synergy({w, z});
        EXPECT_EQ(w->synergy_state().syn_characters().size(), 1u);
        EXPECT_DOUBLE_EQ(w->synergy_state().syn_exp_to_evolve(), t);
        w->add_synergy_exp((t - start) * 0.999);
        EXPECT_FALSE(w->synergy_state().ready_to_evolve());
        w->add_synergy_exp(t * 0.01);
        EXPECT_TRUE(w->synergy_state().ready_to_evolve());
        w->leave_play();
        z->leave_play();
        harness->advance_frames(1);
        director->heroes.clear();
        hooks.heroes.clear();
    }
    EXPECT_EQ(hooks.calls.front(), "synergy:W");
}

// Partners are matched by class key: a hero whose class only has a similar text, or no partner at
// all, leaves the unit without partners and the threshold unset.
TEST_F(SynergyTest, NoMatchLeavesNothing) {
    Hero* w = add_hero(warrior, "W", 10, Vector2(100, 100));
    Hero* other = add_hero(make_class("Wizard"), "X", 10, Vector2(140, 100));
    Hero* inactive = add_hero(wizard, "Z", 10, Vector2(180, 100), nullptr, false);
    w->check_synergy({w, other, inactive});
    EXPECT_TRUE(w->synergy_state().syn_characters().empty());
    EXPECT_EQ(w->synergy_state().syn_exp_to_evolve(), 0.0);
    EXPECT_FALSE(w->synergy_display().bar_shown());
    EXPECT_TRUE(hooks.calls.empty());
}

// Three evolved partners take a third, a ninth and a twenty-seventh, the last found first; the unit
// is ready when the whole-number sum of a third of each charge reaches the threshold.
TEST_F(SynergyTest, ThreeSynergiesThirds) {
    Hero* u = add_hero(three, "U", 10, Vector2(100, 100));
    std::vector<Hero*> evolved;
    for (int i = 0; i < 3; ++i) {
        auto* h =
            add_hero(wizard, "E" + std::to_string(i), 10.0 + i, Vector2(140 + 40 * i, 100), nullptr, false);
        h->has_evolved = true;
        h->entered_play();
        evolved.push_back(h);
    }
    // Two are not enough: nothing is kept.
    u->check_synergy({u, evolved[0], evolved[1]});
    EXPECT_TRUE(u->synergy_state().syn_characters().empty());
    EXPECT_EQ(u->synergy_state().syn_exp_to_evolve(), 0.0);

    u->check_synergy({u, evolved[0], evolved[1], evolved[2]});
    ASSERT_EQ(u->synergy_state().syn_characters().size(), 3u);
    const double t = u->synergy_state().syn_exp_to_evolve();
    EXPECT_NEAR(t, 7.0 * 60.0 * std::pow(32.0, 1.8), 1e-6 * t); // the third partner's level 12
    EXPECT_EQ(evolved[0]->synergy_state().syn_experience(), 0.0);
    EXPECT_EQ(evolved[1]->synergy_state().syn_experience(), 0.0);
    EXPECT_DOUBLE_EQ(evolved[2]->synergy_state().syn_experience(), t / 10.0);

    for (Hero* h : evolved)
        h->synergy_state().set_syn_experience(0.0);
    u->add_synergy_exp(81.0);
    EXPECT_DOUBLE_EQ(evolved[2]->synergy_state().syn_experience(), 27.0);
    EXPECT_DOUBLE_EQ(evolved[1]->synergy_state().syn_experience(), 9.0);
    EXPECT_DOUBLE_EQ(evolved[0]->synergy_state().syn_experience(), 3.0);
    EXPECT_DOUBLE_EQ(u->synergy_display().bar_value(), 9.0 + 3.0 + 1.0);

    for (Hero* h : evolved)
        h->synergy_state().set_syn_experience(t * 0.99);
    u->add_synergy_exp(0.0);
    EXPECT_FALSE(u->synergy_state().ready_to_evolve());
    for (Hero* h : evolved)
        h->synergy_state().set_syn_experience(t * 1.01);
    u->add_synergy_exp(0.0);
    EXPECT_TRUE(u->synergy_state().ready_to_evolve());
}

// A partner spent by one unit's evolution clears the readiness of every unit that shares it, until
// their next gain; the evolved unit ignores later gains and checks.
TEST_F(SynergyTest, SharedPartnerSpendClearsReadiness) {
    Hero* w1 = add_hero(warrior, "W1", 10, Vector2(100, 100));
    Hero* w2 = add_hero(warrior, "W2", 10, Vector2(140, 100));
    Hero* z = add_hero(wizard, "Z", 10, Vector2(180, 100));
    w1->check_synergy({w1, w2, z});
    w2->check_synergy({w1, w2, z});
    const double t = w1->synergy_state().syn_exp_to_evolve();
    ASSERT_DOUBLE_EQ(w2->synergy_state().syn_exp_to_evolve(), t);
    z->synergy_state().set_syn_experience(1.5 * t);
    w1->add_synergy_exp(0.0);
    w2->add_synergy_exp(0.0);
    ASSERT_TRUE(w1->synergy_state().ready_to_evolve());
    ASSERT_TRUE(w2->synergy_state().ready_to_evolve());

    w1->clicked(); // desktop click on a ready unit evolves it
    EXPECT_TRUE(w1->has_evolved);
    EXPECT_FALSE(w1->synergy_state().ready_to_evolve());
    EXPECT_TRUE(w1->synergy_state().syn_characters().empty());
    EXPECT_DOUBLE_EQ(z->synergy_state().syn_experience(), 0.5 * t);
    EXPECT_FALSE(w2->synergy_state().ready_to_evolve());
    EXPECT_EQ(w1->loadout().ability_tags().size(), w1->loadout().syn_ability_tags().size());
    EXPECT_EQ(w1->battle_stats.get(StringName(keys::CHARACTER_CLASS)).stringify(), "WARRIOR_CLASS_NAME_SYN");
    EXPECT_NE(std::find(hooks.calls.begin(), hooks.calls.end(), "evolved:W1"), hooks.calls.end());

    const double before = z->synergy_state().syn_experience();
    w1->add_synergy_exp(1000.0);
    w1->check_synergy({w1, w2, z});
    EXPECT_DOUBLE_EQ(z->synergy_state().syn_experience(), before);
    EXPECT_TRUE(w1->synergy_state().syn_characters().empty());

    w2->add_synergy_exp(0.6 * t);
    EXPECT_TRUE(w2->synergy_state().ready_to_evolve());
}

// A partner that left play is dropped at the next gain: the bar hides and readiness ends.
TEST_F(SynergyTest, PartnerLoss) {
    Hero* w = add_hero(warrior, "W", 10, Vector2(100, 100));
    Hero* z = add_hero(wizard, "Z", 10, Vector2(140, 100));
    ASSERT_NO_FATAL_FAILURE(make_ready(w, z));
    z->leave_play();
    w->add_synergy_exp(10.0);
    EXPECT_TRUE(w->synergy_state().syn_characters().empty());
    EXPECT_FALSE(w->synergy_display().bar_shown());
    EXPECT_FALSE(w->synergy_state().ready_to_evolve());
    EXPECT_FALSE(w->synergy_display().effects_on());
    w->start_evolve(); // not ready: nothing
    EXPECT_FALSE(w->has_evolved);
}

// On the touch platform a click opens the sheet, and a ready unit evolves by itself shortly after.
TEST_F(SynergyTest, TouchPlatformEvolvesByItself) {
    gm->session().system = "Mobile";
    Hero* w = add_hero(warrior, "W", 10, Vector2(100, 100));
    Hero* z = add_hero(wizard, "Z", 10, Vector2(140, 100));
    ASSERT_NO_FATAL_FAILURE(make_ready(w, z));
    w->clicked();
    EXPECT_FALSE(w->has_evolved);
    EXPECT_EQ(hooks.calls.back(), "sheet:W");
    harness->advance_seconds(0.45);
    EXPECT_TRUE(w->has_evolved);
}

// Each "idol_of_apprentices" adds a quarter to the charge given to the partner.
TEST_F(SynergyTest, ApprenticeIdolsRaiseTheCharge) {
    Hero* w = add_hero(warrior, "W", 10, Vector2(100, 100));
    Hero* z = add_hero(wizard, "Z", 10, Vector2(140, 100));
    w->check_synergy({w, z});
    z->synergy_state().set_syn_experience(1.0);
    w->item_tags.set(StringName("idol_of_apprentices"), int64_t{2});
    w->add_synergy_exp(100.0);
    EXPECT_DOUBLE_EQ(z->synergy_state().syn_experience(), 151.0);
    EXPECT_DOUBLE_EQ(w->synergy_display().bar_value(), 151.0);
}

// Automatic evolution: the "auto_synergy" setting or autoplay evolve a ready unit after a short
// delay without reporting readiness; otherwise readiness is reported and the unit waits for a click.
TEST_F(SynergyTest, AutomaticEvolution) {
    struct Case {
        const char* label;
        bool auto_setting, idle;
        bool evolves;
    };
    const Case cases[] = {
        {"setting", true, false, true}, {"autoplay", false, true, true}, {"manual", false, false, false}};
    float x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm->settings().set(StringName(keys::setting::AUTO_SYNERGY), c.auto_setting);
        gm->run().idle_mode = c.idle;
        hooks.calls.clear();
        Hero* w = add_hero(warrior, "W", 10, Vector2(x, 100));
        Hero* z = add_hero(wizard, "Z", 10, Vector2(x + 20, 100));
        x += 60;
        ASSERT_NO_FATAL_FAILURE(make_ready(w, z));
        harness->advance_seconds(0.15);
        EXPECT_FALSE(w->has_evolved) << "waits 0.2 to 0.4 s";
        harness->advance_seconds(0.3);
        EXPECT_EQ(w->has_evolved, c.evolves);
        EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "ready:W"), c.evolves ? 0 : 1);
    }
}

// The ready state plays its effects (sound, ready scene, glow pulse, emitters) and the evolution its
// pop-up with the new class name; evolving stops the effects and fades the glow.
TEST_F(SynergyTest, ReadyAndEvolveEffects) {
    auto& registry = engine::SceneRegistry::get_singleton();
    registry.register_scene(Hero::READY_EFFECT_SCENE,
                            [] { return std::make_unique<engine::Node2D>("Ready"); });
    registry.register_scene(Hero::EVOLVE_EFFECT_SCENE,
                            [] { return std::make_unique<engine::Node2D>("Pop"); });
    warrior->art.emissive = true;
    Hero* w = add_hero(warrior, "W", 10, Vector2(100, 100));
    Hero* z = add_hero(wizard, "Z", 10, Vector2(140, 100));
    w->check_synergy({w, z});
    EXPECT_EQ(w->synergy_display().notices(), 1);
    EXPECT_FLOAT_EQ(w->synergy_label->get_modulate().a, 1.0f);
    z->synergy_state().set_syn_experience(2.0 * w->synergy_state().syn_exp_to_evolve());
    w->add_synergy_exp(0.0);
    ASSERT_TRUE(w->synergy_state().ready_to_evolve());
    auto* ready = dynamic_cast<engine::Node2D*>(scene->find_child("Ready", false));
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->get_global_position(), w->get_global_position());
    ASSERT_TRUE(w->glow_tween);
    EXPECT_TRUE(w->glow_tween->is_running());
    EXPECT_TRUE(w->evolve_emitter->is_emitting());
    EXPECT_TRUE(w->evolve_emitter_bg->is_emitting());
    harness->advance_seconds(3.0);
    EXPECT_GT(w->glow_sprite->get_modulate().a, 0.0f);
    EXPECT_NEAR(w->synergy_label->get_modulate().a, 0.0f, 1e-3) << "the notice fades out";

    w->clicked();
    ASSERT_TRUE(w->has_evolved);
    auto* pop = scene->find_child("Pop", false);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->get_meta(StringName("class_name")).stringify(), "WARRIOR_CLASS_NAME_SYN");
    EXPECT_FALSE(w->glow_tween);
    EXPECT_FALSE(w->evolve_emitter->is_emitting());
    EXPECT_FALSE(w->evolve_emitter_bg->is_emitting());
    harness->advance_seconds(1.1);
    EXPECT_NEAR(w->glow_sprite->get_modulate().a, 0.0f, 1e-3);
    registry.unregister_scene(Hero::READY_EFFECT_SCENE);
    registry.unregister_scene(Hero::EVOLVE_EFFECT_SCENE);
}

// The evolved strip becomes the unit's frames and its combat log's portrait and class; the texture
// statistic takes the stored "modded_syn_path" of a class without its own evolved strip.
TEST_F(SynergyTest, EvolvedSprite) {
    const uint8_t rgba[] = {255, 255, 255, 255, 255, 255, 255, 255};
    engine::Ref<engine::Texture> strip(engine::ImageTexture::create_from_rgba(2, 1, rgba));
    Hero* w =
        add_hero(warrior, "W", 10, Vector2(100, 100), nullptr, true, [&](Hero& h) { h.char_strip = strip; });
    engine::SpriteFrames* own = w->sprite->get_sprite_frames().get();
    w->synergy_evolve(nullptr);
    EXPECT_NE(w->sprite->get_sprite_frames().get(), own);
    EXPECT_EQ(w->combat_log->char_class, "WARRIOR_CLASS_NAME_SYN");
    EXPECT_EQ(w->combat_log->char_texture.as_object(), w->syn_sprite.as_object());
    EXPECT_EQ(w->battle_stats.get(StringName(keys::CHARACTER_TEXTURE)).stringify(),
              warrior->art.char_texture);

    warrior->art.syn_texture = "assets/sprites/heroes/warrior_syn.png";
    Hero* own_strip = add_hero(warrior, "V", 10, Vector2(140, 100));
    own_strip->synergy_evolve(nullptr);
    EXPECT_EQ(own_strip->battle_stats.get(StringName(keys::CHARACTER_TEXTURE)).stringify(),
              "assets/sprites/heroes/warrior_syn.png");
}

// The tamer's evolution sends its active personal summon away and calls a lasting warg a frame later.
TEST_F(SynergyTest, TamerCallsWarg) {
    Hero* tamer = add_hero(make_class("TAMER_CLASS_NAME"), "T", 10, Vector2(100, 100));
    Hero* pet =
        add_hero(wizard, "Pet", 10, Vector2(130, 100), nullptr, true, [](Hero& h) { h.is_summon = true; });
    Hero* warg =
        add_hero(wizard, "Warg", 10, Vector2(160, 100), nullptr, true, [](Hero& h) { h.is_summon = true; });
    tamer->relations().set_personal_summon(pet);
    hooks.summoned = warg;
    tamer->synergy_evolve(nullptr);
    EXPECT_EQ(pet->current_health, 0.0);
    // The old summon dies as any unit at 0 health does: out of play, no longer a target, and gone
    // from the battle.
    EXPECT_FALSE(pet->active);
    EXPECT_FALSE(pet->presence().targetable());
    EXPECT_EQ(std::count(director->left.begin(), director->left.end(), pet), 1);
    EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "summon:T:resources/mobs/animals/warg"), 0);
    harness->advance_frames(2);
    EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "summon:T:resources/mobs/animals/warg"), 1);
    EXPECT_EQ(tamer->relations().personal_summon(), warg);

    // Without an active summon nothing is summoned.
    hooks.calls.clear();
    Hero* lone = add_hero(make_class("TAMER_CLASS_NAME"), "L", 10, Vector2(200, 100));
    lone->synergy_evolve(nullptr);
    harness->advance_frames(2);
    EXPECT_TRUE(std::none_of(hooks.calls.begin(), hooks.calls.end(),
                             [](const std::string& c) { return c.rfind("summon:", 0) == 0; }));
}

// On the touch platform a click while a spell is aimed picks the unit as the spell's target.
TEST_F(SynergyTest, TouchClickWhileAiming) {
    gm->session().system = "Mobile";
    hooks.aiming = true;
    Hero* w = add_hero(warrior, "W", 10, Vector2(100, 100));
    Character* picked = nullptr;
    w->magic_clicked.connect([&](Character* c) { picked = c; });
    w->clicked();
    EXPECT_EQ(picked, w);
    EXPECT_TRUE(hooks.calls.empty());
}

} // namespace
} // namespace game::testing
