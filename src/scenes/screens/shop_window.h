#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/random/random_number_generator.h"
#include "interfaces/tavern_services_interface.h"
#include "resources/item_resource.h"
#include "resources/item_shop.h"
#include "scenes/screens/adventure_window.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class Label;
class TextureRect;
} // namespace engine

namespace game {

class AudioButton;
class ItemPurchaseButton;
class LocalizedLabel;

// One authored shop with the item records of its stock.
struct ShopStock {
    engine::Ref<ItemShop> shop;
    std::vector<engine::Ref<ItemResource>> items;
};

// A shop of the node map: one of the authored shops, its keeper's picture and greeting, and a row of
// the tavern's item buttons, each offering an item drawn from the shop's stock for coins. Bought items
// go to the run's items (which its battles hold); the keeper thanks the player after every purchase.
// Leaving closes the window.
class ShopWindow : public AdventureWindow, public TavernCardHost {
public:
    static constexpr int64_t SLOTS = 3;
    static constexpr float PANEL_X = 40.0f;
    static constexpr float PANEL_Y = 14.0f;
    static constexpr float PANEL_W = 400.0f;
    static constexpr float PANEL_H = 242.0f;
    static constexpr int SPEECH_FONT_SIZE = 8;

    // The generator of the shop and the items drawn, and the run the purchases go to.
    ShopWindow(engine::RandomNumberGenerator& rng, ScreenServices services, TavernAdventureInterface* run,
               std::vector<ShopStock> shops, std::string name = "ShopWindow");
    ~ShopWindow() override;
    const char* get_class_name() const override { return "ShopWindow"; }

    std::vector<ShopStock> available_shops;
    std::vector<ItemPurchaseButton*> item_buttons;
    // The shop shown; none when no shop has stock.
    const ShopStock* current_shop = nullptr;

    void item_purchased();
    void _on_leave_button_pressed();
    void esc_pressed() override { _on_leave_button_pressed(); }

    // --- TavernCardHost: no battle and no item bar between battles; the run keeps the items
    GameManager* card_game() override;
    AudioManagerInterface* card_audio() override;
    TavernBattleInterface* card_battle() override { return nullptr; }
    ItemManagerInterface* card_item_manager() override { return nullptr; }
    TavernAdventureInterface* card_adventure() override { return run_; }
    engine::TextureCache* card_textures() override { return services_.textures; }
    void bought_hero(const engine::Dictionary&, int64_t) override {}
    void remove_item(const engine::Ref<ItemResource>& target_item) override;

    // --- Parts (tests)
    engine::Label* title() const { return title_; }
    LocalizedLabel* speech() const { return speech_; }
    engine::TextureRect* keeper() const { return keeper_; }
    AudioButton* leave_button() const { return leave_; }

protected:
    void _ready() override;

private:
    void open();

    engine::RandomNumberGenerator& rng_;
    const ScreenServices services_;
    TavernAdventureInterface* run_;
    engine::Label* title_ = nullptr;
    LocalizedLabel* speech_ = nullptr;
    engine::TextureRect* keeper_ = nullptr;
    AudioButton* leave_ = nullptr;
    std::vector<engine::Ref<ItemResource>> stock_;
};

} // namespace game
