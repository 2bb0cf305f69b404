/*
 * Builds one row of a construction menu and turns pointer events into a pop-out card or a build
 * request. The owner fills in target_resource and the state flags before the row enters the tree,
 * since _enter_tree applies them a single time. With a mouse, hovering opens the card and a press
 * emits pressed; on mobile the press opens the card, and the card's own construct signal leads to
 * pressed. The card lives under hud_parent and is held here weakly.
 */
#include "scenes/objects/build_button.h"

#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/building_popout.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Color;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {
const Color WEB_GREY(0.50f, 0.50f, 0.50f, 1.0f);
const Color DARKENED(0.12f, 0.12f, 0.12f, 1.0f);
} // namespace

BuildButton::BuildButton(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_custom_minimum_size(Vector2(WIDTH, HEIGHT));
    // The row itself ignores the mouse, so the inner button receives the hover and press events.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    button = parts::button(translations, this, "Button", "", Vector2(0, 0), Vector2(WIDTH, HEIGHT));
    picture = parts::picture(this, "Picture", Vector2(2, 1), Vector2(16, 16), {});
    name_label = parts::label(translations, this, "NameLabel", Vector2(20, 1), Vector2(WIDTH - 22, 16), "",
                              engine::HorizontalAlignment::LEFT);
    disabled_cover =
        parts::rect(this, "DisabledCover", Vector2(0, 0), Vector2(WIDTH, HEIGHT), Color(0, 0, 0, 0.6f));
    disabled_cover->hide();
    display_only_mark = parts::rect(this, "DisplayOnlyMark", Vector2(WIDTH - 8, 5), Vector2(6, 6),
                                    Color(0.4f, 1.0f, 0.5f, 1.0f));
    display_only_mark->hide();
    button->pressed.connect(this, [this] { _on_pressed(); });
    button->mouse_entered.connect(this, [this] { _on_hover(true); });
    button->mouse_exited.connect(this, [this] { _on_hover(false); });
}

void BuildButton::_enter_tree() {
    engine::Control::_enter_tree();
    // Without a record shown_ stays false, so a later entry into the tree can still fill the row.
    if (shown_ || !target_resource) return;
    shown_ = true;
    picture->set_texture(parts::record_texture(*this, target_resource->building_sprite));
    if (locked) {
        name_label->set_key(LOCKED_TEXT);
        button->set_modulate(WEB_GREY);
        button->set_mouse_filter(MOUSE_FILTER_IGNORE);
        picture->set_modulate(DARKENED);
    } else {
        name_label->set_key(target_resource->building_name);
    }
    if (display_only) {
        button->set_disabled(true);
        if (!is_bought) {
            // A lighter cover than the 0.6 one in disable(), which sets its own colour again for
            // that reason.
            disabled_cover->set_color(Color(0, 0, 0, 0.3f));
            disabled_cover->show();
        }
    }
}

BuildingPopout* BuildButton::pop_window() const {
    return pop_window_.get();
}

void BuildButton::_on_pressed() {
    if (locked || disabled_ || display_only) return;
    if (is_mobile) {
        // Emitted before the card is made, so a listener can react ahead of its opening.
        showing_window.emit(this);
        show_window();
        return;
    }
    hide_window();
    pressed.emit(this);
}

void BuildButton::_on_hover(bool entered) {
    if (locked) return;
    if (display_only) {
        // In a display-only list the mark appears under the pointer for bought entries.
        if (is_bought) display_only_mark->set_visible(entered);
        if (!entered)
            hide_window();
        else
            show_window();
        return;
    }
    if (is_mobile) return;
    if (entered)
        show_window();
    else
        hide_window();
}

void BuildButton::show_window() {
    // A live card blocks a second one, so repeated hover or press events do not stack cards.
    if (pop_window_.get() != nullptr || hud_parent == nullptr || !target_resource) return;
    auto card = std::make_unique<BuildingPopout>();
    card->building_resource = target_resource;
    card->show_cost = !display_only;
    card->top_margin = card_top_margin;
    card->system = is_mobile ? "Mobile" : "PC";
    const engine::Rect2 r = get_global_rect();
    // The card aims at the middle of the right edge: a row at (10, 40) sized 112 by 18 gives (122,
    // 49).
    card->target_global = r.position + Vector2(r.size.x, r.size.y / 2.0f);
    // Ownership moves to hud_parent; raw serves to connect the signal and set the weak reference.
    BuildingPopout* raw = hud_parent->add_child(std::move(card));
    raw->construct.connect(this, [this] {
        hide_window();
        pressed.emit(this);
    });
    pop_window_ = engine::WeakRef<BuildingPopout>(raw);
}

void BuildButton::hide_window() {
    if (BuildingPopout* card = pop_window_.get()) card->go_away();
    // Dropping the reference at once lets show_window open a new card while the old one is still
    // leaving.
    pop_window_.reset();
}

void BuildButton::cant_afford() {
    ++cant_afford_plays;
    if (!is_inside_tree()) return;
    if (shake_) shake_->kill();
    const Vector2 home = button->get_position();
    shake_ = create_tween();
    // The offsets count from home, not from the previous step, and the final 0 ends the shake
    // there.
    for (float dx : {-3.0f, 3.0f, -2.0f, 2.0f, 0.0f})
        shake_->tween_property(button->position_property(), home + Vector2(dx, 0), 0.05);
    button->set_self_modulate(Color(1.0f, 0.5f, 0.5f, 1.0f));
    shake_->tween_callback([this] { button->set_self_modulate(Color(1, 1, 1, 1)); }, this);
}

void BuildButton::disable() {
    disabled_ = true;
    disabled_cover->set_color(Color(0, 0, 0, 0.6f));
    disabled_cover->show();
    button->set_disabled(true);
}

// Locked and display-only rows keep their button disabled even after the cover is lifted.
void BuildButton::enable() {
    disabled_ = false;
    disabled_cover->hide();
    button->set_disabled(locked || display_only);
}

} // namespace game
