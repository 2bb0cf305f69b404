// Class lookup, the window stack with Escape and back, the glossary window and the locale fonts.

#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/input/input_event_action.h"
#include "engine/ui/theme.h"
#include "game_state_test_support.h"

namespace game::testing {
namespace {

// Each test starts with the game already running. The fake windows are all given the same `calls`
// log, so one comparison shows which window was reached, with which arguments and in what order.
class WindowTest : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        start();
    }
    // The root takes over the window and the caller keeps a plain pointer, which is good until the
    // node is freed. Adding a window to the tree does not put it on the stack; a test calls
    // open_window for that.
    FakeWindow* add_window(const std::string& name) {
        return tree->get_root()->add_child(std::make_unique<FakeWindow>(name, &calls));
    }
    // Sends the action through the tree's input dispatch, so the route from the key to the manager
    // is covered too. Calls to gm->esc_pressed() elsewhere skip that route.
    void press_escape() {
        tree->dispatch_input(engine::InputEventAction::make(engine::StringName("escape"), true));
    }
};

TEST_F(WindowTest, EscapeGoesToTheFrontWindow) {
    press_escape();
    EXPECT_TRUE(calls.empty()) << "an empty stack does nothing";
    auto* battle_hud = tree->get_root()->add_child(std::make_unique<FakeHud>(&calls));
    gm->set_only_window(battle_hud);
    FakeWindow* pause = add_window("pause_menu");
    FakeWindow* settings_window = add_window("settings");
    gm->open_window(pause);
    gm->open_window(settings_window);
    press_escape();
    // The whole log is compared, so this also shows that the pause menu and the HUD underneath
    // heard nothing.
    EXPECT_EQ(calls, CallLog{"settings:esc_pressed"});
    gm->close_window(settings_window);
    gm->esc_pressed();
    EXPECT_EQ(calls.back(), "pause_menu:esc_pressed");
    // A window freed without leaving the stack is dropped, never called.
    pause->queue_free();
    // The deletion is put off until a frame runs; after this line `pause` must not be used.
    frames(1);
    gm->esc_pressed();
    EXPECT_EQ(calls.back(), "hud:esc_pressed");
    // The dead entry is taken out of the stack, not merely skipped: of the HUD and the pause menu,
    // one remains.
    EXPECT_EQ(gm->session().windows_open.size(), 1u);
    // The HUD makes itself the only window; the main menu empties the stack.
    gm->open_window(add_window("skill_screen"));
    gm->set_only_window(battle_hud);
    EXPECT_EQ(gm->session().windows_open.size(), 1u);
    gm->session().windows_open.clear();
    calls.clear();
    gm->esc_pressed();
    EXPECT_TRUE(calls.empty());
}

TEST_F(WindowTest, ShowGlossaryPutsItInFrontAndTurnsToThePage) {
    // The glossary is built by this factory when first asked for. Without the registration
    // show_glossary can only log an error, as the next test shows.
    registry.register_scene(std::string(GameManager::GLOSSARY_SCENE),
                            [this] { return std::make_unique<FakeGlossary>(&calls); });
    gm->open_window(add_window("pause_menu"));
    // The two flags change places on the way to goto_page: the true given here comes out as its
    // last argument, the false as its third.
    gm->show_glossary(engine::Variant("WARRIOR_CLASS_NAME"), true, false);
    ASSERT_EQ(gm->session().windows_open.size(), 2u);
    auto* glossary = dynamic_cast<FakeGlossary*>(
        tree->get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
    ASSERT_NE(glossary, nullptr);
    EXPECT_EQ(glossary->get_parent(), tree->get_root());
    // navigating true, then ascension_forced, then synergy.
    EXPECT_EQ(calls, CallLog{"glossary:goto_page(WARRIOR_CLASS_NAME, true, false, true)"});
    gm->esc_pressed();
    EXPECT_EQ(calls.back(), "glossary:esc_pressed");
    calls.clear();
    // With no arguments there is no page to turn to, so goto_page must not be called.
    gm->show_glossary();
    EXPECT_TRUE(calls.empty()) << "no page without a target";
}

TEST_F(WindowTest, ShowGlossaryWithoutItsSceneReportsIt) {
    // The capture has to exist before the call whose error it is to catch.
    engine::LogCapture log;
    gm->show_glossary();
    EXPECT_TRUE(log.has_error("scenes/screens/glossary"));
    // A failed opening must leave no empty entry on the stack, where Escape would look for a
    // window.
    EXPECT_TRUE(gm->session().windows_open.empty());
}

TEST_F(WindowTest, BackRequestAsksTheGlossaryFirst) {
    auto* battle_hud = tree->get_root()->add_child(std::make_unique<FakeHud>(&calls));
    gm->set_only_window(battle_hud);
    tree->notify_go_back_request();
    EXPECT_EQ(calls, CallLog{"hud:esc_pressed"}) << "without a glossary, back is Escape";

    auto* glossary = tree->get_root()->add_child(std::make_unique<FakeGlossary>(&calls));
    gm->open_window(glossary);
    // Room for one step back: the first request uses it up, and the second finds no history and
    // falls through to Escape.
    glossary->pages_back = 1;
    calls.clear();
    tree->notify_go_back_request();
    EXPECT_EQ(calls, CallLog{"glossary:mobile_back_pressed"}) << "with history: one page back";
    calls.clear();
    tree->notify_go_back_request();
    EXPECT_EQ(calls, (CallLog{"glossary:mobile_back_pressed", "glossary:esc_pressed"}))
        << "on its first page: closes";
}

TEST_F(WindowTest, ClassLookupSearchesHeroesModsMobsThenBosses) {
    // Shares its name with a built-in hero, so only the search order decides which of the two is
    // returned.
    auto mod = engine::make_ref<CharClass>();
    mod->char_name = "WARRIOR_CLASS_NAME";
    mod->mod.from_mod = true;
    auto mod_only = engine::make_ref<CharClass>();
    mod_only->char_name = "MOD_ONLY_CLASS";
    gm->classes().mod_heroes = {mod, mod_only};
    EXPECT_FALSE(gm->get_char_resource("WARRIOR_CLASS_NAME")->mod.from_mod) << "built-in first";
    EXPECT_EQ(gm->get_char_resource("MOD_ONLY_CLASS"), mod_only);
    EXPECT_TRUE(gm->classes().enemy_resources.empty()) << "found before the mob lists are needed";

    engine::LogCapture log;
    // An unknown name runs through every list, which fills the mob and boss lists on the way, and
    // ends at the first hero instead of null.
    EXPECT_EQ(gm->get_char_resource("NO_SUCH_CLASS"), gm->classes().hero_resources.front());
    // These two stop the test on failure, because front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(gm->classes().enemy_resources.empty());
    ASSERT_FALSE(gm->classes().boss_resources.empty());
    const size_t mobs = gm->classes().enemy_resources.size();
    const engine::Ref<CharClass> boss = gm->classes().boss_resources.front();
    EXPECT_EQ(gm->get_char_resource(boss->char_name), boss);
    // The last mob is taken so that the search has to go through the list and not stop at its
    // first entry.
    const engine::Ref<CharClass> mob = gm->classes().enemy_resources.back();
    EXPECT_EQ(gm->get_char_resource(mob->char_name), mob);
    EXPECT_EQ(gm->classes().enemy_resources.size(), mobs) << "filled once";
    EXPECT_EQ(log.error_count(), 0u);
}

TEST_F(WindowTest, LocaleChangesSwitchTheInterfaceFont) {
    ASSERT_TRUE(gm->session().default_font);
    ASSERT_TRUE(gm->session().lana_font);
    // If both were the same font, the checks below would pass without any switch.
    ASSERT_NE(gm->session().default_font.get(), gm->session().lana_font.get());
    engine::TranslationServer::singleton().set_locale("ja");
    EXPECT_EQ(engine::Theme::get_project_default()->get_default_font(), gm->session().lana_font);
    // Going back to a locale with the default font in between makes the zh_TW check see a real
    // change, not the font left over from ja.
    engine::TranslationServer::singleton().set_locale("fr");
    EXPECT_EQ(engine::Theme::get_project_default()->get_default_font(), gm->session().default_font);
    engine::TranslationServer::singleton().set_locale("zh_TW");
    EXPECT_EQ(engine::Theme::get_project_default()->get_default_font(), gm->session().lana_font);
}

TEST_F(WindowTest, CloseRequestQuits) {
    EXPECT_FALSE(tree->is_quit_requested());
    tree->notify_close_request();
    EXPECT_TRUE(tree->is_quit_requested());
}

} // namespace
} // namespace game::testing
