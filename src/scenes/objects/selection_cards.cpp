/*
 * Builds the cards for a party member, a hero class and an item, and turns presses on them into a
 * character sheet, a glossary page or a signal. Whoever places a card fills its public fields
 * before it enters the tree, since that is when the first content is drawn. The two selection
 * cards share a base that switches between a preview and a stats side and keeps a dark cover for
 * the locked state. The press handlers test that cover, not the `unlocked` flag, so the two have
 * to be changed together. The hero and item cards add their own content and send their own
 * `selected` signal.
 */
#include "scenes/objects/selection_cards.h"

#include <cmath>

#include "engine/core/variant.h"
#include "engine/io/path.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control.h"
#include "engine/ui/texture_rect.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/character.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

using engine::Variant;
using engine::Vector2;

namespace {

constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
// As a modulate colour black multiplies the picture down to a silhouette, which hides what a
// locked card holds; WHITE leaves the picture's own colours.
constexpr engine::Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};

// The label ignores the mouse so that a press on the text counts as a press on the card beneath.
LocalizedLabel* add_label(engine::Node* parent, const char* name, Vector2 at, Vector2 size) {
    auto* l = parent->add_child(std::make_unique<LocalizedLabel>(name));
    l->set_position(at);
    l->set_size(size);
    l->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return l;
}

engine::Control* add_box(engine::Node* parent, const char* name, Vector2 size) {
    auto* c = parent->create_child<engine::Control>(name);
    c->set_size(size);
    c->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return c;
}

// An empty path gives an empty texture without a lookup; other paths are taken as relative to the
// resource root.
engine::Ref<engine::Texture> texture_at(const engine::Node& card, const std::string& path) {
    if (path.empty()) return {};
    return baked_texture(card, engine::path::join(engine::path::RES_PREFIX, path));
}

} // namespace

// --- Character card -----------------------------------------------------------------------------------

CharacterCard::CharacterCard(std::string name) : engine::Button(std::move(name)) {
    set_size(Vector2(96, 40));
    sprite_box = add_child(std::make_unique<CharIcon>("SpriteBox"));
    sprite_box->set_position(Vector2(2, 4));
    sprite_box->set_size(Vector2(32, 32));
    sprite_box->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    name_label = add_label(this, "NameLabel", Vector2(36, 2), Vector2(58, 8));
    class_label = add_label(this, "ClassLabel", Vector2(36, 10), Vector2(58, 8));
    level_label = add_label(this, "LevelLabel", Vector2(36, 18), Vector2(58, 8));
    exp_label = add_label(this, "ExpLabel", Vector2(36, 26), Vector2(58, 6));
    exp_req_label = add_label(this, "ExpReqLabel", Vector2(36, 32), Vector2(58, 6));
    // Added last, so the shade lies over the picture and all labels.
    retire_box = add_child(std::make_unique<engine::ColorRect>("RetireBox", engine::Color(0, 0, 0, 0.6f)));
    retire_box->set_size(Vector2(96, 40));
    retire_box->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    retire_box->hide();
    pressed.connect(this, [this] { open_sheet(); });
}

// Reads `char_dict` once on entering the tree, so later changes to it don't show by themselves. A
// `hero_resource` set beforehand is kept; otherwise the class is looked up by the name in the
// dictionary. If neither yields one, the picture and class name are left alone and the remaining
// labels are still filled.
void CharacterCard::_enter_tree() {
    engine::Button::_enter_tree();
    if (!hero_resource) {
        if (GameManager* gm = handed_game_manager(game_manager, "CharacterCard"))
            hero_resource =
                gm->get_char_resource(char_dict.get(Variant(keys::HERO_CLASS), Variant("")).as_string());
    }
    name_label->set_name(char_dict.get(Variant(keys::HERO_NAME), Variant("")).as_string());
    // An evolved hero shows the synergy picture and name in place of the class's own; a missing
    // entry counts as not evolved.
    const bool evolved = char_dict.get(Variant(keys::HAS_EVOLVED), Variant(false)).as_bool();
    if (hero_resource) {
        // The member is declared as a plain TextureRect but made as a CharIcon, and the cast is
        // needed to reach `cut`.
        if (auto* icon = dynamic_cast<CharIcon*>(sprite_box)) {
            icon->set_texture(texture_at(*this, evolved ? hero_resource->art.syn_texture
                                                        : hero_resource->art.char_texture));
            icon->cut();
        }
        class_label->set_key(evolved ? hero_resource->synergy_name : hero_resource->char_name);
    }
    // The level may have a fraction and is rounded down: 7.9 shows as 7. A missing level counts as
    // 1.
    const double level = char_dict.get(Variant(keys::LEVEL), Variant(1.0)).as_float();
    level_label->suffix = " " + std::to_string(static_cast<int64_t>(std::floor(level)));
    level_label->set_key("LVL");
    exp_label->suffix =
        ": " + DataCatalog::num_to_string(char_dict.get(Variant(keys::CURRENT_EXP), Variant(0.0)),
                                          GameManager::number_style_of(game_manager));
    exp_label->set_key("Experience");
    exp_req_label->suffix =
        " " + DataCatalog::num_to_string(char_dict.get(Variant(keys::EXP_REQUIRED), Variant(0.0)),
                                         GameManager::number_style_of(game_manager));
    exp_req_label->set_key("EXP_TO_LVL");
}

// Needs both a sheet factory and a place in the tree, and does nothing without them. Nothing here
// remembers an open sheet, so each press makes another one.
void CharacterCard::open_sheet() {
    if (!sheet_scene || !is_inside_tree()) return;
    Character* live = hero_node.get();
    // The sheet lives in the HUD and can outlast this card, so its callback holds a weak reference
    // and does nothing once the card is gone.
    const engine::WeakRef<CharacterCard> self(this);
    // The third argument says whether the hero is summoned, which here means that its live unit
    // still exists.
    std::unique_ptr<engine::Node> sheet = sheet_scene(char_dict, live, live != nullptr, [self] {
        if (CharacterCard* card = self.get()) card->retire();
    });
    if (!sheet) return;
    // Only a Control has a screen position; any other node is added as it comes.
    if (auto* control = dynamic_cast<engine::Control*>(sheet.get()))
        control->set_position(Vector2(SHEET_X, SHEET_Y));
    engine::Node* hud = sheet_parent.get();
    if (hud == nullptr) {
        // Reported, and the sheet opens on the card so the hero can still be seen.
        ConnectionFaults::missing("HUD", "character card's sheet");
        hud = this;
    }
    // Ownership passes to the parent here, so `sheet` is empty afterwards.
    hud->add_child(std::move(sheet));
}

// Only the shade changes: it ignores the mouse and the button stays enabled, so the sheet can
// still be opened.
void CharacterCard::retire() {
    retire_box->show();
}

// --- Selection cards -------------------------------------------------------------------------------

SelectionCard::SelectionCard(std::string name) : AudioButton(std::move(name)) {
    set_size(Vector2(64, 80));
    // The content sits in a box of its own so that `show_empty` can hide it in one step. The
    // preview and stats sides fill the same area, and just one of them is meant to be visible at a
    // time.
    char_container = add_box(this, "Content", Vector2(64, 80));
    preview_box = add_box(char_container, "PreviewBox", Vector2(64, 80));
    stats_box = add_box(char_container, "StatsBox", Vector2(64, 80));
    stats_box->hide();
    select_button = char_container->add_child(std::make_unique<AudioButton>("SelectButton"));
    select_button->set_position(Vector2(2, 66));
    select_button->set_size(Vector2(28, 12));
    select_button->set_key("Select");
    swap_button = char_container->add_child(std::make_unique<AudioButton>("SwapButton"));
    swap_button->set_position(Vector2(34, 66));
    swap_button->set_size(Vector2(28, 12));
    swap_button->set_key("Swap");
    details_button = char_container->add_child(std::make_unique<AudioButton>("DetailsButton"));
    details_button->set_position(Vector2(50, 2));
    details_button->set_size(Vector2(12, 12));
    details_button->set_key("?");
    // A child of the card itself and added after the content, so it lies over both sides and the
    // buttons, and hiding the content doesn't hide it.
    lock_box = add_child(std::make_unique<engine::ColorRect>("LockBox", engine::Color(0, 0, 0, 0.7f)));
    lock_box->set_size(Vector2(64, 80));
    lock_box->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    lock_box->hide();
    pressed.connect(this, [this] { body_pressed(); });
    // The call is virtual and happens at press time, when the derived card is complete, so it
    // reaches the hero or item version.
    select_button->pressed.connect(this, [this] { emit_selected(); });
    swap_button->pressed.connect(this, [this] {
        if (!is_lock_shown()) swap_requested.emit(this);
    });
    // Leaving the card always returns it to the preview, so stats don't stay open behind the
    // pointer.
    mouse_exited.connect(this, [this] { hide_stats(); });
}

bool SelectionCard::is_lock_shown() const {
    return lock_box->is_visible();
}

// Hides the content but leaves the cover and the stored hero or item alone; `show_hero` and
// `show_item` bring the content back.
void SelectionCard::show_empty() {
    char_container->hide();
}

void SelectionCard::hide_stats() {
    showing_stats = false;
    stats_box->hide();
    preview_box->show();
}

void SelectionCard::open_stats() {
    showing_stats = true;
    stats_box->show();
    preview_box->hide();
}

// On a select card a press on the preview chooses it, and a press on the stats side only turns it
// back. On other cards a press flips between the two sides.
void SelectionCard::body_pressed() {
    if (is_lock_shown()) return;
    if (is_select_card) {
        if (!showing_stats)
            emit_selected();
        else
            hide_stats();
        return;
    }
    if (showing_stats)
        hide_stats();
    else
        open_stats();
}

// --- Hero selection card ---------------------------------------------------------------------------

HeroSelectButton::HeroSelectButton(std::string name) : SelectionCard(std::move(name)) {
    char_icon = preview_box->add_child(std::make_unique<CharIcon>("CharIcon"));
    char_icon->set_position(Vector2(16, 12));
    char_icon->set_size(Vector2(32, 32));
    char_icon->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    class_label = add_label(preview_box, "ClassLabel", Vector2(2, 48), Vector2(60, 12));
    class_label_stats = add_label(stats_box, "ClassLabelStats", Vector2(2, 2), Vector2(46, 10));
    // The order of these names has to match the `grades` array in `show_hero`, because both are
    // used with the same index.
    const std::array<const char*, 6> names{"StrLabel", "ConLabel", "DexLabel",
                                           "MagLabel", "DefLabel", "MdfLabel"};
    // Fills two columns and three rows from left to right: index 3, MagLabel, lands at (32, 24).
    for (size_t i = 0; i < 6; ++i)
        grade_labels[i] =
            add_label(stats_box, names[i], Vector2(2.0f + 30.0f * float(i % 2), 14.0f + 10.0f * float(i / 2)),
                      Vector2(28, 10));
    spd_label = add_label(stats_box, "SpdLabel", Vector2(2, 46), Vector2(60, 10));
    // On a hero card the details button opens the glossary, not the stats side. The class is read
    // at press time, so it is the one currently shown.
    details_button->pressed.connect(this, [this] {
        if (is_lock_shown() || !char_resource) return;
        if (GameManager* gm = handed_game_manager(game_manager, "HeroSelectButton"))
            gm->show_glossary(Variant(char_resource));
    });
}

// Average is only the exact value 0.5, which a double holds without rounding. The limits belong to
// the faster side: 0.3 is Slow, 0.51 is Fast and 0.8 is Very Fast.
std::string HeroSelectButton::speed_key(double charge_speed) {
    if (charge_speed < 0.3) return "Very Slow";
    if (charge_speed < 0.5) return "Slow";
    if (charge_speed == 0.5) return "Average";
    if (charge_speed < 0.8) return "Fast";
    return "Very Fast";
}

// Scaling 0 is F and 5 is S; values outside that range, such as -1 or 6, give a question mark
// instead of reading past the table.
std::string HeroSelectButton::grade(int64_t scaling) {
    if (scaling < 0 || scaling >= static_cast<int64_t>(STAT_GRADES.size())) return "?";
    return STAT_GRADES[static_cast<size_t>(scaling)];
}

void HeroSelectButton::_enter_tree() {
    AudioButton::_enter_tree();
    if (temp_char_resource) show_hero(temp_char_resource);
    // Has to follow `show_hero`, which enables the card and would undo the disabling. Select cards
    // are left out here because `show_hero` locks them itself.
    if (!unlocked && !is_select_card) lock();
}

// Resets the card to an enabled preview before looking at the class. With an empty class it stops
// there, and the previous class and its labels remain.
void HeroSelectButton::show_hero(const engine::Ref<CharClass>& new_resource) {
    hide_stats();
    set_disabled(false);
    char_container->show();
    if (!new_resource) return;
    char_resource = new_resource;
    // Comes after the enabling above so that a locked select card ends up disabled.
    if (is_select_card && !unlocked) lock();
    if (auto* icon = dynamic_cast<CharIcon*>(char_icon)) {
        icon->set_texture(texture_at(*this, new_resource->art.char_texture));
        icon->cut();
    }
    class_label->set_key(new_resource->char_name);
    if (!is_select_card) class_label_stats->set_key(new_resource->char_name);
    // In the same order as `grade_labels`: strength scaling first, `mdf_scaling` last.
    const std::array<int64_t, 6> grades{new_resource->growth.str_scaling, new_resource->growth.con_scaling,
                                        new_resource->growth.dex_scaling, new_resource->growth.mag_scaling,
                                        new_resource->growth.def_scaling, new_resource->growth.mdf_scaling};
    for (size_t i = 0; i < 6; ++i)
        grade_labels[i]->set_key(grade(grades[i]));
    spd_label->set_key(speed_key(new_resource->charge_speed));
}

// Reverses each step of `lock`, so a change to one belongs in the other too.
void HeroSelectButton::unlock() {
    set_disabled(false);
    char_icon->set_modulate(WHITE);
    unlocked = true;
    lock_box->hide();
    details_button->set_disabled(false);
}

void HeroSelectButton::lock() {
    unlocked = false;
    lock_box->show();
    set_disabled(true);
    char_icon->set_modulate(BLACK);
    details_button->set_disabled(true);
}

// Sends the class last shown; the reference is empty if none has been shown yet.
void HeroSelectButton::emit_selected() {
    if (is_lock_shown()) return;
    selected.emit(char_resource);
}

// --- Item selection card ---------------------------------------------------------------------------

ItemSelectButton::ItemSelectButton(std::string name) : SelectionCard(std::move(name)) {
    item_icon = preview_box->add_child(std::make_unique<engine::TextureRect>("ItemIcon"));
    item_icon->set_position(Vector2(24, 14));
    item_icon->set_size(Vector2(16, 16));
    item_icon->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    item_label = add_label(preview_box, "ItemLabel", Vector2(2, 48), Vector2(60, 12));
    stat_item_label = add_label(stats_box, "StatItemLabel", Vector2(2, 2), Vector2(46, 10));
    stat_item_details = add_label(stats_box, "StatItemDetails", Vector2(2, 14), Vector2(60, 48));
    // This button only opens the stats side; a press on the card or the pointer leaving it closes
    // that side again.
    details_button->pressed.connect(this, [this] {
        if (!is_lock_shown() && !showing_stats) open_stats();
    });
}

void ItemSelectButton::_enter_tree() {
    AudioButton::_enter_tree();
    if (!unlocked) {
        set_disabled(true);
        lock_box->show();
    }
    if (temp_item_resource) show_item(temp_item_resource);
}

// Follows the same order as `show_hero`: reset first, then stop on an empty item, keeping the
// earlier one, then fill in the new content.
void ItemSelectButton::show_item(const engine::Ref<ItemResource>& new_resource) {
    hide_stats();
    set_disabled(false);
    char_container->show();
    if (!new_resource) return;
    item_resource = new_resource;
    // The lock is put back after the reset above has enabled the card, and the icon becomes a
    // silhouette.
    if (is_select_card && !unlocked) {
        lock_box->show();
        set_disabled(true);
        item_icon->set_modulate(BLACK);
    }
    item_icon->set_texture(texture_at(*this, new_resource->item_texture));
    item_label->set_key(new_resource->item_name);
    stat_item_details->set_key(new_resource->item_description);
    // The stats side repeats the name only on cards that aren't select cards, while the
    // description is set on both kinds.
    if (!is_select_card) stat_item_label->set_key(new_resource->item_name);
}

void ItemSelectButton::unlock() {
    set_disabled(false);
    unlocked = true;
    lock_box->hide();
}

// The select button and a press on the preview of a select card both end here, so the cover is
// tested once more before the item is sent.
void ItemSelectButton::emit_selected() {
    if (is_lock_shown()) return;
    selected.emit(item_resource);
}

} // namespace game
