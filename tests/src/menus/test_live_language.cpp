// The language changes live: picking one in the settings turns every visible text of the screen at
// once, without a restart, on each main screen, to each of the game's languages and back to English;
// the choice survives a restart; names kept in saves stay as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "engine/ui/option_button.h"
#include "menus_test_support.h"
#include "resources/hero_gen.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_line.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/settings_menu.h"
#include "scenes/screens/skill_screen.h"
#include "scenes/screens/tavern.h"
#include "scenes/screens/tavern_roster.h"

namespace game::testing {
namespace {

// One text a player sees: a localised label or button, its key and the text it shows.
struct Shown {
    engine::Control* control = nullptr;
    std::string where;
    std::string key;
    std::string text;
};

class LiveLanguageTest : public MenusTest {
protected:
    // A button fits its caption over a few frames (one per size it tries): a fifth of a second.
    static constexpr int SETTLE_FRAMES = 12;

    void TearDown() override {
        MenusTest::TearDown();
        // The marks this test gave the catalogue go; the game's own texts come back.
        engine::TranslationServer::singleton().clear();
        engine::TranslationServer::singleton().load_folder(
            engine::path::join(engine::path::data_dir(), "translations"));
        engine::TranslationServer::singleton().set_locale("en");
    }

    static bool is_key(const std::string& key) {
        return !key.empty() && engine::TranslationServer::singleton().text_in("en", key) != nullptr;
    }

    // Every visible localised text whose key is in the catalogue (numbers and names are not).
    std::vector<Shown> visible_texts() const {
        std::vector<Shown> out;
        std::vector<engine::Node*> stack{harness->tree().get_root()};
        while (!stack.empty()) {
            engine::Node* node = stack.back();
            stack.pop_back();
            for (int i = node->get_child_count() - 1; i >= 0; --i)
                stack.push_back(node->get_child(i));
            auto* control = dynamic_cast<engine::Control*>(node);
            if (control == nullptr || !control->is_visible_in_tree()) continue;
            if (auto* label = dynamic_cast<LocalizedLabel*>(node)) {
                if (!label->shows_name() && is_key(label->get_tr_key()))
                    out.push_back({label, label->get_path(), label->get_tr_key(), label->get_text()});
            } else if (auto* button = dynamic_cast<AudioButton*>(node)) {
                if (is_key(button->get_tr_key()))
                    out.push_back({button, button->get_path(), button->get_tr_key(), button->get_text()});
            }
        }
        return out;
    }

    // The translation of a key as the control writes it: a label's amounts stand in its placeholders.
    static std::string expected_text(engine::Control* control, const std::string& key) {
        const std::string text = engine::TranslationServer::singleton().translate(key);
        auto* label = dynamic_cast<LocalizedLabel*>(control);
        if (label == nullptr) return text;
        return LocalizedLabel::replace_placeholders(text, label->amt, label->amt1, label->amt2, label->amt3);
    }

    static std::string shown_text(engine::Control* control) {
        if (auto* label = dynamic_cast<LocalizedLabel*>(control)) return label->get_text();
        return dynamic_cast<AudioButton*>(control)->get_text();
    }
    // The key a control shows now (a button may change its caption: the settings' Close reads
    // "Discard" once the language has changed, since Close would put the old one back).
    static std::string shown_key(engine::Control* control) {
        if (auto* label = dynamic_cast<LocalizedLabel*>(control)) return label->get_tr_key();
        return dynamic_cast<AudioButton*>(control)->get_tr_key();
    }

    // Where the locale has no text of its own for a key on screen, it gets a marked one, so that every
    // visible text must change (the translators' texts, where they exist, are kept).
    static void mark_missing(const std::vector<Shown>& shown, const std::string& locale) {
        engine::TranslationServer& ts = engine::TranslationServer::singleton();
        for (const Shown& s : shown)
            if (ts.text_in(locale, s.key) == nullptr)
                ts.add_translation(locale, s.key, "[" + locale + "] " + *ts.text_in("en", s.key));
    }

    // Switches to each locale and back, checking that every text seen in English changed at once
    // (within the frames a button's refresh takes) and came back. switch_to does what the player does.
    template <class Switch> void walk_locales(const char* screen, const char* shot, Switch&& switch_to) {
        SCOPED_TRACE(screen);
        harness->advance_frames(3);
        const std::vector<Shown> english = visible_texts();
        ASSERT_GE(english.size(), 3u) << "the screen shows its texts";
        for (std::string_view locale_view : GameManager::added_languages) {
            const std::string locale(locale_view);
            if (locale == "en") continue;
            SCOPED_TRACE(locale);
            mark_missing(english, locale);
            switch_to(locale);
            harness->advance_frames(SETTLE_FRAMES);
            if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
                (void)harness->save_png(std::string(out) + "/" + shot + "_" + locale + ".png");
            engine::TranslationServer& ts = engine::TranslationServer::singleton();
            for (const Shown& s : english) {
                const std::string now = shown_text(s.control);
                // A text the language writes as English does ("VSync", "Start", "???") stays.
                if (*ts.text_in(locale, s.key) != *ts.text_in("en", s.key)) {
                    EXPECT_NE(now, s.text) << s.where << " still shows \"" << s.text << "\"";
                }
                EXPECT_NE(now.find(expected_text(s.control, shown_key(s.control))), std::string::npos)
                    << s.where << " shows \"" << now << "\"";
            }
            switch_to("en");
            harness->advance_frames(SETTLE_FRAMES);
            for (const Shown& s : english)
                EXPECT_EQ(shown_text(s.control), s.text) << s.where;
        }
    }

    // The language as the settings window sets it (it is open over the screen).
    static void set_language(const std::string& locale) {
        engine::TranslationServer::singleton().set_locale(locale);
    }

    SettingsMenu* open_settings(MainMenu* menu) {
        click(menu->settings_button);
        harness->advance_frames(2);
        return find<SettingsMenu>("SettingsMenu");
    }
    void choose_language(SettingsMenu* w, const std::string& locale) {
        for (size_t i = 0; i < SettingsMenu::LANGUAGE_LOCALES.size(); ++i)
            if (locale == SettingsMenu::LANGUAGE_LOCALES[i]) {
                click(w->parts().language_option);
                ASSERT_TRUE(w->parts().language_option->is_popup_open());
                w->parts().language_option->choose_item(int(i));
                harness->advance_frames(1);
                return;
            }
        FAIL() << "no language option for " << locale;
    }
};

TEST_F(LiveLanguageTest, TheMainMenuAndTheSettingsTurnAtOnceToEachLanguageThroughTheLanguageOption) {
    MainMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    SettingsMenu* w = open_settings(menu);
    ASSERT_NE(w, nullptr);
    walk_locales("main menu with its settings", "settings",
                 [&](const std::string& locale) { choose_language(w, locale); });
    // The real texts of the translators arrive too: the menu's Play button in Japanese.
    choose_language(w, "ja");
    harness->advance_frames(3);
    EXPECT_EQ(menu->play_button->get_text(), "プレイ");
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE, "").as_string(), "ja");
}

TEST_F(LiveLanguageTest, TheChoiceSurvivesARestart) {
    MainMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    SettingsMenu* w = open_settings(menu);
    ASSERT_NE(w, nullptr);
    choose_language(w, "ko");
    click(w->parts().apply_button);
    harness->advance_frames(2);
    restart();
    EXPECT_EQ(gm->settings().get(keys::setting::LOCALE, "").as_string(), "ko");
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "ko");
    menu = open_menu();
    ASSERT_NE(menu, nullptr);
    harness->advance_frames(3);
    EXPECT_EQ(menu->play_button->get_text(), "플레이");
}

TEST_F(LiveLanguageTest, ThePartyScreenTurnsAtOnce) {
    ASSERT_EQ(harness->set_scene(PartyScreen::PATH), engine::OK);
    harness->advance_frames(2);
    walk_locales("party screen", "party", set_language);
}

TEST_F(LiveLanguageTest, TheSkillScreenAndTheGlossaryTurnAtOnce) {
    ASSERT_EQ(harness->set_scene(SkillScreen::PATH), engine::OK);
    harness->advance_frames(2);
    walk_locales("skill screen", "skills", set_language);
    ASSERT_EQ(harness->set_scene(Glossary::PATH), engine::OK);
    harness->advance_frames(2);
    walk_locales("glossary", "glossary", set_language);
}

TEST_F(LiveLanguageTest, TheBattleHudWithTheTavernOpenTurnsAtOnceAndKeepsTheHeroesNames) {
    gm->restart_game();
    for (const engine::Variant& lesson : gm->progress().tutorial.keys())
        gm->progress().tutorial.set(lesson, true);
    ASSERT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
    harness->advance_frames(1);
    auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
    ASSERT_NE(battle, nullptr);
    // A hero whose name is also a key of the name tables, with a text of its own in Japanese.
    engine::TranslationServer::singleton().add_translation("ja", "Seraph", "セラフ");
    engine::Dictionary hero =
        gm->heroes().create_hero(3.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME"));
    hero.set(keys::HERO_NAME, "Seraph");
    battle->director()->spawn_hero_from_dict(hero, true, false);
    harness->advance_seconds(1.0);
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    click(hud->roster_button());
    harness->advance_seconds(1.0);
    ASSERT_TRUE(hud->showing_tavern);
    walk_locales("battle HUD with the tavern open", "tavern", set_language);

    auto* roster = dynamic_cast<TavernRoster*>(harness->tree().get_root()->find_child("TavernRoster", true));
    ASSERT_NE(roster, nullptr);
    ASSERT_FALSE(roster->lines(0).empty());
    StatLine* line = roster->lines(0).front();
    set_language("ja");
    harness->advance_frames(3);
    EXPECT_EQ(line->parts().head.name_label->get_text(), "Seraph")
        << "a hero's name never changes with the language";
    set_language("en");
}

} // namespace
} // namespace game::testing
