#include "scenes/objects/audio_button.h"

#include <algorithm>

#include "engine/i18n/translation_server.h"
#include "engine/render/font.h"
#include "engine/scene/scene_tree.h"
#include "scenes/objects/localized_label.h"
#include "services/audio_manager.h"

namespace game {

AudioButton::AudioButton(std::string name) : engine::Button(std::move(name)) {
    mouse_entered.connect(this, [this] {
        if (!is_disabled()) play_sound(hover_audio);
    });
    pressed.connect(this, [this] { play_sound(pressed_audio); });
    toggled.connect(this, [this](bool on) { play_sound(on ? toggled_on_audio : toggled_off_audio); });
}

void AudioButton::play_sound(int64_t index) const {
    if (AudioManager* audio = AudioManager::get_singleton()) audio->play_button_sfx(index);
}

void AudioButton::_enter_tree() {
    engine::Button::_enter_tree();
    if (set_up_) return;
    set_up_ = true;
    _setup_button();
}

void AudioButton::_setup_button() {
    if (!override_autowrap && get_autowrap_mode() == engine::AutowrapMode::WORD)
        set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    base_font_size_ = get_theme_font_size("font_size");
    base_custom_minimum_ = get_custom_minimum_size();
    if (base_custom_minimum_.x > 0 && base_custom_minimum_.y > 0) {
        reference_min_ = base_custom_minimum_;
        has_reference_ = true;
    }
    if (tr_key_.empty() && !get_text().empty()) tr_key_ = get_text();
    current_locale_ = engine::TranslationServer::singleton().get_locale();
    engine::TranslationServer::singleton().locale_changed.connect(this, [this] { on_locale_changed(); });
    button_ready_ = true;
    queue_refresh();
}

void AudioButton::on_locale_changed() {
    current_locale_ = engine::TranslationServer::singleton().get_locale();
    if (button_ready_) queue_refresh();
}

std::string AudioButton::resolve_text() const {
    std::string text = LocalizedLabel::apply_args(LocalizedLabel::translate_key(tr_key_), tr_args_);
    if (split_words_to_lines) std::replace(text.begin(), text.end(), ' ', '\n');
    return text;
}

void AudioButton::set_key(const std::string& key, const engine::Array& args) {
    tr_key_ = key;
    tr_args_ = args;
    const std::string& locale = engine::TranslationServer::singleton().get_locale();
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

void AudioButton::clear_reference() {
    has_reference_ = false;
    reference_min_ = engine::Vector2();
}

void AudioButton::queue_refresh() {
    if (refresh_queued_ || !is_inside_tree()) return;
    refresh_queued_ = true;
    get_tree()->call_deferred([this] { start_task(refresh_run()); }, this);
}

engine::Task AudioButton::refresh_run() {
    co_await engine::next_frame();
    refresh_queued_ = false;
    co_await do_refresh();
}

engine::Task AudioButton::do_refresh() {
    // A refresh asked for while one runs (a second change of language within its fit) runs after it,
    // so the button never keeps the text of a language left behind.
    if (refreshing_) {
        refresh_again_ = true;
        co_return;
    }
    refreshing_ = true;
    apply_locale_font();
    set_custom_minimum_size(base_custom_minimum_);
    set_font_size(base_font_size_);
    if (!tr_key_.empty()) set_text(resolve_text());
    if (fit_mode == FIT_TO_REFERENCE_MINIMUM) {
        if (!has_reference_) {
            update_minimum_size();
            co_await engine::next_frame();
            reference_min_ = get_combined_minimum_size();
            has_reference_ = true;
        } else if (!do_not_auto_adjust) {
            co_await fit();
        }
    }
    refreshing_ = false;
    if (refresh_again_) {
        refresh_again_ = false;
        queue_refresh();
    }
}

engine::Task AudioButton::probe(int64_t size, bool& fits) {
    set_font_size(size);
    update_minimum_size();
    co_await engine::next_frame();
    const engine::Vector2 min = get_combined_minimum_size();
    fits = min.x <= reference_min_.x + fit_padding.x && min.y <= reference_min_.y + fit_padding.y;
}

engine::Task AudioButton::fit() {
    if (reference_min_.x == 0 && reference_min_.y == 0) co_return;
    bool fits = false;
    co_await probe(base_font_size_, fits);
    if (fits) co_return;
    int64_t low = min_font_size, high = base_font_size_, best = low;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        co_await probe(middle, fits);
        if (fits) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    set_font_size(best);
    update_minimum_size();
    co_await engine::next_frame();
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
    if (locale_font_in_use_) {
        locale_font_in_use_ = false;
        remove_theme_font_override("font");
    }
}

void AudioButton::set_font_size(int64_t size) {
    add_theme_font_size_override("font_size", static_cast<int>(std::max<int64_t>(size, 1)));
}

} // namespace game
