// Ascension in a battle built through the composition root, used as a player uses it: kills of the
// field's mobs fill the HUD's ascension bar once two evolved heroes could combine; the bar's button
// stops the battle and opens the ascension screen in the HUD; leaving it gives the battle back with
// the meter still full; dragging two heroes onto the plinths and ascending puts the combined hero in
// their place, empties the meter and raises the kills the next one needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/ui/progress_bar.h"
#include "resources/hero_gen.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/ascension_figure.h"
#include "scenes/screens/ascension_screen.h"
#include "scenes/screens/ascension_stand_point.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/hud.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;

class AscensionGameTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
    }
    // A battle of three heroes of classes without pets, all on the field.
    CharacterManager* battle_of_three() {
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        EXPECT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
        harness->advance_frames(1);
        auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
        if (battle == nullptr || battle->director() == nullptr) return nullptr;
        CharacterManager* d = battle->director();
        for (const char* cls : {"WARRIOR_CLASS_NAME", "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"})
            d->spawn_hero_from_dict(gm->heroes().create_hero(5.0, false, gm->get_char_resource(cls)), true,
                                    false);
        gm->resources().supply_max = 10;
        gm->resources().supply_current = 3;
        for (int i = 0; i < 20 && !(d->map_started && all_active(d)); ++i)
            harness->advance_seconds(0.5);
        return d;
    }
    static bool all_active(const CharacterManager* d) {
        return d->heroes().size() == 3 &&
               std::all_of(d->heroes().begin(), d->heroes().end(), [](const Hero* h) { return h->active; });
    }
    // Kills mobs of the field until the meter is full.
    void kill_until_full(CharacterManager* d) {
        for (int i = 0; i < 400 && d->ascension().progress() < 1.0; ++i) {
            if (d->mobs().size() < 3) d->spawn_mob();
            for (Mob* m : std::vector<Mob*>(d->mobs()))
                if (m->active && !m->is_boss && d->ascension().progress() < 1.0) m->change_health(0.0);
            harness->advance_seconds(0.25);
        }
        harness->advance_seconds(1.0);
    }
    // Two heroes evolve, kills fill a short meter and the HUD's button opens the screen.
    AscensionScreen* evolve_and_open(CharacterManager* d, Hero* first, Hero* second) {
        for (Hero* h : {first, second}) {
            h->has_evolved = true;
            d->report_evolved(h);
        }
        d->ascension().set_kills_needed(4);
        kill_until_full(d);
        click(services->run_hud()->ascension_button());
        harness->advance_seconds(0.5);
        return open_screen();
    }
    // The HUD's button opens the screen again; once the figures stand, the first two go onto the
    // plinths. Null when no screen opened or its figures never settled.
    AscensionScreen* reopen_with_pair_chosen() {
        click(services->run_hud()->ascension_button());
        harness->advance_seconds(0.5);
        AscensionScreen* screen = open_screen();
        if (screen == nullptr) return nullptr;
        for (int i = 0; i < 600 && !settled(screen); ++i)
            harness->advance_frames(1);
        if (!settled(screen)) return nullptr;
        harness->advance_seconds(0.6);
        drag(screen->ascension_characters.at(0)->get_global_position(),
             screen->plinth_point1->get_global_position());
        drag(screen->ascension_characters.at(1)->get_global_position(),
             screen->plinth_point2->get_global_position());
        return screen;
    }
    AscensionScreen* open_screen() {
        return dynamic_cast<AscensionScreen*>(
            harness->tree().get_root()->find_child("AscensionScreen", true));
    }
    bool settled(AscensionScreen* s) {
        return s->get_state() == AscensionScreen::State::CHOOSING &&
               std::none_of(s->ascension_characters.begin(), s->ascension_characters.end(),
                            [](AscensionFigure* f) { return f->is_walking(); });
    }
    // Press and hold on a figure, carry it to a place, let go, and wait for it to settle.
    void drag(const Vector2 from, const Vector2 to) {
        harness->drag(from, to, 6, engine::MOUSE_BUTTON_LEFT, 0.25);
        harness->advance_seconds(1.0);
    }
};

TEST_F(AscensionGameTest, KillsFillTheBarItsButtonOpensTheScreenAndAscendingCombinesTwoHeroes) {
    CharacterManager* d = battle_of_three();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(all_active(d));
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(d->ascension().tracking()) << "nobody has evolved yet";
    EXPECT_EQ(d->ascension().kills_needed(), CharacterManager::KILLS_TO_ASCENSION);

    // Two heroes evolve: the meter starts to count. A short meter keeps the test quick.
    for (Hero* h : {d->heroes()[0], d->heroes()[1]}) {
        h->has_evolved = true;
        d->report_evolved(h);
    }
    EXPECT_TRUE(d->ascension().tracking());
    d->ascension().set_kills_needed(10);
    kill_until_full(d);
    ASSERT_DOUBLE_EQ(d->ascension().progress(), 1.0);
    EXPECT_NEAR(hud->ascension_bar()->get_value(), 1.0, 0.01) << "the HUD's bar follows the kills";
    EXPECT_TRUE(hud->ascension_ready);
    ASSERT_TRUE(hud->ascension_button()->is_visible());
    ASSERT_FALSE(hud->ascension_button()->is_disabled());

    // The button stops the battle and opens the screen in the HUD, without the item bar.
    click(hud->ascension_button());
    harness->advance_seconds(0.5);
    AscensionScreen* screen = open_screen();
    ASSERT_NE(screen, nullptr) << "the button opened the ascension screen";
    EXPECT_EQ(screen->get_parent(), static_cast<engine::Node*>(hud));
    EXPECT_EQ(d->ascension().screen(), static_cast<engine::Node*>(screen));
    EXPECT_EQ(screen->characters.size(), 2u) << "only the evolved heroes are offered";
    EXPECT_DOUBLE_EQ(d->current_speed_scale(), 0.0);
    auto* items = dynamic_cast<ItemManager*>(d->services().item_manager);
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->is_visible());

    // Leaving it gives the battle back; the meter stays full and the button works again.
    for (int i = 0; i < 600 && !settled(screen); ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(settled(screen));
    click(screen->cancel_button);
    harness->advance_seconds(1.0);
    EXPECT_EQ(open_screen(), nullptr);
    EXPECT_EQ(d->ascension().screen(), nullptr);
    EXPECT_GT(d->current_speed_scale(), 0.0);
    EXPECT_TRUE(items->is_visible());
    EXPECT_DOUBLE_EQ(d->ascension().progress(), 1.0);
    ASSERT_FALSE(hud->ascension_button()->is_disabled());

    // Again, and this time the two heroes ascend.
    screen = reopen_with_pair_chosen();
    ASSERT_NE(screen, nullptr);
    if (const char* shot = std::getenv("ASCENSION_SHOT")) harness->save_png(std::string(shot) + ".pair.png");
    ASSERT_TRUE(screen->is_pair_valid());
    click(screen->ascend_button);
    for (int i = 0; i < 600 && !screen->continue_button->is_visible(); ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(screen->continue_button->is_visible());
    const int64_t supply = gm->resources().supply_current;
    click(screen->continue_button);
    harness->advance_seconds(2.0);
    EXPECT_EQ(open_screen(), nullptr);
    EXPECT_EQ(d->ascension().done(), 1);
    EXPECT_EQ(d->ascension().kills_needed(), 11) << "each ascension needs 15% more kills";
    EXPECT_DOUBLE_EQ(d->ascension().kills(), 0.0);
    EXPECT_NEAR(hud->ascension_bar()->get_value(), 0.0, 0.01);
    EXPECT_GT(d->current_speed_scale(), 0.0);
    EXPECT_EQ(gm->resources().supply_current, supply - 1) << "two heroes left, one came";
    int ascended = 0;
    for (const Hero* h : d->heroes())
        ascended += h->is_ascended ? 1 : 0;
    EXPECT_EQ(ascended, 1);
    EXPECT_EQ(d->heroes().size(), 2u);
    EXPECT_FALSE(d->ascension().tracking()) << "one evolved hero is left: no pair";
    if (const char* shot = std::getenv("ASCENSION_SHOT")) harness->save_png(shot);
}

// Escape goes to the open ascension screen, the front window: it cancels the choice and gives the
// battle back, and never opens a pause menu beneath the screen nor lets a battle run behind it.
TEST_F(AscensionGameTest, EscapeCancelsTheOpenScreenAndNeverReachesTheHudBeneathIt) {
    CharacterManager* d = battle_of_three();
    ASSERT_NE(d, nullptr);
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    AscensionScreen* screen = evolve_and_open(d, d->heroes()[0], d->heroes()[1]);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(gm->front_window(), static_cast<WindowInterface*>(screen)) << "the screen takes Escape";
    for (int i = 0; i < 600 && !settled(screen); ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(settled(screen));

    harness->press_action(engine::StringName("escape"));
    harness->advance_frames(1);
    EXPECT_EQ(hud->pause_menu(), nullptr) << "no pause menu opened beneath the screen";
    EXPECT_EQ(gm->front_window(), static_cast<WindowInterface*>(hud)) << "the HUD is in front again";
    harness->press_action(engine::StringName("escape")); // a second press while it slides away
    harness->advance_seconds(1.0);
    EXPECT_EQ(open_screen(), nullptr) << "Escape cancelled the ascension";
    EXPECT_DOUBLE_EQ(d->ascension().progress(), 1.0) << "the meter stays full";
    EXPECT_NE(hud->pause_menu(), nullptr) << "once the screen has gone, Escape reaches the HUD";

    // Escape while the two heroes ascend waits; once the new hero is revealed it continues.
    engine::Node* menu = hud->pause_menu();
    dynamic_cast<WindowInterface*>(menu)->esc_pressed();
    harness->advance_seconds(0.5);
    ASSERT_EQ(hud->pause_menu(), nullptr);
    screen = reopen_with_pair_chosen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->is_pair_valid());
    click(screen->ascend_button);
    harness->press_action(engine::StringName("escape"));
    harness->advance_frames(1);
    EXPECT_EQ(screen->get_state(), AscensionScreen::State::ASCENDING) << "the ascension plays on";
    EXPECT_EQ(hud->pause_menu(), nullptr);
    for (int i = 0; i < 600 && !screen->continue_button->is_visible(); ++i)
        harness->advance_frames(1);
    harness->press_action(engine::StringName("escape"));
    harness->advance_seconds(2.0);
    EXPECT_EQ(open_screen(), nullptr);
    EXPECT_EQ(d->ascension().done(), 1) << "Escape on the revealed hero continued";
    EXPECT_EQ(hud->pause_menu(), nullptr);
}

// The battle's end waits for an open ascension screen: the heroes stay and the party is kept only
// once the player has left it.
TEST_F(AscensionGameTest, TheEndOfTheBattleWaitsForTheOpenScreen) {
    CharacterManager* d = battle_of_three();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(all_active(d));
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    AscensionScreen* screen = evolve_and_open(d, d->heroes()[0], d->heroes()[2]);
    ASSERT_NE(screen, nullptr);
    gm->run().party_array.clear();

    d->end_flow().finish_map();
    harness->advance_seconds(3.0);
    EXPECT_EQ(d->end_flow().end_flows_run(), 1);
    EXPECT_TRUE(gm->run().party_array.is_empty()) << "the end flow waits";
    EXPECT_EQ(d->heroes().size(), 3u);
    for (int i = 0; i < 600 && !settled(screen); ++i)
        harness->advance_frames(1);
    click(screen->cancel_button);
    harness->advance_seconds(3.0);
    EXPECT_EQ(open_screen(), nullptr);
    EXPECT_EQ(gm->run().party_array.size(), 3) << "the party was kept once the screen closed";
}

} // namespace
} // namespace game
