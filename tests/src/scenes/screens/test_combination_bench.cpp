// The combination bench on short hero lists: its page arithmetic, the preview of a chosen pair, the
// page images of a short column, a folder that cannot be written and the combination table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/hero_gen_test_support.h"
#include "common/io_test_support.h"
#include "common/record_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/path.h"
#include "engine/render/image.h"
#include "engine/testing/harness.h"
#include "engine/ui/check_box.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/connection_faults.h"
#include "resources/record_loader.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/combination_bench.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The offsets start at 0 and grow by the page less four units, but by at least one. The last is
// cut back to content minus page, so that the final image ends exactly where the column does.
TEST(CombinationBenchPages, StepByAPageLessTheOverlapToTheLastOffset) {
    struct Case {
        const char* name;
        int content, page;
        std::vector<int> offsets;
    };
    // For content 1000 and page 246 the step is 242, giving 0, 242, 484 and 726. The page at 726
    // ends at 972, so one more is needed, and it starts at 1000 - 246 = 754 instead of 968. With
    // page 3 the step would be -1, and the floor of one unit keeps the walk moving forward.
    const Case cases[] = {
        {"a column shorter than one page is one page", 100, 270, {0}},
        {"a column of exactly one page", 270, 270, {0}},
        {"pages overlap by four and the last one ends the column", 1000, 246, {0, 242, 484, 726, 754}},
        {"a page of four units or less steps by one", 6, 3, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinationBench::page_offsets(c.content, c.page), c.offsets) << c.name;
}

// A rectangle in canvas units becomes pixels through the ratio of image size to visible size. Both
// the position and the far edges must stay inside the image.
TEST(CombinationBenchPages, TheCaptureRectangleIsScaledAndKeptInsideTheImage) {
    struct Case {
        const char* name;
        engine::Rect2 screen;
        engine::Vector2i image;
        engine::Vector2 visible;
        engine::Rect2i cut;
    };
    // With a ratio of 1440 / 480 = 3, the left edge 10.2 becomes 30.6 and lands on pixel 31. Past
    // the edges only 480 - 400 = 80 columns and 270 - 200 = 70 rows are left. A negative start
    // moves to 0 while the size stays 40, and an empty rectangle still yields one pixel.
    const Case cases[] = {
        {"the canvas itself", {0, 0, 214, 270}, {480, 270}, {480, 270}, {0, 0, 214, 270}},
        {"a window three times the canvas", {10.2f, 5, 100, 50}, {1440, 810}, {480, 270}, {31, 15, 300, 150}},
        {"reaching past the right and bottom edges",
         {400, 200, 200, 200},
         {480, 270},
         {480, 270},
         {400, 200, 80, 70}},
        {"starting left of the image", {-20, -5, 40, 40}, {480, 270}, {480, 270}, {0, 0, 40, 40}},
        {"empty", {100, 100, 0, 0}, {480, 270}, {480, 270}, {100, 100, 1, 1}},
    };
    for (const Case& c : cases) {
        const engine::Rect2i got = CombinationBench::capture_rect(c.screen, c.image, c.visible);
        EXPECT_EQ(got.position, c.cut.position) << c.name;
        EXPECT_EQ(got.size, c.cut.size) << c.name;
    }
}

// Members are destroyed in reverse order, so the harness goes first, taking the bench with it,
// while the builder and the user folder still exist.
class CombinationBenchTest : public ::testing::Test {
protected:
    static engine::Ref<CharClass> hero(const char* name) {
        return game::shared_test_records()->load<CharClass>(std::string("resources/heroes/") + name);
    }

    // The list is captured by value, because the bench may call the function after this parameter
    // is gone. The builder is handed over as it is at this moment, so a test that wants a bench
    // without one resets it before calling. The harness owns the bench, and the returned pointer
    // is only borrowed.
    CombinationBench* open(std::vector<engine::Ref<CharClass>> list) {
        return harness.set_scene_as(std::make_unique<CombinationBench>(CombinationBench::Collaborators{
            [list] { return list; }, builder, game::shared_test_records(), &harness.tree().translations()}));
    }

    // Waits out the capture that starts two seconds after the bench opens.
    void finish_capture(CombinationBench& bench) {
        // The extra tenth of a second carries the clock past the delay, so the capture has begun
        // before its flag is polled. The wait gives up quietly after 600 frames, which leaves it
        // to the caller to check capture_running.
        harness.advance_seconds(CombinationBench::CAPTURE_DELAY + 0.1);
        for (int i = 0; i < 600 && bench.capture_running; ++i)
            harness.advance_frames(1);
    }

    TempUserDir dir;
    std::shared_ptr<AscensionManager> builder = testing::ascension_builder();
    engine::testing::Harness harness;
};

// Choosing the same two classes in either order previews the same class with the same name line;
// a third choice leaves the preview, and taking one of three away previews the two left.
TEST_F(CombinationBenchTest, APairPreviewsTheSameInEitherOrder) {
    engine::LogCapture log;
    const std::vector<engine::Ref<CharClass>> list{hero("warrior"), hero("wizard"), hero("rogue"),
                                                   hero("cleric")};
    CombinationBench* bench = open(list);
    ASSERT_NE(bench, nullptr);
    const engine::Ref<CharClass> wizard = hero("wizard");
    const engine::Ref<CharClass> rogue = hero("rogue");
    const engine::Ref<CharClass> cleric = hero("cleric");

    bench->char_toggle(true, wizard);
    EXPECT_FALSE(bench->char_res) << "one class previews nothing";
    bench->char_toggle(true, rogue);
    ASSERT_TRUE(bench->char_res);
    const std::string name = bench->char_res->char_name;
    const std::string line = bench->preview_name;
    // The wizard was chosen first, yet the rogue leads the line, so the order of choosing has no
    // influence.
    EXPECT_EQ(line, CombinationBench::name_line(*rogue, *wizard)) << "sorted by name: rogue before wizard";
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, name + " ")) << "the preview prints its name and type";

    bench->char_toggle(true, cleric);
    EXPECT_EQ(bench->char_res->char_name, name) << "a third class leaves the preview as it was";
    // Wizard and cleric remain, and the preview is built afresh for them, with the cleric first by
    // name.
    bench->char_toggle(false, rogue);
    EXPECT_EQ(bench->preview_name, CombinationBench::name_line(*cleric, *wizard)) << "the two left";
    // Both are taken out so that the fixed toggles below start from an empty choice. Otherwise
    // they would add to a pair already chosen.
    bench->char_toggle(false, cleric);
    bench->char_toggle(false, wizard);

    // The other order, now through the fixed toggles of the layout.
    bench->fixed_toggles[4]->set_pressed(true); // rogue
    // The toggles are found by position, so a change to their order in the layout has to be
    // followed here.
    bench->fixed_toggles[7]->set_pressed(true); // wizard
    ASSERT_TRUE(bench->char_res);
    EXPECT_EQ(bench->char_res->char_name, name);
    EXPECT_EQ(bench->preview_name, line);
    bench->_on_wizard_toggled(false);
    bench->_on_wizard_toggled(true);
    EXPECT_EQ(bench->preview_name, line) << "wizard chosen after rogue again";
}

// The line is one class's prefix followed by the other's suffix. The first argument leads by
// default and also when both want to. Only the third case swaps them, giving "Storm" from b and
// "Guard" from a.
TEST(CombinationBenchNames, TheSecondsPrefixLeadsOnlyWhenItAloneWantsToLead) {
    CharClass a, b;
    a.combination.prefix = "Iron";
    a.combination.suffix = "Guard";
    b.combination.prefix = "Storm";
    b.combination.suffix = "Caller";
    struct Case {
        bool a_prefers, b_prefers;
        const char* line;
    };
    for (const Case& c : {Case{false, false, "Iron Caller"}, Case{true, false, "Iron Caller"},
                          Case{false, true, "Storm Guard"}, Case{true, true, "Iron Caller"}}) {
        a.combination.prefer_prefix = c.a_prefers;
        b.combination.prefer_prefix = c.b_prefers;
        EXPECT_EQ(CombinationBench::name_line(a, b), c.line) << c.a_prefers << c.b_prefers;
    }
}

// Three heroes: three rows, shorter than the page, so one image; its toggles come with the capture.
TEST_F(CombinationBenchTest, AColumnShorterThanOnePageGivesOneImage) {
    // The log capture has to exist before the bench opens, because the lines checked next are
    // printed while it opens.
    engine::LogCapture log;
    CombinationBench* bench = open({hero("warrior"), hero("wizard"), hero("monk")});
    // Each unordered pair counts once: 3 * 2 / 2 = 3.
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Total Combinations: 3"));
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Load took "));
    EXPECT_EQ(bench->rows->get_child_count(), 3);
    EXPECT_TRUE(bench->hero_toggles.empty()) << "the list's toggles come after the wait";
    finish_capture(*bench);
    ASSERT_FALSE(bench->capture_running);
    const std::string page =
        engine::path::join(engine::path::user_dir(), "screenshots/all_classes/screen0.png");
    ASSERT_EQ(bench->saved_pages, std::vector<std::string>{page});
    EXPECT_FALSE(
        fs::exists(engine::path::join(engine::path::user_dir(), "screenshots/all_classes/screen1.png")));
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Saved long screenshot:" + page));
    const engine::Image image = engine::Image::load_from_file(page);
    // The image matches the whole column in size, with nothing cut off or added around it.
    EXPECT_EQ(image.get_width(), static_cast<int>(bench->column->get_size().x));
    EXPECT_EQ(image.get_height(), static_cast<int>(bench->column->get_size().y));
    EXPECT_EQ(bench->hero_toggles.size(), 3u);
}

// A bench made without the ascension builder reports the missing connection and builds no row.
TEST_F(CombinationBenchTest, WithoutTheBuilderTheMissingConnectionIsReported) {
    // The faults are shared by the whole process, so they are cleared first to make the count of
    // one exact, and again at the end so that later tests don't see this one.
    ConnectionFaults::clear();
    engine::LogCapture log;
    builder.reset();
    CombinationBench* bench = open({hero("warrior"), hero("wizard")});
    EXPECT_EQ(bench->rows->get_child_count(), 0);
    // This check must stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(ConnectionFaults::faults().size(), 1u) << ConnectionFaults::describe();
    EXPECT_EQ(ConnectionFaults::faults()[0].what, "ascension builder");
    EXPECT_TRUE(bench->build_ascension_csv().empty());
    ConnectionFaults::clear();
}

// A folder that cannot be made is reported, and so is every page, each with its path and code.
TEST_F(CombinationBenchTest, PagesThatCannotBeWrittenAreEachReported) {
    const fs::path screenshots = fs::path(engine::path::user_dir()) / "screenshots";
    fs::create_directories(screenshots);
    // A plain file now holds the name the bench needs for its folder, so the folder can't be
    // created and no page can be saved in it.
    std::ofstream(screenshots / "all_classes") << "in the way";
    std::vector<engine::Ref<CharClass>> list;
    for (const char* name : {"warrior", "wizard", "monk", "rogue", "cleric", "ranger"})
        list.push_back(hero(name));
    engine::LogCapture log;
    CombinationBench* bench = open(list);
    finish_capture(*bench);
    // The expected count comes from the column's own scroll range and the same page arithmetic the
    // capture uses, so the test holds when row heights change.
    const size_t pages = CombinationBench::page_offsets(static_cast<int>(bench->column->get_v_scroll_max()),
                                                        static_cast<int>(bench->column->get_v_scroll_page()))
                             .size();
    // Six heroes give 6 * 5 / 2 = 15 pairs. With a single page the test couldn't tell one report
    // per page from one report in all.
    ASSERT_GT(pages, 1u) << "fifteen rows fill more than a page";
    EXPECT_TRUE(bench->saved_pages.empty());
    EXPECT_TRUE(log.has_error("Could not create"));
    size_t failed = 0;
    // Each error adds one only if it starts with the save message and also carries a code, which
    // leaves the folder's own error out of the count.
    for (const std::string& error : log.errors())
        failed += error.rfind("Failed to save PNG: ", 0) == 0 && error.find("(err=") != std::string::npos;
    EXPECT_EQ(failed, pages);
}

TEST_F(CombinationBenchTest, TheTableListsEveryPairWithItsAscendedClass) {
    engine::LogCapture log;
    const std::vector<engine::Ref<CharClass>> list{hero("warrior"), hero("wizard"), hero("monk")};
    CombinationBench* bench = open(list);
    const std::string table = bench->build_ascension_csv();
    std::vector<std::string> lines;
    // The loop runs while start <= size, so the text after the last newline counts as a line too.
    // "a\nb" gives "a" and "b", while a trailing newline would add an empty line and break the
    // count of three.
    for (size_t start = 0; start <= table.size();) {
        const size_t end = std::min(table.find('\n', start), table.size());
        lines.push_back(table.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u);
    // The expected row is made with the same builder the bench uses. The test therefore fixes the
    // order, the separators and the translated names, not which class a pair ascends to.
    const auto row = [this](const engine::Ref<CharClass>& a, const engine::Ref<CharClass>& b) {
        AscensionManager::ClassArray pair{a, b};
        const engine::Ref<CharClass> ascended = builder->build_ascended_charclass(pair);
        return LocalizedLabel::translate_key(a->char_name) + ", " +
               LocalizedLabel::translate_key(b->char_name) + ", " +
               LocalizedLabel::translate_key(ascended->char_name);
    };
    // The first hero is paired with each later one before the second gets its turn: 0-1, 0-2, 1-2.
    EXPECT_EQ(lines[0], row(list[0], list[1]));
    EXPECT_EQ(lines[1], row(list[0], list[2]));
    EXPECT_EQ(lines[2], row(list[1], list[2]));
    // The button prints the table, and finding its last row in the log shows that the output
    // reached the end.
    bench->_on_button_pressed();
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, lines[2]));
}

} // namespace
} // namespace game
