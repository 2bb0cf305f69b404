// The hub's building slots on the route screen: what a build costs and adds, upgrades paid before they
// are given, demolishing that takes back what the levels added, and slots that come back from a save.
#include <gtest/gtest.h>

#include <string>

#include "adventure_test_support.h"
#include "engine/core/log_capture.h"
#include "resources/record_loader.h"
#include "scenes/objects/build_button.h"
#include "scenes/objects/building_info_panel.h"
#include "scenes/objects/building_popout.h"
#include "scenes/objects/display_building.h"
#include "scenes/objects/localized_label.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// The helpers are meant to be used in order: run_owning opens the route screen, and build then
// chooses a slot and fills it. Tests read the results from the slot, from the game manager's
// resources and from the adventure's run.
class BuildingsTest : public AdventureGameTest {
protected:
    // Gives a building's record directly, for tests that set up a slot without going through the
    // menu and its costs.
    engine::Ref<AdventureBuilding> record(const std::string& tag) const {
        return services->records().load<AdventureBuilding>("resources/buildings/" + tag);
    }
    // A run that owns these blueprints, with coins and wood to spend, on its route screen.
    TraverseScreen* run_owning(std::vector<std::string> blueprints, int64_t coins = 100000) {
        // The run has to exist before its blueprints are replaced, and both come before
        // open_route. Blueprints changed after the screen is open would not show in the menu. Wood
        // and ore are fixed at 100, so a test can check a cost as a plain difference.
        start_run();
        adventure->run.current_blueprints = std::move(blueprints);
        gm->set_coin_balance(Variant(coins));
        gm->resources().wood = 100;
        gm->resources().ore = 100;
        // The menu follows the blueprints the screen opens with.
        return open_route();
    }
    // Finds a card by its record's tag, not its position, because the menu's order depends on what
    // is owned. A card without a record is passed over, and a tag with no card gives nullptr, so
    // callers ask only for tags the menu has.
    BuildButton* button_for(TraverseScreen* screen, const std::string& tag) const {
        for (BuildButton* b : screen->parts().build_buttons)
            if (b->target_resource && b->target_resource->unlock_tag == tag) return b;
        return nullptr;
    }
    // A slot chosen with a click and a building built into it from the menu.
    DisplayBuilding* build(TraverseScreen* screen, int64_t slot, const std::string& tag) {
        // The slot number is a plain index into current_buildings, used without a range check.
        DisplayBuilding* s = screen->parts().current_buildings[static_cast<size_t>(slot)];
        // The click has to come first, since a request builds only into the chosen slot. The slot
        // must not be chosen already, as a second click on it would drop the choice.
        click(s);
        // The request goes straight to the screen without a press on the card, so the screen's own
        // refusals are what gets tested. It may be refused; the slot is returned either way and
        // callers check its level.
        screen->build_requested(button_for(screen, tag));
        return s;
    }
};

TEST_F(BuildingsTest, UpgradesCostFiveTimesMoreEachLevelUpToThePurchaseCap) {
    struct Case {
        int64_t cost, level, expect;
    };
    // The price is the cost times five to the power of the level: 750 at level 1 is 3750, and at
    // level 4 it is 750 * 625 = 468750. A fifth of the cap at level 1 lands exactly on the cap, a
    // negative cost gives 0, and three times the cap is cut to the cap even at level 0, where
    // nothing is multiplied.
    for (const Case& c :
         {Case{750, 0, 750}, Case{750, 1, 3750}, Case{750, 4, 750 * 625},
          Case{GameManager::PURCHASE_HARD_CAP / 5, 1, GameManager::PURCHASE_HARD_CAP}, Case{-40, 2, 0},
          Case{GameManager::PURCHASE_HARD_CAP * 3, 0, GameManager::PURCHASE_HARD_CAP}})
        EXPECT_EQ(BuildingInfoPanel::upgrade_cost_for(c.cost, c.level), c.expect)
            << c.cost << " at " << c.level;
}

TEST_F(BuildingsTest, TheMenuListsTheOwnedBlueprintsFirstAndTheRestAsUnknown) {
    TraverseScreen* screen = run_owning({"inn", "mine", "dojo"});
    // The menu always shows the full set: three owned blueprints here and seven unknown ones.
    ASSERT_EQ(screen->parts().build_buttons.size(), 10u);
    // Owned first, in reverse record order (records: ..., dojo, ..., inn, ..., mine, ...).
    EXPECT_EQ(screen->parts().build_buttons[0]->target_resource->unlock_tag, "mine");
    EXPECT_EQ(screen->parts().build_buttons[1]->target_resource->unlock_tag, "inn");
    EXPECT_EQ(screen->parts().build_buttons[2]->target_resource->unlock_tag, "dojo");
    // Starts at 3, just past the owned cards, so each remaining card must be locked and must hide
    // its name behind the locked text.
    for (size_t i = 3; i < screen->parts().build_buttons.size(); ++i) {
        EXPECT_TRUE(screen->parts().build_buttons[i]->locked);
        EXPECT_EQ(screen->parts().build_buttons[i]->name_label->get_tr_key(), BuildButton::LOCKED_TEXT);
    }
}

TEST_F(BuildingsTest, ABuildPaysItsCostsAddsItsSupplyOnceAndTakesItsTagBeforeTheBattle) {
    TraverseScreen* screen = run_owning({"barracks", "inn"}, 1000);
    // Read before the build, so the check below is on the two points gained and not on a fixed
    // starting cap.
    const int64_t cap = gm->resources().supply_max;
    DisplayBuilding* slot = build(screen, 0, "barracks");
    EXPECT_EQ(slot->building_level, 1);
    // The barracks takes 300 coins and 10 wood: 1000 - 300 = 700 and 100 - 10 = 90.
    EXPECT_EQ(gm->resources().coins, 700);
    EXPECT_EQ(gm->resources().wood, 90);
    EXPECT_EQ(gm->resources().supply_max, cap + 2) << "one level of supply, added once";
    // A building stands only once per run, so its card is shut as soon as it is built.
    EXPECT_TRUE(button_for(screen, "barracks")->is_disabled());
    EXPECT_TRUE(screen->parts().info_panel->is_visible()) << "the built slot shows its details";
    // Not enough coins for the inn's second copy of anything: the inn itself is affordable.
    gm->set_coin_balance(Variant(int64_t{10}));
    // The second slot is empty and chosen, which leaves the price as the one reason to refuse. Ten
    // coins do not cover the inn's 200, so the card plays its refusal once and neither the level
    // nor the coins change.
    click(screen->parts().current_buildings[1]);
    screen->build_requested(button_for(screen, "inn"));
    EXPECT_EQ(screen->parts().current_buildings[1]->building_level, 0);
    EXPECT_EQ(button_for(screen, "inn")->cant_afford_plays, 1);
    EXPECT_EQ(gm->resources().coins, 10);
    // The menu is closed, and choosing a card writes the slots and sets the battle's effect tags.
    click(dynamic_cast<engine::Control*>(screen->parts().construction_menu->get_node_or_null("CloseMenu")));
    EXPECT_FALSE(screen->parts().construction_menu->is_visible());
    // Closing the menu also drops the chosen slot, so a late request has nowhere to build.
    EXPECT_EQ(screen->target_building_icon, nullptr);
    click(screen->current_buttons[0]);
    // The barracks at level 1 gives 5 under its effect tag. The tag reaches the battle through
    // active_skill_tags, not through the building itself.
    EXPECT_EQ(gm->progress().active_skill_tags.get(StringName("building_str_con")).as_int(), 5);
    const Dictionary saved = adventure->run.current_buildings.get(int64_t{0}).as_dictionary();
    EXPECT_EQ(saved.get(StringName("building_tag")).as_string(), "barracks");
    // An empty slot is written too, with the text "null" as its tag, so each slot keeps its own
    // number in the saved dictionary.
    EXPECT_EQ(adventure->run.current_buildings.get(int64_t{1})
                  .as_dictionary()
                  .get(StringName("building_tag"))
                  .as_string(),
              "null");
}

TEST_F(BuildingsTest, AnUpgradeIsGivenOnlyOncePaidAndTheLastLevelOffersNone) {
    // The chapterhouse costs 250 and its first upgrade 250 * 5 = 1250. Starting with 1499 coins
    // leaves 1249 after the build, exactly one short.
    TraverseScreen* screen = run_owning({"chapterhouse"}, 250 + 1250 - 1);
    DisplayBuilding* slot = build(screen, 2, "chapterhouse");
    BuildingInfoPanel* panel = screen->parts().info_panel;
    EXPECT_EQ(panel->upgrade_cost, 1250);
    EXPECT_EQ(panel->cost_label->get_tr_key(), "1250");
    click(panel->upgrade_button);
    EXPECT_EQ(slot->building_level, 1) << "one coin short: no upgrade";
    EXPECT_EQ(gm->resources().coins, 1249);
    // Enough for all four remaining upgrades, which cost 1250, 6250, 31250 and 156250, or 195000
    // together.
    gm->set_coin_balance(Variant(int64_t{999999999}));
    for (int64_t level = 2; level <= 5; ++level) {
        click(panel->upgrade_button);
        EXPECT_EQ(slot->building_level, level);
    }
    // Level 5 is the last one. The upgrade part goes away as a whole, and the next effect's label
    // says so in place of an amount.
    EXPECT_FALSE(panel->upgrade_part->is_visible());
    EXPECT_EQ(panel->next_effect_label->get_tr_key(), "MAX LEVEL");
    // The second half of the tag pair is the effect's amount at the current level, which is 50 at
    // level 5.
    EXPECT_EQ(slot->get_building_tag().second, 50);
}

TEST_F(BuildingsTest, SupplyNeverPassesFiftyAndADemolishTakesBackWhatTheLevelsAdded) {
    TraverseScreen* screen = run_owning({"village"});
    // Set after the screen opens and before the build, so the village finds room for only two of
    // its four points below the limit of 50.
    gm->resources().supply_max = 48;
    DisplayBuilding* slot = build(screen, 0, "village");
    EXPECT_EQ(gm->resources().supply_max, 50) << "four per level, two of them had room";
    // The upgrade is paid for and the level rises even though the cap is full and no supply can be
    // added.
    click(screen->parts().info_panel->upgrade_button);
    EXPECT_EQ(slot->building_level, 2);
    EXPECT_EQ(gm->resources().supply_max, 50);
    // Two presses demolish; the cap goes back to where it stood.
    click(screen->parts().info_panel->demolish_button);
    EXPECT_EQ(slot->building_level, 2) << "the first press asks";
    click(screen->parts().info_panel->demolish_button);
    EXPECT_EQ(slot->building_level, 0);
    EXPECT_EQ(gm->resources().supply_max, 48) << "only what was added comes off";
    EXPECT_FALSE(button_for(screen, "village")->is_disabled()) << "it can be built again";
    EXPECT_TRUE(screen->parts().construction_menu->is_visible()) << "the empty slot offers its menu";
    // No new click is needed, because the emptied slot is still the chosen one after a demolish.
    screen->build_requested(button_for(screen, "village"));
    EXPECT_EQ(slot->building_level, 1);
    EXPECT_TRUE(button_for(screen, "village")->is_disabled());
}

TEST_F(BuildingsTest, ABuildWithoutAnEmptySlotChosenIsRefused) {
    TraverseScreen* screen = run_owning({"inn", "mine"});
    // Taken before any request, so the checks below show that a refused build costs nothing.
    const int64_t coins = gm->resources().coins;
    screen->build_requested(button_for(screen, "inn")); // nothing chosen
    EXPECT_EQ(gm->resources().coins, coins);
    DisplayBuilding* slot = build(screen, 0, "inn");
    // The built slot is chosen: a second request (a touch pop-out left open) builds nothing.
    screen->build_requested(button_for(screen, "mine"));
    // The slot keeps its first building, and only the inn's 200 coins are gone. A second build
    // here would have replaced the inn and charged for the mine as well.
    EXPECT_EQ(slot->building_resource->unlock_tag, "inn");
    EXPECT_EQ(gm->resources().coins, coins - 200);
    // The menu closed: nothing either.
    click(screen->parts().current_buildings[1]);
    // The click chose an empty slot, and closing the menu takes that choice back. The request that
    // follows must not fall on the slot that was chosen last.
    screen->close_construction_menu();
    screen->build_requested(button_for(screen, "mine"));
    EXPECT_EQ(screen->parts().current_buildings[1]->building_level, 0);
}

TEST_F(BuildingsTest, APressOnTheChosenSlotClosesItsPanels) {
    TraverseScreen* screen = run_owning({"inn"});
    click(screen->parts().current_buildings[3]);
    EXPECT_TRUE(screen->parts().construction_menu->is_visible());
    // The same click that opens the menu for a new slot closes it for the chosen one, and the
    // choice is cleared with it.
    click(screen->parts().current_buildings[3]);
    EXPECT_FALSE(screen->parts().construction_menu->is_visible());
    EXPECT_EQ(screen->target_building_icon, nullptr);
}

TEST_F(BuildingsTest, SlotsComeBackFromASaveWithTheirLevelsAndUnknownOnesStayEmpty) {
    TraverseScreen* screen = run_owning({"farm", "wizard_tower"});
    // The farm goes into slot 1 and is raised to level 2, so the save holds a slot whose level and
    // added supply both differ from a fresh build.
    build(screen, 1, "farm");
    click(screen->parts().info_panel->upgrade_button);
    adventure->save_adventure();
    Dictionary save = written_save();
    // A slot that names a building no record describes.
    Dictionary slots = save.get(StringName("current_buildings")).as_dictionary();
    // Nothing writes slots back into save, so this relies on the two sharing their contents. The
    // warning expected below appears only if the change reaches the save that is loaded.
    slots.set(int64_t{4}, Dictionary{{StringName("building_tag"), std::string("moon_base")},
                                     {StringName("level"), int64_t{3}}});
    // The old run is cleared first, so what the slots show later can come only from the loaded
    // save. The mode is set again before loading.
    gm->restart_game();
    gm->run().game_mode = GameManager::ADVENTURE;
    // The capture has to exist before the load, as it must hear the warning about the unknown
    // building.
    engine::LogCapture log;
    ASSERT_TRUE(adventure->load_adventure(save));
    screen = open_route();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(log.has_warning("\"moon_base\" is unknown"));
    EXPECT_EQ(screen->parts().current_buildings[1]->building_level, 2);
    // The supply each slot added is restored with its level: 6 points for the farm's two levels. A
    // demolish after loading needs that number to take back the right amount.
    EXPECT_EQ(screen->parts().current_buildings[1]->supply_added, 6);
    EXPECT_EQ(screen->parts().current_buildings[4]->building_level, 0);
    EXPECT_TRUE(button_for(screen, "farm")->is_disabled());
    // A built slot opens the list of owned blueprints. It holds the farm and the wizard tower, and
    // only the farm is marked as bought.
    click(screen->parts().current_buildings[1]);
    ASSERT_TRUE(screen->parts().blueprint_list->is_visible());
    int bought = 0, listed = 0;
    for (engine::Node* child : screen->parts().blueprint_list->get_children())
        if (auto* b = dynamic_cast<BuildButton*>(child)) {
            ++listed;
            if (b->is_bought) ++bought;
        }
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(bought, 1);
    // Writes the slots back into the run. Slot 4 stayed empty when its building was not
    // recognised, so its "moon_base" entry is replaced by the empty tag.
    screen->get_building_tags();
    EXPECT_EQ(adventure->run.current_buildings.get(int64_t{4})
                  .as_dictionary()
                  .get(StringName("building_tag"))
                  .as_string(),
              "null")
        << "the unknown building is saved as an empty slot";
}

TEST_F(BuildingsTest, TwoSlotsOfOneEffectLeaveTheLaterOnesAmount) {
    // No blueprints are needed, since the slots are set up directly from the record without the
    // menu.
    TraverseScreen* screen = run_owning({});
    screen->parts().current_buildings[0]->setup(record("mine"), 3, 0);
    screen->parts().current_buildings[2]->setup(record("mine"), 1, 0);
    // Emptied so that the amount read below comes only from the call that follows.
    adventure->run.building_tags = Dictionary();
    screen->get_building_tags();
    // Slot 0 holds the mine at level 3 and slot 2 holds it at level 1. The slots are gone through
    // in order and each writes the same tag, so the later slot's 1 replaces the larger amount; the
    // two are not added.
    EXPECT_EQ(adventure->run.building_tags.get(StringName("building_item")).as_int(), 1);
}

TEST_F(BuildingsTest, ThePopOutShowsTheBuildingAndKeepsInsideTheView) {
    // The card keeps 8 pixels from the view's edges. At x 470 it would run past the right side, so
    // x becomes 480 - 132 - 8 = 340, and y is held at 8.
    const engine::Vector2 at = BuildingPopout::placed_at(engine::Vector2(470, 5), engine::Vector2(132, 80),
                                                         engine::Vector2(480, 270), true);
    EXPECT_EQ(at, engine::Vector2(480 - 132 - 8, 8));
    // With room on all sides the card sits 6 to the right of the point and is centred on its
    // height: 100 + 6 = 106 and 100 - 80 / 2 = 60.
    EXPECT_EQ(BuildingPopout::placed_at(engine::Vector2(100, 100), engine::Vector2(132, 80),
                                        engine::Vector2(480, 270), false),
              engine::Vector2(106, 60));
    TraverseScreen* screen = run_owning({"arcane_academy"});
    click(screen->parts().current_buildings[0]);
    BuildButton* button = button_for(screen, "arcane_academy");
    button->show_window();
    // The card is given half a second to open before its contents and place are read, and the same
    // to close before it must be gone.
    harness->advance_seconds(0.5);
    BuildingPopout* card = button->pop_window();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->name_label->get_tr_key(), "Arcane Academy");
    EXPECT_EQ(card->description_label->amt, 5);
    ASSERT_NE(card->cost_lines, nullptr);
    EXPECT_EQ(card->cost_lines->get_child_count(), 2) << "coins and ore";
    const engine::Rect2 r = card->get_global_rect();
    EXPECT_GE(r.position.x, 8.0f);
    // The half pixel allows for rounding in the card's final place.
    EXPECT_LE(r.position.x + r.size.x, 480.0f - 8.0f + 0.5f);
    button->hide_window();
    harness->advance_seconds(0.5);
    EXPECT_EQ(button->pop_window(), nullptr);
}

} // namespace
} // namespace game
