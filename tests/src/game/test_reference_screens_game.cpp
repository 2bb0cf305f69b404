// The reference screens read in every language the game ships: the glossary's pages (a hero with a
// long description, a mob, a status, an item, an idol, an achievement, a mechanic, a spell and the
// ascension overview), walked as a player walks them. With ROWGUARD_SCREENSHOT_DIR set, each page is
// also written there as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "resources/hero_gen.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/glossary_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/glossary_char_window.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern_roster.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Variant;

const std::vector<std::string> LOCALES{"en", "de", "ru", "fr", "ja", "zh"};

class ReferenceScreensTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        harness->set_scene(std::make_unique<engine::Node2D>("Menu"));
    }
    void TearDown() override {
        engine::TranslationServer::singleton().set_locale("en");
        GameRootTest::TearDown();
    }
    void shot(const std::string& name) {
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            (void)harness->save_png(std::string(out) + "/" + name + ".png");
    }
    Glossary* open_glossary(const Variant& target = Variant()) {
        gm->show_glossary(target, false, false);
        harness->advance_frames(3);
        return dynamic_cast<Glossary*>(
            harness->tree().get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
    }
    void close_glossary(Glossary* g) {
        g->esc_pressed();
        harness->advance_frames(2);
    }
};

TEST_F(ReferenceScreensTest, EveryGlossaryCategoryAndPageInEveryLanguage) {
    for (const engine::Ref<CharClass>& c : gm->hero_resources)
        gm->glossary_unlocks.push_back(Variant(c->char_name));
    for (const std::string& locale : LOCALES) {
        SCOPED_TRACE(locale);
        engine::TranslationServer::singleton().set_locale(locale);
        Glossary* g = open_glossary();
        ASSERT_NE(g, nullptr);
        for (const auto& m : g->mobs)
            gm->glossary_unlocks.push_back(Variant(m->char_name));
        for (const auto* list : {&g->items, &g->boss_idols})
            for (const auto& item : *list)
                gm->glossary_unlocks.push_back(Variant(item->item_name));
        for (const auto& spell : g->magic)
            gm->glossary_unlocks.push_back(Variant(spell->magic_name));
        for (int category = 0; category < Glossary::CATEGORY_COUNT; ++category) {
            g->_on_category_selected(category);
            harness->advance_frames(2);
            const std::vector<GlossaryButton*> list = g->entries();
            int shown = 0;
            for (size_t i = 0; i < list.size() && shown < 3; ++i) {
                if (!list[i]->unlocked && category != Glossary::ACHIEVEMENTS) continue;
                list[i]->pressed.emit();
                harness->advance_frames(3);
                shot("glossary_" + locale + "_" + std::to_string(category) + "_" + std::to_string(i));
                ++shown;
            }
            if (shown == 0) shot("glossary_" + locale + "_" + std::to_string(category));
        }
        close_glossary(g);
    }
}

TEST_F(ReferenceScreensTest, SheetCombatLogRosterAndStatisticsInEveryLanguage) {
    for (const std::string& locale : LOCALES) {
        SCOPED_TRACE(locale);
        engine::TranslationServer::singleton().set_locale(locale);
        gm->game_mode = GameManager::ADVENTURE;
        BattleScene* battle = enter_battle();
        ASSERT_NE(battle, nullptr);
        CharacterManager* director = battle->director();
        director->spawn_hero_from_dict(
            HeroGen::create_hero(5.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME")), true, false);
        director->spawn_hero_from_dict(
            HeroGen::create_hero(5.0, false, gm->get_char_resource("RANGER_CLASS_NAME")), true, false);
        harness->advance_seconds(6.0);
        ASSERT_FALSE(director->heroes.empty());
        Hero* hero = director->heroes.front();
        // Something in the combat log: hits of a long-named attacker and a heal.
        CombatLogBuffer& log = *hero->combat_log;
        const int64_t now = log.final_msec + 1000;
        for (int i = 0; i < 6; ++i)
            log.push_event(CombatLogBuffer::DAMAGE_TAKEN, 12.0 + i, "WARRIOR_PASSIVE", 0, i == 2, "Orc",
                           "ORC_CLASS_NAME", {}, hero->current_health - 12.0 * i, hero->max_health,
                           now + 400 * i);
        log.push_event(CombatLogBuffer::HEAL_RECEIVED, 5.0, "Regen", 0, false, "", "", {},
                       hero->current_health - 7.0, hero->max_health, now + 3000);
        const engine::Vector2 at = hero->get_global_position();
        harness->move_mouse(at);
        harness->press_mouse(at, engine::MOUSE_BUTTON_RIGHT);
        harness->release_mouse(at, engine::MOUSE_BUTTON_RIGHT);
        harness->advance_seconds(1.0);
        auto* sheet =
            dynamic_cast<CharacterSheet*>(harness->tree().get_root()->find_child("CharacterSheet", true));
        ASSERT_NE(sheet, nullptr);
        shot("sheet_" + locale);
        click(sheet->stats_toggle);
        harness->advance_seconds(0.5);
        shot("sheet_stats_" + locale);
        click(sheet->combat_log_button);
        harness->advance_frames(3);
        shot("combat_log_" + locale);
        harness->press_action(engine::StringName("escape"));
        harness->advance_frames(2);
        harness->press_action(engine::StringName("escape"));
        harness->advance_seconds(1.0);

        HUD* hud = dynamic_cast<HUD*>(harness->tree().get_first_node_in_group(engine::StringName("hud")));
        ASSERT_NE(hud, nullptr);
        hud->show_tavern(true);
        harness->advance_seconds(1.5);
        shot("roster_" + locale);
        hud->hide_tavern();
        harness->advance_seconds(1.0);

        engine::Array heroes;
        for (Hero* h : director->heroes)
            heroes.push_back(h->battle_stats.duplicate(true));
        const std::string mvp = hero->hero_name;
        for (const char* kind : {"won", "lost", "daily"}) {
            const bool won = std::string(kind) == "won";
            gm->daily_run = std::string(kind) == "daily";
            gm->game_mode = gm->daily_run ? GameManager::ENDLESS : GameManager::BATTLE;
            auto made = StatsScreen::create();
            made->battle_stats_array = heroes.duplicate(true);
            made->results_stats = engine::Dictionary{{"success", won},
                                                     {"map_name", "MAP_1_NAME"},
                                                     {"kills", int64_t{412}},
                                                     {"damage_dealt", 123456.0},
                                                     {"wave_reached", int64_t{33}},
                                                     {"item_bought", int64_t{4}},
                                                     {"highest_hero_level", 17.0},
                                                     {"coins_collected", 2500.0},
                                                     {"skill_gems_collected", 3.0},
                                                     {"mvp", mvp},
                                                     {"mvp_kills", 40.0},
                                                     {"mvp_assists", 12.0}};
            harness->set_scene_as(std::move(made));
            harness->advance_seconds(4.0);
            shot(std::string("stats_") + kind + "_" + locale);
        }
        gm->daily_run = false;
    }
}

} // namespace
} // namespace game
