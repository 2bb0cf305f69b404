// The status icon row, run headless in the harness as a unit in battle shows it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/image.h"
#include "engine/scene/animation_player.h"
#include "engine/testing/harness.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/status_icon.h"
#include "scenes/objects/status_manager.h"

namespace {

using game::StatusIcon;
using game::StatusManager;

class StatusRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<engine::testing::Harness>();
        auto scene = std::make_unique<engine::Node2D>("Battle");
        auto* unit = scene->create_child<engine::Node2D>("Unit");
        unit->set_position(engine::Vector2(200.0f, 150.0f));
        row = unit->create_child<StatusManager>();
        row->set_position(engine::Vector2(-24.0f, -40.0f));
        harness->set_scene(std::move(scene));
    }
    // Runs the expiries to their end.
    void finish_expiries() { harness->advance_seconds(StatusIcon::EXPIRE_SEC + 0.1); }
    std::string counter_text(int i) const { return row->get_counter_label(i)->get_text(); }

    std::unique_ptr<engine::testing::Harness> harness;
    StatusManager* row = nullptr;
};

TEST(StatusIconTable, EveryListedStatusShowsItsIconAndEveryIconIsBaked) {
    const std::map<std::string, std::string> shared = {{"double_str", "buff"},
                                                       {"double_dex", "buff"},
                                                       {"double_mag", "buff"},
                                                       {"double_def", "buff"},
                                                       {"gain_power", "buff"},
                                                       {"highlighted", "goading"},
                                                       {"major_regen", "regen"},
                                                       {"slow", "slowed"},
                                                       {"evade_next", "speed_up"},
                                                       {"stun", "stunned"},
                                                       {"enchanted_damage", "mag_enchant"},
                                                       {"riposte", "duel"},
                                                       {"parry_stance", "duel"},
                                                       {"big_def", "def_up"},
                                                       {"super_vengeance", "vengeance"},
                                                       {"strong_curse", "curse"},
                                                       {"bounty_claim", "moneybags"},
                                                       {"dueling", "dueling_stacks"}};
    const std::vector<std::string> own = {"buff",
                                          "burn",
                                          "goading",
                                          "poison",
                                          "marked",
                                          "shield",
                                          "regen",
                                          "haste",
                                          "unassuming",
                                          "invulnerable",
                                          "super_haste",
                                          "auto_crit",
                                          "moneybags",
                                          "duel",
                                          "curse",
                                          "reloading",
                                          "def_up",
                                          "fear",
                                          "rooted",
                                          "aegis_mark",
                                          "runic_mark",
                                          "vengeance",
                                          "reverberating_mark",
                                          "off_balance",
                                          "frozen",
                                          "armor_break",
                                          "cheated_death",
                                          "thrill",
                                          "dazed",
                                          "confusion",
                                          "quick_learning",
                                          "ice_shield",
                                          "lifelink",
                                          "doom",
                                          "blinded",
                                          "simulacrum",
                                          "storm",
                                          "oily",
                                          "wet",
                                          "brittle",
                                          "fleeting",
                                          "high_roller"};
    ASSERT_EQ(own.size(), 42u);
    for (const auto& [status, icon] : shared)
        EXPECT_EQ(StatusManager::icon_name_for(status), icon) << status;
    for (const std::string& status : own)
        EXPECT_EQ(StatusManager::icon_name_for(status), status) << status;
    EXPECT_EQ(StatusManager::mapped_statuses().size(), 60u);
    EXPECT_EQ(StatusManager::icon_name_for("armor_break_stacks"), "default");
    EXPECT_EQ(StatusManager::icon_name_for(""), "default");

    // 47 icons and the default, each baked.
    ASSERT_EQ(StatusManager::icon_names().size(), 48u);
    for (std::string_view name : StatusManager::icon_names()) {
        const std::string path = std::string(StatusManager::ICON_DIR) + std::string(name) + ".png";
        EXPECT_TRUE(engine::FileSystem::current().exists(engine::path::globalize(path))) << path;
    }
}

TEST_F(StatusRowTest, SixthIconCollapsesAndRowExpandsOnlyAfterTheExpiryEnds) {
    for (const char* s : {"buff", "haste", "burn", "poison", "slow"})
        row->add_or_refresh_tag(s);
    harness->advance_frames(1);
    EXPECT_FALSE(row->using_multi_tag);
    EXPECT_TRUE(row->get_icon_box()->is_visible());
    EXPECT_FALSE(row->get_collapsed_view()->is_visible());

    row->add_or_refresh_tag("shield");
    EXPECT_TRUE(row->using_multi_tag);
    EXPECT_FALSE(row->get_icon_box()->is_visible());
    EXPECT_TRUE(row->get_collapsed_view()->is_visible());

    row->remove_a_tag("burn");
    harness->advance_seconds(StatusIcon::EXPIRE_SEC / 2.0);
    EXPECT_TRUE(row->using_multi_tag) << "the expiring icon still counts toward the threshold";
    finish_expiries();
    EXPECT_FALSE(row->using_multi_tag);
    EXPECT_TRUE(row->get_icon_box()->is_visible());
    EXPECT_EQ(row->pooled_effects.size(), 1u);
    EXPECT_EQ(row->current_effects.size(), 5u);
}

TEST_F(StatusRowTest, CollapsedCountersShowBuffsDebuffsAndAGenericIconWithoutNumber) {
    for (const char* s : {"buff", "haste", "shield", "burn", "poison", "simulacrum"})
        row->add_or_refresh_tag(s);
    ASSERT_TRUE(row->using_multi_tag);
    EXPECT_EQ(row->positive_effects, 3);
    EXPECT_EQ(row->negative_effects, 2);
    EXPECT_EQ(row->generic_effects, 1);
    EXPECT_TRUE(row->get_counter_icon(0)->is_visible());
    EXPECT_EQ(counter_text(0), "3");
    EXPECT_EQ(counter_text(1), "2");
    EXPECT_TRUE(row->get_counter_icon(2)->is_visible());
    EXPECT_FALSE(row->get_counter_label(2)->is_visible());

    // "cheated_death", "fleeting" and "reloading" count as generic too; no buff left hides its counter.
    row->reset();
    finish_expiries();
    for (const char* s : {"cheated_death", "fleeting", "reloading", "burn", "stun", "curse"})
        row->add_or_refresh_tag(s);
    EXPECT_EQ(row->generic_effects, 3);
    EXPECT_FALSE(row->get_counter_icon(0)->is_visible());
    EXPECT_EQ(counter_text(2), "3");
}

TEST_F(StatusRowTest, StatusBackDuringItsExpiryReusesTheIconAndPopsIn) {
    row->add_or_refresh_tag("burn");
    StatusIcon* icon = row->current_effects.front();
    row->remove_a_tag("burn");
    harness->advance_seconds(StatusIcon::EXPIRE_SEC / 3.0);
    row->add_or_refresh_tag("burn", 2);
    EXPECT_EQ(row->get_icon_count(), 1);
    ASSERT_EQ(row->current_effects.size(), 1u);
    EXPECT_EQ(row->current_effects.front(), icon);
    EXPECT_TRUE(row->expiring_effects.empty());
    EXPECT_EQ(icon->get_animation_player()->get_current_animation(), engine::StringName("popin"));
    finish_expiries();
    EXPECT_EQ(icon->tag, "burn") << "the old expiry must not return the icon";
}

TEST_F(StatusRowTest, SharedIconsAreSeparateIconsAndStackNumbersShowAboveOne) {
    row->add_or_refresh_tag("double_str");
    row->add_or_refresh_tag("gain_power", 2);
    ASSERT_EQ(row->current_effects.size(), 2u);
    StatusIcon* a = row->current_effects[0];
    StatusIcon* b = row->current_effects[1];
    EXPECT_NE(a, b);
    ASSERT_TRUE(a->icon);
    EXPECT_EQ(a->icon, b->icon);
    EXPECT_EQ(a->icon, row->status_icons.at("buff"));
    EXPECT_FALSE(a->get_stack_label()->is_visible());
    EXPECT_TRUE(b->get_stack_label()->is_visible());
    EXPECT_EQ(b->get_stack_label()->get_text(), "2");

    row->add_or_refresh_tag("gain_power", 3);
    EXPECT_EQ(b->get_stack_label()->get_text(), "3");
    row->add_or_refresh_tag("gain_power", 1);
    EXPECT_FALSE(b->get_stack_label()->is_visible());
    row->add_or_refresh_tag("unknown_status", 0);
    EXPECT_EQ(row->current_effects.back()->icon, row->status_icons.at("default"));
}

TEST_F(StatusRowTest, FadingIconRefreshedPlaysRefreshAtFullOpacity) {
    row->add_or_refresh_tag("poison");
    StatusIcon* icon = row->current_effects.front();
    row->fade_a_tag("poison");
    harness->advance_seconds(StatusIcon::FADING_SEC / 2.0);
    EXPECT_LT(icon->get_modulate().a, 0.9f);
    row->add_or_refresh_tag("poison");
    EXPECT_FLOAT_EQ(icon->get_modulate().a, 1.0f);
    EXPECT_EQ(icon->get_animation_player()->get_current_animation(), engine::StringName("refresh"));
    // Fading or removing a status without an icon changes nothing.
    row->fade_a_tag("burn");
    row->remove_a_tag("burn");
    EXPECT_EQ(row->current_effects.size(), 1u);
}

TEST_F(StatusRowTest, ResetExpiresEveryIconIntoThePoolAndLaterStatusesReuseThem) {
    for (const char* s : {"buff", "burn", "wet"})
        row->add_or_refresh_tag(s);
    row->reset();
    EXPECT_TRUE(row->current_effects.empty());
    EXPECT_EQ(row->expiring_effects.size(), 3u);
    finish_expiries();
    EXPECT_TRUE(row->expiring_effects.empty());
    EXPECT_EQ(row->pooled_effects.size(), 3u);
    for (StatusIcon* icon : row->pooled_effects) {
        EXPECT_EQ(icon->tag, "");
        EXPECT_FALSE(icon->is_visible());
    }
    row->add_or_refresh_tag("stun");
    EXPECT_EQ(row->get_icon_count(), 3);
    EXPECT_EQ(row->pooled_effects.size(), 2u);
}

// The row of a unit with six statuses, as the player sees it: the collapsed counters over the unit.
TEST_F(StatusRowTest, ScreenshotOfAUnitWithSixStatusesShowsTheRow) {
    if (!harness->is_rendering()) GTEST_SKIP() << "no off-screen renderer";
    for (const char* s : {"buff", "haste", "burn", "poison", "stun"})
        row->add_or_refresh_tag(s);
    harness->advance_seconds(0.5);
    const engine::Image five = harness->capture();
    row->add_or_refresh_tag("simulacrum");
    harness->advance_seconds(0.5);
    const engine::Image six = harness->capture();
    const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR");
    if (out != nullptr) {
        (void)five.save_png(std::string(out) + "/status_row_five.png");
        (void)six.save_png(std::string(out) + "/status_row_six.png");
    }
    // Count painted pixels in the band above the unit: five icons and then three counters.
    const auto painted = [](const engine::Image& img, int x0, int x1) {
        int n = 0;
        const uint32_t bg = img.get_pixel(0, 0).to_rgba32();
        for (int y = 105; y < 130; ++y)
            for (int x = x0; x < x1; ++x)
                n += img.get_pixel(x, y).to_rgba32() != bg ? 1 : 0;
        return n;
    };
    EXPECT_GT(painted(five, 170, 260), 5 * 100) << "five icons of 16 x 16";
    EXPECT_GT(painted(six, 170, 260), 3 * 100) << "three counters";
    EXPECT_LT(painted(six, 170, 260), painted(five, 170, 260));
}

} // namespace
