#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/os/display.h"

namespace engine {
class Node;
}

namespace game {

// What the front-end screens share: leaving through the screen fade, the version text and the
// meaning of the stored vsync entry.

// Fades the screen to the scene registered under path (through the game's fade service).
void fade_to_scene(engine::Node& from, std::string_view path);
// Fades out and closes the game.
void fade_to_exit(engine::Node& from);
// "v. 1.115".
std::string version_text();
// The stored vsync entry: 0 adaptive, 1 on, 2 off (anything else: adaptive).
engine::Display::VsyncMode vsync_mode(int64_t entry);

} // namespace game
