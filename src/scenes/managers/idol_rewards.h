#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace game {

class CharacterManager;
class Mob;

// The idols a battle's bosses give: a beaten boss drops a blueprint, a blueprint waits on the HUD's
// idol button until the player opens the idol choice and takes one of the rewards the party does not
// own yet. Autoplay (and a skill) picks the idol at once, by the player's priority list.
class IdolRewards {
public:
    static constexpr int64_t BOSSES_PER_IDOL = 5;
    static constexpr int64_t BOSS_RUSH_BOSSES_PER_IDOL = 10;

    explicit IdolRewards(CharacterManager& director);

    // The idols the battle offers (their records' paths).
    const std::vector<std::string>& boss_rewards() const { return boss_rewards_; }
    void set_boss_rewards(std::vector<std::string> rewards) { boss_rewards_ = std::move(rewards); }

    // A boss of an endless run or a boss rush was beaten: every few of them drop a blueprint.
    void count_boss(Mob* boss_node);
    // A blueprint falls where the boss stood (the loot picks it up and adds the idol).
    void drop_blueprint(Mob* boss_node);
    // A blueprint is added: it waits on the HUD (true), or autoplay takes an idol at once (false).
    bool add_idol(bool show_hud = true);
    // The idol choice window, opened from the HUD's idol button, and its two ways out.
    void open_choice();
    void chosen(const std::string& item);
    void cancelled(const std::vector<std::string>& items, int64_t rerolls);

    int64_t waiting() const { return waiting_; }
    bool showing_choice() const { return showing_choice_; }
    int64_t blueprints_dropped() const { return blueprints_dropped_; }
    int64_t added_automatically() const { return added_automatically_; }

private:
    // The idol autoplay takes among the candidates (by the priority list, with the rerolls it has).
    std::string _automatic_choice(const std::vector<std::string>& candidates, bool any);
    // The item name of an idol's record (what the autoplay priority list holds), by its path.
    const std::string& _idol_name(const std::string& path);

    CharacterManager& director_;
    std::vector<std::string> boss_rewards_;
    int64_t bosses_til_idol_ = BOSSES_PER_IDOL;
    int64_t waiting_ = 0;
    bool showing_choice_ = false;
    int64_t blueprints_dropped_ = 0;
    int64_t added_automatically_ = 0;
    // What a cancelled choice offered, offered again the next time.
    std::vector<std::string> cancelled_items_;
    int64_t cancelled_rerolls_ = -1;
    std::unordered_map<std::string, std::string> idol_names_;
};

} // namespace game
