/*
 * Turns the game state's counters into achievement unlocks during a battle. The battle scene fills
 * `achievements`, for which game_records can supply the list, and sets the collaborators before
 * the tracker enters the tree. Entering connects the signals and sorts the list into unlocked, due
 * and waiting; after that each counter report goes through event_happened. Both paths end in
 * pop_achievement, which does all the work of an unlock and keeps locked_achievements and
 * unlocked_tags in step.
 */
#include "scenes/managers/achievement_tracker.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"
#include "resources/record_loader.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {

namespace {
std::string lower(std::string_view text) {
    std::string out(text);
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // bytes above 127 would be in a signed char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The map records, whose quests are achievements too.
constexpr std::string_view MAPS_FOLDER = "resources/maps";
constexpr std::string_view WHERE = "the achievement tracker";
} // namespace

AchievementTracker::AchievementTracker() : Node("AchievementTracker") {}

void AchievementTracker::set_game_manager(GameManager* game_manager) {
    game_manager_ = game_manager;
}

void AchievementTracker::set_steam_manager(SteamManager* steam_manager) {
    steam_manager_ = steam_manager;
}

// From map 7 on, the statistic's number is one behind the map's: "map_7_quest2" gives
// "map_6_beaten". The returned view points at a constant, so it stays valid.
std::string_view AchievementTracker::map_statistic_for(std::string_view tag) {
    for (const auto& [quest, stat] : MAP_STATISTICS)
        if (quest == tag) return stat;
    return {};
}

bool AchievementTracker::opens_endless(std::string_view tag) {
    // The quest3 test ignores case and matches anywhere in the tag, while the last map's quest2
    // must match exactly.
    return lower(tag).find("quest3") != std::string::npos || tag == LAST_MAP_QUEST2;
}

std::vector<engine::Ref<Achievement>> AchievementTracker::game_records(const RecordLoader& loader) {
    std::vector<engine::Ref<Achievement>> records = Achievement::load_folder(loader, Achievement::FOLDER);
    // Only each map's quests are read: loading the maps would load every map's mobs and bosses too.
    for (const std::string& map_path : loader.list_records(MAPS_FOLDER, false)) {
        const std::optional<std::vector<std::string>> quests = loader.read_text_list(map_path, "quests");
        if (!quests) continue;
        for (const std::string& quest_path : *quests) {
            if (quest_path.empty()) continue;
            engine::Ref<Achievement> quest = Achievement::load(quest_path);
            if (!quest) continue;
            // Records are compared by tag, so a quest that is also in the achievements folder, or
            // that two maps name, is listed once and the first one read is kept.
            const bool known =
                std::any_of(records.begin(), records.end(),
                            [&](const engine::Ref<Achievement>& r) { return r->ach_tag == quest->ach_tag; });
            if (!known) records.push_back(quest);
        }
    }
    return records;
}

void AchievementTracker::missing(std::string_view what) {
    ConnectionFaults::missing(what, WHERE);
}

void AchievementTracker::_enter_tree() {
    const std::pair<bool, std::string_view> needed[] = {{game_manager_.is_valid(), "game state"},
                                                        {steam_manager_.is_valid(), "store client"},
                                                        {char_manager.get() != nullptr, "battle director"},
                                                        {toasts.get() != nullptr, "toast stack"},
                                                        {loot.get() != nullptr, "loot manager"},
                                                        {gem_marker.is_valid(), "achievement gem marker"}};
    for (const auto& [there, what] : needed)
        if (!there) missing(what);
    if (GameManager* gm = game_manager_.get()) {
        // Old connections are dropped before new ones are made, so a tracker that enters the tree
        // again hears each event once.
        event_connection_.disconnect();
        coins_connection_.disconnect();
        event_connection_ =
            gm->event_occured.connect(this, [this](const std::string& name, double change, double total) {
                event_happened(name, change, total);
            });
        coins_connection_ = gm->coins_changed.connect(this, &AchievementTracker::coin_event_happened);
    }
    sort_achievements();
    // The icons of the toasts still to come are read now rather than inside the frame of an unlock.
    if (NotificationInterface* stack = toasts.get())
        for (const engine::Ref<Achievement>& ach : locked_achievements)
            stack->preload_icon(ach->ach_icon);
}

void AchievementTracker::_exit_tree() {
    event_connection_.disconnect();
    coins_connection_.disconnect();
}

// Without the game state every tag counts as locked.
bool AchievementTracker::is_unlocked(const std::string& tag) const {
    const GameManager* gm = game_manager_.get();
    return gm && gm->get_achievement_status(tag);
}

void AchievementTracker::sort_achievements() {
    locked_achievements.clear();
    const GameManager* gm = game_manager_.get();
    // A copy of the list is walked because pop_achievement emits a signal, and a listener may
    // change `achievements` meanwhile.
    const std::vector<engine::Ref<Achievement>> tracked = achievements;
    for (const engine::Ref<Achievement>& ach : tracked) {
        if (ach.is_null()) continue;
        if (!is_unlocked(ach->ach_tag)) {
            const engine::Variant* lifetime =
                gm ? gm->progress().events.getptr(engine::Variant(ach->event_target)) : nullptr;
            // A counter that has never been reported has no entry, so its achievement waits even
            // if its threshold is 0.
            if (lifetime && lifetime->as_float() >= ach->value_required)
                pop_achievement(ach);
            else
                locked_achievements.push_back(ach);
        } else if (!ach->steam_achievement_tag.empty()) {
            // Setting it again at each battle start also covers an achievement that was unlocked
            // while the store client was absent.
            if (SteamManager* steam = steam_manager_.get())
                steam->fire_steam_achievement(ach->steam_achievement_tag);
        }
    }
}

void AchievementTracker::event_happened(const std::string& event_name, double, double total) {
    const GameManager* gm = game_manager_.get();
    // Waves reached in a daily run unlock nothing here.
    if (event_name == ENDLESS_WAVE_EVENT && gm && gm->run().daily_run) return;
    for (const engine::Ref<Achievement>& ach : locked_achievements) {
        // The running total decides, not the change. With thresholds 10 and 50 on one counter, a
        // report of 60 unlocks the first, and the second waits for the next report. The loop must
        // end after an unlock, because pop_achievement erases from the vector being walked.
        if (ach->event_target == event_name && ach->value_required <= total) {
            const engine::Ref<Achievement> target = ach; // the list changes while it unlocks
            pop_achievement(target);
            return;
        }
    }
}

void AchievementTracker::set_unlock_row(const std::string& key, const std::string& icon,
                                        const std::string& text) {
    UnlockRowsInterface* rows = char_manager.get();
    if (!rows) {
        missing("battle director");
        return;
    }
    engine::Dictionary unlocks = rows->get_unlocks_dict();
    // The key identifies the row, so setting the same key again replaces it.
    unlocks.set(key, engine::Dictionary{{"icon", icon}, {"unlock_text", text}});
}

// target_ach must not refer to an element of locked_achievements, since the erase further down
// would shift or destroy it while it is still being read. event_happened passes its own reference
// for this reason. Each collaborator is tested separately, so a missing one skips only its own
// step.
void AchievementTracker::pop_achievement(const engine::Ref<Achievement>& target_ach) {
    if (target_ach.is_null()) return;
    const Achievement& ach = *target_ach;
    GameManager* gm = game_manager_.get();
    SteamManager* steam = steam_manager_.get();

    if (!gm) missing("game state");
    if (!steam) missing("store client");
    const std::string_view map_stat = map_statistic_for(ach.ach_tag);
    if (!map_stat.empty() && steam) steam->set_statistic(map_stat, int64_t(1));
    // The endless row is written only while the profile still has that mode closed, so later
    // quest3 tags do not announce it again.
    if (gm && !gm->progress().endless_unlocked && opens_endless(ach.ach_tag))
        set_unlock_row(std::string(ENDLESS_ROW), std::string(ENDLESS_ROW_ICON),
                       std::string(ENDLESS_ROW_TEXT));
    if (!ach.unlocks.empty()) set_unlock_row(ach.ach_name, ach.unlock_icon, ach.unlock_result_text);
    // The second row depends on its text alone, not on `unlocks`, and its key gets a "2" so that
    // it does not overwrite the first.
    if (!ach.unlock_result_text2.empty())
        set_unlock_row(ach.ach_name + "2", ach.unlock_icon2, ach.unlock_result_text2);
    if (!ach.steam_achievement_tag.empty() && steam) steam->fire_steam_achievement(ach.steam_achievement_tag);
    if (gm) gm->unlock_achievement(ach.ach_tag, ach.skill_point_value);
    engine::print("Achievement unlocked: {}", ach.ach_tag);
    if (NotificationInterface* stack = toasts.get())
        stack->show_achievement_notification(ach.ach_icon, ach.ach_name, ach.description,
                                             ACHIEVEMENT_SENTIMENT, LARGE_TOAST, TOAST_TIMEOUT);
    else
        missing("toast stack");
    // Compared by address, so only this very record leaves the list. An achievement popped while
    // sorting is not in it yet, and nothing is erased.
    std::erase_if(locked_achievements, [&](const engine::Ref<Achievement>& a) { return a.get() == &ach; });
    unlocked_tags.push_back(ach.ach_tag);
    // A missing loot manager or marker is reported only when there is a reward to drop.
    if (ach.skill_point_value > 0) {
        LootInterface* drops = loot.get();
        const engine::Node2D* marker = gem_marker.get();
        if (!drops) missing("loot manager");
        if (!marker) missing("achievement gem marker");
        if (drops && marker)
            drops->spawn_loot(SKILL_GEM, ach.skill_point_value, marker->get_global_position(), true);
    }
    // Emitted last, so listeners find both lists up to date.
    achievement_unlocked.emit(&ach);
}

// Counts the different box counters, not the boxes: "iron_box_opened" at 5 and "gold_box_opened"
// at 1 give 2.
int64_t AchievementTracker::check_boxes_opened() const {
    const GameManager* gm = game_manager_.get();
    if (!gm) return 0;
    int64_t count = 0;
    for (auto [key, value] : gm->progress().events) {
        const std::string name = key.as_string();
        // The length is tested first because a shorter name would make the start position wrap
        // around and compare would throw.
        if (name.size() >= BOX_OPENED_SUFFIX.size() &&
            name.compare(name.size() - BOX_OPENED_SUFFIX.size(), BOX_OPENED_SUFFIX.size(),
                         BOX_OPENED_SUFFIX) == 0)
            ++count;
    }
    return count;
}

std::vector<std::string> AchievementTracker::get_files_in_folder(std::string_view folder_path,
                                                                 const std::vector<std::string>& extensions) {
    std::vector<engine::DirEntry> entries;
    if (engine::FileSystem::current().list_dir(folder_path, entries) != engine::OK) {
        engine::push_error("Could not open folder: {}", folder_path);
        return {};
    }
    std::vector<std::string> files;
    for (const engine::DirEntry& entry : entries) {
        if (entry.is_dir || entry.name.empty() || entry.name[0] == '.') continue;
        if (!extensions.empty()) {
            // The file's extension is put in lower case before the search, so the given extensions
            // must be in lower case too. An empty list lets every file through.
            const std::string ext = lower(engine::path::get_extension(entry.name));
            if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
        }
        files.push_back(engine::path::join(folder_path, entry.name));
    }
    return files;
}

std::vector<engine::Ref<Achievement>>
AchievementTracker::load_resources_in_folder(std::string_view folder_path,
                                             const std::vector<std::string>& extensions) {
    std::vector<engine::Ref<Achievement>> out;
    // A file that does not load as an achievement is skipped without ending the loop.
    for (const std::string& file : get_files_in_folder(folder_path, extensions))
        if (engine::Ref<Achievement> record = Achievement::load(file); record.is_valid())
            out.push_back(record);
    return out;
}

} // namespace game
