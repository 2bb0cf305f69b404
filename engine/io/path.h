#pragma once

#include <string>
#include <string_view>
#include <vector>

// Path text helpers. Paths use '/' as separator. "user://x" names a file in the user data folder and
// "res://x" one in the game's data folder (falling back to the generated-assets folder for baked files).

namespace engine::path {

inline constexpr std::string_view USER_PREFIX = "user://";
inline constexpr std::string_view RES_PREFIX = "res://";
inline constexpr const char* DATA_DIR_ENV = "ROWGUARD_DATA_DIR";

// Joins with exactly one separator; an absolute (or virtual) b replaces a; empty parts are skipped.
std::string join(std::string_view a, std::string_view b);
// join written into out, in its own room (a or b must not be out).
void join_into(std::string& out, std::string_view a, std::string_view b);
// True for "/x", "user://x" and "res://x".
bool is_absolute(std::string_view p);
bool is_virtual(std::string_view p);
// Text after the last '.' of the file name, without the dot; "" when none or the name starts with it.
std::string get_extension(std::string_view p);
// The file name: text after the last separator.
std::string get_file(std::string_view p);
// get_file without its extension.
std::string get_basename(std::string_view p);
// Folder part: "a/b/c.txt" -> "a/b", "/c.txt" -> "/", "c.txt" -> "", "user://c" -> "user://".
std::string get_base_dir(std::string_view p);
// Lexical clean-up: removes "." parts, doubled separators and "x/.." pairs; ".." that would climb
// above an absolute or virtual root is dropped, a relative path keeps its leading "..".
std::string simplify(std::string_view p);

// True when path, with symbolic links and ".." resolved, is root itself or inside it. Works for paths
// that do not exist yet (their existing part is resolved). Virtual paths are globalized first.
bool is_path_under(std::string_view root, std::string_view p);

// Real folders behind the virtual roots, without trailing separators.
std::string user_dir();
std::string data_dir();      // env ROWGUARD_DATA_DIR, else the build's data folder
std::string generated_dir(); // the build's generated-assets folder
// The real path of p: virtual roots replaced, the rest unchanged (a plain path is returned as given).
// "res://x" resolves to the data folder, or to the generated folder when only that one has x.
std::string globalize(std::string_view p);
// Every real location that may hold p: one for plain and user paths; for "res://" the data folder's
// and the generated folder's.
std::vector<std::string> candidates(std::string_view p);

} // namespace engine::path
