#include "engine/render/canvas_blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::canvas_blit {

namespace {

constexpr int LARGEST = 65535; // SDL's stretch refuses sides beyond this

struct IRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The overlap of two rectangles, false when it is empty (as SDL_IntersectRect).
bool intersect(const IRect& a, const IRect& b, IRect& out) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) {
        out.w = out.h = 0;
        return false;
    }
    out.x = std::max(a.x, b.x);
    out.w = std::min(a.x + a.w, b.x + b.w) - out.x;
    out.y = std::max(a.y, b.y);
    out.h = std::min(a.y + a.h, b.y + b.h) - out.y;
    return out.w > 0 && out.h > 0;
}

// ---- how a source pixel meets the canvas pixel under it

// Opaque copy, nothing modulated.
struct CopyMix {
    static constexpr bool SKIPS_CLEAR = false;
    uint32_t operator()(uint32_t s, uint32_t) const { return s; }
};

// Copy of the modulated pixel (no blending).
struct ModulatedCopyMix {
    static constexpr bool SKIPS_CLEAR = false;
    uint32_t mr, mg, mb, ma;
    uint32_t operator()(uint32_t s, uint32_t) const {
        const uint32_t r = ((s >> 16) & 0xff) * mr / 255, g = ((s >> 8) & 0xff) * mg / 255,
                       b = (s & 0xff) * mb / 255, a = (s >> 24) * ma / 255;
        return (a << 24) | (r << 16) | (g << 8) | b;
    }
};

// SDL's per-pixel alpha blit of an unmodulated, unstretched copy: shifts by 8 bits instead of dividing
// by 255, the alpha channel kept as 255/256 of the source's plus the canvas's share.
struct PixelAlphaMix {
    static constexpr bool SKIPS_CLEAR = true;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        const uint32_t a = s >> 24;
        if (a == 255) return s;
        const uint32_t na = 255 - a;
        const uint32_t oa = ((a * 255) >> 8) + (((d >> 24) * na) >> 8);
        const uint32_t r = ((((s >> 16) & 0xff) * a) >> 8) + ((((d >> 16) & 0xff) * na) >> 8);
        const uint32_t g = ((((s >> 8) & 0xff) * a) >> 8) + ((((d >> 8) & 0xff) * na) >> 8);
        const uint32_t b = (((s & 0xff) * a) >> 8) + (((d & 0xff) * na) >> 8);
        return (oa << 24) | (r << 16) | (g << 8) | b;
    }
};

// SDL's general blend (any modulation, stretched or not): the source modulated, premultiplied by its
// alpha, then blended over the canvas or added to it, dividing by 255.
template <bool ADD> struct GeneralMix {
    static constexpr bool SKIPS_CLEAR = true;
    uint32_t mr, mg, mb, ma;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        uint32_t sr = ((s >> 16) & 0xff) * mr / 255, sg = ((s >> 8) & 0xff) * mg / 255,
                 sb = (s & 0xff) * mb / 255, sa = (s >> 24) * ma / 255;
        if (sa < 255) {
            sr = sr * sa / 255;
            sg = sg * sa / 255;
            sb = sb * sa / 255;
        }
        uint32_t dr = (d >> 16) & 0xff, dg = (d >> 8) & 0xff, db = d & 0xff, da = d >> 24;
        if constexpr (ADD) {
            dr = std::min(sr + dr, 255u);
            dg = std::min(sg + dg, 255u);
            db = std::min(sb + db, 255u);
        } else {
            dr = sr + (255 - sa) * dr / 255;
            dg = sg + (255 - sa) * dg / 255;
            db = sb + (255 - sa) * db / 255;
            da = sa + (255 - sa) * da / 255;
        }
        return (da << 24) | (dr << 16) | (dg << 8) | db;
    }
};

bool modulated(const Copy& c) {
    return (c.r & c.g & c.b) != 255 || c.a != 255;
}

// Calls f with the mix SDL uses: `pixel_alpha` where SDL takes its plain per-pixel alpha blit (an
// unstretched, unmodulated blended copy).
template <class F> void with_mix(const Copy& c, bool pixel_alpha, F&& f) {
    const bool mod = modulated(c);
    switch (c.blend) {
        case Blend::NONE:
            if (mod)
                f(ModulatedCopyMix{c.r, c.g, c.b, c.a});
            else
                f(CopyMix{});
            return;
        case Blend::BLEND:
            if (pixel_alpha && !mod)
                f(PixelAlphaMix{});
            else
                f(GeneralMix<false>{c.r, c.g, c.b, c.a});
            return;
        case Blend::ADD:
            f(GeneralMix<true>{c.r, c.g, c.b, c.a});
            return;
    }
}

IRect clip_of(const Canvas& canvas) {
    return IRect{canvas.x0, canvas.y0, canvas.x1 - canvas.x0, canvas.y1 - canvas.y0};
}

// SDL's nearest stretch steps: 16.16 fixed point, starting half a step in.
struct Steps {
    uint32_t inc_x, inc_y;
    Steps(int src_w, int src_h, int dst_w, int dst_h)
        : inc_x(uint32_t((src_w << 16) / dst_w)), inc_y(uint32_t((src_h << 16) / dst_h)) {}
    int x(int i) const { return int((inc_x / 2 + uint32_t(i) * inc_x) >> 16); }
    int y(int j) const { return int((inc_y / 2 + uint32_t(j) * inc_y) >> 16); }
};

// src (picture pixels) stretched over dst (canvas pixels), only what falls inside `visible`.
template <class Mix>
void stretch(const Canvas& canvas, const Picture& pic, const IRect& src, const IRect& dst,
             const IRect& visible, Mix mix) {
    IRect v;
    if (!intersect(dst, visible, v)) return;
    const Steps steps(src.w, src.h, dst.w, dst.h);
    for (int y = v.y; y < v.y + v.h; ++y) {
        const uint32_t* row = pic.pixels + std::ptrdiff_t(src.y + steps.y(y - dst.y)) * pic.width + src.x;
        uint32_t* out = canvas.pixels + std::ptrdiff_t(y) * canvas.pitch;
        uint32_t pos = steps.inc_x / 2 + uint32_t(v.x - dst.x) * steps.inc_x;
        if (steps.inc_x == 0x10000u) {
            const uint32_t* in = row + (pos >> 16);
            for (int x = v.x; x < v.x + v.w; ++x, ++in) {
                const uint32_t s = *in;
                if (Mix::SKIPS_CLEAR && (s >> 24) == 0) continue;
                out[x] = mix(s, out[x]);
            }
            continue;
        }
        for (int x = v.x; x < v.x + v.w; ++x, pos += steps.inc_x) {
            const uint32_t s = row[pos >> 16];
            if (Mix::SKIPS_CLEAR && (s >> 24) == 0) continue;
            out[x] = mix(s, out[x]);
        }
    }
}

// A copy that is neither turned nor mirrored (SDL_RenderCopyF on the software renderer).
bool draw_upright(const Canvas& canvas, const Picture& pic, const Copy& c) {
    IRect src;
    if (!intersect(IRect{c.src_x, c.src_y, c.src_w, c.src_h}, IRect{0, 0, pic.width, pic.height}, src))
        return true;
    // Nothing of it on the canvas: not drawn.
    if (!(c.dst_w > 0.0f && c.dst_h > 0.0f)) return false;
    if (std::min(c.dst_x + c.dst_w, float(canvas.width)) <= std::max(c.dst_x, 0.0f) ||
        std::min(c.dst_y + c.dst_h, float(canvas.height)) <= std::max(c.dst_y, 0.0f))
        return true;
    const IRect dst{int(c.dst_x), int(c.dst_y), int(c.dst_w), int(c.dst_h)};
    if (dst.w <= 0 || dst.h <= 0 || dst.w > LARGEST || dst.h > LARGEST || src.w > LARGEST || src.h > LARGEST)
        return false;
    const IRect clip = clip_of(canvas);
    if (src.w == dst.w && src.h == dst.h) {
        with_mix(c, true, [&](auto mix) { stretch(canvas, pic, src, dst, clip, mix); });
        return true;
    }
    if (dst.x < 0 || dst.y < 0 || dst.x + dst.w > canvas.width || dst.y + dst.h > canvas.height) {
        // SDL stretches the whole copy into a scratch surface first, then blits that unstretched.
        with_mix(c, true, [&](auto mix) { stretch(canvas, pic, src, dst, clip, mix); });
        return true;
    }
    // Stretched inside the canvas: SDL cuts source and destination to the clip in floating point and
    // rounds both, then steps over what is left.
    const double scale_w = double(dst.w) / src.w, scale_h = double(dst.h) / src.h;
    double dx0 = dst.x - clip.x, dy0 = dst.y - clip.y, dx1 = dx0 + dst.w, dy1 = dy0 + dst.h;
    double sx0 = src.x, sy0 = src.y, sx1 = sx0 + src.w, sy1 = sy0 + src.h;
    if (dx0 < 0) {
        sx0 -= dx0 / scale_w;
        dx0 = 0;
    }
    if (dx1 > clip.w) {
        sx1 -= (dx1 - clip.w) / scale_w;
        dx1 = clip.w;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / scale_h;
        dy0 = 0;
    }
    if (dy1 > clip.h) {
        sy1 -= (dy1 - clip.h) / scale_h;
        dy1 = clip.h;
    }
    dx0 += clip.x;
    dx1 += clip.x;
    dy0 += clip.y;
    dy1 += clip.y;
    IRect fsrc{int(std::round(sx0)), int(std::round(sy0)), int(std::round(sx1 - sx0)),
               int(std::round(sy1 - sy0))};
    IRect fdst{int(std::round(dx0)), int(std::round(dy0)), int(std::round(dx1 - dx0)),
               int(std::round(dy1 - dy0))};
    if (!intersect(IRect{0, 0, pic.width, pic.height}, fsrc, fsrc) || !intersect(clip, fdst, fdst))
        return true;
    with_mix(c, false, [&](auto mix) { stretch(canvas, pic, fsrc, fdst, fdst, mix); });
    return true;
}

// SDL's bounding box of a turned copy (its centres of the corner pixels turned about `centre`) and the
// sine and cosine it steps with, exact at quarter turns.
void turned_box(int width, int height, double angle, double cx, double cy, IRect& box, double& cosine,
                double& sine) {
    const double rad = angle * (M_PI / 180.0);
    const double s = std::sin(rad), co = std::cos(rad);
    double xs[4], ys[4];
    const double px[4] = {0.5, width - 0.5, 0.5, width - 0.5};
    const double py[4] = {0.5, 0.5, height - 0.5, height - 0.5};
    for (int i = 0; i < 4; ++i) {
        const double x = px[i] - cx, y = py[i] - cy;
        xs[i] = co * x - s * y + cx;
        ys[i] = s * x + co * y + cy;
    }
    const int minx = int(std::floor(std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]))));
    const int maxx = int(std::ceil(std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]))));
    const int miny = int(std::floor(std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]))));
    const int maxy = int(std::ceil(std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]))));
    box = IRect{minx, miny, maxx - minx, maxy - miny};
    sine = -s; // the turn is clockwise on screen
    cosine = co;
    int quarter = int(angle / 90);
    if (quarter == angle / 90) {
        quarter %= 4;
        if (quarter < 0) quarter += 4;
        if (quarter & 1) {
            box.w = height;
            box.h = width;
            cosine = 0;
            sine = quarter == 1 ? -1 : 1;
        } else {
            box.w = width;
            box.h = height;
            cosine = quarter == 0 ? 1 : -1;
            sine = 0;
        }
    }
}

// A turned or mirrored copy (SDL_RenderCopyExF on the software renderer): the part stretched to the
// destination's whole-pixel size, turned (or, at quarter turns, stepped through) into its bounding
// box, mirrored, and blended onto the canvas, each pixel computed where it lands.
bool draw_turned(const Canvas& canvas, const Picture& pic, const Copy& c) {
    if (c.blend == Blend::NONE || !std::isfinite(c.angle)) return false;
    IRect src;
    if (!intersect(IRect{c.src_x, c.src_y, c.src_w, c.src_h}, IRect{0, 0, pic.width, pic.height}, src))
        return true;
    if (!(c.dst_w > 0.0f && c.dst_h > 0.0f)) return false;
    const float cxf = c.dst_w / 2.0f, cyf = c.dst_h / 2.0f;
    const int fx = int(c.dst_x), fy = int(c.dst_y), w = int(c.dst_w), h = int(c.dst_h);
    if (w <= 0 || h <= 0 || w > LARGEST || h > LARGEST || src.w > LARGEST || src.h > LARGEST) return false;
    const Steps steps(src.w, src.h, w, h);
    // The stretched part: w x h pixels.
    auto stretched = [&](int x, int y) {
        return pic.pixels[std::ptrdiff_t(src.y + steps.y(y)) * pic.width + src.x + steps.x(x)];
    };
    IRect box;
    double cosine = 0, sine = 0;
    turned_box(w, h, c.angle, cxf, cyf, box, cosine, sine);
    if (box.w <= 0 || box.h <= 0) return false;
    const IRect placed{fx + box.x, fy + box.y, box.w, box.h};
    IRect v;
    if (!intersect(placed, clip_of(canvas), v)) return true;

    int quarter = int(c.angle / 90);
    if (quarter == c.angle / 90) {
        quarter %= 4;
        if (quarter < 0) quarter += 4;
    } else {
        quarter = -1;
    }
    // Quarter turns walk the stretched pixels by index: each box pixel's index is start + row * step_y
    // + column * step_x, over rows of w pixels.
    int start = 0, step_x = 0, step_y = 0;
    if (quarter >= 0) {
        const int pitch = c.flip_v ? -w : w;
        const int bpp = c.flip_h ? -1 : 1;
        int inc_x = 0, inc_y = 0, sign_x = 1, sign_y = 1;
        switch (quarter) {
            case 0:
                inc_x = bpp;
                inc_y = pitch - w * inc_x;
                break;
            case 1:
                inc_x = -pitch;
                inc_y = bpp - inc_x * h;
                sign_y = -1;
                break;
            case 2:
                inc_x = -bpp;
                inc_y = -w * inc_x - pitch;
                sign_x = sign_y = -1;
                break;
            default:
                inc_x = pitch;
                inc_y = -inc_x * h - bpp;
                sign_x = -1;
                break;
        }
        if (c.flip_h) sign_x = -sign_x;
        if (c.flip_v) sign_y = -sign_y;
        if (sign_x < 0) start += w - 1;
        if (sign_y < 0) start += (h - 1) * w;
        step_x = inc_x;
        step_y = box.w * inc_x + inc_y;
    }
    const int isin = int(sine * 65536.0), icos = int(cosine * 65536.0);
    const int cx = int(cxf * 65536.0), cy = int(cyf * 65536.0);
    constexpr int HALF = 1 << 15;
    const std::ptrdiff_t total = std::ptrdiff_t(w) * h;

    with_mix(c, true, [&](auto mix) {
        using Mix = decltype(mix);
        for (int y = v.y; y < v.y + v.h; ++y) {
            const int row = y - placed.y;
            uint32_t* out = canvas.pixels + std::ptrdiff_t(y) * canvas.pitch;
            const int first = v.x - placed.x;
            if (quarter >= 0) {
                std::ptrdiff_t index = start + std::ptrdiff_t(row) * step_y + std::ptrdiff_t(first) * step_x;
                for (int x = v.x; x < v.x + v.w; ++x, index += step_x) {
                    if (index < 0 || index >= total) continue;
                    const uint32_t s = stretched(int(index % w), int(index / w));
                    if (Mix::SKIPS_CLEAR && (s >> 24) == 0) continue;
                    out[x] = mix(s, out[x]);
                }
                continue;
            }
            const double src_x = box.x + 0 + 0.5 - cxf;
            const double src_y = box.y + row + 0.5 - cyf;
            int sdx = int((icos * src_x - isin * src_y) + cx - HALF);
            int sdy = int((isin * src_x + icos * src_y) + cy - HALF);
            sdx += first * icos;
            sdy += first * isin;
            for (int x = v.x; x < v.x + v.w; ++x, sdx += icos, sdy += isin) {
                int dx = sdx >> 16, dy = sdy >> 16;
                if (unsigned(dx) >= unsigned(w) || unsigned(dy) >= unsigned(h)) continue;
                if (c.flip_h) dx = w - 1 - dx;
                if (c.flip_v) dy = h - 1 - dy;
                const uint32_t s = stretched(dx, dy);
                if (Mix::SKIPS_CLEAR && (s >> 24) == 0) continue;
                out[x] = mix(s, out[x]);
            }
        }
    });
    return true;
}

} // namespace

bool draw(const Canvas& canvas, const Picture& picture, const Copy& copy) {
    if (canvas.pixels == nullptr || picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0)
        return false;
    if (!std::isfinite(copy.dst_x) || !std::isfinite(copy.dst_y) || !std::isfinite(copy.dst_w) ||
        !std::isfinite(copy.dst_h))
        return false;
    if (std::abs(copy.dst_x) > 1e6f || std::abs(copy.dst_y) > 1e6f) return false;
    if (!copy.flip_h && !copy.flip_v && int(copy.angle / 360) == copy.angle / 360)
        return draw_upright(canvas, picture, copy);
    return draw_turned(canvas, picture, copy);
}

} // namespace engine::canvas_blit
