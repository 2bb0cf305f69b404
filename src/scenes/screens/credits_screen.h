#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/ui/control.h"

namespace engine {
class SceneRegistry;
}

namespace game {

class AudioButton;

// The credits, opened over the main menu: who made the game and what it is built with, with a link
// button to each credited page (opened in the system's browser) and a close button.
class CreditsScreen : public engine::Control {
public:
    static constexpr const char* PATH = "scenes/screens/credits";
    struct Link {
        const char* name; // node name of its button
        const char* key;  // caption
        const char* url;
    };
    static constexpr std::array<Link, 6> LINKS{{
        {"MusicLink", "CREDITS_LINK_MUSIC", "https://www.libsdl.org/projects/SDL_mixer/"},
        {"ArtLink", "CREDITS_LINK_ART", "https://www.libsdl.org/projects/SDL_image/"},
        {"EngineLink", "CREDITS_LINK_ENGINE", "https://www.libsdl.org/license.php"},
        {"FontLink", "CREDITS_LINK_FONTS", "https://unifoundry.com/unifont/"},
        {"PhysicsLink", "CREDITS_LINK_PHYSICS", "https://github.com/bulletphysics/bullet3"},
        {"DataLink", "CREDITS_LINK_DATA", "https://github.com/nlohmann/json"},
    }};

    explicit CreditsScreen(std::string name = "CreditsScreen");
    const char* get_class_name() const override { return "CreditsScreen"; }
    static void register_scene(engine::SceneRegistry& registry);

    // Close: the screen removes itself.
    void _on_button_pressed();

    AudioButton* close_button = nullptr;
};

} // namespace game
