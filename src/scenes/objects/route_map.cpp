/*
 * Draws the route as a picture with dotted segments and places on top, and animates progress along
 * it. The constructor builds everything in step order, so segment i joins place i to place i + 1
 * and one step number indexes both `arrows` and `locations`. `active_location` lights a place and
 * dims what lies behind it, and `loop` brings the dimmed pieces back and lights place 0. Inside
 * the tree opacity changes run as tweens; outside it they are set at once. Textures are fetched on
 * entering the tree.
 */
#include "scenes/objects/route_map.h"

#include <cmath>

#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/baked_art.h"

namespace game {

using engine::Color;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {

// The places' centres on the picture, step 0 at the foot, the final boss at the head; they stand in
// the gaps between the route screen's three cards.
constexpr std::array<std::array<float, 2>, RouteMap::STEPS + 1> PLACES{{{165, 490},
                                                                        {315, 452},
                                                                        {466, 410},
                                                                        {315, 368},
                                                                        {165, 326},
                                                                        {14, 284},
                                                                        {165, 236},
                                                                        {315, 186},
                                                                        {466, 130},
                                                                        {240, 56}}};
// The terrain look and icon of each place.
constexpr std::array<int64_t, RouteMap::STEPS + 1> LOOKS{0, 1, 2, 3, 4, 5, 6, 2, 4, 5};
// The least distance between dots; the constructor stretches it so that a whole number of gaps
// fills each segment.
constexpr float DOT_GAP = 10.0f;

std::string look_path(int64_t look) {
    return "res://assets/sprites/route/look_" + std::to_string(look) + ".png";
}

// A type that is neither VILLAIN nor SECOND_ICON gets the first icon.
std::string icon_path(int64_t type) {
    if (type == RouteLocation::VILLAIN) return "res://assets/sprites/route/villain.png";
    return type == RouteLocation::SECOND_ICON ? "res://assets/sprites/route/icon_b.png"
                                              : "res://assets/sprites/route/icon_a.png";
}

} // namespace

RouteLocation::RouteLocation(int64_t look, int64_t type, std::string name)
    : engine::Control(std::move(name)), set_type(look), location_type(type) {
    set_size(Vector2(SIZE, SIZE));
    // Scaling works from the pivot, so with it in the middle a 24-pixel place at scale 1.2 grows
    // 2.4 pixels on each side instead of drifting off its spot.
    set_pivot_offset(Vector2(SIZE / 2.0f, SIZE / 2.0f));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Added before the ground and 4 pixels larger on each side, so only a rim of it shows round
    // the place.
    highlight = parts::rect(this, "Highlight", Vector2(-4, -4), Vector2(SIZE + 8, SIZE + 8),
                            Color(1, 0.92f, 0.5f, 1));
    highlight->set_modulate(Color(1, 1, 1, 0));
    ground = parts::picture(this, "Ground", Vector2(0, 0), Vector2(SIZE, SIZE), {});
    icon = parts::picture(this, "Icon", Vector2(4, 2), Vector2(16, 16), {});
}

void RouteLocation::_enter_tree() {
    engine::Control::_enter_tree();
    ground->set_texture(baked_texture(*this, look_path(set_type)));
    icon->set_texture(baked_texture(*this, icon_path(location_type)));
}

// Stops the running tween first, as two of them would otherwise pull the same highlight and scale
// towards different ends. `to` also picks the size: anything above 0 swells the place, 0 returns
// it to normal.
void RouteLocation::fade_highlight(float to) {
    if (tween_) tween_->kill();
    if (!is_inside_tree()) {
        highlight->set_modulate(Color(1, 1, 1, to));
        return;
    }
    tween_ = create_tween();
    tween_->tween_property(highlight->modulate_property(), Color(1, 1, 1, to), 1.0)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    // "available" and "unavailable": the place swells while it is the one to play.
    tween_->parallel()->tween_property(scale_property(), to > 0.0f ? Vector2(1.2f, 1.2f) : Vector2(1, 1),
                                       1.0);
}

// The highlight starts from 0 again, so the glow fades in even on a place that was already lit.
void RouteLocation::set_active() {
    active = true;
    highlight->set_modulate(Color(1, 1, 1, 0));
    fade_highlight(0.5f);
}

void RouteLocation::set_inactive() {
    active = false;
    fade_highlight(0.0f);
}

RouteMap::RouteMap(std::string name) : engine::Control(std::move(name)) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    picture_ = parts::picture(this, "Picture", Vector2(0, 0), Vector2(WIDTH, HEIGHT), {});
    picture_->set_stretch_mode(engine::TextureRect::STRETCH_SCALE);
    // The segments first, so the places lie over them.
    for (int64_t step = 0; step < STEPS; ++step) {
        // Each segment's box covers the whole map, so its dots use the same coordinates as PLACES,
        // and fading the box fades all its dots together.
        auto* arrow = parts::box(this, std::to_string(step), Vector2(0, 0), Vector2(WIDTH, HEIGHT));
        const Vector2 from(PLACES[static_cast<size_t>(step)][0], PLACES[static_cast<size_t>(step)][1]);
        const Vector2 to(PLACES[static_cast<size_t>(step + 1)][0], PLACES[static_cast<size_t>(step + 1)][1]);
        const float length = (to - from).length();
        // Step 0 runs from (165, 490) to (315, 452), about 154.7 long: that gives 15 gaps of about
        // 10.3 and so 14 dots.
        const int dots = std::max(1, static_cast<int>(length / DOT_GAP));
        // Starts at 1 and stops before `dots`, which leaves both ends free for the places.
        for (int i = 1; i < dots; ++i) {
            const Vector2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(dots));
            parts::rect(arrow, "Dot" + std::to_string(i), at - Vector2(1.5f, 1.5f), Vector2(3, 3),
                        Color(0.95f, 0.85f, 0.55f, 1));
        }
        arrows.push_back(arrow);
    }
    for (int64_t step = 0; step <= STEPS; ++step) {
        // The remainder is used directly as a LocationType: even steps get FIRST_ICON, odd ones
        // SECOND_ICON, and step 9 the villain.
        const int64_t type = step == STEPS ? RouteLocation::VILLAIN : step % 2;
        auto* place = add_child(std::make_unique<RouteLocation>(LOOKS[static_cast<size_t>(step)], type,
                                                                "Location" + std::to_string(step)));
        // PLACES holds centres while a position is the top left corner, so place 0 goes to (153,
        // 478).
        place->set_position(Vector2(PLACES[static_cast<size_t>(step)][0] - RouteLocation::SIZE / 2.0f,
                                    PLACES[static_cast<size_t>(step)][1] - RouteLocation::SIZE / 2.0f));
        locations.push_back(place);
    }
}

void RouteMap::fade(engine::CanvasItem* item, float to, double seconds) {
    if (!is_inside_tree()) {
        item->set_modulate(Color(1, 1, 1, to));
        return;
    }
    engine::Ref<engine::Tween> t = create_tween();
    t->tween_property(item->modulate_property(), Color(1, 1, 1, to), seconds)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

void RouteMap::_enter_tree() {
    engine::Control::_enter_tree();
    picture_->set_texture(baked_texture(*this, PICTURE));
}

// Target 3 dims segments 0 to 3, including the one leading on from place 3, but only places 0 to
// 2. At target 9 the size check ends the segments at 8. Places passed earlier keep their `active`
// flag until `loop` clears it.
void RouteMap::active_location(int64_t target) {
    if (target < 0 || target >= static_cast<int64_t>(locations.size())) return;
    locations[static_cast<size_t>(target)]->set_active();
    for (int64_t i = 0; i < static_cast<int64_t>(arrows.size()) && i <= target; ++i)
        fade(arrows[static_cast<size_t>(i)], PASSED_OPACITY, PASS_FADE_SEC);
    for (int64_t i = 0; i < target; ++i)
        fade(locations[static_cast<size_t>(i)], PASSED_OPACITY, PASS_FADE_SEC);
}

void RouteMap::loop(double time) {
    for (RouteLocation* place : locations)
        if (place->active) place->set_inactive();
    if (is_inside_tree())
        start_task(loop_pieces(time));
    else {
        // Without a tree there is no animation, so the end state of `loop_pieces` is set directly.
        for (RouteLocation* place : locations)
            place->set_modulate(Color(1, 1, 1, 1));
        for (engine::Control* arrow : arrows)
            arrow->set_modulate(Color(1, 1, 1, 1));
        if (!locations.empty()) locations[0]->set_active();
    }
}

// Collects place 0, segment 0, place 1 and so on, then walks the list backwards: the light returns
// from segment 8 down to place 0. The last place is left out because `active_location` never dims
// it.
engine::Task RouteMap::loop_pieces(double time) {
    std::vector<engine::CanvasItem*> pieces;
    for (int64_t i = 0; i < STEPS; ++i) {
        if (i < static_cast<int64_t>(locations.size())) pieces.push_back(locations[static_cast<size_t>(i)]);
        if (i < static_cast<int64_t>(arrows.size())) pieces.push_back(arrows[static_cast<size_t>(i)]);
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        fade(*it, 1.0f, LOOP_FADE_SEC);
        // There are 18 pieces, two for each of the 9 steps, so the waits add up to `time`; the
        // divisor has to follow STEPS. With 4 seconds a piece starts about every 0.22 seconds, and
        // the half-second fades overlap.
        co_await engine::wait_seconds(time / 18.0);
    }
    if (!locations.empty()) locations[0]->set_active();
}

} // namespace game
