#include "scenes/objects/stat_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "resources/data_catalog.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/special_stat.h"
#include "scenes/objects/stat_colors.h"

namespace game {

using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

engine::Label* small_label(engine::Node* parent, const char* name, float width) {
    auto* label = parent->add_child(std::make_unique<engine::Label>(name));
    label->add_theme_font_size_override("font_size", StatLine::FONT_SIZE);
    label->set_custom_minimum_size(Vector2(width, 0));
    label->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

LocalizedLabel* small_localized(engine::Node* parent, const char* name, float width, const std::string& key) {
    auto* label = parent->add_child(std::make_unique<LocalizedLabel>(name));
    label->fit_mode = LocalizedLabel::NONE;
    label->add_theme_font_size_override("font_size", StatLine::FONT_SIZE);
    label->set_custom_minimum_size(Vector2(width, 0));
    label->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    if (!key.empty()) label->set_key(key);
    return label;
}

// One "caption value" pair of the details grid; returns the value label.
engine::Label* detail(engine::Node* grid, const char* name, const char* caption) {
    small_localized(grid, (std::string(name) + "Caption").c_str(), 70, caption);
    return small_label(grid, name, 44);
}

std::string whole(int64_t n) {
    return std::to_string(n);
}

double number(const Dictionary& d, const char* key) {
    const Variant v = d.get(StringName(key), Variant());
    return v.is_num() ? v.as_float() : 0.0;
}
int64_t integer(const Dictionary& d, const char* key) {
    const Variant v = d.get(StringName(key), Variant());
    return v.is_num() ? v.as_int() : 0;
}

} // namespace

StatLine::StatLine(bool with_header, std::string name)
    : engine::VBoxContainer(std::move(name)), with_header_(with_header) {
    add_theme_constant_override("separation", 0);
    if (with_header_)
        build_header();
    else
        build_details();
}

void StatLine::build_header() {
    parts_.header = add_child(std::make_unique<engine::HBoxContainer>("Header"));
    parts_.header->add_theme_constant_override("separation", 2);
    parts_.header->set_custom_minimum_size(Vector2(0, HEADER_HEIGHT));
    auto* frame = parts_.header->add_child(std::make_unique<engine::Control>("PortraitFrame"));
    frame->set_custom_minimum_size(Vector2(16, 16));
    frame->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.portrait = frame->add_child(std::make_unique<CharIcon>("Portrait"));
    parts_.portrait->set_size(Vector2(16, 16));
    parts_.portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    parts_.portrait->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* cross = frame->add_child(std::make_unique<engine::Label>("CrossMark", "X"));
    cross->add_theme_font_size_override("font_size", 16);
    cross->add_theme_color_override("font_color", stat_colors::DARK_RED);
    cross->set_position(Vector2(3, -2));
    cross->set_mouse_filter(MOUSE_FILTER_IGNORE);
    cross->hide();
    parts_.cross_mark = cross;
    parts_.ascended_mark = frame->add_child(std::make_unique<engine::TextureRect>("AscendedMark"));
    parts_.ascended_mark->set_size(Vector2(16, 16));
    parts_.ascended_mark->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.ascended_mark->hide();
    parts_.name_label = small_localized(parts_.header, "NameLabel", 62, "");
    parts_.name_label->set_clip_text(true);
    parts_.class_label = small_localized(parts_.header, "ClassLabel", 54, "");
    parts_.class_label->set_clip_text(true);
    parts_.level_label = small_label(parts_.header, "LevelLabel", 18);
    parts_.damage_label = small_label(parts_.header, "DamageLabel", 34);
    parts_.dps_label = small_label(parts_.header, "DPSLabel", 30);
    parts_.boss_label = small_label(parts_.header, "BossLabel", 34);
    parts_.healing_label = small_label(parts_.header, "HealingLabel", 34);
    parts_.hps_label = small_label(parts_.header, "HPSLabel", 30);
    parts_.aggro_label = small_label(parts_.header, "AggroLabel", 34);
    parts_.healing_label->hide();
    parts_.hps_label->hide();
    parts_.aggro_label->hide();
    parts_.kills_label = small_label(parts_.header, "KillsLabel", 22);
    parts_.assists_label = small_label(parts_.header, "AssistsLabel", 22);
    parts_.alive_label = small_localized(parts_.header, "AliveLabel", 40, "Alive");
    parts_.details_button = parts_.header->add_child(std::make_unique<engine::Button>("DetailsButton"));
    parts_.details_button->set_toggle_mode(true);
    parts_.details_button->set_text("+");
    parts_.details_button->add_theme_font_size_override("font_size", FONT_SIZE);
    parts_.details_button->set_custom_minimum_size(Vector2(14, 14));
    parts_.details_button->toggled.connect(this, [this](bool on) {
        set_details_open(on);
        if (on) stats_expanded.emit();
    });
    parts_.log_button = parts_.header->add_child(std::make_unique<AudioButton>("LogButton"));
    parts_.log_button->fit_mode = AudioButton::NONE;
    parts_.log_button->add_theme_font_size_override("font_size", FONT_SIZE);
    parts_.log_button->set_custom_minimum_size(Vector2(44, 14));
    parts_.log_button->set_key(LOG_CAPTION);
    parts_.log_button->pressed.connect(this, [this] { combat_log_requested.emit(combat_log); });
    auto* overlay = frame->add_child(std::make_unique<engine::ColorRect>("RetiredOverlay"));
    overlay->set_color(Color(0.1f, 0.1f, 0.1f, 0.5f));
    overlay->set_size(Vector2(16, 16));
    overlay->set_mouse_filter(MOUSE_FILTER_IGNORE);
    overlay->hide();
    parts_.retired_overlay = overlay;
}

void StatLine::build_details() {
    auto* panel = add_child(std::make_unique<engine::PanelContainer>("Details"));
    parts_.details = panel;
    auto* box = panel->add_child(std::make_unique<engine::VBoxContainer>("DetailsBox"));
    auto* grid = box->add_child(std::make_unique<engine::GridContainer>("DetailsGrid"));
    grid->set_columns(2 * DETAIL_PAIRS_PER_ROW);
    parts_.details_grid = grid;
    parts_.details_damage = detail(grid, "DamageDealt", "Damage Dealt:");
    parts_.details_healing = detail(grid, "HealingDone", "Healing Done:");
    parts_.details_taken = detail(grid, "DamageTaken", "Damage Taken:");
    parts_.details_boss = detail(grid, "BossDamage", "Boss Damage:");
    parts_.details_kills = detail(grid, "Kills", "Kills:");
    parts_.details_assists = detail(grid, "Assists", "Assists:");
    parts_.details_abilities = detail(grid, "AbilitiesUsed", "Abilities Used:");
    parts_.details_ultimates = detail(grid, "UltimatesUsed", "Ultimates Used:");
    parts_.details_crits = detail(grid, "Crits", "Crits:");
    parts_.details_attacks = detail(grid, "AttacksReceived", "Attacks Received:");
    parts_.details_blocks = detail(grid, "Blocks", "Blocks:");
    parts_.details_blocks->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.details_dodges = detail(grid, "Dodges", "Dodges:");
    parts_.details_dodges->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.details_close_calls = detail(grid, "CloseCalls", "Close Calls:");
    parts_.mitigation_label = detail(grid, "DefenseEfficiency", "Defense Efficiency:");
    parts_.mitigation_label->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.per_second_caption = small_localized(grid, "PerSecondCaption", 70, "DPS:");
    parts_.per_second_label = small_label(grid, "PerSecond", 44);
    small_localized(grid, "TimeActiveCaption", 70, "Time Active:");
    parts_.time_label = small_localized(grid, "TimeActive", 44, "");
    parts_.special_panel = box->add_child(std::make_unique<engine::PanelContainer>("SpecialStats"));
    parts_.special_list =
        parts_.special_panel->add_child(std::make_unique<engine::VBoxContainer>("SpecialList"));
    parts_.special_panel->hide();
    // A list line opens its details on request; the sheet's box shows them at once.
    parts_.details->set_visible(!with_header_);
}

void StatLine::copy_stats(const Dictionary& s) {
    alive = integer(s, "alive");
    seconds_active = integer(s, "time_active");
    hero_name = s.get(StringName(keys::HERO_NAME), std::string()).as_string();
    hero_class = s.get(StringName("character_class"), std::string()).as_string();
    level = number(s, "end_lvl");
    damage = number(s, "damage_dealt");
    healing = number(s, "healing_dealt");
    damage_taken = number(s, "damage_taken");
    kills = integer(s, "enemies_killed");
    kill_assists = integer(s, "kill_assists");
    blocks = integer(s, "attacks_blocked");
    dodges = integer(s, "attacks_dodged");
    attacks_total = integer(s, "attacks_taken");
    potential_damage = number(s, "potential_damage");
    ability_used = integer(s, "ability_used");
    ultimate_used = integer(s, "ultimate_used");
    boss_damage = number(s, "boss_damage_dealt");
    unblockable_damage = number(s, "unblockable_damage_taken");
    dps = number(s, "damage_dealt_dps");
    hps = number(s, "healing_dealt_dps");
    atkpm = number(s, "attacks_taken_dps");
    crits = integer(s, "crits");
    close_calls = integer(s, "close_calls");
    const Variant specials = s.get(StringName("special_stats"), Variant());
    special_stats = specials.is_dictionary() ? specials.as_dictionary() : Dictionary();
}

void StatLine::_enter_tree() {
    engine::VBoxContainer::_enter_tree();
    if (filled_) return;
    if (is_roster_button && parts_.log_button != nullptr) parts_.log_button->set_key(SHEET_CAPTION);
    if (with_header_) setup_stats();
}

void StatLine::setup_stats() {
    filled_ = true;
    // Defence efficiency: the share of the damage a defence could have prevented that it did.
    preventable_damage_ = std::max(potential_damage - unblockable_damage, 0.0);
    preventable_taken_ = std::clamp(damage_taken - unblockable_damage, 0.0, preventable_damage_);
    damage_mitigation_ = get_mitigation_percent(preventable_damage_, preventable_taken_);
    aggro_score_ = atkpm * damage_mitigation_;
    if (parts_.details != nullptr) fill_details();
    if (!with_header_) return;
    using DC = DataCatalog;

    if (parts_.portrait != nullptr) {
        auto* icon = static_cast<CharIcon*>(parts_.portrait);
        icon->set_texture(hero_texture);
        icon->cut();
    }
    parts_.name_label->set_name(hero_name);
    parts_.class_label->set_key(hero_class);
    parts_.level_label->set_text(DC::num_to_string(level));
    parts_.damage_label->set_text(DC::num_to_string(damage));
    parts_.dps_label->set_text(DC::num_to_string(dps));
    parts_.boss_label->set_text(DC::num_to_string(boss_damage));
    parts_.healing_label->set_text(DC::num_to_string(healing));
    parts_.hps_label->set_text(DC::num_to_string(hps));
    parts_.aggro_label->set_text(fmt::format("{:.1f}", aggro_score_));
    parts_.kills_label->set_text(DC::num_to_string(static_cast<double>(kills)));
    parts_.assists_label->set_text(DC::num_to_string(static_cast<double>(kill_assists)));
    if (is_roster_button && alive != ALIVE) parts_.log_button->set_disabled(true);
    apply_alive_state();
    if (hero_name.size() > NAME_TOOLTIP_ABOVE) {
        parts_.name_label->set_tooltip_text(hero_name);
        parts_.name_label->set_mouse_filter(MOUSE_FILTER_STOP);
    }
    change_size();
}

void StatLine::fill_details() {
    using DC = DataCatalog;
    parts_.details_damage->set_text(DC::num_to_string(damage, 2));
    parts_.details_healing->set_text(DC::num_to_string(healing, 2));
    parts_.details_taken->set_text(DC::num_to_string(damage_taken, 2));
    parts_.details_boss->set_text(DC::num_to_string(boss_damage, 2));
    parts_.details_kills->set_text(whole(kills));
    parts_.details_assists->set_text(whole(kill_assists));
    parts_.details_abilities->set_text(whole(ability_used));
    parts_.details_ultimates->set_text(whole(ultimate_used));
    parts_.details_crits->set_text(whole(crits));
    parts_.details_attacks->set_text(whole(attacks_total));
    parts_.details_blocks->set_text(whole(blocks));
    parts_.details_blocks->set_tooltip_text(whole(blocks) + " / " + whole(attacks_total));
    parts_.details_dodges->set_text(whole(dodges));
    parts_.details_dodges->set_tooltip_text(whole(dodges) + " / " + whole(attacks_total));
    parts_.details_close_calls->set_text(whole(close_calls));
    parts_.mitigation_label->set_text(std::to_string(whole_percent(damage_mitigation_)) + "%");
    auto caption = [](const char* key, double value) {
        return LocalizedLabel::translate_key(key) + " " + DC::num_to_string(value);
    };
    parts_.mitigation_label->set_tooltip_text(caption("Unblockable Damage:", unblockable_damage) + "\n" +
                                              caption("Preventable Damage:", preventable_damage_) + "\n" +
                                              caption("Preventable Damage Taken:", preventable_taken_) +
                                              "\n" + caption("Actual Taken:", damage_taken));
    for (engine::Node* row : parts_.special_list->get_children())
        row->queue_free();
    for (const auto& [key, value] : special_stats) {
        auto row = std::make_unique<SpecialStat>();
        row->stat_name = title_case_from_snake(key.as_string());
        row->stat_amount = value.is_num() ? value.as_float() : 0.0;
        parts_.special_list->add_child(std::move(row));
    }
    parts_.special_panel->set_visible(!special_stats.is_empty());
    if (shows_hps(damage, healing)) {
        parts_.per_second_caption->set_key("HPS:");
        parts_.per_second_label->set_text(DC::num_to_string(hps));
        parts_.per_second_label->set_tooltip_text(LocalizedLabel::translate_key("Healing per second"));
        parts_.per_second_label->set_mouse_filter(MOUSE_FILTER_STOP);
    } else {
        parts_.per_second_caption->set_key("DPS:");
        parts_.per_second_label->set_text(DC::num_to_string(dps));
        parts_.per_second_label->set_tooltip_text("");
        parts_.per_second_label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    }
    parts_.time_label->set_key(format_time(seconds_active));
}

void StatLine::set_detail_pairs_per_row(int pairs) {
    if (parts_.details_grid != nullptr) parts_.details_grid->set_columns(2 * std::max(pairs, 1));
}

void StatLine::apply_alive_state() {
    switch (alive) {
        case DIED:
            parts_.cross_mark->show();
            parts_.portrait->set_modulate(stat_colors::LIGHT_GREY);
            parts_.alive_label->set_key("DEAD");
            parts_.alive_label->add_theme_color_override("font_color", stat_colors::DARK_RED);
            break;
        case RETIRED:
            parts_.cross_mark->show();
            parts_.portrait->set_modulate(stat_colors::LIGHT_GREY);
            parts_.alive_label->set_key("Retired!");
            parts_.alive_label->add_theme_color_override("font_color", stat_colors::DARK_SLATE_GREY);
            break;
        case ASCENDED:
            parts_.ascended_mark->set_texture(stat_colors::ascended_marker());
            parts_.ascended_mark->show();
            parts_.portrait->set_modulate(stat_colors::LIGHT_GREY);
            parts_.alive_label->set_key("ASCENDED");
            parts_.alive_label->add_theme_color_override("font_color", stat_colors::SKY_BLUE);
            break;
        default:
            break;
    }
}

void StatLine::swap_categories(bool healing_view) {
    showing_healing_ = healing_view;
    if (!with_header_) return;
    parts_.damage_label->set_visible(!healing_view);
    parts_.dps_label->set_visible(!healing_view);
    parts_.boss_label->set_visible(!healing_view);
    parts_.healing_label->set_visible(healing_view);
    parts_.hps_label->set_visible(healing_view);
    parts_.aggro_label->set_visible(healing_view);
}

void StatLine::set_smaller(bool smaller) {
    smaller_ = smaller;
    change_size();
}

void StatLine::change_size() {
    if (parts_.header != nullptr) parts_.header->set_custom_minimum_size(Vector2(0, HEADER_HEIGHT));
    const float height = smaller_ ? SMALL_HEIGHT : LARGE_HEIGHT;
    set_custom_minimum_size(Vector2(get_custom_minimum_size().x, height));
    set_size(Vector2(get_size().x, height));
    _resized();
}

void StatLine::_resized() {
    // The line shrinks back to its minimum whenever it is resized, so it closes with its details.
    if (resizing_) return;
    resizing_ = true;
    const Vector2 minimum = get_combined_minimum_size();
    if (get_size().y != minimum.y) set_size(Vector2(get_size().x, minimum.y));
    resizing_ = false;
}

int StatLine::get_expanded_size() const {
    if (parts_.details == nullptr) return 0;
    return static_cast<int>(parts_.details->get_combined_minimum_size().y);
}

void StatLine::set_details_open(bool open) {
    if (parts_.details_button != nullptr && parts_.details_button->is_pressed() != open)
        parts_.details_button->set_pressed_no_signal(open);
    if (open && parts_.details == nullptr) {
        // Built the first time it opens: a list of many lines stays light.
        build_details();
        if (filled_) fill_details();
    }
    if (parts_.details != nullptr) parts_.details->set_visible(open);
    _resized();
}

bool StatLine::details_open() const {
    return parts_.details != nullptr && parts_.details->is_visible();
}

void StatLine::retired() {
    if (parts_.log_button != nullptr) parts_.log_button->set_disabled(true);
    if (parts_.retired_overlay != nullptr) parts_.retired_overlay->show();
    if (parts_.cross_mark != nullptr) parts_.cross_mark->show();
    if (parts_.portrait != nullptr) parts_.portrait->set_modulate(stat_colors::LIGHT_GREY);
    if (parts_.alive_label != nullptr) {
        parts_.alive_label->set_key("Retired!");
        parts_.alive_label->add_theme_color_override("font_color", stat_colors::DARK_SLATE_GREY);
    }
}

void StatLine::change_name(const std::string& new_name) {
    if (parts_.name_label != nullptr) parts_.name_label->set_key(new_name);
}

double StatLine::get_mitigation_percent(double potential, double actual, bool allow_negative) {
    if (potential <= 0.0) return 0.0;
    const double share = 1.0 - actual / potential;
    return allow_negative ? share : std::clamp(share, 0.0, 1.0);
}

int64_t StatLine::whole_percent(double share) {
    return static_cast<int64_t>(std::round(share * 100.0));
}

std::string StatLine::get_mitigation_percent_str(double potential, double actual, bool allow_negative) {
    return std::to_string(whole_percent(get_mitigation_percent(potential, actual, allow_negative))) + "%";
}

std::string StatLine::title_case_from_snake(std::string_view text) {
    std::string out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        for (size_t i = 0; i < word.size(); ++i) {
            const auto c = static_cast<unsigned char>(word[i]);
            word[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
        }
        if (!out.empty()) out += ' ';
        out += word;
        word.clear();
    };
    for (char c : text) {
        if (c == '_' || c == ' ')
            flush();
        else
            word += c;
    }
    flush();
    return out;
}

std::string StatLine::format_time(int64_t total_time) {
    if (total_time >= 60) return fmt::format("{}:{:02d}", total_time / 60, total_time % 60);
    return std::to_string(total_time) + LocalizedLabel::translate_key("SECOND_SIGN");
}

std::optional<Variant> StatLine::get_sort_field(std::string_view field) const {
    struct Entry {
        std::string_view name;
        Variant (*read)(const StatLine&);
    };
    static const Entry entries[] = {
        {"is_roster_button", [](const StatLine& l) { return Variant(l.is_roster_button); }},
        {"alive", [](const StatLine& l) { return Variant(l.alive); }},
        {"seconds_active", [](const StatLine& l) { return Variant(l.seconds_active); }},
        {keys::HERO_NAME, [](const StatLine& l) { return Variant(l.hero_name); }},
        {"hero_class", [](const StatLine& l) { return Variant(l.hero_class); }},
        {"level", [](const StatLine& l) { return Variant(l.level); }},
        {"damage", [](const StatLine& l) { return Variant(l.damage); }},
        {"healing", [](const StatLine& l) { return Variant(l.healing); }},
        {"damage_taken", [](const StatLine& l) { return Variant(l.damage_taken); }},
        {"kills", [](const StatLine& l) { return Variant(l.kills); }},
        {"kill_assists", [](const StatLine& l) { return Variant(l.kill_assists); }},
        {"blocks", [](const StatLine& l) { return Variant(l.blocks); }},
        {"dodges", [](const StatLine& l) { return Variant(l.dodges); }},
        {"attacks_total", [](const StatLine& l) { return Variant(l.attacks_total); }},
        {"potential_damage", [](const StatLine& l) { return Variant(l.potential_damage); }},
        {"damage_mitigation", [](const StatLine& l) { return Variant(l.damage_mitigation_); }},
        {"ability_used", [](const StatLine& l) { return Variant(l.ability_used); }},
        {"ultimate_used", [](const StatLine& l) { return Variant(l.ultimate_used); }},
        {"boss_damage", [](const StatLine& l) { return Variant(l.boss_damage); }},
        {"unblockable_damage", [](const StatLine& l) { return Variant(l.unblockable_damage); }},
        {"dps", [](const StatLine& l) { return Variant(l.dps); }},
        {"hps", [](const StatLine& l) { return Variant(l.hps); }},
        {"atkpm", [](const StatLine& l) { return Variant(l.atkpm); }},
        {"aggro_score", [](const StatLine& l) { return Variant(l.aggro_score_); }},
        {"crits", [](const StatLine& l) { return Variant(l.crits); }},
        {"close_calls", [](const StatLine& l) { return Variant(l.close_calls); }},
        {"is_ascended", [](const StatLine& l) { return Variant(l.is_ascended); }},
        {"smaller", [](const StatLine& l) { return Variant(l.smaller_); }},
    };
    for (const Entry& e : entries)
        if (e.name == field) return e.read(*this);
    return std::nullopt;
}

} // namespace game
