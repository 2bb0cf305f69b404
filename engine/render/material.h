#pragma once

#include "engine/core/color.h"

namespace engine {

// The fixed set of sprite effects, done with colour modulation and blend modes (no shaders):
//  NORMAL    the sprite as it is.
//  FLASH     the sprite, then its white silhouette added on top with strength `amount` (0..1):
//            every visible pixel moves toward white by amount.
//  TINT      the sprite with its colour multiplied by `color` (on top of the modulate).
//  GLOW      a halo: the silhouette in `color`, added (additive blend) one pixel off in the four
//            directions, then the sprite over it; pixels next to the sprite brighten by `color`.
//  OUTLINE   the silhouette in `color` drawn one pixel off in the four directions under the sprite,
//            then the sprite: a one-pixel outline.
//  DISSOLVE  an approximation of an alpha-threshold dissolve: alpha is scaled by (1 - amount), so
//            amount 0 shows the sprite whole and amount 1 hides it.
struct Material {
    enum Mode { NORMAL = 0, FLASH, TINT, GLOW, OUTLINE, DISSOLVE };

    Mode mode = NORMAL;
    Color color = Color::white();
    float amount = 1.0f;

    static constexpr Material normal() { return Material{}; }
    static constexpr Material flash(float amount = 1.0f) { return Material{FLASH, Color::white(), amount}; }
    static constexpr Material tint(const Color& color) { return Material{TINT, color, 1.0f}; }
    static constexpr Material glow(const Color& color) { return Material{GLOW, color, 1.0f}; }
    static constexpr Material outline(const Color& color) { return Material{OUTLINE, color, 1.0f}; }
    static constexpr Material dissolve(float amount) { return Material{DISSOLVE, Color::white(), amount}; }

    constexpr bool operator==(const Material& o) const {
        return mode == o.mode && color == o.color && amount == o.amount;
    }
};

} // namespace engine
