#pragma once

// What the battle benchmarks share: a user folder of their own, and the fullest battle the director
// allows (50 level-60 heroes in endless mode at speed index 5, whose Swarm waves are kept at the cap).

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "battle_cli.h"
#include "engine/core/dictionary.h"
#include "engine/core/log.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace bench_support {

// A user folder of its own, so the benchmark never touches the player's saves.
class ScratchUser {
public:
    ScratchUser() {
        // The game's messages would bury the benchmark's table.
        engine::set_print_to_stdout(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        setenv("ROWGUARD_USER_DIR", path_.c_str(), 1);
    }
    ~ScratchUser() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchUser(const ScratchUser&) = delete;
    ScratchUser& operator=(const ScratchUser&) = delete;

private:
    std::string path_;
};

inline game::BattleSession::Options full_battle_options() {
    game::BattleSession::Options o;
    o.seed = 9;
    o.speed_index = 5;
    o.mode = game::GameManager::ENDLESS;
    o.max_seconds = 6.0 * 3600.0;
    static const char* classes[] = {"knight", "warrior", "ranger",  "wizard",
                                    "cleric", "rogue",   "paladin", "druid"};
    for (int i = 0; i < game::BattleSession::MAX_PARTY; ++i)
        o.party.append(engine::Dictionary{{engine::StringName("hero_class"), classes[i % 8]},
                                          {engine::StringName("level"), 60}});
    return o;
}

// The full battle started and played until its map has begun; null when it would not start.
inline std::unique_ptr<game::BattleSession> start_full_battle() {
    auto session = std::make_unique<game::BattleSession>(full_battle_options());
    std::string error;
    if (!session->start(error)) return nullptr;
    // A player who has seen every lesson: no lesson slows the battle.
    for (const engine::Variant& lesson : session->game_manager()->progress().tutorial.keys())
        session->game_manager()->progress().tutorial.set(lesson, true);
    for (int i = 0; i < 60 * 60 && !session->director()->map_started; ++i)
        session->step_frame();
    return session;
}

// Fills the wave up to the cap with a Swarm.
inline void top_up_swarm(game::CharacterManager& director) {
    director.waves().set_wave_type(game::CharacterManager::Swarm);
    while (director.spawn_mob()) {
    }
}

} // namespace bench_support
