#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"
#include "interfaces/service_ref.h"
#include "interfaces/unlock_rows_interface.h"
#include "resources/achievement.h"

namespace game {

class GameManager;
class SteamManager;

// The battle scene's achievement tracker. When the battle starts it unlocks every tracked achievement
// whose lifetime counter already meets its threshold, re-sets the store achievement of every one
// already unlocked, and keeps the rest; then each event report of the game state unlocks at most the
// first waiting achievement on that counter whose threshold the report's total reaches. An unlock
// records the tag in the profile, shows an achievement toast, sets the store achievement, writes the
// battle's unlock rows, counts a beaten map and drops the skill-gem reward.
class AchievementTracker : public engine::Node {
public:
    static constexpr std::string_view NOTIFICATION_GROUP = "notification_manager";
    static constexpr std::string_view LOOT_GROUP = "loot_manager";
    static constexpr std::string_view GEM_MARKER_GROUP = "ach_gems";
    static constexpr std::string_view ENDLESS_ROW = "endless_mode";
    static constexpr std::string_view ENDLESS_ROW_ICON = "assets/backgrounds/map_endless_unlock.png";
    static constexpr std::string_view ENDLESS_ROW_TEXT = "ACH_RESULT_TEXT40";
    static constexpr std::string_view ENDLESS_WAVE_EVENT = "endless_wave_reached";
    static constexpr std::string_view LAST_MAP_QUEST2 = "map_11_quest2";
    static constexpr std::string_view BOX_OPENED_SUFFIX = "_box_opened";
    static constexpr int64_t ACHIEVEMENT_SENTIMENT = 2;
    static constexpr int64_t LARGE_TOAST = 1;
    static constexpr double TOAST_TIMEOUT = 5.0;
    static constexpr int64_t SKILL_GEM = 2;
    // Map quest tag -> the statistic of a beaten map (map 6, the final boss's, has none).
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> MAP_STATISTICS{{
        {"map_1_quest2", "map_1_beaten"},
        {"map_2_quest2", "map_2_beaten"},
        {"map_3_quest2", "map_3_beaten"},
        {"map_4_quest2", "map_4_beaten"},
        {"map_5_quest2", "map_5_beaten"},
        {"map_7_quest2", "map_6_beaten"},
        {"map_8_quest2", "map_7_beaten"},
        {"map_9_quest2", "map_8_beaten"},
        {"map_10_quest2", "map_9_beaten"},
        {"map_11_quest2", "map_10_beaten"},
    }};

    AchievementTracker();
    const char* get_class_name() const override { return "AchievementTracker"; }

    // The achievements this battle tracks, in their fixed order (set by the battle scene).
    std::vector<engine::Ref<Achievement>> achievements;
    // The battle director, whose unlock rows collect what the battle unlocked.
    ServiceRef<UnlockRowsInterface> char_manager;
    // The achievements still waiting, in the order of `achievements`.
    std::vector<engine::Ref<Achievement>> locked_achievements;

    // The services used; the ones inside the tree by default.
    void set_game_manager(GameManager* game_manager);
    void set_steam_manager(SteamManager* steam_manager);

    void event_happened(const std::string& event_name, double change, double total);
    void coin_event_happened(int64_t) {}
    void pop_achievement(const engine::Ref<Achievement>& target_ach);
    int64_t check_boxes_opened() const;
    std::vector<engine::Ref<Achievement>>
    load_resources_in_folder(std::string_view folder_path, const std::vector<std::string>& extensions = {});
    std::vector<std::string> get_files_in_folder(std::string_view folder_path,
                                                 const std::vector<std::string>& extensions = {});

    // The map statistic a tag counts toward, "" for none.
    static std::string_view map_statistic_for(std::string_view tag);
    // Whether unlocking the tag opens the endless mode.
    static bool opens_endless(std::string_view tag);

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void sort_achievements();
    bool is_unlocked(const std::string& tag) const;
    void set_unlock_row(const std::string& key, const std::string& icon, const std::string& text);

    engine::WeakRef<GameManager> game_manager_;
    engine::WeakRef<SteamManager> steam_manager_;
    engine::Connection event_connection_;
    engine::Connection coins_connection_;
};

} // namespace game
