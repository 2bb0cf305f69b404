#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/ui/control.h"
#include "resources/item_resource.h"
#include "resources/magic_resource.h"
#include "scenes/screens/glossary_page_parts.h"

namespace engine {
class CheckBox;
class Label;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class LocalizedLabel;

// The glossary's item page (items and boss idols: name, icon, description with its amounts, rarity
// and what kind of item it is) and, as a second instance, its spell page (name, icon, description,
// example picture and mana cost).
class GlossaryItemWindow : public engine::Control {
public:
    explicit GlossaryItemWindow(engine::TranslationServer& translations,
                                std::string name = "GlossaryItemWindow");
    const char* get_class_name() const override { return "GlossaryItemWindow"; }

    engine::TextureRect* icon = nullptr;
    LocalizedLabel* title = nullptr;
    LocalizedLabel* description = nullptr;
    LocalizedLabel* rarity_label = nullptr;
    engine::CheckBox* stackable_box = nullptr;
    engine::CheckBox* consumable_box = nullptr;
    engine::CheckBox* spell_box = nullptr;
    engine::TextureRect* sample_art = nullptr;
    engine::Label* mana_cost = nullptr;

    void display_item(const engine::Ref<ItemResource>& item);
    void display_magic_resource(const engine::Ref<MagicResource>& spell);

    // The rarity word and colour (rarities outside 0 to 3 read as "Common").
    static const char* rarity_word(int64_t rarity);
    static engine::Color rarity_colour(int64_t rarity);

    // Lays the page out from top to bottom: what follows the description stands below its last line.
    void flow();

protected:
    void _process(double delta) override;

private:
    void build(engine::TranslationServer& texts);
    GlossaryPageParts::Head head_;
};

} // namespace game
