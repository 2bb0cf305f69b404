/*
 * Paints the creature bodies from simple shapes in one shared template space, where y grows
 * downwards, figures face right and standing ones reach the ground near y = 31. paint builds a
 * Context from the look and the pose, and hands it to the one routine that matches the body name.
 * That routine draws from back to front, moves its parts by the pose and leaves the point of
 * attack in mouth_x and mouth_y. Effects come last because the impact burst is placed at that
 * point. A feature has an effect just in the routines that ask for it.
 */
#include "creature_painter.h"

#include <algorithm>
#include <cmath>

#include "effect_painter.h"
#include "template_brush.h"

namespace art {

namespace {

// Lives for one paint call and holds references to that call's arguments and brushes, so it must
// not be kept. paint fills the first nine members by position; a new member placed among them has
// to be added at the same place there. The mouth fields come last with defaults, and a body
// routine overwrites them.
struct Context {
    const ClassLook& look;
    const Pose& pose;
    const PartLibrary& parts;
    TemplateBrush& b;
    TemplateBrush& fx;
    uint8_t dark;
    uint8_t white;
    float lunge; // forward shift of the attacking part
    float flap;  // wing tip offset
    float mouth_x = 28.0f;
    float mouth_y = 20.0f;
};

// Callers pass a point to the left of and above the head centre, for instance hx - 6 for a quad. A
// look without the feature, or a library without the grid, simply draws no crown.
void crown(Context& c, float x, float y) {
    if (!c.look.has("crown")) {
        return;
    }
    if (const PartGrid* g = c.parts.find(PartGrid::HEAD, "crown")) {
        c.b.stamp_at(*g, x, y, c.look);
    }
}

// Sets tongues 3 wide at steps of 4 from x0 while x is below x1: the quad's range 9 to 20 gives
// them at 9, 13 and 17. They are 4 high, or 5 while the wing phase is positive, which makes the
// fire flicker.
void flames(Context& c, float x0, float x1, float y) {
    if (!c.look.has("fire")) {
        return;
    }
    const float flick = c.pose.wing > 0 ? 1.0f : 0.0f;
    for (float x = x0; x < x1; x += 4.0f) {
        c.b.triangle(x, y, x + 1.5f, y - 4.0f - flick, x + 3.0f, y, c.look.c3);
    }
}

// Legs move in diagonal pairs, and the pair going forward is lifted by 1. With step 1, x_back 8
// and x_front 17 the back legs stand at 7 and 12 and the front legs at 18 and 19; those at 12 and
// 18 moved forward and end at y = 30 instead of 31.
void legs4(Context& c, float y0, float x_back, float x_front, float w) {
    const float s = static_cast<float>(c.pose.step);
    const float lift_a = c.pose.step > 0 ? 1.0f : 0.0f;
    const float lift_b = c.pose.step < 0 ? 1.0f : 0.0f;
    c.b.rect(x_back - s, y0, x_back - s + w, 31 - lift_b, c.look.c1);
    c.b.rect(x_back + 3 + s, y0, x_back + 3 + s + w, 31 - lift_a, c.look.c1);
    c.b.rect(x_front + s, y0, x_front + s + w, 31 - lift_a, c.look.c1);
    c.b.rect(x_front + 3 - s, y0, x_front + 3 - s + w, 31 - lift_b, c.look.c1);
}

// Legs and tail come before the torso, which hides where they join, and the mane comes before the
// head. The big form sits 2 higher with a thicker torso, so its legs are longer as well. Torso and
// legs stay in place during an attack while mane and head shift by lunge.
void quad(Context& c) {
    const ClassLook& l = c.look;
    const bool big = l.has("big");
    const float rx = l.has("long") ? 9.0f : 8.0f;
    const float ry = big ? 6.0f : 4.5f;
    const float by = big ? 20.0f : 22.0f;
    legs4(c, by + 1, 8.0f, 17.0f, big ? 3.0f : 2.0f);
    if (l.has("tail")) {
        // The tail takes the second colour for ribbed bodies and for class names that contain
        // "rat", so renaming a class can change its tail. Its tip goes up as the wing phase rises.
        c.b.line(15 - rx + 1, by - 1, 15 - rx - 4, by - 4 - static_cast<float>(c.pose.wing), 1.2f,
                 l.has("ribs") ? l.c2 : (l.name.find("rat") != std::string::npos ? l.c2 : l.c1));
    }
    c.b.ellipse(15, by, rx, ry, l.c1);
    c.b.ellipse(15, by + ry * 0.5f, rx - 2, ry * 0.45f, l.c2);
    if (l.has("spots")) {
        for (float x = 10; x < 20; x += 3.5f) {
            c.b.dot(x, by - 2, l.c2);
        }
    }
    if (l.has("ribs")) {
        for (float x = 10; x < 20; x += 2.0f) {
            c.b.rect(x, by - 2, x + 1, by + 2, c.dark);
        }
    }
    flames(c, 9.0f, 20.0f, by - ry + 1);
    if (l.has("mane")) {
        c.b.ellipse(20 + c.lunge, by - 2, 3.5f, ry, l.c2);
    }
    // The head parts below hang on this centre and radius, so they follow size and lunge together.
    // For a normal quad at rest hx is 24 and hr 3.5, which puts the mouth at 24 + 3.5 + 2.5 = 30;
    // a full swing has lunge 2 and moves it to 32.
    const float hx = 24.0f + c.lunge;
    const float hy = by - (big ? 4.0f : 3.0f);
    const float hr = big ? 4.5f : 3.5f;
    c.b.ellipse(hx, hy, hr, hr - 0.5f, l.c1);
    c.b.rect(hx + 1, hy - 0.5f, hx + hr + 2.5f, hy + 2, l.c1);
    if (l.has("ears")) {
        c.b.triangle(hx - 2, hy - hr + 1.5f, hx - 1, hy - hr - 2.5f, hx + 0.5f, hy - hr + 1.5f, l.c1);
    }
    if (l.has("beak")) {
        c.b.triangle(hx + hr - 0.5f, hy - 0.5f, hx + hr + 3, hy + 1, hx + hr - 0.5f, hy + 2.5f, l.c3);
    }
    if (l.has("tusks")) {
        c.b.rect(hx + hr + 1, hy + 1.5f, hx + hr + 2, hy + 3.5f, l.c3);
    }
    // A hurt pose turns even the glowing eye of a fire creature dark.
    c.b.dot(hx + 0.5f, hy - 1.5f, c.pose.hurt ? c.dark : (l.has("fire") ? l.c3 : c.dark));
    c.mouth_x = hx + hr + 2.5f;
    c.mouth_y = hy + 1.0f;
    if (c.pose.impact) {
        c.b.rect(hx + 2, hy + 1.5f, hx + hr + 2.5f, hy + 2.5f, c.dark);
    }
    crown(c, hx - 6, hy - hr - 5);
}

// Eight legs come from four passes, one leg of each set per pass, bent at a knee. The feet stay at
// y = 30.5 and the step moves just the knees, up for one leg and down for its neighbour. The two
// sets use opposite signs, so they do not bob in unison.
void spider(Context& c) {
    const ClassLook& l = c.look;
    const float w = static_cast<float>(c.pose.step);
    for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        const float kx = 9.0f + fi * 4.0f;
        const float lift = (i % 2 == 0 ? w : -w);
        c.b.line(14, 22, kx - 1, 16 + lift, 1.0f, l.c1);
        c.b.line(kx - 1, 16 + lift, kx - 4, 30.5f, 1.0f, l.c1);
        c.b.line(16, 23, kx + 3, 17 - lift, 1.0f, l.c1);
        c.b.line(kx + 3, 17 - lift, kx + 5, 30.5f, 1.0f, l.c1);
    }
    c.b.ellipse(12, 22, l.has("big") ? 7.0f : 6.0f, 5.0f, l.c1);
    c.b.ellipse(11, 21, 2.5f, 2.0f, l.c2);
    if (l.has("spots")) {
        c.b.dot(8, 23, l.c2);
        c.b.dot(14, 24, l.c2);
    }
    c.b.ellipse(19.5f + c.lunge, 23, 3.5f, 3.0f, l.c1);
    c.b.dot(21 + c.lunge, 22, l.c3);
    c.b.dot(22 + c.lunge, 21, l.c3);
    c.b.rect(22 + c.lunge, 24, 24 + c.lunge, 26, l.c2);
    c.mouth_x = 24 + c.lunge;
    c.mouth_y = 24;
    crown(c, 14 + c.lunge, 14);
}

void scorpion(Context& c) {
    const ClassLook& l = c.look;
    const float w = static_cast<float>(c.pose.step);
    for (int i = 0; i < 3; ++i) {
        const float x = 11.0f + static_cast<float>(i) * 3.0f;
        c.b.line(x, 25, x - 2 + (i % 2 ? w : -w), 30.5f, 1.0f, l.c2);
    }
    c.b.ellipse(14, 25, 7, 3, l.c1);
    // The tail strikes on the forward swing and rests during the wind-up. At swing 1 the end of
    // its last segment goes from (13, 11) to (16, 14), and the stinger shifts by the same 3 units,
    // so the two stay joined.
    const float sting = c.pose.swing > 0 ? 3.0f * c.pose.swing : 0.0f;
    c.b.line(8, 24, 5, 18, 2.5f, l.c1);
    c.b.line(5, 18, 8, 12, 2.5f, l.c1);
    c.b.line(8, 12, 13 + sting, 11 + sting, 2.0f, l.c1);
    c.b.triangle(13 + sting, 10 + sting, 17 + sting, 12 + sting, 13 + sting, 13 + sting, l.c3);
    c.b.line(19, 24, 23 + c.lunge, 22, 1.5f, l.c1);
    c.b.ellipse(24.5f + c.lunge, 21, 2.5f, 2.0f, l.c1);
    c.b.rect(25 + c.lunge, 20.5f, 28 + c.lunge, 21.5f, c.dark);
    c.b.dot(19, 23, c.dark);
    c.mouth_x = 27 + c.lunge;
    c.mouth_y = 21;
}

// The legs are drawn first and start at y = 26, inside the shell that reaches down to 30, so
// little more than their feet shows. The middle leg steps against the outer two. Shell and legs
// ignore lunge; head, horn and eye follow it.
void beetle(Context& c) {
    const ClassLook& l = c.look;
    const float w = static_cast<float>(c.pose.step);
    for (int i = 0; i < 3; ++i) {
        const float x = 10.0f + static_cast<float>(i) * 5.0f;
        c.b.line(x, 26, x - 1 + (i % 2 ? w : -w), 30.5f, 1.2f, c.dark);
    }
    c.b.ellipse(15, 24, 9, 6, l.c1);
    c.b.rect(6, 26, 24, 28, l.c2);
    c.b.line(15, 18.5f, 13, 26, 1.0f, l.c2);
    c.b.dot(12, 21, l.c3);
    c.b.ellipse(24 + c.lunge, 25, 3, 2.5f, l.c2);
    c.b.triangle(25 + c.lunge, 23.5f, 29 + c.lunge, 20, 26.5f + c.lunge, 25, l.c1);
    c.b.dot(25 + c.lunge, 24.5f, l.c3);
    c.mouth_x = 28 + c.lunge;
    c.mouth_y = 24;
}

// The "wings" feature gives a white wing here whatever wing colour the look holds, and it is drawn
// first so that it lies behind the body. The "big" form enlarges the abdomen alone, so the head,
// the crown position and the mouth need no adjustment.
void ant(Context& c) {
    const ClassLook& l = c.look;
    const float w = static_cast<float>(c.pose.step);
    const bool queen = l.has("big");
    if (l.has("wings")) {
        c.b.ellipse(11, 16 - c.flap * 0.5f, 5, 2.5f, c.white);
    }
    for (int i = 0; i < 3; ++i) {
        const float x = 13.0f + static_cast<float>(i) * 2.5f;
        c.b.line(x, 24, x - 3 + (i % 2 ? w : -w), 30.5f, 1.0f, l.c1);
    }
    c.b.ellipse(9, 23, queen ? 6.0f : 4.5f, queen ? 4.5f : 3.5f, l.c1);
    c.b.ellipse(15.5f, 23, 2.5f, 2.0f, l.c1);
    c.b.ellipse(21 + c.lunge, 21, 3.0f, 2.8f, l.c1);
    c.b.line(22 + c.lunge, 18.5f, 25 + c.lunge, 14, 1.0f, l.c2);
    c.b.dot(22 + c.lunge, 20, l.c3);
    c.b.rect(23 + c.lunge, 22, 25.5f + c.lunge, 23, l.c2);
    c.b.dot(7, 22, l.c2);
    c.mouth_x = 25 + c.lunge;
    c.mouth_y = 22;
    crown(c, 15 + c.lunge, 12);
}

void bat(Context& c) {
    const ClassLook& l = c.look;
    // A smaller y is higher: flap 2 lifts the tips to 6 and flap -2 lowers them to 14. The wing
    // roots stay at y = 16, and the edge lines use the same tip so that they stay on the membrane.
    const float tip = 10.0f - c.flap * 2.0f;
    c.b.triangle(14, 16, 3, tip, 8, 23, l.c2);
    c.b.triangle(18, 16, 29, tip, 24, 23, l.c2);
    c.b.line(14, 16, 3, tip, 1.0f, l.c1);
    c.b.line(18, 16, 29, tip, 1.0f, l.c1);
    c.b.ellipse(16 + c.lunge, 18, 3.5f, 4.5f, l.c1);
    c.b.triangle(14 + c.lunge, 14.5f, 14.5f + c.lunge, 11, 16 + c.lunge, 14, l.c1);
    c.b.triangle(17 + c.lunge, 14, 18.5f + c.lunge, 11, 19 + c.lunge, 14.5f, l.c1);
    c.b.dot(17 + c.lunge, 16, l.c3);
    c.b.dot(18.5f + c.lunge, 16, l.c3);
    c.b.dot(18 + c.lunge, 19, c.white);
    c.mouth_x = 20 + c.lunge;
    c.mouth_y = 18;
}

// Bird and harpy share tail, torso and wings and differ in legs and head. The crown is offered to
// the harpy alone and the crest to the plain bird alone. Flap 2 brings the wing tip to y = 0 and
// flap -2 to y = 12.
void bird(Context& c, bool harpy) {
    const ClassLook& l = c.look;
    const float tip = 6.0f - c.flap * 3.0f;
    c.b.triangle(10, 18, 3, 22, 10, 21, l.c2);
    if (!harpy) {
        c.b.line(14, 22, 13, 28, 1.0f, l.c3);
        c.b.line(17, 22, 18, 28, 1.0f, l.c3);
    } else {
        c.b.line(14, 22, 13, 29, 1.5f, l.c3);
        c.b.line(17, 22, 18, 29, 1.5f, l.c3);
    }
    c.b.ellipse(15, 18, 6, 4.5f, l.c1);
    c.b.triangle(9, 16, 3, tip, 19, 18, l.c2);
    c.b.triangle(11, 16, 8, tip + 2, 18, 17, l.c1);
    if (l.has("fire")) {
        c.b.triangle(3, tip, 5, tip - 3, 7, tip + 2, l.c3);
        c.b.triangle(6, tip + 1, 9, tip - 2, 10, tip + 3, l.c3);
    }
    const float hx = 21.0f + c.lunge;
    if (harpy) {
        c.b.ellipse(hx, 12, 3.0f, 3.5f, l.skin);
        c.b.rect(hx - 3.5f, 8, hx + 2, 11, l.c1);
        c.b.rect(hx - 3.5f, 8, hx - 1.5f, 17, l.c1);
        c.b.dot(hx + 1, 12, c.dark);
        crown(c, hx - 6, 3);
    } else {
        c.b.ellipse(hx, 14, 3.2f, 3.0f, l.c1);
        c.b.triangle(hx + 2, 13, hx + 6, 14.5f, hx + 2, 16, l.c3);
        c.b.dot(hx + 0.5f, 13, c.dark);
        if (l.has("crest")) {
            c.b.triangle(hx - 2, 12, hx - 4, 7, hx + 1, 11.5f, l.c3);
        }
    }
    c.mouth_x = hx + 5;
    c.mouth_y = harpy ? 13 : 15;
}

void slime(Context& c) {
    const ClassLook& l = c.look;
    // Squashing keeps the base on the ground: the centre drops by the amount the half height
    // shrinks, so the bottom stays at 31. At swing 1 the top falls from 19 to 21 and the width
    // grows from 18 to 20. A wind-up leaves the shape alone.
    const float squash = c.pose.swing > 0 ? c.pose.swing : 0.0f;
    if (l.has("tentacles")) {
        for (int i = 0; i < 4; ++i) {
            const float x = 8.0f + static_cast<float>(i) * 5.0f;
            // The last tentacle alone reaches out, by twice the lunge: 4 units at a full swing.
            c.b.line(x, 26, x + 3 + c.lunge * (i == 3 ? 2.0f : 0.0f), 14 + static_cast<float>(i % 2) * 3.0f,
                     2.0f, l.c2);
        }
    }
    c.b.ellipse(16, 25 + squash, 9 + squash, 6 - squash, l.c1);
    c.b.rect(7 - squash, 25, 25 + squash, 31, l.c1);
    c.b.ellipse(12, 22, 2, 1.5f, l.c2);
    c.b.dot(19 + c.lunge * 0.5f, 23, c.dark);
    c.b.dot(22 + c.lunge * 0.5f, 23, c.dark);
    c.b.rect(19, 27, 23, 28, l.c3);
    c.mouth_x = 25;
    c.mouth_y = 24;
}

// The second and fourth segments shift in opposite directions with the step while the first and
// third stay put, which gives the wriggle. Mouth part and eye carry the same offset as the fourth
// segment, so they stay on the head.
void worm(Context& c) {
    const ClassLook& l = c.look;
    const float wig = static_cast<float>(c.pose.step);
    c.b.ellipse(8, 28, 3, 2.5f, l.c1);
    c.b.ellipse(12, 27 - wig, 3, 2.8f, l.c2);
    c.b.ellipse(16, 26, 3.2f, 3, l.c1);
    c.b.ellipse(20 + c.lunge, 23 + wig, 3.5f, 3.2f, l.c2);
    c.b.rect(22 + c.lunge, 22.5f + wig, 24 + c.lunge, 24.5f + wig, l.c3);
    c.b.dot(20 + c.lunge, 21 + wig, c.dark);
    c.mouth_x = 24 + c.lunge;
    c.mouth_y = 23;
}

void worm_mass(Context& c) {
    const ClassLook& l = c.look;
    const float wig = static_cast<float>(c.pose.step);
    const float heads[3][2] = {{9, 17}, {16, 14}, {23, 17}};
    // The middle head bobs against the outer two and the right one alone lunges. Necks run down to
    // y = 24 and are drawn before the mound, whose top is at 20.5, so their lower ends are
    // covered.
    for (int i = 0; i < 3; ++i) {
        const float hx = heads[i][0] + (i == 2 ? c.lunge : 0.0f);
        const float hy = heads[i][1] + (i == 1 ? wig : -wig);
        c.b.line(hx, 24, hx, hy, 3.0f, l.c2);
        c.b.ellipse(hx, hy, 2.2f, 2.2f, l.c2);
        c.b.rect(hx - 0.5f, hy - 0.5f, hx + 1.5f, hy + 1.0f, l.c3);
    }
    c.b.ellipse(16, 26, 11, 5.5f, l.c1);
    c.b.rect(5, 26, 27, 31, l.c1);
    c.b.dot(12, 25, l.c2);
    c.b.dot(20, 27, l.c2);
    c.mouth_x = 26;
    c.mouth_y = 17;
    crown(c, 12, 5);
}

// The order matters: the cap is a full ellipse, the colour-0 rectangle goes over its lower half,
// and the upper stalk is then drawn again because both of them overlap it. Swing lifts the cap and
// its spots together while stalk and eyes stay where they are.
void mushroom(Context& c) {
    const ClassLook& l = c.look;
    c.b.rect(13, 20, 19, 31, l.c2);
    c.b.rect(12, 29, 20, 31, l.c2);
    c.b.ellipse(16, 19 - c.pose.swing, 9, 6, l.c1);
    c.b.rect(6, 19 - c.pose.swing, 26, 26, 0);
    c.b.rect(13, 19, 19, 26, l.c2);
    if (l.has("spots")) {
        c.b.dot(12, 16 - c.pose.swing, l.c3);
        c.b.dot(17, 14 - c.pose.swing, l.c3);
        c.b.dot(21, 17 - c.pose.swing, l.c3);
    }
    flames(c, 9, 22, 14);
    c.b.dot(16, 22, c.dark);
    c.b.dot(18, 22, c.dark);
    c.mouth_x = 24;
    c.mouth_y = 19;
}

// The spikes come first so that the leaf lobes cover their bases. On an attack the right spike's
// tip moves by the full lunge and the right lobe by half of it: at swing 1 the tip goes from 30 to
// 32 and the lobe centre from 21 to 22.
void bush(Context& c) {
    const ClassLook& l = c.look;
    if (l.has("spikes")) {
        c.b.triangle(6, 22, 2, 19, 7, 25, l.c3);
        c.b.triangle(26, 22, 30 + c.lunge, 19, 25, 25, l.c3);
        c.b.triangle(15, 14, 16, 9, 18, 14, l.c3);
    }
    c.b.ellipse(11, 25, 6, 5, l.c1);
    c.b.ellipse(21 + c.lunge * 0.5f, 25, 6, 5, l.c1);
    c.b.ellipse(16, 19, 6.5f, 5.5f, l.c1);
    c.b.dot(12, 20, l.c2);
    c.b.dot(20, 18, l.c2);
    c.b.dot(9, 26, l.c2);
    c.b.dot(23, 27, l.c2);
    flames(c, 10, 22, 15);
    c.b.dot(18, 22, l.c3 == 0 ? c.dark : c.dark);
    c.b.dot(21, 22, c.dark);
    c.mouth_x = 27;
    c.mouth_y = 22;
}

void treant(Context& c) {
    const ClassLook& l = c.look;
    // The arm uses the raw swing instead of lunge, so the wind-up is as large as the blow. Its
    // elbow at (27, 11) goes to (31, 15) at swing 1 and to (23, 7) at swing -1, and the mouth
    // point travels with the hand.
    const float arm = c.pose.swing * 4.0f;
    c.b.triangle(9, 31, 12, 25, 14, 31, l.c1);
    c.b.triangle(18, 31, 20, 25, 23, 31, l.c1);
    c.b.rect(11, 12, 21, 31, l.c1);
    c.b.line(12, 17, 5, 10, 2.0f, l.c1);
    c.b.line(20, 17, 27 + arm, 11 + arm, 2.0f, l.c1);
    c.b.line(27 + arm, 11 + arm, 29 + arm, 8 + arm, 1.0f, l.c1);
    c.b.ellipse(16, 8, 11, 6.5f, l.c2);
    c.b.ellipse(8, 10, 4, 3.5f, l.c2);
    for (float x = 9; x < 24; x += 4.0f) {
        // The remainder staggers the row: x = 9, 13, 17 and 21 give y = 6, 7, 8 and 6.
        c.b.dot(x, 6 + std::fmod(x, 3.0f), l.c3);
    }
    flames(c, 7, 25, 4);
    c.b.rect(14, 17, 16, 19, c.dark);
    c.b.rect(18, 17, 20, 19, c.dark);
    c.b.dot(15, 18, l.c3);
    c.b.dot(19, 18, l.c3);
    c.b.rect(15, 22, 19, 23, c.dark);
    c.mouth_x = 29 + arm;
    c.mouth_y = 9 + arm;
}

// Body, hem and face drift by half the lunge and the hand by all of it, so the arm stretches on an
// attack. A new face or body part needs the same half offset to stay in place. The three hem
// points wave with the middle one against the others.
void ghost(Context& c) {
    const ClassLook& l = c.look;
    const float wave = static_cast<float>(c.pose.wing);
    if (l.has("hair")) {
        c.b.rect(9, 9, 12, 24, l.c2);
    }
    c.b.ellipse(16 + c.lunge * 0.5f, 13, 6.5f, 7, l.c1);
    c.b.rect(9.5f + c.lunge * 0.5f, 13, 22.5f + c.lunge * 0.5f, 23, l.c1);
    for (int i = 0; i < 3; ++i) {
        const float x = 9.5f + static_cast<float>(i) * 4.4f + c.lunge * 0.5f;
        c.b.triangle(x, 23, x + 2.2f, 27 + (i % 2 ? wave : -wave), x + 4.4f, 23, l.c1);
    }
    c.b.line(21, 16, 25 + c.lunge, 18, 1.5f, l.c1);
    c.b.rect(17 + c.lunge * 0.5f, 11, 19 + c.lunge * 0.5f, 14, c.dark);
    c.b.rect(20.5f + c.lunge * 0.5f, 11, 22 + c.lunge * 0.5f, 14, c.dark);
    c.b.rect(18 + c.lunge * 0.5f, 17, 21 + c.lunge * 0.5f, 19, c.dark);
    c.mouth_x = 26 + c.lunge;
    c.mouth_y = 17;
}

void wisp(Context& c) {
    const ClassLook& l = c.look;
    const float r = l.has("big") ? 8.0f : 5.0f;
    c.b.triangle(16 - r * 0.6f, 18, 8 - c.flap, 26, 16 + r * 0.2f, 21, l.c2);
    c.b.ellipse(16 + c.lunge, 16, r, r, l.c1);
    c.b.ellipse(16 + c.lunge, 16, r * 0.6f, r * 0.6f, l.c2);
    c.b.ellipse(16.5f + c.lunge, 16, r * 0.25f, r * 0.25f, l.c3);
    if (l.has("glow") || l.has("big")) {
        for (int i = 0; i < 6; ++i) {
            // Six sparks stand about 60 degrees apart, starting at the top and going clockwise.
            // The wing phase is added as radians, so a change of 1 turns the ring by roughly 57
            // degrees. The ring stays centred on x = 16 while the core lunges.
            const float a = static_cast<float>(i) * 1.047f + static_cast<float>(c.pose.wing);
            c.b.dot(16 + (r + 3) * std::sin(a), 16 - (r + 3) * std::cos(a), l.c2);
        }
    }
    c.b.dot(18 + c.lunge, 15, c.dark);
    c.mouth_x = 16 + r + c.lunge;
    c.mouth_y = 16;
}

void pixie(Context& c) {
    const ClassLook& l = c.look;
    c.b.ellipse(12, 13 - c.flap, 4, 5, l.c3);
    c.b.ellipse(19, 13 - c.flap, 3, 4.5f, l.c3);
    c.b.line(15, 20, 14, 26, 1.2f, l.c1);
    c.b.line(17, 20, 18, 26, 1.2f, l.c1);
    c.b.ellipse(16, 17.5f, 2.5f, 3.5f, l.c1);
    // The face uses palette key 's' when there is one and otherwise the first colour; the look's
    // own skin entry is not consulted. The palette pointer is followed without a check, so the
    // look must have been resolved first.
    c.b.ellipse(16.5f, 12, 3, 3,
                c.look.palette->index_of('s') > 0 ? static_cast<uint8_t>(c.look.palette->index_of('s'))
                                                  : l.c1);
    c.b.rect(13.5f, 9, 19, 11, l.c2);
    c.b.rect(13.5f, 9, 15, 14, l.c2);
    c.b.dot(18, 12, c.dark);
    c.b.line(18, 17, 21 + c.lunge, 15, 1.0f, l.c1);
    c.b.dot(22 + c.lunge, 14, l.c3);
    c.mouth_x = 23 + c.lunge;
    c.mouth_y = 14;
}

void wraith(Context& c) {
    const ClassLook& l = c.look;
    const float wave = static_cast<float>(c.pose.wing);
    c.b.triangle(16, 7, 7, 28, 25, 28, l.c1);
    for (int i = 0; i < 4; ++i) {
        const float x = 7.0f + static_cast<float>(i) * 4.5f;
        c.b.triangle(x, 27, x + 2.2f, 30 + (i % 2 ? wave : -wave), x + 4.5f, 27, l.c1);
    }
    c.b.ellipse(16, 11, 5.5f, 5.5f, l.c1);
    c.b.ellipse(17.5f, 12, 3.2f, 3.5f, c.dark);
    c.b.dot(17, 11, l.c3);
    c.b.dot(19, 11, l.c3);
    // The hand goes forward and up with the swing, from (23, 19) at rest to (25, 17) at swing 1.
    // The scythe is stamped at that same point and turns from 10 to 70 degrees; if the library has
    // no such grid, the hand stays empty.
    const float ax = 23 + c.lunge;
    c.b.line(20, 17, ax, 19 - c.pose.swing * 2.0f, 2.0f, l.c1);
    c.b.line(ax, 19 - c.pose.swing * 2.0f, ax + 2, 20 - c.pose.swing * 2.0f, 1.0f, l.c2);
    if (l.has("scythe")) {
        if (const PartGrid* g = c.parts.find(PartGrid::PROP, "scythe")) {
            c.b.stamp(*g, ax, 19 - c.pose.swing * 2.0f, 10.0f + 60.0f * c.pose.swing, l);
        }
    }
    crown(c, 10, 2);
    c.mouth_x = ax + 3;
    c.mouth_y = 19;
}

void snake(Context& c) {
    const ClassLook& l = c.look;
    const bool big = l.has("big");
    // A negative swing rears the head up and a positive one throws it forward. At swing -1 it
    // rises by 2 and goes back from 23 to 21.5; at swing 1 it reaches 26. The neck lines run from
    // the coil to the head's position, so they stretch along with it.
    const float rise = c.pose.swing < 0 ? -c.pose.swing * 2.0f : 0.0f;
    c.b.ellipse(13, 27.5f, 9, 3.2f, l.c1);
    c.b.ellipse(15, 24, 6, 2.5f, l.c1);
    c.b.rect(7, 28, 20, 29, l.c2);
    const float hx = 23.0f + c.lunge * 1.5f;
    const float hy = (big ? 11.0f : 14.0f) - rise;
    c.b.line(18, 23, hx - 1, hy + 2, big ? 4.0f : 3.0f, l.c1);
    c.b.line(19, 23, hx, hy + 3, 1.0f, l.c2);
    if (l.has("hair")) {
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * 0.7f - 1.2f;
            c.b.line(hx - 1, hy - 1, hx - 1 + 5 * std::sin(a), hy - 1 - 5 * std::cos(a), 1.0f, l.c2);
        }
    }
    c.b.ellipse(hx, hy, big ? 4.0f : 3.2f, big ? 3.0f : 2.5f, l.c1);
    c.b.rect(hx, hy - 0.5f, hx + (big ? 5.0f : 4.0f), hy + 1.5f, l.c1);
    if (l.has("horns")) {
        c.b.triangle(hx - 2, hy - 2, hx - 5, hy - 6, hx - 0.5f, hy - 2.5f, l.c3);
    }
    c.b.dot(hx + 1, hy - 1, l.c3 == l.c1 ? c.dark : c.dark);
    // The tongue shows on impact and also flicks out while the wing phase is positive, so an idle
    // snake moves too.
    if (c.pose.impact || c.pose.wing > 0) {
        c.b.line(hx + 4, hy + 1, hx + 7, hy + 1.5f, 1.0f, l.c3);
    }
    c.mouth_x = hx + 6;
    c.mouth_y = hy + 1;
    crown(c, hx - 7, hy - 8);
}

// A lizard is the low form and a drake the raised one: the torso is at 23 instead of 25 and
// thicker, and legs4 gets a higher start, so the legs are 7 long instead of 5. Wings need both the
// drake form and the feature, and are drawn first to lie behind the torso.
void lizard(Context& c, bool drake) {
    const ClassLook& l = c.look;
    if (drake && l.has("wings")) {
        const float tip = 4.0f - c.flap * 3.0f;
        c.b.triangle(12, 19, 3, tip, 20, 17, l.c2);
        c.b.line(12, 19, 3, tip, 1.0f, l.c1);
    }
    const float by = drake ? 23.0f : 25.0f;
    legs4(c, by + 1, 9.0f, 17.0f, 2.0f);
    c.b.line(8, by, 2, by + 3, 2.0f, l.c1);
    c.b.ellipse(14, by, 8, drake ? 5.0f : 3.5f, l.c1);
    c.b.rect(8, by + 1.5f, 20, by + 2.5f, l.c2);
    if (l.has("spikes")) {
        for (float x = 8; x < 20; x += 3.0f) {
            c.b.triangle(x, by - 3, x + 1, by - 6, x + 2, by - 3, l.c3);
        }
    }
    if (l.has("ribs")) {
        for (float x = 10; x < 19; x += 2.0f) {
            c.b.rect(x, by - 2, x + 1, by + 2, c.dark);
        }
    }
    float hx = 25.0f + c.lunge;
    float hy = by - 1;
    // The lizard's head sits directly at the torso; the drake's is raised to y = 12 and needs a
    // neck to reach it. The neck must be drawn before the head, which covers its end.
    if (drake) {
        hx = 25.0f + c.lunge;
        hy = 12.0f;
        c.b.line(19, by - 2, hx - 1, hy + 2, 3.0f, l.c1);
    }
    c.b.ellipse(hx, hy, 3.5f, 2.6f, l.c1);
    c.b.rect(hx, hy - 0.5f, hx + 4.5f, hy + 1.8f, l.c1);
    if (l.has("horns")) {
        c.b.triangle(hx - 2, hy - 1.5f, hx - 5, hy - 5, hx, hy - 2, l.c3);
    }
    c.b.dot(hx + 0.5f, hy - 1, l.c3);
    if (c.pose.impact) {
        c.b.rect(hx + 1.5f, hy + 1, hx + 4.5f, hy + 2, c.dark);
    }
    c.mouth_x = hx + 5;
    c.mouth_y = hy + 1;
}

// Three layers go from the outer colour to the inner one, so their order must stay. Just the tips
// sway with the wing phase, the left and middle-layer ones against the other two outer tips, while
// the bases hold still.
void flame(Context& c) {
    const ClassLook& l = c.look;
    const float flick = static_cast<float>(c.pose.wing);
    c.b.ellipse(16, 24, 7.5f, 6, l.c1);
    c.b.triangle(8.5f, 24, 15 + flick, 3, 23.5f, 24, l.c1);
    c.b.triangle(8, 22, 7 - flick, 12, 13, 22, l.c1);
    c.b.triangle(19, 22, 25 + flick, 10, 24, 24, l.c1);
    c.b.triangle(11, 26, 16 - flick, 9, 21, 26, l.c2);
    c.b.triangle(13.5f, 28, 16, 17, 18.5f, 28, l.c3);
    c.b.line(22, 20, 25 + c.lunge, 18, 2.0f, l.c1);
    c.b.rect(17, 17, 18.5f, 19.5f, c.dark);
    c.b.rect(20, 17, 21.5f, 19.5f, c.dark);
    c.mouth_x = 27 + c.lunge;
    c.mouth_y = 18;
    crown(c, 10, 0);
}

void crystal(Context& c) {
    const ClassLook& l = c.look;
    // The big form raises the side shards by 1 and the middle one by 2. On an attack the right
    // shard's tip leans forward by lunge while its base stays on the ground.
    const float big = l.has("big") ? 1.0f : 0.0f;
    c.b.triangle(5 - big, 31, 8, 13 - big, 13, 31, l.c2);
    c.b.triangle(19, 31, 25 + c.lunge, 11 - big, 28, 31, l.c2);
    c.b.triangle(10, 31, 16, 4 - big * 2, 22, 31, l.c1);
    c.b.line(16, 6, 14, 29, 1.0f, l.c3);
    c.b.line(8, 15, 7, 29, 1.0f, l.c3);
    c.b.rect(16, 16, 17.5f, 18, c.dark);
    c.b.rect(19, 16, 20.5f, 18, c.dark);
    c.mouth_x = 27 + c.lunge;
    c.mouth_y = 14;
}

// The funnel is drawn first so that the clouds cover its flat top, and its tip sways with the wing
// phase. The bolt below is three lines that share end points, so moving a corner means changing
// two of them.
void storm(Context& c) {
    const ClassLook& l = c.look;
    const float flick = static_cast<float>(c.pose.wing);
    c.b.triangle(10, 16, 16 + flick, 30, 22, 16, l.c2);
    c.b.ellipse(11, 13, 5.5f, 4.5f, l.c1);
    c.b.ellipse(17, 10, 6.5f, 5.5f, l.c1);
    c.b.ellipse(23, 13, 5, 4.5f, l.c1);
    c.b.line(13, 18, 11, 22, 1.0f, l.c3);
    c.b.line(11, 22, 14, 24, 1.0f, l.c3);
    c.b.line(14, 24, 12, 29, 1.0f, l.c3);
    c.b.line(23, 17, 27 + c.lunge, 21, 1.0f, l.c3);
    c.b.rect(18, 11, 19.5f, 13, c.dark);
    c.b.rect(21, 11, 22.5f, 13, c.dark);
    c.mouth_x = 28 + c.lunge;
    c.mouth_y = 20;
}

void golem(Context& c) {
    const ClassLook& l = c.look;
    if (l.has("wings")) {
        const float tip = 4.0f - c.flap * 2.0f;
        c.b.triangle(10, 15, 1, tip, 9, 24, l.c2);
    }
    const float s = static_cast<float>(c.pose.step);
    c.b.rect(10 - s, 24, 14 - s, 31, l.c2);
    c.b.rect(18 + s, 24, 22 + s, 31, l.c2);
    c.b.rect(4, 13, 8, 24, l.c1);
    c.b.rect(8, 12, 24, 25, l.c1);
    c.b.rect(8, 12, 24, 14, l.c2);
    c.b.rect(13, 5, 20, 12, l.c1);
    if (l.has("horns")) {
        c.b.triangle(13, 6, 12, 1, 15, 5, l.c2);
        c.b.triangle(18, 5, 21, 1, 20, 6, l.c2);
    }
    c.b.dot(17, 8, l.c3);
    c.b.dot(19, 8, l.c3);
    if (l.has("moss")) {
        c.b.rect(8, 11, 13, 13, l.c3);
        c.b.rect(18, 11, 22, 12.5f, l.c3);
        c.b.rect(13, 4, 17, 5.5f, l.c3);
    }
    if (l.has("cracks")) {
        c.b.line(11, 14, 14, 19, 1.0f, l.c3);
        c.b.line(14, 19, 12, 23, 1.0f, l.c3);
        c.b.line(20, 15, 18, 21, 1.0f, l.c3);
    }
    if (l.has("ribs")) {
        for (float y = 15; y < 24; y += 2.0f) {
            c.b.rect(10, y, 22, y + 1, c.dark);
        }
    }
    // the striking arm swings up and forward
    const float ax = 24 + c.lunge;
    // At swing 1 the arm's corner goes from (24, 13) to (26, 10). Fist, halberd and mouth point
    // are placed from ax and ay, so they follow without offsets of their own.
    const float ay = 13 - c.pose.swing * 3.0f;
    c.b.rect(ax, ay, ax + 4, ay + 11, l.c1);
    c.b.rect(ax, ay + 9, ax + 4.5f, ay + 12, l.c2);
    if (l.has("halberd")) {
        if (const PartGrid* g = c.parts.find(PartGrid::PROP, "halberd")) {
            // The clamp holds the halberd at 20 degrees during the wind-up, even though the arm
            // itself is lowered; a full swing turns it to 80.
            c.b.stamp(*g, ax + 2, ay + 10, 20.0f + 60.0f * std::max(c.pose.swing, 0.0f), l);
        }
    }
    c.mouth_x = ax + 5;
    c.mouth_y = ay + 10;
}

void chest(Context& c) {
    const ClassLook& l = c.look;
    // A forward swing decides the opening, and otherwise the wing phase lifts the lid by 1. At
    // swing 1 the lid's lower edge goes from 18.5 to 14.5, and the strip in the third colour grows
    // with it to fill the gap down to 19.5.
    const float open = c.pose.swing > 0 ? 4.0f * c.pose.swing : (c.pose.wing > 0 ? 1.0f : 0.0f);
    c.b.rect(7, 20, 25, 31, l.c1);
    c.b.rect(11, 20, 13, 31, l.c2);
    c.b.rect(19, 20, 21, 31, l.c2);
    c.b.rect(8, 18.5f, 24, 20, c.dark);
    for (float x = 9; x < 24; x += 3.0f) {
        c.b.triangle(x, 20, x + 1, 22, x + 2, 20, c.white);
    }
    c.b.rect(7, 13 - open, 25 + c.lunge, 18.5f - open, l.c1);
    c.b.rect(7, 17 - open, 25 + c.lunge, 18.5f - open, l.c2);
    c.b.rect(10, 18.5f - open, 24, 19.5f, l.c3);
    c.b.dot(18, 15 - open, l.c3);
    c.b.dot(21, 15 - open, l.c3);
    c.mouth_x = 26;
    c.mouth_y = 19;
}

void demon(Context& c) {
    const ClassLook& l = c.look;
    if (l.has("wings")) {
        const float tip = 3.0f - c.flap * 3.0f;
        c.b.triangle(13, 14, 2, tip, 8, 24, l.c2);
        c.b.triangle(15, 14, 7, tip + 1, 12, 22, l.c2);
    }
    if (l.has("tail")) {
        c.b.line(12, 24, 5, 27, 1.2f, l.c1);
        c.b.triangle(3, 26, 6, 25, 5, 29, l.c3);
    }
    // Knees and feet of one leg share the same shift, so the leg moves as a unit, and the other
    // leg goes the opposite way.
    const float s = static_cast<float>(c.pose.step);
    c.b.line(14, 23, 12 - s, 27, 2.0f, l.c2);
    c.b.line(12 - s, 27, 14 - s, 31, 2.0f, l.c2);
    c.b.line(18, 23, 19 + s, 27, 2.0f, l.c2);
    c.b.line(19 + s, 27, 17 + s, 31, 2.0f, l.c2);
    c.b.ellipse(16, 19, 5.5f, 6, l.c1);
    c.b.rect(13, 21, 19, 22, l.c2);
    flames(c, 11, 21, 14);
    c.b.ellipse(17, 10, 4, 4, l.c1);
    if (l.has("horns")) {
        c.b.triangle(14, 8, 12, 2, 16, 7, l.c3);
        c.b.triangle(18, 7, 21, 2, 20, 8, l.c3);
    }
    c.b.dot(18, 9, l.c3);
    c.b.dot(20, 9, l.c3);
    c.b.rect(18, 12, 21, 12.8f, c.dark);
    // The hand carries both claws and the mouth point. At swing 1 it goes from (24, 18) to (26,
    // 15), which puts the mouth at (29, 15).
    const float hx = 24 + c.lunge;
    const float hy = 18 - c.pose.swing * 3.0f;
    c.b.line(12, 15, 9, 22, 2.0f, l.c1);
    c.b.line(20, 15, hx, hy, 2.0f, l.c1);
    c.b.line(hx, hy, hx + 2, hy - 1, 1.0f, l.c3);
    c.b.line(hx, hy, hx + 2, hy + 1, 1.0f, l.c3);
    c.mouth_x = hx + 3;
    c.mouth_y = hy;
    crown(c, 11, 0);
}

} // namespace

// Both brushes get the same size and offset, so effects land where the body routine's coordinates
// say. The look must be resolved, since its palette pointer is used unchecked. The context halves
// the reach of a wind-up against a blow: swing 1 gives lunge 2, swing -1 gives -1.
void CreaturePainter::paint(const ClassLook& look, const Pose& pose, const PartLibrary& parts,
                            FigureLayers& layers) {
    const std::string& body = look.body;
    const bool floating = body == "bat" || body == "bird" || body == "harpy" || body == "ghost" ||
                          body == "wisp" || body == "pixie" || body == "wraith" || body == "storm";
    // Bodies in the list above rise by 1 while the wing phase is positive; negative is up. Others
    // keep their height, so their feet stay on the ground.
    const float hover = floating ? -static_cast<float>(pose.wing > 0 ? 1 : 0) : 0.0f;
    TemplateBrush brush(layers.body, look.size, pose.dx, pose.dy + hover);
    TemplateBrush fx(layers.fx, look.size, pose.dx, pose.dy + hover);
    Context c{look,
              pose,
              parts,
              brush,
              fx,
              static_cast<uint8_t>(look.palette->index_of('K')),
              static_cast<uint8_t>(look.palette->index_of('w')),
              pose.swing > 0.0f ? 2.0f * pose.swing : pose.swing,
              static_cast<float>(pose.wing) * 2.0f};
    // These names must match the ones ClassLook::resolve accepts. A name without a branch,
    // "humanoid" included, falls through to the demon at the end.
    if (body == "quad") {
        quad(c);
    } else if (body == "spider") {
        spider(c);
    } else if (body == "scorpion") {
        scorpion(c);
    } else if (body == "beetle") {
        beetle(c);
    } else if (body == "ant") {
        ant(c);
    } else if (body == "bat") {
        bat(c);
    } else if (body == "bird" || body == "harpy") {
        bird(c, body == "harpy");
    } else if (body == "slime") {
        slime(c);
    } else if (body == "worm") {
        worm(c);
    } else if (body == "worm_mass") {
        worm_mass(c);
    } else if (body == "mushroom") {
        mushroom(c);
    } else if (body == "bush") {
        bush(c);
    } else if (body == "treant") {
        treant(c);
    } else if (body == "ghost") {
        ghost(c);
    } else if (body == "wisp") {
        wisp(c);
    } else if (body == "pixie") {
        pixie(c);
    } else if (body == "wraith") {
        wraith(c);
    } else if (body == "snake") {
        snake(c);
    } else if (body == "lizard" || body == "drake") {
        lizard(c, body == "drake");
    } else if (body == "flame") {
        flame(c);
    } else if (body == "crystal") {
        crystal(c);
    } else if (body == "storm") {
        storm(c);
    } else if (body == "golem") {
        golem(c);
    } else if (body == "chest") {
        chest(c);
    } else {
        demon(c);
    }
    // Must come after the body routine, which has just set the mouth point for this pose; earlier
    // the burst would appear at the default (28, 20).
    if (pose.impact) {
        EffectPainter::burst(fx, c.mouth_x + 1.0f, c.mouth_y, 2.0f, look.c3);
    }
    EffectPainter::aura(fx, pose.aura, 16.0f, 18.0f, look.c3);
}

} // namespace art
