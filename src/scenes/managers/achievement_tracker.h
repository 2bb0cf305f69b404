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
#include "engine/nodes2d/node2d.h"
#include "engine/scene/node.h"
#include "interfaces/loot_interface.h"
#include "interfaces/notification_interface.h"
#include "interfaces/scene_groups.h"
#include "interfaces/service_ref.h"
#include "interfaces/unlock_rows_interface.h"
#include "resources/achievement.h"

namespace game {

class RecordLoader;

class GameManager;
class SteamManager;

// The battle scene's achievement tracker. When the battle starts it unlocks every tracked achievement
// whose lifetime counter already meets its threshold, re-sets the store achievement of every one
// already unlocked, and keeps the rest; then each event report of the game state unlocks at most the
// first waiting achievement on that counter whose threshold the report's total reaches. An unlock
// records the tag in the profile, shows an achievement toast, sets the store achievement, writes the
// battle's unlock rows, counts a beaten map and drops the skill-gem reward.
//
// Its collaborators are handed over when it is made (the game state, the store client, the battle
// director, the toast stack, the loot manager and the gem marker); one that is missing when the tracker
// enters the tree, or gone when an unlock needs it, is a failed connection. The unlock still happens
// without it.
class AchievementTracker : public engine::Node {
public:
    // The group of the marker where achievement gems fall.
    static constexpr std::string_view GEM_MARKER_GROUP = groups::ACHIEVEMENT_GEMS;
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

    // The game's achievement records a battle tracks: every record of the achievements folder by id,
    // then the quests the map records name that are not among them.
    static std::vector<engine::Ref<Achievement>> game_records(const RecordLoader& loader);

    // The achievements this battle tracks, in their fixed order (set by the battle scene).
    std::vector<engine::Ref<Achievement>> achievements;
    // The battle director, whose unlock rows collect what the battle unlocked.
    ServiceRef<UnlockRowsInterface> char_manager;
    // The toast stack that shows each unlock.
    ServiceRef<NotificationInterface> toasts;
    // The battle's loot manager, which drops the skill-gem reward at the gem marker.
    ServiceRef<LootInterface> loot;
    engine::WeakRef<engine::Node2D> gem_marker;
    // The achievements still waiting, in the order of `achievements`.
    std::vector<engine::Ref<Achievement>> locked_achievements;
    // The tags this tracker unlocked, in order.
    std::vector<std::string> unlocked_tags;
    // An achievement was unlocked (after its toast was asked for).
    engine::Signal<const Achievement*> achievement_unlocked;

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
    // Reports a collaborator that is not there.
    static void missing(std::string_view what);

    engine::WeakRef<GameManager> game_manager_;
    engine::WeakRef<SteamManager> steam_manager_;
    engine::Connection event_connection_;
    engine::Connection coins_connection_;
};

} // namespace game
