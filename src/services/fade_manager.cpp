/*
 * Darkens the screen with a black panel, swaps the scene behind it and brightens the screen again,
 * in a coroutine that spreads over many frames. The constructor builds the panel and a player with
 * two mirrored alpha animations, and find_parts looks both up by name into weak references that
 * the later steps go through. The public calls check fading_ and tree membership before starting a
 * task; the task raises the flag and makes the panel stop the pointer. Both are undone after a
 * scene change or when the change fails, but stay in force on the way to exit.
 */
#include "services/fade_manager.h"

#include <memory>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/scene/animation.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "services/game_manager.h"

namespace game {

namespace {

engine::Ref<engine::Animation> make_fade(engine::Control* cover, float from, float to) {
    auto animation = engine::make_ref<engine::Animation>(FadeManager::FADE_SECONDS);
    // The animation is reference counted and may outlive the panel, so the setter holds a weak
    // reference and does nothing once the panel is gone.
    const engine::WeakRef<engine::Control> target(cover);
    const int track = animation->add_value_track<float>(
        [target](const float& alpha) {
            if (engine::Control* rect = target.get()) {
                // The present colour is read back first so that only its alpha changes and a tint
                // set elsewhere survives.
                engine::Color color = rect->get_modulate();
                color.a = alpha;
                rect->set_modulate(color);
            }
        },
        cover);
    animation->value_track_insert_key(track, 0.0, from);
    animation->value_track_insert_key(track, FadeManager::FADE_SECONDS, to);
    return animation;
}

} // namespace

FadeManager::FadeManager() : engine::CanvasLayer("FadeManager") {
    set_layer(FADE_LAYER);
    // Fades also run while the game is paused (a quit from the pause menu).
    set_process_mode(PROCESS_MODE_ALWAYS);
    auto cover = std::make_unique<engine::Panel>(std::string(FADE_RECT));
    auto style = engine::make_ref<engine::StyleBoxFlat>();
    style->set_bg_color(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    cover->add_theme_stylebox_override("panel", style);
    cover->set_anchors_and_offsets_preset(engine::Control::PRESET_FULL_RECT);
    // The style box itself is opaque black; this modulate alpha of 0 multiplies it away, so the
    // panel starts invisible and the animations need to move one number only.
    cover->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    cover->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // add_child takes ownership and hands back a plain pointer. The panel must be added before the
    // animations are built, because they are bound to that pointer.
    engine::Control* rect = add_child(std::move(cover));
    auto player = std::make_unique<engine::AnimationPlayer>(std::string(ANIMATION_PLAYER));
    player->add_animation(engine::StringName(FADE_OUT), make_fade(rect, 0.0f, 1.0f));
    player->add_animation(engine::StringName(FADE_IN), make_fade(rect, 1.0f, 0.0f));
    add_child(std::move(player));
    find_parts();
}

void FadeManager::_ready() {
    find_parts();
}

// A child that is absent or of another type makes dynamic_cast give null, which leaves that
// reference invalid and the result false. The fades then run without the missing part.
bool FadeManager::find_parts() {
    fade_rect_ =
        engine::WeakRef<engine::Control>(dynamic_cast<engine::Control*>(find_child(FADE_RECT, false)));
    animation_player_ = engine::WeakRef<engine::AnimationPlayer>(
        dynamic_cast<engine::AnimationPlayer*>(find_child(ANIMATION_PLAYER, false)));
    return fade_rect_.is_valid() && animation_player_.is_valid();
}

void FadeManager::set_game_manager(GameManager* game_manager) {
    game_manager_ = engine::WeakRef<GameManager>(game_manager);
}

GameManager* FadeManager::game_manager() const {
    return game_manager_.get();
}

void FadeManager::block_input(bool block) {
    if (engine::Control* rect = fade_rect_.get()) {
        rect->set_mouse_filter(block ? engine::Control::MOUSE_FILTER_STOP
                                     : engine::Control::MOUSE_FILTER_IGNORE);
    }
}

void FadeManager::fade_to_scene(std::string_view path) {
    if (fading_) {
        engine::push_warning("FadeManager.fade_to_scene ignored while a fade runs: " + std::string(path));
        return;
    }
    if (!is_inside_tree()) {
        engine::push_error("FadeManager.fade_to_scene needs the service inside the scene tree");
        return;
    }
    // The path is copied into a string because the coroutine goes on after this call has returned,
    // when the caller's view may no longer point at anything.
    start_task(_fade_to_scene(std::string(path)));
}

void FadeManager::fade_to_exit() {
    if (fading_ || !is_inside_tree()) return;
    start_task(_fade_to_exit());
}

void FadeManager::reload_current_scene() {
    engine::SceneTree* tree = get_tree();
    engine::Node* scene = tree != nullptr ? tree->get_current_scene() : nullptr;
    if (scene == nullptr || scene->get_scene_file_path().empty()) return;
    fade_to_scene(scene->get_scene_file_path());
}

engine::Task FadeManager::_fade_to_scene(std::string path) {
    fading_ = true;
    engine::SceneTree* tree = get_tree();
    engine::print("FadeManager.fade_to_scene called with path: " + path);
    engine::print(std::string("Scene exists: ") +
                  (tree->get_scene_registry().has_scene(path) ? "true" : "false"));
    block_input(true);
    engine::print("Playing fade_out");
    // Without a player there is nothing to wait for, so the scene changes at once and without a
    // fade.
    if (engine::AnimationPlayer* player = animation_player_.get()) {
        player->play(engine::StringName(FADE_OUT));
        co_await engine::wait_animation(player);
    }
    engine::print("fade_out finished");
    // Listeners run while the old scene still exists and the panel hides it, which makes this the
    // last moment to read from that scene.
    switched.emit();
    engine::print("Changing scene to: " + path);
    const engine::Error result = tree->change_scene(path);
    engine::print("change_scene_to_file result: " + std::to_string(static_cast<int>(result)));
    if (result != engine::OK) {
        engine::push_error("Failed to change scene. Path: {} Error: {}", path, static_cast<int>(result));
        block_input(false);
        fading_ = false;
        co_return;
    }
    // The current scene is read only after a frame has passed, so that the change has taken
    // effect. The game state is told next, before the fade-in, so its reaction happens while the
    // panel still covers the new scene.
    co_await engine::next_frame();
    engine::Node* scene = tree->get_current_scene();
    engine::print("Current scene after change: " +
                  (scene != nullptr ? scene->get_name() : std::string("<none>")));
    engine::print("Calling GameManager.entered_scene");
    if (GameManager* gm = game_manager()) gm->entered_scene(path);
    engine::print("Playing fade_in");
    if (engine::AnimationPlayer* player = animation_player_.get()) {
        player->play(engine::StringName(FADE_IN));
        co_await engine::wait_animation(player);
    }
    engine::print("fade_in finished");
    block_input(false);
    fading_ = false;
}

// fading_ stays set on purpose of the control flow here: later fade requests return early while
// the application closes.
engine::Task FadeManager::_fade_to_exit() {
    fading_ = true;
    block_input(true);
    if (engine::AnimationPlayer* player = animation_player_.get()) {
        player->play(engine::StringName(FADE_OUT));
        co_await engine::wait_animation(player);
    }
    get_tree()->notify_close_request();
}

} // namespace game
