/*
 * Lays out a shop window, draws one stocked shop at random and deals its items onto a fixed row of
 * cards. The constructor makes the parts only; the shop is chosen in open, which _ready calls once
 * the base window is ready. Each card has the window as its host and reports a sale through its
 * purchased signal, which changes the keeper's line. The draws come from the generator handed in,
 * and remove_item works on the window's own list of stock.
 */
#include "scenes/screens/shop_window.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/io/path.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/offer_card.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Vector2;

namespace {

constexpr float CARDS_X = 92.0f;
constexpr float CARDS_Y = 62.0f;
constexpr float CARD_GAP = 12.0f;

} // namespace

// The base class is built first and reads services.game, so services can be moved into services_
// only after it, in the member list. The generator is held by reference and the run by pointer:
// both must outlive the window.
ShopWindow::ShopWindow(engine::RandomNumberGenerator& rng, ScreenServices services,
                       TavernAdventureInterface* run, std::vector<ShopStock> shops, std::string name)
    : AdventureWindow(std::move(name), services.game, Vector2(PANEL_X, PANEL_Y), Vector2(PANEL_W, PANEL_H)),
      available_shops(std::move(shops)), rng_(rng), services_(std::move(services)), run_(run) {
    engine::TranslationServer& texts = services_.translations_for("ShopWindow");
    services_.require(ScreenServices::GAME | ScreenServices::AUDIO, "the shop window");
    engine::Panel* panel = window();
    // The shop's name stands as written, in every language.
    title_ = panel->create_child<engine::Label>("Title");
    title_->set_position(Vector2(8, 4));
    title_->set_size(Vector2(PANEL_W - 16, 16));
    title_->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    title_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    keeper_ = panel->create_child<engine::TextureRect>("Shopkeep");
    keeper_->set_position(Vector2(12, 40));
    keeper_->set_size(Vector2(64, 64));
    keeper_->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    keeper_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    speech_ = panel->create_child<LocalizedLabel>(texts, "Speech");
    speech_->fit_mode = LocalizedLabel::FIT_TO_CONTROL_BOX;
    speech_->set_position(Vector2(CARDS_X, 22));
    speech_->set_size(Vector2(PANEL_W - CARDS_X - 8, 36));
    speech_->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    speech_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    speech_->add_theme_font_size_override("font_size", SPEECH_FONT_SIZE);
    // The cards are the tavern's: small ink on their notes.
    auto* cards = panel->create_child<engine::Control>("Cards");
    cards->set_position(Vector2(CARDS_X, CARDS_Y));
    cards->set_size(Vector2(PANEL_W - CARDS_X, OfferCard::HEIGHT));
    cards->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The theme sits on the holder, so the small dark text reaches the labels of the cards but not
    // the title or the speech, which are children of the panel.
    engine::Ref<engine::Theme> theme = engine::make_ref<engine::Theme>();
    theme->set_default_font_size(8);
    theme->set_color("font_color", "Label", engine::Color(0.10f, 0.08f, 0.13f));
    cards->set_theme(theme);
    for (int64_t i = 0; i < SLOTS; ++i) {
        auto* card = cards->create_child<ItemPurchaseButton>(services_.translations_for("ShopWindow"),
                                                             "ItemButton" + std::to_string(i + 1));
        card->set_position(Vector2(float(i) * (OfferCard::WIDTH + CARD_GAP), 0));
        card->tavern_node = this;
        card->purchased.connect(this, [this] { item_purchased(); });
        item_buttons.push_back(card);
    }
    leave_ = panel->create_child<AudioButton>(texts, "LeaveButton");
    leave_->set_key("NODE_SHOP_LEAVE");
    leave_->set_position(Vector2(12, PANEL_H - 30));
    leave_->set_size(Vector2(64, 18));
    leave_->pressed.connect(this, [this] { _on_leave_button_pressed(); });
}

ShopWindow::~ShopWindow() = default;

GameManager* ShopWindow::card_game() {
    return services_.game.get();
}

AudioManagerInterface* ShopWindow::card_audio() {
    return services_.audio.get();
}

void ShopWindow::_ready() {
    AdventureWindow::_ready();
    open();
}

void ShopWindow::open() {
    // A shop without stock has nothing to offer: the shop is drawn from those that have some.
    std::vector<const ShopStock*> stocked;
    // These pointers lead into available_shops and current_shop keeps one of them, so that vector
    // must not be changed after this point.
    for (const ShopStock& s : available_shops)
        if (s.shop && !s.items.empty()) stocked.push_back(&s);
    // This way out leaves current_shop null and stock_ empty, and the cards are hidden without an
    // item. The Leave button still works.
    if (stocked.empty()) {
        engine::push_error("The node map's shop window has no shop with stock to show");
        title_->set_text("");
        speech_->set_key("NODE_SHOP_EMPTY");
        for (ItemPurchaseButton* card : item_buttons)
            card->hide();
        return;
    }
    // randi_range includes both ends, hence the -1: three stocked shops give an index of 0, 1 or
    // 2.
    current_shop = stocked[size_t(rng_.randi_range(0, int64_t(stocked.size()) - 1))];
    const ItemShop& shop = *current_shop->shop;
    title_->set_text(shop.shop_name);
    keeper_->set_texture(
        shop.shopkeep.empty()
            ? engine::Ref<engine::Texture>()
            : baked_texture(services_.textures, engine::path::join(engine::path::RES_PREFIX, shop.shopkeep)));
    speech_->set_key(shop.intro_text);
    // A copy, so that remove_item shortens this window's list and leaves the authored shop whole.
    stock_ = current_shop->items;
    for (ItemPurchaseButton* card : item_buttons) {
        // The loop itself takes nothing out of stock_ after a draw, so a shop with a single item
        // can fill the whole row with it.
        card->register_item(stock_[size_t(rng_.randi_range(0, int64_t(stock_.size()) - 1))]);
        card->fall_in();
    }
}

void ShopWindow::item_purchased() {
    // current_shop is null when open found no stock, and there is then no thank-you line to read.
    if (current_shop != nullptr) speech_->set_key(current_shop->shop->purchase_text);
}

void ShopWindow::_on_leave_button_pressed() {
    close_window();
}

void ShopWindow::remove_item(const engine::Ref<ItemResource>& target_item) {
    // Erases every entry equal to the target, and does nothing when the item is not in the list.
    std::erase(stock_, target_item);
}

} // namespace game
