/*
 * Gives the tavern's cards their shared body, tilt, sale record and slides, while a derived card
 * supplies its offer through refresh_offer(). Slides are coroutines that wait and then compare the
 * token they started with to slide_token_; a changed token means a newer slide or a stop has taken
 * over, and the old one ends without touching the card. went_away marks a card that is leaving: it
 * is skipped when the row is untangled and hidden at the end of its slide. Each tilt is kept apart
 * from the rotation shown, so a row can be untangled again from the same starting point.
 */
#include "scenes/objects/offer_card.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/transform2d.h"
#include "engine/core/variant.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/tavern_services_interface.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/offer_card_parts.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

OfferCard::OfferCard(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), translations_(translations) {
    set_size(Vector2(WIDTH, HEIGHT));
    // Rotation turns about the middle of the top edge, (44, 0), so the card swings as if hung
    // there.
    set_pivot_offset(Vector2(WIDTH / 2.0f, 0.0f));
}

OfferCard::~OfferCard() = default;

void OfferCard::_enter_tree() {
    engine::Control::_enter_tree();
    // The base class is told of each entry, but the set-up below runs once. The coin is shown here
    // and not at building because without a shop textures() looks the cache up through the tree.
    if (entered_) return;
    entered_ = true;
    if (price_box != nullptr) OfferCardParts::show_coin(*price_box, textures());
    _first_enter_tree();
}

GameManager* OfferCard::gm() const {
    return tavern_node != nullptr ? tavern_node->card_game() : nullptr;
}

engine::TextureCache* OfferCard::textures() const {
    return tavern_node != nullptr ? tavern_node->card_textures() : tree_textures(*this, "an offer card");
}

RNG* OfferCard::shop_rng() const {
    return GameManager::rng_of(gm(), "a shop card");
}

AudioManagerInterface* OfferCard::audio() const {
    return tavern_node != nullptr ? tavern_node->card_audio() : nullptr;
}

bool OfferCard::saved_flag(const engine::Dictionary& data, const char* key) {
    const engine::Variant v = data.get(key);
    // The type is tested first, so a saved number 1 or a text counts as false.
    return v.is_bool() && v.as_bool();
}

bool OfferCard::is_on_screen() const {
    return OfferCardParts::on_screen(*this);
}

// ---- tilt -------------------------------------------------------------------------------------

namespace {
// How many times a card that overlaps its neighbour halves the difference of their tilts before it
// takes the neighbour's tilt itself.
constexpr int UNTANGLE_HALVINGS = 8;
// The most cards a row is untangled for.
constexpr size_t MAX_ROW = 16;
} // namespace

// The corners go round the outline in order, because outlines_overlap() takes each pair of
// neighbours as an edge.
OfferCard::Outline OfferCard::turned_outline() const {
    const engine::Transform2D t = get_transform();
    const Vector2 size = get_size();
    return {t.xform(Vector2(0, 0)), t.xform(Vector2(size.x, 0)), t.xform(size), t.xform(Vector2(0, size.y))};
}

// Projects both outlines onto the normal of each edge; one normal on which the two ranges do not
// cross proves them apart. This holds for convex shapes only, which a turned rectangle is.
bool OfferCard::outlines_overlap(const Outline& a, const Outline& b) {
    // Two convex outlines overlap unless an edge of one separates them.
    constexpr float TOUCH = 1e-3f;
    for (const Outline* shape : {&a, &b}) {
        for (size_t i = 0; i < shape->size(); ++i) {
            const Vector2 edge = (*shape)[(i + 1) % shape->size()] - (*shape)[i];
            const Vector2 axis(-edge.y, edge.x);
            float a_min = axis.dot(a[0]), a_max = a_min, b_min = axis.dot(b[0]), b_max = b_min;
            for (size_t k = 1; k < a.size(); ++k) {
                a_min = std::min(a_min, axis.dot(a[k]));
                a_max = std::max(a_max, axis.dot(a[k]));
                b_min = std::min(b_min, axis.dot(b[k]));
                b_max = std::max(b_max, axis.dot(b[k]));
            }
            // The axis is not normalised, so projections grow with the edge's length and the slack
            // must grow with it. For a 150 long edge it is 0.15, which is 0.001 in real distance.
            // Upright cards at x = 0 and x = 88 share an edge and so count as apart.
            const float slack = TOUCH * axis.length();
            if (a_max <= b_min + slack || b_max <= a_min + slack) return false;
        }
    }
    return true;
}

void OfferCard::untangle_row() {
    const engine::Node* parent = get_parent();
    if (parent == nullptr) return;
    // A shop's row holds a handful of cards: they are gathered without allocating, since a shop that
    // restocks in the middle of a battle does this on a battle frame.
    std::array<OfferCard*, MAX_ROW> cards{};
    size_t count = 0;
    // Hidden and leaving cards take no room in the row. Once the array is full the remaining
    // children are not looked at and keep their rotation.
    for (int c = 0; c < parent->get_child_count() && count < cards.size(); ++c)
        if (auto* card = dynamic_cast<OfferCard*>(parent->get_child(c));
            card != nullptr && card->is_visible() && !card->went_away)
            cards[count++] = card;
    const std::span<OfferCard*> row(cards.data(), count);
    // Left to right, cards at one place in their tree order (an insertion sort: stable, in place).
    for (size_t i = 1; i < row.size(); ++i)
        for (size_t k = i; k > 0 && row[k]->get_position().x < row[k - 1]->get_position().x; --k)
            std::swap(row[k], row[k - 1]);
    // Going left to right means the neighbour's rotation is already final when a card is measured
    // against it.
    for (size_t i = 0; i < row.size(); ++i) {
        OfferCard& card = *row[i];
        // Starting from the card's own tilt, not its present rotation, lets it turn back fully
        // when its neighbour has gone and keeps repeated calls from adding up.
        card.set_rotation(card.own_tilt_);
        if (i == 0) continue;
        const Outline left = row[i - 1]->turned_outline();
        const float goal = row[i - 1]->get_rotation();
        // Each pass halves the distance to the neighbour's tilt: with a goal of 0.02 and an own
        // tilt of 0.10 the card tries 0.06, then 0.04, then 0.03, and stops at the first that
        // clears. After eight passes 1/256 of the difference is left.
        for (int halving = 0; halving < UNTANGLE_HALVINGS && outlines_overlap(left, card.turned_outline());
             ++halving)
            card.set_rotation(goal + (card.get_rotation() - goal) * 0.5f);
        if (outlines_overlap(left, card.turned_outline())) card.set_rotation(goal);
    }
}

void OfferCard::tilt(double degrees) {
    own_tilt_ = static_cast<float>(degrees * M_PI / 180.0);
    // Needed for a card that untangle_row() does not reach, such as a hidden one or one without a
    // parent.
    set_rotation(own_tilt_);
    untangle_row();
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
    // Both boxes must have been built before this is called, as neither pointer is checked.
    showing_stats = stats;
    stats_box->set_visible(stats);
    preview_box->set_visible(!stats);
}

void OfferCard::record_sale(GameManager& g, const char* statistic) const {
    // The amount is taken from price at the moment of the call, so a sale has to be recorded
    // before price changes for another offer.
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
    // Waiting coroutines are not cancelled; they wake, find another token and return. The card's
    // fade is left as it is.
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
    // Taken after stop_sliding() has raised the counter: if a slide holding 4 is waiting, this one
    // holds 5, and the older one ends at its next check.
    const int64_t token = slide_token_;
    if (delay > 0.0) co_await engine::wait_seconds(delay);
    if (token != slide_token_ || went_away) co_return;
    sliding_ = true;
    set_faded(true);
    co_await engine::wait_seconds(SLIDE_SECONDS);
    // This check comes before sliding_ is cleared, or an outdated slide would clear the flag of
    // the one that replaced it.
    if (token != slide_token_) co_return;
    sliding_ = false;
    if (went_away) {
        hide();
        co_return;
    }
    // The offer changes while the card is still faded. With a delay of 0.1 and a settle of 0.2, it
    // changes at 0.35 seconds and full strength returns at 0.55; is_sliding() is already false
    // during the settle.
    refresh_offer();
    if (settle > 0.0) {
        co_await engine::wait_seconds(settle);
        if (token != slide_token_) co_return;
    }
    set_faded(false);
    // Asked again because the card may have left the canvas during the waits, and then it makes no
    // sound.
    if (is_on_screen())
        if (AudioManagerInterface* sounds = audio()) sounds->play_menu_sfx(2);
}

void OfferCard::slide_out() {
    // The body is disabled before the fade, so the card cannot be pressed while it is still
    // visible. The purchase button must exist by now.
    went_away = true;
    purchase_button->set_disabled(true);
    stop_sliding();
    if (!is_on_screen()) {
        hide();
        return;
    }
    sliding_ = true;
    set_faded(true);
    // The card and token are passed as parameters because those are copied into the coroutine's
    // frame. Captures would live in the lambda object, which is gone by the time the wait ends.
    start_task([](OfferCard* self, int64_t token) -> engine::Task {
        co_await engine::wait_seconds(SLIDE_SECONDS);
        if (token != self->slide_token_) co_return;
        self->sliding_ = false;
        // The flag is read again after the wait, so a card whose went_away was cleared meanwhile
        // stays visible.
        if (self->went_away) self->hide();
    }(this, slide_token_));
}

// Undoes both traces of a finished slide_out(), which leaves the card hidden and at 0.35 alpha.
void OfferCard::fall_in() {
    show();
    set_faded(false);
}

} // namespace game
