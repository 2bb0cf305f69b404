/*
 * Builds the widgets of a log row in the constructor and fills them from the public fields when
 * the row first enters a tree. The caller therefore sets the fields between making the row and
 * adding it; later changes to them do not reach the labels or the bar. The one field still read
 * afterwards is cast_id, which the inspect button sends out when pressed.
 */
#include "scenes/objects/damage_line.h"

#include <fmt/format.h>

#include "engine/i18n/translation_server.h"
#include "engine/ui/button.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "resources/data_catalog.h"
#include "resources/tree_servers.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_colors.h"

namespace game {

using engine::Vector2;

namespace {

// Makes a small wrapping label of at least the given width. The parent owns it; the returned
// pointer only refers to it.
LocalizedLabel* tiny(engine::TranslationServer& texts, engine::Node* parent, const char* name, float width) {
    auto* l = parent->add_child(std::make_unique<LocalizedLabel>(texts, name));
    l->fit_mode = LocalizedLabel::NONE;
    l->add_theme_font_size_override("font_size", 8);
    l->set_custom_minimum_size(Vector2(width, 0));
    // A long name or cause wraps onto more lines: the line grows, nothing is cut.
    l->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    l->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return l;
}

} // namespace

DamageLine::DamageLine(engine::TranslationServer& translations, std::string name)
    : engine::PanelContainer(std::move(name)) {
    auto* row = add_child(std::make_unique<engine::HBoxContainer>("Row"));
    row->add_theme_constant_override("separation", 2);
    portrait = row->add_child(std::make_unique<CharIcon>("Portrait"));
    portrait->set_custom_minimum_size(Vector2(16, 16));
    // Without this the 32-pixel frame that CharIcon cuts would set the portrait's minimum size,
    // and it could not shrink to 16 by 16.
    portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    auto* who = row->add_child(std::make_unique<engine::VBoxContainer>("Who"));
    who->add_theme_constant_override("separation", 0);
    name_label = tiny(translations, who, "CharName", WHO_WIDTH);
    class_label = tiny(translations, who, "CharClass", WHO_WIDTH);
    auto* what = row->add_child(std::make_unique<engine::VBoxContainer>("What"));
    what->add_theme_constant_override("separation", 0);
    reason_label = tiny(translations, what, "Reason", WHAT_WIDTH);
    result_label = tiny(translations, what, "Result", WHAT_WIDTH);
    mark_label = row->add_child(std::make_unique<engine::Label>("Mark"));
    mark_label->add_theme_font_size_override("font_size", 8);
    mark_label->set_custom_minimum_size(Vector2(30, 0));
    mark_label->add_theme_color_override("font_color", stat_colors::ORANGE_RED);
    mark_label->hide();
    // A plain Control does not arrange its children, so the bar and its text can overlap here.
    // Placed straight in the row, they would be laid out side by side.
    auto* bar_box = row->add_child(std::make_unique<engine::Control>("HealthBox"));
    bar_box->set_custom_minimum_size(Vector2(60, 16));
    health_bar = bar_box->add_child(std::make_unique<engine::ProgressBar>("HealthBar"));
    health_bar->set_show_percentage(false);
    health_bar->set_size(Vector2(60, 14));
    health_bar->set_position(Vector2(0, 1));
    health_text = bar_box->add_child(std::make_unique<engine::Label>("HealthText"));
    health_text->add_theme_font_size_override("font_size", 8);
    health_text->set_position(Vector2(2, 2));
    inspect_button = row->add_child(std::make_unique<engine::Button>("InspectButton"));
    inspect_button->set_text("?");
    inspect_button->add_theme_font_size_override("font_size", 8);
    inspect_button->set_custom_minimum_size(Vector2(14, 14));
    inspect_button->hide();
    // The id is read at the press, not at this connection, when it is still 0.
    inspect_button->pressed.connect(this, [this] { get_details.emit(cast_id); });
}

// The match is exact and case-sensitive, on the untranslated cause: "Burn" is found, "burn" is
// not.
bool DamageLine::has_no_character(std::string_view cause) {
    for (std::string_view c : NO_CHAR)
        if (c == cause) return true;
    return false;
}

void DamageLine::_enter_tree() {
    engine::PanelContainer::_enter_tree();
    // A row that leaves the tree and comes back keeps what it showed the first time.
    if (shown_) return;
    shown_ = true;
    // The cast holds because the constructor always makes the portrait a CharIcon, though the
    // field has the base type.
    auto* icon = static_cast<CharIcon*>(portrait);
    if (auto tex = stat_colors::texture_of(*this, texture)) {
        icon->set_texture(tex);
        // Cut at once: the cut that CharIcon queues by itself on drawing comes a frame later, and
        // the whole strip would show until then.
        icon->cut();
    }
    if (has_no_character(reason)) {
        name_label->hide();
        class_label->hide();
    } else {
        // An empty name or class hides its label, so no empty key is looked up.
        name_label->set_visible(!char_name.empty());
        if (!char_name.empty()) name_label->set_key(char_name);
        class_label->set_visible(!charclass_name.empty());
        if (!charclass_name.empty()) class_label->set_key(charclass_name);
    }
    // The mark has room for one text, and a chance wins over a critical hit. A chance of 0.256 is
    // shown as "25.60%".
    if (chance > 0.0) {
        mark_label->set_text(fmt::format("{:.2f}%", chance * 100.0));
        mark_label->show();
    } else if (is_crit) {
        mark_label->set_text(tree_texts(*this, "the combat log line").translate(CRIT_TEXT));
        mark_label->show();
    } else {
        mark_label->hide();
    }
    reason_label->set_key(reason);
    result_label->set_key(result);
    // The first character picks the colour: "+12" turns green and "-12" red, while a word such as
    // "DODGED" keeps the theme's colour.
    if (!result.empty() && result[0] == '+')
        result_label->add_theme_color_override("font_color", stat_colors::LIGHT_GREEN);
    else if (!result.empty() && result[0] == '-')
        result_label->add_theme_color_override("font_color", stat_colors::INDIAN_RED);
    health_bar->set_min(0.0);
    health_bar->set_max(max_health);
    health_bar->set_value(current_health);
    health_text->set_text(DataCatalog::num_to_string(current_health, numbers) + " / " +
                          DataCatalog::num_to_string(max_health, numbers));
    // An id of 0, the default, means there is no cast to inspect.
    inspect_button->set_visible(cast_id > 0);
}

} // namespace game
