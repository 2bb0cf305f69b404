/*
 * Builds a fixed-size skill card in code and runs it through fade-in, a single pick and fade-out.
 * The constructor lays out empty parts, and _enter_tree fills them from skill_resource, so that
 * field has to be set before the card enters the tree. A press of the button emits skill_picked
 * and then hands the skill to the adventure, at most once per card. go_away disables the button
 * and animates, but does not remove the card.
 */
#include "scenes/objects/skill_choice.h"

#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "services/adventure_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;
namespace parts = adventure_parts;

SkillChoice::SkillChoice(AdventureManager* adventure, ServiceRef<AudioManagerInterface> audio,
                         engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), adventure_(adventure), audio_(std::move(audio)) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_custom_minimum_size(Vector2(WIDTH, HEIGHT));
    // Centred pivot, so the shrink in go_away closes in on the middle of the card and not on its
    // top left corner.
    set_pivot_offset(Vector2(WIDTH / 2.0f, HEIGHT / 2.0f));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    button = parts::button(translations, this, "Button", "", Vector2(0, 0), Vector2(WIDTH, HEIGHT));
    background =
        parts::rect(this, "Background", Vector2(2, 2), Vector2(WIDTH - 4, HEIGHT - 4), Color(0, 0, 0, 1));
    // The name takes a line and the description two, at the font's own size.
    node_image = parts::picture(this, "NodeImage", Vector2(4, 16), Vector2(28, 28), {});
    type_icon = parts::picture(this, "TypeIcon", Vector2(10, 22), Vector2(16, 16), {});
    name_label = parts::label(translations, this, "NameLabel", Vector2(36, 2), Vector2(WIDTH - 40, 18), "",
                              engine::HorizontalAlignment::LEFT);
    description_label = parts::label(translations, this, "DescriptionLabel", Vector2(36, 20),
                                     Vector2(WIDTH - 40, 38), "", engine::HorizontalAlignment::LEFT);
    description_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    particles = parts::box(this, "Particles", Vector2(18, 30), Vector2(1, 1));
    button->pressed.connect(this, [this] { _on_button_pressed(); });
}

void SkillChoice::_enter_tree() {
    engine::Control::_enter_tree();
    // Entering the tree again neither refills the card nor replays the fade. Without a resource
    // shown_ stays false, so a later entry can still fill it.
    if (shown_ || !skill_resource) return;
    shown_ = true;
    const SkillResource& s = *skill_resource;
    const Color c = s.skill_color;
    // The skill's colour at 45% brightness: a channel of 0.8 becomes 0.36. The alpha is fixed and
    // ignores the colour's own.
    background->set_color(Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 0.95f));
    name_label->set_key(s.skill_name);
    description_label->amt = s.skill_amount;
    description_label->set_key(s.skill_description);
    node_image->set_texture(baked_texture(*this, s.keystone ? KEYSTONE_IMAGE : NODE_IMAGE));
    node_image->set_modulate(c);
    type_icon->set_texture(parts::record_texture(*this, s.get_skill_icon()));
    // "show_up".
    set_modulate(Color(1, 1, 1, 0));
    tween_ = create_tween();
    tween_->tween_property(modulate_property(), Color(1, 1, 1, 1), 0.25);
}

void SkillChoice::_on_button_pressed() {
    if (taken_ || !skill_resource) return;
    // Set before the signal goes out, so a press arriving from inside a handler returns at once.
    taken_ = true;
    if (AudioManagerInterface* audio = audio_.get()) audio->play_skill_sfx(0);
    skill_picked.emit();
    button->set_disabled(true);
    // Six sparks fan out from one point, with x targets -12, -7, -2, 3, 8 and 13, fading as they
    // rise.
    for (int i = 0; i < 6; ++i) {
        auto* spark =
            parts::rect(particles, "Spark", Vector2(0, 0), Vector2(2, 2), skill_resource->skill_color);
        engine::Ref<engine::Tween> t = create_tween();
        t->tween_property(spark->position_property(), Vector2(-12.0f + 5.0f * static_cast<float>(i), -14.0f),
                          0.35);
        t->parallel()->tween_property(spark->modulate_property(), Color(1, 1, 1, 0), 0.35);
    }
    // Runs after skill_picked, so handlers of that signal see the adventure before the skill is
    // granted.
    if (adventure_ != nullptr)
        adventure_->unlock_skill(skill_resource->skill_effect, skill_resource->skill_amount,
                                 skill_resource->skill_description);
}

void SkillChoice::go_away() {
    button->set_disabled(true);
    if (!is_inside_tree()) return;
    // The fade-in may still be running on the same modulate property, so it is stopped before the
    // fade-out starts.
    if (tween_) tween_->kill();
    tween_ = create_tween();
    tween_->tween_property(modulate_property(), Color(1, 1, 1, 0), 0.3);
    tween_->parallel()->tween_property(scale_property(), Vector2(0.8f, 0.8f), 0.3);
}

} // namespace game
