/*
 * The constructor lays out a fixed 480 by 270 page and connects both buttons, _ready starts the
 * music and fades the finished page in, and each button press then comes down to one call, on the
 * system or on the scene tree.
 */
#include "scenes/screens/store_page_prompt.h"

#include "engine/os/os.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/store/store_client.h"
#include "engine/ui/color_rect.h"
#include "resources/connection_faults.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "services/audio_manager.h"

namespace game {

using engine::Vector2;

StorePagePrompt::StorePagePrompt(engine::WeakRef<AudioManager> audio, engine::TranslationServer& translations,
                                 std::string name)
    : engine::Control(std::move(name)), audio_(std::move(audio)) {
    // A missing sound service is reported here, but the prompt is still built; _ready then passes
    // over the music.
    if (!audio_) ConnectionFaults::missing("sound service", "the store-page prompt");
    set_size(Vector2(480, 270));
    auto* back = create_child<engine::ColorRect>("Background");
    back->set_color(engine::Color(0.08f, 0.06f, 0.14f, 1.0f));
    back->set_size(Vector2(480, 270));
    auto* text = add_child(std::make_unique<LocalizedLabel>(translations, "Text"));
    text->set_key("STORE_PAGE_ASK");
    text->set_position(Vector2(60, 90));
    text->set_size(Vector2(360, 30));
    text->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    store_button = add_child(std::make_unique<AudioButton>(translations, "StoreButton"));
    store_button->set_key("STORE_PAGE_VISIT");
    // The buttons span x 140 to 230 and 250 to 340, so the pair with its 20-pixel gap is centred
    // on x 240, the middle of the page.
    store_button->set_position(Vector2(140, 150));
    store_button->set_size(Vector2(90, 18));
    quit_button = add_child(std::make_unique<AudioButton>(translations, "QuitButton"));
    quit_button->set_key("MENU_EXIT");
    quit_button->set_position(Vector2(250, 150));
    quit_button->set_size(Vector2(90, 18));
    store_button->pressed.connect(this, [this] { _on_audio_button_pressed(); });
    quit_button->pressed.connect(this, [this] { _on_quit_pressed(); });
}

void StorePagePrompt::_ready() {
    if (AudioManager* audio = audio_.get()) audio->play_music(MUSIC);
    set_position(Vector2(0, 0));
    // The page has to be transparent before the tween runs, since the tween leads from the present
    // value to full opacity; from an opaque start there would be no fade to see.
    set_modulate(engine::Color(1, 1, 1, 0));
    engine::Ref<engine::Tween> tween = create_tween();
    tween->tween_property(modulate_property(), engine::Color(1, 1, 1, 1), FADE_SECONDS)
        ->set_trans(engine::Tween::TRANS_CUBIC);
}

std::string StorePagePrompt::store_uri() {
    return "steam://store/" + std::to_string(engine::store_app_id());
}

void StorePagePrompt::_on_audio_button_pressed() {
    // Our store binding has no overlay call for a product page: the URI goes to the system, where a
    // running store client takes it.
    engine::OS::open_url(store_uri());
}

void StorePagePrompt::_on_quit_pressed() {
    // Outside a scene tree there is nothing to quit, and the press does nothing.
    if (engine::SceneTree* tree = get_tree()) tree->quit(0);
}

} // namespace game
