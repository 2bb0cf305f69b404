// The skill tooltip as it opens over nodes of a small tree: its side of the pointer, its size at each
// zoom, the cost wording, the conflict text and the touch button.
#include <gtest/gtest.h>

#include "../skill_tree_test_support.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/skill_tooltip.h"

namespace game {
namespace {

using engine::Vector2;
using testing::NodeSpec;

class Tooltips : public testing::SkillTreeTest {
protected:
    // Rests the pointer on a window point long enough for the tooltip to open.
    SkillTooltip* hover(const Vector2& at) {
        harness->move_mouse(Vector2(5, 5));
        harness->advance_frames(2);
        harness->move_mouse(at);
        harness->advance_seconds(0.3);
        return tooltip();
    }
};

TEST(SkillTooltipScale, KeepsTheTooltipReadableAtEveryZoom) {
    struct Case {
        double zoom;
        float pc;
        float mobile;
    };
    const Case cases[] = {
        {0.3, 3.25f, 3.583f},  {0.5, 1.892f, 2.142f}, {1.0, 0.811f, 1.061f},
        {2.0, 0.541f, 0.791f}, {3.0, 0.4f, 0.65f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SkillTooltip::scale_for_zoom(c.zoom, false), c.pc, 1e-3) << c.zoom;
        EXPECT_NEAR(SkillTooltip::scale_for_zoom(c.zoom, true), c.mobile, 1e-3) << c.zoom;
    }
    EXPECT_NEAR(SkillTooltip::scale_for_zoom(1.0, false), 30.0 / 37.0, 1e-6);
}

TEST_F(Tooltips, OpensRightOfThePointerUpToX349AndLeftFrom350) {
    // A node that sits under window x 350 at the start zoom.
    open({{.id = 0, .cost = 0, .activated = true}, {.id = 1, .from = {0}, .cost = 10, .x = 0, .y = 0}});
    const Vector2 at = on_screen(node(1));
    // Put the node's centre under x 350 by moving the camera.
    screen->pan_camera->move_to(screen->pan_camera->get_position() + Vector2(at.x - 350.0f, 0.0f));
    harness->advance_frames(1);
    const Vector2 centre = on_screen(node(1));
    ASSERT_NEAR(centre.x, 350.0f, 0.5f);
    struct Case {
        float x;
        bool right;
    };
    for (const Case& c : {Case{349.0f, true}, Case{350.0f, false}}) {
        SCOPED_TRACE(c.x);
        SkillTooltip* tip = hover(Vector2(c.x, centre.y));
        ASSERT_NE(tip, nullptr);
        const float pointer_world = node(1)->get_global_position().x + (c.x - 350.0f);
        EXPECT_EQ(tip->get_global_position().x > pointer_world, c.right);
        // At zoom 1 its readable scale is 30/37, and it is drawn pixel for pixel.
        harness->advance_seconds(1.0);
        EXPECT_NEAR(tip->scale_target.x, 30.0f / 37.0f, 1e-3);
        EXPECT_NEAR(tip->get_scale().x, 1.0f, 1e-3);
    }
}

TEST_F(Tooltips, CostTakesTheSingularUpToOneAndTheConflictReplacesIt) {
    struct Case {
        int64_t cost;
        const char* prefix;
        const char* key;
    };
    for (const Case& c : {Case{0, "0 ", SkillTooltip::GEM_KEY}, Case{1, "1 ", SkillTooltip::GEM_KEY},
                          Case{2, "2 ", SkillTooltip::GEMS_KEY}}) {
        open({{.id = 0, .cost = 0, .activated = true}, {.id = 1, .from = {0}, .cost = c.cost}});
        SkillTooltip* tip = hover(on_screen(node(1)));
        ASSERT_NE(tip, nullptr) << c.cost;
        EXPECT_EQ(tip->cost_label->prefix, c.prefix);
        EXPECT_EQ(tip->cost_label->get_tr_key(), c.key);
        EXPECT_TRUE(tip->cost_icon->is_visible());
        EXPECT_FALSE(tip->key_icon->is_visible());
    }
    // An exclusion-locked keystone: the keystone mark and the conflict, no cost.
    open({{.id = 0, .cost = 0, .activated = true},
          {.id = 1, .from = {0}, .cost = 10, .exclusive_with = 2},
          {.id = 2, .from = {0}, .cost = 10, .keystone = true, .exclusive_with = 1}});
    gm->progress().skill_points = 10;
    click_node(1);
    ASSERT_TRUE(node(1)->activated);
    SkillTooltip* tip = hover(on_screen(node(2)));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->key_icon->is_visible());
    EXPECT_TRUE(tip->keystone_label->is_visible());
    EXPECT_FALSE(tip->cost_icon->is_visible());
    EXPECT_EQ(tip->cost_label->get_tr_key(), SkillTooltip::CONFLICT_KEY);
    EXPECT_EQ(tip->cost_label->prefix, "");
}

TEST_F(Tooltips, IsDrawnPixelForPixelAtEveryZoomWithEveryLineInsideThePanel) {
    // Text is drawn at its own pixel size, so the tooltip's box must be too, or the text spills out.
    open_shipped();
    for (float zoom : {1.0f, 2.0f}) {
        for (int id : {0, 3}) {
            SCOPED_TRACE(std::to_string(zoom) + " " + std::to_string(id));
            screen->pan_camera->move_to(node(id)->get_global_position(), zoom);
            harness->advance_frames(1);
            SkillTooltip* tip = hover(on_screen(node(id)));
            ASSERT_NE(tip, nullptr);
            harness->advance_seconds(0.6);
            EXPECT_NEAR(tip->get_scale().x * screen->pan_camera->get_zoom().x, 1.0f, 1e-3);
            const float inner = tip->clipping_container->get_size().x;
            for (const engine::Control* c : {static_cast<const engine::Control*>(tip->name_label),
                                             static_cast<const engine::Control*>(tip->desc_label),
                                             static_cast<const engine::Control*>(tip->cost_label)}) {
                const float right =
                    (c->get_global_position().x - tip->clipping_container->get_global_position().x) /
                        tip->get_scale().x +
                    c->get_size().x;
                EXPECT_LE(right, inner + 0.5f) << c->get_name();
                EXPECT_GE(c->get_size().x, c->get_combined_minimum_size().x) << c->get_name();
            }
            harness->move_mouse(engine::Vector2(5, 5));
            harness->advance_frames(2);
        }
    }
}

TEST_F(Tooltips, ATouchTooltipOnAnActivatedNodeOffersDisable) {
    gm->session().system = "Mobile";
    gm->progress().skill_points = 0;
    open({{.id = 0, .cost = 0, .activated = true},
          {.id = 1, .from = {0}, .cost = 10},
          {.id = 2, .from = {1}, .cost = 10}});
    gm->progress().skill_points = 10;
    node(1)->left_click();
    ASSERT_TRUE(node(1)->activated);
    gm->progress().skill_points = 0;
    harness->touch_tap(0, on_screen(node(1)));
    harness->advance_frames(2);
    SkillTooltip* tip = tooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->can_unlock);
    EXPECT_FALSE(tip->unlock_button->is_disabled());
    EXPECT_EQ(tip->unlock_button->get_tr_key(), SkillTooltip::DISABLE_KEY);
    // A tap on another node closes the first tooltip.
    harness->touch_tap(0, on_screen(node(2)));
    harness->advance_frames(2);
    ASSERT_NE(tooltip(), nullptr);
    EXPECT_EQ(tooltip()->skill_node_parent.get(), node(2));
    EXPECT_TRUE(tooltip()->unlock_button->is_disabled());
}

} // namespace
} // namespace game
