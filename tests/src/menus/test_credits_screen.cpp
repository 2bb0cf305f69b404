// The credits' links as a player uses them: a link says under itself that its page is opening in the
// browser, with the address; where no browser could open it, it says so and leaves the address to
// open by hand.
#include <chrono>
#include <thread>

#include "engine/os/os.h"
#include "menus_test_support.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/credits_screen.h"

namespace game::testing {
namespace {

class CreditsScreenTest : public MenusTest {
protected:
    void TearDown() override {
        engine::OS::set_url_opener("");
        MenusTest::TearDown();
    }
    CreditsScreen* open_credits() {
        MainMenu* menu = open_menu();
        if (menu == nullptr) return nullptr;
        click(menu->credits_button);
        harness->advance_frames(2);
        return find<CreditsScreen>("CreditsScreen");
    }
    // Frames until the message shows the key (the opener runs as a process of its own).
    bool wait_for_message(CreditsScreen* credits, const char* key) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            harness->advance_frames(1);
            if (credits->link_message->is_visible() && credits->link_message->get_tr_key() == key)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(CreditsScreenTest, ALinkSaysWhatBecameOfItsPageAndGivesTheAddress) {
    struct Case {
        const char* opener;
        const char* message;
    };
    // "false" stands for a desktop with no browser; "true" for one that opened the page.
    for (const Case& c :
         {Case{"false", CreditsScreen::LINK_FAILED_KEY}, Case{"true", CreditsScreen::LINK_OPENING_KEY}}) {
        SCOPED_TRACE(c.opener);
        engine::OS::set_url_opener(c.opener);
        CreditsScreen* credits = open_credits();
        ASSERT_NE(credits, nullptr);
        EXPECT_FALSE(credits->link_message->is_visible()) << "nothing is said before a link is pressed";
        for (size_t i : {size_t{0}, CreditsScreen::LINKS.size() - 1}) {
            click(credits->link_buttons[i]);
            ASSERT_TRUE(wait_for_message(credits, c.message));
            // A little longer: an opener that succeeded leaves the message as it is.
            harness->advance_frames(10);
            EXPECT_EQ(credits->link_message->get_tr_key(), c.message);
            EXPECT_FALSE(credits->link_message->get_text().empty());
            EXPECT_TRUE(credits->link_address->is_visible());
            EXPECT_EQ(credits->link_address->get_text(), CreditsScreen::LINKS[i].url);
        }
        click(credits->close_button);
        harness->advance_frames(1);
        EXPECT_EQ(find<CreditsScreen>("CreditsScreen"), nullptr);
    }
}

} // namespace
} // namespace game::testing
