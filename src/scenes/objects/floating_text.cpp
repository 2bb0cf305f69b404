/*
 * Prepares, places, animates and draws pooled lines of battle text. A Preparer turns a text and
 * mode into a Prepared (scale, translated line, measured size), show_prepared() copies that into
 * the label and starts it, _process() moves and fades it, and animation_finished() returns it to
 * the pool through `available`. Placement happens twice: held_path() shifts the start so the whole
 * rise fits the field, and drawn_shift() corrects each drawing for the camera's current view. A
 * length_ above zero is what marks a label as in use. Text, scale and measured size must be
 * current before hold_on_canvas(), which works from them.
 */
#include "scenes/objects/floating_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>

#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "resources/keys/setting_keys.h"
#include "resources/tree_servers.h"
#include "scenes/objects/stage_settings.h"

namespace game {

namespace {

struct Style {
    engine::Color fill;
    engine::Color outline;
};

Style style_of(FloatingText::Label label) {
    switch (label) {
        case FloatingText::Label::ABILITY:
            return {engine::Color::from_rgba8(240, 236, 224), engine::Color::from_rgba8(26, 20, 32)};
        case FloatingText::Label::DAMAGE:
            return {engine::Color::from_rgba8(255, 255, 255), engine::Color::from_rgba8(122, 36, 48)};
        case FloatingText::Label::GOLD:
            return {engine::Color::from_rgba8(255, 214, 74), engine::Color::from_rgba8(58, 32, 16)};
        case FloatingText::Label::HEAL:
            return {engine::Color::from_rgba8(124, 255, 106), engine::Color::from_rgba8(20, 60, 30)};
        case FloatingText::Label::ULTIMATE:
            return {engine::Color::from_rgba8(160, 112, 255), engine::Color::from_rgba8(26, 20, 32)};
    }
    // Reached only by a value outside the enum.
    return {engine::Color::white(), engine::Color::black()};
}

} // namespace

// A new label is idle: hidden, off screen and with length_ at 0, so is_showing() is false until a
// text is shown.
FloatingText::FloatingText() : engine::Node2D("FloatingText") {
    // Room for the longest line the label is likely to show, so a pooled label never grows it.
    translated_.reserve(LINE_ROOM);
    shown_.reserve(LINE_ROOM);
    hide();
    set_position(OFF_SCREEN);
}

namespace {

// How a mode's label looks: its style, its prefix, its animation (its name, its length in seconds and
// how far the line rises), its layer and its scale setting.
struct ModeLook {
    FloatingText::Label label;
    const char* prefix;
    const char* animation;
    double length;
    float rise;
    int z_index;
    bool ability_scale; // else the damage text scale
};

// Seconds at speed 1; _process() multiplies the time step by the label's speed, so at speed 2 a
// name lasts half a second.
constexpr double NAME_LENGTH = 1.0;
constexpr double DAMAGE_LENGTH = 0.8;
constexpr double ULTIMATE_LENGTH = 1.4;
// Layers come out as 3 for ordinary lines, 7 for special damage and 8 for ultimates, so the latter
// two draw over the rest.
constexpr int SPECIAL_LAYER = FloatingText::BASE_LAYER + FloatingText::SPECIAL_LAYER_RAISE;
constexpr int ULTIMATE_LAYER = FloatingText::BASE_LAYER + FloatingText::ULTIMATE_LAYER_RAISE;

ModeLook look_of(int64_t mode) {
    using F = FloatingText;
    switch (mode) {
        case F::ABILITY:
            return {F::Label::ABILITY, "", "ability", NAME_LENGTH, F::NAME_RISE, F::BASE_LAYER, true};
        case F::DAMAGE:
            return {F::Label::DAMAGE, "", "damage", DAMAGE_LENGTH, F::DAMAGE_RISE, F::BASE_LAYER, false};
        case F::SPECIAL_DAMAGE:
            return {F::Label::GOLD, "", "damage", DAMAGE_LENGTH, F::DAMAGE_RISE, SPECIAL_LAYER, false};
        case F::HEAL:
            return {F::Label::HEAL, "+", "damage", DAMAGE_LENGTH, F::DAMAGE_RISE, F::BASE_LAYER, false};
        case F::ULTIMATE:
            return {F::Label::ULTIMATE, "", "ultimate", ULTIMATE_LENGTH, F::NAME_RISE, ULTIMATE_LAYER, true};
        // An unknown mode also ends up here and looks like a coin amount.
        default: // COIN
            return {F::Label::GOLD, "+", "damage", DAMAGE_LENGTH, F::DAMAGE_RISE, F::BASE_LAYER, false};
    }
}

} // namespace

// A line measured at 80 x 16 with scale 0.75 takes 60 x 12. The rise is not scaled, since it moves
// the label in its parent's coordinates.
FloatingText::Extent FloatingText::Prepared::extent() const {
    const float s = static_cast<float>(scale);
    return Extent{measured * engine::Vector2(s, s), look_of(mode).rise};
}

FloatingText::Preparer::Preparer(size_t kept_sizes) {
    if (kept_sizes == 0) return;
    // Rounded up to a power of two, 100 becoming 128, because measured() picks a place by masking
    // the hash with size - 1.
    kept_sizes_.resize(std::bit_ceil(kept_sizes));
}

// Looks the line up in a fixed table with one place per hash value, and measures it when that
// place holds something else. Sizes stay valid because font_ is not replaced once found.
engine::Vector2 FloatingText::Preparer::measured(std::string_view line) {
    find_font(font_);
    // Without a font a line's size is worked out from its length, not measured.
    if (kept_sizes_.empty() || !font_) return measure(font_, line);
    KeptSize& kept = kept_sizes_[std::hash<std::string_view>{}(line) & (kept_sizes_.size() - 1)];
    // Different lines can share a place, so the text itself is compared and not just the hash.
    if (kept.length != 0 && std::string_view(kept.line.data(), kept.length) == line) return kept.size;
    const engine::Vector2 size = measure(font_, line);
    // An empty line or one longer than the kept room is measured every time.
    if (!line.empty() && line.size() <= kept.line.size()) {
        std::copy(line.begin(), line.end(), kept.line.begin());
        // At most 31 characters get here, which fits the byte; 0 stays reserved for an empty
        // place.
        kept.length = static_cast<uint8_t>(line.size());
        kept.size = size;
    }
    return size;
}

// Overwrites every field of `out`, so a reused Prepared carries nothing over from its last text.
// The steps build on each other: the line is composed from the translation, and the size is
// measured from the finished line. That size is unscaled; Prepared::extent() applies the scale.
void FloatingText::Preparer::prepare(Prepared& out, const engine::Node& where, std::string_view text,
                                     int64_t mode, const GameManager* gm) {
    const ModeLook look = look_of(mode);
    out.mode = mode;
    if (look.ability_scale) {
        out.scale = ability_text_scale_.number(gm, keys::setting_default(keys::setting::ABILITY_TEXT_SCALE));
        // Keeps ultimate names readable when the player's setting is small: 0.5 becomes 0.75,
        // while 1.2 stays.
        if (mode == ULTIMATE) out.scale = std::max(out.scale, MIN_ULTIMATE_SCALE);
    } else {
        out.scale = damage_text_scale_.number(gm, keys::setting_default(keys::setting::DAMAGE_TEXT_SCALE));
    }
    tree_texts(where, "the floating text").translate_into(out.translated, text);
    // A count of 1 adds no suffix; set_repeats() composes the line again when a word recurs.
    compose(out.line, look.prefix, out.translated, 1);
    out.measured = measured(out.line);
}

void FloatingText::show_text(std::string_view target_text, int64_t text_mode, engine::Vector2 target_position,
                             double speed_scale) {
    preparer_.prepare(prepared_, *this, target_text, text_mode,
                      handed_game_manager(game_manager, "FloatingText"));
    show_prepared(target_text, prepared_, target_position, speed_scale);
}

// Starts the label over from any earlier state, so every field the animation uses is set here.
// `text` is copied into the label's own strings, and the caller may refill it afterwards.
void FloatingText::show_prepared(std::string_view target_text, const Prepared& text,
                                 engine::Vector2 target_position, double speed_scale) {
    const ModeLook look = look_of(text.mode);
    show();
    set_position(target_position);
    set_z_index(look.z_index);
    current_mode = text.mode;
    new_text.assign(target_text);
    // The floor keeps a zero or negative speed from leaving the label up for good; at 0.05 a 0.8
    // second animation takes 16 seconds.
    speed_ = std::max(speed_scale, 0.05);
    repeats_ = 1;
    label_ = look.label;
    prefix_ = look.prefix;
    animation_ = look.animation;
    length_ = look.length;
    rise_ = look.rise;
    set_scale(engine::Vector2(static_cast<float>(text.scale), static_cast<float>(text.scale)));
    translated_.assign(text.translated);
    shown_.assign(text.line);
    measured_line_ = text.measured;
    // The prepared size belongs to this very line, so local_box() need not measure it again.
    line_measured_ = true;
    start_ = get_position();
    // Must follow the scale and the measured size, as the path is built from both. It may move
    // start_, which is why the position is set once more after it.
    hold_on_canvas();
    set_position(start_);
    elapsed_ = 0.0;
    set_modulate(engine::Color::white());
    set_process(true);
    // Drawn again every frame: the camera's view decides where the line has room.
    set_redraw_every_frame(true);
}

void FloatingText::_process(double delta) {
    if (!is_showing()) return;
    elapsed_ += delta * speed_;
    const double length = animation_length();
    if (elapsed_ >= length) {
        // Return straight after this: a listener to `available` may already have started a new
        // text on this label.
        animation_finished();
        return;
    }
    const double t = elapsed_ / length;
    // Rise fast, then hang; fade over the last third.
    const double rise = static_cast<double>(this->rise()) * (1.0 - (1.0 - t) * (1.0 - t));
    // Computed from start_ each time, not added to the last position, so move_start() works in
    // mid-animation. At t = 0.5 the eased share is 0.75, or 10.5 of a damage line's 14 units.
    set_position(start_ + engine::Vector2(0.0f, static_cast<float>(-rise)));
    // Fully opaque up to t = 0.66, then linear: at t = 0.83 the alpha is 0.5.
    const double alpha = t < 0.66 ? 1.0 : std::max(0.0, 1.0 - (t - 0.66) / 0.34);
    set_modulate(engine::Color(1.0f, 1.0f, 1.0f, static_cast<float>(alpha)));
}

double FloatingText::progress() const {
    // An idle label has length 0 and reports 1, which also avoids dividing by zero.
    const double length = animation_length();
    return length > 0.0 ? std::clamp(elapsed_ / length, 0.0, 1.0) : 1.0;
}

// Restarts the rise and fade so the new count is seen for a full animation. The line may have
// grown, so its old size is dropped before hold_on_canvas(), which then measures it again and may
// shift the start. Counts below 1 become 1.
void FloatingText::set_repeats(int64_t count) {
    repeats_ = std::max<int64_t>(count, 1);
    compose_line();
    line_measured_ = false;
    hold_on_canvas();
    set_position(start_);
    elapsed_ = 0.0;
    set_modulate(engine::Color::white());
    queue_redraw();
}

// Leaves elapsed_ alone: the label sits at the new start until the next _process() puts the rise
// back on.
void FloatingText::move_start(engine::Vector2 to) {
    start_ = to;
    hold_on_canvas();
    set_position(start_);
}

void FloatingText::finish_now() {
    // The check keeps an idle label from emitting `available` a second time.
    if (is_showing()) animation_finished();
}

void FloatingText::compose_line() {
    compose(shown_, prefix_, translated_, repeats_);
}

void FloatingText::compose(std::string& out, const char* prefix, std::string_view translated,
                           int64_t repeats) {
    out.assign(prefix);
    out += translated;
    // "+" and "12" with 3 repeats give "+12 x3". The buffer has room for any 64-bit count.
    if (repeats > 1) {
        char count[24];
        const auto written = std::to_chars(count, count + sizeof count, repeats);
        out += " x";
        out.append(count, written.ptr);
    }
}

void FloatingText::find_font(engine::Ref<engine::Font>& font) {
    // Tries the game's font, then the engine's default. A font once found is kept; while both are
    // missing, each call tries again.
    if (!font) font = engine::Font::load(FONT_PATH);
    if (!font) font = engine::Font::get_default();
}

// Without a font the size is an estimate of 8 units per byte, so a 5-byte line counts as 40 x 16.
engine::Vector2 FloatingText::measure(const engine::Ref<engine::Font>& font, std::string_view line) {
    return font ? font->get_string_size(line, FONT_SIZE)
                : engine::Vector2(8.0f * static_cast<float>(line.size()), FONT_SIZE);
}

engine::Rect2 FloatingText::local_box() const {
    // Measured once per text: a line finding its place is measured against every other line.
    if (!line_measured_) {
        // The font is found once per label, as drawing does.
        find_font(font_);
        measured_line_ = measure(font_, shown_);
        line_measured_ = true;
    }
    // Centred on the label's origin, so scaling grows the line evenly around its position.
    return engine::Rect2(-measured_line_ / 2.0f, measured_line_);
}

engine::Vector2 FloatingText::line_size() const {
    return local_box().size * get_scale();
}

engine::Rect2 FloatingText::start_rect() const {
    const engine::Vector2 size = line_size();
    return engine::Rect2(start_ - size / 2.0f, size);
}

engine::Rect2 FloatingText::risen_rect() const {
    engine::Rect2 r = start_rect();
    // Negative y is up, so the top of the rise has the smaller y.
    r.position.y -= rise();
    return r;
}

// Works in two steps, first into the area and then out of the readout's corner. A 60 x 12 box at
// (10, 70) already lies in the area, but overlaps the corner, whose bottom is at 84; 84 + 12 is
// within the area's bottom of 268, so it moves down by 14.
engine::Vector2 FloatingText::shift_onto_field(const engine::Rect2& box) {
    const engine::Rect2& area = VISIBLE_AREA;
    // Along one axis: centred where it is longer than the area, else moved in past the nearer edge.
    auto along = [](float start, float length, float area_start, float area_length) {
        if (length > area_length) return area_start + (area_length - length) / 2.0f - start;
        if (start < area_start) return area_start - start;
        const float over = start + length - (area_start + area_length);
        return over > 0.0f ? -over : 0.0f;
    };
    engine::Vector2 shift(along(box.position.x, box.size.x, area.position.x, area.size.x),
                          along(box.position.y, box.size.y, area.position.y, area.size.y));
    const engine::Rect2 moved(box.position + shift, box.size);
    const engine::Rect2& corner = READOUT_CORNER;
    const float corner_right = corner.position.x + corner.size.x;
    const float corner_bottom = corner.position.y + corner.size.y;
    // The corner starts at the canvas origin, so testing its right and bottom edges is enough for
    // a box already moved into the area.
    if (moved.position.x < corner_right && moved.position.y < corner_bottom) {
        // Below the readout where the field has the room, else beside it.
        if (corner_bottom + moved.size.y <= area.position.y + area.size.y)
            shift.y += corner_bottom - moved.position.y;
        else
            shift.x += corner_right - moved.position.x;
    }
    return shift;
}

FloatingText::Extent FloatingText::extent() const {
    return Extent{line_size(), rise()};
}

// Shifts the rise as one piece, so a line that fits at its start but not at its top still moves.
// With start (300, 70), size 60 x 12 and a rise of 14, the path spans y 50 to 76; the area begins
// at 66, so the start moves down to y = 86. `start` is changed in place.
engine::Rect2 FloatingText::held_path(engine::Vector2& start, const Extent& extent) {
    // The whole rise, from the start up to its top (start_rect merged with risen_rect), before and
    // after the shift.
    const auto path_from = [&extent](engine::Vector2 from) {
        const engine::Rect2 at_start(from - extent.size / 2.0f, extent.size);
        engine::Rect2 risen = at_start;
        risen.position.y -= extent.up;
        return at_start.merge(risen);
    };
    const engine::Rect2 unmoved = path_from(start);
    const engine::Vector2 shift = shift_onto_field(unmoved);
    start += shift;
    // Most lines need no shift and keep the path just worked out (the same but perhaps for a zero's
    // sign, which no comparison tells apart).
    if (shift.x == 0.0f && shift.y == 0.0f) return unmoved;
    return path_from(start);
}

// `start` is a copy here, so a place can be weighed without changing the caller's value.
engine::Rect2 FloatingText::path_from(engine::Vector2 start, const Extent& extent) {
    return held_path(start, extent);
}

// Updates start_ and path_ together; setting start_ alone would leave other lines weighing their
// places against an outdated path.
void FloatingText::hold_on_canvas() {
    path_ = held_path(start_, extent());
}

// Uses the same box and shift as _draw(); the two have to change together.
engine::Rect2 FloatingText::drawn_rect() const {
    const engine::Rect2 box = local_box();
    return get_global_transform_with_canvas().xform(engine::Rect2(box.position + drawn_shift(), box.size));
}

engine::Vector2 FloatingText::drawn_shift() const {
    if (!is_inside_tree()) return engine::Vector2();
    const engine::Transform2D to_canvas = get_global_transform_with_canvas();
    const engine::Vector2 shift = shift_onto_field(to_canvas.xform(local_box()));
    // The shift is in canvas units, while drawing uses the label's own. Only the basis is
    // inverted, because a shift has no origin: under a total scale of 2, a canvas shift of 12
    // becomes 6.
    return to_canvas.affine_inverse().basis_xform(shift);
}

// Ends the animation and frees the label. The signal comes last because a listener may show a new
// text at once, and any reset after it would wipe that text's state.
void FloatingText::animation_finished() {
    hide();
    animation_ = "RESET";
    length_ = 0.0;
    rise_ = NAME_RISE;
    set_process(false);
    set_redraw_every_frame(false);
    set_position(OFF_SCREEN);
    available.emit();
}

void FloatingText::_draw(engine::CanvasDrawer& drawer) {
    find_font(font_);
    // Nothing is drawn without a font, though the line still has an estimated size for placement.
    if (!font_) return;
    const Style style = style_of(label_);
    engine::TextCache::Params params;
    params.size = FONT_SIZE;
    params.color = style.fill;
    params.outline_size = 1;
    params.outline_color = style.outline;
    drawer.draw_string(font_, local_box().position + drawn_shift(), shown_text(), params);
}

} // namespace game
