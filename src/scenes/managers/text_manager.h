#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/node_pool.h"
#include "interfaces/floating_text_interface.h"

namespace game {

class FloatingText;
class GameManager;

// The battle's pool of floating texts (group "text_manager"). A text is shown or dropped by the
// player's display settings and by the number of labels on screen; the label idle longest is reused
// first, and new ones are made only while the pool is empty.
class TextManager : public engine::Node2D, public FloatingTextInterface {
public:
    static constexpr int64_t DAMAGE_LABEL_CAP = 50;
    static constexpr int64_t BUSY_LABEL_CAP = 100;
    static constexpr std::string_view LEVEL_UP_TEXT = "Level Up!";

    explicit TextManager(std::string name = "TextManager");
    const char* get_class_name() const override { return "TextManager"; }

    int64_t active_labels = 0;
    // Settings come from here; found in the tree when not set.
    GameManager* game_manager = nullptr;

    void spawn_text(std::string_view target_text, int64_t text_type, engine::Vector2 text_location,
                    double speed_scale = 1.0) override;
    void text_finished(FloatingText* label);

    size_t pool_size() const { return labels_.made_count(); }
    size_t idle_count() const { return labels_.waiting_count(); }

private:
    // The label idle longest is the next one used.
    engine::NodePool<FloatingText> labels_;
};

} // namespace game
