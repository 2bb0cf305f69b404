// The display clarity window: its preview follows each control at once, Apply writes the fourteen
// keys and announces them, Close writes nothing, Reset puts the defaults in at once without announcing.

#include "engine/ui/check_box.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/option_button.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "menus_test_support.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/clarity_menu.h"
#include "scenes/screens/settings_menu.h"

namespace game::testing {
namespace {

// Walks the player's path from the main menu through the settings to the clarity window, then
// works its controls and compares the preview nodes and the stored settings. Each test starts with
// open_clarity, which also hooks the announcement counter to the game manager's signal. Stored
// values are read back through gm, so a preview that changed without being saved shows up as a
// difference between the two.
class ClarityMenuTest : public MenusTest {
protected:
    ClarityMenu* open_clarity() {
        MainMenu* menu = open_menu();
        click(menu->settings_button);
        auto* settings = find<SettingsMenu>("SettingsMenu");
        if (settings == nullptr) return nullptr;
        click(settings->parts().clarity_button);
        // Every call adds one more connection, so a second open_clarity in a test would count each
        // announcement twice.
        gm->settings_changed.connect([this] { ++announced; });
        return find<ClarityMenu>("ClarityMenu");
    }
    // A failed assertion leaves just this helper; the calling test runs on.
    void choose(engine::OptionButton* options, int index) {
        click(options);
        ASSERT_TRUE(options->is_popup_open());
        options->choose_item(index);
        harness->advance_frames(1);
    }
    // Counting catches a half-updated pair: one bar of two gives 1, which matches neither 2 nor 0.
    static int shown(const std::vector<engine::ProgressBar*>& bars) {
        int n = 0;
        for (const engine::ProgressBar* b : bars)
            n += b->is_visible() ? 1 : 0;
        return n;
    }
    int announced = 0;
};

TEST_F(ClarityMenuTest, TheGaugeEntriesShowTheirBars) {
    struct Case {
        int entry;
        bool action, half, ultimate;
    };
    ClarityMenu* c = open_clarity();
    ASSERT_NE(c, nullptr);
    // All entries run in one window, so each choice must also hide what the last one showed: from
    // entry 1 to 2 the action bars go from 2 to 0.
    for (const Case& k : {Case{0, true, true, false}, Case{1, true, false, false},
                          Case{2, false, false, true}, Case{3, false, false, false}}) {
        SCOPED_TRACE(k.entry);
        choose(c->gauge_button, k.entry);
        EXPECT_EQ(shown(c->action_bars), k.action ? 2 : 0);
        EXPECT_EQ(shown(c->half_bars), k.half ? 2 : 0);
        EXPECT_EQ(shown(c->ultimate_bars), k.ultimate ? 2 : 0);
    }
}

TEST_F(ClarityMenuTest, TheUltimateTextNeverShrinksBelowThreeQuarters) {
    ClarityMenu* c = open_clarity();
    ASSERT_NE(c, nullptr);
    // 0.5 lies under the floor, so the two labels part: 0.5 for the ability, 0.75 for the
    // ultimate. At 1.25 the floor plays no part.
    c->ability_text_slider->set_value(0.5);
    EXPECT_FLOAT_EQ(c->ability_label->get_scale().x, 0.5f);
    EXPECT_FLOAT_EQ(c->ult_label->get_scale().x, 0.75f);
    c->ability_text_slider->set_value(1.25);
    EXPECT_FLOAT_EQ(c->ult_label->get_scale().x, 1.25f);
    click(c->show_healing_box);
    EXPECT_FALSE(c->damage_numbers[1]->is_visible());
    EXPECT_TRUE(c->damage_numbers[0]->is_visible());
}

TEST_F(ClarityMenuTest, ApplyWritesAndAnnouncesCloseWritesNothing) {
    ClarityMenu* c = open_clarity();
    ASSERT_NE(c, nullptr);
    choose(c->gauge_button, 3);
    click(c->show_healing_box);
    choose(c->cursor_size_button, 2);
    EXPECT_EQ(c->previewed_cursor, 2) << "the pointer follows at once";
    click(c->close_button);
    EXPECT_EQ(gm->settings().get(keys::setting::GAUGE_SETTING, int64_t{0}).as_int(), 0);
    EXPECT_EQ(gm->settings().get(keys::setting::CURSOR_SIZE, int64_t{0}).as_int(), 0);
    EXPECT_EQ(announced, 0);

    // The settings window is still open underneath; going through it instead of open_clarity keeps
    // the counter connected once, so one Apply gives 1.
    auto* settings = find<SettingsMenu>("SettingsMenu");
    click(settings->parts().clarity_button);
    c = find<ClarityMenu>("ClarityMenu");
    choose(c->gauge_button, 3);
    // The click toggles, so it ends at false only if the reopened window starts from the stored
    // value and not from the discarded choice.
    click(c->show_healing_box);
    click(c->apply_button);
    EXPECT_EQ(gm->settings().get(keys::setting::GAUGE_SETTING, int64_t{0}).as_int(), 3);
    // The fallback is true, so false can come only from a written key.
    EXPECT_FALSE(gm->settings().get(keys::setting::SHOW_HEALING_NUMBERS, true).as_bool());
    EXPECT_EQ(announced, 1);
    harness->advance_frames(1);
    EXPECT_EQ(find<ClarityMenu>("ClarityMenu"), nullptr);
    EXPECT_EQ(gm->front_window(), settings);
}

TEST_F(ClarityMenuTest, ResetPutsTheFourteenDefaultsInAtOnceWithoutAnnouncing) {
    // Set before the window opens, so that it loads them and the counter, not yet connected,
    // misses these writes.
    gm->settings().set(keys::setting::GAUGE_SETTING, int64_t{2});
    gm->settings().set(keys::setting::AURA_TRANSPARENCY, 0.1);
    gm->settings().set(keys::setting::SHOW_CRIT_NUMBERS, false);
    gm->settings().set(keys::setting::CURSOR_SIZE, int64_t{1});
    ClarityMenu* c = open_clarity();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gauge_button->get_selected(), 2);
    click(c->reset_button);
    const engine::Dictionary defaults = ClarityMenu::defaults();
    EXPECT_EQ(defaults.size(), 14);
    for (const engine::Variant& key : defaults.keys())
        EXPECT_EQ(gm->settings().get(key, engine::Variant()), defaults.get(key, engine::Variant()))
            << key.as_string();
    EXPECT_EQ(c->gauge_button->get_selected(), 0);
    EXPECT_TRUE(c->show_crits_box->is_pressed());
    EXPECT_EQ(announced, 0);
}

} // namespace
} // namespace game::testing
