/*
 * Turns one spell into a small square button whose clicks, hovering and hotkey requests leave as
 * signals carrying the spell or the button itself. The constructor builds the icon and hotkey
 * label once, and the icon's texture waits until the button enters the tree. Nothing here casts or
 * changes a hotkey by itself: listeners answer the signals and call back to set the number or the
 * dimming.
 */
#include "scenes/objects/magic_button.h"

#include <string>
#include <utility>

#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/baked_art.h"

namespace game {

// The base class is initialised before the members, so the name is read from the spell before
// std::move empties the reference. A null spell is named "MagicButton".
MagicButton::MagicButton(engine::Ref<MagicResource> spell)
    : engine::Button(spell ? spell->magic_name : std::string("MagicButton")),
      magic_resource(std::move(spell)) {
    set_custom_minimum_size(engine::Vector2(SIZE, SIZE));
    set_size(engine::Vector2(SIZE, SIZE));
    set_focus_mode(FOCUS_NONE);
    icon_ = create_child<engine::TextureRect>("Icon");
    icon_->set_position(engine::Vector2(2, 2));
    icon_->set_size(engine::Vector2(SIZE - 4, SIZE - 4));
    icon_->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    // The icon and label ignore the mouse, so clicks and hovering reach the button beneath them.
    icon_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    shortcut_label_ = create_child<engine::Label>("Shortcut");
    shortcut_label_->set_position(engine::Vector2(SIZE - 9, SIZE - 13));
    shortcut_label_->set_size(engine::Vector2(8, 12));
    shortcut_label_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    shortcut_label_->hide();
    pressed.connect(this, [this] { magic_pressed(); });
}

void MagicButton::_enter_tree() {
    engine::Button::_enter_tree();
    if (magic_resource && !magic_resource->magic_icon.empty())
        icon_->set_texture(baked_texture(*this, "res://" + magic_resource->magic_icon));
}

void MagicButton::magic_pressed() {
    magic_selected.emit(this, magic_resource);
}

// The number is stored from zero and shown from one, so 0 reads "1". A negative number such as -5
// is stored as NO_SHORTCUT and hides the label.
void MagicButton::set_shortcut_number(int64_t new_number) {
    shortcut_number = new_number;
    if (new_number < 0) {
        shortcut_number = NO_SHORTCUT;
        shortcut_label_->hide();
        return;
    }
    shortcut_label_->set_text(std::to_string(new_number + 1));
    shortcut_label_->show();
}

void MagicButton::request_new_shortcut_number(int64_t target_number) {
    new_shortcut_requested.emit(this, target_number);
}

void MagicButton::set_affordable(bool affordable) {
    affordable_ = affordable;
    set_modulate(affordable ? engine::Color::white() : engine::Color(0.45f, 0.45f, 0.45f, 1.0f));
}

void MagicButton::_mouse_entered() {
    engine::Button::_mouse_entered();
    moused_over = true;
    magic_mouseover.emit(magic_resource);
}

void MagicButton::_mouse_exited() {
    engine::Button::_mouse_exited();
    moused_over = false;
    magic_mouse_left.emit();
}

} // namespace game
