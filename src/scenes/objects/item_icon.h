#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace engine {
class AnimationPlayer;
class Button;
class ColorRect;
class CPUParticles2D;
class Label;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class GameManager;
class ItemResource;
class LocalizedLabel;

// One icon of the item bar: the item's picture on its panel with a copy count, or a multi-item icon
// that stands for a group (the spellbooks, the boss idols). On the party screen's item-disable list it
// also carries an enable/disable toggle, and a veil while the item is disabled.
class ItemIcon : public engine::Control {
public:
    static constexpr float SIZE = 18.0f;
    static constexpr const char* SPELLBOOK_HEADER = "Spellbooks";
    static constexpr const char* BOSS_ITEMS_HEADER = "Boss Idols";
    static constexpr const char* SPELLBOOK_TEXTURE = "res://assets/sprites/ui/hud/multi_spellbooks.png";
    static constexpr const char* BOSS_ITEM_TEXTURE = "res://assets/sprites/ui/hud/multi_boss_items.png";
    static constexpr float LARGE_COUNT_SCALE = 0.65f;

    explicit ItemIcon(std::string name = "ItemIcon");
    const char* get_class_name() const override { return "ItemIcon"; }

    // Set before the icon enters the tree; none for a multi-item icon.
    engine::Ref<ItemResource> item_resource;
    std::vector<engine::Ref<ItemResource>> multi_item_resources;
    int64_t stacks = 1;
    bool is_multi_item = false;
    bool is_disabled = false;
    bool disable_screen = false;
    // On the disable screen: the game state whose glossary tells which items the player has met.
    const GameManager* game_manager = nullptr;
    // Shown only: the panel fully opaque and the animations three times as fast.
    bool display_only = false;

    void despawn();
    void set_multi_items(const std::vector<engine::Ref<ItemResource>>& items,
                         const std::string& multi_item_header);
    void add_stack(int64_t amount = 1);
    void set_disabled();
    void set_enabled();

    // The description of an item translated in texts: its impacts in "amt1" to "amt3", then "amt".
    static std::string describe(const engine::TranslationServer& texts, const ItemResource& item);
    // Shows an item's description on a label, with the item's impacts as its placeholders.
    static void show_description(LocalizedLabel& label, const ItemResource& item);

    // The parts of the layout.
    engine::TextureRect* item_icon() const { return item_icon_; }
    engine::ColorRect* item_panel() const { return item_panel_; }
    engine::Button* enable_disable() const { return enable_disable_; }
    engine::Label* count_label() const { return count_label_; }
    engine::ColorRect* disabled_rect() const { return disabled_rect_; }
    engine::AnimationPlayer* animation_player() const { return anim_; }
    bool idol_glow_emitting() const { return idol_glow_; }
    const std::string& header() const { return header_; }

    // The toggle was pressed: true asks to disable the item, false to enable it.
    engine::Signal<bool> clicked;

protected:
    void _enter_tree() override;

private:
    void show_item();
    void update_count();
    void set_tooltips(const std::string& text);
    std::string single_tooltip(int64_t count) const;

    engine::ColorRect* item_panel_ = nullptr;
    engine::TextureRect* item_icon_ = nullptr;
    engine::Button* enable_disable_ = nullptr;
    engine::Label* count_label_ = nullptr;
    engine::ColorRect* disabled_rect_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    bool idol_glow_ = false;
    bool shown_ = false;
    std::string header_;
};

} // namespace game
