/*
 * Keeps two states side by side: the shown position and zoom, and the targets they glide to. Wheel
 * steps and pan_to_target change the targets, and advance_camera closes the gap frame by frame.
 * Drags, finger pans, pinches and move_to write both at once, so that the next glide doesn't pull
 * the view back. Input events reach _input, which sorts them into touch, wheel and mouse drag; the
 * number of fingers down then picks pan or pinch. Positions pass through clamp_to_box and zooms
 * through clamp_zoom. Shake works on rotation and offset alone, so it never disturbs the position.
 */
#include "scenes/objects/pan_zoom_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/random/global_rng.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/gui_manager.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/spin_box.h"

namespace game {

using engine::Vector2;

namespace {

bool nearly(float a, float b) {
    return engine::is_equal_approx(double(a), double(b));
}

// The screen point at which the camera's position appears; plane_point measures from here.
const Vector2 SCREEN_CENTRE(engine::RenderServer::CANVAS_WIDTH * 0.5f,
                            engine::RenderServer::CANVAS_HEIGHT * 0.5f);

} // namespace

PanZoomCamera::PanZoomCamera(std::string name) : engine::Camera2D(std::move(name)) {
    set_process(true);
    set_process_input(true);
    // The shake turns the view with the camera's own rotation.
    set_ignore_rotation(false);
}

void PanZoomCamera::set_search_bar(engine::LineEdit* search_bar) {
    search_bar_ = engine::WeakRef<engine::LineEdit>(search_bar);
}

// Takes the node's present position and offset as the resting state, so both must be set before
// the camera enters the tree. Setting the targets to the same values keeps the first frames from
// gliding.
void PanZoomCamera::_ready() {
    if (engine::SceneTree* tree = get_tree()) tree->get_input().set_emulate_mouse_from_touch(true);
    // How the screen trembles is cosmetic: the process-wide generator picks the noise.
    shake_noise_.set_seed(engine::global_rng().randi64());
    shake_noise_.set_frequency(0.2);
    default_offset = get_offset();
    target_position = get_position();
    const float z = clamp_zoom(default_zoom);
    set_zoom(Vector2(z, z));
    zoom_target = Vector2(z, z);
}

// --- Frame work -------------------------------------------------------------------------------------

void PanZoomCamera::_process(double delta) {
    advance_camera(delta);
}

// The order matters: glide first, then the drag, which overrides it, then the box, then the shake,
// which leaves the position alone.
void PanZoomCamera::advance_camera(double delta) {
    // The share of the remaining distance covered this frame. At 60 frames a second and a
    // zoom_rate of 10 it is about 0.17; the cap of 1 stops a long frame from overshooting the
    // target. The position glides with the same weight as the zoom.
    const float w = std::min(float(delta) * zoom_rate, 1.0f);
    if (!nearly(get_zoom().x, zoom_target.x) || !nearly(get_zoom().y, zoom_target.y))
        set_zoom(get_zoom().lerp(zoom_target, w));
    const Vector2 p = get_position();
    if (!nearly(p.x, target_position.x) || !nearly(p.y, target_position.y))
        set_position(p.lerp(target_position, w));
    continue_drag();
    clamp_position();
    shake(delta, w);
}

// Shakes while there is trauma, then eases offset and rotation back to rest with the glide's
// weight. The power makes weak trauma much weaker: with trauma_pwr 3, a trauma of 0.5 gives a
// strength of 0.125.
void PanZoomCamera::shake(double delta, float weight) {
    if (trauma > 0.0f) {
        last_shake_amount_ = std::pow(trauma, float(trauma_pwr));
        // Steps once per shaken frame, whatever delta is. The three first coordinates 0, 1000 and
        // 2000 read far-apart parts of the noise, so roll, x and y don't move in step.
        ++noise_y;
        const double y = double(noise_y);
        set_rotation(max_roll * last_shake_amount_ * float(shake_noise_.get_noise_2d(0.0, y)));
        set_offset(Vector2(default_offset.x + max_offset.x * last_shake_amount_ *
                                                  float(shake_noise_.get_noise_2d(1000.0, y)),
                           default_offset.y + max_offset.y * last_shake_amount_ *
                                                  float(shake_noise_.get_noise_2d(2000.0, y))));
        // Falls linearly: at a decay of 0.8, a full trauma of 1 lasts 1.25 seconds.
        trauma = std::max(0.0f, trauma - decay * float(delta));
        return;
    }
    if (get_offset() != default_offset) set_offset(get_offset().lerp(default_offset, weight));
    if (get_rotation() != 0.0f) set_rotation(get_rotation() * (1.0f - weight));
}

// Polls the mouse each frame instead of waiting for motion events. It also checks that the action
// is still held, because _input drops the release event while the search bar has focus.
void PanZoomCamera::continue_drag() {
    if (!is_dragging) return;
    engine::SceneTree* tree = get_tree();
    if (!camera_unlocked || !touches_.empty() || is_pinching_ || is_touch_panning_ || search_has_focus() ||
        tree == nullptr || !tree->get_input().is_action_pressed(engine::StringName(PAN_ACTION))) {
        is_dragging = false;
        return;
    }
    const Vector2 moved = tree->get_input().get_mouse_position() - drag_start_mouse_pos;
    // Measured from where the drag began, so rounding doesn't build up. Dragging 60 pixels to the
    // right at zoom 2 puts the camera 30 plane units left of its start, and the plane follows the
    // pointer.
    const Vector2 p = clamp_to_box(drag_start_camera_pos - moved / std::max(get_zoom().x, ZOOM_EPSILON));
    set_position(p);
    target_position = p;
}

// --- Operations -------------------------------------------------------------------------------------

void PanZoomCamera::move_to(const Vector2& new_position, float new_zoom) {
    target_position = clamp_to_box(new_position);
    set_position(target_position);
    if (new_zoom > -1.0f) {
        const float z = clamp_zoom(new_zoom);
        zoom_target = Vector2(z, z);
        set_zoom(zoom_target);
        magnification_changed.emit(z);
    }
}

// The shown position and zoom stay as they are here; advance_camera brings them over. The signal
// therefore announces the zoom before it is reached.
void PanZoomCamera::pan_to_target(const Vector2& new_position, float new_zoom) {
    target_position = clamp_to_box(new_position);
    if (new_zoom > -1.0f) {
        const float z = clamp_zoom(new_zoom);
        zoom_target = Vector2(z, z);
        magnification_changed.emit(z);
    }
}

// Only the player's input is locked: glides, shakes, move_to and pan_to_target go on working. The
// fingers are forgotten because _input ignores their release while locked, which would leave them
// in touches_.
void PanZoomCamera::enable(bool new_state) {
    camera_unlocked = new_state;
    if (new_state) return;
    forget_fingers();
    is_dragging = false;
}

void PanZoomCamera::reset_magnification() {
    change_zoom(default_zoom, get_position(), false);
}

// Trauma of 0.5 followed by 0.3 stays at 0.5, while 0.5 followed by 0.6 is capped at 1.
void PanZoomCamera::add_trauma(double amount) {
    if (float(amount) < trauma) return;
    trauma = std::min(trauma + float(amount), 1.0f);
}

// Glides to the character and keeps the zoom target, as no zoom is passed on. A null or a node
// without a 2D position does nothing.
void PanZoomCamera::zoom_on_character(engine::Node* character, int64_t /*zoom_level*/) {
    if (auto* node = dynamic_cast<engine::Node2D*>(character)) pan_to_target(node->get_global_position());
}

// --- Zoom ---------------------------------------------------------------------------------------------

float PanZoomCamera::clamp_zoom(float zoom) const {
    // std::clamp needs its lower bound to be no greater than the upper one; the inner min ensures
    // this, and max_zoom wins if the two settings are crossed.
    return std::clamp(zoom, std::min(min_zoom, max_zoom), max_zoom);
}

// With a step of 0.05, a wanted 1.44 is 28.8 steps, rounds to 29 and gives 1.45. The clamp comes
// after the rounding, since a limit need not be a multiple of the step. With a step of 0 or less,
// zoom_levels is used instead.
float PanZoomCamera::snap_zoom(float zoom) const {
    if (snap_step > 0.0f)
        return clamp_zoom(float(std::round(double(zoom) / double(snap_step)) * double(snap_step)));
    std::vector<float> allowed;
    for (float level : zoom_levels)
        if (level >= min_zoom && level <= max_zoom) allowed.push_back(level);
    std::sort(allowed.begin(), allowed.end());
    if (allowed.empty()) return clamp_zoom(default_zoom);
    float best = allowed.front();
    // The strict comparison on sorted levels lets the lower one win a tie: 1.75 between 1.5 and 2
    // gives 1.5.
    for (float level : allowed)
        if (std::fabs(level - zoom) < std::fabs(best - zoom)) best = level;
    return best;
}

// Screen distances shrink by the zoom: a point 100 pixels right of the centre at zoom 2 lies 50
// plane units right of the camera. Shake rotation and offset are not counted.
Vector2 PanZoomCamera::plane_point(const Vector2& screen_point) const {
    return get_position() + (screen_point - SCREEN_CENTRE) / std::max(get_zoom().x, ZOOM_EPSILON);
}

// Multiplies the target rather than the shown zoom, so quick wheel steps add up while the camera
// is still gliding.
void PanZoomCamera::zoom_by(float factor, const Vector2& screen_point) {
    change_zoom(snap_zoom(clamp_zoom(zoom_target.x * factor)), plane_point(screen_point), false);
}

// Changes the zoom so that the anchor ends up at the same place on the screen, unless the box
// stops the camera. An unchanged target returns early, without a signal.
void PanZoomCamera::change_zoom(float zoom, const Vector2& anchor, bool instant) {
    const float z = clamp_zoom(zoom);
    if (nearly(z, zoom_target.x)) return;
    const float f = z / std::max(ZOOM_EPSILON, zoom_target.x);
    // Going from zoom 1 to 2 with the target at 100 and the anchor at 200 gives 150: the anchor
    // was 100 pixels from the centre and is now 50 units times 2, again 100. The old zoom_target
    // is needed for the ratio, so it is replaced only afterwards.
    target_position = clamp_to_box(target_position + (anchor - target_position) * (1.0f - 1.0f / f));
    zoom_target = Vector2(z, z);
    if (instant) {
        set_zoom(zoom_target);
        set_position(target_position);
    }
    magnification_changed.emit(z);
}

// --- Box ----------------------------------------------------------------------------------------------

Vector2 PanZoomCamera::clamp_to_box(const Vector2& point) const {
    return Vector2(std::clamp(point.x, std::min(min_x, max_x), max_x),
                   std::clamp(point.y, std::min(min_y, max_y), max_y));
}

// The target is clamped too, or the glide would keep pulling towards a point outside the box.
void PanZoomCamera::clamp_position() {
    set_position(clamp_to_box(get_position()));
    target_position = clamp_to_box(target_position);
}

// --- Input --------------------------------------------------------------------------------------------

bool PanZoomCamera::search_has_focus() const {
    const engine::LineEdit* bar = search_bar_.get();
    return bar != nullptr && bar->has_focus();
}

bool PanZoomCamera::takes_input() const {
    return camera_unlocked && !search_has_focus();
}

bool PanZoomCamera::is_over_clickable_control(const Vector2& screen_point) const {
    engine::GuiManager* gui = engine::GuiManager::find(get_tree());
    if (gui == nullptr) return false;
    // Walks up through the parents, so that a label or picture inside a button counts as the
    // button.
    for (engine::Control* c = gui->control_at(screen_point); c != nullptr; c = c->get_parent_control()) {
        if (dynamic_cast<engine::Button*>(c) || dynamic_cast<engine::LineEdit*>(c) ||
            dynamic_cast<engine::SpinBox*>(c) || dynamic_cast<engine::HSlider*>(c) ||
            dynamic_cast<engine::ScrollContainer*>(c))
            return true;
    }
    return false;
}

void PanZoomCamera::_input(const engine::InputEvent& event) {
    if (!takes_input()) return;
    if (const auto* touch = event.as<engine::InputEventScreenTouch>()) {
        on_touch(touch->index, touch->pressed, touch->position);
        return;
    }
    if (const auto* drag = event.as<engine::InputEventScreenDrag>()) {
        on_finger_drag(drag->index, drag->position);
        return;
    }
    const auto* mb = event.as<engine::InputEventMouseButton>();
    // Touches also arrive as emulated mouse events, as _ready asks for; while a finger is down
    // they are dropped here, so one gesture doesn't move the camera twice.
    if (mb == nullptr || !touches_.empty()) return;
    if (mb->button_index == engine::MOUSE_BUTTON_WHEEL_DOWN) {
        // The release of a wheel step is swallowed, so one notch zooms once.
        if (mb->pressed) zoom_by(WHEEL_OUT_FACTOR, mb->position);
        return;
    }
    if (mb->button_index == engine::MOUSE_BUTTON_WHEEL_UP) {
        if (mb->pressed) zoom_by(WHEEL_IN_FACTOR, mb->position);
        return;
    }
    const engine::StringName pan(PAN_ACTION);
    if (event.is_action_pressed(pan)) {
        if (is_over_clickable_control(mb->position)) return;
        drag_start_mouse_pos = mb->position;
        drag_start_camera_pos = get_position();
        is_dragging = true;
    } else if (event.is_action_released(pan)) {
        is_dragging = false;
    }
}

// The pointer leads into touches_ and is valid only until a finger is added or removed.
PanZoomCamera::Finger* PanZoomCamera::finger(int index) {
    for (Finger& f : touches_)
        if (f.index == index) return &f;
    return nullptr;
}

// Updates the finger list first, then picks the gesture from its size: two or more pinch, one
// pans, none ends both. Lifting one of two pinching fingers thus hands over to a pan with the
// other.
void PanZoomCamera::on_touch(int index, bool pressed, const Vector2& position) {
    if (pressed) {
        // A second press with a known index replaces the entry, so the finger count stays right.
        if (Finger* f = finger(index)) {
            *f = Finger{index, position, position, is_over_clickable_control(position)};
        } else {
            touches_.push_back(Finger{index, position, position, is_over_clickable_control(position)});
        }
    } else {
        std::erase_if(touches_, [index](const Finger& f) { return f.index == index; });
        if (index == touch_pan_index_) end_touch_pan();
    }
    if (touch_pinch_enabled && touches_.size() >= 2) {
        begin_pinch();
        return;
    }
    end_pinch();
    if (touch_pan_enabled && touches_.size() == 1) {
        prepare_touch_pan();
    } else {
        end_touch_pan();
    }
}

void PanZoomCamera::on_finger_drag(int index, const Vector2& position) {
    Finger* f = finger(index);
    if (f == nullptr) return;
    // Stored before the gesture runs, because pan and pinch read positions from touches_.
    f->position = position;
    if (touch_pinch_enabled && touches_.size() >= 2) {
        if (!is_pinching_) {
            begin_pinch();
        } else {
            update_pinch();
        }
    } else if (touch_pan_enabled && touches_.size() == 1) {
        update_touch_pan(index);
    }
}

// Only arms the pan; the camera stays still until update_touch_pan sees the finger leave the dead
// zone.
void PanZoomCamera::prepare_touch_pan() {
    if (touches_.empty()) return;
    touch_pan_index_ = touches_.front().index;
    touch_pan_last_pos_ = touches_.front().position;
    is_touch_panning_ = true;
    touch_pan_started_ = false;
    is_dragging = false;
}

void PanZoomCamera::update_touch_pan(int index) {
    if (!is_touch_panning_) {
        prepare_touch_pan();
        return;
    }
    if (index != touch_pan_index_) return;
    Finger* f = finger(index);
    if (f == nullptr) return;
    // Decided when the finger went down: a touch that began on a clickable control never pans,
    // wherever it slides.
    if (f->over_clickable) {
        touch_pan_last_pos_ = f->position;
        return;
    }
    if (!touch_pan_started_) {
        if (f->position.distance_to(f->start) >= touch_pan_deadzone) {
            touch_pan_started_ = true;
            // Restarting from here avoids a jump by the width of the dead zone. With a dead zone
            // of 12, a finger going from 100 to 113 starts the pan without moving the camera;
            // going on to 120 moves it by 7 pixels' worth.
            touch_pan_last_pos_ = f->position;
        }
        return;
    }
    const Vector2 moved = f->position - touch_pan_last_pos_;
    touch_pan_last_pos_ = f->position;
    target_position = clamp_to_box(target_position - moved / std::max(get_zoom().x, ZOOM_EPSILON));
    set_position(target_position);
}

void PanZoomCamera::end_touch_pan() {
    is_touch_panning_ = false;
    touch_pan_index_ = -1;
    touch_pan_started_ = false;
}

void PanZoomCamera::begin_pinch() {
    if (touches_.size() < 2) {
        end_pinch();
        return;
    }
    const Finger& a = touches_[0];
    const Finger& b = touches_[1];
    const float dist = a.position.distance_to(b.position);
    // Fingers on the same point give no distance to divide by. The pinch stays off, and
    // on_finger_drag tries again at the next movement.
    if (!(dist > 0.0f)) {
        end_pinch();
        return;
    }
    // Drops any glide under way, so the pinch starts from what is on screen and shown and target
    // values agree.
    zoom_target = get_zoom();
    target_position = get_position();
    pinch_index_a_ = a.index;
    pinch_index_b_ = b.index;
    pinch_start_dist_ = dist;
    pinch_start_zoom_ = get_zoom().x;
    pinch_last_midpoint_ = (a.position + b.position) * 0.5f;
    is_pinching_ = true;
    end_touch_pan();
    is_dragging = false;
}

// Pans by the movement of the midpoint, then zooms around it. The pan comes first because
// plane_point reads the new position.
void PanZoomCamera::update_pinch() {
    Finger* a = finger(pinch_index_a_);
    Finger* b = finger(pinch_index_b_);
    if (!is_pinching_ || a == nullptr || b == nullptr) {
        begin_pinch();
        return;
    }
    const float dist = a->position.distance_to(b->position);
    if (!(dist > 0.0f) || !(pinch_start_dist_ > 0.0f)) return;
    const Vector2 mid = (a->position + b->position) * 0.5f;
    if (mid != pinch_last_midpoint_) {
        target_position = clamp_to_box(target_position -
                                       (mid - pinch_last_midpoint_) / std::max(get_zoom().x, ZOOM_EPSILON));
        set_position(target_position);
        pinch_last_midpoint_ = mid;
    }
    const Vector2 anchor = plane_point(mid);
    // The ratio is taken from the start of the pinch, not from the last event, so changes too
    // small for a snap step still add up. Starting at zoom 1 with fingers 100 apart, a distance of
    // 150 gives 1.5.
    change_zoom(snap_zoom(clamp_zoom(pinch_start_zoom_ * (dist / pinch_start_dist_))), anchor, true);
}

void PanZoomCamera::end_pinch() {
    is_pinching_ = false;
    pinch_index_a_ = -1;
    pinch_index_b_ = -1;
    pinch_start_zoom_ = get_zoom().x;
}

void PanZoomCamera::forget_fingers() {
    touches_.clear();
    end_touch_pan();
    end_pinch();
}

} // namespace game
