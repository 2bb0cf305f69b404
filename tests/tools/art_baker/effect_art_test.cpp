// The drawing scripts of the battle effects and status icons.
#include <gtest/gtest.h>

#include "build_config.h"

#include <string>

#include "tools/art_baker/effect_art.h"
#include "tools/art_baker/palette.h"

namespace {

// Uses EXPECT_TRUE because a fatal assertion returns without a value and so does not compile in a
// function that returns a palette. A parse failure is recorded and the palette is returned all the
// same.
art::Palette palette() {
    art::Palette p;
    std::string error;
    EXPECT_TRUE(p.parse("k #000000 outline\nr #ff0000 red\nb #0000ff blue\n", error)) << error;
    return p;
}

TEST(EffectArt, FramesLieSideBySideAndEachCommandPaintsItsFrame) {
    art::EffectArt art;
    std::string error;
    // The numbers after the file name are frame width, frame height and frame count, so two 4 x 4
    // frames make a canvas of 8 x 4. Coordinates count from the corner of the chosen cell: dot 1 2
    // in frame 1 lands on (4 + 1, 2).
    ASSERT_TRUE(art.parse("image a.png 4 4 2\ncell 0\nrect 0 0 4 4 r\ncell 1\ndot 1 2 b\n", palette(), error))
        << error;
    ASSERT_EQ(art.images().size(), 1u);
    const art::PixelCanvas& c = art.images()[0].canvas;
    EXPECT_EQ(c.width(), 8);
    EXPECT_EQ(c.height(), 4);
    // The canvas stores palette indices, with 0 where nothing was drawn. Each call of palette()
    // parses the same text, so these indices match the ones the script was drawn with.
    const int red = palette().index_of('r');
    const int blue = palette().index_of('b');
    EXPECT_EQ(c.get(3, 3), red);
    EXPECT_EQ(c.get(5, 2), blue);
    EXPECT_EQ(c.get(4, 0), 0) << "frame 1 holds only its dot";
}

TEST(EffectArt, AtlasCellsDrawingsAndMirrors) {
    art::EffectArt art;
    std::string error;
    // A 3 x 2 grid of 4 x 4 cells; a drawing used in two cells, mirrored in the second.
    ASSERT_TRUE(art.parse("define flag\nrect 0 0 1 4 r\ndot 1 0 b\nend\n"
                          "atlas t.png 4 4 3 2\ntile 2 1\nuse flag\ntile 0 1\nuse flag\nmirror\n",
                          palette(), error))
        << error;
    ASSERT_EQ(art.images().size(), 1u);
    const art::PixelCanvas& c = art.images()[0].canvas;
    EXPECT_EQ(c.width(), 12);
    EXPECT_EQ(c.height(), 8);
    const int red = palette().index_of('r');
    const int blue = palette().index_of('b');
    EXPECT_EQ(c.get(8, 4), red); // cell (2, 1) starts at (8, 4)
    EXPECT_EQ(c.get(9, 4), blue);
    // Mirroring a cell 4 pixels wide moves x to 3 - x: the bar goes from 0 to 3 and the dot from 1
    // to 2. Row 1 starts at y = 4, so y = 7 is the foot of the bar.
    EXPECT_EQ(c.get(3, 7), red); // cell (0, 1), mirrored
    EXPECT_EQ(c.get(2, 4), blue);
    EXPECT_EQ(c.get(0, 4), 0);
    EXPECT_EQ(c.get(0, 0), 0) << "the drawing itself draws nothing where it is defined";
}

TEST(EffectArt, BadLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"disc 1 1 1 r\n", "1: drawing before"},
        {"image a.png 4 4\nzigzag 1 2\n", "2: unknown command"},
        {"image a.png 4 4\nrect 0 0 2 2 x\n", "2: \"x\" is not a palette colour"},
        {"image a.png 4 4\nrect 0 0 2 r\n", "2: \"rect\" takes 4 numbers"},
        {"image a.png 4 4 2\ncell 2\n", "2: no such frame"},
        {"image a.png 0 4\n", "1: bad image size"},
        {"atlas a.png 4 4 2\n", "1: \"atlas\" takes"},
        {"atlas a.png 4 4 2 2\ntile 2 0\n", "2: no such tile"},
        {"image a.png 4 4\nuse hat\n", "2: no drawing called \"hat\""},
        {"define hat\ndot 1 1 r\n", "1: \"define hat\" has no \"end\""},
        {"define hat\nzigzag\nend\nimage a.png 4 4\nuse hat\n", "5: in \"hat\", line 2: unknown command"},
        {"define hat\ncell 0\nend\nimage a.png 4 4\nuse hat\n", "5: a drawing cannot change"},
        {"end\n", "1: \"end\" without"},
    };
    for (const Case& c : cases) {
        art::EffectArt art;
        std::string error;
        EXPECT_FALSE(art.parse(c.text, palette(), error)) << c.text;
        // The error must begin with the expected text, so the line number cannot match by chance
        // further on.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(EffectArt, TheGameScriptsDrawEveryStatusIconAndEffect) {
    const std::string dir = std::string(ROWGUARD_SOURCE_DIR) + "/tools/art_baker";
    art::Palette p;
    std::string error, text;
    {
        FILE* f = std::fopen((dir + "/palette.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        // The last block may be short and the buffer has no terminator, so the loop above appends
        // exactly the n bytes read and stops when fread returns 0.
        std::fclose(f);
    }
    ASSERT_TRUE(p.parse(text, error)) << error;
    art::EffectArt art;
    ASSERT_TRUE(art.load_folder(dir + "/effects", p, error)) << error;
    int icons = 0;
    for (const art::EffectArt::Image& image : art.images()) {
        EXPECT_FALSE(image.canvas.is_blank()) << image.path;
        if (image.path.rfind("assets/status_icons/", 0) == 0) {
            ++icons;
            EXPECT_EQ(image.frame_width, 16) << image.path;
            EXPECT_EQ(image.frame_height, 16) << image.path;
        }
    }
    // The count is exact, 51, so an icon added to the scripts needs a change here too.
    EXPECT_EQ(icons, 48 + 3) << "47 icons, the default and the three counters";
}

} // namespace
