#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/ui/control.h"

namespace engine {
class TextureRect;
}

namespace game {

class DiceHolder;

// The dice tray of an event: the event's picture as the floor of a small physics table, with the two
// dice of the gamble effect thrown across it. A throw gives one result: the sum of the two top faces
// once both dice have come to rest.
class EventDiceTray : public engine::Control {
public:
    explicit EventDiceTray(engine::Vector2 size, std::string name = "DiceTray");
    const char* get_class_name() const override { return "EventDiceTray"; }

    // Puts the picture on the floor of the tray.
    void set_texture(const engine::Ref<engine::Texture>& new_texture);
    // Throws both dice.
    void roll_dice();
    // The sum of the two top faces, each 1 to 6, once both dice rest after a throw.
    engine::Signal<int64_t> dice_result;

    engine::TextureRect* floor() const { return floor_; }
    DiceHolder* holder() const { return holder_; }

private:
    engine::TextureRect* floor_ = nullptr;
    DiceHolder* holder_ = nullptr;
};

} // namespace game
