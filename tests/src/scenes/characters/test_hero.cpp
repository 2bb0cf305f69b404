#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/hero_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/render/image_texture.h"
#include "resources/connection_faults.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/gauge_bar.h"

namespace game::testing {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

class HeroUnitTest : public HeroTest {
protected:
    engine::Ref<CharClass> knight = make_class("KNIGHT_CLASS_NAME");
    int count(const std::string& call) {
        return static_cast<int>(std::count(hooks.calls.begin(), hooks.calls.end(), call));
    }
    // Press on the hero, hold past the click limit, move over `path`, release at its end, let the
    // glide home finish.
    void drag_hero(Vector2 from, const std::vector<Vector2>& path) {
        press_and_hold(from);
        for (const Vector2& p : path) {
            harness->move_mouse(p);
            harness->advance_frames(2);
        }
        harness->release_mouse(path.back());
        harness->advance_seconds(1.0);
    }
};

// Set-up from the class and the copied values: growth, special type, timed statuses, a unit saved as
// evolved evolving quietly.
TEST_F(HeroUnitTest, SetUpSteps) {
    gm->progress().skill_tags.set(StringName("boost_spells"), int64_t{25});
    auto fire = make_class("MAGE_CLASS_NAME");
    fire->default_type = Character::FIRE;
    Hero* own_type = add_hero(fire, "Own", 5, Vector2(100, 100));
    EXPECT_EQ(own_type->loadout().special_type(), Character::FIRE);
    EXPECT_TRUE(own_type->passive_tags.has(StringName("fire_type")));
    EXPECT_EQ(own_type->sprite_holder->get_modulate(), own_type->base_modulate);

    auto* simulacrum =
        add_hero(fire, "Sim", 5, Vector2(140, 100), nullptr, false, [](Hero& h) { h.is_simulacrum = true; });
    EXPECT_EQ(simulacrum->status_tags.get(StringName(keys::status::SIMULACRUM)).as_int(),
              37); // 30 x 1.25, cut
    EXPECT_TRUE(simulacrum->passive_tags.has(StringName("fire_type")));

    auto unbuilt = std::make_unique<Hero>();
    unbuilt->hero_resource = knight;
    unbuilt->loadout().set_special_type(Character::ICE);
    unbuilt->cheated_death = true;
    unbuilt->has_evolved = true;
    unbuilt->growth().set_starting_level(2.5);
    unbuilt->level = 1;
    unbuilt->tag_manager = std::make_unique<PassThroughTagRules>();
    unbuilt->battle_hooks = &hooks;
    // Outside any battle, the figure is handed the streams it grows from.
    unbuilt->figure_streams = &director->streams;
    Hero* h = scene->add_child(std::move(unbuilt));
    EXPECT_EQ(h->growth().scaling_array().size(), 6);
    for (const char* s : {keys::STR, keys::CON, keys::DEX, keys::MAG, keys::DEF, keys::MDF})
        EXPECT_GE(h->growth().stats().get(StringName(s)).as_float(), 1.0);
    EXPECT_TRUE(h->passive_tags.has(StringName("ice_type")));
    EXPECT_NE(h->sprite_holder->get_modulate(), h->base_modulate);
    EXPECT_EQ(h->status_tags.get(StringName(keys::status::CHEATED_DEATH)).as_int(), -1);
    EXPECT_TRUE(h->has_evolved);
    EXPECT_EQ(h->loadout().ability_tags().size(), h->loadout().syn_ability_tags().size());
    EXPECT_EQ(count("evolved:"), 0) << "a saved evolution is quiet";
    EXPECT_EQ(h->battle_stats.get(StringName(keys::CHARACTER_CLASS)).stringify(), "KNIGHT_CLASS_NAME_SYN");
    harness->advance_frames(2);
    EXPECT_TRUE(h->presence().entering_play());
    EXPECT_EQ(h->get_current_animation(), "run_in");
}

// convert_to_dict: the hero's own values, its own stats dictionary and growth, the second chance.
TEST_F(HeroUnitTest, ConvertToDictKeepsOwnValues) {
    FakeSpawnPoint* p = add_point(1, 4, Vector2(100, 100));
    knight->syn_from = "SQUIRE_CLASS_NAME";
    Hero* h = add_hero(knight, "Ada", 7, Vector2(), p);
    h->growth().set_stat_biases(Dictionary{{StringName(keys::STR), 0.7}});
    h->casting().set_charge_speed(0.8);
    h->growth().set_base_health(140.0);
    h->synergy_state().set_syn_experience(12.5);
    h->casting().set_current_ult(40.0);
    h->add_forced_status(keys::status::CHEATED_DEATH, -1);
    Dictionary d = h->convert_to_dict();
    EXPECT_EQ(d.get(StringName(keys::HERO_NAME)).stringify(), "Ada");
    EXPECT_EQ(d.get(StringName(keys::ROW)).as_int(), 1);
    EXPECT_EQ(d.get(StringName(keys::SPAWN_INDEX)).as_int(), 4);
    EXPECT_EQ(d.get(StringName(keys::HERO_CLASS)).stringify(), "KNIGHT_CLASS_NAME");
    EXPECT_EQ(d.get(StringName(keys::TEXTURE)).stringify(), knight->art.char_texture);
    EXPECT_EQ(d.get(StringName(keys::BASE_CLASS)).stringify(), "KNIGHT_CLASS_NAME");
    EXPECT_EQ(d.get(StringName(keys::SYNERGY_CLASS)).stringify(), "SQUIRE_CLASS_NAME")
        << "the synergy source";
    EXPECT_DOUBLE_EQ(d.get(StringName(keys::CHARGE_SPEED)).as_float(), 0.8);
    EXPECT_DOUBLE_EQ(d.get(StringName(keys::BASE_HEALTH)).as_float(), 140.0);
    EXPECT_DOUBLE_EQ(
        d.get(StringName(keys::STAT_BIASES)).as_dictionary().get(StringName(keys::STR)).as_float(), 0.7);
    EXPECT_DOUBLE_EQ(d.get(StringName(keys::SYN_EXP)).as_float(), 12.5);
    EXPECT_DOUBLE_EQ(d.get(StringName(keys::ULTIMATE_CHARGE)).as_float(), 40.0);
    EXPECT_TRUE(d.get(StringName(keys::status::CHEATED_DEATH)).as_bool());
    EXPECT_EQ(d.get(StringName(keys::ASCENDED_CLASS1)).stringify(), "");
    h->growth().stats().set(StringName(keys::STR), int64_t{999});
    EXPECT_EQ(d.get(StringName("stats")).as_dictionary().get(StringName(keys::STR)).as_int(), 999);
    h->growth().scaling_array().set(0, int64_t{5});
    EXPECT_EQ(d.get(StringName(keys::SCALING_ARRAY)).as_array().get(0).as_int(), 5);

    auto asc = make_class("KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME");
    asc->saved.ascended_from = {"KNIGHT_CLASS_NAME", "WIZARD_CLASS_NAME"};
    auto* a = add_hero(asc, "Asc", 7, Vector2(200, 100), nullptr, false);
    Dictionary ad = a->convert_to_dict();
    EXPECT_EQ(ad.get(StringName(keys::ASCENDED_CLASS1)).stringify(), "");
    a->is_ascended = true;
    ad = a->convert_to_dict();
    EXPECT_EQ(ad.get(StringName(keys::ASCENDED_CLASS1)).stringify(), "KNIGHT_CLASS_NAME");
    EXPECT_EQ(ad.get(StringName(keys::ASCENDED_CLASS2)).stringify(), "WIZARD_CLASS_NAME");
}

// An ascended hero's statistics and saved class follow its pair key, whatever its shown name is in
// the current language.
TEST_F(HeroUnitTest, AscendedHeroIsKnownByItsPairKey) {
    for (const char* shown : {"Knight Wizard", "Chevalier Mage"}) {
        auto asc = make_class(shown);
        asc->ascension_class = true;
        asc->saved.ascended_from = {"WIZARD_CLASS_NAME", "KNIGHT_CLASS_NAME"};
        Hero* a = add_hero(asc, "Asc", 7, Vector2(200, 100), nullptr, false,
                           [](Hero& hero) { hero.is_ascended = true; });
        EXPECT_EQ(a->battle_stats.get(StringName(keys::HERO_ID)).stringify(),
                  "Asc KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME")
            << shown;
        const Dictionary d = a->convert_to_dict();
        EXPECT_EQ(d.get(StringName(keys::HERO_CLASS)).stringify(), "KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME");
        EXPECT_EQ(d.get(StringName(keys::BASE_CLASS)).stringify(), "KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME");
    }
}

// The synergy stand-in of a class without its own evolved strip: the strip multiplied by maroon,
// alpha kept; an unreadable texture is returned as it is, with the error.
TEST_F(HeroUnitTest, RecolorTextureMultiply) {
    const uint8_t rgba[] = {255, 255, 255, 255, 200, 100, 50, 128};
    engine::Ref<engine::Texture> strip(engine::ImageTexture::create_from_rgba(2, 1, rgba));
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100), nullptr, true,
                       [&](Hero& hero) { hero.char_strip = strip; });
    auto* syn = dynamic_cast<engine::Texture*>(h->syn_sprite.as_object());
    ASSERT_NE(syn, nullptr);
    ASSERT_NE(syn, strip.get());
    const engine::Image image = syn->get_image();
    EXPECT_EQ(image.get_pixel_rgba32(0, 0), engine::Color(128 / 255.0f, 0, 0, 1).to_rgba32());
    EXPECT_EQ(image.get_pixel(1, 0).a8(), 128);
    EXPECT_NEAR(image.get_pixel(1, 0).r8(), 100, 1);
    EXPECT_EQ(image.get_pixel(1, 0).g8(), 0);
    EXPECT_EQ(strip->get_image().get_pixel(1, 0).r8(), 200) << "the source stays untouched";

    engine::LogCapture log;
    engine::Ref<engine::Texture> none;
    EXPECT_EQ(Hero::recolor_texture_multiply(none, Hero::SYNERGY_MAROON).get(), nullptr);
    EXPECT_TRUE(log.contains(engine::LogKind::ERROR,
                             "Texture image is not readable. Adjust import settings or load via Image."));
}

// Hover raises and brightens a hero that can be picked up, leaving restores it; the active-hero count
// goes up on entering play and down on leaving, once each.
TEST_F(HeroUnitTest, HoverAndActiveCount) {
    const int64_t before = gm->battle().active_heroes;
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    EXPECT_EQ(gm->battle().active_heroes, before + 1);
    harness->advance_frames(2);
    harness->move_mouse(Vector2(101, 100));
    EXPECT_TRUE(h->pointer_state().moused_over());
    EXPECT_EQ(h->get_z_index(), h->default_z_index + 30);
    EXPECT_FLOAT_EQ(h->sprite_holder->get_modulate().r, 1.4f);
    harness->move_mouse(Vector2(300, 200));
    EXPECT_FALSE(h->pointer_state().moused_over());
    EXPECT_EQ(h->get_z_index(), h->default_z_index);
    EXPECT_EQ(h->sprite_holder->get_modulate(), h->base_modulate);
    h->leave_play();
    EXPECT_EQ(gm->battle().active_heroes, before);
}

// A node found away from its point when sent home is put there, with the log line.
TEST_F(HeroUnitTest, ReturnHomeFixesPosition) {
    FakeSpawnPoint* p = add_point(0, 0, Vector2(100, 100));
    Hero* h = add_hero(knight, "K", 5, Vector2(), p);
    h->set_position(Vector2(130, 90));
    engine::LogCapture log;
    h->return_home();
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Position mismatch! "));
    EXPECT_EQ(h->get_global_position(), p->point_position());
    EXPECT_TRUE(p->occupied);
}

// The entrance animation, by the first matching row of the hero's kind.
TEST_F(HeroUnitTest, EntranceAnimation) {
    struct Case {
        const char* label;
        bool ascended, summon, first_summon, final_battle, simulacrum;
        const char* animation;
        const char* queued;
    };
    const Case cases[] = {
        {"flying summon", true, true, false, true, false, "summon", ""},
        {"flying, back in the final battle", true, false, false, true, false, "slow_fly_in", "flying_idle"},
        {"flying, hired in the final battle", true, false, true, true, false, "fly_in", ""},
        {"flying", true, false, false, false, false, "fly_in", ""},
        {"hired summon", false, true, true, false, false, "summon", ""},
        {"hired", false, false, true, true, false, "run_in", ""},
        {"back in the final battle", false, false, false, true, false, "walk_in", "idle"},
        {"simulacrum in the final battle", false, false, false, true, true, "run_in", ""},
        {"back", false, false, false, false, false, "run_in", ""},
    };
    auto asc = make_class("KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME");
    asc->saved.ascended_from = {"KNIGHT_CLASS_NAME", "WIZARD_CLASS_NAME"};
    float x = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm->run().final_battle = c.final_battle;
        Hero* h = add_hero(c.ascended ? asc : knight, c.label, 5, Vector2(x += 30, 200), nullptr, false,
                           [&](Hero& hero) {
                               hero.is_ascended = c.ascended;
                               hero.is_summon = c.summon;
                               hero.first_summon = c.first_summon;
                               hero.is_simulacrum = c.simulacrum;
                           });
        EXPECT_FALSE(h->presence().entering_play());
        harness->advance_frames(2);
        EXPECT_TRUE(h->presence().entering_play());
        EXPECT_FALSE(h->active);
        EXPECT_FALSE(h->presence().can_pick_up());
        EXPECT_EQ(h->get_current_animation(), c.animation);
        const std::vector<std::string> queued =
            std::string(c.queued).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.queued};
        EXPECT_EQ(h->presence().queued_animations(), queued);
        if (!queued.empty()) {
            EXPECT_GE(h->presence().animation_speed(), 0.75);
            EXPECT_LE(h->presence().animation_speed(), 1.25);
        }
        EXPECT_EQ(h->presence().flying(), c.ascended);
    }
}

// Set-up details: the tap indicator off the desktop, the class's special type emitter, the ultimate
// animation kept for an ultimate named "None", the combat log statistic, the glow overlay of an
// emissive class following the sprite's frame.
TEST_F(HeroUnitTest, SetUpDisplay) {
    gm->session().system = "Mobile";
    auto ice = make_class("FROST_CLASS_NAME");
    ice->default_type = Character::ICE;
    ice->art.emissive = true;
    ice->art.emissison_color = engine::Color(0, 1, 1, 1);
    ice->ultimate->ability_animation = "slash";
    ice->ultimate->ability_sfx = 3;
    std::vector<uint8_t> rgba(5 * 4, 255);
    engine::Ref<engine::Texture> strip(engine::ImageTexture::create_from_rgba(5, 1, rgba.data()));
    Hero* h = add_hero(ice, "Ice", 5, Vector2(100, 100), nullptr, true,
                       [&](Hero& hero) { hero.char_strip = strip; });
    EXPECT_EQ(h->stats_sprite_image, "assets/ui/tap_indicator.png");
    for (int64_t t = Character::FIRE; t <= Character::DOOM; ++t)
        EXPECT_EQ(h->special_emitters[static_cast<size_t>(t)]->is_emitting(), t == Character::ICE) << t;
    EXPECT_TRUE(h->loadout().ultimate_tags().is_empty());
    EXPECT_EQ(h->loadout().ultimate_animation().size(), 1);
    EXPECT_EQ(h->loadout().ultimate_sfx(), 3);
    auto* log = h->battle_stats.get(StringName(keys::COMBAT_LOG)).as_object<CombatLogBuffer>();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->char_name, "Ice");
    EXPECT_EQ(log->char_class, "FROST_CLASS_NAME");

    EXPECT_TRUE(h->synergy_display().emissive());
    EXPECT_TRUE(h->glow_sprite->is_visible());
    EXPECT_EQ(h->glow_sprite->get_meta(StringName("glow_color")).as_color(), engine::Color(0, 1, 1, 1));
    ASSERT_TRUE(h->glow_sprite->get_sprite_frames());
    EXPECT_NE(h->glow_sprite->get_sprite_frames().get(), h->sprite->get_sprite_frames().get());
    h->sprite->set_frame(3);
    EXPECT_EQ(h->glow_sprite->get_frame(), 3);

    gm->session().system = "PC";
    Hero* pc = add_hero(knight, "Pc", 5, Vector2(140, 100));
    EXPECT_EQ(pc->stats_sprite_image, "");
    EXPECT_FALSE(pc->glow_sprite->is_visible());
    for (size_t t = 1; t < pc->special_emitters.size(); ++t)
        EXPECT_FALSE(pc->special_emitters[t]->is_emitting());
}

// In danger at a third of the health or below (frame 4 shown); coming out of it counts a close call
// once.
TEST_F(HeroUnitTest, HealthCheck) {
    std::vector<uint8_t> rgba(6 * 4, 255);
    engine::Ref<engine::Texture> strip(engine::ImageTexture::create_from_rgba(6, 1, rgba.data()));
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100), nullptr, true,
                       [&](Hero& hero) { hero.char_strip = strip; });
    auto close_calls = [&] { return h->battle_stats.get(StringName(keys::CLOSE_CALLS)).as_float(); };
    const double before = close_calls();
    h->current_health = h->max_health * 0.5;
    h->health_check();
    EXPECT_FALSE(h->pointer_state().in_danger());
    EXPECT_EQ(close_calls(), before);
    h->current_health = h->max_health / 3.0;
    h->health_check();
    EXPECT_TRUE(h->pointer_state().in_danger());
    EXPECT_EQ(h->sprite->get_frame(), 4);
    h->current_health = h->max_health * 0.34;
    h->health_check();
    EXPECT_FALSE(h->pointer_state().in_danger());
    EXPECT_EQ(close_calls(), before + 1);
    h->health_check();
    EXPECT_EQ(close_calls(), before + 1);
}

// "gauge_setting" picks the bars; "hp_bar_transparency" is the health bar's alpha; a settings change
// reaches every hero.
TEST_F(HeroUnitTest, GaugeSettings) {
    struct Case {
        int64_t setting;
        bool charge, small_ult, large_ult;
    };
    const Case cases[] = {
        {0, true, true, false}, {1, true, false, false}, {2, false, false, true}, {3, false, false, false}};
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        gm->settings().set(StringName(keys::setting::GAUGE_SETTING), c.setting);
        gm->settings().set(StringName(keys::setting::HP_BAR_TRANSPARENCY),
                           0.25 * static_cast<double>(c.setting));
        gm->settings_changed.emit();
        EXPECT_EQ(h->gauges().charge_shown(), c.charge);
        EXPECT_EQ(h->gauges().small_ult_shown(), c.small_ult);
        EXPECT_EQ(h->gauges().large_ult_shown(), c.large_ult);
        EXPECT_DOUBLE_EQ(h->health_display().alpha(), 0.25 * static_cast<double>(c.setting));
        EXPECT_EQ(h->visuals().charge_bar()->is_visible(), c.charge);
        EXPECT_EQ(h->visuals().small_ult_bar()->is_visible(), c.small_ult);
        EXPECT_EQ(h->visuals().ult_bar()->is_visible(), c.large_ult);
    }
}

// A bar shown by a hit, a hover or the show action stands at the player's health-bar opacity, not at
// full strength; it fades out from there and, shown again mid-fade, returns to that opacity. A change
// of the setting holds for the next show too.
TEST_F(HeroUnitTest, AShownHealthBarKeepsThePlayersOpacity) {
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    ASSERT_TRUE(h->active);
    const auto bar_alpha = [h] {
        h->tick_step(0.0);
        return h->visuals().health_bar()->get_modulate().a;
    };
    for (const double opacity : {0.4, 0.75, 1.0}) {
        SCOPED_TRACE(opacity);
        gm->settings().set(StringName(keys::setting::HP_BAR_TRANSPARENCY), opacity);
        gm->settings_changed.emit();
        director->msec = 10'000;
        h->show_health(1.0);
        EXPECT_DOUBLE_EQ(h->health_display().alpha(), opacity);
        EXPECT_FLOAT_EQ(bar_alpha(), static_cast<float>(opacity));
        director->msec = 11'000;
        EXPECT_FLOAT_EQ(bar_alpha(), static_cast<float>(opacity)); // the fade starts here
        director->msec = 11'000 + static_cast<int64_t>(Character::HEALTH_FADE_SEC * 500.0);
        EXPECT_FLOAT_EQ(bar_alpha(), static_cast<float>(opacity * 0.5));
        h->show_health(1.0);
        EXPECT_FLOAT_EQ(bar_alpha(), static_cast<float>(opacity));
        director->msec += 1'000;
        (void)bar_alpha(); // the second fade starts
        director->msec += static_cast<int64_t>(Character::HEALTH_FADE_SEC * 1000.0);
        (void)bar_alpha();
        EXPECT_DOUBLE_EQ(h->health_display().alpha(), 0.0) << "faded out";
    }
}

// In play the charge bar shows the charge and the ultimate bars the ultimate, frame by frame; while a
// cast is under way the bars stand still (the ultimate keeps filling underneath).
TEST_F(HeroUnitTest, GaugesFollowTheBars) {
    auto caster = make_class("MAGE_CLASS_NAME");
    caster->ultimate = ability_record("MAGE_ULTIMATE", "(damage,magical)");
    Hero* h = add_hero(caster, "M", 5, Vector2(100, 100));
    ASSERT_NE(h->visuals().charge_bar(), nullptr);
    ASSERT_NE(h->visuals().ult_bar(), nullptr);
    h->casting().set_current_charge(10.0);
    h->casting().set_current_ult(0.0);
    h->casting().set_ult_speed(2.0);
    harness->advance_seconds(0.5);
    ASSERT_FALSE(h->casting().using_ability());
    EXPECT_GT(h->casting().current_charge(), 10.0);
    EXPECT_DOUBLE_EQ(h->visuals().charge_bar()->get_value(), h->casting().current_charge());
    EXPECT_GT(h->casting().current_ult(), 0.0);
    EXPECT_DOUBLE_EQ(h->visuals().ult_bar()->get_value(), h->casting().current_ult());
    EXPECT_DOUBLE_EQ(h->visuals().small_ult_bar()->get_value(), h->casting().current_ult());

    const double shown_charge = h->visuals().charge_bar()->get_value();
    const double shown_ult = h->visuals().ult_bar()->get_value();
    h->casting().set_using_ability(true);
    harness->advance_seconds(0.5);
    EXPECT_GT(h->casting().current_ult(), shown_ult);
    EXPECT_DOUBLE_EQ(h->visuals().charge_bar()->get_value(), shown_charge);
    EXPECT_DOUBLE_EQ(h->visuals().ult_bar()->get_value(), shown_ult);
    h->casting().set_using_ability(false);
    harness->advance_frames(1);
    EXPECT_DOUBLE_EQ(h->visuals().ult_bar()->get_value(), h->casting().current_ult());
}

// On screen: below the figure the health bar, then the charge bar filled in proportion to the charge
// on its dark track, then the small ultimate bar.
TEST_F(HeroUnitTest, GaugesAreDrawnBelowTheFigure) {
    if (!harness->is_rendering()) GTEST_SKIP() << "no off-screen renderer";
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    h->casting().set_using_ability(true); // hold the bars where they are set
    h->visuals().charge_bar()->set_value(50.0);
    h->visuals().small_ult_bar()->set_value(25.0);
    harness->advance_frames(2);
    const engine::Image frame = harness->capture();
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)frame.save_png(std::string(out) + "/hero_gauges.png");
    const auto near = [](const engine::Color& a, const engine::Color& b) {
        return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
    };
    const Vector2 origin = h->get_global_position() + Character::CHARGE_BAR_POSITION;
    const int x0 = static_cast<int>(origin.x), y = static_cast<int>(origin.y);
    EXPECT_TRUE(near(frame.get_pixel(x0 + 2, y), Character::CHARGE_COLOR));
    EXPECT_TRUE(near(frame.get_pixel(x0 + 8, y), Character::CHARGE_COLOR));
    EXPECT_FALSE(near(frame.get_pixel(x0 + 14, y), Character::CHARGE_COLOR)) << "past half: the track";
    const int ult_y = static_cast<int>(h->get_global_position().y + Character::SMALL_ULT_BAR_POSITION.y);
    EXPECT_TRUE(near(frame.get_pixel(x0 + 2, ult_y), Character::ULT_COLOR));
    EXPECT_FALSE(near(frame.get_pixel(x0 + 8, ult_y), Character::ULT_COLOR));
}

// The passive tick does nothing while inactive; otherwise it counts a second of "time_active" and
// stores the tag rules' status tick.
TEST_F(HeroUnitTest, PassiveTick) {
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100), nullptr, false);
    auto active_time = [&] { return h->battle_stats.get(StringName(keys::TIME_ACTIVE)).as_float(); };
    const double before = active_time();
    h->_on_passive_timer_timeout();
    EXPECT_EQ(active_time(), before);
    h->entered_play();
    h->status_tags.set(StringName(keys::status::BURN), int64_t{3});
    h->_on_passive_timer_timeout();
    h->_on_passive_timer_timeout();
    EXPECT_EQ(active_time(), before + 2);
    EXPECT_EQ(h->status_tags.get(StringName(keys::status::BURN)).as_int(), 3);
}

// End of battle: relaxing clears the statuses and plays at once only from "idle"; leaving runs out;
// an ascended hero has its own cheer.
TEST_F(HeroUnitTest, EndOfBattle) {
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    h->status_tags.set(StringName(keys::status::BURN), int64_t{3});
    h->presence().set_current_animation("idle");
    h->relax();
    EXPECT_FALSE(h->active);
    EXPECT_TRUE(h->status_tags.is_empty());
    EXPECT_EQ(h->get_current_animation(), "relax");
    EXPECT_EQ(h->presence().queued_animations(), std::vector<std::string>{"idle"});

    Hero* busy = add_hero(knight, "B", 5, Vector2(140, 100));
    busy->presence().set_current_animation("ability");
    busy->relax();
    EXPECT_EQ(busy->get_current_animation(), "ability");
    EXPECT_EQ(busy->presence().queued_animations(), (std::vector<std::string>{"relax", "idle"}));

    Hero* runner = add_hero(knight, "R", 5, Vector2(180, 100));
    runner->leave_map();
    EXPECT_FALSE(runner->active);
    EXPECT_EQ(runner->get_current_animation(), "run_out");
    EXPECT_GE(runner->presence().animation_speed(), 0.75);
    EXPECT_LE(runner->presence().animation_speed(), 1.25);

    runner->cheer();
    EXPECT_EQ(runner->get_current_animation(), "cheer");
    runner->is_ascended = true;
    runner->cheer();
    EXPECT_EQ(runner->get_current_animation(), "ascended_cheer");
}

// The developer keys: levels, a full ultimate gauge, and an evolution at once only with the pointer
// over the hero.
TEST_F(HeroUnitTest, CheatActions) {
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    harness->advance_frames(2);
    EXPECT_TRUE(h->apply_cheat_action(StringName("ui_page_up")));
    EXPECT_DOUBLE_EQ(h->casting().current_ult(), 100.0);
    const double level = h->level;
    EXPECT_TRUE(h->apply_cheat_action(StringName("ui_right")));
    EXPECT_DOUBLE_EQ(h->level, level + 10000000.0);
    harness->move_mouse(Vector2(300, 200));
    EXPECT_FALSE(h->apply_cheat_action(StringName("debug_syn")));
    EXPECT_FALSE(h->has_evolved);
    harness->move_mouse(Vector2(100, 100));
    EXPECT_TRUE(h->apply_cheat_action(StringName("debug_syn")));
    EXPECT_TRUE(h->has_evolved);
    EXPECT_FALSE(h->apply_cheat_action(StringName("ui_left")));
}

// An area burst asks the battle's effects, as its director hands them over, for a gameplay effect of
// its own (never suppressed), aimed at the target, with the size and the aoe type.
TEST_F(HeroUnitTest, SpawnAoeAsksEffectManager) {
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    Hero* t = add_hero(knight, "T", 5, Vector2(140, 100));
    {
        // A battle that handed its units no effects: nothing, no crash, and the fault is reported.
        engine::LogCapture log;
        h->spawn_aoe(t, 12, 2, "fire_explosion");
        EXPECT_TRUE(log.has_error("a unit's area effect found no battle effects"));
        ConnectionFaults::clear();
    }
    effects.calls.clear();
    RecordingEffects* fx = &effects;
    director->effects = fx;
    h->spawn_aoe(t, 12, 2, "fire_explosion");
    ASSERT_EQ(fx->calls.size(), 1u);
    EXPECT_EQ(fx->calls[0].animation, "fire_explosion");
    EXPECT_EQ(fx->calls[0].sender, h);
    EXPECT_EQ(fx->calls[0].target, t);
    EXPECT_EQ(fx->calls[0].aoe_size, 12);
    EXPECT_EQ(fx->calls[0].aoe_type, 2);
    EXPECT_FALSE(fx->calls[0].suppressed);
}

class DragTest : public HeroUnitTest {
protected:
    void SetUp() override {
        HeroUnitTest::SetUp();
        front0 = add_point(0, 0, Vector2(200, 100));
        front1 = add_point(0, 1, Vector2(200, 160));
        back0 = add_point(1, 2, Vector2(120, 100));
        back1 = add_point(1, 3, Vector2(120, 160));
        a = add_hero(knight, "A", 5, Vector2(), front0);
        b = add_hero(knight, "B", 5, Vector2(), back1);
        harness->advance_frames(2);
    }
    FakeSpawnPoint *front0, *front1, *back0, *back1;
    Hero *a, *b;
};

// Through the input pipeline: a drag to a free point of the other row moves the hero, changes its
// row and has the rows re-sorted; the other hero is dimmed during the drag and restored after.
TEST_F(DragTest, DropOnFreePointInOtherRow) {
    press_and_hold(Vector2(200, 100));
    ASSERT_TRUE(a->presence().carried());
    EXPECT_FALSE(front0->occupied);
    EXPECT_FLOAT_EQ(b->scale_node->get_scale().x, 0.75f);
    EXPECT_FLOAT_EQ(b->get_modulate().a, 0.6f);
    harness->move_mouse(Vector2(160, 100));
    move_to(Vector2(122, 101));
    EXPECT_TRUE(a->pointer_state().is_snapped());
    EXPECT_EQ(back0->touches, 1);
    harness->release_mouse(Vector2(122, 101));
    harness->advance_seconds(1.0);
    EXPECT_FALSE(a->presence().carried());
    EXPECT_TRUE(a->presence().can_pick_up());
    EXPECT_EQ(a->row, 1);
    EXPECT_EQ(a->point_id, 2);
    EXPECT_EQ(a->position_node, back0);
    EXPECT_EQ(a->get_global_position(), back0->point_position());
    EXPECT_EQ(a->sprite_holder->get_position(), Vector2());
    EXPECT_TRUE(back0->occupied);
    EXPECT_FALSE(front0->occupied);
    EXPECT_EQ(count("define_rows"), 1);
    EXPECT_FLOAT_EQ(b->scale_node->get_scale().x, 1.0f);
    EXPECT_FLOAT_EQ(b->get_modulate().a, 1.0f);
}

// A dragged figure slides toward a near pointer and leans the way it moves, more the faster it goes;
// a far pointer it reaches at once, leaning no more than 20 degrees. A paused game does not stop it.
TEST_F(DragTest, DraggedFigureSlidesAndTilts) {
    gm->battle().game_speed = 0;
    press_and_hold(Vector2(200, 100));
    ASSERT_TRUE(a->presence().carried());
    const auto figure = [&] { return a->sprite_holder->get_global_position(); };
    const auto tilt = [&] { return a->sprite_holder->get_rotation_degrees(); };
    ASSERT_EQ(figure(), Vector2(200, 100));
    // Far (over 1000 squared pixels) and away from every point: there at once, leaning left fully
    // (the frame after the pointer leaves its home point's zone).
    move_to(Vector2(160, 130), 1);
    ASSERT_FALSE(a->pointer_state().is_snapped());
    EXPECT_EQ(figure(), Vector2(160, 130));
    EXPECT_FLOAT_EQ(tilt(), -20.0f);
    harness->advance_frames(1);
    EXPECT_FLOAT_EQ(tilt(), 0.0f) << "at rest it stands upright";

    // Each move below is one frame.
    const float step = 10.0f * 25.0f / 60.0f; // a frame's share of a 10-pixel way
    harness->move_mouse(Vector2(170, 130));   // near, to the right
    EXPECT_NEAR(figure().x, 160.0f + step, 0.01f);
    EXPECT_NEAR(a->pointer_state().carried_speed(), step, 0.01);
    EXPECT_NEAR(tilt(), step * 3.0f, 0.05f);
    harness->advance_frames(30);
    EXPECT_NEAR(figure().x, 170.0f, 0.01f);
    EXPECT_NEAR(tilt(), 0.0f, 0.05f);

    harness->move_mouse(Vector2(160, 130)); // near, back to the left
    EXPECT_NEAR(figure().x, 170.0f - step, 0.01f);
    EXPECT_NEAR(tilt(), -step * 3.0f, 0.05f);

    harness->move_mouse(Vector2(200, 130)); // far to the right
    EXPECT_EQ(figure(), Vector2(200, 130));
    EXPECT_FLOAT_EQ(tilt(), 20.0f);

    harness->release_mouse(Vector2(200, 130));
    harness->advance_seconds(1.0);
    EXPECT_EQ(a->sprite_holder->get_position(), Vector2());
    EXPECT_FLOAT_EQ(a->sprite_holder->get_rotation(), 0.0f);
}

// Dropping on another hero swaps points, ids and rows.
TEST_F(DragTest, DropOnHeroSwaps) {
    drag_hero(Vector2(200, 100), {Vector2(160, 130), Vector2(121, 159)});
    EXPECT_EQ(a->position_node, back1);
    EXPECT_EQ(a->point_id, 3);
    EXPECT_EQ(a->row, 1);
    EXPECT_EQ(b->position_node, front0);
    EXPECT_EQ(b->point_id, 0);
    EXPECT_EQ(b->row, 0);
    EXPECT_EQ(b->get_global_position(), front0->point_position());
    EXPECT_EQ(a->get_global_position(), back1->point_position());
    EXPECT_TRUE(front0->occupied);
    EXPECT_TRUE(back1->occupied);
    EXPECT_EQ(count("define_rows"), 1);
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(1, 1, 1, 1));
}

// Dropping back on its own point, or over no point, keeps everything as it was.
TEST_F(DragTest, DropBackHomeOrNowhereKeepsPoint) {
    drag_hero(Vector2(200, 100), {Vector2(240, 130), Vector2(201, 101)});
    EXPECT_EQ(a->position_node, front0);
    EXPECT_EQ(a->row, 0);
    EXPECT_TRUE(front0->occupied);
    drag_hero(Vector2(200, 100), {Vector2(300, 220)});
    EXPECT_EQ(a->position_node, front0);
    EXPECT_EQ(a->point_id, 0);
    EXPECT_EQ(a->get_global_position(), front0->point_position());
    EXPECT_EQ(a->sprite_holder->get_position(), Vector2());
    EXPECT_TRUE(front0->occupied);
    EXPECT_EQ(count("define_rows"), 0);
    // Change rows and come back again.
    drag_hero(Vector2(200, 100), {Vector2(121, 101)});
    EXPECT_EQ(a->row, 1);
    drag_hero(Vector2(120, 100), {Vector2(199, 101)});
    EXPECT_EQ(a->row, 0);
    EXPECT_EQ(a->position_node, front0);
    EXPECT_FALSE(back0->occupied);
    EXPECT_EQ(count("define_rows"), 2);
}

// A quick press and release is a click, never a drag; a hero that cannot be picked up stays put.
TEST_F(DragTest, ClickIsNotADrag) {
    int clicks = 0;
    a->magic_clicked.connect([&](Character*) { ++clicks; });
    harness->click(Vector2(200, 100));
    harness->advance_frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(a->presence().carried());
    a->presence().set_can_pick_up(false);
    drag_hero(Vector2(200, 100), {Vector2(121, 101)});
    EXPECT_EQ(a->position_node, front0);
    EXPECT_EQ(clicks, 1);
}

// A moved hero takes its personal summon to the summon point paired with its new point.
TEST_F(DragTest, SummonFollowsToPairedPoint) {
    FakeSpawnPoint* s0 = add_point(0, 10, Vector2(240, 100));
    FakeSpawnPoint* s1 = add_point(1, 11, Vector2(160, 100));
    Hero* summon = add_hero(knight, "S", 5, Vector2(), s0, true, [&](Hero& h) { h.is_summon = true; });
    a->relations().set_personal_summon(summon);
    hooks.summon_point = s1;
    drag_hero(Vector2(200, 100), {Vector2(160, 100), Vector2(121, 101)});
    EXPECT_EQ(a->position_node, back0);
    EXPECT_EQ(summon->position_node, s1);
    EXPECT_EQ(summon->get_global_position(), s1->point_position());
    EXPECT_EQ(summon->row, 1);
    EXPECT_EQ(summon->point_id, 2);
    EXPECT_FALSE(s0->occupied);
    EXPECT_TRUE(s1->occupied);
    EXPECT_FALSE(summon->presence().can_pick_up()) << "a summon is never picked up";
}

// Without a free paired summon point the summon stays where it is.
TEST_F(DragTest, SummonStaysWithoutFreePoint) {
    FakeSpawnPoint* s0 = add_point(0, 10, Vector2(240, 100));
    Hero* summon = add_hero(knight, "S", 5, Vector2(), s0, true, [&](Hero& h) { h.is_summon = true; });
    a->relations().set_personal_summon(summon);
    hooks.summon_point = nullptr;
    drag_hero(Vector2(200, 100), {Vector2(160, 100), Vector2(121, 101)});
    EXPECT_EQ(a->position_node, back0);
    EXPECT_EQ(summon->position_node, s0);
    EXPECT_EQ(summon->get_global_position(), s0->point_position());
    EXPECT_EQ(summon->row, 0);
    EXPECT_EQ(summon->point_id, 10);
    EXPECT_TRUE(s0->occupied);
}

// Aura tints while a hero is dragged: two colours give gold, one the remaining colour, none white.
TEST_F(DragTest, AuraTints) {
    const engine::Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    b->in_aura_range(red);
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(1, 0, 0, 0.75f));
    b->in_aura_range(blue);
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(1, 215.0f / 255.0f, 0, 0.75f));
    b->outside_aura_range(red);
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(0, 0, 1, 0.75f));
    b->outside_aura_range(blue);
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(1, 1, 1, 0.6f));
}

// A press held on a hero that cannot be picked up asks to be grabbed every frame and nothing follows.
TEST_F(DragTest, HeldPressOnUnpickableHeroDoesNothing) {
    a->presence().set_can_pick_up(false);
    int grabs = 0;
    a->grabbed.connect([&] { ++grabs; });
    press_and_hold(Vector2(200, 100), 0.5);
    EXPECT_GE(grabs, 10);
    EXPECT_FALSE(a->presence().carried());
    EXPECT_TRUE(front0->occupied);
    EXPECT_FLOAT_EQ(b->scale_node->get_scale().x, 1.0f);
    harness->release_mouse(Vector2(200, 100));
    harness->advance_frames(2);
    EXPECT_FALSE(a->pointer_state().is_clicked());
    EXPECT_EQ(a->position_node, front0);
}

// A summon, and a hero still gliding home, are never swap candidates: the drop over them leaves the
// carried hero on its own point.
TEST_F(DragTest, NoSwapWithSummonOrGlidingHero) {
    Hero* summon = add_hero(knight, "S", 5, Vector2(), front1, true, [](Hero& h) { h.is_summon = true; });
    harness->advance_frames(2);
    drag_hero(Vector2(200, 100), {Vector2(200, 130), Vector2(201, 159)});
    EXPECT_EQ(a->position_node, front0);
    EXPECT_EQ(summon->position_node, front1);
    EXPECT_EQ(summon->get_global_position(), front1->point_position());
    EXPECT_EQ(count("define_rows"), 0);

    // B is dropped far from home and glides back for about 0.7 s; A is picked up meanwhile and
    // released over B's point.
    press_and_hold(Vector2(120, 160));
    ASSERT_TRUE(b->presence().carried());
    harness->move_mouse(Vector2(400, 250));
    harness->advance_frames(2);
    harness->release_mouse(Vector2(400, 250));
    harness->advance_frames(2);
    ASSERT_FALSE(b->presence().can_pick_up()) << "gliding home";
    press_and_hold(Vector2(200, 100), 0.2);
    ASSERT_TRUE(a->presence().carried());
    harness->move_mouse(Vector2(160, 130));
    harness->move_mouse(Vector2(121, 159));
    harness->advance_frames(2);
    EXPECT_EQ(a->swap_character.get(), nullptr);
    harness->release_mouse(Vector2(121, 159));
    harness->advance_seconds(1.5);
    EXPECT_EQ(a->position_node, front0);
    EXPECT_EQ(b->position_node, back1);
    EXPECT_EQ(b->get_global_position(), back1->point_position());
    EXPECT_TRUE(a->presence().can_pick_up());
    EXPECT_TRUE(b->presence().can_pick_up());
}

class AuraDragTest : public DragTest {
protected:
    const engine::Color red{1, 0, 0, 1};
    const engine::Color green{0, 1, 0, 1};
    Hero* add_giver(const std::string& name, engine::Color color, FakeSpawnPoint* point) {
        auto cls = make_class(name + "_CLASS_NAME", "", "aura:aura_str");
        cls->art.aura_color = color;
        return add_hero(cls, name, 5, Vector2(), point);
    }
};

// A hero dragged into two auras of different colours turns gold, takes the remaining colour when it
// leaves one, and turns white when it leaves both; the drop leaves every hero at scale 1, alpha 1 and
// plain white visuals.
TEST_F(AuraDragTest, CarriedHeroTintedByAuras) {
    Hero* r = add_giver("RED", red, back0);      // (120, 100)
    Hero* g = add_giver("GREEN", green, front1); // (200, 160)
    harness->advance_frames(4);
    press_and_hold(Vector2(200, 100));
    ASSERT_TRUE(a->presence().carried());
    EXPECT_FLOAT_EQ(r->scale_node->get_scale().x, 0.75f);
    EXPECT_FLOAT_EQ(g->get_modulate().a, 0.6f);
    auto tint = [&] {
        engine::Color c = a->sprite_holder->get_modulate();
        c.a = 1.0f;
        return c;
    };
    move_to(Vector2(160, 130)); // 50 px from both givers
    EXPECT_EQ(tint(), Hero::AURA_GOLD);
    move_to(Vector2(110, 130)); // inside the red aura only
    EXPECT_EQ(tint(), red);
    move_to(Vector2(40, 240)); // outside both
    EXPECT_EQ(tint(), engine::Color(1, 1, 1, 1));
    harness->release_mouse(Vector2(40, 240));
    harness->advance_seconds(1.5);
    EXPECT_EQ(a->position_node, front0);
    for (Hero* h : {a, b, r, g}) {
        SCOPED_TRACE(h->hero_name);
        EXPECT_FLOAT_EQ(h->scale_node->get_scale().x, 1.0f);
        EXPECT_FLOAT_EQ(h->get_modulate().a, 1.0f);
        EXPECT_TRUE(h->aura().tints().empty());
    }
    for (Hero* h : {b, r, g})
        EXPECT_EQ(h->sprite_holder->get_modulate(), engine::Color(1, 1, 1, 1)) << h->hero_name;
}

// A carried aura hero tints the heroes its aura passes over (alpha 0.75), and leaves them white at
// alpha 0.6; the drop gives them back plain white visuals.
TEST_F(AuraDragTest, CarriedAuraTintsOthers) {
    Hero* r = add_giver("RED", red, back0); // (120, 100)
    harness->advance_frames(4);
    press_and_hold(Vector2(120, 100));
    ASSERT_TRUE(r->presence().carried());
    move_to(Vector2(120, 130)); // 30 px from B
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(1, 0, 0, 0.75f));
    EXPECT_EQ(r->aura().line_target(), nullptr) << "a carried giver draws no line";
    move_to(Vector2(40, 30));
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(1, 1, 1, 0.6f));
    harness->release_mouse(Vector2(40, 30));
    harness->advance_seconds(1.5);
    EXPECT_FALSE(r->presence().carried());
    EXPECT_EQ(r->position_node, back0);
    EXPECT_EQ(b->sprite_holder->get_modulate(), engine::Color(1, 1, 1, 1));
    EXPECT_EQ(a->sprite_holder->get_modulate(), engine::Color(1, 1, 1, 1));
}

// Picking up a hero while another is carried sends the carried one home at once, shrunk and dimmed
// like every other hero; the drop restores them all.
TEST_F(DragTest, PickUpSendsCarriedHeroHome) {
    a->picked_up();
    ASSERT_TRUE(a->presence().carried());
    EXPECT_FALSE(front0->occupied);
    b->picked_up();
    EXPECT_TRUE(b->presence().carried());
    EXPECT_FALSE(a->presence().carried());
    EXPECT_TRUE(front0->occupied) << "sent home";
    EXPECT_FLOAT_EQ(a->scale_node->get_scale().x, 0.75f);
    EXPECT_FLOAT_EQ(a->get_modulate().a, 0.6f);
    b->drop_character(true);
    harness->advance_seconds(1.0);
    for (Hero* h : {a, b}) {
        EXPECT_FALSE(h->presence().carried());
        EXPECT_FLOAT_EQ(h->scale_node->get_scale().x, 1.0f);
        EXPECT_FLOAT_EQ(h->get_modulate().a, 1.0f);
        EXPECT_EQ(h->sprite_holder->get_modulate(), engine::Color(1, 1, 1, 1));
    }
    EXPECT_EQ(a->position_node, front0);
    EXPECT_EQ(b->position_node, back1);
}

// A right press opens the character sheet on the hero (statistics compiled first, sprite raised);
// closing it puts the sprite back.
TEST_F(DragTest, RightPressOpensSheet) {
    harness->move_mouse(Vector2(200, 100));
    harness->press_mouse(Vector2(200, 100), engine::MOUSE_BUTTON_RIGHT);
    ASSERT_GE(hooks.calls.size(), 2u);
    EXPECT_EQ(hooks.calls[hooks.calls.size() - 2], "compile_stats");
    EXPECT_EQ(hooks.calls.back(), "sheet:A");
    EXPECT_EQ(a->sprite_holder->get_z_index(), 20);
    a->sheet_closed();
    EXPECT_EQ(a->sprite_holder->get_z_index(), 0);
    EXPECT_FALSE(a->presence().carried());
}

// A hero that cannot be picked up never replaces the swap candidate: the drop still swaps with the
// first one.
TEST_F(DragTest, UnpickableNewcomerKeepsCandidate) {
    Hero* summon =
        add_hero(knight, "S", 5, Vector2(120, 178), nullptr, true, [](Hero& h) { h.is_summon = true; });
    harness->advance_frames(2);
    press_and_hold(Vector2(200, 100));
    move_to(Vector2(160, 130));
    move_to(Vector2(120, 158));
    ASSERT_EQ(a->swap_character.get(), b);
    EXPECT_EQ(b->sprite_holder->get_modulate(), Hero::SWAP_TINT);
    move_to(Vector2(120, 166)); // the summon's swap area now overlaps too
    EXPECT_EQ(a->swap_character.get(), b);
    harness->release_mouse(Vector2(120, 166));
    harness->advance_seconds(1.5);
    EXPECT_EQ(a->position_node, back1);
    EXPECT_EQ(b->position_node, front0);
    EXPECT_EQ(summon->get_global_position(), Vector2(120, 178));
}

// The "show_health" action keeps the bar visible for a second of the battle's time.
TEST_F(DragTest, ShowHealthAction) {
    director->msec = 40'000;
    const int64_t before = a->health_display().visible_until_msec();
    harness->press_action(StringName("show_health"));
    EXPECT_GT(a->health_display().visible_until_msec(), before);
    EXPECT_EQ(a->health_display().visible_until_msec(), 41'000);
}

} // namespace
} // namespace game::testing
