/*
 * Builds the row's icon and label in the constructor, then fills both from unlock_icon and
 * unlock_text the first time the row enters the tree. Both fields therefore have to be set before
 * the row is added: shown_ blocks a second fill, so later changes to them do not show.
 */
#include "scenes/objects/unlock_line.h"

#include "engine/render/atlas_texture.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Vector2;

UnlockLine::UnlockLine(engine::TranslationServer& translations, std::string name)
    : engine::HBoxContainer(std::move(name)) {
    icon = add_child(std::make_unique<engine::TextureRect>("Icon"));
    icon->set_custom_minimum_size(Vector2(ICON_SIZE, ICON_SIZE));
    icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    icon->hide();
    text_label = add_child(std::make_unique<LocalizedLabel>(translations, "UnlockText"));
    text_label->fit_mode = LocalizedLabel::NONE;
    text_label->add_theme_font_size_override("font_size", 8);
    text_label->set_custom_minimum_size(Vector2(150, ICON_SIZE));
    text_label->set_vertical_alignment(engine::VerticalAlignment::CENTER);
}

void UnlockLine::_enter_tree() {
    engine::HBoxContainer::_enter_tree();
    if (shown_) return;
    shown_ = true;
    text_label->set_key(unlock_text);
    if (!unlock_icon) return;
    // The height picks the crop: a strip 64 pixels tall is above TALL_ICON and shows its top-left
    // 64 by 64, while one 16 pixels tall shows its first 16 by 16 square.
    if (unlock_icon->get_height() > TALL_ICON) {
        auto region = engine::make_ref<engine::AtlasTexture>();
        region->set_atlas(unlock_icon);
        region->set_region(engine::Rect2(0, 0, 64, 64));
        icon->set_texture(engine::Ref<engine::Texture>(region));
    } else {
        // The row's default frame: the first frame of a character strip.
        const float side = static_cast<float>(unlock_icon->get_height());
        auto region = engine::make_ref<engine::AtlasTexture>();
        region->set_atlas(unlock_icon);
        region->set_region(engine::Rect2(0, 0, side, side));
        icon->set_texture(engine::Ref<engine::Texture>(region));
    }
    icon->show();
}

} // namespace game
