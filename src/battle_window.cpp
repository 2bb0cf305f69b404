#include "battle_window.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "battle_cli.h"
#include "engine/app/app.h"
#include "engine/app/command_line.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "run_profile.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {

namespace {

bool whole_number(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

int refuse(const std::string& message) {
    std::fprintf(stderr, "rowguard: %s\n", message.c_str());
    return BattleWindow::EXIT_BAD_INPUT;
}

} // namespace

int BattleWindow::run(const std::vector<std::string>& args, const engine::CommandLine& cl,
                      const TreeHook& on_tree) {
    int64_t map = 0;
    if (!whole_number(cl.battle, map) || !BattleScene::is_playable_map(map))
        return refuse("unknown map '" + cl.battle + "' for --battle (maps 1-5 and 7-11)");
    int64_t mode = GameManager::BATTLE;
    if (cl.mode == "endless")
        mode = GameManager::ENDLESS;
    else if (!cl.mode.empty() && cl.mode != "battle")
        return refuse("unknown mode '" + cl.mode + "' for --mode (battle or endless)");
    int64_t speed = 1;
    if (!cl.speed.empty() && (!whole_number(cl.speed, speed) || speed < 1 ||
                              speed >= static_cast<int64_t>(GameManager::GAME_SPEEDS.size())))
        return refuse("bad speed index '" + cl.speed + "' for --speed (1 to 5)");
    const int64_t steps =
        mode == GameManager::ENDLESS ? GameManager::ENDLESS_STEPS : GameManager::BATTLE_STEPS;
    int64_t step = 1;
    if (!cl.difficulty.empty() && (!whole_number(cl.difficulty, step) || step < 1 || step > steps))
        return refuse("bad difficulty step '" + cl.difficulty + "' for --difficulty (1 to " +
                      std::to_string(steps) + ")");
    // With --profile the battle plays on a copy of that profile in a folder of its own; without, on
    // the player's own profile.
    std::unique_ptr<RunProfile> profile_copy;
    if (!cl.profile.empty()) {
        profile_copy = std::make_unique<RunProfile>();
        std::string error;
        if (!profile_copy->use_copy_of(cl.profile, error)) return refuse(error);
    }

    engine::App app;
    app.set_seed_hook(&GameServices::seed);
    GameServices::Options options;
    app.set_store_hook([&](const std::string& backend) { options.store_backend = backend; });
    std::unique_ptr<GameServices> services;
    std::string party_error;
    app.set_tree_hook([&](engine::SceneTree& tree) {
        services = std::make_unique<GameServices>(tree, options);
        // The party is made once hero creation has its sources.
        engine::Array party;
        if (!cl.party.empty()) {
            if (!BattleSession::read_party_file(cl.party, party, party_error)) {
                tree.quit(EXIT_BAD_INPUT);
                return;
            }
        } else {
            party = BattleSession::default_party();
        }
        GameManager* gm = services->game_manager();
        gm->game_mode = static_cast<GameManager::GameMode>(mode);
        gm->current_map = map;
        gm->game_speed = speed;
        gm->party_array = party;
        gm->game_active = true;
        GameManager::BattleRun run;
        if (const engine::Ref<AdventureMap> record = DifficultyManager::map_record(map)) {
            run.base_difficulty = record->base_difficulty;
            run.map_special_type = record->associated_type;
        }
        run.difficulty_step = step;
        gm->begin_battle_run(run);
        if (on_tree) on_tree(tree, *services);
    });
    app.set_default_scene(BattleScene::PATH);
    const int code = app.main(args);
    if (!party_error.empty()) return refuse(party_error);
    return code;
}

} // namespace game
