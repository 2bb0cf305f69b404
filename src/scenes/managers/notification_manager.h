#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/render/texture.h"
#include "engine/scene/tween.h"
#include "interfaces/notification_interface.h"
#include "interfaces/scene_groups.h"

namespace game {

class CombatLogBuffer;

// The stack of toast cards of the battle screen (scene group "notification_manager"): cards slide in
// from the left, stack upward from the bottom, and slide out when they expire, are dismissed or are
// pushed out by the limit.
class NotificationManager : public engine::CanvasLayer, public NotificationInterface {
public:
    enum NotificationSize : int64_t { SMALL = 0, LARGE = 1 };
    static constexpr const char* GROUP = groups::NOTIFICATION_MANAGER;
    static constexpr double DEFAULT_TIMEOUT = 3.0;
    static constexpr double DEFAULT_STACK_HEIGHT = 48.0;
    static constexpr double DEFAULT_STACK_WIDTH = 320.0;
    static constexpr double SLIDE_OUT_SHARE = 0.8;
    static constexpr double FREE_SHARE = 0.85;

    using CardFactory = std::function<std::unique_ptr<engine::Node>()>;

    explicit NotificationManager(std::string name = "NotificationManager");
    const char* get_class_name() const override { return "NotificationManager"; }

    // --- Settings ----------------------------------------------------------------------------------
    CardFactory notification_scene;
    double bottom_margin = 16.0;
    double left_x = 0.0;
    double spacing_y = 6.0;
    double offscreen_padding = 128.0;
    double slide_time = 0.3;
    engine::EaseType slide_ease = engine::Tween::EASE_OUT;
    engine::TransitionType slide_trans = engine::Tween::TRANS_CUBIC;
    int64_t max_notifications = 0;

    engine::Node*
    show_notification(const engine::Ref<engine::Texture>& icon, const std::string& title,
                      const std::string& description, int64_t sentiment, int64_t size,
                      double timeout = DEFAULT_TIMEOUT,
                      const engine::Ref<CombatLogBuffer>& combat_log = engine::Ref<CombatLogBuffer>());

    // The achievement tracker's toast: the icon is an image path under the data folder ("" or a file
    // that is not there: no icon).
    void show_achievement_notification(const std::string& icon, const std::string& title,
                                       const std::string& description, int64_t sentiment, int64_t size,
                                       double timeout) override;
    // Puts the icon in the tree's texture cache (nothing for "" or a file that is not there).
    void preload_icon(const std::string& icon) override;

    // Takes a card off the stack (ignored for a card that is gone or not on it).
    void remove_card(engine::Node* card);

    // The cards on screen, oldest first.
    std::vector<engine::Node*> get_items() const;
    // Where a card sits in the stack now (centre y).
    double slot_y(const engine::Node* card) const;
    double offscreen_x(const engine::Node* card) const;

protected:
    void _enter_tree() override;

private:
    struct Item {
        engine::WeakRef<engine::Node> card;
        engine::Ref<engine::Tween> move;
        std::function<void()> arrival; // waits for the end of the card's slide in
    };

    void layout();
    void move_card(engine::Node* card, engine::Vector2 to, double duration);
    Item* find(const engine::Node* card);
    double screen_height() const;
    static double stack_height(const engine::Node* card);
    static double stack_width(const engine::Node* card);
    static engine::Vector2 get_card_position(const engine::Node* card);
    static void set_card_position(engine::Node* card, engine::Vector2 position);

    std::vector<Item> items_;
    std::vector<std::pair<engine::WeakRef<engine::Node>, engine::Ref<engine::Tween>>> moves_;
};

} // namespace game
