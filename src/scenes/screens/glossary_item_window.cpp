/*
 * Shows either an item or a spell in one set of widgets. Each display method fills the shared
 * title, icon and description, shows the widgets of its own kind, hides those of the other, and
 * calls flow(). flow() also runs every frame while the page is visible, so the lower parts follow
 * a title or description whose height changes.
 */
#include "scenes/screens/glossary_item_window.h"

#include <utility>

#include "engine/i18n/translation_server.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/glossary_page_parts.h"

namespace game {

using engine::Color;
using engine::Vector2;

using Parts = GlossaryPageParts;

// Rarity 0 and any value outside 1 to 3, negative ones included, take the default. rarity_colour()
// has the same cases, so a new rarity must be added to both.
const char* GlossaryItemWindow::rarity_word(int64_t rarity) {
    switch (rarity) {
        case 1:
            return "Uncommon";
        case 2:
            return "Rare";
        case 3:
            return "Legendary";
        default:
            return "Common";
    }
}

Color GlossaryItemWindow::rarity_colour(int64_t rarity) {
    switch (rarity) {
        case 1:
            return Color(1.0f, 1.0f, 1.0f, 1.0f);
        case 2:
            return Color(1.0f, 0.843f, 0.0f, 1.0f);
        case 3:
            return Color(1.0f, 0.647f, 0.0f, 1.0f);
        default:
            return Color(0.745f, 0.745f, 0.745f, 1.0f);
    }
}

// flow() uses the widgets without null tests, so build() must have run before the first
// _process().
GlossaryItemWindow::GlossaryItemWindow(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(320.0f, 226.0f));
    build(translations);
    set_process(true);
}

void GlossaryItemWindow::_process(double) {
    if (is_visible_in_tree()) flow();
}

void GlossaryItemWindow::flow() {
    // The tick boxes, or the spell's example picture, follow the description.
    // The rarity (or the mana cost) stands under the title, however many lines that takes.
    const float below_title = Parts::fit_title(head_);
    rarity_label->set_position(Vector2(rarity_label->get_position().x, below_title));
    mana_cost->set_position(Vector2(mana_cost->get_position().x, below_title));
    // The rarity label's height is used for spells too, although it is hidden then; it works
    // because build() gives the mana cost the same height of 16 and the same place.
    const float top = below_title + rarity_label->get_size().y + Parts::Head::GAP;
    float y = Parts::fit_description(head_, top);
    // The boxes are stacked even while hidden. With boxes 16 high and y at 100, they stand at 100,
    // 118 and 136.
    for (engine::CheckBox* box : {stackable_box, consumable_box, spell_box}) {
        box->set_position(Vector2(box->get_position().x, y));
        y += box->get_size().y + 2.0f;
    }
    // The picture starts level with the first box. The two never clash, since the display methods
    // show only one of them.
    sample_art->set_position(Vector2(sample_art->get_position().x, Parts::fit_description(head_, top)));
}

// The x positions given here are lasting, while the y positions of everything below the title are
// replaced by flow().
void GlossaryItemWindow::build(engine::TranslationServer& texts) {
    head_ = Parts::add_head(texts, this, 80.0f);
    // These pointers name the same widgets as head_, so texts set through them are what flow()
    // measures through head_.
    icon = head_.icon;
    title = head_.title;
    description = head_.description;
    rarity_label =
        Parts::make<LocalizedLabel>(this, "Rarity", Vector2(42.0f, 20.0f), Vector2(200.0f, 16.0f), texts);
    stackable_box = Parts::tick_box(this, "Stackable", "GLOSSARY_STACKABLE", Vector2(4.0f, 130.0f));
    consumable_box = Parts::tick_box(this, "Consumable", "GLOSSARY_CONSUMABLE", Vector2(4.0f, 146.0f));
    spell_box = Parts::tick_box(this, "Spell", "GLOSSARY_SPELL", Vector2(4.0f, 162.0f));
    sample_art =
        Parts::make<engine::TextureRect>(this, "SampleArt", Vector2(200.0f, 126.0f), Vector2(96.0f, 72.0f));
    // The example picture keeps its 96 by 72 box whatever the size of its texture.
    sample_art->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    mana_cost = Parts::make<engine::Label>(this, "ManaCost", Vector2(42.0f, 20.0f), Vector2(200.0f, 16.0f));
}

void GlossaryItemWindow::display_item(const engine::Ref<ItemResource>& item) {
    if (!item) return;
    title->set_key(item->item_name);
    icon->set_texture(Parts::art(*this, item->item_texture));
    // The amounts are in place before the key is set, so the new description is not paired with
    // the previous item's numbers. The main impact goes into both amt and amt1.
    description->amt = item->item_impact;
    description->amt1 = item->item_impact;
    description->amt2 = item->item_impact_secondary;
    description->amt3 = item->item_impact_tertiary;
    description->set_key(item->item_description);
    rarity_label->show();
    rarity_label->set_key(rarity_word(item->rarity));
    rarity_label->add_theme_color_override("font_color", rarity_colour(item->rarity));
    for (engine::CheckBox* box : {stackable_box, consumable_box, spell_box})
        box->show();
    // Stackable is derived, not stored: an item counts as such only if it is neither bought once
    // nor consumable. A consumable therefore ticks the second box and never the first.
    stackable_box->set_pressed_no_signal(!item->buy_once && !item->consumable);
    consumable_box->set_pressed_no_signal(item->consumable);
    spell_box->set_pressed_no_signal(item->item_spell);
    sample_art->hide();
    mana_cost->hide();
    flow();
}

void GlossaryItemWindow::display_magic_resource(const engine::Ref<MagicResource>& spell) {
    if (!spell) return;
    title->set_key(spell->magic_name);
    // Clears the amounts an item may have left, since a spell's description is given none.
    description->amt = description->amt1 = description->amt2 = description->amt3 = LocalizedLabel::UNSET;
    description->set_key(spell->magic_description);
    icon->set_texture(Parts::art(*this, spell->magic_icon));
    sample_art->set_texture(Parts::art(*this, spell->sample_art));
    sample_art->show();
    // This is a plain label, so the text keeps the language in force at this call until a spell is
    // displayed again.
    mana_cost->set_text(tree_texts(*this, "the glossary item window").translate("GLOSSARY_MANA_COST") + " " +
                        std::to_string(spell->mana_cost));
    mana_cost->show();
    rarity_label->hide();
    for (engine::CheckBox* box : {stackable_box, consumable_box, spell_box})
        box->hide();
    flow();
}

} // namespace game
