#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/scene/task.h"
#include "resources/item_resource.h"
#include "scenes/objects/offer_card.h"

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

class ItemManagerInterface;

// An item offer card: one item sold for coins in the tavern, or taken for nothing on the reward
// screen (free mode). It prices the item, carries out the purchase (coins, statistics, events, the
// delivery to the owned items, the adventure's item list or a consumable slot), shows the coupon mark,
// and saves and restores itself.
class ItemPurchaseButton : public OfferCard {
public:
    const char* get_class_name() const override { return "ItemPurchaseButton"; }
    static constexpr double PRICE_SOFTNESS = 6.0;
    // The face of the card: the 32-pixel picture with the name beside it, then the effect to the box's foot.
    // Beside the picture a name has room for three lines of the wide font of ja, ko and zh (a long
    // tome's name) above the effect.
    static constexpr float PICTURE_TOP = 3.0f;
    static constexpr float NAME_LEFT = 39.0f;
    static constexpr float FACE_TEXT_TOP = 41.0f;
    // Five lines of the wide font: the effect reaches the board's rule above the price.
    static constexpr float FACE_TEXT_HEIGHT = 58.0f;
    // The face and the stats side (from the card's top) and the price under the board's rule.
    static constexpr float FACE_TOP = 6.0f;
    static constexpr float FACE_HEIGHT = FACE_TEXT_TOP + FACE_TEXT_HEIGHT;
    static constexpr float PRICE_TOP = 107.0f;
    // The stats side: the name on up to two lines, the effect in full under it.
    static constexpr float STATS_NAME_HEIGHT = 23.0f;
    static constexpr int FACE_TEXT_SIZE = 8;
    static constexpr double PRICE_PER_ITEM = 0.14;
    static constexpr double PRICE_PER_LEVEL = 0.12;
    static constexpr double STATS_SECONDS = 4.0;

    explicit ItemPurchaseButton(engine::TranslationServer& translations,
                                std::string name = "ItemPurchaseButton");
    ~ItemPurchaseButton() override;

    // --- layout settings ---
    bool free_item = false;
    bool board_item = true;
    std::vector<engine::Ref<ItemResource>> fallback_items;

    // --- state ---
    engine::Ref<ItemResource> current_item_resource;
    bool disabled = false;

    engine::Signal<> purchased;
    engine::Signal<> item_picked;

    // --- operations ---
    void register_item(const engine::Ref<ItemResource>& item_resource);
    bool can_purchase() const;
    void purchase();
    void set_disabled();
    void hide_stats();
    void go_away();
    void come_in();
    engine::Dictionary to_dict() const;
    void load_from_dict(const engine::Dictionary& data,
                        const std::vector<engine::Ref<ItemResource>>& base_item_list,
                        const std::vector<engine::Ref<ItemResource>>& extra_item_list);
    void event_occured(const std::string& event_name, double event_amount, double event_total);
    bool purchased_visible() const;
    // The item's picture on the card face, from the texture cache (loaded into it at the first ask).
    static engine::Ref<engine::Texture> picture_of(engine::TextureCache* textures, const ItemResource& item);

    // --- the rules, as pure computations ---
    static int64_t apply_coin_soft_cap(double value);
    // The price of an item of base_price at party level L with n items held and a discount in percent.
    static int64_t price_of(int64_t base_price, double party_level, int64_t items_held, double discount);

    // Shown nodes (tests read them).
    LocalizedLabel* item_stats_name_label = nullptr;
    LocalizedLabel* item_description_label = nullptr;
    // The effect in short on the face of the card, under the picture (the stats view shows it whole).
    LocalizedLabel* preview_description_label = nullptr;
    LocalizedLabel* consumable_label = nullptr;
    LocalizedLabel* coupon_label = nullptr;
    engine::Control* block_box = nullptr;
    engine::Control* button_disable_box = nullptr;
    engine::Control* show_glossary_spacer = nullptr;
    engine::Control* get_twice = nullptr;
    engine::TextureRect* board_texture = nullptr;
    engine::TextureRect* item_picture = nullptr;
    AudioButton* actual_purchase_button = nullptr;

protected:
    void _first_enter_tree() override;
    void _on_purchase_button_pressed() override;
    void refresh_offer() override;

private:
    void build();
    ItemManagerInterface* item_manager() const;
    void work_out_price();
    void update_coupon();
    void show_stats();
    void set_card_disabled(bool value);
    void deliver(bool with_coupon);
    engine::Task close_stats_later(int64_t token);

    int64_t stats_token_ = 0;
    // The card's tooltip, its room kept from item to item.
    std::string tip_;
};

} // namespace game
