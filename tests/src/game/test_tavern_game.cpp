// The tavern in the game built through its composition root: the shop the scene registry gives the
// battle HUD sells into the composition root's battle. The player hires from it, and autoplay in idle
// mode hires by its priority list through the shop's own clock, the same way on two seeded runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "interfaces/tavern_interface.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/tavern.h"
#include "services/game_manager.h"
#include "services/rng.h"

namespace game {
namespace {

class TavernGameTest : public GameRootTest {
protected:
    // The battle scene of the composition root, and the tavern its HUD took from the registry.
    Tavern* battle_with_tavern(int64_t seed) {
        GameServices::seed(static_cast<uint64_t>(seed));
        gm->restart_game();
        for (const engine::Variant& lesson : gm->tutorial.keys())
            gm->tutorial.set(lesson, true);
        EXPECT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        HUD* hud = HUD::live_instance();
        if (battle == nullptr || hud == nullptr) return nullptr;
        auto* tavern = dynamic_cast<Tavern*>(hud->tavern());
        harness->advance_seconds(1.0);
        return tavern;
    }
    // The run is over: its HUD, and the tavern in it, go.
    void end_run() {
        if (HUD* hud = HUD::live_instance()) hud->queue_free();
        harness->advance_frames(1);
    }
    // The names of the heroes of the battle, in order.
    std::vector<std::string> hero_names() const {
        std::vector<std::string> out;
        for (const Hero* h : battle->director()->heroes)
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
    ASSERT_EQ(battle->director()->heroes.size(), 1u);
    EXPECT_EQ(battle->director()->heroes.front()->hero_name,
              card->character_dict.get(engine::StringName("hero_name")).as_string());
    EXPECT_EQ(gm->coins, 0);
    EXPECT_EQ(gm->events.get("coins_spent", 0.0).as_float(), static_cast<double>(card->price));
}

TEST_F(TavernGameTest, IdleAutoplayHiresByItsPriorityListTheSameWayOnTwoSeededRuns) {
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        Tavern* tavern = battle_with_tavern(77);
        ASSERT_NE(tavern, nullptr);
        gm->idle_mode = true;
        gm->game_active = true;
        gm->autoplay_settings.set(engine::StringName("auto_hero"), true);
        gm->autoplay_settings.set(engine::StringName("auto_item"), false);
        gm->autoplay_settings.set(engine::StringName("hero_priority"),
                                  engine::Array{"RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"});
        gm->set_coin_balance(engine::Variant(int64_t{5000}), true);
        // Four ticks of the auto-purchase clock and the restocks between them.
        harness->advance_seconds(12.5);
        runs.push_back(hero_names());
        for (const std::string& cls : runs.back())
            EXPECT_TRUE(cls == "RANGER_CLASS_NAME" || cls == "WIZARD_CLASS_NAME") << cls;
        EXPECT_LT(gm->coins, 5000);
        end_run();
    }
    EXPECT_FALSE(runs[0].empty()) << "autoplay hired through the shop";
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
} // namespace game
