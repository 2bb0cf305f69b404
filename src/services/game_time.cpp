/*
 * Runs the wait as a coroutine that takes each frame's scaled time off the remaining seconds. The
 * game state is held weakly, since it may be freed between two frames.
 */
#include "services/game_time.h"

#include "engine/core/weak_ref.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_tree.h"
#include "services/game_manager.h"

namespace game {

engine::Task wait_game_seconds(GameManager* game, double seconds) {
    const engine::WeakRef<GameManager> state(game);
    double left = seconds;
    const engine::SceneTree* tree = co_await engine::current_tree();
    // A wait of zero or less ends without passing a frame.
    while (left > engine::TIME_EPSILON) {
        co_await engine::next_frame();
        if (tree == nullptr) co_return;
        const GameManager* gm = state.get();
        left -= tree->get_frame_time().engine * (gm != nullptr ? gm->game_speed_factor() : 1.0);
    }
}

} // namespace game
