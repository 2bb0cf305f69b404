#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/task.h"
#include "interfaces/item_manager_interface.h"
#include "interfaces/pickup_services_interface.h"
#include "interfaces/scene_groups.h"
#include "scenes/objects/item_icon.h"

namespace engine {
class Control;
class GridContainer;
class Tween;
} // namespace engine

namespace game {

class GameManager;
class RNG;

class ItemResource;
class RecordLoader;

// The items the party owns during one screen of a run, their tag counts for the fighting units and
// the spell panel, and the item bar that shows them (one icon per item with its copy count; four or
// more spellbooks, or five or more boss idols, fold into one icon at the head of the bar).
class ItemManager : public engine::CanvasLayer, public ItemManagerInterface, public PickupItemsInterface {
public:
    static constexpr const char* MULTI_SPELLBOOK_KEY = "multi_spellbooks";
    static constexpr const char* MULTI_BOSS_ITEM_KEY = "multi_boss_items";
    static constexpr int64_t MAX_SINGLE_SPELLBOOKS = 3;
    static constexpr int64_t MAX_SINGLE_BOSS_ITEMS = 4;
    static constexpr double LATER_ICON_GAP_SEC = 0.15;
    static constexpr double BAR_GLIDE_SEC = 2.0;
    static constexpr float SPELL_BAR_DROP = 6.0f;
    static constexpr int BAR_COLUMNS = 12;
    static constexpr float BAR_LEFT = 4.0f;
    // Under the difficulty readout (26 to 82 on the canvas).
    static constexpr float BAR_TOP = 84.0f;

    explicit ItemManager(std::string name = "ItemManager");
    ~ItemManager() override;
    const char* get_class_name() const override { return "ItemManager"; }

    // Layout settings: every item that can be restored by name (with its record path), and the pool of
    // add_random_item.
    std::vector<engine::Ref<ItemResource>> spawnable_items;
    std::vector<std::string> spawnable_paths;
    std::vector<engine::Ref<ItemResource>> random_drop_items;
    // Where the run's owned item names come from (the adventure's item list).
    std::function<std::vector<std::string>()> item_array;
    // The game state: the glossary an item joins, shapeshifting, the consumables owned, the disabled
    // items and the shop's coupons (none: those are left alone).
    GameManager* game_manager = nullptr;
    // The game's random streams the random drops are drawn from (none: the fault is reported).
    RNG* rng = nullptr;
    // The loader of an item record that is not among the spawnable ones (none: reported as a fault).
    RecordLoader* records = nullptr;

    std::vector<engine::Ref<ItemResource>> current_items;
    std::vector<engine::Ref<ItemResource>> spawn_queue;
    bool spawning_items = false;
    bool first_spawn = true;
    int64_t spells_owned = 0;

    // --- ItemManagerInterface
    void generate_items() override;
    engine::Dictionary get_item_tags(std::string_view targets) const override;
    std::vector<std::string> get_spell_tags() const override;
    std::vector<std::string> get_item_names() const override;
    std::vector<std::string> get_boss_items() const override;
    void add_item(const std::string& item_path) override;
    void add_purchased_item(const std::string& item_path) override;
    void add_icons() override;
    void add_item_record(const engine::Ref<ItemResource>& item, bool just_purchased = false,
                         bool emit = true) override;
    int64_t get_item_count(std::string_view item_name) const override;
    void set_item_bar_visible(bool visible) override { set_visible(visible); }
    // --- PickupItemsInterface
    void add_item(const engine::Ref<ItemResource>& item) override { add_item_record(item); }

    engine::Ref<ItemResource> add_random_item();
    // The record at an item path (the run's spawnable records first), or null with an error.
    engine::Ref<ItemResource> record_at(const std::string& item_path);
    // The spell tags of the spellbooks with their copy counts.
    engine::Dictionary get_spell_tag_counts() const;
    // Owned boss idols that can be bought only once, as records.
    std::vector<engine::Ref<ItemResource>> get_boss_item_records() const;
    void remove_item(const std::string& item_name = std::string());
    // The developer's item window: a button per spawnable item.
    void show_debug_items();

    // The bar: the anchor, the grid, and the icons by record (plus the two multi-item keys).
    engine::Control* item_position() const { return item_position_; }
    engine::GridContainer* item_holder() const { return item_holder_; }
    ItemIcon* icon_for(const ItemResource* item) const;
    ItemIcon* multi_icon(const std::string& key) const;
    // The icons in bar order.
    std::vector<ItemIcon*> bar_icons() const;
    engine::Vector2 default_position() const { return default_position_; }
    // The record path of an item record, "" when unknown.
    std::string path_of(const ItemResource* item) const;

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    engine::Task spawn_pass();
    engine::Task place_bar();
    void filter_queue();
    void finish_multi_icons();
    void settle_multi(const std::string& key, bool (*member)(const ItemResource&), int64_t limit,
                      const char* header, int place);
    void remove_icon(ItemIcon* icon);
    void take_default_position();
    void run_generation();

    engine::Control* item_position_ = nullptr;
    engine::GridContainer* item_holder_ = nullptr;
    engine::Control* debug_window_ = nullptr;
    std::map<const ItemResource*, engine::WeakRef<ItemIcon>> item_icons_;
    std::map<std::string, engine::WeakRef<ItemIcon>> multi_icons_;
    std::map<const ItemResource*, std::string> paths_;
    engine::Vector2 default_position_;
    engine::Ref<engine::Tween> bar_tween_;
    bool generation_pending_ = false;
};

} // namespace game
