#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/i18n/csv_reader.h"
#include "engine/i18n/translation_server.h"
#include "tests/common/io_test_support.h"

using namespace engine;

TEST(CsvReader, QuotingAndLineEndings) {
    std::vector<CsvReader::Row> rows;
    ASSERT_TRUE(CsvReader::parse(
        "\xEF\xBB\xBFkeys,en\r\nA,\"x, \"\"quoted\"\"\r\nline 2\"\n\nB,plain\nC,\n\"\",z", rows));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (CsvReader::Row{"keys", "en"}));
    EXPECT_EQ(rows[1], (CsvReader::Row{"A", "x, \"quoted\"\r\nline 2"}));
    EXPECT_EQ(rows[2], (CsvReader::Row{"B", "plain"}));
    EXPECT_EQ(rows[3], (CsvReader::Row{"C", ""}));
    EXPECT_EQ(rows[4], (CsvReader::Row{"", "z"}));
    std::string error;
    int line = 0;
    EXPECT_FALSE(CsvReader::parse("keys,en\nA,\"open\nmore", rows, &error, &line));
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(CsvReader::parse("keys,en\nA,\"x\"y\n", rows, &error, &line));
    EXPECT_EQ(line, 2);
}

TEST(CsvReader, FieldsOfEveryLengthEndAtTheirSeparatorWhereverItFalls) {
    // Fields of 0 to 19 characters, so each separator and line end falls at every place in an
    // eight-byte word, with UTF-8 text and stops of every kind after them.
    const std::string_view stops[] = {",", "\n", "\r\n"};
    std::string text;
    std::vector<CsvReader::Row> expected(1);
    for (size_t length = 0; length < 20; ++length) {
        std::string field;
        for (size_t i = 0; i < length; ++i)
            field += (i % 5 == 4) ? "\xC3\xA9" : std::string(1, char('a' + i % 26));
        text += field;
        expected.back().push_back(field);
        const std::string_view stop = stops[length % 3];
        text += stop;
        if (stop != ",") expected.emplace_back();
    }
    text += "tail without a line end";
    expected.back().push_back("tail without a line end");
    std::vector<CsvReader::Row> rows;
    ASSERT_TRUE(CsvReader::parse(text, rows));
    EXPECT_EQ(rows, expected);
}

TEST(CsvReader, ViewsStandInTheTextUnlessAFieldHadDoubledQuotes) {
    const std::string text = "keys,en\nA,\"plain, quoted\"\nB,\"say \"\"hi\"\"\"\n";
    std::vector<CsvReader::ViewRow> rows;
    std::deque<std::string> unquoted;
    ASSERT_TRUE(CsvReader::parse_views(text, rows, unquoted));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1], "plain, quoted");
    EXPECT_EQ(rows[2][1], "say \"hi\"");
    auto in_text = [&text](std::string_view v) {
        return v.data() >= text.data() && v.data() + v.size() <= text.data() + text.size();
    };
    EXPECT_TRUE(in_text(rows[0][0]));
    EXPECT_TRUE(in_text(rows[1][1]));
    EXPECT_FALSE(in_text(rows[2][1])) << "a field with doubled quotes is its unquoted copy";
    EXPECT_EQ(unquoted.size(), 1u);
    std::string error;
    EXPECT_FALSE(CsvReader::parse_views("keys,en\nA,\"open", rows, unquoted, &error));
    EXPECT_TRUE(rows.empty());
}

TEST(TranslationServer, FallbackChain) {
    TranslationServer ts;
    ASSERT_EQ(ts.load_csv_text("keys,en,es,es_419,fr\n"
                               "HELLO,Hello,Hola,Qué onda,Bonjour\n"
                               "ONLY_ES,Only,Solo,,\n"
                               "ONLY_EN,English,,,\n"
                               "EMPTY_EN,,,,\n"),
              OK);
    struct Case {
        const char* locale;
        const char* key;
        const char* text;
    } cases[] = {
        {"es_419", "HELLO", "Qué onda"},  {"es_419", "ONLY_ES", "Solo"},
        {"es_419", "ONLY_EN", "English"}, {"es_ES", "HELLO", "Hola"},
        {"fr", "ONLY_ES", "Only"},        {"de", "HELLO", "Hello"},
        {"en", "EMPTY_EN", "EMPTY_EN"},   {"fr", "NO_SUCH_KEY", "NO_SUCH_KEY"},
    };
    // translate_into writes the same text over whatever the string held, and a key cut out of a
    // longer text is looked up by its own characters only.
    std::string out = "a much longer leftover text from an earlier line";
    for (const Case& c : cases) {
        ts.set_locale(c.locale);
        EXPECT_EQ(ts.translate(c.key), c.text) << c.locale << " " << c.key;
        ts.translate_into(out, c.key);
        EXPECT_EQ(out, c.text) << c.locale << " " << c.key;
        const std::string padded = std::string(c.key) + "_AND_MORE";
        ts.translate_into(out, std::string_view(padded).substr(0, std::strlen(c.key)));
        EXPECT_EQ(out, c.text) << c.locale << " " << c.key;
    }
    // A locale's own column, without the fallback.
    ASSERT_NE(ts.text_in("es_419", "HELLO"), nullptr);
    EXPECT_EQ(*ts.text_in("es_419", "HELLO"), "Qué onda");
    EXPECT_EQ(ts.text_in("es_419", "ONLY_ES"), nullptr);
    EXPECT_EQ(ts.text_in("de", "HELLO"), nullptr);
}

// Only the columns in use are read as a file loads; another locale's column is read from the kept
// files when first asked for, with the same result as reading everything at once: a later file's cell
// wins, a text added by hand wins over the files loaded before it, and every locale is listed.
TEST(TranslationServer, OtherLocalesAreReadWhenFirstAskedForWithTheSameResult) {
    TranslationServer ts;
    ASSERT_EQ(ts.load_csv_text("keys,en,de,ja\nA,a-en,a-de,a-ja\nB,b-en,b-de,\nC,c-en,,c-ja\n", "one"), OK);
    ts.add_translation("de", "B", "b-de-by-hand");
    ASSERT_EQ(ts.load_csv_text("keys,ja,de\nA,a-ja-2,\nC,,c-de-2\n", "two"), OK);
    EXPECT_EQ(ts.loaded_locales(), (std::vector<std::string>{"en", "de", "ja"}));
    struct Case {
        const char* locale;
        const char* key;
        const char* text; // null: the locale's own column has none
    } cases[] = {
        {"ja", "A", "a-ja-2"},       {"ja", "B", nullptr},  {"ja", "C", "c-ja"}, {"de", "A", "a-de"},
        {"de", "B", "b-de-by-hand"}, {"de", "C", "c-de-2"}, {"en", "B", "b-en"}, {"fr", "A", nullptr},
    };
    for (const Case& c : cases) {
        const std::string* text = ts.text_in(c.locale, c.key);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.locale << " " << c.key;
        } else {
            ASSERT_NE(text, nullptr) << c.locale << " " << c.key;
            EXPECT_EQ(*text, c.text) << c.locale << " " << c.key;
        }
    }
    ts.set_locale("ja");
    EXPECT_EQ(ts.translate("B"), "b-en") << "falls back to English";
    ts.clear();
    EXPECT_TRUE(ts.loaded_locales().empty());
    EXPECT_EQ(ts.text_in("de", "A"), nullptr) << "a cleared catalogue keeps no file to read later";
}

// Texts no key starts as (the numbers shown on the field) come back as they are, whichever way the keys
// came in: a file's column read at once or later, a text added by hand; clearing forgets them all.
TEST(TranslationServer, KeysOfEveryFirstByteAreFoundAndOthersComeBackAsTheyAre) {
    TranslationServer ts;
    ASSERT_EQ(
        ts.load_csv_text("keys,en,ja\n7 Wonders,Seven,nana\n+amt Ore,+amt ore,\n\xC3\xA9t\xC3\xA9,summer,\n"
                         "ONLY_JA,,ja-only\n"),
        OK);
    ts.add_translation("en", "42", "forty-two");
    struct Case {
        const char* locale;
        const char* key;
        const char* text;
    } cases[] = {
        {"en", "7 Wonders", "Seven"},
        {"en", "+amt Ore", "+amt ore"},
        {"en", "\xC3\xA9t\xC3\xA9", "summer"},
        {"en", "42", "forty-two"},
        {"en", "1,234", "1,234"},
        {"en", "7", "7"},
        {"en", "+12", "+12"},
        {"en", "", ""},
        {"ja", "7 Wonders", "nana"},
        {"ja", "ONLY_JA", "ja-only"},
        {"ja", "42", "forty-two"},
        {"ja", "980", "980"},
    };
    for (const Case& c : cases) {
        ts.set_locale(c.locale);
        EXPECT_EQ(ts.translate(c.key), c.text) << c.locale << " " << c.key;
        EXPECT_EQ(ts.has_translation(c.key), std::string_view(c.key) != c.text) << c.locale << " " << c.key;
    }
    ts.clear();
    EXPECT_EQ(ts.translate("42"), "42");
    EXPECT_EQ(ts.translate("7 Wonders"), "7 Wonders");
    ASSERT_EQ(ts.load_csv_text("keys,en\n9 Lives,nine\n"), OK);
    EXPECT_EQ(ts.translate("9 Lives"), "nine");
    EXPECT_EQ(ts.translate("42"), "42");
}

TEST(TranslationServer, FilesInAFolderMerge) {
    TempUserDir tmp;
    tmp.write("translations/a.csv", "keys,en,ja\nA,a-en,a-ja\nB,b-en,\n");
    tmp.write("translations/b.csv", "keys,ja,en\nB,b-ja,\nC,\"c\nja\",c-en\n");
    tmp.write("translations/notes.txt", "keys,en\nA,wrong\n");
    TranslationServer ts;
    ASSERT_EQ(ts.load_folder("user://translations"), OK);
    ts.set_locale("ja");
    EXPECT_EQ(ts.translate("A"), "a-ja");
    EXPECT_EQ(ts.translate("B"), "b-ja");
    EXPECT_EQ(ts.translate("C"), "c\nja");
    ts.set_locale("en");
    EXPECT_EQ(ts.translate("B"), "b-en"); // the empty cell of b.csv does not erase it
    EXPECT_EQ(ts.translate("A"), "a-en");
}

TEST(TranslationServer, BadFilesAreReportedAndSkipped) {
    TempUserDir tmp;
    tmp.write("tr/1.csv", "id,en\nA,a\n");
    tmp.write("tr/2.csv", "keys,en\nB,\"open\n");
    tmp.write("tr/3.csv", "keys,en\nC,c\n");
    TranslationServer ts;
    LogCapture log;
    EXPECT_EQ(ts.load_folder("user://tr"), ERR_PARSE_ERROR);
    EXPECT_EQ(log.error_count(), 2u);
    EXPECT_TRUE(log.has_error("2.csv"));
    EXPECT_EQ(ts.translate("A"), "A");
    EXPECT_EQ(ts.translate("B"), "B");
    EXPECT_EQ(ts.translate("C"), "c");
    EXPECT_NE(ts.load_folder("user://missing"), OK);
}

TEST(TranslationServer, LocaleChangedSignal) {
    TranslationServer ts;
    int calls = 0;
    ts.locale_changed.connect([&] { ++calls; });
    ts.set_locale("fr");
    ts.set_locale("fr");
    ts.set_locale("de");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ts.get_locale(), "de");
    EXPECT_EQ(TranslationServer::language_of("pt_BR"), "pt");
    EXPECT_EQ(TranslationServer::language_of("ko"), "ko");
}
