/*
 * Shows notification cards in a stack on the left of the screen, the newest at the bottom. A new
 * card joins the end of items_, starts beyond the left edge and slides in while layout moves the
 * others up. A card that is dismissed, expires or exceeds the maximum leaves items_ at once, so
 * the rest close the gap while it slides out and is freed later. Tweens of listed cards are kept
 * in items_, those of leaving cards in moves_, so that a new move can stop the one before it.
 */
#include "scenes/managers/notification_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/render_server.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "resources/combat_log_buffer.h"
#include "resources/tree_servers.h"
#include "scenes/objects/notification_item.h"

namespace game {

NotificationManager::NotificationManager(std::string name) : engine::CanvasLayer(std::move(name)) {}

void NotificationManager::_enter_tree() {
    add_to_group(GROUP);
}

engine::Node* NotificationManager::show_notification(const engine::Ref<engine::Texture>& icon,
                                                     const std::string& title, const std::string& description,
                                                     int64_t sentiment, int64_t size, double timeout,
                                                     const engine::Ref<CombatLogBuffer>& combat_log) {
    if (!notification_scene) {
        engine::push_error("NotificationManager: notification_scene is not set.");
        return nullptr;
    }
    // A maximum of zero or less means no limit. Otherwise the oldest card makes room: with a
    // maximum of 3 and 3 cards shown, one goes and the new card is again the third.
    if (max_notifications > 0) {
        const std::vector<engine::Node*> items = get_items();
        if (static_cast<int64_t>(items.size()) >= max_notifications) remove_card(items.front());
    }
    std::unique_ptr<engine::Node> made = notification_scene();
    if (!made) {
        engine::push_error("NotificationManager: notification_scene is not set.");
        return nullptr;
    }
    engine::Node* card = add_child(std::move(made));
    auto* item = dynamic_cast<NotificationItem*>(card);
    if (item) {
        item->configure(icon, title, description, sentiment, size, timeout, combat_log);
        // The handlers hold the card weakly, and remove_card ignores null and cards no longer
        // listed, so a card that is dismissed and then also expires is removed once.
        engine::WeakRef<engine::Node> weak(card);
        item->dismissed.connect(this, [this, weak] { remove_card(weak.get()); });
        item->expired.connect(this, [this, weak] { remove_card(weak.get()); });
    }
    engine::WeakRef<NotificationItem> weak_item(item);
    // Listed before it is positioned, because slot_y searches items_ for the card. The stored
    // callback reports the arrival once the slide in ends; for a card that is not a
    // NotificationItem it does nothing.
    items_.push_back(Item{engine::WeakRef<engine::Node>(card), {}, [weak_item] {
                              if (NotificationItem* arrived = weak_item.get()) arrived->entered_screen();
                          }});
    set_card_position(
        card, engine::Vector2(static_cast<float>(offscreen_x(card)), static_cast<float>(slot_y(card))));
    layout(); // slides the new card in with the others' moves
    return card;
}

namespace {
// An achievement icon: from the tree's texture cache when it was loaded before, else from its file
// when there is one.
engine::Ref<engine::Texture> achievement_icon(const engine::Node& manager, const std::string& icon) {
    if (icon.empty()) return {};
    const std::string path = std::string(engine::path::RES_PREFIX) + icon;
    if (manager.is_inside_tree())
        if (const engine::TextureCache* textures = tree_textures(manager, path))
            if (engine::Ref<engine::ImageTexture> kept = textures->cached(path); kept.is_valid()) return kept;
    // A missing file gives an empty icon, and the notification is still shown.
    if (!engine::FileSystem::current().exists(engine::path::globalize(path))) return {};
    return load_texture(manager, path);
}
} // namespace

void NotificationManager::show_achievement_notification(const std::string& icon, const std::string& title,
                                                        const std::string& description, int64_t sentiment,
                                                        int64_t size, double timeout) {
    show_notification(achievement_icon(*this, icon), title, description, sentiment, size, timeout);
}

// Runs the same lookup ahead of time for its effect on the cache and drops the result.
void NotificationManager::preload_icon(const std::string& icon) {
    (void)achievement_icon(*this, icon);
}

std::vector<engine::Node*> NotificationManager::get_items() const {
    std::vector<engine::Node*> out;
    for (const Item& item : items_)
        if (engine::Node* card = item.card.get()) out.push_back(card);
    return out;
}

// The pointer leads into items_, so it must not be used after a card is added or removed.
NotificationManager::Item* NotificationManager::find(const engine::Node* card) {
    if (!card) return nullptr;
    for (Item& item : items_)
        if (item.card.get() == card) return &item;
    return nullptr;
}

double NotificationManager::screen_height() const {
    return static_cast<double>(engine::RenderServer::CANVAS_HEIGHT);
}

// A NotificationItem states its own height, and another control counts with its size but at least
// 1. Other nodes can carry the height as metadata, with a default when there is none.
double NotificationManager::stack_height(const engine::Node* card) {
    if (auto* item = dynamic_cast<const NotificationItem*>(card)) return item->get_stack_height();
    if (auto* control = dynamic_cast<const engine::Control*>(card))
        return std::max(1.0, static_cast<double>(control->get_size().y));
    const engine::Variant field = card->get_meta("stack_height");
    return field.is_nil() ? DEFAULT_STACK_HEIGHT : field.as_float();
}

double NotificationManager::stack_width(const engine::Node* card) {
    if (auto* item = dynamic_cast<const NotificationItem*>(card)) return item->get_stack_width();
    if (auto* control = dynamic_cast<const engine::Control*>(card))
        return std::max(1.0, static_cast<double>(control->get_size().x));
    const engine::Variant field = card->get_meta("stack_width");
    return field.is_nil() ? DEFAULT_STACK_WIDTH : field.as_float();
}

double NotificationManager::offscreen_x(const engine::Node* card) const {
    return -(stack_width(card) + offscreen_padding);
}

// Walks up from the newest card and returns the middle of the wanted card's slot. With a screen
// height of 1000, a bottom margin of 20, cards 100 high and a spacing of 10, the newest is at 930
// and the one before it at 820. Freed cards take no room.
double NotificationManager::slot_y(const engine::Node* card) const {
    double cursor = screen_height() - bottom_margin;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        engine::Node* other = it->card.get();
        if (!other) continue;
        const double height = stack_height(other);
        if (other == card) return cursor - height / 2.0;
        cursor -= height + spacing_y;
    }
    return cursor;
}

engine::Vector2 NotificationManager::get_card_position(const engine::Node* card) {
    if (auto* node = dynamic_cast<const engine::Node2D*>(card)) return node->get_position();
    if (auto* control = dynamic_cast<const engine::Control*>(card)) return control->get_position();
    return engine::Vector2();
}

void NotificationManager::set_card_position(engine::Node* card, engine::Vector2 position) {
    if (auto* node = dynamic_cast<engine::Node2D*>(card)) {
        node->set_position(position);
    } else if (auto* control = dynamic_cast<engine::Control*>(card)) {
        control->set_position(position);
    }
}

void NotificationManager::layout() {
    for (engine::Node* card : get_items())
        move_card(card, engine::Vector2(static_cast<float>(left_x), static_cast<float>(slot_y(card))),
                  slide_time);
}

// Starts a slide from wherever the card is now, replacing the one that is running. Outside the
// tree it does nothing.
void NotificationManager::move_card(engine::Node* card, engine::Vector2 to, double duration) {
    if (!card || !is_inside_tree()) return;
    engine::Ref<engine::Tween>* slot = nullptr;
    Item* item = find(card);
    if (item) {
        slot = &item->move;
    } else {
        // A card that is no longer listed keeps its tween in moves_. The slot pointer stays valid
        // to the end of the method because nothing is added to either list after this.
        for (auto& [weak, tween] : moves_)
            if (weak.get() == card) slot = &tween;
        if (!slot) {
            moves_.emplace_back(engine::WeakRef<engine::Node>(card), engine::Ref<engine::Tween>());
            slot = &moves_.back().second;
        }
    }
    // Two live tweens would both set the position of the card, so the old one is stopped first.
    if (*slot && (*slot)->is_valid()) (*slot)->kill();
    engine::Ref<engine::Tween> tween = create_tween();
    tween->set_trans(slide_trans)->set_ease(slide_ease);
    tween->tween_property<engine::Vector2>(
        card, [card](const engine::Vector2& p) { set_card_position(card, p); },
        [card] { return get_card_position(card); }, to, duration);
    // A card whose slide in is replaced by a layout move still arrives when the new move ends.
    if (item && item->arrival) {
        engine::WeakRef<engine::Node> weak(card);
        tween->tween_callback([this, weak] {
            Item* arrived = find(weak.get());
            if (!arrived || !arrived->arrival) return;
            // The callback is taken out and cleared before it runs. It thus runs once, and the
            // item is not touched afterwards, should the call change items_.
            std::function<void()> arrival = std::move(arrived->arrival);
            arrived->arrival = nullptr;
            arrival();
        });
    }
    *slot = tween;
}

void NotificationManager::remove_card(engine::Node* card) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [card](const Item& i) { return card && i.card.get() == card; });
    if (it == items_.end()) return;
    // The running tween is saved before the item is erased and handed to moves_, where move_card
    // finds and stops it. The arrival callback goes with the item, so a card removed during its
    // slide in does not report that it has entered.
    engine::Ref<engine::Tween> move = it->move;
    items_.erase(it);
    // Entries of cards already freed are dropped here, which keeps moves_ from growing with each
    // removal.
    moves_.erase(
        std::remove_if(moves_.begin(), moves_.end(), [](const auto& m) { return !m.first.is_valid(); }),
        moves_.end());
    moves_.emplace_back(engine::WeakRef<engine::Node>(card), move);
    if (auto* item = dynamic_cast<NotificationItem*>(card)) item->play_dismiss();
    // Keeping the current height makes the card leave sideways, even if it was still moving to
    // another slot.
    const engine::Vector2 here = get_card_position(card);
    move_card(card, engine::Vector2(static_cast<float>(offscreen_x(card)), here.y),
              SLIDE_OUT_SHARE * slide_time);
    if (is_inside_tree()) {
        engine::WeakRef<engine::Node> weak(card);
        // Freeing runs on a tween of its own, apart from the slide. The weak reference covers a
        // card that is freed earlier by other means.
        engine::Ref<engine::Tween> free_later = create_tween();
        free_later->tween_interval(FREE_SHARE * slide_time);
        free_later->tween_callback([weak] {
            if (engine::Node* gone = weak.get()) gone->queue_free();
        });
    }
    // The card is already out of items_, so this closes the gap without pulling it back in.
    layout();
}

} // namespace game
