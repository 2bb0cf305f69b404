#include <glob.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/render/font.h"
#include "engine/render/font_manifest.h"
#include "engine/render/text_cache.h"
#include "engine/render/text_layout.h"
#include "tests/common/io_test_support.h"

using namespace engine;

namespace {

struct LocaleSample {
    const char* locale;
    const char* text;
};

// One sentence per game locale, with the letters each script needs.
const LocaleSample SAMPLES[] = {
    {"en", "The heroes hold the front row!"},
    {"zh", "英雄们守住了前排，敌人来了。"},
    {"zh_TW", "英雄們守住了前排，敵人來了。"},
    {"ko", "영웅들이 앞줄을 지킵니다!"},
    {"ja", "勇者たちは前列を守る。ゴブリンが来た！"},
    {"fr", "Les héros tiennent la première ligne, çà et là : « Où ? »"},
    {"ru", "Герои держат передний ряд. Ёж съел щи!"},
    {"pt_BR", "Os heróis seguram a linha de frente, ação! São João"},
    {"es_ES", "¡Los héroes mantienen la primera fila! ¿Añadir más?"},
    {"es_419", "¡Los héroes resisten la línea del frente, señor!"},
    {"de", "Die Helden halten die vordere Reihe. Größe, Übermaß, ändern."},
};

const char* const GAME_FONTS[] = {"assets/themes/alagard.ttf",   "assets/themes/LanaPixel.ttf",
                                  "assets/themes/FreePixel.ttf", "assets/themes/unifont-17.0.04.otf",
                                  "assets/themes/DURALITH.ttf",  "assets/themes/m5x7.ttf"};

// The lines of a layout joined again; a wrap only removes the spaces at the break.
std::string strip_spaces(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out.push_back(c);
    return out;
}

} // namespace

TEST(FontManifestTest, EveryGameFontResolvesToInstalledFiles) {
    FontManifest& manifest = FontManifest::get_singleton();
    for (const char* path : GAME_FONTS) {
        SCOPED_TRACE(path);
        std::vector<std::string> files = manifest.resolve(path);
        ASSERT_GE(files.size(), 2u); // a chain, not one font
        Ref<Font> font = Font::load(path);
        ASSERT_TRUE(font);
        EXPECT_EQ(Font::load(std::string("res://") + path).get(), font.get());
    }
    // Pixel look is Unifont first; the no-pixel font is DejaVu Sans first.
    EXPECT_NE(manifest.resolve("assets/themes/alagard.ttf")[0].find("unifont"), std::string::npos);
    EXPECT_NE(manifest.resolve("assets/themes/DURALITH.ttf")[0].find("DejaVuSans"), std::string::npos);
    // The bare file name the character sheet uses finds the same entry.
    EXPECT_EQ(manifest.resolve("LanaPixel.ttf"), manifest.resolve("assets/themes/LanaPixel.ttf"));
    EXPECT_TRUE(Font::load("LanaPixel.ttf"));
}

TEST(FontManifestTest, BadManifestsAreRefusedAndKeepTheOldContents) {
    FontManifest m;
    ASSERT_TRUE(m.load_json(R"({"families": {"a": ["DejaVu Sans"]}, "fonts": {"x.ttf": "a"}})"));
    EXPECT_EQ(m.get_default_family(), "a");
    const char* bad[] = {
        "not json",
        R"([1, 2])",
        R"({"fonts": {}})",
        R"({"families": {"a": []}})",
        R"({"families": {"a": [3]}})",
        R"({"families": {"a": ["DejaVu Sans"]}, "fonts": {"y.ttf": "nope"}})",
        R"({"families": {"a": ["DejaVu Sans"]}, "default": "nope"})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_FALSE(m.load_json(text));
        EXPECT_TRUE(log.has_error("Invalid font manifest"));
    }
    EXPECT_TRUE(m.has_font("x.ttf"));
    // A family name that is not installed is skipped with a warning.
    ASSERT_TRUE(m.load_json(R"({"families": {"a": ["No Such Family 123", "DejaVu Sans"]}})"));
    LogCapture log;
    EXPECT_EQ(m.family_files("a").size(), 1u);
    EXPECT_TRUE(log.has_warning("No Such Family 123"));
    EXPECT_TRUE(FontManifest::find_installed_font("No Such Family 123").empty());
}

TEST(FontTest, AFontFileByPathGetsTheDefaultChainBehindIt) {
    const std::string serif = FontManifest::find_installed_font("DejaVu Serif");
    ASSERT_FALSE(serif.empty());
    Ref<Font> font = Font::load(serif);
    ASSERT_TRUE(font);
    ASSERT_GE(font->get_files().size(), 2u);
    EXPECT_EQ(font->get_files()[0], serif);
    EXPECT_EQ(font->find_font_for(U'a'), 0);
    EXPECT_GT(font->find_font_for(U'英'), 0);
}

TEST(FontTest, UnknownFontPathIsAnError) {
    LogCapture log;
    EXPECT_FALSE(Font::load("assets/themes/missing.ttf"));
    EXPECT_TRUE(log.has_error("Font not found"));
}

TEST(FontTest, EveryLocaleSampleHasAGlyphForEveryCodePoint) {
    for (const char* path : {"assets/themes/alagard.ttf", "assets/themes/DURALITH.ttf"}) {
        Ref<Font> font = Font::load(path);
        ASSERT_TRUE(font);
        for (const LocaleSample& s : SAMPLES) {
            SCOPED_TRACE(testing::Message() << path << " " << s.locale);
            for (char32_t cp : utf8_to_utf32(s.text))
                EXPECT_TRUE(font->has_glyph(cp)) << "U+" << std::hex << uint32_t(cp);
        }
    }
}

TEST(FontTest, RunsSwitchFontsPerGlyph) {
    // The plain chain is DejaVu Sans then Unifont: Latin stays in DejaVu, Han falls back.
    Ref<Font> font = Font::load("assets/themes/DURALITH.ttf");
    ASSERT_TRUE(font);
    std::vector<Font::Run> runs = font->split_runs("ab 英雄 cd");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].font_index, 0);
    EXPECT_EQ(runs[0].text, "ab ");
    EXPECT_GT(runs[1].font_index, 0);
    EXPECT_EQ(runs[1].text, "英雄 ");
    EXPECT_EQ(runs[2].text, "cd");
    // A code point that no font has goes to the first font (its missing-glyph box).
    EXPECT_EQ(font->find_font_for(U'\U000F0000'), -1);
    EXPECT_EQ(font->split_runs("\xF3\xB0\x80\x80")[0].font_index, 0);
}

TEST(FontTest, WrappedLinesFitTheWidthAndKeepEveryCharacter) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    for (const LocaleSample& s : SAMPLES) {
        for (float width : {60.0f, 120.0f, 178.0f}) {
            SCOPED_TRACE(testing::Message() << s.locale << " at " << width);
            TextLayout l = font->layout(s.text, 16, width, AutowrapMode::WORD_SMART, 2);
            ASSERT_FALSE(l.lines.empty());
            std::string joined;
            float widest = 0;
            for (const auto& line : l.lines) {
                EXPECT_LE(line.width, width);
                EXPECT_FLOAT_EQ(line.width, font->get_string_size(line.text, 16).x); // measured as laid out
                widest = std::max(widest, line.width);
                joined += line.text;
            }
            EXPECT_EQ(strip_spaces(joined), strip_spaces(s.text));
            EXPECT_FLOAT_EQ(l.size.x, widest);
            EXPECT_FLOAT_EQ(l.size.y, l.lines.size() * l.line_height + (l.lines.size() - 1) * 2.0f);
            EXPECT_EQ(font->get_multiline_string_size(s.text, 16, width, AutowrapMode::WORD_SMART, 2),
                      l.size);
        }
    }
}

TEST(FontTest, ALayoutWrittenOverAnOlderOneMatchesAFreshOne) {
    // Labels lay their text out again into the same storage: whatever the older layout held (more
    // lines, fewer, longer texts, other scripts), the result is the one a fresh layout gives.
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    struct Step {
        const char* text;
        float width;
        int spacing;
    };
    const Step steps[] = {
        {SAMPLES[5].text, 60.0f, 2},
        {"12", -1.0f, 0},
        {SAMPLES[1].text, 50.0f, 1},
        {"", 80.0f, 0},
        {"one\ntwo\n\nfour", -1.0f, 3},
        {SAMPLES[10].text, 120.0f, 0},
        {"Coins: 1,234", -1.0f, 0},
        {"ab 英雄 cd", 30.0f, 2},
        {"", -1.0f, 0},
    };
    TextLayout reused;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.text << " at " << step.width);
        font->layout_into(reused, step.text, 16, step.width, AutowrapMode::WORD_SMART, step.spacing);
        const TextLayout fresh =
            font->layout(step.text, 16, step.width, AutowrapMode::WORD_SMART, step.spacing);
        ASSERT_EQ(reused.lines.size(), fresh.lines.size());
        for (size_t i = 0; i < fresh.lines.size(); ++i) {
            EXPECT_EQ(reused.lines[i].text, fresh.lines[i].text) << i;
            EXPECT_FLOAT_EQ(reused.lines[i].width, fresh.lines[i].width) << i;
        }
        EXPECT_EQ(reused.size, fresh.size);
        EXPECT_EQ(reused.line_spacing, step.spacing);
        EXPECT_FLOAT_EQ(reused.line_height, fresh.line_height);
    }
    // Runs written over older, longer runs (in the plain chain, where Han text falls back).
    Ref<Font> plain = Font::load("assets/themes/DURALITH.ttf");
    ASSERT_TRUE(plain);
    std::vector<Font::Run> runs = plain->split_runs("英雄 ab 英雄 cd ef");
    const size_t count = plain->split_runs_into("ab 英雄", runs);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(runs[0].text, "ab ");
    EXPECT_EQ(runs[0].font_index, 0);
    EXPECT_EQ(runs[1].text, "英雄");
    EXPECT_GT(runs[1].font_index, 0);
}

TEST(FontTest, BreakRules) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    const float char_w = font->get_string_size("a", 16).x; // Unifont: every Latin letter is the same width
    ASSERT_GT(char_w, 0.0f);
    struct Case {
        const char* name;
        const char* text;
        float width_chars;
        AutowrapMode mode;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no wrap keeps one line", "aaa bbb ccc", 5, AutowrapMode::OFF, {"aaa bbb ccc"}},
        {"no width keeps one line", "aaa bbb ccc", -1, AutowrapMode::WORD, {"aaa bbb ccc"}},
        {"words", "aaa bbb ccc", 7, AutowrapMode::WORD, {"aaa bbb", "ccc"}},
        {"spaces at the break go", "aaa   bbb", 4, AutowrapMode::WORD, {"aaa", "bbb"}},
        {"line breaks are kept", "a\n\nb", 10, AutowrapMode::WORD, {"a", "", "b"}},
        {"word mode lets a long word overflow", "aaaaaaaa bb", 4, AutowrapMode::WORD, {"aaaaaaaa", "bb"}},
        {"smart mode breaks a long word", "aaaaaaaa bb", 4, AutowrapMode::WORD_SMART, {"aaaa", "aaaa", "bb"}},
        {"arbitrary breaks anywhere", "aaa bbb", 2, AutowrapMode::ARBITRARY, {"aa", "a", "bb", "b"}},
        {"too narrow still takes one character", "ab", 0.5f, AutowrapMode::WORD_SMART, {"a", "b"}},
        {"a long word breaks at its soft hyphen, which shows as a hyphen",
         "aaaa\u00ADbbbb cc",
         6,
         AutowrapMode::WORD,
         {"aaaa-", "bbbb", "cc"}},
        {"the soft hyphen nearest the end that fits with its hyphen",
         "aa\u00ADbb\u00ADcc\u00ADdd",
         5,
         AutowrapMode::WORD_SMART,
         {"aa\u00ADbb-", "cc\u00ADdd"}},
        {"a soft hyphen whose hyphen does not fit is no break",
         "aaaa\u00ADbbbb",
         4,
         AutowrapMode::WORD_SMART,
         {"aaaa\u00AD", "bbbb"}},
        {"an unbroken soft hyphen stays in its line", "aa\u00ADbb", 10, AutowrapMode::WORD, {"aa\u00ADbb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float width = c.width_chars > 0 ? c.width_chars * char_w : -1.0f;
        TextLayout l = font->layout(c.text, 16, width, c.mode);
        std::vector<std::string> got;
        for (const auto& line : l.lines)
            got.push_back(line.text);
        EXPECT_EQ(got, c.lines);
    }
    // A soft hyphen is never drawn nor measured.
    EXPECT_EQ(font->get_string_size("aa\u00ADbb", 16).x, font->get_string_size("aabb", 16).x);
    EXPECT_EQ(font->layout("aa\u00ADbb", 16, 10 * char_w, AutowrapMode::WORD).size.x,
              font->get_string_size("aabb", 16).x);
    // CJK breaks between any two characters, without spaces (Unifont Han glyphs are two cells wide).
    TextLayout cjk = font->layout("英雄们守住了前排", 16, 6 * char_w, AutowrapMode::WORD);
    ASSERT_EQ(cjk.lines.size(), 3u);
    EXPECT_EQ(cjk.lines[0].text, "英雄们");
    EXPECT_EQ(cjk.lines[2].text, "前排");
}

TEST(FontTest, SizeChangesMeasurement) {
    Ref<Font> font = Font::load("assets/themes/DURALITH.ttf");
    ASSERT_TRUE(font);
    Vector2 small = font->get_string_size("Rowguard", 5);
    Vector2 big = font->get_string_size("Rowguard", 20);
    EXPECT_GT(small.x, 0);
    EXPECT_GT(big.x, small.x * 3);
    EXPECT_GT(big.y, small.y * 3);
    // Out-of-range sizes are clamped rather than failing.
    EXPECT_EQ(font->get_string_size("Rowguard", 0), font->get_string_size("Rowguard", Font::MIN_SIZE));
    EXPECT_EQ(font->get_string_size("", 16).x, 0.0f);
}

TEST(FontTest, KeptWidthsAreTheWidthsMeasuredAfreshAndStayBounded) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    // Twice as many damage-like lines as the font keeps, at three sizes: kept widths are pushed out
    // and measured again while others are looked up.
    std::vector<std::string> lines;
    for (size_t i = 0; i < 2 * Font::WIDTH_CAPACITY; ++i)
        lines.push_back(std::to_string(i * 37 + 1) + (i % 3 == 0 ? " x2" : ""));
    const int sizes[] = {8, 16, 23};
    std::vector<float> first;
    for (int size : sizes)
        for (const std::string& line : lines)
            first.push_back(font->get_string_size(line, size).x);
    for (int pass = 0; pass < 2; ++pass) {
        size_t at = 0;
        for (int size : sizes)
            for (const std::string& line : lines)
                ASSERT_EQ(font->get_string_size(line, size).x, first[at++]) << line << " at " << size;
    }
    EXPECT_LE(font->cached_widths(), Font::WIDTH_CAPACITY);
    EXPECT_GT(font->cached_widths(), Font::WIDTH_CAPACITY / 2);

    // A font that never measured them measures each line once, as the kept widths say.
    Ref<Font> fresh = make_ref<Font>(font->get_sources());
    size_t at = 0;
    for (int size : sizes)
        for (size_t i = 0; i < lines.size(); ++i, ++at)
            if (i % 61 == 0) {
                EXPECT_EQ(fresh->get_string_size(lines[i], size).x, first[at]) << lines[i];
            }
    EXPECT_GT(first[lines.size() + 1], first[1]); // "38" is wider at 16 than at 8

    // A line too long to keep is measured every time and takes no slot.
    const size_t kept = font->cached_widths();
    const std::string long_line(Font::MAX_CACHED_LINE + 1, '7');
    const float long_width = font->get_string_size(long_line, 16).x;
    EXPECT_EQ(font->get_string_size(long_line, 16).x, long_width);
    EXPECT_EQ(fresh->get_string_size(long_line, 16).x, long_width);
    EXPECT_EQ(font->cached_widths(), kept);
}

TEST(FontTest, RenderedTextMatchesTheLayoutAndShowsInk) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    TextLayout l = font->layout("Hi 英雄\nsecond line", 16, -1, AutowrapMode::OFF, 3);
    Image img = font->render(l, 16, Color(1, 0, 0), 0);
    ASSERT_FALSE(img.is_empty());
    EXPECT_EQ(img.get_width(), int(std::ceil(l.size.x)));
    EXPECT_EQ(img.get_height(), int(std::ceil(l.size.y)));
    int ink = 0;
    bool only_red = true;
    for (int y = 0; y < img.get_height(); ++y)
        for (int x = 0; x < img.get_width(); ++x) {
            Color c = img.get_pixel(x, y);
            if (c.a > 0.5f) {
                ++ink;
                only_red = only_red && c.r > 0.9f && c.g < 0.1f;
            }
        }
    EXPECT_GT(ink, 50);
    EXPECT_TRUE(only_red);
    // An outline grows the picture by its size on each side and adds its colour.
    Image outlined = font->render(l, 16, Color(1, 0, 0), 1, Color(0, 0, 1));
    EXPECT_EQ(outlined.get_width(), img.get_width() + 2);
    bool has_blue = false;
    for (int y = 0; y < outlined.get_height() && !has_blue; ++y)
        for (int x = 0; x < outlined.get_width(); ++x)
            if (outlined.get_pixel(x, y).b > 0.9f && outlined.get_pixel(x, y).a > 0.9f) has_blue = true;
    EXPECT_TRUE(has_blue);
}

// The font chain of the Chinese, Japanese and Korean locales: bitmap strikes in front.
TEST(FontManifestTest, ABitmapFamilyResolvesToItsStrikesInOrder) {
    std::vector<FontSource> sources =
        FontManifest::get_singleton().resolve_sources("assets/themes/LanaPixel.ttf");
    ASSERT_GE(sources.size(), 2u);
    const FontSource& cjk = sources[0];
    ASSERT_TRUE(cjk.is_bitmap());
    std::vector<int> sizes;
    for (const auto& [px, file] : cjk.strikes)
        sizes.push_back(px);
    EXPECT_EQ(sizes, (std::vector<int>{10, 12, 14, 16, 24}));
    // Each size is drawn by the largest strike not above it; below them all, the smallest.
    EXPECT_EQ(cjk.drawn_size(16), 16);
    EXPECT_EQ(cjk.drawn_size(15), 14);
    EXPECT_EQ(cjk.drawn_size(13), 12);
    EXPECT_EQ(cjk.drawn_size(8), 10);
    EXPECT_EQ(cjk.drawn_size(40), 24);
    EXPECT_EQ(cjk.file_for(15), cjk.strikes[2].second);
    EXPECT_FALSE(sources[1].is_bitmap()); // Unifont behind it fills what the strikes lack

    FontManifest m;
    LogCapture log;
    ASSERT_TRUE(m.load_json(
        R"({"families": {"a": [{"bitmap": "No Such Bitmap", "foundry": "Nobody", "glob": "/nonexistent/*.pcf"},
                               "DejaVu Sans"]}})"));
    EXPECT_EQ(m.family_sources("a").size(), 1u);
    EXPECT_TRUE(log.has_warning("No Such Bitmap"));
    for (const char* bad : {R"({"families": {"a": [{"foundry": "Efont"}]}})",
                            R"({"families": {"a": [{"bitmap": "Biwidth", "glob": 3}]}})",
                            R"({"families": {"a": [{"bitmap": ""}]}})"}) {
        SCOPED_TRACE(bad);
        LogCapture refused;
        EXPECT_FALSE(m.load_json(bad));
        EXPECT_TRUE(refused.has_error("Invalid font manifest"));
    }
}

// The strikes' sizes come from the head of each font file instead of fontconfig's query of the whole
// font: for every file of the game's bitmap family the two agree, another family's file is 0, and a
// file that is no PCF font or is cut short is left to the query (nullopt), never guessed.
TEST(FontManifestTest, TheHeadOfABitmapFontFileTellsItsSizeAsTheQueryWould) {
    glob_t found{};
    ASSERT_EQ(::glob("/usr/share/fonts/X11/misc/b[0-9]*.pcf.gz", 0, nullptr, &found), 0);
    std::vector<std::string> files(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    globfree(&found);
    ASSERT_GE(files.size(), 5u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::optional<int> px = FontManifest::pcf_strike_size(file, "Biwidth", "Efont");
        ASSERT_TRUE(px.has_value());
        EXPECT_GT(*px, 0);
        EXPECT_EQ(*px, FontManifest::queried_strike_size(file, "Biwidth", "Efont"));
        EXPECT_EQ(FontManifest::pcf_strike_size(file, "Biwidth", "Nobody"), std::optional<int>(0));
        EXPECT_EQ(FontManifest::pcf_strike_size(file, "Other Family", "Efont"), std::optional<int>(0));
    }

    // The cut fonts go in a folder of this run's own (removed with it): another copy of this test
    // running at once would write its own files under a shared name.
    const TempUserDir folder;
    const std::filesystem::path dir = folder.path();
    std::string whole;
    {
        gzFile in = gzopen(files.front().c_str(), "rb");
        ASSERT_NE(in, nullptr);
        char buffer[4096];
        for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;)
            whole.append(buffer, static_cast<size_t>(n));
        gzclose(in);
    }
    const std::string plain = (dir / "plain.pcf").string();
    std::ofstream(plain, std::ios::binary) << whole;
    EXPECT_EQ(FontManifest::pcf_strike_size(plain, "Biwidth", "Efont"),
              FontManifest::pcf_strike_size(files.front(), "Biwidth", "Efont"));
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"cut_in_the_contents.pcf", whole.substr(0, 20)},
        {"cut_in_the_properties.pcf", whole.substr(0, 300)},
        {"not_a_font.pcf", "hello, this is no font at all"},
        {"empty.pcf", ""},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::string file = (dir / r.name).string();
        std::ofstream(file, std::ios::binary) << r.bytes;
        EXPECT_EQ(FontManifest::pcf_strike_size(file, "Biwidth", "Efont"), std::nullopt);
    }
    EXPECT_EQ(FontManifest::pcf_strike_size((dir / "missing.pcf").string(), "Biwidth", "Efont"),
              std::nullopt);
    const std::string outline = FontManifest::find_installed_font("DejaVu Sans");
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(FontManifest::pcf_strike_size(outline, "DejaVu Sans", ""), std::nullopt);
}

TEST(FontTest, BitmapStrikesDrawEverySizePixelExact) {
    Ref<Font> font = Font::load("assets/themes/unifont-17.0.04.otf");
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->has_bitmap_source());
    const char* text = "冒険を続ける 技能樹 스킬 트리 Play 1,234";
    // Sizes between two strikes measure as the strike below them.
    EXPECT_EQ(font->get_string_size(text, 15), font->get_string_size(text, 14));
    EXPECT_EQ(font->get_height(13), font->get_height(12));
    EXPECT_LT(font->get_string_size(text, 12).x, font->get_string_size(text, 16).x);
    for (int size : {10, 12, 13, 14, 15, 16}) {
        SCOPED_TRACE(size);
        for (char32_t cp : utf8_to_utf32(text))
            if (cp != U' ') {
                EXPECT_EQ(font->find_font_for(cp, size), 0) << "U+" << std::hex << uint32_t(cp);
            }
        // Every pixel is ink or background: no blur from scaling a glyph between pixels.
        Image img = font->render(font->layout(text, size), size, Color(1, 1, 1));
        ASSERT_FALSE(img.is_empty());
        int ink = 0, blurred = 0;
        for (int y = 0; y < img.get_height(); ++y)
            for (int x = 0; x < img.get_width(); ++x) {
                const float a = img.get_pixel(x, y).a;
                if (a > 0.99f) ++ink;
                if (a > 0.01f && a < 0.99f) ++blurred;
            }
        EXPECT_GT(ink, 100);
        EXPECT_EQ(blurred, 0);
    }
    // A bitmap strike has no outlines to stroke; its outline is laid from the glyphs themselves.
    TextLayout l = font->layout("技能", 12);
    Image outlined = font->render(l, 12, Color(1, 0, 0), 1, Color(0, 0, 1));
    EXPECT_EQ(outlined.get_width(), int(std::ceil(l.size.x)) + 2);
    int red = 0, blue = 0;
    for (int y = 0; y < outlined.get_height(); ++y)
        for (int x = 0; x < outlined.get_width(); ++x) {
            const Color c = outlined.get_pixel(x, y);
            if (c.a > 0.99f && c.r > 0.9f) ++red;
            if (c.a > 0.99f && c.b > 0.9f) ++blue;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, red);
}

TEST(FontTest, ChineseAndJapaneseLinesKeepTheirPunctuationRules) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    const float cell = font->get_string_size("英", 16).x; // Unifont: every Han glyph is one wide cell
    struct Case {
        const char* name;
        const char* text;
        int width_cells;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"characters break anywhere", "英雄们守住了前排", 3, {"英雄们", "守住了", "前排"}},
        {"a full stop never starts a line", "英雄们守。住了", 4, {"英雄们", "守。住了"}},
        {"a closing bracket never starts a line", "英雄「守住」了", 5, {"英雄「守", "住」了"}},
        {"an opening bracket never ends a line", "英雄们「守住」", 4, {"英雄们", "「守住」"}},
        {"the long mark stays with its syllable", "スキルツリー", 5, {"スキルツ", "リー"}},
        {"a small tsu stays too", "クレジット", 3, {"クレ", "ジット"}},
        {"Korean breaks at spaces", "모험 계속 하기", 4, {"모험", "계속", "하기"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout l = font->layout(c.text, 16, float(c.width_cells) * cell + 0.5f, AutowrapMode::WORD_SMART);
        std::vector<std::string> got;
        for (const auto& line : l.lines)
            got.push_back(line.text);
        EXPECT_EQ(got, c.lines);
    }
    EXPECT_TRUE(is_no_break_before(U'。'));
    EXPECT_TRUE(is_no_break_before(U'ー'));
    EXPECT_TRUE(is_no_break_after(U'「'));
    EXPECT_FALSE(is_no_break_before(U'英'));
    EXPECT_FALSE(is_no_break_after(U'」'));
}

TEST(TextCacheTest, UnchangedTextIsNotRenderedAgain) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    TextCache cache(3);
    TextCache::Params p;
    int64_t renders = font->get_render_count();
    const TextCache::Entry& first = cache.get(font, "Wave 3", p);
    ASSERT_TRUE(first.texture);
    ImageTexture* texture = first.texture.get();
    EXPECT_EQ(cache.get(font, "Wave 3", p).texture.get(), texture);
    EXPECT_EQ(font->get_render_count(), renders + 1);
    EXPECT_EQ(cache.get_hits(), 1);

    // Every part of the key makes a new rendering.
    struct Change {
        const char* name;
        void (*apply)(TextCache::Params&);
    };
    const Change changes[] = {
        {"size", [](TextCache::Params& q) { q.size = 20; }},
        {"colour", [](TextCache::Params& q) { q.color = Color(1, 0, 0); }},
        {"outline", [](TextCache::Params& q) { q.outline_size = 1; }},
        {"wrap", [](TextCache::Params& q) { q.wrap_width = 30; }},
        {"align", [](TextCache::Params& q) { q.align = HorizontalAlignment::RIGHT; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        TextCache fresh(8);
        TextCache::Params q;
        fresh.get(font, "Wave 3", q);
        c.apply(q);
        fresh.get(font, "Wave 3", q);
        EXPECT_EQ(fresh.get_misses(), 2);
        EXPECT_EQ(fresh.size(), 2u);
    }
}

TEST(TextCacheTest, LeastRecentlyUsedIsEvicted) {
    Ref<Font> font = Font::load("assets/themes/alagard.ttf");
    ASSERT_TRUE(font);
    TextCache cache(2);
    TextCache::Params p;
    cache.get(font, "a", p);
    cache.get(font, "b", p);
    cache.get(font, "a", p); // a is now the most recent
    cache.get(font, "c", p); // evicts b
    EXPECT_EQ(cache.size(), 2u);
    int64_t misses = cache.get_misses();
    cache.get(font, "a", p);
    EXPECT_EQ(cache.get_misses(), misses);
    cache.get(font, "b", p);
    EXPECT_EQ(cache.get_misses(), misses + 1);
    // Empty text and a null font give an empty entry, not a crash.
    EXPECT_FALSE(cache.get(font, "", p).texture);
    EXPECT_FALSE(cache.get(Ref<Font>(), "x", p).texture);
}

TEST(Utf8Test, DecodesAndRejectsBadBytes) {
    EXPECT_EQ(utf8_to_utf32("aé英😀"), U"aé英😀");
    EXPECT_EQ(utf8_to_utf32("\xC3"), U"\uFFFD");                       // cut short
    EXPECT_EQ(utf8_to_utf32("\xC0\xAF"), U"\uFFFD\uFFFD");             // overlong
    EXPECT_EQ(utf8_to_utf32("\xED\xA0\x80x"), U"\uFFFD\uFFFD\uFFFDx"); // surrogate
    std::string back;
    for (char32_t c : std::u32string(U"aé英😀"))
        append_utf8(back, c);
    EXPECT_EQ(back, "aé英😀");
}
