// Touch tooltips in a running game, driven through the headless harness as a player's finger would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../common/io_test_support.h"
#include "engine/os/os.h"
#include "engine/testing/harness.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "scenes/managers/mobile_tooltip_manager.h"
#include "scenes/managers/mobile_tooltip_trigger.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Rect2;
using engine::Vector2;
using engine::testing::Harness;

class TooltipHarnessTest : public ::testing::Test {
protected:
    void TearDown() override {
        harness.reset();
        engine::OS::set_feature(MobileTooltipManager::MOBILE_FEATURE, false);
    }
    // A screen with the game state, the tooltip layer and one icon in the bottom-right corner.
    void start(bool mobile) {
        engine::OS::set_feature(MobileTooltipManager::MOBILE_FEATURE, mobile);
        harness = std::make_unique<Harness>();
        auto scene = std::make_unique<engine::Node>("Battle");
        auto* files = scene->add_child(std::make_unique<FileManager>());
        gm = scene->add_child(std::make_unique<GameManager>(files));
        auto made = std::make_unique<engine::Control>("ItemIcon");
        made->set_position(Vector2(440, 235));
        made->set_size(Vector2(36, 30));
        made->set_tooltip_text("Sharpened blade: every third hit deals double damage to its target");
        icon = scene->add_child(std::move(made));
        tips = scene->add_child(std::make_unique<MobileTooltipManager>());
        harness->set_scene(std::move(scene));
        harness->advance_frames(2);
    }
    bool shown() const { return tips->get_panel() != nullptr && tips->get_panel()->is_visible(); }

    TempUserDir user_dir;
    std::unique_ptr<Harness> harness;
    GameManager* gm = nullptr;
    engine::Control* icon = nullptr;
    MobileTooltipManager* tips = nullptr;
};

TEST_F(TooltipHarnessTest, OnMobileATapShowsOnScreenAndADragDoesNot) {
    start(true);
    EXPECT_EQ(gm->session().system, "Mobile");
    ASSERT_NE(icon->find_child(MobileTooltipTrigger::NODE_NAME, false), nullptr);

    // A finger that slides across the icon is scrolling, not asking.
    harness->touch_drag(0, Vector2(445, 240), Vector2(470, 260), 5);
    harness->advance_frames(3);
    EXPECT_FALSE(shown());

    harness->touch_tap(0, Vector2(470, 260));
    harness->advance_frames(3);
    ASSERT_TRUE(shown());
    EXPECT_EQ(tips->get_active_control(), icon);
    EXPECT_EQ(tips->get_label()->get_text(), icon->get_tooltip_text());
    // Placed above the finger, pushed in from the right edge, inside the margins.
    const Rect2 r = tips->get_panel()->get_rect();
    EXPECT_GE(r.position.x, 12.0f);
    EXPECT_GE(r.position.y, 12.0f);
    EXPECT_LE(r.position.x + r.size.x, 480.0f - 12.0f + 0.01f);
    EXPECT_LE(r.position.y + r.size.y, 260.0f - 20.0f + 0.01f);

    // The next tap anywhere only hides it.
    harness->touch_tap(0, Vector2(100, 100));
    harness->advance_frames(1);
    EXPECT_FALSE(shown());
}

TEST_F(TooltipHarnessTest, OnPcNothingIsAttached) {
    start(false);
    EXPECT_EQ(gm->session().system, "PC");
    EXPECT_FALSE(tips->is_enabled());
    EXPECT_EQ(icon->find_child(MobileTooltipTrigger::NODE_NAME, false), nullptr);
    EXPECT_FALSE(icon->has_meta(MobileTooltipManager::TRIGGER_META_KEY));
    harness->touch_tap(0, Vector2(450, 250));
    harness->advance_frames(3);
    EXPECT_EQ(tips->get_panel(), nullptr);
}

} // namespace
} // namespace game
