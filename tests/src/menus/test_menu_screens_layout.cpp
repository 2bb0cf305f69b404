// The menu screens in every language, each in the states a player sees, pass the layout checker (every
// text inside its box and the canvas, none covered, none over another): the main menu, the party
// screen (map list, roster, a chosen map, its quests, the daily map with its leaderboard, adventure),
// the settings window, the clarity window and the credits. With ROWGUARD_SCREEN_SHOTS set to a
// folder, every state is also written there as a picture, for a person to look at.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/game_root_test_support.h"
#include "common/layout_checker.h"
#include "engine/i18n/translation_server.h"
#include "engine/os/os.h"
#include "menus_test_support.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/map_widgets.h"
#include "scenes/screens/credits_screen.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/settings_menu.h"
#include "scenes/screens/starting_party.h"

namespace game::testing {
namespace {

class MenuScreensLayoutTest : public MenusTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // One day for every run, the one whose texts are the longest.
        pin_store_clock(*services, LONGEST_DAILY_WAIT_TIME);
        engine::TranslationServer::singleton().set_locale(GetParam());
    }
    void TearDown() override {
        MenusTest::TearDown();
        engine::TranslationServer::singleton().set_locale("en");
    }
    // Lets buttons fit their captions, checks the layout, and keeps a picture when asked to.
    void settle(const std::string& state) {
        harness->advance_frames(12);
        const std::string screen = state + " (" + GetParam() + ")";
        const auto findings = engine::testing::LayoutChecker().check(harness->tree(), screen);
        EXPECT_TRUE(findings.empty()) << engine::testing::LayoutChecker::describe(findings);
        EXPECT_EQ(shrunk_texts(), "") << screen << ": texts shrunk below the font's own size";
        const char* dir = std::getenv("ROWGUARD_SCREEN_SHOTS");
        if (dir == nullptr || *dir == '\0') return;
        harness->save_png(std::string(dir) + "/" + state + "_" + GetParam() + ".png");
    }
    // Every visible caption at its font's own size: a box too small for its text shrinks it, which
    // the pixel font cannot take.
    std::string shrunk_texts() const {
        std::string out;
        std::vector<engine::Node*> stack{harness->tree().get_root()};
        while (!stack.empty()) {
            engine::Node* node = stack.back();
            stack.pop_back();
            for (int i = node->get_child_count() - 1; i >= 0; --i)
                stack.push_back(node->get_child(i));
            auto* control = dynamic_cast<engine::Control*>(node);
            if (control == nullptr || !control->is_visible_in_tree()) continue;
            int64_t base = 0, shown = 0;
            if (auto* label = dynamic_cast<LocalizedLabel*>(node)) {
                base = label->get_base_font_size();
                shown = label->get_shown_font_size();
            } else if (auto* button = dynamic_cast<AudioButton*>(node)) {
                base = button->get_base_font_size();
                shown = button->get_theme_font_size("font_size");
            }
            if (base > 0 && shown < base)
                out +=
                    node->get_path() + " (" + std::to_string(shown) + " of " + std::to_string(base) + ")\n";
        }
        return out;
    }
    PartyScreen* open_party() {
        MainMenu* menu = open_menu();
        if (menu == nullptr) return nullptr;
        click(menu->play_button);
        finish_fade();
        harness->advance_frames(3);
        return dynamic_cast<PartyScreen*>(harness->get_scene());
    }
};

TEST_P(MenuScreensLayoutTest, PartyScreen) {
    PartyScreen* screen = open_party();
    ASSERT_NE(screen, nullptr);
    settle("party_maps");
    click(screen->parts().starting_party->parts().expand_button);
    settle("party_roster");
    click(screen->parts().starting_party->parts().expand_button);
    click(screen->parts().adventure_toggle);
    settle("party_adventure");
    click(screen->parts().battle_toggle);
    click(find<AudioButton>("MapButton1"));
    settle("party_map1");
    click(screen->parts().show_quests);
    settle("party_quests");
    click(screen->parts().return_to_map_list);
    if (AudioButton* daily = find<AudioButton>("MapButton100"); daily != nullptr && !daily->is_disabled()) {
        click(daily);
        settle("party_daily");
        click(screen->parts().show_leaderboard);
        settle("party_leaderboard");
    }
}

// With the skill tree's bans and item disables: the strip's counter and button, and the item screen.
TEST_P(MenuScreensLayoutTest, PartyScreenWithBansAndItemDisables) {
    gm->progress().skill_tags.set("item_disables", int64_t{3});
    gm->progress().skill_tags.set("disable", int64_t{2});
    PartyScreen* screen = open_party();
    ASSERT_NE(screen, nullptr);
    settle("party_bans");
    click(screen->parts().starting_party->parts().show_item_disable);
    settle("party_item_disables");
    click(find<AudioButton>("CloseButton"));
}

TEST_P(MenuScreensLayoutTest, MainMenuSettingsCredits) {
    MainMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    settle("main_menu");
    harness->move_mouse(menu->credits_button->get_global_rect().get_center());
    settle("main_menu_credits_hover");
    click(menu->settings_button);
    settle("settings");
    auto* settings = find<SettingsMenu>("SettingsMenu");
    ASSERT_NE(settings, nullptr);
    click(settings->parts().profile_reset.reset_button);
    settle("settings_reset_profile");
    click(settings->parts().profile_reset.no_button);
    click(settings->parts().clarity_button);
    settle("clarity");
    escape();
    harness->advance_frames(2);
    click(settings->parts().close_button);
    harness->advance_frames(2);
    click(menu->credits_button);
    settle("credits");
    // A link where no browser opens: the message and the address beside Close.
    engine::OS::set_url_opener("false");
    auto* credits = find<CreditsScreen>("CreditsScreen");
    ASSERT_NE(credits, nullptr);
    click(credits->link_buttons[0]);
    for (int i = 0; i < 200 && credits->link_message->get_tr_key() != CreditsScreen::LINK_FAILED_KEY; ++i) {
        harness->advance_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    engine::OS::set_url_opener("");
    settle("credits_no_browser");
}

INSTANTIATE_TEST_SUITE_P(Locales, MenuScreensLayoutTest,
                         ::testing::Values("en", "de", "fr", "ru", "ja", "zh", "zh_TW", "ko", "pt_BR",
                                           "es_419", "es_ES"));

} // namespace
} // namespace game::testing
