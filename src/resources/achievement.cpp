/*
 * Turns JSON files into achievement records. load_folder takes the paths from the record loader
 * and passes each to load, which resolves the path, reads and parses the text and lets fill check
 * and store the values. Failures travel back as a null handle after being logged, so one bad file
 * costs its own record and the rest of the folder still loads.
 */
#include "resources/achievement.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "resources/record_loader.h"

namespace game {

bool Achievement::fill(const engine::Dictionary& data, std::string& error) {
    // Entries of texts and text_keys are paired by index. A new text field goes into both at the
    // same position; otherwise values land in the wrong member, or the loop, which runs to the
    // size of text_keys, reads past the end of texts.
    std::string* texts[] = {&ach_name,
                            &description,
                            &unlocks,
                            &unlock_result_text,
                            &unlock_icon,
                            &unlock_result_text2,
                            &unlock_icon2,
                            &event_target,
                            &ach_icon,
                            &unlocked_art,
                            &locked_art,
                            &ach_tag,
                            &steam_achievement_tag};
    static constexpr std::string_view text_keys[] = {"ach_name",
                                                     "description",
                                                     "unlocks",
                                                     "unlock_result_text",
                                                     "unlock_icon",
                                                     "unlock_result_text2",
                                                     "unlock_icon2",
                                                     "event_target",
                                                     "ach_icon",
                                                     "unlocked_art",
                                                     "locked_art",
                                                     "ach_tag",
                                                     "steam_achievement_tag"};
    // Fields are stored as they are met, so a failure leaves the ones before it already changed.
    // load drops such a record; another caller should not use one after false either.
    for (auto [key, value] : data) {
        const std::string name = key.as_string();
        bool done = false;
        for (size_t i = 0; i < std::size(text_keys); ++i) {
            if (name != text_keys[i]) continue;
            if (!value.is_text()) {
                error = name + " must be text";
                return false;
            }
            *texts[i] = value.as_string();
            done = true;
        }
        if (done) continue;
        if (name == "ach_id" || name == "skill_point_value") {
            if (!value.is_int()) {
                error = name + " must be a whole number";
                return false;
            }
            (name == "ach_id" ? ach_id : skill_point_value) = value.as_int();
        } else if (name == "value_required") {
            if (!value.is_num() || !std::isfinite(value.as_float())) {
                error = "value_required must be a finite number";
                return false;
            }
            value_required = value.as_float();
        } else {
            // Refusing unknown keys brings a misspelling to light: "value_requird" would otherwise
            // leave value_required at 0.0 without a word.
            error = "unknown field " + name;
            return false;
        }
    }
    return true;
}

engine::Ref<Achievement> Achievement::load(std::string_view record_path) {
    std::string file(record_path);
    std::string extension = engine::path::get_extension(file);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The lower-cased extension serves this comparison alone, and the file name keeps its case.
    // "quests/first" becomes "quests/first.json", while "quests/first.JSON" stays as written.
    if (extension != "json") file += ".json";
    if (!engine::path::is_absolute(file)) file = engine::path::join(engine::path::data_dir(), file);
    std::string text;
    if (engine::FileSystem::read_text(file, text) != engine::OK) {
        engine::push_error("Achievement record {} cannot be read.", file);
        return {};
    }
    engine::JSON::ParseError parse_error;
    // Whole numbers have to arrive as integers, because fill rejects an ach_id or
    // skill_point_value that is not an int.
    const std::optional<engine::Variant> parsed =
        engine::JSON::parse(text, engine::JSON::Numbers::KEEP_INTEGERS, &parse_error);
    if (!parsed || !parsed->is_dictionary()) {
        engine::push_error("Achievement record {} is not a JSON object: {}", file, parse_error.message);
        return {};
    }
    engine::Ref<Achievement> record(new Achievement());
    std::string error;
    if (!record->fill(parsed->as_dictionary(), error)) {
        engine::push_error("Achievement record {} skipped: {}", file, error);
        return {};
    }
    return record;
}

std::vector<engine::Ref<Achievement>> Achievement::load_folder(const RecordLoader& loader,
                                                               std::string_view folder) {
    std::vector<engine::Ref<Achievement>> records;
    for (const std::string& record_path : loader.list_records(folder, true))
        if (engine::Ref<Achievement> record = load(record_path)) records.push_back(record);
    // A stable sort leaves records of equal id in the loader's order: files a, b and c with ids 2,
    // 1 and 2 come out as b, a, c. Nothing is dropped for sharing an id.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->ach_id < b->ach_id; });
    return records;
}

} // namespace game
