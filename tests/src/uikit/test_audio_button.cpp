/*
 * Drives buttons and character icons on a test screen, frame by frame, and reads back the sounds
 * they start, the captions they show and the texture regions they cut. The screen owns the
 * widgets, and the tests keep plain pointers to them. A new key or language normally reaches a
 * button through a queued refresh, so the tests run frames between a change and its check. The
 * icon tests follow the same pattern for a strip that is swapped under a widget already shown.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/atlas_texture.h"
#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "uikit_test_support.h"

namespace game {
namespace {

using engine::Rect2;
using engine::Vector2;

class AudioButtonTest : public testing::UiKitTest {
protected:
    // A font size of 0 adds no override and leaves the theme's size in force. Font, position and
    // size are set before the button joins the screen, so it enters with its final box. The screen
    // takes ownership, and the returned pointer is valid while the button stays in it.
    AudioButton* add_button(Rect2 rect, const std::string& name = "B", int font_size = 0) {
        auto made = std::make_unique<AudioButton>(name);
        if (font_size > 0) made->add_theme_font_size_override("font_size", font_size);
        made->set_position(rect.position);
        made->set_size(rect.size);
        return screen->add_child(std::move(made));
    }
};

TEST_F(AudioButtonTest, SoundsOnHoverPressAndToggle) {
    add_audio();
    auto* button = add_button(Rect2(10, 10, 80, 30));
    button->set_audio(ServiceRef<AudioManagerInterface>(audio));
    button->set_toggle_mode(true);
    frames(1);
    audio->now += 1000;

    move(Vector2(30, 20)); // hover
    ASSERT_EQ(audio->files(), std::vector<std::string>{"ui_sfx/small_click.wav"});
    frames(1);
    click(Vector2(30, 20)); // press and toggle on: both sound
    std::vector<std::string> files = audio->files();
    // The press and the toggle sound within one click; sorting keeps their order out of the test.
    std::sort(files.begin(), files.end());
    // The recorded starts were not cleared after the hover, so small_click is still the hover's
    // sound. The click itself adds select_007 and switch_007.
    EXPECT_EQ(files, (std::vector<std::string>{"ui_sfx/select_007.ogg", "ui_sfx/small_click.wav",
                                               "ui_sfx/switch_007.ogg"}));
    frames(1);
    audio->starts.clear();
    button->set_pressed(false); // a change made by code sounds too
    EXPECT_EQ(audio->files(), std::vector<std::string>{"ui_sfx/switch_005.ogg"});

    // Hovering a disabled button is silent.
    audio->starts.clear();
    // The pointer leaves the button first, so that the later move enters it again and would sound
    // if the button were enabled.
    move(Vector2(300, 200));
    button->set_disabled(true);
    frames(1);
    move(Vector2(30, 20));
    EXPECT_TRUE(audio->starts.empty());
}

TEST_F(AudioButtonTest, DoNotAutoAdjustSetsTextInTheSameFrame) {
    text("en", "OK_KEY", "Okay");
    auto* button = add_button(Rect2(0, 0, 80, 30), "B", 14);
    button->do_not_auto_adjust = true;
    // These frames let the work queued by adding the button finish, so the check for a queued
    // refresh concerns set_key alone.
    frames(3);
    button->set_key("OK_KEY");
    EXPECT_EQ(button->get_text(), "Okay");
    EXPECT_FALSE(button->is_refresh_queued());
    EXPECT_EQ(button->get_theme_font_size("font_size"), 14);
}

TEST_F(AudioButtonTest, ManyKeysInOneFrameCauseOneRefresh) {
    auto* button = add_button(Rect2(0, 0, 80, 30));
    frames(3);
    button->set_key("One");
    EXPECT_TRUE(button->is_refresh_queued());
    button->set_key("Two");
    button->set_key("Three");
    // The caption is still empty because the keys are only stored until the refresh runs. The
    // refresh then reads the last one, "Three", which has no translation and is shown as it is.
    EXPECT_EQ(button->get_text(), "");
    frames(1); // the run starts at the end of the frame and waits for the next one
    frames(1);
    EXPECT_FALSE(button->is_refresh_queued());
    EXPECT_EQ(button->get_text(), "Three");
}

// (How a caption fits its box: test_caption_fit.cpp.)

TEST_F(AudioButtonTest, ALanguageChosenRightAfterAnotherIsShownAfterIt) {
    text("en", "START", "Go");
    text("de", "START", "Jetzt sofort losgehen");
    // The box is narrow for the long German caption and has room for "Go" at size 16.
    auto* button = add_button(Rect2(0, 0, 40, 20), "B", 16);
    button->set_key("START");
    frames(6);
    engine::TranslationServer::singleton().set_locale("de");
    frames(1);
    EXPECT_TRUE(button->is_refresh_queued() || button->is_refreshing())
        << "the German caption waits its turn";
    // The language goes back while the German caption is still queued or being fitted, so a late
    // result of that work must not replace the English one.
    engine::TranslationServer::singleton().set_locale("en");
    frames(30);
    EXPECT_FALSE(button->is_refreshing());
    EXPECT_EQ(button->get_text(), "Go");
    // The size must be back at 16, not at one chosen to fit the German text.
    EXPECT_EQ(button->get_theme_font_size("font_size"), 16);
}

TEST_F(AudioButtonTest, SplitWordsAndLocaleFont) {
    text("ru", "GO", "Вперёд вперёд");
    auto* button = add_button(Rect2(0, 0, 80, 30));
    button->split_words_to_lines = true;
    // Fitting is switched off, so the line breaks can only come from splitting at the spaces.
    button->fit_mode = AudioButton::NONE;
    button->set_key("a b c");
    frames(3);
    EXPECT_EQ(button->get_text(), "a\nb\nc");
    engine::TranslationServer::singleton().set_locale("ru");
    button->set_key("GO");
    frames(3);
    EXPECT_EQ(button->get_text(), "Вперёд\nвперёд");
    // Pointers are compared, so the button must use the same font object that loading the Russian
    // font returns.
    EXPECT_EQ(button->get_theme_font("font").get(), engine::Font::load(LocalizedLabel::RUSSIAN_FONT).get());
    engine::TranslationServer::singleton().set_locale("en");
    frames(3);
    // Back in English the override is removed altogether, so the theme's font applies again.
    EXPECT_FALSE(button->has_theme_font_override("font"));
}

class CharIconTest : public testing::UiKitTest {
protected:
    static engine::Ref<engine::Texture> strip(int width, int height) {
        return engine::ImageTexture::create_from_image(engine::Image::create(width, height));
    }
};

// The first frame is a square as high as the strip, and the icon shows the 32 x 32 area in its
// middle. At height 48 the margin is (48 - 32) / 2 = 8, hence the region (8, 8, 32, 32). A strip
// of height 64 is shown uncut.
TEST_F(CharIconTest, CutsTheFirstFrameByStripHeight) {
    struct Case {
        int height;
        bool cut;
        Rect2 region;
    };
    for (Case c : {Case{32, true, Rect2(0, 0, 32, 32)}, Case{48, true, Rect2(8, 8, 32, 32)},
                   Case{64, false, Rect2()}}) {
        SCOPED_TRACE(c.height);
        auto made = std::make_unique<CharIcon>();
        engine::Ref<engine::Texture> s = strip(c.height * 4, c.height);
        made->set_texture(s);
        auto* icon = screen->add_child(std::move(made));
        // The cast gives null when the icon kept the plain strip, which is how the uncut case is
        // recognised.
        auto* region = dynamic_cast<engine::AtlasTexture*>(icon->get_texture().get());
        if (c.cut) {
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(region->get_atlas().get(), s.get());
            EXPECT_EQ(region->get_region(), c.region);
        } else {
            EXPECT_EQ(region, nullptr);
            EXPECT_EQ(icon->get_texture().get(), s.get());
        }
        icon->queue_free();
        frames(1);
    }
}

TEST_F(CharIconTest, SwappedStripShowsItsFirstFrameAfterTheNextDraw) {
    auto made = std::make_unique<CharIcon>();
    made->set_texture(strip(128, 32));
    auto* icon = screen->add_child(std::move(made));
    frames(2);
    auto* region = dynamic_cast<engine::AtlasTexture*>(icon->get_texture().get());
    ASSERT_NE(region, nullptr);
    const engine::AtlasTexture* before = region;
    // The pointers must stay equal: a new region made on each redraw would fail here.
    frames(3); // redraws of an unchanged strip keep the same region texture
    EXPECT_EQ(icon->get_texture().get(), before);

    engine::Ref<engine::Texture> big = strip(192, 48);
    // The strip is swapped inside the region texture, without set_texture, so the icon can notice
    // it only when it draws.
    region->set_atlas(big);
    region->set_region(Rect2(0, 0, 192, 48));
    icon->queue_redraw();
    icon->update_drawing(Rect2(0, 0, 480, 270)); // the frame's draw
    frames(2);
    // The texture is fetched again, since the icon may have put a new region in place of the old
    // one.
    auto* now = dynamic_cast<engine::AtlasTexture*>(icon->get_texture().get());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->get_atlas().get(), big.get());
    EXPECT_EQ(now->get_region(), Rect2(8, 8, 32, 32));
    // The icon also remembers the whole strip it cut from, which must now be the new one.
    EXPECT_EQ(icon->char_texture.get(), big.get());
}

} // namespace
} // namespace game
