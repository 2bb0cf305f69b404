/*
 * Stacks a picture and a DiceHolder of the same size in a clipped control and passes calls on to
 * the holder's table. roll_dice only starts a throw; the total arrives later through the table's
 * dice_result, which the tray emits again as its own.
 */
#include "scenes/objects/event_dice_tray.h"

#include "engine/core/dictionary.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/dice_rolling.h"

namespace game {

EventDiceTray::EventDiceTray(engine::Vector2 size, std::string name) : engine::Control(std::move(name)) {
    set_size(size);
    set_clip_contents(true);
    floor_ = create_child<engine::TextureRect>("Floor");
    floor_->set_size(size);
    floor_->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    floor_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    holder_ = create_child<DiceHolder>();
    holder_->container_size = size;
    // Listeners connect to the tray alone and need not know the table inside the holder.
    holder_->get_table()->dice_result.connect(this, [this](int64_t total) { dice_result.emit(total); });
}

void EventDiceTray::set_texture(const engine::Ref<engine::Texture>& new_texture) {
    floor_->set_texture(new_texture);
    holder_->get_table()->set_texture(new_texture);
}

void EventDiceTray::roll_dice() {
    // The dice of a roll carry no thrower and strike nothing: the tray holds no units.
    holder_->get_table()->spawn_dice(engine::Dictionary(), nullptr);
}

} // namespace game
