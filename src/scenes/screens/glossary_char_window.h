#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/ref_counted.h"
#include "engine/ui/control.h"
#include "resources/char_class.h"
#include "resources/glossary_resource.h"

namespace engine {
class Label;
class ScrollContainer;
class TranslationServer;
} // namespace engine

namespace game {

class AbilityPanel;
class AudioButton;
class CharIcon;
class GameManager;
class LocalizedLabel;

// The glossary's character page (heroes, mobs, bosses, ascended and mod classes): picture, name,
// description, where the class comes from (its synergy teacher or its two parents, as links), its
// type, its six stat grades, its abilities, its speed in words, and its resistances and weaknesses.
class GlossaryCharWindow : public engine::Control {
public:
    static constexpr std::array<const char*, 6> STAT_GRADES{"F", "D", "C", "B", "A", "S"};
    static constexpr const char* VEZEVERADU = "Vezeveradu";
    static constexpr const char* VEZEVERADU_ICON = "assets/sprites/monsters/mini_vezeveradu.png";

    explicit GlossaryCharWindow(engine::TranslationServer& translations,
                                std::string name = "GlossaryCharWindow");
    const char* get_class_name() const override { return "GlossaryCharWindow"; }

    // The window whose goto_page the links and status buttons use, and the game state.
    void set_glossary(engine::Node* glossary);
    void set_game_manager(GameManager* gm);

    engine::Ref<CharClass> char_resource;
    engine::Array scaling_array;
    std::vector<engine::Ref<GlossaryResource>> statuses;

    // The page's width for its texts, beside its scroll bar.
    static constexpr float BODY_WIDTH = 306.0f;

    engine::ScrollContainer* scroller = nullptr;
    engine::Control* body = nullptr;
    CharIcon* picture = nullptr;
    LocalizedLabel* title = nullptr;
    engine::Label* description = nullptr;
    engine::Control* origin_row = nullptr;
    LocalizedLabel* origin_heading = nullptr;
    engine::Label* origin_names = nullptr;
    AudioButton* synergy_goto = nullptr;
    AudioButton* synergy_goto_2 = nullptr;
    AudioButton* synergy_toggle = nullptr;
    engine::Label* type_line = nullptr;
    std::array<LocalizedLabel*, 6> grade_captions{};
    std::array<engine::Label*, 6> grade_labels{};
    LocalizedLabel* speed_label = nullptr;
    LocalizedLabel* resist_caption = nullptr;
    engine::Label* resistances_label = nullptr;
    LocalizedLabel* weak_caption = nullptr;
    engine::Label* weaknesses_label = nullptr;
    AbilityPanel* ability_panel = nullptr;

    void display_char(const engine::Ref<CharClass>& new_char_resource, bool is_mob = false,
                      bool synergy = false);
    void toggle_synergy(bool toggled_on);
    // Lays the page out from top to bottom, each part as tall as its text, so that a long
    // description or heading pushes down what follows; the page scrolls when it grows past its box.
    void flow();
    void _on_synergy_goto_pressed();
    void _on_synergy_goto_2_pressed();

    // --- Rules ------------------------------------------------------------------------------------
    static const char* grade(int64_t scaling);
    static const char* speed_word(double charge_speed);
    // A resistance or weakness tag string as its title-cased keys translated in texts, joined by ", "
    // ("None" when it has none); "・" in place of each comma when texts speak Japanese.
    static std::string tag_line(const engine::TranslationServer& texts, std::string_view tags);
    static std::string title_case(std::string_view snake);

protected:
    // Texts that change after a fill (a change of language, a label that resolves its key late)
    // keep the page in flow.
    void _process(double delta) override;

private:
    void build(engine::TranslationServer& texts);
    GameManager* gm() const;
    void open(const engine::Ref<CharClass>& target);

    GameManager* game_manager_ = nullptr;
    engine::Node* glossary_ = nullptr;
    bool is_mob_ = false;
};

} // namespace game
