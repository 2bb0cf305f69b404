// The main menu as the player meets it: each button leads where it says, the opening clears the last
// run, the first opening puts the saved sound settings into effect and later ones do not, the intro
// gives way to a click, and Load follows the adventure save.

#include <cmath>

#include "common/data_test_support.h"
#include "common/game_fakes.h"
#include "engine/audio/audio_server.h"
#include "engine/core/log_capture.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "engine/os/display.h"
#include "engine/scene/animation_player.h"
#include "menus_test_support.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/credits_screen.h"
#include "scenes/screens/settings_menu.h"

namespace game::testing {
namespace {

using MainMenuTest = MenusTest;

// The expected pointer comes from open_menu, and the interface's group must return that same node,
// so code that knows only MainMenuInterface can still reach the menu. The ASSERT stops the test
// before a null menu could be compared with an empty group and pass.
TEST_F(MainMenuTest, TheGameStartsAtTheMainMenuThroughItsRegistry) {
    MainMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(scene_path(), GameManager::MAIN_MENU_SCENE);
    EXPECT_EQ(harness->tree().get_first_node_in_group(engine::StringName(MainMenuInterface::GROUP)), menu);
}

TEST_F(MainMenuTest, ScreenButtonsFadeToTheirScreens) {
    struct Case {
        const char* button;
        std::string_view scene;
    };
    // Each pass opens its own menu, because the fade of the pass before has already replaced the
    // scene and with it the buttons.
    for (const Case& c : {Case{"Play", MainMenu::PARTY_SCENE}, Case{"SkillTree", MainMenu::SKILL_SCENE}}) {
        SCOPED_TRACE(c.button);
        MainMenu* menu = open_menu();
        ASSERT_NE(menu, nullptr);
        click(menu->get_node_as<engine::Control>(std::string("Buttons/") + c.button));
        // The click only starts the fade. The scene path is compared once the fade has run to its
        // end.
        finish_fade();
        EXPECT_EQ(scene_path(), c.scene);
    }
}

// The windows are opened one after another on the same menu, each closed before the next, so the
// stack count at the end also covers the earlier ones.
TEST_F(MainMenuTest, WindowButtonsOpenTheirWindowsOverTheMenu) {
    MainMenu* menu = open_menu();
    click(menu->settings_button);
    auto* settings = find<SettingsMenu>("SettingsMenu");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->get_parent(), menu);
    EXPECT_TRUE(settings->main_menu) << "from the menu the profile reset is offered";
    EXPECT_EQ(gm->front_window(), settings);
    escape();
    // Closing takes effect over the following frames, so the window is looked up again by name and
    // not through the old pointer, whose node may be gone.
    harness->advance_frames(2);
    EXPECT_EQ(find<SettingsMenu>("SettingsMenu"), nullptr) << "Escape closes the settings";

    click(menu->credits_button);
    auto* credits = find<CreditsScreen>("CreditsScreen");
    ASSERT_NE(credits, nullptr);
    click(credits->close_button);
    harness->advance_frames(2);
    EXPECT_EQ(find<CreditsScreen>("CreditsScreen"), nullptr);

    click(menu->appendix_button);
    EXPECT_NE(find<GlossaryInterface>("Glossary"), nullptr);
    // Exactly one entry: a settings or credits window left on the stack would raise the count
    // above the glossary's own.
    EXPECT_EQ(gm->session().windows_open.size(), 1u);
    EXPECT_EQ(scene_path(), GameManager::MAIN_MENU_SCENE) << "the glossary lies over the menu";
}

TEST_F(MainMenuTest, CreditsHoverTextFollowsThePointer) {
    MainMenu* menu = open_menu();
    EXPECT_FALSE(menu->credits_text->is_visible());
    harness->move_mouse(menu->credits_button->get_global_rect().get_center());
    EXPECT_TRUE(menu->credits_text->is_visible());
    // A point away from the credits button, so the pointer leaves it and the text has to hide
    // again.
    harness->move_mouse(engine::Vector2(400, 30));
    EXPECT_FALSE(menu->credits_text->is_visible());
}

TEST_F(MainMenuTest, ExitFadesOutAndClosesTheGame) {
    MainMenu* menu = open_menu();
    click(menu->exit_button);
    // Runs frame by frame until the quit request arrives, at most 60 frames. If it never arrives,
    // the loop still ends and the expectation below reports it.
    for (int i = 0; i < 60 && !harness->tree().is_quit_requested(); ++i)
        harness->advance_frames(1);
    EXPECT_TRUE(harness->tree().is_quit_requested());
}

// Every value is first set to something other than its cleared state, so the checks after
// open_menu can't pass on defaults.
TEST_F(MainMenuTest, OpeningClearsTheLastRunAndTheWindowStack) {
    gm->resources().coins = 900;
    gm->run().party_array.push_back(engine::Dictionary{{keys::HERO_NAME, "Ada"}});
    gm->run().game_active = true;
    gm->run().evil_mode = true;
    gm->run().active_map_mods.set("extra_skilled", true);
    // The fake window hangs on the root and not on a scene, so changing the scene does not remove
    // it. The entry has to be cleared from the window stack itself.
    gm->open_window(harness->tree().get_root()->create_child<FakeGlossary>(nullptr));
    open_menu();
    EXPECT_EQ(gm->resources().coins, 0);
    EXPECT_TRUE(gm->run().party_array.is_empty());
    EXPECT_FALSE(gm->run().game_active);
    EXPECT_FALSE(gm->run().evil_mode);
    EXPECT_TRUE(gm->run().active_map_mods.is_empty());
    EXPECT_TRUE(gm->session().windows_open.empty());
}

// The ban list is kept whole or dropped whole, never trimmed. With two bans allowed, two banned
// classes stay, but three leave an empty list and not a list of two. Without the skill even a
// single ban is dropped.
TEST_F(MainMenuTest, BannedClassesStayOnlyWhileTheSkillAllowsThem) {
    struct Case {
        const char* name;
        engine::Variant disable; // nil: no "disable" skill
        int bans;
        bool kept;
    };
    for (const Case& c : {Case{"two allowed, three banned", int64_t{2}, 3, false},
                          Case{"two allowed, two banned", int64_t{2}, 2, true},
                          Case{"no skill", engine::Variant(), 1, false}}) {
        SCOPED_TRACE(c.name);
        // The tags are cleared first, because the "no skill" case sets none and would otherwise
        // still see the 2 of the case before it.
        gm->progress().skill_tags.clear();
        if (!c.disable.is_nil()) gm->progress().skill_tags.set("disable", c.disable);
        gm->setup().disabled_heroes.clear();
        for (int i = 0; i < c.bans; ++i)
            gm->setup().disabled_heroes.push_back("CLASS_" + std::to_string(i));
        open_menu();
        EXPECT_EQ(gm->setup().disabled_heroes.size(), c.kept ? c.bans : 0);
    }
}

// The session's game_opened flag decides which opening counts as the first. Each case resets it,
// opens the menu once to see the settings applied, then opens it again to see them left alone.
TEST_F(MainMenuTest, FirstOpeningAppliesTheSoundSettingsAndLaterOnesDoNot) {
    struct Case {
        double master;
        bool muted;
    };
    // A master volume of 0.0005 is close enough to silence that the bus is muted as well, while
    // 0.5 leaves it audible. The volume itself is written in both cases.
    for (const Case& c : {Case{0.0005, true}, Case{0.5, false}}) {
        SCOPED_TRACE(c.master);
        engine::AudioServer& audio = harness->audio();
        // The bus starts in the opposite mute state, so the later check holds only if the opening
        // really set it.
        audio.set_bus_mute(0, !c.muted);
        gm->session().game_opened = false;
        gm->settings().set(keys::setting::MASTER, c.master);
        gm->settings().set(keys::setting::MUSIC, 0.25);
        gm->settings().set(keys::setting::SMALL_SFX, 0.4);
        gm->settings().set(keys::setting::FPS_LIMIT, int64_t{90});
        open_menu(false);
        EXPECT_EQ(audio.is_bus_mute(0), c.muted);
        EXPECT_NEAR(audio.get_bus_volume_linear(0), c.master, 1e-6);
        // Bus 1 carries the music and bus 3 the small effects. The different values 0.25 and 0.4
        // would reveal a swap.
        EXPECT_NEAR(audio.get_bus_volume_linear(1), 0.25, 1e-6);
        EXPECT_NEAR(audio.get_bus_volume_linear(3), 0.4, 1e-6);
        EXPECT_EQ(engine::Display::get_max_fps(), 90);

        // A later visit in the same process leaves the sound as the settings window last set it.
        gm->settings().set(keys::setting::MUSIC, 0.9);
        // The stored setting says 0.9 and the bus 0.6. Applying the settings a second time would
        // move the bus to 0.9, so reading 0.6 shows the later opening left it alone.
        audio.set_bus_volume_linear(1, 0.6);
        open_menu(true);
        EXPECT_NEAR(audio.get_bus_volume_linear(1), 0.6, 1e-6);
    }
    // The frame limit is held by the engine's Display and not by this test's harness, so the 90
    // set above would otherwise reach the tests that follow.
    engine::Display::set_max_fps(0);
}

// Both lookups are called on the class without an instance, so this test needs neither the fixture
// nor an open menu.
TEST(MainMenuSettings, StoredIndicesOutsideTheirListsFallBackToTheDefaults) {
    struct Case {
        int64_t index;
        engine::Vector2i size;
        const char* cursor;
    };
    // Index 3 is a valid resolution, 1366 by 768. Both -1, before the start of the lists, and 10,
    // past their end, give 1920 by 1080 and the large cursor.
    for (const Case& c : {Case{3, {1366, 768}, "res://assets/ui/cursor2_extra_large.png"},
                          Case{-1, {1920, 1080}, "res://assets/ui/cursor2_large.png"},
                          Case{10, {1920, 1080}, "res://assets/ui/cursor2_large.png"}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(MainMenu::resolution_size(c.index), c.size);
        // The first row asks for cursor 2 in place of 3, so that one row holds a valid index for
        // each list. The indices -1 and 10 are passed on unchanged.
        EXPECT_EQ(MainMenu::cursor_image_path(c.index == 3 ? 2 : c.index), c.cursor);
    }
}

TEST_F(MainMenuTest, AClickDuringTheIntroSkipsItAndPressesNothing) {
    MainMenu* menu = open_menu(false);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(gm->session().game_opened);
    harness->advance_seconds(1.0);
    // Makes sure the click below lands while the intro is still running. Were it over, the same
    // click would press Play.
    ASSERT_TRUE(menu->anim_player->is_playing());
    EXPECT_LT(menu->anim_player->get_current_animation_position(), MainMenu::INTRO_DONE);
    // Over Play: the click only ends the intro.
    click(menu->play_button);
    EXPECT_TRUE(gm->session().game_opened);
    // The click moves the animation on to its INTRO_DONE point. The small tolerance allows for
    // rounding in the position.
    EXPECT_GE(menu->anim_player->get_current_animation_position(), MainMenu::INTRO_DONE - 1e-6);
    // No fade under way means the Play button under the pointer did not receive the click.
    EXPECT_FALSE(services->fade_manager()->is_fading());
    EXPECT_EQ(scene_path(), GameManager::MAIN_MENU_SCENE);
    // The next click is the player's.
    click(menu->play_button);
    finish_fade();
    EXPECT_EQ(scene_path(), MainMenu::PARTY_SCENE);
}

TEST_F(MainMenuTest, TheIntroMarksTheGameOpenedWhenItEnds) {
    MainMenu* menu = open_menu(false);
    // A tenth of a second past the end mark, so the result does not depend on which frame reaches
    // it. No click is sent, so the intro has to set the flag by itself.
    harness->advance_seconds(MainMenu::INTRO_DONE + 0.1);
    EXPECT_TRUE(gm->session().game_opened);
    // The buttons stand complete.
    EXPECT_FLOAT_EQ(menu->buttons->get_modulate().a, 1.0f);
}

TEST_F(MainMenuTest, LoadFollowsTheAdventureSave) {
    FileManager* files = services->file_manager();
    MainMenu* menu = open_menu();
    EXPECT_TRUE(menu->load_button->is_disabled()) << "no adventure saved";

    files->save_adventure_data(sample_adventure(1));
    files->flush_saves();
    // The menu is opened anew after the save is flushed, and the button is read from this new
    // menu, not from the one opened while there was no save.
    menu = open_menu();
    EXPECT_FALSE(menu->load_button->is_disabled());

    // Load restores the run and leads on to the route screen, at the saved step.
    click(menu->load_button);
    // The run is checked before the fade finishes: the click itself restores it, and the route
    // screen comes afterwards. Opening the menu sets the coins to 0, so the 500 can only come from
    // the save.
    EXPECT_EQ(gm->run().game_mode, GameManager::ADVENTURE);
    EXPECT_EQ(gm->resources().coins, 500);
    EXPECT_EQ(gm->run().party_array.size(), 1);
    finish_fade();
    EXPECT_EQ(scene_path(), GameManager::TRAVERSE_SCENE);
}

TEST_F(MainMenuTest, LoadStaysOnTheMenuWhenTheSaveCannotBeUsed) {
    FileManager* files = services->file_manager();
    files->save_adventure_data(sample_adventure(1));
    files->flush_saves();
    MainMenu* menu = open_menu();
    // The menu has to open while the save is still good, otherwise Load might be disabled and the
    // click would prove nothing.
    ASSERT_FALSE(menu->load_button->is_disabled());
    // The file goes bad, and so does its backup: the save service has nothing to give.
    engine::Dictionary broken = sample_adventure(1);
    // The file can still be read as a dictionary and lacks only its party, so it is the content
    // that gets refused.
    broken.erase(engine::Variant("party_array"));
    for (const char* name : {"adventure.save", "adventure.save.bak"})
        ASSERT_EQ(engine::store_var_file(engine::path::join(engine::path::user_dir(), name),
                                         engine::Variant(broken)),
                  engine::OK);
    // Capturing starts just before the click, so the warning found below belongs to this load and
    // not to the setup.
    engine::LogCapture log;
    click(menu->load_button);
    // Gives a fade started by mistake the time to change the scene, so the path check below would
    // catch it.
    finish_fade();
    EXPECT_EQ(scene_path(), GameManager::MAIN_MENU_SCENE);
    EXPECT_TRUE(log.has_warning("Adventure load was cancelled because no valid save data was available."));
}

} // namespace
} // namespace game::testing
