/*
 * Shows one idol as a card that can be selected or rerolled, with its face filled from
 * item_resource. The constructor builds the controls and all animations, and entering the tree
 * starts the float and shows the item. A reroll runs through the animation: the press starts it,
 * and its method track calls reroll_new_item halfway, which emits the request and updates the
 * button. Float, selection, reroll and fade share one player, so starting one replaces another,
 * while the shine has a player of its own.
 */
#include "scenes/objects/idol_card.h"

#include "engine/input/input.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/item_resource.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/item_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/ui_animations.h"

namespace game {

namespace {
const engine::StringName FLOAT("float"), SELECTED("selected"), REROLL("reroll"), NOT_SELECTED("not_selected"),
    SHINE("shine");

std::string res_path(const std::string& texture) {
    if (texture.empty() || texture.rfind("res://", 0) == 0) return texture;
    return "res://" + texture;
}
} // namespace

IdolCard::IdolCard(engine::TranslationServer& translations, std::string name, engine::TextureCache* textures)
    : engine::Control(std::move(name)), textures_(textures) {
    set_size(engine::Vector2(WIDTH, HEIGHT));
    // The pivot sits in the middle, so the selection animation enlarges the card evenly on all
    // sides instead of from its top left corner.
    set_pivot_offset(engine::Vector2(WIDTH / 2.0f, HEIGHT / 2.0f));
    set_mouse_filter(MOUSE_FILTER_PASS);
    auto* panel = create_child<engine::TextureRect>("Panel");
    panel->set_texture(baked_texture(textures_, "res://assets/sprites/ui/hud/idol_card.png"));
    panel->set_size(engine::Vector2(WIDTH, HEIGHT));
    // The panel and the other decorative children ignore the mouse, which leaves hovering to the
    // card and clicks to its two buttons.
    panel->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The card has room for a name on two lines and a description on six at the font's own size; a
    // longer text (a long name in Spanish, a long effect in French) is fitted a size or two smaller.
    name_label_ = create_child<LocalizedLabel>(translations, "NameLabel");
    name_label_->set_position(engine::Vector2(6, 5));
    name_label_->set_size(engine::Vector2(WIDTH - 12, 34));
    name_label_->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    name_label_->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    name_label_->set_autowrap_mode(engine::AutowrapMode::WORD);
    name_label_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    select_button_ = create_child<engine::Button>("SelectButton");
    select_button_->set_flat(true);
    select_button_->set_position(PICTURE_AT);
    select_button_->set_size(engine::Vector2(48, 48));
    select_button_->pressed.connect(this, [this] { _on_select_pressed(); });
    picture_ = select_button_->create_child<engine::TextureRect>("Picture");
    picture_->set_size(engine::Vector2(48, 48));
    picture_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    description_label_ = create_child<LocalizedLabel>(translations, "DescriptionLabel");
    description_label_->set_position(engine::Vector2(8, 94));
    description_label_->set_size(engine::Vector2(WIDTH - 16, 78));
    description_label_->set_autowrap_mode(engine::AutowrapMode::WORD);
    description_label_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    reroll_button_ = create_child<engine::Button>("RerollButton");
    reroll_button_->set_icon(baked_texture(textures_, "res://assets/sprites/ui/hud/reroll.png"));
    reroll_button_->set_position(engine::Vector2((WIDTH - 32) / 2, 176));
    reroll_button_->set_size(engine::Vector2(32, 14));
    reroll_button_->pressed.connect(this, [this] { _on_reroll_pressed(); });
    rerolls_left_ = reroll_button_->create_child<engine::Label>("RerollsLeft");
    rerolls_left_->set_position(engine::Vector2(18, 1));
    rerolls_left_->set_size(engine::Vector2(14, 12));
    rerolls_left_->set_mouse_filter(MOUSE_FILTER_IGNORE);

    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    // Lifts the picture 3 units and brings it back over 5 seconds. The first and last keys are
    // equal, so the loop has no visible jump.
    auto bob = ui_anim::position(
        select_button_, {{0.0, PICTURE_AT}, {2.5, PICTURE_AT - engine::Vector2(0, 3)}, {5.0, PICTURE_AT}});
    bob->set_loop_mode(engine::Animation::LOOP_LINEAR);
    anim_->add_animation(FLOAT, bob);
    anim_->add_animation(
        SELECTED, ui_anim::scale(this, {{0.0, engine::Vector2(1, 1)}, {0.3, engine::Vector2(1.15f, 1.15f)}}));
    anim_->add_animation(NOT_SELECTED, ui_anim::opacity(this, {{0.0, 1.0f}, {0.5, 0.0f}}));
    // Squeezes the picture to zero width and opens it again, like a card being turned over.
    auto reroll = ui_anim::scale(select_button_, {{0.0, engine::Vector2(1, 1)},
                                                  {REROLL_SWAP_SEC, engine::Vector2(0, 1)},
                                                  {2 * REROLL_SWAP_SEC, engine::Vector2(1, 1)}});
    const int calls = reroll->add_method_track(this);
    // Called at the moment the width is zero, so that a change of picture made in response is not
    // seen. Moving this key away from the middle one would expose the swap.
    reroll->method_track_insert_key(calls, REROLL_SWAP_SEC, [this] { reroll_new_item(); });
    anim_->add_animation(REROLL, reroll);
    // A second player lets the shine run on hover without interrupting the float or a reroll.
    shine_ = create_child<engine::AnimationPlayer>("ShinePlayer");
    shine_->add_animation(SHINE, ui_anim::opacity(panel, {{0.0, 1.0f}, {0.1, 0.7f}, {0.3, 1.0f}}));
}

void IdolCard::_enter_tree() {
    engine::Control::_enter_tree();
    reroll_button_->hide();
    // The idols float out of step: a cosmetic draw.
    anim_->play(FLOAT);
    // The range equals the 5 second length of the float, so a card can start at any point of it.
    // The seek has to follow play, as it acts on the current animation.
    anim_->seek(engine::global_rng().randf_range(0.0, 5.0));
    show_item();
}

void IdolCard::show_item() {
    // Without an item the labels and picture keep what they had.
    if (!item_resource) return;
    const ItemResource& item = *item_resource;
    name_label_->set_key(item.item_name);
    picture_->set_texture(baked_texture(textures_, res_path(item.item_texture)));
    ItemIcon::show_description(*description_label_, item);
}

// Emits first and reads the count afterwards, so the number shown already reflects what the
// listeners did with the request. It does not redraw the idol itself. With no rerolls_remaining
// callback the count is 0 and the button is hidden.
void IdolCard::reroll_new_item() {
    reroll_request.emit();
    const int64_t left = rerolls_remaining ? rerolls_remaining() : 0;
    if (left > 0) {
        rerolls_left_->set_text(std::to_string(left));
        reroll_button_->show();
    } else {
        reroll_button_->hide();
    }
    // Undoes the lock set by _on_reroll_pressed, from the midpoint of the animation on.
    reroll_button_->set_disabled(false);
}

void IdolCard::go_away() {
    // Fades the card out over half a second; this call neither hides nor frees it.
    anim_->play(NOT_SELECTED);
}

void IdolCard::_on_mouse_entered() {
    shine_->play(SHINE);
    // The count is asked for again on each hover, so rerolls used up elsewhere keep the button
    // from appearing.
    const int64_t left = rerolls_remaining ? rerolls_remaining() : 0;
    if (left > 0) {
        rerolls_left_->set_text(std::to_string(left));
        reroll_button_->show();
    }
}

void IdolCard::_on_mouse_exited() {
    // Moving onto the card's own buttons does not leave the card.
    if (engine::SceneTree* tree = get_tree()) {
        if (get_global_rect().has_point(tree->get_input().get_mouse_position())) return;
    }
    // Queued rather than played, so that a selection or reroll still running can finish before the
    // float resumes.
    anim_->queue(FLOAT);
    reroll_button_->hide();
}

void IdolCard::_on_select_pressed() {
    if (audio != nullptr) audio->play_idol_sfx(0);
    anim_->play(SELECTED);
    // Sent at once, without waiting for the 0.3 second animation to end.
    selected.emit();
}

void IdolCard::_on_reroll_pressed() {
    // Locked until reroll_new_item runs, so a double click cannot restart the animation before its
    // midpoint and one press leads to one request.
    reroll_button_->set_disabled(true);
    // A reroll right after the last one starts the swap over.
    anim_->stop();
    anim_->play(REROLL);
}

} // namespace game
