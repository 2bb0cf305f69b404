/*
 * Shows one line of an event's dialogue and types it out letter by letter. A new line first picks
 * the speaker's side in the sides shared through the window, filling a blank one from the party,
 * then lays out the name, portrait and text and restarts the typing clock. The clock runs in
 * _process until every letter is out or a press skips ahead; both ways end in typing_ended. There
 * finished_typing is emitted and a timed line starts a wait that ends in send_next. That signal
 * carries a token which the window compares with continue_id, so a wait left over from an earlier
 * line has no effect.
 */
#include "scenes/screens/dialogue_box.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "engine/random/global_rng.h"
#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "resources/keys/unit_keys.h"
#include "resources/tree_servers.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_colors.h"
#include "scenes/screens/event_window.h"
#include "services/audio_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

const Color DialogueBox::LEFT_COLOR = Color(0.68f, 0.85f, 0.9f, 1.0f);
const Color DialogueBox::RIGHT_COLOR = Color(0.6f, 0.98f, 0.6f, 1.0f);

namespace {

constexpr float PORTRAIT = 16.0f;
constexpr float NAME_HEIGHT = 10.0f;

// Three spellings of the same wildcard. Having more than one lets two unnamed speakers be told
// apart, since choose_side compares the tags themselves.
bool is_any_tag(std::string_view tag) {
    return tag == "any" || tag == "any1" || tag == "any2";
}

// The label ignores the mouse like the other parts of the box, so a press on the text still
// reaches the window, which moves the dialogue on.
LocalizedLabel* plain_label(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                            Vector2 at, Vector2 size) {
    auto* label = parent->create_child<LocalizedLabel>(texts, name);
    label->fit_mode = LocalizedLabel::NONE;
    label->set_position(at);
    label->set_size(size);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    label->add_theme_font_size_override("font_size", DialogueBox::FONT_SIZE);
    return label;
}

} // namespace

DialogueBox::DialogueBox(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), translations_(translations) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    set_custom_minimum_size(Vector2(WIDTH, PORTRAIT + 4.0f));
    for (int i = 0; i < 2; ++i) {
        // The parts fill the width exactly: the left portrait takes 0 to 16 and its bubble 16 to
        // 21, the text runs from TEXT_X 21 to 199, the right bubble takes 199 to 204 and the right
        // portrait 204 to 220. Changing one width means shifting the others.
        const bool left = i == 0;
        auto* portrait = create_child<CharIcon>(left ? "LeftPortrait" : "RightPortrait");
        portrait->set_position(Vector2(left ? 0.0f : WIDTH - PORTRAIT, 1.0f));
        portrait->set_size(Vector2(PORTRAIT, PORTRAIT));
        portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
        portrait->set_mouse_filter(MOUSE_FILTER_IGNORE);
        portrait->hide();
        portraits_[i] = portrait;
        auto* bubble = create_child<engine::TextureRect>(left ? "LeftBubble" : "RightBubble");
        bubble->set_position(Vector2(left ? PORTRAIT : WIDTH - PORTRAIT - 5.0f, 5.0f));
        bubble->set_size(Vector2(5, 6));
        bubble->set_mouse_filter(MOUSE_FILTER_IGNORE);
        bubble->hide();
        bubbles_[i] = bubble;
    }
    name_back_ = create_child<engine::ColorRect>("NameBackground");
    name_back_->set_position(Vector2(TEXT_X, 0));
    name_back_->set_size(Vector2(TEXT_WIDTH / 2.0f, NAME_HEIGHT));
    name_back_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    name_back_->hide();
    name_ = plain_label(translations, name_back_, "NameLabel", Vector2(2, -1),
                        Vector2(TEXT_WIDTH / 2.0f - 4.0f, NAME_HEIGHT));
    name_->add_theme_color_override("font_color", Color(0.1f, 0.08f, 0.13f, 1.0f));
    text_ =
        plain_label(translations, this, "TextLabel", Vector2(TEXT_X, NAME_HEIGHT), Vector2(TEXT_WIDTH, 12));
    text_->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    set_process(true);
    // Hidden until it has a line; EventWindow::dialogue_boxes counts visible boxes only.
    hide();
}

// The new box has no line, no sides and no signal connections. It takes the sides from the window
// at its first speaking line, and the caller has to connect its signals.
std::unique_ptr<DialogueBox> DialogueBox::copy() const {
    auto box = std::make_unique<DialogueBox>(translations_, "DialogueBox");
    box->window = window;
    return box;
}

// Measures the translated text with the label's own font, size, wrap mode and line spacing, so the
// result matches what the label will wrap to. Without a font the height is 0.
float DialogueBox::text_height() const {
    const engine::Ref<engine::Font> font = text_->get_theme_font("font");
    if (!font) return 0.0f;
    const std::string shown = tree_texts(*this, "the dialogue box").translate(line_.text);
    return font
        ->get_multiline_string_size(shown, FONT_SIZE, TEXT_WIDTH, engine::AutowrapMode::WORD_SMART,
                                    text_->get_theme_constant("line_spacing"))
        .y;
}

void DialogueBox::set_dialogue_line(const DialogueLine& line) {
    line_ = line;
    update_dialogue();
}

void DialogueBox::update_dialogue() {
    // A wait started for the previous line still runs to its end, but its token lies between 0 and
    // TOKEN_MAX and so can never equal -1.
    continue_id = -1;
    if (line_.character.empty()) {
        for (int i = 0; i < 2; ++i) {
            portraits_[i]->hide();
            bubbles_[i]->hide();
        }
        name_back_->hide();
    } else {
        if (characters == nullptr && window != nullptr) characters = &window->characters;
        SpeakerSide* side = choose_side(line_.character);
        name_back_->show();
        if (side != nullptr && characters != nullptr) {
            // The side is recognised by its address, so choose_side has to return a pointer into
            // characters and not to a copy.
            const int index = side == &characters->hero_left ? 0 : 1;
            name_back_->set_color(side->color);
            name_->set_key(side->hero_name);
            show_portrait(index, *side);
            portraits_[1 - index]->hide();
            bubbles_[1 - index]->hide();
        }
    }
    text_->set_key(line_.text);
    // EXTRA_HEIGHT is the name row's 10 plus 1 to spare. A text 20.4 high gives 21 + 11 = 32 for
    // the box and 32 - 10 = 22 for the label; a short line is still held at 20, so the portrait
    // fits.
    const float height = std::ceil(text_height()) + EXTRA_HEIGHT;
    text_->set_size(Vector2(TEXT_WIDTH, height - NAME_HEIGHT));
    set_custom_minimum_size(Vector2(WIDTH, std::max(height, PORTRAIT + 4.0f)));
    show();
    // Typing starts.
    letters_ =
        int64_t(engine::utf8_to_utf32(tree_texts(*this, "the dialogue box").translate(line_.text)).size());
    // The letters were counted as code points of the translated text, not as bytes, so an accented
    // letter takes one step of typing.
    typed_ = 0.0;
    is_typing = true;
    text_->set_visible_characters(0);
    start_task(report_size(height));
}

// Returns null only when there are no sides. A side that found no fitting party member is returned
// all the same, still Blank, and the next speaking line tries to fill it again.
SpeakerSide* DialogueBox::choose_side(const std::string& tag) {
    if (characters == nullptr) return nullptr;
    if (characters->hero_left.hero_name == SpeakerSide::BLANK) {
        set_party_member(characters->hero_left, tag);
        return &characters->hero_left;
    }
    if (characters->hero_right.hero_name == SpeakerSide::BLANK) {
        set_party_member(characters->hero_right, tag);
        return &characters->hero_right;
    }
    if (characters->hero_left.hero_class == tag) return &characters->hero_left;
    if (characters->hero_right.hero_class == tag) return &characters->hero_right;
    // A third speaker once both sides are taken speaks from the left.
    return &characters->hero_left;
}

// Works on a shuffled copy of the party, so the first candidate for a class tag is already a
// random one among those that fit. A party of fewer than two fills nothing.
void DialogueBox::set_party_member(SpeakerSide& target, const std::string& target_class) {
    if (window == nullptr || characters == nullptr) return;
    engine::Array party = window->party_copy();
    window->rng().shuffle(party);
    if (party.size() < 2) return;
    const std::string& left = characters->hero_left.hero_name;
    const std::string& right = characters->hero_right.hero_name;
    std::vector<engine::Dictionary> candidates;
    for (const engine::Variant& entry : party) {
        const engine::Dictionary hero = entry.as_dictionary();
        const std::string name = hero.get(keys::HERO_NAME).as_string();
        // Leaves out whoever speaks on either side, so one hero never holds both.
        if (name == left || name == right) continue;
        if (!is_any_tag(target_class) &&
            !engine::contains(hero.get(keys::HERO_CLASS).as_string(), target_class))
            continue;
        candidates.push_back(hero);
    }
    if (candidates.empty()) return;
    const engine::Dictionary& hero =
        is_any_tag(target_class)
            ? candidates[size_t(window->rng().randi_range(0, int64_t(candidates.size()) - 1))]
            : candidates.front();
    target.hero_name = hero.get(keys::HERO_NAME).as_string();
    target.portrait = hero.get(keys::TEXTURE).as_string();
    // Keeps the tag and not the hero's own class: a side filled through "any1" is found again by a
    // later "any1" line once both sides are taken.
    target.hero_class = target_class;
}

void DialogueBox::_enter_tree() {
    engine::Control::_enter_tree();
    // A bubble that already has its picture keeps it when the box enters the tree again.
    for (int i = 0; i < 2; ++i)
        if (!bubbles_[i]->get_texture())
            bubbles_[i]->set_texture(
                baked_texture(*this, i == 0 ? "res://assets/sprites/events/bubble_left.png"
                                            : "res://assets/sprites/events/bubble_right.png"));
}

void DialogueBox::show_portrait(int index, const SpeakerSide& side) {
    CharIcon* portrait = portraits_[index];
    engine::Ref<engine::Texture> picture;
    if (!side.portrait.empty()) picture = stat_colors::load_portrait(*this, side.portrait);
    if (picture) {
        portrait->set_texture(picture);
        portrait->cut();
    } else {
        // The side's own picture, or a path outside the game's folders: the side's default picture.
        portrait->set_texture(baked_texture(*this, index == 0 ? LEFT_PORTRAIT : RIGHT_PORTRAIT));
    }
    portrait->show();
    bubbles_[index]->show();
}

void DialogueBox::_process(double delta) {
    if (!is_typing) return;
    // Whole letters before and after this frame are compared, so a slow frame can show several at
    // once with a single sound. With 0.03 s typed and a frame of 0.06 s the count goes from 1 to
    // 4. An empty text ends on the first frame.
    const int64_t before = int64_t(typed_ / LETTER_SECONDS);
    typed_ += delta;
    const int64_t now = std::min<int64_t>(letters_, int64_t(typed_ / LETTER_SECONDS));
    if (now > before) {
        text_->set_visible_characters(int(now));
        if (AudioManager* audio = window != nullptr ? window->services().audio.get() : nullptr)
            audio->play_talk(line_.character.empty());
    }
    if (now >= letters_) typing_ended();
}

// Does nothing once the line is out, so typing_ended runs once for each line.
void DialogueBox::skip_typing() {
    if (!is_typing) return;
    typing_ended();
}

void DialogueBox::typing_ended() {
    is_typing = false;
    text_->set_visible_characters(-1);
    if (is_inside_tree()) finished_typing.emit();
    // A line without a time waits for a press.
    if (line_.time.empty()) return;
    // A look of its own: the token only tells this line's advance from a later one's.
    continue_id = engine::global_rng().randi_range(0, TOKEN_MAX);
    // With "auto" the full line stays for as long as its typing takes: 50 letters give 50 * 0.02 =
    // 1 second. Other values are read as seconds, and a negative one counts as 0.
    const double wait =
        line_.time == "auto" ? double(letters_) * LETTER_SECONDS : engine::to_float(line_.time);
    start_task(advance_after(std::max(0.0, wait), continue_id));
}

// The wait is never cancelled. It hands back the token it was started with, and the receiver
// decides whether that is still the current one.
engine::Task DialogueBox::advance_after(double seconds, int64_t token) {
    co_await engine::wait_seconds(seconds);
    send_next.emit(token);
}

// Reports a frame later, not from inside set_dialogue_line.
engine::Task DialogueBox::report_size(float height) {
    co_await engine::next_frame();
    new_size_reported.emit(height);
}

} // namespace game
