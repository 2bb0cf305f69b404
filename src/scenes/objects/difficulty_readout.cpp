#include "scenes/objects/difficulty_readout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rect2.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/ui/label.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {

// Where the parts stand in the readout's box: the strip on top, the tier's name with its number and
// the time under it, the wave caption with its count at the bottom.
constexpr float STRIP_Y = 3.0f;
constexpr float NAME_Y = 6.0f;
// Each line is as tall as the pixel font's cell, so no line's text reaches into the other's.
constexpr float WAVES_Y = 22.0f;
constexpr float LINE_HEIGHT = 16.0f;
// The caption wraps onto a second line where one does not hold it ("Clear Remaining / Enemies").
constexpr float CAPTION_LINES = 2.0f;
constexpr float NUMBER_X = 82.0f, NUMBER_WIDTH = 18.0f;
constexpr float TIME_WIDTH = 34.0f;
// The name takes the line up to the time, or up to the tier's number where that shows.
constexpr float NAME_WIDTH = DifficultyReadout::WIDTH - TIME_WIDTH - 4.0f;
constexpr float NUMBERED_NAME_WIDTH = NUMBER_X - 2.0f;
// "Waves Cleared:" takes 112 pixels of the pixel font: its box fits it without shrinking the font, and
// a count of up to three figures stands at the right end. A caption without a count takes the width.
constexpr float CAPTION_WIDTH = 112.0f;
constexpr float WIDE_CAPTION_WIDTH = DifficultyReadout::WIDTH - 2.0f;
constexpr float COUNT_GAP = 1.0f;
const Color BACK{0.1f, 0.08f, 0.13f, 0.7f};
const Color MARKER{1.0f, 1.0f, 1.0f, 1.0f};

template <class L> L* make_line(engine::Control& parent, const char* name, Vector2 at, float width) {
    auto* label = parent.create_child<L>(name);
    label->set_position(at);
    label->set_size(Vector2(width, LINE_HEIGHT));
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    label->set_clip_text(true);
    return label;
}

} // namespace

DifficultyReadout::DifficultyReadout() : engine::Control("DifficultyReadout") {
    set_size(Vector2(WIDTH, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    tier_name_ = make_line<LocalizedLabel>(*this, "TierName", Vector2(2.0f, NAME_Y), NAME_WIDTH);
    tier_number_ = make_line<engine::Label>(*this, "TierNumber", Vector2(NUMBER_X, NAME_Y), NUMBER_WIDTH);
    tier_number_->hide();
    time_ = make_line<engine::Label>(*this, "Time", Vector2(WIDTH - TIME_WIDTH - 2.0f, NAME_Y), TIME_WIDTH);
    time_->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    caption_ = make_line<LocalizedLabel>(*this, "WaveCaption", Vector2(1.0f, WAVES_Y), CAPTION_WIDTH);
    caption_->set_size(Vector2(CAPTION_WIDTH, LINE_HEIGHT * CAPTION_LINES));
    caption_->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    wave_count_ =
        make_line<engine::Label>(*this, "WaveCount", Vector2(1.0f + CAPTION_WIDTH + COUNT_GAP, WAVES_Y),
                                 WIDTH - CAPTION_WIDTH - COUNT_GAP - 2.0f);
    wave_count_->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    set_modulate(Color(1.0f, 1.0f, 1.0f, 0.0f));
    set_process(true);
}

Color DifficultyReadout::color_of(int64_t tier) {
    const int64_t last = static_cast<int64_t>(TIER_COLORS.size()) - 1;
    return TIER_COLORS[static_cast<size_t>(std::clamp<int64_t>(tier - 1, 0, last))];
}

void DifficultyReadout::show_tier(int64_t tier, std::string_view name_key, std::string_view name_suffix) {
    tier_ = std::max<int64_t>(tier, 1);
    if (tier_name_->get_tr_key() != name_key) tier_name_->set_key(std::string(name_key));
    if (tier_name_->suffix != name_suffix) {
        tier_name_->suffix = std::string(name_suffix);
        tier_name_->refresh();
    }
    tier_number_->set_text(std::to_string(tier_));
    queue_redraw();
}

void DifficultyReadout::set_numeric(bool numeric) {
    tier_number_->set_visible(numeric);
    tier_name_->set_size(Vector2(numeric ? NUMBERED_NAME_WIDTH : NAME_WIDTH, LINE_HEIGHT));
    marker_visible_ = !numeric;
    queue_redraw();
}

void DifficultyReadout::show_waves(std::string_view caption_key, int64_t count, bool count_visible) {
    if (caption_key.empty()) {
        caption_->clear_key();
        caption_->hide();
    } else {
        const bool changed = caption_->get_tr_key() != caption_key || !caption_->is_visible();
        if (caption_->get_tr_key() != caption_key) caption_->set_key(std::string(caption_key));
        caption_->show();
        if (changed) caption_shown.emit(caption_key);
    }
    wave_count_->set_text(std::to_string(count));
    wave_count_->set_visible(count_visible && !caption_key.empty());
    caption_->set_size(
        Vector2(wave_count_->is_visible() ? CAPTION_WIDTH : WIDE_CAPTION_WIDTH, LINE_HEIGHT * CAPTION_LINES));
}

void DifficultyReadout::show_time(std::string_view text) {
    time_->set_text(std::string(text));
    time_->set_visible(!text.empty());
}

void DifficultyReadout::fade_in() {
    target_opacity_ = 1.0f;
}

void DifficultyReadout::fade_out() {
    target_opacity_ = 0.0f;
}

void DifficultyReadout::_process(double delta) {
    if (opacity_ != target_opacity_) {
        const auto step = static_cast<float>(delta / FADE_SEC);
        opacity_ = target_opacity_ > opacity_ ? std::min(opacity_ + step, target_opacity_)
                                              : std::max(opacity_ - step, target_opacity_);
        set_modulate(Color(1.0f, 1.0f, 1.0f, opacity_));
    }
    const auto target = static_cast<double>(tier_ - 1);
    if (shown_scroll_ != target) {
        const double closed = std::min(1.0, SCROLL_SPEED * delta);
        shown_scroll_ += (target - shown_scroll_) * closed;
        if (std::abs(target - shown_scroll_) < 0.01) shown_scroll_ = target;
        queue_redraw();
    }
}

void DifficultyReadout::_draw(engine::CanvasDrawer& drawer) {
    drawer.draw_rect(Rect2(0.0f, 0.0f, WIDTH, HEIGHT), BACK);
    // The strip: the tier under the marker in the middle, its neighbours beside it.
    const float middle = WIDTH / 2.0f;
    const auto first = static_cast<int64_t>(std::floor(shown_scroll_)) - 3;
    for (int64_t index = std::max<int64_t>(first, 0); index <= first + 7; ++index) {
        const float x = middle +
                        (static_cast<float>(index) - static_cast<float>(shown_scroll_)) * SEGMENT_WIDTH -
                        SEGMENT_WIDTH / 2.0f;
        const float left = std::max(x, 1.0f), right = std::min(x + SEGMENT_WIDTH - 1.0f, WIDTH - 1.0f);
        if (right > left)
            drawer.draw_rect(Rect2(left, STRIP_Y - 2.0f, right - left, STRIP_HEIGHT), color_of(index + 1));
    }
    if (marker_visible_) {
        const Vector2 tip(middle, STRIP_Y + STRIP_HEIGHT - 1.0f);
        const Vector2 points[3] = {tip, tip + Vector2(-3.0f, 3.0f), tip + Vector2(3.0f, 3.0f)};
        drawer.draw_polygon(points, MARKER);
    }
}

} // namespace game
