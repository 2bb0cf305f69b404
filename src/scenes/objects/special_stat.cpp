/*
 * Shows one special statistic as a name and an amount side by side. The constructor builds the two
 * empty labels, and the first entry into the tree writes their texts, because the translations
 * come from the tree. Set stat_name, stat_amount and numbers before that entry: shown_ blocks a
 * second fill.
 */
#include "scenes/objects/special_stat.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/i18n/translation_server.h"
#include "engine/ui/label.h"
#include "resources/data_catalog.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"

namespace game {

std::string exact_number(double value) {
    // Below 9.0e15 a double still holds whole numbers exactly and the cast to int64_t cannot
    // overflow. So 1500000.0 gives "1500000" and 2.5 gives "2.50"; larger values keep two
    // decimals.
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return fmt::format("{}", static_cast<int64_t>(value));
    return fmt::format("{:.2f}", value);
}

SpecialStat::SpecialStat(std::string name) : engine::HBoxContainer(std::move(name)) {
    name_label = add_child(std::make_unique<LocalizedLabel>("StatName"));
    name_label->fit_mode = LocalizedLabel::NONE;
    name_label->add_theme_font_size_override("font_size", 8);
    name_label->set_custom_minimum_size(engine::Vector2(90, 0));
    amount_label = add_child(std::make_unique<engine::Label>("StatAmount"));
    amount_label->add_theme_font_size_override("font_size", 8);
}

void SpecialStat::_enter_tree() {
    engine::HBoxContainer::_enter_tree();
    if (shown_) return;
    shown_ = true;
    const std::string translated = tree_texts(*this, "the special stat").translate(stat_name);
    name_label->set_key(translated + ":");
    if (translated.size() > NAME_TOOLTIP_ABOVE) {
        name_label->set_tooltip_text(translated);
        name_label->set_mouse_filter(MOUSE_FILTER_STOP);
    }
    amount_label->set_text(DataCatalog::num_to_string(stat_amount, numbers, 2));
    if (stat_amount > AMOUNT_TOOLTIP_ABOVE) {
        amount_label->set_tooltip_text(exact_number(stat_amount));
        amount_label->set_mouse_filter(MOUSE_FILTER_STOP);
    }
}

} // namespace game
