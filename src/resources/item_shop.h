#pragma once

#include <string>
#include <vector>

#include "engine/core/ref_counted.h"

namespace game {

// One authored shop of the node map: its name (shown as written, in every language), its keeper's
// picture and greeting, what the keeper says after a purchase, and its stock, the record paths of the
// items its slots draw from. The selling texts and the price factor are kept as authored; the window
// has no selling and its item buttons set the prices.
class ItemShop : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "ItemShop"; }
    static constexpr const char* FOLDER = "resources/shops";

    std::string shop_name = "Shop";
    std::string shopkeep;
    std::string intro_text = "Hello!";
    std::string purchase_text = "Thanks!";
    std::string sell_menu_text;
    std::string sold_item_text;
    std::vector<std::string> available_items;
    double price_mult = 1.0;
};

} // namespace game
