// The settings window from the main menu, used as a player uses it: volumes act at once, Apply keeps
// and saves (across a restart), Close puts back what the window found, Reset sets the defaults, the
// language changes at once, and the profile reset asks twice (a confirmation, then Yes held for three
// seconds) before it leaves a fresh profile.

#include <cmath>
#include <functional>

#include "engine/audio/audio_server.h"
#include "engine/os/display.h"
#include "engine/ui/check_box.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/option_button.h"
#include "engine/ui/progress_bar.h"
#include "menus_test_support.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/clarity_menu.h"
#include "scenes/screens/settings_menu.h"

namespace game::testing {
namespace {

// Drives the settings window through clicks, keys and held presses, then checks the audio buses,
// the display, the stored settings and the profile. Tests reach the window through open_settings,
// work its controls with slide and choose, and leave by Apply, Close or Escape. A window pointer
// is good only until that window closes, so tests that go on afterwards open a new one. The frame
// cap and the language live in process-wide state, so tests that leave them changed set them back
// at the end.
class SettingsMenuTest : public MenusTest {
protected:
    // Goes through the main menu on every call, so each call yields a new window. It returns null
    // when the menu did not open or the window is not found, which is why callers assert on the
    // result before they use parts().
    SettingsMenu* open_settings() {
        MainMenu* menu = open_menu();
        if (menu == nullptr) return nullptr;
        click(menu->settings_button);
        harness->advance_frames(1);
        return find<SettingsMenu>("SettingsMenu");
    }
    // A click at a fraction of a slider's track.
    void slide(engine::HSlider* slider, float fraction) {
        // The grabber's centre can travel only from half a grabber inside the left edge to half a
        // grabber inside the right. On a track 200 wide with a grabber of 20, fraction 0 clicks at
        // 10, 0.5 at 100 and 1 at 190. Without the inset the two ends would fall on the edge of
        // the control.
        const engine::Rect2 r = slider->get_global_rect();
        const float grabber = float(slider->get_theme_constant("grabber_size"));
        harness->click(
            engine::Vector2(r.position.x + grabber / 2 + fraction * (r.size.x - grabber), r.get_center().y));
    }
    // Opens the list and picks an entry.
    void choose(engine::OptionButton* options, int index) {
        // The list is opened by a real click, but the entry is picked by a call. The index is the
        // position in the list as shown, not the item's id.
        click(options);
        // A failed ASSERT leaves only this helper, so the calling test goes on. It also needs a
        // function that returns void, so choose cannot hand back a result.
        ASSERT_TRUE(options->is_popup_open());
        options->choose_item(index);
        harness->advance_frames(1);
    }
    // Converts a linear volume to decibels: 1.0 gives 0 and 0.5 gives about -6.02. Zero gives
    // minus infinity, so the checks at the bottom of a slider compare with the floor of -60
    // instead.
    static double db(double linear) { return 20.0 * std::log10(linear); }
};

TEST_F(SettingsMenuTest, VolumeSlidersActOnTheirBusesAtOnce) {
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    engine::AudioServer& audio = harness->audio();
    // Fraction 0 puts the slider at its lowest value, where two things are expected together: the
    // mute flag and the -60 dB floor. The move to 0.5 afterwards shows that the mute is lifted
    // again.
    slide(w->parts().volume.master_slider, 0.0f);
    EXPECT_TRUE(audio.is_bus_mute(0)) << "the master bus is muted exactly at 0";
    EXPECT_NEAR(audio.get_bus_volume_db(0), -60.0, 1e-6);
    slide(w->parts().volume.master_slider, 0.5f);
    EXPECT_FALSE(audio.is_bus_mute(0));
    // The expected level is worked out from the value the slider really took, because a click need
    // not land on exactly 0.5. The next check then holds that value to within 0.02 of the middle.
    EXPECT_NEAR(audio.get_bus_volume_db(0), db(w->parts().volume.master_slider->get_value()), 1e-6);
    EXPECT_NEAR(w->parts().volume.master_slider->get_value(), 0.5, 0.02);
    slide(w->parts().volume.music_slider, 0.0f);
    EXPECT_NEAR(audio.get_bus_volume_db(1), -60.0, 1e-6);
    EXPECT_FALSE(audio.is_bus_mute(1)) << "only the master bus is ever muted";
}

TEST_F(SettingsMenuTest, EffectSlidersPlayOneSampleHalfASecondApart) {
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->samples_played, 0) << "opening plays nothing";
    slide(w->parts().volume.sfx_slider, 0.3f);
    slide(w->parts().volume.sfx_slider, 0.6f);
    slide(w->parts().volume.small_sfx_slider, 0.4f);
    // Three clicks in quick succession over two different sliders count as one sample, so the
    // spacing is shared by the sliders and not kept for each. The volumes are not held back: both
    // buses already follow the last value of their slider.
    EXPECT_EQ(w->samples_played, 1);
    EXPECT_NEAR(harness->audio().get_bus_volume_db(2), db(w->parts().volume.sfx_slider->get_value()), 1e-6);
    EXPECT_NEAR(harness->audio().get_bus_volume_db(3), db(w->parts().volume.small_sfx_slider->get_value()),
                1e-6);
}

TEST_F(SettingsMenuTest, AStoredFrameCapOutsideTheListIsUsedUntilApplied) {
    // 75 matches no entry of the list. The window then shows entry 0 while the cap of 75 stays in
    // force, so what is selected and what is running differ until the player chooses something.
    gm->settings().set(keys::setting::FPS_LIMIT, int64_t{75});
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parts().display.fps_limit->get_selected(), 0);
    EXPECT_EQ(engine::Display::get_max_fps(), 75);
    choose(w->parts().display.fps_limit, 2);
    EXPECT_EQ(engine::Display::get_max_fps(), 60) << "a chosen cap acts at once";
    // Entry 0 is chosen on purpose after 60, so Apply writes that entry and not the old 75. It is
    // stored as -1, while the display reports 0 for the same choice.
    choose(w->parts().display.fps_limit, 0);
    click(w->parts().apply_button);
    EXPECT_EQ(gm->settings().get(keys::setting::FPS_LIMIT, int64_t{0}).as_int(), -1);
    EXPECT_EQ(engine::Display::get_max_fps(), 0);
}

TEST_F(SettingsMenuTest, ApplyKeepsTheControlsAcrossARestart) {
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    slide(w->parts().volume.music_slider, 0.25f);
    // Read before Apply, since the window is gone afterwards. The slider's own value is kept
    // instead of 0.25 because the check after the restart allows a difference of only 1e-9.
    const double music = w->parts().volume.music_slider->get_value();
    click(w->parts().use_sci_box);
    click(w->parts().numeric_difficulty);
    choose(w->parts().display.vfx_limit, 1);
    choose(w->parts().display.fps_limit, 4);
    click(w->parts().apply_button);
    harness->advance_frames(1);
    EXPECT_EQ(find<SettingsMenu>("SettingsMenu"), nullptr) << "Apply closes the window";
    EXPECT_TRUE(gm->session().windows_open.empty());

    restart();
    EXPECT_NEAR(gm->settings().get(keys::setting::MUSIC, 1.0).as_float(), music, 1e-9);
    EXPECT_TRUE(gm->settings().get(keys::setting::USE_SCI_NOTATION, false).as_bool());
    EXPECT_TRUE(gm->settings().get(keys::setting::NUMERIC_DIFFICULTY, false).as_bool());
    // The effects limit is stored as the position chosen, 1, while the frame cap below is stored
    // as the number of frames: entry 4 gives 120.
    EXPECT_EQ(gm->settings().get(keys::setting::VFX_LIMIT, int64_t{0}).as_int(), 1);
    EXPECT_EQ(gm->settings().get(keys::setting::FPS_LIMIT, int64_t{0}).as_int(), 120);
    // The next start puts them into effect.
    gm->session().game_opened = false;
    open_menu(false);
    EXPECT_NEAR(harness->audio().get_bus_volume_linear(1), music, 1e-6);
    EXPECT_EQ(engine::Display::get_max_fps(), 120);
    // The cap belongs to the display and not to this fixture, so 120 would otherwise carry over
    // into the tests that run next.
    engine::Display::set_max_fps(0);
}

TEST_F(SettingsMenuTest, CloseAndEscapePutBackWhatTheWindowFound) {
    // Both ways out must give the same result. The starting values are written again on each pass,
    // so the second does not depend on what the first left behind.
    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Escape" : "Close");
        gm->settings().set(keys::setting::MASTER, 0.6);
        // The bus is set to the same 0.6 as the stored setting, so both can be checked for their
        // return when the window closes.
        harness->audio().set_bus_volume_linear(0, 0.6);
        gm->settings().set(keys::setting::AUTO_SYNERGY, true);
        SettingsMenu* w = open_settings();
        ASSERT_NE(w, nullptr);
        // Three changes are piled up before leaving: a slider, a box and then Reset. Leaving must
        // go back past all of them to the values found on opening, not merely to those before the
        // last step.
        slide(w->parts().volume.master_slider, 1.0f);
        click(w->parts().auto_syn);
        click(w->parts().reset_default_button);
        EXPECT_NEAR(harness->audio().get_bus_volume_db(0), 0.0, 1e-6) << "Reset acts on the buses at once";
        if (by_escape)
            escape();
        else
            click(w->parts().close_button);
        // A frame runs before the lookup, so that the closing window has left the tree by then.
        harness->advance_frames(1);
        EXPECT_EQ(find<SettingsMenu>("SettingsMenu"), nullptr);
        // The margin lets the value come back a hundredth off, as 0.59 or 0.61, but not as the 1.0
        // the slider was moved to.
        EXPECT_NEAR(gm->settings().get(keys::setting::MASTER, 0.0).as_float(), 0.6, 0.011);
        EXPECT_TRUE(gm->settings().get(keys::setting::AUTO_SYNERGY, false).as_bool());
        EXPECT_NEAR(harness->audio().get_bus_volume_linear(0), 0.6, 0.011);
    }
}

// Close says what it will do: "Close" while the controls show what the window found, "Discard" as
// soon as one of them differs (and "Close" again when it is put back), so closing never drops a
// change without a word.
TEST_F(SettingsMenuTest, CloseReadsDiscardWhileAChangeIsUnapplied) {
    // One control with a way to change it and a way to put it back. The window is passed in and
    // not captured, because each case opens two windows and a captured pointer would outlive the
    // first.
    struct Case {
        const char* what;
        std::function<void(SettingsMenu*)> change;
        std::function<void(SettingsMenu*)> undo;
    };
    // Each undo must restore exactly what a new window shows, so the cases rest on the starting
    // settings: music at 1.0, entry 0 for the frame cap and entry 0 for the language. A box is
    // simply clicked twice.
    const Case cases[] = {
        {"a gameplay box", [this](SettingsMenu* w) { click(w->parts().enable_faster); },
         [this](SettingsMenu* w) { click(w->parts().enable_faster); }},
        {"a volume", [this](SettingsMenu* w) { slide(w->parts().volume.music_slider, 0.2f); },
         [this](SettingsMenu* w) { slide(w->parts().volume.music_slider, 1.0f); }},
        {"the frame cap", [this](SettingsMenu* w) { choose(w->parts().display.fps_limit, 2); },
         [this](SettingsMenu* w) { choose(w->parts().display.fps_limit, 0); }},
        {"the tutorial reset", [this](SettingsMenu* w) { click(w->parts().reset_tutorial); },
         [this](SettingsMenu* w) { click(w->parts().reset_tutorial); }},
        {"the language", [this](SettingsMenu* w) { choose(w->parts().language_option, 10); },
         [this](SettingsMenu* w) { choose(w->parts().language_option, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsMenu* w = open_settings();
        ASSERT_NE(w, nullptr);
        harness->advance_frames(2);
        EXPECT_EQ(w->parts().close_button->get_tr_key(), SettingsMenu::CLOSE_KEY);
        c.change(w);
        harness->advance_frames(2);
        EXPECT_EQ(w->parts().close_button->get_tr_key(), SettingsMenu::DISCARD_KEY);
        // The key alone would not show which language is on screen. In the language case the
        // window has just turned German, so a caption left in English would pass the check above
        // and fail here.
        EXPECT_EQ(w->parts().close_button->get_text(),
                  harness->tree().translations().translate(SettingsMenu::DISCARD_KEY))
            << "the caption is the discard text of the language shown";
        c.undo(w);
        harness->advance_frames(2);
        EXPECT_EQ(w->parts().close_button->get_tr_key(), SettingsMenu::CLOSE_KEY) << "back as found";
        // The change is made once more after the undo, so that the window really closes with
        // something unapplied.
        c.change(w);
        harness->advance_frames(2);
        click(w->parts().close_button);
        harness->advance_frames(1);
        ASSERT_EQ(find<SettingsMenu>("SettingsMenu"), nullptr);
        // What Discard said: the window finds the old values again.
        w = open_settings();
        ASSERT_NE(w, nullptr);
        harness->advance_frames(2);
        EXPECT_EQ(w->parts().close_button->get_tr_key(), SettingsMenu::CLOSE_KEY);
        // Of most weight after the language case, where the locale had moved to another language
        // before the window was closed.
        EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "en");
        click(w->parts().close_button);
        harness->advance_frames(1);
    }
}

TEST_F(SettingsMenuTest, ResetToDefaultThenApplySavesTheDefaultsAndKeepsTheWindowAndLanguage) {
    // These first four keys, full screen, resolution, vsync and background effects, must come
    // through Reset and Apply as they are. The effects limit, the number notation and the master
    // volume set after them must go to their defaults.
    gm->settings().set(keys::setting::FULLSCREEN_MODE, false);
    gm->settings().set(keys::setting::RESOLUTION, int64_t{5});
    gm->settings().set(keys::setting::VSYNC, int64_t{2});
    gm->settings().set(keys::setting::REDUCE_BG_EFFECTS, 0.35);
    gm->settings().set(keys::setting::VFX_LIMIT, int64_t{2});
    gm->settings().set(keys::setting::USE_SCI_NOTATION, true);
    gm->settings().set(keys::setting::MASTER, 0.3);
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    click(w->parts().reset_default_button);
    click(w->parts().apply_button);
    const engine::Dictionary& s = gm->settings();
    EXPECT_DOUBLE_EQ(s.get(keys::setting::MASTER, 0.0).as_float(),
                     keys::setting_reset(keys::setting::MASTER));
    // The second argument of get is what a missing key would yield. It is picked to differ from
    // the expected value, as -9 does from the -1 in the next check, so a key that was never
    // written cannot pass.
    EXPECT_EQ(s.get(keys::setting::VFX_LIMIT, int64_t{-9}),
              keys::setting_reset_value(keys::setting::VFX_LIMIT));
    EXPECT_EQ(s.get(keys::setting::FPS_LIMIT, int64_t{-9}).as_int(), -1);
    EXPECT_FALSE(s.get(keys::setting::USE_SCI_NOTATION, true).as_bool());
    EXPECT_FALSE(s.get(keys::setting::FULLSCREEN_MODE, true).as_bool());
    EXPECT_EQ(s.get(keys::setting::RESOLUTION, int64_t{0}).as_int(), 5);
    EXPECT_EQ(s.get(keys::setting::VSYNC, int64_t{0}).as_int(), 2);
    EXPECT_NEAR(s.get(keys::setting::REDUCE_BG_EFFECTS, 0.0).as_float(), 0.35, 1e-9);
    EXPECT_EQ(s.get(keys::setting::LOCALE, "").as_string(), "en");
}

TEST_F(SettingsMenuTest, TheLanguageChangesAtOnceCloseBringsItBackApplyKeepsIt) {
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    choose(w->parts().language_option, 10);
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "de");
    EXPECT_EQ(w->parts().apply_button->resolve_text(), "Übernehmen") << "the window's own texts follow";
    click(w->parts().close_button);
    // The locale is back directly after the click, with no frame in between, and the stored
    // setting agrees with it.
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "en");
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE, "").as_string(), "en");

    w = open_settings();
    choose(w->parts().language_option, 10);
    click(w->parts().apply_button);
    restart();
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE, "").as_string(), "de");
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "de");
    // The translation server is a singleton shared by the whole test program, so German would
    // otherwise stay on for later tests.
    engine::TranslationServer::singleton().set_locale("en");
}

TEST_F(SettingsMenuTest, UntickingFullScreenSelectsTheStoredWindowSize) {
    gm->settings().set(keys::setting::RESOLUTION, int64_t{5});
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->parts().display.full_screen_mode->is_pressed());
    EXPECT_TRUE(w->parts().display.resolution_option_button->is_disabled());
    click(w->parts().display.full_screen_mode);
    EXPECT_FALSE(w->parts().display.resolution_option_button->is_disabled());
    // The item's id is the place in the stored list, here 5, while get_selected gives the position
    // shown. 1280x720 is the eighth size shown, position 7, so mixing up the two would read a
    // different size.
    EXPECT_EQ(w->parts().display.resolution_option_button->get_selected_id(), 5);
    EXPECT_EQ(w->parts().display.resolution_option_button->get_item_text(
                  w->parts().display.resolution_option_button->get_selected()),
              "1280x720");
    click(w->parts().display.full_screen_mode);
    EXPECT_TRUE(w->parts().display.resolution_option_button->is_disabled());
}

// The list shows the sizes from the largest to the smallest, while the setting keeps each size's
// place in the stored list, so files written before keep their size.
TEST_F(SettingsMenuTest, TheResolutionListIsSortedAndKeepsTheStoredIndices) {
    gm->settings().set(keys::setting::FULLSCREEN_MODE, false);
    gm->settings().set(keys::setting::RESOLUTION, int64_t{3}); // 1366x768
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    engine::OptionButton* list = w->parts().display.resolution_option_button;
    ASSERT_EQ(list->get_item_count(), int(MainMenu::resolutions.size()));
    std::vector<std::string> shown;
    for (int i = 0; i < list->get_item_count(); ++i)
        shown.push_back(list->get_item_text(i));
    // The widths run downwards from 3840 to 800. This is the order on screen only; the number
    // saved for a size does not follow it.
    EXPECT_EQ(shown, (std::vector<std::string>{"3840x2160", "2560x1440", "1920x1080", "1600x900", "1536x864",
                                               "1440x900", "1366x768", "1280x720", "1024x600", "800x600"}));
    // Stored place 3 turns up at position 6 here, so the selection must be found by id and not by
    // using the setting as a position.
    EXPECT_EQ(list->get_item_text(list->get_selected()), "1366x768") << "the stored size is selected";
    // Choosing 1600x900, the fourth entry shown, stores its place in the stored list: 7.
    list->choose_item(3);
    // If the position were saved, this would write 3, which is the stored place of 1366x768, the
    // size the test began with. The expected 7 tells the two apart.
    click(w->parts().apply_button);
    EXPECT_EQ(gm->settings().get(keys::setting::RESOLUTION, int64_t{0}).as_int(), 7);
    EXPECT_EQ(MainMenu::resolution_size(7), engine::Vector2i(1600, 900));
}

TEST_F(SettingsMenuTest, OnATouchDeviceTheWindowControlsAreHiddenAndTheirKeysKept) {
    // Set before the window opens, so that the window is built for a touch device from the start.
    gm->session().system = "Mobile";
    gm->settings().set(keys::setting::FULLSCREEN_MODE, false);
    gm->settings().set(keys::setting::RESOLUTION, int64_t{7});
    gm->settings().set(keys::setting::VSYNC, int64_t{1});
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->parts().display.pc_only_settings->is_visible());
    EXPECT_FALSE(w->parts().auto_syn_holder->is_visible());
    // Apply runs while the window controls are hidden. Their keys hold values unlike the fallbacks
    // used below, so neither a rewrite from an unseen control nor a lost key would go unnoticed.
    click(w->parts().apply_button);
    EXPECT_FALSE(gm->settings().get(keys::setting::FULLSCREEN_MODE, true).as_bool());
    EXPECT_EQ(gm->settings().get(keys::setting::RESOLUTION, int64_t{0}).as_int(), 7);
    EXPECT_EQ(gm->settings().get(keys::setting::VSYNC, int64_t{0}).as_int(), 1);
}

TEST_F(SettingsMenuTest, TheResetTutorialBoxShowsEveryHintAgainOnApply) {
    // Every flag is first marked as seen, so a false after Apply can only come from the reset box.
    for (const engine::Variant& flag : gm->progress().tutorial.keys())
        gm->progress().tutorial.set(flag, true);
    SettingsMenu* w = open_settings();
    click(w->parts().reset_tutorial);
    click(w->parts().apply_button);
    for (const engine::Variant& flag : gm->progress().tutorial.keys())
        EXPECT_FALSE(gm->progress().tutorial.get(flag, true).as_bool()) << flag.as_string();
}

TEST_F(SettingsMenuTest, TheProfileResetAsksTwiceThenLeavesAFreshProfile) {
    // Points, a glossary entry and the endless unlock stand for the progress that must go, and the
    // master volume for the settings that must stay.
    gm->progress().skill_points = 4321;
    gm->unlock_glossary("BARD_CLASS_NAME");
    gm->progress().endless_unlocked = true;
    gm->settings().set(keys::setting::MASTER, 0.4);
    gm->settings_changed.emit();
    // Saved before the reset, so the restart at the end would bring the 4321 points back if the
    // reset had touched only the values in memory.
    gm->save_profile();
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->parts().profile_reset.reset_profile_box->is_visible());

    // First: the confirmation; No takes it away again.
    click(w->parts().profile_reset.reset_button);
    EXPECT_TRUE(w->parts().profile_reset.reset_profile_box->is_visible());
    click(w->parts().profile_reset.no_button);
    EXPECT_FALSE(w->parts().profile_reset.reset_profile_box->is_visible());
    click(w->parts().profile_reset.reset_button);

    // Second: Yes held. Let go at 2.9 s, nothing happens and the bar empties.
    const engine::Vector2 yes = w->parts().profile_reset.yes_button->get_global_rect().get_center();
    harness->move_mouse(yes);
    harness->press_mouse(yes);
    EXPECT_TRUE(w->parts().profile_reset.reset_progress_bar->is_visible());
    // The bar fills from 0 to 1 over the three seconds, so 2.85 seconds puts it near 0.95. That is
    // above the 0.9 expected here and still short of the reset.
    harness->advance_seconds(2.85);
    EXPECT_GT(w->parts().profile_reset.reset_progress_bar->get_value(), 0.9);
    harness->release_mouse(yes);
    EXPECT_EQ(gm->progress().skill_points, 4321);
    EXPECT_FALSE(w->parts().profile_reset.reset_progress_bar->is_visible());
    EXPECT_DOUBLE_EQ(w->parts().profile_reset.reset_progress_bar->get_value(), 0.0);

    // Held past 3 s: the profile resets, once, however long it is held.
    harness->press_mouse(yes);
    harness->advance_seconds(3.2);
    EXPECT_EQ(gm->progress().skill_points, 0);
    // A marker that a second reset would wipe. The button stays down for four more seconds, longer
    // than a whole new hold of three, so a timer that started over would show up.
    gm->progress().skill_points = 77;
    harness->advance_seconds(4.0);
    EXPECT_EQ(gm->progress().skill_points, 77) << "one reset per hold";
    harness->release_mouse(yes);
    // The marker is cleared before the restart, so a save along the way cannot carry 77 into the
    // checks that follow.
    gm->progress().skill_points = 0;

    restart();
    EXPECT_EQ(gm->progress().skill_points, 0);
    EXPECT_FALSE(gm->progress().endless_unlocked);
    // The count equals the starter entries, so the unlocked entry is gone and the starters are
    // still there.
    EXPECT_EQ(gm->progress().glossary_unlocks.size(), int64_t(GameManager::STARTER_GLOSSARY.size()));
    EXPECT_NEAR(gm->settings().get(keys::setting::MASTER, 0.0).as_float(), 0.4, 1e-9)
        << "the settings are not the profile";
}

TEST_F(SettingsMenuTest, YesDoesNothingBeforeTheConfirmationIsShown) {
    gm->progress().skill_points = 50;
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    w->parts()
        .profile_reset.reset_profile_box->show(); // shown by a fault elsewhere, without the button's press
    const engine::Vector2 yes = w->parts().profile_reset.yes_button->get_global_rect().get_center();
    harness->press_mouse(yes);
    harness->advance_seconds(3.5);
    harness->release_mouse(yes);
    // The hold of 3.5 seconds is long enough for a reset, so the points can only have survived
    // because the reset button was never pressed.
    EXPECT_EQ(gm->progress().skill_points, 50);
}

TEST_F(SettingsMenuTest, FiveDeletePressesWipeSkillPointsOnlyInDeveloperBuilds) {
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        gm->progress().skill_points = 900;
        SettingsMenu* w = open_settings();
        ASSERT_NE(w, nullptr);
        // The default is checked before it is overridden. Setting the flag by hand then lets one
        // build go through both cases.
        EXPECT_EQ(w->delete_wipe_enabled, GameManager::CHEAT_MODE || GameManager::DEBUG_MODE);
        w->delete_wipe_enabled = developer;
        for (int i = 0; i < 4; ++i)
            harness->tap_key(engine::KEY_DELETE);
        // The check after four presses pins the threshold: the fifth must be the one that wipes,
        // and only with the flag on.
        EXPECT_EQ(gm->progress().skill_points, 900) << "four are not enough";
        harness->tap_key(engine::KEY_DELETE);
        EXPECT_EQ(gm->progress().skill_points, developer ? 0 : 900);
        // Closes the window so that the second pass works on one of its own, with no presses from
        // the first.
        click(w->parts().close_button);
    }
}

TEST_F(SettingsMenuTest, TheClarityWindowOpensInFrontAndEscapeClosesItFirst) {
    SettingsMenu* w = open_settings();
    ASSERT_NE(w, nullptr);
    click(w->parts().clarity_button);
    auto* clarity = find<ClarityMenu>("ClarityMenu");
    ASSERT_NE(clarity, nullptr);
    EXPECT_EQ(gm->front_window(), clarity);
    escape();
    harness->advance_frames(1);
    EXPECT_EQ(find<ClarityMenu>("ClarityMenu"), nullptr);
    // One Escape takes away only the window in front. The settings window behind it is still the
    // same object and is in front again.
    EXPECT_EQ(gm->front_window(), w);
}

} // namespace
} // namespace game::testing
