#include "scenes/objects/localized_label.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

#include "engine/i18n/text_format.h"
#include "engine/i18n/translation_server.h"
#include "engine/render/font.h"
#include "engine/scene/scene_tree.h"
#include "resources/tree_servers.h"

namespace game {

namespace {

constexpr char32_t NOT_A_CHARACTER = 0xFFFFFFFF;

// Empties a label's argument list: in its own room when nobody else holds it, else a new list, so a
// holder of the old one never sees it change.
void no_args(engine::Array& args) {
    if (args.reference_count() == 1)
        args.clear();
    else
        args = engine::Array();
}

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The code point whose encoding starts at byte i (NOT_A_CHARACTER for a broken sequence).
char32_t decode_at(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return lead;
    size_t length = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return NOT_A_CHARACTER;
    }
    if (i + length > text.size()) return NOT_A_CHARACTER;
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (!is_continuation(b)) return NOT_A_CHARACTER;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

// The code point that ends just before byte end.
char32_t decode_before(std::string_view text, size_t end) {
    size_t start = end - 1;
    // At most three continuation bytes follow a lead byte.
    while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start])))
        --start;
    const char32_t cp = decode_at(text, start);
    if (cp == NOT_A_CHARACTER) return NOT_A_CHARACTER;
    const size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    return start + length == end ? cp : NOT_A_CHARACTER;
}

// Whether a text fits at the sizes a fit asked about, so it is laid out once per size.
class FitAnswers {
public:
    template <class Fits> bool fits(int64_t size, Fits&& fits_now) {
        for (size_t i = 0; i < count_; ++i)
            if (sizes_[i] == size) return answers_[i];
        const bool answer = fits_now();
        if (count_ < sizes_.size()) {
            sizes_[count_] = size;
            answers_[count_++] = answer;
        }
        return answer;
    }

private:
    // A fit halves the sizes it tries: far fewer than this are asked about.
    std::array<int64_t, 24> sizes_{};
    std::array<bool, 24> answers_{};
    size_t count_ = 0;
};

} // namespace

// ASCII letters, digits and '_', and the letters (with their combining accents) of the Latin, Greek
// and Cyrillic scripts. CJK characters, punctuation, symbols and every kind of space stand between
// words.
bool LocalizedLabel::is_word_char(char32_t c) {
    if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0 || c == '_';
    if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;       // feminine/masculine ordinal, micro
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7; // Latin-1 letters, Latin Extended-A/B
    if (c >= 0x250 && c <= 0x2AF) return true;                  // IPA extensions
    if (c >= 0x300 && c <= 0x36F) return true;                  // combining accents
    if (c >= 0x370 && c <= 0x3FF) return c != 0x37E && c != 0x387 && c != 0x375; // Greek
    if (c >= 0x400 && c <= 0x52F) return c < 0x482 || c > 0x489; // Cyrillic and its supplement
    if (c >= 0x1C80 && c <= 0x1C8F) return true;                 // Cyrillic Extended-C
    if (c >= 0x1E00 && c <= 0x1EFF) return true;                 // Latin Extended Additional
    if (c >= 0x1F00 && c <= 0x1FFF)
        return c != 0x1FBD && !(c >= 0x1FBF && c <= 0x1FC1) && !(c >= 0x1FCD && c <= 0x1FCF) &&
               !(c >= 0x1FDD && c <= 0x1FDF) && !(c >= 0x1FED && c <= 0x1FEF) && c < 0x1FFD; // Greek Extended
    if (c >= 0x2DE0 && c <= 0x2DFF) return true; // Cyrillic Extended-A
    if (c >= 0xA640 && c <= 0xA69F) return true; // Cyrillic Extended-B
    if (c >= 0xA720 && c <= 0xA7FF) return true; // Latin Extended-D
    if (c >= 0xFB00 && c <= 0xFB06) return true; // Latin ligatures
    return false;
}

namespace {

bool is_word_char(char32_t c) {
    return LocalizedLabel::is_word_char(c);
}

// Replaces every occurrence of token in text that stands as a whole word.
// Writes text into out with each whole-word token replaced by value.
void replace_token_into(const std::string& text, std::string_view token, std::string_view value,
                        std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = text.find(token, i);
        if (at == std::string::npos) break;
        const size_t end = at + token.size();
        const bool starts_word = at == 0 || !is_word_char(decode_before(text, at));
        const bool ends_word = end == text.size() || !is_word_char(decode_at(text, end));
        out.append(text, i, at - i);
        if (starts_word && ends_word) {
            out += value;
        } else {
            out.append(token);
        }
        i = end;
    }
    out.append(text, i, std::string::npos);
}

// Fills the amount placeholders of text in place; spare is the working room (both keep theirs).
void fill_placeholders(std::string& text, std::string& spare, int64_t amt, int64_t amt1, int64_t amt2,
                       int64_t amt3) {
    auto fill = [&](int64_t value, std::string_view token) {
        if (value == LocalizedLabel::UNSET) return;
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
        replace_token_into(text, token, std::string_view(digits, static_cast<size_t>(written.ptr - digits)),
                           spare);
        text.swap(spare);
    };
    fill(amt1, "amt1");
    fill(amt2, "amt2");
    fill(amt3, "amt3");
    fill(amt, "amt");
}

} // namespace

LocalizedLabel::LocalizedLabel(std::string name) : engine::Label(std::move(name)) {}

LocalizedLabel::LocalizedLabel(engine::TranslationServer& translations, std::string name)
    : engine::Label(std::move(name)), translations_(&translations) {}

engine::TranslationServer& LocalizedLabel::texts() const {
    // None handed over, and the label in no tree yet: the fault, and the key shown.
    if (translations_ != nullptr) return *translations_;
    return texts_or_fault(nullptr, "the label " + get_name());
}

std::string LocalizedLabel::replace_placeholders(std::string text, int64_t amt, int64_t amt1, int64_t amt2,
                                                 int64_t amt3) {
    std::string spare;
    fill_placeholders(text, spare, amt, amt1, amt2, amt3);
    return text;
}

void LocalizedLabel::replace_placeholders_in(std::string& text, std::string& spare, int64_t amt, int64_t amt1,
                                             int64_t amt2, int64_t amt3) {
    fill_placeholders(text, spare, amt, amt1, amt2, amt3);
}

std::string LocalizedLabel::apply_args(const std::string& text, const engine::Array& args) {
    if (args.empty()) return text;
    return engine::format_printf(text, args);
}

bool LocalizedLabel::_needs_lana_font(std::string_view locale) {
    return locale.starts_with("ja") || locale.starts_with("zh") || locale.starts_with("ko");
}

LocalizedLabel::LocaleFont LocalizedLabel::locale_font_for(std::string_view locale) {
    if (engine::TranslationServer::language_of(locale) == "ru") return LocaleFont::RUSSIAN;
    if (_needs_lana_font(locale)) return LocaleFont::WIDE;
    return LocaleFont::THEME;
}

std::string LocalizedLabel::resolve_text() const {
    std::string out;
    resolve_text_into(out);
    return out;
}

void LocalizedLabel::resolve_text_into(std::string& out) const {
    out.assign(prefix);
    if (literal_) {
        out += tr_key_;
    } else if (amt == UNSET && amt1 == UNSET && amt2 == UNSET && amt3 == UNSET && tr_args_.empty()) {
        // Nothing to fill in: the translation goes straight in.
        texts().translate_into(translated_, tr_key_);
        out += translated_;
    } else {
        // Filled in the label's kept room.
        texts().translate_into(translated_, tr_key_);
        fill_placeholders(translated_, spare_, amt, amt1, amt2, amt3);
        if (tr_args_.empty())
            out += translated_;
        else
            out += apply_args(translated_, tr_args_);
    }
    out += suffix;
}

// --- Lifecycle ---------------------------------------------------------------------------------------

void LocalizedLabel::_enter_tree() {
    engine::Label::_enter_tree();
    default_line_spacing_ = get_theme_constant("line_spacing");
    if (translations_ == nullptr) translations_ = &tree_texts(*this, "LocalizedLabel");
    if (current_locale_.empty()) current_locale_ = translations_->get_locale();
    if (force_smart_wrap && get_autowrap_mode() == engine::AutowrapMode::WORD)
        set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    if (!connected_) {
        connected_ = true;
        translations_->locale_changed.connect(this, [this] { on_locale_changed(); });
        resized.connect(this, [this] { on_resized(); });
    }
    if (!label_ready_) get_tree()->call_deferred([this] { become_ready(); }, this);
}

void LocalizedLabel::become_ready() {
    if (label_ready_) return;
    base_font_size_ = get_font_size();
    if (tr_key_.empty() && !get_text().empty()) tr_key_ = get_text();
    label_ready_ = true;
    refresh();
}

// The layout gave the label another box: its text fits itself to it.
void LocalizedLabel::on_resized() {
    if (!label_ready_ || refreshing_ || fit_mode != FIT_TO_CONTROL_BOX || tr_key_.empty()) return;
    const engine::Vector2 box = target_box();
    if (std::abs(box.x - fitted_box_.x) < 0.5f && std::abs(box.y - fitted_box_.y) < 0.5f) return;
    refreshing_ = true;
    run_fit(get_text());
    refreshing_ = false;
    text_fitted.emit();
}

void LocalizedLabel::on_locale_changed() {
    current_locale_ = translations_->get_locale();
    if (label_ready_) refresh();
}

// --- Operations --------------------------------------------------------------------------------------

void LocalizedLabel::set_key(const std::string& key, const engine::Array& args) {
    literal_ = false;
    tr_key_ = key;
    tr_args_ = args;
    if (label_ready_) refresh();
}

void LocalizedLabel::set_key(const std::string& key) {
    literal_ = false;
    tr_key_ = key;
    no_args(tr_args_);
    if (label_ready_) refresh();
}

void LocalizedLabel::set_name(const std::string& name) {
    literal_ = true;
    tr_key_ = name;
    no_args(tr_args_);
    if (label_ready_) refresh();
}

void LocalizedLabel::set_tr_key(const std::string& key) {
    literal_ = false;
    tr_key_ = key;
    if (label_ready_) refresh();
}

void LocalizedLabel::set_args(const engine::Array& args) {
    tr_args_ = args;
    if (label_ready_) refresh();
}

void LocalizedLabel::clear_key() {
    literal_ = false;
    tr_key_.clear();
    tr_args_ = engine::Array();
    if (!keep_text_when_empty) set_text("");
}

void LocalizedLabel::refresh() {
    if (refreshing_) return;
    if (tr_key_.empty()) {
        if (!keep_text_when_empty) set_text("");
        return;
    }
    refreshing_ = true;
    apply_locale_font();
    resolve_text_into(resolved_);
    const std::string& text = resolved_;
    set_text(text);
    // Before the label is ready its base font size is unknown: the fit waits for become_ready.
    if (!label_ready_) {
        refreshing_ = false;
        return;
    }
    if (fit_mode == FIT_TO_REFERENCE_BOX && auto_capture_reference && !has_reference_ &&
        current_locale_ == reference_locale)
        capture_reference_now();
    if (fit_mode == NONE) {
        set_font_size(base_font_size_);
    } else {
        run_fit(text);
    }
    refreshing_ = false;
    text_fitted.emit();
}

void LocalizedLabel::capture_reference_now() {
    if (tr_key_.empty()) return;
    const std::string text = resolve_text();
    reference_box_ = measure_text_at_width(text, base_font_size_, wrap_width_for(get_size().x));
    has_reference_ = true;
}

void LocalizedLabel::clear_reference() {
    has_reference_ = false;
    reference_box_ = engine::Vector2();
}

// --- Fonts -------------------------------------------------------------------------------------------

void LocalizedLabel::apply_locale_font() {
    switch (locale_font_for(current_locale_)) {
        case LocaleFont::RUSSIAN:
            add_theme_font_override("font", engine::Font::load(RUSSIAN_FONT));
            locale_font_in_use_ = true;
            return;
        case LocaleFont::WIDE:
            add_theme_font_override("font", engine::Font::load(WIDE_FONT));
            locale_font_in_use_ = true;
            if (default_line_spacing_ != WIDE_LINE_SPACING)
                add_theme_constant_override("line_spacing", static_cast<int>(WIDE_LINE_SPACING));
            return;
        case LocaleFont::THEME:
            break;
    }
    if (locale_font_in_use_) {
        locale_font_in_use_ = false;
        remove_theme_font_override("font");
        add_theme_constant_override("line_spacing", static_cast<int>(default_line_spacing_));
    } else if (use_no_pixel) {
        add_theme_font_override("font", engine::Font::load(NO_PIXEL_FONT));
    }
}

void LocalizedLabel::set_font_size(int64_t size) {
    add_theme_font_size_override("font_size", static_cast<int>(std::max<int64_t>(size, 1)));
}

// --- Fit ---------------------------------------------------------------------------------------------

bool LocalizedLabel::is_multiline() const {
    return get_autowrap_mode() != engine::AutowrapMode::OFF;
}

engine::Vector2 LocalizedLabel::target_box() const {
    if (fit_mode == FIT_TO_CONTROL_BOX) return get_layout_box();
    if (fit_mode == FIT_TO_REFERENCE_BOX && has_reference_) return reference_box_;
    return engine::Vector2();
}

float LocalizedLabel::wrap_width_for(float box_width) const {
    if (!is_multiline()) return -1.0f;
    if (multiline_width_override > 0) return static_cast<float>(multiline_width_override);
    if (box_width > 1.0f) return std::max(box_width - 2.0f * fit_padding.x, 1.0f);
    return -1.0f;
}

engine::Vector2 LocalizedLabel::measure_text_at_width(const std::string& text, int64_t size,
                                                      float wrap_width) const {
    return measure_text_at_width(text, size, wrap_width, get_autowrap_mode());
}

engine::Vector2 LocalizedLabel::measure_text_at_width(const std::string& text, int64_t size, float wrap_width,
                                                      engine::AutowrapMode mode) const {
    engine::Ref<engine::Font> font = get_font();
    if (!font) return engine::Vector2();
    const int px = static_cast<int>(std::clamp<int64_t>(size, 1, engine::Font::MAX_SIZE));
    // wrap_width_for() already gives -1 (no wrapping) to a single-line label.
    return font->get_multiline_string_size(text, px, wrap_width, mode, get_line_spacing());
}

engine::Vector2 LocalizedLabel::measure_text(const std::string& text, int64_t size) const {
    return measure_text_at_width(text, size, wrap_width_for(target_box().x));
}

bool LocalizedLabel::fits_at(const std::string& text, int64_t size, engine::Vector2 box,
                             bool whole_words) const {
    const float wrap_width = wrap_width_for(box.x);
    const engine::Vector2 allowed = box - fit_padding * 2.0f;
    if (is_multiline()) {
        // Broken only between words, a line with a word wider than the box runs past it.
        const engine::Vector2 measured =
            whole_words ? measure_text_at_width(text, size, wrap_width, engine::AutowrapMode::WORD)
                        : measure_text_at_width(text, size, wrap_width);
        if (whole_words && measured.x > wrap_width + 0.5f) return false;
        return box.y <= 0 || measured.y <= allowed.y;
    }
    const engine::Vector2 measured = measure_text_at_width(text, size, wrap_width);
    if (box.x > 0 && measured.x > allowed.x) return false;
    if (box.y > 0 && measured.y > allowed.y) return false;
    return true;
}

void LocalizedLabel::run_fit(const std::string& text) {
    const engine::Vector2 box = target_box();
    fitted_box_ = box;
    const bool no_box = box.x <= 0 && box.y <= 0;
    if (no_box || (is_multiline() && wrap_width_for(box.x) < 0) || base_font_size_ <= 0) {
        set_font_size(std::max<int64_t>(base_font_size_, 1));
        return;
    }
    if (is_multiline()) {
        set_font_size(wrapped_fit(text, box));
        return;
    }
    set_font_size(best_fit(base_font_size_, min_font_size,
                           [&](int64_t size) { return fits_at(text, size, box, false); }));
}

int64_t LocalizedLabel::wrapped_fit(const std::string& text, engine::Vector2 box) const {
    // Each size is laid out once: the fit asks again about sizes it tried.
    FitAnswers whole_answers, broken_answers;
    const auto whole = [&](int64_t size) {
        return whole_answers.fits(size, [&] { return fits_at(text, size, box, true); });
    };
    const int64_t whole_size = best_fit(base_font_size_, min_font_size, whole);
    const int64_t readable = std::max<int64_t>(
        min_font_size,
        static_cast<int64_t>(std::ceil(static_cast<double>(base_font_size_) * READABLE_SHARE)));
    if (whole_size >= readable && whole(whole_size)) return whole_size;
    // A word wider than the box even at a readable size: it is broken, at the largest size that fits.
    const int64_t broken_size = best_fit(base_font_size_, min_font_size, [&](int64_t size) {
        return broken_answers.fits(size, [&] { return fits_at(text, size, box, false); });
    });
    if (broken_size >= readable || !whole(whole_size)) return broken_size;
    return whole_size;
}

} // namespace game
