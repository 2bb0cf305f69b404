#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// Hashes any text the same way, so a map keyed by std::string can be searched with a string_view or a
// literal without making a string first.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A map from text, searchable without making a key string.
template <class V> using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

} // namespace engine
