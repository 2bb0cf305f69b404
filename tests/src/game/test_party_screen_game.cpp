// The party screen in the game built through its composition root: the scene registered under its
// path leads, with the chosen party, into a battle whose director spawns those heroes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/ui/control.h"
#include "resources/keys/profile_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/item_icon.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/movable_character.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/starting_party.h"
#include "scenes/screens/tavern.h"

namespace game {
namespace {

class PartyScreenGameTest : public GameRootTest {
protected:
    // The party screen, opened on a profile whose first loadout holds this party.
    PartyScreen* open_with_party(const engine::Array& party,
                                 const engine::Dictionary& autoplay = engine::Dictionary()) {
        gm->setup().loadouts[0] =
            engine::Variant(engine::Dictionary{{keys::loadout::ID, int64_t{0}},
                                               {keys::profile::STARTING_PARTY, party},
                                               {keys::profile::DISABLED_HEROES, engine::Array()},
                                               {keys::profile::DISABLED_ITEMS, engine::Array()},
                                               {keys::profile::AUTOPLAY_SETTINGS, autoplay}});
        EXPECT_EQ(harness->set_scene(PartyScreen::PATH), engine::OK);
        harness->advance_frames(3);
        return dynamic_cast<PartyScreen*>(harness->get_scene());
    }
    // Map 1, Start, and the battle it fades to.
    BattleScene* start_on_first_map(PartyScreen* screen) {
        click(dynamic_cast<engine::Control*>(harness->find_name("MapButton1")));
        EXPECT_FALSE(screen->parts().start_button->is_disabled());
        click(screen->parts().start_button);
        harness->advance_seconds(2.0);
        return dynamic_cast<BattleScene*>(harness->get_scene());
    }
};

TEST_F(PartyScreenGameTest, ThePartyChosenOnTheScreenFightsTheBattleItStarts) {
    // A profile whose first loadout holds a ranger and an empty slot before the rest.
    PartyScreen* screen =
        open_with_party(engine::Array{"RANGER_CLASS_NAME", "None", "WIZARD_CLASS_NAME", "None", "None"});
    ASSERT_NE(screen, nullptr);
    auto* battle = start_on_first_map(screen);
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(gm->run().party_array.size(), 2);
    // The director spawns the party it finds in the game state.
    for (int i = 0; i < 10 && battle->director()->heroes().size() < 2; ++i)
        harness->advance_seconds(0.5);
    std::vector<std::string> classes;
    for (Hero* hero : battle->director()->heroes())
        if (hero != nullptr && hero->hero_resource) classes.push_back(hero->hero_resource->char_name);
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::string>{"RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"}));
}

// A loadout set up for idle mode keeps its buy switches through a run that is not idle: the run starts
// with them off, and the run's end gives the loadout its own back.
TEST_F(PartyScreenGameTest, ALoadoutKeepsItsIdleBuySwitchesThroughARunThatIsNotIdle) {
    const engine::Dictionary autoplay{{keys::autoplay::AUTO_HERO, true},
                                      {keys::autoplay::AUTO_ITEM, true},
                                      {keys::autoplay::AUTO_MAGIC, true}};
    PartyScreen* screen = open_with_party(engine::Array{"RANGER_CLASS_NAME"}, autoplay.duplicate(true));
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(gm->run().idle_mode);
    auto* battle = start_on_first_map(screen);
    ASSERT_NE(battle, nullptr);
    EXPECT_FALSE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_HERO, true).as_bool())
        << "this run does not buy by itself";
    EXPECT_FALSE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_ITEM, true).as_bool());
    EXPECT_TRUE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_MAGIC, false).as_bool());
    // The run ends, as every run does, through the game state's reset.
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    hud->on_quit_button_pressed();
    harness->advance_seconds(1.5);
    const engine::Dictionary kept = gm->setup()
                                        .loadouts[0]
                                        .as_dictionary()
                                        .get(keys::profile::AUTOPLAY_SETTINGS, engine::Dictionary())
                                        .as_dictionary();
    EXPECT_TRUE(kept.get(keys::autoplay::AUTO_HERO, false).as_bool()) << "the loadout kept its switch";
    EXPECT_TRUE(kept.get(keys::autoplay::AUTO_ITEM, false).as_bool());
    EXPECT_TRUE(kept.get(keys::autoplay::AUTO_MAGIC, false).as_bool());
    EXPECT_TRUE(gm->setup().autoplay_settings.get(keys::autoplay::AUTO_HERO, false).as_bool());
}

TEST_F(PartyScreenGameTest, AnItemDisabledOnTheScreenIsNeverOfferedInTheBattleItStarts) {
    load_game_texts();
    const std::string banned = "Fine Weapons";
    gm->progress().skill_tags.set(engine::Variant("item_disables"), engine::Variant(int64_t{1}));
    gm->progress().glossary_unlocks.push_back(engine::Variant(banned));
    PartyScreen* screen = open_with_party(engine::Array{"RANGER_CLASS_NAME"});
    ASSERT_NE(screen, nullptr);
    click(screen->parts().starting_party->parts().show_item_disable);
    ItemIcon* icon = nullptr;
    for (ItemIcon* i : screen->parts().item_disable.icons)
        if (i->item_resource && i->item_resource->item_name == banned) icon = i;
    ASSERT_NE(icon, nullptr);
    click(icon);
    ASSERT_TRUE(icon->is_disabled);
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR")) {
        harness->advance_seconds(1.0);
        (void)harness->save_png(std::string(out) + "/party_item_disable_game.png");
    }
    click(
        dynamic_cast<engine::Control*>(screen->parts().item_disable.screen->get_node_or_null("CloseButton")));
    auto* battle = start_on_first_map(screen);
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(gm->setup().disabled_items.has(engine::Variant(banned)));

    // The tavern's item cards, restocked many times, never show it.
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    auto* tavern = dynamic_cast<Tavern*>(hud->tavern());
    ASSERT_NE(tavern, nullptr);
    int offers = 0;
    for (int restock = 0; restock < 25; ++restock) {
        tavern->refresh();
        harness->advance_seconds(1.5);
        for (ItemPurchaseButton* card : tavern->item_buttons) {
            if (!card->current_item_resource) continue;
            ++offers;
            EXPECT_NE(card->current_item_resource->item_name, banned) << "restock " << restock;
        }
    }
    EXPECT_GT(offers, 40);
    // Nor does a random drop.
    auto* items = dynamic_cast<ItemManager*>(battle->item_manager());
    ASSERT_NE(items, nullptr);
    for (int drop = 0; drop < 80; ++drop) {
        engine::Ref<ItemResource> item = items->add_random_item();
        ASSERT_TRUE(item);
        EXPECT_NE(item->item_name, banned);
    }
}

} // namespace
} // namespace game
