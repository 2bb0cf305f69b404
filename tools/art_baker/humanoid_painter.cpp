/*
 * Builds one frame of a figure from simple shapes, in template coordinates that the brushes
 * combine with the look's size and the pose's shift. The build name picks a torso box, and legs,
 * torso, arms and head are all placed relative to it. Later shapes on a layer cover earlier ones,
 * so the drawing order inside each layer matters. The weapon angle fixes the front hand, and the
 * hand and angle together fix where the hit effect appears. The pose's tilt and reveal are not
 * applied here.
 */
#include "humanoid_painter.h"
#include "art_math.h"

#include <algorithm>
#include <cmath>

#include "effect_painter.h"
#include "template_brush.h"

namespace art {

namespace {

// Figures drawn below this share of the template have faces too narrow for the usual eye column.
constexpr float SMALL_FACE_SIZE = 0.9f;

// Torso box and limb widths in template pixels. build_of fills it by position, so a field inserted
// in the middle would shift the numbers of every build.
struct Build {
    float x0, x1, top, bottom, leg_w;
    float arm_w;
};

// An unlisted name gets the default box on the last line. Giant and golem share a box here; paint
// tells them apart by name when it adds the golem's chest mark.
Build build_of(const std::string& name) {
    if (name == "broad") {
        return {11, 21, 14, 24, 2, 2};
    }
    if (name == "huge") {
        return {10, 22, 13, 24, 3, 3};
    }
    if (name == "giant" || name == "golem") {
        return {9, 23, 13, 25, 3, 3};
    }
    if (name == "skeleton") {
        return {14, 19, 14, 23, 1, 1};
    }
    if (name == "round") {
        return {10, 22, 14, 25, 2, 2};
    }
    if (name == "robe") {
        return {13, 20, 14, 31, 2, 2};
    }
    return {13, 20, 14, 24, 2, 2};
}

// Degrees clockwise from upright: 0 points up, 90 points forward. Cheering and sitting return
// fixed angles first, so neither swing nor hurt changes them.
float weapon_angle(const ClassLook& look, const Pose& pose) {
    if (pose.cheer) {
        return -15.0f;
    }
    if (pose.sit) {
        return 70.0f;
    }
    float a = look.rest;
    if (look.style == "melee") {
        // Winding up and striking use different scales: with a rest of 20, swing -1 gives -60 and
        // swing 1 gives 130.
        a += pose.swing < 0.0f ? pose.swing * 80.0f : pose.swing * 110.0f;
    } else if (look.style == "thrust") {
        // A full thrust ends level whatever the rest angle: a rest of 30 plus (90 - 30) * 1 is 90.
        a += pose.swing < 0.0f ? pose.swing * 30.0f : (90.0f - look.rest) * pose.swing;
    } else if (look.style == "cast") {
        // The absolute value tips the weapon back by up to 20 degrees both while winding up and on
        // release.
        a -= 20.0f * std::fabs(pose.swing);
    }
    if (pose.hurt) {
        a += 30.0f;
    }
    // Keeps the angle short of a half turn either way: a melee rest of -100 wound up to -180
    // becomes -175.
    return std::clamp(a, -175.0f, 175.0f);
}

} // namespace

void HumanoidPainter::paint(const ClassLook& look, const Pose& pose, FigureLayers& layers) {
    TemplateBrush body(layers.body, look.size, pose.dx, pose.dy);
    TemplateBrush arms(layers.arms, look.size, pose.dx, pose.dy);
    TemplateBrush head(layers.head, look.size, pose.dx, pose.dy);
    TemplateBrush fx(layers.fx, look.size, pose.dx, pose.dy);
    // The palette must define 'n' and 'K': index_of gives -1 for an absent key, which this cast
    // would turn into 255 rather than transparent 0.
    const uint8_t boots = static_cast<uint8_t>(look.palette->index_of('n'));
    const uint8_t dark = static_cast<uint8_t>(look.palette->index_of('K'));

    // A turret has no limbs or face, so only the body and fx layers are drawn before returning.
    // The housing's lower edge stays at 22 while crouch moves its top: a crouch of 2 squashes it
    // from 8 rows to 6 and leaves the stand in place.
    if (look.build == "turret") {
        const float recoil = pose.impact ? -1.0f : 0.0f;
        body.line(16, 22, 10.5f, 30.5f, 1.5f, look.c2);
        body.line(16, 22, 21.5f, 30.5f, 1.5f, look.c2);
        body.line(16, 22, 16, 30.5f, 1.5f, look.c2);
        body.rect(10, 14 + pose.crouch, 22, 22, look.c1);
        body.rect(10, 17 + pose.crouch, 22, 18 + pose.crouch, look.c2);
        body.rect(13, 11 + pose.crouch, 18, 14 + pose.crouch, look.c2);
        body.rect(20 + recoil, 15 + pose.crouch, 29 + recoil, 18 + pose.crouch, look.c2);
        body.rect(12, 15 + pose.crouch, 14, 17 + pose.crouch, look.c3);
        if (pose.impact) {
            EffectPainter::burst(fx, 30.0f, 16.5f, 2.0f, look.c3);
        }
        EffectPainter::aura(fx, pose.aura, 16.0f, 18.0f, look.c3);
        return;
    }

    const Build b = build_of(look.build);
    const float cx = (b.x0 + b.x1) / 2.0f;
    // Added to the upper body but not to the feet, so crouching sinks the torso towards the
    // ground. The pose's dy, given to the brushes, shifts the feet as well.
    const float uy = pose.crouch + (pose.sit ? 4.0f : 0.0f);
    const bool robe = look.build == "robe";

    // wings and cape behind everything
    if (look.wings != 0) {
        // Smaller y is higher: with a top of 14 the tip is at 5 for wing 1 and at 9 for wing -1.
        const float tip = b.top - 7.0f - 2.0f * static_cast<float>(pose.wing);
        body.triangle(b.x0 + 1, b.top + 2 + uy, b.x0 - 8, tip + uy, b.x0 - 1, b.top + 11 + uy, look.wings);
        body.triangle(b.x0 + 2, b.top + 1 + uy, b.x0 - 4, tip - 2 + uy, b.x0 + 1, b.top + 8 + uy, look.wings);
    }
    if (look.cape != 0) {
        // Two triangles share a diagonal to form the cape. The hem stays at 28 without uy, so a
        // crouch shortens the cape instead of pushing it into the ground.
        body.triangle(b.x0, b.top + 1 + uy, b.x0 + 3, b.top + 1 + uy, b.x0 - 3, 28, look.cape);
        body.triangle(b.x0 + 3, b.top + 1 + uy, b.x0 - 3, 28, b.x0 + 2, 28, look.cape);
    }

    // legs
    const uint8_t leg = look.build == "skeleton" ? look.c1 : look.c2;
    // Sitting is tested before the robe, so a seated robed figure also gets the forward thigh and
    // the boot.
    if (pose.sit) {
        body.rect(cx - 3, 26, cx + 6, 28.5f, leg);
        body.rect(cx + 5, 26, cx + 7, 31, boots);
    } else if (robe) {
        body.rect(cx - 3 - static_cast<float>(pose.step), 29, cx - 1 - static_cast<float>(pose.step), 31,
                  boots);
        body.rect(cx + 1 + static_cast<float>(pose.step), 29, cx + 3 + static_cast<float>(pose.step), 31,
                  boots);
    } else {
        const float gap = b.leg_w >= 3 ? 1.0f : 1.0f;
        const float front = static_cast<float>(pose.step);
        const float back = -static_cast<float>(pose.step);
        const float lift_front = pose.step > 0 ? 1.0f : 0.0f;
        const float lift_back = pose.step < 0 ? 1.0f : 0.0f;
        // The legs move in opposite directions. With the default build (cx 16.5) and step 1, the
        // back leg starts at 12.5 and the front one at 18.5. Whichever leg is moving forward is
        // also lifted by one pixel.
        const float bl = cx - gap - b.leg_w + back;
        const float fl = cx + gap + front;
        // Legs start one row above the torso's lower edge; the torso, drawn later, covers the
        // overlap and no gap shows at the hip.
        body.rect(bl, b.bottom - 1, bl + b.leg_w, 31 - lift_back, leg);
        body.rect(fl, b.bottom - 1, fl + b.leg_w, 31 - lift_front, leg);
        if (look.build != "skeleton") {
            body.rect(bl, 29 - lift_back, bl + b.leg_w + 0.5f, 31 - lift_back, boots);
            body.rect(fl, 29 - lift_front, fl + b.leg_w + 1.0f, 31 - lift_front, boots);
        }
    }

    // torso
    if (robe) {
        // Two triangles make a skirt that widens by 2 on each side down to a hem fixed at 30.
        body.triangle(b.x0, b.top + uy, b.x1, b.top + uy, b.x1 + 2, 30, look.c1);
        body.triangle(b.x0, b.top + uy, b.x1 + 2, 30, b.x0 - 2, 30, look.c1);
        body.rect(b.x0 - 0.5f, 20 + uy, b.x1 + 0.5f, 21 + uy, look.c2);
    } else if (look.build == "round") {
        body.rect(13, b.top + uy, 20, b.top + 4 + uy, look.c1);
        body.ellipse(16, 20 + uy, 6.5f, 5.5f, look.c1);
        body.rect(13, 23 + uy, 20, 24 + uy, look.c2);
    } else if (look.build == "skeleton") {
        body.rect(b.x0, b.top + uy, b.x1, b.bottom - 1 + uy, look.c1);
        // Dark gaps between ribs on every second row: top 14 and bottom 23 give rows 16, 18 and
        // 20. Stopping at x1 - 1 leaves one light column.
        for (float y = b.top + 2; y < b.bottom - 2; y += 2.0f) {
            body.rect(b.x0, y + uy, b.x1 - 1, y + 1 + uy, dark);
        }
        body.rect(b.x0, b.bottom - 1 + uy, b.x1, b.bottom + uy, look.c1);
    } else {
        body.rect(b.x0, b.top + uy, b.x1, b.bottom + uy, look.c1);
        body.rect(b.x0, b.bottom - 3 + uy, b.x1, b.bottom - 2 + uy, look.c2);
        if (look.build == "golem" || look.build == "giant" || look.build == "huge") {
            body.rect(b.x0 - 1, b.top + uy, b.x0 + 3, b.top + 3 + uy, look.c2);
            body.rect(b.x1 - 3, b.top + uy, b.x1 + 1, b.top + 3 + uy, look.c2);
        }
        if (look.build == "golem") {
            body.rect(cx - 1.5f, b.top + 4 + uy, cx + 1.5f, b.top + 7 + uy, look.c3);
        }
    }
    if (look.off != nullptr && look.off->name == "coin_pouch") {
        // a pouch hangs from the belt rather than from the hand
        body.stamp(*look.off, b.x0 + 1, b.bottom - 2 + uy, 0.0f, look);
    }

    // arms
    const float sx = b.x1 - 1.0f;
    const float sy = b.top + 1.0f + uy;
    const float a = weapon_angle(look, pose);
    const float r = a * PI / 180.0f;
    // The hand circles a point below the shoulder at radius 2.5, following the weapon: angle 0
    // puts it at (sx + 1, sy + 1.5), angle 90 at (sx + 3.5, sy + 4). The branches below replace or
    // shift this.
    float hx = sx + 1.0f + 2.5f * std::sin(r);
    float hy = sy + 4.0f - 2.5f * std::cos(r);
    if (pose.cheer) {
        hx = sx + 1.0f;
        hy = sy - 5.0f;
    } else if (look.style == "punch") {
        // Swing 1 reaches sx + 6 and swing -1 pulls back to sx; the two max calls let only one
        // term act at a time.
        hx = sx + 2.0f + 4.0f * std::max(pose.swing, 0.0f) - 2.0f * std::max(-pose.swing, 0.0f);
        hy = sy + 3.0f;
    } else if (look.style == "shoot") {
        hx += 1.5f * std::fabs(pose.swing);
    } else if (look.style == "cast") {
        hy -= 3.0f * std::fabs(pose.swing);
    }

    const float bx = b.x0 + 1.0f;
    float bhx = bx - 1.0f + 1.5f * pose.swing;
    float bhy = sy + 6.0f;
    if (pose.cheer) {
        bhx = bx - 2.0f;
        bhy = sy - 4.0f;
    }
    const float sleeve = b.arm_w;
    arms.line(bx, sy + 0.5f, bhx, bhy, sleeve, look.c1);
    arms.rect(bhx - 0.5f, bhy - 0.5f, bhx + 1.5f, bhy + 1.5f, look.skin);
    if (look.off != nullptr && look.off->name != "coin_pouch") {
        // A prop in the off hand is a second weapon and turns against the swing, from 230 degrees
        // at -1 to 170 at 1. Other off-hand items stay at angle 0.
        const bool weapon = look.off->kind == PartGrid::PROP;
        arms.stamp(*look.off, bhx, bhy, weapon ? 200.0f - 30.0f * pose.swing : 0.0f, look);
    }
    // Stamped before the front arm so that the hand covers the grip. A fist replaces the hand, so
    // it waits until the arm is finished.
    if (look.prop != nullptr && look.prop->name != "fist") {
        arms.stamp(*look.prop, hx, hy, a, look);
    }
    // The point 60 percent of the way from shoulder to hand, where the sleeve gives way to skin.
    // It lies on the straight line, so the arm does not bend.
    const float ex = sx + (hx - sx) * 0.6f;
    const float ey = sy + (hy - sy) * 0.6f;
    arms.line(sx, sy + 0.5f, ex, ey, sleeve, look.c1);
    arms.line(ex, ey, hx, hy, sleeve, look.skin);
    arms.rect(hx - 0.5f, hy - 0.5f, hx + 1.5f, hy + 1.5f, look.skin);
    if (look.prop != nullptr && look.prop->name == "fist") {
        arms.stamp(*look.prop, hx, hy, 0.0f, look);
    }

    // head
    const float top = uy + (look.build == "skeleton" ? 1.0f : 0.0f);
    // Two overlapping rectangles, 7 by 6 and 5 by 8, give a face with its corners cut. It is
    // skipped for headgear that replaces the face.
    if (look.head == nullptr || !look.head->no_face) {
        head.rect(12, 6 + top, 19, 12 + top, look.skin);
        head.rect(13, 5 + top, 18, 13 + top, look.skin);
        // On a shrunken face the eye moves one pixel back, or it merges with the outline of the nose.
        const float eye_x = look.size < SMALL_FACE_SIZE ? 16.0f : 17.0f;
        head.dot(eye_x, 8 + top, pose.hurt ? dark : look.outline);
    }
    if (look.head != nullptr) {
        head.stamp_at(*look.head, 10, top, look);
    }

    // effects
    if (pose.impact) {
        // Distance from grip to weapon tip, taking row 0 of the grid as the tip: a pivot_y of 12
        // gives 13, so at 90 degrees the effect lands 13 pixels ahead of the hand.
        const float length = look.prop != nullptr ? static_cast<float>(look.prop->pivot_y) + 1.0f : 1.0f;
        const float tx = hx + length * std::sin(r);
        const float ty = hy - length * std::cos(r);
        if (look.style == "melee") {
            EffectPainter::slash(fx, sx, sy, 11.0f, a, look.c3);
        } else if (look.style == "shoot") {
            EffectPainter::shot(fx, tx, ty, look.c3);
        } else if (look.style == "thrust") {
            EffectPainter::streaks(fx, tx, ty, look.c3);
        } else if (look.style == "punch") {
            EffectPainter::burst(fx, hx + 2.0f, hy, 2.0f, look.c3);
        } else {
            // Casting and any style not named above end here. The burst appears at the weapon tip,
            // or by the back hand when there is no prop or only a fist.
            EffectPainter::burst(fx, look.prop != nullptr && look.prop->name != "fist" ? tx : bhx + 1.0f,
                                 look.prop != nullptr && look.prop->name != "fist" ? ty : bhy - 2.0f, 2.5f,
                                 look.c3);
        }
    }
    EffectPainter::aura(fx, pose.aura, 16.0f, 17.0f + uy, look.c3);
}

} // namespace art
