/*
 * Shows a character resource as one row, with its animated sprite at the left and its name beside
 * it. The constructor lays out the parts and _enter_tree fills them, so char_resource has to be
 * set before the row enters the tree; without it the row stays blank. When no texture is found,
 * the name is still shown.
 */
#include "scenes/screens/ascension_preview_figure.h"

#include "engine/core/variant.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "resources/strip_frames.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/ascension_figure.h"

namespace game {

TempAscendedChar::TempAscendedChar(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    set_custom_minimum_size(engine::Vector2(ROW_WIDTH, ROW_HEIGHT));
    set_size(engine::Vector2(ROW_WIDTH, ROW_HEIGHT));
    sprite = create_child<engine::AnimatedSprite2D>("Sprite");
    // Centres the sprite in a square as wide as the row is high.
    sprite->set_position(engine::Vector2(ROW_HEIGHT / 2.0f, ROW_HEIGHT / 2.0f));
    label = create_child<LocalizedLabel>(translations, "Label");
    label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    label->set_position(engine::Vector2(static_cast<float>(NAME_MARGIN), 0.0f));
    label->set_size(engine::Vector2(ROW_WIDTH - static_cast<float>(NAME_MARGIN), ROW_HEIGHT));
    label->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    label->add_theme_font_size_override("font_size", FONT_SIZE);
}

void TempAscendedChar::_enter_tree() {
    engine::Control::_enter_tree();
    if (!char_resource) return;
    // Wrapped in a Variant because texture_of accepts either a texture or a path.
    const engine::Ref<engine::Texture> strip =
        AscensionFigure::texture_of(*this, engine::Variant(char_resource->art.char_texture));
    if (strip) {
        sprite->set_sprite_frames(StripFrames::create_frames_from_horizontal_strip(strip));
        sprite->play(engine::StringName("default"));
    }
    label->set_key(char_resource->char_name);
}

} // namespace game
