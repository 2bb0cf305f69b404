/*
 * Draws a white circle centred on the node's own origin: an outline ring_width_ thick when that is
 * above zero, otherwise a filled disc, as with the default 0.
 */
#include "scenes/objects/skill_node_art.h"

#include "engine/nodes2d/canvas_drawer.h"

namespace game {

SkillNodeArt::SkillNodeArt(std::string name, float radius, float ring_width)
    : engine::Node2D(std::move(name)), radius_(radius), ring_width_(ring_width) {}

void SkillNodeArt::_draw(engine::CanvasDrawer& drawer) {
    const engine::Color white = engine::Color::white();
    if (ring_width_ > 0.0f) {
        drawer.draw_circle(engine::Vector2(), radius_, white, false, ring_width_);
    } else {
        drawer.draw_circle(engine::Vector2(), radius_, white, true);
    }
}

} // namespace game
