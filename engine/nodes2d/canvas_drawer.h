#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/text_cache.h"
#include "engine/render/texture.h"

namespace engine {

class CanvasBatcher;

// The immediate drawing calls a CanvasItem makes in its `_draw`. Coordinates are the item's own local
// coordinates; colours are multiplied by the item's modulate (inherited modulate times
// self_modulate) when drawn. The calls are recorded, and the recording is replayed every frame at
// the item's current canvas transform until the item asks for a redraw (queue_redraw), so an
// unchanged item does not run `_draw` again.
//
// Under a rotated or scaled transform: lines, rectangles, circles and polygons are transformed point
// by point (a rotated rectangle becomes a polygon); line widths scale with the transform; textures
// are drawn as rotated quads; text keeps its size and is placed at its transformed top-left corner.
class CanvasDrawer {
public:
    enum class Op : uint8_t {
        LINE,
        RECT,
        CIRCLE,
        POLYLINE,
        POLYGON,
        TEXTURE,
        STRING,
        SET_TRANSFORM,
        PUSH_CLIP,
        POP_CLIP,
    };

    // One recorded call. Points live in the drawer's shared point pool (first_point, point_count).
    struct Command {
        Op op = Op::LINE;
        bool filled = true;  // RECT, CIRCLE
        bool closed = false; // POLYLINE
        bool flip_h = false; // TEXTURE
        bool flip_v = false;
        float width = 1.0f;     // LINE, RECT (outline), CIRCLE (outline), POLYLINE
        float radius = 0.0f;    // CIRCLE
        Vector2 a;              // LINE from, CIRCLE centre, STRING top-left
        Vector2 b;              // LINE to
        Rect2 rect;             // RECT, TEXTURE destination, PUSH_CLIP
        Rect2 src;              // TEXTURE source in the texture's own pixels (empty = whole)
        Color color;            // fill / line colour, TEXTURE modulate
        Transform2D transform;  // SET_TRANSFORM
        Material material;      // TEXTURE
        Ref<Texture> texture;   // TEXTURE
        Ref<Font> font;         // STRING
        TextCache::Params text; // STRING (its colour is multiplied by the modulate)
        uint32_t first_point = 0;
        uint32_t point_count = 0;
        uint32_t string_index = 0; // STRING: index into the string pool
    };

    CanvasDrawer() = default;

    // ---- drawing calls (local coordinates)
    void draw_line(const Vector2& from, const Vector2& to, const Color& color, float width = 1.0f);
    void draw_rect(const Rect2& rect, const Color& color, bool filled = true, float width = 1.0f);
    void draw_circle(const Vector2& center, float radius, const Color& color, bool filled = true,
                     float width = 1.0f);
    void draw_polyline(std::span<const Vector2> points, const Color& color, float width = 1.0f,
                       bool closed = false);
    // A filled simple polygon (at least three points).
    void draw_polygon(std::span<const Vector2> points, const Color& color);
    // The whole texture with its top-left corner at position.
    void draw_texture(const Ref<Texture>& texture, const Vector2& position,
                      const Color& modulate = Color::white());
    // The whole texture stretched over rect.
    void draw_texture_rect(const Ref<Texture>& texture, const Rect2& rect,
                           const Color& modulate = Color::white(), bool flip_h = false, bool flip_v = false);
    // The src rectangle of the texture (its own pixels) stretched over rect, with a material mode.
    void draw_texture_rect_region(const Ref<Texture>& texture, const Rect2& rect, const Rect2& src,
                                  const Color& modulate = Color::white(), bool flip_h = false,
                                  bool flip_v = false, const Material& material = Material());
    // Text with its top-left corner at position (the font's ascent below it), through the render
    // server's text cache.
    void draw_string(const Ref<Font>& font, const Vector2& position, std::string_view text,
                     const TextCache::Params& params = TextCache::Params());
    // A transform applied to the calls that follow (on top of the item's own), until the next one.
    void draw_set_transform(const Vector2& position, float rotation = 0.0f,
                            const Vector2& scale = Vector2(1, 1));
    void draw_set_transform_matrix(const Transform2D& transform);
    // Clips the calls that follow to a local rectangle (its bounding box on the canvas when rotated),
    // nested with any clip already active, until the matching pop.
    void push_clip_rect(const Rect2& rect);
    void pop_clip_rect();

    // The part of the canvas the item is drawn on, in the item's local coordinates (bounding box).
    // Items that draw a lot (tile layers) use it to skip what is off-screen.
    const Rect2& get_visible_rect() const { return visible_rect_; }

    // ---- recording
    bool is_empty() const { return commands_.empty(); }
    size_t get_command_count() const { return commands_.size(); }
    const std::vector<Command>& get_commands() const { return commands_; }
    std::span<const Vector2> get_points(const Command& command) const {
        return std::span<const Vector2>(points_).subspan(command.first_point, command.point_count);
    }
    const std::string& get_string(const Command& command) const { return strings_[command.string_index]; }
    void clear();
    void set_visible_rect(const Rect2& rect) { visible_rect_ = rect; }

    // Replays the recording through the batcher at the given canvas transform, colours multiplied
    // by modulate. Clip pushes left open by the item are closed at the end.
    void replay(CanvasBatcher& out, const Transform2D& transform, const Color& modulate) const;

private:
    Command& add(Op op);
    uint32_t add_points(std::span<const Vector2> points);

    std::vector<Command> commands_;
    std::vector<Vector2> points_;
    std::vector<std::string> strings_;
    Rect2 visible_rect_;
};

} // namespace engine
