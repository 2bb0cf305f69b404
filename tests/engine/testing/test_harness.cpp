/*
 * Drives scenes through a Harness and checks the services it offers a test: time in fixed steps,
 * scenes by registry path or by ownership, node lookup, injected input and a picture of the drawn
 * frame. Each test takes a new harness from the fixture's make(), hands it a scene and keeps raw
 * pointers to nodes, which stay valid because moving the owning pointer does not move the node.
 * Recorder is the witness inside the tree: it counts frames and keeps the text of the input that
 * arrives.
 */
#include "engine/testing/harness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/render/image.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "tests/common/io_test_support.h"

namespace {

using engine::Node;
using engine::Vector2;
using engine::testing::Harness;

// Counts its frames and remembers the input it got.
class Recorder : public Node {
public:
    // Both callbacks are switched on before the node joins a tree, so nothing that happens from
    // its first frame there goes uncounted.
    explicit Recorder(std::string name) : Node(std::move(name)) {
        set_process(true);
        set_process_unhandled_input(true);
    }
    int frames = 0;
    double time = 0.0;
    std::vector<std::string> events;

protected:
    void _process(double delta) override {
        ++frames;
        time += delta;
    }
    // Keeps the text instead of the event, so the list outlives the event and can be compared with
    // an event the test builds itself.
    void _unhandled_input(const engine::InputEvent& e) override { events.push_back(e.as_text()); }
};

// The harness gets only the registry's address, so the registry has to outlive it: it is a fixture
// member, while harnesses are locals of the test bodies.
struct HarnessTest : ::testing::Test {
    engine::SceneRegistry registry;
    std::unique_ptr<Harness> make(int fps = 60) {
        Harness::Options o;
        o.fixed_fps = fps;
        o.registry = &registry;
        return std::make_unique<Harness>(o);
    }
};

TEST_F(HarnessTest, AdvancesByTheFixedStep) {
    struct Case {
        int fps;
        double seconds;
        // Seconds times fps, where a part of a frame still costs a whole one: 0.001 s at 60 fps is
        // 0.06 of a frame and runs 1. Zero and negative times run none.
        int frames;
    } cases[] = {{60, 1.0, 60}, {60, 0.5, 30}, {30, 1.0, 30}, {60, 0.001, 1}, {60, 0.0, 0}, {60, -1.0, 0}};
    for (const Case& c : cases) {
        auto h = make(c.fps);
        auto* r = h->set_scene_as(std::make_unique<Recorder>("R"));
        ASSERT_NE(r, nullptr);
        // Setting the scene may already have run frames, so only the difference is compared.
        const int before = r->frames;
        h->advance_seconds(c.seconds);
        EXPECT_EQ(r->frames - before, c.frames) << c.fps << " fps, " << c.seconds << " s";
        EXPECT_DOUBLE_EQ(h->get_step(), 1.0 / c.fps);
    }
}

TEST_F(HarnessTest, SetsScenesFromTheRegistry) {
    registry.register_scene("scenes/a", [] { return std::make_unique<Recorder>("A"); });
    auto h = make();
    EXPECT_EQ(h->set_scene("scenes/a"), engine::OK);
    ASSERT_NE(h->get_scene(), nullptr);
    EXPECT_EQ(h->get_scene()->get_name(), "A");
    // A path with no registered scene reports an error and leaves the running scene in place, as
    // the name check after it shows.
    EXPECT_EQ(h->set_scene("scenes/missing"), engine::ERR_CANT_OPEN);
    EXPECT_EQ(h->get_scene()->get_name(), "A");
    EXPECT_EQ(h->set_scene(std::unique_ptr<Node>()), nullptr);
}

TEST_F(HarnessTest, FindsNodesByPathNameAndGroup) {
    auto h = make();
    auto scene = std::make_unique<Node>("Main");
    Node* panel = scene->create_child<Node>("Panel");
    Node* ok = panel->create_child<Node>("Ok");
    ok->add_to_group("buttons");
    Node* cancel = scene->create_child<Node>("Cancel");
    cancel->add_to_group("buttons");
    Node* main = h->set_scene(std::move(scene));
    EXPECT_EQ(h->find_path("Panel/Ok"), ok);
    // A relative path starts below the scene node, an absolute one at the tree's root and so
    // includes the scene's own name.
    EXPECT_EQ(h->find_path("/root/Main/Panel/Ok"), ok);
    EXPECT_EQ(h->find_path("Panel/Nope"), nullptr);
    EXPECT_EQ(h->find_path(""), nullptr);
    EXPECT_EQ(h->find_name("Ok"), ok);
    // The search by name takes in the scene node itself, not just its descendants.
    EXPECT_EQ(h->find_name("Main"), main);
    EXPECT_EQ(h->find_name("Nope"), nullptr);
    EXPECT_EQ(h->find_group("buttons"), (std::vector<Node*>{ok, cancel}));
}

TEST_F(HarnessTest, InjectedInputReachesTheTreeInOrder) {
    auto h = make();
    auto* r = h->set_scene_as(std::make_unique<Recorder>("R"));
    h->press_action("ui_accept");
    EXPECT_TRUE(h->input().is_action_pressed("ui_accept"));
    h->release_action("ui_accept");
    EXPECT_FALSE(h->input().is_action_pressed("ui_accept"));
    // Drops whatever the action events left behind, so the indexes below count from the tap.
    r->events.clear();
    h->touch_tap(2, Vector2(10, 20));
    ASSERT_EQ(r->events.size(), 2u);
    EXPECT_EQ(r->events[0], engine::InputEventScreenTouch::make(2, true, Vector2(10, 20))->as_text());
    EXPECT_EQ(r->events[1], engine::InputEventScreenTouch::make(2, false, Vector2(10, 20))->as_text());
    r->events.clear();
    h->touch_drag(1, Vector2(0, 0), Vector2(40, 0), 4);
    EXPECT_EQ(r->events.size(), 6u); // down, four drags, up
    h->move_mouse(Vector2(5, 6));
    EXPECT_EQ(h->input().get_mouse_position(), Vector2(5, 6));
}

TEST_F(HarnessTest, ClickPressesAButtonAndMouseIgnoreLetsItThrough) {
    auto h = make();
    auto root = std::make_unique<engine::Control>("Root");
    root->set_size(Vector2(480, 270));
    // The root spans the area and must not take the clicks itself.
    root->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* button = root->create_child<engine::Button>("B", "Go");
    button->set_position(Vector2(10, 10));
    button->set_size(Vector2(60, 20));
    // Added after the button, so it lies on top; its 100 by 40 area contains the whole button and
    // the clicked point (30, 20).
    auto* cover = root->create_child<engine::ColorRect>("Cover", engine::Color(1, 0, 0, 0.5f));
    cover->set_position(Vector2(0, 0));
    cover->set_size(Vector2(100, 40));
    int pressed = 0;
    button->pressed.connect([&] { ++pressed; });
    h->set_scene(std::move(root));
    h->click(Vector2(30, 20)); // the cover stops it
    EXPECT_EQ(pressed, 0);
    cover->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    h->click(Vector2(30, 20));
    EXPECT_EQ(pressed, 1);
}

TEST_F(HarnessTest, CapturesTheDrawnFrame) {
    auto h = make();
    ASSERT_TRUE(h->is_rendering());
    auto root = std::make_unique<engine::Control>("Root");
    auto* rect = root->create_child<engine::ColorRect>("Red", engine::Color(1, 0, 0, 1));
    rect->set_position(Vector2(100, 50));
    rect->set_size(Vector2(20, 10));
    h->set_scene(std::move(root));
    engine::Image image = h->capture();
    ASSERT_EQ(image.get_width(), 480);
    ASSERT_EQ(image.get_height(), 270);
    // The rectangle fills x 100 to 119: column 99 is the last one before it and 120 the first one
    // after, and both show the opaque black background.
    EXPECT_EQ(image.get_pixel(105, 55), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(image.get_pixel(99, 55), engine::Color(0, 0, 0, 1));
    EXPECT_EQ(image.get_pixel(120, 55), engine::Color(0, 0, 0, 1));

    // A folder of this run's own: copies of this test running at once would write over one another's
    // picture in a shared place.
    const TempUserDir dir;
    const std::string path = dir.file("harness_capture.png");
    ASSERT_EQ(h->save_png(path), engine::OK);
    // Reads the file back to prove the round trip; channels of exactly 0 and 1 lose nothing when
    // stored as 8-bit values, so the colour can be compared exactly.
    engine::Image loaded = engine::Image::load_from_file(path);
    ASSERT_EQ(loaded.get_width(), 480);
    EXPECT_EQ(loaded.get_pixel(105, 55), engine::Color(1, 0, 0, 1));
}

} // namespace
