// The tavern's own rules in a running tree: restocks spread over frames, the countdown and its price
// drop, paid refreshes, game speed, the item pool, sales, refunds, the coupon, and the save record.
#include <set>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "interfaces/item_manager_interface.h"
#include "resources/item_catalog.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/audio_button.h"
#include "shop_test_support.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Runs the tavern shop in a live tree and checks how stock, prices, clocks, purchases and the save
// record change. Each test opens the shop with open_tavern() before it touches tavern, gm or
// battle, which the base fixture shares with it. Coins are set by hand, the action goes through a
// click or a direct call, and harness time then moves the timers and the card-by-card restock
// along. Results are read from the cards, the manager's run data and the signals sent. Tests that
// read battle open the shop with true as the first argument.
class TavernShopTest : public ShopTest {};

// Each card is compared with its content from before the press, and the first frame that shows a
// difference is noted. The hero check is strict: card i must change in exactly frame i.
TEST_F(TavernShopTest, ARestockHandsOutOneHeroCardAFrameAndOneItemCardEveryFifthOfASecond) {
    ASSERT_TRUE(open_tavern(false, true));
    std::vector<Dictionary> before_heroes;
    std::vector<engine::Ref<ItemResource>> before_items;
    for (PurchaseButton* c : tavern->buttons)
        before_heroes.push_back(c->character_dict);
    for (ItemPurchaseButton* c : tavern->item_buttons)
        before_items.push_back(c->current_item_resource);
    // Far more than the refresh costs, so the press can't be turned down for lack of coins.
    gm->set_coin_balance(Variant(int64_t{1000}), true);
    tavern->_on_refresh_button_pressed();
    std::vector<int> hero_frame(4, -1), item_frame(3, -1);
    // The cards are read before the frame is advanced, so frame 0 is the state straight after the
    // press and the first hero card must already be new by then. The bound of 120 frames, two
    // seconds, ends the loop even if the restock never finishes.
    for (int frame = 0; frame < 120 && tavern->is_restocking(); ++frame) {
        for (size_t i = 0; i < 4; ++i)
            if (hero_frame[i] < 0 && tavern->buttons[i]->character_dict != before_heroes[i])
                hero_frame[i] = frame;
        // Only the first change counts. A card that draws the same item again shows no difference
        // and keeps -1.
        for (size_t i = 0; i < 3; ++i)
            if (item_frame[i] < 0 && tavern->item_buttons[i]->current_item_resource != before_items[i])
                item_frame[i] = frame;
        harness->advance_frames(1);
    }
    EXPECT_FALSE(tavern->is_restocking());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(hero_frame[i], static_cast<int>(i)) << "hero card " << i + 1;
    // 0.2 s is 12 frames at 60 per second; the first item card follows the last hero card.
    for (size_t i = 1; i < 3; ++i) {
        // An item may be drawn twice in a row, which leaves -1 in item_frame, so a gap is measured
        // only between two cards whose change was seen.
        if (item_frame[i] >= 0 && item_frame[i - 1] >= 0) {
            EXPECT_GE(item_frame[i] - item_frame[i - 1], 12);
        }
    }
}

TEST_F(TavernShopTest, TheCountdownTicksEachSecondAndItsRestockLowersTheRefreshPrice) {
    ASSERT_TRUE(open_tavern(false, true));
    // Both values are set before the timer starts, so the run covers one whole countdown from a
    // known price.
    tavern->seconds_to_go = 60;
    tavern->reroll_cost = 73;
    tavern->restock_timer->start();
    std::vector<int64_t> ticks;
    tavern->new_time.connect(tavern, [&](int64_t t) { ticks.push_back(t); });
    // The extra 0.05 s leaves room for the 60th tick to land despite frame steps, and is too short
    // for a 61st.
    harness->advance_seconds(60.05);
    ASSERT_EQ(ticks.size(), 60u);
    // The signal counts the seconds gone by, from 1 to 60, while seconds_to_go holds those left.
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], static_cast<int64_t>(i) + 1);
    // The timed restock lowers the price, here from 73 to 54, whereas a paid refresh raises it.
    EXPECT_EQ(tavern->reroll_cost, 54);
    // The countdown has started over at 60 by the time the 60th tick has been handled.
    EXPECT_EQ(tavern->seconds_to_go, 60);
    EXPECT_TRUE(tavern->is_restocking()) << "the 60th second renews the stock";
}

// The countdown label is written again each second under the same key: it shows the seconds left
// with each tick, and the next language's words as soon as the language changes.
TEST_F(TavernShopTest, TheCountdownLabelShowsTheSecondsLeftWithEachTick) {
    ASSERT_TRUE(open_tavern(false, true));
    tavern->seconds_to_go = 60;
    tavern->restock_timer->start();
    harness->advance_frames(1);
    // Each step waits for its seconds and then compares the whole label text.
    struct Step {
        double seconds;
        const char* text;
    };
    // The waits add up: the label is read after 1, 2, 10 and 51 seconds, so the last text shows 60
    // - 51 = 9. The last two also cover the change from two digits to one.
    for (const Step& step : {Step{1.0, "New stock in 59s"}, Step{1.0, "New stock in 58s"},
                             Step{8.0, "New stock in 50s"}, Step{41.0, "New stock in 9s"}}) {
        harness->advance_seconds(step.seconds);
        EXPECT_EQ(tavern->timer_label->get_text(), step.text);
    }
    // The label keeps its key next to the shown text, which lets it be translated anew after the
    // locale changes.
    EXPECT_EQ(tavern->timer_label->get_tr_key(), "TAVERN_REFRESH");
    engine::TranslationServer::singleton().set_locale("de");
    // One more tick takes the count from 9 to 8, so the German text must carry the new number too
    // and not just a translation of the old line.
    harness->advance_seconds(1.0);
    EXPECT_EQ(tavern->timer_label->get_text(), "Neue Ware in 8s");
    // The locale lives in a process-wide singleton, so it is put back here for whatever runs next
    // in the same process.
    engine::TranslationServer::singleton().set_locale("en");
}

TEST_F(TavernShopTest, SpeedZeroStopsTheClocksAndOnlyTheHudResumesThem) {
    ASSERT_TRUE(open_tavern(false, true));
    std::vector<int64_t> ticks;
    tavern->new_time.connect(tavern, [&](int64_t t) { ticks.push_back(t); });
    // The signal is sent by hand with a speed index. This tests the shop's own reaction, without
    // the HUD that would normally follow up with pause_timer().
    gm->game_speed_changed.emit(0);
    harness->advance_seconds(3.0);
    EXPECT_TRUE(ticks.empty());
    // A listener that restarted the clocks on each non-zero speed would produce ticks in the next
    // three seconds.
    gm->game_speed_changed.emit(1);
    harness->advance_seconds(3.0);
    EXPECT_TRUE(ticks.empty()) << "a faster speed does not resume paused clocks";
    // This call is what ends the pause. The 2.05 s after it hold two full ticks at speed index 1,
    // with a little room for frame steps.
    tavern->pause_timer(false);
    harness->advance_seconds(2.05);
    EXPECT_EQ(ticks.size(), 2u);
    // At speed index 5 (five times) a second of the restock clock lasts a fifth of a second.
    gm->game_speed_changed.emit(5);
    // 0.2 and 0.6 have no exact binary form, so the wait times are compared within a small
    // tolerance.
    EXPECT_NEAR(tavern->restock_timer->get_wait_time(), 0.2, 1e-9);
    EXPECT_NEAR(tavern->auto_purchase_timer->get_wait_time(), 0.6, 1e-9);
}

TEST_F(TavernShopTest, APaidRefreshChargesTheListedPriceOnceAndLocksTheButtonBriefly) {
    ASSERT_TRUE(open_tavern(false));
    // 30 coins pay for two refreshes, 10 and then 15. The 5 left over are too few for the third,
    // which costs 22.
    gm->set_coin_balance(Variant(int64_t{30}), true);
    std::vector<int64_t> ticks;
    tavern->new_time.connect(tavern, [&](int64_t t) { ticks.push_back(t); });
    // The button's place is read once and reused, as every click in this test aims at its centre.
    const engine::Rect2 r = tavern->refresh_button->get_global_rect();
    harness->click(r.position + r.size * 0.5f);
    EXPECT_EQ(gm->resources().coins, 20);
    EXPECT_EQ(tavern->reroll_cost, 15);
    // Stops the test before front() is called on an empty vector, which would be undefined
    // behaviour.
    ASSERT_FALSE(ticks.empty());
    // A paid refresh announces itself with 0, while ticks of the clock start at 1. A listener can
    // tell the two apart by that.
    EXPECT_EQ(ticks.front(), 0);
    EXPECT_TRUE(tavern->refresh_button->is_disabled());
    harness->click(r.position + r.size * 0.5f);
    EXPECT_EQ(gm->resources().coins, 20) << "the locked button charges nothing";
    // Outlasts the short lock, so the next click reaches an enabled button and pays the raised
    // price: 20 - 15 = 5.
    harness->advance_seconds(1.3);
    EXPECT_FALSE(tavern->refresh_button->is_disabled());
    harness->click(r.position + r.size * 0.5f);
    EXPECT_EQ(gm->resources().coins, 5);
    EXPECT_EQ(tavern->reroll_cost, 22);
    // The lock has to be over here as well. Otherwise the next click would be ignored because of
    // the lock, and the test would say nothing about missing coins.
    harness->advance_seconds(1.3);
    harness->click(r.position + r.size * 0.5f);
    EXPECT_EQ(gm->resources().coins, 5) << "a refresh the player cannot pay does nothing";
    EXPECT_EQ(tavern->reroll_cost, 22);
}

TEST_F(TavernShopTest, AHeldConsumableIsNeverOfferedAndTheContractNeverIs) {
    ASSERT_TRUE(open_tavern(false, true));
    // Slot 0 of owned_consumables belongs to the Savior Potion, so the shop must treat that potion
    // as already held.
    gm->run().owned_consumables[0] = true;
    std::set<std::string> offered;
    // Offers are random, so a missing name only means something after many draws: 40 rounds with
    // three item cards give up to 120 samples.
    for (int i = 0; i < 40; ++i) {
        tavern->refresh();
        // 0.7 s is 42 frames, enough for the four hero cards and the item cards that follow 12
        // frames apart.
        harness->advance_seconds(0.7);
        for (ItemPurchaseButton* c : tavern->item_buttons)
            if (c->current_item_resource) offered.insert(c->current_item_resource->item_name);
    }
    EXPECT_EQ(offered.count("Savior Potion"), 0u);
    EXPECT_EQ(offered.count("Mercenary Contract"), 0u);
    // Shows that the draws were varied. Without it the two checks above would also pass on a shop
    // that offers nothing.
    EXPECT_GT(offered.size(), 10u);
}

TEST_F(TavernShopTest, AfterAHireTheNextStockCanBeHiredAgainAndMovingTheShopKeepsOneListener) {
    ASSERT_TRUE(open_tavern(true));
    PurchaseButton* card = tavern->buttons[0];
    // Enough for both hires and the refresh in between, whatever the cards cost.
    gm->set_coin_balance(Variant(int64_t{100000}), true);
    card->purchase();
    ASSERT_TRUE(card->hired);
    // The HUD moves itself (and the shop in it) to the root of the tree: out and in again.
    engine::Node* root = harness->tree().get_root();
    // remove_child() hands ownership to the unique_ptr and add_child() takes it back, so the raw
    // tavern pointer stays valid throughout. The shop leaves and enters the tree once more, which
    // is where a second set of connections could arise.
    std::unique_ptr<engine::Node> moved = root->remove_child(tavern);
    root->add_child(std::move(moved));
    std::vector<int64_t> ticks;
    // Connected only after the move, so this listener counts nothing from before it.
    tavern->new_time.connect(tavern, [&](int64_t t) { ticks.push_back(t); });
    tavern->_on_refresh_button_pressed();
    settle();
    EXPECT_FALSE(card->hired);
    EXPECT_FALSE(card->hire_button->is_disabled()) << "the new offer can be hired";
    // The three are the 0 of the refresh itself and two seconds that pass in settle(). If entering
    // the tree again had connected the clock twice, there would be more.
    EXPECT_EQ(ticks.size(), 3u) << "one new_time per refresh and second, not one per entry";
    // Counted just before the click, since the hero from the first hire is already in the battle.
    const int64_t heroes = static_cast<int64_t>(battle->director()->heroes().size());
    const engine::Rect2 r = card->hire_button->get_global_rect();
    // A real click on the button, unlike the direct purchase() above, so a button left disabled or
    // covered would fail here.
    harness->click(r.position + r.size * 0.5f);
    EXPECT_TRUE(card->hired);
    EXPECT_EQ(static_cast<int64_t>(battle->director()->heroes().size()), heroes + 1);
}

TEST_F(TavernShopTest, AHireThatFindsNoPlaceIsRefunded) {
    ASSERT_TRUE(open_tavern(true));
    CharacterManager* director = battle->director();
    // Hero front and back points are all marked as taken, so the director has nowhere to place a
    // new hero.
    for (auto* list : {&director->spawn_points().hero_front(), &director->spawn_points().hero_back()})
        for (SpawnNode* p : *list)
            p->occupied = true;
    PurchaseButton* card = tavern->buttons[0];
    // The price is covered with 10 to spare, so a failed hire can only come from the missing place
    // and not from the coins.
    gm->set_coin_balance(Variant(card->price + 10), true);
    // Coins and supply are both remembered, as a hire uses both and the refund must return both.
    const int64_t coins = gm->resources().coins, supply = gm->resources().supply_current;
    card->purchase();
    EXPECT_EQ(gm->resources().coins, coins);
    EXPECT_EQ(gm->resources().supply_current, supply);
    EXPECT_FALSE(card->hired);
    EXPECT_TRUE(director->heroes().empty());
    EXPECT_EQ(tavern->temp_purchased_heroes.size(), 0);
    // The statistic must not count a refunded hire. The default of 0.0 lets a key that was never
    // written pass as well.
    EXPECT_EQ(gm->progress().events.get("coins_spent", 0.0).as_float(), 0.0) << "nothing was spent";
}

TEST_F(TavernShopTest, WithoutABattleABoughtHeroJoinsThePartyList) {
    ASSERT_TRUE(open_tavern(false));
    // With no battle to spawn into, the shop works on hero records, and the hire ends up in the
    // run's party_array.
    EXPECT_TRUE(tavern->using_dicts);
    PurchaseButton* card = tavern->buttons[0];
    // Exactly the price, so the balance must end at zero.
    gm->set_coin_balance(Variant(card->price), true);
    const int64_t party = gm->run().party_array.size();
    card->purchase();
    EXPECT_TRUE(card->hired);
    EXPECT_EQ(gm->run().party_array.size(), party + 1);
    EXPECT_EQ(gm->resources().coins, 0);
}

TEST_F(TavernShopTest, TheCouponDoublesEverySecondPaidPurchaseOfANormalItem) {
    ASSERT_TRUE(open_tavern(true));
    // The tag switches the coupon on, and every_other_item being true means that the next normal
    // item is doubled.
    gm->progress().active_skill_tags.set(StringName("key_shop_coupon"), int64_t{1});
    gm->run().every_other_item = true;
    ItemManagerInterface* items = battle->item_manager();
    ItemPurchaseButton* card = tavern->item_buttons[0];
    // Puts the given item on the card, gives it half a second to settle and buys it. The balance
    // is set to one price each time, so a doubled copy has to come free of charge.
    const auto buy = [&](const char* path) {
        card->register_item(item(path));
        harness->advance_seconds(0.5);
        gm->set_coin_balance(Variant(card->price), true);
        card->purchase();
    };
    // Both expected values are totals after the purchase: all copies owned so far, and whether the
    // next normal item would be doubled.
    struct Step {
        const char* path;
        int64_t copies_after;
        bool every_other_after;
    };
    // The turn starts as true, so the first item adds two copies and the second adds one. The bomb
    // adds none, since consumables are kept apart from the item names, yet it uses up the turn.
    // The crystal does the same while adding one copy, and the last ring is doubled again: 6 + 2 =
    // 8.
    const Step steps[] = {
        {"resources/items/endless/fine_weapons", 2, false},
        {"resources/items/endless/cape_of_agility", 3, true},
        // A consumable or a buy-once item in between flips the turn too.
        {"resources/items/consumables/bomb", 3, false},
        {"resources/items/endless/plate_armor", 4, true},
        {"resources/items/endless/resonance_crystal", 5, false},
        {"resources/items/endless/ring_of_health", 6, true},
        {"resources/items/endless/ring_of_defense", 8, false},
    };
    for (const Step& s : steps) {
        buy(s.path);
        EXPECT_EQ(static_cast<int64_t>(items->get_item_names().size()), s.copies_after) << s.path;
        EXPECT_EQ(gm->run().every_other_item, s.every_other_after) << s.path;
        for (ItemPurchaseButton* other : tavern->item_buttons) {
            // Only visible cards with a normal item can carry the mark. The card just bought is
            // left out because it no longer offers anything.
            if (other != card && other->current_item_resource && !other->current_item_resource->buy_once &&
                !other->current_item_resource->consumable && other->is_visible()) {
                EXPECT_EQ(other->coupon_label->is_visible(), s.every_other_after)
                    << "every mark follows the turn";
            }
        }
    }
    // The bomb went into slot 1 of the consumables, which is why it never appeared in the copy
    // count.
    EXPECT_TRUE(gm->run().owned_consumables[1]);
}

TEST_F(TavernShopTest, AFreePickGivesOneCopyAndLeavesTheCouponTurnAlone) {
    ASSERT_TRUE(open_tavern(true));
    gm->progress().active_skill_tags.set(StringName("key_shop_coupon"), int64_t{1});
    // The coupon is on and its turn is due, so a paid purchase would be doubled here. A free pick
    // must neither use that nor change it.
    gm->run().every_other_item = true;
    auto free_card = std::make_unique<ItemPurchaseButton>(harness->tree().translations(), "FreeCard");
    free_card->free_item = true;
    // The card stands outside the shop's own item_buttons, so it has to be told which tavern it
    // belongs to, and this is done before it enters the tree.
    free_card->tavern_node = tavern;
    ItemPurchaseButton* card = harness->tree().get_root()->add_child(std::move(free_card));
    card->register_item(item("resources/items/endless/fine_weapons"));
    card->fall_in();
    int picked = 0;
    card->item_picked.connect(card, [&] { ++picked; });
    // With no coins at all, the pick can only succeed if nothing is charged.
    gm->set_coin_balance(Variant(int64_t{0}), true);
    // Called twice on purpose: the second call must have no effect, so one signal and one copy are
    // expected.
    card->purchase();
    card->purchase();
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(battle->item_manager()->get_item_names().size(), 1u);
    EXPECT_TRUE(gm->run().every_other_item);
    EXPECT_EQ(gm->resources().coins, 0);
}

TEST_F(TavernShopTest, ABuyOnceItemLeavesTheShopsListsAndItsCardStaysBought) {
    ASSERT_TRUE(open_tavern(true));
    const engine::Ref<ItemResource> crystal = item("resources/items/endless/resonance_crystal");
    // Checks the catalogue entry first, since the rest of the test only makes sense for an item
    // that can be bought once.
    ASSERT_TRUE(crystal && crystal->buy_once);
    ItemPurchaseButton* card = tavern->item_buttons[0];
    card->register_item(crystal);
    harness->advance_seconds(0.5);
    gm->set_coin_balance(Variant(card->price), true);
    card->purchase();
    // Read after the purchase. The crystal must be gone from the list that later offers are drawn
    // from, while the card goes on holding its own reference to it.
    const auto& list = tavern->endless_item_list;
    EXPECT_EQ(std::find(list.begin(), list.end(), crystal), list.end());
    EXPECT_EQ(card->current_item_resource.get(), crystal.get());
    EXPECT_TRUE(card->purchased_visible());
    EXPECT_TRUE(card->disabled);
}

TEST_F(TavernShopTest, TheSaveRecordRestoresTheSameShopAndIsUsedUpOnce) {
    ASSERT_TRUE(open_tavern(true));
    tavern->reroll_cost = 33;
    tavern->seconds_to_go = 17;
    PurchaseButton* hero_card = nullptr;
    // There is no break, so the last card still on show is taken. A card that went away can't be
    // bought.
    for (PurchaseButton* c : tavern->buttons)
        if (!c->went_away) hero_card = c;
    ASSERT_NE(hero_card, nullptr);
    gm->set_coin_balance(Variant(hero_card->price), true);
    hero_card->purchase();
    ASSERT_TRUE(hero_card->hired);
    // An elemental item on show comes back as itself.
    tavern->item_buttons[0]->register_item(item("resources/items/elemental/oil_flask"));
    harness->advance_seconds(0.5);
    // Set again because the half second before may have let the restock clock tick, and the record
    // must hold exactly 17.
    tavern->seconds_to_go = 17;
    const Dictionary saved = tavern->to_dict();
    const std::string layout = tavern->current_shop_layout;
    // One record per card is taken before the stock changes, to compare with the restored cards
    // field by field.
    std::vector<Dictionary> hero_records, item_records;
    for (PurchaseButton* c : tavern->buttons)
        hero_records.push_back(c->to_dict());
    for (ItemPurchaseButton* c : tavern->item_buttons)
        item_records.push_back(c->to_dict());

    // A full paid restock replaces cards, price and countdown, so that the checks below can't pass
    // on values that were simply left in place.
    gm->set_coin_balance(Variant(int64_t{1000}), true);
    tavern->_on_refresh_button_pressed();
    settle();
    // The record is restored by the next refresh, and then used up.
    ASSERT_TRUE(tavern->load_from_dict(saved));
    EXPECT_EQ(tavern->current_shop_layout, layout);
    EXPECT_EQ(tavern->reroll_cost, 33);
    EXPECT_EQ(tavern->seconds_to_go, 17);
    // The hire made before saving is remembered, although the refresh in between brought new
    // stock.
    EXPECT_EQ(tavern->temp_purchased_heroes.size(), 1);
    for (size_t i = 0; i < tavern->buttons.size(); ++i) {
        // The restored card is written out through the same to_dict(), so both sides of each
        // comparison have the same form.
        const Dictionary now = tavern->buttons[i]->to_dict();
        EXPECT_EQ(now.get("character_dict").as_dictionary().get(StringName(keys::HERO_NAME)),
                  hero_records[i].get("character_dict").as_dictionary().get(StringName(keys::HERO_NAME)));
        EXPECT_EQ(now.get("hired"), hero_records[i].get("hired"));
        EXPECT_EQ(now.get("went_away"), hero_records[i].get("went_away"));
        EXPECT_EQ(now.get("price"), hero_records[i].get("price"));
    }
    for (size_t i = 0; i < tavern->item_buttons.size(); ++i) {
        const Dictionary now = tavern->item_buttons[i]->to_dict();
        EXPECT_EQ(now.get("item_name"), item_records[i].get("item_name")) << i;
        EXPECT_EQ(now.get("went_away"), item_records[i].get("went_away")) << i;
        EXPECT_EQ(now.get("purchased_visible"), item_records[i].get("purchased_visible")) << i;
    }
    EXPECT_TRUE(hero_card->hire_button->is_disabled()) << "a bought card comes back bought";
    // Outside an adventure the timed restock keeps running after a restore.
    EXPECT_FALSE(tavern->restock_timer->is_stopped());
    EXPECT_TRUE(tavern->refresh_cost_golder->is_visible());

    // Kept in the adventure's slot, the record serves one refresh only.
    tavern->to_dict();
    // Without an argument the record comes from the slot that to_dict() has just filled. The first
    // call takes it out, so the second finds nothing and returns false.
    EXPECT_TRUE(tavern->load_from_dict());
    EXPECT_FALSE(tavern->load_from_dict());
}

TEST_F(TavernShopTest, ADamagedSaveRecordFallsBackToDefaults) {
    ASSERT_TRUE(open_tavern(false, true));
    // Each entry is broken in its own way: text in place of a number, a negative time, an unknown
    // layout, lists with entries of the wrong type, and text in place of a list.
    const Dictionary damaged{
        {"reroll_cost", "many"},
        {"seconds_to_go", int64_t{-40}},
        {"current_shop_layout", "sideways"},
        {"temp_purchased_heroes", engine::Array{int64_t{3}, "x"}},
        {"hero_buttons", engine::Array{int64_t{1}, Dictionary{{"price", "free"}, {"hired", "yes"}}}},
        {"item_buttons", "none"}};
    // A damaged record is still accepted. Bad fields are replaced one by one instead of the whole
    // record being refused.
    ASSERT_TRUE(tavern->load_from_dict(damaged));
    EXPECT_EQ(tavern->reroll_cost, Tavern::START_REROLL_COST);
    // The time is a valid number, so it is raised from -40 to the lowest allowed value, 1, rather
    // than reset to a full countdown.
    EXPECT_EQ(tavern->seconds_to_go, 1);
    EXPECT_EQ(tavern->current_shop_layout, "default");
    EXPECT_EQ(tavern->temp_purchased_heroes.size(), 0);
    // The second list entry is the one that is a dictionary, so it belongs to buttons[1]. Its
    // price "free" becomes 1 and its hired "yes" counts as false.
    EXPECT_EQ(tavern->buttons[1]->price, 1);
    EXPECT_FALSE(tavern->buttons[1]->hired);
}

TEST_F(TavernShopTest, ABoughtItemCardRestoresCoveredDisabledAndRepriced) {
    ASSERT_TRUE(open_tavern(true));
    ItemPurchaseButton* card = tavern->item_buttons[0];
    card->register_item(item("resources/items/endless/fine_weapons"));
    harness->advance_seconds(0.5);
    gm->set_coin_balance(Variant(card->price), true);
    card->purchase();
    Dictionary record = card->to_dict();
    // Two fields are changed to values that must not come back: the price is worked out anew, and
    // the stats side is closed after a restore.
    record.set("price", int64_t{999});
    record.set("showing_stats", true);
    // Another item goes onto the card first, so the name check proves that the record brought Fine
    // Weapons back.
    card->register_item(item("resources/items/endless/plate_armor"));
    harness->advance_seconds(0.5);
    card->load_from_dict(record, tavern->item_list, tavern->endless_item_list);
    EXPECT_EQ(card->current_item_resource->item_name, "Fine Weapons");
    EXPECT_TRUE(card->purchased_visible());
    EXPECT_TRUE(card->disabled);
    EXPECT_FALSE(card->showing_stats);
    // The expected price comes from the game's own formula at the party's current level, so the
    // 999 in the record has no say.
    EXPECT_EQ(card->price, ItemPurchaseButton::price_of(100, gm->get_party_average_level(), 1, 0.0));
}

TEST_F(TavernShopTest, AFewerThanThreeClassListIsPaddedAndTheTurretIsNeverOffered) {
    ASSERT_TRUE(open_tavern(false, true));
    // Two classes are below the minimum of three, so the list is filled up to seven.
    tavern->update_hero_classes({hero_class("knight"), hero_class("bard")});
    EXPECT_EQ(tavern->hero_classes().size(), 7u);
    // The turret is dropped first, which leaves exactly three classes. That is enough, so nothing
    // is added.
    tavern->update_hero_classes({hero_class("knight"), hero_class("element_update_heroes/turret"),
                                 hero_class("bard"), hero_class("monk")});
    EXPECT_EQ(tavern->hero_classes().size(), 3u);
    // The ban stays in the setup for both calls below. Without the last argument the knight drops
    // out, and the two classes left trigger the padding.
    gm->setup().disabled_heroes.push_back(Variant("KNIGHT_CLASS_NAME"));
    tavern->update_hero_classes({hero_class("knight"), hero_class("bard"), hero_class("monk")});
    EXPECT_EQ(tavern->hero_classes().size(), 7u) << "a banned class drops out and the list is padded";
    tavern->update_hero_classes({hero_class("knight"), hero_class("bard"), hero_class("monk")}, true);
    EXPECT_EQ(tavern->hero_classes().size(), 3u) << "a restricted list keeps its banned classes";
}

} // namespace
} // namespace game
