/*
 * The constructor builds the whole credits screen from nested controls and keeps plain pointers to
 * the parts that change later, while the node tree owns them. Pressing a link button runs
 * open_link, which starts the opening and shows the first message. From then on _process compares
 * the outcome of that opening with the one last shown and rewrites the message when they differ.
 * The outcome is polled, so a failure reaches the player on a later frame than the click.
 */
#include "scenes/screens/credits_screen.h"

#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/v_box_container.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Vector2;

namespace {

// The panel nearly fills the screen; its texts wrap at its width at the font's own size.
constexpr Vector2 PANEL_AT(8, 4);
// At (8, 4) this size ends at (472, 266), inside the 480 by 270 screen.
constexpr Vector2 PANEL_SIZE(464, 262);
constexpr float INNER = 8.0f;
// 464 less an 8 unit margin on both sides gives 448.
constexpr float TEXT_WIDTH = PANEL_SIZE.x - 2 * INNER;
// The 4 taken off is the h_separation of the link grid, so two buttons and their gap fill the text
// width: 222 + 4 + 222 = 448. Change both together.
constexpr float LINK_WIDTH = (TEXT_WIDTH - 4) / 2;

// The width is set as a minimum too, so the container cannot squeeze the label below the width its
// text wraps at. The label belongs to parent; the returned pointer is for further set-up.
LocalizedLabel* wrapped_label(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                              float width) {
    auto* label = parent->add_child(std::make_unique<LocalizedLabel>(texts, name));
    label->fit_mode = LocalizedLabel::NONE;
    label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    label->set_custom_minimum_size(Vector2(width, 0));
    label->set_size(Vector2(width, 14));
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

} // namespace

CreditsScreen::CreditsScreen(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(480, 270));
    auto* cover = create_child<engine::ColorRect>("Cover");
    cover->set_color(engine::Color(0.04f, 0.03f, 0.08f, 0.85f));
    cover->set_size(Vector2(480, 270));
    auto* panel = create_child<engine::Panel>("Panel");
    panel->set_position(PANEL_AT);
    panel->set_size(PANEL_SIZE);
    panel->set_mouse_filter(MOUSE_FILTER_IGNORE);

    // The texts, then the links two a row, one under the other as tall as their lines.
    auto* column = create_child<engine::VBoxContainer>("Column");
    column->set_position(PANEL_AT + Vector2(INNER, 6));
    column->set_size(Vector2(TEXT_WIDTH, 0));
    column->add_theme_constant_override("separation", 2);
    column->set_mouse_filter(MOUSE_FILTER_IGNORE);
    const char* lines[] = {"CREDITS_TITLE", "CREDITS_MADE_BY", "CREDITS_ART", "CREDITS_SOUND",
                           "CREDITS_THANKS"};
    for (const char* key : lines) {
        LocalizedLabel* label = wrapped_label(translations, column, key, TEXT_WIDTH);
        // The same string serves as node name and as text key.
        label->set_key(key);
        label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    }
    auto* links = column->create_child<engine::GridContainer>("Links");
    links->set_columns(2);
    links->add_theme_constant_override("h_separation", 4);
    links->add_theme_constant_override("v_separation", 2);
    links->set_mouse_filter(MOUSE_FILTER_IGNORE);
    for (size_t i = 0; i < LINKS.size(); ++i) {
        const Link& link = LINKS[i];
        auto* button = links->add_child(std::make_unique<AudioButton>(translations, link.name));
        // A caption longer than the button goes on to a second line.
        button->fit_mode = AudioButton::NONE;
        button->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
        button->set_custom_minimum_size(Vector2(LINK_WIDTH, 20));
        button->set_size(Vector2(LINK_WIDTH, 20));
        button->set_key(link.key);
        const std::string url = link.url;
        button->pressed.connect(this, [this, url] { open_link(url); });
        // Same index as in LINKS, so link_buttons[i] belongs to LINKS[i].
        link_buttons[i] = button;
    }

    // What became of the last link, on two lines beside Close: what happened, then the address (to
    // open by hand where no browser could).
    link_message = create_child<LocalizedLabel>(translations, "LinkMessage");
    link_address = create_child<LocalizedLabel>(translations, "LinkAddress");
    float y = PANEL_SIZE.y - 40;
    for (LocalizedLabel* label : {link_message, link_address}) {
        label->fit_mode = LocalizedLabel::NONE;
        label->set_position(PANEL_AT + Vector2(INNER, y));
        // The 92 units left out keep both lines clear of the close button: they end at x = 16 +
        // 356 = 372, and the button starts at 384.
        label->set_size(Vector2(TEXT_WIDTH - 92, 16));
        label->set_mouse_filter(MOUSE_FILTER_IGNORE);
        label->hide();
        y += 17;
    }

    close_button = add_child(std::make_unique<AudioButton>(translations, "CloseButton"));
    close_button->set_key("MENU_CLOSE");
    close_button->set_position(PANEL_AT + PANEL_SIZE - Vector2(INNER + 80, 26));
    close_button->set_size(Vector2(80, 20));
    close_button->pressed.connect(this, [this] { _on_button_pressed(); });
    // Without processing, the message would stay at its first text even when the opening fails.
    set_process(true);
}

void CreditsScreen::register_scene(engine::SceneRegistry& registry) {
    // A registry without the game's services has no texts for it: the fault, and the keys shown.
    registry.register_scene(
        PATH, [] { return std::make_unique<CreditsScreen>(texts_or_fault(nullptr, "CreditsScreen")); });
}

void CreditsScreen::_on_button_pressed() {
    // The call comes from the pressed signal of a button this screen owns, so the removal is
    // queued instead of destroying the button while it is still signalling.
    queue_free();
}

void CreditsScreen::open_link(const std::string& url) {
    shown_url_ = url;
    opening_ = engine::OS::open_url_watched(url);
    // Reset for every click, so a failure left from an earlier link is not taken as already shown
    // for this one. Replacing opening_ also ends the polling of the earlier link.
    shown_outcome_ = engine::OS::UrlOutcome::OPENING;
    show_link_message();
}

void CreditsScreen::_process(double) {
    // opening_ is null until the first link is pressed.
    if (!opening_ || opening_->outcome() == shown_outcome_) return;
    shown_outcome_ = opening_->outcome();
    show_link_message();
}

void CreditsScreen::show_link_message() {
    // Every outcome other than FAILED keeps the opening text, success included.
    link_message->set_key(shown_outcome_ == engine::OS::UrlOutcome::FAILED ? LINK_FAILED_KEY
                                                                           : LINK_OPENING_KEY);
    link_address->set_name(shown_url_);
    link_message->show();
    link_address->show();
}

} // namespace game
