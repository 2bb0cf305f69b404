// The node map's windows in the game built through its composition root: an event node opens one of
// the game's events, whose dice check is settled against its difficulty with the party's helpers and
// whose changes are made when it closes; a shop node opens one of the game's shops, which sells an
// item for coins into the run that the next battle fights with.
#include "node_map_test_support.h"
#include "resources/keys/unit_keys.h"

#include <algorithm>

#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/item_manager_interface.h"
#include "resources/record_loader.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/dice_outcome.h"
#include "scenes/objects/event_dice_tray.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/offer_card.h"
#include "scenes/screens/event_window.h"
#include "scenes/screens/shop_window.h"

namespace game {
namespace {

// The changes an outcome title of the dialogue makes, in order.
std::vector<std::pair<std::string, int64_t>> changes_of(const Dialogue& d, const std::string& title) {
    // Stands in for the event window as the dialogue's host, so a test can replay an outcome title
    // and take the expected changes from the dialogue itself instead of from the window it checks.
    // Nothing is applied to the run here.
    struct Recorder : DialogueHost {
        std::vector<std::pair<std::string, int64_t>> changes;
        void add_option(int64_t, const std::string&, const std::string&, const std::vector<std::string>&,
                        int64_t) override {}
        // The one callback that leaves a trace. The amount is kept as the dialogue gives it; a
        // loss is told by its type, such as lose_rations, and the caller subtracts it.
        void consequence(const std::string& type, int64_t amount) override {
            changes.emplace_back(type, amount);
        }
        // Answers yes whoever is in the party, so the recorded list does not depend on the run's
        // heroes.
        bool has_party_members(const std::vector<std::string>&) override { return true; }
    } recorder;
    d.next_line(title, recorder);
    return recorder.changes;
}

// Adds the two steps the window tests share to the map fixture: entering a first node as a chosen
// type, and clicking through an event's lines up to its choice.
class NodeMapWindowsTest : public NodeMapGameTest {
protected:
    // Enters the first node of the chart as the given type; the window it opened, or null.
    AdventureWindow* enter_as(GameMap* m, int64_t type) {
        // Must be set before the node is entered: row 0 holds battles, so without it the party
        // would leave for a battle and no window would open.
        m->debug = type;
        press_icon(m, available_icon(m, 0));
        press_enter(m);
        // The result is not looked at: if no window opens in time, the null returned below fails
        // the caller's cast check.
        wait_for([m] { return m->open_window() != nullptr; }, GameMap::TRAVEL_TIME + 1.0);
        harness->advance_frames(2);
        return m->open_window();
    }
    // Clicks until the dialogue has shown its options.
    void read_on(EventWindow* w) {
        // Gives up after 40 clicks, 8 seconds of game time, so a dialogue that never offers a
        // choice cannot hang the test. The caller has to check that buttons is filled.
        for (int i = 0; i < 40 && w->buttons.empty(); ++i) {
            harness->click(engine::Vector2(120, 200));
            harness->advance_seconds(0.2);
        }
    }
};

TEST_F(NodeMapWindowsTest, AnEventSettlesItsDiceCheckWithHelpersAndMakesItsChangesWhenItCloses) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    // With 100 coins in the purse, a lose_gold outcome has something to take.
    gm->set_coin_balance(engine::Variant(int64_t{100}), true);
    auto* w = dynamic_cast<EventWindow*>(enter_as(m, MapNode::EVENT));
    ASSERT_NE(w, nullptr) << "an event node opens an event window";
    ASSERT_TRUE(w->dialogue_resource);
    const auto& events = m->collaborators().event_list;
    EXPECT_NE(std::find(events.begin(), events.end(), w->dialogue_resource), events.end())
        << "one of the game's events";
    EXPECT_EQ(w->title()->get_text(), Dialogue::display_name(w->dialogue_resource->resource_path()));
    EXPECT_TRUE(w->event_texture) << "its picture";
    EXPECT_FALSE(m->camera_unlocked);
    ASSERT_FALSE(w->dialogue_boxes().empty());
    keep_picture("node_map_event");
    read_on(w);
    ASSERT_FALSE(w->buttons.empty()) << "the dialogue ends in a choice";
    keep_picture("node_map_event_choice");
    EXPECT_GE(w->dialogue_boxes().size(), 2u) << "each line in a box of its own";
    // The first dice roll offered.
    int64_t number = -1;
    // The test on number keeps the first match. It stays -1 when no option is a dice roll, and the
    // assertion after the loop stops the test.
    for (const auto& [n, option] : w->options)
        if (option.type == "dice_roll" && number < 0) number = n;
    ASSERT_GE(number, 1) << "every event of the game offers a dice roll";
    // A copy, since its minimum and helpers are still needed after the click, whatever the window
    // does with its options by then.
    const EventWindow::Option option = w->options.at(number);
    int64_t helpers = 0;
    // Counts heroes, not classes: two heroes of the same listed class add 2 to the roll.
    for (const engine::Variant& hero : gm->run().party_array)
        if (std::find(option.helpers.begin(), option.helpers.end(),
                      hero.as_dictionary().get(keys::HERO_CLASS).as_string()) != option.helpers.end())
            ++helpers;
    int64_t roll = -1;
    // Connected before the option is clicked, so the result cannot be missed; -1 means that no
    // dice have come to rest yet.
    w->dice_tray()->dice_result.connect([&roll](int64_t r) { roll = r; });
    // Taken before the choice: the same values prove first that nothing changed early, then serve
    // as the start of the expected totals.
    const int64_t rations = gm->run().rations, fatigue = gm->run().fatigue, coins = gm->resources().coins;
    // The buttons stand in the order of the options, so the index is the option's position and not
    // its number: option 2 of 1, 2 and 3 is buttons[1].
    click(w->buttons[size_t(std::distance(w->options.begin(), w->options.find(number)))]);
    for (AudioButton* b : w->buttons)
        EXPECT_TRUE(b->is_disabled()) << "one choice decides the event";
    ASSERT_TRUE(wait_for([&roll] { return roll >= 0; }, 20.0)) << "the dice come to rest";
    // The signal carries the bare roll; the helpers are added only in the outcome's total.
    EXPECT_GE(roll, 2);
    EXPECT_LE(roll, 12);
    ASSERT_TRUE(wait_for([w] { return w->event_finished; }, 20.0));
    ASSERT_NE(w->outcome(), nullptr);
    // Reaching the minimum is enough: against 8, a roll of 6 with two helpers succeeds and a roll
    // of 5 with two fails.
    const bool success = roll + helpers >= option.minimum;
    EXPECT_EQ(w->outcome()->total(), roll + helpers);
    EXPECT_EQ(w->outcome()->succeeded(), success);
    EXPECT_EQ(w->outcome()->modifier_rows().size(), size_t(helpers));
    EXPECT_EQ(w->outcome()->compact_total()->get_text(), std::to_string(roll));
    ASSERT_NE(w->continue_button(), nullptr);
    keep_picture("node_map_event_outcome");
    // Nothing has changed yet: the changes wait for the window to close.
    EXPECT_EQ(gm->run().rations, rations);
    EXPECT_EQ(gm->run().fatigue, fatigue);
    EXPECT_EQ(gm->resources().coins, coins);
    // The dialogue names its outcomes by option and result, for example option_2_failed.
    const std::string title = "option_" + std::to_string(number) + (success ? "_success" : "_failed");
    const auto changes = changes_of(*w->dialogue_resource, title);
    int64_t rations_after = rations, fatigue_after = fatigue, coins_after = coins;
    // Applied one by one in the dialogue's order, because losses stop at 0 and the order can
    // matter: from 2 rations, losing 5 and then gaining 3 leaves 3, while gaining first leaves 0.
    for (const auto& [type, amount] : changes) {
        if (type == "add_rations") rations_after += amount;
        if (type == "lose_rations") rations_after = std::max<int64_t>(0, rations_after - amount);
        if (type == "add_fatigue") fatigue_after += amount;
        if (type == "lose_fatigue") fatigue_after = std::max<int64_t>(0, fatigue_after - amount);
        if (type == "add_gold") coins_after += amount;
        // Takes no more than the purse holds: losing 150 from 100 coins leaves 0.
        if (type == "lose_gold") coins_after -= std::min(coins_after, amount);
    }
    click(w->continue_button());
    ASSERT_TRUE(wait_until_settled(m));
    // Gives the counters time to finish counting, as their texts are compared with the final
    // totals below.
    harness->advance_seconds(3.0);
    EXPECT_EQ(m->open_window(), nullptr) << "the window is gone";
    EXPECT_EQ(gm->run().rations, rations_after);
    EXPECT_EQ(gm->run().fatigue, fatigue_after);
    EXPECT_EQ(gm->resources().coins, coins_after);
    EXPECT_EQ(m->rations_counter()->get_text(), std::to_string(rations_after));
    EXPECT_EQ(m->fatigue_counter()->get_text(), std::to_string(fatigue_after));
    EXPECT_EQ(m->rows_passed, 1) << "the event node is finished";
    EXPECT_TRUE(m->camera_unlocked);
}

TEST_F(NodeMapWindowsTest, AShopSellsAnItemThatTheNextBattleFightsWith) {
    GameMap* m = open_map();
    ASSERT_NE(m, nullptr);
    // A set purse, so the balance after the sale can be checked exactly.
    gm->set_coin_balance(engine::Variant(int64_t{5000}), true);
    auto* w = dynamic_cast<ShopWindow*>(enter_as(m, MapNode::SHOP));
    ASSERT_NE(w, nullptr) << "a shop node opens a shop window";
    ASSERT_NE(w->current_shop, nullptr);
    // A reference into the window's own shop, so it is read only until the leave button is
    // clicked.
    const ItemShop& shop = *w->current_shop->shop;
    EXPECT_EQ(w->title()->get_text(), shop.shop_name) << "the name as written";
    // The speech is compared by translation key, unlike the title, so the check holds in any
    // language.
    EXPECT_EQ(w->speech()->get_tr_key(), shop.intro_text);
    ASSERT_EQ(w->item_buttons.size(), 3u);
    for (ItemPurchaseButton* card : w->item_buttons) {
        ASSERT_TRUE(card->current_item_resource);
        const auto& stock = w->current_shop->items;
        EXPECT_NE(std::find(stock.begin(), stock.end(), card->current_item_resource), stock.end());
    }
    harness->advance_seconds(OfferCard::SLIDE_SECONDS + 0.2);
    keep_picture("node_map_shop");
    // Buy the first offer that is no consumable.
    ItemPurchaseButton* card = nullptr;
    for (ItemPurchaseButton* c : w->item_buttons)
        if (!c->current_item_resource->consumable && card == nullptr) card = c;
    ASSERT_NE(card, nullptr);
    // Price and name are read before the click, so the checks do not rest on what the card shows
    // once it is sold.
    const int64_t price = card->price;
    const std::string item = card->current_item_resource->item_name;
    click(card->actual_purchase_button);
    EXPECT_EQ(gm->resources().coins, 5000 - price);
    const std::vector<std::string> run_items = state()->item_array();
    EXPECT_NE(std::find(run_items.begin(), run_items.end(), item), run_items.end()) << "the run holds it";
    EXPECT_EQ(w->speech()->get_tr_key(), shop.purchase_text);
    click(w->leave_button());
    ASSERT_TRUE(wait_until_settled(m));
    EXPECT_EQ(m->open_window(), nullptr);
    EXPECT_EQ(m->rows_passed, 1);
    // The next node as a battle: its item bar holds the item bought.
    m->debug = MapNode::BATTLE;
    press_icon(m, available_icon(m));
    press_enter(m);
    // The second step leads through a night and then a fade, hence the long wait. It only tells
    // that the battle scene has come; the scene is fetched again below.
    ASSERT_TRUE(
        wait_for([this] { return dynamic_cast<BattleScene*>(harness->get_scene()) != nullptr; }, 20.0));
    harness->advance_frames(3);
    auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->director(), nullptr);
    ASSERT_NE(battle->director()->services().item_manager, nullptr);
    const std::vector<std::string> held = battle->director()->services().item_manager->get_item_names();
    EXPECT_NE(std::find(held.begin(), held.end(), item), held.end()) << "the battle fights with the item";
}

// With nothing to show, an event or shop node is passed by (with an error), never a pick from an empty
// list; a shop window whose shops hold no stock shows bare shelves and still lets the party leave.
TEST_F(NodeMapWindowsTest, EmptyEventAndShopListsPassTheNodeBy) {
    GameMap* game_map = open_map();
    ASSERT_NE(game_map, nullptr);
    // The map as the game makes it, with nothing to show.
    GameMap::Collaborators empty = game_map->collaborators();
    // The collaborators were copied, so clearing these lists leaves the open map's own untouched,
    // and everything else stays as in the game.
    empty.event_list.clear();
    empty.event_images.clear();
    empty.shops.clear();
    // Replaces the map's scene, so the maps opened below are built with the empty lists. The
    // lambda holds its own copy of them.
    registry.register_scene(std::string(GameMap::SHORT_PATH),
                            [empty] { return std::make_unique<GameMap>(empty); });
    for (const int64_t type : {MapNode::EVENT, MapNode::SHOP}) {
        SCOPED_TRACE(type == MapNode::EVENT ? "events" : "shops");
        // Drops the stored chart. Otherwise the shop pass would go on from the event pass's chart,
        // and rows_passed would not be 1.
        state()->reset();
        GameMap* m = open_map();
        ASSERT_NE(m, nullptr);
        // Starts after the map has opened and ends with the pass, so the one error counted comes
        // from entering this node.
        engine::LogCapture log;
        m->debug = type;
        press_icon(m, available_icon(m, 0));
        press_enter(m);
        ASSERT_TRUE(wait_until_settled(m));
        EXPECT_EQ(m->open_window(), nullptr);
        EXPECT_EQ(m->rows_passed, 1) << "the node is finished";
        EXPECT_EQ(log.error_count(), 1u);
    }
    // Shops without stock.
    engine::RandomNumberGenerator rng(2);
    // One shop with an empty stock, which is a different case from the empty shop list above.
    std::vector<ShopStock> bare{{engine::make_ref<ItemShop>(), {}}};
    engine::LogCapture log;
    auto* scene = harness->set_scene_as(std::make_unique<engine::Control>("Scene"));
    auto* w = scene->add_child(std::make_unique<ShopWindow>(rng, services->screen_services(), state(), bare));
    harness->advance_frames(2);
    EXPECT_EQ(log.error_count(), 1u);
    EXPECT_EQ(w->current_shop, nullptr);
    for (ItemPurchaseButton* card : w->item_buttons)
        EXPECT_FALSE(card->is_visible());
    bool finished = false;
    w->finished.connect([&finished] { finished = true; });
    click(w->leave_button());
    // The window reports that it is finished once its leaving time has run, so the test waits a
    // little past it.
    harness->advance_seconds(AdventureWindow::LEAVE_SECONDS + 0.1);
    EXPECT_TRUE(finished);
}

TEST_F(NodeMapWindowsTest, EveryCardOfAOneItemShopOffersThatItemAndEveryPurchaseIsThanked) {
    // The seed has no bearing on the offers: with a single item in stock, any draw gives that
    // item.
    engine::RandomNumberGenerator rng(4);
    engine::Ref<ItemShop> shop = engine::make_ref<ItemShop>();
    shop->shop_name = "Ye Olde Shoppe";
    shop->intro_text = "SHOP_PEDDLER_INTRO";
    shop->purchase_text = "SHOP_PEDDLER_THANKS";
    engine::Ref<ItemResource> item =
        services->records().load<ItemResource>("resources/items/endless/fine_weapons");
    ASSERT_TRUE(item);
    auto* scene = harness->set_scene_as(std::make_unique<engine::Control>("Scene"));
    auto* w = scene->add_child(std::make_unique<ShopWindow>(rng, services->screen_services(), state(),
                                                            std::vector<ShopStock>{{shop, {item}}}));
    harness->advance_seconds(OfferCard::SLIDE_SECONDS + 0.1);
    EXPECT_EQ(w->title()->get_text(), "Ye Olde Shoppe") << "as written";
    EXPECT_EQ(w->speech()->get_tr_key(), "SHOP_PEDDLER_INTRO");
    gm->set_coin_balance(engine::Variant(int64_t{100000}), true);
    for (ItemPurchaseButton* card : w->item_buttons) {
        EXPECT_EQ(card->current_item_resource, item);
        // Cleared before each purchase; otherwise the thanks left by the first would let the
        // second and third checks pass without a new one.
        w->speech()->set_key("");
        click(card->actual_purchase_button);
        EXPECT_EQ(w->speech()->get_tr_key(), "SHOP_PEDDLER_THANKS");
    }
    // The run keeps duplicates: three purchases of one item make three entries.
    EXPECT_EQ(state()->item_array(), (std::vector<std::string>(3, "Fine Weapons")));
    // A bought slot is not refilled.
    for (ItemPurchaseButton* card : w->item_buttons)
        EXPECT_TRUE(card->purchased_visible());
    // Changing the language keeps the shop's name as written.
    engine::TranslationServer::singleton().set_locale("de");
    harness->advance_frames(2);
    EXPECT_EQ(w->title()->get_text(), "Ye Olde Shoppe");
    // The translation server is shared by the whole process, so the language is put back for the
    // tests that follow.
    engine::TranslationServer::singleton().set_locale("en");
}

} // namespace
} // namespace game
