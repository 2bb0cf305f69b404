// The battle screen as the player reads it, in every language: the HUD over a running battle with
// three boss bars, the same with the tavern open, and each lesson's box at each of its places beside
// those boss bars. The
// layout checker finds no text out of its box, off the canvas, covered or over another text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/game_root_test_support.h"
#include "common/layout_checker.h"
#include "engine/i18n/translation_server.h"
#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "scenes/managers/tutorial_manager.h"
#include "scenes/objects/boss_bar.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::testing::LayoutChecker;

class BattleHudLayout : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        // A battle on the first map, as a run plays it (no map set is the developers' debug room), on a
        // fixed seed so the tavern's stock is the same every time.
        const char* seed = std::getenv("ROWGUARD_LAYOUT_SEED");
        services->seed(seed != nullptr ? std::strtoull(seed, nullptr, 10) : 11);
        gm->restart_game();
        gm->run().current_map = 1;
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        ASSERT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        battle = dynamic_cast<BattleScene*>(harness->get_scene());
        ASSERT_NE(battle, nullptr);
        harness->advance_frames(10);
        hud = services->run_hud();
        ASSERT_NE(hud, nullptr);
    }
    void TearDown() override {
        engine::TranslationServer::singleton().set_locale("en");
        GameRootTest::TearDown();
    }
    void expect_readable(const std::string& screen) {
        harness->advance_frames(2);
        const auto findings = LayoutChecker().check(harness->tree(), screen);
        EXPECT_TRUE(findings.empty()) << LayoutChecker::describe(findings);
    }
    // Three boss bars, as a crowded boss wave shows them.
    void three_bosses() {
        const char* bosses[] = {"Old Tusk", "Wild Boar", "Wild Boar"};
        for (const char* boss : bosses) {
            BossBarInterface* bar = hud->get_new_bossbar();
            ASSERT_NE(bar, nullptr);
            bar->set_name(boss, " LVL 68");
            bar->tween_two_numbers(0.0, 0.0, 29512.0, 32240.0, 0.1);
            hud->boss_arrived(bar);
        }
        harness->advance_seconds(1.0);
    }
    BattleScene* battle = nullptr;
    HUD* hud = nullptr;
};

TEST_F(BattleHudLayout, HudBossBarsAndTavernReadInEveryLanguage) {
    three_bosses();
    for (std::string_view locale : GameManager::added_languages) {
        engine::TranslationServer::singleton().set_locale(std::string(locale));
        expect_readable("battle HUD with boss bars, " + std::string(locale));
        click(hud->hire_button());
        harness->advance_seconds(HUD::TAVERN_SLIDE_SEC + 0.2);
        ASSERT_TRUE(hud->showing_tavern);
        expect_readable("battle HUD with the tavern open, " + std::string(locale));
        click(hud->hire_button());
        harness->advance_seconds(HUD::TAVERN_CLOSED_DELAY_SEC + 0.2);
    }
}

TEST_F(BattleHudLayout, EveryLessonBoxReadsAtEveryPlaceInEveryLanguage) {
    auto* stage = dynamic_cast<BattleStage*>(battle->stage());
    ASSERT_NE(stage, nullptr);
    TutorialManager* lessons = stage->tutorial_manager();
    ASSERT_NE(lessons, nullptr);
    three_bosses();
    lessons->show();
    lessons->set_modulate(engine::Color(1, 1, 1, 1));
    for (std::string_view locale : GameManager::added_languages) {
        engine::TranslationServer::singleton().set_locale(std::string(locale));
        for (int64_t step = 0; step < TutorialManager::STEPS; ++step) {
            lessons->set_tutorial_text(step);
            for (const engine::Vector2& at : lessons->window_positions) {
                lessons->move_panel(at);
                expect_readable("lesson " + std::to_string(step + 1) + " at " + std::to_string(int(at.x)) +
                                "," + std::to_string(int(at.y)) + ", " + std::string(locale));
                EXPECT_GE(lessons->panel()->get_global_rect().position.y, HudInterface::TOP_BAND_BOTTOM);
            }
        }
    }
}

} // namespace
} // namespace game
