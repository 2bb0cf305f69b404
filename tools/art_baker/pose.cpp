/*
 * Maps a segment name and frame number to a pose by formula, with no state between calls. Each
 * branch sets only the fields it bends and leaves the rest at their defaults.
 */
#include "pose.h"

#include <algorithm>

namespace art {

// Expects i from 0 to n - 1; a negative i could index before the walk table. Only the attack
// segments read hit.
Pose PoseTable::make(std::string_view segment, int i, int n, int hit) {
    Pose p;
    n = std::max(n, 1);
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
    if (segment == "idle") {
        // Sinks by one pixel in the later half: of 4 frames, the last two.
        p.dy = i >= (n + 1) / 2 ? 1.0f : 0.0f;
        p.wing = i % 2 == 0 ? 1 : -1;
    } else if (segment == "hurt") {
        p.dx = -1.0f;
        p.dy = 1.0f;
        p.swing = -0.3f;
        p.hurt = true;
    } else if (segment == "walk") {
        static constexpr int STEPS[4] = {1, 0, -1, 0};
        p.step = STEPS[i % 4];
        p.dy = i % 2 == 1 ? -1.0f : 0.0f;
        p.wing = i % 2 == 0 ? 1 : -1;
    } else if (segment == "ability" || segment == "ultimate") {
        const bool ultimate = segment == "ultimate";
        // A hit outside the segment falls back to the middle frame, so an impact still occurs.
        if (hit < 0 || hit >= n) {
            hit = n / 2;
        }
        if (i < hit) {
            // Reaches full wind-up just before the hit: with hit 2 the frames give -0.5 and -1.
            p.swing = -static_cast<float>(i + 1) / static_cast<float>(std::max(hit, 1));
            if (ultimate) {
                p.crouch = i == 0 ? 2.0f : 0.0f;
                p.dy = i == hit - 1 ? -2.0f : 0.0f;
                p.aura = i;
            }
        } else if (i == hit) {
            p.swing = 1.0f;
            p.impact = true;
            p.dx = 1.0f;
            if (ultimate) {
                p.aura = i;
                p.dy = -1.0f;
            }
        } else {
            // Eases back without reaching rest: with n 5 and hit 2, about 0.67 and then 0.33.
            p.swing = 1.0f - static_cast<float>(i - hit) / static_cast<float>(std::max(n - hit, 1));
            p.aura = ultimate && i == hit + 1 ? i : -1;
        }
        p.wing = i % 2 == 0 ? 1 : -1;
    } else if (segment == "death") {
        p.hurt = true;
        p.tilt = 90.0f * static_cast<float>(i + 1) / static_cast<float>(n);
        p.swing = 0.5f;
    } else if (segment == "cheer") {
        p.cheer = true;
        p.dy = i % 2 == 0 ? -2.0f : 0.0f;
    } else if (segment == "relax") {
        p.sit = true;
        p.dy = i % 2 == 0 ? 0.0f : 1.0f;
    } else if (segment == "fly") {
        p.dy = i % 2 == 0 ? -2.0f : -1.0f;
        p.wing = i % 2 == 0 ? 1 : -1;
    } else if (segment == "summon") {
        // Dividing by n + 1 avoids both extremes: 3 frames show 0.25, 0.5 and 0.75.
        p.reveal = static_cast<float>(i + 1) / static_cast<float>(n + 1);
        p.aura = i;
    } else if (segment == "vanish") {
        p.reveal = 1.0f - static_cast<float>(i + 1) / static_cast<float>(n + 1);
        p.aura = i;
    } else if (segment == "fall") {
        // The drop slows towards the ground: 3 frames give -26, -6.5 and 0, with a crouch on
        // landing.
        p.dy = -26.0f * (1.0f - t) * (1.0f - t);
        p.crouch = i == n - 1 ? 2.0f : 0.0f;
        p.wing = 1;
    } else if (segment == "rage") {
        p.dx = i % 2 == 0 ? -1.0f : 1.0f;
        p.swing = -0.6f;
        p.aura = i;
        p.wing = i % 2 == 0 ? 1 : -1;
        p.impact = i == n - 1;
    }
    return p;
}

} // namespace art
