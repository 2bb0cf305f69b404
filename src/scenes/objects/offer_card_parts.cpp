/*
 * Builds the small parts of a card as children of a parent control, which takes ownership while
 * the caller gets a plain pointer. price_box is put together from box and label, and show_coin
 * later finds the coin again by its node name, so the name "CoinIcon" must stay the same in both.
 * The helpers hold no state.
 */
#include "scenes/objects/offer_card_parts.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/texture_rect.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"

namespace game {

LocalizedLabel* OfferCardParts::label(engine::TranslationServer& texts, engine::Control* parent,
                                      const std::string& name, engine::Vector2 at, engine::Vector2 size) {
    auto* l = parent->add_child(std::make_unique<LocalizedLabel>(texts, name));
    l->set_position(at);
    l->set_size(size);
    l->set_custom_minimum_size(size);
    l->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return l;
}

engine::Control* OfferCardParts::box(engine::Control* parent, const std::string& name, engine::Vector2 at,
                                     engine::Vector2 size) {
    auto* c = parent->add_child(std::make_unique<engine::Control>(name));
    c->set_position(at);
    c->set_size(size);
    c->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return c;
}

engine::Control* OfferCardParts::price_box(engine::TranslationServer& texts, engine::Control* parent,
                                           engine::Vector2 at, float width, LocalizedLabel*& price_label) {
    engine::Control* holder = box(parent, "PriceBox", at, engine::Vector2(width, 14));
    auto* coin = holder->add_child(std::make_unique<engine::TextureRect>("CoinIcon"));
    coin->set_size(engine::Vector2(12, 12));
    coin->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    coin->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // The label starts 14 pixels in, past the 12-pixel coin and a gap of 2, and takes the rest: a
    // width of 60 leaves it 46. The width must therefore be more than 14.
    price_label = label(texts, holder, "PriceLabel", engine::Vector2(14, 0), engine::Vector2(width - 14, 14));
    return holder;
}

void OfferCardParts::show_coin(engine::Control& price_box, engine::TextureCache* textures) {
    if (auto* coin = dynamic_cast<engine::TextureRect*>(price_box.get_node_or_null("CoinIcon")))
        coin->set_texture(baked_texture(textures, "res://assets/sprites/objects/coin_single.png"));
}

void OfferCardParts::show_key(LocalizedLabel& label, const std::string& key) {
    if (label.get_tr_key() == key && !label.shows_name() && label.get_tr_args().empty()) return;
    label.set_key(key);
}

bool OfferCardParts::on_screen(const engine::Control& control) {
    if (!control.is_inside_tree() || !control.is_visible_in_tree()) return false;
    const engine::Rect2 r = control.get_global_rect();
    // The canvas is 480 x 270. The comparisons are strict, so a control that only touches an edge
    // is off screen: x = -20 with a width of 20 ends at 0 and fails.
    return r.position.x < 480.0f && r.position.y < 270.0f && r.position.x + r.size.x > 0.0f &&
           r.position.y + r.size.y > 0.0f;
}

double OfferCardParts::soft_cap(double value, double soft, double hard, double softness) {
    // This test comes first because std::max(0.0, value) below would turn a NaN into 0, the lowest
    // price instead of the highest.
    if (std::isnan(value)) return hard;
    if (std::isinf(value)) return value > 0 ? hard : 0.0;
    value = std::max(0.0, value);
    if (value <= soft) return value;
    const double over = value - soft, range = hard - soft;
    // With soft 100, hard 200 and softness 1, a value of 200 gives 100 + 100 * 100 / 200 = 150. A
    // larger softness flattens the curve sooner.
    return std::min(soft + range * over / (over + softness * range), hard);
}

} // namespace game
