// The developers' screens as the composition root builds them: the frame-rate overlay put over the
// battle by its switch, the combination bench over the game's whole hero list, and the trailer with
// the game's own records and the sequence its switch picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/io/path.h"
#include "engine/render/image.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "scenes/objects/fps_graph.h"
#include "scenes/objects/performance_details.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/combination_bench.h"
#include "scenes/screens/trailer_scene.h"
#include "services/fade_manager.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The game started with --perf-overlay (and --trailer items for the trailer).
class DeveloperToolsGame : public GameRootTest {
protected:
    GameServices::Options service_options() const override {
        GameServices::Options options = GameRootTest::service_options();
        options.perf_overlay = true;
        options.trailer_sequence = "items";
        return options;
    }
};

TEST_F(DeveloperToolsGame, TheSwitchPutsThePerformanceOverlayOverTheBattle) {
    gm->run().current_map = 1;
    services->fade_manager()->fade_to_scene(GameManager::BATTLE_SCENE);
    harness->advance_seconds(3.0);
    ASSERT_NE(dynamic_cast<BattleScene*>(harness->get_scene()), nullptr);
    auto* overlay =
        dynamic_cast<PerformanceDetails*>(harness->find_path("/root/PerformanceLayer/PerformanceDetails"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->is_visible_in_tree());
    EXPECT_GE(overlay->fps_history.size(), 2u) << "a sample each second since the game started";
    EXPECT_EQ(overlay->fps_label->get_text(), "FPS: 60");
    EXPECT_EQ(overlay->frame_time_label->get_text(), "Frame: 16.67 ms");
    // It is drawn over the battle: the graph's blue line shows in the frame.
    const engine::Image frame = harness->capture();
    const engine::Rect2 graph = overlay->graph->get_global_rect();
    int blue = 0;
    for (int y = static_cast<int>(graph.position.y); y < static_cast<int>(graph.get_end().y); ++y)
        for (int x = static_cast<int>(graph.position.x); x < static_cast<int>(graph.get_end().x); ++x) {
            const engine::Color c = frame.get_pixel(x, y);
            blue += c.b > 0.8f && c.r < 0.2f && c.g > 0.3f && c.g < 0.7f;
        }
    EXPECT_GT(blue, 10);
}

TEST_F(GameRootTest, WithoutTheSwitchNoScreenHasThePerformanceOverlay) {
    harness->advance_seconds(1.0);
    EXPECT_EQ(harness->find_path("/root/PerformanceLayer"), nullptr);
}

// The game's 43 heroes give 903 pairs; the column goes to overlapping page images in
// "screenshots/all_classes" of the user data folder, which the bench makes itself.
TEST_F(DeveloperToolsGame, TheBenchCombinesTheWholeHeroListAndSavesItsPages) {
    ASSERT_EQ(gm->classes().hero_resources.size(), 43u);
    engine::LogCapture log;
    ASSERT_EQ(harness->set_scene(CombinationBench::SHORT_NAME), engine::OK);
    auto* bench = dynamic_cast<CombinationBench*>(harness->get_scene());
    ASSERT_NE(bench, nullptr);
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Total Combinations: 903"));
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Load took "));
    EXPECT_EQ(bench->rows->get_child_count(), 903);
    const fs::path folder = fs::path(engine::path::user_dir()) / "screenshots" / "all_classes";
    EXPECT_FALSE(fs::exists(folder)) << "nothing is written before the capture";
    harness->advance_seconds(CombinationBench::CAPTURE_DELAY + 0.1);
    for (int i = 0; i < 2000 && bench->capture_running; ++i)
        harness->advance_frames(1);
    ASSERT_FALSE(bench->capture_running);
    const std::vector<int> offsets =
        CombinationBench::page_offsets(static_cast<int>(bench->column->get_v_scroll_max()),
                                       static_cast<int>(bench->column->get_v_scroll_page()));
    ASSERT_GT(offsets.size(), 100u);
    ASSERT_EQ(bench->saved_pages.size(), offsets.size());
    for (size_t k = 0; k < offsets.size(); ++k) {
        const fs::path page = folder / ("screen" + std::to_string(k) + ".png");
        EXPECT_TRUE(fs::exists(page)) << page;
    }
    EXPECT_FALSE(fs::exists(folder / ("screen" + std::to_string(offsets.size()) + ".png")));
    EXPECT_EQ(bench->hero_toggles.size(), 43u);
    // Pages differ (the column scrolled between them), and the last page shows the column's end.
    const engine::Image first = engine::Image::load_from_file(bench->saved_pages.front());
    const engine::Image second = engine::Image::load_from_file(bench->saved_pages[1]);
    ASSERT_FALSE(first.is_empty());
    EXPECT_NE(first.get_data(), second.get_data());
    EXPECT_FLOAT_EQ(bench->column->get_v_scroll(),
                    bench->column->get_v_scroll_max() - bench->column->get_v_scroll_page());
}

// --trailer items with the game's own items, more than its grid holds.
TEST_F(DeveloperToolsGame, TheTrailerPlaysTheSequenceItsSwitchPicks) {
    ASSERT_EQ(harness->set_scene(TrailerScene::SHORT_NAME), engine::OK);
    auto* trailer = dynamic_cast<TrailerScene*>(harness->get_scene());
    ASSERT_NE(trailer, nullptr);
    ASSERT_GT(trailer->items.size(), trailer->item_grid.size());
    EXPECT_FALSE(trailer->heroes.empty());
    EXPECT_FALSE(trailer->mobs.empty());
    for (int i = 0; i < 60 * 30 && !trailer->finished; ++i)
        harness->advance_frames(1);
    ASSERT_TRUE(trailer->finished);
    EXPECT_EQ(trailer->played, "items");
    EXPECT_EQ(trailer->item_cells.size(), trailer->items.size());
    EXPECT_EQ(trailer->item_cells[trailer->item_grid.size()], 0u) << "the grid is reused from its first cell";
}

} // namespace
} // namespace game
