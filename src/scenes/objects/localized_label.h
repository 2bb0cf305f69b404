#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/array.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/ui/label.h"

namespace engine {
class Font;
class TranslationServer;
} // namespace engine

namespace game {

// A label that shows a translation key: it resolves the key in the current locale, fills the "amt"
// placeholders and the format arguments, adds its untranslated prefix and suffix, picks a font that
// has the locale's glyphs and fits its font size to its box: the theme's size where the text fits
// the box the layout gives the label (Control::get_layout_box, wrapping at its width where the label
// wraps), a smaller whole size only where it does not. A wrapping label breaks its lines between
// words: it takes a smaller size where a word would not fit on a line whole, and breaks a word only
// when even at READABLE_SHARE of its size that word is wider than the box. It does this again on
// every change of language and whenever the layout gives it another box.
// The label translates through the catalogue its maker hands it (a label made with its name alone
// takes its tree's catalogue as it enters the tree); resolving a text with no catalogue at all is a
// connection fault, and the label shows the key.
class LocalizedLabel : public engine::Label {
public:
    enum FitMode : int64_t { NONE = 0, FIT_TO_REFERENCE_BOX = 1, FIT_TO_CONTROL_BOX = 2 };
    // Which font a locale asks for on top of the theme's.
    enum class LocaleFont { THEME, RUSSIAN, WIDE };

    static constexpr const char* RUSSIAN_FONT = "res://assets/themes/FreePixel.ttf";
    static constexpr const char* WIDE_FONT = "res://assets/themes/unifont-17.0.04.otf";
    static constexpr const char* NO_PIXEL_FONT = "res://assets/themes/DURALITH.ttf";
    static constexpr int64_t WIDE_LINE_SPACING = 3;
    static constexpr int64_t UNSET = -1;
    // The smallest share of its size a text is fitted down to before a wrapping label breaks a word
    // that is wider than its box: smaller than this a text is hard to read.
    static constexpr double READABLE_SHARE = 0.75;

    explicit LocalizedLabel(std::string name = "LocalizedLabel");
    explicit LocalizedLabel(engine::TranslationServer& translations, std::string name = "LocalizedLabel");
    const char* get_class_name() const override { return "LocalizedLabel"; }

    // --- Settings ----------------------------------------------------------------------------------
    bool keep_text_when_empty = true;
    std::string prefix;
    std::string suffix;
    FitMode fit_mode = FIT_TO_CONTROL_BOX;
    std::string reference_locale = "en";
    bool auto_capture_reference = true;
    int64_t min_font_size = 4;
    engine::Vector2 fit_padding;
    bool force_smart_wrap = true;
    double multiline_width_override = 0.0;
    bool use_no_pixel = false;
    int64_t amt = UNSET;
    int64_t amt1 = UNSET;
    int64_t amt2 = UNSET;
    int64_t amt3 = UNSET;

    // The label showed a new text or fitted it again (a change of language, another box): what is laid
    // out around the label may follow its text.
    engine::Signal<> text_fitted;

    // --- Operations --------------------------------------------------------------------------------
    void set_key(const std::string& key, const engine::Array& args);
    // Same with no arguments (the label's own list is emptied in its room when nobody shares it).
    void set_key(const std::string& key);
    // Shows a name kept in a save (a hero's name) as it stands, between prefix and suffix: never looked
    // up, so a change of language never renames it; the font and the fit still follow the language.
    void set_name(const std::string& name);
    bool shows_name() const { return literal_; }
    void set_args(const engine::Array& args);
    void clear_key();
    void refresh();
    void capture_reference_now();
    void clear_reference();
    // Writing the key refreshes once the label is ready.
    void set_tr_key(const std::string& key);
    const std::string& get_tr_key() const { return tr_key_; }
    const engine::Array& get_tr_args() const { return tr_args_; }

    const std::string& get_current_locale() const { return current_locale_; }
    int64_t get_base_font_size() const { return base_font_size_; }
    bool is_label_ready() const { return label_ready_; }
    bool has_reference_box() const { return has_reference_; }
    engine::Vector2 get_reference_box() const { return reference_box_; }
    // The font size the label shows now (its override, else the theme's).
    int get_shown_font_size() const { return get_font_size(); }
    // The size the text takes at a font size (see the fit rules); (0, 0) without a font.
    engine::Vector2 measure_text(const std::string& text, int64_t size) const;

    // --- Shared with the button ----------------------------------------------------------------------
    // Whether a character joins a word for the placeholders: letters and digits of the Latin, Greek
    // and Cyrillic scripts and '_'. CJK characters, punctuation and every kind of space do not.
    static bool is_word_char(char32_t c);
    // Replaces each whole-word "amt1", "amt2", "amt3" and "amt" (not parts of longer words) by its
    // value, where that value is not -1.
    static std::string replace_placeholders(std::string text, int64_t amt, int64_t amt1, int64_t amt2,
                                            int64_t amt3);
    // The same in place: text and the working room spare keep their storage.
    static void replace_placeholders_in(std::string& text, std::string& spare, int64_t amt, int64_t amt1,
                                        int64_t amt2, int64_t amt3);
    // Fills printf-style arguments with the game's safe formatter (never the C library).
    static std::string apply_args(const std::string& text, const engine::Array& args);
    static LocaleFont locale_font_for(std::string_view locale);
    static bool _needs_lana_font(std::string_view locale);
    // The largest size in min_size..base_size for which fits(size) holds, min_size when none does;
    // base_size itself is tried first.
    template <class Fits> static int64_t best_fit(int64_t base_size, int64_t min_size, Fits&& fits) {
        if (fits(base_size)) return base_size;
        int64_t low = min_size, high = base_size, best = min_size;
        while (low <= high) {
            const int64_t middle = (low + high) / 2;
            if (fits(middle)) {
                best = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        return best;
    }

    std::string resolve_text() const;
    // The same text written into out, whose storage is kept.
    void resolve_text_into(std::string& out) const;

protected:
    void _enter_tree() override;

private:
    // The catalogue the label translates through (see the class comment).
    engine::TranslationServer* translations_ = nullptr;
    engine::TranslationServer& texts() const;

    // The text last resolved by refresh, kept so a refresh reuses its storage.
    std::string resolved_;
    mutable std::string translated_;
    mutable std::string spare_; // working room of the placeholders

    void become_ready();
    void on_locale_changed();
    void on_resized();
    void apply_locale_font();
    void set_font_size(int64_t size);
    void run_fit(const std::string& text);
    bool is_multiline() const;
    engine::Vector2 target_box() const;
    float wrap_width_for(float box_width) const;
    // Whether the text fits the box at the size; a wrapping label's words whole when whole_words is set.
    bool fits_at(const std::string& text, int64_t size, engine::Vector2 box, bool whole_words) const;
    // The size of a wrapping label's text: its words kept whole, or broken where one is wider than a line.
    int64_t wrapped_fit(const std::string& text, engine::Vector2 box) const;
    engine::Vector2 measure_text_at_width(const std::string& text, int64_t size, float wrap_width) const;
    engine::Vector2 measure_text_at_width(const std::string& text, int64_t size, float wrap_width,
                                          engine::AutowrapMode mode) const;

    std::string tr_key_;
    bool literal_ = false; // tr_key_ is a name, shown as it stands
    engine::Array tr_args_;
    std::string current_locale_;
    int64_t base_font_size_ = 0;
    bool locale_font_in_use_ = false;
    int64_t default_line_spacing_ = 3;
    bool label_ready_ = false;
    bool refreshing_ = false;
    bool has_reference_ = false;
    engine::Vector2 reference_box_;
    engine::Vector2 fitted_box_;
    bool connected_ = false;
};

} // namespace game
