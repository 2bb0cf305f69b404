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
    header = add_child(std::make_unique<engine::HBoxContainer>("Header"));
    header->add_theme_constant_override("separation", 2);
    header->set_custom_minimum_size(Vector2(0, HEADER_HEIGHT));
    auto* frame = header->add_child(std::make_unique<engine::Control>("PortraitFrame"));
    frame->set_custom_minimum_size(Vector2(16, 16));
    frame->set_mouse_filter(MOUSE_FILTER_IGNORE);
    portrait = frame->add_child(std::make_unique<CharIcon>("Portrait"));
    portrait->set_size(Vector2(16, 16));
    portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    portrait->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* cross = frame->add_child(std::make_unique<engine::Label>("CrossMark", "X"));
    cross->add_theme_font_size_override("font_size", 16);
    cross->add_theme_color_override("font_color", stat_colors::DARK_RED);
    cross->set_position(Vector2(3, -2));
    cross->set_mouse_filter(MOUSE_FILTER_IGNORE);
    cross->hide();
    cross_mark = cross;
    ascended_mark = frame->add_child(std::make_unique<engine::TextureRect>("AscendedMark"));
    ascended_mark->set_size(Vector2(16, 16));
    ascended_mark->set_mouse_filter(MOUSE_FILTER_IGNORE);
    ascended_mark->hide();
    name_label = small_localized(header, "NameLabel", 62, "");
    name_label->set_clip_text(true);
    class_label = small_localized(header, "ClassLabel", 54, "");
    class_label->set_clip_text(true);
    level_label = small_label(header, "LevelLabel", 18);
    damage_label = small_label(header, "DamageLabel", 34);
    dps_label = small_label(header, "DPSLabel", 30);
    boss_label = small_label(header, "BossLabel", 34);
    healing_label = small_label(header, "HealingLabel", 34);
    hps_label = small_label(header, "HPSLabel", 30);
    aggro_label = small_label(header, "AggroLabel", 34);
    healing_label->hide();
    hps_label->hide();
    aggro_label->hide();
    kills_label = small_label(header, "KillsLabel", 22);
    assists_label = small_label(header, "AssistsLabel", 22);
    alive_label = small_localized(header, "AliveLabel", 40, "Alive");
    details_button = header->add_child(std::make_unique<engine::Button>("DetailsButton"));
    details_button->set_toggle_mode(true);
    details_button->set_text("+");
    details_button->add_theme_font_size_override("font_size", FONT_SIZE);
    details_button->set_custom_minimum_size(Vector2(14, 14));
    details_button->toggled.connect(this, [this](bool on) {
        set_details_open(on);
        if (on) stats_expanded.emit();
    });
    log_button = header->add_child(std::make_unique<AudioButton>("LogButton"));
    log_button->fit_mode = AudioButton::NONE;
    log_button->add_theme_font_size_override("font_size", FONT_SIZE);
    log_button->set_custom_minimum_size(Vector2(44, 14));
    log_button->set_key(LOG_CAPTION);
    log_button->pressed.connect(this, [this] { combat_log_requested.emit(combat_log); });
    auto* overlay = frame->add_child(std::make_unique<engine::ColorRect>("RetiredOverlay"));
    overlay->set_color(Color(0.1f, 0.1f, 0.1f, 0.5f));
    overlay->set_size(Vector2(16, 16));
    overlay->set_mouse_filter(MOUSE_FILTER_IGNORE);
    overlay->hide();
    retired_overlay = overlay;
}

void StatLine::build_details() {
    auto* panel = add_child(std::make_unique<engine::PanelContainer>("Details"));
    details = panel;
    auto* box = panel->add_child(std::make_unique<engine::VBoxContainer>("DetailsBox"));
    auto* grid = box->add_child(std::make_unique<engine::GridContainer>("DetailsGrid"));
    grid->set_columns(2 * DETAIL_PAIRS_PER_ROW);
    details_grid = grid;
    details_damage = detail(grid, "DamageDealt", "Damage Dealt:");
    details_healing = detail(grid, "HealingDone", "Healing Done:");
    details_taken = detail(grid, "DamageTaken", "Damage Taken:");
    details_boss = detail(grid, "BossDamage", "Boss Damage:");
    details_kills = detail(grid, "Kills", "Kills:");
    details_assists = detail(grid, "Assists", "Assists:");
    details_abilities = detail(grid, "AbilitiesUsed", "Abilities Used:");
    details_ultimates = detail(grid, "UltimatesUsed", "Ultimates Used:");
    details_crits = detail(grid, "Crits", "Crits:");
    details_attacks = detail(grid, "AttacksReceived", "Attacks Received:");
    details_blocks = detail(grid, "Blocks", "Blocks:");
    details_blocks->set_mouse_filter(MOUSE_FILTER_STOP);
    details_dodges = detail(grid, "Dodges", "Dodges:");
    details_dodges->set_mouse_filter(MOUSE_FILTER_STOP);
    details_close_calls = detail(grid, "CloseCalls", "Close Calls:");
    mitigation_label = detail(grid, "DefenseEfficiency", "Defense Efficiency:");
    mitigation_label->set_mouse_filter(MOUSE_FILTER_STOP);
    per_second_caption = small_localized(grid, "PerSecondCaption", 70, "DPS:");
    per_second_label = small_label(grid, "PerSecond", 44);
    small_localized(grid, "TimeActiveCaption", 70, "Time Active:");
    time_label = small_localized(grid, "TimeActive", 44, "");
    special_panel = box->add_child(std::make_unique<engine::PanelContainer>("SpecialStats"));
    special_list = special_panel->add_child(std::make_unique<engine::VBoxContainer>("SpecialList"));
    special_panel->hide();
    // A list line opens its details on request; the sheet's box shows them at once.
    details->set_visible(!with_header_);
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
    if (is_roster_button && log_button != nullptr) log_button->set_key(SHEET_CAPTION);
    if (with_header_) setup_stats();
}

void StatLine::setup_stats() {
    filled_ = true;
    // Defence efficiency: the share of the damage a defence could have prevented that it did.
    preventable_damage_ = std::max(potential_damage - unblockable_damage, 0.0);
    preventable_taken_ = std::clamp(damage_taken - unblockable_damage, 0.0, preventable_damage_);
    damage_mitigation = get_mitigation_percent(preventable_damage_, preventable_taken_);
    aggro_score = atkpm * damage_mitigation;
    if (details != nullptr) fill_details();
    if (!with_header_) return;
    using DC = DataCatalog;

    if (portrait != nullptr) {
        auto* icon = static_cast<CharIcon*>(portrait);
        icon->set_texture(hero_texture);
        icon->cut();
    }
    name_label->set_name(hero_name);
    class_label->set_key(hero_class);
    level_label->set_text(DC::num_to_string(level));
    damage_label->set_text(DC::num_to_string(damage));
    dps_label->set_text(DC::num_to_string(dps));
    boss_label->set_text(DC::num_to_string(boss_damage));
    healing_label->set_text(DC::num_to_string(healing));
    hps_label->set_text(DC::num_to_string(hps));
    aggro_label->set_text(fmt::format("{:.1f}", aggro_score));
    kills_label->set_text(DC::num_to_string(static_cast<double>(kills)));
    assists_label->set_text(DC::num_to_string(static_cast<double>(kill_assists)));
    if (is_roster_button && alive != ALIVE) log_button->set_disabled(true);
    apply_alive_state();
    if (hero_name.size() > NAME_TOOLTIP_ABOVE) {
        name_label->set_tooltip_text(hero_name);
        name_label->set_mouse_filter(MOUSE_FILTER_STOP);
    }
    change_size();
}

void StatLine::fill_details() {
    using DC = DataCatalog;
    details_damage->set_text(DC::num_to_string(damage, 2));
    details_healing->set_text(DC::num_to_string(healing, 2));
    details_taken->set_text(DC::num_to_string(damage_taken, 2));
    details_boss->set_text(DC::num_to_string(boss_damage, 2));
    details_kills->set_text(whole(kills));
    details_assists->set_text(whole(kill_assists));
    details_abilities->set_text(whole(ability_used));
    details_ultimates->set_text(whole(ultimate_used));
    details_crits->set_text(whole(crits));
    details_attacks->set_text(whole(attacks_total));
    details_blocks->set_text(whole(blocks));
    details_blocks->set_tooltip_text(whole(blocks) + " / " + whole(attacks_total));
    details_dodges->set_text(whole(dodges));
    details_dodges->set_tooltip_text(whole(dodges) + " / " + whole(attacks_total));
    details_close_calls->set_text(whole(close_calls));
    mitigation_label->set_text(std::to_string(whole_percent(damage_mitigation)) + "%");
    auto caption = [](const char* key, double value) {
        return LocalizedLabel::translate_key(key) + " " + DC::num_to_string(value);
    };
    mitigation_label->set_tooltip_text(caption("Unblockable Damage:", unblockable_damage) + "\n" +
                                       caption("Preventable Damage:", preventable_damage_) + "\n" +
                                       caption("Preventable Damage Taken:", preventable_taken_) + "\n" +
                                       caption("Actual Taken:", damage_taken));
    for (engine::Node* row : special_list->get_children())
        row->queue_free();
    for (const auto& [key, value] : special_stats) {
        auto row = std::make_unique<SpecialStat>();
        row->stat_name = title_case_from_snake(key.as_string());
        row->stat_amount = value.is_num() ? value.as_float() : 0.0;
        special_list->add_child(std::move(row));
    }
    special_panel->set_visible(!special_stats.is_empty());
    if (shows_hps(damage, healing)) {
        per_second_caption->set_key("HPS:");
        per_second_label->set_text(DC::num_to_string(hps));
        per_second_label->set_tooltip_text(LocalizedLabel::translate_key("Healing per second"));
        per_second_label->set_mouse_filter(MOUSE_FILTER_STOP);
    } else {
        per_second_caption->set_key("DPS:");
        per_second_label->set_text(DC::num_to_string(dps));
        per_second_label->set_tooltip_text("");
        per_second_label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    }
    time_label->set_key(format_time(seconds_active));
}

void StatLine::set_detail_pairs_per_row(int pairs) {
    if (details_grid != nullptr) details_grid->set_columns(2 * std::max(pairs, 1));
}

void StatLine::apply_alive_state() {
    switch (alive) {
        case DIED:
            cross_mark->show();
            portrait->set_modulate(stat_colors::LIGHT_GREY);
            alive_label->set_key("DEAD");
            alive_label->add_theme_color_override("font_color", stat_colors::DARK_RED);
            break;
        case RETIRED:
            cross_mark->show();
            portrait->set_modulate(stat_colors::LIGHT_GREY);
            alive_label->set_key("Retired!");
            alive_label->add_theme_color_override("font_color", stat_colors::DARK_SLATE_GREY);
            break;
        case ASCENDED:
            ascended_mark->set_texture(stat_colors::ascended_marker());
            ascended_mark->show();
            portrait->set_modulate(stat_colors::LIGHT_GREY);
            alive_label->set_key("ASCENDED");
            alive_label->add_theme_color_override("font_color", stat_colors::SKY_BLUE);
            break;
        default:
            break;
    }
}

void StatLine::swap_categories(bool healing_view) {
    showing_healing_ = healing_view;
    if (!with_header_) return;
    damage_label->set_visible(!healing_view);
    dps_label->set_visible(!healing_view);
    boss_label->set_visible(!healing_view);
    healing_label->set_visible(healing_view);
    hps_label->set_visible(healing_view);
    aggro_label->set_visible(healing_view);
}

void StatLine::set_smaller(bool smaller) {
    smaller_ = smaller;
    change_size();
}

void StatLine::change_size() {
    if (header != nullptr) header->set_custom_minimum_size(Vector2(0, HEADER_HEIGHT));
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
    if (details == nullptr) return 0;
    return static_cast<int>(details->get_combined_minimum_size().y);
}

void StatLine::set_details_open(bool open) {
    if (details_button != nullptr && details_button->is_pressed() != open)
        details_button->set_pressed_no_signal(open);
    if (open && details == nullptr) {
        // Built the first time it opens: a list of many lines stays light.
        build_details();
        if (filled_) fill_details();
    }
    if (details != nullptr) details->set_visible(open);
    _resized();
}

bool StatLine::details_open() const {
    return details != nullptr && details->is_visible();
}

void StatLine::retired() {
    if (log_button != nullptr) log_button->set_disabled(true);
    if (retired_overlay != nullptr) retired_overlay->show();
    if (cross_mark != nullptr) cross_mark->show();
    if (portrait != nullptr) portrait->set_modulate(stat_colors::LIGHT_GREY);
    if (alive_label != nullptr) {
        alive_label->set_key("Retired!");
        alive_label->add_theme_color_override("font_color", stat_colors::DARK_SLATE_GREY);
    }
}

void StatLine::change_name(const std::string& new_name) {
    if (name_label != nullptr) name_label->set_key(new_name);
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
        {"damage_mitigation", [](const StatLine& l) { return Variant(l.damage_mitigation); }},
        {"ability_used", [](const StatLine& l) { return Variant(l.ability_used); }},
        {"ultimate_used", [](const StatLine& l) { return Variant(l.ultimate_used); }},
        {"boss_damage", [](const StatLine& l) { return Variant(l.boss_damage); }},
        {"unblockable_damage", [](const StatLine& l) { return Variant(l.unblockable_damage); }},
        {"dps", [](const StatLine& l) { return Variant(l.dps); }},
        {"hps", [](const StatLine& l) { return Variant(l.hps); }},
        {"atkpm", [](const StatLine& l) { return Variant(l.atkpm); }},
        {"aggro_score", [](const StatLine& l) { return Variant(l.aggro_score); }},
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
