#pragma once

#include <cstdint>

#include "engine/nodes2d/canvas_layer.h"

namespace engine {
class Sprite2D;
}

namespace game {

class GameManager;

// The battle's pointer glow: while the setting "cursor_size" is above 0, a soft glow follows the
// pointer, 2 pixels below and to the right of it, at 2.5 times its size for size 1 and 3 times for
// size 2. At size 0 it hides. It lies above the battlefield and below the HUD, and follows the pointer
// while the game is paused too.
class CursorGlow : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 9;
    static constexpr const char* TEXTURE = "res://assets/sprites/ui/hud/cursor_glow.png";
    static constexpr float OFFSET = 2.0f;
    static constexpr float SIZE_1_SCALE = 2.5f;
    static constexpr float SIZE_2_SCALE = 3.0f;

    // game_manager: where "cursor_size" is read (not owned; may outlive the glow).
    explicit CursorGlow(GameManager* game_manager);
    const char* get_class_name() const override { return "CursorGlow"; }

    engine::Sprite2D* glow() const { return glow_; }
    // The scale of the glow for a pointer size; 0 for none.
    static float scale_for(int64_t cursor_size);

protected:
    // The glow's art comes from the tree's texture cache.
    void _enter_tree() override;
    void _process(double delta) override;

private:
    GameManager* game_manager_;
    engine::Sprite2D* glow_ = nullptr;
};

} // namespace game
