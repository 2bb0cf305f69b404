// The offer cards by themselves: cards away during a restock, slides cut short, free cards, fallback
// items, the adventure's free refreshes and its replacement of a taken buy-once item.
#include "resources/item_catalog.h"
#include "resources/keys/unit_keys.h"
#include "shop_test_support.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Drives hero and item cards in a tavern that sits in the running scene tree, moves time forward
// through the harness and compares what a card holds before and after. OfferCardsTest opens the
// tavern with open_tavern(), while AdventureTavernTest builds its own around a
// TavernAdventureState. An open tavern's cards slide, so a test either calls settle() to let the
// slide end or steps a fraction of a second to stop in the middle of it. A closed tavern's cards
// take their offers at once, with no waiting.
class OfferCardsTest : public ShopTest {};

TEST_F(OfferCardsTest, ACardAwayDuringARestockRollsOutOfSightWithTheKindAskedFor) {
    ASSERT_TRUE(open_tavern(false));
    PurchaseButton* card = tavern->buttons[3];
    // The card may already be away after the opening, so it is sent off only if it is still there.
    if (!card->went_away) card->go_away();
    // The fade out takes time; the card still counts as visible until it has ended.
    settle();
    ASSERT_FALSE(card->is_visible());
    const Dictionary before = card->character_dict;
    // The first flag asks for an evolved hero. As the card is hidden there is no slide to wait
    // for, and the new offer can be read on the next line.
    card->register_hero(tavern->hero_classes(), true, false);
    EXPECT_FALSE(card->is_visible()) << "rolled out of sight";
    EXPECT_NE(card->character_dict, before);
    EXPECT_TRUE(card->generate_evolved);
    // The default of false makes a record without the key fail here.
    EXPECT_TRUE(card->character_dict.get(StringName(keys::HAS_EVOLVED), false).as_bool());
    card->come_in();
    settle();
    EXPECT_TRUE(card->is_visible());
    // What the card would save must be the hero it shows after coming back.
    EXPECT_EQ(card->character_dict, card->to_dict().get("character_dict").as_dictionary());
}

TEST_F(OfferCardsTest, AHeroCardSentAwayMidSlideKeepsItsOfferUntilItHasFadedOut) {
    ASSERT_TRUE(open_tavern(false));
    PurchaseButton* card = tavern->buttons[2];
    ASSERT_TRUE(card->is_on_screen());
    card->register_hero(tavern->hero_classes());
    ASSERT_TRUE(card->is_sliding());
    // Stops a tenth of a second into the restock's slide, so that go_away() interrupts it before
    // it ends.
    harness->advance_seconds(0.1);
    card->go_away();
    // The restock's slide would have ended by now; the card's own fade out has not.
    harness->advance_seconds(0.2);
    ASSERT_TRUE(card->is_sliding());
    const Dictionary shown = card->character_dict;
    // Asks for an evolved hero while the card is still fading out. The request must have no
    // effect, or the player would see the offer change on a card that is leaving.
    card->register_hero(tavern->hero_classes(), true, false);
    EXPECT_EQ(card->character_dict, shown) << "mid-slide the card keeps what it shows";
    settle();
    EXPECT_FALSE(card->is_visible());
    EXPECT_FALSE(card->is_sliding());
    // The same call as before, now with the card hidden, takes effect: being out of sight is what
    // decides whether a restock rolls.
    card->register_hero(tavern->hero_classes(), true, false);
    EXPECT_NE(card->character_dict, shown) << "once gone, a restock is rolled out of sight";
    EXPECT_TRUE(card->character_dict.get(StringName(keys::HAS_EVOLVED), false).as_bool());
}

TEST_F(OfferCardsTest, AnItemCardSentAwayWhileSlidingHidesWithoutTakingItsItem) {
    ASSERT_TRUE(open_tavern(false));
    ItemPurchaseButton* card = tavern->item_buttons[0];
    ASSERT_TRUE(card->is_on_screen());
    const std::string shown = card->name_label->get_text();
    // The new item is not shown at once but during the slide, so sending the card away first
    // leaves the old name on the label.
    card->register_item(item("resources/items/endless/plate_armor"));
    ASSERT_TRUE(card->is_sliding());
    card->go_away();
    settle();
    EXPECT_FALSE(card->is_visible());
    EXPECT_TRUE(card->disabled);
    EXPECT_EQ(card->name_label->get_text(), shown) << "the card did not refresh";
    // Coming back in while bought keeps a card bought.
    card->register_item(item("resources/items/endless/fine_weapons"));
    // Enough coins that the purchase below does not fail for lack of money.
    gm->set_coin_balance(Variant(int64_t{100000}), true);
    card->come_in();
    card->purchase();
    // Leaves and returns without settling. The bought state has to survive both calls, or the card
    // could be bought a second time.
    card->go_away();
    card->come_in();
    EXPECT_TRUE(card->disabled);
    EXPECT_TRUE(card->purchased_visible());
}

TEST_F(OfferCardsTest, ACardGivenNoItemFallsBackOrHidesWhenEveryFallbackIsDisabled) {
    ASSERT_TRUE(open_tavern(false, true));
    ItemPurchaseButton* card = tavern->item_buttons[0];
    // An empty reference means there is no item to offer, and the card then picks from the
    // fallback list itself.
    card->register_item({});
    ASSERT_TRUE(card->current_item_resource);
    const std::vector<std::string> fallbacks = ItemCatalog::fallback_items();
    bool among = false;
    // Compares object addresses, which works because loading a path again gives the object that
    // the card already holds.
    for (const std::string& p : fallbacks)
        among = among || item(p).get() == card->current_item_resource.get();
    EXPECT_TRUE(among);
    // Items are disabled by item_name and not by path, so each fallback is loaded to learn its
    // name.
    for (const std::string& p : fallbacks)
        gm->setup().disabled_items.push_back(Variant(item(p)->item_name));
    card->register_item({});
    EXPECT_FALSE(card->is_visible());
    EXPECT_TRUE(card->disabled);
    // The card must also let go of the item it held, and not just hide it.
    EXPECT_FALSE(card->current_item_resource);
}

TEST_F(OfferCardsTest, AFreeHeroCardTakesOneSupplyPlaceAndJoinsTheParty) {
    ASSERT_TRUE(open_tavern(false, true));
    auto made = std::make_unique<PurchaseButton>(harness->tree().translations(), "FreeHero");
    // Both fields are set before register_hero(), which needs to know that the card is free when
    // it rolls the offer.
    made->free_hero = true;
    made->tavern_node = tavern;
    // The tree takes ownership and "made" is empty afterwards, so the test goes on with the plain
    // pointer that add_child() returns.
    PurchaseButton* card = harness->tree().get_root()->add_child(std::move(made));
    card->set_position(engine::Vector2(0, -300));
    card->register_hero(tavern->hero_classes());
    ASSERT_FALSE(card->character_dict.is_empty());
    EXPECT_FALSE(card->generate_evolved || card->generate_ascended)
        << "a free card is never special by chance";
    int picked = 0;
    card->hero_picked.connect(card, [&] { ++picked; });
    // With no coins at all, the purchase can succeed only if the card really costs nothing.
    gm->set_coin_balance(Variant(int64_t{0}), true);
    const int64_t party = gm->run().party_array.size(), supply = gm->resources().supply_current;
    card->purchase();
    // The second call must do nothing: one signal, one hero in the party and one place of supply
    // are expected for the two.
    card->purchase();
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(gm->run().party_array.size(), party + 1);
    EXPECT_EQ(gm->resources().supply_current, supply + 1);
    EXPECT_EQ(gm->resources().coins, 0);
    harness->advance_frames(2);
    EXPECT_TRUE(card->inspect_button->is_flat());
    EXPECT_EQ(card->inspect_button->get_text(), "Joined!");
}

TEST_F(OfferCardsTest, AHeroCardSaveRecordRoundTrips) {
    ASSERT_TRUE(open_tavern(false, true));
    PurchaseButton* card = tavern->buttons[0];
    const Dictionary record = card->to_dict();
    const Dictionary hero = card->character_dict;
    // Rolls another offer over the saved one; otherwise a load that did nothing would pass as
    // well.
    card->register_hero(tavern->hero_classes());
    card->load_from_dict(record, tavern->hero_classes());
    EXPECT_EQ(card->to_dict(), record);
    EXPECT_EQ(card->character_dict, hero);
    EXPECT_FALSE(card->showing_stats);
    // An empty record gives every default.
    card->load_from_dict(Dictionary(), tavern->hero_classes());
    EXPECT_EQ(card->price, 1);
    EXPECT_EQ(card->char_row, -1);
    EXPECT_FALSE(card->hired);
    EXPECT_TRUE(card->character_dict.is_empty());
}

class AdventureTavernTest : public ShopTest {
protected:
    // The game mode is set after the restart and before the tavern is made, and the adventure
    // state is handed over before the tavern enters the tree, so both are in place when it sets
    // itself up. One frame is enough, as no cards have been rolled.
    void SetUp() override {
        ShopTest::SetUp();
        gm->restart_game();
        gm->run().game_mode = GameManager::ADVENTURE;
        std::unique_ptr<engine::Node> made = registry.instantiate(Tavern::PATH);
        tavern = dynamic_cast<Tavern*>(made.get());
        ASSERT_NE(tavern, nullptr);
        tavern->set_adventure(&adventure);
        harness->tree().get_root()->add_child(std::move(made));
        harness->advance_frames(1);
    }
    // The manager may be null if the set-up failed early. The mode goes back to BATTLE before the
    // base class takes the game down.
    void TearDown() override {
        if (gm) gm->run().game_mode = GameManager::BATTLE;
        ShopTest::TearDown();
    }
    // The tavern is given the address of this object, so it must outlive the tavern's use of it; a
    // fixture member lasts until after TearDown().
    TavernAdventureState adventure;
};

TEST_F(AdventureTavernTest, RefreshesAreFreeAndLimitedAndTheStockIsSavedAndRestored) {
    // No timed restock in an adventure, and the set-up rolls nothing.
    EXPECT_TRUE(tavern->buttons[0]->character_dict.is_empty());
    tavern->refresh();
    settle();
    EXPECT_FALSE(tavern->buttons[0]->character_dict.is_empty());
    EXPECT_TRUE(tavern->restock_timer->is_stopped());
    EXPECT_TRUE(tavern->refresh_button->is_disabled());
    // Goes from no refreshes to one, which is what enables the button again.
    tavern->update_refreshes(1);
    EXPECT_EQ(adventure.refreshes, 1);
    EXPECT_FALSE(tavern->refresh_button->is_disabled());
    const int64_t coins = gm->resources().coins;
    // Calls the button's handler directly. It uses up the one refresh, taking the count from 1
    // back to 0, and the button is disabled again.
    tavern->_on_refresh_button_pressed();
    settle();
    EXPECT_EQ(adventure.refreshes, 0);
    EXPECT_EQ(gm->resources().coins, coins) << "a free refresh costs no coins";
    EXPECT_TRUE(tavern->refresh_button->is_disabled());

    // Every save carries the shop; the next refresh gives it back instead of rolling.
    adventure.saving_game.emit();
    ASSERT_FALSE(adventure.record.is_empty());
    const Dictionary shown = tavern->buttons[0]->character_dict;
    const std::string layout = tavern->current_shop_layout;
    // A refresh is needed for the press below, since the last one was spent.
    tavern->update_refreshes(1);
    tavern->_on_refresh_button_pressed();
    settle();
    tavern->refresh();
    EXPECT_EQ(tavern->buttons[0]->character_dict, shown);
    EXPECT_EQ(tavern->current_shop_layout, layout);
    EXPECT_TRUE(adventure.record.is_empty()) << "the record is used up";
}

TEST_F(AdventureTavernTest, ATakenBuyOnceItemIsReplacedOnTheShowingCardsByANonElementalItem) {
    tavern->refresh();
    settle();
    const engine::Ref<ItemResource> crystal = item("resources/items/endless/resonance_crystal");
    ItemPurchaseButton* card = tavern->item_buttons[0];
    card->register_item(crystal);
    // The crystal must have arrived on the card before it is removed, because the replacement
    // concerns cards that show it.
    settle();
    tavern->remove_item(crystal);
    settle();
    ASSERT_TRUE(card->current_item_resource);
    EXPECT_NE(card->current_item_resource.get(), crystal.get());
    const auto& elemental = tavern->elemental_item_list;
    // The replacement is looked up in the tavern's own elemental list, and not finding it there is
    // what makes it a valid one.
    EXPECT_EQ(std::find(elemental.begin(), elemental.end(), card->current_item_resource), elemental.end());
}

} // namespace
} // namespace game
