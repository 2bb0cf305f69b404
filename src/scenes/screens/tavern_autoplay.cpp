// Autoplay's purchases: every tick of the auto-purchase clock it may buy one item and one hero, by the
// player's priority lists in idle mode and at random otherwise, and it takes a refresh when nothing
// suits and coins are plentiful.
#include <algorithm>
#include <cmath>

#include "engine/core/string_name.h"
#include "interfaces/item_manager_interface.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/stat_keys.h"
#include "resources/rng.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/tavern.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// Counts a stored bool and nothing else: a missing key, or a value of another type such as the
// number 1, gives the fallback. The purchase filters pass true and the two auto switches pass
// false, so with no settings stored the filters let everything through while nothing is bought.
bool setting_flag(const Dictionary& settings, std::string_view key, bool fallback) {
    const Variant v = settings.get(StringName(key));
    return v.is_bool() ? v.as_bool() : fallback;
}

// The list under the key (shared, not copied), or an empty one.
Array setting_list(const Dictionary& settings, std::string_view key) {
    // Callers must only read the result. Its storage is shared, so a write through it would reach
    // the settings, or this one EMPTY list that is handed out whenever the key has no list.
    static const Array EMPTY;
    const Variant* v = settings.getptr(StringName(key));
    const Array* list = v != nullptr ? v->get_if<Array>() : nullptr;
    return list != nullptr ? *list : EMPTY;
}

// Whether the list holds the name as text (a string or a name), compared in place.
bool in_list(const Array& list, std::string_view name) {
    for (int64_t i = 0; i < list.size(); ++i) {
        const Variant& v = list[i];
        if (const auto* s = v.get_if<std::string>(); s != nullptr && *s == name) return true;
        if (const auto* n = v.get_if<StringName>(); n != nullptr && n->str() == name) return true;
    }
    return false;
}

// The quantity limit of a name: its entry as a whole number, or fallback without one.
int64_t limit_of(const Dictionary& settings, std::string_view name, int64_t fallback) {
    static const StringName QUANTITY_LIMITS(keys::autoplay::QUANTITY_LIMITS);
    const Variant* limits = settings.getptr(QUANTITY_LIMITS);
    if (limits == nullptr || !limits->is_dictionary()) return fallback;
    const Variant* v = limits->get_if<Dictionary>()->find_text(name);
    if (v == nullptr) return fallback;
    if (v->is_int()) return v->as_int();
    // The cast drops the fraction, so 2.9 limits at 2 and 0.5 becomes 0, which both callers take
    // as no limit. NaN and infinity have no whole value and give the fallback.
    if (v->is_float() && std::isfinite(v->as_float())) return static_cast<int64_t>(v->as_float());
    return fallback;
}

// Null when there is nothing to pick from, and then no number is drawn from the SHOP stream. The
// upper bound is the last index: three candidates roll from 0 to 2.
template <class T> T* pick_random(RNG* rng, const std::vector<T*>& candidates) {
    if (candidates.empty() || rng == nullptr) return nullptr;
    const int64_t i = rng->randi_range(RNG::SHOP, 0, static_cast<int64_t>(candidates.size()) - 1);
    return candidates[static_cast<size_t>(i)];
}

} // namespace

// A type without its setting is allowed, but a type outside these four is refused, and so is
// everything without a game manager.
bool Tavern::is_type_filter_allowed(const std::string& char_type) const {
    const GameManager* g = gm();
    if (g == nullptr) return false;
    const Dictionary& s = g->setup().autoplay_settings;
    if (char_type == keys::STR) return setting_flag(s, keys::autoplay::BUY_STR_HEROES, true);
    if (char_type == keys::DEX) return setting_flag(s, keys::autoplay::BUY_DEX_HEROES, true);
    if (char_type == keys::DEF) return setting_flag(s, keys::autoplay::BUY_DEF_HEROES, true);
    if (char_type == keys::MAG) return setting_flag(s, keys::autoplay::BUY_MAG_HEROES, true);
    return false;
}

// One setting decides for each card. Ascended is tested first, so a card that is both ascended and
// evolved depends on the ascended setting alone.
bool Tavern::_hero_purchase_type_is_enabled(const PurchaseButton& card) const {
    const GameManager* g = gm();
    if (g == nullptr) return false;
    const Dictionary& s = g->setup().autoplay_settings;
    if (card.generate_ascended) return setting_flag(s, keys::autoplay::BUY_ASCENDED_HEROES, true);
    if (card.generate_evolved) return setting_flag(s, keys::autoplay::BUY_SYNERGY_HEROES, true);
    return setting_flag(s, keys::autoplay::BUY_NORMAL_HEROES, true);
}

// A missing, zero or negative limit means unlimited. Otherwise the count held must be below it:
// with a limit of 2, one held allows another purchase and two refuse it. Without a battle the
// count is 0, so a positive limit passes.
bool Tavern::_can_purchase_hero_quantity(const std::string& hero_name) const {
    const GameManager* g = gm();
    if (g == nullptr) return false;
    const int64_t limit = limit_of(g->setup().autoplay_settings, hero_name, 0);
    if (limit <= 0) return true;
    TavernBattleInterface* battle = const_cast<Tavern*>(this)->card_battle();
    const int64_t held = battle != nullptr ? battle->get_hero_class_count(hero_name) : 0;
    return held < limit;
}

PurchaseButton* Tavern::_get_priority_hero_button() {
    GameManager* g = gm();
    if (g == nullptr) return nullptr;
    std::vector<PurchaseButton*> candidates;
    for (PurchaseButton* card : buttons)
        if (!card->went_away && !card->hired && card->can_purchase()) candidates.push_back(card);
    // Outside idle mode the affordable cards are all equal: the priority list, the disabled list,
    // the quantity limits and the type filters are not consulted.
    if (!g->run().idle_mode) return pick_random(shop_rng(), candidates);
    const Dictionary& s = g->setup().autoplay_settings;
    const Array disabled = setting_list(s, keys::autoplay::IDLE_DISABLED_HEROES);
    // The outer loop runs over names and the inner one over cards, so the list's order wins over
    // the shop's. With priorities A, B and a shop showing B, A, the card for A is returned. In
    // idle mode a hero the list does not name is not bought.
    for (const Variant& entry : setting_list(s, keys::autoplay::HERO_PRIORITY)) {
        const std::string* text = entry.get_if<std::string>();
        if (text == nullptr) continue;
        const std::string& name = *text;
        if (in_list(disabled, name) || !_can_purchase_hero_quantity(name)) continue;
        for (PurchaseButton* card : candidates) {
            const bool named = std::find(card->hero_prio_names.begin(), card->hero_prio_names.end(), name) !=
                               card->hero_prio_names.end();
            // The filters are tested per card, not per name, so a refused card does not end the
            // search: a later card under the same name may still pass.
            if (named && _hero_purchase_type_is_enabled(*card) && is_type_filter_allowed(card->char_type))
                return card;
        }
    }
    return nullptr;
}

ItemPurchaseButton* Tavern::_get_priority_item_button() {
    GameManager* g = gm();
    if (g == nullptr) return nullptr;
    std::vector<ItemPurchaseButton*> candidates;
    for (ItemPurchaseButton* card : item_buttons)
        if (!card->went_away && !card->disabled && card->current_item_resource && card->can_purchase())
            candidates.push_back(card);
    if (!g->run().idle_mode) return pick_random(shop_rng(), candidates);
    const Dictionary& s = g->setup().autoplay_settings;
    const Array disabled = setting_list(s, keys::autoplay::IDLE_DISABLED_ITEMS);
    ItemManagerInterface* items = card_item_manager();
    for (const Variant& entry : setting_list(s, keys::autoplay::ITEM_PRIORITY)) {
        const std::string* text = entry.get_if<std::string>();
        if (text == nullptr) continue;
        const std::string& name = *text;
        if (in_list(disabled, name)) continue;
        for (ItemPurchaseButton* card : candidates) {
            if (card->current_item_resource->item_name != name) continue;
            // Without an entry the limit is 999999, while an entry of zero or less lifts it
            // entirely. An entry of 3 lets the card through with two held and skips it with three.
            const int64_t limit = limit_of(s, name, 999999);
            const int64_t held = items != nullptr ? items->get_item_count(name) : 0;
            if (limit <= 0 || held < limit) return card;
        }
    }
    return nullptr;
}

void Tavern::_on_auto_purchase_timer_timeout() {
    GameManager* g = gm();
    if (g == nullptr || !g->run().game_active) return;
    const Dictionary& s = g->setup().autoplay_settings;
    const bool heroes = setting_flag(s, keys::autoplay::AUTO_HERO, false),
               items = setting_flag(s, keys::autoplay::AUTO_ITEM, false);
    if (!heroes && !items) return;
    int64_t highest = 0;
    bool bought = false;
    if (items) {
        for (const ItemPurchaseButton* card : item_buttons)
            if (!card->went_away) highest = std::max(highest, card->price);
        // The item goes first. Hero candidates are gathered after this purchase, so their
        // can_purchase checks meet the coins it left.
        if (ItemPurchaseButton* card = _get_priority_item_button()) {
            const int64_t before = g->resources().coins;
            card->purchase();
            // Success is read from its effects. A free item would leave the coins unchanged, so
            // the disabled flag is the second sign; candidates are not disabled beforehand, so a
            // set flag came with the purchase.
            bought = g->resources().coins != before || card->disabled;
        }
    }
    if (heroes) {
        for (const PurchaseButton* card : buttons)
            if (!card->went_away && !card->hired) highest = std::max(highest, card->price);
        if (PurchaseButton* card = _get_priority_hero_button()) {
            card->purchase();
            bought = bought || card->hired;
        }
    }
    if (bought) return;
    const double coins = static_cast<double>(g->resources().coins);
    // The refresh must leave room for the dearest card of the enabled kinds. If the margin were 2
    // and the divisor 10, then 1000 coins and a highest price of 300 give (1000 - 600) / 10 = 40,
    // which refreshes at a cost of 39 but not of 40. At the hard cap the refresh is taken whatever
    // it costs.
    if ((coins - static_cast<double>(highest) * AUTO_REFRESH_COST_MARGIN) / AUTO_REFRESH_DIVISOR >
            static_cast<double>(reroll_cost) ||
        g->resources().coins >= GameManager::PURCHASE_HARD_CAP)
        _on_refresh_button_pressed();
}

} // namespace game
