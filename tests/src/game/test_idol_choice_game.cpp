// The boss idol choice in a battle built through the composition root, as a player uses it: a waiting
// blueprint brings the HUD's idol button, whose press opens the choice over the stopped battle. The
// open choice is the front window: Escape backs out of it (the blueprint keeps waiting) and never
// opens a pause menu beneath it. However many idols the party owns, a blueprint can be spent while an
// idol is left to offer; with every idol owned the button goes instead of standing there dead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/ui/button.h"
#include "resources/hero_gen.h"
#include "resources/item_resource.h"
#include "resources/record_loader.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/idol_card.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/idol_choice.h"
#include "services/game_manager.h"

namespace game {
namespace {

class IdolChoiceGameTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        battle = enter_battle();
        ASSERT_NE(battle, nullptr);
        director = battle->director();
        director->spawn_hero_from_dict(
            gm->heroes().create_hero(30.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME")), true, false);
        harness->advance_seconds(2.0);
        hud = services->run_hud();
        ASSERT_NE(hud, nullptr);
        items = dynamic_cast<ItemManager*>(battle->item_manager());
        ASSERT_NE(items, nullptr);
        idols = dynamic_cast<IdolChoice*>(battle->find_child("IdolChoice", false));
        ASSERT_NE(idols, nullptr);
    }
    // A blueprint waits; the idol button slides in and the player presses it.
    void press_the_idol_button() {
        harness->advance_seconds(1.0);
        ASSERT_TRUE(hud->idol_button()->is_visible_in_tree()) << "a waiting blueprint shows the idol button";
        click(hud->idol_button());
        harness->advance_seconds(2.0);
    }
    // The idols a party can own only once, in the battle's order of rewards.
    std::vector<std::string> buy_once_idols() const {
        std::vector<std::string> out;
        for (const char* path : BattleScene::IDOL_REWARDS)
            if (engine::Ref<ItemResource> idol = services->records().load<ItemResource>(path);
                idol && idol->buy_once)
                out.emplace_back(path);
        return out;
    }
    void own_buy_once_idols(size_t count) {
        items->current_items.clear();
        const std::vector<std::string> once = buy_once_idols();
        for (size_t i = 0; i < count && i < once.size(); ++i)
            items->add_item(once[i]);
    }
    void escape() {
        harness->press_action(engine::StringName("escape"));
        harness->advance_frames(2);
    }

    BattleScene* battle = nullptr;
    CharacterManager* director = nullptr;
    HUD* hud = nullptr;
    ItemManager* items = nullptr;
    IdolChoice* idols = nullptr;
};

TEST_F(IdolChoiceGameTest, EscapeBacksOutOfTheOpenChoiceAndNeverReachesTheHudBeneathIt) {
    ASSERT_TRUE(director->add_idol());
    press_the_idol_button();
    ASSERT_TRUE(idols->is_open());
    EXPECT_EQ(gm->front_window(), static_cast<WindowInterface*>(idols)) << "the open choice takes Escape";
    EXPECT_TRUE(harness->tree().is_paused());
    const std::vector<std::string> first_offer = idols->shown_items();
    ASSERT_EQ(first_offer.size(), 3u);

    escape();
    EXPECT_FALSE(idols->is_open()) << "Escape backed out of the choice";
    EXPECT_EQ(hud->pause_menu(), nullptr) << "no pause menu beneath it";
    EXPECT_FALSE(harness->tree().is_paused()) << "the battle goes on";
    EXPECT_EQ(director->idols().waiting(), 1) << "the blueprint keeps waiting";
    EXPECT_TRUE(hud->idol_button()->is_visible_in_tree());

    // Opened again, it shows the same offer; the next Escape, with nothing open, is the HUD's.
    press_the_idol_button();
    ASSERT_TRUE(idols->is_open());
    std::vector<std::string> again = idols->shown_items();
    std::vector<std::string> before = first_offer;
    std::sort(again.begin(), again.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(again, before) << "the offer backed out of comes back";
    escape();
    escape();
    EXPECT_NE(hud->pause_menu(), nullptr) << "Escape reaches the HUD once the choice has gone";
}

// Thirteen owned idols once locked the window for good; now every waiting blueprint is spent while
// an idol is left to offer, also when the battle's rewards are its buy-once idols alone.
TEST_F(IdolChoiceGameTest, ABlueprintIsSpentHoweverManyIdolsThePartyOwns) {
    const size_t once = buy_once_idols().size();
    ASSERT_GE(once, 14u);
    struct Case {
        size_t owned;
        bool only_buy_once_rewards;
        size_t cards;
    };
    for (const Case& c :
         {Case{13, false, 3}, Case{once, false, 3}, Case{once - 2, true, 2}, Case{once - 1, true, 1}}) {
        SCOPED_TRACE("owned " + std::to_string(c.owned) + (c.only_buy_once_rewards ? " of the rewards" : ""));
        if (c.only_buy_once_rewards) director->idols().set_boss_rewards(buy_once_idols());
        own_buy_once_idols(c.owned);
        ASSERT_EQ(items->get_boss_items().size(), c.owned);
        ASSERT_TRUE(director->add_idol());
        press_the_idol_button();
        ASSERT_TRUE(idols->is_open()) << "the window opens while an idol is left to offer";
        const std::vector<IdolCard*> cards = idols->item_buttons();
        ASSERT_EQ(cards.size(), c.cards);
        cards.front()->selected.emit();
        harness->advance_seconds(2.0);
        EXPECT_FALSE(idols->is_open());
        EXPECT_EQ(director->idols().waiting(), 0) << "the blueprint was spent";
        EXPECT_FALSE(director->idols().showing_choice());
        EXPECT_EQ(items->current_items.size(), c.owned + 1) << "the chosen idol joined the party";
        EXPECT_FALSE(harness->tree().is_paused());
    }
}

// With every idol of the rewards owned, nothing can be offered: the waiting blueprint goes with the
// button instead of leaving a button that does nothing.
TEST_F(IdolChoiceGameTest, WithEveryIdolOwnedTheButtonGoesInsteadOfStandingDead) {
    director->idols().set_boss_rewards(buy_once_idols());
    own_buy_once_idols(director->idols().boss_rewards().size());
    ASSERT_TRUE(director->add_idol());
    press_the_idol_button();
    EXPECT_FALSE(idols->is_open()) << "nothing is left to offer";
    EXPECT_EQ(director->idols().waiting(), 0);
    EXPECT_FALSE(director->idols().showing_choice()) << "the window is not locked";
    EXPECT_FALSE(harness->tree().is_paused());
    harness->advance_seconds(1.0);
    EXPECT_FALSE(hud->idol_button()->is_visible_in_tree()) << "the dead button went";
}

} // namespace
} // namespace game
