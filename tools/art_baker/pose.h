#pragma once

#include <string_view>

namespace art {

// How one frame bends the figure. Distances are template pixels (1/32 of a unit frame).
struct Pose {
    float dx = 0.0f; // whole figure shift
    float dy = 0.0f;
    float swing = 0.0f;  // -1 wound up, 0 at rest, 1 fully struck
    float tilt = 0.0f;   // degrees the fallen figure is turned (death)
    float reveal = 1.0f; // share of pixels shown (summon and vanish)
    float crouch = 0.0f; // torso and head lowered
    int step = 0;        // walk: -1, 0 or 1
    int wing = 0;        // wing beat: -1 down, 0 level, 1 up
    int aura = -1;       // aura ring phase, -1 for none
    bool hurt = false;
    bool sit = false;
    bool cheer = false;
    bool impact = false; // the hit frame: effect at the weapon or mouth
};

// The pose of frame i of n of a frame segment ("idle", "walk", "ability", ...), with the hit frame
// where the segment has one. Unknown segment names give the rest pose.
class PoseTable {
public:
    static Pose make(std::string_view segment, int i, int n, int hit);
};

} // namespace art
