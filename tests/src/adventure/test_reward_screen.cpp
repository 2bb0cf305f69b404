// The after-battle reward screen as a player uses it: the loot falls and is credited at the totals, the
// picks come heroes first, a pick is skipped by two presses, rerolls never break a pick, and the offers
// keep to what the run may still take.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../common/io_test_support.h"
#include "adventure_test_support.h"
#include "engine/ui/scroll_container.h"
#include "resources/item_catalog.h"
#include "resources/record_loader.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/loot_item.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/objects/skill_choice.h"
#include "scenes/screens/after_battle_screen.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;

// The tests open the route screen with rewards waiting and then drive the reward screen that
// appears over it. Since the screen removes itself after the last pick, they wait on reward() and
// do not touch the old pointer once it has gone.
class RewardScreenTest : public AdventureGameTest {
protected:
    // A reward of the route's own list with the amount a card rolled.
    engine::Ref<MapReward> rolled(const char* file, int64_t amount) const {
        // The rolled amount is set on a duplicate. Setting it on the loaded record would carry the
        // amount over to later uses of the same reward.
        engine::Ref<MapReward> r =
            services->records().load<MapReward>(std::string("resources/map_rewards/") + file)->duplicate();
        r->this_reward_amount = amount;
        return r;
    }
    // Back from a battle with these rewards and this loot: the reward screen, popped in.
    AfterBattleScreen* open_rewards(std::vector<engine::Ref<MapReward>> rewards, Array loot = Array()) {
        // Rewards and loot have to be in the run before the fade, because the route screen looks
        // for them when it opens. An empty loot array leaves the run's own loot as it is.
        adventure->run.current_map_rewards = std::move(rewards);
        if (!loot.is_empty()) adventure->run.current_loot = loot;
        services->fade_manager()->fade_to_scene(TraverseScreen::PATH);
        // The screen counts as open only once Continue takes presses, which is after it has popped
        // in. If that never happens the result is nullptr, which callers assert on.
        if (!wait_for(
                [&] { return reward() != nullptr && !reward()->parts().continue_button->is_disabled(); }))
            return nullptr;
        return reward();
    }
    // A press of Continue (when it takes presses), then the frames for what follows.
    void press_continue(AfterBattleScreen* screen, double seconds = 0.0) {
        click(screen->parts().continue_button);
        if (seconds > 0.0) harness->advance_seconds(seconds);
    }
    // Continue until the screen shows this panel with its cards dealt.
    bool reach(AfterBattleScreen* screen, int64_t panel) {
        // Polled until it holds. The pointer is compared with reward() first, so a screen that has
        // already left is never read.
        return wait_for([&] {
            if (reward() != screen) return false;
            if (screen->current_screen == panel && !screen->parts().continue_button->is_disabled())
                return true;
            // Continue is pressed only on the loot panel. On a pick panel a press would begin to
            // skip the pick the caller wants to see.
            if (!screen->parts().continue_button->is_disabled() &&
                screen->current_screen == AfterBattleScreen::LOOT)
                click(screen->parts().continue_button);
            return false;
        });
    }
    std::vector<std::string> reward_lines(AfterBattleScreen* screen) const {
        std::vector<std::string> out;
        // The template is a child of the same list but not a reward, and a line already taken
        // stays a child until its deletion is carried out. Both are left out of the result.
        for (engine::Node* child : screen->parts().reward_list->get_children())
            if (auto* l = dynamic_cast<LocalizedLabel*>(child);
                l != nullptr && l != screen->parts().reward_template && !l->is_queued_for_deletion())
                out.push_back(l->get_tr_key());
        return out;
    }
    // Counts the screen_left signal, so a test can show that the screen leaves exactly once.
    int screen_lefts = 0;
};

TEST_F(RewardScreenTest, TheLootFallsAddsUpAndIsPaidAtTheTotalsWithTheResources) {
    start_run(2);
    // The hub's building gives two free refreshes and the reward card one more, so a single row of
    // 3 is expected.
    adventure->run.building_tags = Dictionary{{StringName("building_refresh"), int64_t{2}}};
    // Leaves a single blueprint to find, so the reward of three can give only one.
    while (adventure->get_available_blueprints() > 1)
        adventure->random_building_unlock();
    const int64_t coins = gm->resources().coins;
    // The six loot entries add up to 230 + 60 + 130 + 0 + 700 + 1200 = 2320 coins.
    AfterBattleScreen* screen =
        open_rewards({rolled("wood", 40), rolled("ore", 45), rolled("refreshes", 1), rolled("blueprint", 3)},
                     Array{int64_t{230}, int64_t{60}, int64_t{130}, int64_t{0}, int64_t{700}, int64_t{1200}});
    ASSERT_NE(screen, nullptr);
    screen->screen_left.connect([this](int64_t rations) {
        EXPECT_EQ(rations, 0);
        ++screen_lefts;
    });
    // The loot is cleared from the run as soon as it is turned into rows, so the same coins cannot
    // be counted a second time.
    for (int64_t i = 0; i < 6; ++i)
        EXPECT_EQ(adventure->run.current_loot[i].as_int(), 0) << "converted at once";
    double coin_rows = 0.0;
    int blueprint_rows = 0, refresh_rows = 0;
    std::string wood, ore;
    for (LootItem* row : screen->loot_rows()) {
        if (row->wood) wood = row->name_label->get_tr_key();
        if (row->ore) ore = row->name_label->get_tr_key();
        if (row->refreshes) {
            ++refresh_rows;
            EXPECT_EQ(row->item_value, 3.0) << "the inn's two and the card's one";
        }
        if (row->blueprint) ++blueprint_rows;
        // Coin rows have no flag of their own; a row that is none of the other four kinds is
        // coins. Their sum is checked and not their number, as the loot may be split over rows in
        // more than one way.
        if (!row->wood && !row->ore && !row->refreshes && !row->blueprint) coin_rows += row->item_value;
    }
    EXPECT_EQ(wood, "Cache of Wood");
    EXPECT_EQ(ore, "Motherlode of Ore");
    EXPECT_EQ(blueprint_rows, 1) << "only one blueprint was left";
    EXPECT_EQ(refresh_rows, 1);
    EXPECT_DOUBLE_EQ(coin_rows, 230 + 60 + 130 + 700 + 1200) << "the rows add up to the loot";
    EXPECT_EQ(screen->total_coins, 2320);
    // Refreshes and blueprints are given when the screen opens, while coins wait for the totals.
    EXPECT_EQ(adventure->run.free_refreshes, 3);
    EXPECT_EQ(adventure->get_available_blueprints(), 0);
    EXPECT_EQ(gm->resources().coins, coins) << "no coins before the totals";
    // A press during the fall shows every row and the totals at once.
    press_continue(screen);
    // All rows are marked as fallen right after the press, with no time advanced in between.
    for (LootItem* row : screen->loot_rows())
        EXPECT_TRUE(row->has_fallen);
    ASSERT_TRUE(wait_for([&] { return !screen->parts().continue_button->is_disabled(); }));
    EXPECT_EQ(gm->resources().coins, coins + 2320);
    EXPECT_EQ(gm->resources().wood, 40) << "the card's wood is credited";
    EXPECT_EQ(gm->resources().ore, 45);
    EXPECT_TRUE(reward_lines(screen).empty()) << "the resource lines are paid out";
    // No picks: the next press leaves, once.
    press_continue(screen);
    // With no picks left the screen closes on this press. The signal must have come once, and the
    // run's rewards must be empty, or the route would open them again.
    ASSERT_TRUE(wait_for([&] { return reward() == nullptr; }));
    EXPECT_EQ(screen_lefts, 1);
    EXPECT_TRUE(adventure->run.current_map_rewards.empty());
    EXPECT_NE(shown_route(), nullptr) << "the step is shown after the rewards";
}

TEST_F(RewardScreenTest, EachPickOfAMultiPickRewardTakesItsOwnLine) {
    start_run(3);
    AfterBattleScreen* screen = open_rewards({rolled("hero", 2), rolled("common_item", 1)});
    ASSERT_NE(screen, nullptr);
    // A hero reward of 2 gives two lines, one for each pick, and heroes are listed before items.
    EXPECT_EQ(reward_lines(screen),
              (std::vector<std::string>{"Choose a hero", "Choose a hero", "Choose a common item"}));
    ASSERT_TRUE(reach(screen, AfterBattleScreen::HERO));
    EXPECT_EQ(reward_lines(screen).size(), 2u) << "the pick on show took its line";
    ASSERT_EQ(screen->hero_buttons.size(), 3u);
    const int64_t party = gm->run().party_array.size();
    // Takes the card directly, without a click. The wait that follows looks for three cards with
    // the first not hired, which tells the new deal from the old one.
    screen->hero_buttons[0]->purchase();
    ASSERT_TRUE(wait_for([&] {
        return screen->hero_buttons.size() == 3 && !screen->hero_buttons[0]->hired &&
               !screen->parts().continue_button->is_disabled();
    }));
    EXPECT_EQ(gm->run().party_array.size(), party + 1);
    EXPECT_EQ(reward_lines(screen).size(), 1u);
    // The last hero goes straight on to the item, with no confirmation.
    screen->hero_buttons[2]->purchase();
    // The second hero was the last, so the screen moves to the item panel by itself, without a
    // press of Continue.
    ASSERT_TRUE(wait_for([&] {
        return screen->current_screen == AfterBattleScreen::ITEM && !screen->item_buttons.empty() &&
               !screen->parts().continue_button->is_disabled();
    }));
    EXPECT_EQ(gm->run().party_array.size(), party + 2);
}

TEST_F(RewardScreenTest, AFullPartySkipsItsHeroPicksAndTheirLinesStay) {
    start_run(5);
    // The party already fills the supply, so no hero could join and the hero panel is never dealt.
    gm->resources().supply_max = gm->resources().supply_current;
    AfterBattleScreen* screen = open_rewards({rolled("hero", 1), rolled("common_item", 1)});
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(reach(screen, AfterBattleScreen::ITEM));
    EXPECT_TRUE(screen->hero_buttons.empty());
    // A line is removed only when its pick is put on show. The hero pick was passed over, so its
    // line stays, while the item's line has been taken.
    EXPECT_EQ(reward_lines(screen), (std::vector<std::string>{"Choose a hero"}));
}

TEST_F(RewardScreenTest, APickIsSkippedByTwoPressesWithinTheirTime) {
    start_run(7);
    AfterBattleScreen* screen = open_rewards({rolled("common_item", 2)});
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(reach(screen, AfterBattleScreen::ITEM));
    // The first press only asks. After 1.6 seconds with no answer the button is back to its usual
    // text, so a later press has to ask again.
    press_continue(screen);
    EXPECT_EQ(screen->parts().continue_button->get_tr_key(), AfterBattleScreen::CONFIRM_KEY);
    harness->advance_seconds(1.6);
    EXPECT_EQ(screen->parts().continue_button->get_tr_key(), AfterBattleScreen::CONTINUE_KEY)
        << "the question times out";
    const size_t items = screen->item_buttons.size();
    press_continue(screen);
    // Half a second is within the time allowed, so the second press is taken as the answer and
    // skips the pick.
    harness->advance_seconds(0.5);
    press_continue(screen);
    ASSERT_TRUE(wait_for([&] { return !screen->parts().continue_button->is_disabled(); }));
    EXPECT_EQ(screen->item_buttons.size(), items) << "the second pick's cards";
    // The reward held two picks. The first was skipped and the second is on show, so none is left
    // waiting.
    EXPECT_TRUE(screen->item_rewards.empty());
    // Items may be held in the run's list or by the route's item manager. The two sizes are added
    // so that a single check covers both places.
    EXPECT_EQ(adventure->run.item_array.size() + route()->parts().item_manager->get_item_names().size(), 0u)
        << "a skipped pick takes nothing";
}

TEST_F(RewardScreenTest, ARerollWaitsWhileAPickIsBeingTakenAndNeverGivesASecondItem) {
    start_run(9);
    // Set before the screen opens, as it decides how many rerolls the pick panels offer.
    gm->progress().active_skill_tags = Dictionary{{StringName("building_reroll"), int64_t{2}}};
    AfterBattleScreen* screen = open_rewards({rolled("common_item", 1)});
    ASSERT_NE(screen, nullptr);
    screen->screen_left.connect([this](int64_t) { ++screen_lefts; });
    EXPECT_FALSE(screen->parts().reroll_holder->is_visible()) << "no rerolls on the loot";
    ASSERT_TRUE(reach(screen, AfterBattleScreen::ITEM));
    EXPECT_EQ(screen->parts().reroll_counter->get_tr_key(), "2");
    // One reroll deals new cards and uses no pick.
    click(screen->parts().reroll_button);
    ASSERT_TRUE(
        wait_for([&] { return !screen->is_rerolling && !screen->parts().continue_button->is_disabled(); }));
    // One of two is used and the panel is still the item one, so the pick itself has not been
    // spent.
    EXPECT_EQ(screen->rerolls_remaining, 1);
    EXPECT_EQ(screen->current_screen, AfterBattleScreen::ITEM);
    ASSERT_FALSE(screen->item_buttons.empty());
    // A card is taken, and a reroll pressed while it moves does nothing.
    screen->item_buttons[0]->purchase();
    EXPECT_TRUE(screen->parts().reroll_button->is_disabled());
    // The button is disabled, so a click would prove nothing about the handler. Calling it
    // directly shows that the handler itself refuses while a card is being taken.
    screen->_on_reroll_pressed();
    // A second card taken in the same moment must be ignored too. One reward pick must end with
    // one item, however many cards are pressed before the screen moves on.
    if (screen->item_buttons.size() > 1) screen->item_buttons[1]->purchase();
    EXPECT_EQ(screen->rerolls_remaining, 1);
    ASSERT_TRUE(wait_for([&] { return reward() == nullptr; }));
    EXPECT_EQ(route()->parts().item_manager->get_item_names().size(), 1u) << "one pick, one item";
    EXPECT_EQ(screen_lefts, 1);
}

TEST_F(RewardScreenTest, OffersKeepToWhatTheRunMayStillTake) {
    start_run(11);
    // The first consumable is the Savior Potion, which must not be offered while the run already
    // has one.
    gm->run().owned_consumables[0] = true;
    // Every buy-once common item is owned already.
    std::vector<std::string> buy_once;
    // The names are collected from the records, so the test follows the item list as it changes.
    // They are then given to the run as owned items.
    for (const std::string& path : ItemCatalog::endless_items(services->records()))
        if (auto item = services->records().load<ItemResource>(path); item && item->buy_once)
            buy_once.push_back(item->item_name);
    adventure->run.item_array = buy_once;
    // And every keystone that cannot stack.
    for (const std::string& effect : AfterBattleScreen::keystone_effects())
        adventure->unlock_skill(effect, 1, "");
    AfterBattleScreen* screen = open_rewards({rolled("common_item", 1), rolled("keystone", 1)});
    ASSERT_NE(screen, nullptr);
    // The pool for each rarity is checked as a whole. Looking only at the cards dealt would depend
    // on the roll.
    for (int64_t rarity = 0; rarity <= 3; ++rarity)
        for (const auto& item : screen->get_possible_items(rarity)) {
            EXPECT_NE(item->item_name, "Savior Potion");
            if (item->buy_once) {
                EXPECT_EQ(std::count(buy_once.begin(), buy_once.end(), item->item_name), 0)
                    << item->item_name;
            }
        }
    ASSERT_TRUE(reach(screen, AfterBattleScreen::ITEM));
    // Skips the item pick through the handler: the first call asks and the second confirms. The
    // keystone panel comes next.
    screen->_on_loot_continue_button_pressed();
    screen->_on_loot_continue_button_pressed();
    ASSERT_TRUE(wait_for([&] {
        return screen->current_screen == AfterBattleScreen::SKILL &&
               !screen->parts().continue_button->is_disabled();
    }));
    // Every keystone effect is already owned at this point, so only those that stack may still be
    // dealt.
    for (SkillChoice* card : screen->skill_buttons)
        EXPECT_TRUE(card->skill_resource->stackable);
}

TEST_F(RewardScreenTest, ATakenSkillIsTheAdventuresAndTheLastOneLeaves) {
    start_run(13);
    AfterBattleScreen* screen = open_rewards({rolled("skill", 1)});
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(reach(screen, AfterBattleScreen::SKILL));
    ASSERT_EQ(screen->skill_buttons.size(), 3u);
    SkillChoice* card = screen->skill_buttons[1];
    // Copied before the click, as the name is needed for the lookup after the card has been taken.
    const std::string effect = card->skill_resource->skill_effect;
    click(card->button);
    // The skill is stored under its effect's name with the record's amount, in the same moment as
    // the click.
    EXPECT_EQ(adventure->run.adventure_skills.get(StringName(effect)).as_int(),
              card->skill_resource->skill_amount);
    // It was the only pick, so the screen leaves without a press of Continue.
    ASSERT_TRUE(wait_for([&] { return reward() == nullptr; }));
}

// A battle ends with the HUD veiled; the rewards that follow it on the route screen still take the
// player's clicks, and the veil lifts once they have gone.
TEST_F(RewardScreenTest, TheRewardsTakeClicksOverTheVeiledHudAndTheVeilLiftsAfterThem) {
    start_run(17);
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    // Puts the HUD's veil up before the rewards open, as it is when a battle has just ended.
    hud->cover_ui(0);
    AfterBattleScreen* screen = open_rewards(
        {rolled("skill", 1)}, Array{int64_t{3}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}});
    ASSERT_NE(screen, nullptr);
    // The veil must really be up at this point, or the click below would pass without testing
    // anything.
    ASSERT_TRUE(hud->ui_block()->is_visible_in_tree());
    press_continue(screen);
    EXPECT_TRUE(screen->totals_shown) << "the click reached Continue, not the HUD's veil";
    ASSERT_TRUE(reach(screen, AfterBattleScreen::SKILL));
    click(screen->skill_buttons[0]->button);
    // The step is shown only after the reward screen has gone, and the veil is checked after both.
    ASSERT_TRUE(wait_for([&] { return reward() == nullptr && route()->step_shown; }));
    EXPECT_EQ(adventure->run.adventure_skills.size(), 1);
    EXPECT_FALSE(hud->ui_block()->is_visible_in_tree()) << "the veil lifts after the rewards";
}

TEST_F(RewardScreenTest, TheWizardTowerAddsItsSkillPicks) {
    start_run(15);
    // Two skill picks come from the building alone; the list of rewards passed below is empty. The
    // 12 coins give the screen some loot to show.
    gm->progress().active_skill_tags = Dictionary{{StringName("building_skills"), int64_t{2}}};
    AfterBattleScreen* screen =
        open_rewards({}, Array{int64_t{12}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->skill_rewards.size(), 2u);
    EXPECT_EQ(reward_lines(screen).size(), 2u);
}

// The skill records are listed by node number once per loader, from that loader's data folder: a
// second loader over other data lists its own, and the first keeps its list.
TEST(RewardSkillPaths, EachLoaderListsTheSkillsOfItsOwnDataFolder) {
    // The value is copied into a string, since the pointer from getenv may no longer be valid once
    // setenv has changed the variable. An unset variable becomes an empty string.
    const char* was = getenv("ROWGUARD_DATA_DIR");
    const std::string previous = was != nullptr ? std::string(was) : std::string();
    TempUserDir first_data;
    // The records can be empty objects, because the listing depends only on the file names.
    first_data.write("resources/skills/strength_10.json", "{}");
    first_data.write("resources/skills/strength_2.json", "{}");
    first_data.write("resources/skills/speed_1.json", "{}");
    TempUserDir second_data;
    second_data.write("resources/skills/health_1.json", "{}");
    RecordLoader first;
    RecordLoader second;
    // The order goes by the number at the end of the name: 1, 2, 10. Sorted as plain text,
    // strength_10 would come before strength_2.
    const std::vector<std::string> first_list{"resources/skills/speed_1", "resources/skills/strength_2",
                                              "resources/skills/strength_10"};
    // The folder is read when a loader lists its skills for the first time, so the variable has to
    // point to the right data before each first call.
    setenv("ROWGUARD_DATA_DIR", first_data.path().c_str(), 1);
    EXPECT_EQ(AfterBattleScreen::skill_paths(first), first_list);
    setenv("ROWGUARD_DATA_DIR", second_data.path().c_str(), 1);
    EXPECT_EQ(AfterBattleScreen::skill_paths(second), std::vector<std::string>{"resources/skills/health_1"});
    // The variable still points to the second folder here. The first loader gives its own list
    // again because it was kept for that loader and is not read anew.
    EXPECT_EQ(AfterBattleScreen::skill_paths(first), first_list);
    // Puts the variable back so that later tests in the same process find their data. An empty
    // earlier value is treated as unset.
    if (previous.empty())
        unsetenv("ROWGUARD_DATA_DIR");
    else
        setenv("ROWGUARD_DATA_DIR", previous.c_str(), 1);
}

} // namespace
} // namespace game
