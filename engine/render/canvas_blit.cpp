#include "engine/render/canvas_blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    int run4(uint32_t* out, const uint32_t* src, int n) const {
        std::copy(src, src + n, out);
        return n;
    }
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
    int run4(uint32_t*, const uint32_t*, int) const { return 0; }
};

// A pixel's four channels spread into 16-bit lanes of one word (alpha, red, green, blue from the top),
// so one multiplication scales all four: a product of two channels fits its lane.
constexpr uint64_t LANE_LOW = 0x00ff00ff00ff00ffull, LANE_ONES = 0x0001000100010001ull;
constexpr uint64_t spread(uint32_t p) {
    uint64_t x = p;
    x = (x | (x << 16)) & 0x0000ffff0000ffffull;
    return (x | (x << 8)) & LANE_LOW;
}
constexpr uint32_t gather(uint64_t x) {
    x = (x | (x >> 8)) & 0x0000ffff0000ffffull;
    return uint32_t(x | (x >> 16));
}
// Each lane (at most 255 * 255) divided by 255, rounded down: (x + 1 + x / 256) / 256 is x / 255 for
// every such x.
constexpr uint64_t lanes_div255(uint64_t x) {
    return ((x + LANE_ONES + ((x >> 8) & LANE_LOW)) >> 8) & LANE_LOW;
}

#if defined(__SSE2__)
// The same four lanes a pixel, two pixels a register, four pixels at a time.
inline __m128i div255_epu16(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
// Each pixel's alpha lane copied into its four lanes.
inline __m128i alpha_lanes(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff);
}
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
constexpr int16_t ALL = -1;
#endif

// SDL's per-pixel alpha blit of an unmodulated, unstretched copy: shifts by 8 bits instead of dividing
// by 255, the alpha channel kept as 255/256 of the source's plus the canvas's share.
struct PixelAlphaMix {
    static constexpr bool SKIPS_CLEAR = true;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        const uint32_t a = s >> 24;
        if (a == 255) return s;
        const uint64_t kept = spread(s | 0xff000000u) * a, under = spread(d) * (255 - a);
        return gather(((kept >> 8) & LANE_LOW) + ((under >> 8) & LANE_LOW));
    }
    // The run's pixels four at a time; how many it did.
    int run4(uint32_t* out, const uint32_t* src, int n) const {
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
        const __m128i alpha = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
        auto half = [&](__m128i s16, __m128i d16) {
            const __m128i a = alpha_lanes(s16);
            const __m128i kept = _mm_srli_epi16(_mm_mullo_epi16(_mm_or_si128(s16, alpha), a), 8);
            return _mm_add_epi16(kept, _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), 8));
        };
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i a = _mm_srli_epi32(s, 24);
            const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
            if (_mm_movemask_epi8(clear) == 0xffff) continue; // four clear pixels: the canvas stays
            if (_mm_movemask_epi8(opaque) == 0xffff) {        // four opaque ones: copied
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
                continue;
            }
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            __m128i r = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
            r = select(opaque, s, r); // opaque: the source
            r = select(clear, d, r);  // clear: the canvas
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
        }
#else
        (void)out;
        (void)src;
        (void)n;
#endif
        return i;
    }
};

// SDL's general blend (any modulation, stretched or not): the source modulated, premultiplied by its
// alpha, then blended over the canvas or added to it, dividing by 255.
template <bool ADD> struct GeneralMix {
    static constexpr bool SKIPS_CLEAR = true;
    uint32_t mr, mg, mb, ma;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        const uint32_t sa = (s >> 24) * ma / 255;
        if (sa == 0) return d; // nothing of it shows
        uint64_t src = spread(s & 0xffffffu);
        if ((mr & mg & mb) != 255)
            src = spread((((s >> 16) & 0xff) * mr / 255) << 16 | (((s >> 8) & 0xff) * mg / 255) << 8 |
                         (s & 0xff) * mb / 255);
        if (sa < 255) src = lanes_div255(src * sa);
        const uint64_t dst = spread(d);
        if constexpr (ADD) {
            // Each colour lane at most 255 + 255: past 255 it is held at 255; the canvas keeps its alpha.
            const uint64_t sum = src + (dst & 0x0000ffffffffffffull);
            const uint64_t over = (sum >> 8) & LANE_ONES;
            return gather(((sum | (over * 0xff)) & LANE_LOW) | (dst & 0x00ff000000000000ull));
        } else {
            return gather(src + (uint64_t(sa) << 48) + lanes_div255(dst * (255 - sa)));
        }
    }
    // The run's pixels four at a time; how many it did. The arithmetic above needs no test here: a
    // pixel whose alpha comes to 0 leaves the canvas as it was, one at 255 is taken as it is.
    int run4(uint32_t* out, const uint32_t* src, int n) const {
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
        const __m128i mod = _mm_set_epi16(int16_t(ma), int16_t(mr), int16_t(mg), int16_t(mb), int16_t(ma),
                                          int16_t(mr), int16_t(mg), int16_t(mb));
        const __m128i alpha = _mm_set_epi16(ALL, 0, 0, 0, ALL, 0, 0, 0);
        // Nothing modulated (x * 255 / 255 is x): the source as it is.
        const bool white = (mr & mg & mb & ma) == 255;
        // The modulated source premultiplied by its alpha, which its alpha lane keeps (0 there to add).
        auto premultiplied = [&](__m128i s16, __m128i& sa) {
            const __m128i c = white ? s16 : div255_epu16(_mm_mullo_epi16(s16, mod));
            sa = alpha_lanes(c);
            const __m128i p = _mm_andnot_si128(alpha, div255_epu16(_mm_mullo_epi16(c, sa)));
            return ADD ? p : _mm_or_si128(p, _mm_and_si128(alpha, sa));
        };
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            // Four clear pixels leave the canvas as it is.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            __m128i sa_lo, sa_hi;
            const __m128i p_lo = premultiplied(_mm_unpacklo_epi8(s, zero), sa_lo);
            const __m128i p_hi = premultiplied(_mm_unpackhi_epi8(s, zero), sa_hi);
            __m128i r;
            if constexpr (ADD) {
                r = _mm_adds_epu8(_mm_packus_epi16(p_lo, p_hi), d);
            } else {
                const __m128i k_lo =
                    div255_epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, sa_lo)));
                const __m128i k_hi =
                    div255_epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, sa_hi)));
                r = _mm_packus_epi16(_mm_add_epi16(p_lo, k_lo), _mm_add_epi16(p_hi, k_hi));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
        }
#else
        (void)out;
        (void)src;
        (void)n;
#endif
        return i;
    }
};

// A run of source pixels mixed over the canvas pixels under them.
template <class Mix> void mix_run(uint32_t* out, const uint32_t* src, int n, const Mix& mix) {
    for (int i = mix.run4(out, src, n); i < n; ++i) {
        const uint32_t s = src[i];
        if (Mix::SKIPS_CLEAR && (s >> 24) == 0) continue;
        out[i] = mix(s, out[i]);
    }
}

// A run of n pixels whose source pixels `fetch` gives one after another (called for 0, 1, ... n - 1
// in turn; a clear pixel where there is none), gathered a stretch at a time and mixed.
template <class Mix, class Fetch> void mix_fetched(uint32_t* out, int64_t n, const Mix& mix, Fetch&& fetch) {
    if constexpr (std::is_same_v<Mix, CopyMix>) {
        for (int64_t i = 0; i < n; ++i)
            out[i] = fetch();
        return;
    }
    if (n < 8) { // too short to be worth gathering
        for (int64_t i = 0; i < n; ++i) {
            const uint32_t s = fetch();
            if (Mix::SKIPS_CLEAR && (s >> 24) == 0) continue;
            out[i] = mix(s, out[i]);
        }
        return;
    }
    constexpr int CHUNK = 128;
    uint32_t gathered[CHUNK];
    for (int64_t done = 0; done < n; done += CHUNK) {
        const int m = int(std::min<int64_t>(CHUNK, n - done));
        for (int i = 0; i < m; ++i)
            gathered[i] = fetch();
        mix_run(out + done, gathered, m, mix);
    }
}

bool modulated(const Copy& c) {
    return (c.r & c.g & c.b) != 255 || c.a != 255;
}

// Calls f with the mix SDL uses: `pixel_alpha` where SDL takes its plain per-pixel alpha blit (an
// unstretched, unmodulated blended copy), which for an opaque picture copies the pixels as they are.
template <class F> void with_mix(const Copy& c, const Picture& pic, bool pixel_alpha, F&& f) {
    if (c.blend != Blend::NONE && c.a == 0) return; // faded out: every pixel stays as it is
    const bool mod = modulated(c);
    switch (c.blend) {
        case Blend::NONE:
            if (mod)
                f(ModulatedCopyMix{c.r, c.g, c.b, c.a});
            else
                f(CopyMix{});
            return;
        case Blend::BLEND:
            if (pixel_alpha && !mod && pic.opaque)
                f(CopyMix{});
            else if (pixel_alpha && !mod)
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
            mix_run(out + v.x, row + (pos >> 16), v.w, mix);
            continue;
        }
        mix_fetched(out + v.x, v.w, mix, [&] {
            const uint32_t s = row[pos >> 16];
            pos += steps.inc_x;
            return s;
        });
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
        with_mix(c, pic, true, [&](auto mix) { stretch(canvas, pic, src, dst, clip, mix); });
        return true;
    }
    if (dst.x < 0 || dst.y < 0 || dst.x + dst.w > canvas.width || dst.y + dst.h > canvas.height) {
        // SDL stretches the whole copy into a scratch surface first, then blits that unstretched.
        with_mix(c, pic, true, [&](auto mix) { stretch(canvas, pic, src, dst, clip, mix); });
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
    with_mix(c, pic, false, [&](auto mix) { stretch(canvas, pic, fsrc, fdst, fdst, mix); });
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

// Division rounding down (b != 0).
int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Division rounding down by one divisor many times over: the quotient guessed from the divisor's
// reciprocal, then put right, so it is exact (for dividends far inside 64 bits) without dividing.
class Divider {
public:
    explicit Divider(int64_t d) : d_(std::max<int64_t>(d, 1)), inv_(1.0 / double(d_)) {}
    int64_t floor(int64_t a) const {
        int64_t q = int64_t(double(a) * inv_);
        while (q * d_ > a)
            --q;
        while ((q + 1) * d_ <= a)
            ++q;
        return q;
    }

private:
    int64_t d_;
    double inv_;
};

// Narrows [lo, hi) to the steps k at which start + k * step is at least zero; `by` divides by the
// step's size.
inline void at_least_zero(int64_t start, int64_t step, const Divider& by, int64_t& lo, int64_t& hi) {
    if (step > 0)
        lo = std::max(lo, -by.floor(start));
    else if (step < 0)
        hi = std::min(hi, by.floor(start) + 1);
    else if (start < 0)
        hi = lo;
}

// Narrows [lo, hi) to the steps k at which start + k * step lies in [0, limit].
void within(int64_t start, int64_t step, int64_t limit, const Divider& by, int64_t& lo, int64_t& hi) {
    at_least_zero(start, step, by, lo, hi);
    at_least_zero(limit - start, -step, by, lo, hi);
}

// The quarter turn (0 to 3) an angle in degrees is, or -1 for any other angle.
int quarter_of(double angle) {
    int quarter = int(angle / 90);
    if (quarter != angle / 90) return -1;
    quarter %= 4;
    return quarter < 0 ? quarter + 4 : quarter;
}

// How a quarter turn walks the stretched pixels (w x h) by index: each pixel of a box row box_w wide
// has the index start + row * step_y + column * step_x, over rows of w pixels.
struct QuarterWalk {
    int start = 0;
    int step_x = 0;
    int step_y = 0;
};

QuarterWalk quarter_walk(int quarter, int w, int h, int box_w, bool flip_h, bool flip_v) {
    const int pitch = flip_v ? -w : w;
    const int bpp = flip_h ? -1 : 1;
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
    if (flip_h) sign_x = -sign_x;
    if (flip_v) sign_y = -sign_y;
    QuarterWalk walk;
    if (sign_x < 0) walk.start += w - 1;
    if (sign_y < 0) walk.start += (h - 1) * w;
    walk.step_x = inc_x;
    walk.step_y = box_w * inc_x + inc_y;
    return walk;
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
    // The stretched part, w x h pixels: its columns and rows in the picture.
    const Steps steps(src.w, src.h, w, h);
    thread_local std::vector<int> columns, rows;
    columns.resize(size_t(w));
    rows.resize(size_t(h));
    for (int i = 0; i < w; ++i)
        columns[size_t(i)] = src.x + steps.x(i);
    for (int j = 0; j < h; ++j)
        rows[size_t(j)] = (src.y + steps.y(j)) * pic.width;
    IRect box;
    double cosine = 0, sine = 0;
    turned_box(w, h, c.angle, cxf, cyf, box, cosine, sine);
    if (box.w <= 0 || box.h <= 0) return false;
    const IRect placed{fx + box.x, fy + box.y, box.w, box.h};
    IRect v;
    if (!intersect(placed, clip_of(canvas), v)) return true;

    const int quarter = quarter_of(c.angle);
    const QuarterWalk walk =
        quarter >= 0 ? quarter_walk(quarter, w, h, box.w, c.flip_h, c.flip_v) : QuarterWalk{};
    const int start = walk.start, step_x = walk.step_x, step_y = walk.step_y;
    // Along a row of the box the index moves by one pixel of a row or by one whole row.
    const bool along_row = w > 1 && (step_x == 1 || step_x == -1);
    const int sx_step = along_row ? step_x : 0, sy_step = along_row ? 0 : step_x / w;
    const int isin = int(sine * 65536.0), icos = int(cosine * 65536.0);
    const int cx = int(cxf * 65536.0), cy = int(cyf * 65536.0);
    constexpr int HALF = 1 << 15;
    const std::ptrdiff_t total = std::ptrdiff_t(w) * h;
    // Other turns step through the stretched part in 16.16 fixed point; the mirror is taken into the
    // column and row tables, so a box pixel reads columns[x] and rows[y] straight.
    if (quarter < 0) {
        if (c.flip_h) std::reverse(columns.begin(), columns.end());
        if (c.flip_v) std::reverse(rows.begin(), rows.end());
    }
    const int64_t limit_x = (int64_t(w) << 16) - 1, limit_y = (int64_t(h) << 16) - 1;
    const Divider by_cos(std::abs(int64_t(icos))), by_sin(std::abs(int64_t(isin)));
    const bool flat = std::abs(int64_t(isin)) * 8 <= std::abs(int64_t(icos));

    with_mix(c, pic, true, [&](auto mix) {
        for (int y = v.y; y < v.y + v.h; ++y) {
            const int row = y - placed.y;
            uint32_t* out = canvas.pixels + std::ptrdiff_t(y) * canvas.pitch + v.x;
            const int first = v.x - placed.x;
            if (quarter >= 0) {
                const std::ptrdiff_t index =
                    start + std::ptrdiff_t(row) * step_y + std::ptrdiff_t(first) * step_x;
                if (index < 0 || index >= total) continue;
                int sx = int(index % w), sy = int(index / w);
                // The pixels of the row before the walk leaves the part.
                const int left =
                    along_row ? (sx_step > 0 ? w - sx : sx + 1) : (sy_step > 0 ? h - sy : sy + 1);
                const int n = std::min(v.w, left);
                if (along_row) {
                    const uint32_t* line = pic.pixels + rows[size_t(sy)];
                    mix_fetched(out, n, mix, [&] {
                        const uint32_t s = line[columns[size_t(sx)]];
                        sx += sx_step;
                        return s;
                    });
                    continue;
                }
                const uint32_t* column = pic.pixels + columns[size_t(sx)];
                mix_fetched(out, n, mix, [&] {
                    const uint32_t s = column[rows[size_t(sy)]];
                    sy += sy_step;
                    return s;
                });
                continue;
            }
            const double src_x = box.x + 0 + 0.5 - cxf;
            const double src_y = box.y + row + 0.5 - cyf;
            const int64_t sdx =
                int64_t(int((icos * src_x - isin * src_y) + cx - HALF)) + int64_t(first) * icos;
            const int64_t sdy =
                int64_t(int((isin * src_x + icos * src_y) + cy - HALF)) + int64_t(first) * isin;
            // Only the run of the row that lands inside the part is walked.
            int64_t lo = 0, hi = v.w;
            within(sdx, icos, limit_x, by_cos, lo, hi);
            within(sdy, isin, limit_y, by_sin, lo, hi);
            if (lo >= hi) continue;
            int64_t px = sdx + lo * icos, py = sdy + lo * isin;
            if (flat) {
                // Nearly level: the part's row changes seldom along the canvas row, so it is looked up
                // only when it does.
                int64_t line_y = py >> 16;
                const uint32_t* line = pic.pixels + rows[size_t(line_y)];
                mix_fetched(out + lo, hi - lo, mix, [&] {
                    if ((py >> 16) != line_y) {
                        line_y = py >> 16;
                        line = pic.pixels + rows[size_t(line_y)];
                    }
                    const uint32_t s = line[columns[size_t(px >> 16)]];
                    px += icos;
                    py += isin;
                    return s;
                });
                continue;
            }
            mix_fetched(out + lo, hi - lo, mix, [&] {
                const uint32_t s = pic.pixels[rows[size_t(py >> 16)] + columns[size_t(px >> 16)]];
                px += icos;
                py += isin;
                return s;
            });
        }
    });
    return true;
}

} // namespace

// ---- fills

namespace {

// SDL's blended fill: the colour premultiplied by its alpha (`colour`, ARGB), the canvas kept by the
// rest; the source pixel is not looked at.
struct FillMix {
    static constexpr bool SKIPS_CLEAR = false;
    uint32_t colour, a;
    uint32_t operator()(uint32_t, uint32_t d) const {
        return gather(lanes_div255(spread(d) * (255u - a)) + spread(colour));
    }
    int run4(uint32_t* out, const uint32_t*, int n) const {
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), kept = _mm_set1_epi16(int16_t(255 - a));
        const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
        for (; i + 4 <= n; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            const __m128i lo =
                _mm_add_epi16(div255_epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), kept)), c16);
            const __m128i hi =
                _mm_add_epi16(div255_epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), kept)), c16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        }
#else
        (void)out;
        (void)n;
#endif
        return i;
    }
};

struct Corner {
    int x, y; // in half pixels
};

int cross(const Corner& a, const Corner& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool top_left(const Corner& a, const Corner& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// A triangle's three edges along a row of its box: the pixels at which each edge value e + x * step
// is at least zero are inside.
struct Edges {
    int64_t step[3];
    Divider by[3];
    Edges(int step0, int step1, int step2)
        : step{step0, step1, step2}, by{Divider(std::abs(int64_t(step0))), Divider(std::abs(int64_t(step1))),
                                        Divider(std::abs(int64_t(step2)))} {}
    // Narrows [lo, hi) to the pixels inside all three edges, given their values at the row's start.
    void inside(int64_t e0, int64_t e1, int64_t e2, int64_t& lo, int64_t& hi) const {
        at_least_zero(e0, step[0], by[0], lo, hi);
        at_least_zero(e1, step[1], by[1], lo, hi);
        at_least_zero(e2, step[2], by[2], lo, hi);
    }
};

// n / d rounded down (d > 0) as n grows by a fixed amount a step, carried along as a quotient and a
// remainder, without dividing.
class Quotient {
public:
    struct Step {
        int64_t q, r;
    };
    static Step step_of(int64_t dn, int64_t d) {
        const int64_t q = floor_div(dn, d);
        return Step{q, dn - q * d};
    }
    Quotient(int64_t n, int64_t d, const Divider& by) : d_(d), q_(by.floor(n)), r_(n - q_ * d) {}
    int64_t value() const { return q_; }
    void step(const Step& s) {
        r_ += s.r;
        const bool carry = r_ >= d_; // as often one way as the other: no branch
        q_ += s.q + carry;
        r_ -= carry ? d_ : 0;
    }

private:
    int64_t d_, q_, r_;
};

// One triangle of one colour: the pixels whose centres it covers, blended onto the canvas.
void fill_triangle(const Canvas& canvas, Corner d0, Corner d1, Corner d2, uint32_t colour) {
    int area = cross(d0, d1, d2.x, d2.y);
    if (area == 0 || (colour >> 24) == 0) return;
    const int min_x = std::min({d0.x, d1.x, d2.x}), max_x = std::max({d0.x, d1.x, d2.x});
    const int min_y = std::min({d0.y, d1.y, d2.y}), max_y = std::max({d0.y, d1.y, d2.y});
    IRect box{min_x >> 1, min_y >> 1, (max_x - min_x) >> 1, (max_y - min_y) >> 1};
    if (!intersect(box, IRect{0, 0, canvas.width, canvas.height}, box) ||
        !intersect(box, clip_of(canvas), box))
        return;
    const bool clockwise = area > 0;
    const int sign = clockwise ? 1 : -1;
    const int step_x0 = sign * (d1.y - d2.y) * 2, step_x1 = sign * (d2.y - d0.y) * 2,
              step_x2 = sign * (d0.y - d1.y) * 2;
    const int step_y0 = sign * (d2.x - d1.x) * 2, step_y1 = sign * (d0.x - d2.x) * 2,
              step_y2 = sign * (d1.x - d0.x) * 2;
    const int px = box.x * 2 + 1, py = box.y * 2 + 1;
    int row0 = sign * cross(d1, d2, px, py), row1 = sign * cross(d2, d0, px, py),
        row2 = sign * cross(d0, d1, px, py);
    const int bias0 = top_left(d1, d2, clockwise) ? 0 : -1, bias1 = top_left(d2, d0, clockwise) ? 0 : -1,
              bias2 = top_left(d0, d1, clockwise) ? 0 : -1;
    const PixelAlphaMix mix;
    const bool opaque = (colour >> 24) == 255;
    const Edges edges(step_x0, step_x1, step_x2);
    for (int y = 0; y < box.h; ++y, row0 += step_y0, row1 += step_y1, row2 += step_y2) {
        uint32_t* out = canvas.pixels + std::ptrdiff_t(box.y + y) * canvas.pitch + box.x;
        int64_t lo = 0, hi = box.w;
        edges.inside(row0 + bias0, row1 + bias1, row2 + bias2, lo, hi);
        if (lo >= hi) continue;
        if (opaque) {
            std::fill(out + lo, out + hi, colour);
            continue;
        }
        mix_fetched(out + lo, hi - lo, mix, [colour] { return colour; });
    }
}

// One textured triangle of one colour: each pixel whose centre it covers takes the texel its
// barycentric weights point at (SDL's integer texture coordinates, the far edges pulled in by one),
// modulated by the colour and blended onto the canvas.
void copy_triangle(const Canvas& canvas, const Picture& pic, const Corner (&d)[3], Corner (&t)[3],
                   const uint8_t* colour) {
    int area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return;
    const int min_x = std::min({d[0].x, d[1].x, d[2].x}), max_x = std::max({d[0].x, d[1].x, d[2].x});
    const int min_y = std::min({d[0].y, d[1].y, d[2].y}), max_y = std::max({d[0].y, d[1].y, d[2].y});
    IRect box{min_x >> 1, min_y >> 1, (max_x - min_x) >> 1, (max_y - min_y) >> 1};
    {
        const int tx0 = std::min({t[0].x, t[1].x, t[2].x}), tx1 = std::max({t[0].x, t[1].x, t[2].x});
        const int ty0 = std::min({t[0].y, t[1].y, t[2].y}), ty1 = std::max({t[0].y, t[1].y, t[2].y});
        for (Corner& c : t) {
            if (tx1 > tx0 && c.x == tx1) --c.x;
            if (ty1 > ty0 && c.y == ty1) --c.y;
        }
    }
    if (!intersect(box, IRect{0, 0, canvas.width, canvas.height}, box) ||
        !intersect(box, clip_of(canvas), box))
        return;
    const bool clockwise = area > 0;
    area = std::abs(area);
    const int sign = clockwise ? 1 : -1;
    const int step_x0 = sign * (d[1].y - d[2].y) * 2, step_x1 = sign * (d[2].y - d[0].y) * 2,
              step_x2 = sign * (d[0].y - d[1].y) * 2;
    const int step_y0 = sign * (d[2].x - d[1].x) * 2, step_y1 = sign * (d[0].x - d[2].x) * 2,
              step_y2 = sign * (d[1].x - d[0].x) * 2;
    const int px = box.x * 2 + 1, py = box.y * 2 + 1;
    int row0 = sign * cross(d[1], d[2], px, py), row1 = sign * cross(d[2], d[0], px, py),
        row2 = sign * cross(d[0], d[1], px, py);
    const int bias0 = top_left(d[1], d[2], clockwise) ? 0 : -1,
              bias1 = top_left(d[2], d[0], clockwise) ? 0 : -1,
              bias2 = top_left(d[0], d[1], clockwise) ? 0 : -1;
    const int64_t s20x = t[0].x - t[2].x, s21x = t[1].x - t[2].x, s20y = t[0].y - t[2].y,
                  s21y = t[1].y - t[2].y;
    const int64_t s2ax = int64_t(t[2].x) * area, s2ay = int64_t(t[2].y) * area;
    const GeneralMix<false> mix{colour[0], colour[1], colour[2], colour[3]};
    const Edges edges(step_x0, step_x1, step_x2);
    // A pixel's texel is its weights' sum of the corners' texels over the area: never below the least
    // of them nor above the greatest (the weights of a pixel inside are none of them negative), so
    // when the corners lie in the picture every texel does.
    const bool texels_inside =
        std::max({t[0].x, t[1].x, t[2].x}) < pic.width && std::max({t[0].y, t[1].y, t[2].y}) < pic.height;
    const Divider by_area(area);
    const Quotient::Step step_sx = Quotient::step_of(step_x0 * s20x + step_x1 * s21x, area),
                         step_sy = Quotient::step_of(step_x0 * s20y + step_x1 * s21y, area);
    for (int y = 0; y < box.h; ++y, row0 += step_y0, row1 += step_y1, row2 += step_y2) {
        uint32_t* out = canvas.pixels + std::ptrdiff_t(box.y + y) * canvas.pitch + box.x;
        int64_t lo = 0, hi = box.w;
        edges.inside(row0 + bias0, row1 + bias1, row2 + bias2, lo, hi);
        if (lo >= hi) continue;
        // The texel's coordinates are stepped along the run.
        const int64_t w0 = row0 + lo * step_x0, w1 = row1 + lo * step_x1;
        Quotient qx(w0 * s20x + w1 * s21x + s2ax, area, by_area);
        Quotient qy(w0 * s20y + w1 * s21y + s2ay, area, by_area);
        mix_fetched(out + lo, hi - lo, mix, [&] {
            const int64_t sx = qx.value(), sy = qy.value();
            qx.step(step_sx);
            qy.step(step_sy);
            if (!texels_inside && (sx >= pic.width || sy >= pic.height)) return 0u; // left as it is
            return pic.pixels[std::ptrdiff_t(sy) * pic.width + sx];
        });
    }
}

} // namespace

void fill_rect(const Canvas& canvas, float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b,
               uint8_t a) {
    int x0 = int(x), y0 = int(y);
    int x1 = x0 + std::max(int(w), 1), y1 = y0 + std::max(int(h), 1);
    x0 = std::max(x0, canvas.x0);
    y0 = std::max(y0, canvas.y0);
    x1 = std::min(x1, canvas.x1);
    y1 = std::min(y1, canvas.y1);
    if (x0 >= x1 || y0 >= y1 || a == 0) return; // a clear colour leaves every pixel as it is
    if (a == 255) {
        const uint32_t v = 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        for (int row = y0; row < y1; ++row) {
            uint32_t* line = canvas.pixels + std::ptrdiff_t(row) * canvas.pitch;
            std::fill(line + x0, line + x1, v);
        }
        return;
    }
    const unsigned pr = r * unsigned(a) / 255u, pg = g * unsigned(a) / 255u, pb = b * unsigned(a) / 255u;
    const FillMix mix{uint32_t(a) << 24 | pr << 16 | pg << 8 | pb, a};
    for (int row = y0; row < y1; ++row) {
        uint32_t* line = canvas.pixels + std::ptrdiff_t(row) * canvas.pitch;
        mix_run(line + x0, line + x0, x1 - x0, mix);
    }
}

namespace {

// What SDL makes of a triangle list, step by step: a rectangle (two triangles sharing an edge that make
// an upright rectangle of one colour) or a single triangle.
struct Step {
    bool rect;
    int k0, k1, k2; // a rectangle: its top-left corner, its bottom-right one, and a corner for the colour
};

// Textured steps: a rectangle is a copy of the part of the picture its corners' texture coordinates
// frame (mirrored where they run backwards), a triangle is copied texel by texel; both modulated by
// their colour. False, with nothing drawn, for a triangle with corners of different colours or a copy
// the canvas leaves to SDL.
bool copy_steps(const Canvas& canvas, const Picture& pic, const float* xy, const float* uv,
                const uint8_t* rgba, int stride, const std::vector<Step>& steps) {
    auto at = [&](const float* base, int k) {
        return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(base) +
                                              std::ptrdiff_t(k) * stride);
    };
    enum class Kind { COPY, FILL, TRIANGLE };
    struct Planned {
        Kind kind;
        Copy c;
        const Step* step;
    };
    auto colour_of = [&](int k) {
        const uint8_t* c = rgba + std::ptrdiff_t(k) * stride;
        return (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
    };
    thread_local std::vector<Planned> planned;
    planned.clear();
    for (const Step& st : steps) {
        if (!st.rect) {
            // A triangle of one colour is copied texel by texel; corners of different colours are SDL's.
            if (colour_of(st.k0) != colour_of(st.k1) || colour_of(st.k1) != colour_of(st.k2)) return false;
            planned.push_back(Planned{Kind::TRIANGLE, Copy(), &st});
            continue;
        }
        const float* a = at(xy, st.k0);
        const float* b = at(xy, st.k1);
        const float* ua = at(uv, st.k0);
        const float* ub = at(uv, st.k1);
        const uint8_t* col = rgba + std::ptrdiff_t(st.k2) * stride;
        Copy c;
        c.src_x = int(ua[0] * float(pic.width));
        c.src_y = int(ua[1] * float(pic.height));
        c.src_w = int(ub[0] * float(pic.width) - float(c.src_x));
        c.src_h = int(ub[1] * float(pic.height) - float(c.src_y));
        c.dst_x = a[0];
        c.dst_y = a[1];
        c.dst_w = b[0] - a[0];
        c.dst_h = b[1] - a[1];
        c.r = col[0];
        c.g = col[1];
        c.b = col[2];
        c.a = col[3];
        if (c.src_w != 0 && c.src_h != 0) {
            if (c.src_w < 0) {
                c.flip_h = true;
                c.src_w = -c.src_w;
                c.src_x -= c.src_w;
            }
            if (c.src_h < 0) {
                c.flip_v = true;
                c.src_h = -c.src_h;
                c.src_y -= c.src_h;
            }
            // Copies under a pixel are SDL's to judge.
            if (!(c.dst_w >= 1.0f && c.dst_h >= 1.0f)) return false;
            planned.push_back(Planned{Kind::COPY, c, &st});
        } else if (c.dst_w != 0.0f && c.dst_h != 0.0f) {
            planned.push_back(
                Planned{Kind::FILL, c, &st}); // no part of the picture: the rectangle in its colour
        }
    }
    for (const Planned& p : planned) {
        switch (p.kind) {
            case Kind::COPY:
                draw(canvas, pic, p.c);
                break;
            case Kind::FILL:
                fill_rect(canvas, p.c.dst_x, p.c.dst_y, p.c.dst_w, p.c.dst_h, p.c.r, p.c.g, p.c.b, p.c.a);
                break;
            case Kind::TRIANGLE: {
                const int ks[3] = {p.step->k0, p.step->k1, p.step->k2};
                Corner d[3], t[3];
                for (int i = 0; i < 3; ++i) {
                    d[i] = Corner{int(at(xy, ks[i])[0]) * 2, int(at(xy, ks[i])[1]) * 2};
                    t[i] = Corner{int(at(uv, ks[i])[0] * float(pic.width)),
                                  int(at(uv, ks[i])[1] * float(pic.height))};
                }
                copy_triangle(canvas, pic, d, t, rgba + std::ptrdiff_t(ks[0]) * stride);
                break;
            }
        }
    }
    return true;
}

// Triangles as SDL's software renderer draws them; textured (pic and uv given) or of plain colours.
bool draw_triangles(const Canvas& canvas, const Picture* pic, const float* xy, const float* uv,
                    const uint8_t* rgba, int stride, int count, const int* indices, int index_count) {
    if (canvas.pixels == nullptr || index_count % 3 != 0) return false;
    if (count < 3) return true;    // SDL draws nothing
    constexpr float FAR = 8000.0f; // half-pixel cross products stay inside 32 bits
    auto at = [&](int k) {
        return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(xy) +
                                              std::ptrdiff_t(k) * stride);
    };
    auto colour_of = [&](int k) {
        const uint8_t* c = rgba + std::ptrdiff_t(k) * stride;
        return (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
    };
    // SDL refuses texture coordinates outside the picture (and cannot be followed through ones that are
    // not numbers).
    if (pic != nullptr)
        for (int k = 0; k < count; ++k) {
            const float* t = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(uv) +
                                                            std::ptrdiff_t(k) * stride);
            if (!(t[0] >= 0.0f && t[0] <= 1.0f && t[1] >= 0.0f && t[1] <= 1.0f)) return false;
        }
    for (int i = 0; i < index_count; ++i) {
        const int k = indices[i];
        if (k < 0 || k >= count) return false;
        const float* p = at(k);
        if (!(std::abs(p[0]) <= FAR && std::abs(p[1]) <= FAR)) return false;
    }
    // What SDL makes of the list, in order: rectangles (two triangles sharing an edge that make an
    // upright rectangle of one colour) and single triangles, which must each be of one colour here.
    thread_local std::vector<Step> steps;
    steps.clear();
    int prev[3] = {-1, -1, -1};
    for (int i = 0; i < index_count; i += 3) {
        const int k0 = indices[i], k1 = indices[i + 1], k2 = indices[i + 2];
        if (prev[0] == -1) {
            prev[0] = k0;
            prev[1] = k1;
            prev[2] = k2;
            continue;
        }
        int shared = 0;
        for (int p : prev)
            shared += p == k0 || p == k1 || p == k2;
        bool quad = shared == 2;
        int A = -1, B = -1, C = -1, C2 = -1;
        if (quad) {
            const float x0 = at(k0)[0], y0 = at(k0)[1], x1 = at(k1)[0], y1 = at(k1)[1], x2 = at(k2)[0],
                        y2 = at(k2)[1];
            if (x0 <= x1 && y0 <= y1)
                A = x0 <= x2 && y0 <= y2 ? k0 : k2;
            else
                A = x1 <= x2 && y1 <= y2 ? k1 : k2;
            if (x0 >= x1 && y0 >= y1)
                B = x0 >= x2 && y0 >= y2 ? k0 : k2;
            else
                B = x1 >= x2 && y1 >= y2 ? k1 : k2;
            C = k0 != A && k0 != B ? k0 : k1 != A && k1 != B ? k1 : k2;
            C2 = prev[0] != A && prev[0] != B ? prev[0] : prev[1] != A && prev[1] != B ? prev[1] : prev[2];
            const float ax = at(A)[0], ay = at(A)[1], bx = at(B)[0], by = at(B)[1];
            auto right_angle = [&](int k) {
                const float cx = at(k)[0], cy = at(k)[1];
                return (ax == cx && by == cy) || (ay == cy && bx == cx);
            };
            quad = right_angle(C) && right_angle(C2);
        }
        if (quad) {
            const uint32_t c = colour_of(A);
            quad = colour_of(B) == c && colour_of(C) == c && colour_of(C2) == c;
        }
        if (quad) {
            steps.push_back(Step{true, A, B, k0});
            prev[0] = -1;
        } else {
            steps.push_back(Step{false, prev[0], prev[1], prev[2]});
            prev[0] = k0;
            prev[1] = k1;
            prev[2] = k2;
        }
    }
    if (prev[0] != -1) steps.push_back(Step{false, prev[0], prev[1], prev[2]});
    if (pic != nullptr) return copy_steps(canvas, *pic, xy, uv, rgba, stride, steps);
    for (const Step& st : steps)
        if (!st.rect && (colour_of(st.k0) != colour_of(st.k1) || colour_of(st.k1) != colour_of(st.k2)))
            return false;

    auto corner = [&](int k) { return Corner{int(at(k)[0]) * 2, int(at(k)[1]) * 2}; };
    for (const Step& st : steps) {
        if (st.rect) {
            const float x = at(st.k0)[0], y = at(st.k0)[1];
            const float w = at(st.k1)[0] - x, h = at(st.k1)[1] - y;
            if (w == 0.0f || h == 0.0f) continue;
            const uint8_t* c = rgba + std::ptrdiff_t(st.k2) * stride;
            fill_rect(canvas, x, y, w, h, c[0], c[1], c[2], c[3]);
            continue;
        }
        fill_triangle(canvas, corner(st.k0), corner(st.k1), corner(st.k2), colour_of(st.k0));
    }
    return true;
}

} // namespace

bool fill_triangles(const Canvas& canvas, const float* xy, const uint8_t* rgba, int stride, int count,
                    const int* indices, int index_count) {
    return draw_triangles(canvas, nullptr, xy, nullptr, rgba, stride, count, indices, index_count);
}

bool copy_triangles(const Canvas& canvas, const Picture& picture, const float* xy, const float* uv,
                    const uint8_t* rgba, int stride, int count, const int* indices, int index_count) {
    if (picture.pixels == nullptr || uv == nullptr) return false;
    return draw_triangles(canvas, &picture, xy, uv, rgba, stride, count, indices, index_count);
}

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
