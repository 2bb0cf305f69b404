// The tavern as a player uses it, on the headless harness with the game's composition root: it opens
// from the scene registry over a running battle, a hired hero enters the battle, a bought item reaches
// the battle's item manager, and a purchase without the coins for it changes nothing.
#include <gtest/gtest.h>

#include "build_config.h"
#include "resources/keys/unit_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/random/global_rng.h"
#include "engine/ui/button.h"
#include "engine/ui/gui_manager.h"
#include "engine/ui/label.h"
#include "interfaces/item_manager_interface.h"
#include "resources/item_catalog.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/tavern.h"
#include "services/game_manager.h"

namespace game {
namespace {

class TavernScreenTest : public GameRootTest {
protected:
    // A battle through the composition root, and the tavern opened over it as the battle HUD opens it.
    void open_over_battle() {
        engine::TranslationServer::singleton().load_folder(
            engine::path::join(ROWGUARD_DATA_DIR, "translations"));
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        // A battle on a real map: on map -1 the developers' debug room lays its overlay over the field.
        gm->run().current_map = 1;
        ASSERT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(battle->director(), nullptr);
        std::unique_ptr<engine::Node> made = registry.instantiate(Tavern::PATH);
        ASSERT_NE(made, nullptr) << "the tavern is registered under its path";
        tavern = dynamic_cast<Tavern*>(made.get());
        ASSERT_NE(tavern, nullptr);
        tavern->set_battle(battle);
        auto* as_interface = dynamic_cast<TavernInterface*>(made.get());
        ASSERT_NE(as_interface, nullptr);
        harness->tree().get_root()->add_child(std::move(made));
        // The restock hands out its cards over frames and 0.2 s per item card, with their slides.
        harness->advance_seconds(2.5);
        ASSERT_FALSE(tavern->is_restocking());
    }
    static engine::Vector2 centre(const engine::Control* c) {
        const engine::Rect2 r = c->get_global_rect();
        return r.position + r.size * 0.5f;
    }
    PurchaseButton* shown_hero_card(int skip = 0) {
        for (PurchaseButton* card : tavern->buttons)
            if (!card->went_away && card->is_visible() && !card->character_dict.is_empty() && skip-- == 0)
                return card;
        return nullptr;
    }
    ItemPurchaseButton* shown_item_card() {
        for (ItemPurchaseButton* card : tavern->item_buttons)
            if (!card->went_away && card->is_visible() && !card->disabled && card->current_item_resource)
                return card;
        return nullptr;
    }
    bool battle_has_hero(const std::string& hero_name) const {
        for (const Hero* h : battle->director()->heroes())
            if (h->hero_name == hero_name) return true;
        return false;
    }

    void TearDown() override {
        GameRootTest::TearDown();
        engine::TranslationServer::singleton().clear();
    }

    BattleScene* battle = nullptr;
    Tavern* tavern = nullptr;
};

TEST_F(TavernScreenTest, OpensWithFiveOffersAndAHeadlessPicture) {
    open_over_battle();
    int shown = 0;
    for (PurchaseButton* card : tavern->buttons)
        shown += !card->went_away && card->is_visible() ? 1 : 0;
    for (ItemPurchaseButton* card : tavern->item_buttons)
        shown += !card->went_away && card->is_visible() ? 1 : 0;
    EXPECT_EQ(shown, 5) << tavern->current_shop_layout;
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/tavern_open.png");
}

TEST_F(TavernScreenTest, AHiredHeroEntersTheBattleAndIsPaidForOnce) {
    open_over_battle();
    PurchaseButton* card = shown_hero_card();
    ASSERT_NE(card, nullptr);
    gm->set_coin_balance(engine::Variant(card->price + 5), true);
    const int64_t supply = gm->resources().supply_current;
    const std::string name = card->character_dict.get(engine::StringName(keys::HERO_NAME)).as_string();
    harness->click(centre(card->hire_button));
    harness->advance_frames(2);
    EXPECT_TRUE(card->hired);
    EXPECT_TRUE(battle_has_hero(name)) << "the hired hero stands in the battle";
    EXPECT_EQ(gm->resources().coins, 5);
    EXPECT_EQ(gm->resources().supply_current, supply + 1);
    EXPECT_EQ(tavern->temp_purchased_heroes.size(), 1);
    // A second press on the bought card charges nothing.
    harness->click(centre(card->hire_button));
    card->purchase();
    EXPECT_EQ(gm->resources().coins, 5);
    EXPECT_EQ(battle->director()->heroes().size(), 1u);
}

TEST_F(TavernScreenTest, ABoughtItemReachesTheBattlesItemManager) {
    open_over_battle();
    ItemPurchaseButton* card = shown_item_card();
    ASSERT_NE(card, nullptr);
    gm->set_coin_balance(engine::Variant(card->price), true);
    const engine::Ref<ItemResource> item = card->current_item_resource;
    harness->click(centre(card->actual_purchase_button));
    harness->advance_frames(2);
    EXPECT_EQ(gm->resources().coins, 0);
    EXPECT_TRUE(card->disabled);
    EXPECT_TRUE(card->purchased_visible());
    if (item->consumable) {
        EXPECT_TRUE(gm->run().owned_consumables[static_cast<size_t>(ItemCatalog::consumable_slot(*item))]);
    } else {
        const std::vector<std::string> held = battle->item_manager()->get_item_names();
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held.front(), item->item_name);
    }
}

TEST_F(TavernScreenTest, APurchaseWithoutTheCoinsChangesNothing) {
    open_over_battle();
    PurchaseButton* hero_card = shown_hero_card();
    ItemPurchaseButton* item_card = shown_item_card();
    ASSERT_NE(hero_card, nullptr);
    ASSERT_NE(item_card, nullptr);
    gm->set_coin_balance(engine::Variant(std::min(hero_card->price, item_card->price) - 1), true);
    const int64_t coins = gm->resources().coins, supply = gm->resources().supply_current;
    harness->click(centre(hero_card->hire_button));
    harness->click(centre(item_card->actual_purchase_button));
    harness->advance_frames(2);
    EXPECT_EQ(gm->resources().coins, coins);
    EXPECT_EQ(gm->resources().supply_current, supply);
    EXPECT_FALSE(hero_card->hired);
    EXPECT_FALSE(item_card->disabled);
    EXPECT_TRUE(battle->director()->heroes().empty());
    EXPECT_TRUE(battle->item_manager()->get_item_names().empty());
}

// The cards shown in the tavern, left to right.
std::vector<OfferCard*> shown_row(Tavern& tavern) {
    std::vector<OfferCard*> row;
    for (PurchaseButton* card : tavern.buttons)
        if (!card->went_away && card->is_visible()) row.push_back(card);
    for (ItemPurchaseButton* card : tavern.item_buttons)
        if (!card->went_away && card->is_visible()) row.push_back(card);
    std::sort(row.begin(), row.end(), [](const OfferCard* l, const OfferCard* r) {
        return l->get_position().x < r->get_position().x;
    });
    return row;
}

// Two neighbouring cards hang from their pins: turned toward each other their lower corners cross,
// turned alike or apart they stand clear, though their upright bounding boxes overlap.
TEST_F(TavernScreenTest, NeighbouringCardsOverlapOnlyWhereTheirTurnedOutlinesCross) {
    open_over_battle();
    const std::vector<OfferCard*> row = shown_row(*tavern);
    ASSERT_GE(row.size(), 2u);
    OfferCard& left = *row[0];
    OfferCard& right = *row[1];
    struct Case {
        double left_degrees, right_degrees;
        bool overlap;
    };
    const Case cases[] = {
        {0, 0, false}, {-7, 7, true}, {-1, 2, true}, {7, 7, false}, {-7, -7, false}, {7, -7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left_degrees << " and " << c.right_degrees << " degrees");
        left.set_rotation(static_cast<float>(c.left_degrees * M_PI / 180.0));
        right.set_rotation(static_cast<float>(c.right_degrees * M_PI / 180.0));
        EXPECT_EQ(OfferCard::outlines_overlap(left.turned_outline(), right.turned_outline()), c.overlap);
        EXPECT_EQ(OfferCard::outlines_overlap(right.turned_outline(), left.turned_outline()), c.overlap);
        if (c.left_degrees == c.right_degrees && c.left_degrees != 0) {
            const engine::Rect2 upright(engine::Vector2(), left.get_size());
            EXPECT_TRUE(left.get_transform().xform(upright).intersects(right.get_transform().xform(upright)))
                << "the bounding boxes overlap; the cards do not";
        }
    }
}

// Restock after restock, each card keeps its own tilt unless that would turn its outline over its
// left neighbour's; no two neighbours ever overlap, and the cards still hang turned.
TEST_F(TavernScreenTest, RestockedCardsHangTurnedWithoutOverlappingTheirNeighbours) {
    engine::ScopedGlobalRng looks(20270102);
    open_over_battle();
    double largest_tilt = 0.0;
    for (int restock = 0; restock < 12; ++restock) {
        SCOPED_TRACE(restock);
        tavern->refresh();
        harness->advance_seconds(2.5);
        const std::vector<OfferCard*> row = shown_row(*tavern);
        ASSERT_EQ(row.size(), 5u);
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_FALSE(OfferCard::outlines_overlap(row[i - 1]->turned_outline(), row[i]->turned_outline()))
                << row[i - 1]->get_name() << " and " << row[i]->get_name() << " turned "
                << row[i - 1]->get_rotation() * 180.0 / M_PI << " and "
                << row[i]->get_rotation() * 180.0 / M_PI;
        for (const OfferCard* card : row)
            largest_tilt = std::max(largest_tilt, std::fabs(card->get_rotation() * 180.0 / M_PI));
    }
    EXPECT_GT(largest_tilt, 3.0) << "the cards still hang turned";
}

} // namespace
} // namespace game

namespace game {
namespace {

// The pointer rests on an offer with its tooltip up while the shop restocks: the tooltip never goes on
// telling the offer that left; what is shown under the pointer once the new cards are in is the
// tooltip of the card there now, with its new offer.
TEST_F(TavernScreenTest, AfterARestockTheTooltipUnderARestingPointerTellsTheNewOffer) {
    open_over_battle();
    engine::GuiManager& gui = engine::GuiManager::get(harness->tree());
    const auto tooltip_shown = [&]() -> std::string {
        const engine::Control* tip = gui.get_tooltip_control();
        const auto* label =
            tip != nullptr ? dynamic_cast<const engine::Label*>(tip->find_child("TooltipLabel")) : nullptr;
        return label != nullptr ? label->get_text() : std::string();
    };
    OfferCard* hero_card = shown_hero_card();
    OfferCard* item_card = shown_item_card();
    ASSERT_NE(hero_card, nullptr);
    ASSERT_NE(item_card, nullptr);
    for (OfferCard* card : {hero_card, item_card}) {
        SCOPED_TRACE(card->get_name());
        const engine::Vector2 at = card->get_global_rect().position + engine::Vector2(44, 60);
        harness->move_mouse(at);
        harness->advance_seconds(engine::GuiManager::TOOLTIP_DELAY + 0.3);
        const std::string before = card->purchase_button->get_tooltip_text();
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(tooltip_shown(), before);
        for (int restock = 0; restock < 6 && card->purchase_button->get_tooltip_text() == before; ++restock) {
            tavern->refresh();
            harness->advance_seconds(2.5);
        }
        ASSERT_NE(card->purchase_button->get_tooltip_text(), before) << "a restock brings another offer";
        engine::Control* under = gui.control_at(at);
        ASSERT_NE(under, nullptr);
        // The new cards hang at new tilts, so the pointer may now rest on a neighbour, which may even
        // offer the same item as before: what is told is whatever lies under the pointer now.
        if (under->get_tooltip_text() != before) {
            EXPECT_NE(tooltip_shown(), before) << "the offer that left is no longer told";
        }
        EXPECT_EQ(gui.get_hovered_control(), under);
        EXPECT_EQ(tooltip_shown(), under->get_tooltip_text());
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            (void)harness->save_png(std::string(out) + "/tavern_tooltip_after_restock_" + card->get_name() +
                                    ".png");
        harness->move_mouse(engine::Vector2(470, 262));
        harness->advance_frames(2);
    }
}

TEST_F(TavernScreenTest, PressingACardTurnsItToItsStatsAndBack) {
    open_over_battle();
    PurchaseButton* hero_card = shown_hero_card();
    ItemPurchaseButton* item_card = shown_item_card();
    ASSERT_NE(hero_card, nullptr);
    ASSERT_NE(item_card, nullptr);
    const engine::Vector2 hero_body = hero_card->get_global_rect().position + engine::Vector2(44, 60);
    harness->click(hero_body);
    EXPECT_TRUE(hero_card->showing_stats);
    EXPECT_TRUE(hero_card->stats_box->is_visible());
    EXPECT_FALSE(hero_card->preview_box->is_visible());
    harness->click(hero_body);
    EXPECT_FALSE(hero_card->showing_stats);
    // The item card's stats close by themselves after a while.
    harness->click(item_card->get_global_rect().position + engine::Vector2(44, 60));
    EXPECT_TRUE(item_card->showing_stats);
    harness->advance_seconds(ItemPurchaseButton::STATS_SECONDS + 0.1);
    EXPECT_FALSE(item_card->showing_stats);
    EXPECT_TRUE(item_card->preview_box->is_visible());
}

} // namespace
} // namespace game
