#pragma once

// What the drawn-battle benchmarks share: the fullest battle (full_battle.h) in a user folder of its
// own, drawn by the off-screen renderer.

#include <stdlib.h>

#include <cstdint>
#include <memory>

#include "battle_cli.h"
#include "bench/support/full_battle.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "scenes/managers/character_manager.h"

namespace bench_support {

class DrawnFullBattle {
public:
    DrawnFullBattle() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        renderer_ok_ = server_.init(engine::RenderOptions::offscreen_canvas()) == engine::OK;
        session_ = start_full_battle();
    }
    DrawnFullBattle(const DrawnFullBattle&) = delete;
    DrawnFullBattle& operator=(const DrawnFullBattle&) = delete;

    // Whether the battle started (its map may not have begun).
    bool started() const { return session_ != nullptr; }
    // Whether the battle and the renderer started and the battle's map has begun.
    bool ok() const { return renderer_ok_ && started() && session_->director()->map_started; }
    game::BattleSession& session() { return *session_; }
    // The fighters on the field: heroes, summons and mobs.
    int64_t units() const {
        const game::CharacterManager* d = session_->director();
        return static_cast<int64_t>(d->heroes().size() + d->summons().size() + d->mobs().size());
    }
    // One frame of the battle's tree, drawn off screen.
    void draw() {
        server_.begin_frame();
        renderer_.render(session_->tree(), server_);
        server_.end_frame();
    }
    engine::RenderServer& server() { return server_; }

private:
    ScratchUser user_;
    engine::RenderServer server_;
    engine::CanvasRenderer renderer_;
    bool renderer_ok_ = false;
    std::unique_ptr<game::BattleSession> session_;
};

} // namespace bench_support
