// What the party screen writes into the run: item disables, the daily rank and its gem bonus, the
// daily modifiers that switch game flags, and an adventure's start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/i18n/translation_server.h"
#include "engine/io/resource_loader.h"
#include "engine/nodes2d/node2d.h"
#include "engine/store/store_factory.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/gui_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "resources/keys/profile_keys.h"
#include "resources/record_loader.h"
#include "scenes/objects/item_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/battle_scene.h"
#include "services/file_manager.h"
#include "services/steam_manager.h"
#include "src/scenes/screens/party_screen_test_support.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Builds a loadout with id 0 and nothing set but its disabled items. A test that stores it in
// another place has to overwrite the id.
Dictionary loadout_with_items(const Array& items) {
    return Dictionary{{keys::loadout::ID, int64_t{0}},
                      {keys::profile::STARTING_PARTY, Array()},
                      {keys::profile::DISABLED_HEROES, Array()},
                      {keys::profile::DISABLED_ITEMS, items},
                      {keys::profile::AUTOPLAY_SETTINGS, Dictionary()}};
}

// An adventure save with every required key of its kind.
Dictionary minimal_adventure() {
    // Filled from the file manager's own list of keys, so a newly required key is covered here
    // without a change.
    Dictionary out;
    for (const FileManager::AdventureKey& key : FileManager::ADVENTURE_KEYS) {
        // Optional keys are left out, which keeps the save to the least its kind demands.
        if (!key.required) continue;
        Variant value;
        switch (key.type) {
            case FileManager::KeyType::INTEGER:
                value = Variant(int64_t{0});
                break;
            case FileManager::KeyType::NUMBER:
                value = Variant(0.0);
                break;
            case FileManager::KeyType::DICTIONARY:
                value = Variant(Dictionary());
                break;
            // Types without a case of their own get an empty array. A key of a further type that
            // is not an array would need its own case above.
            default:
                value = Variant(Array());
                break;
        }
        out.set(Variant(std::string(key.name)), value);
    }
    return out;
}

// Finds an icon by its item's name and skips icons without a resource. Null means that no icon
// carries the name. Look icons up again after a change of loadout, which rebuilds the grid.
ItemIcon* item_icon(PartyScreen* screen, const std::string& name) {
    for (ItemIcon* icon : screen->parts().item_disable.icons)
        if (icon->item_resource && icon->item_resource->item_name == name) return icon;
    return nullptr;
}

// True when the flag and the visible veil agree that the item is disabled. A false result does not
// tell which of the two is missing, so tests of an enabled item check both separately.
bool veiled(const ItemIcon* icon) {
    return icon->is_disabled && icon->disabled_rect()->is_visible();
}

// Rests the pointer on a point until the tooltip shows; its text, or "" when none shows.
std::string tooltip_at(PartyScreenHarness& h, engine::Vector2 at) {
    h.harness->move_mouse(at);
    // Waits a little longer than the delay, so the tooltip is not looked for at the very moment it
    // is due.
    h.harness->advance_seconds(engine::GuiManager::TOOLTIP_DELAY + 0.3);
    const engine::Control* tip = engine::GuiManager::get(h.harness->tree()).get_tooltip_control();
    // No tooltip gives an empty text, which lets a test demand that none shows.
    if (tip == nullptr) return {};
    const auto* label = dynamic_cast<const engine::Label*>(tip->find_child("TooltipLabel"));
    return label != nullptr ? label->get_text() : std::string();
}

TEST(PartyScreenItems, TheAllowanceKeepsTheFirstDisablesOfTheListAndAToggleReachesTheRun) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // The allowance has to be in the profile before the screen opens, because opening trims the
    // loadout's list to it.
    h.gm->progress().skill_tags.set(Variant("item_disables"), Variant(int64_t{2}));
    // Makes the four items known; an item that has not been met has no toggle to click.
    for (const char* item : {"Bomb", "Fine Weapons", "Cape of Agility", "Savior Potion"})
        h.gm->progress().glossary_unlocks.push_back(Variant(std::string(item)));
    // Listed in another order than the screen's list, and one name twice.
    h.gm->setup().loadouts[0] =
        Variant(loadout_with_items(Array{"Cape of Agility", "Fine Weapons", "Bomb", "Bomb"}));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    // The loadout names three different items for an allowance of two, so opening the screen uses
    // it up.
    EXPECT_EQ(screen->item_disables_remaining, 0);
    Array kept = screen->disabled_item_list;
    ASSERT_EQ(kept.size(), 2);
    // The order is that of the screen's list and not of the loadout. The cape stands first in the
    // loadout, yet it is the one dropped, and the doubled "Bomb" takes one place.
    EXPECT_EQ(kept[0].as_string(), "Fine Weapons");
    EXPECT_EQ(kept[1].as_string(), "Bomb");
    ItemIcon* bomb = item_icon(screen, "Bomb");
    ItemIcon* potion = item_icon(screen, "Savior Potion");
    ItemIcon* cape = item_icon(screen, "Cape of Agility");
    // The casts to bool cover four lookups at once, and the lines below go through these pointers.
    ASSERT_TRUE(bomb && potion && cape && item_icon(screen, "Fine Weapons"));
    EXPECT_TRUE(veiled(bomb));
    EXPECT_TRUE(veiled(item_icon(screen, "Fine Weapons")));
    EXPECT_FALSE(cape->is_disabled) << "beyond the allowance";
    EXPECT_FALSE(cape->disabled_rect()->is_visible());
    // The screen opens from the starting party's button; enabling the bomb and disabling the potion.
    ASSERT_TRUE(screen->parts().starting_party->parts().show_item_disable->is_visible());
    h.click(screen->parts().starting_party->parts().show_item_disable);
    ASSERT_TRUE(screen->parts().item_disable.screen->is_visible());
    // Enabling the bomb has to come first: it frees one of the two places, which the potion then
    // takes. The other way round, the potion would be refused with 0 left.
    h.click(bomb);
    EXPECT_FALSE(bomb->is_disabled);
    EXPECT_FALSE(bomb->disabled_rect()->is_visible());
    h.click(potion);
    EXPECT_TRUE(veiled(potion));
    // With no allowance left a further disable does nothing.
    h.click(cape);
    EXPECT_FALSE(cape->is_disabled);
    EXPECT_FALSE(cape->disabled_rect()->is_visible());
    // The label's text is put together from the translated caption and the number, so the same is
    // done here.
    EXPECT_EQ(screen->parts().item_disable.allowance_label->get_tr_key(),
              h.harness->tree().translations().translate("PARTY_ITEM_DISABLES_LEFT") + " 0");
    // A picture is written only when the variable is set. Its result is discarded, so a failed
    // write does not fail the test.
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)h.harness->save_png(std::string(out) + "/party_item_disables.png");
    h.click(
        dynamic_cast<engine::Control*>(screen->parts().item_disable.screen->get_node_or_null("CloseButton")));
    EXPECT_FALSE(screen->parts().item_disable.screen->is_visible());
    // Read after the panel has been closed and before Start, to show that the loadout itself took
    // the changes.
    const Array stored = h.gm->setup()
                             .loadouts[0]
                             .as_dictionary()
                             .get(Variant(keys::profile::DISABLED_ITEMS), Variant())
                             .as_array();
    ASSERT_EQ(stored.size(), 2);
    // Membership is tested and not the order, which this part of the test leaves open.
    EXPECT_TRUE(stored.has(Variant("Fine Weapons")));
    EXPECT_TRUE(stored.has(Variant("Savior Potion")));
    h.pick_map(1);
    h.start_and_fade();
    // Start carries the loadout's list over into the setup the battle works with, the bomb's
    // removal included.
    EXPECT_TRUE(h.gm->setup().disabled_items.has(Variant("Savior Potion")));
    EXPECT_FALSE(h.gm->setup().disabled_items.has(Variant("Bomb")));
}

TEST(PartyScreenItems, AClickOnAnEnabledItemDisablesItAndASecondClickEnablesItAgain) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // Three places and one known item, so the count can be followed: 3 at first, 2 after
    // disabling, 3 again after enabling.
    h.gm->progress().skill_tags.set(Variant("item_disables"), Variant(int64_t{3}));
    h.gm->progress().glossary_unlocks.push_back(Variant(std::string("Plate Armor")));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.click(screen->parts().starting_party->parts().show_item_disable);
    ItemIcon* armor = item_icon(screen, "Plate Armor");
    ASSERT_NE(armor, nullptr);
    EXPECT_FALSE(armor->is_disabled);
    h.click(armor);
    EXPECT_TRUE(veiled(armor));
    EXPECT_EQ(screen->item_disables_remaining, 2);
    EXPECT_EQ(screen->parts().item_disable.allowance_label->get_tr_key(),
              h.harness->tree().translations().translate("PARTY_ITEM_DISABLES_LEFT") + " 2");
    // Stored in the loadout and in the profile on disk as a list of item names.
    EXPECT_EQ(h.gm->setup()
                  .loadouts[0]
                  .as_dictionary()
                  .get(Variant(keys::profile::DISABLED_ITEMS), Variant())
                  .as_array(),
              Array{"Plate Armor"});
    // The same click does both, depending on the item's present state.
    h.click(armor);
    EXPECT_FALSE(armor->is_disabled);
    EXPECT_FALSE(armor->disabled_rect()->is_visible());
    EXPECT_EQ(screen->item_disables_remaining, 3);
    // The name is taken out of the stored list and not merely shown as enabled.
    EXPECT_TRUE(h.gm->setup()
                    .loadouts[0]
                    .as_dictionary()
                    .get(Variant(keys::profile::DISABLED_ITEMS), Variant())
                    .as_array()
                    .is_empty());
}

TEST(PartyScreenItems, AnItemNotYetMetShowsAsABlackUnknownIconThatCannotBeToggled) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->progress().skill_tags.set(Variant("item_disables"), Variant(int64_t{1}));
    // Only this item is known, so one panel shows a known and an unknown item side by side.
    h.gm->progress().glossary_unlocks.push_back(Variant(std::string("Fine Weapons")));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.click(screen->parts().starting_party->parts().show_item_disable);
    ItemIcon* bomb = item_icon(screen, "Bomb");
    ItemIcon* weapons = item_icon(screen, "Fine Weapons");
    ASSERT_TRUE(bomb && weapons);
    // An unknown item has no toggle node at all, instead of one that is disabled.
    EXPECT_EQ(bomb->enable_disable(), nullptr) << "no toggle";
    // Modulation multiplies the texture's colours: black with full alpha leaves the bare shape,
    // and white leaves the picture as it is.
    EXPECT_EQ(bomb->item_icon()->get_modulate(), engine::Color(0, 0, 0, 1));
    EXPECT_NE(weapons->enable_disable(), nullptr);
    EXPECT_EQ(weapons->item_icon()->get_modulate(), engine::Color(1, 1, 1, 1));
    // Resting on it shows "???"; on a known item, its name and description.
    EXPECT_EQ(tooltip_at(h, PartyScreenHarness::center(bomb)), "???");
    const std::string known = tooltip_at(h, PartyScreenHarness::center(weapons));
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)h.harness->save_png(std::string(out) + "/party_item_tooltip.png");
    const std::string weapons_name = h.harness->tree().translations().translate("Fine Weapons");
    // rfind with position 0 can match at the start of the text only, so this asks whether the
    // tooltip begins with the name and the dividing line.
    EXPECT_EQ(known.rfind(weapons_name + "\n-----\n", 0), 0u) << known;
    // 7 is the length of the divider, two line breaks and five dashes; anything longer has text
    // after it.
    EXPECT_GT(known.size(), weapons_name.size() + 7) << "with its description";
    // A click on it changes nothing.
    h.click(bomb);
    EXPECT_FALSE(bomb->is_disabled);
    // The one place is still free, so the click was refused because the item is unknown and not
    // for want of allowance.
    EXPECT_EQ(screen->item_disables_remaining, 1);
    EXPECT_TRUE(screen->disabled_item_list.is_empty());
}

TEST(PartyScreenItems, AnUnknownItemInTheLoadoutStillShowsDisabledAndUsesTheAllowance) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->progress().skill_tags.set(Variant("item_disables"), Variant(int64_t{1}));
    // The item is disabled in the loadout although nothing has been added to the glossary.
    h.gm->setup().loadouts[0] = Variant(loadout_with_items(Array{"Bomb"}));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    ItemIcon* bomb = item_icon(screen, "Bomb");
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->item_icon()->get_tooltip_text(), "???");
    EXPECT_TRUE(veiled(bomb));
    // Being unknown does not exempt the item from the count: 1 - 1 = 0.
    EXPECT_EQ(screen->item_disables_remaining, 0);
    EXPECT_EQ(screen->disabled_item_list, Array{"Bomb"});
}

TEST(PartyScreenItems, ChoosingAnotherLoadoutRebuildsTheGridWithThatLoadoutsDisables) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->progress().skill_tags.set(Variant("item_disables"), Variant(int64_t{2}));
    for (const char* item : {"Bomb", "Plate Armor"})
        h.gm->progress().glossary_unlocks.push_back(Variant(std::string(item)));
    h.gm->setup().loadouts[0] = Variant(loadout_with_items(Array{"Bomb"}));
    Dictionary second = loadout_with_items(Array{"Plate Armor"});
    // The helper writes id 0, so the second loadout needs its own id to match its place in the
    // list.
    second.set(Variant(keys::loadout::ID), Variant(int64_t{1}));
    h.gm->setup().loadouts[1] = Variant(second);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    // Kept as a number, because the icons themselves are replaced when the loadout changes.
    const size_t icons = screen->parts().item_disable.icons.size();
    EXPECT_TRUE(item_icon(screen, "Bomb")->is_disabled);
    h.open_roster();
    h.click(screen->parts().starting_party->parts().loadout_select_buttons[1]);
    ASSERT_EQ(h.gm->setup().selected_loadout, 1);
    // Lets a frame pass after the change before the grid is examined.
    h.harness->advance_frames(1);
    ASSERT_EQ(screen->parts().item_disable.icons.size(), icons);
    // Looked up again by name: a pointer from before the change would belong to the old grid.
    EXPECT_FALSE(item_icon(screen, "Bomb")->is_disabled);
    EXPECT_TRUE(veiled(item_icon(screen, "Plate Armor")));
    // The allowance is counted afresh for the chosen loadout: 2 places less its single item.
    EXPECT_EQ(screen->item_disables_remaining, 1);
    // The grid holds only the new icons.
    size_t shown = 0;
    // A node queued for deletion is still among its parent's children until it is removed, so old
    // icons have to be passed over when counting.
    for (engine::Node* child : screen->parts().item_disable.grid->get_children())
        if (auto* c = dynamic_cast<engine::Control*>(child);
            c != nullptr && c->is_visible() && !c->is_queued_for_deletion())
            ++shown;
    EXPECT_EQ(shown, icons);
}

TEST(PartyScreenItems, EveryItemTheDataFileListsHasItsIconInOrder) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->progress().skill_tags.set(Variant("item_disables"), Variant(int64_t{1}));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    // Reads the list through the path the screen class itself names, so the test follows the data
    // file when items are added.
    const std::optional<Dictionary> lists = engine::ResourceLoader::load_json(PartyScreen::LISTS_PATH);
    ASSERT_TRUE(lists.has_value());
    const Array names = lists->get(Variant("item_disable_list"), Variant()).as_array();
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(names.is_empty());
    h.click(screen->parts().starting_party->parts().show_item_disable);
    // Equal sizes are asserted before the loop uses one index for both lists.
    ASSERT_EQ(screen->parts().item_disable.icons.size(), static_cast<size_t>(names.size()));
    for (int64_t i = 0; i < names.size(); ++i) {
        const ItemIcon* icon = screen->parts().item_disable.icons[static_cast<size_t>(i)];
        ASSERT_TRUE(icon->item_resource);
        EXPECT_EQ(icon->item_resource->item_name, names[i].as_string());
        EXPECT_TRUE(icon->disable_screen);
        EXPECT_TRUE(icon->is_visible_in_tree());
    }
}

TEST(DailyRank, TheRankLabelAndTheFirstRunsGemBonus) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.pick_map(PartyScreen::DAILY_MAP);
    // Set by hand after the map was chosen, so the expected bonus does not depend on what the day
    // drew. set_stats() then works out the labels from these two fields.
    screen->daily_diff = 3;
    screen->first_daily = false;
    screen->set_stats();
    EXPECT_EQ(screen->parts().stat_labels[3]->get_tr_key(), "+20%");
    // The store answers that the player has no entry on today's board (as the fake store already did
    // when the screen asked).
    screen->got_player_rank(false, -1, 0);
    // The answer itself sets the flag and refreshes the labels; set_stats() is not called here.
    // The first run adds 50 points to the fourth label, from +20% to +70%.
    EXPECT_TRUE(screen->first_daily);
    EXPECT_EQ(screen->parts().daily.rank_label->get_tr_key(), "???");
    EXPECT_EQ(screen->parts().stat_labels[3]->get_tr_key(), "+70%");
    // A later answer with a rank keeps the first-run flag and shows the rank out of the board's size.
    h.services->steam_manager()->current_total_lb_count = 250;
    screen->got_player_rank(true, 17, 40);
    // The rank is the label's text, and the size of the board is a separate suffix. That size
    // comes from the steam manager's count of 250, which must be set before the answer; the 40 in
    // the call does not show.
    EXPECT_EQ(screen->parts().daily.rank_label->get_tr_key(), "17");
    EXPECT_EQ(screen->parts().daily.rank_label->suffix, " / 250");
    EXPECT_TRUE(screen->first_daily);
}

TEST(DailyRun, AModifierStagedForTheDaySwitchesItsGameFlagAtStart) {
    struct Case {
        const char* first;
        const char* second;
    };
    // Each pair fills the two modifier slots. The second name of a pair switches a flag of the
    // run, and the first one leaves its value in the active modifiers.
    for (const Case& c : {Case{"starters_only", "boss_rush"}, Case{"lethal_enemies", "evil_mode"}}) {
        SCOPED_TRACE(c.second);
        PartyScreenHarness h(engine::StoreFactory::FAKE);
        RecordLoader& records = h.services->records();
        // A stand-in evil form of the warrior: the cleric.
        engine::Ref<CharClass> warrior = h.gm->get_char_resource("WARRIOR_CLASS_NAME");
        ASSERT_TRUE(warrior);
        // Changes the loaded record in place, which is why the link is taken off again at the end
        // of the case.
        warrior->evil_version = h.gm->get_char_resource("CLERIC_CLASS_NAME");
        PartyScreen* screen = h.open();
        ASSERT_NE(screen, nullptr);
        // Has to be set before the daily map is picked, so these two modifiers stand in for the
        // day's own draw.
        screen->daily_mods_override = {records.load<MapMod>(std::string("resources/map_mods/") + c.first),
                                       records.load<MapMod>(std::string("resources/map_mods/") + c.second)};
        ASSERT_TRUE(screen->daily_mods_override[0] && screen->daily_mods_override[1]);
        h.pick_map(PartyScreen::DAILY_MAP);
        // Choosing the map does not switch the flag yet; that happens at Start.
        EXPECT_FALSE(h.gm->run().boss_rush);
        h.start_and_fade();
        ASSERT_NE(dynamic_cast<BattleScene*>(h.harness->get_scene()), nullptr);
        if (std::string(c.second) == keys::last_game::BOSS_RUSH) {
            EXPECT_TRUE(h.gm->run().boss_rush);
            // Starters only: the party places are the starting heroes.
            EXPECT_EQ(h.gm->resources().supply_max, h.gm->run().party_array.size());
            // Daily modifiers are stored doubled, so 2 here is a value of 1, and the 20 in the
            // other branch a value of 10.
            EXPECT_EQ(h.gm->run().active_map_mods.get(Variant("starters_only"), Variant(0)).as_int(), 2);
        } else {
            EXPECT_TRUE(h.gm->run().evil_mode);
            ASSERT_FALSE(h.party_classes().empty());
            // The warrior leads the initial party, so its replacement by the evil form shows in
            // the first place.
            EXPECT_EQ(h.party_classes().front(), "CLERIC_CLASS_NAME");
            EXPECT_EQ(h.gm->run().active_map_mods.get(Variant("lethal_enemies"), Variant(0)).as_int(), 20);
        }
        // Undoes the change made to the record above.
        warrior->evil_version.reset();
    }
}

// Without a route screen to start an adventure on, the adventure stays locked, even when it was the
// player's last choice.
TEST(PartyScreenStart, TheAdventureStaysLockedWhileTheGameHasNoRouteScreen) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // Must happen before the screen opens, since the adventure is already locked when it first
    // shows.
    h.registry.unregister_scene(PartyScreen::ROUTE_SCENE);
    ASSERT_FALSE(h.registry.has_scene(PartyScreen::ROUTE_SCENE));
    // 1 is the adventure. The screen would reopen with it chosen if it were available, which makes
    // this the harder case for the lock.
    h.gm->setup().last_mode_select = 1;
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->parts().adventure_toggle->is_disabled());
    EXPECT_FALSE(screen->parts().adventure_toggle->is_pressed());
    // The screen falls back to the battle side.
    EXPECT_TRUE(screen->parts().battle_content->is_visible());
    h.click(screen->parts().adventure_toggle);
    // The click on the locked toggle must not change the mode.
    EXPECT_NE(h.gm->run().game_mode, GameManager::ADVENTURE);
}

// A locked adventure says why: the pointer resting on its lock shows the reason, in the player's
// language. An open adventure shows no lock and no reason.
TEST(PartyScreenStart, TheAdventureLockTellsWhyTheAdventureIsClosed) {
    // Runs both ways, so a lock that showed at all times or not at all would fail one of the two.
    for (const bool has_route : {false, true}) {
        SCOPED_TRACE(has_route);
        PartyScreenHarness h(engine::StoreFactory::FAKE);
        if (!has_route) h.registry.unregister_scene(PartyScreen::ROUTE_SCENE);
        PartyScreen* screen = h.open();
        ASSERT_NE(screen, nullptr);
        auto* lock = dynamic_cast<engine::Control*>(h.harness->find_name("AdventureLock"));
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->is_visible_in_tree(), !has_route);
        if (has_route) {
            // The lock is hidden in this case, so the pointer rests on the toggle itself, and no
            // tooltip may show.
            EXPECT_EQ(tooltip_at(h, PartyScreenHarness::center(screen->parts().adventure_toggle)), "");
            continue;
        }
        const std::string reason =
            h.harness->tree().translations().translate(PartyScreen::ADVENTURE_LOCKED_TOOLTIP);
        // A key without a translation comes back as itself. Without this check the tooltip could
        // show the raw key and still match.
        ASSERT_NE(reason, PartyScreen::ADVENTURE_LOCKED_TOOLTIP) << "the reason has a text";
        EXPECT_EQ(tooltip_at(h, PartyScreenHarness::center(lock)), reason);
        // Beside the toggle, not over its caption.
        EXPECT_GE(lock->get_global_rect().position.x,
                  screen->parts().adventure_toggle->get_global_rect().get_end().x);
    }
}

// The game's own route screen opens the adventure, and a player whose last run was an adventure finds
// it chosen again.
TEST(PartyScreenStart, TheGamesRouteScreenOpensTheAdventureAndTheLastChoiceReturns) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // The harness registers the route screen by default; the tests of the locked adventure take it
    // away.
    ASSERT_TRUE(h.registry.has_scene(PartyScreen::ROUTE_SCENE));
    h.gm->setup().last_mode_select = 1;
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->parts().adventure_toggle->is_disabled());
    EXPECT_TRUE(screen->parts().adventure_toggle->is_pressed());
    // The mode is set by opening the screen, without a click on the toggle.
    EXPECT_EQ(h.gm->run().game_mode, GameManager::ADVENTURE);
    EXPECT_FALSE(screen->parts().battle_content->is_visible());
}

TEST(PartyScreenStart, AnAdventureStartsWithItsOwnCoinsAndDifficultyAndDropsTheOldAdventure) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // A stand-in route screen for the adventure to start on.
    h.registry.register_scene(PartyScreen::ROUTE_SCENE,
                              [] { return std::make_unique<engine::Node2D>("Route"); });
    FileManager* files = h.services->file_manager();
    files->save_adventure_data(minimal_adventure());
    // Finishes the queued save, so the old adventure really exists before the screen opens.
    files->flush_saves();
    // Without this the later check that the adventure is gone would prove nothing.
    ASSERT_TRUE(files->has_adventure_data());
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.click(screen->parts().adventure_toggle);
    EXPECT_EQ(h.gm->run().game_mode, GameManager::ADVENTURE);
    EXPECT_FALSE(screen->parts().battle_content->is_visible());
    EXPECT_FALSE(screen->parts().start_button->is_disabled()) << "no map is needed for an adventure";
    // Pressing Battle again brings the map back; pressing Adventure twice keeps one of them pressed.
    h.click(screen->parts().adventure_toggle);
    // The click on the toggle that is already pressed must not release it, or neither mode would
    // be chosen.
    EXPECT_TRUE(screen->parts().adventure_toggle->is_pressed());
    // A plain click and not start_and_fade(), because the screen has to be still there for the
    // second press below.
    h.click(screen->parts().start_button);
    // Starting a new adventure removes the saved one.
    EXPECT_FALSE(files->has_adventure_data());
    EXPECT_EQ(h.gm->resources().coins, PartyScreen::ADVENTURE_COINS);
    EXPECT_DOUBLE_EQ(h.gm->run().difficulty_mod, 1.0);
    EXPECT_EQ(h.gm->setup().last_mode_select, 1);
    EXPECT_EQ(h.party_classes().size(), 5u);
    // A second press while the screen is still there starts nothing more.
    h.click(screen->parts().start_button);
    // A start that ran twice could fill the party again; it has to stay at five.
    EXPECT_EQ(h.party_classes().size(), 5u);
}

} // namespace
} // namespace game
