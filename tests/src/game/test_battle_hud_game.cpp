// The battle HUD, the item bar and the idol choice in battles started through the game's composition
// root: the battle's director drives the real ones, bosses get the HUD's bars, a lost battle shows the
// defeat screen once. With ROWGUARD_SCREENSHOT_DIR set, the frames are written there as
// hud_battle.png, hud_tavern_open.png, hud_two_boss_bars.png and hud_defeat.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/battle_session_test_support.h"
#include "common/io_test_support.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/gui_manager.h"
#include "game_services.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/item_resource.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/boss_bar.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/idol_choice.h"
#include "services/game_manager.h"

namespace game {
namespace {

void lessons_seen(BattleSession& s) {
    for (const engine::Variant& lesson : s.game_manager()->progress().tutorial.keys())
        s.game_manager()->progress().tutorial.set(lesson, true);
}

void save_frame(BattleSession& s, const char* name) {
    const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR");
    if (out == nullptr) return;
    engine::RenderServer server;
    if (server.init(engine::RenderOptions::offscreen_canvas()) != engine::OK) return;
    engine::CanvasRenderer renderer;
    server.begin_frame();
    renderer.render(s.tree(), server);
    server.end_frame();
    (void)server.capture_frame().save_png(std::string(out) + "/" + name);
}

BattleSession::Options battle(int64_t map) {
    BattleSession::Options o;
    o.map = map;
    o.seed = 7;
    o.speed_index = 3;
    o.max_seconds = 4000;
    return o;
}

// The director's HUD, item list and idol choice are the real ones: the HUD stands at the root of the
// tree as the only window, the stage's own speed control has gone, the item bar got its generation,
// the idol button opens the choice, and the bosses take the HUD's bars.
TEST(BattleHudGame, TheBattleRunsWithTheRealHudItemBarAndIdolChoice) {
    TempUserDir dir;
    BattleSession::Options o = battle(1);
    o.boss_rush = true;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    for (int i = 0; i < 3; ++i)
        s.step_frame();
    HUD* hud = s.services().run_hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->get_parent(), s.tree().get_root());
    EXPECT_EQ(s.director()->services().hud, static_cast<BattleHudInterface*>(hud));
    EXPECT_EQ(s.game_manager()->front_window(), static_cast<WindowInterface*>(hud));
    auto* items = scene_child<ItemManager>(s);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(s.director()->services().item_manager, static_cast<ItemManagerInterface*>(items));
    EXPECT_FALSE(items->first_spawn) << "the battle's generation ran the bar's first pass";
    auto* idols = scene_child<IdolChoice>(s);
    ASSERT_NE(idols, nullptr);
    ASSERT_NE(scene_child<BattleStage>(s), nullptr);
    EXPECT_EQ(scene_child<BattleStage>(s)->speed_control(), nullptr);
    EXPECT_TRUE(hud->consumable_row()->is_visible());

    // The player's speed steps reach the battle.
    hud->speed_button_left();
    EXPECT_EQ(s.game_manager()->battle().game_speed, hud->current_speed + 1);

    // A boss of the rush takes a bar, named after it.
    int boss_frames = 0;
    while (!s.is_over() && hud->current_boss_bars[0].get() == nullptr && boss_frames++ < 60 * 600)
        s.step_frame();
    BossBar* bar = hud->current_boss_bars[0].get();
    ASSERT_NE(bar, nullptr) << "no boss came";
    for (int i = 0; i < 60; ++i)
        s.step_frame();
    EXPECT_FALSE(bar->boss_name()->get_tr_key().empty());
    // A few items of the tests' own in the bar, two of one kind.
    std::vector<engine::Ref<ItemResource>> records;
    for (const char* picture : {"heal", "shield", "haste"}) {
        auto item = engine::make_ref<ItemResource>();
        item->item_name = picture;
        item->item_texture = std::string("assets/sprites/status/") + picture + ".png";
        item->passive_tags = picture;
        item->target_tags = "heroes";
        records.push_back(item);
    }
    for (size_t i : {0, 1, 2, 1})
        items->add_item_record(records[i]);
    items->add_icons();
    for (int i = 0; i < 60; ++i)
        s.step_frame();
    EXPECT_EQ(items->bar_icons().size(), 3u);
    save_frame(s, "hud_battle.png");
    hud->_on_hire_button_pressed();
    for (int i = 0; i < 40; ++i)
        s.step_frame();
    EXPECT_TRUE(s.tree().is_paused());
    // The top bar stays over the open tavern: the tavern's own buttons stand clear of it.
    engine::GuiManager& gui = engine::GuiManager::get(s.tree());
    for (const char* name : {"RefreshButton", "RosterButton"}) {
        auto* button = dynamic_cast<engine::Control*>(hud->tavern_holder()->find_child(name, true));
        ASSERT_NE(button, nullptr) << name;
        // Every point of the button's upper edge takes the pointer.
        const engine::Vector2 top_left = button->get_global_position();
        for (float x = 2.0f; x < button->get_size().x - 2.0f; x += 4.0f) {
            const engine::Control* hit = gui.control_at(top_left + engine::Vector2(x, 1.0f));
            EXPECT_TRUE(hit == button || (hit != nullptr && button->is_ancestor_of(hit)))
                << name << " is covered at x " << x << " by "
                << (hit != nullptr ? hit->get_name() : std::string("nothing"));
        }
    }
    save_frame(s, "hud_tavern_open.png");
    hud->_on_hire_button_pressed();
    EXPECT_FALSE(s.tree().is_paused());

    // Two blueprints wait: the button opens the choice over the paused battle.
    s.director()->add_idol();
    s.director()->add_idol();
    hud->idol_pressed.emit();
    EXPECT_TRUE(idols->is_open());
    EXPECT_TRUE(s.tree().is_paused());
    idols->_on_cancel_button_pressed();
    EXPECT_FALSE(s.tree().is_paused());
    EXPECT_EQ(s.director()->idols().waiting(), 2);
}

// Two bosses at once show two small bars one under the other.
// Idols of Learning bought for the heroes soften the difficulty scaling of the mobs: each takes a
// tenth off it, through the director's "heroes" item scope.
TEST(BattleHudGame, LearningIdolsAmongTheHeroesWeakenTheMobs) {
    TempUserDir dir;
    BattleSession s(battle(1));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    CharacterManager* d = s.director();
    Mob* mob = nullptr;
    for (int i = 0; i < 60 * 120 && mob == nullptr; ++i) {
        s.step_frame();
        for (Mob* m : d->mobs())
            if (m != nullptr && !m->is_boss && m->current_health > 0.0) mob = m;
    }
    ASSERT_NE(mob, nullptr) << "no mob came";
    s.game_manager()->run().difficulty_mod = 5.0; // scaling 1 + 0.15 * (5 - 1) = 1.6
    // The mob's own rules, on plain stats of 10 with no tags of its own: only the scaling acts.
    auto strength = [&] {
        engine::Dictionary raw;
        for (const char* stat : {keys::STR, keys::CON, keys::DEX, keys::MAG, keys::DEF, keys::MDF})
            raw.set(engine::StringName(stat), 10.0);
        const engine::Dictionary out = mob->tag_manager->get_temp_stats(
            raw, engine::Dictionary(), engine::Dictionary(), engine::Dictionary(), 0.0, false, false);
        return out.get(engine::StringName("stats"))
            .as_dictionary()
            .get(engine::StringName(keys::STR))
            .as_float();
    };
    EXPECT_DOUBLE_EQ(strength(), 16.0);
    EXPECT_TRUE(d->scope_item_tags("heroes").is_empty());

    auto* items = scene_child<ItemManager>(s);
    ASSERT_NE(items, nullptr);
    for (int i = 0; i < 3; ++i)
        items->add_item("resources/items/idols/idol_of_learning");
    EXPECT_EQ(d->scope_item_tags("heroes").get(engine::StringName("idol_of_learning")).as_int(), 3);
    // Three idols take three tenths off the scaling: 1 + 0.6 x 0.7.
    EXPECT_DOUBLE_EQ(strength(), 14.0);
}

TEST(BattleHudGame, TwoBossesShowTwoSmallBars) {
    TempUserDir dir;
    BattleSession s(battle(2));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    while (!s.director()->map_started)
        s.step_frame();
    for (int i = 0; i < 120; ++i)
        s.step_frame();
    HUD* hud = s.services().run_hud();
    ASSERT_NE(hud, nullptr);
    s.director()->spawn_boss();
    s.director()->spawn_boss();
    for (int i = 0; i < 90; ++i)
        s.step_frame();
    BossBar* first = hud->current_boss_bars[0].get();
    BossBar* second = hud->current_boss_bars[1].get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->is_big);
    EXPECT_FALSE(second->is_big);
    EXPECT_LT(first->get_position().y, second->get_position().y);
    save_frame(s, "hud_two_boss_bars.png");
}

// A lone weak hero loses the battle: the defeat screen shows once.
TEST(BattleHudGame, ALostBattleShowsTheDefeatScreenOnce) {
    TempUserDir dir;
    BattleSession::Options o = battle(1);
    o.party = engine::Array();
    engine::Dictionary hero;
    hero.set(engine::StringName(keys::HERO_CLASS), std::string("wizard"));
    o.party.append(hero);
    o.party_level = 1.0;
    o.speed_index = 5;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    s.run();
    HUD* hud = s.services().run_hud();
    ASSERT_NE(hud, nullptr);
    ASSERT_GE(s.game_overs(), 1) << s.end_reason();
    for (int i = 0; i < 300; ++i)
        s.step_frame();
    EXPECT_EQ(hud->defeat_plays, 1);
    EXPECT_TRUE(hud->defeat_screen()->is_visible());
    save_frame(s, "hud_defeat.png");
}

// Leaving a run from the pause menu goes through the HUD's show_stats: the battle stops, its
// statistics become the run's recent ones and the real statistics screen opens over the battle.
TEST(BattleHudGame, LeavingTheRunShowsTheBattlesStatisticsScreen) {
    TempUserDir dir;
    BattleSession::Options o = battle(1);
    o.statistics_screen = true;
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    lessons_seen(s);
    for (int i = 0; i < 120; ++i)
        s.step_frame();
    HUD* hud = s.services().run_hud();
    ASSERT_NE(hud, nullptr);
    auto* results = dynamic_cast<BattleResults*>(
        s.tree().get_first_node_in_group(engine::StringName(BattleResultsInterface::GROUP)));
    ASSERT_NE(results, nullptr) << "the battle has the real statistics service";
    hud->show_stats();
    for (int i = 0; i < 5; ++i)
        s.step_frame();
    EXPECT_EQ(results->shown(), 1);
    EXPECT_NE(results->screen(), nullptr) << "the statistics screen is open";
    EXPECT_TRUE(s.tree().is_paused());
    EXPECT_FALSE(s.game_manager()->run().recent_battle_stats.is_empty()) << "the heroes' statistics are kept";
}

} // namespace
} // namespace game
