/*
 * Turns the pointer's position and buttons into calls on the figures of the battle. Each frame
 * _process compares the figure under the pointer with the remembered one and sends exit and enter
 * calls when they differ, while _unhandled_input sends the presses and releases. Both find their
 * figure through pick_at, which queries the physics space and ranks the hits. The hovered and
 * pressed figures are weak references, so a figure freed in between reads as null and gets no
 * call. Signals from the game manager set the disabled flag that both paths test first.
 */
#include "scenes/objects/battle_input.h"

#include "engine/input/input.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/physics_space2d.h"
#include "engine/nodes2d/shape2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/gui_manager.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

namespace {

// A null node gives null, so callers can pass an empty hover or press straight in.
PointerPickable* pickable(engine::Node* node) {
    return dynamic_cast<PointerPickable*>(node);
}

float screen_y(const engine::Node* node) {
    const auto* figure = dynamic_cast<const engine::Node2D*>(node);
    return figure != nullptr ? figure->get_global_position().y : 0.0f;
}

} // namespace

BattleInput::BattleInput(std::string name) : engine::Node2D(std::move(name)) {
    add_to_group(engine::StringName(PointerPickable::PICKER_GROUP));
    set_process(true);
    set_process_unhandled_input(true);
}

// The signal handlers capture this, so they must not outlive the picker.
BattleInput::~BattleInput() {
    disconnect_signals();
}

// The old manager's connections are dropped before the pointer changes. Outside the tree nothing
// is connected yet; _enter_tree does it later.
void BattleInput::set_game_manager(GameManager* gm) {
    disconnect_signals();
    game_manager_ = gm;
    if (is_inside_tree()) connect_signals();
}

void BattleInput::_enter_tree() {
    engine::Node2D::_enter_tree();
    handed_game_manager(game_manager_, "BattleInput");
    connect_signals();
}

void BattleInput::_exit_tree() {
    disconnect_signals();
    engine::Node2D::_exit_tree();
}

void BattleInput::connect_signals() {
    // Dropping existing connections first makes repeated calls harmless; otherwise one signal
    // could run its handler twice.
    disconnect_signals();
    if (game_manager_ == nullptr) return;
    glossary_opened_ = game_manager_->glossary_opened.connect(this, [this] { _on_glossary_opened(); });
    glossary_closed_ = game_manager_->glossary_closed.connect(this, [this] { _on_glossary_closed(); });
    battle_ended_ = game_manager_->battle_ended.connect(this, [this] { _on_battle_ended(); });
}

void BattleInput::disconnect_signals() {
    glossary_opened_.disconnect();
    glossary_closed_.disconnect();
    battle_ended_.disconnect();
}

void BattleInput::_on_glossary_opened() {
    // The earlier state is remembered, so a picker that was already disabled before the glossary
    // opened does not come back enabled when it closes.
    last_disable_state = disabled;
    disabled = true;
}

void BattleInput::_on_glossary_closed() {
    disabled = last_disable_state;
}

void BattleInput::_on_battle_ended() {
    disabled = true;
}

engine::Node* BattleInput::pick_at(engine::Vector2 world_position) const {
    if (!is_inside_tree()) return nullptr;
    const engine::Shape2D circle = engine::Shape2D::circle(QUERY_RADIUS);
    const auto hits =
        engine::PhysicsSpace2D::for_tree(*get_tree())
            .intersect_shape(circle, engine::Transform2D(0.0f, world_position), hero_click_mask, max_hits);
    engine::Node* preferred = nullptr;
    engine::Node* fallback = nullptr;
    for (engine::Area2D* area : hits) {
        // The areas are just the click shapes; the figure is the area's parent, and it must be
        // both pickable and a Node2D to count.
        engine::Node* owner = area->get_parent();
        PointerPickable* figure = pickable(owner);
        if (figure == nullptr || dynamic_cast<engine::Node2D*>(owner) == nullptr) continue;
        if (target_layer >= 0 && figure->pointer_input_layer() != target_layer) continue;
        // The continue statements act on the for loop, so a preferred figure never becomes the
        // fallback as well. Any preferred figure beats every ordinary one, however low the
        // ordinary one stands.
        switch (figure->pick_preference()) {
            case PointerPickable::Preference::STARTING_HERO:
                preferred = owner;
                continue;
            case PointerPickable::Preference::READY_TO_EVOLVE:
                if (preferred == nullptr || screen_y(owner) > screen_y(preferred)) preferred = owner;
                continue;
            case PointerPickable::Preference::NONE:
                break;
        }
        // A larger y is lower on the screen: of figures at y 120 and y 180 the second wins. On
        // equal y the one found first stays.
        if (fallback == nullptr || screen_y(owner) > screen_y(fallback)) fallback = owner;
    }
    return preferred != nullptr ? preferred : fallback;
}

engine::Node* BattleInput::_pick_hero_at_mouse() const {
    return pick_at(get_global_mouse_position());
}

bool BattleInput::pointer_over_control() const {
    const engine::GuiManager* gui = engine::GuiManager::find(get_tree());
    return gui != nullptr && gui->get_hovered_control() != nullptr;
}

void BattleInput::_process(double /*delta*/) {
    // Without a pointer (a headless run) nothing can be hovered: the overlap space is not asked.
    if (disabled || !get_tree()->get_input().has_pointer()) return;
    update_hover();
}

void BattleInput::update_hover() {
    engine::Node* old = hovered_.get();
    // With the control layer respected, a pointer moving onto a control ends the current hover.
    // Clearing hovered_ means the exit call is not repeated on the next frame.
    if (respect_control_layer && pointer_over_control()) {
        if (PointerPickable* figure = pickable(old)) figure->pointer_exit();
        hovered_ = nullptr;
        return;
    }
    engine::Node* now = _pick_hero_at_mouse();
    // Nothing is sent while the figure stays the same, so enter and exit arrive once per change
    // and not once per frame.
    if (now == old) return;
    if (PointerPickable* figure = pickable(old)) figure->pointer_exit();
    // The new figure is stored between the two calls: hovered() still gives the old one during
    // pointer_exit and already the new one during pointer_enter.
    hovered_ = now;
    if (PointerPickable* figure = pickable(now)) figure->pointer_enter();
}

void BattleInput::_unhandled_input(const engine::InputEvent& event) {
    const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
    if (button == nullptr || disabled) return;
    if (button->button_index == engine::MOUSE_BUTTON_LEFT) {
        // This blocks left clicks only. It returns before the event is marked as handled, so the
        // click stays available to others, and right presses still work.
        if (clicking_disabled) return;
        if (button->pressed) {
            engine::Node* picked = _pick_hero_at_mouse();
            pressed_ = picked;
            if (PointerPickable* figure = pickable(picked)) figure->pointer_left_down();
        } else {
            // The release goes to the figure that took the press, even if the pointer has since
            // moved off it. The reference is cleared first, so pressed() is already null inside
            // pointer_left_up.
            engine::Node* was = pressed_.get();
            pressed_ = nullptr;
            if (PointerPickable* figure = pickable(was)) figure->pointer_left_up();
        }
        // A left press or release is consumed even when no figure was hit.
        get_tree()->set_input_as_handled();
    } else if (button->button_index == engine::MOUSE_BUTTON_RIGHT && button->pressed) {
        if (PointerPickable* figure = pickable(_pick_hero_at_mouse())) figure->pointer_right_down();
        get_tree()->set_input_as_handled();
    }
}

} // namespace game
