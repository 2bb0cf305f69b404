/*
 * Builds a whole demo screen in the constructor, with art painted pixel by pixel into images. The
 * 2D world comes first and is framed by its own camera; the controls follow on a canvas layer, so
 * the camera does not shift them. The two halves share the column constants, which keep the world
 * clear of the controls. The only behaviour is the press button: its signal raises a counter and
 * rewrites the status label that the control builder stored.
 */
#include "scenes/screens/test_gallery.h"

#include <memory>

#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/line2d.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/nodes2d/tile_map_layer.h"
#include "engine/nodes2d/tile_set.h"
#include "engine/nodes2d/tile_set_atlas_source.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/spin_box.h"
#include "engine/ui/tab_container.h"
#include "engine/ui/v_box_container.h"

namespace game {

using namespace engine;

namespace {

constexpr float MARGIN = 4.0f;
constexpr float LEFT_WIDTH = 150.0f;
// The left column ends at 4 + 150 = 154 and the middle one at 160 + 160 = 320, which leaves a gap
// of 6 before the middle column and again before WORLD_X.
constexpr float MIDDLE_X = 160.0f;
constexpr float MIDDLE_WIDTH = 160.0f;
constexpr float WORLD_X = 326.0f; // where the camera puts the world's x = 0
constexpr int FRAME_SIZE = 24;
constexpr int STRIP_FRAMES = 4;
constexpr int TILE_SIZE = 16;

// Pixels outside the image are left alone (set_pixel ignores them).
void fill(Image& image, int x0, int y0, int w, int h, const Color& color) {
    // The end bounds are exclusive: x0 = 8 with w = 3 paints columns 8, 9 and 10.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            image.set_pixel(x, y, color);
}

// A little walker in four poses: a body, a head and two legs that swing.
Ref<ImageTexture> make_strip() {
    // The poses lie side by side in one 96 x 24 image, the layout that add_frames_from_strip later
    // cuts up by FRAME_SIZE.
    Image image = Image::create(FRAME_SIZE * STRIP_FRAMES, FRAME_SIZE);
    image.fill(Color::transparent());
    const Color body = Color::from_rgba8(222, 120, 60);
    const Color head = Color::from_rgba8(250, 214, 170);
    const Color legs = Color::from_rgba8(70, 60, 120);
    // The offset is added to one leg and taken from the other, so they swing against each other:
    // pose 0 puts them at 5 and 16, pose 1 at 8 and 13, pose 2 at 11 and 10, crossed. The widest
    // reach is columns 5 to 18 of 24, so no pose spills into its neighbour's frame.
    static constexpr int SWING[STRIP_FRAMES] = {-3, 0, 3, 0};
    for (int f = 0; f < STRIP_FRAMES; ++f) {
        const int x = f * FRAME_SIZE;
        fill(image, x + 8, 2, 8, 7, head);
        fill(image, x + 7, 9, 10, 8, body);
        fill(image, x + 8 + SWING[f], 17, 3, 6, legs);
        fill(image, x + 13 - SWING[f], 17, 3, 6, legs);
    }
    return ImageTexture::create_from_image(image);
}

// Two tiles side by side: grass and stone.
Ref<ImageTexture> make_tiles() {
    Image image = Image::create(TILE_SIZE * 2, TILE_SIZE);
    fill(image, 0, 0, TILE_SIZE, TILE_SIZE, Color::from_rgba8(70, 140, 60));
    // Scatters four dark flecks, at (0, 0), (3, 5), (6, 10) and (9, 15). The last one is cut off
    // at the bottom edge of the image, and none reaches column 16, where the stone tile begins.
    for (int i = 0; i < TILE_SIZE; i += 5)
        fill(image, (i * 7) % TILE_SIZE, i, 2, 2, Color::from_rgba8(40, 100, 40));
    fill(image, TILE_SIZE, 0, TILE_SIZE, TILE_SIZE, Color::from_rgba8(60, 60, 70));
    // Inset by one pixel, so the darker fill beneath stays visible as a border around the stone.
    fill(image, TILE_SIZE + 1, 1, TILE_SIZE - 2, TILE_SIZE - 2, Color::from_rgba8(130, 130, 140));
    return ImageTexture::create_from_image(image);
}

// Hands ownership to the parent and returns a plain pointer for further setup. It is for parents
// that leave the position to the caller; children of the box, tab and scroll containers are made
// with create_child instead.
template <class T> T* place(Control* parent, std::unique_ptr<T> control, const Rect2& rect) {
    T* c = parent->add_child(std::move(control));
    c->set_position(rect.position);
    c->set_size(rect.size);
    return c;
}

} // namespace

TestGallery::TestGallery() : Node("TestGallery") {
    build_world();
    build_controls();
}

void TestGallery::register_scene(SceneRegistry& registry) {
    registry.register_scene(PATH, [] { return std::make_unique<TestGallery>(); });
}

// Needs status_, so it may run only once build_controls has made the label.
void TestGallery::on_pressed() {
    ++press_count_;
    status_->set_text("Pressed: " + std::to_string(press_count_));
}

void TestGallery::build_controls() {
    auto* layer = create_child<CanvasLayer>("Ui");
    layer->set_layer(UI_LAYER);
    auto* screen = layer->create_child<Control>("Screen");
    screen->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    // The root covers the whole screen only to give the columns a frame; ignoring the mouse keeps
    // it from catching input itself.
    screen->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);

    // Left column.
    auto* left =
        place(screen, std::make_unique<VBoxContainer>("Left"), Rect2(MARGIN, MARGIN, LEFT_WIDTH, 262));
    auto* press = left->create_child<Button>("PressButton", "Press me");
    press->pressed.connect(this, &TestGallery::on_pressed);
    left->create_child<Button>("DisabledButton", "Disabled")->set_disabled(true);
    left->create_child<Button>("ToggleButton", "Toggle")->set_toggle_mode(true);
    left->create_child<Button>("FlatButton", "Flat")->set_flat(true);
    left->create_child<CheckBox>("CheckBox", "Check box")->set_pressed(true);
    auto* option = left->create_child<OptionButton>("OptionButton");
    option->add_item("Easy");
    option->add_item("Normal");
    option->add_item("Hard");
    // Items count from 0, so this picks "Normal".
    option->select(1);
    auto* slider = left->create_child<HSlider>("VolumeSlider");
    // The bounds go in before the value, so 40 already lies within them when it arrives.
    slider->set_min(0);
    slider->set_max(100);
    slider->set_value(40);
    auto* spin = left->create_child<SpinBox>("DelaySpin");
    spin->set_max(10);
    spin->set_value(3);
    spin->set_suffix("s");
    left->create_child<LineEdit>("NameEdit")->set_placeholder("Your name");
    // The starting text repeats the format of on_pressed with a count of 0; change the two
    // together.
    status_ = left->create_child<Label>("StatusLabel", "Pressed: 0");

    // Middle column.
    auto* middle =
        place(screen, std::make_unique<VBoxContainer>("Middle"), Rect2(MIDDLE_X, MARGIN, MIDDLE_WIDTH, 262));
    auto* health = middle->create_child<ProgressBar>("HealthBar");
    health->set_value(65);
    health->set_show_percentage(true);
    auto* mana = middle->create_child<ProgressBar>("ManaBar");
    mana->set_value(30);
    mana->set_show_percentage(false);
    // Only the height is asked for; a width of 0 leaves that to the column.
    mana->set_custom_minimum_size(Vector2(0, 6));

    auto* tabs = middle->create_child<TabContainer>("Tabs");
    tabs->set_custom_minimum_size(Vector2(0, 48));
    tabs->create_child<Label>("Stats", "Tab one");
    tabs->create_child<Label>("Items", "Tab two");
    tabs->create_child<Label>("Locked", "Locked");
    // Tabs count from 0 in the order they were added, so 2 is "Locked" and must be added first.
    tabs->set_tab_disabled(2, true);

    auto* scroll = middle->create_child<ScrollContainer>("ListScroll");
    // Ten rows would fit into 58 pixels only if each were under 6 high, so the list overflows and
    // has something to scroll.
    scroll->set_custom_minimum_size(Vector2(0, 58));
    auto* rows = scroll->create_child<VBoxContainer>("Rows");
    rows->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    for (int i = 1; i <= SCROLL_ROWS; ++i)
        rows->create_child<Label>("Row" + std::to_string(i), "Row " + std::to_string(i));

    auto* panel = middle->create_child<Panel>("NotePanel");
    panel->set_custom_minimum_size(Vector2(0, 60));
    // The label's rectangle leaves 4 pixels at either side and 2 above and below: 4 + 152 + 4 =
    // 160 and 2 + 56 + 2 = 60. A change to the panel's height has to be carried over here by hand.
    auto* note =
        place(panel, std::make_unique<Label>("NoteLabel", "Labels wrap long lines of text inside a panel."),
              Rect2(4, 2, MIDDLE_WIDTH - 8, 56));
    note->set_autowrap_mode(AutowrapMode::WORD_SMART);

    // Caption over the world.
    place(screen, std::make_unique<Label>("WorldLabel", "Sprite, particles"),
          Rect2(WORLD_X, MARGIN, 150, 18));
}

void TestGallery::build_world() {
    auto* world = create_child<Node2D>("World");

    Ref<TileSet> tile_set = make_ref<TileSet>(Vector2i(TILE_SIZE, TILE_SIZE));
    Ref<TileSetAtlasSource> source =
        make_ref<TileSetAtlasSource>(make_tiles(), Vector2i(TILE_SIZE, TILE_SIZE));
    // Cuts the 32 x 16 image into atlas tiles (0, 0), grass, and (1, 0), stone, which the cells
    // below refer to.
    source->create_tiles_from_grid();
    const int source_id = tile_set->add_source(source);
    auto* tiles = world->create_child<TileMapLayer>("Tiles");
    tiles->set_tile_set(tile_set);
    tiles->set_position(Vector2(8, 190));
    // Stone falls wherever x + y divides by 3, which draws diagonals: columns 0, 3 and 6 in the
    // top row, 2 and 5 in the next. The patch is 128 x 64 pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            tiles->set_cell(Vector2i(x, y), source_id, Vector2i((x + y) % 3 == 0 ? 1 : 0, 0));

    Ref<SpriteFrames> frames = make_ref<SpriteFrames>();
    frames->add_animation("walk");
    frames->add_frames_from_strip("walk", make_strip(), FRAME_SIZE);
    // Four poses at 6 frames a second make one walk cycle last about 0.67 seconds.
    frames->set_animation_speed("walk", 6.0);
    frames->set_animation_loop("walk", true);
    auto* walker = world->create_child<AnimatedSprite2D>("Walker");
    walker->set_sprite_frames(frames);
    walker->set_position(Vector2(36, 60));
    walker->set_scale(Vector2(2, 2));
    walker->play("walk");

    auto* sparks = world->create_child<CPUParticles2D>("Sparks");
    sparks->set_position(Vector2(110, 70));
    sparks->set_amount(40);
    sparks->set_lifetime(1.2);
    sparks->set_spread(180.0f);
    sparks->set_initial_velocity(20.0f, 50.0f);
    sparks->set_gravity(Vector2(0, 30));
    sparks->set_scale_amount(2.0f, 3.0f);
    // The end colour has an alpha of 0, so a spark fades out over its 1.2 seconds instead of
    // vanishing at once.
    sparks->set_color_ramp(Color::from_rgba8(255, 230, 90), Color::from_rgba8(255, 80, 40, 0));
    sparks->set_emitting(true);

    auto* line = world->create_child<Line2D>("Path");
    line->set_points(
        {Vector2(8, 150), Vector2(40, 125), Vector2(72, 160), Vector2(104, 130), Vector2(140, 155)});
    line->set_width(3.0f);
    line->set_default_color(Color::from_rgba8(90, 180, 255));

    // The camera frames the world into the right-hand column: world x = 0 lands on WORLD_X.
    auto* camera = world->create_child<Camera2D>("Camera");
    // The camera's position is the world point shown mid-screen, at (240, 135). World x = 0
    // therefore appears at 0 - (240 - 326) + 240 = 326, while y stays the same in world and on
    // screen.
    camera->set_position(Vector2(240.0f - WORLD_X, 135.0f));
}

} // namespace game
