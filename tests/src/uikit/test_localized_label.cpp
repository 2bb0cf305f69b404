#include <gtest/gtest.h>

#include "build_config.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "engine/render/font.h"
#include "resources/connection_faults.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "uikit_test_support.h"

namespace game {
namespace {

using engine::Vector2;

class LocalizedLabelTest : public testing::UiKitTest {
protected:
    // A label whose box is its custom minimum size (what screens give it).
    LocalizedLabel* add_label(Vector2 box, int base_size = 16, const std::string& name = "L",
                              engine::AutowrapMode wrap = engine::AutowrapMode::OFF) {
        auto made = std::make_unique<LocalizedLabel>(name);
        made->set_autowrap_mode(wrap);
        made->set_custom_minimum_size(box);
        made->add_theme_font_size_override("font_size", base_size);
        return screen->add_child(std::move(made));
    }
    // The label becomes ready at the end of the frame in which it entered the tree.
    void settle() { frames(1); }
};

TEST_F(LocalizedLabelTest, PlaceholdersReplaceWholeTokensOnly) {
    struct Case {
        const char* text;
        int64_t amt, amt1, amt2, amt3;
        const char* expected;
    };
    const Case cases[] = {
        {"Deal amt damage", 5, -1, -1, -1, "Deal 5 damage"},
        {"+amt1% and amt2/amt3", 9, 10, 20, 30, "+10% and 20/30"},
        {"amt1 stays", 5, -1, -1, -1, "amt1 stays"},     // no digits glued onto the number
        {"amt unset", -1, -1, -1, -1, "amt unset"},      // -1 cannot be shown
        {"insgesamt amt", 5, -1, -1, -1, "insgesamt 5"}, // never inside a word
        {"amtamt amt_x", 5, -1, -1, -1, "amtamt amt_x"},
        {"(amt)", -3, -1, -1, -1, "(-3)"},
        {"amt", 1234567, -1, -1, -1, "1234567"}, // plain digits, no separators
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LocalizedLabel::replace_placeholders(c.text, c.amt, c.amt1, c.amt2, c.amt3), c.expected);
    }
}

// A placeholder is a whole token by script: Latin, Greek and Cyrillic letters (with their accents)
// and digits join a word, while CJK characters, punctuation and every kind of space do not. One table
// per locale of the game, with the texts its translations really hold.
TEST_F(LocalizedLabelTest, PlaceholdersAreWholeTokensInEveryScript) {
    struct Case {
        const char* text;
        const char* expected;
    };
    struct Locale {
        const char* locale;
        std::vector<Case> cases;
    };
    const Locale locales[] = {
        {"en", {{"Deal amt damage", "Deal 7 damage"}, {"amt.", "7."}, {"teamt amt9", "teamt amt9"}}},
        {"zh",
         {{"造成amt点伤害", "造成7点伤害"},
          {"攻击力提高amt1%", "攻击力提高10%"},
          {"（amt）", "（7）"},
          {"amt、amt2", "7、20"}}},
        {"zh_TW", {{"造成amt點傷害", "造成7點傷害"}, {"恢復amt3點生命", "恢復30點生命"}}},
        {"ko",
         {{"amt의 피해를 줍니다", "7의 피해를 줍니다"},
          {"피해amt", "피해7"},
          {"체력을amt1%회복", "체력을10%회복"}}},
        {"ja",
         {{"amtダメージを与える", "7ダメージを与える"},
          {"攻撃力がamt1%上がる", "攻撃力が10%上がる"},
          {"「amt」", "「7」"},
          {"amt\u3000回", "7\u3000回"}}},
        {"fr",
         {{"Inflige amt dégâts", "Inflige 7 dégâts"},
          {"+amt1\u00a0%", "+10\u00a0%"},       // no-break space before the sign
          {"amt1\u202f%", "10\u202f%"},         // narrow no-break space
          {"éamt Éamt amté", "éamt Éamt amté"}, // accented letters join the word
          {"«\u00a0amt\u00a0»", "«\u00a07\u00a0»"}}},
        {"ru",
         {{"Наносит amt урона", "Наносит 7 урона"},
          {"уронamt", "уронamt"},
          {"amtё", "amtё"},
          {"—amt—", "—7—"}}},
        {"pt_BR", {{"Causa amt de dano", "Causa 7 de dano"}, {"ãamt çamt", "ãamt çamt"}}},
        {"es_ES", {{"Inflige amt de daño", "Inflige 7 de daño"}, {"¡amt!", "¡7!"}, {"ñamt", "ñamt"}}},
        {"es_419", {{"Cura amt1 de vida", "Cura 10 de vida"}, {"amtú", "amtú"}}},
        {"de",
         {{"Verursacht amt Schaden", "Verursacht 7 Schaden"},
          {"insgesamt", "insgesamt"},
          {"Maßamt Ämt amtä", "Maßamt Ämt amtä"},
          {"amt\u2009%", "7\u2009%"}}},
        // Greek letters join as Latin and Cyrillic ones do.
        {"el", {{"Προκαλεί amt ζημιά", "Προκαλεί 7 ζημιά"}, {"αamt amtω", "αamt amtω"}}},
    };
    for (const Locale& l : locales) {
        for (const Case& c : l.cases) {
            SCOPED_TRACE(std::string(l.locale) + ": " + c.text);
            EXPECT_EQ(LocalizedLabel::replace_placeholders(c.text, 7, 10, 20, 30), c.expected);
        }
    }
    // A broken byte sequence never joins a word and never breaks the text around it.
    EXPECT_EQ(LocalizedLabel::replace_placeholders("\xff"
                                                   "amt\xc3",
                                                   7, -1, -1, -1),
              "\xff"
              "7\xc3");
}

TEST_F(LocalizedLabelTest, ResolvesKeyPlaceholdersArgsPrefixAndSuffix) {
    text("en", "DMG_TEXT", "Deal amt damage");
    text("en", "FMT_TEXT", "%s has %d");
    auto* label = add_label(Vector2(0, 0));
    label->fit_mode = LocalizedLabel::NONE;
    label->prefix = "[";
    label->suffix = "]";
    label->amt = 7;
    label->set_key("DMG_TEXT"); // before ready: only stored
    EXPECT_EQ(label->get_text(), "");
    settle();
    EXPECT_TRUE(label->is_label_ready());
    EXPECT_EQ(label->get_text(), "[Deal 7 damage]");
    // A text that is no key shows unchanged (numbers, player names).
    label->set_key("12345");
    EXPECT_EQ(label->get_text(), "[12345]");
    label->set_key("Björn%s");
    EXPECT_EQ(label->get_text(), "[Björn%s]");
    label->prefix.clear();
    label->suffix.clear();
    label->set_key("FMT_TEXT", engine::Array{engine::Variant("Ann"), engine::Variant(int64_t(3))});
    EXPECT_EQ(label->get_text(), "Ann has 3");
    // Conversions the safe formatter does not know stay as written.
    label->set_key("%n%x", engine::Array{engine::Variant(int64_t(1))});
    EXPECT_EQ(label->get_text(), "%n%x");
}

TEST_F(LocalizedLabelTest, ClearKeyKeepsOrEmptiesText) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        auto* label = add_label(Vector2(0, 0));
        label->keep_text_when_empty = keep;
        label->set_key("Hello");
        settle();
        label->clear_key();
        EXPECT_EQ(label->get_text(), keep ? "Hello" : "");
        label->refresh();
        EXPECT_EQ(label->get_text(), keep ? "Hello" : "");
        label->queue_free();
        frames(1);
    }
}

TEST_F(LocalizedLabelTest, TextBecomesKeyWhenReady) {
    text("en", "GREETING", "Hi there");
    auto* label = add_label(Vector2(0, 0));
    label->set_text("GREETING");
    settle();
    EXPECT_EQ(label->get_tr_key(), "GREETING");
    EXPECT_EQ(label->get_text(), "Hi there");
}

TEST_F(LocalizedLabelTest, BestFitIsTheLargestSizeThatFits) {
    const std::string long_text = "A rather long line of text for a narrow box";
    auto* label = add_label(Vector2(120, 40), 24);
    label->set_key(long_text);
    settle();
    const int size = label->get_shown_font_size();
    ASSERT_LT(size, 24);
    ASSERT_GE(size, 4);
    EXPECT_LE(label->measure_text(long_text, size).x, 120.0f);
    EXPECT_GT(label->measure_text(long_text, size + 1).x, 120.0f);
    EXPECT_EQ(label->get_base_font_size(), 24);

    // A short text fits at the base size.
    label->set_key("Hi");
    EXPECT_EQ(label->get_shown_font_size(), 24);

    // The search against a brute-force scan over every size, for monotonic and odd predicates.
    for (int64_t limit = 0; limit <= 30; ++limit) {
        auto fits = [&](int64_t s) { return s <= limit; };
        int64_t expected = 4;
        for (int64_t s = 4; s <= 24; ++s)
            if (fits(s)) expected = s;
        EXPECT_EQ(LocalizedLabel::best_fit(24, 4, fits), expected) << limit;
    }
}

TEST_F(LocalizedLabelTest, BaseBelowMinimumThatDoesNotFitYieldsMinimum) {
    auto* label = add_label(Vector2(10, 5), 3);
    label->min_font_size = 6;
    label->set_key("Far too long for this box");
    settle();
    EXPECT_EQ(label->get_shown_font_size(), 6);
}

TEST_F(LocalizedLabelTest, ZeroWidthBoxTestsOnlyHeight) {
    auto* label = add_label(Vector2(0, 30), 40);
    label->set_key("A very very very long single line that would never fit any width");
    settle();
    const int size = label->get_shown_font_size();
    EXPECT_LT(size, 40);
    EXPECT_LE(label->measure_text(label->get_text(), size).y, 30.0f);
    EXPECT_GT(label->measure_text(label->get_text(), size + 1).y, 30.0f);
}

TEST_F(LocalizedLabelTest, NoBoxOrNoWrapWidthShowsBaseSize) {
    auto* none = add_label(Vector2(0, 0), 18, "None");
    none->set_key("Some long text that is long");
    auto* wrapped = add_label(Vector2(1, 20), 18, "Wrapped", engine::AutowrapMode::WORD);
    wrapped->set_key("Some long text that is long");
    settle();
    EXPECT_EQ(none->get_shown_font_size(), 18);
    EXPECT_EQ(wrapped->get_shown_font_size(), 18);
    EXPECT_EQ(wrapped->get_autowrap_mode(), engine::AutowrapMode::WORD_SMART);
}

TEST_F(LocalizedLabelTest, MultilineFitsHeightAtItsWrapWidth) {
    auto* label = add_label(Vector2(100, 40), 20, "L", engine::AutowrapMode::WORD_SMART);
    const std::string t = "many words that wrap over several lines in a small box";
    label->set_key(t);
    settle();
    const int size = label->get_shown_font_size();
    EXPECT_LT(size, 20);
    EXPECT_LE(label->measure_text(t, size).y, 40.0f);
    EXPECT_GT(label->measure_text(t, size + 1).y, 40.0f);
}

// A wrapping label breaks its lines between words: it takes a smaller size where a word would not
// fit on a line whole, down to three quarters of its size; a word wider than the box even then is
// broken at the largest size that fits the box's height; a compound breaks at its hyphen.
TEST_F(LocalizedLabelTest, AWrappingLabelBreaksItsLinesBetweenWords) {
    constexpr int BASE = 16;
    struct Case {
        const char* text;
        const char* word; // the box is as wide as this word at word_size
        int word_size;
        const char* line; // a line of the text as laid out at the size shown, or not (whole)
        bool whole;
        int smallest, largest; // the size shown
    };
    const Case cases[] = {
        {"Ring Plattenruestung", "Plattenruestung", 13, "Plattenruestung", true, 12, BASE - 1},
        {"Ring Plattenruestung", "Plattenruestung", 9, "Plattenruestung", false, 12, BASE},
        {"Frostbite-Whetstone", "Frostbite-", BASE, "Whetstone", true, BASE, BASE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.word_size));
        auto* probe = add_label(Vector2(0, 0), BASE, "Probe");
        settle();
        const float width = probe->get_font()->get_string_size(c.word, c.word_size).x + 1.0f;
        probe->queue_free();
        auto* label = add_label(Vector2(width, 200), BASE, "L", engine::AutowrapMode::WORD_SMART);
        label->set_key(c.text);
        settle();
        const int size = label->get_shown_font_size();
        EXPECT_GE(size, c.smallest);
        EXPECT_LE(size, c.largest);
        const engine::TextLayout layout =
            label->get_font()->layout(c.text, size, width, engine::AutowrapMode::WORD_SMART);
        const bool whole =
            std::any_of(layout.lines.begin(), layout.lines.end(),
                        [&](const engine::TextLayout::Line& line) { return line.text == c.line; });
        EXPECT_EQ(whole, c.whole);
        label->queue_free();
        settle();
    }
}

TEST_F(LocalizedLabelTest, MultilineWrapsInsideTheHorizontalPadding) {
    const std::string t = "many words that wrap over several lines in a small box";
    auto* padded = add_label(Vector2(100, 40), 20, "Padded", engine::AutowrapMode::WORD_SMART);
    padded->fit_padding = Vector2(10, 0);
    padded->set_key(t);
    auto* narrow = add_label(Vector2(80, 40), 20, "Narrow", engine::AutowrapMode::WORD_SMART);
    narrow->set_key(t);
    settle();
    // Ten pixels kept free on each side wrap the text as a box 20 pixels narrower does.
    EXPECT_EQ(padded->get_shown_font_size(), narrow->get_shown_font_size());
    EXPECT_EQ(padded->measure_text(t, 12), narrow->measure_text(t, 12));
    // An override wins over the box.
    padded->multiline_width_override = 300.0;
    EXPECT_LT(padded->measure_text(t, 12).y, narrow->measure_text(t, 12).y);
}

TEST_F(LocalizedLabelTest, ReferenceBoxCapturedOnlyInReferenceLocale) {
    text("en", "TITLE", "Short");
    text("de", "TITLE", "Kurz, Titel");
    {
        engine::TranslationServer::singleton().set_locale("de");
        auto* label = add_label(Vector2(300, 40), 16, "Started in de");
        label->fit_mode = LocalizedLabel::FIT_TO_REFERENCE_BOX;
        label->set_key("TITLE");
        settle();
        EXPECT_FALSE(label->has_reference_box());
        EXPECT_EQ(label->get_shown_font_size(), 16);
    }
    engine::TranslationServer::singleton().set_locale("en");
    auto* label = add_label(Vector2(300, 40), 16, "Started in en");
    label->fit_mode = LocalizedLabel::FIT_TO_REFERENCE_BOX;
    label->set_key("TITLE");
    settle();
    ASSERT_TRUE(label->has_reference_box());
    EXPECT_EQ(label->get_shown_font_size(), 16);
    // In German the text must fit the box the English one took.
    engine::TranslationServer::singleton().set_locale("de");
    EXPECT_EQ(label->get_current_locale(), "de");
    EXPECT_LT(label->get_shown_font_size(), 16);
    EXPECT_LE(label->measure_text(label->get_text(), label->get_shown_font_size()).x,
              label->get_reference_box().x);
}

TEST_F(LocalizedLabelTest, LocaleChangeRefitsAndSwitchesFonts) {
    text("en", "PLAY", "Play");
    text("ru", "PLAY", "Играть сейчас же");
    text("ja", "PLAY", "遊ぶ");
    auto* label = add_label(Vector2(60, 30), 16);
    label->set_key("PLAY");
    settle();
    const engine::Ref<engine::Font> theme_font = label->get_font();
    EXPECT_EQ(label->get_shown_font_size(), 16);
    EXPECT_FALSE(label->has_theme_font_override("font"));

    engine::TranslationServer::singleton().set_locale("ru");
    EXPECT_EQ(label->get_text(), "Играть сейчас же");
    EXPECT_EQ(label->get_font().get(), engine::Font::load(LocalizedLabel::RUSSIAN_FONT).get());
    EXPECT_LT(label->get_shown_font_size(), 16);

    engine::TranslationServer::singleton().set_locale("ja");
    EXPECT_EQ(label->get_font().get(), engine::Font::load(LocalizedLabel::WIDE_FONT).get());
    EXPECT_EQ(label->get_theme_constant("line_spacing"), 3);

    engine::TranslationServer::singleton().set_locale("en");
    EXPECT_EQ(label->get_text(), "Play");
    EXPECT_FALSE(label->has_theme_font_override("font"));
    EXPECT_EQ(label->get_font().get(), theme_font.get());
    EXPECT_EQ(label->get_shown_font_size(), 16);

    auto* plain = add_label(Vector2(0, 0), 16, "NoPixel");
    plain->use_no_pixel = true;
    plain->set_key("PLAY");
    settle();
    EXPECT_EQ(plain->get_font().get(), engine::Font::load(LocalizedLabel::NO_PIXEL_FONT).get());
}

TEST_F(LocalizedLabelTest, ANameKeptInASaveNeverChangesWithTheLanguage) {
    // "Seraph" is a key of the name tables too: a name made from it is fixed when the hero is made.
    text("en", "Seraph", "Seraph");
    text("ja", "Seraph", "セラフ");
    auto* name = add_label(Vector2(0, 0), 16, "Name");
    name->prefix = "> ";
    name->amt = 5;
    name->set_name("Seraph amt");
    settle();
    EXPECT_TRUE(name->shows_name());
    EXPECT_EQ(name->get_text(), "> Seraph amt");
    engine::TranslationServer::singleton().set_locale("ja");
    EXPECT_EQ(name->get_text(), "> Seraph amt");
    // The font still follows the language, so the name shows in the locale's glyphs.
    EXPECT_EQ(name->get_font().get(), engine::Font::load(LocalizedLabel::WIDE_FONT).get());
    // A key set afterwards is looked up again.
    name->prefix.clear();
    name->set_key("Seraph");
    EXPECT_FALSE(name->shows_name());
    EXPECT_EQ(name->get_text(), "セラフ");
    engine::TranslationServer::singleton().set_locale("en");
}

TEST_F(LocalizedLabelTest, LocaleTestsUseTheLanguagePart) {
    EXPECT_EQ(LocalizedLabel::locale_font_for("ru"), LocalizedLabel::LocaleFont::RUSSIAN);
    EXPECT_EQ(LocalizedLabel::locale_font_for("ru_RU"), LocalizedLabel::LocaleFont::RUSSIAN);
    EXPECT_EQ(LocalizedLabel::locale_font_for("zh_TW"), LocalizedLabel::LocaleFont::WIDE);
    EXPECT_EQ(LocalizedLabel::locale_font_for("ko"), LocalizedLabel::LocaleFont::WIDE);
    EXPECT_EQ(LocalizedLabel::locale_font_for("es_419"), LocalizedLabel::LocaleFont::THEME);
    EXPECT_EQ(LocalizedLabel::locale_font_for("pt_BR"), LocalizedLabel::LocaleFont::THEME);
}

TEST_F(LocalizedLabelTest, KitTextsLoad) {
    auto& ts = engine::TranslationServer::singleton();
    ASSERT_EQ(ts.load_csv_file(std::string(ROWGUARD_DATA_DIR) + "/translations/uikit.csv"), engine::OK);
    for (const char* key : {"HERO_FALLEN", "HERO_DIED_IN_BATTLE", "GLOSSARY_UNLOCK",
                            "DAILY_LEADERBOARD_TITLE", "LEADERBOARD_LOADING"})
        EXPECT_NE(ts.translate(key), key) << key;
}

// Each label and button translates through the catalogue its maker handed it: two catalogues, in
// different languages, give two texts side by side; each widget follows a change of language of its
// own catalogue alone, and the process-wide catalogue is neither read nor changed.
TEST_F(LocalizedLabelTest, LabelsAndButtonsTranslateThroughTheCatalogueTheyAreHanded) {
    engine::TranslationServer english, german;
    for (engine::TranslationServer* texts : {&english, &german}) {
        texts->add_translation("en", "GREETING", "Hello");
        texts->add_translation("de", "GREETING", "Hallo");
        texts->add_translation("en", "PLAY", "Play");
        texts->add_translation("de", "PLAY", "Spielen");
    }
    german.set_locale("de");
    text("en", "GREETING", "Good day"); // the process-wide catalogue's own texts
    text("de", "GREETING", "Guten Tag");

    struct Pair {
        LocalizedLabel* label;
        AudioButton* button;
    };
    auto make = [this](engine::TranslationServer& texts, const std::string& name) {
        auto* label = screen->add_child(std::make_unique<LocalizedLabel>(texts, name + "Label"));
        label->fit_mode = LocalizedLabel::NONE;
        label->set_key("GREETING");
        auto* button = screen->add_child(std::make_unique<AudioButton>(texts, name + "Button"));
        button->set_key("PLAY");
        return Pair{label, button};
    };
    const Pair en = make(english, "English");
    const Pair de = make(german, "German");
    frames(3);
    EXPECT_EQ(en.label->get_text(), "Hello");
    EXPECT_EQ(en.button->get_text(), "Play");
    EXPECT_EQ(de.label->get_text(), "Hallo");
    EXPECT_EQ(de.button->get_text(), "Spielen");
    EXPECT_EQ(de.label->get_current_locale(), "de");
    EXPECT_EQ(de.button->get_current_locale(), "de");

    // The process-wide catalogue changes language: no widget follows it.
    engine::TranslationServer::singleton().set_locale("de");
    frames(3);
    EXPECT_EQ(en.label->get_text(), "Hello");
    EXPECT_EQ(en.button->get_text(), "Play");

    // One catalogue changes language: its widgets follow, the other's stay.
    english.set_locale("de");
    german.set_locale("en");
    frames(3);
    EXPECT_EQ(en.label->get_text(), "Hallo");
    EXPECT_EQ(en.button->get_text(), "Spielen");
    EXPECT_EQ(de.label->get_text(), "Hello");
    EXPECT_EQ(de.button->get_text(), "Play");
    EXPECT_EQ(en.label->get_current_locale(), "de");
    EXPECT_EQ(de.button->get_current_locale(), "en");
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "de");
    EXPECT_FALSE(engine::TranslationServer::singleton().has_translation("PLAY"));
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
    // The widgets go before their catalogues do.
    for (const Pair& pair : {en, de}) {
        pair.label->queue_free();
        pair.button->queue_free();
    }
    frames(1);
}

// A widget made with its name alone translates through the catalogue of the tree it enters; one
// asked for its text before it is in any tree, with no catalogue handed over, reports the fault and
// shows its key.
TEST_F(LocalizedLabelTest, AWidgetWithoutACatalogueTakesItsTreesOrReportsTheGap) {
    text("en", "GREETING", "Hello");
    engine::TranslationServer other;
    other.add_translation("en", "GREETING", "Hi there");
    tree->set_translations(&other);
    auto* label = add_label(Vector2(0, 0));
    label->fit_mode = LocalizedLabel::NONE;
    label->set_key("GREETING");
    auto* button = screen->add_child(std::make_unique<AudioButton>("Button"));
    button->set_key("GREETING");
    frames(3);
    EXPECT_EQ(label->get_text(), "Hi there");
    EXPECT_EQ(button->get_text(), "Hi there");
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();

    LocalizedLabel loose_label("Loose");
    loose_label.set_key("GREETING");
    loose_label.refresh();
    EXPECT_EQ(loose_label.get_text(), "GREETING");
    AudioButton loose_button("LooseButton");
    loose_button.do_not_auto_adjust = true;
    loose_button.set_key("GREETING");
    EXPECT_EQ(loose_button.get_text(), "GREETING");
    const std::vector<ConnectionFaults::Fault> faults = ConnectionFaults::faults();
    ASSERT_EQ(faults.size(), 2u) << ConnectionFaults::describe();
    EXPECT_EQ(faults[0].what, "translations");
    EXPECT_EQ(faults[0].where, "the label Loose");
    EXPECT_EQ(faults[1].where, "the button LooseButton");
    ConnectionFaults::clear();
    // The widgets go before their catalogue does.
    label->queue_free();
    button->queue_free();
    frames(1);
    tree->set_translations(nullptr);
}

} // namespace
} // namespace game
