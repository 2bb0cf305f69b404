// The hero, item and character cards, pressed as a player would.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/variant.h"
#include "engine/testing/harness.h"
#include "engine/ui/control.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/selection_cards.h"

namespace game {
namespace {

using engine::Vector2;

// The point comes from the global rect, which is the space the clicks use: a control at (10, 20)
// sized 100 by 40 gives (60, 40).
Vector2 center(const engine::Control* c) {
    const engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
}

// Both names are fixed because the evolved-hero test compares the shown label with the synergy
// name and puts the class name in its dictionary; change them together.
engine::Ref<CharClass> hero_class(double charge_speed) {
    engine::Ref<CharClass> c(new CharClass());
    c->char_name = "TEST_CLASS_NAME";
    c->synergy_name = "TEST_SYNERGY_NAME";
    c->charge_speed = charge_speed;
    return c;
}

TEST(HeroSelectButton, SpeedBandsAndGradeLetters) {
    struct Case {
        double speed;
        const char* key;
    };
    // The speeds sit on both sides of the band edges, 0.29 against 0.3, 0.49 against 0.5 and 0.79
    // against 0.8, so an edge value belongs to the faster band.
    for (const Case& c :
         {Case{0.29, "Very Slow"}, Case{0.3, "Slow"}, Case{0.49, "Slow"}, Case{0.5, "Average"},
          Case{0.55, "Fast"}, Case{0.79, "Fast"}, Case{0.8, "Very Fast"}}) {
        EXPECT_EQ(HeroSelectButton::speed_key(c.speed), c.key) << c.speed;
    }
    engine::testing::Harness h;
    auto* card = h.set_scene_as(std::make_unique<HeroSelectButton>());
    card->unlock();
    card->show_hero(hero_class(0.5));
    // hero_class sets no grades, so the labels must show the letter of a default CharClass.
    for (LocalizedLabel* l : card->grade_labels)
        EXPECT_EQ(l->get_tr_key(), "C");
    EXPECT_EQ(card->spd_label->get_tr_key(), "Average");
}

TEST(HeroSelectButton, ALockedCardIgnoresItsBodySwapAndDetailsButtons) {
    engine::testing::Harness h;
    auto* card = h.set_scene_as(std::make_unique<HeroSelectButton>());
    card->show_hero(hero_class(0.5));
    h.advance_frames(1);
    // The lock has to be up before the clicks, or the zero counts below would say nothing about a
    // locked card.
    ASSERT_TRUE(card->is_lock_shown());
    int selected = 0, swaps = 0;
    card->selected.connect(card, [&](engine::Ref<CharClass>) { ++selected; });
    card->swap_requested.connect(card, [&](SelectionCard*) { ++swaps; });
    h.click(center(card));
    h.click(center(card->swap_button));
    h.click(center(card->details_button));
    EXPECT_FALSE(card->showing_stats);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(swaps, 0);
    // Unlocked, a press on a plain card turns it to its stats, and the swap button asks for a swap.
    card->unlock();
    h.click(center(card));
    EXPECT_TRUE(card->showing_stats);
    h.click(center(card->swap_button));
    EXPECT_EQ(swaps, 1);
}

TEST(HeroSelectButton, ASelectCardSelectsItsClassWhenItsStatsAreClosed) {
    engine::testing::Harness h;
    auto card_owned = std::make_unique<HeroSelectButton>();
    // Both flags are set while the test still owns the card, before it enters the tree.
    card_owned->is_select_card = true;
    card_owned->unlocked = true;
    auto* card = h.set_scene_as(std::move(card_owned));
    const engine::Ref<CharClass> c = hero_class(0.9);
    card->show_hero(c);
    engine::Ref<CharClass> got;
    card->selected.connect(card, [&](engine::Ref<CharClass> r) { got = r; });
    h.click(center(card));
    // Pointers are compared, so the signal must carry the very resource that was shown; an equal
    // copy would fail.
    EXPECT_EQ(got.get(), c.get());
}

TEST(CharacterCard, AnEvolvedHeroShowsItsSynergyNameAndAPressOpensItsSheet) {
    engine::testing::Harness h;
    auto owned = std::make_unique<CharacterCard>();
    owned->hero_resource = hero_class(0.5);
    owned->char_dict = engine::Dictionary{{keys::HERO_NAME, "Brenna"}, {keys::HERO_CLASS, "TEST_CLASS_NAME"},
                                          {keys::HAS_EVOLVED, true},   {keys::LEVEL, 7.6},
                                          {keys::CURRENT_EXP, 1500.0}, {keys::EXP_REQUIRED, 2000.0}};
    // Starts as true so that the later false can come from nothing but the call to sheet_scene.
    bool summoned = true;
    std::function<void()> retire;
    // This factory records the summoned flag, keeps the retire callback for the test to call by
    // hand, and names its control Sheet so that it can be found under the HUD.
    owned->sheet_scene = [&](const engine::Dictionary&, Character*, bool s, std::function<void()> r) {
        summoned = s;
        retire = std::move(r);
        return std::make_unique<engine::Control>("Sheet");
    };
    auto* hud = h.tree().get_root()->create_child<engine::Node>("Hud");
    owned->sheet_parent = engine::WeakRef<engine::Node>(hud);
    auto* card = h.set_scene_as(std::move(owned));
    h.advance_frames(1);
    EXPECT_EQ(card->class_label->get_tr_key(), "TEST_SYNERGY_NAME");
    EXPECT_EQ(card->name_label->get_tr_key(), "Brenna");
    // The level is saved as the double 7.6 and must be cut to 7; rounding would show 8.
    EXPECT_EQ(card->level_label->suffix, " 7");
    h.click(center(card));
    EXPECT_NE(hud->get_node_or_null("Sheet"), nullptr) << "the sheet opens in the HUD it was handed";
    EXPECT_FALSE(summoned);
    // Calling an empty std::function throws, so the test stops here if the card passed no
    // callback.
    ASSERT_TRUE(retire);
    EXPECT_FALSE(card->retire_box->is_visible());
    retire();
    EXPECT_TRUE(card->retire_box->is_visible());
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(ItemSelectButton, ALockedItemCardStaysShutAndAnUnlockedOneOpensItsDetails) {
    engine::testing::Harness h;
    auto* card = h.set_scene_as(std::make_unique<ItemSelectButton>());
    engine::Ref<ItemResource> item(new ItemResource());
    item->item_name = "Bomb";
    item->item_description = "BOOM";
    card->show_item(item);
    h.advance_frames(1);
    // The lock is raised by hand after the item is shown, so the first click meets a locked card
    // and the same click after unlock() gets through.
    card->lock_box->show();
    h.click(center(card->details_button));
    EXPECT_FALSE(card->showing_stats);
    card->unlock();
    h.click(center(card->details_button));
    EXPECT_TRUE(card->showing_stats);
    EXPECT_EQ(card->stat_item_details->get_tr_key(), "BOOM");
}

} // namespace
} // namespace game
