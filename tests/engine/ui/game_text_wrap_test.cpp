#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build_config.h"
#include "engine/i18n/csv_reader.h"
#include "engine/render/font.h"
#include "engine/render/text_layout.h"

using namespace engine;

namespace {

// Every text of the game's translation files, each with its locale.
struct GameText {
    std::string locale;
    std::string text;
};

std::vector<GameText> game_texts() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ROWGUARD_DATA_DIR) / "translations"))
        if (entry.path().extension() == ".csv") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<GameText> texts;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<CsvReader::Row> rows;
        EXPECT_TRUE(CsvReader::parse(csv, rows)) << file;
        if (rows.empty()) continue;
        for (size_t r = 1; r < rows.size(); ++r)
            for (size_t c = 1; c < rows[r].size() && c < rows[0].size(); ++c)
                if (!rows[r][c].empty()) texts.push_back({rows[0][c], rows[r][c]});
    }
    return texts;
}

const char* font_for(const std::string& locale) {
    if (locale.starts_with("ja") || locale.starts_with("zh") || locale.starts_with("ko"))
        return "assets/themes/unifont-17.0.04.otf";
    if (locale.starts_with("ru")) return "assets/themes/FreePixel.ttf";
    return "assets/themes/alagard.ttf";
}

void expect_same_layout(const TextLayout& searched, const TextLayout& scanned) {
    ASSERT_EQ(searched.lines.size(), scanned.lines.size());
    for (size_t i = 0; i < scanned.lines.size(); ++i) {
        EXPECT_EQ(searched.lines[i].text, scanned.lines[i].text) << "line " << i;
        EXPECT_EQ(searched.lines[i].width, scanned.lines[i].width) << "line " << i;
    }
    EXPECT_EQ(searched.size, scanned.size);
}

} // namespace

// A wrapped line is measured only where it could end: every text the game shows, in every language,
// breaks into the same lines of the same widths as when its line is measured at every character. The
// texts are spread over the game's fonts (the pixel chain, the CJK chain with its bitmap strikes, the
// kerned plain and serif chains), sizes, widths and wrap modes.
TEST(GameTextWrapTest, EveryGameTextBreaksAsWhenMeasuredAtEveryCharacter) {
    const std::vector<GameText> texts = game_texts();
    ASSERT_GT(texts.size(), 1000u);
    const int sizes[] = {5, 8, 11, 16};
    const float widths[] = {30.0f, 52.0f, 80.0f, 126.0f, 200.0f};
    const AutowrapMode modes[] = {AutowrapMode::WORD_SMART, AutowrapMode::WORD, AutowrapMode::ARBITRARY};
    TextLayout searched, scanned;
    for (size_t t = 0; t < texts.size(); ++t) {
        const GameText& g = texts[t];
        std::vector<const char*> fonts = {font_for(g.locale)};
        if (t % 5 == 0) fonts.push_back("assets/themes/DURALITH.ttf");
        if (t % 7 == 0) fonts.push_back("assets/themes/dialogue_serif.ttf");
        for (const char* path : fonts) {
            Ref<Font> font = Font::load(path);
            ASSERT_TRUE(font) << path;
            const int size = sizes[t % std::size(sizes)];
            const float width = widths[(t / 4) % std::size(widths)];
            const AutowrapMode mode = modes[(t / 3) % std::size(modes)];
            SCOPED_TRACE(testing::Message() << g.locale << " \"" << g.text << "\" in " << path << " at "
                                            << size << " px, " << width << " wide, mode " << int(mode));
            font->layout_into(searched, g.text, size, width, mode, 1, Font::LineSearch::SEARCH);
            font->layout_into(scanned, g.text, size, width, mode, 1, Font::LineSearch::SCAN);
            expect_same_layout(searched, scanned);
            if (HasFailure()) return;
        }
    }
}

// The cases the search takes its own way through: soft hyphens that do or do not fit with their
// hyphen, a word wider than the line in every mode, a line of one wide character, spaces at the start
// and end, and texts shaped with their neighbours (combining marks, Hangul jamo), which are scanned.
TEST(GameTextWrapTest, EdgeCasesBreakAsWhenMeasuredAtEveryCharacter) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    const float char_w = font->get_string_size("a", 16).x;
    const char* const cases[] = {
        "aaaa\u00ADbbbb cc",
        "aa\u00ADbb\u00ADcc\u00ADdd ee\u00ADff",
        "aaaa\u00ADbbbb",
        "\u00ADaa\u00AD\u00ADbb\u00AD",
        "aaaaaaaaaaaa bb ccccccccccccccc d",
        "  leading spaces and   inner    runs  ",
        "a",
        " ",
        "英雄们守住了前排，敌人来了。「勇者」たちは前列を守る。",
        "Frostbite-Whetstone l'absorption -5 \u2014 x\u2010y",
        "e\u0301te\u0301 cafe\u0301 na\u0308ive re\u0301sume\u0301",
        "\u1100\u1161\u11A8 \u1100\u1161 \u1100\u1161\u11A8\u1100",
        "x\xffy \xc3 broken \xe2\x82 bytes",
        "Gold: 1,234,567 \u00d7 2 = 2,469,134!",
    };
    TextLayout searched, scanned;
    for (const char* text : cases)
        for (float chars : {0.5f, 1.0f, 3.0f, 4.0f, 5.5f, 9.0f, 40.0f})
            for (AutowrapMode mode :
                 {AutowrapMode::WORD, AutowrapMode::WORD_SMART, AutowrapMode::ARBITRARY}) {
                SCOPED_TRACE(testing::Message()
                             << "\"" << text << "\" " << chars << " characters wide, mode " << int(mode));
                font->layout_into(searched, text, 16, chars * char_w, mode, 0, Font::LineSearch::SEARCH);
                font->layout_into(scanned, text, 16, chars * char_w, mode, 0, Font::LineSearch::SCAN);
                expect_same_layout(searched, scanned);
                // layout_into searches (or scans, where the text asks for it) of its own accord.
                expect_same_layout(font->layout(text, 16, chars * char_w, mode), scanned);
            }
}
