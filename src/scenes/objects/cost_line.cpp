/*
 * Lays out a fixed-size row of an icon and a number, and lets set_cost change both in place.
 */
#include "scenes/objects/cost_line.h"

#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/overworld_art.h"

namespace game {

CostLine::CostLine(std::string name, engine::TextureCache* textures)
    : engine::Control(std::move(name)), textures_(textures) {
    set_custom_minimum_size(engine::Vector2(60, HEIGHT));
    set_size(engine::Vector2(60, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    icon_ = create_child<engine::TextureRect>("Icon");
    icon_->set_position(engine::Vector2(0, 1));
    icon_->set_size(engine::Vector2(8, 8));
    icon_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    amount_ = create_child<engine::Label>("Amount");
    amount_->set_position(engine::Vector2(11, -2));
    amount_->set_size(engine::Vector2(49, HEIGHT));
    amount_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Comes last, since set_cost writes to the icon and the label made above. A new line thus
    // shows a cost of 100 coins until it is given another.
    set_cost(cost_type, cost_amount);
}

void CostLine::set_cost(std::string_view new_type, int64_t new_amount) {
    cost_type = std::string(new_type);
    cost_amount = new_amount;
    // When no icon is found for the type, the amount below still changes.
    if (engine::Ref<engine::Texture> icon = OverworldArt::resource_icon(new_type, textures_))
        icon_->set_texture(icon);
    amount_->set_text(std::to_string(new_amount));
}

} // namespace game
