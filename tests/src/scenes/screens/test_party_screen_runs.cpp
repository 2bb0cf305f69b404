// What the party screen writes into the run: item disables, the daily rank and its gem bonus, the
// daily modifiers that switch game flags, and an adventure's start.
#include <gtest/gtest.h>

#include <string>

#include "engine/nodes2d/node2d.h"
#include "engine/store/store_factory.h"
#include "resources/record_loader.h"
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

Dictionary loadout_with_items(const Array& items) {
    return Dictionary{{"id", int64_t{0}},
                      {"starting_party", Array()},
                      {"disabled_heroes", Array()},
                      {"disabled_items", items},
                      {"autoplay_settings", Dictionary()}};
}

// An adventure save with every required key of its kind.
Dictionary minimal_adventure() {
    Dictionary out;
    for (const FileManager::AdventureKey& key : FileManager::ADVENTURE_KEYS) {
        if (!key.required) continue;
        Variant value;
        switch (key.type) {
        case FileManager::KeyType::INTEGER: value = Variant(int64_t{0}); break;
        case FileManager::KeyType::NUMBER: value = Variant(0.0); break;
        case FileManager::KeyType::DICTIONARY: value = Variant(Dictionary()); break;
        default: value = Variant(Array()); break;
        }
        out.set(Variant(std::string(key.name)), value);
    }
    return out;
}

AudioButton* item_icon(PartyScreen* screen, const std::string& name) {
    for (AudioButton* icon : screen->item_icons)
        if (icon->get_meta(engine::StringName("item_name"), Variant("")).as_string() == name) return icon;
    return nullptr;
}

TEST(PartyScreenItems, TheAllowanceKeepsTheFirstDisablesOfTheListAndAToggleReachesTheRun) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->skill_tags.set(Variant("item_disables"), Variant(int64_t{2}));
    for (const char* item : {"Bomb", "Fine Weapons", "Cape of Agility", "Savior Potion"})
        h.gm->glossary_unlocks.push_back(Variant(std::string(item)));
    // Listed in another order than the screen's list, and one name twice.
    h.gm->loadouts[0] = Variant(loadout_with_items(Array{"Cape of Agility", "Fine Weapons", "Bomb", "Bomb"}));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->item_disables_remaining, 0);
    Array kept = screen->disabled_item_list;
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].as_string(), "Fine Weapons");
    EXPECT_EQ(kept[1].as_string(), "Bomb");
    // The screen opens from the starting party's button; enabling the bomb and disabling the potion.
    ASSERT_TRUE(screen->starting_party->show_item_disable->is_visible());
    h.click(screen->starting_party->show_item_disable);
    ASSERT_TRUE(screen->item_disable_screen->is_visible());
    h.click(item_icon(screen, "Bomb"));
    h.click(item_icon(screen, "Savior Potion"));
    // With no allowance left a further disable does nothing.
    h.click(item_icon(screen, "Cape of Agility"));
    h.click(dynamic_cast<engine::Control*>(screen->item_disable_screen->get_node_or_null("CloseButton")));
    EXPECT_FALSE(screen->item_disable_screen->is_visible());
    const Array stored = h.gm->loadouts[0].as_dictionary().get(Variant("disabled_items"), Variant()).as_array();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.has(Variant("Fine Weapons")));
    EXPECT_TRUE(stored.has(Variant("Savior Potion")));
    h.pick_map(1);
    h.start_and_fade();
    EXPECT_TRUE(h.gm->disabled_items.has(Variant("Savior Potion")));
    EXPECT_FALSE(h.gm->disabled_items.has(Variant("Bomb")));
}

TEST(PartyScreenItems, AnItemNotYetMetShowsAsUnknownAndCannotBeToggled) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->skill_tags.set(Variant("item_disables"), Variant(int64_t{1}));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    AudioButton* bomb = item_icon(screen, "Bomb");
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->get_tr_key(), "???");
    EXPECT_TRUE(bomb->is_disabled());
}

TEST(DailyRank, TheRankLabelAndTheFirstRunsGemBonus) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.pick_map(PartyScreen::DAILY_MAP);
    screen->daily_diff = 3;
    screen->first_daily = false;
    screen->set_stats();
    EXPECT_EQ(screen->stat_labels[3]->get_tr_key(), "+20%");
    // The store answers that the player has no entry on today's board (as the fake store already did
    // when the screen asked).
    screen->got_player_rank(false, -1, 0);
    EXPECT_TRUE(screen->first_daily);
    EXPECT_EQ(screen->daily_rank_label->get_tr_key(), "???");
    EXPECT_EQ(screen->stat_labels[3]->get_tr_key(), "+70%");
    // A later answer with a rank keeps the first-run flag and shows the rank out of the board's size.
    h.services->steam_manager()->current_total_lb_count = 250;
    screen->got_player_rank(true, 17, 40);
    EXPECT_EQ(screen->daily_rank_label->get_tr_key(), "17");
    EXPECT_EQ(screen->daily_rank_label->suffix, " / 250");
    EXPECT_TRUE(screen->first_daily);
}

TEST(DailyRun, AModifierStagedForTheDaySwitchesItsGameFlagAtStart) {
    RecordLoader& records = RecordLoader::singleton();
    struct Case {
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{"starters_only", "boss_rush"}, Case{"lethal_enemies", "evil_mode"}}) {
        SCOPED_TRACE(c.second);
        PartyScreenHarness h(engine::StoreFactory::FAKE);
        // A stand-in evil form of the warrior: the cleric.
        engine::Ref<CharClass> warrior = h.gm->get_char_resource("WARRIOR_CLASS_NAME");
        ASSERT_TRUE(warrior);
        warrior->evil_version = h.gm->get_char_resource("CLERIC_CLASS_NAME");
        PartyScreen* screen = h.open();
        ASSERT_NE(screen, nullptr);
        screen->daily_mods_override = {records.load<MapMod>(std::string("resources/map_mods/") + c.first),
                                       records.load<MapMod>(std::string("resources/map_mods/") + c.second)};
        ASSERT_TRUE(screen->daily_mods_override[0] && screen->daily_mods_override[1]);
        h.pick_map(PartyScreen::DAILY_MAP);
        EXPECT_FALSE(h.gm->boss_rush);
        h.start_and_fade();
        ASSERT_NE(dynamic_cast<BattleScene*>(h.harness->get_scene()), nullptr);
        if (std::string(c.second) == "boss_rush") {
            EXPECT_TRUE(h.gm->boss_rush);
            // Starters only: the party places are the starting heroes.
            EXPECT_EQ(h.gm->supply_max, h.gm->party_array.size());
            EXPECT_EQ(h.gm->active_map_mods.get(Variant("starters_only"), Variant(0)).as_int(), 2);
        } else {
            EXPECT_TRUE(h.gm->evil_mode);
            ASSERT_FALSE(h.party_classes().empty());
            EXPECT_EQ(h.party_classes().front(), "CLERIC_CLASS_NAME");
            EXPECT_EQ(h.gm->active_map_mods.get(Variant("lethal_enemies"), Variant(0)).as_int(), 20);
        }
        warrior->evil_version.reset();
    }
}

// Without a route screen to start an adventure on, the adventure stays locked, even when it was the
// player's last choice.
TEST(PartyScreenStart, TheAdventureStaysLockedWhileTheGameHasNoRouteScreen) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    ASSERT_FALSE(h.registry.has_scene(PartyScreen::ROUTE_SCENE));
    h.gm->last_mode_select = 1;
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->adventure_toggle->is_disabled());
    EXPECT_FALSE(screen->adventure_toggle->is_pressed());
    EXPECT_TRUE(screen->battle_content->is_visible());
    h.click(screen->adventure_toggle);
    EXPECT_NE(h.gm->game_mode, GameManager::ADVENTURE);
}

TEST(PartyScreenStart, AnAdventureStartsWithItsOwnCoinsAndDifficultyAndDropsTheOldAdventure) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // A stand-in route screen for the adventure to start on.
    h.registry.register_scene(PartyScreen::ROUTE_SCENE, [] { return std::make_unique<engine::Node2D>("Route"); });
    FileManager* files = h.services->file_manager();
    files->save_adventure_data(minimal_adventure());
    files->flush_saves();
    ASSERT_TRUE(files->has_adventure_data());
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.click(screen->adventure_toggle);
    EXPECT_EQ(h.gm->game_mode, GameManager::ADVENTURE);
    EXPECT_FALSE(screen->battle_content->is_visible());
    EXPECT_FALSE(screen->start_button->is_disabled()) << "no map is needed for an adventure";
    // Pressing Battle again brings the map back; pressing Adventure twice keeps one of them pressed.
    h.click(screen->adventure_toggle);
    EXPECT_TRUE(screen->adventure_toggle->is_pressed());
    h.click(screen->start_button);
    EXPECT_FALSE(files->has_adventure_data());
    EXPECT_EQ(h.gm->coins, PartyScreen::ADVENTURE_COINS);
    EXPECT_DOUBLE_EQ(h.gm->difficulty_mod, 1.0);
    EXPECT_EQ(h.gm->last_mode_select, 1);
    EXPECT_EQ(h.party_classes().size(), 5u);
    // A second press while the screen is still there starts nothing more.
    h.click(screen->start_button);
    EXPECT_EQ(h.party_classes().size(), 5u);
}

} // namespace
} // namespace game
