#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/render/texture.h"
#include "engine/ui/v_box_container.h"
#include "resources/combat_log_buffer.h"
#include "resources/number_style.h"

namespace engine {
class Button;
class Control;
class GridContainer;
class HBoxContainer;
class Label;
class TextureRect;
class TranslationServer;
class VBoxContainer;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

// What a list sort reads from a line: the value of one of its fields by name, or nothing when it has
// no field of that name.
class SortFieldSource {
public:
    virtual ~SortFieldSource() = default;
    virtual std::optional<engine::Variant> get_sort_field(std::string_view field) const = 0;
};

// One hero's statistics for a battle or a whole adventure: a one-row header (portrait, name, class, a
// few value columns, the alive state, a details toggle and the log button) over a details panel that
// opens on request. The character sheet uses a line without its header as its statistics box.
class StatLine : public engine::VBoxContainer, public SortFieldSource {
public:
    const char* get_class_name() const override { return "StatLine"; }

    static constexpr int HEADER_HEIGHT = 16;
    static constexpr int SMALL_HEIGHT = 20;
    static constexpr int LARGE_HEIGHT = 28;
    static constexpr int FONT_SIZE = 8;
    static constexpr size_t NAME_TOOLTIP_ABOVE = 14;
    static constexpr const char* SHEET_CAPTION = "View Sheet";
    static constexpr const char* LOG_CAPTION = "View Log";
    // "caption value" pairs in one row of the details.
    static constexpr int DETAIL_PAIRS_PER_ROW = 3;

    enum Alive : int64_t { ALIVE = 0, DIED = 1, RETIRED = 2, ASCENDED = 3 };

    // A line with its header (lists), or without it (the character sheet's box).
    explicit StatLine(bool with_header = true, std::string name = "StatLine");

    // --- fields (set before the line enters the screen) --------------------------------------------
    bool is_roster_button = false;
    int64_t alive = ALIVE;
    int64_t seconds_active = 0;
    std::string hero_name;
    engine::Ref<engine::Texture> hero_texture;
    std::string hero_class;
    double level = 0.0;
    // The hero's figures of the battle or the adventure.
    struct Figures {
        double damage = 0.0;
        double healing = 0.0;
        double damage_taken = 0.0;
        int64_t kills = 0;
        int64_t kill_assists = 0;
        int64_t blocks = 0;
        int64_t dodges = 0;
        int64_t attacks_total = 0;
        double potential_damage = 0.0;
        int64_t ability_used = 0;
        int64_t ultimate_used = 0;
        double boss_damage = 0.0;
        double unblockable_damage = 0.0;
        double dps = 0.0;
        double hps = 0.0;
        double atkpm = 0.0;
        int64_t crits = 0;
        int64_t close_calls = 0;
    };
    Figures figures;
    engine::Ref<CombatLogBuffer> combat_log;
    bool is_ascended = false;
    engine::Dictionary special_stats;
    // How the player wants the figures written (the owner hands the game state's style).
    NumberStyle numbers;

    // Copies every field the battle-stat dictionary holds (the portrait is the owner's to set).
    void copy_stats(const engine::Dictionary& stats);

    // Figures setup_stats() works out from the copied ones.
    double damage_mitigation() const { return damage_mitigation_; }
    double aggro_score() const { return aggro_score_; }

    bool smaller() const { return smaller_; }
    // Compact height; resizes the line at once.
    void set_smaller(bool smaller);

    // --- operations ---------------------------------------------------------------------------------
    // Fills the line, its texts in texts (the catalogue of the line's tree, or of its maker's while the
    // line is filled before it is in one).
    void setup_stats(const engine::TranslationServer& texts);
    void swap_categories(bool showing_healing);
    bool showing_healing() const { return showing_healing_; }
    void change_size();
    int get_expanded_size() const;
    void retired();
    void change_name(const std::string& new_name);
    // How many "caption value" pairs stand in one row of the details (a narrower box takes fewer).
    void set_detail_pairs_per_row(int pairs);
    // Opens or closes the details panel as its toggle does.
    void set_details_open(bool open);
    bool details_open() const;

    static double get_mitigation_percent(double potential, double actual, bool allow_negative = false);
    static std::string get_mitigation_percent_str(double potential, double actual,
                                                  bool allow_negative = false);
    static std::string title_case_from_snake(std::string_view text);
    // Seconds below a minute (with the seconds sign of texts), else minutes and seconds.
    static std::string format_time(int64_t total_time, const engine::TranslationServer& texts);
    // The whole percentage of a share, rounded half away from zero.
    static int64_t whole_percent(double share);
    // True when the DPS-or-HPS figure shows healing.
    static bool shows_hps(double damage, double healing) { return damage < healing / 2.0; }

    std::optional<engine::Variant> get_sort_field(std::string_view field) const override;

    // --- parts (the details' parts exist once the details have been opened, or in a line without
    // its header) ---------------------------------------------------------------------------------
    // The one-row header: portrait, name, class, the value columns, the alive state and the buttons.
    struct HeaderParts {
        engine::HBoxContainer* header = nullptr;
        engine::TextureRect* portrait = nullptr;
        engine::Control* cross_mark = nullptr;
        engine::TextureRect* ascended_mark = nullptr;
        engine::Control* retired_overlay = nullptr;
        LocalizedLabel* name_label = nullptr;
        LocalizedLabel* class_label = nullptr;
        engine::Label* level_label = nullptr;
        engine::Label* damage_label = nullptr;
        engine::Label* dps_label = nullptr;
        engine::Label* boss_label = nullptr;
        engine::Label* healing_label = nullptr;
        engine::Label* hps_label = nullptr;
        engine::Label* aggro_label = nullptr;
        engine::Label* kills_label = nullptr;
        engine::Label* assists_label = nullptr;
        LocalizedLabel* alive_label = nullptr;
        engine::Button* details_button = nullptr;
        AudioButton* log_button = nullptr;
    };
    // The details panel: the figures' grid, the mitigation, the per-second figure, the time and the
    // special statistics.
    struct DetailParts {
        engine::Control* details = nullptr;
        engine::GridContainer* details_grid = nullptr;
        engine::Label* details_damage = nullptr;
        engine::Label* details_healing = nullptr;
        engine::Label* details_taken = nullptr;
        engine::Label* details_boss = nullptr;
        engine::Label* details_kills = nullptr;
        engine::Label* details_assists = nullptr;
        engine::Label* details_abilities = nullptr;
        engine::Label* details_ultimates = nullptr;
        engine::Label* details_crits = nullptr;
        engine::Label* details_attacks = nullptr;
        engine::Label* details_blocks = nullptr;
        engine::Label* details_dodges = nullptr;
        engine::Label* details_close_calls = nullptr;
        engine::Label* mitigation_label = nullptr;
        LocalizedLabel* per_second_caption = nullptr;
        engine::Label* per_second_label = nullptr;
        LocalizedLabel* time_label = nullptr;
        engine::Control* special_panel = nullptr;
        engine::VBoxContainer* special_list = nullptr;
    };
    struct Parts {
        HeaderParts head;
        DetailParts body;
    };
    const Parts& parts() const { return parts_; }

    engine::Signal<engine::Ref<CombatLogBuffer>> combat_log_requested;
    engine::Signal<> stats_expanded;

protected:
    void _enter_tree() override;
    void _resized() override;

private:
    void build_header();
    void build_details();
    void fill_details(const engine::TranslationServer& texts);
    void apply_alive_state();

    Parts parts_;

    double damage_mitigation_ = 0.0;
    double aggro_score_ = 0.0;
    double preventable_damage_ = 0.0;
    double preventable_taken_ = 0.0;

    bool with_header_;
    bool smaller_ = false;
    bool showing_healing_ = false;
    bool filled_ = false;
    bool resizing_ = false;
};

} // namespace game
