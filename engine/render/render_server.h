#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/core/rect2.h"
#include "engine/core/vector2i.h"
#include "engine/render/canvas_blit.h"
#include "engine/render/canvas_viewport.h"
#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/text_cache.h"
#include "engine/render/texture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Color;

namespace engine {

// Options of RenderServer::init.
struct RenderOptions {
    static constexpr int RENDER_DEFAULT_WINDOW_WIDTH = 960;
    static constexpr int RENDER_DEFAULT_WINDOW_HEIGHT = 540;

    // Off-screen: draw into a software surface of window_width x window_height, no window. Forced
    // on when SDL's video driver is "dummy" or "offscreen".
    bool headless = false;
    int window_width = RENDER_DEFAULT_WINDOW_WIDTH;
    int window_height = RENDER_DEFAULT_WINDOW_HEIGHT;
    std::string title = "Rowguard";
    bool vsync = true;
    bool resizable = true;

    // Off-screen output exactly the size of the canvas (scale 1): tests, benchmarks, screenshots.
    static RenderOptions offscreen_canvas() {
        RenderOptions o;
        o.headless = true;
        o.window_width = 480;
        o.window_height = 270;
        return o;
    }
};

// Draws the game's frames with SDL. Everything is drawn on a logical canvas of 480 x 270 pixels
// (a render target), which end_frame() scales by whole numbers, nearest filtering, onto the output:
// a window (SDL renderer on the window) or an off-screen software surface, with the same code.
//
// Draw calls between begin_frame() and end_frame() are queued as commands carrying the current
// canvas layer, z index and clip rectangle; end_frame() sorts them stably by (layer, z), so within
// one (layer, z) they keep the order they were made in, and submits them. One server at a time.
class RenderServer {
public:
    static constexpr int CANVAS_WIDTH = 480;
    static constexpr int CANVAS_HEIGHT = 270;
    static constexpr int CIRCLE_SEGMENTS = 32;
    static_assert(CANVAS_WIDTH == 480 && CANVAS_HEIGHT == 270, "RenderOptions::offscreen_canvas() matches");

    struct FrameStats {
        int64_t commands = 0;       // commands submitted in the last frame
        int64_t sdl_draw_calls = 0; // SDL draw calls made for them (copies, fills, geometry)
        int64_t geometry_calls = 0; // of which SDL_RenderGeometry
        int64_t texture_copies = 0; // of which SDL_RenderCopyExF
        // The window already showed exactly this frame, so nothing was drawn or presented.
        bool unchanged = false;
    };

    RenderServer();
    ~RenderServer();
    RenderServer(const RenderServer&) = delete;
    RenderServer& operator=(const RenderServer&) = delete;

    // The server that is initialised now, or null.
    static RenderServer* get_singleton();

    // Opens the output. Errors: ERR_ALREADY_IN_USE when another server is live, ERR_CANT_CREATE when
    // SDL fails (with the SDL message in an error). Video is initialised here when needed.
    Error init(const RenderOptions& options = RenderOptions());
    void shutdown();
    bool is_initialized() const { return renderer_ != nullptr; }
    bool is_headless() const { return headless_; }
    SDL_Window* get_window() const { return window_; }
    SDL_Renderer* get_sdl_renderer() const { return renderer_; }
    // Changes with every renderer made, so textures know when their GPU copy is stale.
    uint64_t get_generation() const { return generation_; }

    Vector2i get_canvas_size() const { return {CANVAS_WIDTH, CANVAS_HEIGHT}; }
    Vector2i get_output_size() const;
    CanvasViewport get_viewport() const;
    // A mouse position in window pixels -> canvas coordinates.
    Vector2 output_to_canvas(const Vector2& p) const { return get_viewport().output_to_canvas(p); }
    // Off-screen only: a new surface size (like resizing a window).
    Error resize_output(int width, int height);

    void set_clear_color(const Color& color) { clear_color_ = color; }
    const Color& get_clear_color() const { return clear_color_; }

    // ---- frame
    void begin_frame();
    // Sorts and submits the queued commands, scales the canvas to the output and presents. A window
    // that already shows exactly the queued frame (the same commands, textures unchanged, the same
    // output size) is left as it is: an idle screen costs no drawing.
    void end_frame();
    // The window's contents must be drawn again at the next frame (it was exposed or resized).
    void invalidate_output() { output_stale_ = true; }
    size_t get_queued_command_count() const;
    const FrameStats& get_stats() const { return stats_; }

    // ---- state that every following draw command takes
    void set_layer(int layer) { layer_ = layer; }
    void set_z_index(int z) { z_ = z; }
    int get_layer() const { return layer_; }
    int get_z_index() const { return z_; }
    // Clip rectangles nest: each push is intersected with the current one.
    void push_clip_rect(const Rect2& rect);
    void pop_clip_rect();

    // ---- drawing (canvas coordinates)
    // src in the texture's own pixels (an empty src means the whole texture); rotation in radians
    // about dst's centre.
    void draw_texture_rect(const Ref<Texture>& texture, const Rect2& src, const Rect2& dst,
                           const Color& modulate = Color::white(), bool flip_h = false, bool flip_v = false,
                           float rotation = 0.0f, const Material& material = Material());
    void draw_texture(const Ref<Texture>& texture, const Vector2& position,
                      const Color& modulate = Color::white());
    void draw_rect(const Rect2& rect, const Color& color, bool filled = true, float width = 1.0f);
    void draw_line(const Vector2& from, const Vector2& to, const Color& color, float width = 1.0f);
    void draw_polyline(std::span<const Vector2> points, const Color& color, float width = 1.0f,
                       bool closed = false);
    // A filled simple polygon (convex or concave, either winding), triangulated by ear clipping.
    void draw_polygon(std::span<const Vector2> points, const Color& color);
    void draw_circle(const Vector2& center, float radius, const Color& color, bool filled = true,
                     float width = 1.0f);
    // Text with its top-left corner at position, through the text cache (unchanged text is not
    // rendered again), drawn with its alpha times `alpha`: a text fading out is the same cached
    // picture drawn fainter, not a new picture each frame. Returns the laid-out size.
    Vector2 draw_string(const Ref<Font>& font, const Vector2& position, std::string_view text,
                        const TextCache::Params& params = TextCache::Params(), float alpha = 1.0f);
    // Coloured (texture null) or textured triangles; uv are normalised coordinates of the texture's
    // base. Used by SpriteBatch.
    void draw_geometry(const Ref<Texture>& texture, std::span<const SpriteBatch::Vertex> vertices,
                       std::span<const int> indices);

    TextCache& get_text_cache() { return text_cache_; }

    // ---- capture
    // The last finished frame's canvas (480 x 270 RGBA8). Empty with an error when not initialised.
    Image capture_frame();
    Error save_screenshot(std::string_view path);

private:
    struct Command;
    // The box a command can touch on the canvas; false when it draws nothing.
    static bool command_bounds(const Command& c, Rect2& out);
    void queue(Command&& command);
    // An opaque, upright, unmirrored, unfaded, unclipped picture over the whole canvas.
    bool covers_canvas(const Command& command);
    void submit(const Command& command);
    void submit_texture(const Command& command);
    // A fill written straight into the off-screen canvas.
    void fill_canvas(const Command& command);
    // The pixels of the off-screen canvas a command may touch, [x0, x1) x [y0, y1): the canvas, cut
    // to the command's clip as SDL cuts it.
    static void canvas_clip(const Command& command, int& x0, int& y0, int& x1, int& y1);
    // The off-screen canvas as the command may draw on it, once SDL has drawn what it still holds.
    canvas_blit::Canvas canvas_for(const Command& command);
    // A picture copied straight onto the off-screen canvas, as SDL's software renderer would copy it
    // (flip and blend are SDL's values); false, with nothing drawn, when the copy is left to SDL.
    bool copy_on_canvas(const Command& command, const canvas_blit::Picture& picture, const SDL_Rect& part,
                        const SDL_FRect& dst, double angle, int flip, const SDL_Color& mod, int blend);
    void destroy_output();
    // An off-screen output of a size, the canvas surface and the software renderer that draws on it;
    // false (and nothing made) when one cannot be made.
    static bool make_offscreen(int width, int height, SDL_Surface*& output, SDL_Surface*& canvas,
                               SDL_Renderer*& renderer);
    Error create_canvas();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // off-screen output
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* canvas_ = nullptr;         // the canvas as a render target (on a window)
    SDL_Surface* canvas_surface_ = nullptr; // the canvas off screen, the renderer's own target
    bool headless_ = false;
    bool owns_video_ = false;
    uint64_t generation_ = 0;
    Color clear_color_ = Color::black();

    int layer_ = 0;
    int z_ = 0;
    std::vector<Rect2> clip_stack_;
    std::vector<Command> commands_;
    // The commands of the frame the window shows, and whether the window must be drawn again anyway
    // (it was exposed, resized or is new).
    std::vector<Command> shown_;
    bool output_stale_ = true;
    Vector2i shown_output_size_;
    std::vector<uint32_t> command_order_;
    std::vector<uint64_t> sort_keys_; // (layer, z, index) packed, sorted into command_order_
    FrameStats stats_;
    TextCache text_cache_;
};

} // namespace engine
