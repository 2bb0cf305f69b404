/*
 * Shows one hero's battle statistics, either as a header row with details that open on request or
 * as the details box alone. The constructor builds just one of the two halves, so the pointers in
 * parts_ for the other half stay null and shared methods test them first. Data goes from a
 * dictionary through copy_stats into plain fields, then setup_stats derives the defence figures
 * and writes the labels. A header line does that by itself on its first entry into the tree; a
 * details box needs a call to setup_stats. filled_ records that this has happened, so details
 * built later know whether to fill themselves at once.
 */
#include "scenes/objects/stat_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/i18n/translation_server.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "resources/data_catalog.h"
#include "resources/keys/unit_keys.h"
#include "resources/tree_servers.h"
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

// The label ignores the mouse, so one that is to show a tooltip must be switched to
// MOUSE_FILTER_STOP afterwards, as build_details does for blocks, dodges and defence efficiency.
engine::Label* small_label(engine::Node* parent, const char* name, float width) {
    auto* label = parent->add_child(std::make_unique<engine::Label>(name));
    label->add_theme_font_size_override("font_size", StatLine::FONT_SIZE);
    label->set_custom_minimum_size(Vector2(width, 0));
    label->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

// The translated counterpart of small_label. An empty key leaves the label without a text, for the
// callers that set the key once the hero's data is known.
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
    // The caption goes in before its value, since the grid fills its cells in the order of its
    // children. The temporary name string lives until the call ends, so the pointer from c_str()
    // holds for as long as it is used.
    small_localized(grid, (std::string(name) + "Caption").c_str(), 70, caption);
    return small_label(grid, name, 44);
}

std::string whole(int64_t n) {
    return std::to_string(n);
}

// A missing key and a value that is not a number both read as 0, so a dictionary that lacks some
// figures still gives a complete line.
double number(const Dictionary& d, const char* key) {
    const Variant v = d.get(StringName(key), Variant());
    return v.is_num() ? v.as_float() : 0.0;
}
int64_t integer(const Dictionary& d, const char* key) {
    const Variant v = d.get(StringName(key), Variant());
    return v.is_num() ? v.as_int() : 0;
}

} // namespace

// with_header_ is fixed here and decides the line's kind for good. A header line gets its details
// later, in set_details_open.
StatLine::StatLine(bool with_header, std::string name)
    : engine::VBoxContainer(std::move(name)), with_header_(with_header) {
    add_theme_constant_override("separation", 0);
    if (with_header_)
        build_header();
    else
        build_details();
}

// The children are added in the order of the columns, so moving a block moves its column. Texts
// that depend on the hero stay empty until setup_stats; the marks over the portrait start hidden
// and are shown by apply_alive_state or retired.
void StatLine::build_header() {
    parts_.head.header = add_child(std::make_unique<engine::HBoxContainer>("Header"));
    parts_.head.header->add_theme_constant_override("separation", 2);
    parts_.head.header->set_custom_minimum_size(Vector2(0, HEADER_HEIGHT));
    auto* frame = parts_.head.header->add_child(std::make_unique<engine::Control>("PortraitFrame"));
    frame->set_custom_minimum_size(Vector2(16, 16));
    frame->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.head.portrait = frame->add_child(std::make_unique<CharIcon>("Portrait"));
    parts_.head.portrait->set_size(Vector2(16, 16));
    parts_.head.portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    parts_.head.portrait->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* cross = frame->add_child(std::make_unique<engine::Label>("CrossMark", "X"));
    cross->add_theme_font_size_override("font_size", 16);
    cross->add_theme_color_override("font_color", stat_colors::DARK_RED);
    cross->set_position(Vector2(3, -2));
    cross->set_mouse_filter(MOUSE_FILTER_IGNORE);
    cross->hide();
    parts_.head.cross_mark = cross;
    parts_.head.ascended_mark = frame->add_child(std::make_unique<engine::TextureRect>("AscendedMark"));
    parts_.head.ascended_mark->set_size(Vector2(16, 16));
    parts_.head.ascended_mark->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.head.ascended_mark->hide();
    parts_.head.name_label = small_localized(parts_.head.header, "NameLabel", 62, "");
    parts_.head.name_label->set_clip_text(true);
    parts_.head.class_label = small_localized(parts_.head.header, "ClassLabel", 54, "");
    parts_.head.class_label->set_clip_text(true);
    parts_.head.level_label = small_label(parts_.head.header, "LevelLabel", 18);
    parts_.head.damage_label = small_label(parts_.head.header, "DamageLabel", 34);
    parts_.head.dps_label = small_label(parts_.head.header, "DPSLabel", 30);
    parts_.head.boss_label = small_label(parts_.head.header, "BossLabel", 34);
    parts_.head.healing_label = small_label(parts_.head.header, "HealingLabel", 34);
    parts_.head.hps_label = small_label(parts_.head.header, "HPSLabel", 30);
    parts_.head.aggro_label = small_label(parts_.head.header, "AggroLabel", 34);
    // The line starts in the damage view, so the three healing columns are hidden. Both sets have
    // minimum widths of 34, 30 and 34, which lets swap_categories exchange them without moving the
    // columns to their right.
    parts_.head.healing_label->hide();
    parts_.head.hps_label->hide();
    parts_.head.aggro_label->hide();
    parts_.head.kills_label = small_label(parts_.head.header, "KillsLabel", 22);
    parts_.head.assists_label = small_label(parts_.head.header, "AssistsLabel", 22);
    parts_.head.alive_label = small_localized(parts_.head.header, "AliveLabel", 40, "Alive");
    parts_.head.details_button =
        parts_.head.header->add_child(std::make_unique<engine::Button>("DetailsButton"));
    parts_.head.details_button->set_toggle_mode(true);
    parts_.head.details_button->set_text("+");
    parts_.head.details_button->add_theme_font_size_override("font_size", FONT_SIZE);
    parts_.head.details_button->set_custom_minimum_size(Vector2(14, 14));
    // stats_expanded goes out just for a press that opens the details, and after they are built
    // and sized, so a listener can already ask get_expanded_size. Opening the line from code sets
    // the button without a signal and does not emit it.
    parts_.head.details_button->toggled.connect(this, [this](bool on) {
        set_details_open(on);
        if (on) stats_expanded.emit();
    });
    parts_.head.log_button = parts_.head.header->add_child(std::make_unique<AudioButton>("LogButton"));
    parts_.head.log_button->fit_mode = AudioButton::NONE;
    parts_.head.log_button->add_theme_font_size_override("font_size", FONT_SIZE);
    parts_.head.log_button->set_custom_minimum_size(Vector2(44, 14));
    parts_.head.log_button->set_key(LOG_CAPTION);
    // combat_log is read at the moment of the press, so a log assigned after construction is the
    // one sent.
    parts_.head.log_button->pressed.connect(this, [this] { combat_log_requested.emit(combat_log); });
    auto* overlay = frame->add_child(std::make_unique<engine::ColorRect>("RetiredOverlay"));
    overlay->set_color(Color(0.1f, 0.1f, 0.1f, 0.5f));
    overlay->set_size(Vector2(16, 16));
    overlay->set_mouse_filter(MOUSE_FILTER_IGNORE);
    overlay->hide();
    parts_.head.retired_overlay = overlay;
}

// Serves both kinds of line: the constructor calls it for a details box, set_details_open for a
// header line. It makes the labels without figures; fill_details writes those.
void StatLine::build_details() {
    auto* panel = add_child(std::make_unique<engine::PanelContainer>("Details"));
    parts_.body.details = panel;
    auto* box = panel->add_child(std::make_unique<engine::VBoxContainer>("DetailsBox"));
    auto* grid = box->add_child(std::make_unique<engine::GridContainer>("DetailsGrid"));
    // Each pair takes two columns, one for the caption and one for the value, so the column count
    // must stay even or captions and values would drift apart.
    grid->set_columns(2 * DETAIL_PAIRS_PER_ROW);
    parts_.body.details_grid = grid;
    parts_.body.details_damage = detail(grid, "DamageDealt", "Damage Dealt:");
    parts_.body.details_healing = detail(grid, "HealingDone", "Healing Done:");
    parts_.body.details_taken = detail(grid, "DamageTaken", "Damage Taken:");
    parts_.body.details_boss = detail(grid, "BossDamage", "Boss Damage:");
    parts_.body.details_kills = detail(grid, "Kills", "Kills:");
    parts_.body.details_assists = detail(grid, "Assists", "Assists:");
    parts_.body.details_abilities = detail(grid, "AbilitiesUsed", "Abilities Used:");
    parts_.body.details_ultimates = detail(grid, "UltimatesUsed", "Ultimates Used:");
    parts_.body.details_crits = detail(grid, "Crits", "Crits:");
    parts_.body.details_attacks = detail(grid, "AttacksReceived", "Attacks Received:");
    parts_.body.details_blocks = detail(grid, "Blocks", "Blocks:");
    parts_.body.details_blocks->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.body.details_dodges = detail(grid, "Dodges", "Dodges:");
    parts_.body.details_dodges->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.body.details_close_calls = detail(grid, "CloseCalls", "Close Calls:");
    parts_.body.mitigation_label = detail(grid, "DefenseEfficiency", "Defense Efficiency:");
    parts_.body.mitigation_label->set_mouse_filter(MOUSE_FILTER_STOP);
    // This caption is kept, unlike those made by detail, because fill_details switches it between
    // "DPS:" and "HPS:".
    parts_.body.per_second_caption = small_localized(grid, "PerSecondCaption", 70, "DPS:");
    parts_.body.per_second_label = small_label(grid, "PerSecond", 44);
    small_localized(grid, "TimeActiveCaption", 70, "Time Active:");
    parts_.body.time_label = small_localized(grid, "TimeActive", 44, "");
    parts_.body.special_panel = box->add_child(std::make_unique<engine::PanelContainer>("SpecialStats"));
    parts_.body.special_list =
        parts_.body.special_panel->add_child(std::make_unique<engine::VBoxContainer>("SpecialList"));
    parts_.body.special_panel->hide();
    // A list line opens its details on request; the sheet's box shows them at once.
    parts_.body.details->set_visible(!with_header_);
}

// Only copies figures into the fields; no label changes until setup_stats runs. For a header line
// it therefore belongs before the line enters the tree. Absent figures become 0 and absent names
// become empty texts, so values from an earlier dictionary do not linger.
void StatLine::copy_stats(const Dictionary& s) {
    alive = integer(s, keys::ALIVE);
    seconds_active = integer(s, keys::TIME_ACTIVE);
    hero_name = s.get(StringName(keys::HERO_NAME), std::string()).as_string();
    hero_class = s.get(StringName(keys::CHARACTER_CLASS), std::string()).as_string();
    level = number(s, keys::END_LVL);
    figures.damage = number(s, keys::DAMAGE_DEALT);
    figures.healing = number(s, keys::HEALING_DEALT);
    figures.damage_taken = number(s, keys::DAMAGE_TAKEN);
    figures.kills = integer(s, keys::ENEMIES_KILLED);
    figures.kill_assists = integer(s, keys::KILL_ASSISTS);
    figures.blocks = integer(s, keys::ATTACKS_BLOCKED);
    figures.dodges = integer(s, keys::ATTACKS_DODGED);
    figures.attacks_total = integer(s, keys::ATTACKS_TAKEN);
    figures.potential_damage = number(s, keys::POTENTIAL_DAMAGE);
    figures.ability_used = integer(s, keys::ABILITY_USED);
    figures.ultimate_used = integer(s, keys::ULTIMATE_USED);
    figures.boss_damage = number(s, keys::BOSS_DAMAGE_DEALT);
    figures.unblockable_damage = number(s, keys::UNBLOCKABLE_DAMAGE_TAKEN);
    figures.dps = number(s, keys::DAMAGE_DEALT_DPS);
    figures.hps = number(s, keys::HEALING_DEALT_DPS);
    figures.atkpm = number(s, keys::ATTACKS_TAKEN_DPS);
    figures.crits = integer(s, keys::CRITS);
    figures.close_calls = integer(s, keys::CLOSE_CALLS);
    // Special statistics are a nested dictionary of name and amount. When it is missing or of
    // another type, an empty one takes its place and fill_details hides the panel.
    const Variant specials = s.get(StringName(keys::SPECIAL_STATS), Variant());
    special_stats = specials.is_dictionary() ? specials.as_dictionary() : Dictionary();
}

// The filled_ test keeps a line that is moved within the tree from being set up again.
// is_roster_button must be set before the first entry, since the button's caption is chosen here.
// A details box does nothing more here and waits for its setup_stats call.
void StatLine::_enter_tree() {
    engine::VBoxContainer::_enter_tree();
    if (filled_) return;
    if (is_roster_button && parts_.head.log_button != nullptr) parts_.head.log_button->set_key(SHEET_CAPTION);
    if (with_header_) setup_stats(tree_texts(*this, "the stat line"));
}

// Derives the defence figures first, because the labels of both halves show them. With 200
// potential damage, 50 unblockable and 80 taken, 150 was preventable and 30 of it got through, so
// the mitigation is 1 - 30/150 = 0.8. With 10 attacks per minute the aggro score is then 8.0. The
// order of the four assignments matters: each uses results from the ones before it.
void StatLine::setup_stats(const engine::TranslationServer& texts) {
    filled_ = true;
    // Defence efficiency: the share of the damage a defence could have prevented that it did.
    preventable_damage_ = std::max(figures.potential_damage - figures.unblockable_damage, 0.0);
    // std::clamp needs a lower bound no greater than the upper one; the max above guarantees it by
    // keeping the preventable damage at 0 or more. The clamp also keeps the part taken from
    // exceeding the whole.
    preventable_taken_ =
        std::clamp(figures.damage_taken - figures.unblockable_damage, 0.0, preventable_damage_);
    damage_mitigation_ = get_mitigation_percent(preventable_damage_, preventable_taken_);
    aggro_score_ = figures.atkpm * damage_mitigation_;
    // The details come before the header test, so a details box is filled too. On a header line
    // whose details have not been opened the pointer is null, and set_details_open fills them
    // later.
    if (parts_.body.details != nullptr) fill_details(texts);
    if (!with_header_) return;
    using DC = DataCatalog;

    if (parts_.head.portrait != nullptr) {
        // The cast relies on build_header, which creates the portrait as a CharIcon. The texture
        // has to be in place before cut() works on it.
        auto* icon = static_cast<CharIcon*>(parts_.head.portrait);
        icon->set_texture(hero_texture);
        icon->cut();
    }
    parts_.head.name_label->set_name(hero_name);
    parts_.head.class_label->set_key(hero_class);
    parts_.head.level_label->set_text(DC::num_to_string(level, numbers));
    parts_.head.damage_label->set_text(DC::num_to_string(figures.damage, numbers));
    parts_.head.dps_label->set_text(DC::num_to_string(figures.dps, numbers));
    parts_.head.boss_label->set_text(DC::num_to_string(figures.boss_damage, numbers));
    parts_.head.healing_label->set_text(DC::num_to_string(figures.healing, numbers));
    parts_.head.hps_label->set_text(DC::num_to_string(figures.hps, numbers));
    parts_.head.aggro_label->set_text(fmt::format("{:.1f}", aggro_score_));
    parts_.head.kills_label->set_text(DC::num_to_string(static_cast<double>(figures.kills), numbers));
    parts_.head.assists_label->set_text(
        DC::num_to_string(static_cast<double>(figures.kill_assists), numbers));
    // On a roster line the button carries SHEET_CAPTION, and it is turned off for a hero whose
    // state is anything but ALIVE. Other lines keep their combat log button whatever the state.
    if (is_roster_button && alive != ALIVE) parts_.head.log_button->set_disabled(true);
    apply_alive_state();
    if (hero_name.size() > NAME_TOOLTIP_ABOVE) {
        parts_.head.name_label->set_tooltip_text(hero_name);
        parts_.head.name_label->set_mouse_filter(MOUSE_FILTER_STOP);
    }
    change_size();
}

// Needs the values setup_stats derives, so it runs from there or, once filled_ is set, from
// set_details_open. It may run more than once: texts are overwritten and the list of special
// statistics is made anew. Amounts here are written with a third argument of 2, which the header's
// shorter columns leave out.
void StatLine::fill_details(const engine::TranslationServer& texts) {
    using DC = DataCatalog;
    parts_.body.details_damage->set_text(DC::num_to_string(figures.damage, numbers, 2));
    parts_.body.details_healing->set_text(DC::num_to_string(figures.healing, numbers, 2));
    parts_.body.details_taken->set_text(DC::num_to_string(figures.damage_taken, numbers, 2));
    parts_.body.details_boss->set_text(DC::num_to_string(figures.boss_damage, numbers, 2));
    parts_.body.details_kills->set_text(whole(figures.kills));
    parts_.body.details_assists->set_text(whole(figures.kill_assists));
    parts_.body.details_abilities->set_text(whole(figures.ability_used));
    parts_.body.details_ultimates->set_text(whole(figures.ultimate_used));
    parts_.body.details_crits->set_text(whole(figures.crits));
    parts_.body.details_attacks->set_text(whole(figures.attacks_total));
    parts_.body.details_blocks->set_text(whole(figures.blocks));
    parts_.body.details_blocks->set_tooltip_text(whole(figures.blocks) + " / " +
                                                 whole(figures.attacks_total));
    parts_.body.details_dodges->set_text(whole(figures.dodges));
    parts_.body.details_dodges->set_tooltip_text(whole(figures.dodges) + " / " +
                                                 whole(figures.attacks_total));
    parts_.body.details_close_calls->set_text(whole(figures.close_calls));
    // The share is kept as a fraction and turned into a percentage just for display: 0.8 becomes
    // "80%".
    parts_.body.mitigation_label->set_text(std::to_string(whole_percent(damage_mitigation_)) + "%");
    auto caption = [this, &texts](const char* key, double value) {
        return texts.translate(key) + " " + DC::num_to_string(value, numbers);
    };
    parts_.body.mitigation_label->set_tooltip_text(
        caption("Unblockable Damage:", figures.unblockable_damage) + "\n" +
        caption("Preventable Damage:", preventable_damage_) + "\n" +
        caption("Preventable Damage Taken:", preventable_taken_) + "\n" +
        caption("Actual Taken:", figures.damage_taken));
    // Rows of an earlier fill are released first, so that filling again does not list the same
    // statistics twice.
    for (engine::Node* row : parts_.body.special_list->get_children())
        row->queue_free();
    for (const auto& [key, value] : special_stats) {
        // The row's fields must be set before add_child: SpecialStat writes its texts on its first
        // entry into the tree, and later changes to the fields would not show. The readable name,
        // such as "Shields Broken" from "shields_broken", also serves as its translation key. An
        // amount that is not a number shows as 0, and the list takes ownership of the row.
        auto row = std::make_unique<SpecialStat>();
        row->stat_name = title_case_from_snake(key.as_string());
        row->stat_amount = value.is_num() ? value.as_float() : 0.0;
        row->numbers = numbers;
        parts_.body.special_list->add_child(std::move(row));
    }
    parts_.body.special_panel->set_visible(!special_stats.is_empty());
    if (shows_hps(figures.damage, figures.healing)) {
        parts_.body.per_second_caption->set_key("HPS:");
        parts_.body.per_second_label->set_text(DC::num_to_string(figures.hps, numbers));
        parts_.body.per_second_label->set_tooltip_text(texts.translate("Healing per second"));
        parts_.body.per_second_label->set_mouse_filter(MOUSE_FILTER_STOP);
    } else {
        // Clears the tooltip and the mouse filter as well, because an earlier fill may have left
        // the label in its healing form.
        parts_.body.per_second_caption->set_key("DPS:");
        parts_.body.per_second_label->set_text(DC::num_to_string(figures.dps, numbers));
        parts_.body.per_second_label->set_tooltip_text("");
        parts_.body.per_second_label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    }
    parts_.body.time_label->set_key(format_time(seconds_active, texts));
}

// Fewer than one pair is raised to one, so 0 gives 2 columns and 3 gives 6. Without a built grid
// the call has no effect, and a grid built afterwards starts from DETAIL_PAIRS_PER_ROW.
void StatLine::set_detail_pairs_per_row(int pairs) {
    if (parts_.body.details_grid != nullptr) parts_.body.details_grid->set_columns(2 * std::max(pairs, 1));
}

// Works on header parts without testing them, so it may be called for header lines only, as
// setup_stats does after its own test. A living hero falls to the default case and keeps the
// "Alive" caption given by build_header. The cases only add marks and colours; none removes those
// of another state.
void StatLine::apply_alive_state() {
    switch (alive) {
        case DIED:
            parts_.head.cross_mark->show();
            parts_.head.portrait->set_modulate(stat_colors::LIGHT_GREY);
            parts_.head.alive_label->set_key("DEAD");
            parts_.head.alive_label->add_theme_color_override("font_color", stat_colors::DARK_RED);
            break;
        case RETIRED:
            parts_.head.cross_mark->show();
            parts_.head.portrait->set_modulate(stat_colors::LIGHT_GREY);
            parts_.head.alive_label->set_key("Retired!");
            parts_.head.alive_label->add_theme_color_override("font_color", stat_colors::DARK_SLATE_GREY);
            break;
        case ASCENDED:
            parts_.head.ascended_mark->set_texture(stat_colors::ascended_marker());
            parts_.head.ascended_mark->show();
            parts_.head.portrait->set_modulate(stat_colors::LIGHT_GREY);
            parts_.head.alive_label->set_key("ASCENDED");
            parts_.head.alive_label->add_theme_color_override("font_color", stat_colors::SKY_BLUE);
            break;
        default:
            break;
    }
}

// The view is remembered even by a details box, which has no columns to swap. Kills, assists and
// the hero's own columns stay visible in both views.
void StatLine::swap_categories(bool healing_view) {
    showing_healing_ = healing_view;
    if (!with_header_) return;
    parts_.head.damage_label->set_visible(!healing_view);
    parts_.head.dps_label->set_visible(!healing_view);
    parts_.head.boss_label->set_visible(!healing_view);
    parts_.head.healing_label->set_visible(healing_view);
    parts_.head.hps_label->set_visible(healing_view);
    parts_.head.aggro_label->set_visible(healing_view);
}

void StatLine::set_smaller(bool smaller) {
    smaller_ = smaller;
    change_size();
}

// Sets the minimum height before the size and leaves the width alone. _resized comes last and has
// the final word: it fits the height to the combined minimum, which includes the opened details.
void StatLine::change_size() {
    if (parts_.head.header != nullptr) parts_.head.header->set_custom_minimum_size(Vector2(0, HEADER_HEIGHT));
    const float height = smaller_ ? SMALL_HEIGHT : LARGE_HEIGHT;
    set_custom_minimum_size(Vector2(get_custom_minimum_size().x, height));
    set_size(Vector2(get_size().x, height));
    _resized();
}

void StatLine::_resized() {
    // The line shrinks back to its minimum whenever it is resized, so it closes with its details.
    if (resizing_) return;
    // set_size below can lead back into this method. The flag ends such a nested call at once, so
    // the line settles in a single pass instead of recursing.
    resizing_ = true;
    const Vector2 minimum = get_combined_minimum_size();
    if (get_size().y != minimum.y) set_size(Vector2(get_size().x, minimum.y));
    resizing_ = false;
}

// Gives the height the details ask for, whether they are open or closed, with any fraction cut
// off. It is 0 until they have been built, so a header line must have been opened once before the
// answer means anything.
int StatLine::get_expanded_size() const {
    if (parts_.body.details == nullptr) return 0;
    return static_cast<int>(parts_.body.details->get_combined_minimum_size().y);
}

void StatLine::set_details_open(bool open) {
    // The button follows a change made from code without sending toggled, which would call this
    // method again and announce stats_expanded. After a real press the two already agree and
    // nothing is set.
    if (parts_.head.details_button != nullptr && parts_.head.details_button->is_pressed() != open)
        parts_.head.details_button->set_pressed_no_signal(open);
    if (open && parts_.body.details == nullptr) {
        // Built the first time it opens: a list of many lines stays light.
        build_details();
        // If setup_stats has not run yet there is nothing to write; it will find the details built
        // and fill them itself. Once it has run, the line must be in the tree here, since the
        // translations are looked up through it.
        if (filled_) fill_details(tree_texts(*this, "the stat line"));
    }
    // Needed after a first build too, because build_details leaves the details of a header line
    // hidden. Closing details that were never built changes nothing.
    if (parts_.body.details != nullptr) parts_.body.details->set_visible(open);
    _resized();
}

// Looks at the details rather than the button, so it also answers for a details box, which has no
// button.
bool StatLine::details_open() const {
    return parts_.body.details != nullptr && parts_.body.details->is_visible();
}

// Marks a line that is already on show as retired, without a new setup_stats. It shows what the
// RETIRED case shows and adds the overlay and the disabled button. On a details box every test
// fails and nothing happens.
void StatLine::retired() {
    if (parts_.head.log_button != nullptr) parts_.head.log_button->set_disabled(true);
    if (parts_.head.retired_overlay != nullptr) parts_.head.retired_overlay->show();
    if (parts_.head.cross_mark != nullptr) parts_.head.cross_mark->show();
    if (parts_.head.portrait != nullptr) parts_.head.portrait->set_modulate(stat_colors::LIGHT_GREY);
    if (parts_.head.alive_label != nullptr) {
        parts_.head.alive_label->set_key("Retired!");
        parts_.head.alive_label->add_theme_color_override("font_color", stat_colors::DARK_SLATE_GREY);
    }
}

// Changes the shown name alone; hero_name, which get_sort_field reads, stays as it was.
void StatLine::change_name(const std::string& new_name) {
    if (parts_.head.name_label != nullptr) parts_.head.name_label->set_key(new_name);
}

// Despite the name the result is a fraction, and whole_percent makes the percentage. Nothing to
// prevent counts as 0 and also avoids the division by zero. Taking 300 of a potential 200 gives
// -0.5 when negatives are allowed and 0 otherwise.
double StatLine::get_mitigation_percent(double potential, double actual, bool allow_negative) {
    if (potential <= 0.0) return 0.0;
    const double share = 1.0 - actual / potential;
    return allow_negative ? share : std::clamp(share, 0.0, 1.0);
}

// Rounds halves away from zero: 0.875 becomes 88 and -0.5 becomes -50.
int64_t StatLine::whole_percent(double share) {
    return static_cast<int64_t>(std::round(share * 100.0));
}

std::string StatLine::get_mitigation_percent_str(double potential, double actual, bool allow_negative) {
    return std::to_string(whole_percent(get_mitigation_percent(potential, actual, allow_negative))) + "%";
}

// Splits at underscores and spaces, then writes each word with a capital first letter and the rest
// in lower case: "BOSS__damage_" becomes "Boss Damage". Separators in a row, or at either end, add
// no extra spaces because flush ignores an empty word.
std::string StatLine::title_case_from_snake(std::string_view text) {
    std::string out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        for (size_t i = 0; i < word.size(); ++i) {
            // std::toupper and std::tolower are undefined for negative values, which a plain char
            // may hold for bytes above 127; hence the cast.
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
    // The last word has no separator after it, so it is written here.
    flush();
    return out;
}

// From one minute up the seconds are padded to two digits: 60 gives "1:00" and 125 gives "2:05".
// Minutes are not split into hours, so 3725 gives "62:05". Shorter times are the plain number
// followed by the translated sign for seconds.
std::string StatLine::format_time(int64_t total_time, const engine::TranslationServer& texts) {
    if (total_time >= 60) return fmt::format("{}:{:02d}", total_time / 60, total_time % 60);
    return std::to_string(total_time) + texts.translate("SECOND_SIGN");
}

// Lets a list sort its lines by a field chosen by name. The names are matched exactly, so renaming
// an entry breaks callers that pass the old text. damage_mitigation and aggro_score are derived in
// setup_stats and mean nothing before it has run. An unknown name gives nullopt, which a caller
// can tell from a field that is 0.
std::optional<Variant> StatLine::get_sort_field(std::string_view field) const {
    struct Entry {
        std::string_view name;
        Variant (*read)(const StatLine&);
    };
    // The table is made once for all lines. Its lambdas capture nothing, which lets them be stored
    // as plain function pointers, and take the line to read as their argument.
    static const Entry entries[] = {
        {"is_roster_button", [](const StatLine& l) { return Variant(l.is_roster_button); }},
        {"alive", [](const StatLine& l) { return Variant(l.alive); }},
        {"seconds_active", [](const StatLine& l) { return Variant(l.seconds_active); }},
        {keys::HERO_NAME, [](const StatLine& l) { return Variant(l.hero_name); }},
        {"hero_class", [](const StatLine& l) { return Variant(l.hero_class); }},
        {"level", [](const StatLine& l) { return Variant(l.level); }},
        {"damage", [](const StatLine& l) { return Variant(l.figures.damage); }},
        {"healing", [](const StatLine& l) { return Variant(l.figures.healing); }},
        {"damage_taken", [](const StatLine& l) { return Variant(l.figures.damage_taken); }},
        {"kills", [](const StatLine& l) { return Variant(l.figures.kills); }},
        {"kill_assists", [](const StatLine& l) { return Variant(l.figures.kill_assists); }},
        {"blocks", [](const StatLine& l) { return Variant(l.figures.blocks); }},
        {"dodges", [](const StatLine& l) { return Variant(l.figures.dodges); }},
        {"attacks_total", [](const StatLine& l) { return Variant(l.figures.attacks_total); }},
        {"potential_damage", [](const StatLine& l) { return Variant(l.figures.potential_damage); }},
        {"damage_mitigation", [](const StatLine& l) { return Variant(l.damage_mitigation_); }},
        {"ability_used", [](const StatLine& l) { return Variant(l.figures.ability_used); }},
        {"ultimate_used", [](const StatLine& l) { return Variant(l.figures.ultimate_used); }},
        {"boss_damage", [](const StatLine& l) { return Variant(l.figures.boss_damage); }},
        {"unblockable_damage", [](const StatLine& l) { return Variant(l.figures.unblockable_damage); }},
        {"dps", [](const StatLine& l) { return Variant(l.figures.dps); }},
        {"hps", [](const StatLine& l) { return Variant(l.figures.hps); }},
        {"atkpm", [](const StatLine& l) { return Variant(l.figures.atkpm); }},
        {"aggro_score", [](const StatLine& l) { return Variant(l.aggro_score_); }},
        {"crits", [](const StatLine& l) { return Variant(l.figures.crits); }},
        {"close_calls", [](const StatLine& l) { return Variant(l.figures.close_calls); }},
        {"is_ascended", [](const StatLine& l) { return Variant(l.is_ascended); }},
        {"smaller", [](const StatLine& l) { return Variant(l.smaller_); }},
    };
    for (const Entry& e : entries)
        if (e.name == field) return e.read(*this);
    return std::nullopt;
}

} // namespace game
