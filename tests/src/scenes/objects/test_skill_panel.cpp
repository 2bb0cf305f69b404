// The infinite stat-ups: prices, sales, the hold-to-repeat clock and the rows, used through the skill
// screen's stat-ups panel as the player clicks and holds its buttons.
#include <gtest/gtest.h>

#include <vector>

#include "../skill_tree_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/animation_player.h"
#include "engine/ui/button.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/skill_panel.h"

namespace game {
namespace {

using engine::Vector2;
using testing::NodeSpec;

TEST(StatUpPrice, GrowsGeometricallyFromItsBase) {
    const int64_t stat[] = {500, 550, 606, 666, 733, 806, 886, 975, 1072, 1179, 1297};
    for (int64_t level = 0; level <= 10; ++level) {
        EXPECT_EQ(SkillPanel::cost_for_level(SkillPanel::ALL_STATS_KEY, level), stat[level]) << level;
        EXPECT_EQ(SkillPanel::cost_for_level(SkillPanel::COIN_GAIN_KEY, level), stat[level]) << level;
    }
    int64_t keystone = 50000;
    for (int64_t level = 0; level <= 7; ++level, keystone *= 10)
        EXPECT_EQ(SkillPanel::cost_for_level(SkillPanel::EXTRA_KEYSTONES_KEY, level), keystone) << level;
    EXPECT_EQ(SkillPanel::cost_for_level(SkillPanel::SPEED_UP_KEY, -1), 0);
    // Far beyond any purse the price stays the largest integer, never wraps to a small one.
    EXPECT_EQ(SkillPanel::cost_for_level(SkillPanel::EXTRA_KEYSTONES_KEY, 40), INT64_MAX);
    EXPECT_EQ(SkillPanel::cost_for_level(SkillPanel::ALL_STATS_KEY, 500), INT64_MAX);
}

TEST(StatUpPercent, IsWrittenWithTheLocalesDecimalMark) {
    struct Case {
        double value;
        int decimals;
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {0.2, 1, "en", "0.2"},     {0.2, 1, "de", "0,2"},
        {0.2, 1, "es_419", "0.2"}, {0.2, 1, "es_ES", "0,2"},
        {0.2, 1, "fr", "0,2"},     {0.2, 1, "pt_BR", "0,2"},
        {0.2, 1, "ru", "0,2"},     {0.6000000001, 1, "en", "0.6"},
        {1.0, 1, "de", "1"},       {1.2, 1, "en", "1.2"},
        {0.0, 1, "en", "0"},       {2.5, 0, "en", "3"},
        {-2.5, 0, "en", "-3"},     {7.0, 0, "de", "7"},
        {19.999, 1, "en", "20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkillPanel::_format_percent(c.value, c.decimals, c.locale), c.text)
            << c.value << " " << c.locale;
}

class StatUps : public testing::SkillTreeTest {
protected:
    // A screen whose tree is complete (the root alone), so the stat-ups button shows; the player
    // opens the panel with it.
    SkillPanel* open_panel(int64_t points) {
        gm->progress().skill_points = points;
        open({{.id = 0, .cost = 0, .activated = true}});
        EXPECT_TRUE(screen->showing_inf_button);
        harness->advance_seconds(0.6);
        harness->click(centre(screen->infinite_stats.show_inf_skills));
        harness->advance_seconds(0.6);
        EXPECT_TRUE(screen->showing_window);
        panel = screen->infinite_stats.infinite_stat_up;
        EXPECT_FALSE(panel->is_covered());
        return panel;
    }
    static Vector2 centre(const engine::Control* c) {
        return c->get_global_transform_with_canvas().xform(c->get_size() * 0.5f);
    }
    Vector2 up(std::string_view key) const { return centre(panel->ui.find(key)->second.up); }
    Vector2 down(std::string_view key) const { return centre(panel->ui.find(key)->second.down); }
    std::string value_text(std::string_view key) const {
        const LocalizedLabel* l = panel->ui.find(key)->second.percent;
        return l->prefix + l->get_tr_key() + l->suffix;
    }
    std::string price_text(std::string_view key) const {
        return panel->ui.find(key)->second.cost->get_tr_key();
    }
    int64_t level(std::string_view key) const { return panel->skill_level(key); }

    SkillPanel* panel = nullptr;
};

TEST_F(StatUps, RowsShowTheLevelAndTheNextPrice) {
    open_panel(0);
    EXPECT_EQ(value_text(SkillPanel::ALL_STATS_KEY), "+0%");
    EXPECT_EQ(price_text(SkillPanel::ALL_STATS_KEY), "500");
    EXPECT_EQ(value_text(SkillPanel::EXTRA_KEYSTONES_KEY), "0");
    EXPECT_EQ(price_text(SkillPanel::EXTRA_KEYSTONES_KEY), "50000");
    struct Case {
        int64_t level;
        const char* speed;
    };
    for (const Case& c : {Case{3, "+0.6%"}, Case{5, "+1%"}, Case{6, "+1.2%"}}) {
        gm->progress().infinite_skill_levels.set(std::string(SkillPanel::SPEED_UP_KEY), c.level);
        panel->refresh_all_ui();
        EXPECT_EQ(value_text(SkillPanel::SPEED_UP_KEY), c.speed);
    }
    gm->progress().infinite_skill_levels.set(std::string(SkillPanel::EXTRA_KEYSTONES_KEY), 2);
    gm->progress().infinite_skill_levels.set(std::string(SkillPanel::ULT_UP_KEY), 1);
    engine::TranslationServer::singleton().set_locale("de");
    panel->refresh_all_ui();
    EXPECT_EQ(value_text(SkillPanel::EXTRA_KEYSTONES_KEY), "2");
    EXPECT_EQ(price_text(SkillPanel::EXTRA_KEYSTONES_KEY), "5000000");
    EXPECT_EQ(value_text(SkillPanel::ULT_UP_KEY), "+0,2%");
    engine::TranslationServer::singleton().set_locale("es_419");
    panel->refresh_all_ui();
    EXPECT_EQ(value_text(SkillPanel::ULT_UP_KEY), "+0.2%");
    engine::TranslationServer::singleton().set_locale("en");
}

TEST_F(StatUps, ClickBuysAndSellsBackForThePricePaid) {
    open_panel(500 + 550 + 606);
    const auto key = SkillPanel::ALL_STATS_KEY;
    const int effects = panel->get_effects_shown();
    for (int i = 0; i < 3; ++i)
        harness->click(up(key));
    EXPECT_EQ(level(key), 3);
    EXPECT_EQ(gm->progress().skill_points, 0);
    EXPECT_EQ(panel->get_effects_shown(), effects + 3);
    EXPECT_EQ(gm->progress().skill_tags.get(std::string(key), 0).as_int(), 3);
    EXPECT_EQ(value_text(key), "+3%");
    EXPECT_EQ(price_text(key), "666");
    // The panel's loop quickens with every level of all stats.
    EXPECT_NEAR(panel->loop_player->get_speed_scale(), 1.03, 1e-9);
    // The profile on disk holds the purchase.
    EXPECT_EQ(saved_points(), 0);
    // One more is refused and changes nothing.
    harness->click(up(key));
    EXPECT_EQ(level(key), 3);
    EXPECT_EQ(gm->progress().skill_points, 0);
    EXPECT_EQ(panel->get_effects_shown(), effects + 3);
    // A sale gives back the price of the last level, without the feedback.
    harness->click(down(key));
    EXPECT_EQ(level(key), 2);
    EXPECT_EQ(gm->progress().skill_points, 606);
    EXPECT_EQ(saved_points(), 606);
    EXPECT_EQ(panel->get_effects_shown(), effects + 3);
    // Selling at level 0 does nothing.
    harness->click(down(SkillPanel::ULT_UP_KEY));
    EXPECT_EQ(gm->progress().skill_points, 606);
    EXPECT_FALSE(gm->progress().infinite_skill_levels.has(std::string(SkillPanel::ULT_UP_KEY)));
    // Restarting shows the same levels.
    restart_game();
    EXPECT_EQ(gm->progress().infinite_skill_levels.get(std::string(key), 0).as_int(), 2);
    EXPECT_EQ(gm->progress().skill_points, 606);
}

TEST_F(StatUps, RightClickMakesUpToTenStepsWithOneFeedback) {
    open_panel(500 + 550 + 606 + 10);
    const auto key = SkillPanel::SPEED_UP_KEY;
    const int effects = panel->get_effects_shown();
    harness->click(up(key), engine::MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(level(key), 3);
    EXPECT_EQ(gm->progress().skill_points, 10);
    EXPECT_EQ(panel->get_effects_shown(), effects + 1);
    EXPECT_EQ(value_text(key), "+0.6%");
    EXPECT_FALSE(panel->hold_active_);
    // Nothing affordable: no feedback at all.
    harness->click(up(key), engine::MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(panel->get_effects_shown(), effects + 1);
    // Down: all three back in one click.
    harness->click(down(key), engine::MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(level(key), 0);
    EXPECT_EQ(gm->progress().skill_points, 500 + 550 + 606 + 10);
}

TEST_F(StatUps, HoldingRepeatsAQuarterSecondApartThenFasterAndStopsWhenPointsRunOut) {
    // Enough for 14 purchases of one row.
    int64_t points = 0;
    for (int64_t l = 0; l < 14; ++l)
        points += SkillPanel::cost_for_level(SkillPanel::ALL_STATS_KEY, l);
    open_panel(points);
    const auto key = SkillPanel::ALL_STATS_KEY;
    harness->move_mouse(up(key));
    harness->press_mouse(up(key));
    ASSERT_EQ(level(key), 1);
    const double step = harness->get_step();
    std::vector<double> bought_at;
    double t = 0.0;
    int64_t last = 1;
    while (t < 3.0) {
        harness->advance_frames(1);
        t += step;
        if (level(key) != last) {
            last = level(key);
            bought_at.push_back(t);
        }
    }
    // 1 at the press, then one a quarter second after the last until 2 s have passed, then one every
    // 0.08 s until the points run out; each wait ends on the first frame at or after it is due.
    ASSERT_EQ(level(key), 14);
    ASSERT_EQ(bought_at.size(), 13u);
    double previous = 0.0;
    int fast = 0;
    for (size_t i = 0; i < bought_at.size(); ++i) {
        const double wait = previous >= SkillPanel::HOLD_ACCEL_AFTER ? 0.08 : 0.25;
        fast += wait < 0.1 ? 1 : 0;
        EXPECT_GE(bought_at[i] - previous, wait - 1e-9) << i;
        EXPECT_LE(bought_at[i] - previous, wait + step + 1e-9) << i;
        previous = bought_at[i];
    }
    EXPECT_GE(fast, 4);
    // The failed purchase ended the hold.
    EXPECT_FALSE(panel->hold_active_);
    EXPECT_EQ(gm->progress().skill_points, 0);
    harness->release_mouse(up(key));

    // A press and release before the first repeat buys once.
    gm->progress().skill_points = 100000;
    const int64_t before = level(key);
    harness->press_mouse(up(key));
    harness->advance_seconds(0.2);
    harness->release_mouse(up(key));
    harness->advance_seconds(0.5);
    EXPECT_EQ(level(key), before + 1);

    // Holding a down button sells with a feedback at every repeat, but not at the press.
    const int effects = panel->get_effects_shown();
    harness->press_mouse(down(key));
    EXPECT_EQ(level(key), before);
    EXPECT_EQ(panel->get_effects_shown(), effects);
    harness->advance_seconds(0.3);
    EXPECT_EQ(level(key), before - 1);
    EXPECT_EQ(panel->get_effects_shown(), effects + 1);
    // A release that lands outside the button still ends the hold.
    harness->release_mouse(Vector2(5, 5));
    harness->advance_seconds(1.0);
    EXPECT_EQ(level(key), before - 1);
}

TEST_F(StatUps, BreakingTheTreeSellsEveryRowBackAndKeepsTheRevisionMark) {
    open_panel(0);
    gm->progress().infinite_skill_levels.set(std::string(SkillPanel::ALL_STATS_KEY), 3);
    gm->progress().infinite_skill_levels.set(std::string(SkillPanel::DMG_RED_KEY), 1);
    gm->progress().infinite_skill_levels.set(std::string(SkillPanel::EXTRA_KEYSTONES_KEY), 1);
    std::vector<int64_t> keystone_levels;
    panel->extra_keystones_changed.connect(screen, [&](int64_t l) { keystone_levels.push_back(l); });
    panel->disable();
    EXPECT_TRUE(panel->is_covered());
    EXPECT_EQ(gm->progress().skill_points, 1656 + 500 + 50000);
    EXPECT_EQ(saved_points(), 1656 + 500 + 50000);
    EXPECT_EQ(keystone_levels, std::vector<int64_t>{0});
    for (std::string_view key : SkillPanel::SKILL_KEYS)
        EXPECT_FALSE(gm->progress().infinite_skill_levels.has(std::string(key))) << key;
    EXPECT_EQ(gm->progress().infinite_skill_levels.get(SkillScreen::SKILL_TREE_REVISION_SAVE_KEY, 0).as_int(),
              SkillScreen::CURRENT_SKILL_TREE_REVISION);
    EXPECT_EQ(value_text(SkillPanel::ALL_STATS_KEY), "+0%");
    // The cover stops the buttons.
    harness->click(up(SkillPanel::ALL_STATS_KEY));
    EXPECT_EQ(level(SkillPanel::ALL_STATS_KEY), 0);
}

TEST_F(StatUps, AnOldCoinUpgradeIsPaidBackOnce) {
    gm->progress().infinite_skill_levels.set(std::string(SkillPanel::COIN_GAIN_KEY), 2);
    gm->progress().skill_points = 7;
    open({{.id = 0, .cost = 0, .activated = true}}, false);
    EXPECT_EQ(gm->progress().skill_points, 7 + 1050);
    EXPECT_FALSE(gm->progress().infinite_skill_levels.has(std::string(SkillPanel::COIN_GAIN_KEY)));
    EXPECT_FALSE(gm->progress().skill_tags.has(std::string(SkillPanel::COIN_GAIN_KEY)));
    restart_game();
    open({{.id = 0, .cost = 0, .activated = true}}, false);
    EXPECT_EQ(gm->progress().skill_points, 7 + 1050);
}

} // namespace
} // namespace game
