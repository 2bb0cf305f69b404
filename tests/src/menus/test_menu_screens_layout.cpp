// The menu screens in every language, each in the states a player sees: the main menu, the party
// screen (map list, a chosen map, its quests, the daily map with its leaderboard, adventure), the
// settings window, the clarity window and the credits. With ROWGUARD_SCREEN_SHOTS set to a folder,
// every state is also written there as a picture, for a person to look at.
#include <cstdlib>
#include <string>

#include "engine/i18n/translation_server.h"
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
        engine::TranslationServer::singleton().set_locale(GetParam());
    }
    void TearDown() override {
        MenusTest::TearDown();
        engine::TranslationServer::singleton().set_locale("en");
    }
    // Lets buttons fit their captions, then keeps a picture when asked to.
    void settle(const std::string& state) {
        harness->advance_frames(12);
        const char* dir = std::getenv("ROWGUARD_SCREEN_SHOTS");
        if (dir == nullptr || *dir == '\0') return;
        harness->save_png(std::string(dir) + "/" + state + "_" + GetParam() + ".png");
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
    click(screen->starting_party->expand_button);
    settle("party_roster");
    click(screen->starting_party->expand_button);
    click(screen->adventure_toggle);
    settle("party_adventure");
    click(screen->battle_toggle);
    click(find<AudioButton>("MapButton1"));
    settle("party_map1");
    click(screen->show_quests);
    settle("party_quests");
    click(screen->return_to_map_list);
    if (AudioButton* daily = find<AudioButton>("MapButton100"); daily != nullptr && !daily->is_disabled()) {
        click(daily);
        settle("party_daily");
        click(screen->show_leaderboard);
        settle("party_leaderboard");
    }
}

TEST_P(MenuScreensLayoutTest, MainMenuSettingsCredits) {
    MainMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    settle("main_menu");
    click(menu->settings_button);
    settle("settings");
    auto* settings = find<SettingsMenu>("SettingsMenu");
    ASSERT_NE(settings, nullptr);
    click(settings->clarity_button);
    settle("clarity");
    escape();
    harness->advance_frames(2);
    click(settings->close_button);
    harness->advance_frames(2);
    click(menu->credits_button);
    settle("credits");
}

INSTANTIATE_TEST_SUITE_P(Locales, MenuScreensLayoutTest,
                         ::testing::Values("en", "de", "fr", "ru", "ja", "zh", "zh_TW", "ko", "pt_BR",
                                           "es_419", "es_ES"));

} // namespace
} // namespace game::testing
