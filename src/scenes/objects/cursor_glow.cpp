/*
 * Keeps one sprite at the mouse pointer, reading the size setting anew each frame, so that a
 * changed setting shows on the next one.
 */
#include "scenes/objects/cursor_glow.h"

#include "engine/nodes2d/sprite2d.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/baked_art.h"
#include "services/game_manager.h"

namespace game {

CursorGlow::CursorGlow(GameManager* game_manager)
    : engine::CanvasLayer("CursorGlowLayer"), game_manager_(game_manager) {
    set_layer(LAYER);
    set_process_mode(PROCESS_MODE_ALWAYS);
    glow_ = create_child<engine::Sprite2D>("CursorGlow");
    glow_->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, 0.6f));
    glow_->hide();
    set_process(true);
}

void CursorGlow::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    glow_->set_texture(baked_texture(*this, TEXTURE));
}

// Sizes above 2 are drawn like 2. Zero and negative sizes give 0.0, which _process takes as the
// sign to hide the glow.
float CursorGlow::scale_for(int64_t cursor_size) {
    if (cursor_size >= 2) return SIZE_2_SCALE;
    if (cursor_size == 1) return SIZE_1_SCALE;
    return 0.0f;
}

void CursorGlow::_process(double /*delta*/) {
    // Without a game manager the size counts as 0, so the glow stays hidden.
    const int64_t size =
        game_manager_ != nullptr
            ? game_manager_->settings()
                  .get(keys::setting::CURSOR_SIZE, keys::setting_start_value(keys::setting::CURSOR_SIZE))
                  .as_int()
            : 0;
    const float scale = scale_for(size);
    if (scale <= 0.0f) {
        glow_->hide();
        return;
    }
    glow_->set_scale(engine::Vector2(scale, scale));
    glow_->set_position(glow_->get_global_mouse_position() + engine::Vector2(OFFSET, OFFSET));
    glow_->show();
}

} // namespace game
