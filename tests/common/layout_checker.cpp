#include "common/layout_checker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>

#include "engine/nodes2d/canvas_drawer.h"
#include "engine/nodes2d/canvas_item.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/base_button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"

namespace engine::testing {

namespace {

using Op = CanvasDrawer::Op;

const Rect2 CANVAS(0.0f, 0.0f, float(RenderServer::CANVAS_WIDTH), float(RenderServer::CANVAS_HEIGHT));

using Quad = std::array<Vector2, 4>;

// One line of text as drawn.
struct Line {
    std::string text;
    Rect2 rect;                 // where the line is drawn, uncut (turned: the box round the turned line)
    Rect2 visible;              // the part no clip cuts (empty when none is left)
    std::optional<Quad> turned; // the line's four corners where it is drawn turned
    Font* font = nullptr;
    int size = 0;
};

// What one item of the draw list puts on the canvas.
struct Drawn {
    CanvasItem* item = nullptr;
    std::vector<Line> lines;
    std::vector<Rect2> shapes; // opaque enough to hide a text, clipped
    // For each shape, its four corners where it is drawn turned (a card tilted on a board): the
    // shape's box then reaches past its corners, and only the turned shape covers anything.
    std::vector<std::optional<Quad>> turned;
    bool backdrop = false;    // fills the canvas
    bool cut_by_clip = false; // a line runs past a clip
    Rect2 cutting_clip;
    int drawn_size = 0; // the largest size its lines are drawn at
};

// More than a pixel of overlap both ways.
bool overlaps(const Rect2& a, const Rect2& b) {
    const Rect2 i = a.intersection(b);
    return i.size.x > LayoutChecker::SLACK && i.size.y > LayoutChecker::SLACK;
}

// Any overlap at all, however thin.
bool touches(const Rect2& a, const Rect2& b) {
    const Rect2 i = a.intersection(b);
    return i.size.x > 0.0f && i.size.y > 0.0f;
}

bool inside(const Rect2& inner, const Rect2& outer) {
    return outer.grow(LayoutChecker::SLACK).encloses(inner);
}

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

Quad corners_of(const Rect2& r) {
    return {r.position, r.position + Vector2(r.size.x, 0.0f), r.position + r.size,
            r.position + Vector2(0.0f, r.size.y)};
}

Quad turn(const Transform2D& transform, const Rect2& r) {
    Quad q = corners_of(r);
    for (Vector2& p : q)
        p = transform.xform(p);
    return q;
}

Rect2 bounds_of(const Quad& q) {
    Rect2 r(q[0], Vector2());
    for (const Vector2& p : q)
        r = r.expand(p);
    return r;
}

bool is_turned(const Transform2D& transform) {
    return std::abs(transform.x.y) > 0.01f;
}

// How far two quads overlap along the axis (projected lengths, negative for a gap).
float overlap_along(const Quad& a, const Quad& b, Vector2 axis) {
    const auto span = [&](const Quad& q) {
        float low = q[0].dot(axis), high = low;
        for (const Vector2& p : q) {
            low = std::min(low, p.dot(axis));
            high = std::max(high, p.dot(axis));
        }
        return std::make_pair(low, high);
    };
    const auto [alow, ahigh] = span(a);
    const auto [blow, bhigh] = span(b);
    return std::min(ahigh, bhigh) - std::max(alow, blow);
}

// Whether two quads (rectangles, upright or turned) overlap by more than depth along every
// separating axis (the sides of both).
bool quads_overlap(const Quad& a, const Quad& b, float depth) {
    const Vector2 axes[] = {(a[1] - a[0]).normalized(), (a[3] - a[0]).normalized(),
                            (b[1] - b[0]).normalized(), (b[3] - b[0]).normalized()};
    return std::all_of(std::begin(axes), std::end(axes),
                       [&](Vector2 axis) { return overlap_along(a, b, axis) > depth; });
}

// Whether two drawn areas reach over each other: more than a pixel both ways, or at all (thin);
// where one is turned (a card tilted on a board), where its turned outline does, not its box.
bool areas_hit(const Rect2& a, const std::optional<Quad>& a_turned, const Rect2& b,
               const std::optional<Quad>& b_turned, bool thin) {
    if (!(thin ? touches(a, b) : overlaps(a, b))) return false;
    if (!a_turned && !b_turned) return true;
    return quads_overlap(a_turned ? *a_turned : corners_of(a), b_turned ? *b_turned : corners_of(b),
                         thin ? 0.0f : LayoutChecker::SLACK);
}

Rect2 bounds_of(std::span<const Vector2> points) {
    if (points.empty()) return Rect2();
    Rect2 r(points[0], Vector2());
    for (const Vector2& p : points)
        r = r.expand(p);
    return r;
}

// Where a line's glyphs put ink, from its top-left corner: what a player sees of it, narrower than
// the line's box (a pixel font's line box holds room above and below its letters). Empty for a line
// that draws nothing.
Rect2 ink_of(Font& font, const std::string& text, int size) {
    static std::map<std::tuple<uint64_t, int, std::string>, Rect2> cache;
    const auto key = std::make_tuple(font.get_id(), size, text);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    const Image image = font.render(font.layout(text, size, -1.0f, AutowrapMode::OFF), size, Color::white());
    const int w = image.get_width(), h = image.get_height();
    const std::vector<uint8_t>& data = image.get_data();
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (data[size_t(y * w + x) * 4 + 3] > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const Rect2 ink = right < 0
                          ? Rect2()
                          : Rect2(float(left), float(top), float(right - left + 1), float(bottom - top + 1));
    cache.emplace(key, ink);
    return ink;
}

Rect2 cut(const Rect2& r, const Rect2* clip) {
    return clip != nullptr ? r.intersection(*clip) : r;
}

// Whether shape k of an item reaches over the area.
bool shape_hits(const Drawn& d, size_t k, const Rect2& r, const std::optional<Quad>& r_turned, bool thin) {
    return areas_hit(r, r_turned, d.shapes[k], d.turned[k], thin);
}

Drawn read_item(const CanvasRenderer::DrawItem& d, const std::vector<Rect2>& clips) {
    Drawn out;
    out.item = d.item;
    const CanvasDrawer& drawer = d.item->get_canvas_drawer();
    Transform2D transform = d.transform;
    std::vector<Rect2> clip_stack;
    if (d.clip >= 0) clip_stack.push_back(clips[size_t(d.clip)]);
    for (const CanvasDrawer::Command& c : drawer.get_commands()) {
        const Rect2* clip = clip_stack.empty() ? nullptr : &clip_stack.back();
        const float alpha = c.color.a * d.modulate.a;
        Rect2 shape;
        bool solid = false;
        switch (c.op) {
            case Op::SET_TRANSFORM:
                transform = d.transform * c.transform;
                continue;
            case Op::PUSH_CLIP: {
                Rect2 r = transform.xform(c.rect);
                if (clip != nullptr) r = r.intersection(*clip);
                clip_stack.push_back(r);
                continue;
            }
            case Op::POP_CLIP:
                if (clip_stack.size() > (d.clip >= 0 ? 1u : 0u)) clip_stack.pop_back();
                continue;
            case Op::STRING: {
                const std::string& text = drawer.get_string(c);
                if (blank(text) || !c.font || c.text.color.a * d.modulate.a < LayoutChecker::COVER_ALPHA)
                    continue;
                const Rect2 ink = ink_of(*c.font, text, c.text.size);
                if (!ink.has_area()) continue;
                const float outline = float(std::max(0, c.text.outline_size));
                Line line{text, Rect2(transform.xform(c.a) + ink.position, ink.size).grow(outline), Rect2(),
                          std::nullopt};
                if (is_turned(transform)) {
                    line.turned = turn(transform, Rect2(c.a + ink.position, ink.size).grow(outline));
                    line.rect = bounds_of(*line.turned);
                }
                line.font = c.font.get();
                line.size = c.text.size;
                line.visible = cut(line.rect, clip);
                if (clip != nullptr && !inside(line.rect, *clip) && line.visible.has_area()) {
                    out.cut_by_clip = true;
                    out.cutting_clip = *clip;
                }
                out.lines.push_back(std::move(line));
                out.drawn_size = std::max(out.drawn_size, c.text.size);
                continue;
            }
            case Op::RECT:
                // A rule a pixel thick (a box's border drawn as rects) on a turned box is a line: its
                // bounding box would reach over the caption it runs past. Upright, it is the box's edge.
                if (std::abs(transform.x.y) > 0.01f && std::min(c.rect.size.x, c.rect.size.y) <= 1.0f)
                    continue;
                shape = transform.xform(c.rect);
                solid = c.filled;
                break;
            case Op::TEXTURE:
                shape = transform.xform(c.rect);
                solid = c.texture.get() != nullptr;
                break;
            case Op::POLYGON:
                shape = transform.xform(bounds_of(drawer.get_points(c)));
                solid = true;
                break;
            case Op::CIRCLE:
                shape = transform.xform(
                    Rect2(c.a - Vector2(c.radius, c.radius), Vector2(c.radius, c.radius) * 2.0f));
                solid = c.filled;
                break;
            case Op::LINE:
            case Op::POLYLINE:
                continue; // borders and underlines hide no text
        }
        if (!solid || alpha < LayoutChecker::COVER_ALPHA) continue;
        std::optional<Quad> quad;
        if ((c.op == Op::RECT || c.op == Op::TEXTURE) && is_turned(transform)) quad = turn(transform, c.rect);
        // Only what lands on the canvas can cover anything (a panel parked above the screen may
        // still reach into it).
        shape = cut(shape, clip).intersection(CANVAS);
        if (!shape.has_area()) continue;
        if (!quad && inside(CANVAS, shape.grow(LayoutChecker::SLACK))) out.backdrop = true;
        out.shapes.push_back(shape);
        out.turned.push_back(quad);
    }
    return out;
}

// The code point of the UTF-8 text that ends at byte end, and where it starts.
char32_t code_point_before(std::string_view text, size_t end, size_t& start) {
    start = end;
    if (end == 0) return 0;
    start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const size_t length = end - start;
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = start + 1; k < end; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return cp;
}

char32_t code_point_at(std::string_view text, size_t at, size_t& end) {
    end = at;
    if (at >= text.size()) return 0;
    end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    size_t start = 0;
    return code_point_before(text, end, start);
}

// A letter or digit of a script that breaks its lines between words (ASCII, Latin, Greek, Cyrillic),
// or the '_' that joins the words of a key.
bool is_letter(char32_t c) {
    if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0 || c == '_';
    return (c >= 0xC0 && c <= 0x52F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1FFF);
}

// The word a line break cuts, when the line ends inside a word of the text: the letters before the
// break and those after it, written together in the text. Empty when the break lies between words.
// at is where the line starts in the text, and becomes where the next one may start.
std::string broken_word(std::string_view text, size_t& at, std::string_view line) {
    // A line broken at a soft hyphen of the text ends with the hyphen it shows there.
    static constexpr std::string_view SOFT_HYPHEN = "\xC2\xAD";
    if (!line.empty() && line.back() == '-') {
        const std::string soft = std::string(line.substr(0, line.size() - 1)) + std::string(SOFT_HYPHEN);
        if (const size_t found = text.find(soft, at); found != std::string_view::npos) {
            at = found + soft.size();
            return "";
        }
    }
    const size_t found = text.find(line, at);
    if (found == std::string_view::npos) {
        at = text.size();
        return "";
    }
    at = found + line.size();
    size_t start = at, end = at;
    while (start > found) {
        size_t before = 0;
        if (!is_letter(code_point_before(text, start, before))) break;
        start = before;
    }
    while (end < text.size()) {
        size_t after = 0;
        if (!is_letter(code_point_at(text, end, after))) break;
        end = after;
    }
    if (start == at || end == at) return "";
    return std::string(text.substr(start, end - start));
}

bool in_scroll_list(const Node* node) {
    for (const Node* n = node->get_parent(); n != nullptr; n = n->get_parent())
        if (dynamic_cast<const ScrollContainer*>(n) != nullptr) return true;
    return false;
}

Rect2 text_bounds(const Drawn& d) {
    Rect2 r = d.lines.front().rect;
    for (const Line& l : d.lines)
        r = r.merge(l.rect);
    return r;
}

// What a scrolling list shows of a text: the list's clip cuts an entry at its edge, and the entry
// lies in its window as far as it is drawn.
Rect2 shown_bounds(const Drawn& d) {
    Rect2 r;
    for (const Line& l : d.lines)
        if (l.visible.has_area()) r = r.has_area() ? r.merge(l.visible) : l.visible;
    return r;
}

std::string first_line(const Drawn& d) {
    std::string t = d.lines.front().text;
    if (t.size() > 40) {
        size_t cut_at = 37;
        while (cut_at > 0 && (static_cast<unsigned char>(t[cut_at]) & 0xC0) == 0x80)
            --cut_at; // never inside a character
        t = t.substr(0, cut_at) + "...";
    }
    return t;
}

// The same text a pixel or two beside: a drop shadow.
bool is_shadow(const Drawn& a, const Drawn& b) {
    if (a.lines.size() != b.lines.size()) return false;
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const Vector2 d = a.lines[i].rect.position - b.lines[i].rect.position;
        if (a.lines[i].text != b.lines[i].text || std::abs(d.x) > LayoutChecker::SHADOW_OFFSET ||
            std::abs(d.y) > LayoutChecker::SHADOW_OFFSET)
            return false;
    }
    return true;
}

std::string rect_text(const Rect2& r) {
    char out[64];
    std::snprintf(out, sizeof out, "(%g,%g %gx%g)", std::round(r.position.x), std::round(r.position.y),
                  std::round(r.size.x), std::round(r.size.y));
    return out;
}

} // namespace

const char* LayoutFinding::kind_name(Kind kind) {
    switch (kind) {
        case TEXT_OUTSIDE_BOX:
            return "text outside its box";
        case OFF_CANVAS:
            return "box off the canvas";
        case COVERED:
            return "text covered";
        case TEXTS_OVERLAP:
            return "texts overlap";
        case TEXT_SHRUNK:
            return "text shrunk";
        case WORD_BROKEN:
            return "word broken";
    }
    return "?";
}

std::string LayoutFinding::describe() const {
    std::string out =
        "[" + screen + "] " + kind_name(kind) + ": " + path + " \"" + text + "\" " + rect_text(rect);
    switch (kind) {
        case TEXT_OUTSIDE_BOX:
            out += " runs out of " + (other_path.empty() ? std::string("its box") : other_path) + " " +
                   rect_text(other_rect);
            break;
        case OFF_CANVAS:
            out += " is not wholly on the canvas " + rect_text(other_rect);
            break;
        case COVERED:
            out += " lies under " + other_path + " " + rect_text(other_rect);
            break;
        case TEXTS_OVERLAP:
            out += " lies over " + other_path + " " + rect_text(other_rect);
            break;
        case TEXT_SHRUNK:
            out += " is drawn at " + std::to_string(drawn_size) + " px of its " + std::to_string(meant_size);
            break;
        case WORD_BROKEN:
            out += " breaks \"" + other_path + "\" (" + std::to_string(drawn_size) +
                   " px wide) between its lines";
            break;
    }
    return out;
}

std::string LayoutChecker::describe(const std::vector<LayoutFinding>& findings) {
    std::string out;
    for (const LayoutFinding& f : findings)
        out += f.describe() + "\n";
    return out;
}

std::vector<LayoutFinding> LayoutChecker::check(SceneTree& tree, std::string_view screen) const {
    CanvasRenderer renderer;
    const std::vector<CanvasRenderer::DrawItem>& list = renderer.collect(tree);
    std::vector<Drawn> drawn;
    drawn.reserve(list.size());
    size_t first = 0;
    for (const CanvasRenderer::DrawItem& d : list) {
        drawn.push_back(read_item(d, renderer.get_clip_rects()));
        if (drawn.back().backdrop) first = drawn.size() - 1;
    }

    std::unordered_map<const CanvasItem*, size_t> index_of;
    for (size_t i = 0; i < drawn.size(); ++i)
        index_of.emplace(drawn[i].item, i);
    // The nearest ancestor that draws a box over its whole rectangle (a panel, a card, a button):
    // the box a player sees the text in. Null when there is none in front of the backdrop.
    auto panel_of = [&](const CanvasItem* item, Rect2& panel_rect) -> const Control* {
        for (const Node* n = item->get_parent(); n != nullptr; n = n->get_parent()) {
            const auto* control = dynamic_cast<const Control*>(n);
            if (control == nullptr) continue;
            const auto it = index_of.find(control);
            if (it == index_of.end() || it->second < first) continue;
            const Rect2 rect = list[it->second].transform.xform(Rect2(Vector2(), control->get_size()));
            for (const Rect2& shape : drawn[it->second].shapes)
                if (inside(rect, shape)) {
                    panel_rect = rect;
                    return control;
                }
        }
        return nullptr;
    };

    // A text wholly under one window-sized box drawn later, together with the panel it stands on,
    // lies behind a window: hidden, not unreadable. Under a box that leaves part of its panel out (a
    // bar laid over the top of a panel), or under a smaller one (a bar over a whole strip), it is
    // covered, and reported as such.
    auto hidden_behind = [&](size_t i) {
        Rect2 panel_rect;
        const bool has_panel = panel_of(drawn[i].item, panel_rect) != nullptr;
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            if (drawn[j].item->is_ancestor_of(drawn[i].item)) continue;
            for (const Rect2& shape : drawn[j].shapes)
                if (std::all_of(
                        drawn[i].lines.begin(), drawn[i].lines.end(),
                        [&](const Line& l) { return !l.visible.has_area() || inside(l.visible, shape); }) &&
                    (!has_panel || inside(panel_rect, shape)) &&
                    shape.get_area() >= CANVAS.get_area() * LayoutChecker::WINDOW_SHARE)
                    return true;
        }
        return false;
    };

    std::vector<LayoutFinding> out;
    auto finding = [&](LayoutFinding::Kind kind, const Drawn& d, const Rect2& rect, std::string other_path,
                       const Rect2& other_rect) {
        LayoutFinding f;
        f.kind = kind;
        f.screen = std::string(screen);
        f.path = d.item->get_path();
        f.text = first_line(d);
        f.rect = rect;
        f.other_path = std::move(other_path);
        f.other_rect = other_rect;
        out.push_back(std::move(f));
    };

    // The texts to check: in front of the last backdrop, not wholly cut away, not parked off the canvas.
    std::vector<size_t> texts;
    for (size_t i = first; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        if (d.lines.empty()) continue;
        if (std::none_of(d.lines.begin(), d.lines.end(), [](const Line& l) { return l.visible.has_area(); }))
            continue;
        if (hidden_behind(i)) continue;
        const auto* control = dynamic_cast<const Control*>(d.item);
        const Rect2 bounds = text_bounds(d);
        const Rect2 box =
            control != nullptr ? list[i].transform.xform(Rect2(Vector2(), control->get_size())) : bounds;
        if (!overlaps(box, CANVAS) && !overlaps(bounds, CANVAS)) continue;
        texts.push_back(i);
        // An entry of a scrolling list may reach past the canvas: its list cuts it.
        if (!inside(box, CANVAS) && !in_scroll_list(d.item))
            finding(LayoutFinding::OFF_CANVAS, d, box, "", CANVAS);
        Rect2 panel_rect;
        if (control != nullptr && !inside(bounds, box)) {
            finding(LayoutFinding::TEXT_OUTSIDE_BOX, d, bounds, "", box);
        } else if (d.cut_by_clip && !in_scroll_list(d.item)) {
            finding(LayoutFinding::TEXT_OUTSIDE_BOX, d, bounds, "a clip", d.cutting_clip);
        } else if (const Control* panel = panel_of(d.item, panel_rect);
                   panel != nullptr &&
                   !inside(in_scroll_list(d.item) ? shown_bounds(d) : bounds, panel_rect)) {
            finding(LayoutFinding::TEXT_OUTSIDE_BOX, d, bounds, panel->get_path(), panel_rect);
        }
        // A word is broken only where it shows a hyphen (its own, or at a soft hyphen of the text).
        const int meant = options_.meant_font_size ? options_.meant_font_size(*d.item) : 0;
        if (const auto* label = dynamic_cast<const Label*>(d.item); label != nullptr)
            for (size_t k = 0, at = 0; k + 1 < d.lines.size(); ++k) {
                const Line& line = d.lines[k];
                const std::string word = broken_word(label->get_text(), at, line.text);
                if (word.empty() || line.font == nullptr) continue;
                finding(LayoutFinding::WORD_BROKEN, d, line.rect, word, Rect2());
                out.back().drawn_size = int(std::lround(line.font->get_string_size(word, line.size).x));
            }
        if (options_.meant_font_size) {
            if (meant > 0 && float(d.drawn_size) < float(meant) * MIN_SHRINK) {
                finding(LayoutFinding::TEXT_SHRUNK, d, bounds, "", Rect2());
                out.back().drawn_size = d.drawn_size;
                out.back().meant_size = meant;
            }
        }
        // Under a small part of its own drawing (a background that holds the whole box is none).
        for (const Rect2& shape : d.shapes) {
            if (control != nullptr && inside(box, shape)) continue;
            const auto hit = std::find_if(d.lines.begin(), d.lines.end(), [&](const Line& l) {
                return overlaps(l.visible, shape) && !inside(l.visible, shape);
            });
            if (hit != d.lines.end()) {
                finding(LayoutFinding::COVERED, d, hit->visible, "its own drawing", shape);
                break;
            }
        }
    }

    for (size_t t = 0; t < texts.size(); ++t) {
        const Drawn& d = drawn[texts[t]];
        // The box it is drawn in, where it draws one (a button, a field).
        const auto* control = dynamic_cast<const Control*>(d.item);
        Rect2 box;
        std::optional<Quad> box_turned;
        if (control != nullptr) {
            const Rect2 rect = list[texts[t]].transform.xform(Rect2(Vector2(), control->get_size()));
            if (std::any_of(d.shapes.begin(), d.shapes.end(),
                            [&](const Rect2& s) { return inside(rect, s); })) {
                box = rect;
                if (is_turned(list[texts[t]].transform))
                    box_turned = turn(list[texts[t]].transform, Rect2(Vector2(), control->get_size()));
            }
        }
        // Covered by what is drawn later.
        for (size_t j = texts[t] + 1; j < drawn.size(); ++j) {
            const Drawn& above = drawn[j];
            if (above.item->is_ancestor_of(d.item)) continue;
            bool hit = false;
            if (box.has_area() && !d.item->is_ancestor_of(above.item))
                for (size_t k = 0; k < above.shapes.size(); ++k)
                    if (shape_hits(above, k, box, box_turned, false)) {
                        finding(LayoutFinding::COVERED, d, box, above.item->get_path(), above.shapes[k]);
                        hit = true;
                        break;
                    }
            if (hit) continue;
            // A button drawn over a text hides what runs under it by a single pixel too (a long name
            // running under a card's inspect button).
            const bool button = dynamic_cast<const BaseButton*>(above.item) != nullptr;
            for (size_t k = 0; k < above.shapes.size() && !hit; ++k)
                for (const Line& l : d.lines)
                    if (shape_hits(above, k, l.visible, l.turned, button)) {
                        finding(LayoutFinding::COVERED, d, l.visible, above.item->get_path(),
                                above.shapes[k]);
                        hit = true;
                        break;
                    }
        }
        // Lying over another text.
        for (size_t u = t + 1; u < texts.size(); ++u) {
            const Drawn& other = drawn[texts[u]];
            if (is_shadow(d, other)) continue;
            bool hit = false;
            for (const Line& a : d.lines) {
                for (const Line& b : other.lines)
                    if (areas_hit(a.visible, a.turned, b.visible, b.turned, false)) {
                        finding(LayoutFinding::TEXTS_OVERLAP, d, a.visible, other.item->get_path(),
                                b.visible);
                        hit = true;
                        break;
                    }
                if (hit) break;
            }
        }
    }
    return out;
}

bool glob_match(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace engine::testing
