#include "scenes/screens/glossary_item_window.h"

#include <utility>

#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Color;
using engine::Vector2;

namespace {

template <class T> T* make(engine::Node* parent, const std::string& name, Vector2 at, Vector2 size) {
    T* node = parent->add_child(std::make_unique<T>(name));
    node->set_position(at);
    node->set_size(size);
    return node;
}

engine::Ref<engine::Texture> art(const std::string& path) {
    if (path.empty()) return {};
    return engine::TextureCache::get_singleton().load(std::string(engine::path::RES_PREFIX) + path);
}

engine::CheckBox* tick_box(engine::Node* parent, const std::string& name, const char* key, float y) {
    auto* box = make<engine::CheckBox>(parent, name, Vector2(4.0f, y), Vector2(120.0f, 14.0f));
    box->set_text(engine::tr(key));
    box->set_toggle_mode(true);
    box->set_disabled(true);
    return box;
}

} // namespace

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

GlossaryItemWindow::GlossaryItemWindow(std::string name) : engine::Control(std::move(name)) {
    set_size(Vector2(320.0f, 226.0f));
    build();
}

void GlossaryItemWindow::build() {
    icon = make<engine::TextureRect>(this, "Icon", Vector2(4.0f, 4.0f), Vector2(32.0f, 32.0f));
    icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    title = make<LocalizedLabel>(this, "Title", Vector2(42.0f, 4.0f), Vector2(270.0f, 14.0f));
    rarity_label = make<LocalizedLabel>(this, "Rarity", Vector2(42.0f, 20.0f), Vector2(120.0f, 12.0f));
    description = make<LocalizedLabel>(this, "Description", Vector2(4.0f, 42.0f), Vector2(312.0f, 80.0f));
    description->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    stackable_box = tick_box(this, "Stackable", "GLOSSARY_STACKABLE", 130.0f);
    consumable_box = tick_box(this, "Consumable", "GLOSSARY_CONSUMABLE", 146.0f);
    spell_box = tick_box(this, "Spell", "GLOSSARY_SPELL", 162.0f);
    sample_art = make<engine::TextureRect>(this, "SampleArt", Vector2(200.0f, 126.0f), Vector2(96.0f, 72.0f));
    sample_art->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    mana_cost = make<engine::Label>(this, "ManaCost", Vector2(42.0f, 20.0f), Vector2(120.0f, 12.0f));
}

void GlossaryItemWindow::display_item(const engine::Ref<ItemResource>& item) {
    if (!item) return;
    title->set_key(item->item_name);
    icon->set_texture(art(item->item_texture));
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
    stackable_box->set_pressed_no_signal(!item->buy_once && !item->consumable);
    consumable_box->set_pressed_no_signal(item->consumable);
    spell_box->set_pressed_no_signal(item->item_spell);
    sample_art->hide();
    mana_cost->hide();
}

void GlossaryItemWindow::display_magic_resource(const engine::Ref<MagicResource>& spell) {
    if (!spell) return;
    title->set_key(spell->magic_name);
    description->amt = description->amt1 = description->amt2 = description->amt3 = LocalizedLabel::UNSET;
    description->set_key(spell->magic_description);
    icon->set_texture(art(spell->magic_icon));
    sample_art->set_texture(art(spell->sample_art));
    sample_art->show();
    mana_cost->set_text(engine::tr("GLOSSARY_MANA_COST") + " " + std::to_string(spell->mana_cost));
    mana_cost->show();
    rarity_label->hide();
    for (engine::CheckBox* box : {stackable_box, consumable_box, spell_box})
        box->hide();
}

} // namespace game
