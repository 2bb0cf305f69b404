#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/ref_counted.h"
#include "engine/random/random_number_generator.h"
#include "engine/render/texture.h"
#include "engine/scene/task.h"
#include "resources/dialogue.h"
#include "scenes/screens/adventure_window.h"
#include "scenes/screens/dialogue_box.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class GridContainer;
class ScrollContainer;
class Tween;
class VBoxContainer;
} // namespace engine

namespace game {

class AudioButton;
class DiceOutcome;
class EventDiceTray;
class GameManager;
class LocalizedLabel;

// An event of the node map: a short scene told as dialogue lines spoken by members of the party,
// beside the event's picture, ending in a choice. A choice is settled by the two dice of the tray
// against a difficulty, each assisting hero of the party adding one, or by a coin flip; the outcome's
// line is typed, and the changes the dialogue queued (rations, fatigue, gold) are made when the
// window closes.
class EventWindow : public AdventureWindow, public DialogueHost {
public:
    static constexpr float PANEL_X = 16.0f;
    static constexpr float PANEL_Y = 20.0f;
    static constexpr float PANEL_W = 448.0f;
    static constexpr float PANEL_H = 232.0f;
    static constexpr float PICTURE_W = 200.0f;
    static constexpr float PICTURE_H = 150.0f;
    static constexpr float CONTENT_W = 224.0f;
    // The scroll view's height: the content scrolls to its height less this.
    static constexpr float VIEW_H = 153.0f;
    static constexpr float SCROLL_PIXELS_PER_SECOND = 25.0f;
    static constexpr double SCROLL_DELAY = 0.1;
    static constexpr float SCROLL_BOTTOM = 10000.0f;
    static constexpr float OPTION_MIN_WIDTH = 92.0f;
    static constexpr int OPTION_FONT_SIZE = 8;
    static constexpr int CONTINUE_FONT_SIZE = 10;
    static constexpr int64_t hero_value = 1;

    struct Option {
        std::string option_text;
        std::string type;
        std::vector<std::string> helpers;
        int64_t minimum = 0;
    };

    // The generator of the coin flips and of the party members the dialogue names.
    // The events' checks and changes work on the game state; its boxes talk through the sound service.
    EventWindow(engine::RandomNumberGenerator& rng, ScreenServices services,
                std::string name = "EventWindow");
    const ScreenServices& services() const { return services_; }
    ~EventWindow() override;
    const char* get_class_name() const override { return "EventWindow"; }

    // --- Set before the window is shown
    engine::Ref<Dialogue> dialogue_resource;
    engine::Ref<engine::Texture> event_texture;

    // --- State
    SpeakingSides characters;
    std::map<int64_t, Option> options;
    std::vector<AudioButton*> buttons;
    engine::GridContainer* grid = nullptr;
    DialogueBox* dialogue_box = nullptr;
    bool active = false;
    bool event_finished = false;
    // The dialogue has passed its last line.
    bool dialogue_over() const { return dialogue_over_; }
    engine::Ref<engine::Tween> scroll_tween;

    void entered_screen() override;
    // A left press or "ui_accept" while active: the scroll stops; a typing line shows whole, else the
    // next line follows.
    void handle_click();
    void next_line(const std::string& next_id);
    engine::Task get_option_result(int64_t option_number, std::vector<std::string> helpers);
    void finish_event();
    // Escape closes the window once its outcome is told.
    void esc_pressed() override;

    // --- DialogueHost: the dialogue file's calls
    void add_option(int64_t option_number, const std::string& option_text, const std::string& type,
                    const std::vector<std::string>& helpers, int64_t minimum) override;
    void consequence(const std::string& type, int64_t amount) override;
    bool has_party_members(const std::vector<std::string>& target_heroes) override;

    // A deep copy of the party's hero dictionaries.
    engine::Array party_copy() const;
    engine::RandomNumberGenerator& rng() { return rng_; }
    // The changes queued so far, in order.
    const std::vector<std::pair<std::string, int64_t>>& queued_consequences() const { return queued_; }

    // --- Parts (tests)
    LocalizedLabel* title() const { return title_; }
    EventDiceTray* dice_tray() const { return tray_; }
    engine::ScrollContainer* scroll() const { return scroll_; }
    engine::VBoxContainer* content() const { return content_; }
    std::vector<DialogueBox*> dialogue_boxes() const;
    DiceOutcome* outcome() const { return outcome_; }
    AudioButton* continue_button() const { return continue_; }

protected:
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    void _on_window_input(const engine::InputEvent& event);
    void apply_consequences();
    void _on_send_next(int64_t random_seed);
    void _on_v_box_container_resized();
    engine::Task scroll_to_bottom_later();
    void connect_box(DialogueBox* box);
    GameManager* gm() const;

    engine::RandomNumberGenerator& rng_;
    const ScreenServices services_;
    LocalizedLabel* title_ = nullptr;
    EventDiceTray* tray_ = nullptr;
    engine::ScrollContainer* scroll_ = nullptr;
    engine::VBoxContainer* content_ = nullptr;
    DiceOutcome* outcome_ = nullptr;
    AudioButton* continue_ = nullptr;
    std::vector<std::pair<std::string, int64_t>> queued_;
    bool dialogue_over_ = false;
};

} // namespace game
