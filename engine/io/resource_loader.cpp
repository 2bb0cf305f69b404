/*
 * Loads JSON records through a cache and lists resource folders. load_json simplifies the path,
 * looks it up, and only on a miss reads, parses and stores the record. Listing goes through
 * entries, which merges the real locations behind a folder, and walk repeats that for each level
 * below. The cache is one table for the whole program without a lock.
 */
#include "engine/io/resource_loader.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"

namespace engine {

namespace {

std::unordered_map<std::string, Dictionary>& cache() {
    static std::unordered_map<std::string, Dictionary> records;
    return records;
}

// Sorted entries of one virtual or plain folder, merged over its real locations; folders end with '/'.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    FileSystem& fs = FileSystem::current();
    for (const std::string& real : path::candidates(folder)) {
        std::vector<DirEntry> listed;
        // A location that cannot be listed is skipped, so a folder missing from both places gives
        // an empty list, not an error.
        if (real.empty() || fs.list_dir(real, listed) != OK) {
            continue;
        }
        for (const DirEntry& e : listed) {
            if (!e.name.empty() && e.name[0] != '.') {
                names.push_back(e.is_dir ? e.name + "/" : e.name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    // unique drops only neighbours, so the sort must come first. A name present in both folders is
    // then listed once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void walk(const std::string& folder, const std::string& prefix, int depth, std::vector<std::string>& out) {
    static constexpr int MAX_FOLDER_DEPTH = 64; // a link loop ends here
    if (depth > MAX_FOLDER_DEPTH) {
        return;
    }
    for (const std::string& name : entries(folder)) {
        if (name.back() == '/') {
            const std::string sub = name.substr(0, name.size() - 1);
            // The virtual path is passed down, not a real one, so sub-folders are merged over both
            // locations as well.
            walk(path::join(folder, sub), prefix + name, depth + 1, out);
        } else {
            out.push_back(prefix + name);
        }
    }
}

} // namespace

std::optional<Dictionary> ResourceLoader::load_json(std::string_view path) {
    const std::string key = path::simplify(path);
    if (auto it = cache().find(key); it != cache().end()) {
        return it->second;
    }
    std::string text;
    if (const Error err = FileSystem::read_text(key, text); err != OK) {
        push_error("Could not load record file: {} (error {})", key, int(err));
        return std::nullopt;
    }
    JSON::ParseError error;
    std::optional<Variant> parsed = JSON::parse(text, JSON::Numbers::KEEP_INTEGERS, &error);
    if (!parsed) {
        push_error("Could not parse record file: {}: {}", key, error.message);
        return std::nullopt;
    }
    if (!parsed->is_dictionary()) {
        push_error("Record file is not a JSON object: {}", key);
        return std::nullopt;
    }
    Dictionary record = parsed->as_dictionary();
    // Reached only by a good record, so a file that failed is tried again on the next call.
    cache().emplace(key, record);
    return record;
}

bool ResourceLoader::exists(std::string_view path) {
    return FileSystem::current().exists(path);
}

std::vector<std::string> ResourceLoader::list_folder(std::string_view path, bool recursive) {
    const std::string folder = path::simplify(path);
    if (!recursive) {
        return entries(folder);
    }
    std::vector<std::string> out;
    walk(folder, "", 0, out);
    return out;
}

void ResourceLoader::clear_cache() {
    cache().clear();
}

} // namespace engine
