/*
 * Drives a scene tree by fixed steps and feeds it synthetic input. Input calls build events and
 * pass them to send, which queues one and runs a frame; the wheel queues its own. mouse_ and
 * button_mask_ carry the pointer state between calls, so motions get the right relative distance
 * and buttons stay held. The tree is given plain pointers to the input, render and audio objects,
 * which have to outlive it.
 */
#include "engine/testing/harness.h"

#include <cmath>

#include "engine/input/input_events.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_registry.h"

namespace engine::testing {

namespace {

Node* find_named(Node* node, std::string_view name) {
    if (!node) return nullptr;
    if (node->get_name() == name) return node;
    return node->find_child(name, true);
}

} // namespace

Harness::Harness(const Options& options) : rng_(options.seed) {
    // A rate of zero or less falls back to 60, so step_ is never infinite or negative.
    step_ = 1.0 / double(options.fixed_fps > 0 ? options.fixed_fps : DEFAULT_FPS);
    server_.init(RenderOptions::offscreen_canvas());
    AudioServer::Options audio;
    audio.silent = true;
    audio_ = std::make_unique<AudioServer>(audio);
    tree_ = std::make_unique<SceneTree>();
    tree_->set_input(&input_);
    if (server_.is_initialized()) tree_->set_render(&server_);
    tree_->set_audio(audio_.get());
    if (options.registry) tree_->set_scene_registry(options.registry);
}

Harness::~Harness() {
    // The tree goes first because it was handed pointers to the audio and render servers; left to
    // member destruction, it would still exist when shutdown runs.
    tree_.reset();
    audio_.reset();
    server_.shutdown();
}

void Harness::frame() {
    tree_->step(step_);
    if (!server_.is_initialized()) return;
    server_.begin_frame();
    renderer_.render(*tree_, server_);
    server_.end_frame();
}

Error Harness::set_scene(std::string_view path) {
    const Error err = tree_->change_scene(path);
    if (err == OK) frame();
    return err;
}

Node* Harness::set_scene(std::unique_ptr<Node> node) {
    if (!node) return nullptr;
    Node* raw = node.get();
    if (tree_->change_scene_to_node(std::move(node)) != OK) return nullptr;
    frame();
    return raw;
}

void Harness::advance_frames(int frames) {
    for (int i = 0; i < frames; ++i)
        frame();
}

void Harness::advance_seconds(double seconds) {
    // Written negated so that NaN also returns here.
    if (!(seconds > 0.0)) return;
    // The small allowance keeps 1.0 s at 60 fps at 60 frames despite rounding.
    advance_frames(int(std::ceil(seconds / step_ - 1e-9)));
}

void Harness::send(InputEventPtr event) {
    tree_->push_input(std::move(event));
    frame();
}

void Harness::queue_motion(const Vector2& to, uint32_t mask) {
    // The relative motion needs the old mouse_, so the event is built before the position is
    // updated.
    auto e = InputEventMouseMotion::make(to, to - mouse_, mask);
    e->global_position = to;
    mouse_ = to;
    send(e);
}

void Harness::move_mouse(const Vector2& to) {
    queue_motion(to, button_mask_);
}

void Harness::press_mouse(const Vector2& at, MouseButton button) {
    // The approach comes before the mask changes, so its motion does not yet report the button.
    // With the pointer already there no motion is sent, and a click takes two frames.
    if (at != mouse_) move_mouse(at);
    button_mask_ |= mouse_button_mask(button);
    auto e = InputEventMouseButton::make(button, true, at);
    e->global_position = at;
    e->button_mask = button_mask_;
    send(e);
}

void Harness::release_mouse(const Vector2& at, MouseButton button) {
    // Any motion to the release point still reports the button as held; the mask is cleared only
    // afterwards.
    if (at != mouse_) move_mouse(at);
    button_mask_ &= ~mouse_button_mask(button);
    auto e = InputEventMouseButton::make(button, false, at);
    e->global_position = at;
    e->button_mask = button_mask_;
    send(e);
}

void Harness::click(const Vector2& at, MouseButton button) {
    press_mouse(at, button);
    release_mouse(at, button);
}

void Harness::drag(const Vector2& from, const Vector2& to, int frames, MouseButton button,
                   double hold_seconds) {
    press_mouse(from, button);
    if (hold_seconds > 0.0) advance_seconds(hold_seconds);
    const int n = frames > 0 ? frames : 1;
    // Dividing i by n puts the last motion on the end point: from (0, 0) to (8, 0) in 4 frames
    // gives x = 2, 4, 6, 8. The release then normally needs no motion of its own.
    for (int i = 1; i <= n; ++i)
        queue_motion(from + (to - from) * (float(i) / float(n)), button_mask_);
    release_mouse(to, button);
}

void Harness::wheel(const Vector2& at, int notches) {
    turn_wheel(at, notches, MOUSE_BUTTON_WHEEL_UP, MOUSE_BUTTON_WHEEL_DOWN);
}

void Harness::wheel_horizontal(const Vector2& at, int notches) {
    turn_wheel(at, notches, MOUSE_BUTTON_WHEEL_LEFT, MOUSE_BUTTON_WHEEL_RIGHT);
}

void Harness::turn_wheel(const Vector2& at, int notches, MouseButton negative, MouseButton positive) {
    if (at != mouse_) move_mouse(at);
    const MouseButton b = notches >= 0 ? positive : negative;
    for (int i = 0; i < std::abs(notches); ++i) {
        for (bool pressed : {true, false}) {
            auto e = InputEventMouseButton::make(b, pressed, at);
            e->global_position = at;
            e->button_mask = button_mask_;
            // Queued without send so that press and release share the one frame of their notch.
            // button_mask_ is left alone, as a wheel button does not stay held.
            tree_->push_input(e);
        }
        frame();
    }
}

void Harness::press_key(Key key, uint32_t modifiers) {
    send(InputEventKey::make(key, true, modifiers));
}
void Harness::release_key(Key key, uint32_t modifiers) {
    send(InputEventKey::make(key, false, modifiers));
}
void Harness::tap_key(Key key, uint32_t modifiers) {
    press_key(key, modifiers);
    release_key(key, modifiers);
}

void Harness::press_action(const StringName& action) {
    send(InputEventAction::make(action, true));
}
void Harness::release_action(const StringName& action) {
    send(InputEventAction::make(action, false));
}

void Harness::type_text(const std::string& utf8) {
    send(InputEventText::make(utf8));
}

void Harness::touch_tap(int index, const Vector2& at) {
    send(InputEventScreenTouch::make(index, true, at));
    send(InputEventScreenTouch::make(index, false, at));
}

void Harness::touch_drag(int index, const Vector2& from, const Vector2& to, int frames) {
    send(InputEventScreenTouch::make(index, true, from));
    const int n = frames > 0 ? frames : 1;
    Vector2 last = from;
    for (int i = 1; i <= n; ++i) {
        const Vector2 p = from + (to - from) * (float(i) / float(n));
        // Each drag carries the distance from the previous point, not from the start; the whole
        // gesture takes n + 2 frames.
        send(InputEventScreenDrag::make(index, p, p - last));
        last = p;
    }
    send(InputEventScreenTouch::make(index, false, to));
}

Node* Harness::find_path(std::string_view path) const {
    if (path.empty()) return nullptr;
    // A leading slash searches from the root and so works without a current scene.
    if (path.front() == '/') return tree_->get_root()->get_node_or_null(path);
    Node* scene = get_scene();
    return scene ? scene->get_node_or_null(path) : nullptr;
}

Node* Harness::find_name(std::string_view name) const {
    return find_named(get_scene(), name);
}

std::vector<Node*> Harness::find_group(const StringName& group) const {
    return tree_->get_nodes_in_group(group);
}

Image Harness::capture() {
    if (!server_.is_initialized()) return Image();
    return server_.capture_frame();
}

Error Harness::save_png(std::string_view path) {
    // Reported as an error since no file is written, whereas capture just hands back an empty
    // image.
    if (!server_.is_initialized()) return ERR_UNCONFIGURED;
    return server_.save_screenshot(path);
}

} // namespace engine::testing
