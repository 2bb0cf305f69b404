/*
 * Plays a short strip animation once and then frees its node, with a detonation on the way when
 * the mode is BOMB. _ready loads the art and starts the clock; _process advances it by battle
 * time, detonates, and asks for a redraw when the frame changes. The mode decides the art, place
 * and length, so it must be set before the node is added.
 */
#include "scenes/objects/consumable_effect.h"

#include <algorithm>

#include "engine/core/rect2.h"
#include "engine/io/path.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/tree_servers.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

void ConsumableEffect::_ready() {
    const char* art = current_mode == BOMB ? BOMB_ART : POTION_ART;
    strip_ = load_texture(*this, engine::path::join(engine::path::RES_PREFIX, art));
    // The potion plays over the heroes, the bomb falls among the mobs.
    set_screen_position(current_mode == BOMB ? 1 : 0);
    elapsed_ = 0.0;
    playing_ = true;
    set_z_index(20);
    set_process(true);
    queue_redraw();
}

// An index outside 0 to 2 leaves the effect where it is.
void ConsumableEffect::set_screen_position(int64_t pos_index) {
    if (pos_index < 0 || pos_index > 2) return;
    set_global_position(screen_positions[static_cast<size_t>(pos_index)]);
}

void ConsumableEffect::set_battle(GameManager* game, AudioManagerInterface* sound) {
    game_manager = game;
    audio = sound;
}

void ConsumableEffect::bomb_emit() {
    if (audio != nullptr) audio->play_special_ability_sfx(BOMB_SOUND);
    if (game_manager != nullptr) game_manager->screen_shake(BOMB_SHAKE);
    bomb_detonated.emit();
}

void ConsumableEffect::_process(double delta) {
    if (!playing_) return;
    // The bomb goes off at the same moment of the battle at every game speed.
    if (game_manager != nullptr) delta *= game_manager->game_speed_factor();
    elapsed_ += delta;
    // With a length of 1.0 and a share of 0.5 this fires at 0.5 seconds; the epsilon absorbs
    // rounding in the summed deltas. It stands before the end check, so a long frame that jumps
    // past the end still detonates the bomb.
    if (current_mode == BOMB && !detonated_ &&
        elapsed_ >= BOMB_SEC * DETONATION_SHARE - engine::TIME_EPSILON) {
        detonated_ = true;
        bomb_emit();
    }
    if (elapsed_ >= duration()) {
        playing_ = false;
        set_process(false);
        queue_free();
        return;
    }
    // Halfway through, 0.5 * 6 gives frame 3; the minimum keeps the index on the strip.
    const int frame = std::min(FRAMES - 1, static_cast<int>(elapsed_ / duration() * FRAMES));
    if (frame != frame_) {
        frame_ = frame;
        queue_redraw();
    }
}

void ConsumableEffect::_draw(engine::CanvasDrawer& drawer) {
    if (!playing_ || !strip_) return;
    const float size = static_cast<float>(FRAME_SIZE);
    // The node's position is the middle of the picture's bottom edge.
    drawer.draw_texture_rect_region(strip_, engine::Rect2(-size / 2, -size, size, size),
                                    engine::Rect2(size * static_cast<float>(frame_), 0.0f, size, size));
}

} // namespace game
