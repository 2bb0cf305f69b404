#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/core/error.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/random/global_rng.h"
#include "engine/render/image.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"

namespace engine {
class SceneRegistry;
}

namespace engine::testing {

// Runs a scene headless as the game would, for tests: a scene tree with its own input state, the
// off-screen renderer (output 480 x 270, the canvas size), a silent audio server, and a fixed step.
//
// Every frame steps the tree by the fixed delta and draws it. Input is injected as a player would
// give it: each injected event is queued on the tree and the frame that follows dispatches it, so
// one click (motion, press, release) takes three frames. Pointer positions are canvas coordinates.
// One harness at a time (the render server and the tree are single instances).
class Harness {
public:
    static constexpr int DEFAULT_FPS = 60;

    struct Options {
        int fixed_fps = DEFAULT_FPS;
        // Scenes come from here (not owned); null: SceneRegistry::get_singleton().
        SceneRegistry* registry = nullptr;
        // The process-wide generator is replaced by one with this seed while the harness lives.
        uint64_t seed = 0;
    };

    Harness() : Harness(Options{}) {}
    explicit Harness(const Options& options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // False when the off-screen renderer could not be opened (then drawing and capture do nothing).
    bool is_rendering() const { return server_.is_initialized(); }

    SceneTree& tree() { return *tree_; }
    Input& input() { return input_; }
    RenderServer& render_server() { return server_; }
    AudioServer& audio() { return *audio_; }
    double get_step() const { return step_; }

    // ---- scenes: both run one frame so the new scene is laid out and drawn.
    // An unknown path gives the tree's error (ERR_CANT_OPEN) and keeps the old scene.
    Error set_scene(std::string_view path);
    // Makes node the current scene and returns it (null for null).
    Node* set_scene(std::unique_ptr<Node> node);
    template <class T> T* set_scene_as(std::unique_ptr<T> node) {
        return static_cast<T*>(set_scene(std::unique_ptr<Node>(std::move(node))));
    }
    Node* get_scene() const { return tree_->get_current_scene(); }

    // ---- time
    void advance_frames(int frames = 1);
    // Whole frames covering at least seconds of fixed steps (at least one frame for seconds > 0).
    void advance_seconds(double seconds);

    // ---- input (each call runs the frames that deliver it)
    void move_mouse(const Vector2& to);
    void press_mouse(const Vector2& at, MouseButton button = MOUSE_BUTTON_LEFT);
    void release_mouse(const Vector2& at, MouseButton button = MOUSE_BUTTON_LEFT);
    // Moves there, presses and releases.
    void click(const Vector2& at, MouseButton button = MOUSE_BUTTON_LEFT);
    // Press at from, hold still for hold_seconds, `frames` motions (one per frame, evenly spaced) with the
    // button held, release at to.
    void drag(const Vector2& from, const Vector2& to, int frames = 8, MouseButton button = MOUSE_BUTTON_LEFT,
              double hold_seconds = 0.0);
    // Wheel notches at a point, one frame each; positive turns down (towards the user), negative up.
    void wheel(const Vector2& at, int notches);
    // Positive: right, negative: left.
    void wheel_horizontal(const Vector2& at, int notches);
    void press_key(Key key, uint32_t modifiers = KEY_MOD_NONE);
    void release_key(Key key, uint32_t modifiers = KEY_MOD_NONE);
    // Press and release.
    void tap_key(Key key, uint32_t modifiers = KEY_MOD_NONE);
    void press_action(const StringName& action);
    void release_action(const StringName& action);
    void type_text(const std::string& utf8);
    void touch_tap(int index, const Vector2& at);
    // Finger down at from, `frames` drags, finger up at to.
    void touch_drag(int index, const Vector2& from, const Vector2& to, int frames = 8);
    // Queues any event and runs the frame that delivers it.
    void send(InputEventPtr event);

    Vector2 get_mouse_position() const { return mouse_; }

    // ---- finding nodes
    // A path from the current scene ("Panel/Ok"), or absolute ("/root/..."); null when absent.
    Node* find_path(std::string_view path) const;
    // The first node with that name in the current scene (depth first, the scene itself included).
    Node* find_name(std::string_view name) const;
    std::vector<Node*> find_group(const StringName& group) const;
    template <class T> T* find_as(std::string_view name) const { return dynamic_cast<T*>(find_name(name)); }

    // ---- capture
    // The last drawn frame (480 x 270 RGBA8); empty when not rendering.
    Image capture();
    Error save_png(std::string_view path);

private:
    void frame();
    void queue_motion(const Vector2& to, uint32_t mask);
    void turn_wheel(const Vector2& at, int notches, MouseButton negative, MouseButton positive);

    ScopedGlobalRng rng_;
    RenderServer server_;
    std::unique_ptr<AudioServer> audio_;
    Input input_;
    std::unique_ptr<SceneTree> tree_;
    CanvasRenderer renderer_;
    double step_ = 1.0 / DEFAULT_FPS;
    Vector2 mouse_;
    uint32_t button_mask_ = 0;
};

} // namespace engine::testing
