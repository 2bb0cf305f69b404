#pragma once

#include <string>

#include "engine/nodes2d/node2d.h"

namespace game {

// A plain white disc or ring of the skill tree (socket, glow, progress ring, highlight), tinted by
// its modulate.
class SkillNodeArt : public engine::Node2D {
public:
    SkillNodeArt(std::string name, float radius, float ring_width = 0.0f);
    const char* get_class_name() const override { return "SkillNodeArt"; }

    float get_radius() const { return radius_; }

protected:
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    float radius_;
    float ring_width_;
};

} // namespace game
