/*
 * Runs a card that sells one item for coins or hands it over as a free pick. register_item or
 * load_from_dict sets the offer, refresh_offer fills both faces, the tooltip and the price from
 * it, and purchase() takes the coins and passes the item on through deliver(). The fields disabled
 * and went_away are what purchase() checks before it acts. The run's every_other_item flag is
 * shared between cards: it decides whether a coupon applies to a sale and flips with each paid
 * one, after which an event lets the cards redraw their coupon mark.
 */
#include "scenes/objects/item_purchase_button.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_name.h"
#include "engine/io/path.h"
#include "engine/random/global_rng.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/hud_interface.h"
#include "interfaces/item_manager_interface.h"
#include "interfaces/tavern_services_interface.h"
#include "resources/data_catalog.h"
#include "resources/item_catalog.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/item_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/offer_card_parts.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

const Color BOARD_INK(0.18f, 0.12f, 0.08f, 1.0f);

// Without a game manager no name counts as disabled, so nothing is filtered out.
bool name_disabled(const GameManager* g, const std::string& name) {
    return g != nullptr && g->setup().disabled_items.has(Variant(name));
}

// A skill value from a skill-tag dictionary, 0 when absent or not a number.
double skill_value(const Dictionary& tags, const char* key) {
    // Infinite and NaN values also give 0, which keeps them out of the price and out of the casts
    // to an integer.
    const Variant v = tags.get(StringName(key));
    return v.is_num() && std::isfinite(v.as_float()) ? v.as_float() : 0.0;
}

// A pick of the shop stream among the usable items; nothing without the streams.
Variant shop_pick(RNG* rng, const Array& usable) {
    return rng != nullptr ? rng->pick_random(RNG::SHOP, usable) : Variant();
}

} // namespace

ItemPurchaseButton::ItemPurchaseButton(engine::TranslationServer& translations, std::string name)
    : OfferCard(translations, std::move(name)) {
    build();
}

ItemPurchaseButton::~ItemPurchaseButton() = default;

// Runs once, from the constructor, so the other methods can use the parts without null checks. The
// order of the calls matters: a part made later lies over the earlier ones, and the ink loop at
// the end needs every label to exist.
void ItemPurchaseButton::build() {
    board_texture = add_board("BoardTexture");
    add_body();

    preview_box = OfferCardParts::box(this, "PreviewBox", Vector2(0, FACE_TOP), Vector2(WIDTH, FACE_HEIGHT));
    // The coupon's glow lies behind the picture and its mark.
    auto* twice = preview_box->add_child(
        std::make_unique<engine::ColorRect>("GetTwice", Color(1.0f, 0.9f, 0.3f, 0.35f)));
    twice->set_position(Vector2(0, PICTURE_TOP - 4.0f));
    twice->set_size(Vector2(40, 40));
    // The glow is decoration, so it ignores the mouse and leaves hovering and clicks to the
    // controls around it.
    twice->set_mouse_filter(MOUSE_FILTER_IGNORE);
    twice->hide();
    get_twice = twice;
    // The picture in the top corner with the name beside it; the effect fills the face under them.
    name_label = OfferCardParts::label(texts(), preview_box, "NameLabel", Vector2(NAME_LEFT, 2),
                                       Vector2(WIDTH - NAME_LEFT - 4, FACE_TEXT_TOP - 4));
    name_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    auto* picture = preview_box->add_child(std::make_unique<engine::TextureRect>("ItemPicture"));
    picture->set_position(Vector2(4, PICTURE_TOP));
    picture->set_size(Vector2(32, 32));
    picture->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    picture->set_mouse_filter(MOUSE_FILTER_IGNORE);
    item_picture = picture;
    consumable_label = OfferCardParts::label(texts(), preview_box, "ConsumableLabel", Vector2(NAME_LEFT, 26),
                                             Vector2(WIDTH - NAME_LEFT - 4, 10));
    preview_description_label =
        OfferCardParts::label(texts(), preview_box, "PreviewDescriptionLabel", Vector2(4, FACE_TEXT_TOP),
                              Vector2(WIDTH - 8, FACE_TEXT_HEIGHT));
    preview_description_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    preview_description_label->add_theme_font_size_override("font_size", FACE_TEXT_SIZE);
    consumable_label->set_key("CONSUMABLE");
    consumable_label->hide();
    // The coupon's mark at the foot of the picture, clear of the effect under it.
    coupon_label = OfferCardParts::label(texts(), preview_box, "CouponLabel",
                                         Vector2(4, FACE_TEXT_TOP - 10.0f), Vector2(18, 10));
    coupon_label->hide();

    stats_box = OfferCardParts::box(this, "StatsBox", Vector2(0, FACE_TOP), Vector2(WIDTH, FACE_HEIGHT));
    item_stats_name_label = OfferCardParts::label(texts(), stats_box, "ItemStatsNameLabel", Vector2(4, 2),
                                                  Vector2(WIDTH - 8, STATS_NAME_HEIGHT));
    item_stats_name_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    item_description_label =
        OfferCardParts::label(texts(), stats_box, "ItemDescriptionLabel", Vector2(4, STATS_NAME_HEIGHT + 4),
                              Vector2(WIDTH - 8, FACE_HEIGHT - STATS_NAME_HEIGHT - 4));
    item_description_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    stats_box->hide();
    show_glossary_spacer =
        OfferCardParts::box(this, "ShowGlossarySpacer", Vector2(WIDTH - 16, 4), Vector2(12, 12));
    show_glossary_spacer->hide();

    // This has to come before the next line, which moves price_box, and before the ink loop, which
    // colours price_label.
    add_price_box();
    price_box->set_position(Vector2(4, PRICE_TOP));
    block_box = add_cover("BlockBox", 0.45f, HEIGHT - 24, MOUSE_FILTER_STOP);
    OfferCardParts::label(texts(), block_box, "PurchasedLabel", Vector2(4, PRICE_TOP), Vector2(WIDTH - 8, 14))
        ->set_key("ITEM_BOUGHT");
    // Both covers stop the mouse, so a click on a covered part does not reach what lies under it.
    // This one is shown after a free pick, block_box after a paid purchase.
    button_disable_box = add_cover("ButtonDisableBox", 0.5f, HEIGHT, MOUSE_FILTER_STOP);

    actual_purchase_button = add_action_button("ActualPurchaseButton", "Buy");
    actual_purchase_button->pressed.connect(this, [this] { purchase(); });
    // The board is pale: its writing is in dark ink.
    for (LocalizedLabel* l : {name_label, consumable_label, coupon_label, item_stats_name_label,
                              item_description_label, preview_description_label, price_label})
        l->add_theme_color_override("font_color", BOARD_INK);
}

// Null when the card has no tavern node or the node has no item manager; callers then fall back on
// the adventure's item list.
ItemManagerInterface* ItemPurchaseButton::item_manager() const {
    return tavern_node != nullptr ? tavern_node->card_item_manager() : nullptr;
}

// free_item is read here, so it has to be set before the card first enters the tree. A free card
// starts hidden and appears when register_item gives it an offer.
void ItemPurchaseButton::_first_enter_tree() {
    if (GameManager* g = gm()) {
        g->event_occured.connect(this, [this](const std::string& name, double amount, double total) {
            event_occured(name, amount, total);
        });
    }
    if (free_item) {
        actual_purchase_button->set_key("Select");
        hide();
    }
}

// ---- the rules --------------------------------------------------------------------------------

int64_t ItemPurchaseButton::apply_coin_soft_cap(double value) {
    // The cast drops the fraction, so a capped value of 12.9 becomes 12 coins.
    return static_cast<int64_t>(
        OfferCardParts::soft_cap(value, static_cast<double>(GameManager::PURCHASE_SOFT_CAP),
                                 static_cast<double>(GameManager::ITEM_PURCHASE_HARD_CAP), PRICE_SOFTNESS));
}

int64_t ItemPurchaseButton::price_of(int64_t base_price, double party_level, int64_t items_held,
                                     double discount) {
    // A level below 1 counts as 1 and a negative number of held items as 0, so neither can push
    // the price under the starting one.
    const double level = std::max(1.0, party_level);
    double mult = 1.0 + static_cast<double>(std::max<int64_t>(0, items_held)) * PRICE_PER_ITEM;
    const double base = static_cast<double>(base_price);
    // The level part counts at least one step: levels 1 to 6 all add one, level 8 adds three. Each
    // step is base times PRICE_PER_LEVEL, and each held item then raises the multiplier by
    // PRICE_PER_ITEM.
    const double raw = base + std::max(1.0, level - 5.0) * (base * PRICE_PER_LEVEL);
    // A discount of 90 % or more would give items away: it is held at 90 %.
    if (discount != 0.0) mult *= 1.0 - std::clamp(discount, 0.0, 90.0) * 0.01;
    return apply_coin_soft_cap(raw * mult);
}

// Collects what price_of needs from the first source that has it. Held items come from the item
// manager, else from the adventure, else the count is 0; the party level is 1 without a game
// manager.
void ItemPurchaseButton::work_out_price() {
    const GameManager* g = gm();
    const double level = g != nullptr ? g->get_party_average_level() : 1.0;
    int64_t held = 0;
    if (ItemManagerInterface* items = item_manager())
        held = items->held_item_count();
    else if (TavernAdventureInterface* adv = tavern_node ? tavern_node->card_adventure() : nullptr)
        held = static_cast<int64_t>(adv->item_array().size());
    double discount = 0.0;
    // The progress tags win over the adventure's skills, and the two discounts are never added
    // together.
    if (g != nullptr && g->progress().active_skill_tags.has(StringName("key_bargain_bins"))) {
        discount = skill_value(g->progress().active_skill_tags, "key_bargain_bins");
    } else if (TavernAdventureInterface* adv = tavern_node ? tavern_node->card_adventure() : nullptr) {
        const Dictionary skills = adv->adventure_skills();
        if (skills.has(StringName("key_bargain_bins"))) discount = skill_value(skills, "key_bargain_bins");
    }
    // Without an item the old price stands and is only written out again.
    price =
        current_item_resource ? price_of(current_item_resource->base_price, level, held, discount) : price;
    price_label->set_key(
        DataCatalog::num_to_string(static_cast<double>(price), GameManager::number_style_of(gm()), 2));
}

void ItemPurchaseButton::update_coupon() {
    const GameManager* g = gm();
    const bool active = g != nullptr && g->progress().active_skill_tags.has(StringName("key_shop_coupon"));
    if (!active || !current_item_resource) return;
    const int64_t n = static_cast<int64_t>(skill_value(g->progress().active_skill_tags, "key_shop_coupon"));
    if (g->run().every_other_item && !current_item_resource->buy_once && !current_item_resource->consumable) {
        // n is the number of extra copies, so a coupon value of 1 shows "x2". The same conditions
        // guard the extra copies in deliver(), so the mark and the delivery agree.
        coupon_label->set_key("x" + std::to_string(n + 1));
        coupon_label->show();
        get_twice->show();
    } else {
        coupon_label->hide();
        get_twice->hide();
    }
}

// Listens for a sale on any card, because each one flips the flag that decides whether the coupon
// applies to the next. Free cards carry no coupon mark and are left out.
void ItemPurchaseButton::event_occured(const std::string& event_name, double, double) {
    if (event_name != "item_purchased" || !current_item_resource || free_item) return;
    update_coupon();
}

// ---- new items --------------------------------------------------------------------------------

void ItemPurchaseButton::register_item(const engine::Ref<ItemResource>& item_resource) {
    current_item_resource = item_resource;
    // A card that has left takes its new offer while hidden, so that it is ready when come_in
    // shows it again.
    if (went_away) {
        stop_sliding();
        refresh_offer();
        hide();
        return;
    }
    show();
    show_glossary_spacer->set_visible(
        item_resource && item_resource->item_spell && gm() != nullptr &&
        gm()->progress().glossary_unlocks.has(Variant(item_resource->item_name)));
    show_next_offer(0.0, 0.0);
}

// Redraws the whole card from current_item_resource and starts by putting it back into the unsold
// state. When no item is set it draws one from the fallback items, and when that fails too the
// card ends up hidden and disabled.
void ItemPurchaseButton::refresh_offer() {
    GameManager* g = gm();
    if (board_item) {
        board_texture->set_texture(baked_texture(textures(), "res://assets/tavern/item_board.png"));
        // The tilt uses the global generator, so it takes nothing from the shop stream.
        tilt(engine::global_rng().randf_range(-2.0, 2.0));
        price_box->show();
    }
    hide_stats();
    // Enabled first, so that each early return below only has to disable the card again.
    set_card_disabled(false);
    block_box->hide();
    if (!current_item_resource) {
        Array usable;
        for (const engine::Ref<ItemResource>& f : fallback_items)
            if (f && !name_disabled(g, f->item_name)) usable.push_back(Variant(f));
        if (usable.is_empty()) {
            hide();
            set_card_disabled(true);
            return;
        }
        const Variant pick = shop_pick(shop_rng(), usable);
        current_item_resource = pick.as_ref<ItemResource>();
        // Without the shop's generator the pick is empty, so this can happen even though usable
        // items exist.
        if (!current_item_resource) {
            hide();
            set_card_disabled(true);
            return;
        }
    }
    const ItemResource& item = *current_item_resource;
    name_label->set_key(item.item_name);
    item_stats_name_label->set_key(item.item_name);
    ItemIcon::show_description(*item_description_label, item);
    // A consumable's note stands under its name beside the picture; the effect keeps the whole face.
    const Vector2 name_size(WIDTH - NAME_LEFT - 4, item.consumable ? 24.0f : FACE_TEXT_TOP - 4);
    // Sizing a label measures its text: the name keeps its box when that does not change.
    if (name_label->get_size() != name_size || name_label->get_custom_minimum_size() != name_size) {
        name_label->set_size(name_size);
        name_label->set_custom_minimum_size(name_label->get_size());
    }
    ItemIcon::show_description(*preview_description_label, item);
    item_picture->set_texture(picture_of(textures(), item));
    consumable_label->set_visible(item.consumable);
    // Hovering the card tells the item whole: its name, a rule and its effect.
    tip_.assign(item_stats_name_label->get_text());
    tip_ += "\n-----\n";
    tip_ += item_description_label->get_text();
    purchase_button->set_tooltip_text(tip_);
    item_picture->set_tooltip_text(tip_);
    work_out_price();
    if (!free_item) update_coupon();
}

engine::Ref<engine::Texture> ItemPurchaseButton::picture_of(engine::TextureCache* textures,
                                                            const ItemResource& item) {
    // Being thread_local, the buffer is never shared between threads.
    thread_local std::string path; // kept room: the cards are filled one after another
    engine::path::join_into(path, engine::path::RES_PREFIX, item.item_texture);
    return baked_texture(textures, path);
}

// ---- the stats view ---------------------------------------------------------------------------

void ItemPurchaseButton::hide_stats() {
    // Does nothing when the preview side is already forward, so it can be called freely.
    if (showing_stats) set_stats_side(false);
}

void ItemPurchaseButton::show_stats() {
    set_stats_side(true);
    // Each opening takes a new token, and the timer remembers the one it started with. If the
    // stats are opened with token 5, closed by hand and opened again with 6, the first timer
    // wakes, finds 6 and leaves the second view open for its full time.
    start_task(close_stats_later(++stats_token_));
}

engine::Task ItemPurchaseButton::close_stats_later(int64_t token) {
    co_await engine::wait_seconds(STATS_SECONDS);
    if (token == stats_token_) hide_stats();
}

void ItemPurchaseButton::_on_purchase_button_pressed() {
    if (showing_stats)
        hide_stats();
    else
        show_stats();
}

// Keeps the flag and both buttons in step: purchase() checks the flag, the buttons only stop the
// presses.
void ItemPurchaseButton::set_card_disabled(bool value) {
    disabled = value;
    purchase_button->set_disabled(value);
    actual_purchase_button->set_disabled(value);
}

void ItemPurchaseButton::set_disabled() {
    // The card can no longer be taken: its Select (or buy) button too.
    set_card_disabled(true);
}

bool ItemPurchaseButton::purchased_visible() const {
    return block_box->is_visible();
}

// ---- buying -----------------------------------------------------------------------------------

bool ItemPurchaseButton::can_purchase() const {
    // Looks only at the card being there and the coins being enough; purchase() checks the item
    // and the disabled flag for itself.
    const GameManager* g = gm();
    return g != nullptr && !went_away && g->check_resource("coins", price);
}

// Expects a game manager and an item, both of which purchase() has checked. There are three ways
// out: a consumable fills its slot, the item manager takes the item, or the adventure's list gets
// the name once per copy.
void ItemPurchaseButton::deliver(bool with_coupon) {
    GameManager* g = gm();
    const engine::Ref<ItemResource> item = current_item_resource;
    if (item->consumable) {
        const int64_t slot = ItemCatalog::consumable_slot(*item);
        g->unlock_glossary(item->item_name);
        // The cast relies on purchase() having turned away consumables with a negative slot.
        g->run().owned_consumables[static_cast<size_t>(slot)] = true;
        if (!free_item)
            if (HudInterface* hud = g->hud.get()) hud->update_consumable(slot, true);
        return;
    }
    if (ItemManagerInterface* items = item_manager()) {
        RecordLoader* records = GameManager::records_of(g, "the item card's purchase");
        const std::string path = records != nullptr ? ItemCatalog::path_of(*records, *item) : std::string();
        // The owned items apply the coupon to a paid purchase themselves; a free pick is one copy.
        if (with_coupon)
            items->add_purchased_item(path);
        else
            items->add_item(path);
        if (!is_on_screen()) items->add_icons();
        return;
    }
    // A coupon value of 2 gives three copies: the bought one and two more. A negative value is
    // held at 0, so at least one copy is always added.
    int64_t copies = 1;
    if (with_coupon && g->progress().active_skill_tags.has(StringName("key_shop_coupon")) &&
        !item->buy_once && g->run().every_other_item)
        copies += std::max<int64_t>(
            0, static_cast<int64_t>(skill_value(g->progress().active_skill_tags, "key_shop_coupon")));
    if (TavernAdventureInterface* adv = tavern_node ? tavern_node->card_adventure() : nullptr) {
        for (int64_t i = 0; i < copies; ++i)
            adv->append_item(item->item_name);
    }
}

void ItemPurchaseButton::purchase() {
    GameManager* g = gm();
    // The flag is tested here as well as on the button, so a call that does not come from a press
    // is refused too.
    if (g == nullptr || !current_item_resource || disabled || went_away) return;
    // A consumable without a slot of its own could not be delivered: it is not sold at all.
    if (current_item_resource->consumable && ItemCatalog::consumable_slot(*current_item_resource) < 0) return;
    const engine::Ref<ItemResource> item = current_item_resource;
    if (free_item) {
        if (AudioManagerInterface* sounds = audio()) sounds->play_shop_sfx(0);
        hide_stats();
        // Disabled before the signal goes out, so a listener that calls back into purchase()
        // cannot take the item twice.
        set_card_disabled(true);
        button_disable_box->show();
        item_picked.emit();
        if (item->buy_once && tavern_node != nullptr) tavern_node->remove_item(item);
        deliver(false);
        return;
    }
    // The payment comes before any change to the card: when it fails, the card stays as it was and
    // nothing is delivered.
    if (!g->spend_resource("coins", price)) return;
    record_sale(*g, "items_purchased");
    price_box->hide();
    hide_stats();
    set_card_disabled(true);
    block_box->show();
    purchased.emit();
    if (item->buy_once && tavern_node != nullptr) tavern_node->remove_item(item);
    deliver(true);
    // The flip comes after deliver(), which must still see the value this sale was offered under,
    // and before the report, so that a card refreshing its mark on the event reads the new one.
    g->run().every_other_item = !g->run().every_other_item;
    g->event_report("item_purchased", 1.0, false);
}

// ---- leaving and coming back ------------------------------------------------------------------

void ItemPurchaseButton::go_away() {
    // The flag and the buy button go off before the slide starts, so the item cannot be bought
    // while the card is moving away.
    disabled = true;
    actual_purchase_button->set_disabled(true);
    slide_out();
}

void ItemPurchaseButton::come_in() {
    went_away = false;
    stop_sliding();
    // A bought card stays disabled when it returns; any other is enabled only if it has an item.
    if (!purchased_visible()) set_card_disabled(!current_item_resource);
    set_faded(false);
    show();
}

// ---- save record ------------------------------------------------------------------------------

Dictionary ItemPurchaseButton::to_dict() const {
    Dictionary d;
    d.set("item_name", current_item_resource ? current_item_resource->item_name : std::string());
    d.set("price", price);
    d.set("showing_stats", showing_stats);
    d.set("went_away", went_away);
    d.set("disabled", disabled);
    d.set("free_item", free_item);
    d.set("board_item", board_item);
    d.set("purchased_visible", purchased_visible());
    return d;
}

void ItemPurchaseButton::load_from_dict(const Dictionary& data,
                                        const std::vector<engine::Ref<ItemResource>>& base,
                                        const std::vector<engine::Ref<ItemResource>>& extra) {
    // A short name for reading one saved flag.
    const auto flag = [&](const char* key) { return saved_flag(data, key); };
    const Variant saved_price = data.get("price");
    // A saved price is held between 0 and the hard cap, and one that is not an integer becomes 1.
    // When the card ends up with an item, refresh_offer works the price out afresh.
    price = saved_price.is_int()
                ? std::clamp<int64_t>(saved_price.as_int(), 0, GameManager::ITEM_PURCHASE_HARD_CAP)
                : 1;
    showing_stats = flag("showing_stats");
    went_away = flag("went_away");
    const bool was_disabled = flag("disabled");
    free_item = flag("free_item");
    board_item = flag("board_item");
    const GameManager* g = gm();
    const Variant name_value = data.get("item_name");
    const std::string name = name_value.is_string() ? name_value.as_string() : std::string();
    current_item_resource = engine::Ref<ItemResource>();
    // The item is found again by name, in base first and then in extra, and the first match wins.
    // A name that has been disabled since is not looked up, and a replacement is drawn below.
    if (!name.empty() && !name_disabled(g, name)) {
        for (const auto* list : {&base, &extra}) {
            for (const engine::Ref<ItemResource>& it : *list)
                if (it && it->item_name == name) {
                    current_item_resource = it;
                    break;
                }
            if (current_item_resource) break;
        }
    }
    // The replacement comes from both lists together, so an item that stands in both has two
    // chances. With nothing usable the card stays empty for now, and refresh_offer tries the
    // fallback items.
    if (!current_item_resource) {
        Array usable;
        for (const auto* list : {&base, &extra})
            for (const engine::Ref<ItemResource>& it : *list)
                if (it && !name_disabled(g, it->item_name)) usable.push_back(Variant(it));
        if (!usable.is_empty()) {
            const Variant pick = shop_pick(shop_rng(), usable);
            current_item_resource = pick.as_ref<ItemResource>();
        }
    }
    stop_sliding();
    set_faded(false);
    // hide_stats acts only while this flag is true, so setting it makes refresh_offer turn the
    // card to its preview side whatever it showed before.
    showing_stats = true;
    refresh_offer();
    // By now refresh_offer has enabled a card with an item and disabled one without, so an empty
    // card stays hidden.
    set_visible(!went_away && (current_item_resource || !disabled));
    // The sold and disabled states go in last, because refresh_offer clears both: set any earlier,
    // a bought card would come back for sale.
    if (flag("purchased_visible")) {
        block_box->show();
        price_box->hide();
        set_card_disabled(true);
    } else {
        block_box->hide();
        set_card_disabled(was_disabled || !current_item_resource);
    }
}

} // namespace game
