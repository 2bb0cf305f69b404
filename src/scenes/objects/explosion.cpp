/*
 * Plays a strip of five frames once and then frees the node. _ready draws the random size, speed
 * and angle, _process turns elapsed time into a frame number, and _draw shows that frame.
 */
#include "scenes/objects/explosion.h"

#include <algorithm>

#include "engine/core/rect2.h"
#include "engine/io/path.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/random/global_rng.h"
#include "resources/tree_servers.h"

namespace game {

void Explosion::_ready() {
    strip_ = load_texture(*this, engine::path::join(engine::path::RES_PREFIX, ART));
    const float grow = static_cast<float>(engine::global_rng().randf_range(0.9, 1.1));
    // Multiplies the present scale, so one set before the node became ready is kept.
    set_scale(get_scale() * grow);
    anim_speed_ = engine::global_rng().randf_range(0.8, 1.2);
    set_rotation_degrees(static_cast<float>(engine::global_rng().randf_range(0.0, 360.0)));
    if (AudioManagerInterface* audio = audio_.get()) audio->play_boss_sfx(EXPLOSION_SOUND);
    set_process(true);
    queue_redraw();
}

void Explosion::_process(double delta) {
    elapsed_ += delta * anim_speed_;
    if (elapsed_ >= DURATION) {
        set_process(false);
        queue_free();
        return;
    }
    // At elapsed_ 0.25 this is 0.25 / 0.5 * 5 = 2.5, so frame 2; min bounds the index at the last
    // frame.
    const int frame = std::min(FRAMES - 1, static_cast<int>(elapsed_ / DURATION * FRAMES));
    if (frame != frame_) {
        frame_ = frame;
        queue_redraw();
    }
}

void Explosion::_draw(engine::CanvasDrawer& drawer) {
    if (!strip_) return;
    const float size = static_cast<float>(FRAME_SIZE);
    // Centred on the origin, so the random turn and scale leave the blast in place.
    drawer.draw_texture_rect_region(strip_, engine::Rect2(-size / 2, -size / 2, size, size),
                                    engine::Rect2(size * static_cast<float>(frame_), 0.0f, size, size));
}

} // namespace game
