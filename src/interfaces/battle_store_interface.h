#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace game {

// What a battle asks of the store client: statistics, pushing them to the store, and the daily run's
// score. The composition root hands the battle the game's store client; NullBattleStore, used when
// none is given, keeps what it was asked.
class BattleStoreInterface {
public:
    virtual ~BattleStoreInterface() = default;
    // Changes a statistic: adds the value with aggregation, replaces it without.
    virtual void set_statistic(std::string_view stat, const engine::Variant& value, bool aggregate) = 0;
    // Pushes pending statistics to the store.
    virtual void store_steam_data() = 0;
    // Unlocks an achievement.
    virtual void fire_steam_achievement(std::string_view achievement) = 0;
    // Whether the player already has an entry on today's daily board.
    virtual bool is_on_leaderboard() const = 0;
    virtual void upload_score_today(int64_t score, bool keep_best) = 0;
};

class NullBattleStore : public BattleStoreInterface {
public:
    struct Stat {
        std::string name;
        engine::Variant value;
        bool aggregate = true;
    };
    std::vector<Stat> statistics;
    std::vector<std::string> achievements;
    int64_t pushes = 0;
    bool on_leaderboard = false;
    std::vector<int64_t> uploads;

    void set_statistic(std::string_view stat, const engine::Variant& value, bool aggregate) override {
        statistics.push_back(Stat{std::string(stat), value, aggregate});
    }
    void store_steam_data() override { ++pushes; }
    void fire_steam_achievement(std::string_view achievement) override {
        achievements.emplace_back(achievement);
    }
    bool is_on_leaderboard() const override { return on_leaderboard; }
    void upload_score_today(int64_t score, bool) override {
        uploads.push_back(score);
        on_leaderboard = true;
    }
};

} // namespace game
