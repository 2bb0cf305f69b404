// The line-up of heroes and enemies, run headless and judged from the captured frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "common/record_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene_registry.h"
#include "engine/testing/harness.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/screens/lineup_showcase.h"

namespace {

using engine::Image;
using engine::testing::Harness;
using game::LineupShowcase;

// Serves two purposes: SetUp lets the scene run this long before anything is read, and the
// animation test waits this long between two readings of a sprite's frame index. A wait that lasts
// a whole number of a strip's loops would land on the same index and look like a still frame.
constexpr int SETTLE_FRAMES = 30;
// A figure covers at least this share of its frame (a 32-pixel frame: about 100 pixels).
constexpr double MIN_FIGURE_SHARE = 0.10;
// Two figures differ in at least this many pixels of their frames.
constexpr int MIN_DIFFERENT_PIXELS = 60;
// Two heroes' outlines (figure against ground) differ in at least this many pixels.
constexpr int MIN_DIFFERENT_SILHOUETTE = 20;
// Pixels of its class colour a hero shows.
constexpr int MIN_CLASS_COLOUR_PIXELS = 24;

// A rectangle in whole pixels whose right and bottom edges are excluded, so widths are plain
// differences and loops run with `<`. An x range of [10, 42) is 32 pixels wide and ends at pixel
// 41.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // [x0, x1) x [y0, y1)
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    // Strict comparisons on both axes let boxes share an edge without overlapping: with x ranges
    // [0, 32) and [32, 64) the test 32 < 32 is false.
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Rounds the two edges rather than the position and the size, so rectangles that touch still touch
// as boxes. The width can therefore differ from the rounded size: x 10.4 with width 32.2 gives the
// edges 10 and 43, a box 33 wide.
Box to_box(const engine::Rect2& r) {
    return {static_cast<int>(std::lround(r.position.x)), static_cast<int>(std::lround(r.position.y)),
            static_cast<int>(std::lround(r.position.x + r.size.x)),
            static_cast<int>(std::lround(r.position.y + r.size.y))};
}

// `equal` picks the side that is counted: true counts the pixels of exactly this colour, false the
// others, so the two counts add up to the box's area. Nothing is clipped here, so the box has to
// lie inside the frame. An empty box gives 0.
int count_pixels(const Image& frame, const Box& b, uint32_t rgba, bool equal) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            if ((frame.get_pixel_rgba32(x, y) == rgba) == equal) ++n;
    return n;
}

// Pixels that differ between two boxes of the same size: in colour, or (silhouette) in whether
// they are ground.
int differing_pixels(const Image& frame, const Box& a, const Box& b, bool silhouette = false,
                     uint32_t ground = 0) {
    int n = 0;
    // The size of `a` alone drives both loops, so `b` must be at least as large; the caller skips
    // pairs of unequal size first.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Pixels are paired by their offset from each box's own corner, which takes the place
            // on the canvas out of the comparison: with corners at x 100 and 200, offset 5
            // compares columns 105 and 205.
            const uint32_t pa = frame.get_pixel_rgba32(a.x0 + x, a.y0 + y);
            const uint32_t pb = frame.get_pixel_rgba32(b.x0 + x, b.y0 + y);
            // In silhouette mode a pixel counts when exactly one of the two is ground. A red pixel
            // against a blue one counts in colour mode but not here, since both belong to a
            // figure.
            if (silhouette ? ((pa == ground) != (pb == ground)) : (pa != pb)) ++n;
        }
    }
    return n;
}

// GoogleTest builds a new fixture for each test, so the tests below share no scene. SetUp
// registers and opens the showcase; the tests then read the scene's figures directly and judge the
// pixels of a captured frame.
class LineupShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto rng = std::make_shared<game::RNG>();
        // The seed is fixed before the scene receives the generator, so the draws made from it
        // start from the same state in each test.
        rng->set_seed(1234);
        LineupShowcase::register_scene(registry, game::shared_test_records(), {}, rng);
        Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<Harness>(options);
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // `harness` and `showcase` without checking them again. Rendering is required because two
        // of the tests judge captured pixels.
        ASSERT_TRUE(harness->is_rendering());
        ASSERT_EQ(harness->set_scene(LineupShowcase::PATH), engine::OK);
        // The cast gives null if the registry opened some other scene under this path.
        showcase = dynamic_cast<LineupShowcase*>(harness->get_scene());
        ASSERT_NE(showcase, nullptr);
        harness->advance_frames(SETTLE_FRAMES);
    }

    // Keeps the order of get_figures(), and the tests rely on it: box i belongs to figure i. The
    // boxes are worked out at the time of the call, so compare them with a frame captured without
    // advancing in between.
    std::vector<Box> boxes() const {
        std::vector<Box> out;
        for (const LineupShowcase::Figure& f : showcase->get_figures())
            out.push_back(to_box(showcase->figure_box(f)));
        return out;
    }

    // Declared before the harness, which holds a pointer to it: members are destroyed in reverse
    // order, so the registry outlives the harness.
    engine::SceneRegistry registry;
    std::unique_ptr<Harness> harness;
    // Borrowed from the harness, not owned here.
    LineupShowcase* showcase = nullptr;
};

TEST_F(LineupShowcaseTest, PartyOfGeneratedHeroesStandsInTheirRowsFacingMobsAndABoss) {
    const auto& figures = showcase->get_figures();
    // Heroes come first and enemies after them, so HERO_CLASSES.size() is the index where the
    // enemies begin. The size is asserted before either loop indexes the list.
    ASSERT_EQ(figures.size(), LineupShowcase::HERO_CLASSES.size() + LineupShowcase::ENEMIES.size());
    int front = 0;
    int back = 0;
    for (size_t i = 0; i < LineupShowcase::HERO_CLASSES.size(); ++i) {
        // The cast checks the order as well as the type: an enemy among the first entries gives
        // null and ends the test.
        auto* hero = dynamic_cast<game::Hero*>(figures[i].unit.get());
        ASSERT_NE(hero, nullptr) << figures[i].record;
        ASSERT_TRUE(hero->hero_resource) << figures[i].record;
        // Hero generation named and levelled it from its class.
        EXPECT_FALSE(hero->hero_name.empty()) << figures[i].record;
        EXPECT_DOUBLE_EQ(hero->level, LineupShowcase::HERO_LEVEL) << figures[i].record;
        EXPECT_EQ(hero->row, hero->hero_resource->char_row) << figures[i].record;
        // Strictly greater, so a hero left at the bare base health of its class fails.
        EXPECT_GT(hero->max_health, static_cast<double>(hero->hero_resource->growth.base_health));
        const float x = hero->get_global_position().x;
        // A row other than FRONT_ROW falls into the second branch and must stand at BACK_ROW_X.
        if (hero->row == game::RecordEnums::FRONT_ROW) {
            ++front;
            EXPECT_FLOAT_EQ(x, LineupShowcase::FRONT_ROW_X) << figures[i].record;
        } else {
            ++back;
            EXPECT_FLOAT_EQ(x, LineupShowcase::BACK_ROW_X) << figures[i].record;
        }
    }
    // The loop alone would accept a party standing in one row; these two counts demand both rows.
    EXPECT_GT(front, 0);
    EXPECT_GT(back, 0);
    int bosses = 0;
    for (size_t i = LineupShowcase::HERO_CLASSES.size(); i < figures.size(); ++i) {
        auto* mob = dynamic_cast<game::Mob*>(figures[i].unit.get());
        ASSERT_NE(mob, nullptr) << figures[i].record;
        ASSERT_TRUE(mob->mob_resource) << figures[i].record;
        // The unit's own flag has to agree with its resource, because the count of bosses below
        // reads the unit's flag.
        EXPECT_EQ(mob->is_boss, mob->mob_resource->is_boss) << figures[i].record;
        // Every enemy stands to the right of the whole party.
        EXPECT_GT(mob->get_global_position().x, LineupShowcase::FRONT_ROW_X + 64.0f) << figures[i].record;
        if (mob->is_boss) ++bosses;
    }
    EXPECT_EQ(bosses, 1);
}

TEST_F(LineupShowcaseTest, UnitsStandIdleWithoutFightingAndTheirStripsAnimate) {
    // Filled in the order of the figures. A null unit or sprite ends the test at once, so index i
    // still means the same figure in the second loop.
    std::vector<int> first_frames;
    for (const LineupShowcase::Figure& f : showcase->get_figures()) {
        game::Character* unit = f.unit.get();
        ASSERT_NE(unit, nullptr) << f.record;
        ASSERT_NE(f.sprite, nullptr) << f.record;
        // Being a boss is asked first, so a boss that flies is still expected to play "boss_idle".
        const std::string expected =
            unit->is_boss ? "boss_idle" : (unit->presence().flying() ? "flying_idle" : "idle");
        // The unit and its sprite are asked separately: the name the unit reports could be right
        // while the sprite plays something else.
        EXPECT_EQ(unit->get_current_animation(), expected) << f.record;
        EXPECT_EQ(f.sprite->get_animation().str(), expected) << f.record;
        EXPECT_TRUE(f.sprite->is_playing()) << f.record;
        EXPECT_TRUE(f.sprite->is_visible_in_tree()) << f.record;
        // No battle: nobody entered play, so nobody charges, casts or loses health.
        EXPECT_FALSE(unit->active) << f.record;
        EXPECT_DOUBLE_EQ(unit->current_health, unit->max_health) << f.record;
        first_frames.push_back(f.sprite->get_frame());
    }
    // At 60 frames a second this wait is 0.5 s, in which a strip of 4 frames at 6 per second moves
    // on by 3 frames and has not yet come round to its first index.
    harness->advance_frames(SETTLE_FRAMES);
    for (size_t i = 0; i < showcase->get_figures().size(); ++i) {
        const LineupShowcase::Figure& f = showcase->get_figures()[i];
        EXPECT_NE(f.sprite->get_frame(), first_frames[i]) << f.record << " shows a still frame";
        EXPECT_FALSE(f.unit->active) << f.record;
    }
}

TEST_F(LineupShowcaseTest, EveryFigureIsDrawnOnTheCanvasApartFromTheOthersAndDistinct) {
    // One capture serves all the checks below, so the figures are compared as they stood at one
    // moment.
    const Image frame = harness->capture();
    ASSERT_EQ(frame.get_width(), LineupShowcase::CANVAS_WIDTH);
    ASSERT_EQ(frame.get_height(), LineupShowcase::CANVAS_HEIGHT);
    // Pixels are compared with this exact value, so a shaded or tinted ground would be counted as
    // part of a figure.
    const uint32_t ground = LineupShowcase::GROUND_COLOR.to_rgba32();
    const auto& figures = showcase->get_figures();
    const std::vector<Box> all = boxes();
    for (size_t i = 0; i < all.size(); ++i) {
        const Box& b = all[i];
        const std::string& who = figures[i].record;
        // Also rules out an empty box, for which the share demanded further down would be 0 and
        // prove nothing.
        ASSERT_GE(b.width(), 24) << who;
        // Has to come before the counting, which reads the box's pixels without clipping. The far
        // edges may equal the frame's size because they are excluded from the box.
        ASSERT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= frame.get_width() && b.y1 <= frame.get_height())
            << who << " leaves the canvas";
        // Figures stand on the plain ground: nothing but ground around them.
        EXPECT_GE(b.y0, static_cast<int>(LineupShowcase::HORIZON_Y)) << who;
        const int figure_pixels = count_pixels(frame, b, ground, false);
        // For a 32 by 32 box the bound is 0.10 * 1024 = 102.4, cut to 102 pixels.
        EXPECT_GE(figure_pixels, static_cast<int>(MIN_FIGURE_SHARE * b.width() * b.height()))
            << who << " is (nearly) empty";
        // A figure is a shape on the ground, not a filled square.
        EXPECT_GT(count_pixels(frame, b, ground, true), b.width() * b.height() / 4) << who;
        // Starting at i + 1 takes a pair once and does not compare a figure with itself.
        for (size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_FALSE(b.overlaps(all[j])) << who << " overlaps " << figures[j].record;
            // Boxes of different sizes cannot be compared pixel by pixel, so such a pair is held
            // to the overlap check alone.
            if (b.width() != all[j].width() || b.height() != all[j].height()) continue;
            EXPECT_GE(differing_pixels(frame, b, all[j]), MIN_DIFFERENT_PIXELS)
                << who << " looks like " << figures[j].record;
            // The outline is demanded of two heroes only. Two enemies, or a hero and an enemy, may
            // share an outline as long as their colours differ enough.
            const bool heroes = dynamic_cast<game::Hero*>(figures[i].unit.get()) != nullptr &&
                                dynamic_cast<game::Hero*>(figures[j].unit.get()) != nullptr;
            if (heroes) {
                EXPECT_GE(differing_pixels(frame, b, all[j], true, ground), MIN_DIFFERENT_SILHOUETTE)
                    << who << " has the outline of " << figures[j].record;
            }
        }
    }
}

TEST_F(LineupShowcaseTest, EachHeroShowsItsClassColour) {
    // The main colour of each class's placeholder figure (its tunic, robe or armour).
    const std::map<std::string, engine::Color> class_colours = {
        {"resources/heroes/warrior", engine::Color::from_rgba8(0xc2, 0x3a, 0x30)},
        {"resources/heroes/guardian", engine::Color::from_rgba8(0x5d, 0x7a, 0x9a)},
        {"resources/heroes/monk", engine::Color::from_rgba8(0xf0, 0x7a, 0x1e)},
        {"resources/heroes/barbarian", engine::Color::from_rgba8(0xb0, 0x70, 0x4a)},
        {"resources/heroes/wizard", engine::Color::from_rgba8(0x2f, 0x55, 0xa8)},
        {"resources/heroes/ranger", engine::Color::from_rgba8(0x3e, 0x6b, 0x3a)},
        {"resources/heroes/priest", engine::Color::from_rgba8(0xf0, 0xec, 0xe0)},
        {"resources/heroes/bard", engine::Color::from_rgba8(0x7b, 0x3f, 0x8c)},
    };
    const Image frame = harness->capture();
    const auto& figures = showcase->get_figures();
    const std::vector<Box> all = boxes();
    int heroes = 0;
    for (size_t i = 0; i < figures.size(); ++i) {
        // Skips enemies without disturbing the index, which still has to match `all`.
        if (dynamic_cast<game::Hero*>(figures[i].unit.get()) == nullptr) continue;
        ++heroes;
        // The key is the figure's record path. A class without an entry ends the test instead of
        // going unchecked.
        const auto colour = class_colours.find(figures[i].record);
        ASSERT_NE(colour, class_colours.end()) << figures[i].record << " has no class colour here";
        // The match is exact, so shading or blending of the class colour lowers the count.
        EXPECT_GE(count_pixels(frame, all[i], colour->second.to_rgba32(), true), MIN_CLASS_COLOUR_PIXELS)
            << figures[i].record;
    }
    // Catches the opposite gap: an entry in the table whose class has left the line-up.
    EXPECT_EQ(heroes, static_cast<int>(class_colours.size()));
}

// --- strips and their manifests -------------------------------------------------------------------

class UnitFramesTest : public ::testing::Test {
protected:
    // A strip of `frames` square frames of side `size`, written as a PNG in the temporary folder.
    std::string write_strip(const std::string& name, int size, int frames) {
        // The frames lie side by side in one row: 6 frames of 16 pixels make an image of 96 by 16.
        Image strip = Image::create(size * frames, size);
        strip.fill(engine::Color::from_rgba8(200, 40, 40));
        const std::string path = dir.file(name + ".png");
        // An EXPECT rather than an ASSERT, because a fatal assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(strip.save_png(path), engine::OK);
        return path;
    }
    TempUserDir dir;
};

TEST_F(UnitFramesTest, ManifestAnimationsBecomeNamedAnimationsOfTheirFrames) {
    const std::string strip = write_strip("unit", 16, 6);
    // The loader is given the strip's path alone. The manifest belongs to it by its name and
    // place: unit.anim.json beside unit.png.
    dir.write("unit.anim.json", R"({"frame_size": 16, "frame_count": 6, "animations": {
        "idle": {"first": 0, "count": 4, "fps": 6, "loop": true, "hit_frame": -1},
        "death": {"first": 4, "count": 2, "fps": 8, "loop": false, "hit_frame": -1}}})");
    const engine::Ref<engine::SpriteFrames> frames =
        LineupShowcase::load_unit_frames(engine::TextureCache::get_singleton(), strip);
    ASSERT_TRUE(frames);
    ASSERT_TRUE(frames->has_animation("idle"));
    ASSERT_TRUE(frames->has_animation("death"));
    EXPECT_EQ(frames->get_frame_count("idle"), 4);
    EXPECT_DOUBLE_EQ(frames->get_animation_speed("idle"), 6.0);
    EXPECT_TRUE(frames->get_animation_loop("idle"));
    EXPECT_EQ(frames->get_frame_count("death"), 2);
    EXPECT_FALSE(frames->get_animation_loop("death"));
    // Frame 1 of "death" is frame 4 + 1 = 5 of the strip, the last of six, covering columns 80 to
    // 95. A width of 16 shows that the texture is the single frame and not the 96-pixel strip.
    const engine::Ref<engine::Texture> last = frames->get_frame_texture("death", 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->get_width(), 16);
    EXPECT_EQ(last->get_height(), 16);
}

TEST_F(UnitFramesTest, BrokenManifestsAndMissingStripsFailSafely) {
    struct Case {
        const char* name;
        const char* manifest; // null: no manifest file
        bool has_default;     // the whole strip plays as "default"
        int idle_frames;      // -1: no idle animation
        const char* error;    // expected error fragment, or null
    };
    // The strips have 4 frames of 16 pixels. In "past_end", `ultimate` would need frames 3 to 6
    // and is reported, while `idle` with frames 0 and 1 still loads. In "wrong_size" a frame of 32
    // does not fit a strip 16 high, so the whole strip becomes "default".
    const Case cases[] = {
        {"plain", nullptr, true, -1, nullptr},
        {"past_end",
         R"({"frame_size": 16, "animations": {"idle": {"first": 0, "count": 2, "fps": 6, "loop": true},
             "ultimate": {"first": 3, "count": 4, "fps": 6, "loop": false}}})",
         false, 2, "animation ultimate lies outside the strip"},
        {"wrong_size", R"({"frame_size": 32, "animations": {"idle": {"first": 0, "count": 2}}})", true, -1,
         "does not match its manifest's frame size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written under the case's own name, so the manifest of an earlier case does not lie
        // beside this strip.
        const std::string strip = write_strip(c.name, 16, 4);
        if (c.manifest != nullptr) dir.write(std::string(c.name) + ".anim.json", c.manifest);
        // Created inside the loop and before the load, so the count of errors belongs to this case
        // alone.
        engine::LogCapture log;
        const engine::Ref<engine::SpriteFrames> frames =
            LineupShowcase::load_unit_frames(engine::TextureCache::get_singleton(), strip);
        ASSERT_TRUE(frames);
        if (c.has_default) {
            EXPECT_EQ(frames->get_frame_count("default"), 4);
        }
        if (c.idle_frames >= 0) {
            EXPECT_EQ(frames->get_frame_count("idle"), c.idle_frames);
        }
        if (c.error != nullptr) {
            EXPECT_TRUE(log.has_error(c.error));
        } else {
            EXPECT_EQ(log.error_count(), 0u);
        }
    }
    // A missing strip differs from a broken manifest: there is no image to fall back on, so the
    // result is null and an error is logged.
    engine::LogCapture log;
    EXPECT_FALSE(
        LineupShowcase::load_unit_frames(engine::TextureCache::get_singleton(), dir.file("absent.png")));
    EXPECT_GT(log.error_count(), 0u);
}

} // namespace
