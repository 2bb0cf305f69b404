#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace engine {

// Loads the game's JSON record files by path ("res://resources/heroes/warrior.json"). Each path is read
// once; later loads return the same shared Dictionary (changes through one handle show through all).
// Failures are not cached. Main thread only.
class ResourceLoader {
public:
    // The record (the file's top-level object, integers kept as INT), or nullopt with an error logged
    // when the file is missing, not JSON, or not an object.
    static std::optional<Dictionary> load_json(std::string_view path);
    static bool exists(std::string_view path);
    // Entries of a folder, sorted by name, skipping names that begin with '.'. Not recursive: files and
    // sub-folders, a sub-folder's name ending with '/'. Recursive: the files below the folder as paths
    // relative to it ("undead/skeleton.json"), each folder's entries in sorted order with a sub-folder
    // walked where it sorts. For "res://" paths the data and generated folders are merged.
    static std::vector<std::string> list_folder(std::string_view path, bool recursive = false);
    static void clear_cache();
};

} // namespace engine
