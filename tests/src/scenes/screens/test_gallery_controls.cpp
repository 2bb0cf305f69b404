// The gallery driven through the harness as a player would drive it.
#include <gtest/gtest.h>

#include <string>

#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_container.h"
#include "scenes/screens/test_gallery.h"

namespace {

using engine::Control;
using engine::Vector2;
using engine::testing::Harness;

// Each test gets a fresh gallery. The registry is declared before the harness, which is given a
// pointer to it, so it's destroyed after the harness. The gallery pointer is borrowed from the
// harness's scene.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene is loaded by path through the registry, so it has to be registered before
        // set_scene. A failed ASSERT in this method makes gtest skip the test body.
        game::TestGallery::register_scene(registry);
        Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<Harness>(options);
        ASSERT_EQ(harness->set_scene(game::TestGallery::PATH), engine::OK);
        gallery = dynamic_cast<game::TestGallery*>(harness->get_scene());
        ASSERT_NE(gallery, nullptr);
    }

    template <class T> T* find(const char* name) {
        // A missing or wrongly typed node is recorded with its name. ASSERT can't be used here,
        // because it returns without a value and this function returns a pointer.
        T* node = harness->find_as<T>(name);
        EXPECT_NE(node, nullptr) << name;
        return node;
    }
    static Vector2 centre(const Control* c) {
        const engine::Rect2 r = c->get_screen_rect();
        return r.position + r.size * 0.5f;
    }

    engine::SceneRegistry registry;
    std::unique_ptr<Harness> harness;
    game::TestGallery* gallery = nullptr;
};

TEST_F(GalleryTest, ClickingAButtonEmitsPressedOnce) {
    auto* button = find<engine::Button>("PressButton");
    int pressed = 0;
    button->pressed.connect([&] { ++pressed; });
    harness->click(centre(button));
    EXPECT_EQ(pressed, 1);
    // The signal and the gallery's own counter are checked separately, as the second also needs
    // the gallery's handler to be connected.
    EXPECT_EQ(gallery->get_press_count(), 1);
    EXPECT_EQ(find<engine::Label>("StatusLabel")->get_text(), "Pressed: 1");
    // A press that slides off the button before the release does not count.
    harness->press_mouse(centre(button));
    // This point is near the bottom right corner of the 480 by 270 canvas, away from the button.
    harness->release_mouse(Vector2(470, 260));
    EXPECT_EQ(pressed, 1);
}

TEST_F(GalleryTest, DisabledButtonIgnoresClicks) {
    auto* button = find<engine::Button>("DisabledButton");
    ASSERT_TRUE(button->is_disabled());
    int pressed = 0;
    button->pressed.connect([&] { ++pressed; });
    harness->click(centre(button));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(gallery->get_press_count(), 0);
}

TEST_F(GalleryTest, ToggleButtonFlipsOnEachClick) {
    auto* button = find<engine::Button>("ToggleButton");
    std::vector<bool> seen;
    // The handler receives the state after the flip, so two clicks from the released state record
    // true, then false.
    button->toggled.connect([&](bool on) { seen.push_back(on); });
    harness->click(centre(button));
    EXPECT_TRUE(button->is_pressed());
    harness->click(centre(button));
    EXPECT_FALSE(button->is_pressed());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(GalleryTest, TypingIntoTheLineEditChangesItsText) {
    auto* edit = find<engine::LineEdit>("NameEdit");
    std::vector<std::string> changes;
    edit->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
    // Text typed before the field has focus goes nowhere.
    harness->type_text("x");
    EXPECT_EQ(edit->get_text(), "");
    // The click gives the field the focus that typing needs.
    harness->click(centre(edit));
    harness->type_text("Ann");
    harness->type_text("é");
    EXPECT_EQ(edit->get_text(), "Anné");
    // The last letter takes two bytes in UTF-8, and one backspace must remove both.
    harness->tap_key(engine::KEY_BACKSPACE);
    EXPECT_EQ(edit->get_text(), "Ann");
    // Each accepted call gives one change, however many letters it holds, and the ignored "x"
    // gives none.
    EXPECT_EQ(changes, (std::vector<std::string>{"Ann", "Anné", "Ann"}));
}

TEST_F(GalleryTest, DraggingTheSliderFollowsThePointer) {
    auto* slider = find<engine::HSlider>("VolumeSlider");
    const engine::Rect2 r = slider->get_screen_rect();
    const float y = r.position.y + r.size.y * 0.5f;
    // The drag ends 20 units beyond the right edge, so the value must stop at the maximum. The way
    // back starts one unit inside that edge, where the first drag left the slider.
    harness->drag(centre(slider), Vector2(r.position.x + r.size.x + 20, y));
    EXPECT_DOUBLE_EQ(slider->get_value(), slider->get_max());
    harness->drag(Vector2(r.position.x + r.size.x - 1, y), Vector2(r.position.x - 20, y));
    EXPECT_DOUBLE_EQ(slider->get_value(), slider->get_min());
}

TEST_F(GalleryTest, WheelAndDragScrollTheList) {
    auto* scroll = find<engine::ScrollContainer>("ListScroll");
    ASSERT_GT(scroll->get_v_scroll_max(), scroll->get_v_scroll_page()) << "the list must overflow";
    EXPECT_EQ(scroll->get_v_scroll(), 0.0f);
    harness->wheel(centre(scroll), 2);
    harness->advance_seconds(0.5); // smooth scrolling settles
    const float after_wheel = scroll->get_v_scroll();
    EXPECT_GT(after_wheel, 0.0f);
    // Ten notches up are far more than the two down, so the offset must stop at exactly 0.
    harness->wheel(centre(scroll), -10);
    harness->advance_seconds(0.5);
    EXPECT_EQ(scroll->get_v_scroll(), 0.0f);
    // A finger drag upwards scrolls down.
    harness->touch_drag(0, centre(scroll), centre(scroll) - Vector2(0, 30));
    harness->advance_seconds(0.5);
    EXPECT_GT(scroll->get_v_scroll(), 0.0f);
}

TEST_F(GalleryTest, WorldNodesRunWithTheFrames) {
    auto* walker = find<engine::AnimatedSprite2D>("Walker");
    auto* sparks = find<engine::CPUParticles2D>("Sparks");
    ASSERT_TRUE(walker->is_playing());
    // The frame is read before time moves. At 6 frames per second one lasts about 0.167 s, so 0.2
    // s passes one or two changes. A much longer wait could bring the strip round to the same
    // frame.
    const int frame = walker->get_frame();
    harness->advance_seconds(0.2); // the strip plays at 6 frames per second
    EXPECT_NE(walker->get_frame(), frame);
    EXPECT_GT(sparks->get_active_count(), 0);
}

TEST_F(GalleryTest, ScreenshotIsACanvasSizedPicture) {
    engine::Image image = harness->capture();
    ASSERT_EQ(image.get_width(), 480);
    ASSERT_EQ(image.get_height(), 270);
    // The slider's row and the tile layer are drawn: not a blank frame.
    int coloured = 0;
    // Every third pixel in both directions gives 160 * 90 = 14400 samples. Nearly black ones don't
    // count, and the threshold of 1000 asks for about 7 percent of them to show something.
    for (int y = 0; y < image.get_height(); y += 3)
        for (int x = 0; x < image.get_width(); x += 3) {
            const engine::Color c = image.get_pixel(x, y);
            coloured += (c.r + c.g + c.b) > 0.1f ? 1 : 0;
        }
    EXPECT_GT(coloured, 1000);
}

} // namespace
