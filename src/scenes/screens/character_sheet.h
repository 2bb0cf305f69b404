#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/color.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/tween.h"
#include "engine/ui/control.h"
#include "interfaces/character_sheet_interface.h"
#include "resources/char_class.h"
#include "resources/combat_log_buffer.h"
#include "resources/glossary_resource.h"
#include "resources/keys/stat_keys.h"
#include "resources/number_style.h"

namespace engine {
class ColorRect;
class Label;
class LineEdit;
class Panel;
class SceneRegistry;
class Timer;
class TranslationServer;
} // namespace engine

namespace game {

class AbilityPanel;
class AudioButton;
class CharIcon;
class GameManager;
class Hero;
class LocalizedLabel;
class StatLine;

// The window that describes one hero of the party: portrait, editable name, class and type, level and
// experience, the seven stats (a live hero's with a tooltip that explains each one line by line), the
// charge speed in words, the statuses it carries, its three abilities, and for a hero on the
// battlefield its statistics of this battle and its combat log. The player can rename the hero,
// retire it with two presses, open its glossary page and close the sheet.
class CharacterSheet : public engine::Control, public CharacterSheetInterface {
public:
    static constexpr const char* PATH = CharacterSheetInterface::PATH;
    static constexpr float SLIDE_DISTANCE = 600.0f;
    static constexpr double POP_IN_FADE_SEC = 1.0;
    static constexpr double SLIDE_SEC = 0.5;
    static constexpr double CONFIRM_SEC = 2.0;
    static inline const engine::Vector2 PANEL_AT{FREE_LEFT_STRIP, 14.0f};
    static inline const engine::Vector2 PANEL_SIZE{400.0f, 242.0f};
    // One line of the pixel font at its own size; the abilities and the statistics start below the head.
    static constexpr float LINE = 16.0f;
    static constexpr float BODY_TOP = 74.0f;
    static constexpr float BUTTON_HEIGHT = 20.0f;
    static constexpr float BUTTON_PADDING = 6.0f;
    static constexpr float MIN_BUTTON_WIDTH = 60.0f;

    // The stats of the sheet in order: label key in the breakdown, tooltip name, decimals.
    struct StatRow {
        const char* key;
        const char* tooltip_name;
        int64_t decimals;
    };
    static constexpr std::array<StatRow, 7> STAT_ROWS{{{keys::STR, "STR", 1},
                                                       {keys::CON, "CON", 1},
                                                       {keys::DEX, "DEX", 1},
                                                       {keys::MAG, "MAG", 1},
                                                       {keys::DEF, "DEF", 1},
                                                       {keys::MDF, "MDF", 1},
                                                       {"hp", "HP", 2}}};

    explicit CharacterSheet(engine::TranslationServer& translations, std::string name = "CharacterSheet");
    ~CharacterSheet() override;
    const char* get_class_name() const override { return "CharacterSheet"; }

    static std::unique_ptr<CharacterSheet> create(engine::TranslationServer& translations);
    static void register_scene(engine::SceneRegistry& registry);

    // --- Set by the opener ------------------------------------------------------------------------
    engine::WeakRef<Hero> hero_node;
    engine::Dictionary hero_dict;
    bool summoned = false;
    void set_hero_node(Hero* hero) override;
    void set_hero_dict(const engine::Dictionary& dict, bool is_summoned) override;
    // The known status records; the glossary catalogue's when left empty.
    std::vector<engine::Ref<GlossaryResource>> statuses;
    // Where the game state comes from (the tree's when not set).
    void set_game_manager(GameManager* gm);

    // --- Kept by the sheet ------------------------------------------------------------------------
    engine::Ref<CharClass> hero_resource;
    engine::Ref<CombatLogBuffer> combat_log;

    // --- Layout parts -----------------------------------------------------------------------------
    engine::ColorRect* background = nullptr;
    engine::Panel* sheet_panel = nullptr;
    CharIcon* portrait = nullptr;
    engine::LineEdit* name_box = nullptr;
    LocalizedLabel* class_label = nullptr;
    LocalizedLabel* type_label = nullptr;
    LocalizedLabel* shapeshift_type_label = nullptr;
    engine::Label* level_label = nullptr;
    engine::Label* exp_label = nullptr;
    std::array<engine::Label*, 7> stat_labels{};
    LocalizedLabel* speed_label = nullptr;
    engine::Control* status_box = nullptr;
    engine::Control* status_grid = nullptr;
    AbilityPanel* ability_panel = nullptr;
    AudioButton* retire_button = nullptr;
    AudioButton* close_button = nullptr;
    AudioButton* glossary_button = nullptr;
    AudioButton* combat_log_button = nullptr;
    AudioButton* stats_toggle = nullptr;
    engine::Control* stats_section = nullptr;
    StatLine* stats_box = nullptr;
    engine::Timer* confirm_timer = nullptr;

    // --- Operations -------------------------------------------------------------------------------
    void go_away() override;
    void stand_figure(std::unique_ptr<engine::Node> figure) override;
    bool is_closing() const { return closing_; }
    void _on_close_button_pressed();
    void _on_retire_button_pressed();
    void _on_confirm_timer_timeout();
    void _on_stats_toggled(bool on);
    void _on_glossary_button_pressed();
    void _on_combat_log_button_pressed();
    void _on_name_box_text_changed(const std::string& text);
    void update_name_font();

    // --- Rules (no scene needed) --------------------------------------------------------------------
    // The word for a charge speed (a translation key); exact_average: "Average" only for exactly 0.5,
    // otherwise within 0.00001.
    static const char* speed_word(double speed, bool exact_average);
    // Lines that do not colour a stat: skills, the ascended and the synergy scaling. texts: the catalogue
    // the lines' reasons are written in, which the tooltips are written in too.
    static bool is_uncoloured_line(const engine::TranslationServer& texts, const std::string& reason);
    // The sum of the deltas of the lines that colour a stat.
    static double colour_sum(const engine::TranslationServer& texts, const engine::Array& lines);
    // Light green above the threshold, red below its negative, else white.
    static engine::Color colour_for(double sum, double threshold);
    // A stat's tooltip from its breakdown entry ({base, total, lines}).
    static std::string stat_tooltip(const engine::TranslationServer& texts, std::string_view tooltip_name,
                                    const engine::Dictionary& entry, NumberStyle style);
    // The speed's tooltip in hundredths.
    static std::string speed_tooltip(const engine::TranslationServer& texts, const engine::Dictionary& entry);
    // The next type of the shapeshift cycle ("str" -> "dex" -> "def" -> "mag" -> "str"; "none" stays).
    static std::string shapeshifted(std::string_view type);
    // The translation key a type is shown by, and its colour (white for "none").
    static const char* type_key(std::string_view type);
    static engine::Color type_colour(std::string_view type);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    // The statuses stand below the abilities, however many lines those take.
    void _process(double delta) override;
    void lay_out_buttons();

private:
    void build(engine::TranslationServer& texts);
    void open();
    void fill_common();
    void fill_live_stats();
    void fill_dict_stats();
    void show_type(const engine::Array& scaling);
    void fill_stats_box();
    void retire();
    GameManager* gm() const;
    // The party entry with the sheet dictionary's name and class (the dictionary itself when it is one).
    int64_t party_index() const;

    GameManager* game_manager_ = nullptr;
    bool opened_ = false;
    bool closing_ = false;
    bool retired_ = false;
    bool hero_left_ = false;
    bool live_ = false;
    engine::Ref<engine::Tween> tween_;
    engine::Connection locale_connection_;
};

} // namespace game
