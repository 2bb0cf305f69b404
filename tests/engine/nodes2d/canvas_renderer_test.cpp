#include <fmt/format.h>
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/nodes2d/line2d.h"
#include "engine/nodes2d/polygon2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/render/font.h"
#include "engine/render/image_texture.h"
#include "tests/common/render_test_support.h"
#include "tests/common/scene_test_support.h"

namespace engine {
namespace {

using testing::SceneTest;

// Draws a filled rectangle of its size at its origin and counts its _draw calls.
class Box : public Node2D {
public:
    Box(std::string name, Vector2 size, Color color) : Node2D(std::move(name)), size_(size), color_(color) {}
    int draws = 0;

protected:
    void _draw(CanvasDrawer& drawer) override {
        ++draws;
        drawer.draw_rect(Rect2(Vector2(), size_), color_);
    }

private:
    Vector2 size_;
    Color color_;
};

class CanvasRendererTest : public SceneTest {
protected:
    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (const CanvasRenderer::DrawItem& d : renderer.collect(*tree))
            names.push_back(d.item->get_name());
        return names;
    }
    Box* box(Node* parent, const std::string& name, Vector2 size = {10, 10}, Color color = Color::white()) {
        return parent->add_child(std::make_unique<Box>(name, size, color));
    }
    CanvasRenderer renderer;
};

TEST_F(CanvasRendererTest, OrdersByLayerThenZThenTreeOrder) {
    auto* world = root()->create_child<Node2D>("World");
    auto* hud = root()->create_child<CanvasLayer>("Hud");
    hud->set_layer(3);
    auto* overlay = root()->create_child<CanvasLayer>("Overlay");
    overlay->set_layer(CanvasLayer::OVERLAY_LAYER);
    auto* under = root()->create_child<CanvasLayer>("Under");
    under->set_layer(-1);

    box(overlay, "tooltip");
    box(hud, "hud_a");
    box(world, "w1");
    auto* w2 = box(world, "w2");
    w2->set_z_index(2);
    auto* w2_child = box(w2, "w2_child"); // z 2 + (-1) = 1
    w2_child->set_z_index(-1);
    box(world, "w3");
    box(under, "background");
    auto* hidden = box(world, "hidden");
    hidden->hide();
    box(hidden, "under_hidden");

    EXPECT_EQ(order(),
              (std::vector<std::string>{"background", "w1", "w3", "w2_child", "w2", "hud_a", "tooltip"}));
    hud->hide();
    EXPECT_EQ(order(), (std::vector<std::string>{"background", "w1", "w3", "w2_child", "w2", "tooltip"}));
}

TEST_F(CanvasRendererTest, CameraMovesOnlyTheDefaultCanvas) {
    auto* world_box = box(root(), "world");
    world_box->set_position({300, 200});
    auto* hud = root()->create_child<CanvasLayer>("Hud");
    auto* hud_box = box(hud, "hud");
    hud_box->set_position({5, 5});
    auto* follow = root()->create_child<CanvasLayer>("Follow");
    follow->set_follow_viewport(true);
    auto* follow_box = box(follow, "follow");
    follow_box->set_position({300, 200});
    auto* camera = root()->create_child<Camera2D>("Cam");
    camera->set_position({300, 200}); // centred on the world box

    std::vector<CanvasRenderer::DrawItem> items = renderer.collect(*tree);
    ASSERT_EQ(items.size(), 3u);
    const Vector2 centre(240, 135);
    EXPECT_TRUE(items[0].transform.origin.is_equal_approx(centre));
    EXPECT_TRUE(items[1].transform.origin.is_equal_approx(Vector2(5, 5)));
    EXPECT_TRUE(items[2].transform.origin.is_equal_approx(centre));
    EXPECT_TRUE(world_box->get_global_transform_with_canvas().origin.is_equal_approx(centre));
    EXPECT_TRUE(hud_box->get_global_transform_with_canvas().origin.is_equal_approx(Vector2(5, 5)));

    camera->set_zoom({2, 2});
    items = renderer.collect(*tree);
    EXPECT_TRUE(items[0].transform.get_scale().is_equal_approx(Vector2(2, 2)));
    EXPECT_TRUE(items[1].transform.get_scale().is_equal_approx(Vector2(1, 1)));
}

TEST_F(CanvasRendererTest, DrawRunsOnlyAfterQueueRedraw) {
    auto* b = box(root(), "b");
    renderer.collect(*tree);
    renderer.collect(*tree);
    EXPECT_EQ(b->draws, 1);
    b->set_position({50, 50}); // moving needs no redraw
    renderer.collect(*tree);
    EXPECT_EQ(b->draws, 1);
    b->queue_redraw();
    renderer.collect(*tree);
    EXPECT_EQ(b->draws, 2);
    int extra = 0;
    b->draw.connect([&](CanvasDrawer& drawer) {
        ++extra;
        drawer.draw_line({0, 0}, {1, 1}, Color::white());
    });
    b->queue_redraw();
    renderer.collect(*tree);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(b->get_canvas_drawer().get_command_count(), 2u);
}

class CanvasPixelTest : public OffscreenRenderTest {
protected:
    void TearDown() override {
        tree.reset();
        OffscreenRenderTest::TearDown();
    }
    Image render() {
        renderer.render(*tree, server);
        return frame();
    }
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    CanvasRenderer renderer;
};

// Each channel within one step of the expected 0xRRGGBBAA.
::testing::AssertionResult pixel_is(const Image& img, int x, int y, uint32_t expected) {
    const uint32_t got = rgba_at(img, x, y);
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((got >> shift) & 0xff), b = int((expected >> shift) & 0xff);
        if (std::abs(a - b) > 1)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << expected;
    }
    return ::testing::AssertionSuccess();
}

Ref<ImageTexture> two_colour_strip() {
    // 8 x 4: left half red, right half blue.
    Image img = Image::create(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            img.set_pixel(x, y, x < 4 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1));
    return ImageTexture::create_from_image(img);
}

TEST_F(CanvasPixelTest, SmallSceneReadsBackAtKnownPixels) {
    Node* root = tree->get_root();
    auto* back =
        root->add_child(std::make_unique<Box>("back", Vector2(480, 270), Color(0.2f, 0.2f, 0.2f, 1)));
    back->set_z_index(-10);
    // Later in the tree but lower z: drawn under the green box.
    auto* green = root->add_child(std::make_unique<Box>("green", Vector2(20, 20), Color(0, 1, 0, 1)));
    green->set_position({10, 10});
    green->set_z_index(1);
    auto* red_under = root->add_child(std::make_unique<Box>("red", Vector2(20, 20), Color(1, 0, 0, 1)));
    red_under->set_position({20, 10});
    // Modulate goes down: a half-dark parent darkens the child's white.
    auto* dim = root->create_child<Node2D>("Dim");
    dim->set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
    dim->add_child(std::make_unique<Box>("white", Vector2(10, 10), Color::white()))->set_position({100, 100});
    // Sprite strip: frame 1 is the blue half, flipped frames still blue.
    auto* sprite = root->create_child<Sprite2D>("S");
    sprite->set_texture(two_colour_strip());
    sprite->set_hframes(2);
    sprite->set_frame(1);
    sprite->set_centered(false);
    sprite->set_position({200, 50});
    sprite->set_scale({4, 4}); // 16 x 16 on screen
    // HUD layer above everything, unaffected by the camera.
    auto* hud = root->create_child<CanvasLayer>("Hud");
    hud->add_child(std::make_unique<Box>("hud", Vector2(5, 5), Color(1, 1, 0, 1)))->set_position({0, 0});
    auto* line = root->create_child<Line2D>("Line");
    line->set_points({{300, 200}, {340, 200}});
    line->set_width(4);
    line->set_default_color(Color(1, 0, 1, 1));

    Image img = render();
    EXPECT_TRUE(pixel_is(img, 15, 15, 0x00ff00ffu));   // green only
    EXPECT_TRUE(pixel_is(img, 25, 15, 0x00ff00ffu));   // green over red (z 1 over z 0)
    EXPECT_TRUE(pixel_is(img, 35, 15, 0xff0000ffu));   // red only
    EXPECT_TRUE(pixel_is(img, 105, 105, 0x808080ffu)); // white * 0.5
    EXPECT_TRUE(pixel_is(img, 205, 55, 0x0000ffffu));  // strip frame 1
    EXPECT_TRUE(pixel_is(img, 2, 2, 0xffff00ffu));     // HUD
    EXPECT_TRUE(pixel_is(img, 320, 200, 0xff00ffffu)); // line
    EXPECT_TRUE(pixel_is(img, 400, 20, 0x333333ffu));  // background

    // A camera moves the world by (-50, 0) but not the HUD.
    auto* camera = root->create_child<Camera2D>("Cam");
    camera->set_anchor_mode(Camera2D::ANCHOR_FIXED_TOP_LEFT);
    camera->set_position({50, 0});
    img = render();
    EXPECT_TRUE(pixel_is(img, 155, 55, 0x0000ffffu));
    EXPECT_TRUE(pixel_is(img, 2, 2, 0xffff00ffu));
}

// Clips its own drawing and its descendants to its first 10 x 10 pixels.
class Clipper : public Node2D {
public:
    using Node2D::Node2D;

protected:
    bool _get_clip_rect(Rect2& rect) const override {
        rect = Rect2(0, 0, 10, 10);
        return true;
    }
};

TEST_F(CanvasPixelTest, ClipRectsAndRotatedSprites) {
    Node* root = tree->get_root();
    auto* clipper = root->create_child<Clipper>("Clip");
    clipper->set_position({50, 50});
    auto* inner = clipper->add_child(std::make_unique<Box>("inner", Vector2(30, 30), Color(0, 1, 0, 1)));
    inner->set_z_index(5); // drawn later than its neighbours, still clipped
    root->add_child(std::make_unique<Box>("after", Vector2(5, 5), Color(1, 0, 0, 1)))->set_position({70, 70});

    auto* sprite = root->create_child<Sprite2D>("S");
    sprite->set_texture(two_colour_strip());
    sprite->set_position({300, 100});
    sprite->set_scale({2, 2});
    sprite->set_rotation(std::numbers::pi_v<float> / 2); // local +x points down the screen

    Image img = render();
    EXPECT_TRUE(pixel_is(img, 55, 55, 0x00ff00ffu));
    EXPECT_TRUE(pixel_is(img, 65, 65, 0x000000ffu));  // clipped away
    EXPECT_TRUE(pixel_is(img, 72, 72, 0xff0000ffu));  // the clip ends with the clipper's subtree
    EXPECT_TRUE(pixel_is(img, 300, 94, 0xff0000ffu)); // red (left) half above the centre
    EXPECT_TRUE(pixel_is(img, 300, 106, 0x0000ffffu));
    EXPECT_TRUE(pixel_is(img, 290, 100, 0x000000ffu)); // 8 px tall on screen, not 16 wide
}

// A turn too small to move any corner of a box or sprite by half a pixel (a camera's slight roll) is
// drawn upright, with fill rectangles and plain copies instead of triangles and turned copies; a
// larger turn stays a turn, and a mirrored sprite turned by nearly half a turn shows as flipped.
TEST_F(CanvasPixelTest, TurnsTooSmallToSeeAreDrawnUpright) {
    struct Case {
        const char* name;
        float turn;
        int64_t geometry_calls;
        int64_t texture_copies_turned; // copies made with an angle
    };
    const Case cases[] = {{"upright", 0.0f, 0, 0}, {"a hair", 0.01f, 0, 0}, {"a visible turn", 0.3f, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree = std::make_unique<SceneTree>();
        auto* world = tree->get_root()->create_child<Node2D>("World");
        world->set_position({100, 100});
        world->set_rotation(c.turn);
        world->add_child(std::make_unique<Box>("box", Vector2(6, 6), Color(0, 1, 0, 1)))
            ->set_position({-3, -3});
        auto* sprite = world->create_child<Sprite2D>("S");
        sprite->set_texture(two_colour_strip());
        sprite->set_position({40, 0});
        Image img = render();
        EXPECT_EQ(server.get_stats().geometry_calls, c.geometry_calls);
        EXPECT_TRUE(pixel_is(img, 100, 100, 0x00ff00ffu)); // the box's centre, where it always is
        if (c.texture_copies_turned == 0) {
            // Left red, right blue, placed where the turned world puts the sprite's centre.
            const Vector2 centre = world->get_global_transform().xform(Vector2(40, 0));
            EXPECT_TRUE(pixel_is(img, int(centre.x) - 2, int(centre.y), 0xff0000ffu));
            EXPECT_TRUE(pixel_is(img, int(centre.x) + 2, int(centre.y), 0x0000ffffu));
        }
    }
    // Mirrored and turned by nearly half a turn: upside down and back again, so red on the left still.
    tree = std::make_unique<SceneTree>();
    auto* sprite = tree->get_root()->create_child<Sprite2D>("S");
    sprite->set_texture(two_colour_strip());
    sprite->set_position({200, 100});
    sprite->set_scale({-1, 1});
    sprite->set_rotation(std::numbers::pi_v<float> - 0.01f);
    Image img = render();
    EXPECT_EQ(server.get_stats().geometry_calls, 0);
    EXPECT_TRUE(pixel_is(img, 198, 101, 0xff0000ffu));
    EXPECT_TRUE(pixel_is(img, 202, 101, 0x0000ffffu));
}

// Draws one line of text in white.
class Caption : public Node2D {
public:
    explicit Caption(Ref<Font> font) : Node2D("Caption"), font_(std::move(font)) {}

protected:
    void _draw(CanvasDrawer& drawer) override { drawer.draw_string(font_, Vector2(), "fading 123"); }

private:
    Ref<Font> font_;
};

// A text that fades (its item's alpha falls frame by frame) is rendered into the text cache once and
// drawn fainter each frame; a change of the modulation's colour tints it anew.
TEST_F(CanvasPixelTest, AFadingTextIsRenderedOnceAndDrawnFainter) {
    Ref<Font> font = Font::load("assets/themes/m5x7.ttf");
    ASSERT_TRUE(font);
    auto* caption = tree->get_root()->add_child(std::make_unique<Caption>(font));
    caption->set_position({20, 20});
    TextCache& cache = server.get_text_cache();
    const int64_t misses = cache.get_misses();
    for (int i = 0; i < 10; ++i) {
        caption->set_modulate(Color(1, 1, 1, 1.0f - 0.09f * float(i)));
        caption->queue_redraw();
        render();
    }
    EXPECT_EQ(cache.get_misses() - misses, 1) << "one rendering for the whole fade";
    caption->set_modulate(Color(1, 0, 0, 0.5f));
    caption->queue_redraw();
    render();
    EXPECT_EQ(cache.get_misses() - misses, 2) << "a new tint is a new picture";
}

TEST_F(CanvasPixelTest, SpritesOfOneTextureAreBatched) {
    Ref<ImageTexture> strip = two_colour_strip();
    Node* root = tree->get_root();
    for (int i = 0; i < 10; ++i) {
        auto* s = root->create_child<Sprite2D>(fmt::format("S{}", i));
        s->set_texture(strip);
        s->set_position({float(10 + 10 * i), 100});
    }
    Image img = render();
    EXPECT_EQ(renderer.get_batched_quads(), 10);
    EXPECT_EQ(server.get_stats().commands, 1);
    EXPECT_TRUE(pixel_is(img, 8, 100, 0xff0000ffu));
    EXPECT_TRUE(pixel_is(img, 12, 100, 0x0000ffffu));
}

} // namespace
} // namespace engine
