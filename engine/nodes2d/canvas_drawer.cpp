/*
 * Records an item's drawing calls as a flat command list and replays them under a canvas transform
 * and modulate colour. Points and strings sit in shared pools that commands refer to by index, so
 * a recording can be replayed repeatedly until clear empties all three together. During replay,
 * transform commands change a running transform that affects only what follows. Textures go to the
 * batcher as quads, while other shapes go straight to the server after a flush, which keeps the
 * recorded order.
 */
#include "engine/nodes2d/canvas_drawer.h"

#include <cmath>
#include <numbers>

#include "engine/nodes2d/canvas_batcher.h"
#include "engine/render/render_server.h"

namespace engine {

namespace {

// How a transform maps a local rectangle: axis-aligned (no rotation) or not, the scale along its
// axes and its rotation.
struct Decomposed {
    bool axis_aligned = true;
    float rotation = 0.0f;
    float sx = 1.0f; // always positive
    float sy = 1.0f; // negative when the transform mirrors
};

Decomposed decompose(const Transform2D& t) {
    Decomposed d;
    // A turn too small to move any corner by a millionth of the box's size (what the product of a
    // transform and its own inverse leaves over) counts as none.
    const float tolerance = 1e-6f * (std::abs(t.x.x) + std::abs(t.y.y));
    d.axis_aligned = std::abs(t.x.y) <= tolerance && std::abs(t.y.x) <= tolerance;
    d.sx = t.x.length();
    d.rotation = std::atan2(t.x.y, t.x.x);
    // The determinant carries the mirror sign. Axes (-2, 0) and (0, 3) give sx = 2, a half turn
    // and sy = -6 / 2 = -3: a horizontal mirror expressed as a half turn plus a vertical flip. A
    // zero-length x axis yields 0 instead of a division by zero.
    d.sy = d.sx > 0.0f ? t.determinant() / d.sx : 0.0f;
    return d;
}

// The geometric mean of the two scales: under a scale of (4, 1) a line of width 1 is drawn 2 wide,
// whatever its direction.
float width_scale(const Transform2D& t) {
    return std::sqrt(std::abs(t.determinant()));
}

// A turn of a box that moves none of its corners by half a pixel or more cannot be seen on the canvas:
// the box is drawn upright at the same centre. A turn near a half turn counts as that half turn (both
// flips) plus what is left. The residual turn, and whether the half turn was taken out, go to
// `residual` and `half_turn`.
bool turn_is_invisible(const Vector2& size, float rotation, float& residual, bool& half_turn) {
    constexpr float PI = std::numbers::pi_v<float>;
    residual = rotation;
    half_turn = false;
    // The angle comes from atan2 and lies within -PI..PI, so one correction brings it within a
    // quarter turn of zero. For example, 3.1 becomes about -0.04 with half_turn set.
    if (residual > PI / 2.0f) {
        residual -= PI;
        half_turn = true;
    } else if (residual < -PI / 2.0f) {
        residual += PI;
        half_turn = true;
    }
    // A corner travels at most half the diagonal times the angle. A 30 x 40 box has a half
    // diagonal of 25, so 0.01 rad moves it 0.25 pixels and is dropped, while 0.03 rad moves it
    // 0.75 and is kept.
    return 0.5f * size.length() * std::abs(residual) < 0.5f;
}

// True when both axes have equal length and are perpendicular, which means a circle stays a
// circle. The tolerance is relative to the longer axis, so the overall scale does not matter, and
// mirrored transforms pass as well.
bool uniform(const Transform2D& t) {
    const float a = t.x.length_squared(), b = t.y.length_squared();
    return std::abs(a - b) <= 1e-4f * std::max(a, b) && std::abs(t.x.dot(t.y)) <= 1e-4f * std::max(a, b);
}

// A texture command under a transform: an upright quad (mirrored as the transform mirrors) when the
// axes stay or the turn left after taking out a half turn is too small to see, else a turned quad.
void replay_texture(CanvasBatcher& out, const CanvasDrawer::Command& c, const Transform2D& t,
                    const Decomposed& d, const Color& color) {
    bool flip_h = c.flip_h, flip_v = c.flip_v;
    if (d.axis_aligned) {
        // Signs are read from the axes themselves here, not from d. Each negative one toggles the
        // recorded flip, so a flipped texture under a mirror shows unflipped.
        if (t.x.x < 0.0f) flip_h = !flip_h;
        if (t.y.y < 0.0f) flip_v = !flip_v;
        out.texture_quad(c.texture, c.src, t.xform(c.rect), color, flip_h, flip_v, 0.0f, c.material);
        return;
    }
    // The size below uses the absolute value of sy, so the mirror has to be passed on as a flip.
    if (d.sy < 0.0f) flip_v = !flip_v;
    const Vector2 size(c.rect.size.x * d.sx, c.rect.size.y * std::abs(d.sy));
    // The quad turns about its centre, so the centre is the point that must be mapped exactly; the
    // rectangle is rebuilt around it.
    const Vector2 center = t.xform(c.rect.get_center());
    float rotation = d.rotation;
    bool half_turn = false;
    if (turn_is_invisible(size, d.rotation, rotation, half_turn)) {
        rotation = 0.0f;
        if (half_turn) {
            flip_h = !flip_h;
            flip_v = !flip_v;
        }
    } else {
        // The call above overwrote rotation with the residual, which may lack a half turn. No
        // flips make up for it in this branch, so the full angle is restored.
        rotation = d.rotation;
    }
    out.texture_quad(c.texture, c.src, Rect2(center - size * 0.5f, size), color, flip_h, flip_v, rotation,
                     c.material);
}

} // namespace

// The returned reference is valid only until the next add, since the vector may reallocate.
CanvasDrawer::Command& CanvasDrawer::add(Op op) {
    Command& c = commands_.emplace_back();
    c.op = op;
    return c;
}

// Returns an index instead of a pointer, because the pool may move as it grows.
uint32_t CanvasDrawer::add_points(std::span<const Vector2> points) {
    const uint32_t first = uint32_t(points_.size());
    points_.insert(points_.end(), points.begin(), points.end());
    return first;
}

// The visible rectangle is kept, as it is not part of the recording.
void CanvasDrawer::clear() {
    commands_.clear();
    points_.clear();
    strings_.clear();
}

void CanvasDrawer::draw_line(const Vector2& from, const Vector2& to, const Color& color, float width) {
    Command& c = add(Op::LINE);
    c.a = from;
    c.b = to;
    c.color = color;
    c.width = width;
}

void CanvasDrawer::draw_rect(const Rect2& rect, const Color& color, bool filled, float width) {
    Command& c = add(Op::RECT);
    c.rect = rect;
    c.color = color;
    c.filled = filled;
    c.width = width;
}

void CanvasDrawer::draw_circle(const Vector2& center, float radius, const Color& color, bool filled,
                               float width) {
    Command& c = add(Op::CIRCLE);
    c.a = center;
    c.radius = radius;
    c.color = color;
    c.filled = filled;
    c.width = width;
}

void CanvasDrawer::draw_polyline(std::span<const Vector2> points, const Color& color, float width,
                                 bool closed) {
    // Too few points to form a segment, so nothing is recorded.
    if (points.size() < 2) return;
    const uint32_t first = add_points(points);
    Command& c = add(Op::POLYLINE);
    c.first_point = first;
    c.point_count = uint32_t(points.size());
    c.color = color;
    c.width = width;
    c.closed = closed;
}

void CanvasDrawer::draw_polygon(std::span<const Vector2> points, const Color& color) {
    if (points.size() < 3) return;
    const uint32_t first = add_points(points);
    Command& c = add(Op::POLYGON);
    c.first_point = first;
    c.point_count = uint32_t(points.size());
    c.color = color;
}

void CanvasDrawer::draw_texture(const Ref<Texture>& texture, const Vector2& position, const Color& modulate) {
    // Checked here as well as in the call below, because get_size is needed first.
    if (!texture) return;
    draw_texture_rect_region(texture, Rect2(position, texture->get_size()), Rect2(), modulate);
}

void CanvasDrawer::draw_texture_rect(const Ref<Texture>& texture, const Rect2& rect, const Color& modulate,
                                     bool flip_h, bool flip_v) {
    draw_texture_rect_region(texture, rect, Rect2(), modulate, flip_h, flip_v);
}

void CanvasDrawer::draw_texture_rect_region(const Ref<Texture>& texture, const Rect2& rect, const Rect2& src,
                                            const Color& modulate, bool flip_h, bool flip_v,
                                            const Material& material) {
    if (!texture) return;
    Command& c = add(Op::TEXTURE);
    c.texture = texture;
    c.rect = rect;
    c.src = src;
    c.color = modulate;
    c.flip_h = flip_h;
    c.flip_v = flip_v;
    c.material = material;
}

void CanvasDrawer::draw_string(const Ref<Font>& font, const Vector2& position, std::string_view text,
                               const TextCache::Params& params) {
    if (!font || text.empty()) return;
    const uint32_t index = uint32_t(strings_.size());
    // Copies the characters, so the caller's view need not outlive this call.
    strings_.emplace_back(text);
    Command& c = add(Op::STRING);
    c.font = font;
    c.a = position;
    c.text = params;
    c.string_index = index;
}

void CanvasDrawer::draw_set_transform(const Vector2& position, float rotation, const Vector2& scale) {
    draw_set_transform_matrix(Transform2D(rotation, scale, position));
}

void CanvasDrawer::draw_set_transform_matrix(const Transform2D& transform) {
    add(Op::SET_TRANSFORM).transform = transform;
}

void CanvasDrawer::push_clip_rect(const Rect2& rect) {
    add(Op::PUSH_CLIP).rect = rect;
}

void CanvasDrawer::pop_clip_rect() {
    add(Op::POP_CLIP);
}

// Walks the commands in order with t and its decomposition d as running state, both restarted from
// item_transform on each replay. The recording itself is left unchanged.
void CanvasDrawer::replay(CanvasBatcher& out, const Transform2D& item_transform,
                          const Color& modulate) const {
    Transform2D t = item_transform;
    Decomposed d = decompose(t);
    std::vector<Vector2> scratch;
    // The returned span points into scratch, which is reused to save allocations, so it holds only
    // until the next call.
    auto transformed = [&](std::span<const Vector2> pts) -> std::span<const Vector2> {
        scratch.resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            scratch[i] = t.xform(pts[i]);
        return scratch;
    };
    // Corners run around the edge, not row by row, so the outline does not cross itself.
    auto rect_corners = [](const Rect2& r, Vector2* q) {
        q[0] = r.position;
        q[1] = Vector2(r.get_end().x, r.position.y);
        q[2] = r.get_end();
        q[3] = Vector2(r.position.x, r.get_end().y);
    };
    // Counts the clips this recording has opened, so that a surplus pop cannot remove one set by
    // the caller.
    int open_clips = 0;

    for (const Command& c : commands_) {
        const Color color = c.color * modulate;
        switch (c.op) {
            case Op::LINE:
                // Going through out.server() flushes pending quads, which keeps the line above
                // textures recorded before it.
                out.server().draw_line(t.xform(c.a), t.xform(c.b), color, c.width * width_scale(t));
                break;
            case Op::RECT: {
                if (d.axis_aligned) {
                    const Rect2 r = t.xform(c.rect);
                    out.server().draw_rect(r, color, c.filled, c.width * width_scale(t));
                    break;
                }
                {
                    const Vector2 size(c.rect.size.x * d.sx, c.rect.size.y * std::abs(d.sy));
                    float residual = 0.0f;
                    bool half_turn = false;
                    // half_turn is ignored because a rectangle of one colour looks the same after
                    // a half turn.
                    if (turn_is_invisible(size, d.rotation, residual, half_turn)) {
                        const Vector2 center = t.xform(c.rect.get_center());
                        out.server().draw_rect(Rect2(center - size * 0.5f, size), color, c.filled,
                                               c.width * width_scale(t));
                        break;
                    }
                }
                // Mapping each corner on its own also covers skewed transforms, which a size and
                // an angle cannot describe.
                Vector2 q[4];
                rect_corners(c.rect, q);
                for (Vector2& p : q)
                    p = t.xform(p);
                if (c.filled) {
                    out.server().draw_polygon(q, color);
                } else {
                    out.server().draw_polyline(q, color, c.width * width_scale(t), true);
                }
                break;
            }
            case Op::CIRCLE: {
                if (uniform(t)) {
                    out.server().draw_circle(t.xform(c.a), c.radius * t.x.length(), color, c.filled,
                                             c.width * width_scale(t));
                    break;
                }
                // The transform squashes or skews the circle, so its points are laid out in local
                // space and then mapped: radius 10 under a scale of (2, 1) becomes an ellipse
                // reaching 20 across and 10 down from its centre.
                constexpr int N = RenderServer::CIRCLE_SEGMENTS;
                Vector2 q[N];
                for (int i = 0; i < N; ++i)
                    q[i] =
                        t.xform(c.a + Vector2::from_angle(2.0f * std::numbers::pi_v<float> * float(i) / N) *
                                          c.radius);
                if (c.filled) {
                    out.server().draw_polygon(q, color);
                } else {
                    out.server().draw_polyline(q, color, c.width * width_scale(t), true);
                }
                break;
            }
            case Op::POLYLINE:
                out.server().draw_polyline(transformed(get_points(c)), color, c.width * width_scale(t),
                                           c.closed);
                break;
            case Op::POLYGON:
                out.server().draw_polygon(transformed(get_points(c)), color);
                break;
            case Op::TEXTURE:
                replay_texture(out, c, t, d, color);
                break;
            case Op::STRING: {
                // The colour part of the modulation tints the text's picture; its alpha fades the
                // picture as it is drawn, so a fading text is rendered once.
                const Color tint(modulate.r, modulate.g, modulate.b, 1.0f);
                // Works on a copy, since the recorded colours must stay untinted for a later
                // replay with another modulate.
                TextCache::Params params = c.text;
                params.color = params.color * tint;
                params.outline_color = params.outline_color * tint;
                // Only the position passes through the transform, and it is rounded to whole
                // pixels.
                out.server().draw_string(c.font, t.xform(c.a).round(), get_string(c), params, modulate.a);
                break;
            }
            case Op::SET_TRANSFORM:
                // Starts from item_transform and not from t, so a new transform replaces the
                // previous one instead of stacking on it.
                t = item_transform * c.transform;
                // Must follow every change of t, or later rectangles and textures would use the
                // old rotation and scale.
                d = decompose(t);
                break;
            case Op::PUSH_CLIP:
                // Mapped with the transform in force now; a later SET_TRANSFORM does not move a
                // clip that is already open.
                out.push_clip_rect(t.xform(c.rect));
                ++open_clips;
                break;
            case Op::POP_CLIP:
                if (open_clips > 0) {
                    out.pop_clip_rect();
                    --open_clips;
                }
                break;
        }
    }
    // Closes what the item left open, so its clips do not carry over to whatever is drawn next.
    while (open_clips-- > 0)
        out.pop_clip_rect();
}

} // namespace engine
