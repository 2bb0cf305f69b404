#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/os/os.h"
#include "engine/ui/control.h"

namespace engine {
class SceneRegistry;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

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

    explicit CreditsScreen(engine::TranslationServer& translations, std::string name = "CreditsScreen");
    const char* get_class_name() const override { return "CreditsScreen"; }
    static void register_scene(engine::SceneRegistry& registry);

    // Beside Close: that the page is being opened, or that no browser could open it; the address
    // under either.
    static constexpr const char* LINK_OPENING_KEY = "CREDITS_LINK_OPENING";
    static constexpr const char* LINK_FAILED_KEY = "CREDITS_LINK_FAILED";

    // Close: the screen removes itself.
    void _on_button_pressed();
    // A link button: the page in the system's browser, and what became of it shown under the links.
    void open_link(const std::string& url);

    std::array<AudioButton*, LINKS.size()> link_buttons{};
    LocalizedLabel* link_message = nullptr;
    LocalizedLabel* link_address = nullptr;
    AudioButton* close_button = nullptr;

protected:
    void _process(double delta) override;

private:
    void show_link_message();

    std::string shown_url_;
    std::shared_ptr<const engine::OS::UrlOpening> opening_;
    engine::OS::UrlOutcome shown_outcome_ = engine::OS::UrlOutcome::OPENING;
};

} // namespace game
