/*
 * Checks the art baker from its text sources to the PNG strips and JSON manifests it writes. The
 * BakedArt tests share one bake of the real sources, made once for the suite and read back from
 * its temporary folder, so no test may change that folder. The ArtBakerSources tests load a small
 * folder of their own, either whole or with one file replaced or removed. The TemplateBrush test
 * uses no files and counts pixels straight on a canvas.
 */
#include <gtest/gtest.h>

#include "build_config.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tools/art_baker/art_baker.h"
#include "tools/art_baker/template_brush.h"

namespace fs = std::filesystem;

namespace {

const std::string SOURCE_DIR = std::string(ROWGUARD_SOURCE_DIR) + "/tools/art_baker";

// Owns a fresh directory for as long as the object lives and deletes it with all its content at
// the end. Anything read from it, such as a baked strip, has to be read before the object goes out
// of scope.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "rowguard-art-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets the writable buffer
        // of pattern. path_ is set only on success and stays empty otherwise.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports a failed removal in ec instead of throwing,
        // since an exception leaving a destructor would end the whole test program.
        fs::remove_all(path_, ec);
    }
    // A copy would hold the same path, and whichever object died first would delete the directory
    // under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Binary mode keeps the bytes exactly as stored, which the comparison of PNG files between two
// bakes relies on. A file that cannot be opened comes back as an empty string.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces whatever the file held before, which is how a fixture swaps a good palette for a broken
// one. The folder must exist already, because the stream creates the file but no directories.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Cuts the last four characters and appends the manifest suffix, so "assets/test/alpha.png"
// contributes "assets/test/alpha". The argument has to end in ".png", as nothing here checks it.
std::string manifest_of(const std::string& png) {
    return png.substr(0, png.size() - 4) + art::ArtBaker::MANIFEST_SUFFIX;
}

// Separates strips that show a piece or an evolved form from those that show a whole class, so
// that icons are compared between classes only. A name counts by its ending, as in
// "alpha_head.png", or by lying in a "combined" folder, whatever its ending.
bool is_part_or_synergy(const std::string& path) {
    for (const char* suffix : {"_head.png", "_arms.png", "_body.png", "_synergy.png"}) {
        const std::string s = suffix;
        if (path.size() > s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0) {
            return true;
        }
    }
    return path.find("/combined/") != std::string::npos;
}

// One bake of the real sources, shared by the tests that only look at its output.
class BakedArt : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The outcome is only stored here, and SetUp
    // turns it into a failure of each test.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        baker_ = new art::ArtBaker();
        std::string error;
        // The bake runs only after a successful load, so a message left by load is not overwritten
        // by a later step.
        loaded_ = baker_->load(SOURCE_DIR, error) && baker_->bake(dir_->path(), error);
        error_ = new std::string(error);
    }
    // Runs after the last test of the suite. Deleting dir_ is what removes the baked files from
    // disk.
    static void TearDownTestSuite() {
        delete baker_;
        delete dir_;
        delete error_;
    }
    // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on to
    // look at files of a bake that failed.
    void SetUp() override { ASSERT_TRUE(loaded_) << *error_; }

    // The paths from written() are relative to the output folder, and this turns them into paths
    // that can be opened.
    static fs::path out(const std::string& relative) { return fs::path(dir_->path()) / relative; }

    // googletest makes a new fixture object for each test, so whatever the tests share has to be
    // static. Pointers let the suite's set-up and tear-down decide when the folder and the baker
    // are created and destroyed.
    static TempDir* dir_;
    static art::ArtBaker* baker_;
    static bool loaded_;
    static std::string* error_;
};

TempDir* BakedArt::dir_ = nullptr;
art::ArtBaker* BakedArt::baker_ = nullptr;
bool BakedArt::loaded_ = false;
std::string* BakedArt::error_ = nullptr;

TEST_F(BakedArt, SecondBakeGivesByteIdenticalFiles) {
    // a second baker over a copy of two sheets (the humanoid and the creature painters, the part and
    // synergy strips) must write the very same bytes as the first
    TempDir sources;
    // Palette and parts are the same files the shared bake used. With only two sheets beside them
    // this bake writes fewer strips, so the comparison runs over its list and not over the shared
    // one.
    for (const char* file : {"palette.txt", "parts.txt", "heroes.txt", "final_boss.txt"}) {
        fs::copy_file(SOURCE_DIR + "/" + file, fs::path(sources.path()) / file);
    }
    TempDir second;
    art::ArtBaker again;
    std::string error;
    ASSERT_TRUE(again.load(sources.path(), error) && again.bake(second.path(), error)) << error;
    // Without a lower bound, a bake that wrote nothing would pass, since the loop below would have
    // nothing to compare.
    ASSERT_GT(again.written().size(), 200u);
    for (const std::string& relative : again.written()) {
        // Checked before the contents, so that a strip the shared bake does not list is reported
        // as such and not as a difference in bytes.
        ASSERT_NE(std::find(baker_->written().begin(), baker_->written().end(), relative),
                  baker_->written().end())
            << relative;
        EXPECT_EQ(read_text(out(relative)), read_text(fs::path(second.path()) / relative)) << relative;
        EXPECT_EQ(read_text(out(manifest_of(relative))),
                  read_text(fs::path(second.path()) / manifest_of(relative)))
            << relative;
    }
}

TEST_F(BakedArt, EveryTextureNamedByARecordExists) {
    const std::vector<std::string> missing = baker_->missing_textures(ROWGUARD_DATA_DIR);
    // The message, and with it missing.front(), is evaluated only when the expectation fails,
    // which is when the list has at least one entry.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
    for (const std::string& relative : baker_->written()) {
        EXPECT_TRUE(fs::is_regular_file(out(relative))) << relative;
    }
    // the names the unit code asks for by path
    for (const char* path :
         {"assets/sprites/monsters/mini_vezeveradu.png", "assets/sprites/bosses/final_boss.png",
          "assets/sprites/heroes/combined/default_body.png",
          "assets/sprites/heroes/combined/default_arms.png",
          "assets/sprites/heroes/combined/default_head.png"}) {
        EXPECT_TRUE(fs::is_regular_file(out(path))) << path;
    }
}

// Three records go in and two reports come out. The rat's strip is part of the shared bake, so it
// must not be listed. The reports are expected with broken.json ahead of the ghost, although the
// ghost's record is written first.
TEST_F(BakedArt, MissingTexturesNamesRecordsWithoutStrips) {
    TempDir data;
    fs::create_directories(fs::path(data.path()) / "resources/mobs/test");
    write_text(fs::path(data.path()) / "resources/mobs/test/ghost_of_nothing.json",
               R"({"char_texture": "assets/sprites/monsters/ghost_of_nothing.png", "syn_texture": ""})");
    // A record that cannot be parsed has to be reported like a missing strip. If it were skipped,
    // the textures it names would go unchecked.
    write_text(fs::path(data.path()) / "resources/mobs/test/broken.json", "{ not json");
    write_text(fs::path(data.path()) / "resources/mobs/test/rat.json",
               R"({"char_texture": "assets/sprites/monsters/giant_rat.png"})");
    const std::vector<std::string> missing = baker_->missing_textures(data.path());
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_NE(missing[0].find("broken.json: not a JSON object"), std::string::npos) << missing[0];
    EXPECT_NE(missing[1].find("ghost_of_nothing.png"), std::string::npos) << missing[1];
}

// Frames are square and lie in one row, so a strip's height is its frame size and its width must
// be a whole multiple of that.
TEST_F(BakedArt, StripsHaveTheDocumentedFrameSizes) {
    const std::map<std::string, int> frame_size = {{"assets/characters/heroes/", 32},
                                                   {"assets/sprites/heroes/combined/", 32},
                                                   {"assets/sprites/monsters/", 32},
                                                   {"assets/sprites/bosses/", 48}};
    for (const std::string& relative : baker_->written()) {
        const engine::Image image = engine::Image::load_from_file(out(relative).string());
        ASSERT_FALSE(image.is_empty()) << relative;
        int expected = 0;
        // rfind with position 0 asks whether the path starts with the prefix. No prefix in the
        // table is the beginning of another, so at most one matches and the order of the map does
        // not matter. A strip in a folder not listed keeps 0 and fails below.
        for (const auto& [prefix, size] : frame_size) {
            if (relative.rfind(prefix, 0) == 0) {
                expected = size;
            }
        }
        // The final boss lies in the bosses folder and has just been given 48, so this exception
        // has to come after the loop.
        if (relative == "assets/sprites/bosses/final_boss.png") {
            expected = 64;
        }
        ASSERT_NE(expected, 0) << relative << " lies in no known folder";
        EXPECT_EQ(image.get_height(), expected) << relative;
        EXPECT_EQ(image.get_width() % expected, 0) << relative;
        // At least twenty frames are required: a strip with 32 pixel frames must be 640 pixels
        // wide or more, one with 48 pixel frames 960.
        EXPECT_GE(image.get_width() / expected, 20) << relative;
    }
}

TEST_F(BakedArt, ManifestsParseAndFitTheirStrips) {
    const std::vector<std::string> hero_needs = {
        "idle",        "flying_idle", "ability", "ultimate", "death", "walk_in",        "run_in",  "fly_in",
        "slow_fly_in", "summon",      "run_out", "relax",    "cheer", "ascended_cheer", "run_away"};
    const std::vector<std::string> mob_needs = {"idle",   "flying_idle", "ability",  "ultimate", "death",
                                                "run_in", "jump_in",     "run_away", "melt"};
    const std::vector<std::string> boss_needs = {"boss_idle", "boss_fall", "boss_die"};
    const std::vector<std::string> final_needs = {
        "final_boss_ability",     "final_boss_intro",       "final_boss_vanish",      "final_boss_death",
        "first_phase_transition", "third_phase_transition", "vezeveradu_leave_battle"};
    for (const std::string& relative : baker_->written()) {
        const std::string text = read_text(out(manifest_of(relative)));
        // The last argument turns exceptions off. Text that does not parse gives a discarded
        // value, which is not an object, so the next line fails with the strip's name instead of
        // an exception ending the test.
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(json.is_object()) << relative;
        const engine::Image image = engine::Image::load_from_file(out(relative).string());
        // A missing key reads as 0, which cannot match the height of a strip that loaded.
        const int size = json.value("frame_size", 0);
        const int count = json.value("frame_count", 0);
        ASSERT_EQ(size, image.get_height()) << relative;
        ASSERT_EQ(count * size, image.get_width()) << relative;
        const nlohmann::json& anims = json["animations"];
        ASSERT_TRUE(anims.is_object()) << relative;
        for (const auto& [name, a] : anims.items()) {
            // The fallback values lie outside what is accepted below, so a missing key fails
            // instead of passing unseen: -1 is under the lowest first frame, 0 under the lowest
            // count, and -2 is neither -1 nor a frame of the animation.
            const int first = a.value("first", -1);
            const int n = a.value("count", 0);
            const int hit = a.value("hit_frame", -2);
            EXPECT_GE(first, 0) << relative << " " << name;
            EXPECT_GE(n, 1) << relative << " " << name;
            // An animation is a run of neighbouring frames. One with first 4 and count 3 covers
            // frames 4 to 6 and needs a strip of at least 7 frames.
            EXPECT_LE(first + n, count) << relative << " " << name;
            // The hit frame is bounded by the animation's own length and not by the strip's, so
            // with a count of 5 it may be 0 to 4. The value -1 is accepted here, but not for the
            // timed animations further down.
            EXPECT_TRUE(hit == -1 || (hit >= 0 && hit < n)) << relative << " " << name;
            EXPECT_GT(a.value("fps", 0), 0) << relative << " " << name;
        }
        // The needs follow from the folder. Hero parts and synergy strips share the heroes prefix
        // and must have the full hero list. Strips in neither folder, the combined hero parts
        // among them, are held to the mob list. A boss needs the boss names on top of the mob
        // list, and the final boss adds its own to both.
        const bool hero = relative.rfind("assets/characters/heroes/", 0) == 0;
        const bool boss = relative.rfind("assets/sprites/bosses/", 0) == 0;
        std::vector<std::string> needs = hero ? hero_needs : mob_needs;
        if (boss) {
            needs.insert(needs.end(), boss_needs.begin(), boss_needs.end());
        }
        if (relative == "assets/sprites/bosses/final_boss.png") {
            needs.insert(needs.end(), final_needs.begin(), final_needs.end());
        }
        for (const std::string& name : needs) {
            EXPECT_TRUE(anims.contains(name)) << relative << " lacks " << name;
        }
        // The combined hero strips are held only to the name list above, and the stricter limits
        // on frames and timing apply to the others.
        if (!relative.empty() && relative.find("/combined/") == std::string::npos) {
            // frame 4 is what an endangered hero shows, so the idle run must end right before it
            EXPECT_EQ(anims["in_danger"].value("first", -1), 4) << relative;
            // These two must have a real hit frame: the fallback and the accepted -1 above both
            // fail the check for at least 0.
            for (const char* timed : {"ability", "ultimate"}) {
                const int n = anims[timed].value("count", 0);
                EXPECT_TRUE(n >= 4 && n <= 6) << relative << " " << timed;
                EXPECT_GE(anims[timed].value("hit_frame", -1), 0) << relative << " " << timed;
            }
            const int idle = anims["idle"].value("count", 0);
            EXPECT_TRUE(idle >= 2 && idle <= 4) << relative;
        }
    }
}

// The first frame of every class strip, as raw RGBA.
std::vector<uint8_t> icon_of(const engine::Image& strip) {
    // Frames are square, so the height serves as the width too, and the region at the origin is
    // frame 0. The copied bytes can be compared or used as a key without keeping the strip.
    const int size = strip.get_height();
    return strip.get_region(engine::Rect2i(0, 0, size, size)).get_data();
}

TEST_F(BakedArt, NoTwoClassesShareAnIconAndEveryFormDiffers) {
    std::map<std::string, std::string> seen; // the icon's bytes as the key
    for (const std::string& relative : baker_->written()) {
        if (is_part_or_synergy(relative)) {
            continue;
        }
        const engine::Image strip = engine::Image::load_from_file(out(relative).string());
        const std::vector<uint8_t> icon = icon_of(strip);
        // emplace leaves an existing entry untouched and returns it, so on a clash it->second is
        // the strip seen first and the message can name both.
        auto [it, fresh] = seen.emplace(std::string(icon.begin(), icon.end()), relative);
        EXPECT_TRUE(fresh) << relative << " has the same icon as " << it->second;
        if (relative.rfind("assets/characters/heroes/", 0) == 0) {
            // Parts and synergy strips were skipped above, so relative is a hero's base strip here
            // and swapping its ending gives the evolved one. If the recolouring changed nothing in
            // the first frame, the two icons would be equal and the test fails.
            const std::string synergy = relative.substr(0, relative.size() - 4) + "_synergy.png";
            const engine::Image evolved = engine::Image::load_from_file(out(synergy).string());
            EXPECT_NE(icon_of(evolved), icon) << synergy << " looks like its base form";
        }
    }
    // The map grows by one for each distinct icon, so at least 43 + 115 + 41 = 199 different ones
    // are needed. This also fails when the bake holds too few classes to make the comparison worth
    // anything.
    EXPECT_GE(seen.size(), 43u + 115u + 41u);
}

TEST_F(BakedArt, HeroPartsAreStripsOfTheClassStripsSizeAndLayerIntoTheFigure) {
    for (const std::string& relative : baker_->written()) {
        if (relative.rfind("assets/characters/heroes/", 0) != 0 || is_part_or_synergy(relative)) {
            continue;
        }
        const engine::Image figure = engine::Image::load_from_file(out(relative).string());
        const std::string stem = relative.substr(0, relative.size() - 4);
        engine::Image layered;
        // The order is bottom to top: the arms are blended over the body and the head over both.
        // Another order could hide different pixels.
        for (const char* part : {"_body.png", "_arms.png", "_head.png"}) {
            const engine::Image image = engine::Image::load_from_file(out(stem + part).string());
            // Equal sizes put each frame of a part over the same frame of the figure, which the
            // blending at offset (0, 0) takes for granted.
            ASSERT_EQ(image.get_size(), figure.get_size()) << stem << part;
            // The first part is taken as it is, because there is no image yet to blend it onto.
            if (layered.is_empty()) {
                layered = image;
            } else {
                layered.blend_rect(image, engine::Rect2i(0, 0, image.get_width(), image.get_height()),
                                   {0, 0});
            }
        }
        // in the icon frame, every opaque pixel of the layered parts is opaque in the figure too, and
        // the two cover nearly the same area (the parts only add their own outlines)
        const int size = figure.get_height();
        int figure_count = 0;
        int outside = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // The lowest byte is tested as the alpha value, and anything above 0 counts as
                // covered, so a half transparent pixel counts like a solid one.
                const bool f = (figure.get_pixel_rgba32(x, y) & 0xFFu) != 0;
                const bool l = (layered.get_pixel_rgba32(x, y) & 0xFFu) != 0;
                figure_count += f ? 1 : 0;
                outside += (l && !f) ? 1 : 0;
            }
        }
        EXPECT_GT(figure_count, 60) << relative;
        // The parts may spill over the figure by less than a quarter of its area, in whole
        // numbers: a figure of 200 pixels allows at most 49 outside. The floor of more than 60
        // pixels above keeps a nearly blank figure from being judged at all.
        EXPECT_LT(outside, figure_count / 4) << relative;
    }
}

TEST_F(BakedArt, ContactSheetShowsEveryClass) {
    TempDir dir;
    const std::string path = dir.path() + "/sheet.png";
    std::string error;
    ASSERT_TRUE(baker_->write_contact_sheet(path, error)) << error;
    const engine::Image sheet = engine::Image::load_from_file(path);
    // The size check that follows looks at the total area only and leaves the layout free. Its sum
    // is 202 * 4624 + 40 * 10000 = 1,334,048 pixels, so adding classes never breaks it, while
    // losing many does.
    ASSERT_FALSE(sheet.is_empty());
    // heroes, their synergy forms, mobs, bosses and the final boss at twice their size
    EXPECT_GE(static_cast<int64_t>(sheet.get_width()) * sheet.get_height(),
              int64_t{(43 * 2 + 116) * 68 * 68 + 40 * 100 * 100});
}

// A small source folder: the real palette and parts and one tiny sheet, which a case then breaks.
class SourceFixture {
public:
    // The shared files are copied, so a case can overwrite its palette or parts without touching
    // the real sources.
    SourceFixture() {
        fs::copy_file(SOURCE_DIR + "/palette.txt", fs::path(dir_.path()) / "palette.txt");
        fs::copy_file(SOURCE_DIR + "/parts.txt", fs::path(dir_.path()) / "parts.txt");
        write("tiny.txt", SHEET);
    }
    // An existing name is replaced and a new one is added beside the others. The method can be
    // const because it changes the disk and not the object.
    void write(const std::string& name, const std::string& text) const {
        write_text(fs::path(dir_.path()) / name, text);
    }
    const std::string& path() const { return dir_.path(); }

    // Its frames line gives 2 + 1 + 5 = 8 frames. The 3 that ends the ability line is the hit
    // frame for the whole sheet, which beta overrides with hit.ability=1. The failure cases below
    // search this text for exact fragments such as "once 3" or "c1=r", so rewording a line here
    // means changing them as well.
    static constexpr const char* SHEET =
        "sheet tiny\n"
        "size 32\n"
        "dir assets/test\n"
        "kind hero\n"
        "frames idle:2 hurt:1 ability:5\n"
        "anim idle idle 6 loop\n"
        "anim ability ability 12 once 3\n"
        "class alpha body=broad head=helm_nasal prop=sword c1=r c2=g c3=y\n"
        "class beta body=slim head=hood prop=wand c1=b c2=B c3=c hit.ability=1 "
        "syn=c1:p\n";

private:
    TempDir dir_;
};

TEST(ArtBakerSources, ClassHitFrameOverridesTheSheetsAndPartsAreWritten) {
    SourceFixture fixture;
    art::ArtBaker baker;
    TempDir out;
    std::string error;
    ASSERT_TRUE(baker.load(fixture.path(), error)) << error;
    ASSERT_TRUE(baker.bake(out.path(), error)) << error;
    const std::vector<std::string> expected = {
        "assets/test/alpha.png",       "assets/test/alpha_head.png",    "assets/test/alpha_arms.png",
        "assets/test/alpha_body.png",  "assets/test/alpha_synergy.png", "assets/test/beta.png",
        "assets/test/beta_head.png",   "assets/test/beta_arms.png",     "assets/test/beta_body.png",
        "assets/test/beta_synergy.png"};
    // The order is part of the expectation: classes as listed in the sheet, and for each the full
    // strip, head, arms, body and synergy. alpha has no syn entry and still gets a synergy strip.
    EXPECT_EQ(baker.written(), expected);
    const auto hit_of = [&](const std::string& name) {
        const nlohmann::json json = nlohmann::json::parse(read_text(fs::path(out.path()) / name));
        return json["animations"]["ability"]["hit_frame"].get<int>();
    };
    // alpha names no hit frame and takes the sheet's 3, while beta's own 1 wins over it.
    EXPECT_EQ(hit_of("assets/test/alpha.anim.json"), 3);
    EXPECT_EQ(hit_of("assets/test/beta.anim.json"), 1);
    const engine::Image strip = engine::Image::load_from_file(out.path() + "/assets/test/alpha.png");
    // All eight frames are in the strip, the hurt frame included, although no anim line uses it.
    EXPECT_EQ(strip.get_width(), 8 * 32);
    EXPECT_EQ(strip.get_height(), 32);
}

TEST(ArtBakerSources, BadSourcesFailWithAClearMessage) {
    const std::string sheet = SourceFixture::SHEET;
    // A case replaces one file of a folder that otherwise loads, so the refusal can only come from
    // that change.
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        const char* message;
    };
    // Changes the first occurrence only. The fragment has to be present, because a failed find
    // passes npos to replace, which throws std::out_of_range.
    const auto replace = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The limits are tested close by: ability has five frames, so "once 5" is the first hit frame
    // past the last valid one, 4.
    const std::vector<Case> cases = {
        {"bad hex", "palette.txt", "k #1a1420 outline\nr #12345z red\n", "bad colour #12345z"},
        {"key twice", "palette.txt", "k #1a1420 outline\nr #ff0000\nr #00ff00\n", "used twice"},
        {"no outline", "palette.txt", "r #ff0000\n", "no outline colour"},
        {"grid colour", "parts.txt", "head odd\n..Q..\nend\n", "not a palette key"},
        {"unclosed part", "parts.txt", "prop stick 0 0\nn\n", "has no \"end\""},
        {"unknown segment", "tiny.txt", replace(sheet, "anim idle idle", "anim idle dance"),
         "no frame segment"},
        {"hit outside", "tiny.txt", replace(sheet, "once 3", "once 5"), "lies outside"},
        {"class hit outside", "tiny.txt", replace(sheet, "hit.ability=1", "hit.ability=7"), "lies outside"},
        {"unknown colour", "tiny.txt", replace(sheet, "c1=r", "c1=Q"), "is not a palette key"},
        {"unknown prop", "tiny.txt", replace(sheet, "prop=sword", "prop=banana"), "not in the part library"},
        {"unknown body", "tiny.txt", replace(sheet, "body=slim", "body=cloud"), "unknown body"},
        {"bad recolour", "tiny.txt", replace(sheet, "syn=c1:p", "syn=c9:p"), "bad synergy recolour"},
        {"missing colour", "tiny.txt", replace(sheet, " c3=y", ""), "missing colour c3"},
        {"class twice", "tiny.txt", sheet + "class alpha body=slim c1=r c2=g c3=y\n", "listed twice"},
        {"unknown line", "tiny.txt", sheet + "colour red\n", "unknown line"},
    };
    for (const Case& c : cases) {
        // A new folder and a new baker for each case keep one broken file from affecting the next.
        SourceFixture fixture;
        fixture.write(c.file, c.text);
        art::ArtBaker baker;
        std::string error;
        EXPECT_FALSE(baker.load(fixture.path(), error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ArtBakerSources, AFolderWithoutSheetsOrPaletteIsRefused) {
    TempDir empty;
    art::ArtBaker baker;
    std::string error;
    EXPECT_FALSE(baker.load(empty.path(), error));
    // The empty folder lacks the sheets as well, yet the message has to name the palette.
    EXPECT_NE(error.find("palette.txt"), std::string::npos) << error;

    SourceFixture fixture;
    fs::remove(fs::path(fixture.path()) / "tiny.txt");
    // The baker and the error string are used again after a refused load, so the second message
    // must replace the first.
    EXPECT_FALSE(baker.load(fixture.path(), error));
    EXPECT_NE(error.find("no sprite sheet sources"), std::string::npos) << error;
}

TEST(TemplateBrush, ADotKeepsAtLeastOnePixelAtEveryFigureScale) {
    struct Case {
        int frame;
        float figure_scale;
        int min_pixels;
        int max_pixels;
    };
    // A full-size figure gets exactly its one pixel; smaller ones (small builds, size < 1) must not
    // lose it; a larger frame gets a block.
    const Case cases[] = {
        {32, 1.0f, 1, 1}, {32, 0.78f, 1, 1}, {32, 0.7f * 0.78f, 1, 1}, {32, 0.4f, 1, 1}, {48, 1.0f, 1, 4}};
    // The third scale is 0.7 * 0.78 = 0.546. A 48 pixel frame is one and a half times as wide as
    // the 32 pixel one, where a dot is a single pixel, so there it may grow to 2 x 2 = 4 pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " x " << c.figure_scale);
        // The offsets move the dot off the pixel grid, so that a small scale cannot pass merely
        // because one position happens to round well.
        for (float offset : {0.0f, 0.25f, 0.5f}) {
            // A blank canvas for each offset makes the count below belong to a single dot.
            art::PixelCanvas canvas(c.frame, c.frame);
            art::TemplateBrush brush(canvas, c.figure_scale, 0.0f, 0.0f);
            brush.dot(17.0f + offset, 8.0f, 7);
            int painted = 0;
            for (int y = 0; y < c.frame; ++y) {
                for (int x = 0; x < c.frame; ++x) {
                    painted += canvas.get(x, y) == 7 ? 1 : 0;
                }
            }
            EXPECT_GE(painted, c.min_pixels) << "offset " << offset;
            EXPECT_LE(painted, c.max_pixels) << "offset " << offset;
        }
    }
    // At full size the dot is the template pixel itself.
    art::PixelCanvas canvas(32, 32);
    // The brush is a temporary, and what it painted stays on the canvas it was given.
    art::TemplateBrush(canvas, 1.0f, 0.0f, 0.0f).dot(17.0f, 8.0f, 7);
    EXPECT_EQ(canvas.get(17, 8), 7);
}

} // namespace
