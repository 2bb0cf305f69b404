#include "scenes/screens/credits_screen.h"

#include "engine/os/os.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Vector2;

CreditsScreen::CreditsScreen(std::string name) : engine::Control(std::move(name)) {
    set_size(Vector2(480, 270));
    auto* cover = create_child<engine::ColorRect>("Cover");
    cover->set_color(engine::Color(0.04f, 0.03f, 0.08f, 0.85f));
    cover->set_size(Vector2(480, 270));
    auto* panel = create_child<engine::Panel>("Panel");
    panel->set_position(Vector2(60, 20));
    panel->set_size(Vector2(360, 230));
    panel->set_mouse_filter(MOUSE_FILTER_IGNORE);
    const char* lines[] = {"CREDITS_TITLE", "CREDITS_MADE_BY", "CREDITS_ART", "CREDITS_SOUND",
                           "CREDITS_THANKS"};
    float y = 28.0f;
    for (const char* key : lines) {
        auto* label = add_child(std::make_unique<LocalizedLabel>(key));
        label->set_key(key);
        label->set_position(Vector2(72, y));
        label->set_size(Vector2(336, 14));
        label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
        label->set_mouse_filter(MOUSE_FILTER_IGNORE);
        y += 18.0f;
    }
    y += 4.0f;
    for (size_t i = 0; i < LINKS.size(); ++i) {
        const Link& link = LINKS[i];
        auto* button = add_child(std::make_unique<AudioButton>(link.name));
        button->set_key(link.key);
        button->set_position(Vector2(i % 2 == 0 ? 84.0f : 248.0f, y + float(i / 2) * 22.0f));
        button->set_size(Vector2(148, 18));
        const std::string url = link.url;
        button->pressed.connect(this, [url] { engine::OS::open_url(url); });
    }
    close_button = add_child(std::make_unique<AudioButton>("CloseButton"));
    close_button->set_key("MENU_CLOSE");
    close_button->set_position(Vector2(200, 224));
    close_button->set_size(Vector2(80, 18));
    close_button->pressed.connect(this, [this] { _on_button_pressed(); });
}

void CreditsScreen::register_scene(engine::SceneRegistry& registry) {
    registry.register_scene(PATH, [] { return std::make_unique<CreditsScreen>(); });
}

void CreditsScreen::_on_button_pressed() {
    queue_free();
}

} // namespace game
