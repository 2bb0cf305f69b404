// Opening the skill screen in the game built by its composition root, off-screen, with the whole
// shipped tree and every node unlocked, against the same screen with an empty tree.
//
// BM_OpenSkillScreenInOneFrame is the worst case of opening: one frame in which every node starts
// and restores itself from the profile, the screen runs its start, every node builds all its
// connection lines (the game spreads those over frames, twelve nodes a frame; here they all come at
// once), and the frame is drawn. The screen left before is taken down outside the measure. Aim: the
// whole tree under 50 ms.
//
// BM_OpenSkillScreen opens the screen as the game does, swapping out the previous one: its first
// two frames, or every frame until the line queue is through; BM_SkillScreenFrame is one frame of
// the opened tree with every node and line drawn.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/deferred_queue.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/render_server.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/store_factory.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "scenes/objects/skill_node.h"
#include "scenes/screens/skill_screen.h"
#include "services/game_manager.h"

namespace {

struct Game {
    std::string dir;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<game::GameServices> services;
    engine::CanvasRenderer renderer;

    Game() {
        dir = (std::filesystem::temp_directory_path() / ("rowguard_bench_skills_" + std::to_string(getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        setenv("ROWGUARD_USER_DIR", dir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        game::GameServices::register_scenes(registry);
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<game::GameServices>(
            harness->tree(), game::GameServices::Options{std::string(engine::StoreFactory::FAKE)});
        harness->advance_frames(1);
    }
    ~Game() {
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Every node of the shipped tree is in the profile.
    void unlock_everything() {
        auto tree = game::SkillScreen::create(services->screen_services(), true);
        game::GameManager* gm = services->game_manager();
        for (engine::Node* child : tree->skill_tree->get_children())
            if (auto* node = dynamic_cast<game::SkillNode*>(child))
                gm->unlock_skill(game::SkillNode::id_from_name(node->get_name()), node->get_name(), "bench",
                                 1, 1);
    }
    // One frame as the harness runs it (the tree steps, then the frame is drawn), with every line of
    // every node built between the step and the drawing (the twelve nodes the queue served in the
    // step build theirs a second time, so the figure errs high).
    void open_in_one_frame(bool full) {
        engine::SceneTree& tree = harness->tree();
        auto screen = game::SkillScreen::create(services->screen_services(), full);
        engine::Node2D* nodes = screen->skill_tree;
        tree.change_scene_to_node(std::move(screen));
        tree.step(1.0 / 60.0);
        for (engine::Node* child : nodes->get_children())
            if (auto* node = dynamic_cast<game::SkillNode*>(child)) node->rebuild_connections();
        engine::RenderServer& server = harness->render_server();
        server.begin_frame();
        renderer.render(tree, server);
        server.end_frame();
    }
    void open(bool full, bool with_lines) {
        harness->set_scene(game::SkillScreen::create(services->screen_services(), full));
        harness->advance_frames(1);
        if (with_lines)
            while (game::SkillNode::is_connection_rebuild_queue_running())
                harness->advance_frames(1);
    }
};

void BM_OpenSkillScreenInOneFrame(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    Game g;
    g.unlock_everything();
    for (auto _ : state) {
        g.open_in_one_frame(full);
        state.PauseTiming();
        g.harness->tree().change_scene_to_node(std::make_unique<engine::Node>("Between"));
        g.harness->advance_frames(1);
        state.ResumeTiming();
    }
    state.SetLabel(full ? "whole tree, all nodes and lines in one frame" : "empty screen, one frame");
}
BENCHMARK(BM_OpenSkillScreenInOneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenSkillScreen(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    const bool with_lines = state.range(1) != 0;
    Game g;
    g.unlock_everything();
    for (auto _ : state)
        g.open(full, with_lines);
    state.SetLabel(std::string(full ? "whole tree" : "empty tree") +
                   (with_lines ? ", until every line is built" : ", first frame"));
}
BENCHMARK(BM_OpenSkillScreen)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_SkillScreenFrame(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    Game g;
    g.unlock_everything();
    g.open(full, true);
    for (auto _ : state)
        g.harness->advance_frames(1);
    state.SetLabel(full ? "whole tree, every node and line" : "empty tree");
}
BENCHMARK(BM_SkillScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
