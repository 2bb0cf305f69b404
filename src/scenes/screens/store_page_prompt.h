#pragma once

#include <memory>
#include <string>

#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"

namespace engine {
class SceneRegistry;
class TranslationServer;
} // namespace engine

namespace game {

class AudioManager;

class AudioButton;

// A screen of its own that asks the player to visit the game's page on the store: its store button
// opens the page ("steam://store/<application id>", which the store client takes), its quit button
// ends the game at once.
class StorePagePrompt : public engine::Control {
public:
    static constexpr const char* PATH = "scenes/screens/please_wishlist";
    static constexpr const char* MUSIC = "Map Screen Relaxed";
    static constexpr double FADE_SECONDS = 0.5;

    // The prompt plays its music through the sound service it is handed.
    StorePagePrompt(engine::WeakRef<AudioManager> audio, engine::TranslationServer& translations,
                    std::string name = "PleaseWishlist");
    const char* get_class_name() const override { return "StorePagePrompt"; }

    // "steam://store/<id>".
    static std::string store_uri();
    void _on_audio_button_pressed();
    void _on_quit_pressed();

    AudioButton* store_button = nullptr;
    AudioButton* quit_button = nullptr;

protected:
    void _ready() override;

private:
    engine::WeakRef<AudioManager> audio_;
};

} // namespace game
