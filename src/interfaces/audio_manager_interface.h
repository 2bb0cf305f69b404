#pragma once

#include <string_view>

namespace game {

// What the game state asks of the sound service.
class AudioManagerInterface {
public:
    virtual ~AudioManagerInterface() = default;
    // Switches the music to the named clip ("Game Over", ...); the current name does nothing.
    virtual void play_music(std::string_view clip_name) = 0;
};

} // namespace game
