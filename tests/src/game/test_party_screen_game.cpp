// The party screen in the game built through its composition root: the scene registered under its
// path leads, with the chosen party, into a battle whose director spawns those heroes.
#include <gtest/gtest.h>

#include <string>

#include "common/game_root_test_support.h"
#include "engine/ui/control.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/movable_character.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/starting_party.h"

namespace game {
namespace {

using PartyScreenGameTest = GameRootTest;

TEST_F(PartyScreenGameTest, ThePartyChosenOnTheScreenFightsTheBattleItStarts) {
    // A profile whose first loadout holds a ranger and an empty slot before the rest.
    gm->loadouts[0] = engine::Variant(engine::Dictionary{
        {"id", int64_t{0}},
        {"starting_party", engine::Array{"RANGER_CLASS_NAME", "None", "WIZARD_CLASS_NAME", "None", "None"}},
        {"disabled_heroes", engine::Array()},
        {"disabled_items", engine::Array()},
        {"autoplay_settings", engine::Dictionary()}});
    ASSERT_EQ(harness->set_scene(PartyScreen::PATH), engine::OK);
    harness->advance_frames(3);
    auto* screen = dynamic_cast<PartyScreen*>(harness->get_scene());
    ASSERT_NE(screen, nullptr);
    click(dynamic_cast<engine::Control*>(harness->find_name("MapButton1")));
    ASSERT_FALSE(screen->start_button->is_disabled());
    click(screen->start_button);
    harness->advance_seconds(2.0);
    auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(gm->party_array.size(), 2);
    // The director spawns the party it finds in the game state.
    for (int i = 0; i < 10 && battle->director()->heroes.size() < 2; ++i)
        harness->advance_seconds(0.5);
    std::vector<std::string> classes;
    for (Hero* hero : battle->director()->heroes)
        if (hero != nullptr && hero->hero_resource) classes.push_back(hero->hero_resource->char_name);
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::string>{"RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"}));
}

} // namespace
} // namespace game
