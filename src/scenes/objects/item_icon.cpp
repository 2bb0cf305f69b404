/*
 * Builds the icon's child controls in the constructor and fills them later by one of two paths:
 * entering the tree shows the single item set beforehand, while set_multi_items fills the icon for
 * a whole group. Both paths set shown_, so entering the tree again does not refill the icon. Once
 * filled, the toggle survives only for a known item on the disable screen; otherwise its pointer
 * is null, and add_stack and set_multi_items check for that.
 */
#include "scenes/objects/item_icon.h"

#include <algorithm>
#include <map>

#include "engine/i18n/translation_server.h"
#include "engine/scene/animation_player.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "resources/item_resource.h"
#include "resources/tree_servers.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/ui_animations.h"
#include "services/game_manager.h"

namespace game {

namespace {
// Shared by a single boss item and the boss group, so both panels look alike.
const engine::Color SKY_BLUE(0.53f, 0.81f, 0.92f, 0.8f);

std::string item_res_path(const std::string& texture) {
    if (texture.empty() || texture.rfind("res://", 0) == 0) return texture;
    return "res://" + texture;
}
} // namespace

ItemIcon::ItemIcon(std::string name) : engine::Control(std::move(name)) {
    set_custom_minimum_size(engine::Vector2(SIZE, SIZE));
    set_size(engine::Vector2(SIZE, SIZE));
    // The pivot is the middle of the icon, (9, 9), so the scale animations grow and shrink it
    // around its centre.
    set_pivot_offset(engine::Vector2(SIZE / 2.0f, SIZE / 2.0f));
    item_panel_ = create_child<engine::ColorRect>("item_panel");
    item_panel_->set_color(engine::Color(0.1f, 0.08f, 0.13f, 0.6f));
    item_panel_->set_size(engine::Vector2(SIZE, SIZE));
    item_panel_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    item_icon_ = create_child<engine::TextureRect>("item_icon");
    item_icon_->set_position(engine::Vector2(1, 1));
    item_icon_->set_size(engine::Vector2(16, 16));
    enable_disable_ = create_child<engine::Button>("EnableDisable");
    enable_disable_->set_flat(true);
    enable_disable_->set_size(engine::Vector2(SIZE, SIZE));
    // is_disabled is read at the moment of the press, and the press does not change it: whoever
    // listens answers with set_disabled or set_enabled.
    enable_disable_->pressed.connect(this, [this] { clicked.emit(!is_disabled); });
    disabled_rect_ = create_child<engine::ColorRect>("DisabledRect");
    // A dark red veil: the item is kept out of the run.
    disabled_rect_->set_color(engine::Color(0.32f, 0.02f, 0.04f, 0.72f));
    disabled_rect_->set_size(engine::Vector2(SIZE, SIZE));
    // The veil covers the toggle, so it has to let the mouse through: otherwise a disabled item
    // could not be clicked to enable it again.
    disabled_rect_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    disabled_rect_->hide();
    count_label_ = create_child<engine::Label>("CountLabel");
    count_label_->set_position(engine::Vector2(9, 9));
    count_label_->set_size(engine::Vector2(10, 9));
    count_label_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    count_label_->hide();
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    const engine::Vector2 one(1, 1);
    anim_->add_animation(
        engine::StringName("add_stack"),
        ui_anim::scale(this, {{0.0, one}, {0.08, engine::Vector2(1.25f, 1.25f)}, {0.2, one}}));
    // Shrinks the icon to nothing in a quarter of a second. The animation only scales; it neither
    // hides nor frees the icon.
    auto despawn = ui_anim::scale(this, {{0.0, one}, {0.25, engine::Vector2(0, 0)}});
    anim_->add_animation(engine::StringName("despawn"), despawn);
}

// The first impact is passed twice because "amt" and "amt1" both stand for it, just as in
// show_description.
std::string ItemIcon::describe(const engine::TranslationServer& texts, const ItemResource& item) {
    return LocalizedLabel::replace_placeholders(texts.translate(item.item_description), item.item_impact,
                                                item.item_impact, item.item_impact_secondary,
                                                item.item_impact_tertiary);
}

void ItemIcon::show_description(LocalizedLabel& label, const ItemResource& item) {
    label.amt = item.item_impact;
    label.amt1 = item.item_impact;
    label.amt2 = item.item_impact_secondary;
    label.amt3 = item.item_impact_tertiary;
    // The key comes last, so the label already holds this item's amounts when it takes the new
    // text.
    label.set_key(item.item_description);
}

// display_only is read here, so it must be set before the icon enters the tree. At triple speed
// the 0.2 second stack bump takes about 0.07 seconds.
void ItemIcon::_enter_tree() {
    engine::Control::_enter_tree();
    if (display_only) {
        anim_->set_speed_scale(3.0);
        item_panel_->set_color(item_panel_->get_color().with_alpha(1.0f));
    }
    if (!shown_ && item_resource) show_item();
}

// A count of 3 gives "Name x3" above the rule and the description; a count of 1 gets no suffix.
// Without an item the text is empty.
std::string ItemIcon::single_tooltip(int64_t count) const {
    if (!item_resource) return {};
    const engine::TranslationServer& texts = tree_texts(*this, "the item icon");
    std::string text = texts.translate(item_resource->item_name);
    if (count > 1) text += " x" + std::to_string(count);
    return text + "\n-----\n" + describe(texts, *item_resource);
}

// Uses the toggle without a null check, so it may be called only while the toggle still exists;
// show_item calls it before freeing the button.
void ItemIcon::set_tooltips(const std::string& text) {
    item_icon_->set_tooltip_text(text);
    enable_disable_->set_tooltip_text(text);
}

// Needs item_resource to be set, which _enter_tree checks first.
void ItemIcon::show_item() {
    shown_ = true;
    const ItemResource& item = *item_resource;
    item_icon_->set_texture(baked_texture(*this, item_res_path(item.item_texture)));
    set_tooltips(single_tooltip(1));
    if (item.boss_item) item_panel_->set_color(SKY_BLUE);
    if (disable_screen) {
        const GameManager* gm = game_manager;
        // Without a game manager no item counts as known: the picture is blacked out, the tooltip
        // hides the name and the toggle goes.
        const bool known =
            gm != nullptr && gm->progress().glossary_unlocks.has(engine::Variant(item.item_name));
        if (!known) {
            item_icon_->set_modulate(engine::Color(0, 0, 0, 1));
            set_tooltips("???");
            enable_disable_->queue_free();
            // queue_free deletes later, so the pointer is cleared at once to keep other methods
            // from using a dying button.
            enable_disable_ = nullptr;
        }
    } else {
        enable_disable_->queue_free();
        enable_disable_ = nullptr;
    }
}

void ItemIcon::despawn() {
    anim_->play(engine::StringName("despawn"));
}

void ItemIcon::update_count() {
    count_label_->set_text(std::to_string(stacks));
    count_label_->show();
    // 99 is drawn at full size, 100 and above at 0.65 so that the third digit fits.
    const float s = stacks >= 100 ? LARGE_COUNT_SCALE : 1.0f;
    count_label_->set_scale(engine::Vector2(s, s));
}

void ItemIcon::add_stack(int64_t amount) {
    stacks += amount;
    // A group icon keeps the list that set_multi_items wrote as its tooltip; only its count
    // changes here.
    if (!is_multi_item && item_resource) {
        const std::string tooltip = single_tooltip(stacks);
        item_icon_->set_tooltip_text(tooltip);
        if (enable_disable_ != nullptr) enable_disable_->set_tooltip_text(tooltip);
    }
    update_count();
    anim_->play(engine::StringName("add_stack"));
}

void ItemIcon::set_multi_items(const std::vector<engine::Ref<ItemResource>>& items,
                               const std::string& multi_item_header) {
    is_multi_item = true;
    shown_ = true;
    header_ = multi_item_header;
    multi_item_resources = items;
    // Null entries count here too, although the lists below skip them.
    stacks = static_cast<int64_t>(items.size());
    if (enable_disable_ != nullptr) {
        enable_disable_->queue_free();
        enable_disable_ = nullptr;
    }
    const engine::TranslationServer& texts = tree_texts(*this, "the item icon");
    std::string text = texts.translate(multi_item_header) + " x" + std::to_string(stacks) + "\n-----";
    if (multi_item_header == BOSS_ITEMS_HEADER) {
        idol_glow_ = true;
        item_icon_->set_texture(baked_texture(*this, BOSS_ITEM_TEXTURE));
        item_panel_->set_color(SKY_BLUE);
        // The map sorts by name, so a separate list keeps the order of first appearance. Idols A,
        // B, A give the lines "A x2" and "B".
        std::vector<std::string> order;
        std::map<std::string, int64_t> counts;
        for (const auto& item : items) {
            if (!item) continue;
            // A new map entry starts at 0, so only the first sighting of a name adds it to the
            // order.
            if (counts[item->item_name]++ == 0) order.push_back(item->item_name);
        }
        for (const std::string& name : order) {
            text += "\n" + texts.translate(name);
            if (counts[name] > 1) text += " x" + std::to_string(counts[name]);
        }
    } else {
        // Any header other than the boss one lands here. Each item gets a line of its own, and
        // duplicates are not merged.
        item_icon_->set_texture(baked_texture(*this, SPELLBOOK_TEXTURE));
        item_panel_->set_color(engine::Color(1, 1, 1, 1));
        for (const auto& item : items)
            if (item) text += "\n" + texts.translate(item->item_name);
    }
    item_icon_->set_tooltip_text(text);
    update_count();
}

void ItemIcon::set_disabled() {
    is_disabled = true;
    disabled_rect_->show();
}

void ItemIcon::set_enabled() {
    is_disabled = false;
    disabled_rect_->hide();
}

} // namespace game
