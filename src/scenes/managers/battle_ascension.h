#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/weak_ref.h"

namespace engine {
class Node;
}

namespace game {

class CharacterManager;
class Hero;
class RNG;

// The director's side of ascension. Kills fill a meter while two evolved heroes of the field could
// combine; once it is full the HUD's button opens the ascension screen over the stopped battle, or
// autoplay combines a pair by the player's priority list at once. Each ascension raises the kills the
// next one needs.
class BattleAscension {
public:
    static constexpr int64_t KILLS_TO_ASCENSION = 400;
    static constexpr int64_t ASCENSION_GROWTH_PERCENT = 115;
    static constexpr double APPRENTICE_BONUS = 0.25;

    explicit BattleAscension(CharacterManager& director);

    // Two evolved heroes on the field could ascend together (two distinct classes, or two peasants).
    bool is_possible() const;
    // Adds kills to the meter (0 only shows it) and, with autoplay ascending, ascends at once when full.
    void increase(double amount);
    // A kill worth amount, counted while the meter is tracked.
    void count_kill(double amount) {
        if (tracking_) increase(amount);
    }
    // The meter is tracked from now on when a pair could ascend (the meter shows then).
    void start_tracking_if_possible();
    // The meter stops when no pair is left; the HUD's meter goes.
    void stop_tracking_if_impossible();
    // The meter empties and stops (the final boss's end).
    void reset_meter() {
        kills_ = 0.0;
        tracking_ = false;
    }
    // The HUD's ascension button: opens the ascension screen over the battle.
    void pressed();
    void finished();
    void cancelled();
    // The automatic ascension of autoplay, by the player's priority list.
    void random_ascend();

    int64_t kills_needed() const { return kills_needed_; }
    void set_kills_needed(int64_t kills) { kills_needed_ = kills; }
    double kills() const { return kills_; }
    void set_kills(double kills) { kills_ = kills; }
    bool tracking() const { return tracking_; }
    void set_tracking(bool tracking) { tracking_ = tracking; }
    // Ascensions made in this battle.
    int64_t done() const { return done_; }
    double progress() const { return kills_needed_ > 0 ? kills_ / static_cast<double>(kills_needed_) : 0.0; }
    // The open ascension screen, or none.
    engine::Node* screen() const { return screen_.get(); }

    using HeroPair = std::pair<Hero*, Hero*>;
    static HeroPair prioritized_pair(RNG& rng, const std::vector<Hero*>& candidates,
                                     const std::vector<std::string>& priority,
                                     bool require_different_resources);
    static HeroPair choose_pair(RNG& rng, const HeroPair& other_pair, const HeroPair& peasant_pair,
                                const std::vector<std::string>& priority);

private:
    static int64_t _pair_priority_rank(const HeroPair& pair, const std::vector<std::string>& priority);
    static std::string _priority_name(const Hero* hero);
    void _close_screen();

    CharacterManager& director_;
    int64_t kills_needed_ = KILLS_TO_ASCENSION;
    double kills_ = 0.0;
    bool tracking_ = false;
    int64_t done_ = 0;
    engine::WeakRef<engine::Node> screen_;
};

} // namespace game
