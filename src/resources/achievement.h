#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"

namespace game {

class RecordLoader;

// One achievement (a map's quests are achievements too): it watches an event counter and unlocks
// for good once the counter's total reaches value_required. Read-only authored record; a record file
// is a JSON object under "resources/achievements" whose keys are the field names below. Images are
// asset paths under the data folder.
class Achievement : public engine::RefCounted {
public:
    static constexpr std::string_view FOLDER = "resources/achievements";

    const char* get_class_name() const override { return "Achievement"; }

    std::string ach_name;
    int64_t ach_id = 0;
    std::string description;
    std::string unlocks;
    std::string unlock_result_text;
    std::string unlock_icon;
    std::string unlock_result_text2;
    std::string unlock_icon2;
    std::string event_target;
    double value_required = 0.0;
    std::string ach_icon;
    std::string unlocked_art;
    std::string locked_art;
    std::string ach_tag;
    int64_t skill_point_value = -1;
    std::string steam_achievement_tag;

    // Fills the fields from a record object. Missing keys keep their defaults; a value of the wrong
    // type, a non-finite value_required or an unknown key makes it fail with the reason in error.
    bool fill(const engine::Dictionary& data, std::string& error);
    // The record of a file (a path with or without ".json"; a relative path is under the data
    // folder); null, reported with its path, when it cannot be read or filled.
    static engine::Ref<Achievement> load(std::string_view path);
    // Every record of a folder and its sub-folders (a record path under the data folder), by ach_id
    // (records of one id by path); a record that cannot be loaded is reported and left out.
    static std::vector<engine::Ref<Achievement>> load_folder(const RecordLoader& records,
                                                             std::string_view folder);
};

} // namespace game
