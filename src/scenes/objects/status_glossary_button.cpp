/*
 * Shows one glossary record as a small icon button, filling in picture and tooltip on tree entry
 * and passing the record on when pressed.
 */
#include "scenes/objects/status_glossary_button.h"

#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "resources/tree_servers.h"

namespace game {

StatusGlossaryButton::StatusGlossaryButton(std::string name) : engine::TextureButton(std::move(name)) {
    set_custom_minimum_size(engine::Vector2(SIZE, SIZE));
    set_size(engine::Vector2(SIZE, SIZE));
    set_ignore_texture_size(true);
    set_stretch_mode(STRETCH_SCALE);
    // Reads status_resource at the press, so the record may be assigned after construction.
    pressed.connect(this, [this] { tag_pressed.emit(status_resource); });
}

void StatusGlossaryButton::_enter_tree() {
    engine::TextureButton::_enter_tree();
    // The record must be set before entry for the icon and tooltip to appear.
    if (!status_resource) return;
    if (!status_resource->glossary_icon.empty())
        set_texture_normal(
            load_texture(*this, std::string(engine::path::RES_PREFIX) + status_resource->glossary_icon));
    set_tooltip_text(
        tree_texts(*this, "the status glossary button").translate(status_resource->glossary_name));
}

} // namespace game
