#include <gtest/gtest.h>

#include <algorithm>

#include "common/hero_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/render/image_texture.h"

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
        harness->move_mouse(from);
        harness->press_mouse(from);
        harness->advance_seconds(0.25);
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
    gm->skill_tags.set(StringName("boost_spells"), int64_t{25});
    auto fire = make_class("MAGE_CLASS_NAME");
    fire->default_type = Character::FIRE;
    Hero* own_type = add_hero(fire, "Own", 5, Vector2(100, 100));
    EXPECT_EQ(own_type->special_type, Character::FIRE);
    EXPECT_TRUE(own_type->passive_tags.has(StringName("fire_type")));
    EXPECT_EQ(own_type->sprite_holder->get_modulate(), own_type->base_modulate);

    auto* simulacrum =
        add_hero(fire, "Sim", 5, Vector2(140, 100), nullptr, false, [](Hero& h) { h.is_simulacrum = true; });
    EXPECT_EQ(simulacrum->status_tags.get(StringName("simulacrum")).as_int(), 37); // 30 x 1.25, cut
    EXPECT_TRUE(simulacrum->passive_tags.has(StringName("fire_type")));

    auto unbuilt = std::make_unique<Hero>();
    unbuilt->hero_resource = knight;
    unbuilt->special_type = Character::ICE;
    unbuilt->cheated_death = true;
    unbuilt->has_evolved = true;
    unbuilt->starting_level = 2.5;
    unbuilt->level = 1;
    unbuilt->tag_manager = std::make_unique<PassThroughTagRules>();
    unbuilt->battle_hooks = &hooks;
    Hero* h = scene->add_child(std::move(unbuilt));
    EXPECT_EQ(h->scaling_array.size(), 6);
    for (const char* s : {"str", "con", "dex", "mag", "def", "mdf"})
        EXPECT_GE(h->stats.get(StringName(s)).as_float(), 1.0);
    EXPECT_TRUE(h->passive_tags.has(StringName("ice_type")));
    EXPECT_NE(h->sprite_holder->get_modulate(), h->base_modulate);
    EXPECT_EQ(h->status_tags.get(StringName("cheated_death")).as_int(), -1);
    EXPECT_TRUE(h->has_evolved);
    EXPECT_EQ(h->ability_tags.size(), h->syn_ability_tags.size());
    EXPECT_EQ(count("evolved:"), 0) << "a saved evolution is quiet";
    EXPECT_EQ(h->battle_stats.get(StringName("character_class")).stringify(), "KNIGHT_CLASS_NAME_SYN");
    harness->advance_frames(2);
    EXPECT_TRUE(h->entering_play);
    EXPECT_EQ(h->get_current_animation(), "run_in");
}

// convert_to_dict: the hero's own values, its own stats dictionary and growth, the second chance.
TEST_F(HeroUnitTest, ConvertToDictKeepsOwnValues) {
    FakeSpawnPoint* p = add_point(1, 4, Vector2(100, 100));
    Hero* h = add_hero(knight, "Ada", 7, Vector2(), p);
    h->stat_biases = Dictionary{{StringName("str"), 0.7}};
    h->charge_speed = 0.8;
    h->base_health = 140.0;
    h->syn_experience = 12.5;
    h->current_ult = 40.0;
    h->add_forced_status("cheated_death", -1);
    Dictionary d = h->convert_to_dict();
    EXPECT_EQ(d.get(StringName("hero_name")).stringify(), "Ada");
    EXPECT_EQ(d.get(StringName("row")).as_int(), 1);
    EXPECT_EQ(d.get(StringName("spawn_index")).as_int(), 4);
    EXPECT_EQ(d.get(StringName("hero_class")).stringify(), "KNIGHT_CLASS_NAME");
    EXPECT_EQ(d.get(StringName("texture")).stringify(), knight->char_texture);
    EXPECT_EQ(d.get(StringName("base_class")).stringify(), "KNIGHT_CLASS_NAME");
    EXPECT_EQ(d.get(StringName("synergy_class")).stringify(), "KNIGHT_CLASS_NAME_SYN");
    EXPECT_DOUBLE_EQ(d.get(StringName("charge_speed")).as_float(), 0.8);
    EXPECT_DOUBLE_EQ(d.get(StringName("base_health")).as_float(), 140.0);
    EXPECT_DOUBLE_EQ(d.get(StringName("stat_biases")).as_dictionary().get(StringName("str")).as_float(), 0.7);
    EXPECT_DOUBLE_EQ(d.get(StringName("syn_exp")).as_float(), 12.5);
    EXPECT_DOUBLE_EQ(d.get(StringName("ultimate_charge")).as_float(), 40.0);
    EXPECT_TRUE(d.get(StringName("cheated_death")).as_bool());
    EXPECT_EQ(d.get(StringName("ascended_class1")).stringify(), "");
    h->stats.set(StringName("str"), int64_t{999});
    EXPECT_EQ(d.get(StringName("stats")).as_dictionary().get(StringName("str")).as_int(), 999);

    auto asc = make_class("KNIGHT_CLASS_NAME__WIZARD_CLASS_NAME");
    asc->ascended_from = {"KNIGHT_CLASS_NAME", "WIZARD_CLASS_NAME"};
    auto* a = add_hero(asc, "Asc", 7, Vector2(200, 100), nullptr, false);
    Dictionary ad = a->convert_to_dict();
    EXPECT_EQ(ad.get(StringName("ascended_class1")).stringify(), "");
    a->is_ascended = true;
    ad = a->convert_to_dict();
    EXPECT_EQ(ad.get(StringName("ascended_class1")).stringify(), "KNIGHT_CLASS_NAME");
    EXPECT_EQ(ad.get(StringName("ascended_class2")).stringify(), "WIZARD_CLASS_NAME");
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
    const int64_t before = gm->active_heroes;
    Hero* h = add_hero(knight, "K", 5, Vector2(100, 100));
    EXPECT_EQ(gm->active_heroes, before + 1);
    harness->advance_frames(2);
    harness->move_mouse(Vector2(101, 100));
    EXPECT_TRUE(h->moused_over);
    EXPECT_EQ(h->get_z_index(), h->default_z_index + 30);
    EXPECT_FLOAT_EQ(h->sprite_holder->get_modulate().r, 1.4f);
    harness->move_mouse(Vector2(300, 200));
    EXPECT_FALSE(h->moused_over);
    EXPECT_EQ(h->get_z_index(), h->default_z_index);
    EXPECT_EQ(h->sprite_holder->get_modulate(), h->base_modulate);
    h->leave_play();
    EXPECT_EQ(gm->active_heroes, before);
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
    harness->move_mouse(Vector2(200, 100));
    harness->press_mouse(Vector2(200, 100));
    harness->advance_seconds(0.25);
    ASSERT_TRUE(a->carried);
    EXPECT_FALSE(front0->occupied);
    EXPECT_FLOAT_EQ(b->scale_node->get_scale().x, 0.75f);
    EXPECT_FLOAT_EQ(b->get_modulate().a, 0.6f);
    harness->move_mouse(Vector2(160, 100));
    harness->move_mouse(Vector2(122, 101));
    harness->advance_frames(3);
    EXPECT_TRUE(a->is_snapped);
    EXPECT_EQ(back0->touches, 1);
    harness->release_mouse(Vector2(122, 101));
    harness->advance_seconds(1.0);
    EXPECT_FALSE(a->carried);
    EXPECT_TRUE(a->can_pick_up);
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
    EXPECT_FALSE(a->carried);
    a->can_pick_up = false;
    drag_hero(Vector2(200, 100), {Vector2(121, 101)});
    EXPECT_EQ(a->position_node, front0);
    EXPECT_EQ(clicks, 1);
}

// A moved hero takes its personal summon to the summon point paired with its new point.
TEST_F(DragTest, SummonFollowsToPairedPoint) {
    FakeSpawnPoint* s0 = add_point(0, 10, Vector2(240, 100));
    FakeSpawnPoint* s1 = add_point(1, 11, Vector2(160, 100));
    Hero* summon = add_hero(knight, "S", 5, Vector2(), s0, true, [&](Hero& h) { h.is_summon = true; });
    a->personal_summon = engine::WeakRef<Character>(summon);
    hooks.summon_point = s1;
    drag_hero(Vector2(200, 100), {Vector2(160, 100), Vector2(121, 101)});
    EXPECT_EQ(a->position_node, back0);
    EXPECT_EQ(summon->position_node, s1);
    EXPECT_EQ(summon->get_global_position(), s1->point_position());
    EXPECT_EQ(summon->row, 1);
    EXPECT_EQ(summon->point_id, 2);
    EXPECT_FALSE(s0->occupied);
    EXPECT_TRUE(s1->occupied);
    EXPECT_FALSE(summon->can_pick_up) << "a summon is never picked up";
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

} // namespace
} // namespace game::testing
