#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "resources/dialogue.h"

namespace engine {
class ColorRect;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class CharIcon;
class EventWindow;
class LocalizedLabel;

// One of the two speaking sides of an event: the party member who speaks there, its picture, the
// side's colour, and the speaker tag that filled it.
struct SpeakerSide {
    static constexpr const char* BLANK = "Blank";
    std::string hero_name = BLANK;
    std::string portrait;
    std::string side;
    engine::Color color;
    std::string hero_class;
};
struct SpeakingSides {
    SpeakerSide hero_left;
    SpeakerSide hero_right;
};

// One line of an event's dialogue: the speaker's name on the colour of its side, the speaker's
// picture with its speech bubble on that side (none for narration), and the text typed out letter by
// letter. A line with a time moves the dialogue on by itself once typed.
class DialogueBox : public engine::Control {
public:
    static constexpr float WIDTH = 220.0f;
    static constexpr float TEXT_WIDTH = 178.0f;
    static constexpr float TEXT_X = 21.0f;
    static constexpr float EXTRA_HEIGHT = 11.0f;
    static constexpr int FONT_SIZE = 8;
    static constexpr double LETTER_SECONDS = 0.02;
    static constexpr int64_t TOKEN_MAX = 9999;
    static constexpr const char* LEFT_PORTRAIT = "res://assets/sprites/events/portrait_left.png";
    static constexpr const char* RIGHT_PORTRAIT = "res://assets/sprites/events/portrait_right.png";
    static const engine::Color LEFT_COLOR;
    static const engine::Color RIGHT_COLOR;

    explicit DialogueBox(engine::TranslationServer& translations, std::string name = "DialogueBox");
    const char* get_class_name() const override { return "DialogueBox"; }

    EventWindow* window = nullptr;
    // The window's two sides, taken at the first speaking line.
    SpeakingSides* characters = nullptr;
    bool is_typing = false;
    int64_t continue_id = -1;

    // Shows a new line (the box's token of a timed advance is dropped).
    void set_dialogue_line(const DialogueLine& line);
    const DialogueLine& dialogue_line() const { return line_; }
    void skip_typing();
    // A copy with the same window, for the next line.
    std::unique_ptr<DialogueBox> copy() const;
    // Fills a side with a party member the tag names; the side stays as it was when none is found.
    void set_party_member(SpeakerSide& target, const std::string& target_class);

    engine::Signal<> finished_typing;
    engine::Signal<float> new_size_reported;
    engine::Signal<int64_t> send_next;

    // --- Parts (tests)
    LocalizedLabel* name_label() const { return name_; }
    engine::ColorRect* name_background() const { return name_back_; }
    CharIcon* left_portrait() const { return portraits_[0]; }
    CharIcon* right_portrait() const { return portraits_[1]; }
    engine::TextureRect* left_bubble() const { return bubbles_[0]; }
    engine::TextureRect* right_bubble() const { return bubbles_[1]; }
    LocalizedLabel* text_label() const { return text_; }
    // The text's wrapped height at the box's text width.
    float text_height() const;

protected:
    // The speech bubbles' art comes from the tree's texture cache.
    void _enter_tree() override;
    void _process(double delta) override;

private:
    // The texts the box's labels translate through (a copy takes the same).
    engine::TranslationServer& translations_;
    void update_dialogue();
    SpeakerSide* choose_side(const std::string& tag);
    void typing_ended();
    engine::Task report_size(float height);
    engine::Task advance_after(double seconds, int64_t token);
    void show_portrait(int index, const SpeakerSide& side);

    DialogueLine line_;
    double typed_ = 0.0;
    int64_t letters_ = 0;
    engine::ColorRect* name_back_ = nullptr;
    LocalizedLabel* name_ = nullptr;
    CharIcon* portraits_[2] = {nullptr, nullptr};
    engine::TextureRect* bubbles_[2] = {nullptr, nullptr};
    LocalizedLabel* text_ = nullptr;
};

} // namespace game
