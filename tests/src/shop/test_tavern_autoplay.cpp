// Autoplay's purchases in a seeded battle: the priority list decides the order, and the exclusions,
// kinds, types and quantity limits filter; outside idle mode the switches buy at random; a refresh is
// taken when nothing suits and coins are plentiful.
#include "interfaces/item_manager_interface.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/stat_keys.h"
#include "scenes/characters/hero.h"
#include "shop_test_support.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Fixture for driving autoplay by hand: a running battle in idle mode with hero buying on and item
// buying off. Tests change single settings from there and fire the purchase handler themselves.
class TavernAutoplayTest : public ShopTest {
public:
    void SetUp() override {
        ShopTest::SetUp();
        // If the tavern does not open, the assertion leaves SetUp and GoogleTest skips the test
        // body, so nothing goes on to use a missing tavern.
        ASSERT_TRUE(open_tavern(true, true));
        gm->run().game_active = true;
        gm->run().idle_mode = true;
        // Each test starts from the default settings, so a key it does not set keeps its default.
        gm->setup().autoplay_settings = GameManager::default_autoplay_settings();
        set(keys::autoplay::AUTO_HERO, true);
        set(keys::autoplay::AUTO_ITEM, false);
        // Four cards on the board, none of them dear; no item on offer.
        tavern->buttons[3]->went_away = false;
        for (ItemPurchaseButton* c : tavern->item_buttons)
            c->went_away = true;
        // The balance covers any card offered at 10 but not the refresh price set next, so a tick
        // that finds nothing to buy cannot replace the board.
        gm->set_coin_balance(Variant(int64_t{100}), true);
        tavern->reroll_cost = 100000;
        // The ticks are the test's own.
        tavern->auto_purchase_timer->stop();
    }
    void set(std::string_view key, const Variant& value) {
        gm->setup().autoplay_settings.set(StringName(key), value);
    }
    // The order of the list is kept, and for the priority settings that order is the ranking.
    static Array names(std::initializer_list<const char*> list) {
        Array a;
        for (const char* n : list)
            a.push_back(Variant(n));
        return a;
    }
    // The card autoplay bought this tick (0 none, else its number).
    int64_t tick() {
        // The handler is called directly, so exactly one purchase round runs per call.
        tavern->_on_auto_purchase_timer_timeout();
        // The hired flags are read, not cleared. The result stands for this tick only while no
        // card was hired before it, and with several hired cards the lowest number is returned.
        for (size_t i = 0; i < tavern->buttons.size(); ++i)
            if (tavern->buttons[i]->hired) return static_cast<int64_t>(i) + 1;
        return 0;
    }
};

// One case of the priority pick: the board and the settings it arranges, and the card bought.
struct PickCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing. It
    // takes the base fixture, as PriorityPick is declared only after this struct.
    void (*arrange)(TavernAutoplayTest&);
    int64_t bought;
};

class PriorityPick : public TavernAutoplayTest, public testing::WithParamInterface<PickCase> {
public:
    // Every card costs 10, so price does not influence the pick unless a case raises it. Cases lay
    // out the board first and then alter single cards.
    void board(std::array<const char*, 4> classes, std::array<const char*, 4> types) {
        for (size_t i = 0; i < 4; ++i)
            offer(tavern->buttons[i], hero_class(classes[i]), types[i], 10);
    }
    void priority(std::initializer_list<const char*> list) {
        set(keys::autoplay::HERO_PRIORITY, names(list));
    }
    // Hands the tavern to the case lambdas, which are not members of the fixture.
    Tavern* shop() { return tavern; }
    // Puts real heroes into the battle for the quantity limits to count, then lets three simulated
    // seconds pass before the tick.
    void add_heroes(const char* cls, int count) {
        for (int i = 0; i < count; ++i)
            battle->director()->spawn_hero_from_dict(gm->heroes().create_hero(3.0, false, hero_class(cls)),
                                                     true);
        harness->advance_seconds(3.0);
    }
    using TavernAutoplayTest::names;
    using TavernAutoplayTest::set;
};

TEST_P(PriorityPick, BuysTheRightCard) {
    // The lambdas cast their argument down to PriorityPick, which is valid because the object
    // passed here is one.
    GetParam().arrange(*this);
    EXPECT_EQ(tick(), GetParam().bought) << GetParam().what;
}

const PickCase PICK_CASES[] = {
    {"the priority list beats the card order",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         // The bard hangs on card 1 and the knight on card 3, so a scan in card order would buy
         // card 1.
         p.board({"bard", "priest", "knight", "priest"}, {keys::DEF, keys::DEF, keys::DEF, keys::DEF});
         p.priority({"KNIGHT_CLASS_NAME", "BARD_CLASS_NAME"});
     },
     3},
    {"a reached quantity limit passes to the next name",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         p.add_heroes("knight", 2);
         p.board({"bard", "priest", "knight", "priest"}, {keys::DEF, keys::DEF, keys::DEF, keys::DEF});
         p.priority({"KNIGHT_CLASS_NAME", "BARD_CLASS_NAME"});
         // Two knights already stand in the battle, so the limit of 2 is reached: card 3 is passed
         // over and the bard on card 1 is next in the list.
         p.set(keys::autoplay::QUANTITY_LIMITS, Dictionary{{"KNIGHT_CLASS_NAME", int64_t{2}}});
     },
     1},
    {"a limit not yet reached still buys",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         // One knight against a limit of 2 leaves room for one more, so the first name in the list
         // still wins.
         p.add_heroes("knight", 1);
         p.board({"bard", "priest", "knight", "priest"}, {keys::DEF, keys::DEF, keys::DEF, keys::DEF});
         p.priority({"KNIGHT_CLASS_NAME", "BARD_CLASS_NAME"});
         p.set(keys::autoplay::QUANTITY_LIMITS, Dictionary{{"KNIGHT_CLASS_NAME", int64_t{2}}});
     },
     3},
    {"an ascended offer matches by either part, though the other is excluded",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         p.board({"priest", "priest", "priest", "bard"}, {keys::DEF, keys::DEF, keys::DEF, keys::STR});
         p.shop()->buttons[3]->generate_ascended = true;
         // The match goes by these names and not by the card's own class: bard is not in the
         // priority list, but one of the two names is. Excluding the other name does not rule the
         // card out.
         p.shop()->buttons[3]->hero_prio_names = {"KNIGHT_CLASS_NAME", "MONK_CLASS_NAME"};
         p.priority({"MONK_CLASS_NAME"});
         p.set(keys::autoplay::IDLE_DISABLED_HEROES, p.names({"KNIGHT_CLASS_NAME"}));
     },
     4},
    {"a synergy offer with synergy buying off is passed over for a later ordinary one",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         p.board({"knight", "priest", "knight", "priest"}, {keys::DEF, keys::DEF, keys::DEF, keys::DEF});
         // Card 1 matches the list first but counts as a synergy offer. The search must go on to
         // the knight on card 3 instead of stopping at the first match.
         p.shop()->buttons[0]->generate_evolved = true;
         p.priority({"KNIGHT_CLASS_NAME"});
         p.set(keys::autoplay::BUY_SYNERGY_HEROES, false);
     },
     3},
    {"an excluded class is never bought",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         p.board({"knight", "priest", "priest", "priest"}, {keys::DEF, keys::DEF, keys::DEF, keys::DEF});
         p.priority({"KNIGHT_CLASS_NAME"});
         // The class is both first in the priority list and excluded, and the exclusion wins. The
         // priests are not listed, so nothing replaces it.
         p.set(keys::autoplay::IDLE_DISABLED_HEROES, p.names({"KNIGHT_CLASS_NAME"}));
     },
     0},
    {"a switched-off type is passed over",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         // Both knights match the list and differ only in type. With STR switched off, the DEX
         // knight on card 3 is taken.
         p.board({"knight", "priest", "knight", "priest"}, {keys::STR, keys::DEF, keys::DEX, keys::DEF});
         p.priority({"KNIGHT_CLASS_NAME"});
         p.set(keys::autoplay::BUY_STR_HEROES, false);
     },
     3},
    {"a hero of no type is never bought",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         // In idle mode a card of type none is passed over even when its class is listed and the
         // coins suffice; outside idle mode such cards can be bought.
         p.board({"knight", "knight", "knight", "knight"}, {"none", "none", "none", "none"});
         p.priority({"KNIGHT_CLASS_NAME"});
     },
     0},
    {"an offer the coins do not cover is skipped",
     [](TavernAutoplayTest& t) {
         auto& p = static_cast<PriorityPick&>(t);
         p.board({"knight", "priest", "knight", "priest"}, {keys::DEF, keys::DEF, keys::DEF, keys::DEF});
         // With 100 coins in hand, the first knight at 1000 is out of reach and the second, still
         // at 10, is bought.
         p.shop()->buttons[0]->price = 1000;
         p.priority({"KNIGHT_CLASS_NAME"});
     },
     3},
};

// Each row becomes a test of its own with a fresh fixture, so hired cards, spawned heroes and
// settings do not carry over.
INSTANTIATE_TEST_SUITE_P(Cases, PriorityPick, testing::ValuesIn(PICK_CASES));

TEST_F(TavernAutoplayTest, ARefreshIsTakenOnlyWhenCoinsAreWellAboveTheDearestOffer) {
    struct Case {
        int64_t coins;
        int64_t highest;
        int64_t reroll;
        bool refreshed;
    };
    // Covering the dearest offer and the refresh together is not enough: in row two 300 + 450 =
    // 750 is below 1000 coins, yet no refresh is taken. At 400 the sum of 700 leaves enough.
    const Case cases[] = {{1000, 300, 400, true}, {1000, 300, 450, false}, {999999999, 999999, 999999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << " " << c.highest << " " << c.reroll);
        for (PurchaseButton* card : tavern->buttons) {
            offer(card, hero_class("knight"), keys::DEF, c.highest);
            // The rows share one tavern, so each card is put back on sale before the next row.
            card->hired = false;
        }
        set(keys::autoplay::HERO_PRIORITY, names({"NOBODY"}));
        tavern->reroll_cost = c.reroll;
        gm->set_coin_balance(Variant(c.coins), true);
        harness->advance_seconds(1.3);
        tavern->_on_auto_purchase_timer_timeout();
        // The priority list matches no card and item buying is off, so a changed balance can only
        // come from paying for a refresh.
        EXPECT_EQ(gm->resources().coins != c.coins, c.refreshed);
    }
}

TEST_F(TavernAutoplayTest, OutsideIdleModeEachTickBuysOneRandomItemAndOneRandomHero) {
    gm->run().idle_mode = false;
    set(keys::autoplay::AUTO_ITEM, true);
    gm->set_coin_balance(Variant(int64_t{100000}), true);
    const char* kinds[] = {"knight", "bard", "monk", "priest"};
    // No priority list is set and the cards have no type; outside idle mode neither stands in the
    // way of a purchase.
    for (size_t i = 0; i < 4; ++i)
        offer(tavern->buttons[i], hero_class(kinds[i]), "none", 50);
    const char* paths[] = {"resources/items/endless/fine_weapons", "resources/items/endless/plate_armor",
                           "resources/items/endless/boots_of_speed"};
    for (size_t i = 0; i < 3; ++i) {
        // SetUp took the item cards off the board, so they are put back before they receive an
        // item.
        tavern->item_buttons[i]->went_away = false;
        tavern->item_buttons[i]->show();
        tavern->item_buttons[i]->register_item(item(paths[i]));
    }
    harness->advance_seconds(0.1);
    const size_t items_before = battle->item_manager()->get_item_names().size();
    int64_t hired_before = 0;
    for (PurchaseButton* c : tavern->buttons)
        hired_before += c->hired ? 1 : 0;
    tavern->_on_auto_purchase_timer_timeout();
    int64_t hired = 0, items_bought = 0;
    for (PurchaseButton* c : tavern->buttons)
        hired += c->hired ? 1 : 0;
    for (ItemPurchaseButton* c : tavern->item_buttons)
        items_bought += c->purchased_visible() ? 1 : 0;
    // The choice is random, so the test checks how many cards were bought and not which ones.
    EXPECT_EQ(hired - hired_before, 1);
    EXPECT_EQ(items_bought, 1);
    EXPECT_EQ(battle->item_manager()->get_item_names().size() - items_before, 1u);
    EXPECT_EQ(battle->director()->heroes().size(), 1u);
}

TEST_F(TavernAutoplayTest, NothingIsBoughtOutsideABattleOrWithBothSwitchesOff) {
    offer(tavern->buttons[0], hero_class("knight"), keys::DEF, 10);
    set(keys::autoplay::HERO_PRIORITY, names({"KNIGHT_CLASS_NAME"}));
    gm->run().game_active = false;
    EXPECT_EQ(tick(), 0);
    gm->run().game_active = true;
    set(keys::autoplay::AUTO_HERO, false);
    EXPECT_EQ(tick(), 0);
    set(keys::autoplay::AUTO_HERO, true);
    // The same offer is bought once both conditions are restored, which shows that the two zeros
    // came from the switches and not from an unsuitable card.
    EXPECT_EQ(tick(), 1);
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(TavernAutoplayTest, ItemPrioritiesAndExclusionsPickTheItemCard) {
    set(keys::autoplay::AUTO_HERO, false);
    set(keys::autoplay::AUTO_ITEM, true);
    gm->set_coin_balance(Variant(int64_t{100000}), true);
    const char* paths[] = {"resources/items/endless/fine_weapons", "resources/items/endless/plate_armor",
                           "resources/items/endless/boots_of_speed"};
    struct Case {
        // An initializer_list does not own its elements. They live as long as the array here
        // because the rows are written directly in its declaration; a row built elsewhere and
        // copied in would be left dangling.
        std::initializer_list<const char*> priority;
        std::initializer_list<const char*> disabled;
        int64_t limit_of_plate;
        int bought; // item card number, 0 none
    };
    // Row two excludes the first choice, so the second one, card 1, is bought. Row three shows
    // that a limit of 0 means no limit: Plate Armor is still bought. In row four the only listed
    // item is not on offer.
    const Case cases[] = {{{"Boots of Speed", "Fine Weapons"}, {}, 5, 3},
                          {{"Boots of Speed", "Fine Weapons"}, {"Boots of Speed"}, 5, 1},
                          {{"Plate Armor"}, {}, 0, 2},
                          {{"Ring of Health"}, {}, 5, 0}};
    for (const Case& c : cases) {
        // The rows share one battle and the previous one may have used up a card, so all three are
        // offered anew.
        for (size_t i = 0; i < 3; ++i) {
            ItemPurchaseButton* card = tavern->item_buttons[i];
            card->went_away = false;
            card->show();
            card->register_item(item(paths[i]));
        }
        harness->advance_seconds(0.1);
        set(keys::autoplay::ITEM_PRIORITY, names(c.priority));
        set(keys::autoplay::IDLE_DISABLED_ITEMS, names(c.disabled));
        gm->setup().autoplay_settings.set(StringName(keys::autoplay::QUANTITY_LIMITS),
                                          Dictionary{{"Plate Armor", c.limit_of_plate}});
        // The handler is called directly instead of through tick(), which looks only at the hero
        // cards.
        tavern->_on_auto_purchase_timer_timeout();
        int bought = 0;
        for (size_t i = 0; i < 3; ++i)
            if (tavern->item_buttons[i]->purchased_visible()) bought = static_cast<int>(i) + 1;
        EXPECT_EQ(bought, c.bought) << *c.priority.begin();
    }
}

} // namespace
} // namespace game
