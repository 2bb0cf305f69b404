/*
 * Pins down the results of the math helpers, vectors, rectangles, colors and transforms, and the
 * numbers and names of error codes. Inputs are small enough to work out by hand, and many sit on
 * an edge: zero steps, zero lengths, touching borders, malformed hex text. Results that pass
 * through rounding are compared approximately, the others exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/core/math.h"

using namespace engine;

TEST(Math, Helpers) {
    EXPECT_FLOAT_EQ(clampf(5, 0, 1), 1);
    EXPECT_EQ(clampi(-5, 0, 10), 0);
    EXPECT_FLOAT_EQ(lerpf(0, 10, 0.25f), 2.5f);
    EXPECT_DOUBLE_EQ(move_toward(0, 10, 3), 3);
    // The step stops at the target: 9 + 3 would pass 10.
    EXPECT_DOUBLE_EQ(move_toward(9, 10, 3), 10);
    EXPECT_DOUBLE_EQ(move_toward(0, -10, 3), -3);
    // The result takes the sign of the divisor: the plain remainder is -1, and -1 + 3 = 2.
    EXPECT_DOUBLE_EQ(fposmod(-1, 3), 2);
    EXPECT_DOUBLE_EQ(fposmod(4, 3), 1);
    EXPECT_EQ(posmod(-1, 3), 2);
    EXPECT_EQ(posmod(5, 0), 0);
    // The quotient, 2^63, does not fit in int64_t, so a plain % would be undefined behavior here;
    // the zero divisor above likewise.
    EXPECT_EQ(posmod(INT64_MIN, -1), 0);
    EXPECT_DOUBLE_EQ(snapped(7.4, 5), 5);
    // 7.5 / 5 = 1.5 rounds up to 2 steps, while 7.4 / 5 = 1.48 gives 1. A step of 0 leaves the
    // value as it is.
    EXPECT_DOUBLE_EQ(snapped(7.5, 5), 10);
    EXPECT_DOUBLE_EQ(snapped(3.3, 0), 3.3);
    EXPECT_NEAR(deg_to_rad(180), PI, 1e-12);
    EXPECT_NEAR(rad_to_deg(PI / 2), 90, 1e-12);
    EXPECT_TRUE(is_equal_approx(1.0, 1.0 + 1e-9));
    EXPECT_FALSE(is_equal_approx(1.0, 1.01));
    EXPECT_DOUBLE_EQ(inverse_lerp(2, 4, 3), 0.5);
    // Equal ends leave no range to divide by, so the answer is 0 instead of a NaN or infinity.
    EXPECT_DOUBLE_EQ(inverse_lerp(2, 2, 3), 0);
}

TEST(Math, Vectors) {
    Vector2 v(3, 4);
    EXPECT_FLOAT_EQ(v.length(), 5);
    EXPECT_TRUE(v.normalized().is_equal_approx(Vector2(0.6f, 0.8f)));
    // A zero vector has no direction and stays zero, with no division by its length.
    EXPECT_EQ(Vector2().normalized(), Vector2());
    EXPECT_FLOAT_EQ(Vector2(1, 0).dot(Vector2(0, 1)), 0);
    EXPECT_TRUE(Vector2(1, 0).rotated(float(PI / 2)).is_equal_approx(Vector2(0, 1)));
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(10, 0), 3), Vector2(3, 0));
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(1, 0), 3), Vector2(1, 0));
    EXPECT_EQ(Vector2i(1, 2) + Vector2i(3, 4), Vector2i(4, 6));
    // Conversion cuts toward zero: -1.7 becomes -1, where rounding down would give -2.
    EXPECT_EQ(Vector2i(Vector2(-1.7f, 2.7f)), Vector2i(-1, 2));
}

TEST(Math, Rects) {
    Rect2 r(0, 0, 10, 10);
    EXPECT_TRUE(r.has_point(Vector2(0, 0)));
    EXPECT_FALSE(r.has_point(Vector2(10, 5))); // the end edge is outside
    EXPECT_TRUE(r.intersects(Rect2(5, 5, 10, 10)));
    // Rectangles that share only an edge do not intersect, in keeping with the excluded end edge.
    EXPECT_FALSE(r.intersects(Rect2(10, 0, 5, 5)));
    EXPECT_EQ(r.intersection(Rect2(5, 5, 10, 10)), Rect2(5, 5, 5, 5));
    EXPECT_EQ(r.merge(Rect2(20, 20, 1, 1)), Rect2(0, 0, 21, 21));
    EXPECT_EQ(r.grow(1), Rect2(-1, -1, 12, 12));
    // A negative size is turned around by moving the position: 10 - 5 = 5 on both axes.
    EXPECT_EQ(Rect2(10, 10, -5, -5).abs(), Rect2(5, 5, 5, 5));
    EXPECT_TRUE(Rect2i(0, 0, 4, 4).encloses(Rect2i(1, 1, 2, 2)));
}

TEST(Math, ColorsFromHex) {
    EXPECT_EQ(Color::from_hex("#ff8000"), Color::from_rgba8(255, 128, 0));
    EXPECT_EQ(Color::from_hex("ff800080"), Color::from_rgba8(255, 128, 0, 128));
    EXPECT_EQ(Color::from_hex("#f00"), Color(1, 0, 0, 1));
    // Each short digit is doubled, so the alpha digit 8 becomes 0x88.
    EXPECT_EQ(Color::from_hex("#f008"), Color::from_rgba8(255, 0, 0, 0x88));
    EXPECT_TRUE(Color::parse_hex("#ff80").has_value()); // four digits: #rgba
    EXPECT_TRUE(Color::parse_hex("bad").has_value());   // three hex digits
    EXPECT_FALSE(Color::parse_hex("#gg0000").has_value());
    EXPECT_FALSE(Color::parse_hex("#12345").has_value());
    EXPECT_FALSE(Color::parse_hex("").has_value());
    EXPECT_EQ(Color::from_hex("bzd", Color::white()), Color::white());
    EXPECT_EQ(Color::from_rgba8(255, 128, 0, 64).to_html(), "ff800040");
    // Channels are clamped before they are written: 2 gives ff, -1 gives 00, and 0.5 * 255 = 127.5
    // rounds to 128, which is 80.
    EXPECT_EQ(Color(2, -1, 0.5f).to_html(false), "ff0080");
    EXPECT_EQ(Color(0, 0, 0, 1).lerp(Color(1, 1, 1, 1), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST(Math, Transforms) {
    Transform2D t(float(PI / 2), Vector2(2, 2), Vector2(10, 0));
    // Scale comes first, then rotation, then translation: (1, 0) becomes (2, 0), then (0, 2), then
    // (10, 2).
    EXPECT_TRUE(t.xform(Vector2(1, 0)).is_equal_approx(Vector2(10, 2)));
    EXPECT_TRUE(t.affine_inverse().xform(t.xform(Vector2(3, 4))).is_equal_approx(Vector2(3, 4)));
    EXPECT_TRUE(t.xform_inv(t.xform(Vector2(-1, 5))).is_equal_approx(Vector2(-1, 5)));
    EXPECT_NEAR(t.get_rotation(), PI / 2, 1e-6);
    EXPECT_TRUE(t.get_scale().is_equal_approx(Vector2(2, 2)));
    Transform2D rot(0.5f, Vector2(3, 4));
    EXPECT_TRUE((rot * rot.inverse()).is_equal_approx(Transform2D()));
    Transform2D parent = Transform2D::from_translation(Vector2(5, 5));
    Transform2D child = Transform2D::from_translation(Vector2(1, 0));
    EXPECT_EQ((parent * child).xform(Vector2()), Vector2(6, 5));
    Transform2D singular(Vector2(0, 0), Vector2(0, 0), Vector2(1, 1));
    // Both axes are zero, so the determinant is 0 and no inverse exists; the identity is returned.
    EXPECT_EQ(singular.affine_inverse(), Transform2D());
}

TEST(Error, NamesAndFixedNumbers) {
    EXPECT_EQ(int(OK), 0);
    EXPECT_EQ(int(ERR_FILE_NOT_FOUND), 7);
    EXPECT_EQ(int(ERR_INVALID_PARAMETER), 31);
    EXPECT_STREQ(error_name(OK), "OK");
    EXPECT_STREQ(error_name(ERR_FILE_CORRUPT), "ERR_FILE_CORRUPT");
    EXPECT_STREQ(error_name(ERR_PRINTER_ON_FIRE), "ERR_PRINTER_ON_FIRE");
    // Values beyond either end of the codes get the fallback name, so a lookup has to check
    // negative values too.
    EXPECT_STREQ(error_name(static_cast<Error>(999)), "ERR_UNKNOWN");
    EXPECT_STREQ(error_name(static_cast<Error>(-1)), "ERR_UNKNOWN");
}
