// The tavern in the game built through its composition root: the shop the scene registry gives the
// battle HUD sells into the composition root's battle. The player hires from it, and autoplay in idle
// mode hires by its priority list through the shop's own clock, the same way on two seeded runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "interfaces/tavern_interface.h"
#include "resources/hero_gen.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/objects/stat_line.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/tavern.h"
#include "scenes/screens/tavern_roster.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

class TavernGameTest : public GameRootTest {
protected:
    // The battle scene of the composition root, and the tavern its HUD took from the registry.
    Tavern* battle_with_tavern(int64_t seed) {
        services->seed(static_cast<uint64_t>(seed));
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        EXPECT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        HUD* hud = services->run_hud();
        if (battle == nullptr || hud == nullptr) return nullptr;
        auto* tavern = dynamic_cast<Tavern*>(hud->tavern());
        harness->advance_seconds(1.0);
        return tavern;
    }
    // The run is over: its HUD, and the tavern in it, go.
    void end_run() {
        if (HUD* hud = services->run_hud()) hud->queue_free();
        harness->advance_frames(1);
    }
    // The names of the heroes of the battle, in order.
    std::vector<std::string> hero_names() const {
        std::vector<std::string> out;
        for (const Hero* h : battle->director()->heroes())
            out.push_back(h->hero_resource ? h->hero_resource->char_name : "");
        return out;
    }

    BattleScene* battle = nullptr;
};

TEST_F(TavernGameTest, ThePlayerHiresIntoTheRootsBattle) {
    Tavern* tavern = battle_with_tavern(5);
    ASSERT_NE(tavern, nullptr);
    PurchaseButton* card = tavern->buttons[0];
    gm->set_coin_balance(engine::Variant(card->price), true);
    tavern->set_position(engine::Vector2());
    harness->advance_seconds(1.0);
    const engine::Rect2 r = card->hire_button->get_global_rect();
    harness->click(r.position + r.size * 0.5f);
    ASSERT_EQ(battle->director()->heroes().size(), 1u);
    EXPECT_EQ(battle->director()->heroes().front()->hero_name,
              card->character_dict.get(engine::StringName(keys::HERO_NAME)).as_string());
    EXPECT_EQ(gm->resources().coins, 0);
    EXPECT_EQ(gm->progress().events.get("coins_spent", 0.0).as_float(), static_cast<double>(card->price));
    EXPECT_EQ(tavern->card_audio(), static_cast<AudioManagerInterface*>(services->audio_manager()))
        << "the cards sound through the game's audio service";
}

TEST_F(TavernGameTest, IdleAutoplayHiresByItsPriorityListTheSameWayOnTwoSeededRuns) {
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        Tavern* tavern = battle_with_tavern(77);
        ASSERT_NE(tavern, nullptr);
        gm->run().idle_mode = true;
        gm->run().game_active = true;
        gm->setup().autoplay_settings.set(engine::StringName(keys::autoplay::AUTO_HERO), true);
        gm->setup().autoplay_settings.set(engine::StringName(keys::autoplay::AUTO_ITEM), false);
        gm->setup().autoplay_settings.set(engine::StringName(keys::autoplay::HERO_PRIORITY),
                                          engine::Array{"RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"});
        gm->set_coin_balance(engine::Variant(int64_t{5000}), true);
        // Four ticks of the auto-purchase clock and the restocks between them.
        harness->advance_seconds(12.5);
        runs.push_back(hero_names());
        for (const std::string& cls : runs.back())
            EXPECT_TRUE(cls == "RANGER_CLASS_NAME" || cls == "WIZARD_CLASS_NAME") << cls;
        EXPECT_LT(gm->resources().coins, 5000);
        end_run();
    }
    EXPECT_FALSE(runs[0].empty()) << "autoplay hired through the shop";
    EXPECT_EQ(runs[0], runs[1]);
}

// The roster as a player reaches it: the HUD's Roster button opens the tavern on the party's roster,
// whose "View Sheet" opens that hero's sheet (Escape closes the sheet first, then the tavern); Hire
// opens the tavern on its offers, and the tavern's own Roster button slides the roster in and out. The
// captions follow: both read "Close" while the tavern is open, and "Hire" and "Roster" after.
TEST_F(TavernGameTest, TheRosterOpensFromTheHudAndTheTavernAndShowsThePartysSheets) {
    load_game_texts();
    Tavern* tavern = battle_with_tavern(5);
    ASSERT_NE(tavern, nullptr);
    CharacterManager* director = battle->director();
    for (const char* cls : {"WARRIOR_CLASS_NAME", "RANGER_CLASS_NAME"})
        director->spawn_hero_from_dict(gm->heroes().create_hero(5.0, false, gm->get_char_resource(cls)), true,
                                       false);
    harness->advance_seconds(2.0);
    ASSERT_EQ(director->heroes().size(), 2u);
    HUD* hud = services->run_hud();
    auto caption = [](const engine::Control* button, const char* label) {
        return dynamic_cast<LocalizedLabel*>(button->find_child(label))->get_tr_key();
    };
    auto* roster = dynamic_cast<TavernRoster*>(tavern->find_child("TavernRoster", false));
    ASSERT_NE(roster, nullptr) << "the tavern holds the real roster";
    EXPECT_FALSE(roster->is_visible());

    click(hud->roster_button());
    harness->advance_seconds(1.0);
    EXPECT_TRUE(hud->showing_tavern);
    EXPECT_TRUE(tavern->roster_showing);
    EXPECT_TRUE(roster->is_visible_in_tree());
    EXPECT_EQ(roster->get_position(), roster->final_pos);
    EXPECT_EQ(caption(hud->hire_button(), "HireLabel"), "Close");
    EXPECT_EQ(caption(hud->roster_button(), "RosterLabel"), "Close");
    const std::vector<StatLine*> lines = roster->lines(0);
    ASSERT_EQ(lines.size(), 2u) << "one line per hero of the battle";
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/tavern_roster.png");

    // View Sheet opens the hero's sheet over the tavern.
    StatLine* line = lines.front();
    ASSERT_NE(line->parts().head.log_button, nullptr);
    EXPECT_EQ(line->parts().head.log_button->get_tr_key(), StatLine::SHEET_CAPTION);
    click(line->parts().head.log_button);
    harness->advance_seconds(1.0);
    auto* sheet =
        dynamic_cast<CharacterSheet*>(harness->tree().get_root()->find_child("CharacterSheet", true));
    ASSERT_NE(sheet, nullptr) << "View Sheet opened a sheet";
    Hero* shown = sheet->hero_node.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->hero_name, line->hero_name);
    EXPECT_TRUE(harness->tree().is_paused()) << "the game stands still under the open tavern";

    // Escape closes the sheet first, then the tavern.
    harness->press_action(engine::StringName("escape"));
    harness->advance_seconds(1.0);
    EXPECT_EQ(harness->tree().get_root()->find_child("CharacterSheet", true), nullptr);
    EXPECT_TRUE(hud->showing_tavern) << "the first Escape closed only the sheet";
    harness->press_action(engine::StringName("escape"));
    harness->advance_seconds(1.0);
    EXPECT_FALSE(hud->showing_tavern);
    EXPECT_FALSE(roster->is_visible());
    EXPECT_EQ(caption(hud->hire_button(), "HireLabel"), "Hire");
    EXPECT_EQ(caption(hud->roster_button(), "RosterLabel"), "Roster");

    // Hire opens the offers; the tavern's own Roster button slides the roster in and out.
    click(hud->hire_button());
    harness->advance_seconds(1.0);
    EXPECT_TRUE(hud->showing_tavern);
    EXPECT_FALSE(roster->is_visible()) << "Hire opens the tavern on its offers";
    click(tavern->roster_button);
    harness->advance_seconds(1.0);
    EXPECT_TRUE(roster->is_visible_in_tree());
    EXPECT_EQ(roster->get_position(), roster->final_pos);
    EXPECT_FALSE(tavern->roster_button->is_disabled()) << "the button works again once the slide ends";
    click(tavern->roster_button);
    harness->advance_seconds(1.0);
    EXPECT_FALSE(roster->is_visible());
    EXPECT_FALSE(tavern->roster_showing);
}

} // namespace
} // namespace game
