#include "scenes/screens/ascension_preview_figure.h"

#include "engine/core/variant.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "resources/strip_frames.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/ascension_figure.h"

namespace game {

TempAscendedChar::TempAscendedChar(std::string name) : engine::MarginContainer(std::move(name)) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    sprite = create_child<engine::AnimatedSprite2D>("Sprite");
    label = create_child<LocalizedLabel>("Label");
    label->set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void TempAscendedChar::_enter_tree() {
    engine::MarginContainer::_enter_tree();
    if (!char_resource) return;
    const engine::Ref<engine::Texture> strip =
        AscensionFigure::texture_of(engine::Variant(char_resource->char_texture));
    if (strip) {
        sprite->set_sprite_frames(StripFrames::create_frames_from_horizontal_strip(strip));
        sprite->play(engine::StringName("default"));
    }
    label->set_key(char_resource->char_name);
}

} // namespace game
