#include "scenes/objects/offer_card.h"

#include "engine/core/color.h"
#include "engine/core/variant.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/tavern_services_interface.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/offer_card_parts.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

OfferCard::OfferCard(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), translations_(translations) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_pivot_offset(Vector2(WIDTH / 2.0f, 0.0f));
}

OfferCard::~OfferCard() = default;

void OfferCard::_enter_tree() {
    engine::Control::_enter_tree();
    if (entered_) return;
    entered_ = true;
    _first_enter_tree();
}

GameManager* OfferCard::gm() const {
    return tavern_node != nullptr ? tavern_node->card_game() : nullptr;
}

RNG* OfferCard::shop_rng() const {
    return GameManager::rng_of(gm(), "a shop card");
}

AudioManagerInterface* OfferCard::audio() const {
    return tavern_node != nullptr ? tavern_node->card_audio() : nullptr;
}

bool OfferCard::saved_flag(const engine::Dictionary& data, const char* key) {
    const engine::Variant v = data.get(key);
    return v.is_bool() && v.as_bool();
}

bool OfferCard::is_on_screen() const {
    return OfferCardParts::on_screen(*this);
}

// ---- building ---------------------------------------------------------------------------------

engine::TextureRect* OfferCard::add_board(const std::string& name) {
    auto* board = add_child(std::make_unique<engine::TextureRect>(name));
    board->set_size(Vector2(WIDTH, HEIGHT));
    board->set_mouse_filter(MOUSE_FILTER_IGNORE);
    return board;
}

void OfferCard::add_body() {
    auto* body = add_child(std::make_unique<engine::Button>("PurchaseButton"));
    body->set_flat(true);
    body->set_size(Vector2(WIDTH, HEIGHT - 24.0f));
    body->set_focus_mode(FOCUS_NONE);
    body->pressed.connect(this, [this] { _on_purchase_button_pressed(); });
    purchase_button = body;
}

void OfferCard::add_price_box() {
    price_box = OfferCardParts::price_box(texts(), this, Vector2(4, HEIGHT - 44), WIDTH - 8, price_label);
}

engine::ColorRect* OfferCard::add_cover(const std::string& name, float alpha, float height,
                                        MouseFilter filter) {
    auto* cover = add_child(std::make_unique<engine::ColorRect>(name, Color(0, 0, 0, alpha)));
    cover->set_size(Vector2(WIDTH, height));
    cover->set_mouse_filter(filter);
    cover->hide();
    return cover;
}

AudioButton* OfferCard::add_action_button(const std::string& name, const std::string& key) {
    auto* button = add_child(std::make_unique<AudioButton>(texts(), name));
    button->set_position(Vector2(6, HEIGHT - 26));
    button->set_size(Vector2(WIDTH - 12, 20));
    button->set_focus_mode(FOCUS_NONE);
    button->set_key(key);
    return button;
}

// ---- sides and sales --------------------------------------------------------------------------

void OfferCard::set_stats_side(bool stats) {
    showing_stats = stats;
    stats_box->set_visible(stats);
    preview_box->set_visible(!stats);
}

void OfferCard::record_sale(GameManager& g, const char* statistic) const {
    g.event_report("coins_spent", static_cast<double>(price), true);
    if (StoreStatsInterface* store = g.get_steam_manager()) {
        store->set_statistic("gold_spent", engine::Variant(price), true);
        store->set_statistic(statistic, engine::Variant(int64_t{1}), true);
    }
    if (AudioManagerInterface* sounds = audio()) sounds->play_shop_sfx(0);
}

// ---- sliding ----------------------------------------------------------------------------------

void OfferCard::set_faded(bool faded) {
    set_modulate(Color(1, 1, 1, faded ? 0.35f : 1.0f));
}

void OfferCard::stop_sliding() {
    ++slide_token_;
    sliding_ = false;
}

void OfferCard::show_next_offer(double delay, double settle) {
    if (is_on_screen())
        start_task(slide_to_new_offer(delay, settle));
    else
        refresh_offer();
}

engine::Task OfferCard::slide_to_new_offer(double delay, double settle) {
    stop_sliding();
    const int64_t token = slide_token_;
    if (delay > 0.0) co_await engine::wait_seconds(delay);
    if (token != slide_token_ || went_away) co_return;
    sliding_ = true;
    set_faded(true);
    co_await engine::wait_seconds(SLIDE_SECONDS);
    if (token != slide_token_) co_return;
    sliding_ = false;
    if (went_away) {
        hide();
        co_return;
    }
    refresh_offer();
    if (settle > 0.0) {
        co_await engine::wait_seconds(settle);
        if (token != slide_token_) co_return;
    }
    set_faded(false);
    if (is_on_screen())
        if (AudioManagerInterface* sounds = audio()) sounds->play_menu_sfx(2);
}

void OfferCard::slide_out() {
    went_away = true;
    purchase_button->set_disabled(true);
    stop_sliding();
    if (!is_on_screen()) {
        hide();
        return;
    }
    sliding_ = true;
    set_faded(true);
    start_task([](OfferCard* self, int64_t token) -> engine::Task {
        co_await engine::wait_seconds(SLIDE_SECONDS);
        if (token != self->slide_token_) co_return;
        self->sliding_ = false;
        if (self->went_away) self->hide();
    }(this, slide_token_));
}

void OfferCard::fall_in() {
    show();
    set_faded(false);
}

} // namespace game
