/*
 * Turns button signals into sounds and keeps a translated caption that fits its box. Changes of
 * key, locale or box meet in queue_refresh, which merges them into one deferred run of refresh_run
 * and do_refresh. That run restores the base sizes, sets the text and then fits it. Setup happens
 * once, on first entering the tree, and records the base sizes that later refreshes start from.
 */
#include "scenes/objects/audio_button.h"

#include <algorithm>
#include <cmath>

#include "engine/i18n/translation_server.h"
#include "engine/render/font.h"
#include "engine/scene/scene_tree.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"

namespace game {

AudioButton::AudioButton(std::string name) : engine::Button(std::move(name)) {
    mouse_entered.connect(this, [this] {
        // A disabled button stays silent under the pointer.
        if (!is_disabled()) play_sound(hover_audio);
    });
    pressed.connect(this, [this] { play_sound(pressed_audio); });
    toggled.connect(this, [this](bool on) { play_sound(on ? toggled_on_audio : toggled_off_audio); });
    resized.connect(this, [this] { on_resized(); });
}

AudioButton::AudioButton(engine::TranslationServer& translations, std::string name)
    : AudioButton(std::move(name)) {
    translations_ = &translations;
}

engine::TranslationServer& AudioButton::texts() const {
    // None handed over, and the button in no tree yet: the fault, and the key shown.
    if (translations_ != nullptr) return *translations_;
    return texts_or_fault(nullptr, "the button " + get_name());
}

void AudioButton::play_sound(int64_t index) const {
    if (AudioManagerInterface* audio = audio_.get()) audio->play_button_sfx(index);
}

void AudioButton::_enter_tree() {
    engine::Button::_enter_tree();
    if (translations_ == nullptr) translations_ = &tree_texts(*this, "AudioButton");
    // Entering a tree again must not repeat the setup: it would connect locale_changed a second
    // time and could take an already fitted font size as the base.
    if (set_up_) return;
    set_up_ = true;
    _setup_button();
}

void AudioButton::_setup_button() {
    if (!override_autowrap && get_autowrap_mode() == engine::AutowrapMode::WORD)
        set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    base_font_size_ = get_theme_font_size("font_size");
    base_custom_minimum_ = get_custom_minimum_size();
    // A caption set as plain text before setup becomes the key, unless a key was given.
    if (tr_key_.empty() && !get_text().empty()) tr_key_ = get_text();
    current_locale_ = translations_->get_locale();
    translations_->locale_changed.connect(this, [this] { on_locale_changed(); });
    button_ready_ = true;
    queue_refresh();
}

void AudioButton::on_locale_changed() {
    current_locale_ = translations_->get_locale();
    if (button_ready_) queue_refresh();
}

std::string AudioButton::resolve_text() const {
    std::string text = LocalizedLabel::apply_args(texts().translate(tr_key_), tr_args_);
    // The arguments are already in the text here, so spaces inside them become line breaks too.
    if (split_words_to_lines) std::replace(text.begin(), text.end(), ' ', '\n');
    return text;
}

void AudioButton::set_key(const std::string& key, const engine::Array& args) {
    tr_key_ = key;
    tr_args_ = args;
    // A button in no tree yet with no catalogue of its own reads the locale as it enters one.
    if (translations_ == nullptr && !do_not_auto_adjust) return;
    const std::string& locale = texts().get_locale();
    // With automatic adjusting off and the locale unchanged, the new text needs no font change or
    // fit and is set at once.
    if (locale == current_locale_ && do_not_auto_adjust) {
        set_text(resolve_text());
        return;
    }
    current_locale_ = locale;
    queue_refresh();
}

void AudioButton::set_args(const engine::Array& args) {
    set_key(tr_key_, args);
}

void AudioButton::set_tr_key(const std::string& key) {
    tr_key_ = key;
    if (button_ready_) queue_refresh();
}

void AudioButton::refresh() {
    queue_refresh();
}

void AudioButton::queue_refresh() {
    // Several requests before the run collapse into one; a request outside the tree is dropped.
    if (refresh_queued_ || !is_inside_tree()) return;
    refresh_queued_ = true;
    get_tree()->call_deferred([this] { start_task(refresh_run()); }, this);
}

engine::Task AudioButton::refresh_run() {
    co_await engine::next_frame();
    // Cleared before the refresh starts, so a request made during it can queue another run.
    refresh_queued_ = false;
    co_await do_refresh();
}

engine::Task AudioButton::do_refresh() {
    // A refresh asked for while one runs runs after it, so the button never keeps the text of a
    // language left behind.
    if (refreshing_) {
        refresh_again_ = true;
        co_return;
    }
    refreshing_ = true;
    apply_locale_font();
    // Back to the recorded sizes first, so that a caption shrunk for a long text can grow again
    // for a shorter one.
    set_custom_minimum_size(base_custom_minimum_);
    set_font_size(base_font_size_);
    if (!tr_key_.empty()) set_text(resolve_text());
    if (fit_mode == FIT_TO_CONTROL_BOX && !do_not_auto_adjust) fit();
    refreshing_ = false;
    if (refresh_again_) {
        refresh_again_ = false;
        queue_refresh();
    }
}

void AudioButton::fit() {
    const engine::Vector2 box = get_layout_box();
    // Stored even when the fit is skipped below, because on_resized compares the next box with it.
    fitted_box_ = box;
    if ((box.x <= 0 && box.y <= 0) || base_font_size_ <= 0) return;
    const engine::Vector2 allowed = box - fit_padding * 2.0f;
    const auto fits = [&](int64_t size) {
        // An axis without a box size sets no limit. With a box of 100 by 20 and padding (4, 2),
        // the text gets 92 by 16, and half a pixel over still passes.
        const engine::Vector2 needed =
            get_minimum_size_for(static_cast<int>(size), box.x > 0 ? allowed.x : 0.0f);
        return (box.x <= 0 || needed.x <= allowed.x + 0.5f) && (box.y <= 0 || needed.y <= allowed.y + 0.5f);
    };
    set_font_size(LocalizedLabel::best_fit(base_font_size_, min_font_size, fits));
}

// The layout gave the button another box (its container was laid out, the screen moved it): the
// caption fits itself to it once the frame ends.
void AudioButton::on_resized() {
    if (!button_ready_ || refreshing_ || fit_mode != FIT_TO_CONTROL_BOX || do_not_auto_adjust) return;
    const engine::Vector2 box = get_layout_box();
    // Changes under half a pixel on both axes do not count as a new box.
    if (std::abs(box.x - fitted_box_.x) < 0.5f && std::abs(box.y - fitted_box_.y) < 0.5f) return;
    queue_refresh();
}

void AudioButton::apply_locale_font() {
    switch (LocalizedLabel::locale_font_for(current_locale_)) {
        case LocalizedLabel::LocaleFont::RUSSIAN:
            add_theme_font_override("font", engine::Font::load(LocalizedLabel::RUSSIAN_FONT));
            locale_font_in_use_ = true;
            return;
        case LocalizedLabel::LocaleFont::WIDE:
            add_theme_font_override("font", engine::Font::load(LocalizedLabel::WIDE_FONT));
            locale_font_in_use_ = true;
            return;
        case LocalizedLabel::LocaleFont::THEME:
            break;
    }
    // The override is removed only if a locale font was put there by this method, so a font set by
    // other code stays.
    if (locale_font_in_use_) {
        locale_font_in_use_ = false;
        remove_theme_font_override("font");
    }
}

void AudioButton::set_font_size(int64_t size) {
    add_theme_font_size_override("font_size", static_cast<int>(std::max<int64_t>(size, 1)));
}

} // namespace game
