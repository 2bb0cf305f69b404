#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/margin_container.h"

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

// One line of a daily leaderboard: rank, player name and the wave reached, with a background on
// every other line. Shared by the leaderboard screen and the statistics screen.
class LeaderboardLine : public engine::MarginContainer {
public:
    explicit LeaderboardLine(std::string name = "LeaderboardLine");
    const char* get_class_name() const override { return "LeaderboardLine"; }

    // The line's scene: "EveryOtherBG", "PlayerRank", "WaveNumber" and "PlayerName".
    static std::unique_ptr<LeaderboardLine> create(engine::TranslationServer& translations);

    int64_t player_rank = 99;
    std::string player_name;
    int64_t wave_reached = 1;
    bool every_other_line = false;

    // Shows the fields (only inside the scene tree).
    void setup();

protected:
    void _enter_tree() override;
};

} // namespace game
