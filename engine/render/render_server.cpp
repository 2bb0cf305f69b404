/*
 * Collects draw calls as commands during a frame and draws them, sorted, onto a canvas of fixed
 * size. begin_frame() resets the state, the draw_ methods build a Command and hand it to queue(),
 * which stamps it with the current layer, z and clip and drops what cannot be seen, and
 * end_frame() sorts, submits and presents. With a window, SDL draws to a target texture that is
 * then scaled to the output. Headless, a software renderer and canvas_blit share one surface, and
 * SDL gets what canvas_blit declines. Each new renderer gets a new generation number, by which
 * textures recognise copies made for an earlier one.
 */
#include "engine/render/render_server.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "engine/core/log.h"
#include "engine/render/canvas_blit.h"
#include "engine/render/image_texture.h"

namespace engine {

namespace {

// The running server, set by init() and cleared by shutdown().
RenderServer* g_server = nullptr;
// Counts renderers over the whole process and is raised before use, so the first one is 1 and a
// copy that still has generation 0 matches none.
uint64_t g_generation = 0;

// A channel in [0, 1] to a byte, rounded half away from zero: the float scaled and moved by a half in
// double, where the sum is exact, so it rounds as std::lround does, without the call (the sum is never
// negative, the one case where adding a half and truncating would round wrongly).
uint8_t channel_byte(float v) {
    const float scaled = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    // A NaN passes through std::clamp, fails this comparison and becomes 0 instead of reaching the
    // integer cast. For ordinary input, 0.5 gives 127.5 and so 128.
    return scaled >= 0.0f ? uint8_t(int(double(scaled) + 0.5)) : 0; // NOLINT(bugprone-incorrect-roundings)
}
SDL_Color sdl_color_of(const Color& c) {
    return SDL_Color{channel_byte(c.r), channel_byte(c.g), channel_byte(c.b), channel_byte(c.a)};
}

SDL_Vertex vertex(const Vector2& p, SDL_Color c, const Vector2& uv = Vector2()) {
    return SDL_Vertex{SDL_FPoint{p.x, p.y}, c, SDL_FPoint{uv.x, uv.y}};
}

// Appends a filled quad (corners in order) as two triangles.
void add_quad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, const Vector2 (&p)[4], SDL_Color c) {
    // Indices are relative to the whole list, so many quads can share one command: with 4 vertices
    // already there, the new triangles are 4, 5, 6 and 4, 6, 7.
    int first = int(v.size());
    for (const Vector2& q : p)
        v.push_back(vertex(q, c));
    for (int i : {0, 1, 2, 0, 2, 3})
        idx.push_back(first + i);
}

// Appends a straight segment as a quad reaching half the width to either side, with square ends
// and no joins. From (0, 0) to (10, 0) at width 2 the corners lie at y = 1 and y = -1.
void add_segment(std::vector<SDL_Vertex>& v, std::vector<int>& idx, Vector2 a, Vector2 b, float width,
                 SDL_Color c) {
    Vector2 d = b - a;
    // A segment without length has no direction to take a normal from. The negated test also turns
    // away a NaN width.
    if (d.length_squared() == 0.0f || !(width > 0.0f)) return;
    Vector2 n = d.normalized().orthogonal() * (width * 0.5f);
    const Vector2 quad[4] = {a + n, b + n, b - n, a - n};
    add_quad(v, idx, quad, c);
}

// Twice the signed area of the triangle o, a, b; the sign tells on which side of the line from o
// to a the point b lies, and zero means the three are in line.
float cross(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (a - o).cross(b - o);
}

bool point_in_triangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
    float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    // Outside means that the signs disagree, so this works for either winding. A point on an edge
    // gives a zero and counts as inside, which keeps triangulate() from cutting an ear through it.
    return !(neg && pos);
}

// Ear clipping of a simple polygon; a fan when it finds no ear (self-intersecting input).
std::vector<int> triangulate(std::span<const Vector2> pts) {
    std::vector<int> out;
    const int n = int(pts.size());
    if (n < 3) return out;
    // Twice the signed area of the polygon; its sign is the winding of the input.
    float area = 0.0f;
    for (int i = 0; i < n; ++i)
        area += pts[i].cross(pts[(i + 1) % n]);
    std::vector<int> ring(n);
    // The ring holds indices into pts, reversed when the winding is negative (3, 2, 1, 0 for four
    // points), so a convex corner has a positive cross product below.
    for (int i = 0; i < n; ++i)
        ring[i] = area >= 0.0f ? i : n - 1 - i; // counter-clockwise in math terms
    while (ring.size() > 3) {
        bool clipped = false;
        const int m = int(ring.size());
        // The scan stops after one ear and starts over, because the erase shifts the positions and
        // changes the neighbours that m and i were based on.
        for (int i = 0; i < m && !clipped; ++i) {
            int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            if (cross(pts[ia], pts[ib], pts[ic]) <= 0.0f) continue; // reflex or flat
            bool empty = true;
            for (int k : ring)
                if (k != ia && k != ib && k != ic && point_in_triangle(pts[k], pts[ia], pts[ib], pts[ic])) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + i);
            clipped = true;
        }
        if (!clipped) {
            // The ears already cut stay in the result and the fan covers what is left of the ring.
            // Either way n points give n - 2 triangles, so the outer loop cannot run on forever.
            for (size_t i = 1; i + 1 < ring.size(); ++i)
                out.insert(out.end(), {ring[0], ring[i], ring[i + 1]});
            return out;
        }
    }
    out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

bool env_is_headless_driver() {
    // These SDL drivers show nothing, so init() treats them as a request to run headless.
    const char* drv = SDL_getenv("SDL_VIDEODRIVER");
    return drv && (std::strcmp(drv, "dummy") == 0 || std::strcmp(drv, "offscreen") == 0);
}

} // namespace

// One draw call as recorded. A single struct serves all kinds: TEXTURE uses src, dst, colour,
// flips, rotation and material, FILL_RECT uses dst and colour, and GEOMETRY uses the vertex and
// index lists, with the colour in the vertices and a texture if there is one.
struct RenderServer::Command {
    enum Kind { TEXTURE, FILL_RECT, GEOMETRY };
    Kind kind = FILL_RECT;
    // Layer, z and the clip are filled in by queue(), not by the draw methods.
    int layer = 0;
    int z = 0;
    bool clipped = false;
    Rect2 clip;
    // The reference keeps the texture alive until the frame is drawn. In a window it lives on in
    // shown_ too, so an equal pointer in same_as() cannot be a new texture at a reused address.
    Ref<Texture> texture;
    Rect2 src; // in the base texture's pixels
    Rect2 dst;
    Color color = Color::white(); // modulate, or the fill colour
    bool flip_h = false;
    bool flip_v = false;
    // In radians, about the centre of dst.
    float rotation = 0.0f;
    Material material;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // The version of the base texture's pixels when queued.
    uint64_t texture_version = 0;

    // Whether two commands draw the same thing.
    bool same_as(const Command& o) const {
        // Compares raw bytes, so 0.0 and -0.0 count as different; the cost is one redraw that was
        // not needed. Empty lists skip memcmp, as their data pointer may be null.
        auto same_bytes = [](const auto& a, const auto& b) {
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
        };
        // The version is part of the test because update() changes the pixels behind an unchanged
        // texture pointer.
        return kind == o.kind && layer == o.layer && z == o.z && clipped == o.clipped && clip == o.clip &&
               texture.get() == o.texture.get() && texture_version == o.texture_version && src == o.src &&
               dst == o.dst && color == o.color && flip_h == o.flip_h && flip_v == o.flip_v &&
               rotation == o.rotation && material == o.material && same_bytes(vertices, o.vertices) &&
               same_bytes(indices, o.indices);
    }
};

// Gives the box queue() tests for visibility. Returns false just for geometry without vertices,
// which has no box.
bool RenderServer::command_bounds(const Command& c, Rect2& out) {
    if (c.kind == Command::GEOMETRY) {
        if (c.vertices.empty()) return false;
        float x0 = c.vertices[0].position.x, x1 = x0, y0 = c.vertices[0].position.y, y1 = y0;
        for (const SDL_Vertex& v : c.vertices) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        out = Rect2(x0, y0, x1 - x0, y1 - y0);
        return true;
    }
    // A negative size mirrors the picture but covers the same area, so the box is made positive
    // first.
    out = c.dst.abs();
    if (c.kind == Command::TEXTURE && c.rotation != 0.0f) {
        // Turned about its centre, it stays inside the circle through its corners.
        const Vector2 centre = out.get_center();
        // Half the diagonal: a 30 by 40 picture has a diagonal of 50, so its box becomes 50 by 50
        // around the same centre, whatever the angle.
        const float r = out.size.length() * 0.5f;
        out = Rect2(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    }
    return true;
}

namespace {

// Whether a box reaches into the visible rectangle, with a margin of two pixels. A box with a NaN
// corner counts as visible (SDL decides).
bool reaches(const Rect2& box, const Rect2& visible) {
    // Also makes room for GLOW and OUTLINE, which draw one pixel beyond dst, a reach that
    // command_bounds() does not add.
    constexpr float MARGIN = 2.0f;
    const Vector2 end = box.get_end();
    const Vector2 vend = visible.get_end();
    return !(end.x < visible.position.x - MARGIN || end.y < visible.position.y - MARGIN ||
             box.position.x > vend.x + MARGIN || box.position.y > vend.y + MARGIN);
}

// Trims a scaled, unturned copy to the whole source pixels that land on the canvas, so SDL never
// stretches a picture much larger than the canvas (its software renderer stretches a copy that
// crosses the canvas edge into a scratch surface of the copy's full size first). False when nothing
// of it is on the canvas.
bool trim_to_canvas(SDL_Rect& src, SDL_FRect& dst, bool flip_h, bool flip_v) {
    // Handles one axis. Take 100 source pixels drawn 1000 wide from -255 with a limit of 320: k is
    // 10, first is 25 and last is 58, so 33 source pixels are drawn from -5 to 325. The result can
    // still cross the edge by part of a source pixel, so the sampling grid stays where it was.
    auto axis = [](int& s0, int& sn, float& d0, float& dn, float limit, bool flipped) {
        // Nothing to scale, or a NaN size: left as it is for the drawing code.
        if (sn <= 0 || !(dn > 0.0f)) return true;
        if (d0 >= 0.0f && d0 + dn <= limit) return true;
        const float k = dn / float(sn); // canvas pixels per source pixel
        // Source pixels in drawing order (mirrored copies run from the far edge).
        const int first = std::clamp(int(std::floor((0.0f - d0) / k)), 0, sn);
        const int last = std::clamp(int(std::ceil((limit - d0) / k)), 0, sn);
        if (last <= first) return false;
        const float start = d0 + float(first) * k;
        // A mirrored copy draws the last source pixel first, so what is cut from the start of the
        // drawing comes off the end of the source. In the example above the part starts at 100 -
        // 58 = 42 and ends before 75.
        s0 = flipped ? s0 + (sn - last) : s0 + first;
        sn = last - first;
        d0 = start;
        dn = float(sn) * k;
        return true;
    };
    return axis(src.x, src.w, dst.x, dst.w, float(RenderServer::CANVAS_WIDTH), flip_h) &&
           axis(src.y, src.h, dst.y, dst.h, float(RenderServer::CANVAS_HEIGHT), flip_v);
}

} // namespace

RenderServer::RenderServer() = default;

RenderServer::~RenderServer() {
    shutdown();
}

RenderServer* RenderServer::get_singleton() {
    return g_server;
}

// Builds the output, then the canvas on it. The singleton is set before create_canvas(), so when
// that fails shutdown() takes everything down, the singleton included.
Error RenderServer::init(const RenderOptions& options) {
    if (g_server) {
        push_error("A render server is already running");
        return ERR_ALREADY_IN_USE;
    }
    if (options.window_width <= 0 || options.window_height <= 0) {
        push_error("Invalid output size {}x{}", options.window_width, options.window_height);
        return ERR_INVALID_PARAMETER;
    }
    headless_ = options.headless || env_is_headless_driver();
    // "0" asks for nearest-pixel scaling. SDL reads the hint when a texture is created, so it has
    // to be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (headless_) {
        // The result is not looked at here: on failure renderer_ is null, which the check after
        // both branches catches.
        make_offscreen(options.window_width, options.window_height, surface_, canvas_surface_, renderer_);
    } else {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                push_error("Could not start video: {}", SDL_GetError());
                return ERR_CANT_CREATE;
            }
            // Remembered so that shutdown() stops the video subsystem just when this server
            // started it, not when the host program had it running.
            owns_video_ = true;
        }
        Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.window_width, options.window_height, flags);
        if (window_) {
            // Render-target support is requested because the canvas is a target texture in this
            // mode.
            Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                            (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
            renderer_ = SDL_CreateRenderer(window_, -1, rflags);
            // Falls back to SDL's software renderer when no accelerated one can be had.
            if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!renderer_) {
        push_error("Could not create the renderer: {}", SDL_GetError());
        destroy_output();
        return ERR_CANT_CREATE;
    }
    // Copies that textures made for an earlier renderer carry a lower number and are made anew on
    // their next use.
    generation_ = ++g_generation;
    g_server = this;
    Error err = create_canvas();
    if (err != OK) shutdown();
    return err;
}

// Hands the caller all three objects, which it then owns, or none: on failure whatever was made is
// freed and the pointers are null.
bool RenderServer::make_offscreen(int width, int height, SDL_Surface*& output, SDL_Surface*& canvas,
                                  SDL_Renderer*& renderer) {
    // Off screen the software renderer draws straight onto a canvas surface of the server's own, which
    // lets fills be written into its pixels without a round through SDL.
    output = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    canvas = SDL_CreateRGBSurfaceWithFormat(0, CANVAS_WIDTH, CANVAS_HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = output && canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    if (renderer) return true;
    if (output) SDL_FreeSurface(output);
    if (canvas) SDL_FreeSurface(canvas);
    output = canvas = nullptr;
    return false;
}

// Leaves a black canvas in either mode. Headless, canvas_ stays null, and setting a null render
// target selects the renderer's own target, here the canvas surface. That is why end_frame() and
// capture_frame() can pass canvas_ in both modes.
Error RenderServer::create_canvas() {
    if (canvas_surface_ != nullptr) {
        // The renderer's own target is the canvas.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        return OK;
    }
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, CANVAS_WIDTH,
                                CANVAS_HEIGHT);
    if (!canvas_) {
        push_error("Could not create the canvas: {}", SDL_GetError());
        return ERR_CANT_CREATE;
    }
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
    // The finished canvas replaces what is on the output; with blending, alpha left in it would
    // let the black behind show through.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    // Start from a cleared canvas so a capture before the first frame is defined.
    SDL_SetRenderTarget(renderer_, canvas_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    return OK;
}

void RenderServer::destroy_output() {
    // First of all, because these commands may hold the last references to textures, whose SDL
    // copies are to be destroyed while their renderer still exists.
    shown_.clear();
    // Makes the next end_frame() draw even if its commands equal the last ones shown.
    output_stale_ = true;
    if (renderer_) SDL_DestroyRenderer(renderer_); // also destroys every texture made with it
    renderer_ = nullptr;
    canvas_ = nullptr;
    // The surfaces go after the renderer, since the software renderer draws into canvas_surface_.
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (canvas_surface_) SDL_FreeSurface(canvas_surface_);
    canvas_surface_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

// Takes everything down in reverse. Each step leaves a cleared state behind, so the destructor can
// call this again after an explicit shutdown().
void RenderServer::shutdown() {
    commands_.clear();
    // Dropped while the renderer and the singleton are still there, as ImageTexture's release()
    // needs both to destroy its SDL textures.
    text_cache_.clear();
    destroy_output();
    if (owns_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    owns_video_ = false;
    if (g_server == this) g_server = nullptr;
}

// Headless, the size is that of the output surface; with a window it is asked of the renderer each
// time, so a resized window is noticed. Without a renderer it is 0 by 0.
Vector2i RenderServer::get_output_size() const {
    if (surface_) return {surface_->w, surface_->h};
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

CanvasViewport RenderServer::get_viewport() const {
    Vector2i out = get_output_size();
    return CanvasViewport::compute(out.x, out.y, CANVAS_WIDTH, CANVAS_HEIGHT);
}

// Works headless only. The renderer is replaced as a whole, so the canvas starts black again and
// textures make new copies for the new generation.
Error RenderServer::resize_output(int width, int height) {
    if (!headless_ || !renderer_) return ERR_UNAVAILABLE;
    if (width <= 0 || height <= 0) return ERR_INVALID_PARAMETER;
    // Made before the old output goes, which stays as it was when the new one cannot be made.
    SDL_Surface *output = nullptr, *canvas = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!make_offscreen(width, height, output, canvas, renderer)) {
        push_error("Could not resize the output: {}", SDL_GetError());
        return ERR_CANT_CREATE;
    }
    destroy_output();
    surface_ = output;
    canvas_surface_ = canvas;
    renderer_ = renderer;
    // Raised after the old renderer is gone and before anything is drawn with the new one, so no
    // copy of the old one can pass for current.
    generation_ = ++g_generation;
    return create_canvas();
}

size_t RenderServer::get_queued_command_count() const {
    return commands_.size();
}

// Clears the clip stack, layer and z too, so a push without its pop does not carry over into the
// next frame.
void RenderServer::begin_frame() {
    commands_.clear();
    clip_stack_.clear();
    layer_ = 0;
    z_ = 0;
}

void RenderServer::push_clip_rect(const Rect2& rect) {
    Rect2 r = rect.abs();
    // A nested clip can only shrink: (80, 80, 50, 50) inside (0, 0, 100, 100) becomes (80, 80, 20,
    // 20). An empty result is still pushed, so that pushes and pops stay paired.
    if (!clip_stack_.empty()) r = clip_stack_.back().intersection(r);
    clip_stack_.push_back(r);
}

void RenderServer::pop_clip_rect() {
    // A pop too many is ignored.
    if (!clip_stack_.empty()) clip_stack_.pop_back();
}

// Every draw method that records something ends here. Layer, z and clip are copied into the
// command now, so later changes to them affect just the calls that follow.
void RenderServer::queue(Command&& command) {
    command.layer = layer_;
    command.z = z_;
    Rect2 visible(0.0f, 0.0f, float(CANVAS_WIDTH), float(CANVAS_HEIGHT));
    if (!clip_stack_.empty()) {
        command.clipped = true;
        command.clip = clip_stack_.back();
        if (!command.clip.has_area()) return; // everything is clipped away
        visible = command.clip;
    }
    // What lands wholly off the canvas (or outside the clip) is never sent to SDL.
    Rect2 box;
    if (!command_bounds(command, box) || !reaches(box, visible)) return;
    // Records the pixel version, by which end_frame() notices an update() between two otherwise
    // equal frames.
    if (command.texture)
        if (const ImageTexture* base = command.texture->get_base())
            command.texture_version = base->get_version();
    commands_.push_back(std::move(command));
}

void RenderServer::draw_texture_rect(const Ref<Texture>& texture, const Rect2& src, const Rect2& dst,
                                     const Color& modulate, bool flip_h, bool flip_v, float rotation,
                                     const Material& material) {
    if (!texture || !texture->get_base()) return;
    // A zero src size means the whole texture. In both cases the result is in the base texture's
    // pixels, which is what submit_texture() copies from.
    Rect2 s =
        src.size.x == 0.0f && src.size.y == 0.0f ? texture->get_base_region() : texture->to_base_rect(src);
    // Only a zero dst size is dropped; a negative one stays and mirrors the picture when it is
    // drawn.
    if (!s.has_area() || dst.size.x == 0.0f || dst.size.y == 0.0f) return;
    Command c;
    c.kind = Command::TEXTURE;
    c.texture = texture;
    c.src = s;
    c.dst = dst;
    c.color = modulate;
    c.flip_h = flip_h;
    c.flip_v = flip_v;
    c.rotation = rotation;
    c.material = material;
    queue(std::move(c));
}

void RenderServer::draw_texture(const Ref<Texture>& texture, const Vector2& position, const Color& modulate) {
    if (!texture) return;
    draw_texture_rect(texture, Rect2(), Rect2(position, texture->get_size()), modulate);
}

void RenderServer::draw_rect(const Rect2& rect, const Color& color, bool filled, float width) {
    Rect2 r = rect.abs();
    if (!r.has_area()) return;
    if (filled) {
        Command c;
        c.kind = Command::FILL_RECT;
        c.dst = r;
        c.color = color;
        queue(std::move(c));
        return;
    }
    // The outline lies inside the rectangle, width pixels thick.
    float w = std::min({width, r.size.x * 0.5f, r.size.y * 0.5f});
    if (!(w > 0.0f)) return;
    Command c;
    c.kind = Command::GEOMETRY;
    SDL_Color col = sdl_color_of(color);
    float x0 = r.position.x, y0 = r.position.y, x1 = r.get_end().x, y1 = r.get_end().y;
    // The top and bottom bars span the full width and the side bars fit between them. Overlapping
    // corners would be blended twice and show darker or lighter with a translucent colour.
    const Rect2 bars[4] = {Rect2(x0, y0, r.size.x, w), Rect2(x0, y1 - w, r.size.x, w),
                           Rect2(x0, y0 + w, w, r.size.y - 2 * w),
                           Rect2(x1 - w, y0 + w, w, r.size.y - 2 * w)};
    for (const Rect2& b : bars) {
        if (!b.has_area()) continue;
        const Vector2 q[4] = {b.position, Vector2(b.get_end().x, b.position.y), b.get_end(),
                              Vector2(b.position.x, b.get_end().y)};
        add_quad(c.vertices, c.indices, q, col);
    }
    queue(std::move(c));
}

void RenderServer::draw_line(const Vector2& from, const Vector2& to, const Color& color, float width) {
    const Vector2 pts[2] = {from, to};
    draw_polyline(pts, color, width, false);
}

// Puts all segments in one command. They do not join, so a wide line leaves notches at its
// corners, and translucent segments blend twice where they overlap.
void RenderServer::draw_polyline(std::span<const Vector2> points, const Color& color, float width,
                                 bool closed) {
    if (points.size() < 2) return;
    Command c;
    c.kind = Command::GEOMETRY;
    SDL_Color col = sdl_color_of(color);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        add_segment(c.vertices, c.indices, points[i], points[i + 1], width, col);
    // With two points the closing segment would just draw the first one again.
    if (closed && points.size() > 2)
        add_segment(c.vertices, c.indices, points.back(), points.front(), width, col);
    // Segments without length add nothing, so the command can end up empty.
    if (!c.indices.empty()) queue(std::move(c));
}

void RenderServer::draw_polygon(std::span<const Vector2> points, const Color& color) {
    std::vector<int> tris = triangulate(points);
    if (tris.empty()) return;
    Command c;
    c.kind = Command::GEOMETRY;
    SDL_Color col = sdl_color_of(color);
    // The vertices keep the order of points, because the indices from triangulate() refer to it.
    for (const Vector2& p : points)
        c.vertices.push_back(vertex(p, col));
    c.indices = std::move(tris);
    queue(std::move(c));
}

void RenderServer::draw_circle(const Vector2& center, float radius, const Color& color, bool filled,
                               float width) {
    if (!(radius > 0.0f)) return;
    Command c;
    c.kind = Command::GEOMETRY;
    SDL_Color col = sdl_color_of(color);
    constexpr float STEP = 2.0f * std::numbers::pi_v<float> / CIRCLE_SEGMENTS;
    auto at = [&](int i, float r) { return center + Vector2::from_angle(STEP * float(i)) * r; };
    if (filled) {
        // The filled circle is a fan: the centre is vertex 0, the rim is vertices 1 to
        // CIRCLE_SEGMENTS, and the modulo joins the last rim vertex back to vertex 1.
        c.vertices.push_back(vertex(center, col));
        for (int i = 0; i < CIRCLE_SEGMENTS; ++i)
            c.vertices.push_back(vertex(at(i, radius), col));
        for (int i = 0; i < CIRCLE_SEGMENTS; ++i)
            c.indices.insert(c.indices.end(), {0, 1 + i, 1 + (i + 1) % CIRCLE_SEGMENTS});
    } else {
        if (!(width > 0.0f)) return;
        // The ring is centred on the radius, unlike the outline of draw_rect(), which stays
        // inside: radius 10 and width 4 run from 8 to 12. A width of more than twice the radius
        // leaves no hole.
        float inner = std::max(0.0f, radius - width * 0.5f), outer = radius + width * 0.5f;
        for (int i = 0; i < CIRCLE_SEGMENTS; ++i) {
            const Vector2 q[4] = {at(i, outer), at(i + 1, outer), at(i + 1, inner), at(i, inner)};
            add_quad(c.vertices, c.indices, q, col);
        }
    }
    queue(std::move(c));
}

// Draws a cached picture of the text and returns the size of its layout, also when alpha is zero
// and nothing is drawn.
Vector2 RenderServer::draw_string(const Ref<Font>& font, const Vector2& position, std::string_view text,
                                  const TextCache::Params& params, float alpha) {
    const TextCache::Entry& entry = text_cache_.get(font, text, params);
    if (entry.texture && alpha > 0.0f) {
        // The picture is placed the outline's width up and to the left: with an outline of 2,
        // position (10, 20) puts its corner at (8, 18).
        float o = float(std::max(0, params.outline_size));
        draw_texture_rect(entry.texture, Rect2(), Rect2(position - Vector2(o, o), entry.texture->get_size()),
                          Color(1.0f, 1.0f, 1.0f, std::min(alpha, 1.0f)));
    }
    return entry.layout.size;
}

void RenderServer::draw_geometry(const Ref<Texture>& texture, std::span<const SpriteBatch::Vertex> vertices,
                                 std::span<const int> indices) {
    if (vertices.empty() || indices.empty()) return;
    if (texture && !texture->get_base()) return;
    // The indices are used later to reach into the vertex array, so one out of range rejects the
    // whole batch before anything is copied.
    for (int i : indices)
        if (i < 0 || size_t(i) >= vertices.size()) {
            push_error("Geometry index {} is out of range ({} vertices)", i, vertices.size());
            return;
        }
    Command c;
    c.kind = Command::GEOMETRY;
    c.texture = texture;
    c.vertices.reserve(vertices.size());
    for (const SpriteBatch::Vertex& v : vertices)
        c.vertices.push_back(vertex(v.position, sdl_color_of(v.color), v.uv));
    c.indices.assign(indices.begin(), indices.end());
    queue(std::move(c));
}

// Draws the queued commands and empties the queue. Statistics start from zero here, so they
// describe this frame alone.
void RenderServer::end_frame() {
    stats_ = FrameStats();
    if (!renderer_) {
        commands_.clear();
        return;
    }
    if (window_ != nullptr) {
        const Vector2i output = get_output_size();
        // With a window, a frame with the same commands, pixel versions and output size as the one
        // on show is neither drawn nor presented; the picture already there stays. The commands
        // are compared in order of submission.
        const bool same = !output_stale_ && output == shown_output_size_ &&
                          commands_.size() == shown_.size() &&
                          std::equal(commands_.begin(), commands_.end(), shown_.begin(),
                                     [](const Command& a, const Command& b) { return a.same_as(b); });
        if (same) {
            stats_.commands = static_cast<int64_t>(commands_.size());
            stats_.unchanged = true;
            commands_.clear();
            return;
        }
        shown_output_size_ = output;
        output_stale_ = false;
    }
    SDL_SetRenderTarget(renderer_, canvas_);
    SDL_RenderSetClipRect(renderer_, nullptr);

    // Drawing order: by layer, then z, then the order of submission. The commands stay where they are;
    // a list of their indices (kept between frames) is sorted instead.
    command_order_.resize(commands_.size());
    // Layer, z and index packed in one number each sort as plain integers, without reaching into the
    // commands; a layer or z beyond 16 bits takes the comparison of the fields.
    sort_keys_.resize(commands_.size());
    // The index has 32 bits of the key to itself, so a longer list cannot be packed.
    bool packed = commands_.size() <= UINT32_MAX;
    for (size_t i = 0; packed && i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        packed = c.layer >= INT16_MIN && c.layer <= INT16_MAX && c.z >= INT16_MIN && c.z <= INT16_MAX;
        // Subtracting INT16_MIN shifts the range to start at zero, so negative values sort first
        // as unsigned numbers: -1 becomes 32767 and 0 becomes 32768. The index in the low bits
        // keeps equal layer and z in order of submission.
        sort_keys_[i] = (uint64_t(uint16_t(c.layer - INT16_MIN)) << 48) |
                        (uint64_t(uint16_t(c.z - INT16_MIN)) << 32) | uint64_t(i);
    }
    if (packed) {
        std::sort(sort_keys_.begin(), sort_keys_.end());
        for (size_t i = 0; i < command_order_.size(); ++i)
            command_order_[i] = static_cast<uint32_t>(sort_keys_[i]);
    } else {
        for (size_t i = 0; i < command_order_.size(); ++i)
            command_order_[i] = static_cast<uint32_t>(i);
        std::sort(command_order_.begin(), command_order_.end(), [this](uint32_t a, uint32_t b) {
            const Command& x = commands_[a];
            const Command& y = commands_[b];
            if (x.layer != y.layer) return x.layer < y.layer;
            if (x.z != y.z) return x.z < y.z;
            // std::sort does not keep equal elements in order, so the index decides between them.
            return a < b;
        });
    }
    // What an opaque picture over the whole canvas (a backdrop) hides is not drawn, nor is the canvas
    // cleared under it.
    size_t first = 0;
    // Searches from the top down and stops at the topmost cover, since everything sorted below it
    // is hidden.
    for (size_t i = command_order_.size(); i-- > 0;) {
        if (covers_canvas(commands_[command_order_[i]])) {
            first = i;
            break;
        }
    }
    // first is 0 both when no cover was found and when the bottom command is one, so that command
    // is tested again; the clear is left out just in the second case.
    if (first == 0 && (command_order_.empty() || !covers_canvas(commands_[command_order_[0]]))) {
        SDL_Color clear = sdl_color_of(clear_color_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
    }
    bool clip_on = false;
    Rect2 clip_now;
    for (size_t i = first; i < command_order_.size(); ++i) {
        const Command& c = commands_[command_order_[i]];
        // The clip is set only when it differs from the one in force, as neighbouring commands
        // often share it.
        if (c.clipped != clip_on || (c.clipped && c.clip != clip_now)) {
            if (c.clipped) {
                // Position rounds down and size rounds up, the same as in canvas_clip(), so
                // commands drawn by SDL and by the canvas are cut at the same pixels.
                SDL_Rect r{int(std::floor(c.clip.position.x)), int(std::floor(c.clip.position.y)),
                           int(std::ceil(c.clip.size.x)), int(std::ceil(c.clip.size.y))};
                SDL_RenderSetClipRect(renderer_, &r);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
            clip_on = c.clipped;
            clip_now = c.clip;
        }
        submit(c);
        // Counts what was submitted, so commands hidden under a cover are left out.
        ++stats_.commands;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Keeps this frame for the comparison in the next one. The older list comes back in exchange
    // and is cleared, which lets its storage be used again.
    if (window_ != nullptr) std::swap(shown_, commands_);
    commands_.clear();
    // Off screen nothing shows the output: the canvas is what is read (capture_frame).
    if (canvas_surface_ != nullptr) return;

    // Scale the canvas onto the output, letterboxed.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The cleared black is what remains as bars around the viewport.
    SDL_RenderClear(renderer_);
    CanvasViewport vp = get_viewport();
    SDL_Rect dst{vp.x, vp.y, vp.width, vp.height};
    SDL_RenderCopy(renderer_, canvas_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

// Whether a command hides all that lies under it. The tests on the command itself come first, as
// the last one may have to decode and upload the picture.
bool RenderServer::covers_canvas(const Command& c) {
    if (c.kind != Command::TEXTURE || c.clipped || c.rotation != 0.0f || c.flip_h || c.flip_v ||
        c.material.mode != Material::NORMAL || channel_byte(c.color.a) != 255)
        return false;
    if (!(c.dst.size.x > 0.0f && c.dst.size.y > 0.0f) || c.dst.position.x > 0.0f || c.dst.position.y > 0.0f ||
        c.dst.get_end().x < float(CANVAS_WIDTH) || c.dst.get_end().y < float(CANVAS_HEIGHT))
        return false;
    // The pixels as they are drawn now (an updated picture is uploaded first, so its opacity is known).
    ImageTexture* base = c.texture->get_base();
    if (base == nullptr) return false;
    const bool drawn = canvas_surface_ != nullptr
                           ? base->get_canvas_pixels(ImageTexture::Copy::PIXELS, generation_) != nullptr
                           : base->get_sdl_texture(renderer_, generation_) != nullptr;
    // Opacity is that of the whole base picture, so a solid part of a sheet with transparent
    // pixels elsewhere does not count as a cover.
    return drawn && base->is_opaque();
}

// Draws one command. Headless, canvas_blit gets the first try at geometry and textures, and a
// false from it means that nothing was settled and SDL draws the command instead.
void RenderServer::submit(const Command& c) {
    switch (c.kind) {
        case Command::FILL_RECT: {
            SDL_Color col = sdl_color_of(c.color);
            if (canvas_surface_ != nullptr) {
                fill_canvas(c);
                ++stats_.sdl_draw_calls;
                break;
            }
            // An opaque fill covers what is under it whatever the blend: the plain fill is the same
            // pixels, made without blending each one.
            SDL_SetRenderDrawBlendMode(renderer_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
            SDL_FRect r{c.dst.position.x, c.dst.position.y, c.dst.size.x, c.dst.size.y};
            SDL_RenderFillRectF(renderer_, &r);
            ++stats_.sdl_draw_calls;
            break;
        }
        case Command::GEOMETRY: {
            // Off screen untextured triangles are drawn on the canvas directly, as SDL draws them.
            if (canvas_surface_ != nullptr && !c.texture && !c.vertices.empty() &&
                canvas_blit::fill_triangles(canvas_for(c), &c.vertices[0].position.x, &c.vertices[0].color.r,
                                            int(sizeof(SDL_Vertex)), int(c.vertices.size()), c.indices.data(),
                                            int(c.indices.size()))) {
                ++stats_.sdl_draw_calls;
                ++stats_.geometry_calls;
                break;
            }
            // Off screen a batch of upright sprites is copied on the canvas directly too.
            if (canvas_surface_ != nullptr && c.texture && !c.vertices.empty()) {
                ImageTexture* base = c.texture->get_base();
                // Fetched before is_opaque() is read below, because making the copy is what brings
                // the opacity up to date.
                const uint32_t* px = base->get_canvas_pixels(ImageTexture::Copy::PIXELS, generation_);
                if (px != nullptr &&
                    canvas_blit::copy_triangles(
                        canvas_for(c),
                        canvas_blit::Picture{px, base->get_width(), base->get_height(), base->is_opaque()},
                        &c.vertices[0].position.x, &c.vertices[0].tex_coord.x, &c.vertices[0].color.r,
                        int(sizeof(SDL_Vertex)), int(c.vertices.size()), c.indices.data(),
                        int(c.indices.size()))) {
                    ++stats_.sdl_draw_calls;
                    ++stats_.geometry_calls;
                    break;
                }
            }
            SDL_Texture* tex = nullptr;
            if (c.texture) {
                tex = c.texture->get_base()->get_sdl_texture(renderer_, generation_);
                if (!tex) return;
                // These settings stay on the SDL texture, and submit_texture() changes them, so
                // they are reset; the colours of a batch come from its vertices.
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            }
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer_, tex, c.vertices.data(), int(c.vertices.size()), c.indices.data(),
                               int(c.indices.size()));
            ++stats_.sdl_draw_calls;
            ++stats_.geometry_calls;
            break;
        }
        case Command::TEXTURE:
            submit_texture(c);
            break;
    }
}

// Gives the pixels a command may touch, from x0 and y0 up to but not including x1 and y1: the
// canvas, cut down by the clip if there is one.
void RenderServer::canvas_clip(const Command& c, int& x0, int& y0, int& x1, int& y1) {
    x0 = 0;
    y0 = 0;
    x1 = CANVAS_WIDTH;
    y1 = CANVAS_HEIGHT;
    if (c.clipped) {
        const int x = int(std::floor(c.clip.position.x)), y = int(std::floor(c.clip.position.y));
        x0 = std::max(x0, x);
        y0 = std::max(y0, y);
        x1 = std::min(x1, x + int(std::ceil(c.clip.size.x)));
        y1 = std::min(y1, y + int(std::ceil(c.clip.size.y)));
    }
}

// Translates SDL's terms into a canvas_blit copy. False means the caller has to draw through SDL:
// there are no pixels, the blend mode is another one, or canvas_blit::draw() declined.
bool RenderServer::copy_on_canvas(const Command& c, const canvas_blit::Picture& picture, const SDL_Rect& part,
                                  const SDL_FRect& dst, double angle, int flip, const SDL_Color& mod,
                                  int blend) {
    if (picture.pixels == nullptr ||
        (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD))
        return false;
    canvas_blit::Copy copy;
    copy.src_x = part.x;
    copy.src_y = part.y;
    copy.src_w = part.w;
    copy.src_h = part.h;
    copy.dst_x = dst.x;
    copy.dst_y = dst.y;
    copy.dst_w = dst.w;
    copy.dst_h = dst.h;
    copy.angle = angle;
    copy.flip_h = (flip & SDL_FLIP_HORIZONTAL) != 0;
    copy.flip_v = (flip & SDL_FLIP_VERTICAL) != 0;
    copy.r = mod.r;
    copy.g = mod.g;
    copy.b = mod.b;
    copy.a = mod.a;
    copy.blend = blend == SDL_BLENDMODE_NONE    ? canvas_blit::Blend::NONE
                 : blend == SDL_BLENDMODE_BLEND ? canvas_blit::Blend::BLEND
                                                : canvas_blit::Blend::ADD;
    return canvas_blit::draw(canvas_for(c), picture, copy);
}

// Describes the canvas surface and the command's clip for canvas_blit. Needs canvas_surface_, so
// it may be called headless only.
canvas_blit::Canvas RenderServer::canvas_for(const Command& c) {
    canvas_blit::Canvas canvas;
    canvas.pixels = static_cast<uint32_t*>(canvas_surface_->pixels);
    // SDL gives the pitch in bytes and the canvas counts in words, so a row of 1280 bytes is 320.
    canvas.pitch = canvas_surface_->pitch / 4;
    canvas.width = canvas_surface_->w;
    canvas.height = canvas_surface_->h;
    canvas_clip(c, canvas.x0, canvas.y0, canvas.x1, canvas.y1);
    // Whatever SDL still holds is drawn first, so the order stays.
    SDL_RenderFlush(renderer_);
    return canvas;
}

void RenderServer::fill_canvas(const Command& c) {
    const SDL_Color col = sdl_color_of(c.color);
    canvas_blit::fill_rect(canvas_for(c), c.dst.position.x, c.dst.position.y, c.dst.size.x, c.dst.size.y,
                           col.r, col.g, col.b, col.a);
}

// Draws a picture in one or more passes, depending on its material. The copy lambda does one pass,
// and the switch at the end chooses which passes to make and in what order.
void RenderServer::submit_texture(const Command& c) {
    ImageTexture* base = c.texture->get_base();
    if (!base) return;
    using Pixels = ImageTexture::Copy;
    // Off screen the canvas copies pictures itself (canvas_blit.h), from pixels the texture keeps for it;
    // SDL's own copy is made only for what the canvas leaves to SDL.
    const bool on_canvas = canvas_surface_ != nullptr;
    auto sdl_copy = [&](Pixels kind) {
        switch (kind) {
            case Pixels::SILHOUETTE:
                return base->get_sdl_silhouette(renderer_, generation_);
            case Pixels::MIRRORED:
                return base->get_sdl_mirrored(renderer_, generation_);
            case Pixels::PIXELS:
                break;
        }
        return base->get_sdl_texture(renderer_, generation_);
    };
    // Fetching the plain pixels first decodes a pending file and settles is_opaque(), which
    // opaque_copy reads further down. Without pixels there is nothing to draw.
    if (on_canvas ? base->get_canvas_pixels(Pixels::PIXELS, generation_) == nullptr
                  : sdl_copy(Pixels::PIXELS) == nullptr)
        return;
    const SDL_Rect src{int(c.src.position.x), int(c.src.position.y), int(c.src.size.x), int(c.src.size.y)};
    // SDL takes degrees, so a quarter turn of pi / 2 becomes 90.
    const double angle = double(c.rotation) * 180.0 / std::numbers::pi;
    const auto flip =
        SDL_RendererFlip((c.flip_h ? SDL_FLIP_HORIZONTAL : 0) | (c.flip_v ? SDL_FLIP_VERTICAL : 0));
    auto copy = [&](Pixels kind, const Vector2& offset, const Color& mod, SDL_BlendMode blend) {
        SDL_Color m = sdl_color_of(mod);
        SDL_FRect dst{c.dst.position.x + offset.x, c.dst.position.y + offset.y, c.dst.size.x, c.dst.size.y};
        // Negative sizes mirror.
        SDL_RendererFlip f = flip;
        // Moves the corner and toggles the flip: x 50 with width -20 becomes x 30 with width 20,
        // mirrored. The exclusive or makes a negative width and flip_h cancel out.
        if (dst.w < 0) {
            dst.x += dst.w;
            dst.w = -dst.w;
            f = SDL_RendererFlip(f ^ SDL_FLIP_HORIZONTAL);
        }
        if (dst.h < 0) {
            dst.y += dst.h;
            dst.h = -dst.h;
            f = SDL_RendererFlip(f ^ SDL_FLIP_VERTICAL);
        }
        SDL_Rect part = src;
        // Off screen a picture mirrored left to right at a whole scale is a plain copy from the mirrored
        // pixels: the same pixels, without the scratch surfaces SDL's software renderer makes for a flip.
        if (on_canvas && kind == Pixels::PIXELS && angle == 0.0 && f == SDL_FLIP_HORIZONTAL && part.w > 0 &&
            std::floor(dst.w / float(part.w)) == dst.w / float(part.w)) {
            kind = Pixels::MIRRORED;
            // Finds the same part in the mirrored picture: in a picture 64 wide, a part 16 wide at
            // x = 8 lies at 64 - 24 = 40.
            part.x = base->get_width() - (part.x + part.w);
            f = SDL_FLIP_NONE;
        }
        // Comes after the switch to mirrored pixels, so the flags match the pixels that are read.
        // A turned copy does not line up with the canvas edges and is left whole.
        if (angle == 0.0 &&
            !trim_to_canvas(part, dst, (f & SDL_FLIP_HORIZONTAL) != 0, (f & SDL_FLIP_VERTICAL) != 0))
            return;
        if (on_canvas) {
            const uint32_t* pixels = base->get_canvas_pixels(kind, generation_);
            // The picture and its mirror are as opaque as the upload was; the silhouette is not counted.
            const canvas_blit::Picture picture{pixels, base->get_width(), base->get_height(),
                                               kind != Pixels::SILHOUETTE && base->is_opaque()};
            if (copy_on_canvas(c, picture, part, dst, angle, f, m, blend)) {
                ++stats_.sdl_draw_calls;
                ++stats_.texture_copies;
                return;
            }
        }
        // Reached with a window, or when the canvas declined. The SDL texture is requested only
        // now, so pictures the canvas can draw are not uploaded as well.
        SDL_Texture* tex = sdl_copy(kind);
        if (tex == nullptr) return;
        SDL_SetTextureColorMod(tex, m.r, m.g, m.b);
        SDL_SetTextureAlphaMod(tex, m.a);
        SDL_SetTextureBlendMode(tex, blend);
        if (blend == SDL_BLENDMODE_NONE) {
            // A plain copy of opaque pixels (see opaque_copy): straight onto the canvas.
            SDL_RenderCopyF(renderer_, tex, &part, &dst);
        } else {
            // The null centre turns the copy about the middle of dst, as command_bounds() assumes.
            SDL_RenderCopyExF(renderer_, tex, &part, &dst, angle, nullptr, f);
        }
        ++stats_.sdl_draw_calls;
        ++stats_.texture_copies;
    };
    // No diagonals, so a halo or outline does not fill the pixel diagonally off a sharp corner.
    static constexpr Vector2 AROUND[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const Material& m = c.material;
    // Opaque pixels copied upright, unmirrored and unfaded cover what is under them whatever the
    // blend: copied without blending, the canvas gets the same pixels for far less work (a backdrop).
    const bool opaque_copy = base->is_opaque() && angle == 0.0 && flip == SDL_FLIP_NONE &&
                             c.dst.size.x > 0.0f && c.dst.size.y > 0.0f && channel_byte(c.color.a) == 255;
    switch (m.mode) {
        case Material::NORMAL:
            copy(Pixels::PIXELS, Vector2(), c.color, opaque_copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            break;
        case Material::TINT:
            // Blended even for opaque pixels, because opaque_copy looks at c.color alone and not
            // at the tint.
            copy(Pixels::PIXELS, Vector2(), c.color * m.color, SDL_BLENDMODE_BLEND);
            break;
        case Material::FLASH: {
            copy(Pixels::PIXELS, Vector2(), c.color, SDL_BLENDMODE_BLEND);
            // Adds white in proportion to amount: at 0.5 a solid pixel's channel of 100 gains 128
            // and becomes 228, and sums beyond 255 stop there. The modulate's alpha scales it, so
            // a faded sprite flashes more weakly.
            copy(Pixels::SILHOUETTE, Vector2(), Color(1, 1, 1, c.color.a * std::clamp(m.amount, 0.0f, 1.0f)),
                 SDL_BLENDMODE_ADD);
            break;
        }
        case Material::GLOW:
        case Material::OUTLINE: {
            // The edge takes on the modulate's alpha, so it fades out together with the sprite.
            const Color edge = m.color.with_alpha(m.color.a * c.color.a);
            const SDL_BlendMode blend = m.mode == Material::GLOW ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            for (const Vector2& off : AROUND)
                copy(Pixels::SILHOUETTE, off, edge, blend);
            // Drawn last, over the four silhouettes, so that just the pixel around the sprite
            // shows them where the sprite is solid.
            copy(Pixels::PIXELS, Vector2(), c.color, SDL_BLENDMODE_BLEND);
            break;
        }
        case Material::DISSOLVE:
            copy(Pixels::PIXELS, Vector2(),
                 c.color.with_alpha(c.color.a * (1.0f - std::clamp(m.amount, 0.0f, 1.0f))),
                 SDL_BLENDMODE_BLEND);
            break;
    }
}

// Reads back the canvas at its own size, before scaling and without the bars, so the result does
// not depend on the output size.
Image RenderServer::capture_frame() {
    if (!renderer_ || (!canvas_ && !canvas_surface_)) {
        push_error("Cannot capture a frame: the renderer is not running");
        return Image();
    }
    std::vector<uint8_t> pixels(size_t(CANVAS_WIDTH) * CANVAS_HEIGHT * 4);
    SDL_SetRenderTarget(renderer_, canvas_);
    int rc =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), CANVAS_WIDTH * 4);
    // Put back before the error check, so a failed read does not leave the canvas as the target.
    SDL_SetRenderTarget(renderer_, nullptr);
    if (rc != 0) {
        push_error("Cannot capture a frame: {}", SDL_GetError());
        return Image();
    }
    return Image::create_from_data(CANVAS_WIDTH, CANVAS_HEIGHT, Image::FORMAT_RGBA8, std::move(pixels));
}

Error RenderServer::save_screenshot(std::string_view path) {
    Image frame = capture_frame();
    // capture_frame() has already reported the reason.
    if (frame.is_empty()) return ERR_UNAVAILABLE;
    return frame.save_png(path);
}

} // namespace engine
